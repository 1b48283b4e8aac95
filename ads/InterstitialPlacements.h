#pragma once
// Interstitial placements. Each acts only when enabled (disabling does nothing):
// - InterstitailPreLoadEnableAndDisableScript and preload_inter: the preloaded
//   pair requestInterstitialPreLoadAd + showInterstitialPreLoadAd for
//   MediationSettings::interOnSelectionAdUnitId;
// - InterstitailSimpleEnableAndDisableScript: the plain pair requestInterstitialAd
//   + showInterstitialAd for the same unit.
// `test` is a button: `ad` runs the preloaded pair for interOnGpEndAdUnitId.

#include <string>

#include "platform/core/Component.h"
#include "platform/core/Handlers.h"

// The preloaded pair for `unit` on the advertising service, when there is one:
// requestInterstitialPreLoadAd, then showInterstitialPreLoadAd.
void RequestAndShowPreLoadedInterstitial(const std::string& unit);

class InterstitailPreLoadEnableAndDisableScript
    : public platform::Behaviour<InterstitailPreLoadEnableAndDisableScript> {
 protected:
  void OnEnable() override;
};

class preload_inter : public platform::Behaviour<preload_inter> {
 protected:
  void OnEnable() override;
};

class InterstitailSimpleEnableAndDisableScript : public platform::Behaviour<InterstitailSimpleEnableAndDisableScript> {
 protected:
  void OnEnable() override;
};

class test : public platform::Behaviour<test> {
 public:
  void ad();
  const platform::HandlerTable* Handlers() const override;
};
