#pragma once
// A form's weapons: `launchers` in weapon-number order (when the scene lists none,
// every launcher in the object's tree, inactive ones included, in tree order when
// the controller is created). LaunchWeapon(i) asks launcher i to fire; the
// launcher limits its own rate. A number outside the list fires nothing.

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Fields.h"
#include "platform/core/Handlers.h"
#include "platform/core/Object.h"

namespace platform {

class WeaponLauncher;

class WeaponController final : public Behaviour<WeaponController>, public Inspectable {
 public:
  std::vector<Ref<WeaponLauncher>> launchers;

  // True when launcher `index` fired.
  bool LaunchWeapon(int index);

  const HandlerTable* Handlers() const override;
  const FieldTable* Fields() const override;

 protected:
  void Awake() override;
};

}  // namespace platform
