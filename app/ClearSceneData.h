// ClearSceneData: the transit scene "ClearScene" that frees memory between two heavy scenes. It drops
// unused assets as it comes to life and then opens the stored next scene in the background.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Behaviour.h"
#include "engine/core/SceneManager.h"

namespace Zenmoor::Game::Base {

class ClearSceneData : public engine::Behaviour {
 public:
  static std::string nextSceneName;
  // Stores the next scene's name and opens "ClearScene" at once.
  static bool LoadLevel(std::string_view _nextSceneName);

  std::shared_ptr<engine::AsyncOperation> async;

  void Awake() override;
  void Start() override;
};

}  // namespace Zenmoor::Game::Base
