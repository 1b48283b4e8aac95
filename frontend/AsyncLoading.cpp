/*
 * Keeps one loader alive across scene changes and drives its loading screen from coroutines.
 * LoadScene puts the screen up and passes the scene name to LoadAsynchronously, which polls the
 * load once a frame and finishes by awaiting FadeLoadingScreen. Unset references to the screen,
 * bar or canvas group are skipped, so the load itself does not depend on them.
 */
#include "frontend/AsyncLoading.h"

#include <memory>

#include "frontend/LoadingData.h"
#include "platform/core/Math.h"
#include "platform/core/Scene.h"
#include "platform/core/StaticReset.h"
#include "platform/core/World.h"

platform::Ref<AsyncLoading> AsyncLoading::_instance;

namespace {
platform::StaticReset reset{[] { AsyncLoading::_instance = nullptr; }};
}  // namespace

void AsyncLoading::Awake() {
  if (_instance) {
    world().Destroy(gameObject());
  } else {
    _instance = this;
    world().DontDestroyOnLoad(gameObject());
  }
  // A duplicate reaches this line too: its object lives until the end of the frame, and its screen
  // must not show in the meantime.
  SetLoadingScreenActive(false);
}

void AsyncLoading::LoadScene() {
  // The previous load left the alpha at 0, so without this the screen would come up transparent.
  SetAlpha(1.0f);
  SetLoadingScreenActive(true);
  SetTapsBlocked(true);
  // The name is copied into the coroutine, so changing LoadingData::sceneName during the
  // one-second wait does not redirect this load.
  StartCoroutine(LoadAsynchronously(LoadingData::sceneName));
}

platform::Sequence AsyncLoading::LoadAsynchronously(std::string sceneName) {
  co_await platform::WaitForSecondsRealtime{1.0f};
  std::shared_ptr<platform::AsyncOperation> operation = world().LoadSceneAsync(sceneName);
  if (!operation) {
    // Not in the build (the engine has logged it): stay on the current scene.
    SetAlpha(0.0f);
    SetTapsBlocked(false);
    SetLoadingScreenActive(false);
    co_return;
  }
  for (;;) {
    if (operation->isDone()) {
      SetTapsBlocked(false);
      // Awaiting the fade keeps this sequence running until the screen is down.
      co_await StartCoroutine(FadeLoadingScreen(0.0f, 1.0f));
      co_return;
    }
    if (fillImage) fillImage->SetFillAmount(platform::Mathf::Clamp01(operation->progress() / 0.99f));
    co_await platform::NextFrame{};
  }
}

platform::Sequence AsyncLoading::FadeLoadingScreen(float targetValue, float duration) {
  // Without a canvas group the fade still takes its full time and then hides the screen.
  float startValue = canvasGroup ? canvasGroup->alpha() : 1.0f;
  float time = 0.0f;
  // A duration of zero or less skips the loop, so the division never sees zero and the target
  // applies at once. Fading from 1 to 0 over 1 s, the alpha is 0.75 after a quarter of a second.
  while (time < duration) {
    SetAlpha(platform::Mathf::Lerp(startValue, targetValue, time / duration));
    time += world().time().deltaTime();
    co_await platform::NextFrame{};
  }
  SetAlpha(targetValue);
  SetLoadingScreenActive(false);
}

void AsyncLoading::SetAlpha(float value) {
  if (canvasGroup) canvasGroup->SetAlpha(value);
}

void AsyncLoading::SetTapsBlocked(bool value) {
  if (!loadingScreen) return;
  for (platform::InputBlocker* blocker : loadingScreen->GetComponentsInChildren<platform::InputBlocker>(true))
    blocker->SetEnabled(value);
}

void AsyncLoading::SetLoadingScreenActive(bool value) {
  if (loadingScreen) loadingScreen->SetActive(value);
}

const platform::HandlerTable* AsyncLoading::Handlers() const {
  static const platform::HandlerTable table{{PLATFORM_HANDLER(AsyncLoading, LoadScene)}};
  return &table;
}

const platform::FieldTable* AsyncLoading::Fields() const {
  static const platform::FieldTable table{{
      PLATFORM_FIELD(AsyncLoading, loadingScreen),
      PLATFORM_FIELD(AsyncLoading, fillImage),
      PLATFORM_FIELD(AsyncLoading, canvasGroup),
  }};
  return &table;
}
