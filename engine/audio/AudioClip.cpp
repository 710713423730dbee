/*
 * Checks and cleans the samples of a new clip and gives it its own id.
 */
#include "engine/audio/AudioClip.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <stdexcept>

namespace engine {

namespace {
// Atomic, so clips created on different threads still get different ids.
std::atomic<uint64_t> nextClipId{1};
}

AudioClip::AudioClip(std::string name, std::vector<float> samples, int sampleRate, uint64_t id)
    : name_(std::move(name)), samples_(std::move(samples)), sampleRate_(sampleRate), id_(id) {}

std::shared_ptr<AudioClip> AudioClip::Create(std::string name, std::vector<float> samples, int sampleRate) {
  if (sampleRate < 8000 || sampleRate > 192000) {
    throw std::invalid_argument("AudioClip " + name + ": sample rate " + std::to_string(sampleRate) +
                                " is outside 8000..192000");
  }
  // Infinity becomes silence, not full volume; NaN is tested for first because clamping would not
  // remove it.
  for (float& s : samples) s = std::isfinite(s) ? std::clamp(s, -1.0f, 1.0f) : 0.0f;
  return std::make_shared<AudioClip>(std::move(name), std::move(samples), sampleRate, nextClipId++);
}

}  // namespace engine
