#pragma once
// Advertising as the terminal shows it. The world's ad network is a simulated one
// (platform/services/AdNetwork.h) wrapped by ScreenAdNetwork, which passes every
// call and event through and remembers what is on screen:
//   - banners that have loaded and are not hidden: one line at the top;
//   - a shown interstitial: a full-screen overlay until the network closes it
//     (after `interstitialLength` real seconds) or the player presses a key, which
//     closes it at once (the game hears the close in the next frame's Services
//     phase; the network's own later close of that ad is dropped);
//   - a shown rewarded video: an overlay counting down the real seconds until the
//     network pays the reward (the game's reward event) and closes it.
// The game's remote ad switch works above this: while it is off the game asks for
// no banner or interstitial, so none appears. Nothing here decides what to show.

#include <memory>
#include <string>
#include <vector>

#include "apps/robo/play/Surface.h"
#include "platform/core/Object.h"
#include "platform/services/AdNetwork.h"

namespace robo::play {

class ScreenAdNetwork final : public platform::IAdNetwork, public platform::IAdNetworkListener {
 public:
  // Wraps a new simulated network with these settings, seeded from the world.
  ScreenAdNetwork(platform::World& world, platform::SimulatedAdNetwork::Settings settings);
  ~ScreenAdNetwork() override;
  ScreenAdNetwork(const ScreenAdNetwork&) = delete;
  ScreenAdNetwork& operator=(const ScreenAdNetwork&) = delete;

  // Makes one and installs it as the world's ad network.
  static ScreenAdNetwork& Install(platform::World& world, platform::SimulatedAdNetwork::Settings settings);

  struct ShownBanner {
    platform::AdId id;
    std::string adUnitId;
    platform::AdPosition position;
  };
  std::vector<ShownBanner> displayedBanners() const;
  bool interstitialShowing() const { return interstitial_ != 0; }
  float interstitialSecondsLeft() const;
  bool rewardedShowing() const { return rewardedShowing_; }
  float rewardedSecondsLeft() const;
  // A key while an interstitial is up closes it. Returns whether it did.
  bool CloseInterstitial();
  platform::SimulatedAdNetwork& inner() { return *inner_; }

  // --- IAdNetwork -----------------------------------------------------------
  void Initialize(std::string_view applicationId) override { inner_->Initialize(applicationId); }
  void SetMediationConsent(bool consent) override { inner_->SetMediationConsent(consent); }
  void SetListener(platform::IAdNetworkListener* listener) override;
  platform::AdId CreateBanner(std::string_view adUnitId, platform::AdSize size, platform::AdPosition position) override;
  void LoadBanner(platform::AdId banner, const platform::AdRequest& request) override;
  void ShowBanner(platform::AdId banner) override;
  void HideBanner(platform::AdId banner) override;
  platform::AdId CreateInterstitial(std::string_view adUnitId) override { return inner_->CreateInterstitial(adUnitId); }
  void LoadInterstitial(platform::AdId id, const platform::AdRequest& request) override {
    inner_->LoadInterstitial(id, request);
  }
  bool IsInterstitialLoaded(platform::AdId id) const override { return inner_->IsInterstitialLoaded(id); }
  void ShowInterstitial(platform::AdId id) override;
  void DestroyInterstitial(platform::AdId id) override { inner_->DestroyInterstitial(id); }
  platform::AdId PrepareRewardedVideo() override { return inner_->PrepareRewardedVideo(); }
  void LoadRewardedVideo(platform::AdId channel, const platform::AdRequest& request,
                         std::string_view adUnitId) override {
    inner_->LoadRewardedVideo(channel, request, adUnitId);
  }
  bool IsRewardedVideoLoaded(platform::AdId channel) const override { return inner_->IsRewardedVideoLoaded(channel); }
  void ShowRewardedVideo(platform::AdId channel) override;

  // --- events from the simulated network, passed on ---------------------------
  void OnBannerLoaded(platform::AdId banner) override;
  void OnBannerFailedToLoad(platform::AdId banner, std::string_view message) override;
  void OnInterstitialLoaded(platform::AdId id) override;
  void OnInterstitialFailedToLoad(platform::AdId id, std::string_view message) override;
  void OnInterstitialClosed(platform::AdId id) override;
  void OnRewardedVideoLoaded(platform::AdId channel) override;
  void OnRewardedVideoFailedToLoad(platform::AdId channel, std::string_view message) override;
  void OnRewardedVideoRewarded(platform::AdId channel, const platform::AdReward& reward) override;
  void OnRewardedVideoClosed(platform::AdId channel) override;

 private:
  struct Banner {
    platform::AdId id;
    std::string adUnitId;
    platform::AdPosition position;
    bool loaded = false;
    bool hidden = false;
  };
  platform::IAdNetworkListener* listener() const;
  void DeliverEarlyCloses();

  platform::World& world_;
  std::unique_ptr<platform::SimulatedAdNetwork> inner_;
  platform::IAdNetworkListener* listener_ = nullptr;
  platform::Ref<platform::Object> listenerObject_;
  bool listenerIsObject_ = false;
  int hook_ = 0;
  std::vector<Banner> banners_;
  platform::AdId interstitial_ = 0;
  platform::Micros interstitialShownAt_ = 0;
  std::vector<platform::AdId> closedEarly_;   // the network's close of these is dropped
  std::vector<platform::AdId> closeQueued_;   // delivered in the next Services phase
  bool rewardedShowing_ = false;
  platform::Micros rewardedShownAt_ = 0;
};

// Draws the banner line (row 0) and, over everything, an interstitial or video.
void DrawAds(Surface& surface, const ScreenAdNetwork& ads, const Glyphs& glyphs);

}  // namespace robo::play
