/*
 * Builds the menu scene's object tree in code and checks a built one for broken wiring.
 * BuildMainMenuScene creates the panel objects first, then adds components and buttons that refer
 * to each other across panels; a click reaches its component through a handler name, not a direct
 * call. The three character panels share one builder, and the rest are written out in place.
 * CheckMainMenuScene finds the managers by component type and reports missing parts, unset
 * references and short lists through the SceneCheck it is given.
 */
#include "game/MainMenuScene.h"

#include <fmt/format.h>

#include "ads/AdsActivatorDeActovatorScript.h"
#include "ads/BannerPlacements.h"
#include "ads/InGameMarketing.h"
#include "ads/InterstitialPlacements.h"
#include "ads/RewardedAdsCoinGet.h"
#include "analytics/GameAnalytics.h"
#include "frontend/CharacterSelectionManager.h"
#include "frontend/DailyRewardGrant.h"
#include "frontend/LevelSelectionManager.h"
#include "frontend/MainMenuManager.h"
#include "frontend/ModeSelection.h"
#include "game/SceneGlue.h"
#include "platform/kit/DailyRewardsPanel.h"
#include "progress/PlayerData.h"
#include "scene/Rotator.h"

namespace robo::game {

using parts::AddButton;
using parts::AddImage;
using parts::AddText;
using parts::Object;
using platform::GameObject;
using platform::World;

namespace {

// Degrees per second the showroom models turn.
constexpr float kShowroomTurn = 30.0f;

// Holds the panel objects so that a panel's manager can point at panels whose content is built
// later. The pointers do not own anything; each must be set before a builder that reads it runs.
struct Panels {
  GameObject* mainMenu = nullptr;
  GameObject* car = nullptr;
  GameObject* bat = nullptr;
  GameObject* robot = nullptr;
  GameObject* mode = nullptr;
  GameObject* level = nullptr;
};

// The top of a selection panel: its title and the coin box showing the stored
// coins, both popping in when the panel opens.
struct PanelHeader {
  // These point at components that live on objects in the world; the struct only carries them from
  // AddPanelHeader to the manager that takes them.
  platform::Image* title = nullptr;
  platform::Image* coinBG = nullptr;
  platform::Text* coins = nullptr;
};

// The coin label is made a child of the coin box, not of the panel, so it belongs to the box that
// pops in.
PanelHeader AddPanelHeader(World& world, GameObject& panel) {
  PanelHeader h;
  h.title = &parts::AddPopInImage(world, "Title", panel);
  h.coinBG = &parts::AddPopInImage(world, "CoinBG", panel);
  h.coins = &AddText(world, "Coins", h.coinBG->gameObject());
  return h;
}

// Fills one selection panel; the car, bat and robot panels differ only in type, character list and
// panel object. It copies the references out of panels, so those must be filled in before the
// call. Each call makes its own manager and its own PurchaseWatch, while all of them report to the
// same analytics.
void BuildCharacterPanel(World& world, GameObject& panel, CharacterType type,
                         const std::vector<CharacterContent>& characters, GameObject& showroom, const Panels& panels,
                         GameAnalytics& analytics) {
  // The models get a parent under the showroom, not under the panel, so they are not part of the
  // panel's own tree. The name comes from the panel: CarSelection gives CarSelectionModels.
  GameObject& models = Object(world, panel.name + "Models", &showroom);
  std::vector<platform::Ref<GameObject>> modelRefs;
  std::vector<CharacterStats> stats;
  // Each pass adds one model and one stats entry, so both lists have the same length and the same
  // index means the same character in each. An entry added to just one of them would shift the
  // stats against the models.
  for (const CharacterContent& c : characters) {
    GameObject& model = Object(world, c.characterName, &models);
    model.AddComponent<Rotator>([](Rotator& r) { r.speed = kShowroomTurn; });
    modelRefs.emplace_back(&model);
    // The values are filled in by position, so their order must follow the fields of
    // CharacterStats. Reload comes before damage here, while the bars below are created with
    // damage before reload.
    stats.push_back({c.characterName, c.power, c.range, c.reload, c.damage, c.Price});
  }
  const PanelHeader header = AddPanelHeader(world, panel);
  auto& name = AddText(world, "Name", panel);
  auto& priceImage = parts::AddPopInImage(world, "PriceBG", panel, false);
  auto& price = AddText(world, "Price", priceImage.gameObject());
  GameObject& bars = Object(world, "Stats", &panel);
  auto& power = AddImage(world, "Power", bars, 0.0f);
  auto& range = AddImage(world, "Range", bars, 0.0f);
  auto& damage = AddImage(world, "Damage", bars, 0.0f);
  auto& reload = AddImage(world, "Reload", bars, 0.0f);

  // The manager is added before the buttons because they need it as their click target. Its button
  // fields therefore cannot be set in this initialiser and are filled in afterwards.
  auto& manager = panel.AddComponent<CharacterSelectionManager>([&](CharacterSelectionManager& m) {
    m.characterType = type;
    m.characterModles = modelRefs;
    m.characterStats = stats;
    // Each manager gets the references to all these panels, its own included; characterType tells
    // which one is its own, and CheckMainMenuScene verifies that the two agree.
    m.mainMenuPanel = panels.mainMenu;
    m.carSelectionPanel = panels.car;
    m.batSelectionPanel = panels.bat;
    m.robotSelectionPanel = panels.robot;
    m.modeSelectionPanel = panels.mode;
    m.powerBar = &power;
    m.rangeBar = &range;
    m.damageBar = &damage;
    m.reloadBar = &reload;
    m.priceBG = &priceImage;
    m.selectionText = header.title;
    m.coinBG = header.coinBG;
    m.characterName = &name;
    m.characterPrice = &price;
    m.coins = header.coins;
  });
  // The watch sits on the panel, not on the buy button's object, so showing or hiding the button
  // leaves it alone. Its binding passes an empty argument.
  auto& watch = panel.AddComponent<PurchaseWatch>([&](PurchaseWatch& w) {
    w.onBought.push_back({&analytics, "CharacterBought", {}});
  });
  // Handlers are bound by string, so the compiler does not check them. The text must match the
  // name in the manager's handler table letter for letter, odd spellings such as BuyBthClicked
  // included.
  manager.leftBtn = &AddButton(world, "Left", panel, manager, "LeftBtnClicked");
  manager.rightBtn = &AddButton(world, "Right", panel, manager, "RightBtnClicked");
  // The buy button is put together by hand because its click needs three listeners on two
  // different components.
  GameObject& buy = Object(world, "Buy", &panel, false);
  auto& buyButton = buy.AddComponent<platform::Button>();
  // The order matters: the watch notes the coins, the manager handles the purchase, then the watch
  // compares. With 500 coins and a price of 200 it notes 500, then sees 300 and reports the
  // purchase. If BeforePurchase ran after the manager it would note 300, see no drop and report
  // nothing.
  buyButton.AddListener(watch, "BeforePurchase");
  buyButton.AddListener(manager, "BuyBthClicked");
  buyButton.AddListener(watch, "AfterPurchase");
  parts::AddPopIn(buy);
  manager.buyButton = &buyButton;
  // The manager's nextButton is the object named Select in the scene, so a search by object name
  // must use Select.
  manager.nextButton = &AddButton(world, "Select", panel, manager, "SelectBtnClicked", {}, false);
  parts::AddPopIn(manager.nextButton->gameObject());
  manager.backButton = &AddButton(world, "Back", panel, manager, "BackBtnClicked");
  parts::AddPopIn(manager.backButton->gameObject());
  AddButton(world, "Video", panel, manager, "VideoAdReward");
}

}  // namespace

// Analytics comes first because the character panels bind to it, then the panel objects, then
// their contents. Within each panel a component is created before the buttons that call it. Moving
// a block up can leave it using something that does not exist yet.
void BuildMainMenuScene(World& world, const GameContent& content) {
  GameAnalytics& analytics = AddAnalytics(world);

  GameObject& showroom = Object(world, "Showroom", nullptr);
  GameObject& menuRobot = Object(world, "MenuRobot", &showroom);
  menuRobot.AddComponent<Rotator>([](Rotator& r) { r.speed = kShowroomTurn; });

  GameObject& menu = Object(world, "Menu", nullptr);
  Panels panels;
  // All six panels exist before any of them gets components, since the references run both ways:
  // mode selection points at the robot and level panels, and level selection points back at mode
  // selection. Only the main menu is created without the final false, so it is the one that starts
  // shown.
  panels.mainMenu = &Object(world, "MainMenu", &menu);
  panels.car = &Object(world, "CarSelection", &menu, false);
  panels.bat = &Object(world, "BatSelection", &menu, false);
  panels.robot = &Object(world, "RobotSelection", &menu, false);
  panels.mode = &Object(world, "ModeSelection", &menu, false);
  panels.level = &Object(world, "LevelSelection", &menu, false);
  GameObject& daily = Object(world, "DailyRewardPanel", &menu, false);
  GameObject& privacy = Object(world, "PrivacyPanel", &menu, false);
  GameObject& exitPanel = Object(world, "ExitPanel", &menu, false);

  // The cross-promotion pop-up, with its close button.
  GameObject& promo = Object(world, "CrossPromotion", &menu, false);
  // One pop-up component serves several panels: both the main menu and mode selection receive this
  // same instance as inAppAdsPopUp.
  auto& marketing = promo.AddComponent<InGameMarketing>();
  AddButton(world, "Link1", promo, marketing, "link1");
  AddButton(world, "Link2", promo, marketing, "link2");
  AddButton(world, "Link3", promo, marketing, "link3");
  AddButton(world, "Ad", promo, marketing, "ad");
  AddButton(world, "Ad1", promo, marketing, "ad1");
  auto& closePromo = promo.AddComponent<SetActiveCalls>([&](SetActiveCalls& s) { s.target = &promo; });
  // Close runs two handlers in list order: ResetTimeScale on the pop-up's component, then Hide,
  // which deactivates the whole pop-up object, this button included.
  auto& close = AddButton(world, "Close", promo, marketing, "ResetTimeScale");
  close.AddListener(closePromo, "Hide");

  // Main menu.
  GameObject& main = *panels.mainMenu;
  auto& coinLabel = AddText(world, "Coins", main);
  auto& mainMenu = main.AddComponent<MainMenuManager>([&](MainMenuManager& m) {
    m.carSelection = panels.car;
    m.dailyRewardPanel = &daily;
    m.privacyPolicy = &privacy;
    m.mainMenucoinText = &coinLabel;
    m.ExitPanel = &exitPanel;
    m.robot = &menuRobot;
    m.inAppAdsPopUp = &marketing;
    m.showAdPopUp = false;
  });
  AddButton(world, "Start", main, mainMenu, "StartGame");
  AddButton(world, "MoreGames", main, mainMenu, "MoreGames");
  AddButton(world, "RateUs", main, mainMenu, "RateUS");
  AddButton(world, "Privacy", main, mainMenu, "PrivacyPolicy");
  AddButton(world, "DailyRewards", main, mainMenu, "OpenDailyRewardPanel");
  AddButton(world, "Exit", main, mainMenu, "ExitBtnClicked");
  AddButton(world, "Video", main, mainMenu, "VideoAdReward");
  GameObject& freeCoins = Object(world, "FreeCoins", &main);
  // The component sits on the parent and the button is a hidden child, so hiding the button does
  // not disable the component that controls it. The child object is created first because the
  // component needs its transform; its Button is added last because the listener needs the
  // component.
  GameObject& freeCoinsButton = Object(world, "FreeCoinsButton", &freeCoins, false);
  auto& rewarded = freeCoins.AddComponent<RewardedAdsCoinGet>([&](RewardedAdsCoinGet& r) {
    r.rewardButton = &freeCoinsButton.transform();
  });
  freeCoinsButton.AddComponent<platform::Button>().AddListener(rewarded, "ShowRewardedVideo");

  AddText(world, "Message", privacy, "Allow personalised ads?");
  // The privacy and exit panels have no manager of their own; their buttons call the
  // MainMenuManager on the main menu's object.
  AddButton(world, "Accept", privacy, mainMenu, "PrivacyYes");
  AddButton(world, "Decline", privacy, mainMenu, "PrivacyNo");
  AddText(world, "Message", exitPanel, "Leave the game?");
  AddButton(world, "Yes", exitPanel, mainMenu, "YesBtnClicked");
  AddButton(world, "No", exitPanel, mainMenu, "NoBtnClicked");
  exitPanel.AddComponent<AdsActivatorDeActovatorScript>();

  // Daily rewards.
  auto& grant = daily.AddComponent<DailyRewardGrant>();
  auto& timer = AddText(world, "Timer", daily);
  GameObject& days = Object(world, "Days", &daily);
  std::vector<platform::Ref<platform::Text>> dayLabels;
  std::vector<platform::Ref<GameObject>> marks;
  // Names count from 1 but the lists from 0, so dayLabels[0] and marks[0] belong to Day1. Both
  // lists grow together and stay the same length.
  for (int d = 1; d <= kDailyPrizeCount; ++d) {
    GameObject& day = Object(world, fmt::format("Day{}", d), &days);
    dayLabels.emplace_back(&AddText(world, "Label", day));
    marks.emplace_back(&Object(world, "Claimed", &day, false));
  }
  GameObject& popUp = Object(world, "RewardPopUp", &daily, false);
  auto& rewardImage = AddImage(world, "Picture", popUp);
  auto& rewardText = AddText(world, "Text", popUp);
  std::vector<platform::DailyPrize> prizes;
  for (const DailyPrizeContent& p : content.dailyPrizes) prizes.push_back({p.amount, p.unit, p.image});
  auto& rewardsPanel = daily.AddComponent<platform::DailyRewardsPanel>([&](platform::DailyRewardsPanel& p) {
    p.prizes = prizes;
    // The rewards panel knows its receiver only as a target and a handler name, so renaming
    // GrantDailyPrize in DailyRewardGrant means changing this string too.
    p.grantTarget = &grant;
    p.grantHandler = "GrantDailyPrize";
    p.timerText = &timer;
    p.dayLabels = dayLabels;
    p.claimedMarks = marks;
    p.rewardPopUp = &popUp;
    p.rewardImage = &rewardImage;
    p.rewardText = &rewardText;
  });
  // The two components refer to each other, so one link has to be set late: grant is created
  // first, the panel takes it as its target, and the way back is filled in here.
  grant.rewardsPanel = &rewardsPanel;
  rewardsPanel.claimButton = &AddButton(world, "Claim", daily, rewardsPanel, "Claim");
  AddButton(world, "Close", popUp, rewardsPanel, "CloseRewardPopUp");
  AddButton(world, "ClosePanel", daily, rewardsPanel, "ClosePanel");
  daily.AddComponent<AdsActivatorDeActovatorScript>();

  // Character selection.
  BuildCharacterPanel(world, *panels.car, CharacterType::CAR, content.cars, showroom, panels, analytics);
  BuildCharacterPanel(world, *panels.bat, CharacterType::BAT, content.bats, showroom, panels, analytics);
  BuildCharacterPanel(world, *panels.robot, CharacterType::ROBOT, content.robots, showroom, panels, analytics);

  // Mode selection.
  GameObject& mode = *panels.mode;
  const PanelHeader modeHeader = AddPanelHeader(world, mode);
  auto& highlight = AddImage(world, "Highlight", mode, 1.0f, false);
  auto& modeSelection = mode.AddComponent<ModeSelection>([&](ModeSelection& m) {
    m.levelSelectionPanel = panels.level;
    m.robotSelectionPanel = panels.robot;
    m.coinBG = modeHeader.coinBG;
    m.selectionText = modeHeader.title;
    m.highlightImage = &highlight;
    m.coinText = modeHeader.coins;
    m.inAppAdsPopUp = &marketing;
    m.showAdPopUp = false;
  });
  GameObject& modes = Object(world, "Modes", &mode);
  // The position in content.modes is the argument SelectMode receives: the first name sends 0, the
  // second 1. Reordering the list therefore changes which mode a button selects, not just where it
  // appears.
  for (std::size_t i = 0; i < content.modes.size(); ++i)
    AddButton(world, content.modes[i], modes, modeSelection, "SelectMode", static_cast<int>(i));
  modeSelection.buttonNext = &AddButton(world, "Next", mode, modeSelection, "NextButtonClicked", {}, false);
  modeSelection.backButton = &AddButton(world, "Back", mode, modeSelection, "BackButtonClicked");
  parts::AddPopIn(modeSelection.backButton->gameObject());
  AddButton(world, "Video", mode, modeSelection, "VideoAdReward");
  mode.AddComponent<InterstitailPreLoadEnableAndDisableScript>();

  // Level selection.
  GameObject& level = *panels.level;
  // This panel does not use AddPanelHeader: it has no title, and its manager takes the coin box as
  // a game object instead of an image.
  GameObject& levelCoinBG = Object(world, "CoinBG", &level);
  parts::AddPopIn(levelCoinBG);
  auto& levelCoins = AddText(world, "Coins", levelCoinBG);
  auto& levelSelection = level.AddComponent<LevelSelectionManager>([&](LevelSelectionManager& m) {
    m.modeSelectionPanel = panels.mode;
    m.coinBG = &levelCoinBG;
    m.coinText = &levelCoins;
  });
  GameObject& levels = Object(world, "Levels", &level);
  // The object name counts from 1 and the click argument from 0, so Level1 sends 0. Button, lock
  // and selection mark are added in the same pass, which keeps index i on the same level in all
  // three lists.
  for (int i = 0; i < kLevelCount; ++i) {
    auto& button = AddButton(world, fmt::format("Level{}", i + 1), levels, levelSelection, "LevelBtnClicked", i);
    levelSelection.levelButtons.emplace_back(&button);
    levelSelection.lockImages.emplace_back(&AddImage(world, "Lock", button.gameObject()));
    levelSelection.selectImages.emplace_back(&AddImage(world, "Selected", button.gameObject(), 1.0f, false));
  }
  levelSelection.nextBtn = &AddButton(world, "Next", level, levelSelection, "NextBtnClickd", {}, false);
  AddButton(world, "Back", level, levelSelection, "BackBtnClicked");
  AddButton(world, "Video", level, levelSelection, "VideoAdReward");
  level.AddComponent<Banner2EnableAndDisableScript>([](Banner2EnableAndDisableScript& b) { b.ShowBigBanner = true; });
}

// Changes nothing in the world. A missing manager is reported and its field checks are skipped,
// while the other checks still run, so one pass can list several problems.
void CheckMainMenuScene(const World& world, parts::SceneCheck& check) {
  const MainMenuManager* main = nullptr;
  std::vector<const CharacterSelectionManager*> characters;
  const ModeSelection* mode = nullptr;
  const LevelSelectionManager* level = nullptr;
  for (GameObject* o : world.AllObjects()) {
    if (auto* m = o->GetComponent<MainMenuManager>()) main = m;
    if (auto* c = o->GetComponent<CharacterSelectionManager>()) characters.push_back(c);
    if (auto* m = o->GetComponent<ModeSelection>()) mode = m;
    if (auto* l = o->GetComponent<LevelSelectionManager>()) level = l;
  }
  if (!main) check.Missing("a MainMenuManager");
  // This tests the count alone; whether each manager fits its panel is tested one by one further
  // down.
  if (characters.size() != 3) check.Missing("one CharacterSelectionManager per kind (car, bat, robot)");
  if (!mode) check.Missing("a ModeSelection");
  if (!level) check.Missing("a LevelSelectionManager");
  if (main) {
    check.Set(*main, "carSelection", main->carSelection);
    check.Set(*main, "dailyRewardPanel", main->dailyRewardPanel);
    check.Set(*main, "privacyPolicy", main->privacyPolicy);
    check.Set(*main, "mainMenucoinText", main->mainMenucoinText);
    check.Set(*main, "ExitPanel", main->ExitPanel);
    check.Set(*main, "robot", main->robot);
    // A reference to the wrong object still counts as set, so this mistake needs its own
    // comparison.
    if (main->carSelection.get() == &main->gameObject())
      check.Fail(*main, "carSelection", "is the main menu's own panel");
  }
  for (const CharacterSelectionManager* c : characters) {
    // More stats than models is accepted, fewer is not: a model without stats would have no entry
    // at its index.
    check.AtLeast(*c, "characterStats", c->characterStats.size(), c->characterModles.size(),
                  "one per model in characterModles");
    check.AllSet(*c, "characterModles", c->characterModles);
    // An empty list has to be caught separately, because with no models the size check above asks
    // for 0 entries and is met.
    if (c->characterModles.empty()) check.Fail(*c, "characterModles", "is empty");
    check.Set(*c, "mainMenuPanel", c->mainMenuPanel);
    check.Set(*c, "carSelectionPanel", c->carSelectionPanel);
    check.Set(*c, "batSelectionPanel", c->batSelectionPanel);
    check.Set(*c, "robotSelectionPanel", c->robotSelectionPanel);
    check.Set(*c, "modeSelectionPanel", c->modeSelectionPanel);
    check.Set(*c, "buyButton", c->buyButton);
    check.Set(*c, "nextButton", c->nextButton);
    check.Set(*c, "backButton", c->backButton);
    // Picks the panel this manager should sit on from its type; whatever is neither CAR nor BAT is
    // taken as robot. A manager of type BAT placed on the car panel gets batSelectionPanel here,
    // which is not its own object, and fails below.
    const platform::Ref<GameObject>& own = c->characterType == CharacterType::CAR   ? c->carSelectionPanel
                                           : c->characterType == CharacterType::BAT ? c->batSelectionPanel
                                                                                    : c->robotSelectionPanel;
    if (own.get() != &c->gameObject())
      check.Fail(*c, "characterType", "does not name the panel the component sits on");
  }
  if (mode) {
    check.Set(*mode, "levelSelectionPanel", mode->levelSelectionPanel);
    check.Set(*mode, "robotSelectionPanel", mode->robotSelectionPanel);
    check.Set(*mode, "buttonNext", mode->buttonNext);
    check.Set(*mode, "highlightImage", mode->highlightImage);
  }
  if (level) {
    // The sizes are checked as a chain: buttons against the number of levels, then both image
    // lists against the buttons. If totalLevels were 10, 9 buttons would fail here, and 12 buttons
    // would need 12 locks and 12 marks.
    check.AtLeast(*level, "levelButtons", level->levelButtons.size(), static_cast<std::size_t>(PlayerData::totalLevels),
                  "one per level");
    check.AtLeast(*level, "lockImages", level->lockImages.size(), level->levelButtons.size(), "one per level button");
    check.AtLeast(*level, "selectImages", level->selectImages.size(), level->levelButtons.size(),
                  "one per level button");
    check.AllSet(*level, "levelButtons", level->levelButtons);
    check.Set(*level, "nextBtn", level->nextBtn);
    check.Set(*level, "modeSelectionPanel", level->modeSelectionPanel);
  }
  // Covers the buttons of the whole world and runs even when a manager is missing.
  check.Buttons(world);
}

}  // namespace robo::game
