#pragma once

#include "platform/core/Component.h"
#include "waves/StartPointPickers/IStartPointPicker.h"

namespace Skirmora::StartPoints::StartPointPickers {

// An independent random index in [0, size) on every call, from the world's random
// source.
class RandomStartPoint final : public platform::Behaviour<RandomStartPoint>, public IStartPointPicker {
 public:
  RandomStartPoint() = default;
  // A copy starts unset, like a fresh picker.
  RandomStartPoint(const RandomStartPoint& o) : Behaviour(o) {}

  void SetListSize(int size) override;
  int GetIndex() override;

 private:
  int size = 0;
};

}  // namespace Skirmora::StartPoints::StartPointPickers
