// AudioSystem: the engine's sound service. It owns the backend (SDL_mixer, or the silent backend
// when the engine is headless or no device opens), hands out voices to audio sources and records
// every play (clip, volume, time, source) for tests and for the driver's "audio.log".
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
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

// The last plays, oldest first, in a ring of fixed size: a new play reuses the slot (and the text
// capacity) of the oldest once the ring is full, so recording allocates nothing in a warm game.
class AudioPlayLog {
 public:
  explicit AudioPlayLog(size_t capacity) : capacity_(capacity) {}
  class const_iterator {
   public:
    const_iterator(const AudioPlayLog* log, size_t i) : log_(log), i_(i) {}
    const AudioPlay& operator*() const { return log_->at(i_); }
    const AudioPlay* operator->() const { return &log_->at(i_); }
    const_iterator& operator++() {
      ++i_;
      return *this;
    }
    bool operator==(const const_iterator& o) const { return i_ == o.i_; }
    bool operator!=(const const_iterator& o) const { return i_ != o.i_; }

   private:
    const AudioPlayLog* log_;
    size_t i_;
  };
  const_iterator begin() const { return {this, 0}; }
  const_iterator end() const { return {this, count_}; }
  size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  const AudioPlay& at(size_t i) const { return slots_[(head_ + i) % slots_.size()]; }
  const AudioPlay& back() const { return at(count_ - 1); }
  const AudioPlay& front() const { return at(0); }
  // The slot for a new play (the oldest one's when full), to be filled in by the caller.
  AudioPlay& Append();
  void clear() {
    head_ = 0;
    count_ = 0;
  }

 private:
  size_t capacity_;
  std::vector<AudioPlay> slots_;
  size_t head_ = 0;
  size_t count_ = 0;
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
  const AudioPlayLog& plays() const { return log_; }
  uint64_t lastSeq() const { return seq_; }
  void ClearLog() { log_.clear(); }

  // Adds "audio.log" to the driver (done once, on the first audio system).
  static void RegisterDriverCommands();

 private:
  double Now() const;
  void Update();
  std::unique_ptr<AudioBackend> backend_;
  // Live voices by increasing id (ids only grow, so appending keeps the order).
  std::vector<std::pair<Voice, VoiceId>> voices_;
  std::vector<std::pair<Voice, VoiceId>>::iterator FindVoice(Voice voice);
  std::vector<std::pair<Voice, VoiceId>>::const_iterator FindVoice(Voice voice) const;
  Voice next_ = 1;
  AudioPlayLog log_{kLogCapacity};
  uint64_t seq_ = 0;
  Engine::HookId hook_ = 0;
};

}  // namespace engine
