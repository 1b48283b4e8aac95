/*
 * Fades a light as a frame-by-frame coroutine.
 */
#include "levelplay/RespawnLightFade.h"

platform::Sequence RespawnLightFade(platform::Component& owner, platform::Ref<platform::Light> light, float& t,
                                    float fadeStart, float fadeEnd, float fadeTime) {
  const platform::NextFrame nextFrame;
  for (;;) {
    // Tested before advancing, so the step that passes fadeTime still applies its end value and
    // the reset comes a frame later.
    if (t >= fadeTime) {
      t = 0.0f;
      co_return;
    }
    t += owner.world().time().deltaTime();
    if (light) light->intensity = platform::Mathf::Lerp(fadeStart, fadeEnd, t / fadeTime);
    co_await nextFrame;
  }
}
