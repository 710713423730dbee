/*
 * Tracks voices without making any sound: Start records a clip's length and start time, and
 * whether a voice still plays is worked out from the `now` each caller passes in. Pause banks the
 * time played so far and Resume opens a new run. Update drops voices that have run out, but
 * IsAlive already reports them as ended before that. The `now` values must share one clock, in
 * seconds.
 */
#include "engine/audio/SilentAudioBackend.h"

#include <algorithm>

#include <vector>

namespace engine {

// Binary search is valid because Start appends ever larger ids and erasing keeps the order.
std::vector<std::pair<VoiceId, SilentAudioBackend::Voice>>::iterator SilentAudioBackend::Find(VoiceId voice) {
  auto it = std::lower_bound(voices_.begin(), voices_.end(), voice,
                             [](const auto& entry, VoiceId v) { return entry.first < v; });
  return it != voices_.end() && it->first == voice ? it : voices_.end();
}

std::vector<std::pair<VoiceId, SilentAudioBackend::Voice>>::const_iterator SilentAudioBackend::Find(VoiceId voice) const {
  auto it = std::lower_bound(voices_.begin(), voices_.end(), voice,
                             [](const auto& entry, VoiceId v) { return entry.first < v; });
  return it != voices_.end() && it->first == voice ? it : voices_.end();
}

VoiceId SilentAudioBackend::Start(const AudioClipPtr& clip, float volume, bool loop, double now) {
  if (!clip) return 0;
  VoiceId id = next_++;
  voices_.emplace_back(id, Voice{static_cast<double>(clip->sampleCount()) / clip->frequency(), loop, volume, 0, now});
  return id;
}

void SilentAudioBackend::SetVolume(VoiceId voice, float volume) {
  if (auto it = Find(voice); it != voices_.end()) it->second.volume = volume;
}

void SilentAudioBackend::Pause(VoiceId voice, double now) {
  auto it = Find(voice);
  if (it == voices_.end() || it->second.paused || !IsAlive(voice, now)) return;
  // Must come before `paused` is set, since Played then ignores the current run. A 2 s clip
  // started at 10 and paused at 10.5 banks 0.5; resumed at 20, it ends at 21.5.
  it->second.playedBefore = Played(it->second, now);
  it->second.paused = true;
}

void SilentAudioBackend::Resume(VoiceId voice, double now) {
  auto it = Find(voice);
  if (it == voices_.end() || !it->second.paused) return;
  it->second.paused = false;
  it->second.runStart = now;
}

void SilentAudioBackend::Stop(VoiceId voice) {
  if (auto it = Find(voice); it != voices_.end()) voices_.erase(it);
}

bool SilentAudioBackend::IsAlive(VoiceId voice, double now) const {
  auto it = Find(voice);
  if (it == voices_.end()) return false;
  const Voice& v = it->second;
  return v.loop || Played(v, now) < v.length;
}

bool SilentAudioBackend::IsPaused(VoiceId voice) const {
  auto it = Find(voice);
  return it != voices_.end() && it->second.paused;
}

void SilentAudioBackend::Update(double now) {
  // Paused voices stay, their played time being frozen below their length; looping ones stay until
  // Stop or StopAll.
  std::erase_if(voices_, [&](const auto& entry) { return !entry.second.loop && Played(entry.second, now) >= entry.second.length; });
}

float SilentAudioBackend::VolumeOf(VoiceId voice) const {
  auto it = Find(voice);
  return it == voices_.end() ? -1.0f : it->second.volume;
}

}  // namespace engine
