#include "content/shoot/ShootSounds.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "engine/audio/Synth.h"

namespace content::shoot {

using namespace engine::Synth;
using engine::AudioClip;

namespace {
Note N(int midi, float beats) { return {NoteFrequency(midi), beats}; }
Note Rest(float beats) { return {0, beats}; }

// Scales a clip down (never up) so that its loudest sample stays at `peak`: mixed layers never clip.
Samples Fit(Samples s, float peak) {
  float top = 0;
  for (float v : s) top = std::max(top, std::fabs(v));
  if (top > peak) Gain(s, peak / top);
  return s;
}

// A bright bell: a sine with a quieter octave and twelfth over it, struck and ringing out.
Samples Bell(int midi, float seconds, float amplitude) {
  float f = NoteFrequency(midi);
  Samples s = Tone(f, seconds, Wave::Sine, amplitude);
  MixInto(s, Tone(f * 2, seconds, Wave::Sine, amplitude * 0.35f), 0);
  MixInto(s, Enveloped(Tone(f * 3, seconds * 0.4f, Wave::Sine, amplitude * 0.15f), {0.002f, 0.05f, 0.2f, 0.1f}), 0);
  ApplyEnvelope(s, {0.003f, seconds * 0.35f, 0.35f, seconds * 0.5f});
  return s;
}

// A chiptune blip: a short square note with a fast decay.
Samples Blip(int midi, float seconds, float amplitude) {
  return Enveloped(Tone(NoteFrequency(midi), seconds, Wave::Square, amplitude), {0.002f, seconds * 0.5f, 0.4f,
                                                                                 seconds * 0.4f});
}
}  // namespace

ShootSounds::ShootSounds() {
  // A soft tap: a falling triangle tick over a tiny click of noise.
  Samples tap = Enveloped(Sweep(1300, 800, 0.05f, Wave::Triangle, 0.5f), {0.001f, 0.025f, 0.2f, 0.02f});
  MixInto(tap, NoiseBurst(0.012f, 3, 0.2f, 0.2f), 0);
  button = AudioClip::Create("button", Fit(std::move(tap), 0.6f));

  // The pick-up: two quick rising blips and a sparkle on top.
  Samples pick = Blip(84, 0.06f, 0.22f);
  MixInto(pick, Blip(91, 0.09f, 0.22f), 0.055f);
  MixInto(pick, Enveloped(Sweep(1800, 3200, 0.12f, Wave::Sine, 0.25f), {0.005f, 0.05f, 0.3f, 0.06f}), 0.04f);
  item = AudioClip::Create("item", Fit(std::move(pick), 0.6f));

  // The bullet's snap: very short and soft, it plays many times a second.
  Samples snap = NoiseBurst(0.035f, 41, 0.22f, 0.35f);
  MixInto(snap, Enveloped(Sweep(1700, 900, 0.03f, Wave::Triangle, 0.18f), {0.001f, 0.012f, 0.2f, 0.015f}), 0);
  snap.resize(std::min(snap.size(), SampleCount(0.045f)), 0.0f);
  ApplyEnvelope(snap, {0.0005f, 0.0f, 1.0f, 0.008f});
  bulletExplore = AudioClip::Create("bulletExplore", Fit(std::move(snap), 0.3f));

  // The ball's burst: a bubbly pop falling away, a puff of noise and a little sparkle.
  Samples burst = Enveloped(Sweep(620, 110, 0.22f, Wave::Sine, 0.6f), {0.001f, 0.08f, 0.35f, 0.12f});
  MixInto(burst, NoiseBurst(0.26f, 57, 0.45f, 0.55f), 0);
  MixInto(burst, Enveloped(Sweep(1400, 2600, 0.08f, Wave::Triangle, 0.15f), {0.002f, 0.03f, 0.3f, 0.04f}), 0.02f);
  burst.resize(SampleCount(0.28f), 0.0f);
  ApplyEnvelope(burst, {0.0005f, 0.0f, 1.0f, 0.03f});
  ballExplore = AudioClip::Create("ballExplore", Fit(std::move(burst), 0.8f));

  // Game over: a falling "wah-wah" phrase, its last note sliding down.
  Samples fall;
  const int steps[] = {79, 76, 72};
  for (int i = 0; i < 3; ++i) {
    float f = NoteFrequency(steps[i]);
    Samples note = Enveloped(Sweep(f, f * 0.97f, 0.22f, Wave::Triangle, 0.45f), {0.005f, 0.06f, 0.6f, 0.06f});
    MixInto(note, Enveloped(Sweep(f / 2, f / 2 * 0.97f, 0.22f, Wave::Square, 0.08f), {0.005f, 0.06f, 0.5f, 0.06f}),
            0);
    MixInto(fall, note, 0.2f * i);
  }
  float last = NoteFrequency(67);
  Samples slide = Enveloped(Sweep(last, last * 0.5f, 0.5f, Wave::Triangle, 0.45f), {0.005f, 0.1f, 0.7f, 0.25f});
  MixInto(slide, Enveloped(Sweep(last / 2, last / 4, 0.5f, Wave::Square, 0.08f), {0.005f, 0.1f, 0.6f, 0.25f}), 0);
  MixInto(fall, slide, 0.6f);
  gameOver = AudioClip::Create("gameOver", Fit(std::move(fall), 0.7f));

  // The carousel's tick: a tiny wooden click.
  Samples click = Enveloped(Sweep(1500, 1000, 0.03f, Wave::Sine, 0.45f), {0.001f, 0.012f, 0.15f, 0.012f});
  tick = AudioClip::Create("tick", Fit(std::move(click), 0.5f));

  // The reward: a quick climbing arpeggio and a bright chord that rings.
  Samples jingle;
  const int arpeggio[] = {72, 76, 79, 84, 88};
  for (int i = 0; i < 5; ++i) MixInto(jingle, Blip(arpeggio[i], 0.1f, 0.16f), 0.075f * i);
  for (int midi : {84, 88, 91}) MixInto(jingle, Bell(midi, 0.6f, 0.18f), 0.38f);
  MixInto(jingle, Enveloped(Sweep(2000, 4000, 0.3f, Wave::Sine, 0.08f), {0.01f, 0.1f, 0.4f, 0.15f}), 0.4f);
  rewarded = AudioClip::Create("rewarded", Fit(std::move(jingle), 0.7f));

  // The unlock: two bell strokes a fifth apart and a shimmer rising over them.
  Samples chime = Bell(79, 0.7f, 0.35f);
  MixInto(chime, Bell(86, 0.8f, 0.3f), 0.12f);
  MixInto(chime, Enveloped(Sweep(1500, 3000, 0.5f, Wave::Triangle, 0.07f), {0.05f, 0.2f, 0.4f, 0.2f}), 0.1f);
  unlock = AudioClip::Create("unlock", Fit(std::move(chime), 0.7f));

  // The shooter's tune: a bouncy eight-bar phrase in C at 132 bpm over octave-hopping eighths,
  // with a kick on every beat, a snare on two and four and hats on the off-beats.
  const float bpm = 132;
  std::vector<Note> melody{
      N(76, .5f), N(79, .5f), N(81, .5f), N(79, .5f), N(76, .5f), N(74, .5f), N(72, 1),                  // C
      N(74, .5f), N(76, .5f), N(79, .5f), N(76, .5f), N(74, 1), Rest(.5f), N(67, .5f),                 // G
      N(69, .5f), N(72, .5f), N(76, .5f), N(81, .5f), N(79, .5f), N(76, .5f), N(74, .5f), N(76, .5f),  // Am
      N(72, 1.5f), N(74, .5f), N(76, 1), Rest(1),                                                      // Em
      N(77, .5f), N(81, .5f), N(84, .5f), N(81, .5f), N(79, .5f), N(76, .5f), N(72, 1),                // F
      N(74, .5f), N(77, .5f), N(81, .5f), N(77, .5f), N(76, .5f), N(79, .5f), N(84, 1),                // Dm
      N(83, .5f), N(81, .5f), N(79, .5f), N(81, .5f), N(83, .5f), N(86, .5f), N(84, .5f), N(83, .5f),  // G
      N(84, 1), N(79, .5f), N(76, .5f), N(72, 1), Rest(1),                                             // C
  };
  std::vector<Note> bass;
  for (int root : {48, 43, 45, 40, 41, 50, 43, 48}) {
    for (int i = 0; i < 4; ++i) {
      bass.push_back(N(root, .5f));
      bass.push_back(N(root + 12, .5f));
    }
  }
  Samples loop = MusicLoop(melody, bass, bpm, 0.42f);
  const size_t total = loop.size();
  const float beat = 60.0f / bpm;
  const int beats = static_cast<int>(std::lround(total / (beat * AudioClip::kSampleRate)));
  Samples kick = Enveloped(Sweep(160, 45, 0.14f, Wave::Sine, 0.32f), {0.001f, 0.06f, 0.4f, 0.06f});
  Samples snare = NoiseBurst(0.12f, 77, 0.13f, 0.35f);
  Samples hat = NoiseBurst(0.04f, 91, 0.06f, 0.0f);
  for (int b = 0; b < beats; ++b) {
    float at = b * beat;
    MixInto(loop, kick, at);
    if (b % 2 == 1) MixInto(loop, snare, at);
    MixInto(loop, hat, at + beat / 2);
  }
  // Anything that rang past the end wraps to the start, so the loop stays seamless.
  for (size_t i = total; i < loop.size(); ++i) loop[i - total] += loop[i];
  loop.resize(total);
  music = AudioClip::Create("music", Fit(std::move(loop), 0.8f));
}

}  // namespace content::shoot
