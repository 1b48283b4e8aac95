/*
 * Turns a table of sounds into audio sources on one persistent object and starts them by name.
 * Awake has to create the sources before Play can start one, and Play searches the table in order.
 */
#include "frontend/AudioManager.h"

#include <string>

#include "platform/core/GameObject.h"
#include "platform/core/StaticReset.h"
#include "platform/core/World.h"

platform::Ref<AudioManager> AudioManager::instance;

namespace {
platform::StaticReset reset{[] { AudioManager::instance = nullptr; }};
}  // namespace

AudioManager::AudioManager(const AudioManager& o) : platform::Behaviour<AudioManager>(o), sounds(o.sounds) {
  // The copied references point at the original's sources. Until Awake makes new ones, Play on the
  // copy finds the entry but starts nothing.
  for (Sound& s : sounds) s.source = nullptr;
}

void AudioManager::Awake() {
  if (instance) {
    world().Destroy(gameObject());
    return;
  }
  instance = this;
  world().DontDestroyOnLoad(gameObject());
  for (Sound& s : sounds) {
    auto& source = gameObject().AddComponent<platform::AudioSource>();
    source.clip = s.clip;
    source.volume = s.volume;
    source.pitch = s.pitch;
    source.loop = s.loop;
    s.source = source;
  }
}

void AudioManager::Play(std::string_view name) {
  for (Sound& s : sounds) {
    if (s.name != name) continue;
    // A matching entry without a source ends the search silently: no warning, and no later entry
    // of the same name is tried.
    if (s.source) s.source->Play();
    return;
  }
  world().log().Warning("Sound: " + std::string(name) + " not found");
}

const platform::HandlerTable* AudioManager::Handlers() const {
  static const platform::HandlerTable table{{PLATFORM_HANDLER(AudioManager, Play)}};
  return &table;
}
