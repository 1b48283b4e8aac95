/*
 * Keeps a reward button in step with the availability of a rewarded video. A request is followed
 * by polling once per second until a video is ready, which reveals the button; showing the video
 * hides it and, after a pause, begins the next round. The flag check links the sequences: while it
 * is false, polling goes on but cannot reveal the button.
 */
#include "ads/RewardedAdsCoinGet.h"

#include "ads/AdsPlugin.h"
#include "ads/MediationSettings.h"
#include "platform/core/GameObject.h"

void RewardedAdsCoinGet::OnEnable() {
  if (AdsPlugin* ads = AdsPlugin::Instance()) ads->onCompleteRewardedVideo.Add<&RewardedAdsCoinGet::RewardedVideoCompleted>(*this);
  RequestStep();
}

void RewardedAdsCoinGet::OnDisable() {
  if (AdsPlugin* ads = AdsPlugin::Instance())
    ads->onCompleteRewardedVideo.Remove<&RewardedAdsCoinGet::RewardedVideoCompleted>(*this);
}

void RewardedAdsCoinGet::RequestStep() {
  if (AdsPlugin* ads = AdsPlugin::Instance()) ads->requestRewardedVideo(MediationSettings::rewardedAdUnitId);
  // Polling starts even when there is no service, since each poll looks for the instance again.
  StartCoroutine(Polling());
}

platform::Sequence RewardedAdsCoinGet::Polling() {
  co_await pollWait_;
  // Looked up after the wait, because the instance may have changed during that second.
  AdsPlugin* ads = AdsPlugin::Instance();
  if (ads && ads->rewardedAvailable() && check) {
    check = false;
    SetButtonActive(true);
    co_return;
  }
  StartCoroutine(Polling());
}

void RewardedAdsCoinGet::ShowRewardedVideo() {
  if (AdsPlugin* ads = AdsPlugin::Instance()) ads->showRewardedVideo();
  // Blocks any running poll until Reload sets the flag again. With the tap at 0 s, the flag
  // returns at 5 s and the poll started then first tests at 6 s.
  check = false;
  SetButtonActive(false);
  StartCoroutine(Reload());
}

platform::Sequence RewardedAdsCoinGet::Reload() {
  co_await reloadWait_;
  check = true;
  RequestStep();
}

void RewardedAdsCoinGet::VideoAdLoaded() { SetButtonActive(true); }

void RewardedAdsCoinGet::SetButtonActive(bool value) {
  if (rewardButton) rewardButton->gameObject().SetActive(value);
}

const platform::HandlerTable* RewardedAdsCoinGet::Handlers() const {
  static const platform::HandlerTable table{{
      PLATFORM_HANDLER(RewardedAdsCoinGet, ShowRewardedVideo),
      PLATFORM_HANDLER(RewardedAdsCoinGet, VideoAdLoaded),
  }};
  return &table;
}
