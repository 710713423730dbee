#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_mixer.h>

#include "engine/audio/MixerAudioBackend.h"
#include "engine/audio/Synth.h"

using namespace engine;

// Runs on SDL's dummy audio driver (the test environment sets SDL_AUDIODRIVER=dummy).
TEST(MixerBackend, ConvertsClipsToTheDeviceFormatAndFreesThemWhenUnused) {
  std::string error;
  auto mixer = MixerAudioBackend::Open(&error);
  ASSERT_TRUE(mixer) << error;
  int freq = 0, channels = 0;
  Uint16 format = 0;
  ASSERT_NE(Mix_QuerySpec(&freq, &format, &channels), 0);

  auto clip = AudioClip::Create("tone", Synth::Tone(440, 0.5f));
  VoiceId v = mixer->Start(clip, 0.5f, false, 0);
  ASSERT_NE(v, 0u);
  EXPECT_TRUE(mixer->IsAlive(v, 0));
  size_t expected = static_cast<size_t>(freq / 2) * static_cast<size_t>(channels) * (SDL_AUDIO_BITSIZE(format) / 8);
  size_t bytes = mixer->convertedBytes(clip->id());
  EXPECT_NEAR(static_cast<double>(bytes), static_cast<double>(expected), expected * 0.01);

  mixer->Pause(v, 0);
  EXPECT_TRUE(mixer->IsPaused(v));
  mixer->Resume(v, 0);
  EXPECT_FALSE(mixer->IsPaused(v));
  mixer->Stop(v);
  EXPECT_FALSE(mixer->IsAlive(v, 0));

  // A looped voice keeps its channel; a second start of the same clip reuses the converted copy.
  VoiceId looped = mixer->Start(clip, 1, true, 0);
  EXPECT_TRUE(mixer->IsAlive(looped, 0));
  EXPECT_EQ(mixer->cachedClipCount(), 1u);
  mixer->StopAll();
  clip.reset();
  mixer->Update(0);
  EXPECT_EQ(mixer->cachedClipCount(), 0u);
}
