#pragma once
// Draws a rigid mesh with its object (see Renderer.h).

#include "platform/presentation/Renderer.h"

namespace platform {

class MeshRenderer final : public Behaviour<MeshRenderer, Renderer> {};

}  // namespace platform
