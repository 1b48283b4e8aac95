#pragma once
// The advertising service: everything the game asks of the ad network goes
// through it. One instance lives for the whole run, reached through Instance();
// it survives scene loads, and so do its sequences.
//
// Created: the first AdsPlugin becomes `_instance`, survives scene loads and
// listens to the world's ad network; a later one destroys its own object (at the
// end of the frame). Instance() returns the stored instance, or else finds one in
// the loaded scene, stores it and marks it to survive scene loads (null when none).
// Call initiliazePlugin once per run before any other operation.
//
// Remote ad gate: every banner request, show and hide and every interstitial
// request and show does nothing unless the stored integer "RemoteConfigCheck" is 1
// (an absent key blocks them). Rewarded videos are not gated.
//
// Banners: at most one per ad unit for the run. A request for a unit that has one
// does nothing, so the first request fixes its size and position; a new unit's
// banner is created and starts loading (displayed once loaded). Show and hide act
// on the unit's banner if there is one.
//
// Interstitials: one plain and one preloaded per unit, in separate tables. A
// request keeps a loaded one ("requestInterstitialAd(): isLoaded True"), discards
// one that has not loaded, and makes and loads a new one ("requestInterstitialAd():
// with AdUnit: <unit>"). A show of an ad that has not loaded logs "Interstitial
// video ad is not ready yet" and looks again every 0.1 s of scaled time until it
// can show it. A closed plain interstitial is requested again for `_tempid`. The
// preloaded pair is paired by the one-shot flag `check`: the request sets it (and
// does nothing while it is set), the show acts only while it is set and clears it.
// A loaded preloaded ad is shown with the loading overlay `Loader` around it for
// 1 real second. A preloaded ad that fails to load is requested again for
// `MediationSettings::interOnSelectionAdUnitId`.
//
// Every request carries the keyword "game" and the extra "npa": "0" while
// MediationSettings::userConsent is true, "1" while false, read as it is built.
//
// onCompleteRewardedVideo is raised on the main loop once per reward the network
// reports for a shown video, after the line "HandleRewardBasedVideoRewarded event
// received for <amount> <type>". A video closed early raises nothing.

#include <map>
#include <string>
#include <string_view>

#include "platform/services/AdNetwork.h"
#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/GameObject.h"
#include "platform/core/Object.h"
#include "platform/time/Sequence.h"

class AdsPlugin : public platform::Behaviour<AdsPlugin>, public platform::IAdNetworkListener {
 public:
  AdsPlugin() = default;
  // A copy takes the configuration (Loader), not the run-time state.
  AdsPlugin(const AdsPlugin& o) : platform::Behaviour<AdsPlugin>(o), Loader(o.Loader) {}

  using UnitTable = std::map<std::string, platform::AdId, std::less<>>;

  static UnitTable _bannerPluginsDict;
  static UnitTable _interstitialPluginsDict;   // plain
  static UnitTable _interstitialPluginsDict1;  // preloaded
  static platform::Ref<AdsPlugin> _instance;
  static platform::Event<> HideAllAds;
  static platform::Event<> ShowAllAds;

  static AdsPlugin* Instance();

  // Told of every public operation the game asks of the service: when it begins
  // (with the ad unit it acts on, empty for none) and when it has returned.
  // Scripted runs and tests watch the service through it; null means nobody.
  // Reset with the world.
  class Observer {
   public:
    virtual ~Observer() = default;
    virtual void OperationBegan(std::string_view operation, std::string_view unit) = 0;
    virtual void OperationEnded() = 0;
  };
  static Observer* observer;

  // Scene data: the loading overlay shown around a preloaded interstitial. Its
  // drawing component (its Renderer, else its UI Image) is enabled and its first
  // child (the overlay) activated for the second around the ad.
  platform::Ref<platform::GameObject> Loader;

  platform::AdId rewardedAd = 0;
  platform::Event<> onCompleteRewardedVideo;
  std::string _tempid;
  bool check = false;
  std::string _tempidPreLoad;

  void initiliazePlugin(bool consent);

  void requestBannerAd();
  void showBannerAd();
  void hideBannerAd();
  void requestBigBannerAd();
  void showBigBannerAd();
  void hideBigBannerAd();
  void requestExtraBigBannerAdLeft();
  void showExtraBigBannerAdLeft();
  void hideExtraBigBannerAdLeft();
  void requestExtraBigBannerAdRight();
  void showExtraBigBannerAdRight();
  void hideExtraBigBannerAdRight();
  void requestExtraBigBannerAdLeftWithID(const std::string& unit);
  void requestExtraBigBannerAdRightWithID(const std::string& unit);
  void requestGameBanner(const std::string& unit);
  void showBannerAd(const std::string& unit);
  void hideBannerAd(const std::string& unit);

  void requestInterstitialAd(const std::string& unit);
  void showInterstitialAd(const std::string& unit);
  void requestInterstitialPreLoadAd(const std::string& unit);
  void showInterstitialPreLoadAd(const std::string& unit);

  void requestRewardedVideo(const std::string& unit);
  bool rewardedAvailable();
  void showRewardedVideo();

  // Call every handler of HideAllAds / ShowAllAds, in the order they were added.
  static void hideAllAds();
  static void showAllAds();

  // The request every ad load carries, built from the consent flag now.
  static platform::AdRequest BuildRequest();
  // "RemoteConfigCheck" is 1.
  static bool AdsAllowed();

  // Network events (main loop).
  void OnBannerFailedToLoad(platform::AdId banner, std::string_view message) override;
  void OnInterstitialFailedToLoad(platform::AdId interstitial, std::string_view message) override;
  void OnInterstitialClosed(platform::AdId interstitial) override;
  void OnRewardedVideoFailedToLoad(platform::AdId channel, std::string_view message) override;
  void OnRewardedVideoRewarded(platform::AdId channel, const platform::AdReward& reward) override;
  void OnRewardedVideoClosed(platform::AdId channel) override;

 protected:
  void Awake() override;

 private:
  platform::IAdNetwork& network() const;
  void RequestBanner(const std::string& unit, platform::AdSize size, platform::AdPosition position);
  void ShowBanner(const std::string& unit);
  void HideBanner(const std::string& unit);
  void RequestInterstitial(UnitTable& table, const std::string& unit);
  bool Loaded(const UnitTable& table, std::string_view unit) const;
  void ShowPlain(const std::string& unit);
  platform::Sequence WaitForPlain(std::string unit);
  platform::Sequence WaitForPreLoad(std::string unit);
  platform::Sequence OverlayShow(std::string unit);
  void SetOverlay(bool on);

  platform::WaitForSeconds retryWait_{0.1f};
  platform::WaitForSecondsRealtime overlayWait_{1.0f};
};
