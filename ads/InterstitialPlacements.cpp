/*
 * Requests an interstitial and shows it straight after, either when a component is enabled or when
 * a button is tapped. The preloaded variants share one helper, while the simple one makes the
 * plain pair of calls itself. Nothing remembers an earlier showing, so each new enabling repeats
 * the pair.
 */
#include "ads/InterstitialPlacements.h"

#include <string>

#include "ads/AdsPlugin.h"
#include "ads/MediationSettings.h"

void RequestAndShowPreLoadedInterstitial(const std::string& unit) {
  // Without a service instance both calls are skipped and the caller is not told.
  if (AdsPlugin* ads = AdsPlugin::Instance()) {
    ads->requestInterstitialPreLoadAd(unit);
    ads->showInterstitialPreLoadAd(unit);
  }
}

void InterstitailPreLoadEnableAndDisableScript::OnEnable() { RequestAndShowPreLoadedInterstitial(MediationSettings::interOnSelectionAdUnitId); }

void preload_inter::OnEnable() { RequestAndShowPreLoadedInterstitial(MediationSettings::interOnSelectionAdUnitId); }

void InterstitailSimpleEnableAndDisableScript::OnEnable() {
  if (AdsPlugin* ads = AdsPlugin::Instance()) {
    ads->requestInterstitialAd(MediationSettings::interOnSelectionAdUnitId);
    ads->showInterstitialAd(MediationSettings::interOnSelectionAdUnitId);
  }
}

// Takes unit E, the end-of-game unit, where the enable-driven components above take unit D.
void test::ad() { RequestAndShowPreLoadedInterstitial(MediationSettings::interOnGpEndAdUnitId); }

const platform::HandlerTable* test::Handlers() const {
  static const platform::HandlerTable table{{PLATFORM_HANDLER(test, ad)}};
  return &table;
}
