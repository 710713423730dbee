// The desktop's faces: the CJK sans-serif face fontconfig picks for Chinese, and the installed
// fallbacks for symbols and emoji.
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cstring>

#include "engine/render/FontFaces.h"

namespace engine {

namespace {

// The face fontconfig matches for `pattern`; with `family`, only when the match is of that family
// (fontconfig answers every request with some font, wanted or not).
FontFace Lookup(const char* pattern, const char* family = nullptr) {
  FontFace found;
  FcConfig* config = FcInitLoadConfigAndFonts();
  if (!config) return found;
  FcPattern* pat = FcNameParse(reinterpret_cast<const FcChar8*>(pattern));
  if (pat) {
    FcConfigSubstitute(config, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(config, pat, &result);
    if (match) {
      FcChar8* file = nullptr;
      FcChar8* matchedFamily = nullptr;
      int index = 0;
      const bool familyOk =
          !family || (FcPatternGetString(match, FC_FAMILY, 0, &matchedFamily) == FcResultMatch && matchedFamily &&
                      std::strcmp(reinterpret_cast<const char*>(matchedFamily), family) == 0);
      if (familyOk && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file) {
        found.file = reinterpret_cast<const char*>(file);
        if (FcPatternGetInteger(match, FC_INDEX, 0, &index) == FcResultMatch) found.index = index;
      }
      FcPatternDestroy(match);
    }
    FcPatternDestroy(pat);
  }
  FcConfigDestroy(config);
  return found;
}

class FontconfigFaces final : public FontFaces {
 public:
  FontFace Main(bool bold) const override { return bold ? Bold() : Regular(); }
  std::vector<FontFace> Fallbacks() const override { return FallbackList(); }

 private:
  // The installed fonts do not change while the program runs, so each lookup is done once.
  static const FontFace& Regular() {
    static const FontFace chosen = [] {
      FontFace f = Lookup("sans-serif:lang=zh-cn");
      return f.file.empty() ? Lookup("sans-serif") : f;
    }();
    return chosen;
  }
  // A true bold face when the system has one (drawn far better than a synthesised bold).
  static const FontFace& Bold() {
    static const FontFace chosen = [] {
      FontFace f = Lookup("sans-serif:lang=zh-cn:weight=bold");
      return f.file.empty() ? Regular() : f;
    }();
    return chosen;
  }
  // Symbola has the emoji and most symbols as outlines, drawn in the text's colour like any
  // glyph; DejaVu Sans has Latin, Greek and Cyrillic beyond the CJK face's set.
  static const std::vector<FontFace>& FallbackList() {
    static const std::vector<FontFace> chosen = [] {
      std::vector<FontFace> list;
      for (const char* family : {"Symbola", "DejaVu Sans"}) {
        FontFace f = Lookup(family, family);
        if (!f.file.empty() && !(f == Regular()) && std::find(list.begin(), list.end(), f) == list.end())
          list.push_back(f);
      }
      return list;
    }();
    return chosen;
  }
};

}  // namespace

std::unique_ptr<FontFaces> SystemFontFaces() { return std::make_unique<FontconfigFaces>(); }

}  // namespace engine
