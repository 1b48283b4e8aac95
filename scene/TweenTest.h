#pragma once
// Tweens `value` from its value at start to `currentHealth` over 2 seconds of
// scaled time with an elastic ease-in. The tween is bound to this component and
// ends with it.

#include "platform/Engine.h"

class TweenTest : public platform::Behaviour<TweenTest> {
 public:
  float value = 0.0f;
  float currentHealth = 1.0f;

 protected:
  void Start() override;
};
