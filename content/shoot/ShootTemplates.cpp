/*
 * Builds the shooter's game objects in code and registers a builder for each resource path.
 * RegisterShootTemplates gives the engine's resource registry one function per path, and each
 * builder puts together the object, its pictures, its trigger colliders and the controller that
 * drives it. The small helpers at the top are shared by the builders, so a change to one reaches
 * several templates. Pictures are asked of ShootArt inside the builders, not at registration.
 */
#include "content/shoot/ShootTemplates.h"

#include <algorithm>

#include "content/shoot/ShootArt.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/LayerMask.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextMesh.h"
#include "shoot/BallController.h"
#include "shoot/BoostUpController.h"
#include "shoot/BulletController.h"
#include "shoot/CharacterInfo.h"
#include "shoot/ItemController.h"

namespace content::shoot {

namespace {

using engine::Color;
using engine::GameObject;
using engine::Vector2;
using namespace Zenmoor::Game::Shoot;

int PlaneLayer() { return engine::LayerMask::NameToLayer("Plane"); }

// The orders passed in this file form one scale: bullet 8, items 9, ball 10, the number's shadow
// 11, the number 12, the missile's trail 14, boosts 15 and sparks 20. A new picture has to find
// its place on it.
engine::SpriteRenderer* AddPicture(GameObject* obj, const SpritePtr& sprite, int order) {
  auto* r = obj->AddComponent<engine::SpriteRenderer>();
  r->sprite = sprite;
  r->sortingOrder = order;
  return r;
}

// Returns the collider so that a caller can adjust it further, as BuildBullet does with the
// offset.
engine::CircleCollider2D* Circle(GameObject* obj, float radius) {
  auto* c = obj->AddComponent<engine::CircleCollider2D>();
  c->isTrigger = true;
  c->radius = radius;
  return c;
}

// Keeps a ball's number at a readable size however far the ball has shrunk.
class ReadableLabel : public engine::Behaviour {
 public:
  // The smallest scale, measured in the world, that the label may shrink to.
  float minWorldScale = 0.62f;
  void LateUpdate() override {
    const engine::Transform* parent = transform()->parent();
    // The floor of 0.001 keeps the division below finite when the ball is scaled to zero. Only x
    // is read, so the ball is taken to scale evenly.
    const float s = parent ? std::max(parent->lossyScale().x, 1e-3f) : 1;
    // The label's world scale is s * k, which comes to max(s, minWorldScale). A ball at 0.31 gives
    // k = 2 and a label at 0.62; a ball at 1 gives k = 1, so the label simply follows any ball
    // larger than the minimum.
    const float k = std::max(1.0f, minWorldScale / s);
    transform()->setLocalScale({k, k, 1});
  }
};

// The root carries the collider and controller, with the children "picture" and "number", and
// "shadow" under "number". The shadow hangs from the number so that it takes on ReadableLabel's
// scale as well. BuildBallWithShadow finds these children by name, so the names must change in
// both places.
GameObject* BuildBall() {
  auto* root = GameObject::Create("ball");
  root->setTag("Ball");
  root->setLayer(PlaneLayer());
  Circle(root, Sizes::kBallRadius);
  auto* ball = root->AddComponent<BallController>();
  auto* picture = GameObject::Create("picture", root->transform());
  ball->spRender = AddPicture(picture, ShootArt::Get().ball(), 10);
  auto* label = GameObject::Create("number", root->transform());
  label->transform()->setLocalPosition({0, 0.05f, -0.01f});
  label->AddComponent<ReadableLabel>();
  auto* shadow = GameObject::Create("shadow", label->transform());
  // This offset is local to the number: at scale 1 its depth is -0.01 + 0.005 = -0.005, between
  // the picture at 0 and the number at -0.01.
  shadow->transform()->setLocalPosition({0.05f, -0.06f, 0.005f});
  // Both texts share font and size so that they overlap exactly but for the offset; only the
  // colour, the order and the link to the controller differ.
  for (GameObject* obj : {shadow, label}) {
    auto* text = obj->AddComponent<engine::TextMesh>();
    text->text.assign(1, '1');  // not = "1": GCC 12 warns falsely on that assignment here
    text->fontSize = 64;
    text->characterSize = 0.17f;
    text->anchor = engine::TextAnchor::MiddleCenter;
    text->alignment = engine::TextAlign::Center;
    text->bold = true;
    text->color = obj == shadow ? Color(0.08f, 0.05f, 0.16f, 0.75f) : Color::white();
    text->sortingOrder = obj == shadow ? 11 : 12;
    if (obj == label) ball->numberText = text;
  }
  return root;
}

// The ball's shown count is the label's text; the shadow copies it.
class ShadowCopy : public engine::Behaviour {
 public:
  engine::TextMesh* from = nullptr;
  engine::TextMesh* to = nullptr;
  void LateUpdate() override {
    // Comparing first means the shadow's text is assigned only in frames where the count has
    // changed.
    if (from && to && to->text != from->text) to->text = from->text;
  }
};

// Both lookups must succeed, since their results are used directly; the second path goes through
// "number" because the shadow is its child.
GameObject* BuildBallWithShadow() {
  GameObject* root = BuildBall();
  auto* label = root->transform()->Find("number");
  auto* shadow = root->transform()->Find("number/shadow");
  auto* copy = root->AddComponent<ShadowCopy>();
  copy->from = label->gameObject()->GetComponent<engine::TextMesh>();
  copy->to = shadow->gameObject()->GetComponent<engine::TextMesh>();
  return root;
}

GameObject* BuildBullet() {
  auto* root = GameObject::Create("bullet");
  root->setTag("Bullet");
  // The circle sits ahead of the bullet's origin and covers y from 0.04 to 0.36.
  Circle(root, 0.16f)->offset = {0, 0.2f};
  root->AddComponent<BulletController>();
  AddPicture(root, ShootArt::Get().bullet(), 8);
  return root;
}

// Sets up a single burst of sparks. Lifetime and size each vary between 60% and 100% of the given
// value, so a lifetime of 0.3 gives sparks that last 0.18 to 0.3 seconds.
engine::ParticleSystem* Effect(GameObject* root, int count, float lifetime, engine::MinMax speed, float size,
                               float angle) {
  auto* ps = root->AddComponent<engine::ParticleSystem>();
  ps->sprite = ShootArt::Get().spark();
  ps->loop = false;
  // The effect does not start by itself; whoever creates it has to play it.
  ps->playOnAwake = false;
  ps->duration = lifetime;
  ps->startLifetime = engine::MinMax(lifetime * 0.6f, lifetime);
  ps->startSpeed = speed;
  ps->startSize = engine::MinMax(size * 0.6f, size);
  ps->emissionEnabled = true;
  // With no steady rate, the sparks come from the burst alone, and maxParticles below has room for
  // exactly one burst.
  ps->rateOverTime = 0;
  ps->bursts = {{0, count, 1, 0.01f}};
  ps->shapeAngle = angle;
  ps->shapeRadius = 0.1f;
  ps->simulationSpace = engine::SimulationSpace::World;
  ps->colorOverLifetimeEnabled = true;
  ps->colorOverLifetime.keys = {{0, Color::white()}, {0.6f, Color(1, 1, 1, 0.8f)}, {1, Color(1, 1, 1, 0)}};
  ps->endSizeMultiplier = 0.3f;
  ps->maxParticles = count;
  ps->sortingOrder = 20;
  return ps;
}

GameObject* BuildBulletExplode() {
  auto* root = GameObject::Create("bulletExplode");
  Effect(root, 7, 0.3f, {3, 7}, 0.32f, 40);
  return root;
}

GameObject* BuildBallExplode() {
  auto* root = GameObject::Create("ballExplode");
  Effect(root, 22, 0.55f, {3, 9}, 0.6f, 180);
  return root;
}

// Only the coin passes true for plane and so shares the ball's layer; the other items keep the
// default one. The collider's diameter is 90% of the side.
GameObject* BuildItem(const char* name, ItemType type, const SpritePtr& sprite, float side, bool plane) {
  auto* root = GameObject::Create(name);
  root->setTag("Item");
  if (plane) root->setLayer(PlaneLayer());
  Circle(root, side * 0.45f);
  auto* item = root->AddComponent<ItemController>();
  item->itemType = type;
  item->spRender = AddPicture(root, sprite, 9);
  return root;
}

// Adds no collider, because the shapes differ: each caller adds its own box or circle.
GameObject* BuildProjectile(const char* name, BoostUpType type, const SpritePtr& sprite, const char* tag) {
  auto* root = GameObject::Create(name);
  root->setTag(tag);
  auto* boost = root->AddComponent<BoostUpController>();
  boost->boostUpType = type;
  boost->spRender = AddPicture(root, sprite, 15);
  return root;
}

GameObject* BuildMissile() {
  GameObject* root = BuildProjectile("missile", BoostUpType::MISSILE, ShootArt::Get().missile(), "Destroy");
  auto* box = root->AddComponent<engine::BoxCollider2D>();
  box->isTrigger = true;
  box->size = {Sizes::kMissileHeight * 0.36f, Sizes::kMissileHeight};
  auto* trail = GameObject::Create("trail", root->transform());
  trail->transform()->setLocalPosition({0, -Sizes::kMissileHeight * 0.5f, 0});
  // Half a turn at the missile's lower end points the emitter's up direction away from the
  // missile.
  trail->transform()->setLocalEulerAngles({0, 0, 180});
  auto* ps = trail->AddComponent<engine::ParticleSystem>();
  ps->sprite = ShootArt::Get().spark();
  ps->loop = true;
  ps->duration = 1;
  ps->rateOverTime = 40;
  ps->startLifetime = engine::MinMax(0.2f, 0.35f);
  ps->startSpeed = engine::MinMax(2, 4);
  ps->startSize = engine::MinMax(0.3f, 0.5f);
  ps->shapeAngle = 12;
  ps->shapeRadius = 0.1f;
  ps->startColor = Color::FromBytes(0xff, 0xb3, 0x47);
  ps->simulationSpace = engine::SimulationSpace::World;
  ps->colorOverLifetimeEnabled = true;
  ps->colorOverLifetime.keys = {{0, Color::white()}, {1, Color(1, 0.3f, 0.1f, 0)}};
  ps->endSizeMultiplier = 0.2f;
  // At 40 sparks a second living at most 0.35 seconds, about 14 exist at once, so this cap is not
  // reached in steady flight.
  ps->maxParticles = 32;
  ps->sortingOrder = 14;
  return root;
}

GameObject* BuildBomb() {
  GameObject* root = BuildProjectile("bomb", BoostUpType::BOMB, ShootArt::Get().bomb(), "Untagged");
  Circle(root, Sizes::kBomb * 0.4f);
  return root;
}

GameObject* BuildLaser() {
  GameObject* root = BuildProjectile("laser", BoostUpType::LASER, ShootArt::Get().laser(), "Destroy");
  auto* box = root->AddComponent<engine::BoxCollider2D>();
  box->isTrigger = true;
  box->size = {0.7f, Sizes::kLaserHeight};
  // Moving the box up by half its height makes it start at the object's origin, so the laser
  // reaches from there upwards.
  box->offset = {0, Sizes::kLaserHeight / 2};
  return root;
}

GameObject* BuildCharacter(const CharacterArt& art) {
  auto* root = GameObject::Create(art.name);
  auto* r = root->AddComponent<engine::SpriteRenderer>();
  r->sprite = art.sprite;
  auto* shape = root->AddComponent<engine::PolygonCollider2D>();
  shape->isTrigger = true;
  shape->setPoints(art.collider);
  auto* info = root->AddComponent<CharacterInfo>();
  info->characterName = art.name;
  info->characterPrice = art.price;
  info->isFree = art.isFree;
  return root;
}

}  // namespace

// The prefix must stay the same as the one used in RegisterShootTemplates, or these paths would
// name no template.
std::vector<std::string> CharacterTemplatePaths() {
  std::vector<std::string> out;
  for (const std::string& name : ShootArt::CharacterNames()) out.push_back("Prefab/_Shoot/character/" + name);
  return out;
}

void RegisterShootTemplates() {
  auto& r = engine::Engine::Current().resources();
  r.Register(kBallTemplate, BuildBallWithShadow);
  r.Register(kBulletTemplate, BuildBullet);
  r.Register(kBulletExplodeTemplate, BuildBulletExplode);
  r.Register(kBallExplodeTemplate, BuildBallExplode);
  // The lambdas bind the arguments of BuildItem, since the registry takes builders without
  // parameters.
  r.Register(kCoinTemplate, [] { return BuildItem("coin", ItemType::COIN, ShootArt::Get().coin(), Sizes::kCoin, true); });
  r.Register(kHiddenGunsItemTemplate, [] {
    return BuildItem("hiddenGunsItem", ItemType::HIDDEN_GUNS, ShootArt::Get().hiddenGunsItem(), Sizes::kItem, false);
  });
  r.Register(kMissileItemTemplate, [] {
    return BuildItem("missileItem", ItemType::MISSILE, ShootArt::Get().missileItem(), Sizes::kItem, false);
  });
  r.Register(kBombItemTemplate,
             [] { return BuildItem("bombItem", ItemType::BOMB, ShootArt::Get().bombItem(), Sizes::kItem, false); });
  r.Register(kLaserItemTemplate,
             [] { return BuildItem("laserItem", ItemType::LASER, ShootArt::Get().laserItem(), Sizes::kItem, false); });
  r.Register(kMissileTemplate, BuildMissile);
  r.Register(kBombTemplate, BuildBomb);
  r.Register(kLaserTemplate, BuildLaser);
  // Registered by name alone: the pictures are painted when a character is first built.
  const std::vector<std::string> names = ShootArt::CharacterNames();
  // The index is captured by value because the builder runs after the loop has ended. It relies on
  // characters() keeping the same order as CharacterNames().
  for (size_t i = 0; i < names.size(); ++i) {
    r.Register("Prefab/_Shoot/character/" + names[i], [i] {
      return BuildCharacter(ShootArt::Get().characters()[i]);
    });
  }
}

}  // namespace content::shoot
