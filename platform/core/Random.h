#pragma once
// The world's one seeded random source (xoshiro256**, seeded through splitmix64).
// Mapping raw bits to ranges is done here, not by the standard library's
// distributions, so results are the same with every standard library.

#include <cstdint>

namespace platform {

class Random {
 public:
  explicit Random(std::uint64_t seed = 0) { Seed(seed); }
  void Seed(std::uint64_t seed);

  std::uint64_t NextU64();
  std::uint32_t NextU32() { return static_cast<std::uint32_t>(NextU64() >> 32); }

  // Integer in [min, max); min when max <= min. Unbiased.
  int Range(int min, int max);
  // Float in [min, max], both ends included. Swapped ends are allowed.
  float Range(float min, float max);
  // Float in [0, 1], both ends included.
  float value();

 private:
  std::uint64_t s_[4]{};
};

}  // namespace platform
