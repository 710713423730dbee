/*
 * Builds sounds as plain sample buffers in layers. Tone, Sweep and Noise fill a buffer whose
 * length comes from SampleCount; envelopes, gain and mixing then reshape it. Melody places
 * enveloped tones one after another, and MusicLoop sums two melodies cut to the same length. The
 * clip functions at the end combine these with fixed settings and hand the result to
 * AudioClip::Create. No state is kept between calls.
 */
#include "engine/audio/Synth.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace engine::Synth {

namespace {

constexpr double kRate = AudioClip::kSampleRate;
constexpr double kTwoPi = 6.283185307179586;
constexpr float kMaxSeconds = 600;

float Wave01(Wave wave, double phase) {  // phase in cycles, any value
  // Keeps only the fraction of a cycle, also for negative phases: -0.25 becomes 0.75.
  double p = phase - std::floor(phase);
  switch (wave) {
    case Wave::Sine: return static_cast<float>(std::sin(kTwoPi * p));
    case Wave::Square: return p < 0.5 ? 1.0f : -1.0f;
    // Rises from -1 at p = 0 to 1 at p = 0.5, then falls back towards -1.
    case Wave::Triangle: return static_cast<float>(p < 0.5 ? 4 * p - 1 : 3 - 4 * p);
    case Wave::Saw: return static_cast<float>(2 * p - 1);
  }
  return 0;
}

// The finite test comes first because clamp would let NaN through. The upper limit is half the
// sample rate, the highest frequency the samples can represent.
float SafeHz(float hz) { return std::isfinite(hz) ? std::clamp(hz, 0.0f, static_cast<float>(kRate / 2)) : 0.0f; }

}  // namespace

size_t SampleCount(float seconds) {
  if (!std::isfinite(seconds) || seconds <= 0) return 0;
  // The cap is applied before the multiplication, so a huge length cannot overflow the rounding.
  return static_cast<size_t>(std::llround(std::min(seconds, kMaxSeconds) * kRate));
}

Samples Silence(float seconds) { return Samples(SampleCount(seconds), 0.0f); }

Samples Tone(float frequencyHz, float seconds, Wave wave, float amplitude) {
  Samples out(SampleCount(seconds));
  double hz = SafeHz(frequencyHz);
  // Phase is computed from the index rather than summed, so no error builds up. At 0 Hz it stays
  // 0, which is silence for a sine but a constant level for the other waves.
  for (size_t i = 0; i < out.size(); ++i) out[i] = amplitude * Wave01(wave, hz * static_cast<double>(i) / kRate);
  return out;
}

Samples Sweep(float fromHz, float toHz, float seconds, Wave wave, float amplitude) {
  Samples out(SampleCount(seconds));
  // A floor of 1 Hz at both ends keeps the ratio below finite and above zero.
  double f0 = std::max(1.0f, SafeHz(fromHz));
  double f1 = std::max(1.0f, SafeHz(toHz));
  double phase = 0;
  double n = static_cast<double>(out.size());
  for (size_t i = 0; i < out.size(); ++i) {
    out[i] = amplitude * Wave01(wave, phase);
    // Equal times give equal frequency ratios: from 400 to 100 Hz, the halfway point is 200 Hz,
    // not 250.
    double hz = f0 * std::pow(f1 / f0, static_cast<double>(i) / n);  // phase is integrated, so no jumps
    phase += hz / kRate;
  }
  return out;
}

Samples Noise(float seconds, uint64_t seed, float amplitude) {
  Samples out(SampleCount(seconds));
  std::mt19937_64 gen(seed);
  // The generator's output is fixed by the C++ standard but this mapping to floats is not, so a
  // seed may give other samples with another standard library.
  std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
  for (float& s : out) s = amplitude * dist(gen);
  return out;
}

Samples NoiseBurst(float seconds, uint64_t seed, float amplitude, float darkness) {
  Samples out = Noise(seconds, seed, amplitude);
  // At 1 the filter would take in no new input and stay at its initial 0, hence the limit of 0.99.
  float a = std::clamp(darkness, 0.0f, 0.99f);
  float last = 0;
  double n = static_cast<double>(out.size());
  for (size_t i = 0; i < out.size(); ++i) {
    // `last` holds the filtered noise before the decay, so the fade does not feed back into the
    // filter.
    last = last * a + out[i] * (1 - a);
    // Falls by 60 dB over the length.
    out[i] = last * static_cast<float>(std::exp(-6.9 * static_cast<double>(i) / n));
  }
  return out;
}

// Attack, decay and release claim samples in that order, each getting only what is left. With 100
// samples, an attack of 60 and a decay of 50, the decay shrinks to 40 and no release remains.
void ApplyEnvelope(Samples& samples, const Envelope& e) {
  size_t n = samples.size();
  size_t attack = std::min(n, SampleCount(e.attack));
  size_t decay = std::min(n - attack, SampleCount(e.decay));
  size_t release = std::min(n - attack - decay, SampleCount(e.release));
  size_t releaseStart = n - release;
  float sustain = std::isfinite(e.sustain) ? std::clamp(e.sustain, 0.0f, 1.0f) : 0.0f;
  for (size_t i = 0; i < n; ++i) {
    float level;
    if (i < attack) {
      // Counting from i + 1 makes the last attack sample exactly full level; decay likewise lands
      // exactly on the sustain level.
      level = static_cast<float>(i + 1) / static_cast<float>(attack);
    } else if (i < attack + decay) {
      float t = static_cast<float>(i - attack + 1) / static_cast<float>(decay);
      level = 1 + (sustain - 1) * t;
    } else {
      level = sustain;
    }
    // The release always lies after the decay, so it scales the sustain level: 4 samples from 0.8
    // give 0.6, 0.4, 0.2 and 0.
    if (i >= releaseStart && release > 0) {
      float t = static_cast<float>(i - releaseStart + 1) / static_cast<float>(release);
      level *= 1 - t;
    }
    samples[i] *= level;
  }
}

Samples Enveloped(Samples samples, const Envelope& envelope) {
  ApplyEnvelope(samples, envelope);
  return samples;
}

void Gain(Samples& samples, float gain) {
  for (float& s : samples) s *= gain;
}

// `source` must not be `target` itself, as the resize would change both. Sums are not clamped and
// may go beyond -1..1.
void MixInto(Samples& target, const Samples& source, float atSeconds, float gain) {
  size_t at = SampleCount(atSeconds);
  if (target.size() < at + source.size()) target.resize(at + source.size(), 0.0f);
  for (size_t i = 0; i < source.size(); ++i) target[at + i] += source[i] * gain;
}

Samples Concat(const std::vector<Samples>& parts) {
  Samples out;
  for (auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// Twelve semitones double the frequency: note 81 gives 880 Hz, note 57 gives 220 Hz.
float NoteFrequency(int midiNote) { return 440.0f * std::pow(2.0f, static_cast<float>(midiNote - 69) / 12.0f); }

Samples Melody(const std::vector<Note>& notes, float bpm, Wave wave, const Envelope& envelope, float amplitude) {
  Samples out;
  // Written as a negated comparison so that NaN is rejected too.
  if (!(bpm > 0) || !std::isfinite(bpm)) return out;
  double beat = 60.0 / bpm;
  double at = 0;
  for (const Note& note : notes) {
    double start = at;
    at += std::max(0.0f, note.beats) * beat;
    // Sample positions come from the running time so rounding never adds up over a long melody.
    size_t from = static_cast<size_t>(std::llround(start * kRate));
    size_t to = static_cast<size_t>(std::llround(at * kRate));
    // Done before rests are skipped, so a rest at the end still counts towards the length.
    if (out.size() < to) out.resize(to, 0.0f);
    if (note.frequencyHz <= 0 || to <= from) continue;
    Samples tone = Tone(note.frequencyHz, static_cast<float>((to - from) / kRate), wave, amplitude);
    // Tone rounds and caps its own length, so this fits the result exactly to the note's slot.
    tone.resize(to - from, 0.0f);
    ApplyEnvelope(tone, envelope);
    for (size_t i = 0; i < tone.size(); ++i) out[from + i] += tone[i];
  }
  return out;
}

Samples MusicLoop(const std::vector<Note>& melody, const std::vector<Note>& bass, float bpm, float amplitude) {
  auto beatsOf = [](const std::vector<Note>& notes) {
    double b = 0;
    for (auto& n : notes) b += std::max(0.0f, n.beats);
    return b;
  };
  double beats = std::ceil(std::max(beatsOf(melody), beatsOf(bass)));
  if (beats <= 0 || !(bpm > 0)) return {};
  auto repeatTo = [&](const std::vector<Note>& notes) {
    std::vector<Note> out;
    double b = 0, one = beatsOf(notes);
    // A list without any length would never advance `b`, hence the test on `one`. The small
    // tolerance stops rounding from adding a sliver of a note at the end.
    while (one > 0 && b + 1e-9 < beats) {
      for (auto& n : notes) {
        if (b + 1e-9 >= beats) break;
        // The last note is cut at the loop's end: a 6-beat bass under an 8-beat melody plays again
        // for 2 beats.
        float len = static_cast<float>(std::min<double>(n.beats, beats - b));
        out.push_back({n.frequencyHz, len});
        b += len;
      }
    }
    return out;
  };
  // The 0.6 and 0.4 shares add up to 1, so the two parts together cannot exceed `amplitude`.
  Samples lead = Melody(repeatTo(melody), bpm, Wave::Triangle, {0.01f, 0.08f, 0.6f, 0.04f}, amplitude * 0.6f);
  Samples low = Melody(repeatTo(bass), bpm, Wave::Sine, {0.01f, 0.1f, 0.8f, 0.04f}, amplitude * 0.4f);
  size_t total = static_cast<size_t>(std::llround(beats * 60.0 / bpm * kRate));
  // Fixes the exact loop length, 4 s for 8 beats at 120 bpm, and supplies silence when the melody
  // is empty.
  lead.resize(total, 0.0f);
  for (size_t i = 0; i < std::min(total, low.size()); ++i) lead[i] += low[i];
  return lead;
}

AudioClipPtr ClickClip(std::string name) {
  return AudioClip::Create(std::move(name), Enveloped(Tone(1800, 0.04f, Wave::Square, 0.4f), {0.001f, 0.02f, 0.2f, 0.015f}));
}

AudioClipPtr PopClip(std::string name) {
  return AudioClip::Create(std::move(name), Enveloped(Sweep(900, 260, 0.12f, Wave::Sine, 0.8f), {0.002f, 0.08f, 0.2f, 0.03f}));
}

AudioClipPtr HitClip(std::string name, uint64_t seed) {
  Samples s = NoiseBurst(0.25f, seed, 0.9f, 0.6f);
  // The sweep is shorter than the noise, so the clip keeps its 0.25 s.
  MixInto(s, Enveloped(Sweep(160, 60, 0.2f), {0.001f, 0.1f, 0.3f, 0.09f}), 0, 0.6f);
  return AudioClip::Create(std::move(name), std::move(s));
}

AudioClipPtr LoopClip(std::string name) {
  auto n = [](int midi, float beats) { return Note{NoteFrequency(midi), beats}; };
  // Both lines last 8 beats, so MusicLoop repeats neither.
  std::vector<Note> melody{n(72, 1), n(76, 1), n(79, 1), n(76, 1), n(74, 1), n(77, 1), n(81, 2)};
  std::vector<Note> bass{n(48, 2), n(53, 2), n(50, 2), n(55, 2)};
  return AudioClip::Create(std::move(name), MusicLoop(melody, bass, 120));
}

}  // namespace engine::Synth
