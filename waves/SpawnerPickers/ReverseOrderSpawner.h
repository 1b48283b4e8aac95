/*
 * Declares the picker that walks a wave's entries from last to first.
 */
#pragma once

#include "platform/core/Component.h"
#include "waves/SpawnerPickers/ISpawnerPicker.h"

namespace Skirmora::Spawners::SpawnerPickers {

// size - 1, ..., 1, 0, then -1 on every call.
class ReverseOrderSpawner final : public platform::Behaviour<ReverseOrderSpawner>, public ISpawnerPicker {
 public:
  ReverseOrderSpawner() = default;
  ReverseOrderSpawner(const ReverseOrderSpawner& o) : Behaviour(o) {}

  void SetListSize(int size) override;
  int GetIndex() override;

 private:
  int size = 0;
  // Below 0 means finished, so a new or copied picker gives -1 until SetListSize is called.
  int index = -1;
};

}  // namespace Skirmora::Spawners::SpawnerPickers
