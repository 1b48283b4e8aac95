/*
 * Counts every enabling and starts the particle system found in its tree; the count rises even
 * when there is none.
 */
#include "platform/kit/StarEffect.h"

#include "platform/core/GameObject.h"
#include "platform/presentation/ParticleSystem.h"

namespace platform {

void StarEffect::OnEnable() {
  ++shown_;
  if (auto* burst = gameObject().GetComponentInChildren<ParticleSystem>(true)) burst->Play();
}

const FieldTable* StarEffect::Fields() const {
  static const FieldTable table{{PLATFORM_FIELD(StarEffect, shown_)}};
  return &table;
}

}  // namespace platform
