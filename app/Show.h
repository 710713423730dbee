// Show: the message toast (template "_Prefab/Show"), a short text in a dark box sized to the text,
// shown over the scene's "Canvas" for 2 seconds of game time and kept across scene switches. A
// second message while one shows reuses the toast; the first message's timer still hides it.
#pragma once

#include <string_view>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace engine::ui {
class Image;
class RectTransform;
class Text;
}  // namespace engine::ui

namespace Zenmoor::Base {

class Show : public engine::Behaviour {
 public:
  static constexpr const char* kTemplate = "_Prefab/Show";
  static constexpr int kMeasureFontSize = 28;
  static constexpr float kVisibleSeconds = 2;
  // The box is sized for the text at size 28 and drawn this much larger, so that a phone screen
  // shows it at a readable size; a wide box is drawn smaller so that it stays within kMaxDrawnWidth
  // of the 1080-wide reference screen.
  static constexpr float kDrawScale = 1.8f;
  static constexpr float kMaxDrawnWidth = 1000;

  engine::Ref<engine::GameObject> loadingImage;  // not used
  engine::Ref<engine::ui::Text> messagesText;
  engine::Ref<engine::ui::Image> background;     // the box
  engine::Ref<engine::ui::RectTransform> textRt;

  // Shows the text at once; an empty text is ignored.
  static void View(std::string_view message);
  // Shows the text after `delay` seconds of game time on the toast (created now when missing).
  static void View(std::string_view message, float delay);

  // The box for a text this wide: (width + 100, 96) up to 800; 900 wide beyond, and taller by 44
  // per whole 800 once the width is more than three times 800.
  static engine::Vector2 BoxSize(float textWidth);
  // How much larger than its size a box this wide is drawn.
  static float DrawScale(float boxWidth);
  // The width of the text at size 28, normal style: the sum of its glyph advances.
  static float MeasureText(std::string_view message);

  // The live toast, or null.
  static Show* instance();

  void Awake() override;
  void OnDestroy() override;

 private:
  static Show* Obtain();
  void _show(std::string_view message);
  void HideThis();
  static engine::Ref<Show> _instance;
};

}  // namespace Zenmoor::Base

namespace Util {
// Puts the value on the clipboard and shows the toast "复制成功！".
void OnCopy(std::string_view value);
}  // namespace Util
