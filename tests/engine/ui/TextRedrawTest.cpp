// Texts already drawn are drawn again when the fonts change (the browser build hands the whole face
// over after the start): the label of the screen and the kept images of world text.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/render/DrawList.h"
#include "engine/render/FontFaces.h"
#include "engine/render/Text.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIDrawContext.h"
#include "tests/engine/ui/UiFixture.h"

namespace uitest {

namespace {

// Stands in for the renderer and keeps the texture of each submitted quad. Holding shared pointers
// keeps the old images alive, so a new image cannot get the address of an old one and the pointer
// comparisons in the tests mean something.
struct Capture final : UIDrawContext {
  std::vector<std::shared_ptr<Texture>> textures;
  void Submit(const UIQuad& quad) override { textures.push_back(quad.texture); }
};

// The first face names a file that does not exist and the others are empty, so no glyph can be
// found and texts have nothing to draw.
std::unique_ptr<FontFaces> NoFont() {
  return std::make_unique<FixedFontFaces>(FontFace{"/nonexistent/zenmoor-no-font.otf", 0}, FontFace{},
                                          std::vector<FontFace>{});
}

}  // namespace

struct TextRedraw : UiFixture {};

TEST_F(TextRedraw, ALabelDrawnBeforeTheFacesChangeIsDrawnWithTheNewOnes) {
  auto* label = Box("Label", {0, 0}, {400, 80})->gameObject()->AddComponent<engine::ui::Text>();
  label->setText("小明同学 Zenmoor");
  Capture first;
  label->Draw(first);
  ASSERT_EQ(first.textures.size(), 1u) << "the system's CJK font draws the label";
  ASSERT_TRUE(first.textures[0]);

  Capture same;
  label->Draw(same);
  ASSERT_EQ(same.textures.size(), 1u);
  // Without this check, a label that makes a new image on each draw would pass the rest of the
  // test.
  EXPECT_EQ(same.textures[0], first.textures[0]) << "unchanged, the image is kept";

  FontLibrary::Get().UseFaces(NoFont());
  Capture without;
  label->Draw(without);
  EXPECT_TRUE(without.textures.empty()) << "drawn again, now without a font to draw with";

  FontLibrary::Get().UseFaces(SystemFontFaces());
  Capture again;
  label->Draw(again);
  ASSERT_EQ(again.textures.size(), 1u);
  // Going back to the same system faces still counts as a change: the image made before the switch
  // must not come back.
  EXPECT_NE(again.textures[0], first.textures[0]) << "a new image from the faces now in use";
}

TEST_F(TextRedraw, KeptWorldTextImagesGoWhenTheFacesChange) {
  TextStyle style;
  style.pixelSize = 40;
  auto& cache = engine.GetService<TextCache>();
  auto first = cache.Get("小明同学", style);
  ASSERT_TRUE(first);
  // The same text and style give the same image while the faces stay.
  EXPECT_EQ(cache.Get("小明同学", style), first);
  FontLibrary::Get().UseFaces(NoFont());
  // An empty result shows that the kept image was dropped and that drawing it again found no font.
  EXPECT_FALSE(cache.Get("小明同学", style)) << "not the image drawn with the faces that went";
  FontLibrary::Get().UseFaces(SystemFontFaces());
  auto again = cache.Get("小明同学", style);
  ASSERT_TRUE(again);
  // first is still held here, so a different pointer really is a different image.
  EXPECT_NE(again, first);
}

}  // namespace uitest
