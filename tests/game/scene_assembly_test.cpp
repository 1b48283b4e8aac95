// Scene assembly: the menu's panels follow the screen flow in both directions, the
// overlays open over the main menu, analytics hear what happens in the scenes, and
// the scene-data checks name the object and field of every broken precondition.

#include <gtest/gtest.h>

#include "GameFixture.h"
#include "analytics/GameAnalytics.h"
#include "frontend/CharacterSelectionManager.h"
#include "frontend/MainMenuManager.h"
#include "game/GamePlayScene.h"
#include "game/MainMenuScene.h"
#include "game/StartupScene.h"
#include "levelplay/GamePlayManager.h"
#include "platform/services/AdNetwork.h"
#include "platform/services/Analytics.h"
#include "progress/PlayerData.h"

using namespace platform;

namespace {

using robo::game::parts::SceneCheck;
using robo::test::GameFixture;

// Drives the menu as a returning player would: handlers are tapped by name, and the outcome is
// read from panel visibility, saved data and recorded analytics.
class MenuSceneTest : public GameFixture {
 protected:
  // The preference is written before Boot so that startup already sees the terms as accepted. A
  // failed ASSERT leaves only this helper, not the calling test, so the test would carry on
  // outside the menu.
  void EnterMenu() {
    prefs().SetInt("TermsShown", 1);
    robo::game::Boot(world());
    Play(3.0f);
    ASSERT_EQ(scene(), "MainMenu");
  }
  // Takes a path below /Menu, so nested objects work too, as in "DailyRewardPanel/RewardPopUp". A
  // path that finds nothing counts as hidden, so each check for a hidden panel follows one that
  // saw the same panel shown.
  bool Shown(const char* panel) {
    GameObject* o = world().Find(std::string("/Menu/") + panel);
    return o && o->activeInHierarchy();
  }
  // The one menu panel shown (overlays aside).
  std::string ActivePanel() {
    std::string active;
    // Names are joined with "+", so two panels open at once give "MainMenu+CarSelection" and none
    // gives an empty string. Either fails a comparison with a single name.
    for (const char* p : {"MainMenu", "CarSelection", "BatSelection", "RobotSelection", "ModeSelection",
                          "LevelSelection"})
      if (Shown(p)) active += active.empty() ? p : std::string("+") + p;
    return active;
  }
  std::size_t Events(const char* name) { return RecordingAnalytics::Of(world())->Count(name); }
};

TEST_F(MenuSceneTest, PanelsFollowTheScreenFlowForwardAndBack) {
  EnterMenu();
  EXPECT_EQ(ActivePanel(), "MainMenu");
  struct Step {
    const char* handler;
    std::optional<HandlerArg> arg;
    const char* then;
  };
  // Row order matters, since each tap starts from the panel the previous row left open;
  // SelectBtnClicked appears three times and leads one panel further each time. SelectMode stays
  // on ModeSelection, and NextButtonClicked is what moves on.
  const std::vector<Step> steps = {
      {"StartGame", {}, "CarSelection"},         {"SelectBtnClicked", {}, "BatSelection"},
      {"SelectBtnClicked", {}, "RobotSelection"}, {"SelectBtnClicked", {}, "ModeSelection"},
      {"SelectMode", 0, "ModeSelection"},         {"NextButtonClicked", {}, "LevelSelection"},
      {"BackBtnClicked", {}, "ModeSelection"},    {"BackButtonClicked", {}, "RobotSelection"},
      {"BackBtnClicked", {}, "BatSelection"},     {"BackBtnClicked", {}, "CarSelection"},
      {"BackBtnClicked", {}, "MainMenu"},
  };
  for (const Step& s : steps) {
    Tap(s.handler, s.arg);
    EXPECT_EQ(ActivePanel(), s.then) << "after " << s.handler;
  }
}

TEST_F(MenuSceneTest, OverlaysOpenOverTheMainMenuAndClose) {
  EnterMenu();
  Tap("PrivacyPolicy");
  EXPECT_TRUE(Shown("PrivacyPanel"));
  Tap("PrivacyYes");
  EXPECT_FALSE(Shown("PrivacyPanel"));
  EXPECT_EQ(prefs().GetInt("userConsent", 0), 1);
  Tap("ExitBtnClicked");
  EXPECT_TRUE(Shown("ExitPanel"));
  Tap("NoBtnClicked");
  EXPECT_FALSE(Shown("ExitPanel"));
  Tap("OpenDailyRewardPanel");
  EXPECT_TRUE(Shown("DailyRewardPanel"));
  // Read just before the claim, so the difference of 500 is the claim's payout alone.
  const int coins = PlayerData::Coins();
  Tap("Claim");
  EXPECT_EQ(PlayerData::Coins(), coins + 500) << "day 1 pays 500 coins";
  EXPECT_TRUE(Shown("DailyRewardPanel/RewardPopUp"));
  Tap("CloseRewardPopUp");
  Tap("ClosePanel");
  EXPECT_FALSE(Shown("DailyRewardPanel"));
  EXPECT_EQ(ActivePanel(), "MainMenu");
}

TEST_F(MenuSceneTest, APurchaseIsReportedOnlyWhenItGoesThrough) {
  EnterMenu();
  Tap("StartGame");
  Tap("RightBtnClicked");  // car 1 costs more than the 500 coins of a fresh install
  Tap("BuyBthClicked");
  EXPECT_EQ(Events(GameAnalytics::kCharacterPurchase), 0u);
  // With an argument, Coins sets the balance. The same tap that recorded no purchase before must
  // now record exactly one, and 5000 is the base for the price check below.
  PlayerData::Coins(5000);
  Tap("BuyBthClicked");
  EXPECT_FALSE(PlayerData::IsCarLocked(1));
  EXPECT_EQ(PlayerData::Coins(), 5000 - robo::test::ShippedContent().cars[1].Price);
  EXPECT_EQ(Events(GameAnalytics::kCharacterPurchase), 1u);
  Tap("SelectBtnClicked");
  EXPECT_EQ(PlayerData::SelectedCarID(), 1);
}

TEST_F(MenuSceneTest, AWatchedVideoPaysTheMenuAndIsReported) {
  EnterMenu();
  Play(1.0f);  // the menu's rewarded video loads
  const int coins = PlayerData::Coins();
  Tap("VideoAdReward", std::nullopt);
  // Waits one second past the simulated video's length, so the video has ended before the payout
  // is checked.
  Play(SimulatedAdNetwork::Of(world())->settings.videoLength + 1.0f);
  EXPECT_EQ(PlayerData::Coins(), coins + 100);
  EXPECT_EQ(Events(GameAnalytics::kRewardedVideoComplete), 1u);
}

class LevelSceneTest : public GameFixture {};

TEST_F(LevelSceneTest, TheLevelEndsAreReported) {
  prefs().SetInt("TermsShown", 1);
  robo::game::Boot(world());
  Play(3.0f);
  world().LoadScene("GamePlay");
  Play(0.2f);
  Tap("ButtonObjectiveOK");
  auto* m = world().FindObjectOfType<GamePlayManager>();
  ASSERT_NE(m, nullptr);
  // Taken once and used for both runs, so the counts cover the first run and the one after the
  // restart.
  auto& analytics = *RecordingAnalytics::Of(world());
  // Awards exactly the level's required points, which must be enough to complete it without any
  // fighting.
  m->AddRewardPoints(m->levelManager->requiredKillPonts);
  Play(0.1f);
  EXPECT_EQ(analytics.Count(GameAnalytics::kLevelStart), 1u);
  EXPECT_EQ(analytics.Count(GameAnalytics::kLevelComplete), 1u);
  Tap("RestartGame");
  Play(2.5f);
  Tap("ButtonObjectiveOK");
  // Looks the manager up again after the restart instead of relying on the pointer from the first
  // run.
  m = world().FindObjectOfType<GamePlayManager>();
  // One hit worth the player's total health. The cast drops any fraction, so the hit equals that
  // total when it is a whole number.
  m->PlayerDamage(static_cast<std::int32_t>(m->playerTotalHealth));
  // No frame is played after the damage, so the failure must be recorded within the PlayerDamage
  // call itself, and as the latest event.
  EXPECT_EQ(analytics.Count(GameAnalytics::kLevelFail), 1u);
  EXPECT_EQ(analytics.events().back().name, GameAnalytics::kLevelFail);
}

// Broken scene data is named by scene, object path, component and field.
class SceneChecks : public GameFixture {
 protected:
  // Runs one check function on the world as it stands. It loads nothing, so the caller loads the
  // matching scene first; the name given here becomes the prefix of each message.
  std::vector<std::string> Check(void (*check)(const World&, SceneCheck&), const char* scene) {
    SceneCheck c(scene);
    check(world(), c);
    return c.problems();
  }
  // Any object by its full path, also an inactive one.
  GameObject& At(const std::string& path) {
    for (GameObject* o : world().AllObjects())
      if (robo::game::parts::PathOf(*o) == path) return *o;
    // ADD_FAILURE marks the test as failed without returning, and the new object gives the
    // function something valid to return by reference.
    ADD_FAILURE() << "no object " << path;
    return world().CreateGameObject("missing");
  }
};

TEST_F(SceneChecks, TheShippedScenesHaveNoProblems) {
  world().LoadScene("GamePlay");
  EXPECT_TRUE(Check(&robo::game::CheckGamePlayScene, "GamePlay").empty());
  EXPECT_EQ(log().CountLevel(LogLevel::Error), 0u);
}

TEST_F(SceneChecks, LevelSceneProblemsNameObjectAndField) {
  world().LoadScene("GamePlay");
  auto* m = world().FindObjectOfType<GamePlayManager>();
  ASSERT_NE(m, nullptr);
  // Each of these edits breaks one precondition. Dropping the last of ten levels leaves index 2
  // valid for the spawn point edit below, and that entry is the object named Level3.
  m->levelmanager.pop_back();
  m->controllerBats.pop_back();
  m->killPointText = nullptr;
  m->levelmanager[2]->playerSpawnPoint = nullptr;
  m->controllerFlyingCars[1]->gameObject().SetActive(true);
  // The vectors are compared element by element, so the order of the messages counts. It follows
  // the check and not the edits: killPointText is cleared third but reported last.
  EXPECT_EQ(Check(&robo::game::CheckGamePlayScene, "GamePlay"),
            (std::vector<std::string>{
                "GamePlay: /GameController: GamePlayManager.levelmanager: holds 9 entries, needs at least 10 (one per "
                "level)",
                "GamePlay: /GameController: GamePlayManager.controllerBats: holds 2 entries, needs at least 3 (as long "
                "as controllerRobots)",
                "GamePlay: /GameController: GamePlayManager.controllerFlyingCars[1]: must start inactive",
                "GamePlay: /Levels/Level3: LevelManager.playerSpawnPoint: is not set",
                "GamePlay: /GameController: GamePlayManager.killPointText: is not set",
            }));
}

TEST_F(SceneChecks, AButtonBoundToAHandlerTheTargetLacksIsNamed) {
  world().LoadScene(1);
  // Handlers are bound by a string name, so a misspelling still compiles and is found when the
  // scene is checked.
  At("/Menu/MainMenu/Start").GetComponent<Button>()->onClick[0].handler = "StartGam";
  At("/Menu/CarSelection").GetComponent<CharacterSelectionManager>()->characterStats.pop_back();
  EXPECT_EQ(Check(&robo::game::CheckMainMenuScene, "MainMenu"),
            (std::vector<std::string>{
                "MainMenu: /Menu/CarSelection: CharacterSelectionManager.characterStats: holds 2 entries, needs at "
                "least 3 (one per model in characterModles)",
                "MainMenu: /Menu/MainMenu/Start: Button.onClick[0]: MainMenuManager has no handler \"StartGam\"",
            }));
}

// Content the loader would refuse (no "BtnClick"), handed to the assembly directly.
robo::game::GameContent WithoutClickSound() {
  robo::game::GameContent content = robo::test::ShippedContent();
  // Drops the first sound of a local copy. The tests below expect the missing one to be
  // "BtnClick", so that entry has to stay first in the shipped content.
  content.sounds.erase(content.sounds.begin());
  return content;
}

TEST_F(SceneChecks, AnAssembledSceneLogsItsProblemsWhenItLoads) {
  // Installed before the load, so that the scene is assembled from the altered content.
  robo::game::InstallGame(world(), WithoutClickSound());
  world().LoadScene(0);
  EXPECT_TRUE(log().Contains(LogLevel::Error,
                             "Startup: /AudioManager: AudioManager.sounds: has no entry named \"BtnClick\""));
}

TEST(GameCheck, CollectsTheProblemsOfEveryScene) {
  std::vector<std::string> problems = robo::game::CheckGame(WithoutClickSound());
  // Exactly one entry means that the missing sound is reported once and that no other scene adds a
  // problem.
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(problems[0], "Startup: /AudioManager: AudioManager.sounds: has no entry named \"BtnClick\"");
}

}  // namespace
