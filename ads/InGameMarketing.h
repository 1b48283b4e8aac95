#pragma once
// The cross-promotion pop-up's buttons:
// - link1, link2, link3 open the store pages of AdSettings' crossPromotionAddresses;
// - ad: the preloaded interstitial pair for MediationSettings::interOnModeSelection;
// - ad1: the same for MediationSettings::interOnSelectionAdUnitId;
// - ResetTimeScale: time scale 1 (closing the pop-up that InGamePopUp froze the game for).

#include "platform/core/Component.h"
#include "platform/core/Handlers.h"

class InGameMarketing : public platform::Behaviour<InGameMarketing> {
 public:
  void link1();
  void link2();
  void link3();
  void ad();
  void ad1();
  void ResetTimeScale();

  const platform::HandlerTable* Handlers() const override;
};
