// The backend without a device (headless runs, tests, or no sound card): voices end when their
// clip's length of real time has passed, pauses excluded, exactly as they would on a device.
#pragma once

#include <utility>
#include <vector>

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
  // Live voices by increasing id (ids only grow): no node is made per voice.
  std::vector<std::pair<VoiceId, Voice>> voices_;
  std::vector<std::pair<VoiceId, Voice>>::iterator Find(VoiceId voice);
  std::vector<std::pair<VoiceId, Voice>>::const_iterator Find(VoiceId voice) const;
  VoiceId next_ = 1;
};

}  // namespace engine
