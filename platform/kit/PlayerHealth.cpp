/*
 * Subtracts each hit from a float health without clamping, so it can pass below zero, and ignores
 * who dealt it.
 */
#include "platform/kit/PlayerHealth.h"

namespace platform {

void PlayerHealth::ApplyDamage(int amount, GameObject* /*source*/) {
  health_ -= static_cast<float>(amount);
  ++hits_;
}

const FieldTable* PlayerHealth::Fields() const {
  static const FieldTable table{{
      PLATFORM_FIELD(PlayerHealth, maxHealth),
      PLATFORM_FIELD(PlayerHealth, health_),
      PLATFORM_FIELD(PlayerHealth, hits_),
  }};
  return &table;
}

}  // namespace platform
