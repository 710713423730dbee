/*
 * Checks how a transform turns local placement into world placement and back, how re-parenting and
 * sibling order behave, and when a change stamp reports a possible move. Tests that create objects
 * build an Engine first and then read results back through the child's own getters. The quaternion
 * test is pure arithmetic and needs no engine. The stamp test runs a table of small changes, with
 * a new engine for each row.
 */
#include <gtest/gtest.h>

#include "engine/core/Engine.h"

using namespace engine;

namespace {
// Compares with a tolerance because rotations go through sines and cosines, so exact equality
// would fail on rounding.
void ExpectNear(Vector3 a, Vector3 b) {
  EXPECT_NEAR(a.x, b.x, 1e-4f);
  EXPECT_NEAR(a.y, b.y, 1e-4f);
  EXPECT_NEAR(a.z, b.z, 1e-4f);
}
}  // namespace

TEST(Transform, WorldAndLocalFollowParentTranslationRotationAndScale) {
  Engine engine;
  auto* parent = GameObject::Create("p");
  parent->transform()->setLocalPosition({10, 0, 0});
  parent->transform()->setLocalEulerAngles({0, 0, 90});
  parent->transform()->setLocalScale({2, 2, 1});
  auto* child = GameObject::Create("c", parent->transform());
  child->transform()->setLocalPosition({1, 0, 0});
  // Scale applies first, then rotation, then translation: (1,0,0) doubles to (2,0,0), turns 90
  // degrees to (0,2,0), and moves to (10,2,0).
  ExpectNear(child->transform()->position(), {10, 2, 0});
  ExpectNear(child->transform()->lossyScale(), {2, 2, 1});
  EXPECT_NEAR(child->transform()->eulerAngles().z, 90, 1e-3f);

  child->transform()->setPosition({10, 4, 0});
  // The inverse path: (10,4,0) less the parent's position is (0,4,0), turned back 90 degrees is
  // (4,0,0), and halved is (2,0,0).
  ExpectNear(child->transform()->localPosition(), {2, 0, 0});

  // Re-parenting keeps the world placement by default, or the local one on request.
  auto* other = GameObject::Create("o");
  child->transform()->SetParent(other->transform());
  ExpectNear(child->transform()->position(), {10, 4, 0});
  child->transform()->SetParent(parent->transform(), false);
  ExpectNear(child->transform()->localPosition(), {10, 4, 0});
}

TEST(Transform, EulerAnglesRoundTrip) {
  // The 270 case pins the range: it has to come back as 270, not as the equal turn of -90.
  for (Vector3 e : {Vector3{0, 0, 45}, Vector3{30, 0, 0}, Vector3{10, 20, 30}, Vector3{0, 0, 270}}) {
    ExpectNear(Quaternion::Euler(e).eulerAngles(), e);
  }
}

TEST(Transform, SiblingOrderAndPaths) {
  Engine engine;
  auto* root = GameObject::Create("root");
  auto* a = GameObject::Create("a", root->transform());
  auto* b = GameObject::Create("b", root->transform());
  a->transform()->SetAsLastSibling();
  EXPECT_EQ(root->transform()->GetChild(0), b->transform());
  EXPECT_EQ(a->transform()->GetSiblingIndex(), 1);
  EXPECT_EQ(a->path(), "root/a");
  // Find takes a path that starts below the transform it is called on, while path() above includes
  // the root's own name.
  EXPECT_EQ(root->transform()->Find("b"), b->transform());
  // A parent cannot become its own descendant's child.
  root->transform()->SetParent(a->transform());
  EXPECT_EQ(root->transform()->parent(), nullptr);
}

TEST(Transform, ChangeStampsTellWhenAWorldPlacementMayHaveMoved) {
  struct Case {
    const char* name;
    void (*change)(Transform* parent, Transform* child, Transform* other);
    bool childChanged;
  };
  // A stamp says a placement may have moved, not that it did: the last row keeps the child at
  // (6,0,0) in the world and still counts as changed.
  const Case cases[] = {
      {"nothing", [](Transform*, Transform*, Transform*) {}, false},
      {"the same values set again",
       [](Transform*, Transform* c, Transform*) {
         // Setters have to compare before stamping, or writing back an equal value would count as
         // a move.
         c->setLocalPosition(c->localPosition());
         c->setLocalScale(c->localScale());
         c->setLocalRotation(c->localRotation());
       },
       false},
      {"a sibling order", [](Transform*, Transform* c, Transform*) { c->SetAsFirstSibling(); }, false},
      {"another object moved", [](Transform*, Transform*, Transform* o) { o->setPosition({9, 9, 9}); }, false},
      {"own position", [](Transform*, Transform* c, Transform*) { c->setLocalPosition({1, 2, 3}); }, true},
      {"own world position", [](Transform*, Transform* c, Transform*) { c->setPosition({1, 2, 3}); }, true},
      {"own scale", [](Transform*, Transform* c, Transform*) { c->setLocalScale({2, 2, 1}); }, true},
      {"own turn", [](Transform*, Transform* c, Transform*) { c->Rotate({0, 0, 10}); }, true},
      {"the parent moved", [](Transform* p, Transform*, Transform*) { p->Translate({0, 1, 0}); }, true},
      {"the parent turned", [](Transform* p, Transform*, Transform*) { p->setEulerAngles({0, 0, 45}); }, true},
      {"moved to another parent", [](Transform*, Transform* c, Transform* o) { c->SetParent(o, false); }, true},
      {"moved out of its parent, keeping its place",
       [](Transform*, Transform* c, Transform*) { c->SetParent(nullptr); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Engine engine;
    auto* parent = GameObject::Create("p");
    auto* child = GameObject::Create("c", parent->transform());
    GameObject::Create("sibling", parent->transform());
    auto* other = GameObject::Create("o");
    parent->transform()->setPosition({5, 0, 0});
    child->transform()->setLocalPosition({1, 0, 0});
    // Read after the setup moves so that they don't count. The clock is static, so its value is
    // read here rather than assumed to start at zero.
    const uint64_t seen = Transform::changeClock();
    EXPECT_FALSE(child->transform()->ChangedSince(seen));
    c.change(parent->transform(), child->transform(), other->transform());
    EXPECT_EQ(child->transform()->ChangedSince(seen), c.childChanged);
    EXPECT_FALSE(child->transform()->ChangedSince(Transform::changeClock()));
  }
}
