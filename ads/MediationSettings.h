#pragma once
// The ad settings: ad units, banner sizes and positions, and the player's consent
// flag. A static class; every new world starts from the values below, with the ids
// taken from the default AdSettings. Only `userConsent` changes during a run.
//
// Two pairs always hold the same unit: interOnPauseAdUnitId = interOnGpEndAdUnitId
// (unit E) and ExtraBigbannerRightAdUnitId = bigBannerAdUnitId (unit B), so the big
// banner and the right extra banner are one banner.

#include <string>

#include "platform/services/AdNetwork.h"

struct AdSettings;

class MediationSettings {
 public:
  MediationSettings() = delete;

  static std::string applicationId;
  static platform::AdPosition bannerPosition;          // top centre
  static platform::AdSize bannerSize;                  // 300 x 40 (read by no operation)
  static platform::AdPosition BigbannerPosition;       // top centre
  static platform::AdSize bigBannerSize;               // 80 x 50
  static platform::AdSize smartBanner;                 // full-width adaptive
  static std::string bannerAdUnitId;                   // A
  static std::string bigBannerAdUnitId;                // B
  static std::string rectangleAdUnitId;                // empty (read by no operation)
  static std::string interOnModeSelection;             // C
  static std::string interOnSelectionAdUnitId;         // D
  static std::string interOnGpEndAdUnitId;             // E
  static std::string interOnPauseAdUnitId;             // E
  static std::string rewardedAdUnitId;                 // F
  static std::string ExtraBigbannerLeftAdUnitId;       // G
  static std::string ExtraBigbannerRightAdUnitId;      // B
  static platform::AdPosition ExtraBannerPositionLeft;   // bottom left
  static platform::AdPosition ExtraBannerPositionright;  // bottom right
  static platform::AdSize ExtraBigBannerSize;          // 250 x 250
  static platform::AdSize ExtraBigBannerSizeSmall;     // 300 x 40
  static platform::AdSize BannerGamePlay;              // 300 x 40
  // Consent to personalised ads; read whenever an ad request is built.
  static bool userConsent;

  // Sets `userConsent` and writes the consent line
  // "***** Setting User Consent For Brevaxo: True *****" (or "False").
  static void SetUserConsent(bool consent);
  static std::string ConsentLine(bool consent);

  // Fills the id fields from `settings` (AdSettings::Apply calls this).
  static void SetIds(const AdSettings& settings);
  // Restores every field to its start-up value.
  static void Reset();
};
