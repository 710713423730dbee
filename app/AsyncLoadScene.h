// AsyncLoadScene: a start-up loader that opens "MainHome" in the background behind a progress bar.
// LoadingBar is the bar's per-frame rule, shared by both start-up loaders: the bar creeps forward by
// 0.01 a frame whatever the load does, and eases towards the load's progress (1 once the load is held
// at 0.9), so it reaches its end within about 100 frames; only the load itself delays the switch.
#pragma once

#include <memory>
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/core/SceneManager.h"

namespace engine::ui {
class Slider;
class Text;
}  // namespace engine::ui

namespace Zenmoor::Game::Base {

struct LoadingBar {
  // The value the bar heads for: the load's progress, or 1 once the load reports 0.9 or more.
  static float Target(float loadProgress);
  // One frame of the bar (its value stays in 0..1, as a slider's does).
  static float Advance(float bar, float target, float deltaTime, float loadingSpeed);
  // Integer part of bar x 100.
  static int Percent(float bar);
  // "57%".
  static std::string Label(float bar);
};

class AsyncLoadScene : public engine::Behaviour {
 public:
  engine::Ref<engine::ui::Slider> loadingSlider;
  engine::Ref<engine::ui::Text> loadingText;
  float loadingSpeed = 1;
  float targetValue = 0;
  std::shared_ptr<engine::AsyncOperation> operation;
  bool async = false;
  float progress = 0;

  void Start() override;
  void Update() override;

  float barValue() const { return bar_; }

 private:
  float bar_ = 0;
};

// Shows the bar's value and percentage on the loader's controls (either may be missing).
void ShowLoadingBar(engine::ui::Slider* slider, engine::ui::Text* label, float bar);

}  // namespace Zenmoor::Game::Base
