#pragma once

namespace Skirmora::StartPoints::StartPointPickers {

// Chooses which entry of a start area gives the next point. SetListSize restarts
// the picker for a list of `size` entries (always called before the first
// GetIndex); GetIndex gives the next index in [0, size) and never runs out for a
// list of at least one entry.
class IStartPointPicker {
 public:
  virtual ~IStartPointPicker() = default;
  virtual void SetListSize(int size) = 0;
  virtual int GetIndex() = 0;
};

}  // namespace Skirmora::StartPoints::StartPointPickers
