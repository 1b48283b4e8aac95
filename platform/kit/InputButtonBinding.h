#pragma once
// Binds an input button (or key) to named handlers, the way an on-screen button
// is bound (Handlers.h): in the frame the button goes down, `onDown` is called on
// `target` with `downArg`; in the frame it goes up, `onUp` with `upArg`. An empty
// handler name calls nothing. Acts only while enabled and active, so a form's
// bindings go with its control layer or its object; a binding disabled (or its
// object deactivated) while its button is held calls `onUp` then, so nothing stays
// held down behind a hidden control layer. A key name ("Space",
// "Mouse0", see KeyCodeName) is read as that key, anything else as a button.
//
// Used for held fire ("Fire1" down: FlyPlayerShooter.StartShooting 0; up:
// StopShooting) and for any other control a keyboard or script drives.

#include <string>

#include "platform/core/Component.h"
#include "platform/core/Fields.h"
#include "platform/core/Handlers.h"
#include "platform/core/Object.h"

namespace platform {

class InputButtonBinding final : public Behaviour<InputButtonBinding>, public Inspectable {
 public:
  InputButtonBinding() = default;
  InputButtonBinding(const InputButtonBinding& o)
      : Behaviour<InputButtonBinding>(o),
        button(o.button),
        target(o.target),
        onDown(o.onDown),
        downArg(o.downArg),
        onUp(o.onUp),
        upArg(o.upArg) {}

  std::string button = "Fire1";
  Ref<Component> target;
  std::string onDown;
  HandlerArg downArg;
  std::string onUp;
  HandlerArg upArg;

  const FieldTable* Fields() const override;

 protected:
  void Update() override;
  void OnDisable() override;

 private:
  bool held_ = false;
};

}  // namespace platform
