/*
 * Numbers the kinds of formation; Square, 0, is the sole value.
 */
#pragma once

namespace Skirmora::Formations {

class FormationEnum {
 public:
  enum class FormationType : int { Square = 0 };
};

}  // namespace Skirmora::Formations
