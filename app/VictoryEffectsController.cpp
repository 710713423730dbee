/*
 * Hands out one shared effect through a static reference and runs its timed life. Get() returns
 * the registered effect or builds one from the template, and both Show() overloads start the
 * particles and leave stopping and removal to timers made with After(). The reference is cleared
 * at removal and again in OnDestroy(), so the next Get() can build a fresh effect.
 */
#include "app/VictoryEffectsController.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Routine.h"
#include "engine/core/Transform.h"
#include "engine/render/ParticleSystem.h"

namespace Zenmoor::Base {
namespace {

// `fn` is taken by value so that it lives in the coroutine's own frame; a reference could dangle
// by the time the wait is over.
engine::Routine After(float seconds, std::function<void()> fn) {
  co_await engine::WaitForSeconds(seconds);
  fn();
}

}  // namespace

engine::Ref<VictoryEffectsController> VictoryEffectsController::instance_;

VictoryEffectsController* VictoryEffectsController::Get() {
  if (instance_) return instance_.get();
  if (!engine::GameObject::Find("Canvas")) return nullptr;
  const auto* original = engine::Resources::Load(kTemplate);
  if (!original) {
    engine::Debug::LogError(std::string("no template at ") + kTemplate);
    return nullptr;
  }
  engine::GameObject* obj = engine::Instantiate(original);
  auto* effect = obj ? obj->GetComponent<VictoryEffectsController>() : nullptr;
  // A template without the component still works: it is added to the new copy.
  if (!effect && obj) effect = obj->AddComponent<VictoryEffectsController>();
  instance_ = effect;
  return effect;
}

void VictoryEffectsController::Awake() {
  if (!instance_) instance_ = this;
}

void VictoryEffectsController::OnDestroy() {
  // The check keeps a duplicate's destruction from unregistering the effect still in use.
  if (instance_.get() == this) instance_ = nullptr;
}

void VictoryEffectsController::Play() {
  if (auto* particles = gameObject()->GetComponent<engine::ParticleSystem>()) {
    gameObject()->SetActive(true);
    particles->Play();
  }
}

void VictoryEffectsController::Show() {
  Play();
  StartRoutine(After(kLifetime, [this] {
    if (auto* particles = gameObject()->GetComponent<engine::ParticleSystem>()) particles->Stop();
    engine::Destroy(gameObject());
    if (instance_.get() == this) instance_ = nullptr;
  }));
}

void VictoryEffectsController::Show(engine::Vector3 pos) {
  transform()->setPosition(pos);
  Play();
  // Both timers start at the same moment, so the particles stop at 2 s and the object goes at 10
  // s, 8 s later.
  StartRoutine(After(kPositionedPlay, [this] {
    if (auto* particles = gameObject()->GetComponent<engine::ParticleSystem>()) particles->Stop();
  }));
  StartRoutine(After(kLifetime, [this] {
    engine::Destroy(gameObject());
    if (instance_.get() == this) instance_ = nullptr;
  }));
}

void VictoryEffectsController::PlayBlastParticle(float delaySeconds) {
  if (auto* effect = Get()) effect->_playBlastParticle(delaySeconds);
}

void VictoryEffectsController::_playBlastParticle(float delaySeconds) {
  if (!confettiBlastParticle) return;
  engine::Ref<engine::ParticleSystem> confetti = confettiBlastParticle;
  StartRoutine(After(delaySeconds, [confetti] {
    // Tested again when the delay ends, since the confetti may have been destroyed in the
    // meantime.
    if (confetti) confetti->Play();
  }));
}

}  // namespace Zenmoor::Base
