#pragma once
// One level's definition: where the robot starts, the objective text, the
// kill-point target and the coin reward. No behaviour of its own. The scene keeps
// every definition's object inactive; confirming the objective activates the one
// of the selected level, and with it the content placed under it.

#include <cstdint>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Fields.h"
#include "platform/core/Object.h"
#include "platform/core/Transform.h"

class GamePlayManager;

class LevelManager : public platform::Behaviour<LevelManager>, public platform::Inspectable {
 public:
  platform::Ref<GamePlayManager> gameManager;
  platform::Ref<platform::Transform> playerSpawnPoint;
  std::string Objective;
  std::int32_t requiredKillPonts = 50;
  std::int32_t coinReward = 50;

  const platform::FieldTable* Fields() const override;
};
