#pragma once
// The hide-all switch: enabling it hides the banner of every registered placement
// (AdsPlugin::hideAllAds); disabling it shows them all again, whatever their flags
// say (AdsPlugin::showAllAds).

#include "platform/core/Component.h"

class AdsActivatorDeActovatorScript : public platform::Behaviour<AdsActivatorDeActovatorScript> {
 protected:
  void OnEnable() override;
  void OnDisable() override;
};
