#pragma once

#include "platform/core/GameObject.h"
#include "platform/core/Object.h"

namespace Skirmora::Spawners {

// How the wave manager drives a spawner. Operations in slot order:
//   StartWave()            the next deployment (per-wave spawners) or a timed run
//   StartWave(wave)        a deployment of wave `wave` (the timed spawner has no waves)
//   SetEndPoint(...)       give a freshly placed unit its destination; `enemyTemplate`
//                          is the template the unit was made from
//   IsSpawnerDone()        not in a run
//   IsWaveCompleted(wave)  whether wave `wave` has completed (timed: not in a run)
// None of them reports an error to the caller; misuse is logged.
class ISpawner {
 public:
  virtual ~ISpawner() = default;
  virtual void StartWave() = 0;
  virtual void StartWave(int wave) = 0;
  virtual void SetEndPoint(const platform::Ref<platform::GameObject>& enemyTemplate, platform::GameObject& unit,
                           int presetIndex) = 0;
  virtual bool IsSpawnerDone() = 0;
  virtual bool IsWaveCompleted(int wave) = 0;
};

}  // namespace Skirmora::Spawners
