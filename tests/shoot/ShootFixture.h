// A headless shooter for the component tests: a fresh settings file, a 24-unit-tall orthographic
// view, plain templates (a ball of radius 1 with a 2-unit picture and a count label, a bullet, the
// items and the projectiles), the sound player with named clips, and a scripted source of draws.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "account/ShootGameUser.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Resources.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/LayerMask.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/PixelCanvas.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextMesh.h"
#include "engine/store/Prefs.h"
#include "shoot/AudioManager.h"
#include "shoot/BallController.h"
#include "shoot/BoostUpController.h"
#include "shoot/Breathing.h"
#include "shoot/BulletController.h"
#include "shoot/GameController.h"
#include "shoot/ItemController.h"
#include "shoot/ItemsManager.h"
#include "shoot/PlayerController.h"
#include "shoot/ShootRandom.h"
#include "tests/support/TempPath.h"

namespace shoot_test {

using namespace Zenmoor::Game::Shoot;
using engine::GameObject;
using engine::Vector2;
using engine::Vector3;

// A white square sprite with its pivot in the middle, drawn at 20 pixels to the unit: Square(2)
// makes a 40 by 40 canvas and Square(0.5f) a 10 by 10 one. The cast drops any fraction of a pixel,
// so sides should be multiples of 0.05.
inline std::shared_ptr<engine::Sprite> Square(float side) {
  const int px = static_cast<int>(side * 20);
  return engine::Sprite::FromCanvas(engine::PixelCanvas(px, px, engine::Color::white()), {0.5f, 0.5f}, 20);
}

inline engine::CircleCollider2D* Circle(GameObject* obj, float radius) {
  auto* c = obj->AddComponent<engine::CircleCollider2D>();
  c->isTrigger = true;
  c->radius = radius;
  return c;
}

// Tests derive from this and build what they need with the Make and Spawn helpers. SetUp creates
// the camera, the sound player and the items manager but no controller or player, and everything
// created lives in engine_, which must exist first.
class ShootFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    db_ = testsupport::TestTempPath("zm_shoot_", ".db");
    // A file left under the same name would carry old settings into this test. Removing a file
    // that does not exist is not an error.
    std::filesystem::remove(db_);
    engine::Prefs::Open(db_.string());
    // The user and isRestart are static state that outlives a test, so both are reset here, the
    // user after the new settings file is open.
    GameUser::ForgetUser();
    GameController::isRestart = false;
    engine::Random::InitSeed(20261223);
    // This hands out the address of a fixture member, so TearDown has to take it back before the
    // fixture is destroyed.
    SetShootRandom(&draws);
    RegisterTemplates();

    auto* cam = GameObject::Create("Main Camera");
    cam->setTag("MainCamera");
    camera = cam->AddComponent<engine::Camera>();
    camera->orthographic = true;
    // The orthographic size is half the height, so with the camera at the origin the view covers y
    // from -12 to 12.
    camera->orthographicSize = 12;
    cam->transform()->setPosition({0, 0, -10});

    auto* audioObj = GameObject::Create("AudioManager");
    audioObj->AddComponent<engine::AudioSource>()->playOnAwake = false;
    audio = audioObj->AddComponent<AudioManager>();
    // The first entry spells out std::pair to fix the element type; the braced entries after it
    // convert to that type. Each pair points at the manager's own sound, so the clip is set in
    // place.
    for (auto [sound, name] : {std::pair{&audio->bulletExplore, "bulletExplore"}, {&audio->ballExplore, "ballExplore"},
                               {&audio->gameOver, "gameOver"}, {&audio->item, "item"}}) {
      // The clip's name is what PlaysOf compares with, so a test must ask for exactly these
      // strings.
      sound->clip = engine::AudioClip::Create(name, std::vector<float>(44100, 0.1f));  // one second
    }
    GameObject::Create("ItemsManager")->AddComponent<ItemsManager>();
  }
  // Undoes what would leak into the next test: the pointer to draws, the global time scale, and
  // the settings file, which is closed before it is deleted.
  void TearDown() override {
    SetShootRandom(nullptr);
    engine::Time::setTimeScale(1);
    engine::Prefs::Close();
    std::filesystem::remove(db_);
  }

  // Registers a factory under each name that MakeController loads. The factories are kept beyond
  // this call, so they capture names and types by value; a reference to a loop entry would dangle.
  void RegisterTemplates() {
    auto& r = engine_.resources();
    r.Register("ball", [] {
      auto* root = GameObject::Create("ball");
      root->setTag("Ball");
      root->setLayer(engine::LayerMask::NameToLayer("Plane"));
      Circle(root, 1);
      auto* ball = root->AddComponent<BallController>();
      auto* pic = GameObject::Create("picture", root->transform());
      ball->spRender = pic->AddComponent<engine::SpriteRenderer>();
      // Two units across matches the collider of radius 1, so the visible ball and its hit area
      // have the same width at any uniform scale.
      ball->spRender->sprite = Square(2);
      ball->numberText = GameObject::Create("number", root->transform())->AddComponent<engine::TextMesh>();
      return root;
    });
    r.Register("bullet", [] {
      auto* root = GameObject::Create("bullet");
      root->setTag("Bullet");
      Circle(root, 0.1f);
      root->AddComponent<BulletController>();
      return root;
    });
    for (const char* name : {"bulletExplode", "ballExplode"}) {
      r.Register(name, [name] {
        auto* root = GameObject::Create(name);
        auto* ps = root->AddComponent<engine::ParticleSystem>();
        // The effect emits nothing until it is played, and without looping it ends by itself, its
        // particles living 0.3 seconds.
        ps->playOnAwake = false;
        ps->loop = false;
        ps->startLifetime = engine::MinMax(0.3f);
        return root;
      });
    }
    const std::pair<const char*, ItemType> items[] = {{"coin", ItemType::COIN},
                                                      {"hiddenGunsItem", ItemType::HIDDEN_GUNS},
                                                      {"missileItem", ItemType::MISSILE},
                                                      {"bombItem", ItemType::BOMB},
                                                      {"laserItem", ItemType::LASER}};
    for (const auto& entry : items) {
      r.Register(entry.first, [name = entry.first, type = entry.second] {
        auto* root = GameObject::Create(name);
        root->setTag("Item");
        // Coins share the ball's layer; the other items stay on the default one.
        if (type == ItemType::COIN) root->setLayer(engine::LayerMask::NameToLayer("Plane"));
        Circle(root, 0.5f);
        auto* item = root->AddComponent<ItemController>();
        item->itemType = type;
        item->spRender = root->AddComponent<engine::SpriteRenderer>();
        item->spRender->sprite = Square(1);
        return root;
      });
    }
    const std::pair<const char*, BoostUpType> boosts[] = {
        {"missile", BoostUpType::MISSILE}, {"bomb", BoostUpType::BOMB}, {"laser", BoostUpType::LASER}};
    for (const auto& entry : boosts) {
      r.Register(entry.first, [name = entry.first, type = entry.second] {
        auto* root = GameObject::Create(name);
        // The missile and the laser carry the "Destroy" tag, while the bomb is left untagged, so
        // code that looks for the tag does not match a bomb.
        if (type != BoostUpType::BOMB) root->setTag("Destroy");
        Circle(root, 0.5f);
        root->AddComponent<BoostUpController>()->boostUpType = type;
        return root;
      });
    }
  }

  // The controller with every template; `start` runs its Start (PrepareGame) by stepping a frame.
  GameController* MakeController(bool start = true) {
    // The templates and colours are assigned before the first frame because Start runs in it and
    // may already use them. Pass false to change fields first, then call Frames(1) to start the
    // game.
    auto* obj = GameObject::Create("GameController");
    auto* c = obj->AddComponent<GameController>();
    auto load = [](const char* p) { return engine::Resources::Load(p); };
    c->ballTemplate = load("ball");
    c->bulletTemplate = load("bullet");
    c->bulletExplodeTemplate = load("bulletExplode");
    c->ballExplodeParticleTemplate = load("ballExplode");
    c->coinTemplate = load("coin");
    c->hiddenGunsItemTemplate = load("hiddenGunsItem");
    c->missileItemTemplate = load("missileItem");
    c->bombItemTemplate = load("bombItem");
    c->laserItemTemplate = load("laserItem");
    c->missileTemplate = load("missile");
    c->bombTemplate = load("bomb");
    c->laserTemplate = load("laser");
    c->ballColors = {engine::Color(1, 0, 0), engine::Color(0, 1, 0)};
    if (start) Frames(1);
    return c;
  }

  // A player at (0, -8) with three guns, the side ones turned 30 degrees out.
  PlayerController* MakePlayer() {
    // No frame is stepped here, so the player's Start waits for the caller's next Frames call, and
    // fields can still be changed until then.
    auto* obj = GameObject::Create("Player");
    obj->setTag("Player");
    obj->transform()->setPosition({0, -8, 0});
    obj->AddComponent<engine::SpriteRenderer>()->sprite = Square(2);
    auto* shape = obj->AddComponent<engine::PolygonCollider2D>();
    shape->isTrigger = true;
    // The same 2 by 2 square as the sprite, centred on the player: at the starting place it spans
    // y from -9 to -7.
    shape->setPoints({{-1, -1}, {1, -1}, {1, 1}, {-1, 1}});
    auto* p = obj->AddComponent<PlayerController>();
    p->limitBottom = -10.5f;
    p->limitTop = -2;
    // Guns are children of the player and move with it. The local y of 1 puts them on the top edge
    // of its square, at world y -7 while the player is at -8.
    auto gun = [&](const char* name, float x, float angle) {
      auto* g = GameObject::Create(name, obj->transform());
      g->transform()->setLocalPosition({x, 1, 0});
      g->transform()->setLocalEulerAngles({0, 0, angle});
      g->AddComponent<engine::SpriteRenderer>()->sprite = Square(0.5f);
      return g;
    };
    p->centerGun = gun("centerGun", 0, 0);
    p->leftGun = gun("leftGun", -0.5f, 30);
    p->rightGun = gun("rightGun", 0.5f, -30);
    return p;
  }

  // A ball placed and started as the spawner does.
  BallController* SpawnBall(GameController& c, Vector2 at, float scale, int number) {
    // Needs a controller whose ballTemplate is set. Place, scale and number are given before the
    // ball is activated and moved, so neither step sees values from an earlier use. The template's
    // radius is 1, so the scale is also the radius in units: 0.5 gives a ball one unit across.
    BallController* b = c.GetBallControl();
    b->transform()->setPosition({at.x, at.y, 0});
    b->transform()->setLocalScale({scale, scale, 1});
    b->number = number;
    b->gameObject()->SetActive(true);
    b->MoveBall();
    return b;
  }

  // Each frame advances the engine by one fixed step whatever the real time, so a test runs the
  // same on a slow machine; n frames pass n * kFixedStep seconds at time scale 1.
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine_.Step(engine::Time::kFixedStep);
  }
  // Plays recorded since `since` of the named clip.
  int PlaysOf(const std::string& clip, uint64_t since = 0) {
    // To count the plays of one action, take AudioSeq() before it and pass that as `since`; the
    // default of 0 counts from the start of the record.
    int n = 0;
    for (const auto& p : engine_.GetService<engine::AudioSystem>().PlaysSince(since)) n += p.clip == clip ? 1 : 0;
    return n;
  }
  uint64_t AudioSeq() { return engine_.GetService<engine::AudioSystem>().lastSeq(); }

  // Declared first, so it is built before the other members and destroyed after them; SetUp and
  // the helpers create their objects in it.
  engine::Engine engine_;
  ScriptedRandom draws;
  engine::Camera* camera = nullptr;
  AudioManager* audio = nullptr;
  std::filesystem::path db_;
};

}  // namespace shoot_test
