#include "platform/physics/Physics.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Transform.h"

namespace platform {

Bounds Bounds::FromMinMax(Vector3 min, Vector3 max) { return Bounds((min + max) * 0.5f, max - min); }

bool Bounds::Contains(Vector3 p) const {
  Vector3 lo = min(), hi = max();
  return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y && p.z >= lo.z && p.z <= hi.z;
}

bool Bounds::Intersects(const Bounds& o) const {
  Vector3 a0 = min(), a1 = max(), b0 = o.min(), b1 = o.max();
  return a0.x <= b1.x && a1.x >= b0.x && a0.y <= b1.y && a1.y >= b0.y && a0.z <= b1.z && a1.z >= b0.z;
}

void Bounds::Encapsulate(Vector3 p) {
  Vector3 lo = min(), hi = max();
  lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
  hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
  *this = FromMinMax(lo, hi);
}

Bounds BoxCollider::bounds() const {
  const Transform& t = transform();
  Vector3 half = size * 0.5f;
  Bounds b(t.TransformPoint(center), Vector3::zero());
  for (int i = 0; i < 8; ++i) {
    Vector3 corner{(i & 1) ? half.x : -half.x, (i & 2) ? half.y : -half.y, (i & 4) ? half.z : -half.z};
    b.Encapsulate(t.TransformPoint(center + corner));
  }
  return b;
}

Bounds SphereCollider::bounds() const {
  const Transform& t = transform();
  Vector3 s = t.lossyScale();
  float scale = std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)});
  float r = std::fabs(radius) * scale;
  return Bounds(t.TransformPoint(center), Vector3{r, r, r} * 2.0f);
}

}  // namespace platform
