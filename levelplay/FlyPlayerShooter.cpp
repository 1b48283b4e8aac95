/*
 * The two handlers only record what is held, and Update turns that state into a launch request
 * each frame, so firing starts and stops with the flag.
 */
#include "levelplay/FlyPlayerShooter.h"

#include "platform/core/GameObject.h"

// Replaces any weapon set earlier; without a controller on this object it is null and Update does
// nothing.
void FlyPlayerShooter::Start() { weapon = GetComponent<platform::WeaponController>(); }

void FlyPlayerShooter::Update() {
  if (shooting && weapon) weapon->LaunchWeapon(index);
}

void FlyPlayerShooter::OnDisable() { shooting = false; }

// A second call while shooting switches weapon without a stop in between.
void FlyPlayerShooter::StartShooting(std::int32_t weaponIndex) {
  shooting = true;
  index = weaponIndex;
}

void FlyPlayerShooter::StopShooting() { shooting = false; }

const platform::HandlerTable* FlyPlayerShooter::Handlers() const {
  static const platform::HandlerTable table{{
      PLATFORM_HANDLER(FlyPlayerShooter, StartShooting),
      PLATFORM_HANDLER(FlyPlayerShooter, StopShooting),
  }};
  return &table;
}

const platform::FieldTable* FlyPlayerShooter::Fields() const {
  static const platform::FieldTable table{{
      PLATFORM_FIELD(FlyPlayerShooter, weapon),
      PLATFORM_FIELD(FlyPlayerShooter, shooting),
      PLATFORM_FIELD(FlyPlayerShooter, index),
  }};
  return &table;
}
