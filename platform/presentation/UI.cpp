/*
 * Keeps widget values in range and carries a tap from the button, past a search for covering
 * blockers, to the named handlers of its bound targets. Handlers may destroy the button or edit
 * its list, so the loop runs over a copy and watches the button through a reference.
 */
#include "platform/presentation/UI.h"

#include "platform/core/GameObject.h"
#include "platform/core/Math.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"

namespace platform {

namespace {
// NaN fails the comparison and so takes the zero branch; 1.5 gives 1 and -0.2 gives 0.
float Clamp01OrZero(float v) { return v >= 0.0f ? Mathf::Clamp01(v) : 0.0f; }
}  // namespace

void Image::SetFillAmount(float value) { fillAmount_ = Clamp01OrZero(value); }

void CanvasGroup::SetAlpha(float value) { alpha_ = Clamp01OrZero(value); }

void Button::AddListener(Component& target, std::string handler, HandlerArg arg) {
  onClick.push_back(ButtonBinding{Ref<Component>(target), std::move(handler), std::move(arg)});
}

const InputBlocker* InputBlocker::Covering(const Button& button) {
  for (const InputBlocker* blocker : button.world().FindObjectsOfType<InputBlocker>()) {
    if (!blocker->isActiveAndEnabled()) continue;
    const Transform& layer = blocker->transform();
    const Transform& t = button.transform();
    // The identity test makes a button on the blocker's own object count as inside its tree.
    if (&t != &layer && !t.IsChildOf(layer)) return blocker;
  }
  return nullptr;
}

void Button::Click() {
  if (!interactable || !isActiveAndEnabled() || InputBlocker::Covering(*this)) return;
  Ref<Button> self(this);
  const std::vector<ButtonBinding> bindings = onClick;
  for (const ButtonBinding& b : bindings) {
    // Tested before each binding, since world() and name() below need a live button.
    if (!self) return;
    if (Component* target = b.target.get()) {
      target->CallHandler(b.handler, b.arg);
    } else {
      world().log().Warning("Button " + name() + ": the target of " + b.handler + " is missing");
    }
  }
}

}  // namespace platform
