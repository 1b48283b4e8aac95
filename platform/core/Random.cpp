#include "platform/core/Random.h"

namespace platform {

namespace {
std::uint64_t SplitMix(std::uint64_t& x) {
  std::uint64_t z = (x += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}
std::uint64_t Rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
}  // namespace

void Random::Seed(std::uint64_t seed) {
  std::uint64_t x = seed;
  for (auto& s : s_) s = SplitMix(x);
}

std::uint64_t Random::NextU64() {
  std::uint64_t result = Rotl(s_[1] * 5, 7) * 9;
  std::uint64_t t = s_[1] << 17;
  s_[2] ^= s_[0];
  s_[3] ^= s_[1];
  s_[1] ^= s_[2];
  s_[0] ^= s_[3];
  s_[2] ^= t;
  s_[3] = Rotl(s_[3], 45);
  return result;
}

int Random::Range(int min, int max) {
  if (max <= min) return min;
  std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(max) - min);
  // Rejection on the top bits: draw values below the largest multiple of span.
  std::uint64_t limit = UINT64_MAX - (UINT64_MAX % span) - 1;
  for (;;) {
    std::uint64_t r = NextU64();
    if (r <= limit) return static_cast<int>(static_cast<std::int64_t>(min) + static_cast<std::int64_t>(r % span));
  }
}

float Random::value() {
  // 24 random bits over 2^24 - 1 steps: every result is an exact float and both
  // 0 and 1 can occur.
  std::uint32_t bits = static_cast<std::uint32_t>(NextU64() >> 40);
  return static_cast<float>(bits) / 16777215.0f;
}

float Random::Range(float min, float max) {
  float t = value();
  float r = min + (max - min) * t;
  // Guard the ends against rounding so the documented closed range holds.
  float lo = min < max ? min : max, hi = min < max ? max : min;
  if (r < lo) r = lo;
  if (r > hi) r = hi;
  return r;
}

}  // namespace platform
