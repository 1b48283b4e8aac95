/*
 * Turns the enabling and disabling of scene objects into banner calls on the advertising service.
 * The helpers take a `show` flag: true requests and then shows, false only hides. Placements with
 * a single flag pass it in OnEnable and its negation in OnDisable. Registering placements also
 * keep a pair of handlers in AdsPlugin's broadcasts while enabled, so hideAllAds and showAllAds
 * reach them.
 */
#include "ads/BannerPlacements.h"

#include "ads/AdsPlugin.h"

namespace {

// Does nothing when there is no AdsPlugin, so a placement also works in a scene without one. `f`
// has finished by the time this returns, which lets callers capture by reference.
template <class F>
void WithAds(F&& f) {
  if (AdsPlugin* ads = AdsPlugin::Instance()) f(*ads);
}

// T must have HideAd and ShowAd. Each call needs a matching Unregister on the same object, or the
// broadcasts would go on reaching a disabled placement.
template <class T>
void Register(T& placement) {
  AdsPlugin::HideAllAds.Add<&T::HideAd>(placement);
  AdsPlugin::ShowAllAds.Add<&T::ShowAd>(placement);
}

template <class T>
void Unregister(T& placement) {
  AdsPlugin::HideAllAds.Remove<&T::HideAd>(placement);
  AdsPlugin::ShowAllAds.Remove<&T::ShowAd>(placement);
}

void StandardBanner(bool show) {
  WithAds([show](AdsPlugin& ads) {
    if (show) {
      // The request must come first, because showing a unit that has no banner does nothing.
      // Repeating it on later shows is harmless, since the service ignores a request for a unit it
      // already has.
      ads.requestBannerAd();
      ads.showBannerAd();
    } else {
      ads.hideBannerAd();
    }
  });
}

void BigBanner(bool show) {
  WithAds([show](AdsPlugin& ads) {
    if (show) {
      ads.requestBigBannerAd();
      ads.showBigBannerAd();
    } else {
      ads.hideBigBannerAd();
    }
  });
}

void LeftExtraBanner(bool show) {
  WithAds([show](AdsPlugin& ads) {
    if (show) {
      ads.requestExtraBigBannerAdLeft();
      ads.showExtraBigBannerAdLeft();
    } else {
      ads.hideExtraBigBannerAdLeft();
    }
  });
}

// Acts on the same banner as BigBanner, so hiding through either helper hides it for both.
void RightExtraBanner(bool show) {
  WithAds([show](AdsPlugin& ads) {
    if (show) {
      ads.requestExtraBigBannerAdRight();
      ads.showExtraBigBannerAdRight();
    } else {
      ads.hideExtraBigBannerAdRight();
    }
  });
}

// A banner of a given unit: `request` is the service's request operation for it.
void UnitBanner(bool show, const std::string& unit, void (AdsPlugin::*request)(const std::string&)) {
  // `request` decides only size and position, and only if the unit has no banner yet; show and
  // hide go by the unit alone. When `show` is false, `request` is not used.
  WithAds([&](AdsPlugin& ads) {
    if (show) {
      (ads.*request)(unit);
      ads.showBannerAd(unit);
    } else {
      ads.hideBannerAd(unit);
    }
  });
}

// Does not request, so a broadcast cannot create a banner for a unit that has none.
void ShowUnit(const std::string& unit) {
  WithAds([&](AdsPlugin& ads) { ads.showBannerAd(unit); });
}

void HideUnit(const std::string& unit) {
  WithAds([&](AdsPlugin& ads) { ads.hideBannerAd(unit); });
}

}  // namespace

// Defines Handlers() for a placement. The table is built on the first call and shared by the
// instances of the class, so the returned pointer stays valid.
#define ROBO_PLACEMENT_HANDLERS(Type)                                                                        \
  const platform::HandlerTable* Type::Handlers() const {                                                     \
    static const platform::HandlerTable table{{PLATFORM_HANDLER(Type, ShowAd), PLATFORM_HANDLER(Type, HideAd)}}; \
    return &table;                                                                                           \
  }

// --- standard banner --------------------------------------------------------

void Banner1EnableAndDisableScript::OnEnable() { StandardBanner(ShowBanner); }
void Banner1EnableAndDisableScript::OnDisable() { StandardBanner(!ShowBanner); }
ROBO_PLACEMENT_HANDLERS(Banner1EnableAndDisableScript)

// --- big banner -------------------------------------------------------------

void Banner2EnableAndDisableScript::OnEnable() {
  Register(*this);
  BigBanner(ShowBigBanner);
}
void Banner2EnableAndDisableScript::OnDisable() {
  // With ShowBigBanner false this is the showing side, and it may even be the unit's first
  // request, made as the object is disabled.
  BigBanner(!ShowBigBanner);
  Unregister(*this);
}
void Banner2EnableAndDisableScript::ShowAd() { WithAds([](AdsPlugin& ads) { ads.showBigBannerAd(); }); }
void Banner2EnableAndDisableScript::HideAd() { WithAds([](AdsPlugin& ads) { ads.hideBigBannerAd(); }); }
ROBO_PLACEMENT_HANDLERS(Banner2EnableAndDisableScript)

// --- extra banners ----------------------------------------------------------

void ExtraBigBannerLeftEnableAndDisableScript::OnEnable() {
  Register(*this);
  LeftExtraBanner(ShowExtraBigBanner);
}
void ExtraBigBannerLeftEnableAndDisableScript::OnDisable() {
  LeftExtraBanner(!ShowExtraBigBanner);
  Unregister(*this);
}
void ExtraBigBannerLeftEnableAndDisableScript::ShowAd() {
  WithAds([](AdsPlugin& ads) { ads.showExtraBigBannerAdLeft(); });
}
void ExtraBigBannerLeftEnableAndDisableScript::HideAd() {
  WithAds([](AdsPlugin& ads) { ads.hideExtraBigBannerAdLeft(); });
}
ROBO_PLACEMENT_HANDLERS(ExtraBigBannerLeftEnableAndDisableScript)

void ExtraBigBannerRightEnableAndDisableScript::OnEnable() {
  Register(*this);
  RightExtraBanner(ShowExtraBigBanner);
}
void ExtraBigBannerRightEnableAndDisableScript::OnDisable() {
  RightExtraBanner(!ShowExtraBigBanner);
  Unregister(*this);
}
void ExtraBigBannerRightEnableAndDisableScript::ShowAd() {
  WithAds([](AdsPlugin& ads) { ads.showExtraBigBannerAdRight(); });
}
void ExtraBigBannerRightEnableAndDisableScript::HideAd() {
  WithAds([](AdsPlugin& ads) { ads.hideExtraBigBannerAdRight(); });
}
ROBO_PLACEMENT_HANDLERS(ExtraBigBannerRightEnableAndDisableScript)

// --- banners of a given unit ------------------------------------------------

void extraBigBannerWithIDLeftEnableDisable::OnEnable() {
  Register(*this);
  UnitBanner(ShowExtraBigBanner, ID, &AdsPlugin::requestExtraBigBannerAdRightWithID);
}
void extraBigBannerWithIDLeftEnableDisable::OnDisable() {
  // The request operation counts only when the flag is false, as disabling then shows. It must
  // match the one in OnEnable to give the same position.
  UnitBanner(!ShowExtraBigBanner, ID, &AdsPlugin::requestExtraBigBannerAdRightWithID);
  Unregister(*this);
}
void extraBigBannerWithIDLeftEnableDisable::ShowAd() { ShowUnit(ID); }
void extraBigBannerWithIDLeftEnableDisable::HideAd() { HideUnit(ID); }
ROBO_PLACEMENT_HANDLERS(extraBigBannerWithIDLeftEnableDisable)

void extraBigBannerWithIDRightEnableDisable::OnEnable() {
  Register(*this);
  UnitBanner(ShowExtraBigBanner, ID, &AdsPlugin::requestExtraBigBannerAdLeftWithID);
}
void extraBigBannerWithIDRightEnableDisable::OnDisable() {
  UnitBanner(!ShowExtraBigBanner, ID, &AdsPlugin::requestExtraBigBannerAdLeftWithID);
  Unregister(*this);
}
void extraBigBannerWithIDRightEnableDisable::ShowAd() { ShowUnit(ID); }
void extraBigBannerWithIDRightEnableDisable::HideAd() { HideUnit(ID); }
ROBO_PLACEMENT_HANDLERS(extraBigBannerWithIDRightEnableDisable)

// --- non-registering --------------------------------------------------------

void BigBannerRight::OnEnable() { RightExtraBanner(true); }
// Without handlers of its own, this banner is hidden by hideAllAds only through an enabled
// placement that shares it, such as the big banner's.
void BigBannerRight::OnDisable() { RightExtraBanner(false); }

void BannerGamePlayEnable::OnEnable() { UnitBanner(EnableCheck, ID, &AdsPlugin::requestGameBanner); }
// Two independent flags instead of a negation: with both true the banner stays up when the object
// is disabled, and with both false it is hidden each time.
void BannerGamePlayEnable::OnDisable() { UnitBanner(DisableCheck, ID, &AdsPlugin::requestGameBanner); }
