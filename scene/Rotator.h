#pragma once
// Turns an object about its own up axis by `speed` degrees per second of scaled
// time; a negative speed turns the other way.

#include "platform/Engine.h"

class Rotator : public platform::Behaviour<Rotator> {
 public:
  float speed = 0.0f;

 protected:
  void Update() override;
};
