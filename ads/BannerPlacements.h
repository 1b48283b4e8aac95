#pragma once
// Banner placements: components that show and hide a banner of the advertising
// service as their object is enabled and disabled. "Request and show" is the
// service's request for that banner immediately followed by its show.
//
// Each flag works both ways: true shows the banner while the object is enabled
// and hides it when disabled; false hides it when enabled and shows it when
// disabled.
//
// The registering placements add their HideAd / ShowAd to AdsPlugin::HideAllAds /
// ShowAllAds when enabled, before their banner call, and remove that pair when
// disabled, after their banner call; one pair per enabling. HideAd and ShowAd hide
// and show the placement's banner whatever its flag says.

#include <string>

#include "platform/core/Component.h"
#include "platform/core/Handlers.h"

// The standard banner. Does not register; its ShowAd and HideAd do nothing.
class Banner1EnableAndDisableScript : public platform::Behaviour<Banner1EnableAndDisableScript> {
 public:
  bool ShowBanner = false;

  void ShowAd() {}
  void HideAd() {}
  const platform::HandlerTable* Handlers() const override;

 protected:
  void OnEnable() override;
  void OnDisable() override;
};

// The big banner (the same banner as the right extra banner). Registers.
class Banner2EnableAndDisableScript : public platform::Behaviour<Banner2EnableAndDisableScript> {
 public:
  bool ShowBigBanner = false;

  void ShowAd();
  void HideAd();
  const platform::HandlerTable* Handlers() const override;

 protected:
  void OnEnable() override;
  void OnDisable() override;
};

// The left extra banner. Registers.
class ExtraBigBannerLeftEnableAndDisableScript
    : public platform::Behaviour<ExtraBigBannerLeftEnableAndDisableScript> {
 public:
  bool ShowExtraBigBanner = false;

  void ShowAd();
  void HideAd();
  const platform::HandlerTable* Handlers() const override;

 protected:
  void OnEnable() override;
  void OnDisable() override;
};

// The right extra banner (the same banner as the big banner). Registers.
class ExtraBigBannerRightEnableAndDisableScript
    : public platform::Behaviour<ExtraBigBannerRightEnableAndDisableScript> {
 public:
  bool ShowExtraBigBanner = false;

  void ShowAd();
  void HideAd();
  const platform::HandlerTable* Handlers() const override;

 protected:
  void OnEnable() override;
  void OnDisable() override;
};

// A banner of the unit `ID`, requested at the bottom-RIGHT position (whatever the
// class name says). Registers.
class extraBigBannerWithIDLeftEnableDisable : public platform::Behaviour<extraBigBannerWithIDLeftEnableDisable> {
 public:
  bool ShowExtraBigBanner = false;
  std::string ID;

  void ShowAd();
  void HideAd();
  const platform::HandlerTable* Handlers() const override;

 protected:
  void OnEnable() override;
  void OnDisable() override;
};

// A banner of the unit `ID`, requested at the bottom-LEFT position (whatever the
// class name says). Registers.
class extraBigBannerWithIDRightEnableDisable : public platform::Behaviour<extraBigBannerWithIDRightEnableDisable> {
 public:
  bool ShowExtraBigBanner = false;
  std::string ID;

  void ShowAd();
  void HideAd();
  const platform::HandlerTable* Handlers() const override;

 protected:
  void OnEnable() override;
  void OnDisable() override;
};

// The right extra banner: request and show when enabled, hide when disabled.
class BigBannerRight : public platform::Behaviour<BigBannerRight> {
 protected:
  void OnEnable() override;
  void OnDisable() override;
};

// A gameplay banner of the unit `ID`. Enabling shows it (request and show) when
// `EnableCheck` is true, else hides it; disabling shows it when `DisableCheck` is
// true, else hides it. Does not register.
class BannerGamePlayEnable : public platform::Behaviour<BannerGamePlayEnable> {
 public:
  std::string ID;
  bool EnableCheck = false;
  bool DisableCheck = false;

 protected:
  void OnEnable() override;
  void OnDisable() override;
};
