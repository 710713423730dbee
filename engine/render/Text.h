// Text through SDL_ttf in the CJK font that fontconfig finds for "sans-serif:lang=zh-cn", so Chinese
// renders; a character that face lacks (an emoji, a rare symbol) is drawn with the first fallback
// face that has it (FontFaces). Sizes are in pixels. Glyph images are white with alpha: tint them
// with the quad's colour. The fonts live in a per-engine service (FontLibrary); the calls below use
// the current engine's.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Math.h"
#include "engine/render/FontFaces.h"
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
// The main font file and face index in use ("" when none was found).
std::pair<std::string, int> FontFile();
// The file of the face that draws this code point: the main face's, a fallback's, or the main
// face's (drawn as its missing-glyph box) when no face has it; "" when no font can be opened.
std::string FaceFileFor(char32_t codePoint, int pixelSize, bool bold = false);
}  // namespace Text

// Owns the opened fonts of one engine, one per face, pixel size and weight.
class FontLibrary : public Service {
 public:
  FontLibrary();  // with SystemFontFaces()
  ~FontLibrary() override;
  static FontLibrary& Get() { return Engine::Current().GetService<FontLibrary>(); }
  // Replaces the faces (closing every font opened so far); null keeps the current ones.
  void UseFaces(std::unique_ptr<FontFaces> faces);
  const FontFaces& faces() const { return *faces_; }
  // Counts the replacements of the faces: a text drawn before one is drawn again after it.
  int facesVersion() const { return facesVersion_; }
  // The main font of this size, opened on first use; null when no font file can be opened.
  _TTF_Font* Font(int pixelSize, bool bold);
  // The font that draws `codePoint`: the main font when it has the glyph, else the first fallback
  // that has it, else the main font.
  _TTF_Font* FontFor(char32_t codePoint, int pixelSize, bool bold);
  // Whether any character of the text needs a fallback face (the text then draws in runs).
  bool NeedsFallback(std::string_view utf8, int pixelSize, bool bold);
  // The file of the face FontFor picks ("" when no font can be opened).
  std::string FaceFileFor(char32_t codePoint, int pixelSize, bool bold);

 private:
  _TTF_Font* Fallback(size_t i, int pixelSize, bool bold);
  void CloseAll();

  bool ttfReady_ = false;
  int facesVersion_ = 0;
  bool reportedMissing_ = false;
  std::unique_ptr<FontFaces> faces_;
  std::vector<FontFace> fallbacks_;
  std::map<std::pair<int, bool>, _TTF_Font*> fonts_;
  std::map<std::tuple<size_t, int, bool>, _TTF_Font*> fallbackFonts_;
  std::vector<std::string> reportedFallbacks_;
};

}  // namespace engine
