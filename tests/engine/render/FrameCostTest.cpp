// The renderer's shortcuts must not change what a frame shows: quads cut to the screen, copies of
// upright images (flipped ones included), quads hidden under an opaque cover, sources that come and
// go while a frame is built, the key sort.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cmath>
#include <utility>

#include "engine/core/Engine.h"
#include "engine/render/Renderer.h"

namespace engine {
namespace {

bool Near(Color a, Color b, float tol = 0.03f) {
  return std::fabs(a.r - b.r) < tol && std::fabs(a.g - b.g) < tol && std::fabs(a.b - b.b) < tol;
}

// Screen y grows upwards; captured images have their top row first.
Color At(const PixelCanvas& img, int x, int screenY) { return img.GetPixel(x, img.height() - 1 - screenY); }

DrawQuad Upright(Rect r, Rect uv) {
  DrawList list;
  list.AddImage(nullptr, r, Color::white(), 0, 0, {}, uv);
  return list.quads()[0];
}

TEST(ClipUpright, CutsAQuadToTheBoundsWithTheSameTexturePerPoint) {
  // 1000 px wide over u 0..1: the screen's x 0..100 shows u 0.4..0.5.
  DrawQuad q = Upright({-400, -50, 1000, 200}, {0, 0, 1, 1});
  ASSERT_TRUE(ClipUpright(q, {0, 0, 100, 100}));
  EXPECT_FLOAT_EQ(q.corners[0].x, 0);
  EXPECT_FLOAT_EQ(q.corners[0].y, 0);
  EXPECT_FLOAT_EQ(q.corners[2].x, 100);
  EXPECT_FLOAT_EQ(q.corners[2].y, 100);
  // v runs from 1 at the bottom (y -50) to 0 at the top (y 150).
  EXPECT_NEAR(q.uv[0].x, 0.4f, 1e-5f);
  EXPECT_NEAR(q.uv[2].x, 0.5f, 1e-5f);
  EXPECT_NEAR(q.uv[0].y, 0.75f, 1e-5f);
  EXPECT_NEAR(q.uv[2].y, 0.25f, 1e-5f);
  EXPECT_TRUE(IsUpright(q));

  DrawQuad mirrored = Upright({-400, 0, 1000, 100}, {0, 0, 1, 1});
  std::swap(mirrored.uv[0], mirrored.uv[1]);
  std::swap(mirrored.uv[2], mirrored.uv[3]);
  ASSERT_TRUE(ClipUpright(mirrored, {0, 0, 100, 100}));
  EXPECT_NEAR(mirrored.uv[0].x, 0.6f, 1e-5f);
  EXPECT_NEAR(mirrored.uv[1].x, 0.5f, 1e-5f);

  // Cut at whole texels of a 4 x 4 texture (10 px each, the first from -5): the cut moves out.
  DrawQuad texelled = Upright({-5, -5, 40, 40}, {0, 0, 1, 1});
  ASSERT_TRUE(ClipUpright(texelled, {0, 0, 20, 20}, {4, 4}));
  EXPECT_FLOAT_EQ(texelled.corners[0].x, -5);
  EXPECT_FLOAT_EQ(texelled.corners[2].x, 25);
  EXPECT_FLOAT_EQ(texelled.uv[0].x, 0);
  EXPECT_FLOAT_EQ(texelled.uv[2].x, 0.75f);
  EXPECT_FLOAT_EQ(texelled.uv[0].y, 1);  // the bottom edge stays where it was
  EXPECT_FLOAT_EQ(texelled.uv[2].y, 0.25f);

  DrawQuad outside = Upright({200, 0, 50, 50}, {0, 0, 1, 1});
  EXPECT_FALSE(ClipUpright(outside, {0, 0, 100, 100}));

  DrawQuad turned;
  turned.corners = {Vector2{50, -100}, Vector2{300, 50}, Vector2{50, 200}, Vector2{-200, 50}};
  DrawQuad before = turned;
  EXPECT_FALSE(IsUpright(turned));
  EXPECT_TRUE(ClipUpright(turned, {0, 0, 100, 100}));
  EXPECT_EQ(turned.corners, before.corners);
}

// A texture whose columns are distinct grey levels and whose rows are distinct blue levels.
std::shared_ptr<Texture> Ramp(int w, int h) {
  PixelCanvas c(w, h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      c.SetPixel(x, y, Color((x + 0.5f) / w, 0.2f, (y + 0.5f) / h, 1));
    }
  }
  return Texture::Create(std::move(c));
}

TEST(Renderer, AQuadFarLargerThanTheScreenShowsWhatItsVisiblePartShows) {
  Engine engine;
  Renderer& r = Renderer::Get();
  ASSERT_TRUE(r.SetScreenSize(60, 90));
  auto ramp = Ramp(64, 64);
  // Six screens wide and high, as a backdrop seen from near is.
  Rect huge{-150, -225, 360, 540};
  Rect uv{0, 0, 1, 1};
  int id = r.AddDrawSource([&](DrawList& list) { list.AddImage(ramp, huge, Color::white(), 0, 0, {}, uv); });
  PixelCanvas big;
  ASSERT_TRUE(r.CaptureFrame(big));
  // The same texture rectangle drawn over the screen alone.
  huge = {0, 0, 60, 90};
  uv = {150.0f / 360, 225.0f / 540, 60.0f / 360, 90.0f / 540};
  PixelCanvas exact;
  ASSERT_TRUE(r.CaptureFrame(exact));
  r.RemoveDrawSource(id);
  int differing = 0;
  for (int y = 0; y < 90; ++y) {
    for (int x = 0; x < 60; ++x) differing += Near(At(big, x, y), At(exact, x, y), 0.04f) ? 0 : 1;
  }
  EXPECT_EQ(differing, 0);
  // And it is the middle of the ramp, not a squeezed whole.
  EXPECT_NEAR(At(big, 30, 45).r, 0.5f, 0.05f);
  EXPECT_NEAR(At(big, 0, 45).r, 150.0f / 360, 0.05f);
}

TEST(Renderer, FlippedImagesShowMirrored) {
  Engine engine;
  Renderer& r = Renderer::Get();
  ASSERT_TRUE(r.SetScreenSize(40, 40));
  r.clearColor = Color::black();
  PixelCanvas c(2, 2);
  c.SetPixel(0, 0, Color::red());    // top left
  c.SetPixel(1, 0, Color::green());  // top right
  c.SetPixel(0, 1, Color::blue());   // bottom left
  c.SetPixel(1, 1, Color::white());  // bottom right
  auto tex = Texture::Create(std::move(c));
  bool flipX = false, flipY = false;
  r.AddDrawSource([&](DrawList& list) {
    Rect uv{flipX ? 1.0f : 0.0f, flipY ? 1.0f : 0.0f, flipX ? -1.0f : 1.0f, flipY ? -1.0f : 1.0f};
    list.AddImage(tex, {0, 0, 40, 40}, Color::white(), 0, 0, {}, uv);
  });
  auto corners = [&] {
    PixelCanvas img;
    EXPECT_TRUE(r.CaptureFrame(img));
    return std::array<Color, 4>{At(img, 3, 36), At(img, 36, 36), At(img, 3, 3), At(img, 36, 3)};
  };
  auto plain = corners();
  EXPECT_TRUE(Near(plain[0], Color::red()));
  EXPECT_TRUE(Near(plain[1], Color::green()));
  EXPECT_TRUE(Near(plain[2], Color::blue()));
  EXPECT_TRUE(Near(plain[3], Color::white()));
  flipX = true;
  auto mirrored = corners();
  EXPECT_TRUE(Near(mirrored[0], Color::green()));
  EXPECT_TRUE(Near(mirrored[1], Color::red()));
  EXPECT_TRUE(Near(mirrored[2], Color::white()));
  flipX = false;
  flipY = true;
  auto upsideDown = corners();
  EXPECT_TRUE(Near(upsideDown[0], Color::blue()));
  EXPECT_TRUE(Near(upsideDown[2], Color::red()));
  EXPECT_TRUE(Near(upsideDown[3], Color::green()));
}

TEST(Renderer, NeighbouringImagesAtFractionalEdgesLeaveNoSeam) {
  Engine engine;
  Renderer& r = Renderer::Get();
  ASSERT_TRUE(r.SetScreenSize(100, 20));
  r.clearColor = Color::black();
  auto white = Texture::Create(PixelCanvas(8, 8, Color::white()));
  r.AddDrawSource([&](DrawList& list) {
    // Truncating x and width apart would end the first at 50 and start the second at 51.
    list.AddImage(white, {10.6f, 0, 40.6f, 20}, Color::white(), 0, 0);
    list.AddImage(white, {51.2f, 0, 30.3f, 20}, Color::white(), 0, 1);
  });
  PixelCanvas img;
  ASSERT_TRUE(r.CaptureFrame(img));
  for (int x = 12; x < 80; ++x) EXPECT_TRUE(Near(At(img, x, 10), Color::white())) << "column " << x;
}

TEST(Renderer, NeighbouringTranslucentRectsAtFractionalEdgesNeitherGapNorOverlap) {
  // A rounded panel is a middle band, two side bands and four corners: half-transparent, a column
  // left out shows the background through it, and a column painted twice shows darker. Drawn at
  // the screen's size and scaled as windows of other sizes show it.
  Engine engine;
  Renderer& r = Renderer::Get();
  ASSERT_TRUE(r.SetScreenSize(1000, 400));
  r.clearColor = Color::black();
  const Color half{1, 1, 1, 0.5f};
  auto white = Texture::Create(PixelCanvas(8, 8, Color::white()));
  r.AddDrawSource([&](DrawList& list) {
    // A panel scaled by 1.8, its edges at fractions of a pixel: side bands, the middle, and image
    // corners above the side bands.
    list.AddRect({73.6f, 0, 43.2f, 302.4f}, half, 0, 0);
    list.AddRect({116.8f, 0, 446.4f, 345.6f}, half, 0, 1);
    list.AddRect({563.2f, 0, 43.2f, 302.4f}, half, 0, 2);
    list.AddImage(white, {73.6f, 302.4f, 43.2f, 43.2f}, half, 0, 3);
    list.AddImage(white, {563.2f, 302.4f, 43.2f, 43.2f}, half, 0, 4);
  });
  const Color grey{0.5f, 0.5f, 0.5f, 1};
  for (const auto& [w, h] : {std::pair{1000, 400}, {690, 276}, {733, 293}, {1337, 535}, {405, 162}}) {
    PixelCanvas img;
    ASSERT_TRUE(r.CaptureFrame(img, w, h));
    ASSERT_EQ(img.width(), w);
    const float sx = static_cast<float>(w) / 1000, sy = static_cast<float>(h) / 400;
    const int row = static_cast<int>(100 * sy);
    for (int x = static_cast<int>(80 * sx); x < static_cast<int>(600 * sx); ++x)
      EXPECT_TRUE(Near(At(img, x, row), grey, 0.05f)) << w << " x " << h << ", column " << x;
    for (const float at : {90.0f, 590.0f}) {
      const int column = static_cast<int>(at * sx);
      for (int y = static_cast<int>(20 * sy); y < static_cast<int>(340 * sy); ++y)
        EXPECT_TRUE(Near(At(img, column, y), grey, 0.05f)) << w << " x " << h << ", column " << column << ", row " << y;
    }
  }
}

TEST(Renderer, OnlyAnOpaqueCoverHidesWhatLiesBelow) {
  Engine engine;
  Renderer& r = Renderer::Get();
  ASSERT_TRUE(r.SetScreenSize(20, 20));
  r.clearColor = Color::red();
  PixelCanvas holed(4, 4, Color::blue());
  holed.SetPixel(0, 3, Color::clear());  // bottom-left texel: see-through
  auto cover = Texture::Create(holed);
  EXPECT_FALSE(cover->opaque());
  r.AddDrawSource([&](DrawList& list) {
    list.AddRect({0, 0, 5, 5}, Color::green(), 0, 0);
    list.AddImage(cover, {-5, -5, 40, 40}, Color::white(), 0, 1);
  });
  PixelCanvas img;
  ASSERT_TRUE(r.CaptureFrame(img));
  // The texel over the bottom-left corner lets the green square below show.
  EXPECT_TRUE(Near(At(img, 0, 0), Color::green(), 0.3f));
  EXPECT_TRUE(Near(At(img, 15, 15), Color::blue()));
  // Made opaque: the green square is hidden, and nothing of the clear colour shows.
  cover->Update(PixelCanvas(4, 4, Color::blue()));
  EXPECT_TRUE(cover->opaque());
  ASSERT_TRUE(r.CaptureFrame(img));
  EXPECT_TRUE(Near(At(img, 0, 0), Color::blue()));
  EXPECT_TRUE(Near(At(img, 19, 19), Color::blue()));
}

TEST(Renderer, SourcesRemovedOrAddedWhileAFrameIsBuilt) {
  Engine engine;
  Renderer& r = Renderer::Get();
  int selfRuns = 0, laterRuns = 0, addedRuns = 0;
  Renderer::SourceId self = 0, later = 0;
  bool added = false;
  self = r.AddDrawSource([&](DrawList&) {
    ++selfRuns;
    r.RemoveDrawSource(self);   // itself, while it runs
    r.RemoveDrawSource(later);  // one that has not run yet this frame
    if (!added) {
      added = true;
      r.AddDrawSource([&](DrawList&) { ++addedRuns; });
    }
  });
  later = r.AddDrawSource([&](DrawList&) { ++laterRuns; });
  DrawList list;
  r.BuildFrame(list);
  EXPECT_EQ(selfRuns, 1);
  EXPECT_EQ(laterRuns, 0);
  EXPECT_EQ(addedRuns, 0);  // from the next frame on
  r.BuildFrame(list);
  EXPECT_EQ(selfRuns, 1);
  EXPECT_EQ(addedRuns, 1);
}

TEST(Renderer, AnImageKeptScaledForTheWindowShowsItsTextureAfterAChange) {
  Engine engine;
  Renderer& r = Renderer::Get();
  r.SetScreenSize(90, 160);
  r.clearColor = Color::black();
  auto tex = Texture::Create(PixelCanvas(4, 4, Color::red()));
  float side = 50;
  r.AddDrawSource([&](DrawList& list) { list.AddImage(tex, {10, 10, side, side}, Color::white(), 0, 0); });
  // Four times the screen: window pixel (4x, 640 - 4y) shows screen point (x, y).
  ASSERT_TRUE(r.OpenWindow("test", 360, 640)) << SDL_GetError();
  auto centre = [&] {
    PixelCanvas window;
    EXPECT_TRUE(r.CaptureWindow(window));
    return window.empty() ? Color::clear() : window.GetPixel(4 * 35, 640 - 4 * 35);
  };
  for (int i = 0; i < 4; ++i) engine.Step(1 / 60.f);  // drawn at one size frame after frame: kept scaled
  EXPECT_TRUE(Near(centre(), Color::red()));
  tex->Update(PixelCanvas(4, 4, Color::green()));
  EXPECT_TRUE(Near(centre(), Color::green()));
  engine.Step(1 / 60.f);
  EXPECT_TRUE(Near(centre(), Color::green()));
  // Another size each frame: each frame shows its own size.
  for (int i = 0; i < 4; ++i) {
    side = 30.0f + 5 * i;
    engine.Step(1 / 60.f);
  }
  PixelCanvas window;
  ASSERT_TRUE(r.CaptureWindow(window));
  EXPECT_TRUE(Near(window.GetPixel(4 * (10 + 43), 640 - 4 * 12), Color::green()));
  EXPECT_TRUE(Near(window.GetPixel(4 * (10 + 47), 640 - 4 * 12), Color::black()));
  r.CloseWindow();
}

TEST(DrawList, SortKeepsTheSubmissionOrderOfEqualKeys) {
  DrawList list;
  const float orders[] = {2, 1, 2, NAN, 1, 0};
  const int layers[] = {5, 5, 5, 5, 5, 0};
  for (int i = 0; i < 6; ++i) list.AddRect({static_cast<float>(i), 0, 1, 1}, Color::white(), layers[i], orders[i]);
  list.Sort();
  std::vector<int> xs;
  for (const DrawQuad& q : list.quads()) xs.push_back(static_cast<int>(q.corners[0].x));
  EXPECT_EQ(xs, (std::vector<int>{5, 1, 4, 0, 2, 3}));
}

}  // namespace
}  // namespace engine
