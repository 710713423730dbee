// LoadResource: fresh copies of the effect and UI templates by resource path, and a pool of twenty
// light traces used in turn.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"

namespace engine {
class GameObject;
}

namespace Zenmoor::Game::Base {

class LoadResource : public engine::Behaviour {
 public:
  enum class groundlLocation { normal = 0, top = 1, bottom = 2 };
  static constexpr int kLightTracePool = 20;

  std::vector<engine::Ref<engine::GameObject>> _listParticleRed, _listParticleBlue, _listParticleGreen,
      _listParticlePurple, _listParticleYellow, _listParticleLightTrace;
  engine::Ref<engine::GameObject> particleShockCrystal;
  int _indexLightTrace = 0;

  // The manager object "LoadResourceManager", made on first use.
  static LoadResource* _instance();
  void OnDestroy() override;

  // A new copy of the template at `path`; null (and an error line) when there is none.
  static engine::GameObject* getPrefab(std::string_view path);
  static std::string BlockGroundPath(groundlLocation location);
  engine::GameObject* getBlockGround(groundlLocation location) { return getPrefab(BlockGroundPath(location)); }
  engine::GameObject* getLevelText() { return getPrefab("Prefab/_BLOCK/blockLevelText"); }
  engine::GameObject* getBlockGoldCoin() { return getPrefab("Prefab/_BLOCK/blockGoldCoin"); }
  engine::GameObject* getLoading() { return getPrefab("Prefab/loading"); }
  engine::GameObject* getHelper() { return getPrefab("Prefab/Help"); }
  engine::GameObject* getSoul() { return getPrefab("Prefab/_PLAYER/Soul"); }
  engine::GameObject* getPropsItemBackground() { return getPrefab("Prefab/_UI/propsItemLock"); }
  engine::GameObject* getPropsItem() { return getPrefab("Prefab/_UI/propsItem"); }
  engine::GameObject* getGameOver() { return getPrefab("Prefab/gameOver"); }
  engine::GameObject* getAudioManager() { return getPrefab("Prefab/AudioManager"); }
  engine::GameObject* _getPimMoney() { return getPrefab("Prefab/_UI/shopPimMoneyItem"); }
  engine::GameObject* getPimCoin(std::string_view name) { return getPrefab("Prefab/_SHOP/" + std::string(name)); }
  engine::GameObject* getPimProps() { return getPrefab("Prefab/_UI/shopPropsItem"); }
  engine::GameObject* getPopBuyPimMoney() { return getPrefab("Prefab/_UI/popBuyPimMoney"); }
  engine::GameObject* getPopBuyPropsSuccess() { return getPrefab("Prefab/_UI/popBuyPropsSuccess"); }
  void addBlockYellow(engine::GameObject*) {}

  // Twenty new traces, then the pooled ones in the order 1 .. 18, 0, 1 .. (each played again).
  engine::GameObject* getLightTrace();

 private:
  static engine::Ref<LoadResource> instance_;
};

}  // namespace Zenmoor::Game::Base
