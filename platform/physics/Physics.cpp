#include "platform/physics/Physics.h"

#include <algorithm>
#include <cmath>
#include <cstring>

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


namespace detail {

Bounds BoxBoundsOneAxisAtATime(Vector3 p, Quaternion r, Vector3 s, Vector3 center, Vector3 size) {
  auto toWorld = [&](Vector3 local) { return p + r * Vector3::Scale(s, local); };
  Vector3 half = size * 0.5f;
  Bounds b(toWorld(center), Vector3::zero());
  for (int i = 0; i < 8; ++i) {
    Vector3 corner{(i & 1) ? half.x : -half.x, (i & 2) ? half.y : -half.y, (i & 4) ? half.z : -half.z};
    b.Encapsulate(toWorld(center + corner));
  }
  return b;
}

namespace {

// x, y, z and an unused fourth lane, computed together. Each lane takes the same
// operations in the same order as the one-axis code, so every result that is not
// a NaN has the same bits.
using Lanes = float __attribute__((vector_size(16)));
using LaneMask = std::int32_t __attribute__((vector_size(16)));

Lanes ToLanes(Vector3 v) { return Lanes{v.x, v.y, v.z, 0.0f}; }
Lanes YZX(Lanes a) { return __builtin_shufflevector(a, a, 1, 2, 0, 3); }
Lanes ZXY(Lanes a) { return __builtin_shufflevector(a, a, 2, 0, 1, 3); }
Lanes Cross(Lanes a, Lanes b) { return YZX(a) * ZXY(b) - ZXY(a) * YZX(b); }
// `a` in the lanes `m` is set in, `b` in the others.
Lanes Select(LaneMask m, Lanes a, Lanes b) {
  LaneMask ab, bb, out;
  std::memcpy(&ab, &a, sizeof ab);
  std::memcpy(&bb, &b, sizeof bb);
  out = (ab & m) | (bb & ~m);
  Lanes r;
  std::memcpy(&r, &out, sizeof r);
  return r;
}

// The corners in the one-axis order: lane set for + half, clear for - half.
constexpr LaneMask kCorners[8] = {{0, 0, 0, 0},  {-1, 0, 0, 0},  {0, -1, 0, 0},  {-1, -1, 0, 0},
                                  {0, 0, -1, 0}, {-1, 0, -1, 0}, {0, -1, -1, 0}, {-1, -1, -1, 0}};

}  // namespace

Bounds BoxBounds(Vector3 p, Quaternion r, Vector3 s, Vector3 center, Vector3 size) {
  const Lanes P = ToLanes(p), S = ToLanes(s), U{r.x, r.y, r.z, 0.0f}, W{r.w, r.w, r.w, r.w};
  auto toWorld = [&](Lanes scaled) {
    const Lanes t = Cross(U, scaled) * 2.0f;
    return P + ((scaled + t * W) + Cross(U, t));
  };
  const Lanes c = ToLanes(center), half = ToLanes(size * 0.5f);
  const Lanes high = S * (c + half), low = S * (c + -half);
  Lanes bc = toWorld(S * c), bs{0.0f, 0.0f, 0.0f, 0.0f};
  for (const LaneMask& corner : kCorners) {
    const Lanes q = toWorld(Select(corner, high, low));
    const Lanes e = bs * 0.5f;
    Lanes lo = bc - e, hi = bc + e;
    lo = q < lo ? q : lo;
    hi = hi < q ? q : hi;
    bc = (lo + hi) * 0.5f;
    bs = hi - lo;
  }
  // Which NaN comes out depends on operand order, which the compiler may choose
  // for either form: a box with a NaN is made one axis at a time.
  const LaneMask nan = (bc != bc) | (bs != bs);
  if (nan[0] | nan[1] | nan[2]) [[unlikely]]
    return BoxBoundsOneAxisAtATime(p, r, s, center, size);
  return Bounds({bc[0], bc[1], bc[2]}, {bs[0], bs[1], bs[2]});
}

namespace {
[[gnu::always_inline]] inline bool CubeOf(const Vector3& p, const Quaternion& r, const Vector3& s, const Vector3& center,
                                          const Vector3& size, Vector3& c, float& half) {
  const Vector3 mid = p + r * Vector3::Scale(s, center);
  const Vector3 h = Vector3::Scale(s, size * 0.5f);
  // Rotating by a quaternion of norm n stretches a vector by at most n^2.
  const float n2 = r.x * r.x + r.y * r.y + r.z * r.z + r.w * r.w;
  const float stretch = std::fabs(n2 - 1.0f) < 1e-3f ? 1.01f : (1.0f + 2.0f * std::fabs(n2)) * 1.01f;
  float radius = std::sqrt(h.x * h.x + h.y * h.y + h.z * h.z) * stretch;
  // Room for rounding in the corner arithmetic.
  const float magnitude = std::fabs(mid.x) + std::fabs(mid.y) + std::fabs(mid.z);
  radius += (magnitude + radius) * 1e-4f + 1e-4f;
  if (!std::isfinite(radius) || !std::isfinite(magnitude)) return false;
  c = mid;
  half = radius;
  return true;
}
}  // namespace

bool LooseBoxCube(const Vector3& p, const Quaternion& r, const Vector3& s, const Vector3& center, const Vector3& size,
                  Vector3& c, float& half) {
  return CubeOf(p, r, s, center, size, c, half);
}

}  // namespace detail

Bounds BoxCollider::bounds() const {
  Vector3 p, s;
  Quaternion r;
  gameObject().transform().GetWorldPose(p, r, s);
  if (boundsCache_.Matches(p, r, s, center, size)) return boundsCache_.bounds();
  const Bounds b = detail::BoxBounds(p, r, s, center, size);
  boundsCache_.Store(p, r, s, center, size, b);
  return b;
}

Bounds BoxCollider::looseBounds() const {
  Vector3 p, s;
  Quaternion r;
  gameObject().transform().GetWorldPose(p, r, s);
  if (boundsCache_.Matches(p, r, s, center, size)) return boundsCache_.bounds();
  Vector3 c;
  float half;
  if (!detail::CubeOf(p, r, s, center, size, c, half)) return bounds();
  return Bounds(c, Vector3{half, half, half} * 2.0f);
}

bool BoxCollider::LooseBoundsAt(const Vector3& p, const Quaternion& r, const Vector3& s, Vector3& lo, Vector3& hi) const {
  Vector3 c;
  float half;
  if (!detail::CubeOf(p, r, s, center, size, c, half)) return false;
  lo = {c.x - half, c.y - half, c.z - half};
  hi = {c.x + half, c.y + half, c.z + half};
  return true;
}

Bounds SphereCollider::bounds() const {
  Vector3 p, s;
  Quaternion q;
  gameObject().transform().GetWorldPose(p, q, s);
  if (boundsCache_.Matches(p, q, s, center, Vector3{radius, 0, 0})) return boundsCache_.bounds();
  float scale = std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)});
  float r = std::fabs(radius) * scale;
  Bounds b(p + q * Vector3::Scale(s, center), Vector3{r, r, r} * 2.0f);
  boundsCache_.Store(p, q, s, center, Vector3{radius, 0, 0}, b);
  return b;
}

// --- registry ------------------------------------------------------------------

namespace {

// The registry last looked up. Only one world exists at a time, and this is
// forgotten whenever a world begins or ends, so while it is set it is the
// registry of the world every collider enabled or disabled belongs to.
struct LastRegistry {
  World* world = nullptr;
  Colliders* colliders = nullptr;
} g_lastRegistry;

StaticReset resetLastRegistry{[] { g_lastRegistry = {}; }};

}  // namespace

Colliders& Colliders::Find(World& world) {
  Colliders& colliders = world.services().GetOrAdd<Colliders>([] { return std::make_shared<Colliders>(); });
  g_lastRegistry = {&world, &colliders};
  return colliders;
}

Colliders& Colliders::Of(World& world) {
  if (g_lastRegistry.world == &world) [[likely]]
    return *g_lastRegistry.colliders;
  return Find(world);
}

bool Colliders::InOrder(const Entry& a, const Entry& b) {
  const std::uint64_t oa = a.collider->gameObject().creationOrder(), ob = b.collider->gameObject().creationOrder();
  return oa != ob ? oa < ob : a.collider->attachOrder() < b.collider->attachOrder();
}

inline void Colliders::Append(Collider& c, std::uint64_t object) {
  lastObject_ = object;
  c.registryIndex_ = static_cast<std::uint32_t>(entries_.size());
  entries_.push_back(Entry{&c, c.sphere_});
}

void Colliders::Join(Collider& c) {
  Colliders& colliders = Of(c.gameObject().world());
  if (colliders.entries_.size() == colliders.entries_.capacity()) colliders.MakeRoom();
  const std::uint64_t object = c.gameObject().creationOrder();
  // A collider of an object made no later than the last one added is in order
  // only after the last entry, when that is of the same object and attached before it.
  if (object <= colliders.lastObject_) {
    const Collider* last = colliders.entries_.empty() ? nullptr : colliders.entries_.back().collider;
    if (object < colliders.lastObject_ || !last || last->gameObject().creationOrder() != object ||
        c.attachOrder() < last->attachOrder())
      colliders.unsorted_ = true;
  }
  colliders.Append(c, object);
}

void Colliders::Leave(Collider& c) { Of(c.gameObject().world()).Remove(c); }

inline void Colliders::Remove(Collider& c) {
  entries_[c.registryIndex_].collider = nullptr;
  c.registryIndex_ = kNone;
  if (++holes_ == entries_.size()) {
    entries_.clear();
    holes_ = 0;
    unsorted_ = false;
    lastObject_ = 0;
  }
}

// Without a reader (no trigger detection) holes are closed here, so the list
// stays within a small multiple of the colliders it holds.
void Colliders::MakeRoom() {
  if (entries_.size() >= 64 && 2 * holes_ > entries_.size()) Compact();
}

void Colliders::Compact() {
  RemoveHoles();
  Reindex();
}

void Colliders::RemoveHoles() {
  entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [](const Entry& e) { return !e.collider; }),
                 entries_.end());
  holes_ = 0;
}

void Colliders::Reindex() {
  for (std::size_t i = 0; i < entries_.size(); ++i) entries_[i].collider->registryIndex_ = static_cast<std::uint32_t>(i);
}

const std::vector<Colliders::Entry>& Colliders::Settled() {
  if (unsorted_) {
    RemoveHoles();
    std::sort(entries_.begin(), entries_.end(), InOrder);  // no two entries are equal
    Reindex();
    lastObject_ = entries_.empty() ? 0 : entries_.back().collider->gameObject().creationOrder();
    unsorted_ = false;
  } else if (holes_ != 0) {
    Compact();
  }
  return entries_;
}

// The common case inline: the registry known, room in the list, and the object
// made after every other with a collider there.
void Collider::OnEnable() {
  if (registryIndex_ != Colliders::kNone) return;
  if (Colliders* colliders = g_lastRegistry.colliders) [[likely]] {
    const std::uint64_t object = gameObject().creationOrder();
    if (colliders->entries_.size() != colliders->entries_.capacity() && object > colliders->lastObject_) [[likely]]
      return colliders->Append(*this, object);
  }
  Colliders::Join(*this);
}

void Collider::OnDisable() {
  if (registryIndex_ == Colliders::kNone) return;
  if (Colliders* colliders = g_lastRegistry.colliders) [[likely]]
    return colliders->Remove(*this);
  Colliders::Leave(*this);
}

}  // namespace platform
