#pragma once

#include "platform/core/Component.h"
#include "waves/SpawnerPickers/ISpawnerPicker.h"

namespace Skirmora::Spawners::SpawnerPickers {

// 0, 1, ..., size - 1, then -1 on every call.
class InOrderSpawner final : public platform::Behaviour<InOrderSpawner>, public ISpawnerPicker {
 public:
  InOrderSpawner() = default;
  // A copy starts unset, like a fresh picker.
  InOrderSpawner(const InOrderSpawner& o) : Behaviour(o) {}

  void SetListSize(int size) override;
  int GetIndex() override;

 private:
  int size = 0;
  int index = 0;
};

}  // namespace Skirmora::Spawners::SpawnerPickers
