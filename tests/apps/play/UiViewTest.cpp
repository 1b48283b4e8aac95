/*
 * Builds small trees of UI objects and checks what CollectUi makes of them: panels of items, with
 * the texts, hotkeys and availability a player would see. A UiFrame is a snapshot, so tests
 * collect again after changing an object. Focus keeps its place between snapshots and learns of
 * opened or closed panels through Update. Clicks stands at the far end and records which handler a
 * button really called.
 */
#include "apps/robo/play/UiView.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/WorldFixture.h"
#include "platform/presentation/Canvas.h"
#include "platform/presentation/UI.h"

namespace robo::play {
namespace {

using platform::Button;
using platform::GameObject;
using platform::Image;
using platform::Text;

// Records the handlers that buttons call.
class Clicks : public platform::Behaviour<Clicks> {
 public:
  std::vector<std::string> calls;
  void StartGame() { calls.push_back("StartGame"); }
  void ExitBtnClicked() { calls.push_back("ExitBtnClicked"); }
  void LevelBtnClicked(int level) { calls.push_back("LevelBtnClicked " + std::to_string(level)); }
  // Buttons name their handler as a string, and this table ties that name to the member. The last
  // handler takes the button's argument, so the recorded call shows which level was passed.
  const platform::HandlerTable* Handlers() const override {
    static const platform::HandlerTable table{{PLATFORM_HANDLER(Clicks, StartGame),
                                               PLATFORM_HANDLER(Clicks, ExitBtnClicked),
                                               PLATFORM_HANDLER(Clicks, LevelBtnClicked)}};
    return &table;
  }
};

class UiViewTest : public robo::test::WorldFixture {
 protected:
  GameObject& Child(GameObject& parent, std::string name) {
    return world().CreateGameObject(std::move(name), &parent.transform());
  }
  // An empty label adds no Text child, which leaves the object's name as the source of the label.
  // The clicks object has to exist already, so SetUp creates it first.
  Button& AddButton(GameObject& parent, std::string name, std::string label, std::string handler,
                    platform::HandlerArg arg = {}) {
    GameObject& o = Child(parent, std::move(name));
    Button& b = o.AddComponent<Button>();
    b.AddListener(*clicks, std::move(handler), std::move(arg));
    if (!label.empty()) Child(o, "Label").AddComponent<Text>().text = std::move(label);
    return b;
  }
  Text& AddText(GameObject& parent, std::string name, std::string text) {
    Text& t = Child(parent, std::move(name)).AddComponent<Text>();
    t.text = std::move(text);
    return t;
  }

  void SetUp() override {
    clicks = &world().CreateGameObject("Clicks").AddComponent<Clicks>();
    canvas = &world().CreateGameObject("Canvas");
    menu = &Child(*canvas, "MainMenuPanel");
    AddText(*menu, "mainMenucoinText", "500");
    start = &AddButton(*menu, "StartBtn", "Start", "StartGame");
    exit = &AddButton(*menu, "ExitBtn", "", "ExitBtnClicked");
    exitPanel = &Child(*menu, "ExitPanel");
    AddText(*exitPanel, "Question", "Do you want to quit?");
    yes = &AddButton(*exitPanel, "YesBtn", "Yes", "ExitBtnClicked");
    // The dialog starts closed. Tests that do not open it see three items in the menu: the coin
    // text and two buttons.
    exitPanel->SetActive(false);
  }

  // Lists just the buttons that can be pressed, in frame order. The strings are copies, so a
  // temporary frame may be passed in.
  static std::vector<std::string> Labels(const UiFrame& frame) {
    std::vector<std::string> out;
    for (const UiItem* item : frame.buttons()) out.push_back(ButtonLabel(*item));
    return out;
  }

  Clicks* clicks = nullptr;
  GameObject* canvas = nullptr;
  GameObject* menu = nullptr;
  GameObject* exitPanel = nullptr;
  Button* start = nullptr;
  Button* exit = nullptr;
  Button* yes = nullptr;
};

TEST_F(UiViewTest, PanelsShowTheirTextsAndButtonsWithHotkeys) {
  UiFrame frame = CollectUi(world());
  // The inactive ExitPanel inside the menu adds no panel of its own.
  ASSERT_EQ(frame.panels.size(), 1u);
  EXPECT_EQ(frame.panels[0].title, "Main Menu");
  ASSERT_EQ(frame.panels[0].items.size(), 3u);
  // A bare number gets its label's readable name.
  EXPECT_EQ(frame.panels[0].items[0].text, "Main Menucoin 500");
  // The button's own text is its label; without one, its object's name.
  EXPECT_EQ(Labels(frame), (std::vector<std::string>{"[S]tart", "[E]xit"}));
}

TEST_F(UiViewTest, OnlyActiveEnabledInteractableButtonsAreAvailable) {
  // The two ways of switching a button off differ: a non-interactable one stays visible, while a
  // disabled component disappears from the panel, which drops from three items to two.
  start->interactable = false;
  exit->SetEnabled(false);
  UiFrame frame = CollectUi(world());
  EXPECT_TRUE(frame.buttons().empty());
  // The non-interactable one is still shown, without a hotkey.
  ASSERT_EQ(frame.panels[0].items.size(), 2u);
  EXPECT_EQ(ButtonLabel(frame.panels[0].items[1]), "Start");
  EXPECT_FALSE(frame.panels[0].items[1].available);
}

TEST_F(UiViewTest, ButtonsUnderALoadingScreenAreNotAvailable) {
  // The blocker sits on a root object of its own, yet it takes away the menu's buttons. Disabling
  // it brings them back with the same hotkeys.
  GameObject& loading = world().CreateGameObject("LoadingScreen");
  auto& blocker = loading.AddComponent<platform::InputBlocker>();
  UiFrame frame = CollectUi(world());
  EXPECT_TRUE(frame.buttons().empty());
  blocker.SetEnabled(false);
  EXPECT_EQ(Labels(CollectUi(world())), (std::vector<std::string>{"[S]tart", "[E]xit"}));
}

TEST_F(UiViewTest, HiddenLayersAreLeftOut) {
  menu->AddComponent<platform::CanvasGroup>().SetAlpha(0.0f);
  EXPECT_TRUE(CollectUi(world()).panels.empty());
  // Made opaque again so that the disabled Canvas alone has to hide the panel in the next check.
  menu->GetComponent<platform::CanvasGroup>()->SetAlpha(1.0f);
  menu->AddComponent<platform::Canvas>().SetEnabled(false);
  EXPECT_TRUE(CollectUi(world()).panels.empty());
}

TEST_F(UiViewTest, AnOpenedDialogTakesTheFocusAndGivesItBackWhenClosed) {
  Focus focus;
  focus.Update(CollectUi(world()));
  EXPECT_TRUE(focus.IsFocused(start));
  // Next moves through the buttons of the frame last given to Update.
  focus.Next();
  EXPECT_TRUE(focus.IsFocused(exit));
  focus.Next();
  EXPECT_TRUE(focus.IsFocused(start)) << "wraps around";

  exitPanel->SetActive(true);
  UiFrame frame = CollectUi(world());
  focus.Update(frame);
  EXPECT_TRUE(focus.IsFocused(yes));
  // The buttons behind the dialog stay available and keep their hotkeys; just the focus moves.
  EXPECT_EQ(Labels(frame), (std::vector<std::string>{"[S]tart", "[E]xit", "[Y]es"}));
  // The same dialog seen a second time is no longer new, so it must not pull the focus again.
  focus.Update(CollectUi(world()));
  EXPECT_TRUE(focus.IsFocused(yes)) << "stays once the dialog is open";

  exitPanel->SetActive(false);
  focus.Update(CollectUi(world()));
  // Back on the button that held the focus before the dialog opened.
  EXPECT_TRUE(focus.IsFocused(start));
}

TEST_F(UiViewTest, LevelButtonsShowLocksAndTheSelectionMarker) {
  GameObject& levels = world().CreateGameObject("LevelSelection");
  for (int i = 0; i < 3; ++i) {
    Button& b = AddButton(levels, "Level" + std::to_string(i), "Level " + std::to_string(i + 1), "LevelBtnClicked", i);
    GameObject& lock = Child(b.gameObject(), "LockImage");
    lock.AddComponent<Image>();
    // Only the first level is open: it has no active lock, can be pressed and carries the
    // selection mark, which is shown as "*".
    lock.SetActive(i > 0);
    b.interactable = i == 0;
    GameObject& mark = Child(b.gameObject(), "SelectImage");
    mark.AddComponent<Image>();
    mark.SetActive(i == 0);
  }
  UiFrame frame = CollectUi(world());
  ASSERT_EQ(frame.panels.size(), 2u);
  std::vector<std::string> shown;
  // Panel 0 is the main menu from SetUp, panel 1 the level selection.
  for (const UiItem& item : frame.panels[1].items) shown.push_back(ButtonLabel(item));
  EXPECT_EQ(shown, (std::vector<std::string>{"Level [1] *", "Level 2 (locked)", "Level 3 (locked)"}));
  // Locked levels are not in buttons(), so after Start and Exit index 2 is Level 1, whose handler
  // argument is 0.
  frame.buttons()[2]->button->Click();
  EXPECT_EQ(clicks->calls, (std::vector<std::string>{"LevelBtnClicked 0"}));
}

TEST_F(UiViewTest, LevelControlsHaveFixedKeysAndOthersSkipReservedOnes) {
  GameObject& controls = world().CreateGameObject("CanvasRobot");
  // These handler names are not in the Clicks table; the test reads labels and presses nothing.
  AddButton(controls, "ToCar", "Car", "ButtonTransformationClicked", std::string("TO_CAR"));
  AddButton(controls, "ToBat", "Bat", "ButtonTransformationClicked", std::string("TO_BAT"));
  AddButton(controls, "PauseBtn", "Pause", "ButtonPauseClicked");
  UiOptions options;
  // With s reserved, Start moves on to its next free letter, t, while Exit keeps e. Car, Bat and
  // Pause still get 2, 3 and p from the reserved set, because those keys are fixed for them.
  options.reserved = U"wasdp1234 s";
  UiFrame frame = CollectUi(world(), options);
  EXPECT_EQ(Labels(frame), (std::vector<std::string>{"S[t]art", "[E]xit", "[2] Car", "[3] Bat", "[P]ause"}));
}

TEST(ReadableName, SplitsWordsAndDropsWidgetSuffixes) {
  struct Case {
    const char* name;
    const char* readable;
  };
  // A capital or a digit starts a new word, but a run of capitals such as HUD stays whole. Widget
  // words are dropped at either end, as in "btn_next", unless nothing would be left: "Button"
  // stays.
  for (const Case& c : {Case{"StartBtn", "Start"}, Case{"mainMenuCoinText", "Main Menu Coin"},
                        Case{"btn_next", "Next"}, Case{"Level10", "Level 10"}, Case{"HUDPanel", "HUD"},
                        Case{"Button", "Button"}, Case{"", ""}}) {
    EXPECT_EQ(ReadableName(c.name), c.readable) << c.name;
  }
}

}  // namespace
}  // namespace robo::play
