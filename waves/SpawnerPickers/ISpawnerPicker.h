#pragma once

namespace Skirmora::Spawners::SpawnerPickers {

// Chooses the order in which a spawner works through the entries of a wave.
// SetListSize restarts the picker for a list of `size` entries (always called
// before the first GetIndex); GetIndex gives the next index in [0, size), or -1
// once every entry has had its turn, until the next SetListSize.
class ISpawnerPicker {
 public:
  virtual ~ISpawnerPicker() = default;
  virtual void SetListSize(int size) = 0;
  virtual int GetIndex() = 0;
};

}  // namespace Skirmora::Spawners::SpawnerPickers
