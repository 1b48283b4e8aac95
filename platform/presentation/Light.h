#pragma once
// A light source in the scene. Game code sets its intensity; it lights nothing
// here, a front end may show it. The enabled flag is the component's own.

#include "platform/core/Component.h"

namespace platform {

class Light : public Behaviour<Light> {
 public:
  float intensity = 1.0f;
};

}  // namespace platform
