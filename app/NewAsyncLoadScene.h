// NewAsyncLoadScene: the loader of the start-up scene. It counts its runs ("SliderCount"; the bar is
// shown from the third run on), opens "MainHome" in the background and lets it activate when the bar
// is full — except on the very first launch ("IsShowAd" still 0), when the advert titles fly in and
// the home scene activates six seconds after start. Ten seconds after start, if the home scene has
// still not opened, it is opened directly, once.
#pragma once

#include <memory>
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneManager.h"

namespace engine {
class GameObject;
}
namespace engine::ui {
class Slider;
class Text;
}  // namespace engine::ui

namespace Zenmoor::Game::Base {

class NewAsyncLoadScene : public engine::Behaviour {
 public:
  static constexpr const char* kSliderCountKey = "SliderCount";
  static constexpr const char* kIsShowAdKey = "IsShowAd";
  static constexpr const char* kAdvertsConfigKey = "adverts.titles";
  static constexpr float kFirstLaunchSeconds = 6;
  static constexpr float kFallbackSeconds = 10;

  // Stored counters (32-bit integers, default 0).
  static int SliderCount();
  static void SetSliderCount(int value);
  static int IsShowAd();
  static void SetIsShowAd(int value);
  // The advert list: one title per line after a leading line feed, from the configuration.
  static std::string GetGameName();
  // Declares the configuration key of the advert titles (with the titles we ship as its default).
  static void DeclareConfiguration();

  engine::Ref<engine::ui::Slider> loadingSlider;
  engine::Ref<engine::ui::Text> loadingText;
  float loadingSpeed = 1;
  float targetValue = 0;
  std::shared_ptr<engine::AsyncOperation> operation;
  engine::Ref<engine::GameObject> slider;  // holds the bar; may be unset
  bool async = false;
  float progress = 0;
  const engine::GameObjectTemplate* adText = nullptr;  // one advert line
  bool IsFirst = true;
  bool isLoaded = false;
  float mLeftTime = kFallbackSeconds;

  void Start() override;
  void Update() override;

  float barValue() const { return bar_; }

 private:
  engine::Routine ActivateAfterFirstLaunchDelay();
  void ShowAdverts();

  float bar_ = 0;
};

}  // namespace Zenmoor::Game::Base
