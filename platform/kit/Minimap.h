#pragma once
// The minimap: a view from above that follows `target` (x and z) at `height`,
// looking straight down, every frame while enabled and active. With no target it
// stays where it is. Markers of enemies and targets are ordinary child objects of
// their owners, removed by them when they die.

#include "platform/core/Component.h"
#include "platform/core/Fields.h"
#include "platform/core/Object.h"

namespace platform {

class GameObject;

class Minimap final : public Behaviour<Minimap>, public Inspectable {
 public:
  Ref<GameObject> target;
  float height = 40.0f;

  const FieldTable* Fields() const override;

 protected:
  void Update() override;
};

}  // namespace platform
