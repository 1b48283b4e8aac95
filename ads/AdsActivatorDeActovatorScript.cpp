/*
 * Turns a component's enabled state into AdsPlugin's two static broadcasts.
 */
#include "ads/AdsActivatorDeActovatorScript.h"

#include "ads/AdsPlugin.h"

void AdsActivatorDeActovatorScript::OnEnable() { AdsPlugin::hideAllAds(); }

void AdsActivatorDeActovatorScript::OnDisable() { AdsPlugin::showAllAds(); }
