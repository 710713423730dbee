// Where sounds go: a voice is one clip playing (once or looped) at a volume. The SDL_mixer backend
// sounds through the device; the silent backend keeps the same timing without a device.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/audio/AudioClip.h"

namespace engine {

using VoiceId = uint64_t;  // 0: no voice

class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  virtual std::string_view name() const = 0;
  // `now` is the engine's unscaled time: sound runs on real time, not on the game's time scale.
  virtual VoiceId Start(const AudioClipPtr& clip, float volume, bool loop, double now) = 0;
  virtual void SetVolume(VoiceId voice, float volume) = 0;
  virtual void Pause(VoiceId voice, double now) = 0;
  virtual void Resume(VoiceId voice, double now) = 0;
  virtual void Stop(VoiceId voice) = 0;
  virtual void StopAll() = 0;
  // Playing or paused, not yet ended or stopped.
  virtual bool IsAlive(VoiceId voice, double now) const = 0;
  virtual bool IsPaused(VoiceId voice) const = 0;
  // Once a frame: lets the backend drop finished voices and unused converted clips.
  virtual void Update(double /*now*/) {}
};

}  // namespace engine
