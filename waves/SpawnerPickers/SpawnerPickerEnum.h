/*
 * Numbers the three picking orders, one for each picker class here.
 */
#pragma once

namespace Skirmora::Spawners::SpawnerPickers {

class SpawnerPickerEnum {
 public:
  enum class SpawnerPickerType : int { InOrder = 0, RandomGuaranteed = 1, ReverseOrder = 2 };
};

}  // namespace Skirmora::Spawners::SpawnerPickers
