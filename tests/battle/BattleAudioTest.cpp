/*
 * Tests the battle's audio switches and the gale overlay, which speeds up the game clock. The
 * first test counts entries in the audio system's play log around each volume change; the second
 * watches the time scale while the overlay runs from its banner to its own removal.
 */
#include "battle/AudioController.h"
#include "battle/StrongWind.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/Synth.h"
#include "tests/battle/BattleFixture.h"

namespace battle_test {

namespace {
// Counts the logged plays of one clip since the engine was created, so the totals carry over from
// one check to the next.
int Plays(engine::AudioSystem& audio, const std::string& clip) {
  int n = 0;
  for (const auto& p : audio.plays()) n += p.clip == clip;
  return n;
}
}  // namespace

TEST_F(BattleFixture, SoundSwitchesGateEveryClip) {
  auto* obj = engine::GameObject::Create("AudioController");
  auto* sound = obj->AddComponent<engine::AudioSource>();
  auto* music = obj->AddComponent<engine::AudioSource>();
  sound->playOnAwake = false;
  music->loop = true;
  music->playOnAwake = false;
  music->clip = engine::Synth::LoopClip("music");
  auto* audio = obj->AddComponent<AudioController>();
  audio->audioSourceSound = sound;
  audio->AudioSourceMusic = music;
  audio->click = engine::Synth::ClickClip("click");
  audio->sfx = engine::Synth::HitClip("sfx");
  engine_.Step(1 / 60.f);
  auto& system = engine_.GetService<engine::AudioSystem>();
  EXPECT_TRUE(music->isPlaying());  // the record's switches are on

  AudioController::PlayClick();
  EXPECT_EQ(Plays(system, "click"), 1);

  audio->SetSound(0);
  AudioController::PlayClick();
  AudioController::PlayLighting();
  EXPECT_EQ(Plays(system, "click"), 1);
  EXPECT_EQ(Plays(system, "sfx"), 0);
  audio->SetSound(7);  // clamped to 1: sounds resume
  EXPECT_EQ(audio->soundVolume, 1);
  AudioController::PlayLighting();
  EXPECT_EQ(Plays(system, "sfx"), 1);

  audio->SetMusic(0);
  EXPECT_TRUE(music->isPaused());
  // A negative volume is stored as 0 and leaves the music paused; the 0.5 below resumes the same
  // source at that volume.
  audio->SetMusic(-3);
  EXPECT_EQ(audio->backgroundMusicVolume, 0);
  audio->SetMusic(0.5f);
  EXPECT_FALSE(music->isPaused());
  EXPECT_TRUE(music->isPlaying());
  EXPECT_FLOAT_EQ(music->volume(), 0.5f);
}

TEST_F(BattleFixture, GaleSpeedsTheGameUpForTenSecondsOfGameTime) {
  engine::GameObject::Create("Canvas");
  // The template must be registered before the first Instance call, which builds the overlay from
  // it.
  engine_.resources().Register("Prefab/_Battle/StrongWind", [] {
    auto* root = engine::GameObject::Create("StrongWind");
    auto* wind = root->AddComponent<StrongWind>();
    wind->pass = engine::GameObject::Create("pass", root->transform());
    return root;
  });
  StrongWind* overlay = StrongWind::Instance();
  ASSERT_NE(overlay, nullptr);
  EXPECT_EQ(StrongWind::Instance(), overlay);  // one overlay at a time
  overlay->Display();
  Run(2.0f);
  EXPECT_EQ(engine::Time::timeScale(), 1);
  EXPECT_TRUE(overlay->pass->activeSelf());
  Run(0.6f);  // the banner sequence ends at 2.5 s
  EXPECT_EQ(engine::Time::timeScale(), 5);
  EXPECT_FALSE(overlay->pass->activeSelf());
  // Run counts unscaled time, so at scale 5 these 1.7 s are worth 8.5 s of game time. The 0.5 s
  // after them adds 2.5 s, which passes the ten-second limit and restores scale 1.
  Run(1.7f);  // 8.5 s of game time
  EXPECT_EQ(engine::Time::timeScale(), 5);
  Run(0.5f);
  EXPECT_EQ(engine::Time::timeScale(), 1);
  EXPECT_EQ(StrongWind::current(), nullptr);
  EXPECT_EQ(engine::GameObject::Find("StrongWind"), nullptr);
}

}  // namespace battle_test
