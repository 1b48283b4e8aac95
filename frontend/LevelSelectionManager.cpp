/*
 * Turns saved progress into open and locked level buttons, records the level the player picks and
 * hands over to the loading screen. The chosen level travels through PlayerData and the target
 * scene through LoadingData, so NextBtnClickd needs no argument. Locks are worked out in Start,
 * while the coin label and the reward subscription follow each enable and disable.
 */
#include "frontend/LevelSelectionManager.h"

#include "frontend/AsyncLoading.h"
#include "frontend/LoadingData.h"
#include "frontend/PanelSupport.h"
#include "platform/presentation/UiTweens.h"
#include "progress/PlayerData.h"

void LevelSelectionManager::Start() {
  for (std::size_t i = 0; i < levelButtons.size(); ++i) {
    // The count is exclusive: with 3 levels unlocked, indices 0 to 2 are open and index 3 is the
    // first locked one. The signed cast lets a count of zero or below lock every button instead of
    // comparing as a huge unsigned number.
    const bool unlocked = static_cast<std::int64_t>(i) < PlayerData::TotalLevelUnlocked();
    if (platform::Button* button = levelButtons[i].get()) button->interactable = unlocked;
    if (i < lockImages.size()) panel::SetActive(lockImages[i], !unlocked);
  }
  UnselectLevelBtn();
}

void LevelSelectionManager::OnEnable() {
  if (coinBG)
    if (auto* animation = coinBG->GetComponent<platform::UiTweenAnimation>()) animation->Restart();
  panel::ShowCoins(coinText);
  panel::SubscribeVideoReward<&LevelSelectionManager::AdCoinReward>(*this);
}

void LevelSelectionManager::OnDisable() {
  // Pairs with the subscription in OnEnable. Each subscribed panel adds its own 100 coins per
  // video, so a hidden panel left subscribed would pay a second time.
  panel::UnsubscribeVideoReward<&LevelSelectionManager::AdCoinReward>(*this);
}

void LevelSelectionManager::UnselectLevelBtn() {
  for (const auto& marker : selectImages) panel::SetActive(marker, false);
}

void LevelSelectionManager::LevelBtnClicked(std::int32_t levelNum) {
  UnselectLevelBtn();
  PlayerData::SelectedLevelID(levelNum);
  // Only the marker depends on this range check; the level is already stored and nextBtn still
  // appears for a number that has no marker.
  if (levelNum >= 0 && static_cast<std::size_t>(levelNum) < selectImages.size())
    panel::SetActive(selectImages[static_cast<std::size_t>(levelNum)], true);
  panel::SetActive(nextBtn, true);
}

void LevelSelectionManager::NextBtnClickd() {
  // The name has to be in place before LoadScene is called. Without a loader it stays set and
  // nothing is loaded.
  LoadingData::sceneName = "GamePlay";
  if (AsyncLoading* loader = AsyncLoading::_instance.get()) loader->LoadScene();
}

void LevelSelectionManager::BackBtnClicked() {
  panel::SetActive(modeSelectionPanel, true);
  gameObject().SetActive(false);
}

void LevelSelectionManager::VideoAdReward() {
  panel::Click();
  panel::ShowRewardedVideoIfAvailable();
}

void LevelSelectionManager::AdCoinReward() { panel::PayVideoReward(coinText); }

const platform::HandlerTable* LevelSelectionManager::Handlers() const {
  // Built on the first call and shared by all instances; being static, it keeps the returned
  // pointer valid after the call.
  static const platform::HandlerTable table{{
      PLATFORM_HANDLER(LevelSelectionManager, LevelBtnClicked),
      PLATFORM_HANDLER(LevelSelectionManager, NextBtnClickd),
      PLATFORM_HANDLER(LevelSelectionManager, BackBtnClicked),
      PLATFORM_HANDLER(LevelSelectionManager, VideoAdReward),
      PLATFORM_HANDLER(LevelSelectionManager, AdCoinReward),
      PLATFORM_HANDLER(LevelSelectionManager, UnselectLevelBtn),
  }};
  return &table;
}

const platform::FieldTable* LevelSelectionManager::Fields() const {
  static const platform::FieldTable table{{
      PLATFORM_FIELD(LevelSelectionManager, levelButtons),
      PLATFORM_FIELD(LevelSelectionManager, lockImages),
      PLATFORM_FIELD(LevelSelectionManager, selectImages),
      PLATFORM_FIELD(LevelSelectionManager, nextBtn),
      PLATFORM_FIELD(LevelSelectionManager, modeSelectionPanel),
      PLATFORM_FIELD(LevelSelectionManager, coinBG),
      PLATFORM_FIELD(LevelSelectionManager, coinText),
  }};
  return &table;
}
