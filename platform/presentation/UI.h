#pragma once
// UI state. Widgets hold what a screen would show; nothing is drawn here (a front
// end reads these components). A panel is an ordinary GameObject that is
// activated and deactivated.
//
// - Image: an image showing the picture named by `sprite` (an asset name); as a
//   fill image, fillAmount is kept within 0..1.
// - CanvasGroup: the opacity of everything below it; alpha is kept within 0..1.
// - Text: a text label.
// - Button: a list of bound named handlers (see Handlers.h), called in order by Click.
// - InputBlocker: a layer over the whole screen (the loading screen) that takes
//   every tap while it is active and enabled, so buttons outside its tree cannot
//   be tapped through it.

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Handlers.h"
#include "platform/core/Object.h"

namespace platform {

class Image : public Behaviour<Image> {
 public:
  std::string sprite;

  float fillAmount() const { return fillAmount_; }
  // Clamped to 0..1 (NaN counts as 0).
  void SetFillAmount(float value);

 private:
  float fillAmount_ = 1.0f;
};

class CanvasGroup : public Behaviour<CanvasGroup> {
 public:
  float alpha() const { return alpha_; }
  // Clamped to 0..1 (NaN counts as 0).
  void SetAlpha(float value);

 private:
  float alpha_ = 1.0f;
};

class Text : public Behaviour<Text> {
 public:
  std::string text;
};

// One entry of a button's click list: call `handler` on `target` with `arg`.
struct ButtonBinding {
  Ref<Component> target;
  std::string handler;
  HandlerArg arg;
};

class Button : public Behaviour<Button> {
 public:
  // Scene data: called in this order on every click.
  std::vector<ButtonBinding> onClick;
  bool interactable = true;

  // A player's tap. Ignored when the button is not interactable, disabled, its
  // object is inactive, or an InputBlocker covers it. Otherwise calls every binding in order, over the list as it
  // was when the click began; a binding whose target is gone is skipped with a
  // warning, and an unknown handler name is reported by the target. Stops early if
  // a handler destroys the button.
  void Click();

  // Adds a binding (scene assembly and tests).
  void AddListener(Component& target, std::string handler, HandlerArg arg = {});
};

class InputBlocker : public Behaviour<InputBlocker> {
 public:
  // The active, enabled blocker that takes the taps meant for `button` (one whose
  // tree does not hold the button), or nullptr.
  static const InputBlocker* Covering(const Button& button);
};

}  // namespace platform
