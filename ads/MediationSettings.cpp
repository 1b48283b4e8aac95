/*
 * Holds the advertising configuration as static fields that callers read directly. SetIds copies
 * the lettered units of an AdSettings into fields named by placement, and Reset builds on it to
 * bring back the start-up state. The consent flag lives beside them and is changed through
 * SetUserConsent, which also logs the change.
 */
#include "ads/MediationSettings.h"

#include "ads/AdSettings.h"
#include "platform/core/Log.h"
#include "platform/core/StaticReset.h"

using platform::AdPosition;
using platform::AdSize;

std::string MediationSettings::applicationId;
// The positions, sizes and consent value from here on are written a second time in Reset; change
// both places together, or a reset will bring back the old value.
AdPosition MediationSettings::bannerPosition = AdPosition::Top;
AdSize MediationSettings::bannerSize{300, 40};
AdPosition MediationSettings::BigbannerPosition = AdPosition::Top;
AdSize MediationSettings::bigBannerSize{80, 50};
AdSize MediationSettings::smartBanner = AdSize::SmartBanner;
std::string MediationSettings::bannerAdUnitId;
std::string MediationSettings::bigBannerAdUnitId;
std::string MediationSettings::rectangleAdUnitId;
std::string MediationSettings::interOnModeSelection;
std::string MediationSettings::interOnSelectionAdUnitId;
std::string MediationSettings::interOnGpEndAdUnitId;
std::string MediationSettings::interOnPauseAdUnitId;
std::string MediationSettings::rewardedAdUnitId;
std::string MediationSettings::ExtraBigbannerLeftAdUnitId;
std::string MediationSettings::ExtraBigbannerRightAdUnitId;
AdPosition MediationSettings::ExtraBannerPositionLeft = AdPosition::BottomLeft;
AdPosition MediationSettings::ExtraBannerPositionright = AdPosition::BottomRight;
AdSize MediationSettings::ExtraBigBannerSize{250, 250};
AdSize MediationSettings::ExtraBigBannerSizeSmall{300, 40};
AdSize MediationSettings::BannerGamePlay{300, 40};
bool MediationSettings::userConsent = false;

namespace {
// Placed after the fields because objects in one source file are initialised in order: they are
// all constructed before this one registers the reset.
platform::StaticReset reset{[] { MediationSettings::Reset(); }};
}  // namespace

// Touches the ids alone, so applying new settings during a run leaves sizes, positions and consent
// as they were.
void MediationSettings::SetIds(const AdSettings& s) {
  applicationId = s.applicationId;
  bannerAdUnitId = s.adUnitA;
  bigBannerAdUnitId = s.adUnitB;
  // No unit of AdSettings feeds this id, so it is emptied rather than left with an old value.
  rectangleAdUnitId.clear();
  interOnModeSelection = s.adUnitC;
  interOnSelectionAdUnitId = s.adUnitD;
  interOnGpEndAdUnitId = s.adUnitE;
  // Deliberately the same source as the line above: a new unit E changes the end-of-game and the
  // pause interstitial together.
  interOnPauseAdUnitId = s.adUnitE;
  rewardedAdUnitId = s.adUnitF;
  ExtraBigbannerLeftAdUnitId = s.adUnitG;
  ExtraBigbannerRightAdUnitId = s.adUnitB;
}

void MediationSettings::Reset() {
  // A default-constructed AdSettings supplies the ids, so ids applied earlier from other settings
  // are dropped here.
  SetIds(AdSettings{});
  bannerPosition = AdPosition::Top;
  bannerSize = AdSize{300, 40};
  BigbannerPosition = AdPosition::Top;
  bigBannerSize = AdSize{80, 50};
  smartBanner = AdSize::SmartBanner;
  ExtraBannerPositionLeft = AdPosition::BottomLeft;
  ExtraBannerPositionright = AdPosition::BottomRight;
  ExtraBigBannerSize = AdSize{250, 250};
  ExtraBigBannerSizeSmall = AdSize{300, 40};
  BannerGamePlay = AdSize{300, 40};
  userConsent = false;
}

std::string MediationSettings::ConsentLine(bool consent) {
  // The leading std::string makes the + operators join text; two plain literals could not be
  // added.
  return std::string("***** Setting User Consent For Brevaxo: ") + (consent ? "True" : "False") + " *****";
}

void MediationSettings::SetUserConsent(bool consent) {
  userConsent = consent;
  platform::Debug::Log(ConsentLine(consent));
}
