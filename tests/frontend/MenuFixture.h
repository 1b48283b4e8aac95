#pragma once
// A world with the long-lived services a menu needs: the advertising service
// (not initialised: the consent dialog does that) over the simulated network with
// no latency and 1 s videos, banners and interstitials allowed, and the sound
// player with "BtnClick", "LevelComplete" and "BG" (clips named after the sounds).
// Helpers build UI objects and play a rewarded video to its reward.

#include <string>
#include <vector>

#include "ads/AdsPlugin.h"
#include "ads/MediationSettings.h"
#include "frontend/AudioManager.h"
#include "platform/presentation/Audio.h"
#include "platform/presentation/UI.h"
#include "platform/services/AdNetwork.h"
#include "progress/PlayerData.h"
#include "support/WorldFixture.h"

namespace robo::test {

class MenuFixture : public WorldFixture {
 protected:
  MenuFixture() { Rebuild(); }

  void Rebuild(std::uint64_t seed = 1) {
    Reset(seed);
    net().settings.latency = 0.0f;
    net().settings.videoLength = 1.0f;
    prefs().SetInt("RemoteConfigCheck", 1);
  }

  // The services' objects, made in the current scene (a start-up scene's build
  // calls this; they survive scene loads).
  void AddServices() {
    ads = &world().CreateGameObject("AdsPlugin").AddComponent<AdsPlugin>();
    audio = &world().CreateGameObject("AudioManager").AddComponent<AudioManager>([](AudioManager& m) {
      for (const char* name : {"BtnClick", "LevelComplete", "BG"}) {
        Sound s;
        s.name = name;
        s.clip = platform::AudioClip::Make(name, name == std::string("BG") ? 60.0f : 0.2f);
        s.loop = name == std::string("BG");
        m.sounds.push_back(s);
      }
    });
  }

  // AddServices outside a scene build, with the advertising service initialised.
  void AddInitialisedServices() {
    AddServices();
    ads->initiliazePlugin(false);
  }

  platform::SimulatedAdNetwork& net() { return *platform::SimulatedAdNetwork::Of(world()); }
  platform::RecordingAudioOutput& sound() { return *platform::RecordingAudioOutput::Of(world()); }

  // Clip names started since the last call.
  std::vector<std::string> Played() {
    std::vector<std::string> names;
    for (const auto& e : sound().events())
      if (e.kind == platform::AudioEvent::Kind::Play) names.emplace_back(e.clipName());
    sound().Clear();
    return names;
  }

  platform::GameObject& Object(const std::string& name, platform::GameObject* parent = nullptr, bool active = true) {
    auto& o = world().CreateGameObject(name, parent ? &parent->transform() : nullptr);
    o.SetActive(active);
    return o;
  }
  template <class T>
  T& Widget(const std::string& name, platform::GameObject* parent = nullptr, bool active = true) {
    return Object(name, parent, active).AddComponent<T>();
  }

  // Loads a rewarded video, shows it and lets it run to its reward.
  void WatchVideo() {
    ads->requestRewardedVideo(MediationSettings::rewardedAdUnitId);
    Step();
    ASSERT_TRUE(ads->rewardedAvailable());
    ads->showRewardedVideo();
    AdvanceSeconds(1.5f);
  }

  AdsPlugin* ads = nullptr;
  AudioManager* audio = nullptr;
};

}  // namespace robo::test
