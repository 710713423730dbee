/*
 * Checks how LoadResource shares a pool of ten red bursts among the cell views. The first ten
 * bursts create objects; from then on the slot at _indexRed is moved to the new cell and the index
 * goes round. Burst triggers one on a cell, Pooled looks into a slot and Count tells how many are
 * alive in the engine.
 */
#include "battle/LoadResource.h"
#include "engine/render/ParticleSystem.h"
#include "tests/battle/BattleFixture.h"

namespace battle_test {

namespace {
constexpr const char* kRedPrefab = "Prefab/_Battle/red";

// Objects waiting to be destroyed can still be in the engine's list, so they are left out.
int Count(engine::Engine& e, const char* name) {
  int n = 0;
  for (auto& o : e.objects()) n += o->name() == name && !o->destroyPending();
  return n;
}
}  // namespace

class LoadResourceTest : public BattleFixture {
 protected:
  void SetUp() override {
    BattleFixture::SetUp();
    // Red bursts with a real one-shot particle system, so that a replay can be seen.
    engine_.resources().Register(kRedPrefab, [] {
      auto* root = engine::GameObject::Create(kRedPrefab);
      auto* ps = root->AddComponent<engine::ParticleSystem>();
      // With no loop and a zero rate, the six particles of the single burst are all that a play
      // emits, which makes the counts below exact.
      ps->loop = false;
      ps->duration = 1;
      ps->rateOverTime = 0;
      ps->bursts = {engine::ParticleBurst{0, 6, 1, 0.01f}};
      ps->startLifetime = 0.8f;
      return root;
    });
    Start(GAME_MODEL::CLASSICS, 1);  // 100 views to burst on
  }
  void Burst(int cell) { LoadResource::Instance().loadEffect(view(cell), false); }
  // A slot that was not filled yet makes at() throw, while a slot whose object was destroyed gives
  // null.
  engine::GameObject* Pooled(size_t i) { return LoadResource::Instance()._listParticleRed.at(i).get(); }
};

TEST_F(LoadResourceTest, TheEleventhBurstReusesTheFirst) {
  for (int c = 0; c < 10; ++c) Burst(c);
  EXPECT_EQ(Count(engine_, kRedPrefab), 10);
  engine::GameObject* first = Pooled(0);
  EXPECT_EQ(first->transform()->parent(), view(0).gameObject()->transform());

  Burst(50);
  EXPECT_EQ(Count(engine_, kRedPrefab), 10);
  EXPECT_EQ(first->transform()->parent(), view(50).gameObject()->transform());
  EXPECT_EQ(first->transform()->localPosition(), (engine::Vector3{0, 0, 0}));
  // Cell 50 took slot 0, so slot 1 is next. Cells 51 to 59 then use slots 1 to 9 and the index
  // wraps to 0.
  EXPECT_EQ(LoadResource::Instance()._indexRed, 1);
  for (int c = 51; c < 60; ++c) Burst(c);  // round the pool once more
  EXPECT_EQ(LoadResource::Instance()._indexRed, 0);
  EXPECT_EQ(Pooled(9)->transform()->parent(), view(59).gameObject()->transform());
  EXPECT_EQ(LoadResource::Instance()._listParticleGreen.size(), 0u);
}

TEST_F(LoadResourceTest, AReusedBurstStartsOverWhereverItWas) {
  for (int c = 0; c < 10; ++c) Burst(c);
  Run(0.3f);
  auto* ps = Pooled(0)->GetComponent<engine::ParticleSystem>();
  // The clock must have moved on first, or the zero expected after the reuse would prove nothing.
  ASSERT_GT(ps->time(), 0.25f);
  Burst(50);
  EXPECT_TRUE(ps->isEmitting());
  EXPECT_EQ(ps->time(), 0);
  EXPECT_EQ(ps->particleCount(), 0);  // the old cell's sparks do not follow it
  engine_.Step(1 / 60.f);
  EXPECT_EQ(ps->particleCount(), 6);
}

TEST_F(LoadResourceTest, ABurstLostWithItsCellIsMadeAgain) {
  for (int c = 0; c < 10; ++c) Burst(c);
  // Ten bursts have brought the index back to slot 0, so the slot emptied here is the very one the
  // next burst needs. Nine survivors and one new object make ten again.
  engine::Destroy(view(0).gameObject());  // its burst goes with it
  engine_.Step(1 / 60.f);
  ASSERT_EQ(Pooled(0), nullptr);
  Burst(50);
  ASSERT_NE(Pooled(0), nullptr);
  EXPECT_EQ(Pooled(0)->transform()->parent(), view(50).gameObject()->transform());
  EXPECT_EQ(Count(engine_, kRedPrefab), 10);
}

TEST_F(LoadResourceTest, APoolLivesWithItsScene) {
  LoadResource* pools = &LoadResource::Instance();
  EXPECT_EQ(&LoadResource::Instance(), pools);
  EXPECT_EQ(pools->gameObject()->name(), "LoadResourceManager");
  engine::Destroy(pools->gameObject());
  engine_.Step(1 / 60.f);
  LoadResource& fresh = LoadResource::Instance();
  EXPECT_TRUE(fresh._listParticleRed.empty());
  Burst(3);
  EXPECT_EQ(fresh._listParticleRed.size(), 1u);
}

}  // namespace battle_test
