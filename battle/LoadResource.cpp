/*
 * Places a coloured burst on a cell from one of two pools, creating objects until a pool is full
 * and then reusing its slots in turn. Each burst becomes a child of its cell, so it can be
 * destroyed with that cell; reuse therefore checks every slot first.
 */
#include "battle/LoadResource.h"

#include <string>

#include "battle/CellView.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/render/ParticleSystem.h"

namespace Zenmoor::Game::Battle {

engine::Ref<LoadResource> LoadResource::_instance;

namespace {
constexpr float kBurstDepth = -5;

// Stopping first makes a burst that is still running start again from the beginning.
void Replay(engine::GameObject& burst) {
  for (engine::ParticleSystem* ps : burst.GetComponentsInChildren<engine::ParticleSystem>(true)) {
    ps->Stop(true);
    ps->Play();
  }
}
}  // namespace

LoadResource& LoadResource::Instance() {
  // An owner already marked for destruction counts as gone, so its pools are not used in the next
  // scene.
  if (LoadResource* pools = _instance.get(); pools && !pools->destroyPending()) return *pools;
  auto* owner = engine::GameObject::Create(std::string(kObjectName));
  _instance = owner->AddComponent<LoadResource>();
  return *_instance;
}

void LoadResource::Awake() { _instance = this; }

void LoadResource::OnDestroy() {
  if (_instance == this) _instance.reset();
}

void LoadResource::loadEffect(CellView& cellView, bool green) {
  auto& pool = green ? _listParticleGreen : _listParticleRed;
  int& next = green ? _indexGreen : _indexRed;
  engine::Transform* cell = cellView.gameObject()->transform();
  engine::Vector3 at = cell->position();
  at.z = kBurstDepth;
  const auto* tmpl = engine::Resources::Load(green ? kGreenTemplate : kRedTemplate);

  engine::GameObject* burst = nullptr;
  if (static_cast<int>(pool.size()) >= POOL_SIZE) {
    if (next >= static_cast<int>(pool.size())) next = 0;
    burst = pool[next].get();
    if (!burst || burst->destroyPending()) {
      // A pooled burst died with the cell it sat on (a new board): its slot gets a fresh one.
      burst = engine::Instantiate(tmpl, at, engine::Quaternion::identity());
      pool[next] = burst;
    } else {
      burst->transform()->setPosition(at);
      Replay(*burst);
    }
    // With ten slots, index 9 is followed by 0, so the burst reused is the one placed longest ago.
    next = (next + 1) % static_cast<int>(pool.size());
  } else {
    // A new burst starts its effect by itself.
    burst = engine::Instantiate(tmpl, at, engine::Quaternion::identity());
    // A failed creation is not stored, so the pool grows by real objects only.
    if (burst) pool.push_back(burst);
  }
  if (!burst) return;
  burst->transform()->SetParent(cell, false);
  burst->transform()->setLocalPosition({0, 0, 0});
}

}  // namespace Zenmoor::Game::Battle
