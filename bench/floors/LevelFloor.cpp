/*
 * Steps a set of heap-allocated agents toward a fixed point and sums their final state.
 * MakeFloorLevel builds a Floor, whose constructor scatters the agents from the seed, and Run then
 * updates them with the player held at the origin. Positions and timers stay in the agents, so a
 * second Run continues where the first ended.
 */
#include "floors/LevelFloor.h"

#include <cmath>
#include <vector>

namespace robo::bench {

namespace {

struct Agent {
  virtual ~Agent() = default;
  virtual void Update(float dt, float px, float pz) = 0;
  float x = 0, z = 0, clock = 0;
  int attacks = 0;
};

struct Chaser final : Agent {
  void Update(float dt, float px, float pz) override {
    const float dx = px - x, dz = pz - z;
    const float d = std::sqrt(dx * dx + dz * dz);
    if (d > 2.5f) {
      // Dividing by d makes the speed 3.5 units a second at any distance: with dt 0.02 and d 7 the
      // factor is 0.01, a move of 0.07. The branch keeps d above 2.5, so it is never zero here.
      const float step = 3.5f * dt / d;
      x += dx * step;
      z += dz * step;
      clock = 0;
    } else if ((clock += dt) >= 2.0f) {
      clock = 0;
      ++attacks;
    }
  }
};

class Floor final : public FloorLevel {
 public:
  Floor(int agents, std::uint64_t seed) {
    std::uint64_t s = seed * 2654435761u + 1;
    for (int i = 0; i < agents; ++i) {
      auto a = std::make_unique<Chaser>();
      s = s * 6364136223846793005ull + 1442695040888963407ull;
      // The shift skips the low bits, which repeat with short periods in a generator that wraps at
      // 64 bits. The result is a whole number from -40 to 39.
      a->x = static_cast<float>((s >> 40) % 80) - 40.0f;
      a->z = static_cast<float>((s >> 20) % 80) - 40.0f;
      agents_.push_back(std::move(a));
    }
  }

  double Run(int frames, float dt) override {
    double sum = 0;
    for (int f = 0; f < frames; ++f)
      for (auto& a : agents_) a->Update(dt, 0.0f, 0.0f);
    for (auto& a : agents_) sum += a->x + a->z + a->attacks;
    return sum;
  }

 private:
  std::vector<std::unique_ptr<Agent>> agents_;
};

}  // namespace

std::unique_ptr<FloorLevel> MakeFloorLevel(int agents, std::uint64_t seed) {
  return std::make_unique<Floor>(agents, seed);
}

}  // namespace robo::bench
