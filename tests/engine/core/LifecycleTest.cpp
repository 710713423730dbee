/*
 * Pins down when the engine calls a behaviour's hooks, by having probes write each call into one
 * shared list and comparing the whole list. An extra, missing or misplaced call therefore fails
 * the test. Awake and OnEnable happen inside the creating call, Start and Update inside a step,
 * and destruction at the end of a step. The tests mix those with deactivation, delayed
 * destruction, shutdown and object lookup.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Engine.h"

using namespace engine;

namespace {

// Lives at namespace scope so that it outlasts the engine and the objects that write to it. The
// fixture empties it before each test.
std::vector<std::string> g_events;

// Records each hook as its id plus the hook's name. AddComponent passes its arguments on to the
// constructor, which is how each test names its probe.
struct Probe : Behaviour {
  std::string id;
  explicit Probe(std::string i = "p") : id(std::move(i)) {}
  void Awake() override { g_events.push_back(id + ".Awake"); }
  void OnEnable() override { g_events.push_back(id + ".OnEnable"); }
  void Start() override { g_events.push_back(id + ".Start"); }
  void Update() override { g_events.push_back(id + ".Update"); }
  void OnDisable() override { g_events.push_back(id + ".OnDisable"); }
  void OnDestroy() override { g_events.push_back(id + ".OnDestroy"); }
  void OnApplicationQuit() override { g_events.push_back(id + ".Quit"); }
};

// Creates another object from inside its Update.
struct Spawner : Behaviour {
  // Limits the spawner to one child; otherwise every further frame would add another.
  bool spawned = false;
  void Update() override {
    if (spawned) return;
    spawned = true;
    // Logged before the creation, so the list shows the child's Awake and OnEnable running inside
    // this Update.
    g_events.push_back("spawn");
    GameObject::Create("child")->AddComponent<Probe>("c");
  }
};

// Overrides nothing and so leaves no events; it serves as a second component type for the lookups.
struct NoUpdate : Behaviour {};

class Lifecycle : public ::testing::Test {
 protected:
  void SetUp() override { g_events.clear(); }
  Engine engine;
};

}  // namespace

TEST_F(Lifecycle, HooksRunInOrderAndStartPrecedesTheFirstUpdate) {
  auto* go = GameObject::Create("a");
  go->AddComponent<Probe>("a");
  // No step has run yet: both hooks were called from within AddComponent.
  EXPECT_EQ(g_events, (std::vector<std::string>{"a.Awake", "a.OnEnable"}));
  engine.Step(1 / 60.f);
  engine.Step(1 / 60.f);
  EXPECT_EQ(g_events, (std::vector<std::string>{"a.Awake", "a.OnEnable", "a.Start", "a.Update", "a.Update"}));
  g_events.clear();
  Destroy(go);
  EXPECT_TRUE(g_events.empty()) << "destruction waits for the end of the frame";
  EXPECT_NE(GameObject::Find("a"), nullptr);
  engine.Step(1 / 60.f);
  // The doomed object still gets the Update of its last frame before it is disabled and destroyed.
  EXPECT_EQ(g_events, (std::vector<std::string>{"a.Update", "a.OnDisable", "a.OnDestroy"}));
  EXPECT_EQ(GameObject::Find("a"), nullptr);
}

TEST_F(Lifecycle, ObjectsCreatedDuringAFrameStartOnTheNextFrame) {
  GameObject::Create("s")->AddComponent<Spawner>();
  engine.Step(1 / 60.f);
  EXPECT_EQ(g_events, (std::vector<std::string>{"spawn", "c.Awake", "c.OnEnable"}));
  engine.Step(1 / 60.f);
  // The child missed Start and Update in the frame that made it, and gets both, in that order, in
  // the next.
  EXPECT_EQ(g_events, (std::vector<std::string>{"spawn", "c.Awake", "c.OnEnable", "c.Start", "c.Update"}));
}

TEST_F(Lifecycle, DeactivationDisablesTheSubtreeAndReactivationDoesNotRepeatAwakeOrStart) {
  auto* parent = GameObject::Create("parent");
  auto* child = GameObject::Create("kid", parent->transform());
  child->AddComponent<Probe>("k");
  engine.Step(1 / 60.f);
  g_events.clear();

  parent->SetActive(false);
  EXPECT_FALSE(child->activeInHierarchy());
  // The child's own flag is untouched by its parent, which is why reactivating the parent is
  // enough to bring it back.
  EXPECT_TRUE(child->activeSelf());
  engine.Step(1 / 60.f);
  EXPECT_EQ(g_events, (std::vector<std::string>{"k.OnDisable"}));
  EXPECT_EQ(GameObject::Find("kid"), nullptr) << "Find skips inactive objects";

  parent->SetActive(true);
  engine.Step(1 / 60.f);
  // OnEnable comes again, but Awake and Start belong to the probe's first life in the scene and
  // stay absent.
  EXPECT_EQ(g_events, (std::vector<std::string>{"k.OnDisable", "k.OnEnable", "k.Update"}));
}

TEST_F(Lifecycle, InactiveObjectsAwakeOnFirstActivation) {
  auto* go = GameObject::Create("later");
  go->SetActive(false);
  // Adding a component to an inactive object calls none of its hooks; even Awake waits for
  // activation.
  go->AddComponent<Probe>("l");
  engine.Step(1 / 60.f);
  EXPECT_TRUE(g_events.empty());
  go->SetActive(true);
  engine.Step(1 / 60.f);
  EXPECT_EQ(g_events, (std::vector<std::string>{"l.Awake", "l.OnEnable", "l.Start", "l.Update"}));
}

TEST_F(Lifecycle, DisabledBehaviourSkipsUpdateAndDelaysStart) {
  auto* p = GameObject::Create("d")->AddComponent<Probe>("d");
  // AddComponent has already enabled the probe, so this adds an OnDisable. Start is still owed,
  // because no frame ran while the probe was enabled.
  p->setEnabled(false);
  engine.Step(1 / 60.f);
  EXPECT_EQ(g_events, (std::vector<std::string>{"d.Awake", "d.OnEnable", "d.OnDisable"}));
  p->setEnabled(true);
  engine.Step(1 / 60.f);
  EXPECT_EQ(g_events,
            (std::vector<std::string>{"d.Awake", "d.OnEnable", "d.OnDisable", "d.OnEnable", "d.Start", "d.Update"}));
}

TEST_F(Lifecycle, DestroyingAParentDestroysChildrenAndRefsTurnNull) {
  auto* parent = GameObject::Create("p");
  auto* child = GameObject::Create("c", parent->transform());
  Ref<GameObject> childRef = child;
  Ref<Probe> probe = child->AddComponent<Probe>("c");
  Destroy(parent);
  // Destroy only marks the tree, so references stay valid until the step below ends.
  EXPECT_TRUE(childRef);
  engine.Step(1 / 60.f);
  EXPECT_FALSE(childRef);
  EXPECT_FALSE(probe);
  // The child is gone as well, although only the parent was passed to Destroy.
  EXPECT_EQ(engine.objectCount(), 0u);
}

TEST_F(Lifecycle, DelayedDestroyCountsGameTime) {
  Ref<GameObject> go = GameObject::Create("t");
  Destroy(go.get(), 0.5f);
  Time::setTimeScale(0);
  // A full second of frames passes, but at scale 0 none of it counts towards the half-second
  // delay.
  engine.RunFrames(60);
  EXPECT_TRUE(go);
  Time::setTimeScale(1);
  // 0.5 s is 30 frames: after 29 the object must still exist. The two frames that follow reach 31,
  // leaving one frame of slack for rounding in the summed time.
  engine.RunFrames(29);
  EXPECT_TRUE(go);
  engine.RunFrames(2);
  EXPECT_FALSE(go);
}

TEST_F(Lifecycle, ShutdownSendsQuitThenTearsDown) {
  GameObject::Create("q")->AddComponent<Probe>("q");
  engine.Step(1 / 60.f);
  g_events.clear();
  // Teardown happens within this call, without waiting for a step to end.
  engine.Shutdown();
  EXPECT_EQ(g_events, (std::vector<std::string>{"q.Quit", "q.OnDisable", "q.OnDestroy"}));
}

TEST_F(Lifecycle, FindsByPathAndLooksUpComponents) {
  auto* canvas = GameObject::Create("Canvas");
  auto* panel = GameObject::Create("Panel", canvas->transform());
  auto* ok = GameObject::Create("Ok", panel->transform());
  ok->AddComponent<Probe>("ok");
  ok->AddComponent<NoUpdate>();
  EXPECT_EQ(GameObject::Find("Canvas/Panel/Ok"), ok);
  // A bare name matches at any depth, while a name with slashes is followed from parent to child.
  EXPECT_EQ(GameObject::Find("Ok"), ok);
  EXPECT_EQ(GameObject::Find("Canvas/Nope"), nullptr);
  EXPECT_NE(canvas->GetComponentInChildren<Probe>(), nullptr);
  EXPECT_NE(ok->GetComponent<NoUpdate>(), nullptr);
  // Lookup by base type finds both the probe and the empty behaviour.
  EXPECT_EQ(canvas->GetComponentsInChildren<Behaviour>().size(), 2u);
  panel->SetActive(false);
  EXPECT_EQ(canvas->GetComponentInChildren<Probe>(), nullptr);
  // Passing true includes inactive objects, which the plain search above skips.
  EXPECT_NE(canvas->GetComponentInChildren<Probe>(true), nullptr);
}
