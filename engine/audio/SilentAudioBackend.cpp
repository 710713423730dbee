#include "engine/audio/SilentAudioBackend.h"

#include <vector>

namespace engine {

VoiceId SilentAudioBackend::Start(const AudioClipPtr& clip, float volume, bool loop, double now) {
  if (!clip) return 0;
  VoiceId id = next_++;
  voices_.emplace(id, Voice{static_cast<double>(clip->sampleCount()) / clip->frequency(), loop, volume, 0, now});
  return id;
}

void SilentAudioBackend::SetVolume(VoiceId voice, float volume) {
  if (auto it = voices_.find(voice); it != voices_.end()) it->second.volume = volume;
}

void SilentAudioBackend::Pause(VoiceId voice, double now) {
  auto it = voices_.find(voice);
  if (it == voices_.end() || it->second.paused || !IsAlive(voice, now)) return;
  it->second.playedBefore = Played(it->second, now);
  it->second.paused = true;
}

void SilentAudioBackend::Resume(VoiceId voice, double now) {
  auto it = voices_.find(voice);
  if (it == voices_.end() || !it->second.paused) return;
  it->second.paused = false;
  it->second.runStart = now;
}

void SilentAudioBackend::Stop(VoiceId voice) { voices_.erase(voice); }

bool SilentAudioBackend::IsAlive(VoiceId voice, double now) const {
  auto it = voices_.find(voice);
  if (it == voices_.end()) return false;
  const Voice& v = it->second;
  return v.loop || Played(v, now) < v.length;
}

bool SilentAudioBackend::IsPaused(VoiceId voice) const {
  auto it = voices_.find(voice);
  return it != voices_.end() && it->second.paused;
}

void SilentAudioBackend::Update(double now) {
  std::vector<VoiceId> ended;
  for (auto& [id, v] : voices_) {
    if (!v.loop && Played(v, now) >= v.length) ended.push_back(id);
  }
  for (VoiceId id : ended) voices_.erase(id);
}

float SilentAudioBackend::VolumeOf(VoiceId voice) const {
  auto it = voices_.find(voice);
  return it == voices_.end() ? -1.0f : it->second.volume;
}

}  // namespace engine
