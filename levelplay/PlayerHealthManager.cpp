/*
 * Fills the health bar at start and makes the image and both health values readable by name.
 */
#include "levelplay/PlayerHealthManager.h"

void PlayerHealthManager::Start() {
  currentHealth = totalHealth;
  // With the default 100, 100 / 100 gives 1.
  if (playerHealthImage) playerHealthImage->SetFillAmount(totalHealth / totalHealth);
}

const platform::FieldTable* PlayerHealthManager::Fields() const {
  static const platform::FieldTable table{{
      PLATFORM_FIELD(PlayerHealthManager, playerHealthImage),
      PLATFORM_FIELD(PlayerHealthManager, totalHealth),
      PLATFORM_FIELD(PlayerHealthManager, currentHealth),
  }};
  return &table;
}
