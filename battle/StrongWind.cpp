/*
 * Plays the gale as a chain of delayed steps: the banner falls and shakes, dust and wind effects
 * appear in front of the camera, and the clock runs fast until a scheduled callback restores it
 * and destroys the overlay. One overlay is shared through a static reference that both the lookup
 * and Awake fill. Because the steps run later, they hold a Ref and test it before touching the
 * overlay. The particle routine at the end works on its own object and shares nothing with the
 * overlay.
 */
#include "battle/StrongWind.h"

#include "app/TimerEx.h"
#include "battle/AudioController.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleSystem.h"
#include "engine/tween/Tweens.h"

namespace Zenmoor::Game::Battle {

engine::Ref<StrongWind> StrongWind::_instance;

StrongWind* StrongWind::Instance() {
  if (_instance) return _instance.get();
  engine::GameObject* canvas = engine::GameObject::Find("Canvas");
  if (!canvas) return nullptr;
  engine::GameObject* obj = engine::Instantiate(engine::Resources::Load("Prefab/_Battle/StrongWind"));
  if (!obj) return nullptr;
  auto* wind = obj->GetComponent<StrongWind>();
  if (!wind) {
    engine::Debug::LogError("Prefab/_Battle/StrongWind carries no StrongWind");
    engine::Destroy(obj);
    return nullptr;
  }
  _instance = wind;
  obj->transform()->SetParent(canvas->transform(), false);
  obj->transform()->setLocalScale({1, 1, 1});
  return wind;
}

void StrongWind::Awake() { _instance = this; }

void StrongWind::OnDestroy() {
  // The comparison keeps an overlay that is no longer the current one from clearing the reference
  // to its successor.
  if (_instance == this) _instance.reset();
}

void StrongWind::Display() {
  if (auto* audio = AudioController::instance()) audio->PlaySuccess();
  engine::Ref<StrongWind> self = this;
  auto done = [self] {
    if (!self) return;
    self->PlayParticle();
    if (self->pass) self->pass->SetActive(false);
    engine::Debug::Log("Display() PlayParticle()");
    engine::Time::setTimeScale(SPEED_UP);
    Zenmoor::Base::TimerEx::Schedule(self.get(), SPEED_UP_SECONDS, [self] {
      // The clock is restored before the check on self, so normal speed returns even if the
      // overlay is already gone. At five times speed the 10 s of game time last about 2 s for the
      // player.
      engine::Time::setTimeScale(1);
      if (self) engine::Destroy(self->gameObject());
      _instance.reset();
    });
  };
  if (!pass) {
    done();
    return;
  }
  engine::Transform* banner = pass->transform();
  auto seq = engine::Tweens::NewSequence();
  // 1 s of waiting, 0.5 s of drop and 1 s of pause make the 2.5 s of BANNER_SECONDS. The shake is
  // a separate tween started when the drop ends, so it runs inside the pause and adds no time.
  seq.AppendInterval(1)
      .AppendCallback([banner] { banner->setLocalScale({20, 20, 20}); })
      .Append(engine::Tweens::Scale(banner, engine::Vector3{1, 1, 1}, 0.5f).OnComplete([self, banner] {
        if (!self) return;
        engine::Tweens::ShakeScale(banner, 0.5f, {0.3f, -0.3f, 0}, 10, 0, true).SetTarget(self->pass.get());
        self->PlayDust();
      }))
      .AppendInterval(1)
      .OnComplete(done)
      .SetTarget(pass.get());
}

namespace {
void EffectOnCamera(const char* path, float lifetime) {
  engine::Camera* camera = engine::Camera::main();
  engine::GameObject* obj = engine::Instantiate(engine::Resources::Load(path));
  if (!obj) return;
  if (camera) obj->transform()->SetParent(camera->gameObject()->transform(), false);
  obj->transform()->setLocalPosition({0, 0, 17});
  engine::Destroy(obj, lifetime);
}
}  // namespace

void StrongWind::PlayDust() { EffectOnCamera("Prefab/_Battle/dust", 2); }

void StrongWind::PlayParticle() { EffectOnCamera("Prefab/_Battle/wind", 20); }

void Wind::Start() { StartRoutine(Swell()); }

engine::Routine Wind::Swell() {
  // The reference is tested again after each wait, since the particle system can vanish in
  // between. From a multiplier of 1, growth takes 18 steps (1.8 s) and the fade 20 steps (2 s).
  while (particle && particle->startSizeMultiplier < 10) {
    particle->startSizeMultiplier += 0.5f;
    co_await engine::WaitForSeconds(0.1f);
  }
  while (particle && particle->startSizeMultiplier > 0) {
    particle->startSizeMultiplier -= 0.5f;
    co_await engine::WaitForSeconds(0.1f);
  }
  engine::Destroy(gameObject());
}

}  // namespace Zenmoor::Game::Battle
