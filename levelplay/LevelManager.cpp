/*
 * Makes a level definition's settings readable by name, through one static table built on the
 * first Fields() call and shared by every instance.
 */
#include "levelplay/LevelManager.h"

#include "levelplay/GamePlayManager.h"

const platform::FieldTable* LevelManager::Fields() const {
  static const platform::FieldTable table{{
      PLATFORM_FIELD(LevelManager, gameManager),
      PLATFORM_FIELD(LevelManager, playerSpawnPoint),
      PLATFORM_FIELD(LevelManager, Objective),
      PLATFORM_FIELD(LevelManager, requiredKillPonts),
      PLATFORM_FIELD(LevelManager, coinReward),
  }};
  return &table;
}
