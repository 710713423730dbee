// AsyncLoadMessage: a progress overlay (template "Prefab/_BASE/MessageLoading") that frees unused
// assets and opens "MainHome" in the background, showing the load's progress meanwhile.
#pragma once

#include <memory>

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/core/SceneManager.h"

namespace engine::ui {
class Slider;
class Text;
}  // namespace engine::ui

namespace Zenmoor::Game::Base {

class AsyncLoadMessage : public engine::Behaviour {
 public:
  static constexpr const char* kTemplate = "Prefab/_BASE/MessageLoading";
  // Makes sure the overlay exists under the scene's "Canvas"; null when the scene has none.
  static AsyncLoadMessage* Show();
  static AsyncLoadMessage* instance() { return _instance.get(); }

  engine::Ref<engine::ui::Slider> loadingSlider;
  engine::Ref<engine::ui::Text> loadingText;
  float loadingSpeed = 1;
  float targetValue = 0;
  std::shared_ptr<engine::AsyncOperation> async;
  int progress = 0;

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  static engine::Ref<AsyncLoadMessage> _instance;
  engine::Routine LoadHome();
};

}  // namespace Zenmoor::Game::Base
