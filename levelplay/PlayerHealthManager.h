#pragma once
// A stand-alone health bar: on start `currentHealth` := `totalHealth` and the
// image shows full (totalHealth / totalHealth). Nothing else calls it; the level
// controller keeps the player's health itself.

#include "platform/core/Component.h"
#include "platform/core/Fields.h"
#include "platform/core/Object.h"
#include "platform/presentation/UI.h"

class PlayerHealthManager : public platform::Behaviour<PlayerHealthManager>, public platform::Inspectable {
 public:
  platform::Ref<platform::Image> playerHealthImage;
  float totalHealth = 100.0f;
  float currentHealth = 0.0f;

  const platform::FieldTable* Fields() const override;

 protected:
  void Start() override;
};
