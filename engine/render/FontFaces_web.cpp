// The browser's faces: no fontconfig and no installed fonts. The page loads, with the program, a
// subset of the CJK face holding every character of the game's own texts (web/tools/font-subset);
// the whole face comes afterwards (web/zenmoor-page.js) and from then on draws what the subset lacks:
// nicknames and server texts.
#include <emscripten.h>
#include <sys/stat.h>

#include "engine/core/Engine.h"
#include "engine/render/FontFaces.h"
#include "engine/render/Text.h"

namespace engine {

namespace {

constexpr const char* kRegular = "/fonts/zenmoor-regular.otf";
constexpr const char* kBold = "/fonts/zenmoor-bold.otf";
constexpr const char* kFull = "/fonts/full/zenmoor-full.otf";

bool Exists(const char* path) {
  struct stat st {};
  return ::stat(path, &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

std::unique_ptr<FontFaces> SystemFontFaces() {
  std::vector<FontFace> fallbacks;
  if (Exists(kFull)) fallbacks.push_back({kFull, 0});
  return std::make_unique<FixedFontFaces>(FontFace{Exists(kRegular) ? kRegular : "", 0},
                                          FontFace{Exists(kBold) ? kBold : "", 0}, std::move(fallbacks));
}

}  // namespace engine

// The page wrote the whole face to /fonts/full: the current engine's texts take it as their fallback.
extern "C" EMSCRIPTEN_KEEPALIVE void zm_web_full_font_ready() {
  if (engine::Engine* e = engine::Engine::TryCurrent()) e->GetService<engine::FontLibrary>().UseFaces(engine::SystemFontFaces());
}
