// AudioSystem: the engine's sound service. It owns the backend (SDL_mixer, or the silent backend
// when the engine is headless or no device opens), hands out voices to audio sources and records
// every play (clip, volume, time, source) for tests and for the driver's "audio.log".
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/audio/AudioBackend.h"
#include "engine/core/Engine.h"

namespace engine {

struct AudioPlay {
  uint64_t seq = 0;
  std::string clip;
  float volume = 0;      // the volume the voice started at (source volume times any one-shot scale)
  double time = 0;       // engine unscaled time of the start
  double gameTime = 0;   // game time of the start
  uint64_t frame = 0;
  bool loop = false;
  bool oneShot = false;
  std::string source;    // path of the object whose source played it ("" for none)
};

class AudioSystem final : public Service {
 public:
  static constexpr size_t kLogCapacity = 4096;
  using Voice = uint64_t;  // 0: none

  AudioSystem();
  ~AudioSystem() override;

  // Silent when headless; otherwise SDL_mixer, or silent with a warning when no device opens.
  static std::unique_ptr<AudioBackend> OpenBackend(bool headless);
  // Replaces the backend; voices of the old one are stopped and forgotten.
  void UseBackend(std::unique_ptr<AudioBackend> backend);
  AudioBackend& backend() { return *backend_; }

  Voice Play(const AudioClipPtr& clip, float volume, bool loop, bool oneShot, std::string_view source);
  void SetVolume(Voice voice, float volume);
  void Pause(Voice voice);
  void Resume(Voice voice);
  void Stop(Voice voice);
  bool IsAlive(Voice voice) const;   // playing or paused
  bool IsPaused(Voice voice) const;

  // Plays with a sequence number greater than `since`, oldest first (the last kLogCapacity are kept).
  std::vector<AudioPlay> PlaysSince(uint64_t since) const;
  const std::deque<AudioPlay>& plays() const { return log_; }
  uint64_t lastSeq() const { return seq_; }
  void ClearLog() { log_.clear(); }

  // Adds "audio.log" to the driver (done once, on the first audio system).
  static void RegisterDriverCommands();

 private:
  double Now() const;
  void Update();
  std::unique_ptr<AudioBackend> backend_;
  std::unordered_map<Voice, VoiceId> voices_;
  Voice next_ = 1;
  std::deque<AudioPlay> log_;
  uint64_t seq_ = 0;
  Engine::HookId hook_ = 0;
};

}  // namespace engine
