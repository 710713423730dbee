// Resting bodies: what stays put is not tested again, and yet every enter the plain path (every
// body awake, every pair tested each step) reports is reported, in the same frame and order.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Physics2D.h"

namespace engine {
namespace {

struct Log : Behaviour {
  std::vector<std::string>* out = nullptr;
  void OnTriggerEnter2D(Collider2D* other) override {
    out->push_back(gameObject()->name() + "<" + other->gameObject()->name());
  }
};

GameObject* Make(const char* name, Vector3 pos, bool trigger, std::vector<std::string>& log,
                 Transform* parent = nullptr) {
  GameObject* o = GameObject::Create(name, parent);
  o->transform()->setLocalPosition(pos);
  o->AddComponent<CircleCollider2D>()->isTrigger = trigger;
  o->AddComponent<Log>()->out = &log;
  return o;
}

// The board game's cells: touching 1 x 1 boxes at 1.0 spacing, none a trigger, under a parent.
std::vector<GameObject*> Board(int n, Transform* parent) {
  std::vector<GameObject*> cells;
  for (int i = 0; i < n * n; ++i) {
    GameObject* c = GameObject::Create("cell" + std::to_string(i), parent);
    c->transform()->setLocalPosition({static_cast<float>(i % n), static_cast<float>(i / n), 0});
    c->AddComponent<BoxCollider2D>()->size = {1, 1};
    cells.push_back(c);
  }
  return cells;
}

TEST(Resting, ABoardOfTouchingCellsHoldsNoPairsAndSleeps) {
  Engine engine;
  auto& world = PhysicsWorld2D::Get();
  GameObject* root = GameObject::Create("board");
  const auto cells = Board(12, root->transform());
  engine.Step(1 / 60.f);
  EXPECT_EQ(world.contactCount(), 0);
  EXPECT_EQ(world.awakeBodyCount(), 0);
  // The plain path makes every pair of neighbours (diagonals too, as the boxes' skins touch).
  world.setResting(false);
  engine.Step(1 / 60.f);
  EXPECT_GT(world.contactCount(), 2 * 11 * 12);
  EXPECT_EQ(world.awakeBodyCount(), 144);
  world.setResting(true);
  engine.Step(1 / 60.f);
  EXPECT_EQ(world.contactCount(), 0);
  EXPECT_EQ(world.awakeBodyCount(), 0);
  // The cells are still found where they are, also after their parent moved while they slept.
  EXPECT_EQ(Physics2D::OverlapPoint({3.2f, 4.1f}), cells[4 * 12 + 3]->GetComponent<Collider2D>());
  root->transform()->setPosition({100, 0, 0});
  EXPECT_EQ(Physics2D::OverlapPoint({3.2f, 4.1f}), nullptr);
  EXPECT_EQ(Physics2D::OverlapPoint({103.2f, 4.1f}), cells[4 * 12 + 3]->GetComponent<Collider2D>());
  engine.Step(1 / 60.f);
  EXPECT_EQ(world.awakeBodyCount(), 0);  // woken for one step, asleep again
}

TEST(Resting, WhatMovesAfterRestingStillEnters) {
  struct Case {
    const char* name;
    // Moves the ball (a trigger) or the rock (not a trigger) onto the other after both rested.
    void (*meet)(GameObject* ball, GameObject* rock, GameObject* holder);
  };
  const Case cases[] = {
      {"the trigger moved by its transform", [](GameObject* ball, GameObject*, GameObject*) {
         ball->transform()->setPosition({0.4f, 0, 0});
       }},
      {"the resting rock moved onto the resting trigger", [](GameObject* ball, GameObject* rock, GameObject*) {
         rock->transform()->setPosition(ball->transform()->position());
       }},
      {"the trigger's parent moved", [](GameObject*, GameObject*, GameObject* holder) {
         holder->transform()->setPosition({0, 0, 0});
       }},
      {"the trigger grown over the rock", [](GameObject* ball, GameObject*, GameObject*) {
         ball->transform()->setLocalScale({12, 12, 1});
       }},
      {"the trigger's radius grown", [](GameObject* ball, GameObject*, GameObject*) {
         ball->GetComponent<CircleCollider2D>()->radius = 6;
       }},
      {"the trigger turned on", [](GameObject* ball, GameObject*, GameObject*) {
         ball->GetComponent<Collider2D>()->setEnabled(false);
         ball->transform()->setPosition({0.4f, 0, 0});
         ball->GetComponent<Collider2D>()->setEnabled(true);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> log;
    Engine engine;
    GameObject* rock = Make("rock", {0, 0, 0}, false, log);
    GameObject* holder = GameObject::Create("holder");
    holder->transform()->setPosition({5, 0, 0});
    GameObject* ball = Make("ball", {0, 0, 0}, true, log, holder->transform());
    engine.RunFrames(90);  // a second and a half at rest
    ASSERT_TRUE(log.empty());
    ASSERT_EQ(PhysicsWorld2D::Get().awakeBodyCount(), 0);
    c.meet(ball, rock, holder);
    engine.Step(1 / 60.f);
    EXPECT_EQ(log, (std::vector<std::string>{"rock<ball", "ball<rock"}));
    engine.RunFrames(30);  // resting together: no second enter
    EXPECT_EQ(log.size(), 2u);
  }
}

TEST(Resting, AColliderMadeATriggerOverAnotherEntersThen) {
  std::vector<std::string> log;
  Engine engine;
  Make("a", {0, 0, 0}, false, log);
  GameObject* b = Make("b", {0.3f, 0, 0}, false, log);
  engine.RunFrames(5);
  EXPECT_EQ(PhysicsWorld2D::Get().contactCount(), 0);  // two non-triggers: no pair
  b->GetComponent<Collider2D>()->isTrigger = true;
  engine.Step(1 / 60.f);
  EXPECT_EQ(log, (std::vector<std::string>{"a<b", "b<a"}));
  b->GetComponent<Collider2D>()->isTrigger = false;
  engine.Step(1 / 60.f);
  EXPECT_EQ(PhysicsWorld2D::Get().contactCount(), 0);
  EXPECT_EQ(log.size(), 2u);
}

// On each enter, jumps to a fresh spot and asks whether it is free there, as a spawner placing a
// pooled object does from a handler.
struct Jumper : Behaviour {
  std::mt19937 rng;
  void OnTriggerEnter2D(Collider2D*) override {
    std::uniform_real_distribution<float> pos(-6, 6);
    const Vector3 p{pos(rng), pos(rng), 0};
    transform()->setPosition(p);
    Physics2D::OverlapCircle({p.x, p.y}, 0.1f, Physics2D::kAllLayers);
  }
};

// A field of circles and boxes, half of them triggers, some under parents, played for many frames
// with a seeded mix of what the games do: most things rest for long stretches; some jump, creep,
// grow, turn, are switched off and on, or jump away when they meet something; parents carry their
// children. Every frame's enters and a query's answers must be the same with resting as without.
std::vector<std::string> PlayField(bool resting, uint32_t seed) {
  std::vector<std::string> log;
  Engine engine;
  PhysicsWorld2D::Get().setResting(resting);
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> pos(-6, 6), unit(0, 1);
  std::vector<GameObject*> parents, objects;
  for (int i = 0; i < 4; ++i) {
    parents.push_back(GameObject::Create(std::string("p").append(std::to_string(i))));
    parents.back()->transform()->setPosition({pos(rng), pos(rng), 0});
  }
  for (int i = 0; i < 48; ++i) {
    Transform* parent = i % 5 == 0 ? parents[static_cast<size_t>(i) % 4]->transform() : nullptr;
    GameObject* o = GameObject::Create(std::string("o").append(std::to_string(i)), parent);
    o->transform()->setLocalPosition({pos(rng), pos(rng), 0});
    Collider2D* c = nullptr;
    if (i % 3 == 0) {
      auto* box = o->AddComponent<BoxCollider2D>();
      box->size = {0.5f + unit(rng), 0.5f + unit(rng)};
      c = box;
    } else {
      auto* circle = o->AddComponent<CircleCollider2D>();
      circle->radius = 0.2f + 0.6f * unit(rng);
      c = circle;
    }
    c->isTrigger = i % 2 == 0;
    o->AddComponent<Log>()->out = &log;
    if (i % 8 == 1) o->AddComponent<Jumper>()->rng.seed(seed + static_cast<uint32_t>(i));
    objects.push_back(o);
  }
  for (int frame = 0; frame < 600; ++frame) {
    for (GameObject* o : objects) {
      const float roll = unit(rng);
      Transform* t = o->transform();
      if (roll < 0.01f) {
        t->setLocalPosition({pos(rng), pos(rng), 0});
      } else if (roll < 0.03f) {
        const Vector3 p = t->localPosition();
        t->setLocalPosition({p.x + 0.3f * (unit(rng) - 0.5f), p.y + 0.3f * (unit(rng) - 0.5f), 0});
      } else if (roll < 0.035f) {
        t->setLocalScale({0.5f + unit(rng), 0.5f + unit(rng), 1});
      } else if (roll < 0.04f) {
        t->setEulerAngles({0, 0, 360 * unit(rng)});
      } else if (roll < 0.045f) {
        auto* c = o->GetComponent<Collider2D>();
        c->setEnabled(!c->enabled());
      } else if (roll < 0.048f) {
        o->SetActive(!o->activeSelf());
      }
    }
    for (GameObject* p : parents) {
      if (unit(rng) < 0.02f) p->transform()->setPosition({pos(rng), pos(rng), 0});
    }
    engine.Step(1 / 60.f);
    log.push_back("-- " + std::to_string(frame));
    const Collider2D* found = Physics2D::OverlapCircle({pos(rng), pos(rng)}, 0.5f, Physics2D::kAllLayers);
    log.push_back(found ? found->gameObject()->name() : "none");
  }
  return log;
}

TEST(Resting, ReportsExactlyWhatThePlainPathReports) {
  for (uint32_t seed : {1u, 2u, 3u}) {
    SCOPED_TRACE(seed);
    const auto plain = PlayField(false, seed);
    const auto rested = PlayField(true, seed);
    size_t enters = 0;
    for (const auto& line : plain) enters += line.find('<') != std::string::npos;
    EXPECT_GT(enters, 100u);  // the field is busy enough to say something
    ASSERT_EQ(rested.size(), plain.size());
    for (size_t i = 0; i < plain.size(); ++i) ASSERT_EQ(rested[i], plain[i]) << "line " << i;
  }
}

}  // namespace
}  // namespace engine
