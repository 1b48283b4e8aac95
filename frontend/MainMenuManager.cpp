/*
 * Runs the main menu: it prepares ads when the scene starts, opens the other panels and overlays,
 * sends the player to the store pages and records the answer to the privacy question. Visibility
 * changes go through the panel helpers, which skip empty references. Coin rewards arrive through
 * the ad service's event while the panel is enabled. PrivacyYes and PrivacyNo share StoreConsent,
 * which keeps the saved answer and the running flag in step.
 */
#include "frontend/MainMenuManager.h"

#include "ads/AdsPlugin.h"
#include "ads/MediationSettings.h"
#include "frontend/PanelSupport.h"
#include "frontend/StoreLinks.h"
#include "platform/core/World.h"
#include "platform/services/Application.h"

void MainMenuManager::Start() {
  if (AdsPlugin* ads = panel::Ads()) {
    // Requested ahead of time because VideoAdReward only shows a video that is already available
    // and does not request one itself.
    ads->requestRewardedVideo(MediationSettings::rewardedAdUnitId);
    ads->requestBannerAd();
    ads->showBannerAd();
  }
  // Placed outside the null check, so a time scale changed by an earlier scene is undone even when
  // there is no ad service.
  world().time().timeScale = 1.0f;
}

void MainMenuManager::OnEnable() {
  // The flag works both ways: false actively hides a pop-up that the scene left switched on.
  if (inAppAdsPopUp) panel::ShowAdPopUp(inAppAdsPopUp, showAdPopUp);
  panel::SetActive(robot, true);
  panel::ShowCoins(mainMenucoinText);
  panel::SubscribeVideoReward<&MainMenuManager::AdCoinReward>(*this);
}

void MainMenuManager::OnDisable() {
  panel::UnsubscribeVideoReward<&MainMenuManager::AdCoinReward>(*this);
  // Mirrors OnEnable, so the robot disappears with the menu whichever button or code turns the
  // panel off.
  panel::SetActive(robot, false);
}

void MainMenuManager::StartGame() {
  panel::Click();
  // carSelection has to be set in the scene: an empty reference is skipped, yet this panel still
  // closes.
  panel::SetActive(carSelection, true);
  gameObject().SetActive(false);
}

void MainMenuManager::MoreGames() {
  panel::Click();
  platform::Application::OpenURL(StoreLinks::Active().developerPage);
}

void MainMenuManager::RateUS() {
  panel::Click();
  platform::Application::OpenURL(StoreLinks::Active().gamePage);
}

void MainMenuManager::PrivacyPolicy() {
  panel::Click();
  panel::SetActive(privacyPolicy, true);
}

void MainMenuManager::OpenDailyRewardPanel() {
  panel::Click();
  panel::SetActive(dailyRewardPanel, true);
}

void MainMenuManager::ExitBtnClicked() {
  panel::Click();
  panel::SetActive(ExitPanel, true);
}

void MainMenuManager::YesBtnClicked() {
  panel::Click();
  platform::Application::Quit();
}

void MainMenuManager::NoBtnClicked() {
  panel::Click();
  panel::SetActive(ExitPanel, false);
}

// Uses the same two keys as UserConsentManager, so an answer given here also counts at the next
// start-up and the terms dialog is skipped. Both keys are written before the one Save, and the
// live flag follows for the rest of this run.
void MainMenuManager::StoreConsent(bool consent) {
  platform::IPreferences& prefs = world().prefs();
  prefs.SetInt("userConsent", consent ? 1 : 0);
  prefs.SetInt("TermsShown", 1);
  prefs.Save();
  MediationSettings::SetUserConsent(consent);
}

void MainMenuManager::PrivacyYes() {
  StoreConsent(true);
  panel::Click();
  panel::SetActive(privacyPolicy, false);
}

void MainMenuManager::PrivacyNo() {
  panel::Click();
  StoreConsent(false);
  panel::SetActive(privacyPolicy, false);
}

void MainMenuManager::VideoAdReward() {
  panel::Click();
  panel::ShowRewardedVideoIfAvailable();
}

void MainMenuManager::AdCoinReward() { panel::PayVideoReward(mainMenucoinText); }

const platform::HandlerTable* MainMenuManager::Handlers() const {
  static const platform::HandlerTable table{{
      PLATFORM_HANDLER(MainMenuManager, StartGame),
      PLATFORM_HANDLER(MainMenuManager, MoreGames),
      PLATFORM_HANDLER(MainMenuManager, RateUS),
      PLATFORM_HANDLER(MainMenuManager, PrivacyPolicy),
      PLATFORM_HANDLER(MainMenuManager, OpenDailyRewardPanel),
      PLATFORM_HANDLER(MainMenuManager, ExitBtnClicked),
      PLATFORM_HANDLER(MainMenuManager, YesBtnClicked),
      PLATFORM_HANDLER(MainMenuManager, NoBtnClicked),
      PLATFORM_HANDLER(MainMenuManager, PrivacyYes),
      PLATFORM_HANDLER(MainMenuManager, PrivacyNo),
      PLATFORM_HANDLER(MainMenuManager, VideoAdReward),
      PLATFORM_HANDLER(MainMenuManager, AdCoinReward),
  }};
  return &table;
}

const platform::FieldTable* MainMenuManager::Fields() const {
  static const platform::FieldTable table{{
      PLATFORM_FIELD(MainMenuManager, carSelection),
      PLATFORM_FIELD(MainMenuManager, dailyRewardPanel),
      PLATFORM_FIELD(MainMenuManager, privacyPolicy),
      PLATFORM_FIELD(MainMenuManager, mainMenucoinText),
      PLATFORM_FIELD(MainMenuManager, ExitPanel),
      PLATFORM_FIELD(MainMenuManager, robot),
      PLATFORM_FIELD(MainMenuManager, inAppAdsPopUp),
      PLATFORM_FIELD(MainMenuManager, showAdPopUp),
  }};
  return &table;
}
