/*
 * Runs tweens in pooled slots and hands out slot-and-generation handles to them. Starting one
 * fills a slot, appends its index to the start order and emits the start value; from then on a
 * Late-phase hook walks that order, turns clock steps into an eased fraction and passes the
 * interpolated value to on-update. Ending a tween only marks its slot. A sweep empties and pools
 * ended slots once the outermost busy scope closes, because callbacks can start or end tweens
 * during the walk.
 */
#include "platform/time/Tween.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Transform.h"
#include "platform/core/World.h"

namespace platform {

namespace {
constexpr double kPi = 3.14159265358979323846;

// Four parabolas of equal steepness that meet at 1, each measured from the centre of its own
// piece; 7.5625 is 2.75 squared. At t = 2 / 2.75 the second piece gives 0.5 * 0.5 + 0.75 = 1, and
// the last reaches 0.125 * 0.125 + 0.984375 = 1 at t = 1.
double OutBounce(double t) {
  constexpr double n1 = 7.5625, d1 = 2.75;
  if (t < 1.0 / d1) return n1 * t * t;
  if (t < 2.0 / d1) {
    t -= 1.5 / d1;
    return n1 * t * t + 0.75;
  }
  if (t < 2.5 / d1) {
    t -= 2.25 / d1;
    return n1 * t * t + 0.9375;
  }
  t -= 2.625 / d1;
  return n1 * t * t + 0.984375;
}

// Expects t strictly between 0 and 1; EaseValue answers the ends itself, since some formulas miss
// them: InExpo at 0 would give 2^-10, about 0.001.
double Curve(Ease ease, double t) {
  constexpr double c1 = 1.70158, c2 = c1 * 1.525, c3 = c1 + 1.0;
  constexpr double c4 = 2.0 * kPi / 3.0, c5 = 2.0 * kPi / 4.5;
  switch (ease) {
    case Ease::Linear: return t;
    case Ease::InQuad: return t * t;
    case Ease::OutQuad: return 1.0 - (1.0 - t) * (1.0 - t);
    case Ease::InOutQuad: return t < 0.5 ? 2.0 * t * t : 1.0 - std::pow(-2.0 * t + 2.0, 2) / 2.0;
    case Ease::InCubic: return t * t * t;
    case Ease::OutCubic: return 1.0 - std::pow(1.0 - t, 3);
    case Ease::InOutCubic: return t < 0.5 ? 4.0 * t * t * t : 1.0 - std::pow(-2.0 * t + 2.0, 3) / 2.0;
    case Ease::InQuart: return t * t * t * t;
    case Ease::OutQuart: return 1.0 - std::pow(1.0 - t, 4);
    case Ease::InOutQuart: return t < 0.5 ? 8.0 * std::pow(t, 4) : 1.0 - std::pow(-2.0 * t + 2.0, 4) / 2.0;
    case Ease::InSine: return 1.0 - std::cos(t * kPi / 2.0);
    case Ease::OutSine: return std::sin(t * kPi / 2.0);
    case Ease::InOutSine: return -(std::cos(kPi * t) - 1.0) / 2.0;
    case Ease::InExpo: return std::pow(2.0, 10.0 * t - 10.0);
    case Ease::OutExpo: return 1.0 - std::pow(2.0, -10.0 * t);
    case Ease::InOutExpo:
      return t < 0.5 ? std::pow(2.0, 20.0 * t - 10.0) / 2.0 : (2.0 - std::pow(2.0, -20.0 * t + 10.0)) / 2.0;
    case Ease::InBack: return c3 * t * t * t - c1 * t * t;
    case Ease::OutBack: return 1.0 + c3 * std::pow(t - 1.0, 3) + c1 * std::pow(t - 1.0, 2);
    case Ease::InOutBack:
      return t < 0.5 ? (std::pow(2.0 * t, 2) * ((c2 + 1.0) * 2.0 * t - c2)) / 2.0
                     : (std::pow(2.0 * t - 2.0, 2) * ((c2 + 1.0) * (t * 2.0 - 2.0) + c2) + 2.0) / 2.0;
    case Ease::InElastic: return -std::pow(2.0, 10.0 * t - 10.0) * std::sin((t * 10.0 - 10.75) * c4);
    case Ease::OutElastic: return std::pow(2.0, -10.0 * t) * std::sin((t * 10.0 - 0.75) * c4) + 1.0;
    case Ease::InOutElastic:
      return t < 0.5 ? -(std::pow(2.0, 20.0 * t - 10.0) * std::sin((20.0 * t - 11.125) * c5)) / 2.0
                     : (std::pow(2.0, -20.0 * t + 10.0) * std::sin((20.0 * t - 11.125) * c5)) / 2.0 + 1.0;
    case Ease::InBounce: return 1.0 - OutBounce(1.0 - t);
    case Ease::OutBounce: return OutBounce(t);
    case Ease::InOutBounce: return t < 0.5 ? (1.0 - OutBounce(1.0 - 2.0 * t)) / 2.0 : (1.0 + OutBounce(2.0 * t - 1.0)) / 2.0;
  }
  return t;
}
}  // namespace

float EaseValue(Ease ease, float t) {
  if (!(t > 0.0f)) return 0.0f;  // also NaN
  if (t >= 1.0f) return 1.0f;
  return static_cast<float>(Curve(ease, static_cast<double>(t)));
}

// --- handle -------------------------------------------------------------------

bool TweenHandle::IsActive() const { return owner_ && owner_->Find(slot_, generation_); }

TweenHandle& TweenHandle::SetEase(Ease ease) {
  if (auto* s = owner_ ? owner_->Find(slot_, generation_) : nullptr) s->ease = ease;
  return *this;
}

TweenHandle& TweenHandle::SetDelay(float seconds) {
  if (auto* s = owner_ ? owner_->Find(slot_, generation_) : nullptr) s->delay = std::max<Micros>(0, SecondsToMicros(seconds));
  return *this;
}

TweenHandle& TweenHandle::SetLoops(int loops, LoopType type) {
  if (auto* s = owner_ ? owner_->Find(slot_, generation_) : nullptr) {
    // A negative count becomes -1 (endless) and 0 becomes 1, so the rest of the code meets either
    // -1 or a count of at least 1.
    s->loops = loops < 0 ? -1 : std::max(1, loops);
    s->loopType = type;
  }
  return *this;
}

TweenHandle& TweenHandle::SetUnscaled(bool unscaled) {
  if (auto* s = owner_ ? owner_->Find(slot_, generation_) : nullptr) s->unscaled = unscaled;
  return *this;
}

TweenHandle& TweenHandle::SetTarget(const Object& target) {
  if (auto* s = owner_ ? owner_->Find(slot_, generation_) : nullptr) {
    s->hasTarget = true;
    // Keeps the id rather than a pointer, so Advance can ask whether the target still exists
    // without touching a destroyed object.
    s->target = target.id();
  }
  return *this;
}

TweenHandle& TweenHandle::OnComplete(std::function<void()> onComplete) {
  if (auto* s = owner_ ? owner_->Find(slot_, generation_) : nullptr) s->onComplete = std::move(onComplete);
  return *this;
}

void TweenHandle::Cancel() {
  if (auto* s = owner_ ? owner_->Find(slot_, generation_) : nullptr) owner_->Finish(*s, false);
}

void TweenHandle::Complete() {
  if (auto* s = owner_ ? owner_->Find(slot_, generation_) : nullptr) {
    // On-update may cancel this very tween; the busy scope delays the sweep, so the running
    // callback is not cleared under itself.
    Tweens::Busy busy(*owner_);
    // An even ping-pong ends where it began: 2 loops emit fraction 0, while 3 loops or an endless
    // run emit 1.
    bool backToStart = s->loopType == LoopType::PingPong && s->loops > 0 && s->loops % 2 == 0;
    owner_->Emit(*s, backToStart ? 0.0f : 1.0f);
    if (s->active && s->generation == generation_) owner_->Finish(*s, true);
  }
}

// --- service ------------------------------------------------------------------

Tweens& Tweens::Of(World& world) {
  return world.services().GetOrAdd<Tweens>([&] { return std::make_shared<Tweens>(world); });
}

// Starting from the current clocks keeps the first Advance from counting time that passed before
// the service existed.
Tweens::Tweens(World& world)
    : world_(world), lastScaled_(world.time().scaledNow()), lastReal_(world.time().realNow()) {
  hook_ = world_.AddFrameHook(FramePhase::Late, [this] { Advance(); });
}

Tweens::~Tweens() { world_.RemoveFrameHook(hook_); }

Tweens::Busy::~Busy() {
  if (--tweens.busy_ == 0 && tweens.needsSweep_) tweens.Sweep();
}

Tweens::Slot* Tweens::Find(std::uint32_t slot, std::uint32_t generation) {
  if (slot >= slots_.size()) return nullptr;
  Slot& s = *slots_[slot];
  return s.active && s.generation == generation ? &s : nullptr;
}

const Tweens::Slot* Tweens::Find(std::uint32_t slot, std::uint32_t generation) const {
  return const_cast<Tweens*>(this)->Find(slot, generation);
}

TweenHandle Tweens::Start(Vector3 from, Vector3 to, float duration, bool isVector) {
  std::uint32_t index;
  if (!free_.empty()) {
    index = free_.back();
    free_.pop_back();
  } else {
    index = static_cast<std::uint32_t>(slots_.size());
    // Each slot is allocated on its own, so Slot references held across a callback survive the
    // vector growing.
    slots_.push_back(std::make_unique<Slot>());
  }
  Slot& s = *slots_[index];
  // The generation outlives the reset: a slot used once goes from 1 to 2, so an old handle with 1
  // still fails Find after the slot is reused.
  std::uint32_t generation = s.generation;
  s = Slot{};
  s.generation = generation;
  s.active = true;
  s.isVector = isVector;
  s.from = from;
  s.to = to;
  s.duration = std::max<Micros>(0, SecondsToMicros(duration));
  // This frame's clock step began before the tween did, so Advance passes over it once; -1 matches
  // no frame, since the count starts at 0 and rises.
  s.skipFrame = world_.inFrame() ? world_.time().frameCount() : -1;
  order_.push_back(index);
  ++active_;
  return TweenHandle(this, index, generation);
}

// Shares the vector path by carrying the value in x. On-update first runs before the handle is
// returned.
TweenHandle Tweens::Float(float from, float to, float duration, std::function<void(float)> onUpdate) {
  TweenHandle h = Start({from, 0, 0}, {to, 0, 0}, duration, false);
  Slot& s = *slots_[h.slot_];
  s.onFloat = std::move(onUpdate);
  Busy busy(*this);
  Emit(s, 0.0f);
  return h;
}

TweenHandle Tweens::Vector(Vector3 from, Vector3 to, float duration, std::function<void(Vector3)> onUpdate) {
  TweenHandle h = Start(from, to, duration, true);
  Slot& s = *slots_[h.slot_];
  s.onVector = std::move(onUpdate);
  Busy busy(*this);
  Emit(s, 0.0f);
  return h;
}

TweenHandle Tweens::Move(Transform& transform, Vector3 worldTo, float duration) {
  Transform* t = &transform;
  // The start position is read once, here. Binding the target keeps Advance from using the
  // captured pointer after the transform is destroyed.
  return Vector(transform.position(), worldTo, duration, [t](Vector3 v) { t->SetPosition(v); }).SetTarget(transform);
}

TweenHandle Tweens::MoveLocal(Transform& transform, Vector3 localTo, float duration) {
  Transform* t = &transform;
  return Vector(transform.localPosition, localTo, duration, [t](Vector3 v) { t->localPosition = v; })
      .SetTarget(transform);
}

TweenHandle Tweens::ScaleLocal(Transform& transform, Vector3 localTo, float duration) {
  Transform* t = &transform;
  return Vector(transform.localScale, localTo, duration, [t](Vector3 v) { t->localScale = v; }).SetTarget(transform);
}

// Fractions 0 and 1 give the stored ends without rounding. Others may lie outside 0..1 with back
// and elastic curves, so the interpolation must not clamp.
void Tweens::Emit(Slot& s, float fraction) {
  Vector3 v = fraction == 0.0f   ? s.from
              : fraction == 1.0f ? s.to
                                 : Vector3{Mathf::LerpUnclamped(s.from.x, s.to.x, fraction),
                                           Mathf::LerpUnclamped(s.from.y, s.to.y, fraction),
                                           Mathf::LerpUnclamped(s.from.z, s.to.z, fraction)};
  if (s.isVector) {
    if (s.onVector) s.onVector(v);
  } else if (s.onFloat) {
    s.onFloat(v.x);
  }
}

// Bumping the generation makes existing handles inactive at once, while the index stays in the
// start order until a sweep. The early return keeps the active count right when a slot has already
// ended.
void Tweens::Kill(Slot& s) {
  if (!s.active) return;
  s.active = false;
  ++s.generation;
  --active_;
  needsSweep_ = true;
  if (busy_ == 0) Sweep();
}

void Tweens::Finish(Slot& s, bool callComplete) {
  Busy busy(*this);
  // Ends the tween before on-complete runs, so the callback sees it inactive and cannot complete
  // it again.
  Kill(s);
  // The slot is not released while `busy` holds, so the callback stays valid.
  if (callComplete && s.onComplete) s.onComplete();
}

// Compacts in place and keeps start order: with slot 1 ended, 4, 1, 7 becomes 4, 7 and slot 1
// joins the free list. Clearing the callbacks releases what they captured.
void Tweens::Sweep() {
  needsSweep_ = false;
  std::size_t out = 0;
  for (std::size_t i = 0; i < order_.size(); ++i) {
    std::uint32_t index = order_[i];
    Slot& s = *slots_[index];
    if (s.active) {
      order_[out++] = index;
      continue;
    }
    s.onFloat = nullptr;
    s.onVector = nullptr;
    s.onComplete = nullptr;
    free_.push_back(index);
  }
  order_.resize(out);
}

void Tweens::CancelAll(const Object& target) {
  ObjectId id = target.id();
  // Without this scope the first Kill could sweep and shrink the order while the loop walks it.
  Busy busy(*this);
  for (std::uint32_t index : order_) {
    Slot& s = *slots_[index];
    if (s.active && s.hasTarget && s.target == id) Kill(s);
  }
}

void Tweens::CancelAll() {
  Busy busy(*this);
  for (std::uint32_t index : order_) Kill(*slots_[index]);
}

bool Tweens::IsTweening(const Object& target) const {
  ObjectId id = target.id();
  return std::any_of(order_.begin(), order_.end(), [&](std::uint32_t index) {
    const Slot& s = *slots_[index];
    return s.active && s.hasTarget && s.target == id;
  });
}

void Tweens::Advance() {
  const Time& time = world_.time();
  Micros scaledStep = time.scaledNow() - lastScaled_;
  Micros realStep = time.realNow() - lastReal_;
  lastScaled_ = time.scaledNow();
  lastReal_ = time.realNow();
  std::int64_t frame = time.frameCount();

  Busy busy(*this);
  // Tweens started by callbacks below are appended and wait for the next frame.
  std::size_t count = order_.size();
  for (std::size_t i = 0; i < count; ++i) {
    Slot& s = *slots_[order_[i]];
    if (!s.active || s.skipFrame == frame) continue;
    if (s.hasTarget && !ObjectRegistry::IsAlive(s.target)) {
      Kill(s);
      continue;
    }
    s.elapsed += s.unscaled ? realStep : scaledStep;
    // Negative while the delay lasts: 0.4 s elapsed with a 0.5 s delay gives -0.1 s, and nothing
    // is emitted.
    Micros running = s.elapsed - s.delay;
    if (running < 0) continue;
    bool pingPong = s.loopType == LoopType::PingPong;
    // The zero-duration test comes first and also protects the division below. With 2 s and 3
    // loops the end is at 6 s; a loop count of -1 never gets there by time.
    if (s.duration <= 0 || (s.loops > 0 && running >= s.duration * s.loops)) {
      bool backToStart = pingPong && s.loops > 0 && s.loops % 2 == 0 && s.duration > 0;
      Emit(s, backToStart ? 0.0f : 1.0f);
      if (s.active) Finish(s, true);
      continue;
    }
    // For a 2 s ping-pong at 2.5 s, cycle is 1 and phase 0.25, flipped to 0.75. Flipping before
    // easing makes the way back retrace the same curve.
    Micros cycle = running / s.duration;
    double phase = static_cast<double>(running % s.duration) / static_cast<double>(s.duration);
    if (pingPong && cycle % 2 == 1) phase = 1.0 - phase;
    Emit(s, EaseValue(s.ease, static_cast<float>(phase)));
  }
}

}  // namespace platform
