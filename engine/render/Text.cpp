#include "engine/render/Text.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cstring>

#include "engine/core/Log.h"

namespace engine {

namespace {

std::pair<std::string, int> Lookup(const char* pattern) {
  std::pair<std::string, int> found{"", 0};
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
      int index = 0;
      if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file) {
        found.first = reinterpret_cast<const char*>(file);
        if (FcPatternGetInteger(match, FC_INDEX, 0, &index) == FcResultMatch) found.second = index;
      }
      FcPatternDestroy(match);
    }
    FcPatternDestroy(pat);
  }
  FcConfigDestroy(config);
  return found;
}

// The chosen font never changes while the program runs, so the lookup is done once.
const std::pair<std::string, int>& ChosenFont() {
  static const std::pair<std::string, int> chosen = [] {
    auto f = Lookup("sans-serif:lang=zh-cn");
    if (f.first.empty()) f = Lookup("sans-serif");
    return f;
  }();
  return chosen;
}

// The face for bold text: a true bold face when the system has one (drawn far better than a
// synthesised bold), else the regular face.
const std::pair<std::string, int>& ChosenBoldFont() {
  static const std::pair<std::string, int> chosen = [] {
    auto f = Lookup("sans-serif:lang=zh-cn:weight=bold");
    return f.first.empty() ? ChosenFont() : f;
  }();
  return chosen;
}

TTF_Font* FontFor(int pixelSize, bool bold) {
  Engine* e = Engine::TryCurrent();
  if (!e) return nullptr;
  return e->GetService<FontLibrary>().Font(std::clamp(pixelSize, 1, 1024), bold);
}

PixelCanvas FromSurface(SDL_Surface* s) {
  PixelCanvas out;
  if (!s) return out;
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
  if (!rgba) return out;
  out = PixelCanvas(rgba->w, rgba->h);
  auto& px = out.mutablePixels();
  SDL_LockSurface(rgba);
  for (int y = 0; y < rgba->h; ++y) {
    std::memcpy(&px[static_cast<size_t>(y) * rgba->w * 4], static_cast<const uint8_t*>(rgba->pixels) + y * rgba->pitch,
                static_cast<size_t>(rgba->w) * 4);
  }
  SDL_UnlockSurface(rgba);
  SDL_FreeSurface(rgba);
  return out;
}

}  // namespace

FontLibrary::FontLibrary() {
  ttfReady_ = TTF_Init() == 0;
  if (!ttfReady_) Debug::LogError(std::string("text: SDL_ttf cannot start: ") + TTF_GetError());
}

FontLibrary::~FontLibrary() {
  for (auto& [key, font] : fonts_) {
    if (font) TTF_CloseFont(font);
  }
  fonts_.clear();
  if (ttfReady_) TTF_Quit();
}

TTF_Font* FontLibrary::Font(int pixelSize, bool bold) {
  auto key = std::make_pair(pixelSize, bold);
  if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
  TTF_Font* font = nullptr;
  const auto& [file, index] = bold ? ChosenBoldFont() : ChosenFont();
  if (ttfReady_ && !file.empty()) {
    font = TTF_OpenFontIndex(file.c_str(), pixelSize, index);
    bool trueBold = bold && file != ChosenFont().first;
    if (font && bold && !trueBold) TTF_SetFontStyle(font, TTF_STYLE_BOLD);
  }
  if (!font && !reportedMissing_) {
    reportedMissing_ = true;
    Debug::LogError("text: no font can be opened (" + (file.empty() ? std::string("fontconfig found none") : file) +
                    "); text is not drawn");
  }
  fonts_[key] = font;
  return font;
}

namespace Text {

std::pair<std::string, int> FontFile() { return ChosenFont(); }

Vector2 Measure(std::string_view utf8, int pixelSize, bool bold) {
  TTF_Font* font = FontFor(pixelSize, bold);
  if (!font) return {};
  int w = 0, h = TTF_FontHeight(font);
  if (!utf8.empty()) {
    std::string text(utf8);
    TTF_SizeUTF8(font, text.c_str(), &w, &h);
  }
  return {static_cast<float>(w), static_cast<float>(h)};
}

int GlyphAdvance(char32_t codePoint, int pixelSize, bool bold) {
  TTF_Font* font = FontFor(pixelSize, bold);
  if (!font) return 0;
  int minx, maxx, miny, maxy, advance = 0;
  if (TTF_GlyphMetrics32(font, static_cast<Uint32>(codePoint), &minx, &maxx, &miny, &maxy, &advance) != 0) return 0;
  return advance;
}

int LineHeight(int pixelSize) {
  TTF_Font* font = FontFor(pixelSize, false);
  return font ? TTF_FontLineSkip(font) : 0;
}

PixelCanvas Render(std::string_view utf8, int pixelSize) {
  TextStyle style;
  style.pixelSize = pixelSize;
  return Render(utf8, style);
}

PixelCanvas Render(std::string_view utf8, const TextStyle& style) {
  if (utf8.empty()) return {};
  TTF_Font* font = FontFor(style.pixelSize, style.bold);
  if (!font) return {};
  std::string text(utf8);
  SDL_Color white{255, 255, 255, 255};
  SDL_Surface* s = nullptr;
  // Wrapping with width 0 breaks at newlines only.
  if (style.wrapWidth > 0 || text.find('\n') != std::string::npos) {
    TTF_SetFontWrappedAlign(font, style.align == TextAlign::Center  ? TTF_WRAPPED_ALIGN_CENTER
                                  : style.align == TextAlign::Right ? TTF_WRAPPED_ALIGN_RIGHT
                                                                    : TTF_WRAPPED_ALIGN_LEFT);
    s = TTF_RenderUTF8_Blended_Wrapped(font, text.c_str(), white, static_cast<Uint32>(std::max(style.wrapWidth, 0)));
  } else {
    s = TTF_RenderUTF8_Blended(font, text.c_str(), white);
  }
  PixelCanvas out = FromSurface(s);
  if (s) SDL_FreeSurface(s);
  return out;
}

}  // namespace Text
}  // namespace engine
