#pragma once
// Shared assertions for engine value types.

#include <gtest/gtest.h>

#include "platform/core/Math.h"

namespace robo::test {

// Each component of `a` within `eps` of `b`'s.
inline void ExpectNear(platform::Vector3 a, platform::Vector3 b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

}  // namespace robo::test
