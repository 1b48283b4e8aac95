/*
 * Converts between local and world poses without telling children when a parent moves. World reads
 * go through Pose(), which keeps a computed pose under a stamp and recomputes it when the local
 * bits or the parent's stamp differ. World writes under a parent go through that parent's
 * ChildSpace, found in a short shared list, which remembers the last point and rotation it
 * converted. Identity poses take shortcuts that return values untouched. SetParent uses both
 * directions: it reads the world pose, changes the links, then writes the pose back.
 */
#include "platform/core/Transform.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "platform/core/GameObject.h"
#include "platform/core/World.h"

namespace platform {

namespace {
// A flattened axis gives 0 instead of infinity, so converting into such a space yields local 0 on
// that axis.
float SafeInverse(float v) { return std::fabs(v) < 1e-12f ? 0.0f : 1.0f / v; }

// The last stamp handed out. Computed poses start at 1, which leaves 0 free to mean "no parent" or
// "never computed".
std::uint64_t g_poseStamp = 0;

using lanes::Floats;
using detail::PassesUnchanged;

using detail::IsIdentityPose;

[[gnu::always_inline]] inline Floats YZX(Floats a) { return __builtin_shufflevector(a, a, 1, 2, 0, 3); }
[[gnu::always_inline]] inline Floats ZXY(Floats a) { return __builtin_shufflevector(a, a, 2, 0, 1, 3); }
// Quaternion::operator*(Vector3) in lanes, for a rotation given by w in every lane
// and its axis part in the two orders a cross product takes.
[[gnu::always_inline]] inline Floats RotateLanes(Floats w, Floats axisYZX, Floats axisZXY, Floats v) {
  // With a the axis part, t = 2(a × v) and the result is v + wt + a × t. For 90 degrees about z
  // and v = (1, 0, 0): t is about (0, 1.41, 0), v + wt is (1, 1, 0), a × t is (-1, 0, 0), and the
  // sum is (0, 1, 0).
  const Floats t = (axisYZX * ZXY(v) - axisZXY * YZX(v)) * 2.0f;
  return (v + t * w) + (axisYZX * ZXY(t) - axisZXY * YZX(t));
}
}  // namespace

// Each entry starts as the one for the identity pose.
constinit Transform::ChildSpace Transform::childSpaces_[Transform::kChildSpaces];

void Transform::ChildSpace::Reset(const Vector3& p, const Quaternion& r, const Vector3& s) {
  position = p;
  rotation = r;
  scale = s;
  // Cleared first, so key bytes beyond the pose's own have a fixed value and equal poses give
  // equal keys.
  unsigned char image[sizeof key] = {};
  std::memcpy(image, &p, sizeof p);
  std::memcpy(image + sizeof p, &r, sizeof r);
  std::memcpy(image + sizeof p + sizeof r, &s, sizeof s);
  std::memcpy(key, image, sizeof key);
  identity = IsIdentityPose(p, r, s);
  inverseRotation = Quaternion::Inverse(r);
  inverseScale = {SafeInverse(s.x), SafeInverse(s.y), SafeInverse(s.z)};
  positionLanes = lanes::From(p);
  scaleLanes = lanes::From(s);
  inverseScaleLanes = lanes::From(inverseScale);
  rotationW = Floats{r.w, r.w, r.w, r.w};
  const Floats axis{r.x, r.y, r.z, 0.0f};
  axisYZX = YZX(axis);
  axisZXY = ZXY(axis);
  // Negating the axis part of a unit quaternion inverts it, so ToLocal can use the same lane
  // routine as ToWorld.
  inverseAxisYZX = -axisYZX;
  inverseAxisZXY = -axisZXY;
  // Remembered conversions belong to the previous pose; kept, they would answer for the wrong
  // parent.
  point = kNoPoint;
  hasRotation = false;
  remembersBoth = lanes::Bits{};
}

// Undoes ToWorld in reverse order: position, rotation, then scale. With the parent at x = 10,
// scale 2 and no rotation, world 14 becomes 4, then local 2.
[[gnu::always_inline]] inline Floats Transform::ChildSpace::ToLocal(Floats world) const {
  if (identity && PassesUnchanged(world)) return world;
  return RotateLanes(rotationW, inverseAxisYZX, inverseAxisZXY, world - positionLanes) * inverseScaleLanes;
}

[[gnu::always_inline]] inline Floats Transform::ChildSpace::ToWorld(Floats local) const {
  if (identity && PassesUnchanged(local)) return local;
  return positionLanes + RotateLanes(rotationW, axisYZX, axisZXY, scaleLanes * local);
}

Quaternion Transform::ChildSpace::ToLocal(Quaternion world) const {
  // Normalises here as well, because the long path does and callers must get a unit rotation from
  // either.
  if (identity && PassesUnchanged(world)) return world.normalized();
  return (inverseRotation * world).normalized();
}

inline void Transform::ChildSpace::RememberPoint(const Vector3& world, Vector3& out) {
  const Floats at = lanes::From(world);
  const Floats local = ToLocal(at);
  pointWorld = at;
  pointLocal = local;
  // Only the way into local space is known at this stage; PointToWorld computes the way back on
  // first demand.
  point = kPoint;
  NoteBoth();
  out = lanes::ToVector3(local);
}

// Answers from memory when asked about the local point last stored. It returns a recomputed
// pointBack rather than pointWorld, since rounding on the way in and out can make the two differ.
[[gnu::always_inline]] inline Floats Transform::ChildSpace::PointToWorld(const Vector3& local) {
  const Floats at = lanes::From(local);
  if (point == kNoPoint || !lanes::AllSet(AtPointLocal(lanes::BitsOf(at)))) return ToWorld(at);
  if (point == kPoint) {
    pointBack = ToWorld(at);
    point = identity && PassesUnchanged(pointBack) ? kPointBackKept : kPointBack;
  }
  return pointBack;
}

inline void Transform::ChildSpace::RememberRotation(const Quaternion& world, Quaternion& out) {
  const Quaternion local = ToLocal(world);
  rotationWorld = lanes::From(world);
  rotationLocal = lanes::From(local);
  hasRotation = true;
  NoteBoth();
  out = local;
}

inline void Transform::ChildSpace::PointToLocal(const Vector3& world, Vector3& out) {
  // A point fills three lanes, so kLast takes the fourth out of the test. Bits are compared, so 0
  // and -0 count as different and are converted afresh.
  const lanes::Bits same = (lanes::BitsOf(lanes::From(world)) == lanes::BitsOf(pointWorld)) | lanes::kLast;
  if (point != kNoPoint && lanes::AllSet(same)) [[likely]]
    out = lanes::ToVector3(pointLocal);
  else
    RememberPoint(world, out);
}

inline void Transform::ChildSpace::RotationToLocal(const Quaternion& world, Quaternion& out) {
  if (hasRotation && lanes::AllSet(lanes::BitsOf(lanes::From(world)) == lanes::BitsOf(rotationWorld))) [[likely]]
    out = lanes::ToQuaternion(rotationLocal);
  else
    RememberRotation(world, out);
}

// Looks the space up by pose, not by transform, so parents in the same place share an entry. The
// returned reference is good only until the next search, which may reorder or overwrite the
// entries.
Transform::ChildSpace& Transform::FindSpaceForChildren() const {
  // A root's local values are its world pose, so the pose cache is not consulted.
  const PoseCache* c = parent_ ? &Pose() : nullptr;
  const Vector3& p = c ? c->position.value : localPosition;
  const Quaternion& r = c ? c->rotation.value : localRotation;
  const Vector3& s = c ? c->scale.value : localScale;
  ChildSpace* const entries = childSpaces_;
  std::size_t i = 0;
  while (i < kChildSpaces && !entries[i].Holds(p, r, s)) ++i;
  if (i == kChildSpaces) {
    i = kChildSpaces - 1;  // the least recently used
    entries[i].Reset(p, r, s);
  }
  // Moves the entry found to the front and shifts those before it back by one: A B C with C found
  // becomes C A B. This keeps the last entry the least recently used, and lets callers with `held`
  // set take entry 0.
  std::rotate(entries, entries + i, entries + i + 1);
  return entries[0];
}

namespace {
// `t` and every transform above it hold the identity pose in their local values,
// bit for bit, so `t`'s world pose is the identity too (identity values pass
// unchanged under the identity pose). Read without the pose cache: comparing with
// constants is cheaper than checking that the cached poses up the chain still hold.
[[gnu::always_inline]] inline bool ChainAtIdentity(const Transform* t) {
  for (; t; t = t->parent())
    if (!IsIdentityPose(t->localPosition, t->localRotation, t->localScale)) return false;
  return true;
}
}  // namespace

// Checks the chain from the root down on each call. If a parent's stamp goes from 5 to 9, a child
// that recorded 5 sees the mismatch and recomputes, taking a new stamp that its own children will
// notice in turn.
const Transform::PoseCache& Transform::Pose() const {
  // The one pose of every transform whose chain is at the identity. Its stamp is
  // never given to a computed pose, so a child's cache keyed by it holds while its
  // parent stays at the identity, whichever transform that parent is.
  static constexpr PoseCache kIdentity{Vector3{},     Quaternion::identity(), Vector3::one(), std::uint64_t{0},
                                       Vector3{},     Quaternion::identity(), Vector3::one(), ~std::uint64_t{0}};
  if (ChainAtIdentity(this)) return kIdentity;
  const PoseCache* parentPose = parent_ ? &parent_->Pose() : nullptr;
  const std::uint64_t parentStamp = parentPose ? parentPose->stamp : 0;
  PoseCache& c = pose_;
  // The zero test rejects a cache never filled, whose other fields mean nothing yet. Comparing
  // bits also lets an unchanged NaN count as unchanged.
  if (c.stamp != 0 && c.parentStamp.value == parentStamp &&
      (BitDifference(c.localPosition.value, localPosition) | BitDifference(c.localRotation.value, localRotation) |
       BitDifference(c.localScale.value, localScale)) == 0)
    return c;
  c.localPosition.value = localPosition;
  c.localRotation.value = localRotation;
  c.localScale.value = localScale;
  c.parentStamp.value = parentStamp;
  // Copying gives what the arithmetic below would give for such values, at less cost.
  if (parentPose == &kIdentity && PassesUnchanged(localPosition) && PassesUnchanged(localRotation) &&
      PassesUnchanged(localScale)) {
    c.position.value = localPosition;
    c.rotation.value = localRotation;
    c.scale.value = localScale;
  } else if (parentPose) {
    const Vector3& pp = parentPose->position.value;
    const Quaternion& pr = parentPose->rotation.value;
    const Vector3& ps = parentPose->scale.value;
    // A parent at x = 10 with scale 2 puts local x = 3 at 10 + 2 * 3 = 16. Scale applies before
    // rotation.
    c.position.value = pp + pr * Vector3::Scale(ps, localPosition);
    c.rotation.value = pr * localRotation;
    c.scale.value = Vector3::Scale(ps, localScale);
  } else {
    c.position.value = localPosition;
    c.rotation.value = localRotation;
    c.scale.value = localScale;
  }
  // A fresh number even if the pose comes out the same, so caches below recompute once.
  c.stamp = ++g_poseStamp;
  return c;
}

bool Transform::UnderIdentityPose() const {
  const Transform* p = parent_;
  if (!p) return false;
  if (ChainAtIdentity(p)) return true;
  // A parentless parent that failed the chain test has a non-identity pose of its own, so there is
  // nothing more to compute.
  if (!p->parent_) return false;
  // Local poses can cancel out: a grandparent at x = 5 and a parent at x = -5 leave the parent at
  // the world origin.
  const PoseCache& c = p->Pose();
  return IsIdentityPose(c.position.value, c.rotation.value, c.scale.value);
}

Vector3 Transform::position() const {
  if (!parent_) return localPosition;
  // Gives the value Pose() would give, without filling or checking a cache.
  if (PassesUnchanged(localPosition) && ChainAtIdentity(parent_)) return localPosition;
  return Pose().position.value;
}

void Transform::SetPosition(Vector3 p) {
  if (!parent_) {
    localPosition = p;
    return;
  }
  // Only the local value is written; Pose() later sees its changed bits, so no cache needs
  // clearing here.
  parent_->SpaceForChildren().PointToLocal(p, localPosition);
}

Quaternion Transform::rotation() const {
  if (!parent_ || (PassesUnchanged(localRotation) && ChainAtIdentity(parent_))) return localRotation;
  return Pose().rotation.value;
}

void Transform::SetRotation(Quaternion q) {
  if (!parent_) {
    localRotation = q;
    return;
  }
  parent_->SpaceForChildren().RotationToLocal(q, localRotation);
}

Vector3 Transform::lossyScale() const {
  if (!parent_ || (PassesUnchanged(localScale) && ChainAtIdentity(parent_))) return localScale;
  return Pose().scale.value;
}

void Transform::GetWorldPose(Vector3& p, Quaternion& r, Vector3& s) const {
  if (!parent_ || (PassesUnchanged(localPosition) && PassesUnchanged(localRotation) && PassesUnchanged(localScale) &&
                   ChainAtIdentity(parent_))) {
    p = localPosition;
    r = localRotation;
    s = localScale;
    return;
  }
  const PoseCache& c = Pose();
  p = c.position.value;
  r = c.rotation.value;
  s = c.scale.value;
}

Vector3 Transform::TransformPoint(Vector3 local) const {
  Vector3 p, s;
  Quaternion r;
  GetWorldPose(p, r, s);
  return p + r * Vector3::Scale(s, local);
}

Vector3 Transform::InverseTransformPoint(Vector3 world) const {
  Vector3 p, s;
  Quaternion r;
  GetWorldPose(p, r, s);
  Vector3 local = Quaternion::Inverse(r) * (world - p);
  // A zero scale on an axis gives 0 here, so a point does not survive the round trip through
  // TransformPoint on that axis.
  return {local.x * SafeInverse(s.x), local.y * SafeInverse(s.y), local.z * SafeInverse(s.z)};
}

// `held` promises that entry 0 is already the parent's space, so the search is skipped. Otherwise
// parent_ is dereferenced and must not be null.
void Transform::SetPositionAndRotationIn(Floats p, Floats q, bool held) {
  ChildSpace& s = held ? childSpaces_[0] : parent_->FindSpaceForChildren();
  // Setting the position leaves the parent's pose as it is.
  s.PointToLocal(lanes::ToVector3(p), localPosition);
  s.RotationToLocal(lanes::ToQuaternion(q), localRotation);
}

void Transform::TranslateInWorld(Floats offset, bool held) {
  // SetPosition(position() + offset), through the parent's pose once. The moved
  // point is not remembered: it would displace the point children are placed at.
  ChildSpace& s = held ? childSpaces_[0] : parent_->FindSpaceForChildren();
  // Under a parent at the origin with scale 2 and no rotation, local 3 is world 6; an offset of 4
  // makes it 10, stored as local 5.
  localPosition = lanes::ToVector3(s.ToLocal(s.PointToWorld(localPosition) + offset));
}

void Transform::TranslateSlow(Floats by, Space space) {
  const Vector3 offset = lanes::ToVector3(by);
  if (space == Space::World) {
    localPosition = localPosition + offset;
    return;
  }
  Vector3 p, s;
  Quaternion r;
  GetWorldPose(p, r, s);
  // The offset is turned by the world rotation but not scaled, so the distance moved does not
  // depend on the object's scale.
  SetPosition(p + r * offset);
}

// Multiplying on the right turns about the object's own axes and needs no parent, since parent *
// (local * r) equals (parent * local) * r. A world turn multiplies on the left and must go through
// the world rotation.
void Transform::Rotate(Vector3 eulerDeg, Space space) {
  Quaternion r = Quaternion::Euler(eulerDeg);
  if (space == Space::Self)
    localRotation = (localRotation * r).normalized();
  else
    SetRotation((r * rotation()).normalized());
}

void Transform::Rotate(Vector3 axis, float angleDeg, Space space) {
  Quaternion r = Quaternion::AngleAxis(angleDeg, axis);
  if (space == Space::Self)
    SetRotation((rotation() * r).normalized());
  else
    SetRotation((r * rotation()).normalized());
}

void Transform::LookAt(Vector3 worldPoint, Vector3 worldUp) {
  Vector3 forward = worldPoint - position();
  // A target within about 1e-6 units gives no usable direction, so the rotation stays.
  if (forward.sqrMagnitude() < 1e-12f) return;
  SetRotation(Quaternion::LookRotation(forward, worldUp));
}

// Children can be detached by mark alone and stay listed until this runs. It compacts the list in
// place and keeps the order: A B C with B marked becomes A C. The mark is cleared so that B no
// longer points here.
void Transform::DropDetached() const {
  if (!childrenStale_) return;
  std::size_t kept = 0;
  for (Transform* child : children_) {
    if (child->detachedFrom_ == this)
      child->detachedFrom_ = nullptr;
    else
      children_[kept++] = child;
  }
  children_.resize(kept);
  childrenStale_ = false;
}

Transform& Transform::root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return *t;
}

bool Transform::IsChildOf(const Transform& other) const {
  for (const Transform* t = this; t; t = t->parent_)
    if (t == &other) return true;
  return false;
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
  if (newParent == parent_) return;
  // IsChildOf counts the transform itself, so this also refuses making it its own parent.
  if (newParent && newParent->IsChildOf(*this)) {
    world().log().Error("Cannot make " + gameObject().name + " a child of its own descendant " +
                        newParent->gameObject().name);
    return;
  }
  bool wasTemplate = gameObject().isTemplate();
  bool willBeTemplate = newParent ? newParent->gameObject().isTemplate() : wasTemplate && !parent_;
  if (newParent && wasTemplate != willBeTemplate) {
    world().log().Error("Cannot move " + gameObject().name + " between a template and the scene");
    return;
  }
  // Read before any link changes, because all three go through the current parent.
  Vector3 pos = position();
  Quaternion rot = rotation();
  Vector3 scale = lossyScale();
  // A former parent may still list this transform after a marked detach; without this, going back
  // to that parent would list it twice.
  if (detachedFrom_) detachedFrom_->DropDetached();
  if (parent_) {
    // Must be read while parent_ is set; afterwards root() would be this transform itself.
    Residence r = root().gameObject().residence_;
    parent_->gameObject().TreeChanged();
    parent_->DropDetached();
    auto& siblings = parent_->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    parent_ = nullptr;
    gameObject().residence_ = r;  // a detached child keeps where it lived
  }
  if (newParent) {
    parent_ = newParent;
    newParent->children_.push_back(this);
    newParent->gameObject().TreeChanged();
  }
  if (worldPositionStays) {
    // The setters convert through parent_, so they must run after the new link is in place.
    SetPosition(pos);
    SetRotation(rot);
    Vector3 ps = parent_ ? parent_->lossyScale() : Vector3::one();
    // World scale 6 under a parent of scale 2 becomes local 3; an axis the parent flattens becomes
    // 0.
    localScale = {scale.x * SafeInverse(ps.x), scale.y * SafeInverse(ps.y), scale.z * SafeInverse(ps.z)};
  }
  if (!wasTemplate) world().OnActiveChanged(gameObject());
}

// Descends one name at a time and takes the first match without backtracking: for "Body/Arm", if
// only a second child called Body has an Arm, the result is null. Empty parts are skipped, so
// "/Body//Arm" finds the same object.
Transform* Transform::Find(std::string_view path) const {
  const Transform* current = this;
  while (!path.empty()) {
    auto slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    // The last part needs its own case: npos + 1 wraps to 0, which would keep the path unchanged
    // and loop forever.
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    if (part.empty()) continue;
    const Transform* next = nullptr;
    for (const Transform* child : current->children()) {
      if (child->gameObject().name == part) {
        next = child;
        break;
      }
    }
    if (!next) return nullptr;
    current = next;
  }
  // An empty path, or one of slashes alone, names no child and gives null.
  return current == this ? nullptr : const_cast<Transform*>(current);
}

}  // namespace platform
