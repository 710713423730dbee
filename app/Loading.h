// Loading: the busy overlay (template "_Prefab/Loading"), a dimmed panel with a turning spinner and
// a message, shown over the scene's "Canvas" and kept across scene switches. Every Show schedules
// its own 20-second self-hiding on game time; the first one due hides the overlay.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"

namespace engine {
class Sprite;
}
namespace engine::ui {
class Image;
class Text;
}  // namespace engine::ui

namespace Zenmoor::Base {

enum class LoadingStyle : int32_t { clear = 0, white = 1, gray = 2, green = 3, red = 4, yellow = 5, blue = 6 };

class Loading : public engine::Behaviour {
 public:
  static constexpr const char* kTemplate = "_Prefab/Loading";
  static constexpr const char* kDefaultText = " 加载中，请稍后...";
  static constexpr const char* kEmptyMessageText = "loading...";
  static constexpr float kAutoHideSeconds = 20;
  static constexpr float kSpinDegreesPerFrame = -6;

  engine::Ref<engine::GameObject> loadingImage;  // the spinner
  engine::Ref<engine::ui::Text> loadingText;
  engine::Ref<engine::ui::Image> back;
  std::vector<std::shared_ptr<engine::Sprite>> background;

  // Shows the overlay with " 加载中，请稍后..."; a style other than clear picks a random background
  // picture from index 2 on when there are at least 5.
  static void Show(LoadingStyle style = LoadingStyle::clear);
  // Shows the overlay with the message, or "loading..." for an empty one.
  static void Show(std::string_view message);
  // Replaces the text of the overlay (creating it when there is none) without showing or timing it.
  static void SetMessage(std::string_view message);
  // Deactivates and destroys the overlay; its pending self-hiding dies with it.
  static void Hide();

  // The live overlay, or null.
  static Loading* instance();

  void Awake() override;
  void Update() override;
  void OnDestroy() override;

 private:
  static Loading* Obtain();
  void ShowWithText(std::string_view text);
  static engine::Ref<Loading> _instance;
};

}  // namespace Zenmoor::Base
