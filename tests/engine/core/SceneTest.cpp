/*
 * Checks scene changes and templates, both built from registered functions. Loading a scene only
 * records a request; the old objects go and the new ones are built at the end of the step, except
 * for trees marked to be kept. The async form adds an operation object whose flag can hold the
 * switch back. Templates use the same kind of builder but return their root, and each
 * instantiation runs it anew.
 */
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

using namespace engine;

namespace {

// Records how many children its object had when Awake ran. The value is static because the
// builders hand no pointer to the component back to the test; -1 means no Awake yet.
struct Marker : Behaviour {
  static inline int awakeWithChildren = -1;
  void Awake() override { awakeWithChildren = transform()->childCount(); }
};

class Scenes : public ::testing::Test {
 protected:
  void SetUp() override {
    engine.scenes().Register("Home", 0, [] { GameObject::Create("home object"); });
    engine.scenes().Register("Battle", 1, [] {
      auto* root = GameObject::Create("board");
      // The marker is added before the child on purpose: it sees one child only if Awake is held
      // back until the builder has finished.
      root->AddComponent<Marker>();
      GameObject::Create("cell", root->transform());
    });
    engine.resources().Register("Prefab/thing", [] {
      auto* root = GameObject::Create("thing");
      root->AddComponent<Marker>();
      GameObject::Create("part", root->transform());
      return root;
    });
  }
  Engine engine;
};

}  // namespace

TEST_F(Scenes, LoadReplacesEverythingButKeptObjectsAtTheEndOfTheFrame) {
  SceneManager::LoadScene("Home");
  engine.Step(1 / 60.f);
  EXPECT_EQ(SceneManager::GetActiveScene().name, "Home");
  auto* keeper = GameObject::Create("keeper");
  GameObject::Create("kept child", keeper->transform());
  // Marking the root keeps its child too.
  DontDestroyOnLoad(keeper);
  // Loads Battle by its index. Nothing changes yet, so the home object can still be found on the
  // next line.
  SceneManager::LoadScene(1);
  EXPECT_NE(GameObject::Find("home object"), nullptr);
  engine.Step(1 / 60.f);
  EXPECT_EQ(GameObject::Find("home object"), nullptr);
  EXPECT_NE(GameObject::Find("keeper/kept child"), nullptr);
  EXPECT_NE(GameObject::Find("board/cell"), nullptr);
  EXPECT_EQ(SceneManager::GetActiveScene().buildIndex, 1);
  EXPECT_EQ(Marker::awakeWithChildren, 1) << "Awake runs once the whole scene is built";
}

TEST_F(Scenes, UnknownSceneIsAnErrorNotACrash) {
  // Remembers the log's position so that an older message cannot satisfy the check below.
  uint64_t since = LogRing::LastSeq();
  SceneManager::LoadScene("ShootingMain");
  EXPECT_EQ(SceneManager::LoadSceneAsync("Nowhere"), nullptr);
  engine.Step(1 / 60.f);
  EXPECT_TRUE(LogRing::Contains("ShootingMain", since));
  // The failed request left no scene active, and none had been loaded before.
  EXPECT_FALSE(SceneManager::GetActiveScene().IsValid());
}

TEST_F(Scenes, AsyncLoadHoldsAtNinetyPercentUntilActivationIsAllowed) {
  auto op = SceneManager::LoadSceneAsync("Battle");
  ASSERT_NE(op, nullptr);
  // Set before the first step, as the load might otherwise complete before it could be held.
  op->allowSceneActivation = false;
  EXPECT_FLOAT_EQ(op->progress, 0);
  engine.RunFrames(5);
  // Loading stops at 0.9 however many frames pass; the last tenth stands for the activation
  // itself.
  EXPECT_FLOAT_EQ(op->progress, 0.9f);
  EXPECT_FALSE(op->isDone);
  EXPECT_EQ(GameObject::Find("board"), nullptr);
  op->allowSceneActivation = true;
  // One step after permission is enough to build the scene and finish the operation.
  engine.Step(1 / 60.f);
  EXPECT_TRUE(op->isDone);
  EXPECT_FLOAT_EQ(op->progress, 1);
  EXPECT_NE(GameObject::Find("board"), nullptr);
}

TEST_F(Scenes, TemplatesBuildFreshTreesAndMissingOnesGiveNothing) {
  const auto* t = Resources::Load("Prefab/thing");
  ASSERT_NE(t, nullptr);
  auto* parent = GameObject::Create("parent");
  // Moved off the origin so that a world position and one relative to the parent give different
  // results.
  parent->transform()->setPosition({5, 0, 0});
  GameObject* a = Instantiate(t, {1, 2, 0}, Quaternion::identity(), parent->transform());
  GameObject* b = Instantiate(t, parent->transform());
  ASSERT_NE(a, nullptr);
  EXPECT_NE(a, b);
  EXPECT_EQ(a->transform()->parent(), parent->transform());
  // The position passed in is a world position: x stays 1 and does not become 5 + 1 = 6. Without
  // one, the copy sits at its parent, x = 5.
  EXPECT_FLOAT_EQ(a->transform()->position().x, 1);
  EXPECT_FLOAT_EQ(b->transform()->position().x, 5);
  EXPECT_EQ(Marker::awakeWithChildren, 1);
  uint64_t since = LogRing::LastSeq();
  EXPECT_EQ(Resources::Load("Prefab/missing"), nullptr);
  // A null template gives null back, so the result of a failed Load can be passed straight on.
  EXPECT_EQ(Instantiate(nullptr), nullptr);
  EXPECT_TRUE(LogRing::Contains("Prefab/missing", since));
}
