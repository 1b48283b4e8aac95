// Turning: the heading rotation is Quaternion::Euler(0, y, 0) bit for bit.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "platform/kit/Steering.h"

using namespace platform;

namespace {

std::uint32_t Bits(float v) { return std::bit_cast<std::uint32_t>(v); }

// Bit for bit, so that signed zeros and NaNs count.
::testing::AssertionResult SameBits(Quaternion a, Quaternion b) {
  if (Bits(a.x) == Bits(b.x) && Bits(a.y) == Bits(b.y) && Bits(a.z) == Bits(b.z) && Bits(a.w) == Bits(b.w))
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "{" << a.x << ", " << a.y << ", " << a.z << ", " << a.w << "} vs {" << b.x
                                       << ", " << b.y << ", " << b.z << ", " << b.w << "}";
}

TEST(HeadingRotationTest, IsEulerAboutUpBitForBit) {
  const float inf = std::numeric_limits<float>::infinity();
  std::vector<float> angles = {0.0f,
                               -0.0f,
                               90.0f,
                               -90.0f,
                               180.0f,
                               -180.0f,
                               360.0f,
                               720.0f,
                               1e-40f,
                               -1e-40f,
                               std::numeric_limits<float>::min(),
                               std::numeric_limits<float>::max(),
                               -std::numeric_limits<float>::max(),
                               inf,
                               -inf,
                               std::numeric_limits<float>::quiet_NaN(),
                               -std::numeric_limits<float>::quiet_NaN()};
  // Every 1/64 degree over three turns either way, where the signs of sine and
  // cosine take every combination.
  for (int i = -3 * 360 * 64; i <= 3 * 360 * 64; ++i) angles.push_back(static_cast<float>(i) / 64.0f);
  // Bit patterns spread over every exponent.
  for (std::uint64_t b = 0; b < (1ull << 32); b += 0x10001ull * 97) angles.push_back(std::bit_cast<float>(static_cast<std::uint32_t>(b)));
  for (float y : angles) ASSERT_TRUE(SameBits(HeadingRotation(y), Quaternion::Euler(0.0f, y, 0.0f))) << "y = " << y << " (" << std::hex << Bits(y) << ")";
}

}  // namespace
