#pragma once
// The mode-selection panel; the component sits on the panel's own object. Only
// mode 0 leads on to level selection.
//
// Enabled, in order: the cross-promotion pop-up shown or hidden by `showAdPopUp`
// (when set); `buttonNext` hidden; the tween animations of `backButton`, `coinBG`
// and `selectionText` restarted; `coinText` set to the stored coins; AdCoinReward
// subscribed to AdsPlugin::onCompleteRewardedVideo. Disabled: unsubscribed.
//
// SelectMode(modeID) ("BtnClick"): stores SelectedModeID; for mode 0 also shows
// `highlightImage` and `buttonNext` (the highlight is never hidden by the panel).
// NextButtonClicked / BackButtonClicked ("BtnClick"): own panel off, then level
// selection / robot selection on. VideoAdReward ("BtnClick"): shows a loaded
// rewarded video, else nothing. AdCoinReward (each completed video while
// enabled): 100 coins added, `coinText` updated.

#include <cstdint>

#include "ads/InGameMarketing.h"
#include "platform/core/Component.h"
#include "platform/core/Fields.h"
#include "platform/core/GameObject.h"
#include "platform/core/Handlers.h"
#include "platform/core/Object.h"
#include "platform/presentation/UI.h"

class ModeSelection : public platform::Behaviour<ModeSelection>, public platform::Inspectable {
 public:
  platform::Ref<platform::GameObject> levelSelectionPanel;
  platform::Ref<platform::GameObject> robotSelectionPanel;
  platform::Ref<platform::Image> coinBG;
  platform::Ref<platform::Image> selectionText;
  platform::Ref<platform::Button> backButton;
  platform::Ref<platform::Button> buttonNext;
  platform::Ref<platform::Image> highlightImage;
  platform::Ref<platform::Text> coinText;
  platform::Ref<InGameMarketing> inAppAdsPopUp;
  bool showAdPopUp = false;

  void SelectMode(std::int32_t modeID);
  void NextButtonClicked();
  void BackButtonClicked();
  void VideoAdReward();
  void AdCoinReward();

  const platform::HandlerTable* Handlers() const override;
  const platform::FieldTable* Fields() const override;

 protected:
  void OnEnable() override;
  void OnDisable() override;
};
