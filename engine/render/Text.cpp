/*
 * Measures and draws UTF-8 text through SDL_ttf, with other faces standing in for characters the
 * main one lacks. The Text functions use the current engine's FontLibrary, which opens fonts on
 * demand and keeps them until the faces change or it is destroyed. Text that the main font covers
 * goes to SDL_ttf whole; other text is decoded to code points, wrapped, split into runs of one
 * font and blitted run by run. The choice between the two paths compares font pointers, so it
 * depends on the library returning the same pointer for the same size and weight.
 */
#include "engine/render/Text.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "engine/core/Log.h"
#include "engine/render/DrawList.h"

namespace engine {

namespace {

TTF_Font* MainFont(int pixelSize, bool bold) {
  Engine* e = Engine::TryCurrent();
  if (!e) return nullptr;
  return e->GetService<FontLibrary>().Font(std::clamp(pixelSize, 1, 1024), bold);
}

FontLibrary* Library() {
  Engine* e = Engine::TryCurrent();
  return e ? &e->GetService<FontLibrary>() : nullptr;
}

// The code point at `i` of UTF-8 text, moving `i` past it; a malformed byte is U+FFFD (the UI
// sanitises its texts before).
char32_t NextCodePoint(std::string_view s, size_t& i) {
  const unsigned char c = static_cast<unsigned char>(s[i]);
  // The lead byte's high bits give the sequence length; 0 marks a byte that cannot start one, such
  // as a stray continuation byte.
  const int len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
  char32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
  // A sequence cut off by the end of the text fails here, before its missing bytes would be read.
  bool ok = len > 0 && i + static_cast<size_t>(len) <= s.size();
  for (int k = 1; ok && k < len; ++k) {
    const unsigned char cc = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
    ok = (cc & 0xC0) == 0x80;
    // Each continuation byte adds six bits: E4 B8 AD goes 0x4, 0x138, 0x4E2D.
    cp = (cp << 6) | (cc & 0x3F);
  }
  if (!ok) {
    // Only one byte is skipped, so a valid character right after the bad byte is still decoded,
    // and callers' loops always move on.
    ++i;
    return 0xFFFD;
  }
  i += static_cast<size_t>(len);
  return cp;
}

std::u32string Decode(std::string_view s) {
  std::u32string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) out.push_back(NextCodePoint(s, i));
  return out;
}

// The reverse of NextCodePoint: 0x4E2D becomes E4 B8 AD. SDL_ttf takes UTF-8, so the runs are
// encoded again after the split by code point.
void Encode(char32_t cp, std::string& out) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

// A stretch of one line drawn with one font.
struct Run {
  TTF_Font* font = nullptr;
  std::string utf8;
};

// Neighbouring characters with the same font share a run: if only the third character of four
// needs a fallback, three runs result. An empty line has no runs and so measures 0 wide.
std::vector<Run> SplitRuns(FontLibrary& library, std::u32string_view line, int pixelSize, bool bold) {
  std::vector<Run> runs;
  for (char32_t cp : line) {
    TTF_Font* font = library.FontFor(cp, pixelSize, bold);
    if (runs.empty() || runs.back().font != font) runs.push_back({font, {}});
    Encode(cp, runs.back().utf8);
  }
  return runs;
}

int RunWidth(const Run& run) {
  int w = 0, h = 0;
  if (run.font && !run.utf8.empty()) TTF_SizeUTF8(run.font, run.utf8.c_str(), &w, &h);
  return w;
}

int LineWidth(const std::vector<Run>& runs) {
  int w = 0;
  for (const Run& r : runs) w += RunWidth(r);
  return w;
}

// One line of runs drawn into `dst` at (x, top), each run on the main font's baseline and clipped
// to the main font's line box.
void DrawRuns(const std::vector<Run>& runs, TTF_Font* main, SDL_Surface* dst, int x, int top) {
  const SDL_Color white{255, 255, 255, 255};
  for (const Run& run : runs) {
    if (!run.font || run.utf8.empty()) continue;
    SDL_Surface* s = TTF_RenderUTF8_Blended(run.font, run.utf8.c_str(), white);
    const int width = RunWidth(run);
    if (s) {
      // Blended over the clear white canvas: a glyph reaching over its run's edge adds to its
      // neighbour's pixels instead of clearing them.
      SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_BLEND);
      // Lines up the baselines: with ascents of 40 for the main font and 46 for the run's, the run
      // starts 6 pixels above `top`, and the clip cuts those rows off.
      const int y = top + TTF_FontAscent(main) - TTF_FontAscent(run.font);
      SDL_Rect clip{x, top, width, TTF_FontHeight(main)};
      SDL_SetClipRect(dst, &clip);
      SDL_Rect at{x, y, s->w, s->h};
      SDL_BlitSurface(s, nullptr, dst, &at);
      SDL_FreeSurface(s);
    }
    // Advances even when the run could not be rendered, so the runs after it keep the places that
    // LineWidth counted on.
    x += width;
  }
  SDL_SetClipRect(dst, nullptr);
}

// Lines broken at newlines and, with a width, where the next character would pass it: after the
// line's last space when it has one, else before that character.
std::vector<std::u32string> WrapLines(FontLibrary& library, const std::u32string& text, const TextStyle& style) {
  std::vector<std::u32string> lines;
  std::u32string line;
  int width = 0;
  // A character without a font or without metrics counts as 0 wide, which is why adv starts at 0.
  auto advance = [&](char32_t cp) {
    int minx, maxx, miny, maxy, adv = 0;
    TTF_Font* font = library.FontFor(cp, style.pixelSize, style.bold);
    if (font) TTF_GlyphMetrics32(font, static_cast<Uint32>(cp), &minx, &maxx, &miny, &maxy, &adv);
    return adv;
  };
  auto measure = [&](const std::u32string& l) {
    int w = 0;
    for (char32_t cp : l) w += advance(cp);
    return w;
  };
  for (char32_t cp : text) {
    if (cp == U'\n') {
      lines.push_back(line);
      line.clear();
      width = 0;
      continue;
    }
    const int a = advance(cp);
    // An empty line takes any character, so one wider than wrapWidth gets a line to itself instead
    // of producing empty lines before it.
    if (style.wrapWidth > 0 && !line.empty() && width + a > style.wrapWidth) {
      const size_t space = line.find_last_of(U' ');
      if (cp == U' ') {
        lines.push_back(line);  // the space that does not fit ends the line
        line.clear();
        width = 0;
        continue;
      }
      // With a limit of 50 and characters 10 wide, "abc defg" overflows at "e": "abc" is pushed,
      // the space is dropped and "d" starts the next line. A space at index 0 does not count, as
      // breaking there would push an empty line.
      if (space != std::u32string::npos && space > 0) {
        lines.push_back(line.substr(0, space));
        line = line.substr(space + 1);
      } else {
        lines.push_back(line);
        line.clear();
      }
      // The remainder carried over already takes up room on the new line, so the width restarts
      // from its measure, not from 0.
      width = measure(line);
    }
    line.push_back(cp);
    width += a;
  }
  // Pushed even when empty: a trailing newline yields a last blank line, and the result always has
  // at least one line, which the height sum in RenderWithFallback relies on.
  lines.push_back(line);
  return lines;
}

// Text that needs a fallback face: drawn run by run, line by line.
SDL_Surface* RenderWithFallback(FontLibrary& library, const std::u32string& text, const TextStyle& style) {
  TTF_Font* main = library.Font(std::clamp(style.pixelSize, 1, 1024), style.bold);
  if (!main) return nullptr;
  const bool wrapped = style.wrapWidth > 0 || text.find(U'\n') != std::u32string::npos;
  std::vector<std::u32string> lines = wrapped ? WrapLines(library, text, style) : std::vector<std::u32string>{text};
  std::vector<std::vector<Run>> runs;
  std::vector<int> widths;
  int width = 0;
  for (const auto& l : lines) {
    runs.push_back(SplitRuns(library, l, style.pixelSize, style.bold));
    widths.push_back(LineWidth(runs.back()));
    width = std::max(width, widths.back());
  }
  const int skip = TTF_FontLineSkip(main);
  // The line skip separates the tops of lines, and the last line adds only the font's height:
  // three lines with skip 40 and height 38 need 2 * 40 + 38 = 118 pixels.
  const int height = static_cast<int>(lines.size() - 1) * skip + TTF_FontHeight(main);
  SDL_Surface* dst = SDL_CreateRGBSurfaceWithFormat(0, std::max(width, 1), std::max(height, 1), 32,
                                                    SDL_PIXELFORMAT_RGBA32);
  if (!dst) return nullptr;
  // Clear but white: blending white glyphs over it keeps the colour white at soft edges, where
  // clear black would leave them grey.
  SDL_FillRect(dst, nullptr, SDL_MapRGBA(dst->format, 255, 255, 255, 0));
  for (size_t i = 0; i < lines.size(); ++i) {
    int x = 0;
    if (style.align == TextAlign::Center) x = (width - widths[i]) / 2;
    if (style.align == TextAlign::Right) x = width - widths[i];
    DrawRuns(runs[i], main, dst, x, static_cast<int>(i) * skip);
  }
  return dst;
}

// Copies the pixels and leaves `s` to the caller to free. A null surface or a failed conversion
// gives an empty canvas.
PixelCanvas FromSurface(SDL_Surface* s) {
  PixelCanvas out;
  if (!s) return out;
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
  if (!rgba) return out;
  out = PixelCanvas(rgba->w, rgba->h);
  auto& px = out.mutablePixels();
  SDL_LockSurface(rgba);
  for (int y = 0; y < rgba->h; ++y) {
    // Copied row by row because a surface's pitch may be larger than its width times 4.
    std::memcpy(&px[static_cast<size_t>(y) * rgba->w * 4], static_cast<const uint8_t*>(rgba->pixels) + y * rgba->pitch,
                static_cast<size_t>(rgba->w) * 4);
  }
  SDL_UnlockSurface(rgba);
  SDL_FreeSurface(rgba);
  return out;
}

}  // namespace

FontLibrary::FontLibrary() : faces_(SystemFontFaces()) {
  ttfReady_ = TTF_Init() == 0;
  if (!ttfReady_) Debug::LogError(std::string("text: SDL_ttf cannot start: ") + TTF_GetError());
  fallbacks_ = faces_->Fallbacks();
}

FontLibrary::~FontLibrary() {
  // The fonts must be closed while SDL_ttf is still running, so this comes before TTF_Quit, which
  // is called only to match a successful TTF_Init.
  CloseAll();
  if (ttfReady_) TTF_Quit();
}

void FontLibrary::CloseAll() {
  for (auto& [key, font] : fonts_) {
    if (font) TTF_CloseFont(font);
  }
  for (auto& [key, font] : fallbackFonts_) {
    if (font) TTF_CloseFont(font);
  }
  fonts_.clear();
  fallbackFonts_.clear();
}

// Font pointers obtained before this call are dangling after it, so callers should not keep them
// across a change of faces.
void FontLibrary::UseFaces(std::unique_ptr<FontFaces> faces) {
  if (!faces) return;
  CloseAll();
  ++facesVersion_;
  // The kept text images were drawn with the faces that go.
  if (Engine* e = Engine::TryCurrent()) {
    if (auto* cache = e->FindService<TextCache>()) cache->Clear();
  }
  faces_ = std::move(faces);
  fallbacks_ = faces_->Fallbacks();
  // The new faces get their own failure reports, even if the old ones had already logged theirs.
  reportedMissing_ = false;
  reportedFallbacks_.clear();
}

TTF_Font* FontLibrary::Font(int pixelSize, bool bold) {
  auto key = std::make_pair(pixelSize, bold);
  if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
  TTF_Font* font = nullptr;
  const FontFace face = faces_->Main(bold);
  if (ttfReady_ && !face.file.empty()) {
    font = TTF_OpenFontIndex(face.file.c_str(), pixelSize, face.index);
    // Bold is synthesised only when the faces offer the same face for bold and regular; styling a
    // real bold face would thicken it twice.
    bool trueBold = bold && !(face == faces_->Main(false));
    if (font && bold && !trueBold) TTF_SetFontStyle(font, TTF_STYLE_BOLD);
  }
  if (!font && !reportedMissing_) {
    reportedMissing_ = true;
    Debug::LogError("text: no font can be opened (" +
                    (face.file.empty() ? std::string("no font file was found") : face.file) + "); text is not drawn");
  }
  // A failure is stored as null too, so this size and weight is not tried again until UseFaces
  // clears the map.
  fonts_[key] = font;
  return font;
}

TTF_Font* FontLibrary::Fallback(size_t i, int pixelSize, bool bold) {
  auto key = std::make_tuple(i, pixelSize, bold);
  if (auto it = fallbackFonts_.find(key); it != fallbackFonts_.end()) return it->second;
  const FontFace& face = fallbacks_[i];
  TTF_Font* font = ttfReady_ ? TTF_OpenFontIndex(face.file.c_str(), pixelSize, face.index) : nullptr;
  if (font && bold) TTF_SetFontStyle(font, TTF_STYLE_BOLD);
  // Each size and weight fails separately, but a file is reported only once.
  if (!font && std::find(reportedFallbacks_.begin(), reportedFallbacks_.end(), face.file) == reportedFallbacks_.end()) {
    reportedFallbacks_.push_back(face.file);
    Debug::LogWarning("text: the fallback font " + face.file + " cannot be opened: " + TTF_GetError());
  }
  fallbackFonts_[key] = font;
  return font;
}

// Fallbacks are tried in list order, so earlier ones win. The result is null only when the main
// font is null and no fallback has the glyph.
TTF_Font* FontLibrary::FontFor(char32_t codePoint, int pixelSize, bool bold) {
  pixelSize = std::clamp(pixelSize, 1, 1024);
  TTF_Font* main = Font(pixelSize, bold);
  const auto cp = static_cast<Uint32>(codePoint);
  // Line ends and other controls are never looked for elsewhere.
  if (codePoint < 0x20 || (main && TTF_GlyphIsProvided32(main, cp))) return main;
  for (size_t i = 0; i < fallbacks_.size(); ++i) {
    TTF_Font* font = Fallback(i, pixelSize, bold);
    if (font && TTF_GlyphIsProvided32(font, cp)) return font;
  }
  return main;
}

bool FontLibrary::NeedsFallback(std::string_view utf8, int pixelSize, bool bold) {
  if (fallbacks_.empty()) return false;
  // Clamped as in FontFor, since a different size would give a different pointer and make every
  // character seem to need a fallback.
  TTF_Font* main = Font(std::clamp(pixelSize, 1, 1024), bold);
  for (size_t i = 0; i < utf8.size();) {
    if (FontFor(NextCodePoint(utf8, i), pixelSize, bold) != main) return true;
  }
  return false;
}

std::string FontLibrary::FaceFileFor(char32_t codePoint, int pixelSize, bool bold) {
  TTF_Font* font = FontFor(codePoint, pixelSize, bold);
  if (!font) return "";
  // The font pointer identifies its cache entry, and the key's first part is the index into
  // fallbacks_; a font not found there is the main one.
  for (const auto& [key, f] : fallbackFonts_) {
    if (f == font) return fallbacks_[std::get<0>(key)].file;
  }
  return faces_->Main(bold).file;
}

namespace Text {

std::pair<std::string, int> FontFile() {
  // Without a current engine the system faces are asked directly, so the answer does not need a
  // FontLibrary.
  FontFace face = Library() ? Library()->faces().Main(false) : SystemFontFaces()->Main(false);
  return {face.file, face.index};
}

std::string FaceFileFor(char32_t codePoint, int pixelSize, bool bold) {
  FontLibrary* library = Library();
  return library ? library->FaceFileFor(codePoint, pixelSize, bold) : "";
}

Vector2 Measure(std::string_view utf8, int pixelSize, bool bold) {
  TTF_Font* font = MainFont(pixelSize, bold);
  if (!font) return {};
  int w = 0, h = TTF_FontHeight(font);
  if (!utf8.empty()) {
    // Not null here: MainFont returned a font, which it does only with a current engine.
    FontLibrary& library = *Library();
    if (library.NeedsFallback(utf8, pixelSize, bold)) {
      // Only the width is replaced; the height stays the main font's, to whose line box DrawRuns
      // clips fallback glyphs.
      w = LineWidth(SplitRuns(library, Decode(utf8), pixelSize, bold));
    } else {
      TTF_SizeUTF8(font, std::string(utf8).c_str(), &w, &h);
    }
  }
  return {static_cast<float>(w), static_cast<float>(h)};
}

int GlyphAdvance(char32_t codePoint, int pixelSize, bool bold) {
  FontLibrary* library = Library();
  TTF_Font* font = library ? library->FontFor(codePoint, pixelSize, bold) : nullptr;
  if (!font) return 0;
  int minx, maxx, miny, maxy, advance = 0;
  if (TTF_GlyphMetrics32(font, static_cast<Uint32>(codePoint), &minx, &maxx, &miny, &maxy, &advance) != 0) return 0;
  return advance;
}

int LineHeight(int pixelSize) {
  TTF_Font* font = MainFont(pixelSize, false);
  return font ? TTF_FontLineSkip(font) : 0;
}

PixelCanvas Render(std::string_view utf8, int pixelSize) {
  TextStyle style;
  style.pixelSize = pixelSize;
  return Render(utf8, style);
}

PixelCanvas Render(std::string_view utf8, const TextStyle& style) {
  if (utf8.empty()) return {};
  TTF_Font* font = MainFont(style.pixelSize, style.bold);
  if (!font) return {};
  FontLibrary& library = *Library();
  SDL_Surface* s = nullptr;
  if (library.NeedsFallback(utf8, style.pixelSize, style.bold)) {
    s = RenderWithFallback(library, Decode(utf8), style);
  } else {
    std::string text(utf8);
    SDL_Color white{255, 255, 255, 255};
    // Wrapping with width 0 breaks at newlines only.
    if (style.wrapWidth > 0 || text.find('\n') != std::string::npos) {
      // The alignment is stored in the cached font, which other texts share, so it is set before
      // each wrapped rendering.
      TTF_SetFontWrappedAlign(font, style.align == TextAlign::Center  ? TTF_WRAPPED_ALIGN_CENTER
                                    : style.align == TextAlign::Right ? TTF_WRAPPED_ALIGN_RIGHT
                                                                      : TTF_WRAPPED_ALIGN_LEFT);
      s = TTF_RenderUTF8_Blended_Wrapped(font, text.c_str(), white, static_cast<Uint32>(std::max(style.wrapWidth, 0)));
    } else {
      s = TTF_RenderUTF8_Blended(font, text.c_str(), white);
    }
  }
  PixelCanvas out = FromSurface(s);
  if (s) SDL_FreeSurface(s);
  return out;
}

}  // namespace Text
}  // namespace engine
