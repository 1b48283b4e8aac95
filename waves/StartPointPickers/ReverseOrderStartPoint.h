#pragma once

#include "platform/core/Component.h"
#include "waves/StartPointPickers/IStartPointPicker.h"

namespace Skirmora::StartPoints::StartPointPickers {

// size - 1, ..., 1, 0, and round again.
class ReverseOrderStartPoint final : public platform::Behaviour<ReverseOrderStartPoint>, public IStartPointPicker {
 public:
  ReverseOrderStartPoint() = default;
  // A copy starts unset, like a fresh picker.
  ReverseOrderStartPoint(const ReverseOrderStartPoint& o) : Behaviour(o) {}

  void SetListSize(int size) override;
  int GetIndex() override;

 private:
  int size = 0;
  int index = -1;
};

}  // namespace Skirmora::StartPoints::StartPointPickers
