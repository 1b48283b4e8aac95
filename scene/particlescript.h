#pragma once
// Plays the particle system on its own object each time it is enabled, so the
// effect runs every time the object is shown.

#include "platform/Engine.h"

class particlescript : public platform::Behaviour<particlescript> {
 protected:
  void OnEnable() override;
};
