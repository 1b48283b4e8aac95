/*
 * Holds a numbered list of launchers and passes a fire request to the one asked for, which decides
 * for itself whether it shoots.
 */
#include "platform/kit/WeaponController.h"

#include "platform/core/GameObject.h"
#include "platform/kit/WeaponLauncher.h"

namespace platform {

void WeaponController::Awake() {
  // A list that already has entries is left alone, so its numbering stands.
  if (!launchers.empty()) return;
  for (WeaponLauncher* l : gameObject().GetComponentsInChildren<WeaponLauncher>(true)) launchers.emplace_back(l);
}

bool WeaponController::LaunchWeapon(int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= launchers.size()) return false;
  WeaponLauncher* launcher = launchers[static_cast<std::size_t>(index)].get();
  // An empty entry counts as not fired.
  return launcher && launcher->Shoot();
}

const HandlerTable* WeaponController::Handlers() const {
  static const HandlerTable table{{PLATFORM_HANDLER(WeaponController, LaunchWeapon)}};
  return &table;
}

const FieldTable* WeaponController::Fields() const {
  static const FieldTable table{{PLATFORM_FIELD(WeaponController, launchers)}};
  return &table;
}

}  // namespace platform
