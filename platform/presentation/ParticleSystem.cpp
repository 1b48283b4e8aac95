/*
 * Runs a play timer: Play resets and counts, Update adds frame time and calls Stop once a one-shot
 * reaches its duration.
 */
#include "platform/presentation/ParticleSystem.h"

#include "platform/core/World.h"

namespace platform {

void ParticleSystem::Play() {
  if (playing_) return;
  playing_ = true;
  time_ = 0.0f;
  ++plays_;
}

void ParticleSystem::Stop() {
  playing_ = false;
  time_ = 0.0f;
}

void ParticleSystem::Update() {
  if (!playing_) return;
  time_ += world().time().deltaTime();
  if (!loop && time_ >= duration) Stop();
}

}  // namespace platform
