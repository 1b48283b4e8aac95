#pragma once
// The rewarded-video button.
//
// Enabled: subscribes its completion handler to AdsPlugin::onCompleteRewardedVideo
// (the handler does nothing: the screens pay the coins), then the request step:
// requestRewardedVideo(MediationSettings::rewardedAdUnitId) and the polling
// sequence. Polling waits 1 real second; if a video is available and `check` is
// true it clears `check`, activates `rewardButton` and ends, else it starts itself
// again and ends (so one poller runs at a time per request step).
// ShowRewardedVideo (the button): shows the video, clears `check`, deactivates
// `rewardButton`, then after 5 real seconds sets `check` again and runs the request
// step. VideoAdLoaded: activates `rewardButton`. Disabled: unsubscribes; running
// sequences stop with the object only.
//
// Scene data: `rewardButton` must not be this component's own object (deactivating
// it would stop the component's sequences).

#include "platform/core/Component.h"
#include "platform/core/Handlers.h"
#include "platform/core/Object.h"
#include "platform/time/Sequence.h"
#include "platform/core/Transform.h"

class RewardedAdsCoinGet : public platform::Behaviour<RewardedAdsCoinGet> {
 public:
  bool check = true;
  platform::Ref<platform::Transform> rewardButton;

  void ShowRewardedVideo();
  void VideoAdLoaded();
  // Subscribed to onCompleteRewardedVideo while enabled; pays nothing.
  void RewardedVideoCompleted() {}

  const platform::HandlerTable* Handlers() const override;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  void RequestStep();
  void SetButtonActive(bool value);
  platform::Sequence Polling();
  platform::Sequence Reload();

  platform::WaitForSecondsRealtime pollWait_{1.0f};
  platform::WaitForSecondsRealtime reloadWait_{5.0f};
};
