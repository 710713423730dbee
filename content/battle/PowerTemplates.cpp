/*
 * Builds four objects of the battle in code and registers a builder for each under its template
 * name: a seed sprite, the gale's overlay with its banner, a dust puff and a steady wind.
 * Registration hands over functions, so the painting and the node setup happen inside the
 * builders. The seed's picture and the banner go through the paint cache by key, while the two
 * particle objects share one setup helper and then set their own timing, speed and size.
 */
#include "content/battle/PowerTemplates.h"

#include <string>

#include "battle/StrongWind.h"
#include "content/art/PaintCache.h"
#include "content/battle/BattleArt.h"
#include "content/scenes/ScreenKit.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/PixelCanvas.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace content::battle {

namespace {

using engine::Color;
using engine::GameObject;
using engine::PixelCanvas;
using engine::Vector2;

// A seed: a small virus, scaled down further by the throw.
GameObject* BuildSeed() {
  const auto& sprite = art::PaintCache::Get().Sprite(
      art::ArtKey("seed"), [] { return engine::Sprite::FromCanvas(PaintVirus(64), {0.5f, 0.5f}, 64); });
  auto* root = GameObject::Create("seed");
  auto* r = root->AddComponent<engine::SpriteRenderer>();
  r->sprite = sprite;
  r->sortingOrder = 9;
  return root;
}

// The gale's banner: a wide ribbon with wind streaks.
PixelCanvas PaintBanner(int width, int height) {
  PixelCanvas c(width, height);
  const float w = static_cast<float>(width), h = static_cast<float>(height);
  c.FillRoundedRect({0, 0, w, h}, h * 0.3f, engine::Paint::Linear({0, 0}, {0, h}, Color::FromBytes(0x3f, 0xd8, 0xc8),
                                                                   Color::FromBytes(0x1a, 0x8f, 0x84)));
  c.StrokeRoundedRect({4, 4, w - 8, h - 8}, h * 0.28f, 6, Color(1, 1, 1, 0.8f));
  for (int i = 0; i < 4; ++i) {
    // With a height of 300 the four streaks lie at y 84, 129, 174 and 219; at a width of 900 their
    // right ends step back through 738, 675, 612 and 549.
    float y = h * (0.28f + 0.15f * i);
    float x0 = w * (0.12f + 0.05f * (i % 2)), x1 = w * (0.82f - 0.07f * i);
    c.DrawLine({x0, y}, {x1, y}, h * 0.05f, Color::white());
    // The ring's centre is one radius above the streak, so it touches the line's end and reads as
    // a curl.
    c.StrokeCircle({x1, y - h * 0.05f}, h * 0.05f, h * 0.03f, Color::white());
  }
  return c;
}

GameObject* BuildStrongWind() {
  auto* root = scenes::FullNode("StrongWind", nullptr)->gameObject();
  auto* wind = root->AddComponent<Zenmoor::Game::Battle::StrongWind>();
  wind->pass = scenes::Picture(
      "pass", root->transform(),
      art::PaintCache::Get().Canvas(art::ArtKey("gale-banner"), [] { return PaintBanner(900, 300); }), {0, 200})->gameObject();
  return root;
}

engine::ParticleSystem* Particles(GameObject* root, Color color) {
  // These are shared defaults. A builder must set its own values after this call, as the wind does
  // when it narrows the angle from 180 to 20.
  auto* ps = root->AddComponent<engine::ParticleSystem>();
  ps->startColor = color;
  ps->colorOverLifetimeEnabled = true;
  ps->endSizeMultiplier = 0.3f;
  ps->shapeAngle = 180;
  ps->sortingOrder = 20;
  return ps;
}

GameObject* BuildDust() {
  auto* root = GameObject::Create("dust");
  auto* ps = Particles(root, Color::FromBytes(0xe8, 0xd9, 0xb0, 0xc0));
  ps->loop = false;
  ps->duration = 1.5f;
  // With no steady rate, the burst below is the puff's one source of particles.
  ps->rateOverTime = 0;
  ps->bursts = {engine::ParticleBurst{0, 60, 1, 0.01f}};
  ps->startLifetime = {0.6f, 1.4f};
  ps->startSpeed = {3, 9};
  ps->startSize = {0.6f, 1.6f};
  ps->shapeRadius = 2;
  return root;
}

GameObject* BuildWind() {
  auto* root = GameObject::Create("wind");
  auto* ps = Particles(root, Color(1, 1, 1, 0.55f));
  ps->loop = true;
  ps->duration = 5;
  ps->rateOverTime = 80;
  ps->startLifetime = {0.8f, 1.6f};
  ps->startSpeed = {10, 18};
  ps->startSize = {0.15f, 0.4f};
  // At a multiplier of zero the particles have no size, so the system must reach the Wind
  // component through its particle field below.
  ps->startSizeMultiplier = 0;  // swells from nothing
  ps->shapeAngle = 20;
  ps->shapeRadius = 10;
  root->transform()->setLocalEulerAngles({0, 0, -90});  // blows from left to right
  auto* swell = root->AddComponent<Zenmoor::Game::Battle::Wind>();
  swell->particle = ps;
  return root;
}

}  // namespace

void RegisterPowerTemplates() {
  // The names are string_view constants, so each is copied into a std::string for the call.
  auto& res = engine::Engine::Current().resources();
  res.Register(std::string(kSeedTemplate), BuildSeed);
  res.Register(std::string(kStrongWindTemplate), BuildStrongWind);
  res.Register(std::string(kDustTemplate), BuildDust);
  res.Register(std::string(kWindTemplate), BuildWind);
}

}  // namespace content::battle
