/*
 * Keeps tables that map an ad unit to the network's id for its banner or interstitial; the
 * operations on those ads look the unit up and pass the id on. Banner calls funnel into
 * RequestBanner, ShowBanner and HideBanner, interstitial calls into RequestInterstitial and then
 * ShowPlain or OverlayShow, with a polling sequence in between while the ad is not loaded. Network
 * events come back through the listener methods, which log, request again or raise the reward
 * event. The tables and broadcasts are static, while the rewarded id and `check` belong to the
 * instance, so initiliazePlugin must run before the rewarded calls.
 */
#include "ads/AdsPlugin.h"

#include <sstream>
#include <utility>

#include "ads/MediationSettings.h"
#include "platform/services/Permissions.h"
#include "platform/presentation/Renderer.h"
#include "platform/core/StaticReset.h"
#include "platform/core/Transform.h"
#include "platform/presentation/UI.h"
#include "platform/core/World.h"

using platform::AdId;

AdsPlugin::UnitTable AdsPlugin::_bannerPluginsDict;
AdsPlugin::UnitTable AdsPlugin::_interstitialPluginsDict;
AdsPlugin::UnitTable AdsPlugin::_interstitialPluginsDict1;
platform::Ref<AdsPlugin> AdsPlugin::_instance;
platform::Event<> AdsPlugin::HideAllAds;
platform::Event<> AdsPlugin::ShowAllAds;
AdsPlugin::Observer* AdsPlugin::observer = nullptr;

namespace {
// These statics outlive a single world. An id left over from an earlier one would make
// RequestBanner believe that the unit already has a banner.
platform::StaticReset reset{[] {
  AdsPlugin::_bannerPluginsDict.clear();
  AdsPlugin::_interstitialPluginsDict.clear();
  AdsPlugin::_interstitialPluginsDict1.clear();
  AdsPlugin::_instance = nullptr;
  AdsPlugin::HideAllAds.Clear();
  AdsPlugin::ShowAllAds.Clear();
  AdsPlugin::observer = nullptr;
}};

// Brackets one public operation for AdsPlugin::observer.
class Observed {
 public:
  // The start is reported here and the end by the destructor, so an operation that returns early
  // still ends. Pairs can nest: hideAllAds raises its event inside its own pair, and the
  // placements' handlers open further pairs for the banners they hide.
  Observed(std::string_view operation, std::string_view unit = {}) {
    if (AdsPlugin::observer) AdsPlugin::observer->OperationBegan(operation, unit);
  }
  ~Observed() {
    if (AdsPlugin::observer) AdsPlugin::observer->OperationEnded();
  }
  // A copy would report the end a second time.
  Observed(const Observed&) = delete;
  Observed& operator=(const Observed&) = delete;
};

const char* const kStoragePermissions[] = {"android.permission.READ_EXTERNAL_STORAGE",
                                           "android.permission.WRITE_EXTERNAL_STORAGE"};

const char* BoolText(bool value) { return value ? "True" : "False"; }

// Searches by value, because network events carry an id while the tables are keyed by unit. An
// empty table gives false.
bool Holds(const AdsPlugin::UnitTable& table, AdId ad) {
  for (const auto& [unit, id] : table)
    if (id == ad) return true;
  return false;
}

std::string AmountText(double amount) {
  std::ostringstream out;
  out << amount;
  return out.str();
}
}  // namespace

// The scene is searched only while nothing is stored, and without a current world the result is
// null. An object found here may not have run its Awake yet; Awake allows for that.
AdsPlugin* AdsPlugin::Instance() {
  if (!_instance) {
    if (platform::World* world = platform::World::CurrentOrNull()) {
      if (AdsPlugin* found = world->FindObjectOfType<AdsPlugin>()) {
        _instance = found;
        world->DontDestroyOnLoad(found->gameObject());
      }
    }
  }
  return _instance.get();
}

void AdsPlugin::Awake() {
  // The comparison with `this` lets an object that Instance() has already stored carry on and
  // become the listener instead of destroying itself.
  if (_instance && _instance.get() != this) {
    world().Destroy(gameObject());
    // Leaving here keeps the network's listener on the stored instance rather than on an object
    // about to be destroyed.
    return;
  }
  _instance = this;
  world().DontDestroyOnLoad(gameObject());
  network().SetListener(this);
}

platform::IAdNetwork& AdsPlugin::network() const { return platform::AdNetworkService(world()); }

platform::AdRequest AdsPlugin::BuildRequest() {
  platform::AdRequest request;
  request.keywords.emplace_back("game");
  // "npa" asks for non-personalised ads, so its value is the opposite of the consent flag.
  request.extras.emplace("npa", MediationSettings::userConsent ? "0" : "1");
  return request;
}

// Read from the preferences at each call, so a stored change takes effect with the next operation.
// Any value other than 1 blocks, 2 as much as 0.
bool AdsPlugin::AdsAllowed() {
  return platform::World::Current().prefs().GetInt("RemoteConfigCheck", 0) == 1;
}

// --- start-up ---------------------------------------------------------------

void AdsPlugin::initiliazePlugin(bool consent) {
  Observed observed("initiliazePlugin");
  platform::IPermissions& permissions = platform::PermissionService(world());
  for (const char* permission : kStoragePermissions)
    if (!permissions.IsGranted(permission)) permissions.Request(permission);

  // SetUserConsent is called only when the choice differs from the stored one. The flag must be
  // settled before the first load, since BuildRequest reads it.
  if (MediationSettings::userConsent != consent)
    MediationSettings::SetUserConsent(consent);
  else
    MediationSettings::userConsent = consent;

  platform::IAdNetwork& net = network();
  // Set ahead of Initialize, so events raised from then on reach this object.
  net.SetListener(this);
  net.Initialize(MediationSettings::applicationId);
  // The one rewarded channel, which the rewarded request, query and show all use; until this line
  // the id is 0.
  rewardedAd = net.PrepareRewardedVideo();
  net.SetMediationConsent(consent);
  world().log().Info(std::string("initiliazePlugin with consent: ") + BoolText(consent));
}

// --- banners ----------------------------------------------------------------

void AdsPlugin::RequestBanner(const std::string& unit, platform::AdSize size, platform::AdPosition position) {
  // A blocked request records nothing, so the same request can still succeed once the gate opens.
  if (!AdsAllowed()) return;
  // The entry also stays after a failed load, since OnBannerFailedToLoad only logs; a repeated
  // request does not load the unit again.
  if (_bannerPluginsDict.find(unit) != _bannerPluginsDict.end()) return;
  platform::IAdNetwork& net = network();
  const AdId banner = net.CreateBanner(unit, size, position);
  // Recorded before the load starts, so a show or hide that follows at once finds the banner.
  _bannerPluginsDict.emplace(unit, banner);
  net.LoadBanner(banner, BuildRequest());
}

void AdsPlugin::ShowBanner(const std::string& unit) {
  if (!AdsAllowed()) return;
  // Uses find because operator[] would insert id 0 for an unknown unit, and RequestBanner would
  // then skip that unit.
  if (auto it = _bannerPluginsDict.find(unit); it != _bannerPluginsDict.end()) network().ShowBanner(it->second);
}

void AdsPlugin::HideBanner(const std::string& unit) {
  if (!AdsAllowed()) return;
  if (auto it = _bannerPluginsDict.find(unit); it != _bannerPluginsDict.end()) network().HideBanner(it->second);
}

// The unit is read from MediationSettings at each call, so request, show and hide meet at the same
// banner only while that id is unchanged.
void AdsPlugin::requestBannerAd() {
  Observed observed("requestBannerAd", MediationSettings::bannerAdUnitId);
  RequestBanner(MediationSettings::bannerAdUnitId, MediationSettings::smartBanner, MediationSettings::bannerPosition);
}
void AdsPlugin::showBannerAd() {
  Observed observed("showBannerAd", MediationSettings::bannerAdUnitId);
  ShowBanner(MediationSettings::bannerAdUnitId);
}
void AdsPlugin::hideBannerAd() {
  Observed observed("hideBannerAd", MediationSettings::bannerAdUnitId);
  HideBanner(MediationSettings::bannerAdUnitId);
}

// The unit is shared with the right extra banner, so whichever of the two is requested first
// decides size and position for both.
void AdsPlugin::requestBigBannerAd() {
  Observed observed("requestBigBannerAd", MediationSettings::bigBannerAdUnitId);
  RequestBanner(MediationSettings::bigBannerAdUnitId, MediationSettings::bigBannerSize,
                MediationSettings::BigbannerPosition);
}
void AdsPlugin::showBigBannerAd() {
  Observed observed("showBigBannerAd", MediationSettings::bigBannerAdUnitId);
  ShowBanner(MediationSettings::bigBannerAdUnitId);
}
void AdsPlugin::hideBigBannerAd() {
  Observed observed("hideBigBannerAd", MediationSettings::bigBannerAdUnitId);
  HideBanner(MediationSettings::bigBannerAdUnitId);
}

void AdsPlugin::requestExtraBigBannerAdLeft() {
  Observed observed("requestExtraBigBannerAdLeft", MediationSettings::ExtraBigbannerLeftAdUnitId);
  RequestBanner(MediationSettings::ExtraBigbannerLeftAdUnitId, MediationSettings::ExtraBigBannerSizeSmall,
                MediationSettings::ExtraBannerPositionLeft);
}
void AdsPlugin::showExtraBigBannerAdLeft() {
  Observed observed("showExtraBigBannerAdLeft", MediationSettings::ExtraBigbannerLeftAdUnitId);
  ShowBanner(MediationSettings::ExtraBigbannerLeftAdUnitId);
}
void AdsPlugin::hideExtraBigBannerAdLeft() {
  Observed observed("hideExtraBigBannerAdLeft", MediationSettings::ExtraBigbannerLeftAdUnitId);
  HideBanner(MediationSettings::ExtraBigbannerLeftAdUnitId);
}

void AdsPlugin::requestExtraBigBannerAdRight() {
  Observed observed("requestExtraBigBannerAdRight", MediationSettings::ExtraBigbannerRightAdUnitId);
  RequestBanner(MediationSettings::ExtraBigbannerRightAdUnitId, MediationSettings::ExtraBigBannerSize,
                MediationSettings::ExtraBannerPositionright);
}
void AdsPlugin::showExtraBigBannerAdRight() {
  Observed observed("showExtraBigBannerAdRight", MediationSettings::ExtraBigbannerRightAdUnitId);
  ShowBanner(MediationSettings::ExtraBigbannerRightAdUnitId);
}
void AdsPlugin::hideExtraBigBannerAdRight() {
  Observed observed("hideExtraBigBannerAdRight", MediationSettings::ExtraBigbannerRightAdUnitId);
  HideBanner(MediationSettings::ExtraBigbannerRightAdUnitId);
}

// Lends the left extra banner's size and position to a unit of the caller's choice; the matching
// show and hide are the overloads that take a unit.
void AdsPlugin::requestExtraBigBannerAdLeftWithID(const std::string& unit) {
  Observed observed("requestExtraBigBannerAdLeftWithID", unit);
  RequestBanner(unit, MediationSettings::ExtraBigBannerSizeSmall, MediationSettings::ExtraBannerPositionLeft);
}

// Takes the small size, unlike requestExtraBigBannerAdRight, which uses ExtraBigBannerSize.
void AdsPlugin::requestExtraBigBannerAdRightWithID(const std::string& unit) {
  Observed observed("requestExtraBigBannerAdRightWithID", unit);
  RequestBanner(unit, MediationSettings::ExtraBigBannerSizeSmall, MediationSettings::ExtraBannerPositionright);
}

void AdsPlugin::requestGameBanner(const std::string& unit) {
  Observed observed("requestGameBanner", unit);
  RequestBanner(unit, MediationSettings::BannerGamePlay, platform::AdPosition::BottomLeft);
}

// Reports the same operation name as the overload without a unit, so an observer has just the unit
// to go by.
void AdsPlugin::showBannerAd(const std::string& unit) {
  Observed observed("showBannerAd", unit);
  ShowBanner(unit);
}
void AdsPlugin::hideBannerAd(const std::string& unit) {
  Observed observed("hideBannerAd", unit);
  HideBanner(unit);
}

// Needs no instance. The gate is not tested here but in the banner calls that the placements'
// handlers make.
void AdsPlugin::hideAllAds() {
  Observed observed("hideAllAds");
  HideAllAds.Raise();
}
// The placements' handlers show without requesting, so a unit that has no banner yet does not get
// one from this.
void AdsPlugin::showAllAds() {
  Observed observed("showAllAds");
  ShowAllAds.Raise();
}

// --- interstitials ----------------------------------------------------------

bool AdsPlugin::Loaded(const UnitTable& table, std::string_view unit) const {
  // A unit without an entry counts as not loaded. The table's std::less<> allows the lookup by
  // string_view without building a string.
  auto it = table.find(unit);
  return it != table.end() && network().IsInterstitialLoaded(it->second);
}

void AdsPlugin::RequestInterstitial(UnitTable& table, const std::string& unit) {
  platform::IAdNetwork& net = network();
  if (auto it = table.find(unit); it != table.end()) {
    if (net.IsInterstitialLoaded(it->second)) {
      world().log().Info("requestInterstitialAd(): isLoaded True");
      return;
    }
    net.DestroyInterstitial(it->second);
    // Without the erase, emplace below would keep the old id and the new interstitial could not be
    // reached. Destroying comes first because the entry supplies the id.
    table.erase(it);
  }
  world().log().Info("requestInterstitialAd(): with AdUnit: " + unit);
  const AdId interstitial = net.CreateInterstitial(unit);
  // Stored before the load, so a failure event can be matched to its table by Holds.
  table.emplace(unit, interstitial);
  net.LoadInterstitial(interstitial, BuildRequest());
}

void AdsPlugin::requestInterstitialAd(const std::string& unit) {
  Observed observed("requestInterstitialAd", unit);
  if (!AdsAllowed()) return;
  RequestInterstitial(_interstitialPluginsDict, unit);
}

void AdsPlugin::ShowPlain(const std::string& unit) {
  auto it = _interstitialPluginsDict.find(unit);
  if (it == _interstitialPluginsDict.end()) return;
  // OnInterstitialClosed receives an id, not a unit, so the unit is noted before the ad opens.
  _tempid = unit;
  network().ShowInterstitial(it->second);
}

void AdsPlugin::showInterstitialAd(const std::string& unit) {
  Observed observed("showInterstitialAd", unit);
  if (!AdsAllowed()) return;
  if (Loaded(_interstitialPluginsDict, unit)) {
    ShowPlain(unit);
    return;
  }
  world().log().Info("Interstitial video ad is not ready yet");
  // Nothing is requested here: the wait ends only when a request for this unit has produced a
  // loaded ad.
  StartCoroutine(WaitForPlain(unit));
}

// The unit is taken by value because the sequence outlives the call that started it; a reference
// could dangle after the first wait. The caller has just checked, so waiting comes before looking:
// an ad that loads 0.25 s after the call is shown at the third look, at about 0.3 s.
platform::Sequence AdsPlugin::WaitForPlain(std::string unit) {
  do {
    co_await retryWait_;
  } while (!Loaded(_interstitialPluginsDict, unit));
  ShowPlain(unit);
}

void AdsPlugin::requestInterstitialPreLoadAd(const std::string& unit) {
  Observed observed("requestInterstitialPreLoadAd", unit);
  // Tested before `check`, so a blocked request does not set the flag and use up the turn.
  if (!AdsAllowed()) return;
  // One flag covers all units: after a request for one unit, a request for another does nothing
  // until a show clears it.
  if (check) return;
  check = true;
  RequestInterstitial(_interstitialPluginsDict1, unit);
}

void AdsPlugin::showInterstitialPreLoadAd(const std::string& unit) {
  Observed observed("showInterstitialPreLoadAd", unit);
  if (!AdsAllowed()) return;
  if (!check) return;
  // Cleared before the ad is up, so the next preload may be requested while this one is still
  // being waited for or shown.
  check = false;
  if (Loaded(_interstitialPluginsDict1, unit)) {
    StartCoroutine(OverlayShow(unit));
    return;
  }
  world().log().Info("Interstitial video ad is not ready yet");
  StartCoroutine(WaitForPreLoad(unit));
}

platform::Sequence AdsPlugin::WaitForPreLoad(std::string unit) {
  do {
    co_await retryWait_;
  } while (!Loaded(_interstitialPluginsDict1, unit));
  // The overlay runs as a sequence of its own, and the unit can be moved because it is not used
  // again here.
  StartCoroutine(OverlayShow(std::move(unit)));
}

// Raises the overlay before the ad opens. With no Loader the logged name is empty and SetOverlay
// does nothing, but the ad is still shown.
platform::Sequence AdsPlugin::OverlayShow(std::string unit) {
  world().log().Info("   Name iss " + (Loader ? Loader->name : std::string()));
  SetOverlay(true);
  _tempidPreLoad = unit;
  if (auto it = _interstitialPluginsDict1.find(unit); it != _interstitialPluginsDict1.end())
    network().ShowInterstitial(it->second);
  // Real time, so the overlay comes down after a second even if the time scale is 0.
  co_await overlayWait_;
  SetOverlay(false);
}

void AdsPlugin::SetOverlay(bool on) {
  if (!Loader) return;
  if (auto* renderer = Loader->GetComponent<platform::Renderer>())
    renderer->SetEnabled(on);
  else if (auto* image = Loader->GetComponent<platform::Image>())
    image->SetEnabled(on);
  const auto& children = Loader->transform().children();
  // Only the first child is switched; the test is needed because front() on an empty list is
  // undefined.
  if (!children.empty()) children.front()->gameObject().SetActive(on);
}

// --- rewarded videos --------------------------------------------------------

void AdsPlugin::requestRewardedVideo(const std::string& unit) {
  Observed observed("requestRewardedVideo", unit);
  platform::IAdNetwork& net = network();
  // The channel is shared, so a loaded video is kept even when `unit` differs from the one it was
  // loaded for.
  if (net.IsRewardedVideoLoaded(rewardedAd)) return;
  net.LoadRewardedVideo(rewardedAd, BuildRequest(), unit);
}

bool AdsPlugin::rewardedAvailable() {
  Observed observed("rewardedAvailable");
  return network().IsRewardedVideoLoaded(rewardedAd);
}

void AdsPlugin::showRewardedVideo() {
  Observed observed("showRewardedVideo");
  platform::IAdNetwork& net = network();
  // Unlike the interstitials there is no waiting: a call that comes too early only logs, and the
  // caller has to ask again.
  if (!net.IsRewardedVideoLoaded(rewardedAd)) {
    world().log().Info("Reward based video ad is not ready yet");
    return;
  }
  net.ShowRewardedVideo(rewardedAd);
}

// --- network events ---------------------------------------------------------

void AdsPlugin::OnBannerFailedToLoad(AdId, std::string_view message) {
  world().log().Info("HandleAdFailedToLoad event received with message: " + std::string(message));
}

void AdsPlugin::OnInterstitialFailedToLoad(AdId interstitial, std::string_view message) {
  world().log().Info("HandleInterstitialFailedToLoad event received with message: " + std::string(message));
  // A plain interstitial that fails is only logged. The new preload request passes the usual gate
  // and `check` test, so it loads only after a show has cleared the flag.
  if (Holds(_interstitialPluginsDict1, interstitial))
    requestInterstitialPreLoadAd(MediationSettings::interOnSelectionAdUnitId);
}

void AdsPlugin::OnInterstitialClosed(AdId interstitial) {
  world().log().Info("HandleInterstitialClosed event received");
  // Preloaded ads are not in this table, so closing one requests nothing.
  if (Holds(_interstitialPluginsDict, interstitial)) requestInterstitialAd(_tempid);
}

void AdsPlugin::OnRewardedVideoFailedToLoad(AdId, std::string_view message) {
  world().log().Info("HandleRewardBasedVideoFailedToLoad event received with message: " + std::string(message));
}

void AdsPlugin::OnRewardedVideoRewarded(AdId, const platform::AdReward& reward) {
  world().log().Info("HandleRewardBasedVideoRewarded event received for " + AmountText(reward.amount) + " " +
                     reward.type);
  // Amount and type go to the log only; handlers receive no arguments and must know themselves
  // what to grant.
  onCompleteRewardedVideo.Raise();
}

// Loads nothing: the next video needs another requestRewardedVideo.
void AdsPlugin::OnRewardedVideoClosed(AdId) { world().log().Info("HandleRewardBasedVideoClosed event received"); }
