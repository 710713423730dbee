#include "content/battle/BattleTemplates.h"

#include <string>

#include "battle/CellView.h"
#include "content/battle/BattleArt.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Collider2D.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextMesh.h"
#include "engine/tween/Tweens.h"

namespace content::battle {

namespace {

using engine::Color;
using engine::GameObject;
using engine::SpriteRenderer;

SpriteRenderer* SpriteChild(const char* name, engine::Transform* parent, const std::shared_ptr<engine::Sprite>& sprite,
                            int order) {
  auto* obj = GameObject::Create(name, parent);
  auto* r = obj->AddComponent<SpriteRenderer>();
  r->sprite = sprite;
  r->sortingOrder = order;
  return r;
}

// One board cell: an always-visible slot, the player's and the computer's looks (both hidden), the
// outline (off) and the label, over a box that takes the clicks.
GameObject* BuildCell() {
  BattleArt& art = BattleArt::Get();
  auto* root = GameObject::Create("cell");
  auto* t = root->transform();
  auto* view = root->AddComponent<Zenmoor::Game::Battle::CellView>();
  root->AddComponent<engine::BoxCollider2D>()->size = {1, 1};

  SpriteChild("slot", t, art.slot(), CellLayers::Slot);
  auto* body = SpriteChild("body", t, art.body(), CellLayers::Look)->gameObject();
  auto* ai = SpriteChild("ai", t, art.virus(), CellLayers::Look)->gameObject();
  body->SetActive(false);
  ai->SetActive(false);
  auto* line = SpriteChild("line", t, art.line(), CellLayers::Line);
  line->setEnabled(false);

  auto* label = GameObject::Create("text", t)->AddComponent<engine::TextMesh>();
  label->fontSize = 48;
  label->characterSize = 0.1f;
  label->bold = true;
  label->anchor = engine::TextAnchor::MiddleCenter;
  label->alignment = engine::TextAlign::Center;
  label->color = Color::white();
  label->sortingOrder = CellLayers::Label;

  view->body = body;
  view->ai = ai;
  view->line = line;
  view->text = label;
  return root;
}

// A one-shot burst of sparks that starts when it is made.
GameObject* BuildBurst(const char* name, Color core, Color edge) {
  auto* root = GameObject::Create(name);
  auto* ps = root->AddComponent<engine::ParticleSystem>();
  ps->loop = false;
  ps->duration = 0.6f;
  ps->playOnAwake = true;
  ps->rateOverTime = 0;
  ps->bursts = {engine::ParticleBurst{0, 20, 1, 0.01f}};
  ps->startLifetime = {0.4f, 0.7f};
  ps->startSpeed = {1.5f, 3.2f};
  ps->startSize = {0.22f, 0.45f};
  ps->startRotation = {0, 360};
  ps->shapeAngle = 180;
  ps->shapeRadius = 0.15f;
  ps->startColor = Color::white();
  ps->colorOverLifetimeEnabled = true;
  ps->colorOverLifetime.keys = {{0, core}, {0.5f, edge}, {1, Color(edge.r, edge.g, edge.b, 0)}};
  ps->endSizeMultiplier = 0.3f;
  ps->maxParticles = 32;
  ps->sprite = BattleArt::Get().spark();
  ps->sortingOrder = CellLayers::Burst;
  return root;
}

// The strike is placed in front of its cell, nearer the camera; seen in perspective it would land
// off the cell, further from the middle of the view. This moves the picture back onto the line from
// the camera through the point it was placed in front of.
class StrikeAim : public engine::Behaviour {
 public:
  engine::Ref<GameObject> picture;
  void Start() override {
    engine::Camera* camera = engine::Camera::main();
    if (!camera || camera->orthographic || !picture) return;
    engine::Vector3 at = transform()->position();
    engine::Vector3 eye = camera->transform()->position();
    const float toCell = -eye.z, depth = -at.z;  // the cell lies on z = 0, the strike before it
    if (!(toCell > depth) || depth <= 0) return;
    const float k = depth / toCell;
    picture->transform()->setLocalPosition({-(at.x - eye.x) * k, -(at.y - eye.y) * k, 0});
  }
};

// The strike: the bolt flickers in, holds and fades within the second it lives.
GameObject* BuildLightning() {
  BattleArt& art = BattleArt::Get();
  auto* root = GameObject::Create("lightning");
  auto* picture = GameObject::Create("picture", root->transform());
  root->AddComponent<StrikeAim>()->picture = picture;
  auto* bolt = SpriteChild("bolt", picture->transform(), art.bolt(), CellLayers::Strike);
  // Its foot lies a little below the strike's point, so it lands on the cell behind it.
  bolt->transform()->setLocalPosition({0, -0.35f, 0});
  engine::Ref<SpriteRenderer> ref(bolt);
  auto alpha = [ref](float a) {
    if (SpriteRenderer* r = ref.get()) r->color.a = a;
  };
  auto seq = engine::Tweens::NewSequence();
  seq.Append(engine::Tweens::To([ref] { return ref ? ref->color.a : 0.0f; }, alpha, 0.25f, 0.06f).From(1.0f))
      .Append(engine::Tweens::To([ref] { return ref ? ref->color.a : 0.0f; }, alpha, 1.0f, 0.06f))
      .AppendInterval(0.3f)
      .Append(engine::Tweens::To([ref] { return ref ? ref->color.a : 0.0f; }, alpha, 0.0f, 0.5f))
      .SetTarget(static_cast<engine::Object*>(bolt));

  auto* sparks = GameObject::Create("sparks", picture->transform())->AddComponent<engine::ParticleSystem>();
  sparks->loop = false;
  sparks->duration = 0.5f;
  sparks->rateOverTime = 0;
  sparks->bursts = {engine::ParticleBurst{0.02f, 22, 1, 0.01f}};
  sparks->startLifetime = {0.3f, 0.7f};
  sparks->startSpeed = {2, 5};
  sparks->startSize = {0.1f, 0.25f};
  sparks->shapeAngle = 70;
  sparks->gravityModifier = 0.4f;
  sparks->colorOverLifetimeEnabled = true;
  sparks->colorOverLifetime.keys = {{0, Color::white()}, {0.4f, Colors::BoltGlow}, {1, Color(0.55f, 0.78f, 1, 0)}};
  sparks->sprite = art.spark();
  sparks->sortingOrder = CellLayers::Strike + 1;
  return root;
}

}  // namespace

void RegisterBattleTemplates() {
  auto& resources = engine::Engine::Current().resources();
  resources.Register(std::string(kCellTemplate), BuildCell);
  resources.Register(std::string(kGreenTemplate), [] {
    return BuildBurst("green", Color(0.85f, 1, 0.8f, 1), Color::FromBytes(0x4c, 0xe0, 0x6e));
  });
  resources.Register(std::string(kRedTemplate), [] {
    return BuildBurst("red", Color(1, 0.85f, 0.7f, 1), Color::FromBytes(0xf0, 0x3a, 0x3a));
  });
  resources.Register(std::string(kLightningTemplate), BuildLightning);
}

}  // namespace content::battle
