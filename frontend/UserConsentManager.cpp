/*
 * Obtains the player's ad consent, applies it and leads from the start-up scene to the next one.
 * Control runs from Start or an answer to LoadNextScene and then Loading, joined by delayed Invoke
 * calls. The consent flag must be set before LoadNextScene runs, since that is where the ad plugin
 * receives it.
 */
#include "frontend/UserConsentManager.h"

#include "ads/AdsPlugin.h"
#include "ads/MediationSettings.h"
#include "frontend/PanelSupport.h"
#include "platform/core/StaticReset.h"
#include "platform/core/World.h"

bool UserConsentManager::pluginInitialised_ = false;

// A friend of the class, which gives the reset below access to the private flag.
struct UserConsentStatics {
  static void Reset() { UserConsentManager::pluginInitialised_ = false; }
};

namespace {
platform::StaticReset reset{&UserConsentStatics::Reset};
}  // namespace

bool UserConsentManager::InStartUpScene() const { return world().activeScene().buildIndex == 0; }

void UserConsentManager::Start() {
  platform::IPreferences& prefs = world().prefs();
  if (!InStartUpScene()) {
    panel::SetActive(Background, false);
    panel::SetActive(PrivacyButton, true);
  } else if (prefs.GetInt("TermsShown", 0) != 0) {
    // A missing userConsent reads as 0 and so counts as no consent.
    MediationSettings::SetUserConsent(prefs.GetInt("userConsent", 0) != 0);
    Invoke("LoadNextScene", 0.5f);
  } else {
    panel::SetActive(TermsPanel, true);
  }
  panel::Play("BG");
}

void UserConsentManager::StoreAnswer(bool consent) {
  platform::IPreferences& prefs = world().prefs();
  prefs.SetInt("userConsent", consent ? 1 : 0);
  prefs.SetInt("TermsShown", 1);
  prefs.Save();
}

void UserConsentManager::OnClickYes() {
  StoreAnswer(true);
  MediationSettings::SetUserConsent(true);
  panel::Click();
  panel::SetActive(TermsPanel, false);
  if (InStartUpScene()) Invoke("LoadNextScene", 1.0f);
}

void UserConsentManager::OnClickNo() {
  panel::Click();
  StoreAnswer(false);
  MediationSettings::SetUserConsent(false);
  panel::SetActive(TermsPanel, false);
  if (InStartUpScene()) Invoke("LoadNextScene", 1.0f);
}

void UserConsentManager::LoadNextScene() {
  // The flag is static, so it outlives the component and still blocks a second initialisation
  // after a scene change.
  if (!pluginInitialised_) {
    if (AdsPlugin* ads = AdsPlugin::Instance()) {
      ads->initiliazePlugin(MediationSettings::userConsent);
      // Set only once the plugin has been found, so a call made without one leaves a later call
      // free to try again.
      pluginInitialised_ = true;
    }
  }
  // Scheduled whether or not the plugin was there, so a missing ad service does not hold up the
  // game.
  Invoke("Loading", 2.0f);
}

void UserConsentManager::Loading() { world().LoadScene(world().activeScene().buildIndex + 1); }

// LoadNextScene and Loading are also named as plain strings in the Invoke calls, so renaming
// either method means changing those strings too.
const platform::HandlerTable* UserConsentManager::Handlers() const {
  static const platform::HandlerTable table{{
      PLATFORM_HANDLER(UserConsentManager, OnClickYes),
      PLATFORM_HANDLER(UserConsentManager, OnClickNo),
      PLATFORM_HANDLER(UserConsentManager, LoadNextScene),
      PLATFORM_HANDLER(UserConsentManager, Loading),
  }};
  return &table;
}

const platform::FieldTable* UserConsentManager::Fields() const {
  static const platform::FieldTable table{{
      PLATFORM_FIELD(UserConsentManager, TermsPanel),
      PLATFORM_FIELD(UserConsentManager, PrivacyButton),
      PLATFORM_FIELD(UserConsentManager, Background),
  }};
  return &table;
}
