/*
 * Gives fixed integer values to the three start area kinds.
 */
#pragma once

namespace Skirmora::StartPoints {

class StartPointEnum {
 public:
  enum class StartPointType : int { Transform = 0, Box = 1, Sphere = 2 };
};

}  // namespace Skirmora::StartPoints
