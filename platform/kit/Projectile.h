#pragma once
// A projectile of the weapon package. It flies along its forward axis at `speed`
// units per second of scaled time and, each frame, tests the segment it covered
// against the scene's colliders (Queries::Raycast). It never hits its own tree,
// its `owner`'s tree, objects tagged with one of `ignoreTags`, or objects tagged
// like itself. After `lifetime` seconds it ends (an explosive one goes off).
//
// A direct hit (not explosive): the combat hooks (CombatHooks.h) deal with the hit
// object; without hooks the object's IDamageable takes `damage` from `owner`.
// Then the impact: the optional `impactEffect` template is placed at the hit
// point and the projectile is destroyed.
//
// An explosive one goes off where it hits (or ends): nothing is pushed (the scene
// has no physics bodies; `explosionRadius` is kept for content), then every
// collider within `damageRadius` that is not ignored by tag and does not belong
// to the owner (every such collider when there is no owner) is reported to the
// hooks, once per collider; without hooks each one's IDamageable takes `damage`.
// The hooks are looked up when the projectile is created.

#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Fields.h"
#include "platform/core/Object.h"
#include "platform/kit/CombatHooks.h"

namespace platform {

class GameObject;
class Collider;

class Projectile final : public Behaviour<Projectile>, public Inspectable {
 public:
  Projectile() = default;
  // A copy takes the configuration, not the flight.
  Projectile(const Projectile& o)
      : Behaviour<Projectile>(o),
        speed(o.speed),
        lifetime(o.lifetime),
        damage(o.damage),
        explosive(o.explosive),
        explosionRadius(o.explosionRadius),
        damageRadius(o.damageRadius),
        ignoreTags(o.ignoreTags),
        owner(o.owner),
        impactEffect(o.impactEffect) {}

  float speed = 40.0f;
  float lifetime = 3.0f;
  int damage = 10;
  bool explosive = false;
  float explosionRadius = 6.0f;
  float damageRadius = 4.0f;
  std::vector<std::string> ignoreTags;
  Ref<GameObject> owner;
  Ref<GameObject> impactEffect;

  bool Ignores(const GameObject& object) const;
  // Whether `object` is the owner or part of its tree.
  bool BelongsToOwner(const GameObject& object) const;
  bool exploded() const { return exploded_; }

  // Goes off at its position now (explosive or not); used by the flight and by tests.
  void Explode();

  const FieldTable* Fields() const override;

 protected:
  void Awake() override;
  void Update() override;

 private:
  void DirectHit(Collider& collider);
  void Impact();

  Ref<ICombatHooks> hooks_;
  float age_ = 0.0f;
  bool exploded_ = false;
  bool done_ = false;
  // Engine-pooled, so that a fresh projectile's first blast allocates nothing once
  // the pool is warm.
  std::vector<Ref<Collider>, pool::Allocator<Ref<Collider>>> reached_;
};

}  // namespace platform
