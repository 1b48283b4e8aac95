#pragma once
// Held fire for a form that carries a weapon controller. StartShooting(i) (a
// fire button going down) sets `shooting` and the weapon number; every frame
// while `shooting` the controller is asked to fire weapon `index` (the weapon
// limits its own rate); StopShooting() (the button going up) clears `shooting`.
// Disabling the component (also by deactivating its form) clears `shooting`, so a
// form that comes back does not start firing by itself.

#include <cstdint>

#include "platform/core/Component.h"
#include "platform/core/Fields.h"
#include "platform/core/Handlers.h"
#include "platform/core/Object.h"
#include "platform/kit/WeaponController.h"

class FlyPlayerShooter : public platform::Behaviour<FlyPlayerShooter>, public platform::Inspectable {
 public:
  platform::Ref<platform::WeaponController> weapon;
  bool shooting = false;
  std::int32_t index = 0;

  void StartShooting(std::int32_t weaponIndex);
  void StopShooting();

  const platform::HandlerTable* Handlers() const override;
  const platform::FieldTable* Fields() const override;

 protected:
  void Start() override;
  void Update() override;
  void OnDisable() override;
};
