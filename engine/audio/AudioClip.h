// AudioClip: a sound made by code, kept as mono float samples in -1..1 at a fixed rate. Clips are
// shared (std::shared_ptr): sources and the sound backend hold them while they play.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class AudioClip {
 public:
  static constexpr int kSampleRate = 44100;

  // Samples are clamped to -1..1; a non-finite sample becomes 0.
  static std::shared_ptr<AudioClip> Create(std::string name, std::vector<float> samples,
                                           int sampleRate = kSampleRate);

  const std::string& name() const { return name_; }
  int frequency() const { return sampleRate_; }
  int channels() const { return 1; }
  size_t sampleCount() const { return samples_.size(); }
  const std::vector<float>& samples() const { return samples_; }
  // Length in seconds.
  float length() const { return static_cast<float>(static_cast<double>(samples_.size()) / sampleRate_); }
  // Unique for the life of the program: backends key their converted copies by it.
  uint64_t id() const { return id_; }

  AudioClip(std::string name, std::vector<float> samples, int sampleRate, uint64_t id);

 private:
  std::string name_;
  std::vector<float> samples_;
  int sampleRate_;
  uint64_t id_;
};

using AudioClipPtr = std::shared_ptr<AudioClip>;

}  // namespace engine
