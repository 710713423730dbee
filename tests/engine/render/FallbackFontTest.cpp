// Characters the main (CJK) face lacks are drawn with a fallback face, not as its missing-glyph boxes.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/render/Text.h"

namespace engine {
namespace {

// Counts the pixels with more than half alpha, so faint glyph edges add nothing and a blank
// picture gives 0.
int Inked(const PixelCanvas& img) {
  int n = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) n += img.GetPixel(x, y).a > 0.5f;
  return n;
}

// Whether two canvases hold the same picture.
bool Same(const PixelCanvas& a, const PixelCanvas& b) {
  // Sizes must be compared first: GetPixel reads clear outside a canvas, so a larger picture with
  // a clear margin could otherwise pass as equal.
  if (a.width() != b.width() || a.height() != b.height()) return false;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x)
      if (!(a.GetPixel(x, y) == b.GetPixel(x, y))) return false;
  return true;
}

// The same main face with no fallback: what the text looked like before.
void WithoutFallbacks() {
  FontLibrary& library = FontLibrary::Get();
  // Both faces are copied out before UseFaces installs the new set, so nothing here still refers
  // to the old one.
  FontFace regular = library.faces().Main(false), bold = library.faces().Main(true);
  library.UseFaces(std::make_unique<FixedFontFaces>(regular, bold, std::vector<FontFace>{}));
}

constexpr char32_t kGrin = U'\U0001F600';  // 😀
// The literal is split before "ab" because a hex escape takes in every hex digit that follows, and
// a and b are hex digits.
const char* const kNickname = "小明\xF0\x9F\x98\x80" "ab";  // 小明😀ab

TEST(FallbackFont, AnEmojiIsDrawnFromTheFallbackFace) {
  Engine engine;
  const std::string main = Text::FontFile().first;
  ASSERT_FALSE(main.empty()) << "fontconfig found no font";
  const std::string emojiFace = Text::FaceFileFor(kGrin, 32);
  ASSERT_FALSE(emojiFace.empty());
  EXPECT_NE(emojiFace, main) << "the emoji should come from a fallback face (is fonts-symbola installed?)";
  // Chinese, Latin and controls stay with the main face.
  for (char32_t cp : {U'小', U'a', U'7', U'\n'}) EXPECT_EQ(Text::FaceFileFor(cp, 32), main) << static_cast<int>(cp);

  // More than half an em at size 32.
  EXPECT_GT(Text::GlyphAdvance(kGrin, 32), 16);
  PixelCanvas emoji = Text::Render("\xF0\x9F\x98\x80", 32);
  EXPECT_EQ(emoji.width(), static_cast<int>(Text::Measure("\xF0\x9F\x98\x80", 32).x));
  EXPECT_EQ(emoji.height(), static_cast<int>(Text::Measure("\xF0\x9F\x98\x80", 32).y));
  EXPECT_GT(Inked(emoji), 60);

  // A mixed nickname is as wide as its runs, on one line of the main face's height, and differs
  // from what the main face alone draws (its missing-glyph box).
  const Vector2 mixed = Text::Measure(kNickname, 32);
  const float runs = Text::Measure("小明", 32).x + Text::Measure("\xF0\x9F\x98\x80", 32).x + Text::Measure("ab", 32).x;
  EXPECT_NEAR(mixed.x, runs, 0.5f);
  EXPECT_EQ(mixed.y, Text::Measure("小明", 32).y);
  PixelCanvas withFallback = Text::Render(kNickname, 32);
  EXPECT_EQ(withFallback.width(), static_cast<int>(mixed.x));
  EXPECT_EQ(withFallback.height(), static_cast<int>(mixed.y));

  // The swap must come after withFallback is rendered. The same character, text and size are then
  // asked for again, so an answer remembered from the earlier faces would fail these checks.
  WithoutFallbacks();
  EXPECT_EQ(Text::FaceFileFor(kGrin, 32), main);
  PixelCanvas boxed = Text::Render(kNickname, 32);
  EXPECT_FALSE(Same(withFallback, boxed));
}

TEST(FallbackFont, TextWithoutMissingGlyphsDrawsAsBefore) {
  Engine engine;
  const char* texts[] = {"开始游戏", "Score 123456789", "两行\n文字"};
  std::vector<PixelCanvas> before;
  // Rendered while the fallbacks are still installed; the loop after the swap repeats each text
  // with the same style and compares exactly, with no tolerance.
  for (const char* t : texts) before.push_back(Text::Render(t, TextStyle{28, false, 0, TextAlign::Center}));
  WithoutFallbacks();
  for (size_t i = 0; i < std::size(texts); ++i) {
    EXPECT_TRUE(Same(before[i], Text::Render(texts[i], TextStyle{28, false, 0, TextAlign::Center}))) << texts[i];
  }
}

TEST(FallbackFont, WrappedTextWithAnEmojiBreaksIntoLinesWithinTheWidth) {
  Engine engine;
  struct Case {
    const char* text;
    int wrapWidth;
    int lines;  // at least
  } cases[] = {
      {"\xF0\x9F\x98\x80 这是一段需要换行的很长很长的文字", 120, 3},
      {"good game \xF0\x9F\x98\x80 well played friends", 150, 2},
      {"\xF0\x9F\x98\x80\n\xF0\x9F\x98\x80", 0, 2},
  };
  for (const Case& c : cases) {
    PixelCanvas block = Text::Render(c.text, TextStyle{30, false, c.wrapWidth, TextAlign::Left});
    // A wrap width of 0 sets no limit to check; the two lines of that case come from its newline
    // alone.
    if (c.wrapWidth > 0) {
      EXPECT_LE(block.width(), c.wrapWidth) << c.text;
    }
    // The least height of n lines: n - 1 line steps plus the measured height of one line. For 3
    // lines that is two steps of LineHeight(30) plus the height of "a".
    EXPECT_GE(block.height(), (c.lines - 1) * Text::LineHeight(30) + static_cast<int>(Text::Measure("a", 30).y))
        << c.text;
    EXPECT_GT(Inked(block), 100) << c.text;
  }
}

TEST(FallbackFont, AFallbackFaceThatCannotOpenIsSkipped) {
  Engine engine;
  FontLibrary& library = FontLibrary::Get();
  // The unusable face goes first, ahead of the working ones, so the search has to get past it to
  // reach a face with the emoji.
  std::vector<FontFace> fallbacks{{"/nonexistent/font.ttf", 0}};
  for (const FontFace& f : library.faces().Fallbacks()) fallbacks.push_back(f);
  // Asked before the swap, so it names the face that the original fallbacks give and serves as the
  // expected answer below.
  const std::string emojiFace = Text::FaceFileFor(kGrin, 32);
  library.UseFaces(std::make_unique<FixedFontFaces>(library.faces().Main(false), library.faces().Main(true), fallbacks));
  EXPECT_EQ(Text::FaceFileFor(kGrin, 32), emojiFace);
  // Naming the right file is not enough: the glyph must also be drawn with that face.
  EXPECT_GT(Inked(Text::Render("\xF0\x9F\x98\x80", 32)), 60);
}

}  // namespace
}  // namespace engine
