/*
 * Looks the particle system up on every enable and does nothing without one.
 */
#include "scene/particlescript.h"

#include "platform/presentation/ParticleSystem.h"

void particlescript::OnEnable() {
  if (auto* particles = GetComponent<platform::ParticleSystem>()) particles->Play();
}
