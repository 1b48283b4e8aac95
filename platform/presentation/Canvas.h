#pragma once
// A canvas: a layer of UI drawn over the scene. Its object's active flag decides
// whether the layer exists; the component's enabled flag whether it is drawn, so a
// layer can stay alive (its buttons and state kept) while it is not shown.

#include "platform/core/Component.h"

namespace platform {

class Canvas : public Behaviour<Canvas> {
 public:
  bool isDrawn() const { return isActiveAndEnabled(); }
};

}  // namespace platform
