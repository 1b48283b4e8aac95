#pragma once
// The light fade that the lightning and teleport respawn effects run on their
// light once the character is shown. Once per frame: when `t` has reached
// `fadeTime`, `t` is reset to 0 and the fade ends; otherwise `t` grows by the
// frame's scaled step and the intensity becomes the linear interpolation from
// `fadeStart` to `fadeEnd` at t / fadeTime, clamped, so the last frame sets
// exactly `fadeEnd`.
//
// `t` is the owning component's field and is shared by every fade that component
// runs. The sequence must be started through that component (StartCoroutine), so
// it stops before the field goes away.

#include "platform/Engine.h"
#include "platform/presentation/Light.h"

platform::Sequence RespawnLightFade(platform::Component& owner, platform::Ref<platform::Light> light, float& t,
                                    float fadeStart, float fadeEnd, float fadeTime);
