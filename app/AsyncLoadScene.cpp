/*
 * Drives a smoothed loading bar and holds the home scene back until the bar is full. Start begins
 * the load with activation off; each frame Update derives a target from the load's progress,
 * advances the bar and allows activation at 100 percent.
 */
#include "app/AsyncLoadScene.h"

#include <algorithm>
#include <cmath>

#include "app/Sences.h"
#include "engine/core/Math.h"
#include "engine/core/Time.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

namespace Zenmoor::Game::Base {

float LoadingBar::Target(float loadProgress) { return loadProgress >= 0.9f ? 1.0f : loadProgress; }

float LoadingBar::Advance(float bar, float target, float deltaTime, float loadingSpeed) {
  if (bar <= 1) bar = std::min(1.0f, bar + 0.01f);
  // A target behind the bar never pulls it back. With bar 0.20, target 0.5, deltaTime 0.02 and
  // speed 1, the creep gives 0.21 and the easing then adds 0.29 * 0.02, for about 0.216.
  if (target >= bar) {
    bar = engine::Mathf::Lerp(bar, target, deltaTime * loadingSpeed);
    if (std::fabs(target - bar) < 0.01f) bar = target;
  }
  return std::clamp(bar, 0.0f, 1.0f);
}

// Truncates rather than rounds: 0.999 gives 99, so Update does not release the scene early.
int LoadingBar::Percent(float bar) { return static_cast<int>(bar * 100); }

std::string LoadingBar::Label(float bar) { return std::to_string(Percent(bar)) + "%"; }

void ShowLoadingBar(engine::ui::Slider* slider, engine::ui::Text* label, float bar) {
  if (slider) slider->setValue(bar);
  if (label) label->setText(LoadingBar::Label(bar));
}

void AsyncLoadScene::Start() {
  bar_ = 0;
  ShowLoadingBar(loadingSlider.get(), loadingText.get(), bar_);
  operation = engine::SceneManager::LoadSceneAsync(Zenmoor::Base::SceneNames::MainHome);
  if (operation) operation->allowSceneActivation = false;
  async = operation != nullptr;
}

void AsyncLoadScene::Update() {
  targetValue = LoadingBar::Target(operation ? operation->progress : 0);
  bar_ = LoadingBar::Advance(bar_, targetValue, engine::Time::deltaTime(), loadingSpeed);
  ShowLoadingBar(loadingSlider.get(), loadingText.get(), bar_);
  if (operation && LoadingBar::Percent(bar_) == 100) operation->allowSceneActivation = true;
}

}  // namespace Zenmoor::Game::Base
