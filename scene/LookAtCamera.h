#pragma once
// Keeps an object facing a camera: its forward axis points at the camera's
// position, with world up. Without a configured camera it uses the scene's main
// camera found at start (Camera::Main). With `lookOnlyOnAwake` it turns once at
// start and no longer follows; otherwise it turns every frame. With no camera at
// all it leaves the object as it is.

#include "platform/presentation/Camera.h"
#include "platform/Engine.h"

class LookAtCamera : public platform::Behaviour<LookAtCamera> {
 public:
  platform::Ref<platform::Camera> lookAtCamera;
  bool lookOnlyOnAwake = false;

  void LookCam();

  const platform::HandlerTable* Handlers() const override;

 protected:
  void Start() override;
  void Update() override;
};
