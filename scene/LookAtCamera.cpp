/*
 * Runs one look routine either from start or from every frame, and also offers it by name through
 * the handler table for outside callers.
 */
#include "scene/LookAtCamera.h"

void LookAtCamera::Start() {
  if (!lookAtCamera) lookAtCamera = platform::Camera::Main(world());
  if (lookOnlyOnAwake) LookCam();
}

void LookAtCamera::Update() {
  if (!lookOnlyOnAwake) LookCam();
}

void LookAtCamera::LookCam() {
  if (!lookAtCamera) return;
  transform().LookAt(lookAtCamera->transform().position());
}

const platform::HandlerTable* LookAtCamera::Handlers() const {
  static const platform::HandlerTable table{{PLATFORM_HANDLER(LookAtCamera, LookCam)}};
  return &table;
}
