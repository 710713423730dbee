/*
 * Keeps one live manager, which the static Play reaches to start a routine for an effect; that
 * routine holds a place in the sound's count while the effect is heard. Music is a small state
 * machine on the same source, where pausing needs Playing and resuming needs Paused, so music that
 * was stopped cannot be resumed.
 */
#include "shoot/AudioManager.h"

#include "account/ShootGameUser.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"

namespace Zenmoor::Game::Shoot {

engine::Ref<AudioManager> AudioManager::instance_;

void AudioManager::Awake() {
  // A manager already marked for destruction does not count as live, so its successor takes over
  // instead of removing itself.
  if (AudioManager* live = instance_.get(); live && live != this && !live->destroyPending()) {
    duplicate_ = true;
    engine::Destroy(gameObject());
    return;
  }
  instance_ = this;
}

void AudioManager::OnDestroy() {
  // A duplicate, or a manager already replaced, must not clear the reference to the live one.
  if (!duplicate_ && instance_ == this) instance_.reset();
}

engine::AudioSource* AudioManager::AudioSource() {
  if (!source_) source_ = GetComponent<engine::AudioSource>();
  return source_;
}

void AudioManager::PlaySound(Sound& sound, bool autoScaleVolume, float maxVolumeScale) {
  if (GameUser::User().sound > 0) StartRoutine(CRPlaySound(sound, autoScaleVolume, maxVolumeScale));
}

engine::Routine AudioManager::CRPlaySound(Sound& sound, bool autoScaleVolume, float maxVolumeScale) {
  if (sound.simultaneousPlayCount >= maxSimultaneousSounds) co_return;
  sound.simultaneousPlayCount += 1;
  float volume = maxVolumeScale;
  if (autoScaleVolume) volume /= static_cast<float>(sound.simultaneousPlayCount);
  engine::AudioSource* source = AudioSource();
  if (source && sound.clip) source->PlayOneShot(sound.clip, volume);
  co_await engine::WaitForSeconds(0.7f * (sound.clip ? sound.clip->length() : 0.0f));
  sound.simultaneousPlayCount -= 1;
}

void AudioManager::PlayMusic(const Sound& music, bool loop) {
  if (GameUser::User().music <= 0) return;
  engine::AudioSource* source = AudioSource();
  if (!source) return;
  source->clip = music.clip;
  source->loop = loop;
  source->Play();
  musicState = PlayingState::Playing;
}

void AudioManager::PauseMusic() {
  if (musicState != PlayingState::Playing) return;
  if (engine::AudioSource* source = AudioSource()) source->Pause();
  musicState = PlayingState::Paused;
}

void AudioManager::ResumeMusic() {
  if (musicState != PlayingState::Paused) return;
  if (engine::AudioSource* source = AudioSource()) source->UnPause();
  musicState = PlayingState::Playing;
}

void AudioManager::StopMusic() {
  if (engine::AudioSource* source = AudioSource()) source->Stop();
  musicState = PlayingState::Stopped;
}

void AudioManager::Play(Sound AudioManager::*sound) {
  if (AudioManager* m = Instance()) m->PlaySound(m->*sound, true, 1);
}

}  // namespace Zenmoor::Game::Shoot
