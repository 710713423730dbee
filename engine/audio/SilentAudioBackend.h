// The backend without a device (headless runs, tests, or no sound card): voices end when their
// clip's length of real time has passed, pauses excluded, exactly as they would on a device.
#pragma once

#include <unordered_map>

#include "engine/audio/AudioBackend.h"

namespace engine {

class SilentAudioBackend final : public AudioBackend {
 public:
  std::string_view name() const override { return "silent"; }
  VoiceId Start(const AudioClipPtr& clip, float volume, bool loop, double now) override;
  void SetVolume(VoiceId voice, float volume) override;
  void Pause(VoiceId voice, double now) override;
  void Resume(VoiceId voice, double now) override;
  void Stop(VoiceId voice) override;
  void StopAll() override { voices_.clear(); }
  bool IsAlive(VoiceId voice, double now) const override;
  bool IsPaused(VoiceId voice) const override;
  void Update(double now) override;

  size_t voiceCount() const { return voices_.size(); }
  // The volume a live voice plays at (-1 for no such voice).
  float VolumeOf(VoiceId voice) const;

 private:
  struct Voice {
    double length;
    bool loop;
    float volume;
    double playedBefore = 0;  // seconds played before the current run
    double runStart;          // when the current run began (meaningless while paused)
    bool paused = false;
  };
  double Played(const Voice& v, double now) const { return v.playedBefore + (v.paused ? 0 : now - v.runStart); }
  std::unordered_map<VoiceId, Voice> voices_;
  VoiceId next_ = 1;
};

}  // namespace engine
