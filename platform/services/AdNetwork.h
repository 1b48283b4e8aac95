#pragma once
// The ad network's client library, as the game's advertising service uses it, and
// the simulated network that stands in for it here.
//
// Contract of every implementation
// - Calls return at once and never call the listener. Every outcome (loaded,
//   failed to load, closed, reward earned) reaches the listener later, on the main
//   loop, in the order the network produced it.
// - Every load carries an AdRequest: keywords and extras (the non-personalised-ads
//   marker is the extra "npa": "1" without consent, "0" with it).
// - Banners: CreateBanner makes a banner for an ad unit at a size and position;
//   LoadBanner starts loading it. A banner is displayed as soon as it has loaded,
//   unless it has been hidden; ShowBanner and HideBanner switch that.
// - Interstitials: one object per CreateInterstitial, loaded by LoadInterstitial.
//   Showing a loaded interstitial uses it up (it is no longer loaded); the closed
//   event follows when the player closes it. DestroyInterstitial discards one; no
//   event for it arrives afterwards.
// - Rewarded videos: one channel, named by the id PrepareRewardedVideo returns.
//   A load replaces a load still in progress. Showing the loaded video uses it up;
//   when the player has watched it to the end the reward event arrives, then the
//   closed event; a video closed early reports only the closed event.
// - Ids are never reused by a network; 0 names no ad and is ignored everywhere.

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Object.h"
#include "platform/core/Random.h"
#include "platform/services/DueQueue.h"
#include "platform/time/Time.h"

namespace platform {

class World;

using AdId = std::uint32_t;

// Width x height in density-independent pixels, or the full-width adaptive size.
struct AdSize {
  int width = 0;
  int height = 0;
  bool fullWidth = false;

  static const AdSize SmartBanner;
  bool operator==(const AdSize&) const = default;
};
inline constexpr AdSize AdSize::SmartBanner{0, 0, true};

// The network's anchor positions.
enum class AdPosition { Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight, Center };
std::string_view ToString(AdPosition position);

struct AdRequest {
  std::vector<std::string> keywords;
  std::map<std::string, std::string, std::less<>> extras;
};

struct AdReward {
  double amount = 0.0;
  std::string type;
};

// Receives the network's events. Default handlers ignore them.
class IAdNetworkListener {
 public:
  virtual ~IAdNetworkListener() = default;
  virtual void OnBannerLoaded(AdId /*banner*/) {}
  virtual void OnBannerFailedToLoad(AdId /*banner*/, std::string_view /*message*/) {}
  virtual void OnInterstitialLoaded(AdId /*interstitial*/) {}
  virtual void OnInterstitialFailedToLoad(AdId /*interstitial*/, std::string_view /*message*/) {}
  virtual void OnInterstitialClosed(AdId /*interstitial*/) {}
  virtual void OnRewardedVideoLoaded(AdId /*channel*/) {}
  virtual void OnRewardedVideoFailedToLoad(AdId /*channel*/, std::string_view /*message*/) {}
  virtual void OnRewardedVideoRewarded(AdId /*channel*/, const AdReward& /*reward*/) {}
  virtual void OnRewardedVideoClosed(AdId /*channel*/) {}
};

class IAdNetwork {
 public:
  virtual ~IAdNetwork() = default;

  virtual void Initialize(std::string_view applicationId) = 0;
  // Consent to personalised ads, passed on to the networks this one mediates.
  virtual void SetMediationConsent(bool consent) = 0;
  // One listener. When it is an engine object it stops receiving once destroyed.
  virtual void SetListener(IAdNetworkListener* listener) = 0;

  virtual AdId CreateBanner(std::string_view adUnitId, AdSize size, AdPosition position) = 0;
  virtual void LoadBanner(AdId banner, const AdRequest& request) = 0;
  virtual void ShowBanner(AdId banner) = 0;
  virtual void HideBanner(AdId banner) = 0;

  virtual AdId CreateInterstitial(std::string_view adUnitId) = 0;
  virtual void LoadInterstitial(AdId interstitial, const AdRequest& request) = 0;
  virtual bool IsInterstitialLoaded(AdId interstitial) const = 0;
  virtual void ShowInterstitial(AdId interstitial) = 0;
  virtual void DestroyInterstitial(AdId interstitial) = 0;

  virtual AdId PrepareRewardedVideo() = 0;
  virtual void LoadRewardedVideo(AdId channel, const AdRequest& request, std::string_view adUnitId) = 0;
  virtual bool IsRewardedVideoLoaded(AdId channel) const = 0;
  virtual void ShowRewardedVideo(AdId channel) = 0;
};

// The world's ad network; installs a SimulatedAdNetwork (seeded from the world's
// random source) when none is set.
IAdNetwork& AdNetworkService(World& world);

enum class AdFormat { Banner, Interstitial, RewardedVideo };
std::string_view ToString(AdFormat format);

// A simulated network that runs here, on the world's real (unscaled) clock.
// Outcomes are drawn from its own random source, so a run is the same for the same
// seed and calls. Events are delivered in the Services phase of a frame (see
// Lifecycle.h), at the earliest in the frame after the call, once `latency` real
// seconds have passed; events that fall due together arrive in the order they
// were made, and events made while others are being delivered wait for the next
// frame. It records every call that a test may want to assert.
class SimulatedAdNetwork final : public IAdNetwork {
 public:
  struct Settings {
    float latency = 0.5f;      // real seconds from a load to its outcome
    float fillRate = 1.0f;     // share of loads that find an ad (0..1)
    float failureRate = 0.0f;  // share of loads that fail with an error (0..1), drawn first
    float interstitialLength = 5.0f;  // real seconds a shown interstitial stays open
    float videoLength = 30.0f;        // real seconds until a shown video pays its reward
    bool closeEarly = false;          // the player closes videos halfway, unrewarded
    AdReward reward{10.0, "coins"};
  };

  struct BannerState {
    AdId id = 0;
    std::string adUnitId;
    AdSize size;
    AdPosition position = AdPosition::Top;
    bool loaded = false;
    bool hidden = false;
    std::uint32_t loads = 0;  // LoadBanner calls so far
    bool displayed() const { return loaded && !hidden; }
  };

  struct InterstitialState {
    AdId id = 0;
    std::string adUnitId;
    bool loading = false;
    bool loaded = false;
    bool showing = false;
    bool destroyed = false;
    std::uint32_t loads = 0;  // LoadInterstitial calls so far
  };

  struct RequestRecord {
    AdFormat format = AdFormat::Banner;
    AdId ad = 0;
    std::string adUnitId;
    AdRequest request;
    std::int64_t frame = 0;
  };

  struct ShowRecord {
    AdFormat format = AdFormat::Banner;
    AdId ad = 0;
    std::string adUnitId;
    std::int64_t frame = 0;
  };

  SimulatedAdNetwork(World& world, std::uint64_t seed);
  ~SimulatedAdNetwork() override;
  SimulatedAdNetwork(const SimulatedAdNetwork&) = delete;
  SimulatedAdNetwork& operator=(const SimulatedAdNetwork&) = delete;

  // The world's network if it is a simulated one (installing the default if none is set).
  static SimulatedAdNetwork* Of(World& world);

  Settings settings;

  void Initialize(std::string_view applicationId) override;
  void SetMediationConsent(bool consent) override;
  void SetListener(IAdNetworkListener* listener) override;
  AdId CreateBanner(std::string_view adUnitId, AdSize size, AdPosition position) override;
  void LoadBanner(AdId banner, const AdRequest& request) override;
  void ShowBanner(AdId banner) override;
  void HideBanner(AdId banner) override;
  AdId CreateInterstitial(std::string_view adUnitId) override;
  void LoadInterstitial(AdId interstitial, const AdRequest& request) override;
  bool IsInterstitialLoaded(AdId interstitial) const override;
  void ShowInterstitial(AdId interstitial) override;
  void DestroyInterstitial(AdId interstitial) override;
  AdId PrepareRewardedVideo() override;
  void LoadRewardedVideo(AdId channel, const AdRequest& request, std::string_view adUnitId) override;
  bool IsRewardedVideoLoaded(AdId channel) const override;
  void ShowRewardedVideo(AdId channel) override;

  // --- what happened ------------------------------------------------------
  const std::vector<std::string>& initializations() const { return initializations_; }
  const std::vector<bool>& consents() const { return consents_; }
  // Every load, in call order.
  const std::vector<RequestRecord>& requests() const { return requests_; }
  // Every show that put an ad on screen (banners: each ShowBanner call), in call order.
  const std::vector<ShowRecord>& shows() const { return shows_; }
  // Banners in creation order.
  const std::vector<BannerState>& banners() const { return banners_; }
  const BannerState* FindBanner(std::string_view adUnitId) const;
  bool IsBannerDisplayed(std::string_view adUnitId) const;
  const std::vector<InterstitialState>& interstitials() const { return interstitials_; }
  std::size_t CountRequests(AdFormat format) const;
  std::size_t CountShows(AdFormat format, std::string_view adUnitId = {}) const;
  // Events not yet delivered.
  std::size_t pendingEvents() const { return pending_.size(); }
  bool rewardedVideoShowing() const { return rewarded_.showing; }

 private:
  enum class EventKind {
    BannerLoaded,
    BannerFailed,
    InterstitialLoaded,
    InterstitialFailed,
    InterstitialClosed,
    RewardedLoaded,
    RewardedFailed,
    RewardedEarned,
    RewardedClosed,
  };
  struct PendingEvent {
    EventKind kind = EventKind::BannerLoaded;
    AdId ad = 0;
    std::uint32_t generation = 0;  // the load or show the event belongs to
    std::string message;
  };
  struct RewardedState {
    AdId id = 0;
    std::string adUnitId;
    bool loading = false;
    bool loaded = false;
    bool showing = false;
    std::uint32_t loads = 0;
    std::uint32_t shows = 0;
  };

  // Which outcome a load gets: empty for an ad, else the failure message.
  std::string DrawLoadOutcome();
  double DrawUnit();
  void Schedule(EventKind kind, AdId ad, std::uint32_t generation, float delaySeconds, std::string message = {});
  void Deliver();
  void Dispatch(PendingEvent& event);
  IAdNetworkListener* listener() const;
  BannerState* Banner(AdId id);
  InterstitialState* Interstitial(AdId id);
  const InterstitialState* Interstitial(AdId id) const;
  AdId NextId() { return nextId_++; }
  void Record(AdFormat format, AdId ad, std::string_view adUnitId, const AdRequest& request);

  World* world_;
  Random random_;
  int hook_ = 0;
  IAdNetworkListener* listener_ = nullptr;
  Ref<Object> listenerObject_;
  bool listenerIsObject_ = false;

  AdId nextId_ = 1;
  std::vector<BannerState> banners_;
  std::vector<InterstitialState> interstitials_;
  RewardedState rewarded_;

  DueQueue<PendingEvent> pending_;

  std::vector<std::string> initializations_;
  std::vector<bool> consents_;
  std::vector<RequestRecord> requests_;
  std::vector<ShowRecord> shows_;
};

}  // namespace platform
