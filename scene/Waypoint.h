#pragma once
// A marker that is visible while editing a scene and invisible in play: at start
// it disables the renderer on its object, if there is one.

#include "platform/Engine.h"

class Waypoint : public platform::Behaviour<Waypoint> {
 protected:
  void Start() override;
};
