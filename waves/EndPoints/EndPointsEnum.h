/*
 * Gives the end point switch fixed integer values, 0 and 1.
 */
#pragma once

namespace Skirmora::EndPoints {

class EndPointsEnum {
 public:
  enum class EndPointsType : int { Disabled = 0, Enabled = 1 };
};

}  // namespace Skirmora::EndPoints
