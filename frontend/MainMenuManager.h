#pragma once
// The main menu panel of the menu scene "MainMenu"; the component sits on the
// panel's own object.
//
// When the menu scene starts (the panel's first frame): requestRewardedVideo for
// MediationSettings::rewardedAdUnitId, requestBannerAd then showBannerAd, and the
// time scale back to 1. This is the only place the menu loads a rewarded video.
//
// Enabled: the cross-promotion pop-up shown or hidden by `showAdPopUp` (when
// set), `robot` shown, `mainMenucoinText` set to the stored coins, AdCoinReward
// subscribed to AdsPlugin::onCompleteRewardedVideo. Disabled: unsubscribed,
// `robot` hidden.
//
// Handlers, each playing "BtnClick" first: StartGame (car selection on, own
// panel off), MoreGames / RateUS (the developer's / this game's store page, see
// StoreLinks.h), PrivacyPolicy, OpenDailyRewardPanel, ExitBtnClicked (their
// overlay on), NoBtnClicked (exit overlay off), YesBtnClicked (quit),
// VideoAdReward (shows a loaded rewarded video, else nothing). PrivacyYes /
// PrivacyNo store the answer ("userConsent" 1 / 0, "TermsShown" 1), set the
// consent flag with its log line and close the privacy panel; the click sound
// comes after the store for Yes, first for No. The advertising service is not
// initialised again: later requests carry the new flag.
//
// AdCoinReward (each completed video while enabled): 100 coins added, label updated.

#include "ads/InGameMarketing.h"
#include "platform/core/Component.h"
#include "platform/core/Fields.h"
#include "platform/core/GameObject.h"
#include "platform/core/Handlers.h"
#include "platform/core/Object.h"
#include "platform/presentation/UI.h"

class MainMenuManager : public platform::Behaviour<MainMenuManager>, public platform::Inspectable {
 public:
  platform::Ref<platform::GameObject> carSelection;
  platform::Ref<platform::GameObject> dailyRewardPanel;
  platform::Ref<platform::GameObject> privacyPolicy;
  platform::Ref<platform::Text> mainMenucoinText;
  platform::Ref<platform::GameObject> ExitPanel;
  platform::Ref<platform::GameObject> robot;
  platform::Ref<InGameMarketing> inAppAdsPopUp;
  bool showAdPopUp = false;

  void StartGame();
  void MoreGames();
  void RateUS();
  void PrivacyPolicy();
  void OpenDailyRewardPanel();
  void ExitBtnClicked();
  void YesBtnClicked();
  void NoBtnClicked();
  void PrivacyYes();
  void PrivacyNo();
  void VideoAdReward();
  void AdCoinReward();

  const platform::HandlerTable* Handlers() const override;
  const platform::FieldTable* Fields() const override;

 protected:
  void Start() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  void StoreConsent(bool consent);
};
