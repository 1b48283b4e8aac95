#pragma once
// Draws a mesh deformed by a skeleton (characters). A renderer of its own kind:
// a search for mesh renderers does not find it (see Renderer.h).

#include "platform/presentation/Renderer.h"

namespace platform {

class SkinnedMeshRenderer final : public Behaviour<SkinnedMeshRenderer, Renderer> {};

}  // namespace platform
