#pragma once
// One entry of the sound player's table. Everything but `source` is scene data;
// `source` is made by the manager when it is created.

#include <string>

#include "platform/presentation/Audio.h"
#include "platform/core/Object.h"

struct Sound {
  std::string name;
  platform::AudioClipRef clip;
  float volume = 1.0f;
  float pitch = 1.0f;
  platform::Ref<platform::AudioSource> source;
  bool loop = false;
};
