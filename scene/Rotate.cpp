/*
 * Accumulates the turn in its own field and does not read it back after start.
 */
#include "scene/Rotate.h"

void Rotate::Start() { angle = transform().eulerAngles(); }

void Rotate::Update() {
  angle.y += 100.0f * world().time().deltaTime();
  transform().SetEulerAngles(angle);
}
