/*
 * Registers the shooter's three scenes and assembles the parts they are built from. RegisterShoot
 * hands the scene list a builder function per scene, and nothing is created until such a builder
 * runs. BuildShootField puts together the camera, backdrop, services, tuned controller and player,
 * and the main scene then links that field to its screens. The camera, backdrop and services have
 * builders of their own because the character scene uses them without a playfield. Pictures come
 * from ShootArt, clips from ShootSounds and templates from Resources by path.
 */
#include "content/shoot/ShootScene.h"

#include <string>

#include "app/Sences.h"
#include "content/shoot/ShootArt.h"
#include "content/shoot/ShootCharacterScene.h"
#include "content/shoot/ShootScreens.h"
#include "content/shoot/ShootUpgradeScene.h"
#include "content/shoot/ShootSounds.h"
#include "content/shoot/ShootTemplates.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/physics/Collider2D.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "shoot/AudioManager.h"
#include "shoot/CharacterController.h"
#include "shoot/GameController.h"
#include "shoot/ItemsManager.h"
#include "shoot/PlayerController.h"

namespace content::shoot {

namespace {

using engine::Color;
using engine::GameObject;
using namespace Zenmoor::Game::Shoot;

constexpr Color kSky = Color::FromBytes(0x14, 0x12, 0x3a);

// Values set here replace the component's own defaults, so changing a default in GameController
// has no effect on these fields in this scene.
void Tune(GameController& c) {
  // Keep this equal to the lower edge of the first band in ballNumberConfig. The bands there join
  // edge to edge from 0.45, and the last ends at 1.01 rather than 1, so a ball of scale exactly 1
  // still falls inside it.
  c.minBallScale = 0.45f;
  c.originalBallFallingSpeed = 1.0f;
  c.maxBallFallingSpeed = 15;
  c.ballFallingSpeedIncreaseFactor = 1;
  // A speed step every 1,000 points: with 500 a stronger gun only reached the faster field sooner,
  // and games at gun level 50 lasted no longer than at 25.
  c.scoreToIncreaseBallFallingSpeed = 1000;
  c.coinFequency = 0.1f;
  c.hiddenGunsFrequency = 0.1f;
  c.boostUpFrequency = 0.12f;
  // Bigger balls carry bigger numbers.
  c.ballNumberConfig = {
      {0.45f, 0.60f, 1, 6},
      {0.60f, 0.75f, 2, 10},
      {0.75f, 0.90f, 4, 14},
      {0.90f, 1.01f, 6, 20},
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

}  // namespace

void BuildShootCamera() {
  auto* obj = GameObject::Create("Main Camera");
  obj->setTag("MainCamera");
  auto* camera = obj->AddComponent<engine::Camera>();
  camera->orthographic = true;
  camera->orthographicSize = kViewHalfHeight;
  camera->backgroundColor = kSky;
  // The camera stands at z -10, the playfield at 0 and the backdrop at 5, so the backdrop lies
  // farthest away.
  obj->transform()->setPosition({0, 0, -10});
}

// With the 24-unit view the scale comes to 26 by 1.7, and the picture, 1 by 16 units, covers 26 by
// 27.2. A square window shows 24 by 24, which leaves a margin on all sides.
void BuildShootBackdrop() {
  auto* obj = GameObject::Create("Backdrop");
  auto* r = obj->AddComponent<engine::SpriteRenderer>();
  r->sprite = ShootArt::Get().backdrop();
  r->sortingOrder = -10;
  obj->transform()->setPosition({0, 0, 5});
  // 16 units tall at scale 1: wide and tall enough for any window from 9:16 to square.
  obj->transform()->setLocalScale({2 * kViewHalfHeight + 2, 2 * kViewHalfHeight / 16 + 0.2f, 1});
}

namespace {

// Position and angle are relative to the parent, so a gun follows the player. The picture's pivot
// is at its foot, so leaning the gun leaves the foot in place. Order 4 draws it just under the
// player's 5.
GameObject* Gun(const char* name, engine::Transform* parent, engine::Vector3 pos, float angle) {
  auto* gun = GameObject::Create(name, parent);
  gun->transform()->setLocalPosition(pos);
  gun->transform()->setLocalEulerAngles({0, 0, angle});
  auto* r = gun->AddComponent<engine::SpriteRenderer>();
  r->sprite = ShootArt::Get().gun();
  r->sortingOrder = 4;
  return gun;
}

// The picture and contact polygon both come from the first character and must be changed together,
// or hits would no longer match what is seen. With an empty character list both are left unset.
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
  // Half of kCharacter is 1.5, so at the lowest position, -10.5 in the 24-unit view, the picture's
  // lower edge just meets the view's bottom at -12. The start height of -8 lies between the two
  // limits.
  player->limitBottom = -kViewHalfHeight + 1.5f;
  player->limitTop = -2;
  const float top = Sizes::kCharacter * 0.3f;
  player->centerGun = Gun("centerGun", obj->transform(), {0, top, 0.01f}, 0);
  // The side guns lean out: the two- and three-gun patterns fan out over the field.
  player->leftGun = Gun("leftGun", obj->transform(), {-0.75f, top - 0.35f, 0.01f}, 12);
  player->rightGun = Gun("rightGun", obj->transform(), {0.75f, top - 0.35f, 0.01f}, -12);
}

}  // namespace

void BuildShootServices() {
  ShootSounds& sounds = ShootSounds::Get();
  auto* audioObj = GameObject::Create("AudioManager");
  auto* source = audioObj->AddComponent<engine::AudioSource>();
  // Keeps the source silent until it is told to play.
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
  // A path that doesn't load is skipped, so an index into the store's list counts loaded templates
  // and can differ from the index in the path list.
  for (const std::string& path : CharacterTemplatePaths()) {
    if (const auto* t = engine::Resources::Load(path)) store->characters.push_back(t);
  }
}

namespace {

// The music loop while the music switch is on.
class ShootMusic : public engine::Behaviour {
 public:
  // Looking the manager up here, not when the component is added, means the host doesn't depend on
  // being built after AudioManager. Without a manager no music starts.
  void Start() override {
    if (AudioManager* audio = AudioManager::Instance()) {
      AudioManager::Sound loop{ShootSounds::Get().music, 0};
      audio->PlayMusic(loop, true);
    }
  }
};

void BuildShootingMain() {
  // The screens come first: their controllers start before the game's (the main screen sets the
  // time scale and schedules the start, the in-game screen hides its display).
  ShootScreens screens = BuildShootScreens();
  GameObject* field = BuildShootField();
  // Takes both the screens and the field, so it has to follow both builders.
  LinkShootScreens(screens, field);
}

}  // namespace

// The returned root holds the controller, the player and the music component. The camera, backdrop
// and services stay outside it, so acting on the root doesn't touch them.
GameObject* BuildShootField() {
  BuildShootCamera();
  BuildShootBackdrop();
  BuildShootServices();
  auto* field = GameObject::Create("GameMain");
  auto* controllerObj = GameObject::Create("GameController", field->transform());
  Tune(*controllerObj->AddComponent<GameController>());
  BuildPlayer(field->transform());
  AddShootMusic(field);
  return field;
}

void AddShootMusic(GameObject* host) { host->AddComponent<ShootMusic>(); }

void RegisterShoot() {
  // Stays ahead of the scenes, whose builders load templates by path.
  RegisterShootTemplates();
  auto& scenes = engine::Engine::Current().scenes();
  namespace Names = Zenmoor::Base::SceneNames;
  scenes.Register(Names::ShootingMain, Names::ShootingMainIndex, BuildShootingMain);
  scenes.Register(Names::ShootingUpgrade, Names::ShootingUpgradeIndex, BuildShootingUpgrade);
  scenes.Register(Names::ShootingCharacter, Names::ShootingCharacterIndex, BuildShootingCharacter);
}

}  // namespace content::shoot
