/*
 * Checks generated sound as plain arrays of samples, with no engine and no audio device. Each
 * property a listener would notice is turned into a number: length into a sample count, clicks
 * into the step between neighbouring samples, pitch into zero crossings and loudness into a peak.
 * The last test covers the clip type that wraps such samples, which repairs bad values and refuses
 * a bad rate.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/audio/Synth.h"

using namespace engine;

namespace {
// Largest magnitude in the buffer, 0 for an empty one. A NaN sample is passed over, because
// std::max keeps its first argument when the comparison is false.
float Peak(const Synth::Samples& s) {
  float p = 0;
  for (float v : s) p = std::max(p, std::fabs(v));
  return p;
}
}  // namespace

TEST(Synth, LengthsFollowTheAskedSecondsAndBadLengthsGiveEmptyClips) {
  // 0.25 s at 44100 samples a second is 11025 samples.
  EXPECT_EQ(Synth::Tone(440, 0.25f).size(), 11025u);
  EXPECT_FLOAT_EQ(AudioClip::Create("t", Synth::Tone(440, 0.25f))->length(), 0.25f);
  EXPECT_TRUE(Synth::Tone(440, -1).empty());
  EXPECT_TRUE(Synth::Noise(NAN, 1).empty());
  // Asks for the count alone, so the 600 s cap is checked without building such a buffer.
  EXPECT_EQ(Synth::SampleCount(1e9f), 600u * AudioClip::kSampleRate) << "capped, never a huge allocation";
}

TEST(Synth, SweepGlidesWithoutJumps) {
  auto s = Synth::Sweep(200, 2000, 0.5f);
  // A continuous phase means neighbouring samples of a sine below 2 kHz never differ by much.
  float maxStep = 0;
  for (size_t i = 1; i < s.size(); ++i) maxStep = std::max(maxStep, std::fabs(s[i] - s[i - 1]));
  // At 2000 Hz the phase moves 2 * pi * 2000 / 44100, about 0.285, per sample, and a sine cannot
  // change by more than that. A phase jump could reach 2.
  EXPECT_LT(maxStep, 0.3f);
  // It ends faster than it starts: count zero crossings in the first and last 10 %.
  auto crossings = [&](size_t from, size_t to) {
    int n = 0;
    // The two sign tests differ exactly where the wave changes sign, and that bool adds 0 or 1.
    for (size_t i = from + 1; i < to; ++i) n += (s[i - 1] < 0) != (s[i] < 0);
    return n;
  };
  size_t tenth = s.size() / 10;
  // The pitch at the very ends differs tenfold; averaged over a tenth of the sweep the ratio is
  // smaller, so the bound asks for fourfold.
  EXPECT_GT(crossings(s.size() - tenth, s.size()), 4 * crossings(0, tenth));
}

TEST(Synth, EnvelopeRisesToFullAndEndsInSilence) {
  // A square wave stays at full magnitude, so the size of each sample is the envelope itself. The
  // middle sample lies past the 0.06 s of attack and decay and before the 0.1 s release.
  auto s = Synth::Enveloped(Synth::Tone(100, 0.5f, Synth::Wave::Square), {0.01f, 0.05f, 0.5f, 0.1f});
  EXPECT_LT(std::fabs(s.front()), 0.01f);
  EXPECT_LT(std::fabs(s.back()), 0.01f);
  EXPECT_NEAR(Peak(s), 1.0f, 0.01f);
  // The sustain holds half the level between decay and release.
  EXPECT_NEAR(std::fabs(s[s.size() / 2]), 0.5f, 0.01f);
}

TEST(Synth, NoiseIsRepeatableBySeed) {
  EXPECT_EQ(Synth::Noise(0.1f, 42), Synth::Noise(0.1f, 42));
  EXPECT_NE(Synth::Noise(0.1f, 42), Synth::Noise(0.1f, 43));
  auto burst = Synth::NoiseBurst(0.2f, 5);
  // The braces build a vector from an iterator pair, here the last 100 samples, so the burst must
  // be at least that long.
  EXPECT_LT(Peak({burst.end() - 100, burst.end()}), 0.01f) << "a burst dies away";
}

TEST(Synth, MusicLoopIsWholeBeatsAndQuietAtTheSeam) {
  using Synth::Note;
  // The melody lasts 2.5 beats and the bass 4, and the longer part sets the length.
  auto loop = Synth::MusicLoop({{440, 1}, {550, 1.5f}}, {{110, 4}}, 120);
  // 4 beats at 120 bpm = 2 s.
  EXPECT_EQ(loop.size(), 2u * AudioClip::kSampleRate);
  // Both ends must be near zero because playback jumps from the last sample to the first, and a
  // gap there would click.
  EXPECT_LT(std::fabs(loop.front()), 0.02f);
  EXPECT_LT(std::fabs(loop.back()), 0.02f);
  // Guards against a loop that is quiet at the seam merely because it is silent throughout.
  EXPECT_GT(Peak(loop), 0.1f);
  EXPECT_TRUE(Synth::MusicLoop({}, {}, 120).empty());
}

TEST(AudioClipTest, SamplesAreMadeSafeAndRatesChecked) {
  auto clip = AudioClip::Create("c", {2.0f, -3.0f, NAN, 0.5f});
  // Values beyond full scale are clamped, 2 to 1 and -3 to -1, NaN becomes silence, and 0.5 passes
  // unchanged.
  EXPECT_EQ(clip->samples(), (std::vector<float>{1.0f, -1.0f, 0.0f, 0.5f}));
  EXPECT_NE(clip->id(), AudioClip::Create("d", {})->id());
  // A rate of 0 is refused at creation, even for an empty clip.
  EXPECT_THROW(AudioClip::Create("bad", {}, 0), std::invalid_argument);
}
