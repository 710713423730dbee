// The character store: the character templates the player takes its look and shape from, and the
// chosen one's index in the stored settings. One store is kept across scenes.
#pragma once

#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"

namespace engine {
class GameObjectTemplate;
}

namespace Zenmoor::Game::Shoot {

class CharacterController : public engine::Behaviour {
 public:
  static constexpr const char* Selected_Character_Key = "KESTRIM_CURRENT_CHARACTER";

  std::vector<const engine::GameObjectTemplate*> characters;
  engine::Ref<engine::GameObject> exchange;

  static CharacterController* Instance() { return instance_.get(); }

  // The stored choice, 0 when none; writing stores it and flushes the settings to disk.
  static int SelectedIndex();
  static void SetSelectedIndex(int index);
  void OnExchange();

  void Awake() override;
  void OnDestroy() override;

 private:
  static engine::Ref<CharacterController> instance_;
  bool duplicate_ = false;
};

}  // namespace Zenmoor::Game::Shoot
