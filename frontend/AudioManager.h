#pragma once
// The sound player: plays the sounds of its table by name. One instance lives for
// the whole run, reached through AudioManager::instance; it survives scene loads.
//
// Created: a manager created while `instance` is alive destroys its own object
// (at the end of the frame) and does nothing else. Otherwise it becomes
// `instance`, survives scene loads, and adds one audio source per table entry to
// its own object, in table order, with the entry's clip, volume, pitch and loop;
// none starts playing.
//
// Play(name): the first entry whose name equals `name` exactly (case-sensitive)
// starts its source from the beginning (a sound still playing restarts; different
// sounds overlap). An unknown name logs the warning "Sound: <name> not found".

#include <string_view>
#include <vector>

#include "frontend/Sound.h"
#include "platform/core/Component.h"
#include "platform/core/Handlers.h"
#include "platform/core/Object.h"

class AudioManager : public platform::Behaviour<AudioManager> {
 public:
  AudioManager() = default;
  // A copy takes the table, not the sources made for the original.
  AudioManager(const AudioManager& o);

  std::vector<Sound> sounds;

  static platform::Ref<AudioManager> instance;

  void Play(std::string_view name);

  const platform::HandlerTable* Handlers() const override;

 protected:
  void Awake() override;
};
