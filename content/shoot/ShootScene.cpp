#include "content/shoot/ShootScene.h"

#include <string>

#include "account/ShootGameUser.h"
#include "app/Sences.h"
#include "content/scenes/ScreenKit.h"
#include "content/shoot/ShootArt.h"
#include "content/shoot/ShootSounds.h"
#include "content/shoot/ShootTemplates.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider2D.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Canvas.h"
#include "shoot/AudioManager.h"
#include "shoot/CharacterController.h"
#include "shoot/GameController.h"
#include "shoot/ItemController.h"
#include "shoot/ItemsManager.h"
#include "shoot/PlayerController.h"

namespace content::shoot {

namespace {

using engine::Color;
using engine::GameObject;
using namespace Zenmoor::Game::Shoot;
namespace ui = engine::ui;

constexpr Color kSky = Color::FromBytes(0x14, 0x12, 0x3a);

void Tune(GameController& c) {
  c.minBallScale = 0.45f;
  c.originalBallFallingSpeed = 1.5f;
  c.maxBallFallingSpeed = 15;
  c.ballFallingSpeedIncreaseFactor = 1;
  c.scoreToIncreaseBallFallingSpeed = 500;
  c.coinFequency = 0.1f;
  c.hiddenGunsFrequency = 0.1f;
  c.boostUpFrequency = 0.12f;
  // Bigger balls carry bigger numbers.
  c.ballNumberConfig = {
      {0.45f, 0.60f, 1, 6},
      {0.60f, 0.75f, 4, 12},
      {0.75f, 0.90f, 8, 20},
      {0.90f, 1.01f, 14, 30},
  };
  c.ballColors = {
      Color::FromBytes(0xff, 0x5d, 0x8f), Color::FromBytes(0x5d, 0xd3, 0x9e), Color::FromBytes(0x4f, 0xa3, 0xff),
      Color::FromBytes(0xff, 0xb2, 0x3e), Color::FromBytes(0xb3, 0x7c, 0xff), Color::FromBytes(0x3f, 0xe0, 0xe6),
  };
  auto load = [](const char* path) { return engine::Resources::Load(path); };
  c.ballTemplate = load(kBallTemplate);
  c.bulletTemplate = load(kBulletTemplate);
  c.bulletExplodeTemplate = load(kBulletExplodeTemplate);
  c.ballExplodeParticleTemplate = load(kBallExplodeTemplate);
  c.coinTemplate = load(kCoinTemplate);
  c.hiddenGunsItemTemplate = load(kHiddenGunsItemTemplate);
  c.missileItemTemplate = load(kMissileItemTemplate);
  c.bombItemTemplate = load(kBombItemTemplate);
  c.laserItemTemplate = load(kLaserItemTemplate);
  c.missileTemplate = load(kMissileTemplate);
  c.bombTemplate = load(kBombTemplate);
  c.laserTemplate = load(kLaserTemplate);
}

void BuildCamera() {
  auto* obj = GameObject::Create("Main Camera");
  obj->setTag("MainCamera");
  auto* camera = obj->AddComponent<engine::Camera>();
  camera->orthographic = true;
  camera->orthographicSize = kViewHalfHeight;
  camera->backgroundColor = kSky;
  obj->transform()->setPosition({0, 0, -10});
}

void BuildBackdrop() {
  auto* obj = GameObject::Create("Backdrop");
  auto* r = obj->AddComponent<engine::SpriteRenderer>();
  r->sprite = ShootArt::Get().backdrop();
  r->sortingOrder = -10;
  obj->transform()->setPosition({0, 0, 5});
  // 16 units tall at scale 1: wide and tall enough for any window from 9:16 to square.
  obj->transform()->setLocalScale({2 * kViewHalfHeight + 2, 2 * kViewHalfHeight / 16 + 0.2f, 1});
}

GameObject* Gun(const char* name, engine::Transform* parent, engine::Vector3 pos, float angle) {
  auto* gun = GameObject::Create(name, parent);
  gun->transform()->setLocalPosition(pos);
  gun->transform()->setLocalEulerAngles({0, 0, angle});
  auto* r = gun->AddComponent<engine::SpriteRenderer>();
  r->sprite = ShootArt::Get().gun();
  r->sortingOrder = 4;
  return gun;
}

void BuildPlayer(engine::Transform* field) {
  auto* obj = GameObject::Create("Player", field);
  obj->setTag("Player");
  obj->transform()->setPosition({0, -8, 0});
  auto* r = obj->AddComponent<engine::SpriteRenderer>();
  r->sortingOrder = 5;
  const auto& characters = ShootArt::Get().characters();
  if (!characters.empty()) r->sprite = characters.front().sprite;
  auto* shape = obj->AddComponent<engine::PolygonCollider2D>();
  shape->isTrigger = true;
  if (!characters.empty()) shape->setPoints(characters.front().collider);
  auto* player = obj->AddComponent<PlayerController>();
  player->limitBottom = -kViewHalfHeight + 1.5f;
  player->limitTop = -2;
  const float top = Sizes::kCharacter * 0.3f;
  player->centerGun = Gun("centerGun", obj->transform(), {0, top, 0.01f}, 0);
  // The side guns lean out: the two- and three-gun patterns fan out over the field.
  player->leftGun = Gun("leftGun", obj->transform(), {-0.75f, top - 0.35f, 0.01f}, 12);
  player->rightGun = Gun("rightGun", obj->transform(), {0.75f, top - 0.35f, 0.01f}, -12);
}

void BuildServices() {
  ShootSounds& sounds = ShootSounds::Get();
  auto* audioObj = GameObject::Create("AudioManager");
  auto* source = audioObj->AddComponent<engine::AudioSource>();
  source->playOnAwake = false;
  auto* audio = audioObj->AddComponent<AudioManager>();
  audio->button.clip = sounds.button;
  audio->item.clip = sounds.item;
  audio->bulletExplore.clip = sounds.bulletExplore;
  audio->ballExplore.clip = sounds.ballExplore;
  audio->gameOver.clip = sounds.gameOver;
  audio->tick.clip = sounds.tick;
  audio->rewarded.clip = sounds.rewarded;
  audio->unlock.clip = sounds.unlock;

  GameObject::Create("ItemsManager")->AddComponent<ItemsManager>();
  auto* store = GameObject::Create("CharacterController")->AddComponent<CharacterController>();
  for (const std::string& path : CharacterTemplatePaths()) {
    if (const auto* t = engine::Resources::Load(path)) store->characters.push_back(t);
  }
}

// The music loop while the music switch is on.
class ShootMusic : public engine::Behaviour {
 public:
  void Start() override {
    if (AudioManager* audio = AudioManager::Instance()) {
      AudioManager::Sound loop{ShootSounds::Get().music, 0};
      audio->PlayMusic(loop, true);
    }
  }
};

// Until the shooter's screens exist: play starts 0.5 s after the scene opens, and plain labels
// show the score, the best score, the coins and the boosts.
class ShootHud : public engine::Behaviour {
 public:
  ui::Text* score = nullptr;
  ui::Text* best = nullptr;
  ui::Text* coins = nullptr;
  ui::Text* boosts = nullptr;

  void Start() override { StartRoutine(AutoStart()); }
  void OnEnable() override {
    handler_ = GameController::GameStateChanged.Add([this](GameState s) {
      // A game over reloads the scene shortly after; the new game starts at once.
      if (s == GameState::GameOver) {
        if (GameController* game = GameController::Instance()) game->LoadScene(GameUser::SENCEMAIN, 2);
      }
    });
  }
  void OnDisable() override { GameController::GameStateChanged.Remove(handler_); }
  void Update() override {
    const GameUser& user = GameUser::User();
    Show(score, "分数 ", user.score);
    Show(best, "最高 ", user.best_score);
    Show(coins, "金币 ", user.coin);
    if (boosts) {
      const int counts[3] = {ItemsManager::Missiles(), ItemsManager::Bombs(), ItemsManager::Lasers()};
      if (counts[0] != shown_[0] || counts[1] != shown_[1] || counts[2] != shown_[2]) {
        boosts->setText("导弹 " + std::to_string(counts[0]) + "  炸弹 " + std::to_string(counts[1]) + "  激光 " +
                        std::to_string(counts[2]));
        for (int i = 0; i < 3; ++i) shown_[i] = counts[i];
      }
    }
  }

 private:
  engine::Routine AutoStart() {
    co_await engine::WaitForSeconds(0.5f);
    if (engine::GameObject::Find("UIManager")) co_return;  // the screens start play themselves
    if (GameController* game = GameController::Instance()) game->PlayingGame();
  }
  // Only a changed value makes new text.
  void Show(ui::Text* label, const char* caption, int value) {
    if (!label) return;
    int& last = label == score ? shownScore_ : label == best ? shownBest_ : shownCoins_;
    if (value == last) return;
    last = value;
    label->setText(std::string(caption) + std::to_string(value));
  }
  int shownScore_ = -1, shownBest_ = -1, shownCoins_ = -1;
  int shown_[3] = {-1, -1, -1};
  int handler_ = 0;
};

void BuildHud() {
  auto* canvas = ui::Canvas::Create("Canvas");
  engine::Transform* t = canvas->transform();
  auto* hud = GameObject::Create("ShootHud")->AddComponent<ShootHud>();
  using content::scenes::Label;
  hud->score = Label("Score", t, "分数 0", {0, 880}, {600, 90}, 64, Color::white(), ui::TextAnchor::MiddleCenter, true);
  hud->best = Label("Best", t, "最高 0", {-330, 880}, {380, 80}, 44, Color(1, 1, 1, 0.85f), ui::TextAnchor::MiddleLeft);
  hud->coins = Label("Coins", t, "金币 0", {360, 880}, {320, 80}, 44, Color::FromBytes(0xff, 0xd5, 0x4a),
                     ui::TextAnchor::MiddleRight);
  hud->boosts = Label("Boosts", t, "", {0, 800}, {900, 70}, 38, Color(1, 1, 1, 0.8f));
  ItemController::coinIconWorldPos = [] {
    engine::Camera* camera = engine::Camera::main();
    if (!camera) return engine::Vector3{};
    return camera->ViewportToWorldPoint({0.9f, 0.96f, 10});
  };
}

void BuildShootingMain() {
  BuildShootField();
  BuildHud();
}

}  // namespace

GameObject* BuildShootField() {
  BuildCamera();
  BuildBackdrop();
  BuildServices();
  auto* field = GameObject::Create("GameMain");
  auto* controllerObj = GameObject::Create("GameController", field->transform());
  Tune(*controllerObj->AddComponent<GameController>());
  BuildPlayer(field->transform());
  field->AddComponent<ShootMusic>();
  return field;
}

void RegisterShoot() {
  RegisterShootTemplates();
  engine::Engine::Current().scenes().Register(Zenmoor::Base::SceneNames::ShootingMain,
                                              Zenmoor::Base::SceneNames::ShootingMainIndex, BuildShootingMain);
}

}  // namespace content::shoot
