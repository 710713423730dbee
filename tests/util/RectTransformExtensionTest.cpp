/*
 * Checks the helpers that place and resize a RectTransform by its corners, size, pivot and
 * anchors. The fixture builds a 1000 x 800 parent and a 200 x 100 child whose pivot is off centre,
 * so that every edge lies at a different distance from it. Tests call a helper and read the
 * child's local position back, running ApplyLayout first where the result depends on the computed
 * rectangle.
 */
#include "util/RectTransformExtension.h"

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"

using engine::Vector2;
using engine::ui::RectTransform;
namespace RTE = RectTransformExtension;

class RectTransformExtensionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto* parentObj = engine::GameObject::Create("Parent");
    parent = parentObj->AddComponent<RectTransform>();
    parent->setSizeDelta({1000, 800});
    rt = engine::GameObject::Create("Child", parentObj->transform())->AddComponent<RectTransform>();
    rt->setSizeDelta({200, 100});
    // The pivot lies 50 from the left edge, 150 from the right, 75 from the bottom and 25 from the
    // top; the corner tests add or subtract these.
    rt->setPivot({0.25f, 0.75f});
    rt->transform()->setLocalPosition({0, 0, 7});
  }
  Vector2 Local() const { return rt->transform()->localPosition(); }
  engine::Engine engine;
  RectTransform* parent = nullptr;
  RectTransform* rt = nullptr;
};

TEST_F(RectTransformExtensionTest, CornersPlaceThePivotAndKeepZ) {
  RTE::SetLeftBottomPosition(rt, {10, 20});
  EXPECT_EQ(Local(), Vector2(10 + 50, 20 + 75));
  RTE::SetLeftTopPosition(rt, {10, 20});
  EXPECT_EQ(Local(), Vector2(60, 20 - 25));
  RTE::SetRightBottomPosition(rt, {10, 20});
  EXPECT_EQ(Local(), Vector2(10 - 150, 95));
  RTE::SetRightTopPosition(rt, {10, 20});
  EXPECT_EQ(Local(), Vector2(-140, -5));
  RTE::SetLocalPosition(rt, {3, 4});
  EXPECT_EQ(rt->transform()->localPosition(), engine::Vector3(3, 4, 7));
  // The rectangle's lower-left corner really lands where asked.
  RTE::SetLeftBottomPosition(rt, {-300, -200});
  rt->ApplyLayout();
  // The rectangle is measured from the pivot: x is -250 + -50 = -300 and y is -125 + -75 = -200.
  engine::Rect r = rt->rect();
  EXPECT_FLOAT_EQ(rt->transform()->localPosition().x + r.x, -300);
  EXPECT_FLOAT_EQ(rt->transform()->localPosition().y + r.y, -200);
}

TEST_F(RectTransformExtensionTest, SizesChangeAboutThePivotWhateverTheAnchors) {
  for (bool stretched : {false, true}) {
    if (stretched) {
      // In a 1000 x 800 parent these anchors span 500 x 240, and the insets of 5 leave 490 x 230
      // before the resize.
      rt->setAnchors({0.1f, 0.2f}, {0.6f, 0.5f});
      rt->setOffsetMin({5, 5});
      rt->setOffsetMax({-5, -5});
    }
    rt->ApplyLayout();
    engine::Vector3 pivotBefore = rt->transform()->localPosition();
    RTE::SetWidth(rt, 640);
    RTE::SetHeight(rt, 96);
    // The second layout recomputes the position from anchors and offsets, which would reveal a
    // resize that had moved the pivot.
    rt->ApplyLayout();
    EXPECT_FLOAT_EQ(RTE::GetWidth(rt), 640) << stretched;
    EXPECT_FLOAT_EQ(RTE::GetHeight(rt), 96) << stretched;
    EXPECT_EQ(RTE::GetSize(rt), Vector2(640, 96));
    EXPECT_NEAR(rt->transform()->localPosition().x, pivotBefore.x, 1e-3) << stretched;
    EXPECT_NEAR(rt->transform()->localPosition().y, pivotBefore.y, 1e-3) << stretched;
  }
}

TEST_F(RectTransformExtensionTest, PivotAnchorsAndScale) {
  // A different factor on each axis shows that all three are reset.
  rt->transform()->setLocalScale({2, 3, 4});
  RTE::SetDefaultScale(rt);
  EXPECT_EQ(rt->transform()->localScale(), engine::Vector3(1, 1, 1));
  RTE::SetPivotAndAnchors(rt, {0, 1});
  EXPECT_EQ(rt->pivot(), Vector2(0, 1));
  EXPECT_EQ(rt->anchorMin(), Vector2(0, 1));
  EXPECT_EQ(rt->anchorMax(), Vector2(0, 1));
}
