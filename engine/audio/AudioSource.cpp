/*
 * Turns the calls on a source into voices of the AudioSystem: one main voice for its own clip and
 * a list of one-shot voices, each with its volume scale. Voices can end on their own while their
 * ids are still held here; that does no harm, because the system ignores ids it no longer knows,
 * and 0 as well.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"

namespace engine {

AudioSystem* AudioSource::Audio() const {
  Engine* e = Engine::TryCurrent();
  return e ? &e->GetService<AudioSystem>() : nullptr;
}

// The service is looked up only when there is a voice to change. One-shots keep their own scale,
// so each is recomputed from the new volume.
void AudioSource::setVolume(float v) {
  volume_ = std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f;
  AudioSystem* audio = main_ || !oneShots_.empty() ? Audio() : nullptr;
  if (!audio) return;
  audio->SetVolume(main_, Effective(1));
  for (auto& s : oneShots_) audio->SetVolume(s.voice, Effective(s.scale));
}

void AudioSource::Play() {
  AudioSystem* audio = Audio();
  if (!audio) return;
  audio->Stop(main_);
  // Cleared before the clip is checked, so a source without a clip ends up with no main voice.
  main_ = 0;
  // Resuming the one-shots keeps one rule: after Play nothing of this source is paused.
  if (paused_) {
    for (auto& s : oneShots_) audio->Resume(s.voice);
    paused_ = false;
  }
  if (!clip) return;
  main_ = audio->Play(clip, Effective(1), loop, false, gameObject() ? gameObject()->path() : "");
}

void AudioSource::Pause() {
  AudioSystem* audio = Audio();
  if (!audio) return;
  audio->Pause(main_);
  for (auto& s : oneShots_) audio->Pause(s.voice);
  // Set even when nothing is sounding, so that one-shots started later begin paused too.
  paused_ = true;
}

void AudioSource::UnPause() {
  if (!paused_) return;
  AudioSystem* audio = Audio();
  if (!audio) return;
  audio->Resume(main_);
  for (auto& s : oneShots_) audio->Resume(s.voice);
  paused_ = false;
}

void AudioSource::Stop() {
  Engine* e = Engine::TryCurrent();
  // During teardown the service may be gone already; then there is nothing left to stop.
  AudioSystem* audio = e ? e->FindService<AudioSystem>() : nullptr;
  if (audio) {
    audio->Stop(main_);
    for (auto& s : oneShots_) audio->Stop(s.voice);
  }
  main_ = 0;
  oneShots_.clear();
  paused_ = false;
}

void AudioSource::PlayOneShot(const AudioClipPtr& oneShot, float volumeScale) {
  if (!oneShot) return;
  AudioSystem* audio = Audio();
  if (!audio) return;
  // Drops ended one-shots first, so the list does not grow with every sound played.
  Prune();
  // The scale may exceed 1, as AudioSystem limits only the product: volume 0.5 with scale 1.5
  // plays at 0.75, volume 1 with the same scale at 1.
  float scale = std::isfinite(volumeScale) ? std::max(0.0f, volumeScale) : 0.0f;
  AudioSystem::Voice v = audio->Play(oneShot, Effective(scale), false, true, gameObject() ? gameObject()->path() : "");
  if (!v) return;
  if (paused_) audio->Pause(v);
  oneShots_.push_back({v, scale});
}

bool AudioSource::isPlaying() const {
  if (!main_ || paused_) return false;
  Engine* e = Engine::TryCurrent();
  AudioSystem* audio = e ? e->FindService<AudioSystem>() : nullptr;
  return audio && audio->IsAlive(main_);
}

void AudioSource::Prune() {
  AudioSystem* audio = Audio();
  std::erase_if(oneShots_, [&](const OneShot& s) { return !audio || !audio->IsAlive(s.voice); });
}

// Play starts a new voice, so a source that is disabled and enabled again begins its clip from the
// start.
void AudioSource::OnEnable() {
  if (playOnAwake && clip) Play();
}

void AudioSource::OnDisable() { Stop(); }
void AudioSource::OnDestroy() { Stop(); }

}  // namespace engine
