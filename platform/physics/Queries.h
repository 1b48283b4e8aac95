#pragma once
// Scene queries against colliders (Physics.h): a ray cast for things that fly
// (projectiles test the segment they cover in a frame) and an overlap test within
// a radius (explosions).
//
// Both look at the enabled colliders on objects active in the hierarchy, in the
// order the scene finds them (creation order). Trigger volumes are skipped unless
// asked for. Boxes are their world bounds (a rotated box counts as the box around
// it), spheres are spheres. A filter, when given, is asked about every candidate
// and a collider it rejects is not hit.
//
// The queries read the world's collider registry (Colliders) when they are
// called, not a search of the scene; a collider whose loose box misses the
// query's box is passed over before its exact volume is computed. Neither query
// allocates once `out` has its capacity.

#include <vector>

#include "platform/core/Math.h"
#include "platform/physics/Physics.h"

namespace platform {

class World;

struct RaycastHit {
  Collider* collider = nullptr;
  Vector3 point;
  // Along the ray from its origin; 0 when the origin lies inside the volume.
  float distance = 0.0f;
};

// A filter for the queries: true keeps the collider as a candidate.
using ColliderFilter = bool (*)(const Collider& collider, const void* context);

struct QueryOptions {
  bool includeTriggers = false;
  ColliderFilter filter = nullptr;
  const void* context = nullptr;
};

class Queries {
 public:
  // The nearest collider the ray from `origin` along `direction` (normalised here)
  // meets within `maxDistance`. A zero direction or a negative distance hits nothing.
  static bool Raycast(const World& world, Vector3 origin, Vector3 direction, float maxDistance, RaycastHit& hit,
                      const QueryOptions& options = {});

  // Every collider whose volume comes within `radius` of `center` (touching counts),
  // appended to `out` (cleared first) in scene order.
  static void OverlapSphere(const World& world, Vector3 center, float radius, std::vector<Collider*>& out,
                            const QueryOptions& options = {});

  // The same tests on one collider.
  static bool RayHits(const Collider& collider, Vector3 origin, Vector3 unitDirection, float maxDistance,
                      float& distance);
  static bool SphereTouches(const Collider& collider, Vector3 center, float radius);
};

}  // namespace platform
