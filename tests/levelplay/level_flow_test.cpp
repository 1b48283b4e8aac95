/*
 * These tests follow a level from loading to its end by calling the handlers that the scene's
 * buttons and combat use, then checking panels, coins, sounds, ads and the time scale. Selections
 * are stored in PlayerData before LoadLevel, because the manager reads them while the level is set
 * up. Most tests go through Play, which also confirms the objective; kill points or damage then
 * lead to completion or failure, and the first of the two to happen blocks the other. The player
 * starts with 500 coins and 100 health, which the expected totals build on. The last part feeds in
 * damaged scenes and checks a separate health bar.
 */
#include <set>
#include <string>

#include "LevelSceneFixture.h"
#include "levelplay/PlayerHealthManager.h"
#include "support/Expect.h"

using namespace platform;
using robo::test::LevelScene;

namespace {

class LevelFlow : public robo::test::LevelSceneFixture {
 protected:
  // Level `level` loaded and its objective confirmed: the robot is playing.
  void Play(int level = 0, robo::test::SceneEdit edit = {}) {
    LoadLevel(level, std::move(edit));
    gpm().ButtonObjectiveOK();
    Step();
    // Confirming the objective plays "BtnClick" itself; without this, each later count of that
    // sound would be one too high.
    sounds().Clear();
  }
  // Returns an edit that is run later, inside LoadLevel, so the two numbers are captured by value.
  // It changes all levels, which makes it work whichever level a test selects.
  static robo::test::SceneEdit Target(int killPoints, int reward = 50) {
    return [=](GamePlayManager& g, LevelScene&, World&) {
      for (auto& level : g.levelmanager) {
        level->requiredKillPonts = killPoints;
        level->coinReward = reward;
      }
    };
  }
  // False for an unset or destroyed reference as well as for an inactive object, so a false result
  // alone does not show that the object still exists. Only the object's own switch counts, not
  // those of its parents.
  bool Active(const Ref<GameObject>& o) { return o && o->activeSelf(); }
  template <class T>
  bool Active(const Ref<T>& c) { return c && c->gameObject().activeSelf(); }
};

TEST_F(LevelFlow, CreationAndStartSetTheLevelUpFromTheStoredSelections) {
  // The three selections differ, so an index used for the wrong kind of character would show up in
  // the camera checks below.
  PlayerData::SelectedRobotID(1);
  PlayerData::SelectedCarID(2);
  PlayerData::SelectedBatID(0);
  world().time().timeScale = 0.0f;  // left at 0 by a failed level before the reload
  LoadLevel(3);
  GamePlayManager& g = gpm();
  EXPECT_FLOAT_EQ(world().time().timeScale, 1.0f);
  // Even the selected characters stay inactive here; the robot appears only when the objective is
  // confirmed.
  for (int i = 0; i < robo::test::kCharacters; ++i) {
    EXPECT_FALSE(s.robots[i]->activeSelf());
    EXPECT_FALSE(s.cars[i]->activeSelf());
    EXPECT_FALSE(s.bats[i]->activeSelf());
    EXPECT_FALSE(s.flyingCars[i]->activeSelf());
  }
  EXPECT_EQ(g.selectedRobotID, 1);
  EXPECT_EQ(g.selectedCarID, 2);
  EXPECT_EQ(g.selectedBatID, 0);
  EXPECT_EQ(g.currentLevel, 3);
  EXPECT_EQ(g.currentKillPoints, 0);
  EXPECT_FLOAT_EQ(g.playerCurrentHealth, 100.0f);
  EXPECT_FLOAT_EQ(g.wait.seconds, 0.2f);
  EXPECT_FLOAT_EQ(g.halfSecondWait.seconds, 0.5f);
  EXPECT_TRUE(Active(g.cameraRobot));
  EXPECT_EQ(g.cameraRobot->target.get(), &s.robots[1]->transform());
  EXPECT_EQ(g.cameraCar->playerCar.get(), &s.cars[2]->transform());
  EXPECT_EQ(g.cameraBat->target.get(), s.bats[0]);
  EXPECT_EQ(g.objectiveText->text, "Objective 3");
  EXPECT_TRUE(Active(g.ObjectivePanel));
  EXPECT_TRUE(Active(g.UICamera));
  EXPECT_FALSE(Active(g.gamePlayOverlay));
  EXPECT_TRUE(Active(g.canvasMinimap));
  // The minimap's object is active but its canvas component is switched off. The two are separate
  // states: confirming the objective enables the component, and ending or pausing the level
  // changes both.
  EXPECT_FALSE(g.canvasMinimap->enabled());
  for (auto* level : s.levels) EXPECT_FALSE(level->activeSelf());
  EXPECT_TRUE(Errors().empty());
  // The banner is expected only after a frame has passed.
  Step();
  EXPECT_TRUE(Displayed(MediationSettings::bannerAdUnitId));
}

TEST_F(LevelFlow, ObjectiveConfirmationPlacesAndActivatesTheRobot) {
  PlayerData::SelectedRobotID(2);
  LoadLevel(4, Target(10));
  GamePlayManager& g = gpm();
  // The robot is turned before it is placed, to prove that placing it takes over the position of
  // the spawn point but leaves its rotation alone.
  const Quaternion turned = Quaternion::Euler(0.0f, 90.0f, 0.0f);
  s.robots[2]->transform().SetRotation(turned);
  g.ButtonObjectiveOK();
  EXPECT_EQ(Played("BtnClick"), 1u);
  EXPECT_FALSE(Active(g.ObjectivePanel));
  EXPECT_TRUE(s.levels[4]->activeSelf());
  EXPECT_TRUE(s.levels[4]->transform().Find("Content")->gameObject().activeInHierarchy());
  EXPECT_EQ(g.levelManager.get(), g.levelmanager[4].get());
  EXPECT_TRUE(Active(g.canvasRobot));
  EXPECT_TRUE(s.robots[2]->activeSelf());
  robo::test::ExpectNear(s.robots[2]->transform().position(), {14.0f, 0.0f, -4.0f});
  EXPECT_LT(Quaternion::Angle(s.robots[2]->transform().rotation(), turned), 0.01f);
  EXPECT_EQ(g.map->target.get(), s.robots[2]);
  EXPECT_EQ(g.killPointText->text, "0 / 10");
  EXPECT_EQ(g.transformTo, TransformTo::TO_ROBOT);
  EXPECT_EQ(g.transformFrom, TransformFrom::FROM_ROBOT);
  EXPECT_TRUE(Active(g.gamePlayOverlay));
  EXPECT_TRUE(g.canvasMinimap->enabled());
  EXPECT_EQ(g.GetActiveCharacter(), "ROBOT");
}

// One run of kill reports: each entry of reports goes to AddRewardPoints in order, and text is the
// counter expected afterwards. The name becomes part of the test's name, so it must be unique and
// hold only letters, digits or underscores.
struct KillCase {
  const char* name;
  int target;
  std::vector<int> reports;
  const char* text;
  bool completes;
};

class KillPoints : public LevelFlow, public ::testing::WithParamInterface<KillCase> {};

TEST_P(KillPoints, CountTowardsTheTarget) {
  const KillCase& c = GetParam();
  Play(0, Target(c.target));
  // The counter is not capped at the target: one report of 500 against a target of 10 reads "500 /
  // 10". Reaching the target exactly is enough, as 500 + 500 against 1000 shows.
  for (int r : c.reports) gpm().AddRewardPoints(r);
  EXPECT_EQ(gpm().killPointText->text, c.text);
  EXPECT_EQ(Active(gpm().panelLevelComplete), c.completes);
  // Completion adds the default reward of 50 to the 500 coins at the start; without it the balance
  // stays as it was.
  EXPECT_EQ(PlayerData::Coins(), c.completes ? 550 : 500);
}

INSTANTIATE_TEST_SUITE_P(Levels, KillPoints,
                         ::testing::Values(KillCase{"OneKillOverTheTarget", 10, {500}, "500 / 10", true},
                                           KillCase{"ExactlyTheTarget", 1000, {500, 500}, "1000 / 1000", true},
                                           KillCase{"BelowTheTarget", 1500, {500, 500}, "1000 / 1500", false},
                                           KillCase{"NothingYet", 10, {}, "0 / 10", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LevelFlow, CompletionRunsItsStepsOncePaysAndShowsAStar) {
  Play(0, Target(500, 50));
  GamePlayManager& g = gpm();
  g.AddRewardPoints(500);
  EXPECT_EQ(InterstitialRequests(MediationSettings::interOnGpEndAdUnitId), 1u);
  EXPECT_FALSE(Active(g.gamePlayOverlay));
  EXPECT_FALSE(Active(g.canvasMinimap));
  EXPECT_FALSE(g.canvasMinimap->enabled());
  EXPECT_EQ(Played("LevelComplete"), 1u);
  EXPECT_FALSE(Active(g.canvasRobot));
  EXPECT_EQ(g.levelCompleteCoinText->text, "50");
  EXPECT_EQ(PlayerData::Coins(), 550);
  EXPECT_TRUE(Active(g.panelLevelComplete));
  // Completion leaves time running, whereas a failure stops it.
  EXPECT_FLOAT_EQ(world().time().timeScale, 1.0f);
  // Completing a level does not unlock the next one; that happens when the next button is pressed.
  EXPECT_EQ(PlayerData::TotalLevelUnlocked(), 1);
  // Exactly one star is shown, not one for each degree of success.
  int shown = 0;
  for (auto* star : s.stars) shown += star->activeSelf() ? 1 : 0;
  EXPECT_EQ(shown, 1);
  for (auto* launcher : world().FindObjectsOfType<WeaponLauncher>()) EXPECT_FALSE(launcher->enabled());

  // Later reports change nothing: no second reward, no second fanfare, no failure.
  g.AddRewardPoints(500);
  // Damage of 200 would be fatal during play, so unchanged health proves that reports are ignored
  // once the level has ended.
  g.PlayerDamage(200);
  EXPECT_EQ(PlayerData::Coins(), 550);
  EXPECT_EQ(g.currentKillPoints, 500);
  EXPECT_EQ(g.killPointText->text, "500 / 500");
  EXPECT_EQ(Played("LevelComplete"), 1u);
  EXPECT_FLOAT_EQ(g.playerCurrentHealth, 100.0f);
  EXPECT_FALSE(Active(g.panelLevelFailed));
  EXPECT_FLOAT_EQ(world().time().timeScale, 1.0f);
  EXPECT_EQ(InterstitialRequests(MediationSettings::interOnGpEndAdUnitId), 1u);
}

// LevelComplete is called directly, which skips the kill points and lets it run again in each
// round. The stars are hidden first, since one left over from an earlier round would be counted
// again. Sixty rounds give each possible star a fair chance to appear; index 2 must not be among
// them.
TEST_F(LevelFlow, WithThreeStarsOnlyTheFirstTwoAreEverShown) {
  Play(0);
  std::set<int> seen;
  for (int round = 0; round < 60; ++round) {
    for (auto* star : s.stars) star->SetActive(false);
    gpm().LevelComplete();
    for (int i = 0; i < 3; ++i)
      if (s.stars[i]->activeSelf()) seen.insert(i);
  }
  EXPECT_EQ(seen, (std::set<int>{0, 1}));
}

TEST_F(LevelFlow, DamageLowersTheBarAndHealthRunningOutFailsTheLevel) {
  Play(0, Target(500));
  GamePlayManager& g = gpm();
  g.PlayerDamage(20);
  EXPECT_FLOAT_EQ(g.healthBar->fillAmount(), 0.8f);
  EXPECT_FALSE(Active(g.panelLevelFailed));
  // Together with the first hit this makes 5 times 20, which brings health to exactly 0. Zero
  // already counts as a failure; it need not fall below.
  for (int i = 0; i < 4; ++i) g.PlayerDamage(20);
  EXPECT_FLOAT_EQ(g.playerCurrentHealth, 0.0f);
  EXPECT_FLOAT_EQ(g.healthBar->fillAmount(), 0.0f);
  EXPECT_TRUE(Active(g.panelLevelFailed));
  // The time scale stays at 0 until something sets it back, so whatever leaves this state has to
  // take care of it.
  EXPECT_FLOAT_EQ(world().time().timeScale, 0.0f);
  EXPECT_FALSE(Active(g.gamePlayOverlay));
  EXPECT_FALSE(Active(g.canvasMinimap));
  EXPECT_FALSE(Active(g.canvasRobot));
  EXPECT_EQ(InterstitialRequests(MediationSettings::interOnGpEndAdUnitId), 1u);
  EXPECT_EQ(Played("LevelComplete"), 0u);

  // After the failure a kill report neither completes nor pays.
  g.AddRewardPoints(500);
  g.PlayerDamage(20);
  EXPECT_FALSE(Active(g.panelLevelComplete));
  EXPECT_EQ(PlayerData::Coins(), 500);
  // The late report is not even counted: the points stay at 0, not just the coins at 500.
  EXPECT_EQ(g.currentKillPoints, 0);
  EXPECT_FLOAT_EQ(g.playerCurrentHealth, 0.0f);
}

TEST_F(LevelFlow, PauseKeepsTimeRunningAndResumeBringsEverythingBack) {
  Play(0);
  GamePlayManager& g = gpm();
  Step();
  ASSERT_TRUE(Displayed(MediationSettings::bannerAdUnitId));
  g.Pause->gameObject().SetActive(false);  // the scene hides the pause button when tapped
  g.ButtonPauseClicked();
  EXPECT_FALSE(Displayed(MediationSettings::bannerAdUnitId));
  EXPECT_EQ(InterstitialRequests(MediationSettings::interOnPauseAdUnitId), 1u);
  EXPECT_EQ(Played("BtnClick"), 1u);
  for (auto* launcher : world().FindObjectsOfType<WeaponLauncher>()) EXPECT_FALSE(launcher->enabled());
  EXPECT_TRUE(Active(g.panelPause));
  EXPECT_FALSE(Active(g.canvasMinimap));
  EXPECT_FALSE(Active(g.canvasRobot));
  EXPECT_FALSE(Active(g.gamePlayOverlay));
  EXPECT_FALSE(g.canvasMinimap->enabled());
  EXPECT_FLOAT_EQ(world().time().timeScale, 1.0f);

  // Pausing leaves the scale at 1, so a different value is set here to show that resuming really
  // writes 1 and does not just keep what it finds.
  world().time().timeScale = 0.5f;
  g.ButtonResumeClicked();
  Step();
  EXPECT_TRUE(Displayed(MediationSettings::bannerAdUnitId));
  // The count is cumulative: one click for pausing and one for resuming.
  EXPECT_EQ(Played("BtnClick"), 2u);
  for (auto* launcher : world().FindObjectsOfType<WeaponLauncher>()) EXPECT_TRUE(launcher->enabled());
  EXPECT_FLOAT_EQ(world().time().timeScale, 1.0f);
  EXPECT_FALSE(Active(g.panelPause));
  EXPECT_TRUE(Active(g.canvasMinimap));
  EXPECT_TRUE(Active(g.Pause));
  EXPECT_TRUE(Active(g.canvasRobot));
  EXPECT_TRUE(Active(g.gamePlayOverlay));
  EXPECT_TRUE(g.canvasMinimap->enabled());
}

// LevelsUnlocked is a count while levels are numbered from 0, so moving on to level 1 means two
// are unlocked. The stored count only ever grows here: replaying level 2 with 5 unlocked selects
// level 3, which needs 4, and the 5 stays. Level 9 has no successor, so it selects itself and the
// count stays at 10.
struct NextCase {
  const char* name;
  int level;
  int unlockedBefore;  // 0: key absent
  int selectedAfter;
  int unlockedAfter;  // 0: key absent
};

class NextLevel : public LevelFlow, public ::testing::WithParamInterface<NextCase> {};

TEST_P(NextLevel, SelectsAndUnlocksTheNextLevelAndReloads) {
  const NextCase& c = GetParam();
  // A fresh install is modelled by leaving the key out altogether, not by storing a 0.
  if (c.unlockedBefore) prefs().SetInt("LevelsUnlocked", c.unlockedBefore);
  Play(c.level, Target(500));
  gpm().AddRewardPoints(500);
  // Read before the click, so that the comparison below proves a real reload and not just a
  // changed level number.
  const int loads = world().sceneLoadCount();
  gpm().ButtonNextClicked();
  EXPECT_EQ(PlayerData::SelectedLevelID(), c.selectedAfter);
  // The manager already holds the new number before the reload; the same check further down reads
  // it from the newly loaded scene.
  EXPECT_EQ(gpm().currentLevel, c.selectedAfter);
  EXPECT_EQ(prefs().HasKey("LevelsUnlocked"), c.unlockedAfter != 0);
  if (c.unlockedAfter) {
    EXPECT_EQ(prefs().GetInt("LevelsUnlocked", 0), c.unlockedAfter);
  }
  EXPECT_EQ(LoadingData::sceneName, "GamePlay");
  EXPECT_EQ(Played("BtnClick"), 1u);
  // The next scene is not loaded at once: the handler stores its name in LoadingData, and the load
  // needs some time to finish.
  AdvanceSeconds(1.5f);
  Step();
  EXPECT_GT(world().sceneLoadCount(), loads);
  EXPECT_EQ(world().activeScene().name, "GamePlay");
  EXPECT_EQ(gpm().currentLevel, c.selectedAfter);
  EXPECT_EQ(gpm().objectiveText->text, "Objective " + std::to_string(c.selectedAfter));
}

INSTANTIATE_TEST_SUITE_P(Levels, NextLevel,
                         ::testing::Values(NextCase{"FirstLevelOnAFreshInstall", 0, 0, 1, 2},
                                           NextCase{"ReplayedEarlierLevel", 2, 5, 3, 5},
                                           NextCase{"LastLevelReloadsItself", 9, 10, 9, 10}),
                         [](const auto& info) { return std::string(info.param.name); });

// The count reads 1 while the key is still absent, so 1 is the default. Going home must not write
// the key, even though the level was completed.
TEST_F(LevelFlow, HomeAfterCompletingTheFirstLevelUnlocksNothing) {
  Play(0, Target(500));
  gpm().AddRewardPoints(500);
  gpm().HomeBtnClicked();
  EXPECT_EQ(PlayerData::TotalLevelUnlocked(), 1);
  EXPECT_FALSE(prefs().HasKey("LevelsUnlocked"));
  EXPECT_EQ(LoadingData::sceneName, "MainMenu");
  EXPECT_EQ(InterstitialRequests(MediationSettings::interOnModeSelection), 1u);
  AdvanceSeconds(1.5f);
  EXPECT_EQ(world().activeScene().name, "MainMenu");
}

TEST_F(LevelFlow, AfterAFailureRestartAndNextResetTimeAndHomeLeavesIt) {
  Play(0);
  gpm().PlayerDamage(100);
  ASSERT_FLOAT_EQ(world().time().timeScale, 0.0f);
  gpm().HomeBtnClicked();
  // Home does not touch the time scale, so the menu is entered with time still stopped. The main
  // menu load is not awaited here, which keeps the same manager available for the calls that
  // follow.
  EXPECT_FLOAT_EQ(world().time().timeScale, 0.0f);
  gpm().RestartGame();
  EXPECT_FLOAT_EQ(world().time().timeScale, 1.0f);
  EXPECT_EQ(LoadingData::sceneName, "GamePlay");
  // Stopped again by hand, because the restart has just set it to 1 and the next button has to
  // prove its own reset.
  world().time().timeScale = 0.0f;
  gpm().ButtonNextClicked();
  EXPECT_FLOAT_EQ(world().time().timeScale, 1.0f);
}

TEST_F(LevelFlow, ARewardedVideoDoublesTheReward) {
  Play(0, Target(500, 50));
  GamePlayManager& g = gpm();
  g.AddRewardPoints(500);
  ASSERT_EQ(PlayerData::Coins(), 550);
  // The first 50 coins were paid on completion, so the video pays only the missing half: 550
  // becomes 600, while the text shows the doubled total of 100.
  plugin->onCompleteRewardedVideo.Raise();
  EXPECT_EQ(g.levelCompleteCoinText->text, "100");
  EXPECT_EQ(PlayerData::Coins(), 600);
}

TEST_F(LevelFlow, TheRewardedVideoButtonShowsAVideoOnlyWhenOneIsAvailable) {
  Play(0, Target(500, 50));
  gpm().AddRewardPoints(500);
  // With no video loaded the button still clicks, but nothing is shown.
  gpm().RewardedVideoAd();
  EXPECT_EQ(Played("BtnClick"), 1u);
  EXPECT_FALSE(net().rewardedVideoShowing());
  plugin->requestRewardedVideo(MediationSettings::rewardedAdUnitId);
  // The request is answered some frames later, so availability is asserted before the second
  // press.
  StepFrames(3);
  ASSERT_TRUE(plugin->rewardedAvailable());
  gpm().RewardedVideoAd();
  EXPECT_TRUE(net().rewardedVideoShowing());
}

TEST_F(LevelFlow, ADisabledControllerTakesNoDoubledReward) {
  Play(0, Target(500, 50));
  gpm().AddRewardPoints(500);
  gpm().SetEnabled(false);
  // The event raised while the manager is disabled is lost, not kept for later: after the second
  // one the balance is 600, not 650.
  plugin->onCompleteRewardedVideo.Raise();
  EXPECT_EQ(PlayerData::Coins(), 550);
  gpm().SetEnabled(true);
  plugin->onCompleteRewardedVideo.Raise();
  EXPECT_EQ(PlayerData::Coins(), 600);
}

TEST_F(LevelFlow, HandlersAndFieldsAreReachableByName) {
  Play(0, Target(500));
  Button& button = world().CreateGameObject("Report").AddComponent<Button>();
  // The listener is bound by the handler's name with a fixed argument, so a click does the same as
  // calling AddRewardPoints(500).
  button.AddListener(gpm(), "AddRewardPoints", 500);
  button.Click();
  EXPECT_TRUE(Active(gpm().panelLevelComplete));
  EXPECT_EQ(std::get<int>(ReadField(gpm(), "currentKillPoints")), 500);
  // ReadField gives back a variant whose type depends on the field: an enum comes as its name, a
  // reference as an Object pointer, a list as a vector of those, and a wait as its seconds. An
  // unknown name yields the empty alternative. A std::get for the wrong type throws and so fails
  // the test.
  EXPECT_EQ(std::get<std::string>(ReadField(gpm(), "transformTo")), "TO_ROBOT");
  EXPECT_EQ(std::get<Object*>(ReadField(gpm(), "killPointText")), gpm().killPointText.get());
  EXPECT_EQ(std::get<std::vector<Object*>>(ReadField(gpm(), "levelmanager")).size(), 10u);
  EXPECT_FLOAT_EQ(std::get<float>(ReadField(gpm(), "wait")), 0.2f);
  EXPECT_TRUE(std::holds_alternative<std::monostate>(ReadField(gpm(), "noSuchField")));
  // The names must match letter for letter, including the spelling of "ActivateControlls", since
  // lookup by name gives the compiler nothing to check when a method is renamed.
  for (const char* name : {"ButtonObjectiveOK", "ButtonPauseClicked", "ButtonResumeClicked", "ButtonNextClicked",
                           "RestartGame", "HomeBtnClicked", "RewardedVideoAd", "AddRewardPoints", "PlayerDamage",
                           "ButtonTransformationClicked", "LevelComplete", "LevelFailed", "DoubleCoinReward",
                           "ActivateControlls", "DisableALLWeapon", "EnableAllWeapons"})
    EXPECT_NE(gpm().Handlers()->Find(name), nullptr) << name;
}

// One way to damage a scene: edit is applied while the level loads, and error is a part of the
// message that must be logged for it.
struct BrokenCase {
  const char* name;
  robo::test::SceneEdit edit;
  const char* error;
};

class BrokenScene : public LevelFlow, public ::testing::WithParamInterface<BrokenCase> {};

TEST_P(BrokenScene, IsReportedByNameAndNeverCrashes) {
  const BrokenCase& c = GetParam();
  // Index 2 is the last of the three characters, so a list that lost entries no longer holds the
  // selected one. With controllerCars cut to 2 entries, for instance, the valid indexes end at 1.
  PlayerData::SelectedCarID(2);
  PlayerData::SelectedRobotID(2);
  PlayerData::SelectedBatID(2);
  LoadLevel(0, c.edit);
  bool found = false;
  // A search for part of the text, as one defect may cause several errors and messages may carry
  // more around it.
  for (const auto& e : Errors()) found = found || e.find(c.error) != std::string::npos;
  EXPECT_TRUE(found) << "no error containing: " << c.error;
  // The level still runs as far as its data allows.
  gpm().ButtonObjectiveOK();
  // From here on there is nothing to compare: the test passes if these calls return. They cover
  // transforming, pausing, completing and taking damage, in that order, on a scene with something
  // missing.
  gpm().ButtonTransformationClicked("TO_CAR");
  gpm().ButtonTransformationClicked("TO_FLYING_CAR");
  // Gives the transformations time to play out before the pause interrupts them.
  AdvanceSeconds(2.0f);
  gpm().ButtonPauseClicked();
  gpm().ButtonResumeClicked();
  gpm().AddRewardPoints(100000);
  gpm().PlayerDamage(1000);
}

// The numbers in the messages are the sizes left after the edit: three entries less one is 2, and
// resize(1) leaves 1. With nine levels, level 0 can still be selected, yet the short list is
// reported all the same.
INSTANTIATE_TEST_SUITE_P(
    Preconditions, BrokenScene,
    ::testing::Values(
        BrokenCase{"CarsShorterThanRobots",
                   [](GamePlayManager& g, LevelScene&, World&) { g.controllerCars.pop_back(); },
                   "controllerCars has 2 entries, fewer than the 3 of controllerRobots"},
        BrokenCase{"BatsShorterThanRobots",
                   [](GamePlayManager& g, LevelScene&, World&) { g.controllerBats.resize(1); },
                   "controllerBats has 1 entries, fewer than the 3 of controllerRobots"},
        BrokenCase{"FlyingCarsShorterThanCars",
                   [](GamePlayManager& g, LevelScene&, World&) { g.controllerFlyingCars.clear(); },
                   "controllerFlyingCars has 0 entries, fewer than the 3 of controllerCars"},
        BrokenCase{"NineLevels", [](GamePlayManager& g, LevelScene&, World&) { g.levelmanager.resize(9); },
                   "levelmanager has 9 level definitions, 10 are needed"},
        BrokenCase{"NoLevels", [](GamePlayManager& g, LevelScene&, World&) { g.levelmanager.clear(); },
                   "the selected level 0 has no level definition"},
        BrokenCase{"FormWithoutEffect",
                   [](GamePlayManager&, LevelScene& s, World& w) {
                     // Car 1 is not the selected one, so this shows that the effect is also
                     // required of characters not in use. The component is removed immediately, so
                     // it is already gone when the scene is checked.
                     w.DestroyImmediate(*s.cars[1]->transform().Find("Effect")->gameObject().GetComponent<ParticleSystem>());
                   },
                   "controllerCars[1] (\"Car 1\") carries no transformation effect"},
        BrokenCase{"SpawnPointMissing",
                   [](GamePlayManager& g, LevelScene&, World&) { g.levelmanager[0]->playerSpawnPoint = nullptr; },
                   "levelmanager[0] (\"Level 0\") has no playerSpawnPoint"},
        BrokenCase{"NoMinimapCanvas",
                   [](GamePlayManager& g, LevelScene&, World&) { g.canvasMinimap = nullptr; },
                   "canvasMinimap is not set"},
        BrokenCase{"NoStars", [](GamePlayManager& g, LevelScene&, World&) { g.stars.clear(); }, "stars is not set"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// The bar needs no level around it, so the plain world fixture is enough.
class HealthBarTest : public robo::test::WorldFixture {};

TEST_F(HealthBarTest, TheStandAloneHealthBarStartsFull) {
  auto& o = world().CreateGameObject("HealthBar");
  auto& image = o.AddComponent<platform::Image>();
  // Starts away from full, so that a fill of 1 afterwards can only come from the component.
  image.SetFillAmount(0.3f);
  auto& bar = o.AddComponent<PlayerHealthManager>([&](PlayerHealthManager& h) {
    h.playerHealthImage = &image;
    h.totalHealth = 250.0f;
  });
  Step();
  // The current health is taken from totalHealth, here 250, and not from a fixed 100; the fill is
  // the share of that total, 250 / 250 = 1.
  EXPECT_FLOAT_EQ(bar.currentHealth, 250.0f);
  EXPECT_FLOAT_EQ(image.fillAmount(), 1.0f);
}

}  // namespace
