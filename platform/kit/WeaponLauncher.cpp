/*
 * Turns a fire request into a projectile, gated by the component's state and by the time of the
 * next permitted shot.
 */
#include "platform/kit/WeaponLauncher.h"

#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/kit/Projectile.h"

namespace platform {

bool WeaponLauncher::Shoot() {
  if (!isActiveAndEnabled() || !projectile) return false;
  World& w = world();
  const Micros now = w.time().scaledNow();
  // fired_ lets the first shot through whatever the clock reads. After a shot at 1.0 s with an
  // interval of 0.25, one at exactly 1.25 s passes.
  if (fired_ && now < nextShot_) return false;
  fired_ = true;
  nextShot_ = now + SecondsToMicros(fireInterval);
  ++shots_;
  Transform& t = transform();
  GameObject* shooter = owner ? owner.get() : &t.root().gameObject();
  {
    // The scope has to stay open until owner is set.
    World::Setup setup(w);
    GameObject& shot = w.Instantiate(*projectile, t.TransformPoint(muzzleOffset), t.rotation());
    if (auto* p = shot.GetComponent<Projectile>()) p->owner = shooter;
  }
  return true;
}

const FieldTable* WeaponLauncher::Fields() const {
  static const FieldTable table{{
      PLATFORM_FIELD(WeaponLauncher, projectile),
      PLATFORM_FIELD(WeaponLauncher, muzzleOffset),
      PLATFORM_FIELD(WeaponLauncher, fireInterval),
      PLATFORM_FIELD(WeaponLauncher, owner),
      PLATFORM_FIELD(WeaponLauncher, shots_),
  }};
  return &table;
}

}  // namespace platform
