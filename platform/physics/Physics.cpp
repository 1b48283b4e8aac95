#include "platform/physics/Physics.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/StaticReset.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"

namespace platform {


bool Bounds::Contains(Vector3 p) const {
  Vector3 lo = min(), hi = max();
  return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y && p.z >= lo.z && p.z <= hi.z;
}

bool Bounds::Intersects(const Bounds& o) const {
  Vector3 a0 = min(), a1 = max(), b0 = o.min(), b1 = o.max();
  return a0.x <= b1.x && a1.x >= b0.x && a0.y <= b1.y && a1.y >= b0.y && a0.z <= b1.z && a1.z >= b0.z;
}


Bounds BoxCollider::bounds() const {
  Vector3 p, s;
  Quaternion r;
  gameObject().transform().GetWorldPose(p, r, s);
  if (boundsCache_.Matches(p, r, s, center, size)) return boundsCache_.bounds;
  auto toWorld = [&](Vector3 local) { return p + r * Vector3::Scale(s, local); };
  Vector3 half = size * 0.5f;
  Bounds b(toWorld(center), Vector3::zero());
  for (int i = 0; i < 8; ++i) {
    Vector3 corner{(i & 1) ? half.x : -half.x, (i & 2) ? half.y : -half.y, (i & 4) ? half.z : -half.z};
    b.Encapsulate(toWorld(center + corner));
  }
  boundsCache_.Store(p, r, s, center, size, b);
  return b;
}

Bounds BoxCollider::looseBounds() const {
  Vector3 p, s;
  Quaternion r;
  gameObject().transform().GetWorldPose(p, r, s);
  if (boundsCache_.Matches(p, r, s, center, size)) return boundsCache_.bounds;
  const Vector3 c = p + r * Vector3::Scale(s, center);
  const Vector3 h = Vector3::Scale(s, size * 0.5f);
  // Rotating by a quaternion of norm n stretches a vector by at most n^2.
  const float n2 = r.x * r.x + r.y * r.y + r.z * r.z + r.w * r.w;
  const float stretch = std::fabs(n2 - 1.0f) < 1e-3f ? 1.01f : (1.0f + 2.0f * std::fabs(n2)) * 1.01f;
  float radius = std::sqrt(h.x * h.x + h.y * h.y + h.z * h.z) * stretch;
  // Room for rounding in the corner arithmetic.
  const float magnitude = std::max({std::fabs(c.x), std::fabs(c.y), std::fabs(c.z)});
  radius += (magnitude + radius) * 1e-4f + 1e-4f;
  if (!std::isfinite(radius) || !std::isfinite(magnitude)) return bounds();
  return Bounds(c, Vector3{radius, radius, radius} * 2.0f);
}

Bounds SphereCollider::bounds() const {
  Vector3 p, s;
  Quaternion q;
  gameObject().transform().GetWorldPose(p, q, s);
  if (boundsCache_.Matches(p, q, s, center, Vector3{radius, 0, 0})) return boundsCache_.bounds;
  float scale = std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)});
  float r = std::fabs(radius) * scale;
  Bounds b(p + q * Vector3::Scale(s, center), Vector3{r, r, r} * 2.0f);
  boundsCache_.Store(p, q, s, center, Vector3{radius, 0, 0}, b);
  return b;
}

// --- registry ------------------------------------------------------------------

namespace {

// The registry last looked up, for the next collider enabled or disabled in the
// same world. Forgotten whenever a world begins or ends, so a world made at a
// freed world's address looks its registry up afresh.
struct LastRegistry {
  World* world = nullptr;
  Colliders* colliders = nullptr;
} g_lastRegistry;

StaticReset resetLastRegistry{[] { g_lastRegistry = {}; }};

}  // namespace

Colliders& Colliders::Of(World& world) {
  if (g_lastRegistry.world == &world) return *g_lastRegistry.colliders;
  Colliders& colliders = world.services().GetOrAdd<Colliders>([] { return std::make_shared<Colliders>(); });
  g_lastRegistry = {&world, &colliders};
  return colliders;
}

void Colliders::Add(Collider& c) {
  if (c.registryIndex_ != kNone) return;
  // Without a reader (no trigger detection) holes are closed here, so the list
  // stays as long as the colliders it holds.
  if (entries_.size() >= 64 && entries_.size() > 2 * count_) Compact();
  Entry e{c.gameObject().creationOrder(), c.attachOrder(), &c, c.IsSphere()};
  if (!entries_.empty() && Before(e, entries_.back())) unsorted_ = true;
  c.registryIndex_ = static_cast<std::uint32_t>(entries_.size());
  entries_.push_back(e);
  ++count_;
}

void Colliders::Remove(Collider& c) {
  if (c.registryIndex_ == kNone) return;
  entries_[c.registryIndex_].collider = nullptr;
  c.registryIndex_ = kNone;
  holes_ = true;
  --count_;
}

void Colliders::Compact() {
  entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [](const Entry& e) { return !e.collider; }),
                 entries_.end());
  for (std::size_t i = 0; i < entries_.size(); ++i) entries_[i].collider->registryIndex_ = static_cast<std::uint32_t>(i);
  holes_ = false;
}

const std::vector<Colliders::Entry>& Colliders::Settled() {
  if (unsorted_) {
    Compact();
    std::sort(entries_.begin(), entries_.end(), Before);  // keys are unique
    for (std::size_t i = 0; i < entries_.size(); ++i) entries_[i].collider->registryIndex_ = static_cast<std::uint32_t>(i);
    unsorted_ = false;
  } else if (holes_) {
    Compact();
  }
  return entries_;
}

void Collider::OnEnable() { Colliders::Of(world()).Add(*this); }
void Collider::OnDisable() { Colliders::Of(world()).Remove(*this); }

}  // namespace platform
