#pragma once

#include "platform/core/Component.h"
#include "waves/StartPointPickers/IStartPointPicker.h"

namespace Skirmora::StartPoints::StartPointPickers {

// 0, 1, ..., size - 1, and round again.
class InOrderStartPoint final : public platform::Behaviour<InOrderStartPoint>, public IStartPointPicker {
 public:
  InOrderStartPoint() = default;
  // A copy starts unset, like a fresh picker.
  InOrderStartPoint(const InOrderStartPoint& o) : Behaviour(o) {}

  void SetListSize(int size) override;
  int GetIndex() override;

 private:
  int size = 0;
  int index = 0;
};

}  // namespace Skirmora::StartPoints::StartPointPickers
