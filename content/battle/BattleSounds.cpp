/*
 * Synthesises the battle's sound clips in the constructor, so the whole cost is paid when the
 * service is created and playing needs no further synthesis. Short effects are single shaped tones
 * or sweeps, and richer ones are layers mixed into one buffer at offsets in seconds.
 */
#include "content/battle/BattleSounds.h"

#include <vector>

#include "engine/audio/Synth.h"

namespace content::battle {

using namespace engine::Synth;
using engine::AudioClip;

namespace {
Note N(int midi, float beats) { return {NoteFrequency(midi), beats}; }

// A short bell-like note: a sine with a quieter octave over it.
Samples Chime(int midi, float seconds, float amplitude) {
  Samples s = Tone(NoteFrequency(midi), seconds, Wave::Sine, amplitude);
  // The octave adds 0.3 of the amplitude, so a chime at 0.5 can peak near 0.65.
  MixInto(s, Tone(NoteFrequency(midi + 12), seconds, Wave::Sine, amplitude * 0.3f), 0);
  // Two of the times scale with the note, so long and short chimes keep a similar shape.
  ApplyEnvelope(s, {0.004f, seconds * 0.5f, 0.3f, seconds * 0.4f});
  return s;
}
}  // namespace

BattleSounds::BattleSounds() {
  button = AudioClip::Create("button", Enveloped(Tone(1200, 0.05f, Wave::Triangle, 0.5f), {0.001f, 0.03f, 0.2f, 0.015f}));
  // Soft: a low triangle tick, not the sharp square click of a button.
  click = AudioClip::Create("click", Enveloped(Sweep(700, 520, 0.045f, Wave::Triangle, 0.45f),
                                               {0.002f, 0.025f, 0.15f, 0.015f}));
  pop = AudioClip::Create("pop", Enveloped(Sweep(380, 1100, 0.09f, Wave::Sine, 0.75f), {0.002f, 0.05f, 0.3f, 0.03f}));

  Samples smashSamples = NoiseBurst(0.3f, 11, 0.8f, 0.55f);
  MixInto(smashSamples, Enveloped(Sweep(220, 55, 0.25f, Wave::Square, 0.35f), {0.001f, 0.12f, 0.2f, 0.1f}), 0);
  smash = AudioClip::Create("smash", std::move(smashSamples));

  // The crack: a bright noise snap, then a low rumble rolling away.
  Samples crack = NoiseBurst(0.12f, 23, 1.0f, 0.0f);
  // The rumble starts 0.03 seconds in and outlasts the 0.12-second snap, so the mix relies on
  // MixInto lengthening its target.
  MixInto(crack, NoiseBurst(0.9f, 29, 0.6f, 0.93f), 0.03f);
  MixInto(crack, Enveloped(Sweep(90, 40, 0.8f, Wave::Sine, 0.5f), {0.01f, 0.3f, 0.4f, 0.4f}), 0.05f);
  lightning = AudioClip::Create("lightning", std::move(crack));

  std::vector<Samples> fall;
  for (int midi : {67, 63, 60, 55}) fall.push_back(Chime(midi, 0.28f, 0.5f));
  fall.push_back(Chime(48, 0.7f, 0.5f));
  gameOver = AudioClip::Create("gameOver", Concat(fall));

  Samples jingle;
  const int notes[] = {72, 76, 79, 84};
  // Notes start 0.11 seconds apart but last 0.35, so they overlap. The chord follows at 0.5, with
  // each note quieter because four sound together.
  for (int i = 0; i < 4; ++i) MixInto(jingle, Chime(notes[i], 0.35f, 0.45f), 0.11f * i);
  for (int midi : {72, 76, 79, 84}) MixInto(jingle, Chime(midi, 0.9f, 0.22f), 0.5f);
  success = AudioClip::Create("success", std::move(jingle));

  std::vector<Note> melody{N(76, 1), N(79, 0.5f), N(81, 0.5f), N(79, 1), N(76, 1),  N(74, 1), N(72, 1),
                           N(74, 2), N(76, 1),    N(72, 1),    N(69, 1), N(72, 1),  N(74, 4)};
  // Melody and bass both add up to 16 beats; keep the sums equal so that the two parts end
  // together when the tune loops.
  std::vector<Note> bass{N(48, 2), N(55, 2), N(45, 2), N(52, 2), N(41, 2), N(48, 2), N(43, 4)};
  music = AudioClip::Create("music", MusicLoop(melody, bass, 104, 0.35f));
}

}  // namespace content::battle
