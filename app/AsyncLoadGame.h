// AsyncLoadGame: the game-loading overlay (template "_Prefab/GameLoading") that opens a named scene in
// the background behind a progress bar, freeing unused assets meanwhile.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/core/SceneManager.h"

namespace engine::ui {
class Slider;
class Text;
}  // namespace engine::ui

namespace Zenmoor::Game::Base {

class AsyncLoadGame : public engine::Behaviour {
 public:
  static constexpr const char* kTemplate = "_Prefab/GameLoading";
  // The scene the next overlay to start opens; consumed (emptied) when it starts.
  static std::string dappid;
  // Opens the scene named `_dappid` behind the overlay. Null when the name is empty or the scene has
  // no "Canvas" to carry the overlay.
  static AsyncLoadGame* Show(std::string_view _dappid);
  static AsyncLoadGame* instance() { return _instance.get(); }

  engine::Ref<engine::ui::Slider> loadingSlider;
  engine::Ref<engine::ui::Text> loadingText;
  float loadingSpeed = 5;
  float targetValue = 0;
  int fps = 10;
  float time = 0;
  std::shared_ptr<engine::AsyncOperation> asyncOpera;
  int progress = 0;

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

  void SetBar(float value);

 private:
  static engine::Ref<AsyncLoadGame> _instance;
  engine::Routine LoadNamedScene(std::string name);
  engine::Routine CleanNextFrame();
};

}  // namespace Zenmoor::Game::Base
