#pragma once
// The floor of the level benchmark: the least a frame of a level could cost. The
// same number of agents as the measured scene, each a plain object updated through
// one virtual call per frame, walking straight at the player and attacking on a
// timer, with no engine in between. Defined in another translation unit so the
// compiler cannot see through the calls.

#include <cstdint>
#include <memory>

namespace robo::bench {

class FloorLevel {
 public:
  virtual ~FloorLevel() = default;
  // Runs `frames` frames of `dt` seconds; returns a checksum so the work is kept.
  virtual double Run(int frames, float dt) = 0;
};

std::unique_ptr<FloorLevel> MakeFloorLevel(int agents, std::uint64_t seed);

}  // namespace robo::bench
