// The shooter's sound player: the cap of copies, the softer overlapping copies, the release after
// 70 % of the clip, the sound and music switches.
#include <gtest/gtest.h>

#include "tests/shoot/ShootFixture.h"

namespace shoot_test {
namespace {

using Audio = ShootFixture;

// The eight calls fall in one frame, so the copies overlap fully and their releases come due
// together.
TEST_F(Audio, SevenCopiesAtOneOverNThenAReleaseAfterSeventyPercent) {
  Frames(1);
  const uint64_t since = AudioSeq();
  for (int i = 0; i < 8; ++i) audio->PlaySound(audio->bulletExplore, true, 1);
  const auto plays = engine_.GetService<engine::AudioSystem>().PlaysSince(since);
  ASSERT_EQ(plays.size(), 7u);
  // The first copy plays at 1, the second at 0.5 and the seventh at about 0.143; the eighth call
  // adds no play.
  for (size_t i = 0; i < plays.size(); ++i) EXPECT_NEAR(plays[i].volume, 1.0f / static_cast<float>(i + 1), 1e-5);
  EXPECT_EQ(audio->bulletExplore.simultaneousPlayCount, 7);
  // At 60 frames a second, 41 frames are 0.683 s, just short of the release at 0.7 s; two more
  // make 0.717 s.
  Frames(41);  // 0.68 s of a 1 s clip
  EXPECT_EQ(audio->bulletExplore.simultaneousPlayCount, 7);
  Frames(2);
  EXPECT_EQ(audio->bulletExplore.simultaneousPlayCount, 0);
}

TEST_F(Audio, SwitchesGateEffectsAndMusic) {
  Frames(1);
  GameUser::User().sound = 0;
  const uint64_t since = AudioSeq();
  audio->PlaySound(audio->item, true, 1);
  EXPECT_EQ(PlaysOf("item", since), 0);
  // A muted call must not take one of the copies either.
  EXPECT_EQ(audio->item.simultaneousPlayCount, 0);
  GameUser::User().sound = 1;
  GameUser::User().music = 0;
  AudioManager::Sound music{engine::AudioClip::Create("loop", std::vector<float>(100, 0.1f)), 0};
  audio->PlayMusic(music, true);
  EXPECT_EQ(audio->musicState, AudioManager::PlayingState::Stopped);
  GameUser::User().music = 1;
  audio->PlayMusic(music, true);
  EXPECT_EQ(audio->musicState, AudioManager::PlayingState::Playing);
  // Counted from before the refused attempt, so one play proves that the switched-off call started
  // nothing.
  EXPECT_EQ(PlaysOf("loop", since), 1);
  audio->ResumeMusic();  // only from Paused
  EXPECT_EQ(audio->musicState, AudioManager::PlayingState::Playing);
  audio->PauseMusic();
  EXPECT_EQ(audio->musicState, AudioManager::PlayingState::Paused);
  // Stopping must also work from Paused.
  audio->StopMusic();
  EXPECT_EQ(audio->musicState, AudioManager::PlayingState::Stopped);
}

}  // namespace
}  // namespace shoot_test
