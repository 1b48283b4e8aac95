/*
 * Passes events on to named handlers of other components. They arrive from the ads plugin or from
 * button clicks, which find their method through the Handlers tables, and the two components with
 * binding lists send them on through CallAll.
 */
#include "game/SceneGlue.h"

#include "ads/AdsPlugin.h"
#include "analytics/GameAnalytics.h"
#include "game/SceneParts.h"
#include "progress/PlayerData.h"

namespace robo::game {

// Calls run in list order, and each target is looked up just before its call. A handler must not
// change the list being walked, as that would invalidate the loop.
void CallAll(const std::vector<platform::ButtonBinding>& bindings) {
  for (const platform::ButtonBinding& b : bindings)
    if (platform::Component* target = b.target.get()) target->CallHandler(b.handler, b.arg);
}

void RewardedVideoCalls::OnEnable() {
  if (AdsPlugin* ads = AdsPlugin::Instance()) ads->onCompleteRewardedVideo.Add<&RewardedVideoCalls::VideoCompleted>(*this);
}

void RewardedVideoCalls::OnDisable() {
  if (AdsPlugin* ads = AdsPlugin::Instance())
    ads->onCompleteRewardedVideo.Remove<&RewardedVideoCalls::VideoCompleted>(*this);
}

const platform::HandlerTable* RewardedVideoCalls::Handlers() const {
  static const platform::HandlerTable table{{PLATFORM_HANDLER(RewardedVideoCalls, VideoCompleted)}};
  return &table;
}

void PurchaseWatch::BeforePurchase() {
  coinsBefore_ = PlayerData::Coins();
  armed_ = true;
}

// Works once per BeforePurchase: the flag is cleared before the handlers run, so a second call
// does nothing. Going from 500 coins to 300 reports; staying at 500 or rising does not.
void PurchaseWatch::AfterPurchase() {
  if (!armed_) return;
  armed_ = false;
  if (PlayerData::Coins() < coinsBefore_) CallAll(onBought);
}

const platform::HandlerTable* PurchaseWatch::Handlers() const {
  static const platform::HandlerTable table{
      {PLATFORM_HANDLER(PurchaseWatch, BeforePurchase), PLATFORM_HANDLER(PurchaseWatch, AfterPurchase)}};
  return &table;
}

void SetActiveCalls::Show() {
  if (target) target->SetActive(true);
}

void SetActiveCalls::Hide() {
  if (target) target->SetActive(false);
}

void SetActiveCalls::Toggle() {
  if (target) target->SetActive(!target->activeSelf());
}

const platform::HandlerTable* SetActiveCalls::Handlers() const {
  static const platform::HandlerTable table{{PLATFORM_HANDLER(SetActiveCalls, Show),
                                             PLATFORM_HANDLER(SetActiveCalls, Hide),
                                             PLATFORM_HANDLER(SetActiveCalls, Toggle)}};
  return &table;
}

// The returned reference lets scene builders bind further reports to the same component.
GameAnalytics& AddAnalytics(platform::World& world) {
  platform::GameObject& object = parts::Object(world, "Analytics", nullptr);
  auto& analytics = object.AddComponent<GameAnalytics>();
  object.AddComponent<RewardedVideoCalls>([&](RewardedVideoCalls& r) {
    r.onCompleted.push_back({&analytics, "RewardedVideoWatched", {}});
  });
  return analytics;
}

}  // namespace robo::game
