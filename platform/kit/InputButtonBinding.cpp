/*
 * Turns the press and release edges of one input into handler calls on another component,
 * remembering in `held_` whether a release is still owed so that disabling can deliver it.
 */
#include "platform/kit/InputButtonBinding.h"

#include "platform/core/World.h"
#include "platform/presentation/Input.h"

namespace platform {

void InputButtonBinding::Update() {
  const Input& input = Input::Of(world());
  const auto key = KeyCodeFromName(button);
  const bool down = key ? input.GetKeyDown(*key) : input.GetButtonDown(button);
  const bool up = key ? input.GetKeyUp(*key) : input.GetButtonUp(button);
  // Settled before either handler runs, so a handler that disables this binding finds OnDisable
  // owing the right release.
  if (down) held_ = true;
  if (up) held_ = false;
  Component* t = target.get();
  if (!t) return;
  if (down && !onDown.empty()) t->CallHandler(onDown, downArg);
  // `target` is tested again because the onDown handler may have destroyed it.
  if (up && !onUp.empty() && target) t->CallHandler(onUp, upArg);
}

void InputButtonBinding::OnDisable() {
  if (!held_) return;
  held_ = false;
  if (Component* t = target.get(); t && !onUp.empty()) t->CallHandler(onUp, upArg);
}

const FieldTable* InputButtonBinding::Fields() const {
  static const FieldTable table{{
      PLATFORM_FIELD(InputButtonBinding, button),
      PLATFORM_FIELD(InputButtonBinding, target),
      PLATFORM_FIELD(InputButtonBinding, onDown),
      PLATFORM_FIELD(InputButtonBinding, onUp),
  }};
  return &table;
}

}  // namespace platform
