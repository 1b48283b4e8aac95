/*
 * Applies a small relative turn each frame, so no angle is stored.
 */
#include "scene/Rotator.h"

void Rotator::Update() { transform().Rotate(platform::Vector3::up(), speed * world().time().deltaTime()); }
