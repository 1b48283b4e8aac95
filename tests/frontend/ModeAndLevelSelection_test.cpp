/*
 * Builds the mode and level panels of the menu from bare objects and drives them by handler name,
 * checking stored choices, sounds, panel visibility and the move into the level scene. The
 * constructor calls Build, which registers the scenes, adds the services and the loader, and wires
 * both panels to each other. Tests reach the level panel through OpenLevels and then inspect its
 * buttons, locks and markers as lists of indices. Player progress sits in the preferences, so a
 * test that needs other progress stores it before the level panel first opens.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MenuFixture.h"
#include "frontend/AsyncLoading.h"
#include "frontend/LevelSelectionManager.h"
#include "frontend/LoadingData.h"
#include "frontend/ModeSelection.h"
#include "platform/presentation/UiTweens.h"

using namespace platform;

namespace {

// The last two panels of the menu scene, the robot panel behind them, and a
// loader; mode selection starts active.
class ModeAndLevelSelectionTest : public robo::test::MenuFixture {
 protected:
  ModeAndLevelSelectionTest() { Build(); }

  // Tests that call Rebuild must call this again, because it creates the panels and reassigns the
  // pointers at the end of the class.
  void Build() {
    world().SetBuildList(BuildList{{"Start", [](World&) {}},
                                   {"MainMenu", [](World&) {}},
                                   {"GamePlay", [this](World&) { Object("LevelMarker"); }}});
    AddInitialisedServices();
    auto& loaderObject = Object("Loader");
    auto& screen = Object("LoadingScreen", &loaderObject);
    screen.AddComponent<CanvasGroup>();
    loaderObject.AddComponent<AsyncLoading>([&](AsyncLoading& l) { l.loadingScreen = screen; });

    World::Setup setup(world());
    // All three panels exist before either component is added, because mode selection refers to
    // the level panel and level selection refers back to the mode panel.
    robotPanel = &Object("RobotSelection", nullptr, false);
    modePanel = &Object("ModeSelection", nullptr, true);
    levelPanel = &Object("LevelSelection", nullptr, false);
    auto animated = [&](const std::string& name, GameObject* parent) -> GameObject& {
      auto& o = Object(name, parent);
      o.AddComponent<UiTweenAnimation>();
      return o;
    };
    mode = &modePanel->AddComponent<ModeSelection>([&](ModeSelection& m) {
      m.levelSelectionPanel = *levelPanel;
      m.robotSelectionPanel = *robotPanel;
      m.coinBG = animated("ModeCoinBG", modePanel).AddComponent<Image>();
      m.selectionText = animated("ModeTitle", modePanel).AddComponent<Image>();
      m.backButton = animated("ModeBack", modePanel).AddComponent<Button>();
      m.buttonNext = Widget<Button>("ModeNext", modePanel);
      m.highlightImage = Widget<Image>("Highlight", modePanel, false);
      m.coinText = Widget<Text>("ModeCoins", modePanel);
    });
    level = &levelPanel->AddComponent<LevelSelectionManager>([&](LevelSelectionManager& l) {
      // Each lock and marker is a child of its button, and the three lists share one index: entry
      // 3 of each belongs to level 3.
      for (int i = 0; i < 10; ++i) {
        auto& button = Widget<Button>("Level" + std::to_string(i), levelPanel);
        l.levelButtons.push_back(button);
        l.lockImages.push_back(Widget<Image>("Lock" + std::to_string(i), &button.gameObject()));
        l.selectImages.push_back(Widget<Image>("Selected" + std::to_string(i), &button.gameObject()));
      }
      l.nextBtn = Widget<Button>("LevelNext", levelPanel, false);
      l.modeSelectionPanel = *modePanel;
      l.coinBG = animated("LevelCoinBG", levelPanel);
      l.coinText = Widget<Text>("LevelCoins", levelPanel);
    });
    // Bound only now because the listener needs the finished component. The index travels as the
    // handler's argument, so a click on button 3 calls LevelBtnClicked with 3.
    for (int i = 0; i < 10; ++i) level->levelButtons[static_cast<std::size_t>(i)]->AddListener(*level, "LevelBtnClicked", i);
  }

  // Calls a handler the way the UI does: a new Button is added to the component's own object,
  // bound to the handler by name and clicked.
  template <class T>
  static void Press(T& m, const std::string& handler, HandlerArg arg = {}) {
    auto& button = m.gameObject().template AddComponent<Button>();
    button.AddListener(m, handler, arg);
    button.Click();
  }
  static bool Active(const Ref<Button>& b) { return b->gameObject().activeSelf(); }
  static bool Active(const Ref<Image>& i) { return i->gameObject().activeSelf(); }

  // Returns indices so that a test can compare with a plain list; three unlocked levels give {0,
  // 1, 2}.
  std::vector<int> Interactable() {
    std::vector<int> out;
    for (std::size_t i = 0; i < level->levelButtons.size(); ++i)
      if (level->levelButtons[i]->interactable) out.push_back(static_cast<int>(i));
    return out;
  }
  std::vector<int> Locks() {
    std::vector<int> out;
    for (std::size_t i = 0; i < level->lockImages.size(); ++i)
      if (Active(level->lockImages[i])) out.push_back(static_cast<int>(i));
    return out;
  }
  std::vector<int> Markers() {
    std::vector<int> out;
    for (std::size_t i = 0; i < level->selectImages.size(); ++i)
      if (Active(level->selectImages[i])) out.push_back(static_cast<int>(i));
    return out;
  }
  // Goes through mode selection instead of activating the panel directly. The step gives the level
  // panel a frame to start before a test looks at it.
  void OpenLevels() {
    Press(*mode, "SelectMode", 0);
    Press(*mode, "NextButtonClicked");
    Step();
  }

  // These point into the current world, so after Rebuild they must not be used until Build has set
  // them again.
  GameObject* robotPanel = nullptr;
  GameObject* modePanel = nullptr;
  GameObject* levelPanel = nullptr;
  ModeSelection* mode = nullptr;
  LevelSelectionManager* level = nullptr;
};

TEST_F(ModeAndLevelSelectionTest, OnlyModeZeroLeadsOn) {
  EXPECT_FALSE(Active(mode->buttonNext));
  EXPECT_EQ(mode->backButton->GetComponent<UiTweenAnimation>()->restartCount(), 1);
  // Drops the sounds recorded so far, so that the next call returns those of the tap alone.
  Played();
  Press(*mode, "SelectMode", 1);
  EXPECT_EQ(Played(), std::vector<std::string>{"BtnClick"});
  EXPECT_EQ(PlayerData::SelectedModeID(), 1);
  EXPECT_FALSE(Active(mode->buttonNext));
  EXPECT_FALSE(Active(mode->highlightImage));

  Press(*mode, "SelectMode", 0);
  EXPECT_EQ(PlayerData::SelectedModeID(), 0);
  EXPECT_TRUE(Active(mode->buttonNext));
  EXPECT_TRUE(Active(mode->highlightImage));
  Press(*mode, "SelectMode", 2);
  EXPECT_TRUE(Active(mode->highlightImage)) << "the highlight is never switched off";

  Press(*mode, "NextButtonClicked");
  EXPECT_FALSE(modePanel->activeSelf());
  EXPECT_TRUE(levelPanel->activeSelf());
}

TEST_F(ModeAndLevelSelectionTest, ReenteringModeSelectionHidesNextUntilAModeIsTapped) {
  // Picking mode 0 on the way in has shown the next button, so the check after coming back proves
  // that it is hidden again.
  OpenLevels();
  Played();
  Press(*level, "BackBtnClicked");
  EXPECT_EQ(Played(), std::vector<std::string>{}) << "no click sound";
  EXPECT_TRUE(modePanel->activeSelf());
  EXPECT_FALSE(levelPanel->activeSelf());
  EXPECT_FALSE(Active(mode->buttonNext));
  Press(*mode, "BackButtonClicked");
  EXPECT_TRUE(robotPanel->activeSelf());
  EXPECT_FALSE(modePanel->activeSelf());
}

TEST_F(ModeAndLevelSelectionTest, LevelButtonsReflectTheUnlockedLevelsWhenThePanelStarts) {
  struct Case {
    int stored;  // -1: absent
    std::vector<int> interactable;
  };
  // The stored number is a count, not an index: 3 opens levels 0 to 2. An absent key acts like 1,
  // while a stored 0 locks even level 0.
  const std::vector<Case> cases = {
      {-1, {0}}, {3, {0, 1, 2}}, {10, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}}, {0, {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    // A new world for each case, because locks drawn for one case would stay for the next.
    Rebuild();
    if (c.stored >= 0) prefs().SetInt("LevelsUnlocked", c.stored);
    Build();
    OpenLevels();
    EXPECT_EQ(Interactable(), c.interactable);
    // Locks must be the exact complement of the open levels: with 0 to 2 open, the expected list
    // is 3 to 9.
    std::vector<int> locked;
    for (int i = static_cast<int>(c.interactable.size()); i < 10; ++i) locked.push_back(i);
    EXPECT_EQ(Locks(), locked);
    EXPECT_EQ(Markers(), std::vector<int>{});
  }
}

TEST_F(ModeAndLevelSelectionTest, LocksAreDrawnOncePerLoadOfTheScene) {
  OpenLevels();
  // Stored after the panel has drawn its locks, so reopening it in the same scene must still show
  // level 0 alone as open.
  prefs().SetInt("LevelsUnlocked", 5);
  Press(*level, "BackBtnClicked");
  OpenLevels();
  EXPECT_EQ(Interactable(), std::vector<int>{0});
}

TEST_F(ModeAndLevelSelectionTest, TappingLevelsKeepsOneMarkerAndTheNextButton) {
  prefs().SetInt("LevelsUnlocked", 10);
  OpenLevels();
  Played();
  level->levelButtons[3]->Click();
  level->levelButtons[1]->Click();
  EXPECT_EQ(Played(), std::vector<std::string>{}) << "no click sound";
  EXPECT_EQ(Markers(), std::vector<int>{1});
  EXPECT_EQ(PlayerData::SelectedLevelID(), 1);
  EXPECT_TRUE(Active(level->nextBtn));

  // Unlike the next button of mode selection, the marker and next button here must survive leaving
  // the panel and coming back.
  Press(*level, "BackBtnClicked");
  OpenLevels();
  EXPECT_EQ(Markers(), std::vector<int>{1});
  EXPECT_TRUE(Active(level->nextBtn));
}

TEST_F(ModeAndLevelSelectionTest, LockedLevelButtonsCannotBeTapped) {
  OpenLevels();
  // With nothing stored level 4 is locked, so the click may neither show a marker nor write a
  // selection.
  level->levelButtons[4]->Click();
  EXPECT_EQ(Markers(), std::vector<int>{});
  EXPECT_FALSE(prefs().HasKey("SelectedLevelID"));
}

TEST_F(ModeAndLevelSelectionTest, NextStartsTheLevelSceneThroughTheLoader) {
  OpenLevels();
  level->levelButtons[0]->Click();
  // Counted once the level panel is open, so that a request made by the next button or the loading
  // would raise it.
  const auto requests = net().requests().size();
  Played();
  Press(*level, "NextBtnClickd");
  EXPECT_EQ(LoadingData::sceneName, "GamePlay");
  EXPECT_TRUE(AsyncLoading::_instance->loadingScreen->activeSelf());
  AdvanceSeconds(2.0f);
  EXPECT_EQ(world().activeScene().name, "GamePlay");
  EXPECT_EQ(Played(), std::vector<std::string>{});
  EXPECT_EQ(net().requests().size(), requests) << "no ad call";
}

TEST_F(ModeAndLevelSelectionTest, EachPanelPaysVideosOnlyWhileEnabled) {
  // Each video is worth 100 coins, so a total of 200 after the second one proves that a single
  // panel paid.
  prefs().SetInt("Coins", 0);
  WatchVideo();
  EXPECT_EQ(PlayerData::Coins(), 100);
  EXPECT_EQ(mode->coinText->text, "100");
  OpenLevels();
  EXPECT_EQ(level->coinText->text, "100");
  WatchVideo();
  EXPECT_EQ(PlayerData::Coins(), 200) << "mode selection is disabled: only level selection pays";
  EXPECT_EQ(level->coinText->text, "200");
  EXPECT_EQ(mode->coinText->text, "100");

  Press(*level, "VideoAdReward");
  EXPECT_EQ(PlayerData::Coins(), 200) << "no video loaded: nothing to show";
}

}  // namespace
