#include "platform/physics/Queries.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/core/GameObject.h"
#include "platform/core/World.h"

namespace platform {

namespace {

bool Candidate(const Collider& c, const QueryOptions& options) {
  if (!c.enabled()) return false;
  if (c.isTrigger && !options.includeTriggers) return false;
  return !options.filter || options.filter(c, options.context);
}

// Sphere colliders answer with their true shape: centre and radius from the bounds.
bool IsSphere(const Collider& c) { return dynamic_cast<const SphereCollider*>(&c) != nullptr; }

bool RayBox(const Bounds& b, Vector3 o, Vector3 d, float maxDistance, float& distance) {
  float tMin = 0.0f, tMax = maxDistance;
  const float origin[3] = {o.x, o.y, o.z};
  const float dir[3] = {d.x, d.y, d.z};
  const Vector3 lo = b.min(), hi = b.max();
  const float mins[3] = {lo.x, lo.y, lo.z};
  const float maxs[3] = {hi.x, hi.y, hi.z};
  for (int i = 0; i < 3; ++i) {
    if (std::fabs(dir[i]) < 1e-8f) {
      if (origin[i] < mins[i] || origin[i] > maxs[i]) return false;
      continue;
    }
    float t1 = (mins[i] - origin[i]) / dir[i];
    float t2 = (maxs[i] - origin[i]) / dir[i];
    if (t1 > t2) std::swap(t1, t2);
    tMin = std::max(tMin, t1);
    tMax = std::min(tMax, t2);
    if (tMin > tMax) return false;
  }
  distance = tMin;
  return true;
}

bool RaySphere(Vector3 c, float r, Vector3 o, Vector3 d, float maxDistance, float& distance) {
  Vector3 m = o - c;
  float b = Vector3::Dot(m, d);
  float cc = m.sqrMagnitude() - r * r;
  if (cc <= 0.0f) {
    distance = 0.0f;
    return true;
  }
  if (b > 0.0f) return false;
  float disc = b * b - cc;
  if (disc < 0.0f) return false;
  float t = -b - std::sqrt(disc);
  if (t > maxDistance) return false;
  distance = std::max(0.0f, t);
  return true;
}

}  // namespace

bool Queries::RayHits(const Collider& collider, Vector3 origin, Vector3 d, float maxDistance, float& distance) {
  Bounds b = collider.bounds();
  if (IsSphere(collider)) return RaySphere(b.center, b.size.x * 0.5f, origin, d, maxDistance, distance);
  return RayBox(b, origin, d, maxDistance, distance);
}

bool Queries::SphereTouches(const Collider& collider, Vector3 center, float radius) {
  Bounds b = collider.bounds();
  if (IsSphere(collider)) {
    float r = b.size.x * 0.5f + radius;
    return (b.center - center).sqrMagnitude() <= r * r;
  }
  Vector3 lo = b.min(), hi = b.max();
  Vector3 closest{Mathf::Clamp(center.x, lo.x, hi.x), Mathf::Clamp(center.y, lo.y, hi.y),
                  Mathf::Clamp(center.z, lo.z, hi.z)};
  return (closest - center).sqrMagnitude() <= radius * radius;
}

bool Queries::Raycast(const World& world, Vector3 origin, Vector3 direction, float maxDistance, RaycastHit& hit,
                      const QueryOptions& options) {
  Vector3 d = direction.normalized();
  if (d == Vector3::zero() || !(maxDistance >= 0.0f)) return false;
  bool found = false;
  float best = std::numeric_limits<float>::infinity();
  for (Collider* c : world.FindObjectsOfType<Collider>()) {
    if (!Candidate(*c, options)) continue;
    float t = 0.0f;
    if (RayHits(*c, origin, d, maxDistance, t) && t < best) {
      best = t;
      found = true;
      hit.collider = c;
      hit.distance = t;
      hit.point = origin + d * t;
    }
  }
  return found;
}

void Queries::OverlapSphere(const World& world, Vector3 center, float radius, std::vector<Collider*>& out,
                            const QueryOptions& options) {
  out.clear();
  if (!(radius >= 0.0f)) return;
  for (Collider* c : world.FindObjectsOfType<Collider>())
    if (Candidate(*c, options) && SphereTouches(*c, center, radius)) out.push_back(c);
}

}  // namespace platform
