/*
 * Plays an authored animation through the world's tween service: Restart creates a tween whose
 * values go to Apply, which writes them to the target chosen by kind. The component keeps a handle
 * to its latest play only, and Complete and Kill act through it.
 */
#include "platform/presentation/UiTweens.h"

#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/presentation/UI.h"

namespace platform {

// handle_ and restarts_ keep their defaults, so a copy holds no grip on the original's play. A new
// configuration field must be added to this list by hand, or copies lose it.
UiTweenAnimation::UiTweenAnimation(const UiTweenAnimation& o)
    : Behaviour<UiTweenAnimation>(o),
      kind(o.kind),
      from(o.from),
      to(o.to),
      duration(o.duration),
      delay(o.delay),
      ease(o.ease),
      loops(o.loops),
      loopType(o.loopType),
      unscaled(o.unscaled),
      playOnEnable(o.playOnEnable) {}

void UiTweenAnimation::OnEnable() {
  if (playOnEnable) Restart();
}

void UiTweenAnimation::Apply(Vector3 value) {
  switch (kind) {
    case UiTweenKind::Scale: transform().localScale = value; break;
    case UiTweenKind::Move: transform().localPosition = value; break;
    case UiTweenKind::Fade:
      // Looked up for each value, so a CanvasGroup added during the play takes effect from the
      // next one.
      if (auto* group = GetComponent<CanvasGroup>()) group->SetAlpha(value.x);
      break;
    case UiTweenKind::Fill:
      if (auto* image = GetComponent<Image>()) image->SetFillAmount(value.x);
      break;
  }
}

void UiTweenAnimation::Restart() {
  handle_.Cancel();
  ++restarts_;
  // The callback holds a bare this; SetTarget below ends the tween with the component, before that
  // pointer could dangle.
  handle_ = Tweens::Of(world()).Vector(from, to, duration, [this](Vector3 v) { Apply(v); });
  handle_.SetEase(ease).SetDelay(delay).SetLoops(loops, loopType).SetUnscaled(unscaled).SetTarget(*this);
}

void UiTweenAnimation::Complete() { handle_.Complete(); }

void UiTweenAnimation::Kill() { handle_.Cancel(); }

const HandlerTable* UiTweenAnimation::Handlers() const {
  static const HandlerTable table{{
      PLATFORM_HANDLER(UiTweenAnimation, Restart),
      PLATFORM_HANDLER(UiTweenAnimation, Complete),
      PLATFORM_HANDLER(UiTweenAnimation, Kill),
  }};
  return &table;
}

void RestartTween(const Component* element) {
  if (!element) return;
  if (auto* animation = element->GetComponent<UiTweenAnimation>()) animation->Restart();
}

TweenHandle TweenFill(Image& image, float to, float duration, Ease ease) {
  Image* target = &image;
  return Tweens::Of(image.world())
      .Float(image.fillAmount(), to, duration, [target](float v) { target->SetFillAmount(v); })
      .SetEase(ease)
      .SetTarget(image);
}

}  // namespace platform
