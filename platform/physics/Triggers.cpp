#include "platform/physics/Triggers.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/core/GameObject.h"
#include "platform/core/Object.h"
#include "platform/physics/Physics.h"
#include "platform/core/World.h"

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

void Triggers::Check() {
  std::vector<Volume>& volumes = volumes_;
  volumes.clear();
  for (const Colliders::Entry& e : Colliders::Of(world_).Settled()) {
    Collider* c = e.collider;
    Volume v{c, Ref<Collider>(c), c->bounds(), e.sphere, 0.0f, c->isTrigger};
    if (v.sphere) v.radius = v.bounds.size.x * 0.5f;
    volumes.push_back(v);
  }

  // Sort and sweep along x. Only pairs with a trigger count, so a volume is
  // compared with the triggers whose x range is still open, and a trigger also
  // with the other volumes whose range is open: crowds of plain colliders are
  // never compared with each other.
  std::vector<std::uint32_t>& order = order_;
  order.resize(volumes.size());
  for (std::uint32_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(), [&](std::uint32_t l, std::uint32_t r) {
    const float a = volumes[l].bounds.min().x, b = volumes[r].bounds.min().x;
    return a != b ? a < b : l < r;
  });

  current_.clear();
  openTriggers_.clear();
  openOthers_.clear();
  auto test = [&](std::uint32_t p, std::uint32_t q) {
    const Volume& x = volumes[p];
    const Volume& y = volumes[q];
    if (&x.collider->gameObject() == &y.collider->gameObject()) return;
    if (!Overlap(x, y)) return;
    if (q < p) std::swap(p, q);
    current_.push_back(Contact{Key(volumes[p].collider->id()), Key(volumes[q].collider->id()), p, q});
  };
  // Drops the volumes whose x range ended before `minX` and tests the others.
  auto sweepOpen = [&](std::vector<std::uint32_t>& open, std::uint32_t at, float minX) {
    std::size_t kept = 0;
    for (std::size_t k = 0; k < open.size(); ++k) {
      std::uint32_t other = open[k];
      if (volumes[other].bounds.max().x < minX) continue;
      open[kept++] = other;
      test(other, at);
    }
    open.resize(kept);
  };
  for (std::uint32_t at : order) {
    const Volume& v = volumes[at];
    const float minX = v.bounds.min().x;
    sweepOpen(openTriggers_, at, minX);
    if (v.trigger) {
      sweepOpen(openOthers_, at, minX);
      openTriggers_.push_back(at);
    } else {
      openOthers_.push_back(at);
    }
  }
  auto byIds = [](const Contact& l, const Contact& r) { return l.a != r.a ? l.a < r.a : l.b < r.b; };
  std::sort(current_.begin(), current_.end(), byIds);

  begun_.clear();
  for (const Contact& c : current_)
    if (!std::binary_search(contacts_.begin(), contacts_.end(), c, byIds)) begun_.push_back(c);
  contacts_.swap(current_);

  std::sort(begun_.begin(), begun_.end(), [](const Contact& l, const Contact& r) {
    return l.first != r.first ? l.first < r.first : l.second < r.second;
  });
  for (const Contact& c : begun_) {
    const Ref<Collider>& first = volumes[c.first].ref;
    const Ref<Collider>& second = volumes[c.second].ref;
    if (!first || !second) continue;
    Ref<GameObject> firstObject(first->gameObject()), secondObject(second->gameObject());
    SendToObject(firstObject, second);
    SendToObject(secondObject, first);
  }
}

}  // namespace platform
