#include "content/battle/BattleTemplates.h"

#include <string>

#include "battle/CellView.h"
#include "content/battle/BattleArt.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Collider2D.h"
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
  ps->bursts = {engine::ParticleBurst{0, 16, 1, 0.01f}};
  ps->startLifetime = {0.35f, 0.6f};
  ps->startSpeed = {1.2f, 2.8f};
  ps->startSize = {0.12f, 0.28f};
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

// The strike: the bolt flickers in, holds and fades within the second it lives.
GameObject* BuildLightning() {
  BattleArt& art = BattleArt::Get();
  auto* root = GameObject::Create("lightning");
  auto* bolt = SpriteChild("bolt", root->transform(), art.bolt(), CellLayers::Strike);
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

  auto* sparks = root->AddComponent<engine::ParticleSystem>();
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
