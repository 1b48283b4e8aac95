#pragma once
// Scene glue: components that let a scene call named handlers (Handlers.h) at
// moments the game logic does not announce itself, so analytics and similar
// listeners are wired as scene data.
//
// EnableCalls: calls `onEnable` in order every time the component becomes enabled
// (its object shown), and `onDisable` when it is disabled.
// RewardedVideoCalls: calls `onCompleted` each time the advertising service
// reports a rewarded video earned, while the component is enabled (subscribed to
// AdsPlugin::onCompleteRewardedVideo when enabled, unsubscribed when disabled).
// PurchaseWatch: bound around a purchase button's own handler (BeforePurchase
// first, AfterPurchase last in the button's list): AfterPurchase calls `onBought`
// when the stored coins went down since BeforePurchase, i.e. when a purchase went
// through; a refused purchase calls nothing.
// SetActiveCalls: Show / Hide / Toggle activate or deactivate `target` (a panel's
// close button, a pop-up's close button).
//
// AddAnalytics: the scene's "Analytics" root object with its GameAnalytics, and
// a RewardedVideoCalls that reports each earned rewarded video to it
// ("RewardedVideoWatched"). Every scene with ads builds it the same way.
//
// A binding whose target is gone is skipped; an unknown handler name is reported
// by the target (a warning), like a button's.

#include <cstdint>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Handlers.h"
#include "platform/core/Object.h"
#include "platform/core/World.h"
#include "platform/presentation/UI.h"

class GameAnalytics;

namespace robo::game {

void CallAll(const std::vector<platform::ButtonBinding>& bindings);

class EnableCalls : public platform::Behaviour<EnableCalls> {
 public:
  std::vector<platform::ButtonBinding> onEnable;
  std::vector<platform::ButtonBinding> onDisable;

 protected:
  void OnEnable() override { CallAll(onEnable); }
  void OnDisable() override { CallAll(onDisable); }
};

class RewardedVideoCalls : public platform::Behaviour<RewardedVideoCalls> {
 public:
  std::vector<platform::ButtonBinding> onCompleted;

  void VideoCompleted() { CallAll(onCompleted); }

  const platform::HandlerTable* Handlers() const override;

 protected:
  void OnEnable() override;
  void OnDisable() override;
};

class PurchaseWatch : public platform::Behaviour<PurchaseWatch> {
 public:
  std::vector<platform::ButtonBinding> onBought;

  void BeforePurchase();
  void AfterPurchase();

  const platform::HandlerTable* Handlers() const override;

 private:
  std::int32_t coinsBefore_ = 0;
  bool armed_ = false;
};

class SetActiveCalls : public platform::Behaviour<SetActiveCalls> {
 public:
  platform::Ref<platform::GameObject> target;

  void Show();
  void Hide();
  void Toggle();

  const platform::HandlerTable* Handlers() const override;
};

GameAnalytics& AddAnalytics(platform::World& world);

}  // namespace robo::game
