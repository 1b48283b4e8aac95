#pragma once
// Spins an object about the vertical axis at 100 degrees per second of scaled
// time. At start `angle` takes the object's Euler angles; every frame its y grows
// by 100 x the frame time and the object's Euler angles are set to it, so the
// x and z angles stay as they were at start.

#include "platform/Engine.h"

class Rotate : public platform::Behaviour<Rotate> {
 public:
  platform::Vector3 angle;

 protected:
  void Start() override;
  void Update() override;
};
