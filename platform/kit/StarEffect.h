#pragma once
// A star effect on the level-complete panel: activating its object plays the
// first particle effect in its tree (its burst), and counts the showing.

#include "platform/core/Component.h"
#include "platform/core/Fields.h"

namespace platform {

class StarEffect final : public Behaviour<StarEffect>, public Inspectable {
 public:
  int timesShown() const { return shown_; }

  const FieldTable* Fields() const override;

 protected:
  void OnEnable() override;

 private:
  int shown_ = 0;
};

}  // namespace platform
