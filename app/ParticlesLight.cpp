/*
 * Shows the trail and plays the orb's particles, or hides both objects.
 */
#include "app/ParticlesLight.h"

#include "engine/core/GameObject.h"
#include "engine/render/ParticleSystem.h"

namespace Zenmoor::Game::Base {

void ParticlesLight::play() {
  if (!particleArcaneTrail) return;
  particleArcaneTrail->SetActive(true);
  // The trail is already showing by now, so a missing orb only leaves out the particles.
  if (!particleArcaneOrb) return;
  if (auto* particles = particleArcaneOrb->GetComponent<engine::ParticleSystem>()) particles->Play();
}

void ParticlesLight::stop() {
  if (particleArcaneOrb) particleArcaneOrb->SetActive(false);
  if (particleArcaneTrail) particleArcaneTrail->SetActive(false);
}

}  // namespace Zenmoor::Game::Base
