/*
 * Starts one tween whose setter writes each new number back into this component.
 */
#include "scene/TweenTest.h"

#include "platform/time/Tween.h"

void TweenTest::Start() {
  platform::Tweens::Of(world())
      .Float(value, currentHealth, 2.0f, [this](float v) { value = v; })
      .SetEase(platform::Ease::InElastic)
      .SetTarget(*this);
}
