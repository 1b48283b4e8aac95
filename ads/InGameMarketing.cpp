/*
 * Button handlers for a cross-promotion pop-up: each does one immediate action and keeps no state
 * of its own. The links and ad units are looked up at the moment of the tap, so changed settings
 * take effect on the next tap. The three link methods need crossPromotionAddresses to hold at
 * least three entries.
 */
#include "ads/InGameMarketing.h"

#include <string>

#include "ads/AdSettings.h"
#include "ads/AdsPlugin.h"
#include "ads/InterstitialPlacements.h"
#include "ads/MediationSettings.h"
#include "platform/services/Application.h"
#include "platform/core/World.h"

void InGameMarketing::link1() { platform::Application::OpenURL(AdSettings::Active().crossPromotionAddresses[0]); }
void InGameMarketing::link2() { platform::Application::OpenURL(AdSettings::Active().crossPromotionAddresses[1]); }
void InGameMarketing::link3() { platform::Application::OpenURL(AdSettings::Active().crossPromotionAddresses[2]); }

void InGameMarketing::ad() { RequestAndShowPreLoadedInterstitial(MediationSettings::interOnModeSelection); }

void InGameMarketing::ad1() { RequestAndShowPreLoadedInterstitial(MediationSettings::interOnSelectionAdUnitId); }

// Sets exactly 1 and restores nothing: a game that ran at 0.5 before the pop-up continues at 1.
void InGameMarketing::ResetTimeScale() { world().time().timeScale = 1.0f; }

const platform::HandlerTable* InGameMarketing::Handlers() const {
  // Built on the first call and shared by every instance, so the returned pointer stays valid; a
  // new button method needs its own entry here.
  static const platform::HandlerTable table{{
      PLATFORM_HANDLER(InGameMarketing, link1),
      PLATFORM_HANDLER(InGameMarketing, link2),
      PLATFORM_HANDLER(InGameMarketing, link3),
      PLATFORM_HANDLER(InGameMarketing, ad),
      PLATFORM_HANDLER(InGameMarketing, ad1),
      PLATFORM_HANDLER(InGameMarketing, ResetTimeScale),
  }};
  return &table;
}
