// Text: a UTF-8 label drawn in the CJK font, with font size, colour, alignment in its rectangle and
// wrapping at the rectangle's width. Text that does not fit below is cut at the rectangle unless
// vertical overflow is allowed. Best fit (shrinking the font to fit) is not offered.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/ui/Graphic.h"

namespace engine {
class Texture;
}

namespace engine::ui {

enum class TextAnchor { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight };
enum class HorizontalWrapMode { Wrap, Overflow };
enum class VerticalWrapMode { Truncate, Overflow };
enum class FontStyle { Normal, Bold };

class Text : public Graphic {
 public:
  Text() { color_ = Color{0.196f, 0.196f, 0.196f, 1}; }

  int fontSize = 28;
  FontStyle fontStyle = FontStyle::Normal;
  TextAnchor alignment = TextAnchor::UpperLeft;
  HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
  VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;

  const std::string& text() const { return text_; }
  // Bytes that are not UTF-8 are replaced by U+FFFD, so bad input never reaches the font.
  void setText(std::string_view utf8);
  // Width and height of the text on one line at the font size, in canvas units.
  float preferredWidth() const;
  float preferredHeight() const;

  void Draw(UIDrawContext& context) override;

 private:
  std::string text_;
  struct Cache {
    std::string text;
    int pixelSize = 0;
    int wrapWidth = 0;
    int align = 0;
    bool bold = false;
    int facesVersion = 0;
    std::shared_ptr<Texture> texture;
  } cache_;
};

// Replaces every byte that does not start a well-formed UTF-8 sequence by U+FFFD.
std::string SanitizeUtf8(std::string_view text);
// Decodes well-formed UTF-8 (as SanitizeUtf8 returns) into code points.
std::u32string DecodeUtf8(std::string_view text);
std::string EncodeUtf8(std::u32string_view codePoints);

}  // namespace engine::ui
