/*
 * Lets the player browse, buy and select one kind of character, with `characterType` deciding
 * which PlayerData calls and which neighbouring panels are used. The browsing handlers change
 * `characterID` and then call UpdateStats, which redraws the panel from it. PlayerData keeps what
 * is owned and selected, while the component keeps only the index being viewed. Awake has to load
 * that index before OnEnable displays it.
 */
#include "frontend/CharacterSelectionManager.h"

#include "frontend/PanelSupport.h"
#include "platform/presentation/UiTweens.h"
#include "platform/time/Tween.h"
#include "progress/PlayerData.h"

std::string_view FieldName(CharacterType value) {
  switch (value) {
    case CharacterType::ROBOT: return "ROBOT";
    case CharacterType::BAT: return "BAT";
    case CharacterType::CAR: return "CAR";
  }
  // Reached only by a value outside the enumerators, such as 3 cast to the type, which then reads
  // as "ROBOT".
  return "ROBOT";
}

void CharacterSelectionManager::Awake() {
  DisableAllCharacter();
  switch (characterType) {
    case CharacterType::ROBOT: characterID = PlayerData::SelectedRobotID(); break;
    case CharacterType::BAT: characterID = PlayerData::SelectedBatID(); break;
    case CharacterType::CAR: characterID = PlayerData::SelectedCarID(); break;
  }
}

void CharacterSelectionManager::OnEnable() {
  if (inAppAdsPopUp) panel::ShowAdPopUp(inAppAdsPopUp, showAdPopUp);
  // Must stay paired with the call in OnDisable. Each selection panel has its own component, and a
  // hidden one left subscribed would add its own payment for the same video.
  panel::SubscribeVideoReward<&CharacterSelectionManager::AdCoinReward>(*this);
  ShowModel(characterID);
  panel::ShowCoins(coins);
  UpdateStats();
  platform::RestartTween(backButton.get());
  platform::RestartTween(coinBG.get());
  platform::RestartTween(selectionText.get());
}

void CharacterSelectionManager::OnDisable() {
  panel::UnsubscribeVideoReward<&CharacterSelectionManager::AdCoinReward>(*this);
}

void CharacterSelectionManager::DisableAllCharacter() {
  for (const auto& model : characterModles) panel::SetActive(model, false);
}

void CharacterSelectionManager::ShowModel(std::int32_t id) {
  // An id outside the list shows nothing. With no models LastIndex() is -1, so no id passes the
  // test.
  if (id >= 0 && id <= LastIndex()) panel::SetActive(characterModles[static_cast<std::size_t>(id)], true);
}

bool CharacterSelectionManager::IsLocked(std::int32_t id) const {
  switch (characterType) {
    case CharacterType::ROBOT: return PlayerData::IsRobotLocked(id);
    case CharacterType::BAT: return PlayerData::IsBatLocked(id);
    case CharacterType::CAR: return PlayerData::IsCarLocked(id);
  }
  // A type outside the enumerators counts as unlocked.
  return false;
}

// Records ownership only. The price is checked and taken by BuyBthClicked, which calls this inside
// its batch.
void CharacterSelectionManager::Unlock(std::int32_t id) {
  switch (characterType) {
    case CharacterType::ROBOT: PlayerData::UnlockRobot(id); break;
    case CharacterType::BAT: PlayerData::UnlockBat(id); break;
    case CharacterType::CAR: PlayerData::UnlockCar(id); break;
  }
}

void CharacterSelectionManager::ShowSelectButton() {
  panel::SetActive(nextButton, true);
  platform::RestartTween(nextButton.get());
}

void CharacterSelectionManager::UpdateStats() {
  // The lock state is read from PlayerData at each redraw, so the buttons follow the character now
  // in view.
  if (IsLocked(characterID)) {
    panel::SetActive(buyButton, true);
    platform::RestartTween(buyButton.get());
    panel::SetActive(priceBG, true);
    platform::RestartTween(priceBG.get());
    panel::SetActive(nextButton, false);
  } else {
    panel::SetActive(buyButton, false);
    ShowSelectButton();
    panel::SetActive(priceBG, false);
  }
  // No record is kept of which model was showing before, so all are hidden before the current one
  // is shown.
  DisableAllCharacter();
  ShowModel(characterID);

  // Without a stats entry the update ends here: the buttons and the model are already set, and the
  // text and bars are left untouched.
  if (characterID < 0 || static_cast<std::size_t>(characterID) >= characterStats.size()) return;
  const CharacterStats& stats = characterStats[static_cast<std::size_t>(characterID)];
  panel::SetText(characterName, stats.characterName);
  panel::SetText(characterPrice, std::to_string(stats.Price));
  // Each bar is paired with its stat explicitly, because this order differs from the field order
  // of CharacterStats. The loop skips a bar that is not assigned.
  const std::pair<const platform::Ref<platform::Image>*, float> bars[] = {
      {&powerBar, stats.power}, {&damageBar, stats.damage}, {&reloadBar, stats.reload}, {&rangeBar, stats.range}};
  for (const auto& [bar, value] : bars)
    if (platform::Image* image = bar->get()) platform::TweenFill(*image, value, barTweenTime, platform::Ease::OutBounce);
}

// Brings `characterID` into 0..LastIndex(), or to 0 when there are no models. With three models
// and a stored id of 7, a step left gives 6, which becomes 2 here.
void CharacterSelectionManager::ClampID() {
  const std::int32_t last = LastIndex();
  if (last < 0 || characterID < 0) {
    characterID = 0;
  } else if (characterID > last) {
    characterID = last;
  }
}

void CharacterSelectionManager::LeftBtnClicked() {
  panel::Click();
  characterID -= 1;
  // With three models, 0 steps to -1 and wraps to 2. With none, LastIndex() is itself -1, and
  // ClampID turns that into 0.
  if (characterID < 0) characterID = LastIndex();
  ClampID();
  UpdateStats();
}

void CharacterSelectionManager::RightBtnClicked() {
  panel::Click();
  characterID += 1;
  // With three models, 2 steps to 3 and wraps to 0. A stored id beyond the list also lands on 0
  // here, whereas a step left from it can land on the last model.
  if (characterID > LastIndex()) characterID = 0;
  ClampID();
  UpdateStats();
}

void CharacterSelectionManager::BuyBthClicked() {
  panel::Click();
  // The price comes from the stats table, so a character without an entry cannot be bought.
  if (characterID < 0 || static_cast<std::size_t>(characterID) >= characterStats.size()) return;
  const std::int32_t price = characterStats[static_cast<std::size_t>(characterID)].Price;
  const std::int32_t stored = PlayerData::Coins();
  // An exact match is enough: 500 coins buy a character priced at 500 and leave 0.
  if (stored < price) return;
  {
    // The batch lasts until the closing brace, so both writes have to stay inside this block to be
    // saved together.
    auto purchase = PlayerData::Batch();
    // The price is widened to 64 bits before it is negated, because negating the lowest 32-bit
    // value would overflow.
    PlayerData::Coins(panel::AddCoins(stored, -static_cast<std::int64_t>(price)));
    Unlock(characterID);
  }
  // The buttons are switched directly, because UpdateStats would also start the bar tweens again.
  panel::SetActive(buyButton, false);
  panel::SetActive(priceBG, false);
  ShowSelectButton();
  panel::ShowCoins(coins);
}

// The choice is stored before the panels switch, so a panel that reads PlayerData while it is
// being activated already sees it. `characterID` is kept, which lets OnEnable show the same model
// when the player comes back.
void CharacterSelectionManager::SelectBtnClicked() {
  panel::Click();
  DisableAllCharacter();
  switch (characterType) {
    case CharacterType::CAR:
      PlayerData::SelectedCarID(characterID);
      panel::SetActive(batSelectionPanel, true);
      panel::SetActive(carSelectionPanel, false);
      break;
    case CharacterType::BAT:
      PlayerData::SelectedBatID(characterID);
      panel::SetActive(robotSelectionPanel, true);
      panel::SetActive(batSelectionPanel, false);
      break;
    case CharacterType::ROBOT:
      PlayerData::SelectedRobotID(characterID);
      panel::SetActive(modeSelectionPanel, true);
      panel::SetActive(robotSelectionPanel, false);
      break;
  }
}

// The car and bat cases leave the stored selection alone: a character that was only browsed is
// remembered by `characterID`, not by PlayerData.
void CharacterSelectionManager::BackBtnClicked() {
  panel::Click();
  DisableAllCharacter();
  switch (characterType) {
    case CharacterType::CAR:
      panel::SetActive(carSelectionPanel, false);
      panel::SetActive(mainMenuPanel, true);
      break;
    case CharacterType::BAT:
      panel::SetActive(batSelectionPanel, false);
      panel::SetActive(carSelectionPanel, true);
      break;
    case CharacterType::ROBOT:
      PlayerData::SelectedRobotID(characterID);
      panel::SetActive(robotSelectionPanel, false);
      panel::SetActive(batSelectionPanel, true);
      break;
  }
}

// Only requests the video. The coins arrive later through AdCoinReward, if the video completes
// while this panel is enabled.
void CharacterSelectionManager::VideoAdReward() {
  panel::Click();
  panel::ShowRewardedVideoIfAvailable();
}

void CharacterSelectionManager::AdCoinReward() { panel::PayVideoReward(coins); }

const platform::HandlerTable* CharacterSelectionManager::Handlers() const {
  // One table is built on the first call and shared by all instances. A new button method needs an
  // entry here to be reachable through it.
  static const platform::HandlerTable table{{
      PLATFORM_HANDLER(CharacterSelectionManager, LeftBtnClicked),
      PLATFORM_HANDLER(CharacterSelectionManager, RightBtnClicked),
      PLATFORM_HANDLER(CharacterSelectionManager, BuyBthClicked),
      PLATFORM_HANDLER(CharacterSelectionManager, SelectBtnClicked),
      PLATFORM_HANDLER(CharacterSelectionManager, BackBtnClicked),
      PLATFORM_HANDLER(CharacterSelectionManager, VideoAdReward),
      PLATFORM_HANDLER(CharacterSelectionManager, AdCoinReward),
      PLATFORM_HANDLER(CharacterSelectionManager, UpdateStats),
      PLATFORM_HANDLER(CharacterSelectionManager, DisableAllCharacter),
  }};
  return &table;
}

const platform::FieldTable* CharacterSelectionManager::Fields() const {
  // `characterStats` is the one public data member without an entry, so it cannot be reached
  // through this table.
  static const platform::FieldTable table{{
      PLATFORM_FIELD(CharacterSelectionManager, characterType),
      PLATFORM_FIELD(CharacterSelectionManager, characterModles),
      PLATFORM_FIELD(CharacterSelectionManager, mainMenuPanel),
      PLATFORM_FIELD(CharacterSelectionManager, carSelectionPanel),
      PLATFORM_FIELD(CharacterSelectionManager, batSelectionPanel),
      PLATFORM_FIELD(CharacterSelectionManager, robotSelectionPanel),
      PLATFORM_FIELD(CharacterSelectionManager, modeSelectionPanel),
      PLATFORM_FIELD(CharacterSelectionManager, leftBtn),
      PLATFORM_FIELD(CharacterSelectionManager, rightBtn),
      PLATFORM_FIELD(CharacterSelectionManager, buyButton),
      PLATFORM_FIELD(CharacterSelectionManager, nextButton),
      PLATFORM_FIELD(CharacterSelectionManager, backButton),
      PLATFORM_FIELD(CharacterSelectionManager, powerBar),
      PLATFORM_FIELD(CharacterSelectionManager, rangeBar),
      PLATFORM_FIELD(CharacterSelectionManager, damageBar),
      PLATFORM_FIELD(CharacterSelectionManager, reloadBar),
      PLATFORM_FIELD(CharacterSelectionManager, priceBG),
      PLATFORM_FIELD(CharacterSelectionManager, selectionText),
      PLATFORM_FIELD(CharacterSelectionManager, coinBG),
      PLATFORM_FIELD(CharacterSelectionManager, characterName),
      PLATFORM_FIELD(CharacterSelectionManager, characterPrice),
      PLATFORM_FIELD(CharacterSelectionManager, coins),
      PLATFORM_FIELD(CharacterSelectionManager, barTweenTime),
      PLATFORM_FIELD(CharacterSelectionManager, inAppAdsPopUp),
      PLATFORM_FIELD(CharacterSelectionManager, showAdPopUp),
      PLATFORM_FIELD(CharacterSelectionManager, characterID),
  }};
  return &table;
}
