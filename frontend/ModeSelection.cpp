/*
 * Lets the player pick a mode and sits between robot selection and level selection. SelectMode
 * stores the choice and opens the way forward, and OnEnable closes it again on each visit.
 * NextButtonClicked merely switches panels, because the mode already lies in PlayerData.
 */
#include "frontend/ModeSelection.h"

#include "frontend/PanelSupport.h"
#include "platform/presentation/UiTweens.h"
#include "progress/PlayerData.h"

void ModeSelection::OnEnable() {
  if (inAppAdsPopUp) panel::ShowAdPopUp(inAppAdsPopUp, showAdPopUp);
  // Hidden on each visit, so a mode has to be chosen again before moving on, even if
  // highlightImage is still showing from an earlier visit.
  panel::SetActive(buttonNext, false);
  platform::RestartTween(backButton.get());
  platform::RestartTween(coinBG.get());
  platform::RestartTween(selectionText.get());
  panel::ShowCoins(coinText);
  panel::SubscribeVideoReward<&ModeSelection::AdCoinReward>(*this);
}

void ModeSelection::OnDisable() { panel::UnsubscribeVideoReward<&ModeSelection::AdCoinReward>(*this); }

void ModeSelection::SelectMode(std::int32_t modeID) {
  panel::Click();
  PlayerData::SelectedModeID(modeID);
  // Mode 1, for example, is stored like any other but does not itself bring up buttonNext; only
  // mode 0 does.
  if (modeID == 0) {
    panel::SetActive(highlightImage, true);
    panel::SetActive(buttonNext, true);
  }
}

void ModeSelection::NextButtonClicked() {
  panel::Click();
  gameObject().SetActive(false);
  panel::SetActive(levelSelectionPanel, true);
}

void ModeSelection::BackButtonClicked() {
  panel::Click();
  gameObject().SetActive(false);
  panel::SetActive(robotSelectionPanel, true);
}

void ModeSelection::VideoAdReward() {
  panel::Click();
  panel::ShowRewardedVideoIfAvailable();
}

// The 100 coins go to the stored total and the label is then rewritten from it, so an empty
// coinText costs the display but not the reward.
void ModeSelection::AdCoinReward() { panel::PayVideoReward(coinText); }

const platform::HandlerTable* ModeSelection::Handlers() const {
  static const platform::HandlerTable table{{
      PLATFORM_HANDLER(ModeSelection, SelectMode),
      PLATFORM_HANDLER(ModeSelection, NextButtonClicked),
      PLATFORM_HANDLER(ModeSelection, BackButtonClicked),
      PLATFORM_HANDLER(ModeSelection, VideoAdReward),
      PLATFORM_HANDLER(ModeSelection, AdCoinReward),
  }};
  return &table;
}

const platform::FieldTable* ModeSelection::Fields() const {
  static const platform::FieldTable table{{
      PLATFORM_FIELD(ModeSelection, levelSelectionPanel),
      PLATFORM_FIELD(ModeSelection, robotSelectionPanel),
      PLATFORM_FIELD(ModeSelection, coinBG),
      PLATFORM_FIELD(ModeSelection, selectionText),
      PLATFORM_FIELD(ModeSelection, backButton),
      PLATFORM_FIELD(ModeSelection, buttonNext),
      PLATFORM_FIELD(ModeSelection, highlightImage),
      PLATFORM_FIELD(ModeSelection, coinText),
      PLATFORM_FIELD(ModeSelection, inAppAdsPopUp),
      PLATFORM_FIELD(ModeSelection, showAdPopUp),
  }};
  return &table;
}
