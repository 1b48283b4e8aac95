#pragma once
// The scene loader: covers the screen, loads the scene named in
// LoadingData::sceneName asynchronously while a bar fills, then fades the loading
// screen out. One instance lives for the whole run, reached through
// AsyncLoading::_instance; it survives scene loads, and so do its sequences.
//
// Created: a loader created while `_instance` is alive destroys its own object
// (at the end of the frame); otherwise it becomes `_instance` and survives scene
// loads. Either way its `loadingScreen` is deactivated.
//
// LoadScene(): alpha 1, loading screen active, then the load sequence for the
// current LoadingData::sceneName. There is no busy flag: a call during a switch
// starts a second load sequence alongside the first, each ending with its own fade.
//
// Load sequence: waits 1 s of real time (it passes while the time scale is 0),
// then starts the asynchronous load and, in that frame and each following one,
// first tests whether the load is done (then runs the fade to alpha 0 over 1 s
// and ends), else sets the bar to progress / 0.99 clamped to 0..1 and waits a
// frame. The engine keeps progress at or below 0.9 until done, so the bar stops at
// about 0.909.
// A name that is not in the build cannot load: the engine logs an error naming
// the scene, the current scene keeps running, and the loading screen is taken
// down at once (alpha 0, inactive) rather than faded, since the fade runs on
// scaled time and the time scale may be 0. The loader stays usable.
//
// While the screen covers the old scene (from LoadScene until the load is done)
// the InputBlockers in the loading screen's tree are enabled, so no button of the
// old scene can be tapped through it (a second tap on a level's Next would go on
// two levels); once the new scene is loaded they are disabled and its buttons
// take taps while the screen fades.
//
// Fade sequence: from the alpha read when it begins to `targetValue`, linearly
// over `duration` seconds of scaled time (frame by frame, adding the scaled frame
// duration; it holds while the time scale is 0); then the exact target alpha and
// the loading screen deactivated.
//
// Scene data: `loadingScreen`, `fillImage` and `canvasGroup` belong to the
// loader's own object tree, so they survive with it; the loader itself must not
// sit on `loadingScreen` (deactivating that stops the loader's sequences).

#include <string>

#include "platform/core/Component.h"
#include "platform/core/Fields.h"
#include "platform/core/GameObject.h"
#include "platform/core/Handlers.h"
#include "platform/core/Object.h"
#include "platform/time/Sequence.h"
#include "platform/presentation/UI.h"

class AsyncLoading : public platform::Behaviour<AsyncLoading>, public platform::Inspectable {
 public:
  platform::Ref<platform::GameObject> loadingScreen;
  platform::Ref<platform::Image> fillImage;
  platform::Ref<platform::CanvasGroup> canvasGroup;

  static platform::Ref<AsyncLoading> _instance;

  void LoadScene();
  platform::Sequence LoadAsynchronously(std::string sceneName);
  platform::Sequence FadeLoadingScreen(float targetValue, float duration);

  const platform::HandlerTable* Handlers() const override;
  const platform::FieldTable* Fields() const override;

 protected:
  void Awake() override;

 private:
  void SetAlpha(float value);
  void SetLoadingScreenActive(bool value);
  void SetTapsBlocked(bool value);
};
