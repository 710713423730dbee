/*
 * Switches scenes by way of an intermediate one. LoadLevel keeps the target's name in a static
 * field, which outlives the switch, and opens the clearing scene; there Awake cleans resources
 * before Start loads the target.
 */
#include "app/ClearSceneData.h"

#include "app/Sences.h"
#include "engine/core/Log.h"

namespace Zenmoor::Game::Base {

std::string ClearSceneData::nextSceneName;

bool ClearSceneData::LoadLevel(std::string_view _nextSceneName) {
  nextSceneName = std::string(_nextSceneName);
  return Zenmoor::Base::Sences::LoadScene(Zenmoor::Base::SceneNames::ClearScene);
}

void ClearSceneData::Awake() { Zenmoor::Base::Sences::CleanResources(); }

void ClearSceneData::Start() {
  if (nextSceneName.empty()) {
    engine::Debug::LogError("ClearScene opened without a next scene; going home");
    nextSceneName = Zenmoor::Base::SceneNames::MainHome;
  }
  async = engine::SceneManager::LoadSceneAsync(nextSceneName);
}

}  // namespace Zenmoor::Game::Base
