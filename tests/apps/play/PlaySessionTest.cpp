/*
 * Runs a PlaySession over the fixture's world with no real terminal. Tests hand it KeyPress
 * values, step its clock with Frame, and read the drawn text back from a MemoryScreen. Session()
 * has to come first, because the stepping helper and the ad network both work through the object
 * it builds. Time passes here through Frame calls alone, so holds, ad countdowns and the sound
 * line run out without waiting on a clock. Render draws the state of the moment, so a test renders
 * again after a change before it looks at the screen.
 */
#include "apps/robo/play/PlaySession.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/presentation/Audio.h"
#include "platform/presentation/Input.h"
#include "platform/presentation/UI.h"
#include "support/WorldFixture.h"

namespace robo::play {
namespace {

using platform::KeyCode;

// Turns the ad callbacks into one ordered list of words. Comparing the whole list checks order and
// count together: a second close would show up as an extra "closed".
class Recorder : public platform::IAdNetworkListener {
 public:
  void OnInterstitialLoaded(platform::AdId) override { events.push_back("loaded"); }
  void OnInterstitialClosed(platform::AdId) override { events.push_back("closed"); }
  void OnRewardedVideoRewarded(platform::AdId, const platform::AdReward&) override { events.push_back("rewarded"); }
  void OnRewardedVideoClosed(platform::AdId) override { events.push_back("video closed"); }
  std::vector<std::string> events;
};

class PlaySessionTest : public robo::test::WorldFixture {
 protected:
  static constexpr float kFrame = 1.0f / 60.0f;

  // A second call destroys the earlier session before building the new one, so references taken
  // from the old one, such as its ads(), must not be used afterwards.
  PlaySession& Session(SessionOptions options = {}) {
    session.emplace(world(), std::move(options));
    return *session;
  }
  // Steps in whole frames until the sum reaches the given time, so the last step can overshoot by
  // up to a frame; 0.5 s takes about 30 steps. Callers that wait for a limit add a little extra
  // for this rounding. Zero seconds runs no frame.
  void Frames(float seconds) {
    for (float t = 0; t < seconds; t += kFrame) session->Frame(kFrame);
  }
  platform::Input& input() { return platform::Input::Of(world()); }

  // Optional because the options differ by test, and because a test may have to end the session
  // before it renews the world.
  std::optional<PlaySession> session;
};

TEST_F(PlaySessionTest, APressedKeyIsHeldUntilItsRepeatsStop) {
  Session();
  // In the level scene with an active form, keys move; elsewhere they only tap.
  world().SetBuildList({{"GamePlay", [](platform::World& w) { w.CreateGameObject("Robot").tag = "Player"; }}});
  world().LoadScene("GamePlay");

  session->HandleKey(KeyPress::Char(U'w'));
  session->Frame(kFrame);
  EXPECT_TRUE(input().GetKey(KeyCode::W));
  EXPECT_GT(input().GetAxis("Vertical"), 0.0f);
  // The terminal repeats a held key about 30 times a second after its delay.
  Frames(0.5f);
  // Twenty repeats at 1/30 s span about 0.67 s. The check sits inside the loop so that a key that
  // flickers between two repeats fails, with the number of the repeat.
  for (int i = 0; i < 20; ++i) {
    session->HandleKey(KeyPress::Char(U'w'));
    session->Frame(1.0f / 30.0f);
    ASSERT_TRUE(input().GetKey(KeyCode::W)) << i;
  }
  // Once repeats have arrived, the release is timed by kHoldRepeat from the last of them. The two
  // extra frames absorb the rounding of the steps.
  Frames(PlaySession::kHoldRepeat + 2 * kFrame);
  EXPECT_FALSE(input().GetKey(KeyCode::W));

  // The opposite direction lets go at once.
  session->HandleKey(KeyPress::Of(TermKey::Left));
  session->Frame(kFrame);
  EXPECT_LT(input().GetAxis("Horizontal"), 0.0f);
  // An upper-case D steers right just as a lower-case letter would, and it must drop the held left
  // arrow by the next frame, without waiting for the hold time to run out.
  session->HandleKey(KeyPress::Char(U'D'));
  session->Frame(kFrame);
  EXPECT_FALSE(input().GetKey(KeyCode::LeftArrow));
  // Exactly 1 after a single frame: nothing of the earlier leftward value may linger in the axis.
  EXPECT_EQ(input().GetAxis("Horizontal"), 1.0f);

  session->HandleKey(KeyPress::Char(U' '));
  session->Frame(kFrame);
  EXPECT_TRUE(input().GetButton("Fire1"));
  // Space came once with no repeat, so the hold for a first press, kHoldFirst, decides when it
  // lets go.
  Frames(PlaySession::kHoldFirst + 2 * kFrame);
  EXPECT_FALSE(input().GetButton("Fire1"));
}

TEST_F(PlaySessionTest, AnInterstitialClosesOnAKeyAndTheGameHearsItOnce) {
  Session();
  ScreenAdNetwork& ads = session->ads();
  Recorder recorder;
  ads.SetListener(&recorder);
  platform::AdId ad = ads.CreateInterstitial("unit-E");
  ads.LoadInterstitial(ad, {});
  // The load finishes during frames, not inside LoadInterstitial, so showing the ad has to wait
  // for them.
  Frames(1.0f);
  ASSERT_TRUE(ads.IsInterstitialLoaded(ad));
  ads.ShowInterstitial(ad);
  MemoryScreen screen(100, 30);
  session->Render(screen);
  EXPECT_TRUE(screen.Contains("Interstitial ad")) << screen.Text();
  EXPECT_TRUE(screen.Contains("press any key to close"));

  session->HandleKey(KeyPress::Char(U'x'));
  // The ad is already down when HandleKey returns; the listener's list is compared after one more
  // frame.
  EXPECT_FALSE(ads.interstitialShowing());
  session->Frame(kFrame);
  EXPECT_EQ(recorder.events, (std::vector<std::string>{"loaded", "closed"}));
  Frames(10.0f);  // past the network's own close
  EXPECT_EQ(recorder.events, (std::vector<std::string>{"loaded", "closed"}));
  session->Render(screen);
  EXPECT_FALSE(screen.Contains("Interstitial ad"));
}

TEST_F(PlaySessionTest, AnInterstitialLeftAloneClosesByItself) {
  Session();
  ScreenAdNetwork& ads = session->ads();
  Recorder recorder;
  ads.SetListener(&recorder);
  platform::AdId ad = ads.CreateInterstitial("unit-E");
  ads.LoadInterstitial(ad, {});
  Frames(1.0f);
  ads.ShowInterstitial(ad);
  // The wait is taken from the default settings, not written as a number, so it follows a change
  // of that default.
  Frames(SessionOptions::DefaultAdSettings().interstitialLength + 0.1f);
  EXPECT_FALSE(ads.interstitialShowing());
  EXPECT_EQ(recorder.events, (std::vector<std::string>{"loaded", "closed"}));
}

TEST_F(PlaySessionTest, ARewardedVideoCountsDownAndPaysAtTheEndWhateverIsPressed) {
  Session();
  ScreenAdNetwork& ads = session->ads();
  Recorder recorder;
  ads.SetListener(&recorder);
  platform::AdId channel = ads.PrepareRewardedVideo();
  ads.LoadRewardedVideo(channel, {}, "unit-F");
  // Recorder notes a video's reward and close but not its loading, which is why the list can still
  // be empty halfway through.
  Frames(1.0f);
  ads.ShowRewardedVideo(channel);
  MemoryScreen screen(100, 30);
  session->Render(screen);
  EXPECT_TRUE(screen.Contains("Reward in 10 s")) << screen.Text();
  Frames(4.0f);
  // Escape neither ends the video nor costs the reward: after 4 of the 10 seconds the screen still
  // counts, now at 6.
  session->HandleKey(KeyPress::Of(TermKey::Escape));
  session->Render(screen);
  EXPECT_TRUE(screen.Contains("Reward in 6 s")) << screen.Text();
  EXPECT_TRUE(recorder.events.empty());
  // 4 + 6.5 = 10.5 s, just past the end. The reward has to be reported before the close.
  Frames(6.5f);
  EXPECT_EQ(recorder.events, (std::vector<std::string>{"rewarded", "video closed"}));
  session->Render(screen);
  EXPECT_FALSE(screen.Contains("Reward in"));
}

TEST_F(PlaySessionTest, ATooSmallTerminalAsksForMoreRoom) {
  Session();
  MemoryScreen screen(60, 20);
  session->Render(screen);
  EXPECT_TRUE(screen.Contains("The terminal is 60x20.")) << screen.Text();
  EXPECT_TRUE(screen.Contains("Please make it at least 80x24."));
  // From no cells at all to sizes that miss the minimum by one column or one row, so both
  // dimensions are tested separately.
  for (auto [w, h] : {std::pair{0, 0}, std::pair{1, 1}, std::pair{kMinWidth - 1, kMinHeight},
                      std::pair{kMinWidth, kMinHeight - 1}}) {
    screen.SetSize(w, h);
    session->Render(screen);  // never draws outside, whatever the size
    EXPECT_EQ(screen.last().width(), w);
    // Smaller grids have no room for the sentence, so the text is checked just for the last two
    // sizes.
    if (w >= 30 && h >= 2) {
      EXPECT_TRUE(screen.Contains("Please make it")) << w << "x" << h;
    }
  }
  // The minimum itself is large enough; the limit is inclusive.
  screen.SetSize(kMinWidth, kMinHeight);
  session->Render(screen);
  EXPECT_FALSE(screen.Contains("Please make it"));
}

TEST_F(PlaySessionTest, TheSaveReportStaysUntilAKeyAndThatKeyDoesNothingElse) {
  SessionOptions options;
  options.notices = {"The saved game /x/preferences.txt could not be used; its last good copy was loaded."};
  Session(options);
  platform::GameObject& panel = world().CreateGameObject("Panel");
  platform::Button& b = panel.AddComponent<platform::Button>();
  int clicks = 0;
  struct Counter : platform::Behaviour<Counter> {
    int* n = nullptr;
    void Hit() { ++*n; }
    const platform::HandlerTable* Handlers() const override {
      // Static, so the pointer returned below stays valid after the call.
      static const platform::HandlerTable t{{PLATFORM_HANDLER(Counter, Hit)}};
      return &t;
    }
  };
  Counter& counter = panel.AddComponent<Counter>();
  // Has to be set before any click, since Hit writes through this pointer.
  counter.n = &clicks;
  b.AddListener(counter, "Hit");
  MemoryScreen screen(100, 30);
  session->Render(screen);
  EXPECT_TRUE(screen.Contains("could not be used; its last good copy")) << screen.Text();
  // Enter would click the panel's button, but while the report is up the key is used to dismiss
  // it. The count stays 0 here and reaches 1 with the second Enter.
  session->HandleKey(KeyPress::Of(TermKey::Enter));
  session->Render(screen);
  EXPECT_FALSE(screen.Contains("its last good copy"));
  EXPECT_EQ(clicks, 0);
  session->HandleKey(KeyPress::Of(TermKey::Enter));
  EXPECT_EQ(clicks, 1);
}

TEST_F(PlaySessionTest, SoundsAreNamedAsTheyStartAndTheBellRingsOnlyWhenAskedFor) {
  for (bool bell : {false, true}) {
    // The session goes first because it was built over the world that Reset renews. On the first
    // pass there is none and this does nothing.
    session.reset();
    Reset();
    SessionOptions options;
    options.bell = bell;
    Session(options);
    platform::GameObject& speaker = world().CreateGameObject("Speaker");
    auto& source = speaker.AddComponent<platform::AudioSource>();
    source.clip = platform::AudioClip::Make("LevelComplete", 2.0f);
    MemoryScreen screen(100, 30);
    source.Play();
    session->Render(screen);
    EXPECT_TRUE(screen.Contains("Sound: LevelComplete")) << screen.Text();
    EXPECT_EQ(screen.beeps(), bell ? 1 : 0);
    // beeps() is a running total, so an unchanged value after a second draw shows that the first
    // draw used up the ring.
    session->Render(screen);
    EXPECT_EQ(screen.beeps(), bell ? 1 : 0) << "one ring per start";
    Frames(SoundLine::kShownSeconds + 0.1f);
    session->Render(screen);
    EXPECT_FALSE(screen.Contains("Sound: ")) << screen.Text();
  }
}

TEST_F(PlaySessionTest, CtrlCAndTheGamesQuitBothEndTheSession) {
  Session();
  EXPECT_FALSE(session->quitRequested());
  session->HandleKey(KeyPress::Of(TermKey::Interrupt));
  EXPECT_TRUE(session->quitRequested());
  // A fresh session starts without the quit request left by the interrupt key, so the check below
  // can be met by Application::Quit alone.
  Session();
  platform::Application::Quit();
  EXPECT_TRUE(session->quitRequested());
}

}  // namespace
}  // namespace robo::play
