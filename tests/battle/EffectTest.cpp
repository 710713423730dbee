/*
 * Exercises the strike that Effect puts into the scene and the crack that sounds with it. The
 * fixture gives Effect one template named "strike" and gives AudioController a clip named "crack",
 * so the tests can find the object by name and count the sound in the audio system's plays. One
 * test goes through a cell's DestoryVirus, the other two call ColumnLighting directly.
 */
#include "battle/AudioController.h"
#include "battle/Effect.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/Synth.h"
#include "engine/core/Resources.h"
#include "tests/battle/BattleFixture.h"

namespace battle_test {

class EffectTest : public BattleFixture {
 protected:
  void SetUp() override {
    BattleFixture::SetUp();
    engine_.resources().Register("Test/strike", [] { return engine::GameObject::Create("strike"); });
    auto* effect = engine::GameObject::Create("Effect")->AddComponent<Effect>();
    effect->effect.push_back(engine::Resources::Load("Test/strike"));
    auto* obj = engine::GameObject::Create("AudioController");
    auto* sound = obj->AddComponent<engine::AudioSource>();
    sound->playOnAwake = false;
    audio_ = obj->AddComponent<AudioController>();
    audio_->audioSourceSound = sound;
    audio_->sfx = engine::Synth::HitClip("crack");
  }
  // The name compared here must match the one given to the clip in SetUp, or the count stays at
  // zero.
  int Cracks() {
    int n = 0;
    for (const auto& p : engine_.GetService<engine::AudioSystem>().plays()) n += p.clip == "crack";
    return n;
  }
  AudioController* audio_ = nullptr;
};

TEST_F(EffectTest, VictoryClearingStrikesTheVirusCell) {
  Start(GAME_MODEL::CHALLENGE, 1);
  CellView& v = view(5);
  ASSERT_EQ(v.cell_type, CELL_TYPE::AI);
  v.DestoryVirus();
  EXPECT_EQ(v.cell_type, CELL_TYPE::CELL);
  EXPECT_EQ(v.state, -1);
  EXPECT_EQ(v.pre_state, 1);  // kept: only clearing forgets it
  EXPECT_FALSE(v.ai->activeSelf());
  EXPECT_EQ(Cracks(), 1);
  engine::GameObject* strike = engine::GameObject::Find("strike");
  ASSERT_NE(strike, nullptr);
  // The strike stands 4.5 units along negative z from the cell, which is the side the battle
  // camera looks from.
  EXPECT_EQ(strike->transform()->position(), v.gameObject()->transform()->position() + engine::Vector3(0, 0, -4.5f));
  // The two runs bracket the strike's life: still there after 0.9 s, gone by 1.1 s.
  Run(0.9f);
  EXPECT_NE(engine::GameObject::Find("strike"), nullptr);
  Run(0.2f);
  EXPECT_EQ(engine::GameObject::Find("strike"), nullptr);
}

TEST_F(EffectTest, WithTheSoundOffTheStrikeIsSilent) {
  audio_->SetSound(0);
  Effect::ColumnLighting({1, 2, 0});
  EXPECT_EQ(Cracks(), 0);
  EXPECT_NE(engine::GameObject::Find("strike"), nullptr);
}

TEST_F(EffectTest, WithoutATemplateOnlyTheCrackSounds) {
  Effect::instance()->effect.clear();
  Effect::ColumnLighting({0, 0, 0});
  EXPECT_EQ(Cracks(), 1);
  EXPECT_EQ(engine::GameObject::Find("strike"), nullptr);
}

}  // namespace battle_test
