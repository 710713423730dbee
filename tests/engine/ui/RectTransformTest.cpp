/*
 * Checks how a rectangle's anchors, pivot, offsets and size fit together, mostly through the world
 * corners and rectangles they produce. Each test builds boxes on the fixture's canvas, changes one
 * thing (offsets, the parent's size, the transform's position or the screen) and reads the
 * geometry back. A helper resizes a rectangle by its offsets alone, and a second one finds the
 * pivot in world space so that the two can be compared before and after.
 */
#include "UiFixture.h"

using namespace uitest;

namespace {

// newSize is a full size, while sizeDelta adds to the span between the anchors: {-100, -200}
// stretched over the 1000 by 800 parent starts as 900 by 600.
struct SizeCase {
  const char* name;
  Vector2 anchorMin, anchorMax, pivot;
  Vector2 sizeDelta, anchoredPosition;
  Vector2 newSize;
};

// Changes the size the way the game does: by moving the offsets around the pivot.
void SetSizeByOffsets(RectTransform* rt, Vector2 newSize) {
  // The difference is taken before either setter runs, because the first one already changes
  // size(). For 200 by 100 to 500 by 96 with a centred pivot, d is (300, -4): the minimum moves by
  // (-150, 2), the maximum by (150, -2), and the point between them stays.
  Vector2 d = newSize - rt->size();
  Vector2 p = rt->pivot();
  rt->setOffsetMin(rt->offsetMin() - Vector2{p.x * d.x, p.y * d.y});
  rt->setOffsetMax(rt->offsetMax() + Vector2{(1 - p.x) * d.x, (1 - p.y) * d.y});
}

// Interpolates between corner 0 (lowest x and y) and corner 2 (highest x and y), which is enough
// because nothing here is rotated.
Vector2 PivotWorld(RectTransform* rt) {
  auto c = rt->GetWorldCorners();
  Vector2 p = rt->pivot();
  return {c[0].x + (c[2].x - c[0].x) * p.x, c[0].y + (c[2].y - c[0].y) * p.y};
}

}  // namespace

TEST_F(UiFixture, SizeChangesAroundThePivotKeepThePivotInPlace) {
  // Values are exact in binary floating point, so the results must be exact too.
  const SizeCase cases[] = {
      {"point centre", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {200, 100}, {10, 20}, {500, 96}},
      {"point corner, pivot left-bottom", {0, 0}, {0, 0}, {0, 0}, {300, 50}, {40, 60}, {900, 228}},
      {"point top, pivot top-right", {0.5f, 1}, {0.5f, 1}, {1, 1}, {100, 100}, {-8, -16}, {36, 12}},
      {"stretched both ways", {0, 0}, {1, 1}, {0.5f, 0.5f}, {-100, -200}, {0, 0}, {600, 96}},
      {"stretched across, pivot quarter", {0, 0.25f}, {1, 0.75f}, {0.25f, 0.75f}, {-80, 40}, {12, -4}, {900, 228}},
  };
  RectTransform* parent = Box("Parent", {0, 0}, {1000, 800});
  parent->setPivot({0.25f, 0.5f});
  for (const SizeCase& c : cases) {
    SCOPED_TRACE(c.name);
    RectTransform* rt = Box(c.name, {}, {}, parent->transform());
    rt->setAnchors(c.anchorMin, c.anchorMax);
    rt->setPivot(c.pivot);
    rt->setSizeDelta(c.sizeDelta);
    rt->setAnchoredPosition(c.anchoredPosition);
    Vector2 before = PivotWorld(rt);
    SetSizeByOffsets(rt, c.newSize);
    // The size must be right and the pivot unmoved together; either check alone would pass a
    // resize that grows from the wrong side.
    EXPECT_EQ(rt->size(), c.newSize);
    EXPECT_EQ(PivotWorld(rt), before);
    auto corners = rt->GetWorldCorners();
    EXPECT_EQ(corners[2].x - corners[0].x, c.newSize.x);
    EXPECT_EQ(corners[2].y - corners[0].y, c.newSize.y);
    // The anchors did not move.
    EXPECT_EQ(rt->anchorMin(), c.anchorMin);
    EXPECT_EQ(rt->anchorMax(), c.anchorMax);
  }
}

TEST_F(UiFixture, OffsetsAreCornerDistancesFromTheAnchors) {
  RectTransform* parent = Box("Parent", {0, 0}, {1000, 800});
  RectTransform* rt = Box("Child", {}, {}, parent->transform());
  rt->setAnchors({0, 0}, {1, 1});
  rt->setOffsetMin({10, 20});
  rt->setOffsetMax({-30, -40});
  // The offsets eat into the parent's size: 1000 - 10 - 30 = 960 and 800 - 20 - 40 = 740.
  EXPECT_EQ(rt->size(), (Vector2{960, 740}));
  auto c = rt->GetWorldCorners();
  Rect p = parent->worldRect();
  EXPECT_EQ(c[0].x - p.xMin(), 10);
  EXPECT_EQ(c[0].y - p.yMin(), 20);
  EXPECT_EQ(p.xMax() - c[2].x, 30);
  EXPECT_EQ(p.yMax() - c[2].y, 40);
  // A stretched child follows its parent's size; a point-anchored one keeps its own.
  RectTransform* point = Box("Point", {0, 0}, {50, 50}, parent->transform());
  parent->setSizeDelta({500, 400});
  // The same offsets on the smaller parent: 500 - 40 = 460 and 400 - 60 = 340.
  EXPECT_EQ(rt->size(), (Vector2{460, 340}));
  EXPECT_EQ(point->size(), (Vector2{50, 50}));
}

TEST_F(UiFixture, ChildrenAnchoredToAnEdgeStayOnItWhenTheParentResizes) {
  RectTransform* parent = Box("Parent", {0, 0}, {400, 400});
  RectTransform* top = Box("Top", {0, -25}, {100, 50}, parent->transform());
  top->setAnchors({0.5f, 1}, {0.5f, 1});
  // Set again after the anchors, so that -25 counts from the top edge. Half of the height of 50
  // then reaches exactly up to that edge.
  top->setAnchoredPosition({0, -25});
  EXPECT_EQ(top->worldRect().yMax(), parent->worldRect().yMax());
  parent->setSizeDelta({400, 1000});
  EXPECT_EQ(top->worldRect().yMax(), parent->worldRect().yMax());
  EXPECT_EQ(top->anchoredPosition(), (Vector2{0, -25}));
}

TEST_F(UiFixture, MovingTheTransformFromOutsideUpdatesTheAnchoredPosition) {
  RectTransform* rt = Box("Moved", {100, 50}, {10, 10});
  Vector3 local = rt->transform()->localPosition();
  rt->transform()->setLocalPosition(local + Vector3{5, -7, 0});  // as a tween or a re-parent does
  EXPECT_EQ(rt->anchoredPosition(), (Vector2{105, 43}));
  // A resize must start from the moved position, not from the one given to Box.
  rt->setSizeDelta({20, 20});
  EXPECT_EQ(rt->anchoredPosition(), (Vector2{105, 43})) << "the layout keeps the outside move";
}

TEST_F(UiFixture, CanvasCoversTheScreenAtTheReferenceScale) {
  auto* rt = canvas->rectTransform();
  EXPECT_EQ(canvas->gameObject()->name(), "Canvas");
  EXPECT_EQ(Canvas::FindRoot(), canvas);
  EXPECT_EQ(rt->worldRect(), (Rect{0, 0, 1080, 1920}));
  UISystem::Get().SetScreenSize({540, 960});
  // No engine step runs in this test, so the new screen size is laid out by hand before anything
  // is read.
  UISystem::Get().Layout();
  EXPECT_FLOAT_EQ(canvas->scaleFactor(), 0.5f);
  EXPECT_EQ(rt->size(), (Vector2{1080, 1920})) << "layouts stay in reference units";
  EXPECT_EQ(rt->worldRect(), (Rect{0, 0, 540, 960}));
  RectTransform* corner = Box("Corner", {}, {100, 100});
  corner->setAnchors({1, 1}, {1, 1});
  corner->setPivot({1, 1});
  // 100 units at scale 0.5 are 50 pixels, measured back from the screen's top right corner: 540 -
  // 50 = 490 and 960 - 50 = 910.
  EXPECT_EQ(corner->worldRect(), (Rect{490, 910, 50, 50}));
}
