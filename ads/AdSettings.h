#pragma once
// The identifiers and addresses the advertising code uses, kept in one place.
//
// The defaults are placeholders of the ad network's shape ("ca-app-pub-", a
// 16-digit publisher number, then "~" and 10 digits for the application, "/" and
// 10 digits for an ad unit); a release build or a settings file replaces them with
// Apply before the first scene is built. Units A to G are the seven ad units of the
// game; which setting fields share a unit is fixed by MediationSettings.

#include <array>
#include <string>

struct AdSettings {
  std::string applicationId = "ca-app-pub-0000000000000000~0000000000";
  std::string adUnitA = "ca-app-pub-0000000000000000/0000000001";  // standard banner
  std::string adUnitB = "ca-app-pub-0000000000000000/0000000002";  // big banner = right extra banner
  std::string adUnitC = "ca-app-pub-0000000000000000/0000000003";  // interstitial on mode selection
  std::string adUnitD = "ca-app-pub-0000000000000000/0000000004";  // interstitial on selection
  std::string adUnitE = "ca-app-pub-0000000000000000/0000000005";  // interstitial on level end and pause
  std::string adUnitF = "ca-app-pub-0000000000000000/0000000006";  // rewarded video
  std::string adUnitG = "ca-app-pub-0000000000000000/0000000007";  // left extra banner

  // Store pages of the developer's other titles, opened by the cross-promotion pop-up.
  std::array<std::string, 3> crossPromotionAddresses{
      "https://play.google.com/store/apps/details?id=com.example.promo.one",
      "https://play.google.com/store/apps/details?id=com.example.promo.two",
      "https://play.google.com/store/apps/details?id=com.example.promo.three",
  };

  // The settings in use (the defaults in every new world).
  static const AdSettings& Active();
  // Makes `settings` the active ones and fills MediationSettings' ids from them.
  static void Apply(const AdSettings& settings);
};
