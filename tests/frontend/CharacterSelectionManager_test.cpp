/*
 * Runs the car, bat and robot selection panels as one connected flow and checks what they show,
 * what they store and which panel opens next. Build creates the three panels and then links each
 * manager to all the panels it can open. Tests press buttons bound to handler names and read back
 * active flags, bar fills, stored preferences and played clips. Switching a panel on is what makes
 * it refresh, so the bat and robot tests activate their panel before pressing anything on it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MenuFixture.h"
#include "frontend/CharacterSelectionManager.h"
#include "platform/presentation/UiTweens.h"

using namespace platform;

namespace {

struct PanelParts {
  GameObject* panel = nullptr;
  CharacterSelectionManager* manager = nullptr;
  std::vector<GameObject*> models;
};

// The three character panels between the main menu and mode selection, wired as
// the menu scene wires them; only the car panel starts active.
class CharacterSelectionTest : public robo::test::MenuFixture {
 protected:
  CharacterSelectionTest() { Build(); }

  // The car panel is active from the start and reads the stored selection and coins during the
  // build. A test that needs other stored values must therefore call Reset, write the preferences
  // and only then call Build again.
  void Build() {
    AddInitialisedServices();
    World::Setup setup(world());
    mainMenu = &Object("MainMenuPanel", nullptr, false);
    modeSelection = &Object("ModeSelectionPanel", nullptr, false);
    car = Panel("Car", CharacterType::CAR, true);
    bat = Panel("Bat", CharacterType::BAT, false);
    robot = Panel("Robot", CharacterType::ROBOT, false);
    // The links need a second pass, because each manager refers to panels that are created after
    // its own.
    for (PanelParts* p : {&car, &bat, &robot}) {
      p->manager->mainMenuPanel = *mainMenu;
      p->manager->carSelectionPanel = *car.panel;
      p->manager->batSelectionPanel = *bat.panel;
      p->manager->robotSelectionPanel = *robot.panel;
      p->manager->modeSelectionPanel = *modeSelection;
    }
  }

  // Builds one panel with its widgets and manager. The kind prefixes object names and character
  // names, so a value from the wrong panel is visible in a failed comparison.
  PanelParts Panel(const std::string& kind, CharacterType type, bool active) {
    PanelParts p;
    p.panel = &Object(kind + "Selection", nullptr, active);
    // Restarts reads the animation on these objects without a null check, so it can only be used
    // on widgets made through this helper.
    auto animated = [&](const std::string& name) -> GameObject& {
      auto& o = Object(kind + name, p.panel);
      o.AddComponent<UiTweenAnimation>();
      return o;
    };
    auto& buy = animated("Buy").AddComponent<Button>();
    auto& next = animated("Next").AddComponent<Button>();
    auto& back = animated("Back").AddComponent<Button>();
    auto& price = animated("PriceBG").AddComponent<Image>();
    auto& title = animated("Title").AddComponent<Image>();
    auto& coinBG = animated("CoinBG").AddComponent<Image>();
    std::vector<Ref<GameObject>> models;
    for (int i = 0; i < 3; ++i) {
      // The models have no parent, so closing the panel does not hide them; the manager has to
      // switch them off itself.
      p.models.push_back(&Object(kind + "Model" + std::to_string(i)));
      models.push_back(*p.models.back());
    }
    auto bar = [&](const char* name) -> Image& {
      auto& image = Widget<Image>(kind + name, p.panel);
      // Bars start empty, which gives the first fill tween a known starting point.
      image.SetFillAmount(0.0f);
      return image;
    };
    p.manager = &p.panel->AddComponent<CharacterSelectionManager>([&](CharacterSelectionManager& m) {
      m.characterType = type;
      m.characterModles = models;
      // Entry 0 costs nothing and the others 1000 and 3000. The four stats within an entry all
      // differ, so a bar fed from the wrong stat fails the test.
      m.characterStats = {{kind + " zero", 0.1f, 0.2f, 0.3f, 0.4f, 0},
                          {kind + " one", 0.5f, 0.6f, 0.7f, 0.8f, 1000},
                          {kind + " two", 0.9f, 1.0f, 0.5f, 0.25f, 3000}};
      m.buyButton = buy;
      m.nextButton = next;
      m.backButton = back;
      m.priceBG = price;
      m.selectionText = title;
      m.coinBG = coinBG;
      m.powerBar = bar("Power");
      m.rangeBar = bar("Range");
      m.reloadBar = bar("Reload");
      m.damageBar = bar("Damage");
      m.characterName = Widget<Text>(kind + "Name", p.panel);
      m.characterPrice = Widget<Text>(kind + "Price", p.panel);
      m.coins = Widget<Text>(kind + "Coins", p.panel);
      m.barTweenTime = 1.0f;
    });
    return p;
  }

  // Calls the handler by name through a real click. Every call adds another button to the
  // manager's object, and only the new one is clicked.
  static void Press(CharacterSelectionManager& m, const std::string& handler) {
    auto& button = m.gameObject().AddComponent<Button>();
    button.AddListener(m, handler);
    button.Click();
  }
  static bool Active(const Ref<Button>& b) { return b->gameObject().activeSelf(); }
  static bool Active(const Ref<Image>& i) { return i->gameObject().activeSelf(); }
  static int Restarts(const Component& c) { return c.GetComponent<UiTweenAnimation>()->restartCount(); }
  // Returns all active models rather than the first, so that a model left on by mistake also fails
  // the comparison.
  static std::vector<int> ShownModels(const PanelParts& p) {
    std::vector<int> shown;
    for (std::size_t i = 0; i < p.models.size(); ++i)
      if (p.models[i]->activeSelf()) shown.push_back(static_cast<int>(i));
    return shown;
  }

  GameObject* mainMenu = nullptr;
  GameObject* modeSelection = nullptr;
  PanelParts car, bat, robot;
};

TEST_F(CharacterSelectionTest, OpensOnTheStoredSelectionWithItsStats) {
  Reset();
  prefs().SetInt("SelectedCarID", 2);
  prefs().SetInt("Coins", 777);
  Build();
  auto& m = *car.manager;
  EXPECT_EQ(m.characterID, 2);
  EXPECT_EQ(ShownModels(car), std::vector<int>{2});
  EXPECT_EQ(m.coins->text, "777");
  EXPECT_EQ(m.characterName->text, "Car two");
  EXPECT_EQ(m.characterPrice->text, "3000");
  EXPECT_TRUE(Active(m.buyButton));
  EXPECT_TRUE(Active(m.priceBG));
  EXPECT_FALSE(Active(m.nextButton));
  // The widgets shown for a locked character each restart their animation once on opening, while
  // the hidden next button does not.
  for (const Component* c : {static_cast<Component*>(m.backButton.get()), static_cast<Component*>(m.coinBG.get()),
                             static_cast<Component*>(m.selectionText.get()), static_cast<Component*>(m.buyButton.get()),
                             static_cast<Component*>(m.priceBG.get())})
    EXPECT_EQ(Restarts(*c), 1) << c->name();
  EXPECT_EQ(Restarts(*m.nextButton), 0);

  // The bars take barTweenTime, 1 s, to reach the stats of entry 2.
  AdvanceSeconds(1.0f);
  EXPECT_NEAR(m.powerBar->fillAmount(), 0.9f, 1e-5f);
  EXPECT_NEAR(m.rangeBar->fillAmount(), 1.0f, 1e-5f);
  EXPECT_NEAR(m.reloadBar->fillAmount(), 0.5f, 1e-5f);
  EXPECT_NEAR(m.damageBar->fillAmount(), 0.25f, 1e-5f);
}

TEST_F(CharacterSelectionTest, BrowsingWrapsAroundBothWays) {
  auto& m = *car.manager;
  struct Case {
    const char* handler;
    int id;
  };
  // With three models the index wraps at both ends: from 0, left gives 2 and then 1; right gives
  // 2, then 0, then 1.
  for (const Case c : {Case{"LeftBtnClicked", 2}, Case{"LeftBtnClicked", 1}, Case{"RightBtnClicked", 2},
                       Case{"RightBtnClicked", 0}, Case{"RightBtnClicked", 1}}) {
    SCOPED_TRACE(c.handler);
    // Drops earlier clips, so that the check below sees this press alone.
    Played();
    Press(m, c.handler);
    EXPECT_EQ(Played(), std::vector<std::string>{"BtnClick"});
    EXPECT_EQ(m.characterID, c.id);
    EXPECT_EQ(ShownModels(car), std::vector<int>{c.id});
    EXPECT_EQ(m.characterName->text, "Car " + std::string(c.id == 0 ? "zero" : c.id == 1 ? "one" : "two"));
    // Without any unlock markers only character 0 can be chosen; the others offer the buy button
    // instead.
    EXPECT_EQ(Active(m.nextButton), c.id == 0);
    EXPECT_EQ(Active(m.buyButton), c.id != 0);
  }
}

TEST_F(CharacterSelectionTest, BrowsingQuicklyStartsBarsFromTheirMovingFill) {
  auto& m = *car.manager;
  Step();
  // At 0.3 s of a 1 s tween towards 0.1 the power bar is still between the two ends.
  AdvanceSeconds(0.3f);
  const float moving = m.powerBar->fillAmount();
  ASSERT_GT(moving, 0.0f);
  ASSERT_LT(moving, 0.1f + 1e-6f);
  Press(m, "RightBtnClicked");
  // The press must not make the bar jump: the new tween starts at the current fill and reaches
  // 0.5, the power of entry 1, a second later.
  EXPECT_NEAR(m.powerBar->fillAmount(), moving, 1e-6f);
  AdvanceSeconds(1.0f);
  EXPECT_NEAR(m.powerBar->fillAmount(), 0.5f, 1e-5f);
}

TEST_F(CharacterSelectionTest, BuyingWithExactlyThePriceLeavesZeroAndShowsSelectAtOnce) {
  auto& m = *robot.manager;
  // Equal to the price of robot 1, so the purchase tests the boundary of the coin check. The coins
  // are set before the panel opens, so it shows them.
  prefs().SetInt("Coins", 1000);
  robot.panel->SetActive(true);
  Press(m, "RightBtnClicked");
  ASSERT_TRUE(Active(m.buyButton));
  // Both counters are read after browsing, so the differences below belong to the purchase alone.
  const int saves = prefs().saves();
  const int nextRestarts = Restarts(*m.nextButton);
  Played();
  Press(m, "BuyBthClicked");
  EXPECT_EQ(Played(), std::vector<std::string>{"BtnClick"});
  EXPECT_EQ(PlayerData::Coins(), 0);
  EXPECT_FALSE(PlayerData::IsRobotLocked(1));
  EXPECT_EQ(prefs().saves(), saves + 1) << "coins and marker are saved together";
  EXPECT_EQ(prefs().unsavedWrites(), 0);
  EXPECT_FALSE(Active(m.buyButton));
  EXPECT_FALSE(Active(m.priceBG));
  EXPECT_TRUE(Active(m.nextButton));
  EXPECT_EQ(Restarts(*m.nextButton), nextRestarts + 1);
  EXPECT_EQ(m.coins->text, "0");
}

TEST_F(CharacterSelectionTest, TooFewCoinsChangeNothing) {
  auto& m = *bat.manager;
  // One coin below the price of bat 1.
  prefs().SetInt("Coins", 999);
  prefs().Save();
  bat.panel->SetActive(true);
  Press(m, "RightBtnClicked");
  // Copied after the move to bat 1, so the comparison covers only the refused purchase.
  const auto store = prefs().values();
  const int saves = prefs().saves();
  Press(m, "BuyBthClicked");
  EXPECT_EQ(prefs().values(), store);
  EXPECT_EQ(prefs().saves(), saves);
  EXPECT_TRUE(Active(m.buyButton));
  EXPECT_FALSE(Active(m.nextButton));
  EXPECT_EQ(m.coins->text, "999");
}

TEST_F(CharacterSelectionTest, SelectMovesOnAndBackMovesBackThroughThePanels) {
  // A marker of 1 means unlocked, so car 1 can be selected without buying it.
  prefs().SetInt("Car 1", 1);
  Press(*car.manager, "RightBtnClicked");
  Press(*car.manager, "SelectBtnClicked");
  EXPECT_EQ(PlayerData::SelectedCarID(), 1);
  EXPECT_FALSE(car.panel->activeSelf());
  EXPECT_TRUE(bat.panel->activeSelf());
  // Closing the car panel must also clear its models, or they would stand among the bats.
  EXPECT_EQ(ShownModels(car), std::vector<int>{});
  EXPECT_EQ(ShownModels(bat), std::vector<int>{0});

  Press(*bat.manager, "SelectBtnClicked");
  EXPECT_EQ(PlayerData::SelectedBatID(), 0);
  EXPECT_TRUE(robot.panel->activeSelf());
  Press(*robot.manager, "SelectBtnClicked");
  EXPECT_EQ(PlayerData::SelectedRobotID(), 0);
  EXPECT_TRUE(modeSelection->activeSelf());
  EXPECT_FALSE(robot.panel->activeSelf());

  // The way back from mode selection is not handled by these managers, so the test restores the
  // robot panel by hand.
  modeSelection->SetActive(false);
  robot.panel->SetActive(true);
  Press(*robot.manager, "BackBtnClicked");
  EXPECT_TRUE(bat.panel->activeSelf());
  Press(*bat.manager, "BackBtnClicked");
  EXPECT_TRUE(car.panel->activeSelf());
  EXPECT_FALSE(bat.panel->activeSelf());
  Press(*car.manager, "BackBtnClicked");
  EXPECT_TRUE(mainMenu->activeSelf());
  EXPECT_FALSE(car.panel->activeSelf());
  EXPECT_EQ(PlayerData::SelectedCarID(), 1) << "Back on the car panel stores nothing";
}

TEST_F(CharacterSelectionTest, BackFromTheRobotPanelStoresTheShownRobotEvenWhenLocked) {
  car.panel->SetActive(false);
  robot.panel->SetActive(true);
  // Left from robot 0 wraps to robot 2, which has not been bought.
  Press(*robot.manager, "LeftBtnClicked");
  ASSERT_TRUE(PlayerData::IsRobotLocked(2));
  Press(*robot.manager, "BackBtnClicked");
  EXPECT_EQ(PlayerData::SelectedRobotID(), 2);
  EXPECT_TRUE(bat.panel->activeSelf());
}

TEST_F(CharacterSelectionTest, ComingBackShowsTheLastBrowsedCharacter) {
  Press(*car.manager, "LeftBtnClicked");
  Press(*car.manager, "BackBtnClicked");
  mainMenu->SetActive(false);
  // Reopening keeps the index held in memory instead of reading the stored one again, so car 2 is
  // shown while the stored selection is still 0.
  car.panel->SetActive(true);
  EXPECT_EQ(car.manager->characterID, 2);
  EXPECT_EQ(ShownModels(car), std::vector<int>{2});
  EXPECT_EQ(PlayerData::SelectedCarID(), 0);
}

// Each enabled panel adds 100 coins for a finished video, so two enabled at once would pay twice.
// Here one panel is enabled at a time and the balance goes from 10 to 110 to 210.
TEST_F(CharacterSelectionTest, VideosPayOnlyTheEnabledPanels) {
  prefs().SetInt("Coins", 10);
  WatchVideo();
  EXPECT_EQ(PlayerData::Coins(), 110) << "only the car panel is enabled";
  EXPECT_EQ(car.manager->coins->text, "110");
  EXPECT_EQ(bat.manager->coins->text, "") << "a panel never enabled has not shown coins";

  Press(*car.manager, "SelectBtnClicked");
  WatchVideo();
  EXPECT_EQ(PlayerData::Coins(), 210);
  EXPECT_EQ(bat.manager->coins->text, "210");
  // A closed panel no longer updates its text, so the car panel keeps the old amount.
  EXPECT_EQ(car.manager->coins->text, "110");
}

TEST_F(CharacterSelectionTest, ContentShorterThanTheModelsShowsWhatItHas) {
  Reset();
  // Index 7 lies beyond the three models, so opening the panel shows none, and the next step to
  // the right brings the index back to 0.
  prefs().SetInt("SelectedBatID", 7);
  Build();
  bat.manager->characterStats.resize(1);
  bat.panel->SetActive(true);
  EXPECT_EQ(ShownModels(bat), std::vector<int>{});
  Press(*bat.manager, "RightBtnClicked");
  EXPECT_EQ(bat.manager->characterID, 0);
  Press(*bat.manager, "RightBtnClicked");
  // Browsing follows the number of models, not of stats: bat 1 is shown although only entry 0 is
  // left.
  EXPECT_EQ(ShownModels(bat), std::vector<int>{1});
  Press(*bat.manager, "BuyBthClicked");
  EXPECT_TRUE(PlayerData::IsBatLocked(1)) << "no price, no purchase";
}

}  // namespace
