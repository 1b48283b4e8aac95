#pragma once
// Keeps the button that starts the waves off while spawners run. It sits on the
// wave manager's object (found on start); when the spawners use that object as
// the parent of their units, its children are the units still standing.
//
// SetButtonInteractable(val) (response of a bool listener on the spawners'
// spawner-finished event): for false only, while the manager has started and
// not finished, the button is made not interactable. True does nothing here.
// Every frame: a button that is not interactable becomes interactable once the
// manager reports its spawners finished and this object has no children left.

#include "platform/core/Component.h"
#include "platform/core/Handlers.h"
#include "platform/core/Object.h"
#include "platform/presentation/UI.h"
#include "waves/WaveManager.h"

namespace Skirmora::Demo {

class ManagerSpawnButton final : public platform::Behaviour<ManagerSpawnButton> {
 public:
  ManagerSpawnButton() = default;
  // A copy takes the button; it finds its own manager.
  ManagerSpawnButton(const ManagerSpawnButton& o) : Behaviour(o), button(o.button) {}

  platform::Ref<platform::Button> button;

  const platform::Ref<WaveManager>& Manager() const { return waveManager; }

  void SetButtonInteractable(bool val);

  const platform::HandlerTable* Handlers() const override;

 protected:
  void Start() override;
  void Update() override;

 private:
  platform::Ref<WaveManager> waveManager;
};

}  // namespace Skirmora::Demo
