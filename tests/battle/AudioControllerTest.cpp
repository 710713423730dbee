/*
 * Tests the battle's sound player: which clips a move triggers and in what order, how the user
 * record's switches set its starting state, and how volumes are clamped. The tests act through the
 * board or the controller's static and member calls, then read the audio system's log of plays, so
 * nothing has to be heard. The controller takes up the record's switches on its first engine step,
 * so a test that depends on them sets them before stepping.
 */
#include <string>
#include <vector>

#include "battle/AudioController.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/Synth.h"
#include "tests/battle/BattleFixture.h"

namespace battle_test {

class AudioControllerTest : public BattleFixture {
 protected:
  void SetUp() override {
    BattleFixture::SetUp();
    auto* obj = engine::GameObject::Create("AudioController");
    sound_ = engine::GameObject::Create("Sound", obj->transform())->AddComponent<engine::AudioSource>();
    // Neither source may start by itself, so that any playing seen in a test comes from the
    // controller.
    sound_->playOnAwake = false;
    music_ = engine::GameObject::Create("Music", obj->transform())->AddComponent<engine::AudioSource>();
    music_->playOnAwake = false;
    music_->loop = true;
    music_->clip = engine::Synth::LoopClip("music");
    // The sources and clips are assigned after AddComponent, which is early enough because the
    // component starts on the next engine step.
    audio_ = obj->AddComponent<AudioController>();
    audio_->audioSourceSound = sound_;
    audio_->AudioSourceMusic = music_;
    audio_->click = engine::Synth::ClickClip("click");
    audio_->pop = engine::Synth::PopClip("pop");
    audio_->smash = engine::Synth::HitClip("smash");
    audio_->success = engine::Synth::PopClip("success");
  }
  // The short sounds played so far, in order.
  std::vector<std::string> Sounds() {
    std::vector<std::string> out;
    for (const auto& p : engine_.GetService<engine::AudioSystem>().plays()) {
      // The looping music is not a one-shot, so it is left out of the list.
      if (p.oneShot) out.push_back(p.clip);
    }
    return out;
  }
  engine::AudioSource* sound_ = nullptr;
  engine::AudioSource* music_ = nullptr;
  AudioController* audio_ = nullptr;
};

TEST_F(AudioControllerTest, AMoveSoundsInTheOrderItIsPlayed) {
  GameUser::User().music = 1;
  GameUser::User().sound = 1;
  Start(GAME_MODEL::CHALLENGE, 1);
  engine_.Step(1 / 60.f);  // the sound player starts with the record's switches
  EXPECT_TRUE(music_->isPlaying());

  // On the 6 by 6 board of level 1, cell 30 is the bottom-left corner and 24 the cell above it.
  // Both clicks sound at once; the pop follows when the pause before the capture ends.
  Click(30);  // pick the player's corner
  Click(24);  // copy it upwards
  EXPECT_EQ(Sounds(), (std::vector<std::string>{"click", "click"}));
  Run(0.3f);  // the target is taken
  EXPECT_EQ(Sounds(), (std::vector<std::string>{"click", "click", "pop"}));
  Run(1.5f);  // the computer answers from its far corners: its target only
  EXPECT_EQ(Sounds(), (std::vector<std::string>{"click", "click", "pop", "smash"}));
  EXPECT_EQ(model().step, 0);
}

TEST_F(AudioControllerTest, TheRecordsSwitchesStartTheSoundPlayer) {
  GameUser::User().music = 0;
  GameUser::User().sound = 0;
  engine_.Step(1 / 60.f);
  EXPECT_FALSE(music_->isPlaying());
  AudioController::PlayClick();
  audio_->PlaySuccess();
  EXPECT_EQ(audio_->soundVolume, 0);
  EXPECT_EQ(Sounds(), std::vector<std::string>{});

  audio_->SetMusic(1);  // switched on from the pause panel
  EXPECT_TRUE(music_->isPlaying());
}

TEST_F(AudioControllerTest, ClipsPlayAtTheSoundVolume) {
  struct Case {
    float set;
    float stored;
    bool plays;
  };
  // Volumes are clamped to 0..1, so 1.7 is stored as 1 and -2 as 0. NaN also ends as 0, which
  // matters because it fails every ordered comparison and could slip through a plain clamp.
  for (Case c : {Case{0.4f, 0.4f, true}, Case{1.7f, 1, true}, Case{-2, 0, false}, Case{NAN, 0, false}}) {
    SCOPED_TRACE(c.set);
    audio_->SetSound(c.set);
    EXPECT_EQ(audio_->soundVolume, c.stored);
    // The log keeps growing across the cases, so each one compares with the count just before it.
    const size_t before = Sounds().size();
    AudioController::PlayPop();
    ASSERT_EQ(Sounds().size(), before + (c.plays ? 1 : 0));
    if (c.plays) {
      EXPECT_FLOAT_EQ(engine_.GetService<engine::AudioSystem>().plays().back().volume, c.stored);
    }
  }
}

TEST_F(AudioControllerTest, SoundSwitchedBackOnIsHeard) {
  audio_->SetSound(0);  // pauses the short-sound source
  EXPECT_TRUE(sound_->isPaused());
  audio_->SetSound(1);
  AudioController::PlaySmash();
  EXPECT_FALSE(sound_->isPaused());  // not started paused, silent for good
  EXPECT_EQ(Sounds(), (std::vector<std::string>{"smash"}));
}

TEST_F(AudioControllerTest, WithoutASoundPlayerTheBattleStaysQuiet) {
  engine::Destroy(audio_->gameObject());
  // The step lets the destruction finish, after which the static play calls find no instance and
  // do nothing.
  engine_.Step(1 / 60.f);
  EXPECT_EQ(AudioController::instance(), nullptr);
  AudioController::PlayClick();
  AudioController::PlayLighting();
  EXPECT_TRUE(Sounds().empty());
}

}  // namespace battle_test
