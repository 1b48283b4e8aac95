/*
 * Turns audio events into names for the status line and a count of bells due. Play finds a name
 * and files it in recent_, which Text reads, and in started_, a longer record; TakeBells hands
 * over the count and zeroes it.
 */
#include "apps/robo/play/SoundLine.h"

#include <algorithm>

#include "frontend/AudioManager.h"
#include "platform/core/World.h"

namespace robo::play {

SoundLine& SoundLine::Install(platform::World& world, bool bellOnLevelComplete) {
  auto made = std::make_shared<SoundLine>(bellOnLevelComplete);
  // Taken before the move empties `made`; the world's services own the object from then on.
  SoundLine& ref = *made;
  world.services().Set<platform::IAudioOutput>(std::move(made));
  return ref;
}

void SoundLine::Play(const platform::AudioEvent& event) {
  std::string name;
  if (AudioManager* manager = AudioManager::instance.get()) {
    for (const Sound& sound : manager->sounds)
      if (sound.source && sound.source->id() == event.source) {
        name = sound.name;
        break;
      }
  }
  if (name.empty()) name = std::string(event.clipName());
  if (name.empty()) name = "(sound)";
  if (bell_ && name == "LevelComplete") ++bells_;
  // A sound that starts again moves to the end instead of showing twice.
  recent_.erase(std::remove_if(recent_.begin(), recent_.end(),
                               [&](const Recent& r) { return r.name == name || event.time - r.time > kShownSeconds; }),
                recent_.end());
  recent_.push_back(Recent{name, event.time});
  // Drops the oldest name, so the record stays at 256 entries.
  if (started_.size() >= 256) started_.erase(started_.begin());
  started_.push_back(std::move(name));
}

std::string SoundLine::Text(float now) const {
  std::string out;
  for (const auto& r : recent_) {
    if (now - r.time > kShownSeconds) continue;
    out += out.empty() ? "Sound: " : ", ";
    out += r.name;
  }
  return out;
}

int SoundLine::TakeBells() {
  int n = bells_;
  bells_ = 0;
  return n;
}

}  // namespace robo::play
