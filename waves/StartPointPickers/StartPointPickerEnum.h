/*
 * Gives fixed integer values to the four ways of choosing a start point.
 */
#pragma once

namespace Skirmora::StartPoints::StartPointPickers {

class StartPointPickerEnum {
 public:
  enum class StartPointPickerType : int { InOrder = 0, RandomGuaranteed = 1, Random = 2, ReverseOrder = 3 };
};

}  // namespace Skirmora::StartPoints::StartPointPickers
