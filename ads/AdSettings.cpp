/*
 * Keeps the active settings in one file-local object; Apply replaces it before filling the ids in
 * MediationSettings from it.
 */
#include "ads/AdSettings.h"

#include "ads/MediationSettings.h"
#include "platform/core/StaticReset.h"

namespace {
AdSettings g_active;
platform::StaticReset reset{[] { g_active = AdSettings{}; }};
}  // namespace

const AdSettings& AdSettings::Active() { return g_active; }

void AdSettings::Apply(const AdSettings& settings) {
  g_active = settings;
  MediationSettings::SetIds(settings);
}
