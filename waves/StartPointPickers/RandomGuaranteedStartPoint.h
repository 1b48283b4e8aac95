#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "waves/StartPointPickers/IStartPointPicker.h"

namespace Skirmora::StartPoints::StartPointPickers {

// Cycles of every index once, each cycle in a uniformly random order (drawn from
// the world's random source by rejection). With size 0 it gives -1.
class RandomGuaranteedStartPoint final : public platform::Behaviour<RandomGuaranteedStartPoint>, public IStartPointPicker {
 public:
  RandomGuaranteedStartPoint() = default;
  // A copy starts unset, like a fresh picker.
  RandomGuaranteedStartPoint(const RandomGuaranteedStartPoint& o) : Behaviour(o) {}

  void SetListSize(int size) override;
  int GetIndex() override;

 private:
  int size = 0;
  std::vector<bool> wasChosen;
  int index = 0;
};

}  // namespace Skirmora::StartPoints::StartPointPickers
