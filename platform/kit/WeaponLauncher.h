#pragma once
// A weapon launcher: fires copies of the `projectile` template from its object's
// position plus `muzzleOffset` (in its own axes), along its forward axis, at most
// once per `fireInterval` seconds of scaled time. Each projectile gets the
// launcher's `owner` (the root of the launcher's object when not set) before it is
// created, so it never hits its own shooter.
//
// The enabled flag is the on/off switch the game toggles (pause, level end, form
// changes): a disabled launcher, or one on an inactive object, does not fire.

#include "platform/core/Component.h"
#include "platform/core/Fields.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/time/Time.h"

namespace platform {

class GameObject;

class WeaponLauncher final : public Behaviour<WeaponLauncher>, public Inspectable {
 public:
  WeaponLauncher() = default;
  // A copy takes the configuration; it may fire at once.
  WeaponLauncher(const WeaponLauncher& o)
      : Behaviour<WeaponLauncher>(o),
        projectile(o.projectile),
        muzzleOffset(o.muzzleOffset),
        fireInterval(o.fireInterval),
        owner(o.owner) {}

  Ref<GameObject> projectile;
  Vector3 muzzleOffset{0.0f, 1.0f, 1.0f};
  float fireInterval = 0.25f;
  Ref<GameObject> owner;

  // Fires one projectile; false (and nothing fired) when disabled, inactive,
  // without a template, or still within `fireInterval` of the last shot.
  bool Shoot();
  int shotsFired() const { return shots_; }

  const FieldTable* Fields() const override;

 private:
  Micros nextShot_ = 0;
  bool fired_ = false;
  int shots_ = 0;
};

}  // namespace platform
