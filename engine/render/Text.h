// Text through SDL_ttf in the CJK font that fontconfig finds for "sans-serif:lang=zh-cn", so Chinese
// renders. Sizes are in pixels. Glyph images are white with alpha: tint them with the quad's colour.
// The fonts live in a per-engine service (FontLibrary); the calls below use the current engine's.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>

#include "engine/core/Engine.h"
#include "engine/core/Math.h"
#include "engine/render/PixelCanvas.h"

struct _TTF_Font;

namespace engine {

enum class TextAlign { Left, Center, Right };

struct TextStyle {
  int pixelSize = 32;
  bool bold = false;
  int wrapWidth = 0;  // > 0: break lines to fit this many pixels
  TextAlign align = TextAlign::Left;  // of the lines within a wrapped block
  auto operator<=>(const TextStyle&) const = default;
};

namespace Text {
// Width and height in pixels of the text on one line (height is the font's height).
Vector2 Measure(std::string_view utf8, int pixelSize, bool bold = false);
// How far the pen moves after the glyph of this code point; 0 when the font cannot be opened.
int GlyphAdvance(char32_t codePoint, int pixelSize, bool bold = false);
// Distance between the baselines of two lines.
int LineHeight(int pixelSize);
// The text drawn white on clear; an empty canvas for empty text or when no font can be opened.
PixelCanvas Render(std::string_view utf8, int pixelSize);
PixelCanvas Render(std::string_view utf8, const TextStyle& style);
// The font file and face index in use ("" when none was found).
std::pair<std::string, int> FontFile();
}  // namespace Text

// Owns the opened fonts of one engine, one per pixel size and weight.
class FontLibrary : public Service {
 public:
  FontLibrary();
  ~FontLibrary() override;
  static FontLibrary& Get() { return Engine::Current().GetService<FontLibrary>(); }
  // The font of this size, opened on first use; null when no font file can be opened.
  _TTF_Font* Font(int pixelSize, bool bold);

 private:
  bool ttfReady_ = false;
  bool reportedMissing_ = false;
  std::map<std::pair<int, bool>, _TTF_Font*> fonts_;
};

}  // namespace engine
