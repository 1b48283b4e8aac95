/*
 * Answers ray and sphere queries by walking the registry's settled list and narrowing the
 * colliders in steps. Candidate applies the flags and the filter, then a padded box around the
 * whole query is set against the loose box, and what remains goes to RayHits or SphereTouches,
 * which work from bounds(). The ray keeps the nearest hit; the overlap gathers what touches.
 */
#include "platform/physics/Queries.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/core/GameObject.h"
#include "platform/core/World.h"

namespace platform {

namespace {

// The registry lists the enabled colliders on active objects in scene order, the
// ones a search of the scene would find and keep.
const std::vector<Colliders::Entry>& Registered(const World& world) {
  // Settled() may sort the list and close its holes, so even a query on a const World can change
  // the registry.
  return Colliders::Of(const_cast<World&>(world)).Settled();
}

bool Candidate(const Collider& c, const QueryOptions& options) {
  if (!c.enabled()) return false;
  if (c.isTrigger && !options.includeTriggers) return false;
  // Runs while the registry's list is being walked, so a filter must not enable or disable
  // colliders.
  return !options.filter || options.filter(c, options.context);
}

// A box a little larger than `b`, so that rounding in the exact tests can never
// hit something the box test let go.
Bounds Grown(const Bounds& b) {
  const float m = std::max({std::fabs(b.center.x), std::fabs(b.center.y), std::fabs(b.center.z), b.size.x, b.size.y, b.size.z});
  // With a largest value of 100 each face moves out by 0.011; the constant part keeps some room
  // near the origin.
  const float pad = m * 1e-4f + 1e-3f;
  return Bounds(b.center, b.size + Vector3{pad, pad, pad} * 2.0f);
}

// Sphere colliders answer with their true shape: centre and radius from the bounds.
bool IsSphere(const Collider& c) { return dynamic_cast<const SphereCollider*>(&c) != nullptr; }

// Narrows [tMin, tMax] to the stretch of ray between each pair of faces; an empty stretch is a
// miss. For x faces 2 and 4 seen from 0, direction +1 gives 2 to 4, while -1 gives -4 to -2, which
// ends before tMin = 0.
bool RayBox(const Bounds& b, Vector3 o, Vector3 d, float maxDistance, float& distance) {
  float tMin = 0.0f, tMax = maxDistance;
  const float origin[3] = {o.x, o.y, o.z};
  const float dir[3] = {d.x, d.y, d.z};
  const Vector3 lo = b.min(), hi = b.max();
  const float mins[3] = {lo.x, lo.y, lo.z};
  const float maxs[3] = {hi.x, hi.y, hi.z};
  for (int i = 0; i < 3; ++i) {
    // Nearly parallel to these faces: dividing would blow up, so the origin itself must lie
    // between them.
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

// Solves t*t + 2*b*t + cc = 0 for its smaller root, which needs d to be of unit length. A sphere
// of radius 1 centred 5 ahead gives b = -5, cc = 24, disc = 1 and t = 4.
bool RaySphere(Vector3 c, float r, Vector3 o, Vector3 d, float maxDistance, float& distance) {
  Vector3 m = o - c;
  float b = Vector3::Dot(m, d);
  float cc = m.sqrMagnitude() - r * r;
  if (cc <= 0.0f) {
    distance = 0.0f;
    return true;
  }
  // The origin is outside here, so a ray heading away from the centre can't enter.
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
  // Written as a negation so that a NaN distance is refused too.
  if (d == Vector3::zero() || !(maxDistance >= 0.0f)) return false;
  bool found = false;
  float best = std::numeric_limits<float>::infinity();
  // The segment's box: a collider whose loose box (which holds its bounds) misses
  // it cannot be hit.
  const Vector3 end = origin + d * maxDistance;
  // An infinite maxDistance has no usable box, so each candidate then gets the exact test.
  const bool boxed = std::isfinite(end.x) && std::isfinite(end.y) && std::isfinite(end.z);
  const Bounds reach = Bounds::FromMinMax(Vector3{std::min(origin.x, end.x), std::min(origin.y, end.y), std::min(origin.z, end.z)},
                                          Vector3{std::max(origin.x, end.x), std::max(origin.y, end.y), std::max(origin.z, end.z)});
  for (const Colliders::Entry& e : Registered(world)) {
    Collider* c = e.collider;
    if (!Candidate(*c, options)) continue;
    if (boxed && !Grown(reach).Intersects(c->looseBounds())) continue;
    float t = 0.0f;
    // Strictly less, so the earlier collider in scene order wins a tie; `hit` stays untouched on a
    // miss.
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
  const Bounds reach(center, Vector3{radius, radius, radius} * 2.0f);
  const bool boxed = std::isfinite(radius) && std::isfinite(center.x) && std::isfinite(center.y) && std::isfinite(center.z);
  for (const Colliders::Entry& e : Registered(world)) {
    Collider* c = e.collider;
    if (!Candidate(*c, options)) continue;
    if (boxed && !Grown(reach).Intersects(c->looseBounds())) continue;
    if (SphereTouches(*c, center, radius)) out.push_back(c);
  }
}

}  // namespace platform
