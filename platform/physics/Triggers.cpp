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

Triggers::Volume& Triggers::Exact(std::uint32_t index) {
  Volume& v = volumes_[index];
  if (!v.exact) {
    v.bounds = v.collider->bounds();
    v.exact = true;
    if (v.sphere) v.radius = v.bounds.size.x * 0.5f;
  }
  return v;
}

void Triggers::TestPair(std::uint32_t p, std::uint32_t q) {
  if (!volumes_[p].loose.Intersects(volumes_[q].loose)) return;
  const Volume& x = Exact(p);
  const Volume& y = Exact(q);
  if (&x.collider->gameObject() == &y.collider->gameObject()) return;
  if (!Overlap(x, y)) return;
  if (q < p) std::swap(p, q);
  current_.push_back(Contact{Key(volumes_[p].collider->id()), Key(volumes_[q].collider->id()), p, q});
}

void Triggers::Check() {
  std::vector<Volume>& volumes = volumes_;
  volumes.clear();
  triggers_.clear();
  for (const Colliders::Entry& e : Colliders::Of(world_).Settled()) {
    Collider* c = e.collider;
    if (c->isTrigger) triggers_.push_back(static_cast<std::uint32_t>(volumes.size()));
    volumes.push_back(Volume{c, Ref<Collider>(c), c->looseBounds(), Bounds{}, false, e.sphere, 0.0f, c->isTrigger});
  }

  // Only pairs with a trigger count. With few triggers each is tested against
  // every volume; otherwise a sort and sweep along x compares a volume with the
  // triggers whose x range is still open, and a trigger also with the other
  // volumes whose range is open, so crowds of plain colliders are never compared
  // with each other. Either way a pair is tested on the loose boxes first.
  current_.clear();
  const std::size_t n = volumes.size();
  if (triggers_.size() <= kFewTriggers) {
    for (std::uint32_t t : triggers_)
      for (std::uint32_t j = 0; j < n; ++j)
        if (j != t && !(volumes[j].trigger && j < t)) TestPair(t, j);
  } else {
    std::vector<std::uint32_t>& order = order_;
    order.resize(n);
    for (std::uint32_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [&](std::uint32_t l, std::uint32_t r) {
      const float a = volumes[l].loose.min().x, b = volumes[r].loose.min().x;
      return a != b ? a < b : l < r;
    });
    openTriggers_.clear();
    openOthers_.clear();
    // Drops the volumes whose x range ended before `minX` and tests the others.
    auto sweepOpen = [&](std::vector<std::uint32_t>& open, std::uint32_t at, float minX) {
      std::size_t kept = 0;
      for (std::size_t k = 0; k < open.size(); ++k) {
        std::uint32_t other = open[k];
        if (volumes[other].loose.max().x < minX) continue;
        open[kept++] = other;
        TestPair(other, at);
      }
      open.resize(kept);
    };
    for (std::uint32_t at : order) {
      const float minX = volumes[at].loose.min().x;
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
