/*
 * Checks how presses, releases and taps turn into down, held and up for each frame. Input that is
 * fed in becomes visible with the next step, so a test feeds first, steps, and then reads. One
 * table of cases runs for both buttons and keys, which keeps the two to the same rules. Further
 * tests feed from inside a component's Update, release everything at once and turn key names into
 * codes and back.
 */
#include <functional>
#include <string>
#include <vector>

#include "platform/presentation/Input.h"
#include "support/WorldFixture.h"

using namespace platform;

namespace {

// Feeds, before each frame: 'p' press, 'r' release, 't' tap (in string order).
// Expected after each frame: letters of "DHU" for down, held, up.
struct InputCase {
  const char* name;
  std::vector<std::string> feeds;
  std::vector<std::string> expected;
};

// Both lists of a case need the same length, because the frame index of the feeds is also used for
// the expected strings. In the fifth case the button is held from frame 0, and \"rp\" then gives
// an up and a new down while ending held, hence \"DHU\".
const InputCase kCases[] = {
    {"press, hold, release", {"p", "", "", "r", ""}, {"DH", "H", "H", "U", ""}},
    {"tap is down and up for one frame, never held", {"t", ""}, {"DU", ""}},
    {"press while held adds no second down", {"p", "p", "r"}, {"DH", "H", "U"}},
    {"release while not held is no up", {"r", "p", "r", "r"}, {"", "DH", "U", ""}},
    {"release and press in one frame is up and down, held", {"p", "rp", ""}, {"DH", "DHU", "H"}},
    {"two taps in one frame count as one down", {"tt", ""}, {"DU", ""}},
};

class InputTest : public robo::test::WorldFixture {
 protected:
  // Builds the letters in the fixed order D, H, U, so the expected strings must use that order
  // too.
  std::string Observed(const std::function<bool()>& down, const std::function<bool()>& held,
                       const std::function<bool()>& up) {
    std::string s;
    if (down()) s += 'D';
    if (held()) s += 'H';
    if (up()) s += 'U';
    return s;
  }
};

TEST_F(InputTest, ButtonsAndKeysFollowTheirFeeds) {
  for (bool useKey : {false, true}) {
    for (const auto& c : kCases) {
      Reset();
      // Fetched after Reset, because it has to belong to the world of the current case.
      Input& input = Input::Of(world());
      for (std::size_t frame = 0; frame < c.feeds.size(); ++frame) {
        for (char action : c.feeds[frame]) {
          if (useKey) {
            if (action == 'p') input.PressKey(KeyCode::Escape);
            if (action == 'r') input.ReleaseKey(KeyCode::Escape);
            if (action == 't') input.TapKey(KeyCode::Escape);
          } else {
            if (action == 'p') input.PressButton("Fire1");
            if (action == 'r') input.ReleaseButton("Fire1");
            if (action == 't') input.TapButton("Fire1");
          }
        }
        // Steps even when nothing was fed, since that is how a down or up is seen to last a single
        // frame.
        Step();
        std::string seen =
            useKey ? Observed([&] { return input.GetKeyDown(KeyCode::Escape); },
                              [&] { return input.GetKey(KeyCode::Escape); }, [&] { return input.GetKeyUp(KeyCode::Escape); })
                   : Observed([&] { return input.GetButtonDown("Fire1"); }, [&] { return input.GetButton("Fire1"); },
                              [&] { return input.GetButtonUp("Fire1"); });
        EXPECT_EQ(seen, c.expected[frame]) << c.name << (useKey ? " (key)" : " (button)") << ", frame " << frame;
      }
    }
  }
}

TEST_F(InputTest, OtherButtonsAndKeysAreUntouched) {
  Input& input = Input::Of(world());
  input.PressButton("Fire1");
  input.PressKey(KeyCode::Space);
  Step();
  EXPECT_FALSE(input.GetButtonDown("Fire2"));
  EXPECT_FALSE(input.GetButton("Jump"));
  EXPECT_FALSE(input.GetKeyDown(KeyCode::Escape));
  // None does not read as held even while another key is down.
  EXPECT_FALSE(input.GetKey(KeyCode::None));
  EXPECT_TRUE(input.GetKey(KeyCode::Space));
}

// A component that feeds input from its Update and records what it reads.
class Feeder : public Behaviour<Feeder> {
 public:
  std::vector<bool>* seen = nullptr;
  bool pressed = false;

 protected:
  void Update() override {
    Input& input = Input::Of(world());
    // Reads before feeding, so the first frame records the state from before the tap.
    seen->push_back(input.GetButtonDown("Fire1"));
    if (!pressed) {
      input.TapButton("Fire1");
      pressed = true;
    }
  }
};

TEST_F(InputTest, FeedingDuringAFrameShowsInTheNextFrame) {
  std::vector<bool> seen;
  world().CreateGameObject("feeder").AddComponent<Feeder>([&](Feeder& f) { f.seen = &seen; });
  StepFrames(3);
  // The tap made in the first frame shows as down in the second and is gone in the third.
  EXPECT_EQ(seen, (std::vector<bool>{false, true, false}));
}

TEST_F(InputTest, ReleaseAllLetsGoOfEverything) {
  Input& input = Input::Of(world());
  input.PressButton("Fire1");
  input.PressKey(KeyCode::W);
  Step();
  input.ReleaseAll();
  Step();
  EXPECT_FALSE(input.GetButton("Fire1"));
  EXPECT_TRUE(input.GetButtonUp("Fire1"));
  EXPECT_FALSE(input.GetKey(KeyCode::W));
  EXPECT_TRUE(input.GetKeyUp(KeyCode::W));
  // Escape was not held, so letting go of everything gives it no up.
  EXPECT_FALSE(input.GetKeyUp(KeyCode::Escape));
}

TEST_F(InputTest, KeyNamesRoundTrip) {
  // Runs from 1 up to but not including Count_, so a key added before Count_ is checked without a
  // change here.
  for (int i = 1; i < static_cast<int>(KeyCode::Count_); ++i) {
    auto key = static_cast<KeyCode>(i);
    EXPECT_EQ(KeyCodeFromName(KeyCodeName(key)), key) << KeyCodeName(key);
  }
  EXPECT_EQ(KeyCodeFromName("Escape"), KeyCode::Escape);
  EXPECT_FALSE(KeyCodeFromName("None").has_value());
  // Names must match exactly, including case; anything else gives no value.
  EXPECT_FALSE(KeyCodeFromName("escape").has_value());
  EXPECT_FALSE(KeyCodeFromName("").has_value());
}

}  // namespace
