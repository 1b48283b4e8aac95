#pragma once
// A world with the advertising service on its own object, initialised, over the
// recording simulated network with no latency (outcomes arrive in the next frame).
// Banners and interstitials are allowed unless a test says otherwise.

#include <string>
#include <vector>

#include "ads/AdsPlugin.h"
#include "ads/MediationSettings.h"
#include "platform/services/AdNetwork.h"
#include "support/WorldFixture.h"

namespace robo::test {

class AdsFixture : public WorldFixture {
 protected:
  AdsFixture() { Rebuild(); }

  // A fresh world set up as above.
  void Rebuild() {
    Reset();
    net().settings.latency = 0.0f;
    AllowAds(true);
    plugin = &world().CreateGameObject("AdsPlugin").AddComponent<AdsPlugin>();
    plugin->initiliazePlugin(false);
    log().Clear();
  }

  void AllowAds(bool allowed) { prefs().SetInt("RemoteConfigCheck", allowed ? 1 : 0); }
  platform::SimulatedAdNetwork& net() { return *platform::SimulatedAdNetwork::Of(world()); }

  // The network's banners as "unit size position" lines, in creation order.
  std::vector<std::string> Banners() {
    std::vector<std::string> out;
    for (const auto& b : net().banners()) out.push_back(Describe(b));
    return out;
  }
  static std::string Describe(const platform::SimulatedAdNetwork::BannerState& b) {
    std::string size = b.size.fullWidth ? "smart"
                                         : std::to_string(b.size.width) + "x" + std::to_string(b.size.height);
    return b.adUnitId + " " + size + " " + std::string(platform::ToString(b.position));
  }
  bool Displayed(const std::string& unit) { return net().IsBannerDisplayed(unit); }

  AdsPlugin* plugin = nullptr;
};

}  // namespace robo::test
