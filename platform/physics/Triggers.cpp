#include "platform/physics/Triggers.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <typeinfo>

#include "platform/core/GameObject.h"
#include "platform/core/Object.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/physics/Physics.h"

namespace platform {

namespace {

// OnTriggerEnter is protected: it is the engine's to call. Naming it through a
// derived class is the one way to reach it from outside World.
struct TriggerCall : Component {
  static void Send(Component& target, Collider& other) { (target.*&TriggerCall::OnTriggerEnter)(other); }
};

std::uint64_t Key(ObjectId id) { return (static_cast<std::uint64_t>(id.slot) << 32) | id.generation; }

float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }

template <class Volume>
bool SphereBox(const Volume& s, const Volume& b) {
  const Vector3 c = s.bounds.center, lo = b.bounds.min(), hi = b.bounds.max();
  const Vector3 nearest{Clamp(c.x, lo.x, hi.x), Clamp(c.y, lo.y, hi.y), Clamp(c.z, lo.z, hi.z)};
  return (nearest - c).sqrMagnitude() <= s.radius * s.radius;
}

template <class Volume>
bool Overlap(const Volume& x, const Volume& y) {
  if (!x.bounds.Intersects(y.bounds)) return false;
  if (x.sphere && y.sphere) {
    const float r = x.radius + y.radius;
    return (x.bounds.center - y.bounds.center).sqrMagnitude() <= r * r;
  }
  if (x.sphere) return SphereBox(x, y);
  if (y.sphere) return SphereBox(y, x);
  return true;
}

bool Meet(const Vector3& alo, const Vector3& ahi, const Vector3& blo, const Vector3& bhi) {
  return alo.x <= bhi.x && ahi.x >= blo.x && alo.y <= bhi.y && ahi.y >= blo.y && alo.z <= bhi.z && ahi.z >= blo.z;
}

}  // namespace

Triggers& Triggers::Install(World& world) {
  if (Triggers* existing = Of(world)) return *existing;
  auto triggers = std::make_shared<Triggers>(world);
  Triggers* raw = triggers.get();
  world.services().Set<Triggers>(std::move(triggers));
  world.AddFrameHook(FramePhase::Update, [raw] { raw->Check(); });
  return *raw;
}

Triggers* Triggers::Of(World& world) { return world.services().Get<Triggers>(); }

// Calls every component of `object` with `other`, skipping what a response has
// destroyed meanwhile. Components added by a response are not called.
void Triggers::SendToObject(const Ref<GameObject>& object, const Ref<Collider>& other) {
  GameObject* o = object.get();
  if (!o) return;
  std::size_t begin = targets_.size();
  components_.clear();
  o->AppendComponents(components_);
  for (Component* c : components_) targets_.emplace_back(c);
  for (std::size_t i = begin; i < targets_.size(); ++i) {
    Collider* otherCollider = other.get();
    if (!otherCollider) break;
    if (Component* c = targets_[i].get()) TriggerCall::Send(*c, *otherCollider);
  }
  targets_.resize(begin);
}

[[gnu::always_inline]] inline const Triggers::ParentPose& Triggers::PoseOf(const Transform& parent) {
  for (std::size_t i = 0; i < parentsHeld_; ++i)
    if (parents_[i].parent == &parent) [[likely]]
      return parents_[i];
  ParentPose& slot = parents_[nextParent_];
  nextParent_ = (nextParent_ + 1) % kParents;
  if (parentsHeld_ < kParents) ++parentsHeld_;
  slot.parent = &parent;
  parent.GetWorldPose(slot.position, slot.rotation, slot.scale);
  slot.identity = detail::IsIdentityPose(slot.position, slot.rotation, slot.scale);
  return slot;
}

// The world pose of a volume's object, for its loose box. Under a parent at the
// identity the local values stand for it: they are equal in value (the pose
// composed through the identity differs at most in the sign of a zero). False for
// a sphere, which has no such box.
[[gnu::always_inline]] inline bool Triggers::PoseFor(const Colliders::Entry& e, WorldPose& pose) {
  if (e.sphere) return false;
  const Transform& t = e.collider->gameObject().transform();
  const Transform* parent = t.parent();
  const ParentPose* up = parent ? &PoseOf(*parent) : nullptr;
  if (!up || up->identity) {
    pose.p = &t.localPosition;
    pose.r = &t.localRotation;
    pose.s = &t.localScale;
  } else {
    composedPosition_ = up->position + up->rotation * Vector3::Scale(up->scale, t.localPosition);
    composedRotation_ = up->rotation * t.localRotation;
    composedScale_ = Vector3::Scale(up->scale, t.localScale);
    pose.p = &composedPosition_;
    pose.r = &composedRotation_;
    pose.s = &composedScale_;
  }
  return true;
}

[[gnu::always_inline]] inline void Triggers::LooseBox(const Colliders::Entry& e, const WorldPose* pose, Vector3& lo, Vector3& hi) {
  if (pose && e.collider->LooseBoundsAt(*pose->p, *pose->r, *pose->s, lo, hi)) return;
  const Bounds b = e.collider->looseBounds();
  lo = b.min();
  hi = b.max();
}

[[gnu::always_inline]] inline bool Triggers::MeetsATrigger(const Vector3& lo, const Vector3& hi) const {
  for (const TriggerBox& t : triggerBoxes_)
    if (Meet(lo, hi, t.lo, t.hi)) return true;
  return false;
}

void Triggers::AddVolume(const Colliders::Entry& e, std::uint32_t index) {
  Collider* c = e.collider;
  Volume v{c, index, {}, {}, {}, false, e.sphere, 0.0f, c->isTrigger};
  if (v.trigger) {
    // Few and mostly still: their exact boxes, which a still collider keeps.
    v.bounds = c->bounds();
    v.exact = true;
    if (v.sphere) v.radius = v.bounds.size.x * 0.5f;
    v.lo = v.bounds.min();
    v.hi = v.bounds.max();
  } else {
    WorldPose pose;
    LooseBox(e, PoseFor(e, pose) ? &pose : nullptr, v.lo, v.hi);
  }
  volumes_.push_back(v);
}

Triggers::Volume& Triggers::Exact(std::uint32_t slot) {
  Volume& v = volumes_[slot];
  if (!v.exact) {
    v.bounds = v.collider->bounds();
    v.exact = true;
    if (v.sphere) v.radius = v.bounds.size.x * 0.5f;
  }
  return v;
}

void Triggers::TestPair(std::uint32_t p, std::uint32_t q) {
  if (!Meet(volumes_[p].lo, volumes_[p].hi, volumes_[q].lo, volumes_[q].hi)) return;
  const Volume& x = Exact(p);
  const Volume& y = Exact(q);
  if (&x.collider->gameObject() == &y.collider->gameObject()) return;
  if (!Overlap(x, y)) return;
  const Volume& first = x.index < y.index ? x : y;
  const Volume& second = x.index < y.index ? y : x;
  current_.push_back(Contact{Key(first.collider->id()), Key(second.collider->id()), first.index, second.index,
                             first.collider, second.collider});
}

void Triggers::Check() {
  std::vector<Volume>& volumes = volumes_;
  volumes.clear();
  triggers_.clear();
  current_.clear();
  parentsHeld_ = 0;
  nextParent_ = 0;
  const std::vector<Colliders::Entry>& entries = Colliders::Of(world_).Settled();
  const auto n = static_cast<std::uint32_t>(entries.size());
  triggerBoxes_.clear();
  for (std::uint32_t i = 0; i < n; ++i)
    if (entries[i].collider->isTrigger) {
      triggers_.push_back(static_cast<std::uint32_t>(volumes.size()));
      AddVolume(entries[i], i);
      triggerBoxes_.push_back(TriggerBox{volumes.back().lo, volumes.back().hi});
    }

  // Only pairs with a trigger count. With few triggers each is tested against
  // every volume; otherwise a sort and sweep along x compares a volume with the
  // triggers whose x range is still open, and a trigger also with the other
  // volumes whose range is open, so crowds of plain colliders are never compared
  // with each other. Either way a pair is tested on the loose boxes first.
  if (triggers_.empty()) {
  } else if (triggers_.size() <= kFewTriggers) {
    // Triggers with each other, then every other volume with each trigger; a
    // volume is kept only while a trigger's box meets its loose box.
    for (std::size_t k = 0; k < triggers_.size(); ++k)
      for (std::size_t l = k + 1; l < triggers_.size(); ++l) TestPair(triggers_[k], triggers_[l]);
    for (std::uint32_t i = 0; i < n; ++i) {
      const Colliders::Entry& e = entries[i];
      if (e.collider->isTrigger) continue;
      WorldPose pose;
      const bool posed = PoseFor(e, pose);
      // A box is first placed as the cube of its reach, which is cheap; only one
      // whose cube meets a trigger's box gets its loose box.
      if (posed && typeid(*e.collider) == typeid(BoxCollider)) {
        const auto& box = static_cast<const BoxCollider&>(*e.collider);
        float reach;
        if (detail::LooseBoxReach(*pose.p, *pose.r, *pose.s, box.center, box.size, reach)) {
          const Vector3& p = *pose.p;
          if (!MeetsATrigger({p.x - reach, p.y - reach, p.z - reach}, {p.x + reach, p.y + reach, p.z + reach}))
            continue;
        }
      }
      Vector3 lo, hi;
      LooseBox(e, posed ? &pose : nullptr, lo, hi);
      if (!MeetsATrigger(lo, hi)) continue;
      std::uint32_t slot = 0xffffffffu;
      for (std::uint32_t t : triggers_) {
        if (!Meet(lo, hi, volumes[t].lo, volumes[t].hi)) continue;
        if (slot == 0xffffffffu) {
          slot = static_cast<std::uint32_t>(volumes.size());
          volumes.push_back(Volume{e.collider, i, lo, hi, {}, false, e.sphere, 0.0f, false});
        }
        TestPair(t, slot);
      }
    }
  } else {
    for (std::uint32_t i = 0; i < n; ++i)
      if (!entries[i].collider->isTrigger) AddVolume(entries[i], i);
    std::vector<std::uint32_t>& order = order_;
    order.resize(volumes.size());
    for (std::uint32_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [&](std::uint32_t l, std::uint32_t r) {
      const float a = volumes[l].lo.x, b = volumes[r].lo.x;
      return a != b ? a < b : volumes[l].index < volumes[r].index;
    });
    openTriggers_.clear();
    openOthers_.clear();
    // Drops the volumes whose x range ended before `minX` and tests the others.
    auto sweepOpen = [&](std::vector<std::uint32_t>& open, std::uint32_t at, float minX) {
      std::size_t kept = 0;
      for (std::size_t k = 0; k < open.size(); ++k) {
        std::uint32_t other = open[k];
        if (volumes[other].hi.x < minX) continue;
        open[kept++] = other;
        TestPair(other, at);
      }
      open.resize(kept);
    };
    for (std::uint32_t at : order) {
      const float minX = volumes[at].lo.x;
      sweepOpen(openTriggers_, at, minX);
      if (volumes[at].trigger) {
        sweepOpen(openOthers_, at, minX);
        openTriggers_.push_back(at);
      } else {
        openOthers_.push_back(at);
      }
    }
  }
  auto byIds = [](const Contact& l, const Contact& r) { return l.a != r.a ? l.a < r.a : l.b < r.b; };
  std::sort(current_.begin(), current_.end(), byIds);

  begun_.clear();
  for (const Contact& c : current_)
    if (!std::binary_search(contacts_.begin(), contacts_.end(), c, byIds)) begun_.push_back(c);
  contacts_.swap(current_);
  if (begun_.empty()) return;

  std::sort(begun_.begin(), begun_.end(), [](const Contact& l, const Contact& r) {
    return l.first != r.first ? l.first < r.first : l.second < r.second;
  });
  // Responses may destroy colliders at once: each is named by reference before any runs.
  begunColliders_.clear();
  for (const Contact& c : begun_) {
    begunColliders_.emplace_back(c.firstCollider);
    begunColliders_.emplace_back(c.secondCollider);
  }
  for (std::size_t k = 0; k < begun_.size(); ++k) {
    const Ref<Collider>& first = begunColliders_[2 * k];
    const Ref<Collider>& second = begunColliders_[2 * k + 1];
    if (!first || !second) continue;
    Ref<GameObject> firstObject(first->gameObject()), secondObject(second->gameObject());
    SendToObject(firstObject, second);
    SendToObject(secondObject, first);
  }
}

}  // namespace platform
