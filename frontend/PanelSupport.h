#pragma once
// Small steps the menu panels share. Every reference may be empty: an empty one
// is skipped.

#include <cstdint>
#include <string>
#include <string_view>

#include "ads/AdsPlugin.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Object.h"
#include "platform/presentation/UI.h"

class InGameMarketing;

namespace panel {

// AudioManager::instance->Play(name), when the sound player exists.
void Play(std::string_view name);
inline void Click() { Play("BtnClick"); }

void SetActive(const platform::Ref<platform::GameObject>& object, bool value);
// Activates or deactivates the object the component sits on.
template <class T>
void SetActive(const platform::Ref<T>& component, bool value) {
  if (T* c = component.get()) c->gameObject().SetActive(value);
}

// Shows or hides the cross-promotion pop-up by the panel's flag.
void ShowAdPopUp(const platform::Ref<InGameMarketing>& popUp, bool show);

void SetText(const platform::Ref<platform::Text>& label, const std::string& text);
// The stored coins as a decimal number.
void ShowCoins(const platform::Ref<platform::Text>& label);
// coins + amount, held at the 32-bit limits instead of wrapping around.
std::int32_t AddCoins(std::int32_t coins, std::int64_t amount);
// Adds 100 to the stored coins and shows the new total.
void PayVideoReward(const platform::Ref<platform::Text>& label);

// The rewarded-video button: shows the loaded video, else nothing.
void ShowRewardedVideoIfAvailable();

// The advertising service (AdsPlugin::Instance()), null when there is none.
AdsPlugin* Ads();

// Subscribes / unsubscribes `Method` of `target` to the completed-video event.
template <auto Method, class T>
void SubscribeVideoReward(T& target) {
  if (AdsPlugin* ads = Ads()) ads->onCompleteRewardedVideo.Add<Method>(target);
}
template <auto Method, class T>
void UnsubscribeVideoReward(T& target) {
  if (AdsPlugin* ads = Ads()) ads->onCompleteRewardedVideo.Remove<Method>(target);
}

}  // namespace panel
