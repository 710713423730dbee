/*
 * Builds scenes from game objects and checks what the components put on screen or how their
 * particles evolve. The fixture supplies an engine, a camera and a white square sprite; tests add
 * objects, then read pixels from a cached capture or step the engine and inspect the particle
 * system. The camera maps one world unit to 50 pixels with the world origin at pixel (50, 50), and
 * the expected positions follow from that. Changes made without stepping the engine need a Redraw
 * before the next pixel is read.
 */
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextMesh.h"

namespace engine {
namespace {

// Alpha is left out of the comparison.
bool WorldNear(Color a, Color b, float tol = 0.04f) {
  return std::fabs(a.r - b.r) < tol && std::fabs(a.g - b.g) < tol && std::fabs(a.b - b.b) < tol;
}

class WorldRenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Renderer::Get().SetScreenSize(100, 100);
    GameObject* c = GameObject::Create("Main Camera");
    c->setTag("MainCamera");
    cam = c->AddComponent<Camera>();
    cam->orthographicSize = 1;  // 2 x 2 units on screen
    cam->backgroundColor = Color::black();
    c->transform()->setPosition({0, 0, -10});
  }
  SpriteRenderer* AddSprite(const char* name, Color color, Vector3 pos) {
    GameObject* o = GameObject::Create(name);
    o->transform()->setPosition(pos);
    auto* r = o->AddComponent<SpriteRenderer>();
    r->sprite = square;
    r->color = color;
    return r;
  }
  // Captures on first use and again once the engine's frame count has moved, so a loop over all
  // the pixels costs a single capture. y counts from the bottom.
  Color At(int x, int y) {
    if (frame.empty() || frameAt != engine.time().frameCount) {
      EXPECT_TRUE(Renderer::Get().CaptureFrame(frame));
      frameAt = engine.time().frameCount;
    }
    return frame.GetPixel(x, frame.height() - 1 - y);
  }
  // Drops the cached capture, since a change to the scene alone does not move the frame count and
  // At would go on returning old pixels.
  void Redraw() { frame = {}; }

  // Declared first, so it is constructed before the sprite below and destroyed after it.
  Engine engine;
  Camera* cam = nullptr;
  // One world unit (100 pixels at 100 per unit), white: the renderer's colour shows.
  std::shared_ptr<Sprite> square = Sprite::FromCanvas(PixelCanvas(100, 100, Color::white()));
  PixelCanvas frame;
  uint64_t frameAt = 0;
};

TEST_F(WorldRenderTest, SpritesDrawAtTheirTransformNearOverFar) {
  AddSprite("far", Color::red(), {0, 0, 0});
  // Covers pixels 50 to 100 on both axes, while the red square covers 25 to 75; they overlap from
  // 50 to 75. The lower z is nearer to the camera at -10.
  AddSprite("near", Color::green(), {0.5f, 0.5f, -1});
  EXPECT_TRUE(WorldNear(At(40, 40), Color::red()));
  EXPECT_TRUE(WorldNear(At(30, 60), Color::red()));
  EXPECT_TRUE(WorldNear(At(70, 70), Color::green()));  // overlap: the near one on top
  EXPECT_TRUE(WorldNear(At(10, 10), Color::black()));  // outside both: the camera's background
  EXPECT_TRUE(WorldNear(At(10, 90), Color::black()));
}

TEST_F(WorldRenderTest, ScaleRotationSortingAndVisibilityApply) {
  SpriteRenderer* wide = AddSprite("wide", Color::blue(), {0, 0, 0});
  // 100 pixels wide and 25 tall, so it reaches x = 5 but spans only about 37 to 63 in y. The
  // quarter turn below swaps the two.
  wide->transform()->setLocalScale({2, 0.5f, 1});
  EXPECT_TRUE(WorldNear(At(5, 50), Color::blue()));
  EXPECT_TRUE(WorldNear(At(50, 20), Color::black()));
  Bounds b = wide->bounds();
  EXPECT_NEAR(b.size.x, 2, 1e-4f);
  EXPECT_NEAR(b.size.y, 0.5f, 1e-4f);

  wide->transform()->setLocalEulerAngles({0, 0, 90});  // now tall and narrow
  Redraw();
  EXPECT_TRUE(WorldNear(At(50, 5), Color::blue()));
  EXPECT_TRUE(WorldNear(At(5, 50), Color::black()));

  // A higher sorting order draws on top even when farther away.
  SpriteRenderer* back = AddSprite("back", Color::yellow(), {0, 0, 5});
  back->sortingOrder = 1;
  Redraw();
  EXPECT_TRUE(WorldNear(At(50, 50), Color::yellow()));
  back->setEnabled(false);
  Redraw();
  EXPECT_TRUE(WorldNear(At(50, 50), Color::blue()));
  wide->gameObject()->SetActive(false);
  Redraw();
  EXPECT_TRUE(WorldNear(At(50, 50), Color::black()));
  // Half transparent colour blends with what is behind.
  SpriteRenderer* glass = AddSprite("glass", Color(1, 1, 1, 0.5f), {0, 0, 0});
  (void)glass;
  // Both earlier sprites are off by now, so half of white over the black background gives 0.5 per
  // channel.
  Redraw();
  EXPECT_TRUE(WorldNear(At(50, 50), Color(0.5f, 0.5f, 0.5f)));
}

TEST_F(WorldRenderTest, TextMeshDrawsItsLabelAtTheAnchor) {
  GameObject* o = GameObject::Create("label");
  auto* t = o->AddComponent<TextMesh>();
  t->text = "胜利";
  t->fontSize = 40;
  t->characterSize = 0.1f;  // 40 px of font is 0.4 units
  t->color = Color::red();
  t->anchor = TextAnchor::LowerLeft;
  Vector2 size = t->size();
  // The bounds stay below the nominal 0.8 x 0.4 units of two 40 px characters, as the exact extent
  // depends on the font.
  EXPECT_GT(size.x, 0.6f);
  EXPECT_GT(size.y, 0.35f);
  int red = 0, belowLeft = 0;
  for (int y = 0; y < 100; ++y) {
    for (int x = 0; x < 100; ++x) {
      // The wider tolerance also accepts pixels slightly softened at the edges of the strokes.
      bool isRed = WorldNear(At(x, y), Color::red(), 0.15f);
      red += isRed;
      belowLeft += isRed && (x < 50 || y < 50);
    }
  }
  EXPECT_GT(red, 40);
  EXPECT_EQ(belowLeft, 0);  // lower-left anchored at the centre: everything up and to the right
}

TEST_F(WorldRenderTest, ParticlesRunOnGameTime) {
  GameObject* o = GameObject::Create("fx");
  auto* ps = o->AddComponent<ParticleSystem>();
  ps->rateOverTime = 10;
  // Longer than the whole test, so no particle expires and the counts reflect emission alone.
  ps->startLifetime = 100;
  ps->startSpeed = 1;
  ps->bursts = {{0, 7}};
  engine.Step(1 / 60.f);
  EXPECT_EQ(ps->particleCount(), 7);  // the burst at the start
  for (int i = 0; i < 60; ++i) engine.Step(1 / 60.f);
  // 7 from the burst plus 10 per second over 60 steps of 1/60 s. The tolerance of one allows for
  // rounding at the moment of emission.
  EXPECT_NEAR(ps->particleCount(), 17, 1);

  // At scale 0 the steps still run but game time stands still: nothing may be emitted, and a
  // particle with speed 1 must keep its exact position.
  Time::setTimeScale(0);
  auto frozen = ps->particles();
  for (int i = 0; i < 60; ++i) engine.Step(1 / 60.f);
  ASSERT_EQ(ps->particleCount(), static_cast<int>(frozen.size()));
  EXPECT_EQ(ps->particles()[3].position, frozen[3].position);

  Time::setTimeScale(0.5f);
  // 120 steps of 1/60 s at half scale add 10 particles to the 17.
  for (int i = 0; i < 120; ++i) engine.Step(1 / 60.f);  // one second of game time
  EXPECT_NEAR(ps->particleCount(), 27, 1);
  Time::setTimeScale(1);

  // A plain Stop ends emission and lets the living particles go on; without it these 30 steps
  // would add 5. Stop(true) also removes them.
  ps->Stop();
  for (int i = 0; i < 30; ++i) engine.Step(1 / 60.f);
  EXPECT_NEAR(ps->particleCount(), 27, 1);
  EXPECT_TRUE(ps->isPlaying());  // until the living particles die
  ps->Stop(true);
  EXPECT_EQ(ps->particleCount(), 0);
  EXPECT_FALSE(ps->isPlaying());

  // A pooled effect: turned off it stops and clears, turned on it plays from the start again.
  ps->Play();
  engine.Step(1 / 60.f);
  o->SetActive(false);
  EXPECT_EQ(ps->particleCount(), 0);
  EXPECT_FALSE(ps->isPlaying());
  o->SetActive(true);
  engine.Step(1 / 60.f);
  EXPECT_TRUE(ps->isPlaying());
  EXPECT_EQ(ps->particleCount(), 7);  // the burst again
}

TEST_F(WorldRenderTest, ParticleLifetimeGravitySizeAndColour) {
  GameObject* o = GameObject::Create("fx");
  auto* ps = o->AddComponent<ParticleSystem>();
  ps->rateOverTime = 0;
  ps->loop = false;
  ps->duration = 1;
  ps->startSpeed = 0;
  ps->startLifetime = {0.5f, 1.0f};
  ps->startSize = 2;
  ps->startSizeMultiplier = 0.25f;
  ps->gravityModifier = 1;
  ps->bursts = {{0, 20}};
  ps->colorOverLifetimeEnabled = true;
  ps->colorOverLifetime.keys = {{0, Color::white()}, {1, Color(1, 1, 1, 0)}};
  ps->Simulate(0.1f);
  ASSERT_EQ(ps->particleCount(), 20);
  for (const auto& p : ps->particles()) {
    // startSize times its multiplier: 2 * 0.25.
    EXPECT_FLOAT_EQ(p.size, 0.5f);
    EXPECT_GE(p.lifetime, 0.5f);
    EXPECT_LE(p.lifetime, 1.0f);
  }
  // Half a second in total. The shortest lifetimes may be over by then, so the loop looks at the
  // particles still living.
  ps->Simulate(0.4f);
  for (const auto& p : ps->particles()) EXPECT_LT(p.position.y, -0.5f);  // fallen under gravity
  // Brings the total to 1.1 s, past both the longest lifetime and the duration of 1.
  ps->Simulate(0.6f);
  EXPECT_EQ(ps->particleCount(), 0);  // all lifetimes over
  EXPECT_FALSE(ps->isPlaying());      // one cycle, then done

  // The same seed gives the same particles.
  auto run = [&](uint64_t seed) {
    // Seeded before the system is created, so any random draw made during creation or emission
    // repeats as well. The wide angle and the speed range let a different seed show in the
    // position.
    Random::InitSeed(seed);
    auto* sys = GameObject::Create("s")->AddComponent<ParticleSystem>();
    sys->shapeAngle = 180;
    sys->startSpeed = {1, 3};
    sys->Emit(5);
    sys->Simulate(0.5f);
    return sys->particles().front().position;
  };
  EXPECT_EQ(run(42), run(42));
  EXPECT_NE(run(42), run(43));
}

}  // namespace
}  // namespace engine
