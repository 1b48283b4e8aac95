/*
 * Carries out the menu panels' shared steps for sound, visibility, labels, coins and rewarded
 * videos. References and singletons are tested before use, so a missing label, sound player or ad
 * service turns the step into a no-op.
 */
#include "frontend/PanelSupport.h"

#include <cstdint>
#include <limits>

#include "ads/AdsPlugin.h"
#include "ads/InGameMarketing.h"
#include "frontend/AudioManager.h"
#include "progress/PlayerData.h"

namespace panel {

void Play(std::string_view name) {
  if (AudioManager* audio = AudioManager::instance.get()) audio->Play(name);
}

void SetActive(const platform::Ref<platform::GameObject>& object, bool value) {
  if (platform::GameObject* o = object.get()) o->SetActive(value);
}

// Resolves to the component template in the header, which calls gameObject(); that needs the full
// InGameMarketing type, hence its include above.
void ShowAdPopUp(const platform::Ref<InGameMarketing>& popUp, bool show) { SetActive(popUp, show); }

void SetText(const platform::Ref<platform::Text>& label, const std::string& text) {
  if (platform::Text* t = label.get()) t->text = text;
}

void ShowCoins(const platform::Ref<platform::Text>& label) { SetText(label, std::to_string(PlayerData::Coins())); }

std::int32_t AddCoins(std::int32_t coins, std::int64_t amount) {
  // Widened before adding so the sum cannot wrap at 32 bits: 2147483600 + 100 gives 2147483700,
  // which is then held at 2147483647.
  const std::int64_t sum = static_cast<std::int64_t>(coins) + amount;
  if (sum > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
  if (sum < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(sum);
}

void PayVideoReward(const platform::Ref<platform::Text>& label) {
  PlayerData::Coins(AddCoins(PlayerData::Coins(), 100));
  ShowCoins(label);
}

void ShowRewardedVideoIfAvailable() {
  AdsPlugin* ads = Ads();
  if (ads && ads->rewardedAvailable()) ads->showRewardedVideo();
}

AdsPlugin* Ads() { return AdsPlugin::Instance(); }

}  // namespace panel
