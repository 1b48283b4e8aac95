/*
 * Numbers the three kinds of spawner with fixed integer values.
 */
#pragma once

namespace Skirmora::Spawners {

class SpawnerEnum {
 public:
  enum class SpawnerType : int { PerWaveCustom = 0, PerWaveRandomPool = 1, TimedSpawner = 2 };
};

}  // namespace Skirmora::Spawners
