// Sound synthesis helpers: the game's clips are made by code at start-up from tones, sweeps, noise
// bursts and envelopes, and the music from a looped melody. Everything works on mono float samples
// at AudioClip::kSampleRate.
//
//   auto pop = AudioClip::Create("pop", Synth::Enveloped(Synth::Sweep(900, 300, 0.12f), {0.002f, 0.1f, 0, 0}));
#pragma once

#include <cstdint>
#include <vector>

#include "engine/audio/AudioClip.h"

namespace engine::Synth {

using Samples = std::vector<float>;

enum class Wave { Sine, Square, Triangle, Saw };

// Samples in `seconds` (negative or non-finite counts as 0; at most 10 minutes).
size_t SampleCount(float seconds);
Samples Silence(float seconds);
Samples Tone(float frequencyHz, float seconds, Wave wave = Wave::Sine, float amplitude = 1);
// A tone whose frequency glides exponentially from one value to the other.
Samples Sweep(float fromHz, float toHz, float seconds, Wave wave = Wave::Sine, float amplitude = 1);
// White noise from its own generator, so the same seed gives the same clip.
Samples Noise(float seconds, uint64_t seed, float amplitude = 1);
// Noise that decays exponentially to silence over its length, optionally darkened by a one-pole
// low-pass filter (0: none, towards 1: darker).
Samples NoiseBurst(float seconds, uint64_t seed, float amplitude = 1, float darkness = 0);

// Attack, decay and release in seconds; sustain as a level 0..1. The release ends the sound.
struct Envelope {
  float attack = 0.005f;
  float decay = 0.05f;
  float sustain = 0.7f;
  float release = 0.05f;
};
void ApplyEnvelope(Samples& samples, const Envelope& envelope);
Samples Enveloped(Samples samples, const Envelope& envelope);
void Gain(Samples& samples, float gain);
// Adds `source` into `target` starting `atSeconds` in, growing `target` when needed.
void MixInto(Samples& target, const Samples& source, float atSeconds, float gain = 1);
Samples Concat(const std::vector<Samples>& parts);

// A note of a melody: frequency in Hz (0 for a rest) and length in beats.
struct Note {
  float frequencyHz = 0;
  float beats = 1;
};
// Frequency of a MIDI note number (69 = A4 = 440 Hz).
float NoteFrequency(int midiNote);
// The notes one after the other at `bpm`, each shaped by the envelope inside its own length.
Samples Melody(const std::vector<Note>& notes, float bpm, Wave wave, const Envelope& envelope, float amplitude = 1);
// A seamless music loop: melody over a bass line, both repeated to the longer one's length in
// whole beats, so that playing it looped has no gap or click at the seam.
Samples MusicLoop(const std::vector<Note>& melody, const std::vector<Note>& bass, float bpm, float amplitude = 0.5f);

// A few ready clips (short button click, pop, noise hit and a music loop).
AudioClipPtr ClickClip(std::string name = "click");
AudioClipPtr PopClip(std::string name = "pop");
AudioClipPtr HitClip(std::string name = "hit", uint64_t seed = 7);
AudioClipPtr LoopClip(std::string name = "music");

}  // namespace engine::Synth
