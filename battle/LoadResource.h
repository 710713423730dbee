// The battle's burst pools: a green burst where a cell leaves the computer, a red one where a cell
// leaves the player. Each colour keeps at most POOL_SIZE burst objects and reuses them round-robin,
// so the number of effect objects stays bounded however many cells change hands.
#pragma once

#include <string_view>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"

namespace engine {
class GameObject;
}

namespace Zenmoor::Game::Battle {

class CellView;

class LoadResource : public engine::Behaviour {
 public:
  static constexpr int POOL_SIZE = 10;
  static constexpr std::string_view kGreenTemplate = "Prefab/_Battle/green";
  static constexpr std::string_view kRedTemplate = "Prefab/_Battle/red";
  static constexpr std::string_view kObjectName = "LoadResourceManager";

  // The pool owner of the current scene, made on a "LoadResourceManager" object on first use.
  static LoadResource& Instance();

  std::vector<engine::Ref<engine::GameObject>> _listParticleRed, _listParticleGreen;
  int _indexRed = 0, _indexGreen = 0;

  // Plays a burst of the colour on the cell: a new one while the pool is short, else the next
  // pooled one moved there and replayed. The burst ends up a child of the cell view at its centre.
  void loadEffect(CellView& cellView, bool green);

  void Awake() override;
  void OnDestroy() override;

 private:
  static engine::Ref<LoadResource> _instance;
};

}  // namespace Zenmoor::Game::Battle
