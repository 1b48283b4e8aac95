#pragma once
// Something that draws its object. Disabling the component (SetEnabled(false))
// hides the object from view without deactivating it; isVisible() tells whether
// it would be drawn. Mesh, sprite or line renderers derive from it.

#include "platform/core/Component.h"

namespace platform {

class Renderer : public Behaviour<Renderer> {
 public:
  bool isVisible() const { return isActiveAndEnabled(); }
};

}  // namespace platform
