#pragma once
// Tweens: a float or a 3-vector carried from a start value to an end value over a
// duration along an easing curve, handed to an on-update callback as it goes.
// Value tweens serve game code directly; the transform tweens (and, built on
// Float, UI tweens of position, scale and alpha) bind to the object they move.
//
//   Tweens::Of(world()).Float(value, 1.0f, 2.0f, [this](float v) { value = v; })
//       .SetEase(Ease::InElastic)
//       .SetTarget(*this);
//
// Contract
// - Starting a tween hands its start value to on-update at once.
// - Tweens advance in the world's Late frame phase (Lifecycle.h), in the order
//   they were started, by the frame's step of their clock: scaled time by default
//   (a time scale of 0 holds them), real time after SetUnscaled(). Time counts
//   from the start: a tween started during a frame first advances in the next
//   frame, so a 2 s tween started in a frame's Update ends in the frame whose
//   clock reads 2 s later.
// - A delay (SetDelay) holds the tween at its start value for that long.
// - When the elapsed time reaches delay + duration x loops, the end value is
//   handed over exactly (the start value for a ping-pong with an even number of
//   loops), the tween ends, then on-complete is called. A duration <= 0 ends at
//   the first advance. Loops: 1 by default, -1 for endless; a ping-pong loop is
//   one way, so 2 loops go there and back.
// - Cancel ends a tween without further callbacks. Complete hands over the end
//   value and calls on-complete at once.
// - A tween with a target (SetTarget; the transform tweens bind their object's
//   transform) ends silently, without callbacks, once the target is destroyed, so
//   callbacks that capture it never run on a dead object.
// - Callbacks may start tweens and cancel any tween, their own included; a tween
//   started from a callback first advances in the next frame.
// - Configure a tween (SetEase, SetDelay, ...) right after starting it; the
//   settings apply from its next advance. Setters on a handle that has ended do
//   nothing.
// - A handle is valid for the life of its world; it tests inactive once its
//   tween has ended. Slots are pooled and reused; a callback whose captures are
//   trivially copyable and at most 16 bytes (say `this` and a pointer) is stored
//   without allocating.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/time/Time.h"

namespace platform {

class World;
class Transform;
class Tweens;

enum class Ease {
  Linear,
  InQuad, OutQuad, InOutQuad,
  InCubic, OutCubic, InOutCubic,
  InQuart, OutQuart, InOutQuart,
  InSine, OutSine, InOutSine,
  InExpo, OutExpo, InOutExpo,
  InBack, OutBack, InOutBack,
  InElastic, OutElastic, InOutElastic,
  InBounce, OutBounce, InOutBounce,
};

// The eased fraction for the linear fraction t (clamped to 0..1). Every curve is
// exactly 0 at 0 and 1 at 1; the back and elastic curves leave 0..1 in between.
float EaseValue(Ease ease, float t);

enum class LoopType { Restart, PingPong };

class TweenHandle {
 public:
  TweenHandle() = default;

  bool IsActive() const;
  explicit operator bool() const { return IsActive(); }

  TweenHandle& SetEase(Ease ease);
  TweenHandle& SetDelay(float seconds);
  TweenHandle& SetLoops(int loops, LoopType type = LoopType::Restart);
  TweenHandle& SetUnscaled(bool unscaled = true);
  TweenHandle& SetTarget(const Object& target);
  TweenHandle& OnComplete(std::function<void()> onComplete);

  void Cancel();
  void Complete();

 private:
  friend class Tweens;
  TweenHandle(Tweens* owner, std::uint32_t slot, std::uint32_t generation)
      : owner_(owner), slot_(slot), generation_(generation) {}
  Tweens* owner_ = nullptr;
  std::uint32_t slot_ = 0;
  std::uint32_t generation_ = 0;
};

class Tweens {
 public:
  // One per world, made on first use and owned by the world's services.
  static Tweens& Of(World& world);

  explicit Tweens(World& world);
  ~Tweens();
  Tweens(const Tweens&) = delete;
  Tweens& operator=(const Tweens&) = delete;

  TweenHandle Float(float from, float to, float duration, std::function<void(float)> onUpdate);
  TweenHandle Vector(Vector3 from, Vector3 to, float duration, std::function<void(Vector3)> onUpdate);
  // From the transform's current value; bound to the transform.
  TweenHandle Move(Transform& transform, Vector3 worldTo, float duration);
  TweenHandle MoveLocal(Transform& transform, Vector3 localTo, float duration);
  TweenHandle ScaleLocal(Transform& transform, Vector3 localTo, float duration);

  // Ends, without callbacks, every tween bound to the target.
  void CancelAll(const Object& target);
  void CancelAll();
  bool IsTweening(const Object& target) const;
  std::size_t activeCount() const { return active_; }

 private:
  friend class TweenHandle;

  struct Slot {
    std::uint32_t generation = 1;
    bool active = false;
    bool isVector = false;
    bool unscaled = false;
    bool hasTarget = false;
    Ease ease = Ease::Linear;
    LoopType loopType = LoopType::Restart;
    int loops = 1;
    Vector3 from;
    Vector3 to;
    Micros duration = 0;
    Micros delay = 0;
    Micros elapsed = 0;
    std::int64_t skipFrame = -1;  // the frame it was started in, when started during one
    ObjectId target;
    std::function<void(float)> onFloat;
    std::function<void(Vector3)> onVector;
    std::function<void()> onComplete;
  };

  // Marks the end of a callback-free stretch: slots are released only when no
  // callback is running, so a running callback's storage is never freed under it.
  struct Busy {
    explicit Busy(Tweens& t) : tweens(t) { ++tweens.busy_; }
    ~Busy();
    Tweens& tweens;
  };

  TweenHandle Start(Vector3 from, Vector3 to, float duration, bool isVector);
  Slot* Find(std::uint32_t slot, std::uint32_t generation);
  const Slot* Find(std::uint32_t slot, std::uint32_t generation) const;
  void Emit(Slot& s, float fraction);
  void Finish(Slot& s, bool callComplete);
  void Kill(Slot& s);
  void Sweep();
  void Advance();

  World& world_;
  int hook_ = 0;
  std::vector<std::unique_ptr<Slot>> slots_;
  std::vector<std::uint32_t> free_;
  std::vector<std::uint32_t> order_;  // slots in start order, ended ones until swept
  std::size_t active_ = 0;
  int busy_ = 0;
  bool needsSweep_ = false;
  Micros lastScaled_ = 0;
  Micros lastReal_ = 0;
};

}  // namespace platform
