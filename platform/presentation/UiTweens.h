#pragma once
// UI tween animations, on the world's tween service (platform/time/Tween.h).
//
// UiTweenAnimation is an animation authored on a UI element's object (scene
// data): what it animates, from where to where, how long and along which curve.
// A panel restarts it when it wants the element to draw attention (a button
// popping in, a title sliding in). Restart puts the element back to `from` at
// once and plays the animation from the beginning; a play still running is
// cancelled first, so restarting never stacks two animations on one element.
// The animation is bound to its component: it ends silently when the component or
// its object is destroyed. Deactivating the object does not stop it.
//
// Kinds and what they drive (x of `from` / `to` for the one-value kinds):
// - Scale: the object's local scale;
// - Move: the object's local position;
// - Fade: the alpha of the CanvasGroup on the same object (nothing without one);
// - Fill: the fill amount of the Image on the same object (nothing without one).
//
// TweenFill: the stat-bar animation, the image's fill from its current amount to
// `to` over `duration` along `ease`, bound to the image. Tweens already running on
// the image are not stopped: the newest one handed a value last wins each frame.

#include "platform/core/Component.h"
#include "platform/core/Handlers.h"
#include "platform/core/Math.h"
#include "platform/time/Tween.h"

namespace platform {

class Image;

enum class UiTweenKind { Scale, Move, Fade, Fill };

class UiTweenAnimation : public Behaviour<UiTweenAnimation> {
 public:
  UiTweenAnimation() = default;
  // A copy takes the configuration, not the play in progress.
  UiTweenAnimation(const UiTweenAnimation& o);

  UiTweenKind kind = UiTweenKind::Scale;
  Vector3 from{0.0f, 0.0f, 0.0f};
  Vector3 to{1.0f, 1.0f, 1.0f};
  float duration = 0.5f;
  float delay = 0.0f;
  Ease ease = Ease::OutBack;
  int loops = 1;  // -1: endless
  LoopType loopType = LoopType::Restart;
  bool unscaled = false;  // real time instead of scaled time
  // Restart whenever the component becomes enabled.
  bool playOnEnable = false;

  void Restart();
  // Jumps to the end value at once.
  void Complete();
  // Stops where it is.
  void Kill();
  bool IsPlaying() const { return handle_.IsActive(); }
  // How many times the animation was (re)started, for inspection.
  int restartCount() const { return restarts_; }

  const HandlerTable* Handlers() const override;

 protected:
  void OnEnable() override;

 private:
  void Apply(Vector3 value);

  TweenHandle handle_;
  int restarts_ = 0;
};

// Restarts the UiTweenAnimation on the element's object, if it carries one.
void RestartTween(const Component* element);

TweenHandle TweenFill(Image& image, float to, float duration, Ease ease);

}  // namespace platform
