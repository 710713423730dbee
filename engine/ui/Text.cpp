/*
 * Checks and converts UTF-8, and draws a label as one textured quad. Sanitizing and decoding share
 * SequenceLength, so they agree on which bytes are bad, and setText stores only sanitized text for
 * measuring and rendering. Draw rasterises the whole block in screen pixels, keeps the texture
 * until an input to it changes, then places it in canvas units and trims it vertically.
 */
#include "engine/ui/Text.h"

#include <algorithm>
#include <cmath>

#include "engine/render/Text.h"
#include "engine/render/Texture.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIDrawContext.h"

namespace engine::ui {

namespace {

// Length of the well-formed sequence at s[i], or 0.
size_t SequenceLength(std::string_view s, size_t i) {
  // The cast matters where char is signed: bytes from 0x80 up would otherwise compare as negative.
  auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  // The bounds test makes a sequence cut off by the end of the string malformed instead of reading
  // past it.
  auto cont = [&](size_t k) { return k < s.size() && (b(k) & 0xC0) == 0x80; };
  unsigned char c = b(i);
  if (c < 0x80) return 1;
  // 0xC0 and 0xC1 are left out because they could only begin overlong forms of ASCII.
  if (c >= 0xC2 && c <= 0xDF) return cont(i + 1) ? 2 : 0;
  if (c >= 0xE0 && c <= 0xEF) {
    if (!cont(i + 1) || !cont(i + 2)) return 0;
    if (c == 0xE0 && b(i + 1) < 0xA0) return 0;   // overlong
    if (c == 0xED && b(i + 1) >= 0xA0) return 0;  // surrogate
    return 3;
  }
  if (c >= 0xF0 && c <= 0xF4) {
    if (!cont(i + 1) || !cont(i + 2) || !cont(i + 3)) return 0;
    if (c == 0xF0 && b(i + 1) < 0x90) return 0;
    // 0xF4 followed by 0x90 or more would lie beyond U+10FFFF, the last code point.
    if (c == 0xF4 && b(i + 1) >= 0x90) return 0;
    return 4;
  }
  return 0;
}

}  // namespace

std::string SanitizeUtf8(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    size_t n = SequenceLength(s, i);
    if (n == 0) {
      out += "\xEF\xBF\xBD";
      // Moves on by one byte, so a valid sequence right after a bad byte is kept. The cut-off pair
      // E4 B8 yields two replacement characters.
      ++i;
    } else {
      out.append(s.substr(i, n));
      i += n;
    }
  }
  return out;
}

std::u32string DecodeUtf8(std::string_view s) {
  std::u32string out;
  for (size_t i = 0; i < s.size();) {
    size_t n = SequenceLength(s, i);
    if (n == 0) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    auto b = [&](size_t k) { return static_cast<char32_t>(static_cast<unsigned char>(s[k])); };
    char32_t cp = n == 1 ? b(i) : n == 2 ? (b(i) & 0x1F) : n == 3 ? (b(i) & 0x0F) : (b(i) & 0x07);
    // Each continuation byte adds six bits: E4 B8 AD starts as 4, becomes 0x138, then 0x4E2D.
    for (size_t k = 1; k < n; ++k) cp = (cp << 6) | (b(i + k) & 0x3F);
    out.push_back(cp);
    i += n;
  }
  return out;
}

std::string EncodeUtf8(std::u32string_view cps) {
  std::string out;
  for (char32_t c : cps) {
    // Surrogates and values past the last code point have no valid encoding, so replacing them
    // keeps the output well-formed.
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (c >> 12)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (c >> 18)));
      out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

void Text::setText(std::string_view utf8) { text_ = SanitizeUtf8(utf8); }

float Text::preferredWidth() const {
  return ::engine::Text::Measure(text_, std::max(1, fontSize), fontStyle == FontStyle::Bold).x;
}

float Text::preferredHeight() const {
  return ::engine::Text::Measure(text_, std::max(1, fontSize), fontStyle == FontStyle::Bold).y;
}

void Text::Draw(UIDrawContext& context) {
  RectTransform* rt = rectTransform();
  if (!rt || text_.empty() || fontSize <= 0) return;
  float scale = context.canvasScale > 0 ? context.canvasScale : 1;
  Rect r = rt->rect();
  // Relies on TextAnchor listing three columns for each row: MiddleRight is 5, giving column 2 and
  // row 1.
  int column = static_cast<int>(alignment) % 3;
  int row = static_cast<int>(alignment) / 3;
  // Glyphs are rasterised at the size they take on screen, then placed in canvas units.
  int pixelSize = std::max(1, static_cast<int>(std::lround(fontSize * scale)));
  // The minimum of 1 keeps a very narrow rectangle from producing the 0 that stands for no
  // wrapping.
  int wrap = horizontalOverflow == HorizontalWrapMode::Wrap ? std::max(1, static_cast<int>(std::floor(r.width * scale))) : 0;
  bool bold = fontStyle == FontStyle::Bold;
  const int facesVersion = FontLibrary::Get().facesVersion();
  // Every input to the rendering must be compared here, or a change to it would leave the old
  // texture on screen. Colour is absent because it is applied when the quad is drawn.
  if (!cache_.texture || cache_.text != text_ || cache_.pixelSize != pixelSize || cache_.wrapWidth != wrap ||
      cache_.align != column || cache_.bold != bold || cache_.facesVersion != facesVersion) {
    TextStyle style;
    style.pixelSize = pixelSize;
    style.bold = bold;
    style.wrapWidth = wrap;
    style.align = column == 0 ? TextAlign::Left : column == 1 ? TextAlign::Center : TextAlign::Right;
    PixelCanvas pixels = ::engine::Text::Render(text_, style);
    cache_ = {text_, pixelSize, wrap, column, bold, facesVersion,
              pixels.empty() ? nullptr : Texture::Create(std::move(pixels))};
  }
  if (!cache_.texture) return;
  // Back from pixels to canvas units: at scale 2, a texture 120 pixels wide covers 60 units.
  float w = cache_.texture->width() / scale;
  float h = cache_.texture->height() / scale;
  float x = column == 0 ? r.xMin() : column == 1 ? r.center().x - w / 2 : r.xMax() - w;
  float y = row == 0 ? r.yMax() - h : row == 1 ? r.center().y - h / 2 : r.yMin();
  Rect block{x, y, w, h};
  Vector2 uvMin{0, 1}, uvMax{1, 0};
  if (verticalOverflow == VerticalWrapMode::Truncate) {
    // Cut what falls outside the rectangle above and below, keeping the texture mapping.
    float top = std::min(block.yMax(), r.yMax()), bottom = std::max(block.yMin(), r.yMin());
    if (top <= bottom) return;
    // For a block 40 high with only its upper 20 inside the rectangle, v runs from 0.5 at the
    // bottom to 0 at the top.
    uvMin.y = (block.yMax() - bottom) / h;
    uvMax.y = (block.yMax() - top) / h;
    block = {x, bottom, w, top - bottom};
  }
  context.Textured(*rt, block, cache_.texture, uvMin, uvMax, drawColor());
}

}  // namespace engine::ui
