// The assembled game drawn into an in-memory screen: what a player reads on the
// key screens, reached by pressing the keys a player would press.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <regex>
#include <string>

#include "apps/robo/play/PlaySession.h"
#include "game/Game.h"
#include "levelplay/GamePlayManager.h"
#include "platform/core/World.h"
#include "platform/services/RemoteConfig.h"
#include "platform/storage/Preferences.h"

namespace robo::play {
namespace {

// Loads the content once and shares it between the tests, as it is only read. If loading fails,
// each error is reported before the process aborts, since no test here can run without content.
const game::GameContent& Content() {
  static const game::GameContent content = [] {
    std::vector<std::string> errors;
    auto loaded = game::LoadGameContent(std::string(ROBO_SOURCE_DIR) + "/content", errors);
    if (!loaded) {
      for (auto& e : errors) ADD_FAILURE() << e;
      std::abort();
    }
    return *loaded;
  }();
  return content;
}

// Boots the whole game for each test and plays it through its screens. Run advances frames, Screen
// draws the current state and returns its text, and Press looks up a button by its text and sends
// the hotkey shown for it. The To... helpers chain these steps from the first dialog to a running
// level.
class GameScreens : public ::testing::Test {
 protected:
  static constexpr float kFrame = 1.0f / 60.0f;

  GameScreens() {
    const game::GameContent& content = Content();
    // New, empty preferences for every test, so each starts as a first launch with the consent
    // dialog. The shared pointer lets tests read what the game stored.
    prefs = std::make_shared<platform::MemoryPreferences>();
    platform::WorldOptions options;
    // A fixed seed keeps the random choices the same from run to run.
    options.seed = 3;
    options.preferences = prefs;
    world.emplace(options);
    // The session is attached before the game is installed and booted, so it is already there when
    // the first scene loads.
    session.emplace(*world, SessionOptions{});
    game::InstallGame(*world, content);
    game::Boot(*world);
  }
  ~GameScreens() override {
    // The session was built on the world, so it has to go first.
    session.reset();
    world.reset();
  }

  // Runs a frame for each started frame length: Run(kFrame) is exactly one frame, and 0.3 s is
  // about 18.
  void Run(float seconds) {
    for (float t = 0; t < seconds; t += kFrame) session->Frame(kFrame);
  }
  // Also leaves the drawing in `screen`, so screen.Text() in a failure message shows the state of
  // the last call, not a new one.
  std::string Screen() {
    session->Render(screen);
    return screen.Text();
  }
  // Runs until the screen shows `text` (at most `seconds`).
  bool RunUntil(const std::string& text, float seconds = 10.0f) {
    // Draws after every frame, so a text that is visible only briefly is still found, and `screen`
    // holds the matching frame on success.
    for (float t = 0; t < seconds; t += kFrame) {
      session->Frame(kFrame);
      if (Screen().find(text) != std::string::npos) return true;
    }
    return false;
  }
  // The label the screen shows for the available button with this text ("" if none).
  std::string Shown(const std::string& text) {
    // The label differs from the text because it marks the hotkey: "Level 1" is shown as "Level
    // [1] *" when highlighted.
    for (const UiItem* item : session->ui().buttons())
      if (item->text == text) return ButtonLabel(*item);
    return {};
  }
  bool OnScreen(const std::string& buttonText) {
    std::string shown = Shown(buttonText);
    // The empty check comes first because searching for an empty string succeeds in any text.
    return !shown.empty() && Screen().find(shown) != std::string::npos;
  }
  // Presses the hotkey the screen shows for the available button with this text,
  // after closing an ad that covers the screen, as a player would.
  void Press(const std::string& text) {
    CloseAds();
    // Draws again after ads have closed, so that the label and hotkey are compared with the screen
    // as it is now.
    Screen();
    for (const UiItem* item : session->ui().buttons())
      if (item->text == text) {
        // A hotkey of 0 means the button cannot be pressed. A failed ASSERT leaves only this
        // helper; the calling test goes on, so the first failure reported is the one to read.
        ASSERT_NE(item->hotkey, 0u) << text;
        std::string shown = ButtonLabel(*item);
        ASSERT_NE(screen.Text().find(shown), std::string::npos) << shown << " is not on screen\n" << screen.Text();
        session->HandleKey(KeyPress::Char(item->hotkey));
        // Leaves at once, since the key may have changed the list of buttons this loop is walking
        // through.
        return;
      }
    FAIL() << "no button " << text << " on screen\n" << screen.Text();
  }
  void PressAndRun(const std::string& text, float seconds = 0.3f) {
    Press(text);
    Run(seconds);
  }
  // From the start to the given step of the way into a level.
  void ToMainMenu() {
    // Both waits are needed: the dialog takes some frames to appear, and the menu comes only after
    // it is answered.
    ASSERT_TRUE(RunUntil("[A]ccept", 3.0f)) << screen.Text();
    PressAndRun("Accept");
    ASSERT_TRUE(RunUntil("[S]tart", 6.0f)) << screen.Text();
  }
  void ToLevelSelection() {
    ToMainMenu();
    PressAndRun("Start");
    // Three character panels follow one another, each confirmed with Select, before the modes can
    // be chosen.
    for (int panel = 0; panel < 3; ++panel) PressAndRun("Select");
    PressAndRun(Content().modes.at(0));
    PressAndRun("Next");
  }
  void IntoLevel() {
    ToLevelSelection();
    PressAndRun("Level 1");
    PressAndRun("Next");
    // Covers the loading screen and the start of the level; the dialog with OK appears at its end.
    ASSERT_TRUE(RunUntil("[O]K", 15.0f)) << screen.Text();
    CloseAds();
    PressAndRun("OK", 1.0f);
  }
  void CloseAds() {
    // Closes at most three ads in a row, with time between them for the next to appear. The limit
    // keeps an ad that does not close from looping forever.
    for (int i = 0; i < 3 && session->ads().interstitialShowing(); ++i) {
      session->HandleKey(KeyPress::Char(U'x'));
      Run(0.1f);
    }
  }
  // Needs a loaded level, since the manager is found through the object tagged GameController.
  GamePlayManager& Level() {
    platform::GameObject* o = world->FindWithTag("GameController");
    EXPECT_NE(o, nullptr);
    return *o->GetComponent<GamePlayManager>();
  }
  static int Percent(const std::string& text, const std::string& bar) {
    std::smatch m;
    // Reads the first percentage after the bar's name on the same line: "Power ### 70%" gives 70.
    // The pattern cannot cross a line break or another percent sign, so a bar without a number
    // gives -1 instead of the next bar's value.
    std::regex re(bar + R"([^\n%]*?(\d+)%)");
    return std::regex_search(text, m, re) ? std::stoi(m[1]) : -1;
  }

  std::shared_ptr<platform::MemoryPreferences> prefs;
  // Optional because the options and preferences must be prepared before the world can be built,
  // and so that the destructor can end both members in a chosen order.
  std::optional<platform::World> world;
  std::optional<PlaySession> session;
  MemoryScreen screen{110, 34};
};

TEST_F(GameScreens, TheConsentDialogComesFirstAndLeadsToTheMainMenu) {
  ASSERT_TRUE(RunUntil("[A]ccept", 3.0f)) << screen.Text();
  std::string text = Screen();
  EXPECT_NE(text.find("[D]ecline"), std::string::npos) << text;
  PressAndRun("Accept");
  // The default of -1 tells a missing answer from a stored refusal or consent.
  EXPECT_EQ(prefs->GetInt("userConsent", -1), 1);
  ASSERT_TRUE(RunUntil("[S]tart", 6.0f)) << screen.Text();
  text = Screen();
  for (const char* shown : {"Main Menu", "Coins ", "Model: Menu Robot"})
    EXPECT_NE(text.find(shown), std::string::npos) << shown << "\n" << text;
  for (const char* button : {"Start", "More Games", "Rate Us", "Privacy", "Daily Rewards", "Exit", "Video"})
    EXPECT_TRUE(OnScreen(button)) << button << "\n" << text;
}

TEST_F(GameScreens, WithoutWideCharactersEveryGlyphIsAscii) {
  ToMainMenu();
  PressAndRun("Start", 1.0f);
  // Drawn on a separate surface with wide characters off, so every cell can be checked; a single
  // glyph of 128 or more fails with its position.
  Surface s = session->Draw(100, 30, false);
  for (int y = 0; y < s.height(); ++y)
    for (int x = 0; x < s.width(); ++x) ASSERT_LT(s.At(x, y).glyph, 128u) << x << "," << y << "\n" << s.Text();
  EXPECT_NE(s.Text().find("+ Car Selection -"), std::string::npos) << s.Text();
  EXPECT_NE(s.Text().find("####"), std::string::npos) << "the stat bars\n" << s.Text();
}

TEST_F(GameScreens, StorePagesAreShownNotOpened) {
  ToMainMenu();
  // One frame only, so the address is read while it is still up; it must be gone half a second
  // after its display time.
  PressAndRun("Rate Us", kFrame);
  std::string text = Screen();
  EXPECT_NE(text.find("Page: https://"), std::string::npos) << text;
  Run(PlaySession::kAddressSeconds + 0.5f);
  EXPECT_EQ(Screen().find("Page: "), std::string::npos) << screen.Text();
}

TEST_F(GameScreens, ACharacterPanelShowsNamePriceStatBarsAndTheLockedState) {
  ToMainMenu();
  // A single frame catches the stat bars near the start of their movement, which the later
  // comparison with the settled value needs.
  PressAndRun("Start", kFrame);
  std::string text = Screen();
  EXPECT_NE(text.find("Car Selection"), std::string::npos) << text;
  const auto& car0 = Content().cars.at(0);
  EXPECT_NE(text.find(car0.characterName), std::string::npos) << text;
  EXPECT_NE(text.find("Model: " + car0.characterName), std::string::npos) << text;
  EXPECT_TRUE(OnScreen("Select")) << text;
  EXPECT_TRUE(OnScreen("Back")) << text;
  // The bars bounce towards the stats over the tween time.
  int early = Percent(text, "Power");
  Run(3.0f);
  text = Screen();
  int settled = Percent(text, "Power");
  // Adding 0.5 before the cast rounds to the nearest whole percent: a power of 0.456 gives 45.6 +
  // 0.5 = 46.1, shown as 46.
  EXPECT_EQ(settled, static_cast<int>(car0.power * 100.0f + 0.5f)) << text;
  EXPECT_LT(early, settled) << text;
  // The next car is locked: its price and the buy button, no select.
  PressAndRun("Right", kFrame);
  text = Screen();
  const auto& car1 = Content().cars.at(1);
  EXPECT_NE(text.find(car1.characterName), std::string::npos) << text;
  EXPECT_NE(text.find("Price " + std::to_string(car1.Price)), std::string::npos) << text;
  EXPECT_TRUE(OnScreen("Buy")) << text;
  // Asks for the button itself, not its place on screen: a locked car must not offer Select at
  // all.
  EXPECT_TRUE(Shown("Select").empty()) << text;
  // Too few coins: Buy changes nothing but the click.
  PressAndRun("Buy", kFrame);
  // Select would be offered for an owned car, so its absence shows that the purchase did not go
  // through.
  EXPECT_TRUE(Shown("Select").empty()) << Screen();
}

TEST_F(GameScreens, TheLoadingScreenFillsItsBarThenFadesAway) {
  ToMainMenu();
  PressAndRun("Start");
  for (int panel = 0; panel < 3; ++panel) PressAndRun("Select");
  const std::string& mode0 = Content().modes.at(0);
  PressAndRun(mode0);
  CloseAds();
  Run(0.1f);
  // Ads are closed beforehand, because one covering the panel would hide the label being searched
  // for.
  EXPECT_NE(Screen().find(Shown(mode0)), std::string::npos) << screen.Text();
  EXPECT_EQ(Shown(mode0).back(), '*') << "the highlight marks mode 0: " << Shown(mode0);
  PressAndRun("Next");
  std::string text = Screen();
  EXPECT_NE(text.find("Level 2 (locked)"), std::string::npos) << text;
  PressAndRun("Level 1", kFrame);
  EXPECT_EQ(Shown("Level 1"), "Level [1] *");
  EXPECT_NE(Screen().find("Level [1] *"), std::string::npos) << screen.Text();
  // Half a second is short enough to see the bar still at 0%.
  PressAndRun("Next", 0.5f);
  text = Screen();
  EXPECT_NE(text.find("Loading..."), std::string::npos) << text;
  EXPECT_NE(text.find("  0%"), std::string::npos) << text;
  ASSERT_TRUE(RunUntil("Ready", 5.0f)) << screen.Text();
  EXPECT_NE(screen.Text().find("GamePlay"), std::string::npos);
  // Long enough for the finished loading screen to fade out completely.
  Run(1.2f);
  EXPECT_EQ(Screen().find("Loading"), std::string::npos) << screen.Text();
}

TEST_F(GameScreens, ALevelShowsTheArenaWithEnemiesAndTheHud) {
  IntoLevel();
  CloseAds();
  std::string text = Screen();
  const auto& level = Content().levels.at(0);
  EXPECT_NE(text.find("Form: ROBOT"), std::string::npos) << text;
  EXPECT_NE(text.find("E enemy  T target"), std::string::npos) << text;
  EXPECT_NE(text.find("Kill Points 0 / " + std::to_string(level.killTarget)), std::string::npos) << text;
  EXPECT_EQ(Percent(text, "Health"), 100) << text;
  EXPECT_NE(text.find("[2] To Car"), std::string::npos) << text;
  EXPECT_NE(text.find("[3] To Bat"), std::string::npos) << text;
  EXPECT_NE(text.find("[4] To Flying Car"), std::string::npos) << text;
  EXPECT_NE(text.find("[P]"), std::string::npos) << text;
  EXPECT_NE(text.find("Space: fire"), std::string::npos) << text;
  auto count = [&](char32_t glyph) {
    int n = 0;
    // Reads the surface of the last drawing, so Screen must be called again before counting after
    // any change.
    const Surface& s = screen.last();
    // Limits the count to the inside of the arena, since the letters of the display beside it
    // would count too. At 110 by 34 the arena takes 66 columns, which leaves x from 1 to 64 and y
    // from 2 to 30.
    for (int y = 2; y < s.height() - 3; ++y)  // inside the arena frame
      for (int x = 1; x < s.width() * 3 / 5 - 1; ++x) n += s.At(x, y).glyph == glyph;
    return n;
  };
  EXPECT_EQ(count(U'R'), 1) << text;
  EXPECT_EQ(count(U'E'), static_cast<int>(level.enemies.size())) << text;
  EXPECT_EQ(count(U'T'), static_cast<int>(level.targets.size())) << text;

  // Transform with a key: the form's glyph and name follow.
  session->HandleKey(KeyPress::Char(U'2'));
  // Gives the change of form time to finish before the name and glyph are read.
  Run(1.2f);
  text = Screen();
  EXPECT_NE(text.find("Form: CAR"), std::string::npos) << text;
  EXPECT_EQ(count(U'C'), 1) << text;
}

TEST_F(GameScreens, TheCompletePanelShowsTheRewardAndItsButtons) {
  IntoLevel();
  // Reaches the kill target in one call, which completes the level without any fighting.
  Level().AddRewardPoints(Content().levels.at(0).killTarget);
  Run(0.1f);
  CloseAds();
  std::string text = Screen();
  EXPECT_NE(text.find("Level Complete"), std::string::npos) << text;
  EXPECT_NE(text.find("Coins " + std::to_string(Content().levels.at(0).coinReward)), std::string::npos) << text;
  for (const char* button : {"Next", "Restart", "Home", "Double Reward"})
    EXPECT_TRUE(OnScreen(button)) << button << "\n" << text;
  EXPECT_NE(text.find("Star: "), std::string::npos) << text;
  EXPECT_NE(text.find("Sound: "), std::string::npos) << text;
  EXPECT_NE(text.find("LevelComplete"), std::string::npos) << text;
}

TEST_F(GameScreens, WithTheRemoteAdSwitchOffNoBannerOrInterstitialAppears) {
  // Set before any frame has run, so the fetch at start-up already receives it.
  platform::SimulatedRemoteConfig::Of(*world)->settings.serverValues["ShowAdsAndroid"] = false;
  ToLevelSelection();
  PressAndRun("Level 1");
  PressAndRun("Next");
  ASSERT_TRUE(RunUntil("[O]K", 15.0f)) << screen.Text();
  EXPECT_EQ(prefs->GetInt("RemoteConfigCheck", -1), 0);
  EXPECT_TRUE(session->ads().displayedBanners().empty());
  EXPECT_FALSE(session->ads().interstitialShowing());
  EXPECT_EQ(screen.Text().find(" AD "), std::string::npos) << screen.Text();
  // Checks the whole run, not only this moment: Press closes ads on its way, so one shown earlier
  // would be missed by the check for a showing ad.
  EXPECT_EQ(session->ads().inner().CountShows(platform::AdFormat::Interstitial), 0u);
}

TEST_F(GameScreens, WithTheSwitchOnTheBannerLineAndAnInterstitialShow) {
  ToMainMenu();
  Run(1.0f);  // the banner loads
  EXPECT_EQ(prefs->GetInt("RemoteConfigCheck", -1), 1);
  // Checked in the main menu, where the banner shares the screen with the title.
  EXPECT_NE(Screen().find(" AD  | banner "), std::string::npos) << screen.Text();
  EXPECT_NE(screen.Text().find("robo  |  MainMenu"), std::string::npos) << "the title keeps its place";
  PressAndRun("Start");
  for (int panel = 0; panel < 3; ++panel) PressAndRun("Select");
  // The mode panel shows an interstitial once it has loaded.
  ASSERT_TRUE(RunUntil("Interstitial ad", 3.0f)) << screen.Text();
  // At least one, since other placements may have shown theirs on the way here.
  EXPECT_GE(session->ads().inner().CountShows(platform::AdFormat::Interstitial), 1u);
}

}  // namespace
}  // namespace robo::play
