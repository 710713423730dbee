/*
 * Draws small scenes through the renderer and checks the colours of chosen pixels, first in a
 * captured canvas and then in a PNG written to disk and loaded back. Each test registers a
 * callback that fills a draw list, and the callback runs when a frame is captured or a screenshot
 * written. Probe positions count y from the bottom and are flipped to image rows before reading.
 */
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <filesystem>

#include "engine/core/Engine.h"
#include "engine/render/Renderer.h"
#include "tests/support/TempPath.h"

namespace engine {
namespace {

bool ShotNear(Color a, Color b, float tol = 0.03f) {
  return std::fabs(a.r - b.r) < tol && std::fabs(a.g - b.g) < tol && std::fabs(a.b - b.b) < tol &&
         std::fabs(a.a - b.a) < tol;
}

// Screen y grows upwards; captured images have their top row first.
Color ShotAt(const PixelCanvas& img, int x, int screenY) { return img.GetPixel(x, img.height() - 1 - screenY); }

TEST(Renderer, DrawsSortedClippedTintedQuadsIntoTheCapture) {
  Engine engine;
  Renderer& r = Renderer::Get();
  ASSERT_TRUE(r.SetScreenSize(100, 200));
  // A refused size must leave the 100 x 200 one in place, which the capture's dimensions confirm
  // below.
  EXPECT_FALSE(r.SetScreenSize(0, 10));
  r.clearColor = Color::FromBytes(10, 20, 30);
  auto white = Texture::Create(PixelCanvas(4, 4, Color::white()));
  int id = r.AddDrawSource([&](DrawList& list) {
    // Submitted out of order: the ui layer must end on top of the world layer.
    list.AddRect({0, 0, 50, 50}, Color::green(), DrawLayer::Ui, 0);
    // The white texture times the red tint gives plain red, so a lost tint would show up as white.
    list.AddImage(white, {0, 0, 100, 100}, Color::red(), DrawLayer::World, 0);
    // Half transparent blue over red at the top-right of the red square.
    list.AddRect({60, 60, 20, 20}, Color(0, 0, 1, 0.5f), DrawLayer::World, 1);
    // Corners that cannot be drawn are skipped, not passed to the rasteriser.
    DrawQuad bad;
    bad.corners = {Vector2{NAN, 0}, Vector2{1e30f, 0}, Vector2{1, 1}, Vector2{0, 1}};
    bad.color = Color::yellow();
    list.Add(bad);
    // Clipped: only x in 0..10 of this stripe shows.
    list.AddRect({0, 150, 100, 10}, Color::white(), DrawLayer::World, 0, Rect{0, 140, 10, 30});
  });
  PixelCanvas img;
  ASSERT_TRUE(r.CaptureFrame(img));
  ASSERT_EQ(img.width(), 100);
  ASSERT_EQ(img.height(), 200);
  EXPECT_TRUE(ShotNear(ShotAt(img, 10, 10), Color::green()));
  EXPECT_TRUE(ShotNear(ShotAt(img, 90, 10), Color::red()));
  // Half of blue plus half of the red beneath gives (0.5, 0, 0.5).
  EXPECT_TRUE(ShotNear(ShotAt(img, 70, 70), Color(0.5f, 0, 0.5f, 1), 0.05f));
  EXPECT_TRUE(ShotNear(ShotAt(img, 5, 155), Color::white()));
  // Within the stripe's rectangle but right of its clip, so the clear colour must remain.
  EXPECT_TRUE(ShotNear(ShotAt(img, 50, 155), Color::FromBytes(10, 20, 30)));
  EXPECT_TRUE(ShotNear(ShotAt(img, 50, 190), Color::FromBytes(10, 20, 30)));

  // With the source gone, the next capture must hold the clear colour alone, with nothing left
  // from the frame before.
  r.RemoveDrawSource(id);
  ASSERT_TRUE(r.CaptureFrame(img));
  EXPECT_TRUE(ShotNear(ShotAt(img, 10, 10), Color::FromBytes(10, 20, 30)));
}

TEST(Renderer, ScreenshotPngHasTextAndSpriteColours) {
  Engine engine;
  Renderer& r = Renderer::Get();
  r.SetScreenSize(200, 100);
  r.clearColor = Color::black();
  Rect textBox;
  r.AddDrawSource([&](DrawList& list) {
    list.AddRect({150, 0, 50, 100}, Color::blue(), DrawLayer::World, 0);
    // Filled in while the frame is drawn, so textBox is usable only after WriteScreenshot has
    // returned.
    textBox = list.AddText("中文", TextStyle{40}, {70, 50}, {0.5f, 0.5f}, Color::yellow(), DrawLayer::Ui, 0);
  });
  auto path = testsupport::TempPath("zm_render_shot.png");
  // A file left by an earlier run could otherwise be loaded in place of this one.
  std::filesystem::remove(path);
  std::string error;
  ASSERT_TRUE(r.WriteScreenshot(path.string(), &error)) << error;

  SDL_Surface* loaded = IMG_Load(path.string().c_str());
  ASSERT_NE(loaded, nullptr) << IMG_GetError();
  // Fixes the byte order in memory to R, G, B, A whatever format the loader chose; the pixel
  // lambda indexes the bytes that way.
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(loaded);
  ASSERT_EQ(rgba->w, 200);
  ASSERT_EQ(rgba->h, 100);
  auto pixel = [&](int x, int screenY) {
    // Rows are stepped by pitch, since a surface may pad them. Screen y 50 reads row 49 of the
    // 100.
    const uint8_t* p = static_cast<const uint8_t*>(rgba->pixels) + (99 - screenY) * rgba->pitch + x * 4;
    return Color::FromBytes(p[0], p[1], p[2], p[3]);
  };
  EXPECT_TRUE(ShotNear(pixel(180, 50), Color::blue()));
  // Counts matching pixels over the whole text box, because where the strokes fall depends on the
  // font.
  int yellow = 0;
  for (int y = static_cast<int>(textBox.y); y < static_cast<int>(textBox.yMax()); ++y)
    for (int x = static_cast<int>(textBox.x); x < static_cast<int>(textBox.xMax()); ++x)
      yellow += ShotNear(pixel(x, y), Color::yellow(), 0.1f);
  EXPECT_GT(yellow, 50) << "text pixels in " << textBox.x << "," << textBox.y << " " << textBox.width;
  EXPECT_TRUE(ShotNear(pixel(5, 5), Color::black()));
  SDL_FreeSurface(rgba);
  std::filesystem::remove(path);

  EXPECT_FALSE(r.WriteScreenshot("/nonexistent-dir/x.png", &error));
  EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace engine
