#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "waves/SpawnerPickers/ISpawnerPicker.h"

namespace Skirmora::Spawners::SpawnerPickers {

// Every index once, in a uniformly random order (drawn from the world's random
// source by rejection: a draw that hits an index already given is repeated),
// then -1 on every call.
class RandomGuaranteedSpawner final : public platform::Behaviour<RandomGuaranteedSpawner>, public ISpawnerPicker {
 public:
  RandomGuaranteedSpawner() = default;
  RandomGuaranteedSpawner(const RandomGuaranteedSpawner& o) : Behaviour(o) {}

  void SetListSize(int size) override;
  int GetIndex() override;

 private:
  int size = 0;
  std::vector<bool> wasChosen;
  int index = 0;
};

}  // namespace Skirmora::Spawners::SpawnerPickers
