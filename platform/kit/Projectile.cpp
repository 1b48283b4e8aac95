/*
 * Flies a projectile by sweeping a ray over each frame's step, and ends it by a direct hit, a
 * blast or old age. Update picks the ending; DirectHit and Explode deal the damage, through the
 * combat hooks if there are some and otherwise through IDamageable, and both finish in Impact.
 * `done_` and `exploded_` keep an ending from running twice.
 */
#include "platform/kit/Projectile.h"

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/kit/Damageable.h"
#include "platform/physics/Queries.h"

namespace platform {

namespace {

bool SameTree(const GameObject& object, const GameObject& root) {
  return &object == &root || object.transform().IsChildOf(root.transform());
}

// Passed to the raycast as a plain function, with the projectile itself as `context`. Sharing the
// projectile's tag excludes an object here, so shots with one tag pass through each other.
bool FlightFilter(const Collider& c, const void* context) {
  const auto& p = *static_cast<const Projectile*>(context);
  const GameObject& o = c.gameObject();
  return !SameTree(o, p.gameObject()) && !p.BelongsToOwner(o) && !p.Ignores(o) && o.tag != p.gameObject().tag;
}

// Unlike FlightFilter it has no test for the projectile's own tag, so a blast does reach objects
// tagged like the projectile.
bool BlastFilter(const Collider& c, const void* context) {
  const auto& p = *static_cast<const Projectile*>(context);
  const GameObject& o = c.gameObject();
  return !SameTree(o, p.gameObject()) && !p.BelongsToOwner(o) && !p.Ignores(o);
}

}  // namespace

void Projectile::Awake() { hooks_ = FindCombatHooks(world()); }

bool Projectile::Ignores(const GameObject& object) const {
  return std::find(ignoreTags.begin(), ignoreTags.end(), object.tag) != ignoreTags.end();
}

bool Projectile::BelongsToOwner(const GameObject& object) const {
  return owner && SameTree(object, *owner);
}

void Projectile::Update() {
  if (done_) return;
  const float dt = world().time().deltaTime();
  Transform& t = transform();
  const Vector3 from = t.position();
  const Vector3 dir = t.forward();
  // At speed 40 and a 0.02 s frame the ray covers 0.8 units, so a thin wall inside that stretch is
  // still hit. A frame with zero `dt` casts no ray.
  const float step = speed * dt;
  QueryOptions options;
  options.filter = &FlightFilter;
  options.context = this;
  RaycastHit hit;
  if (step > 0.0f && Queries::Raycast(world(), from, dir, step, hit, options)) {
    // Moved before the hit is handled, because the blast is centred on this position and the
    // impact effect is placed at it.
    t.SetPosition(hit.point);
    if (explosive) {
      Explode();
    } else {
      DirectHit(*hit.collider);
    }
    return;
  }
  t.SetPosition(from + dir * step);
  age_ += dt;
  if (age_ >= lifetime) {
    if (explosive) {
      Explode();
    } else {
      // Expiry without a blast skips Impact, so no impact effect appears.
      done_ = true;
      world().Destroy(gameObject());
    }
  }
}

void Projectile::DirectHit(Collider& collider) {
  GameObject& target = collider.gameObject();
  if (ICombatHooks* hooks = hooks_.get()) {
    hooks->OnProjectileHit(*this, target);
  } else if (auto* d = target.GetComponent<IDamageable>()) {
    d->ApplyDamage(damage, owner.get());
  }
  Impact();
}

void Projectile::Explode() {
  if (exploded_) return;
  // Set before any damage is dealt: a hit handler that calls Explode on this projectile again
  // returns at once.
  exploded_ = true;
  QueryOptions options;
  options.filter = &BlastFilter;
  options.context = this;
  // Shared by every projectile: nothing runs between the query and the copy.
  static std::vector<Collider*> scratch;
  Queries::OverlapSphere(world(), transform().position(), damageRadius, scratch, options);
  // Copied into this projectile's own list because a hit may set off another projectile, which
  // refills `scratch`. The copies are Refs, so a collider destroyed by an earlier hit in the loop
  // comes back null and is skipped.
  reached_.assign(scratch.begin(), scratch.end());
  scratch.clear();
  for (const Ref<Collider>& ref : reached_) {
    Collider* c = ref.get();
    if (!c) continue;
    if (ICombatHooks* hooks = hooks_.get()) {
      hooks->OnExplosionHit(*this, *c);
    } else if (auto* d = c->gameObject().GetComponent<IDamageable>()) {
      d->ApplyDamage(damage, owner.get());
    }
  }
  reached_.clear();
  Impact();
}

void Projectile::Impact() {
  if (done_) return;
  done_ = true;
  if (impactEffect) world().Instantiate(*impactEffect, transform().position(), transform().rotation());
  world().Destroy(gameObject());
}

const FieldTable* Projectile::Fields() const {
  static const FieldTable table{{
      PLATFORM_FIELD(Projectile, speed),
      PLATFORM_FIELD(Projectile, lifetime),
      PLATFORM_FIELD(Projectile, damage),
      PLATFORM_FIELD(Projectile, explosive),
      PLATFORM_FIELD(Projectile, explosionRadius),
      PLATFORM_FIELD(Projectile, damageRadius),
      PLATFORM_FIELD(Projectile, owner),
      PLATFORM_FIELD(Projectile, impactEffect),
  }};
  return &table;
}

}  // namespace platform
