#pragma once
// A particle effect. Play starts it (and does nothing while it already plays);
// Stop ends it. A looping system plays until stopped; one that does not loop
// stops by itself after `duration` seconds of scaled time, counted in its frame
// updates. Deactivating its object or disabling it stops it; showing the object
// again does not restart it (a component that wants that calls Play).

#include "platform/core/Component.h"

namespace platform {

class ParticleSystem : public Behaviour<ParticleSystem> {
 public:
  ParticleSystem() = default;
  // Copies configuration only; a copy starts stopped.
  ParticleSystem(const ParticleSystem& o) : Behaviour<ParticleSystem>(o), duration(o.duration), loop(o.loop) {}

  float duration = 5.0f;
  bool loop = true;

  void Play();
  void Stop();
  bool isPlaying() const { return playing_; }
  // Seconds since the current play began; 0 when stopped.
  float time() const { return time_; }
  // How many times a play began (for front ends and tests).
  int playCount() const { return plays_; }

 protected:
  void Update() override;
  void OnDisable() override { Stop(); }

 private:
  bool playing_ = false;
  float time_ = 0.0f;
  int plays_ = 0;
};

}  // namespace platform
