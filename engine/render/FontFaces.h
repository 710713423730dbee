// FontFaces: where the text's font files come from. The main face draws what it has; a character it
// lacks (an emoji in a nickname, a rare symbol in a server's text) is drawn with the first fallback
// face that has it, instead of a box. A platform supplies its own faces by implementing this and
// handing it to FontLibrary::UseFaces; SystemFontFaces() is the platform's default.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace engine {

struct FontFace {
  std::string file;  // "" when there is none
  int index = 0;     // face within a collection (.ttc)
  bool operator==(const FontFace&) const = default;
};

class FontFaces {
 public:
  virtual ~FontFaces() = default;
  // The face for the text; bold: a true bold face, or the regular one (then drawn emboldened).
  virtual FontFace Main(bool bold) const = 0;
  // The faces asked in this order for a character the main face lacks.
  virtual std::vector<FontFace> Fallbacks() const = 0;
};

// The faces installed on this system (desktop: found through fontconfig).
std::unique_ptr<FontFaces> SystemFontFaces();

// A fixed set of faces, for a platform that ships its font files or for tests.
class FixedFontFaces final : public FontFaces {
 public:
  FixedFontFaces(FontFace regular, FontFace bold, std::vector<FontFace> fallbacks)
      : regular_(std::move(regular)), bold_(std::move(bold)), fallbacks_(std::move(fallbacks)) {}
  FontFace Main(bool bold) const override { return bold && !bold_.file.empty() ? bold_ : regular_; }
  std::vector<FontFace> Fallbacks() const override { return fallbacks_; }

 private:
  FontFace regular_, bold_;
  std::vector<FontFace> fallbacks_;
};

}  // namespace engine
