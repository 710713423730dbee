#include "battle/AudioController.h"

#include <algorithm>
#include <cmath>

#include "account/BattleGameUser.h"
#include "engine/audio/AudioSource.h"

namespace Zenmoor::Game::Battle {

engine::Ref<AudioController> AudioController::instance_;

namespace {
// A volume from outside (the record, a control): clamped to 0..1, and a value that is no number is
// taken as silence rather than passed on.
float Clamp01(float volume) { return std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 0.0f; }
}  // namespace

void AudioController::Awake() { instance_ = this; }

void AudioController::Start() { PlayAudio(); }

void AudioController::OnDestroy() {
  if (instance_ == this) instance_.reset();
}

void AudioController::PlayAudio() {
  const GameUser& user = GameUser::User();
  SetMusic(static_cast<float>(user.music));
  SetSound(static_cast<float>(user.sound));
}

void AudioController::SetMusic(float volume) {
  engine::AudioSource* music = AudioSourceMusic.get();
  if (!music) return;
  backgroundMusicVolume = Clamp01(volume);
  if (backgroundMusicVolume == 0) {
    music->Pause();
    return;
  }
  music->setVolume(backgroundMusicVolume);
  // Resumes where the music was paused; music switched off since the scene opened was never
  // started, so it starts now.
  music->UnPause();
  if (!music->isPlaying()) music->Play();
}

void AudioController::SetSound(float volume) {
  soundVolume = Clamp01(volume);
  if (soundVolume == 0) {
    if (engine::AudioSource* sound = audioSourceSound.get()) sound->Pause();
  }
}

void AudioController::PlayClip(const engine::AudioClipPtr& clip) {
  engine::AudioSource* sound = audioSourceSound.get();
  if (soundVolume == 0 || !sound || !clip) return;
  // A source paused when the sound was switched off plays again once it is back on.
  if (sound->isPaused()) sound->Stop();
  sound->setVolume(soundVolume);
  sound->PlayOneShot(clip);
}

void AudioController::PlayButton() { PlayClip(button); }
void AudioController::PlayGameOver() { PlayClip(gameOver); }
void AudioController::PlaySuccess() { PlayClip(success); }

void AudioController::PlayClick() {
  if (AudioController* a = instance()) a->PlayClip(a->click);
}
void AudioController::PlayPop() {
  if (AudioController* a = instance()) a->PlayClip(a->pop);
}
void AudioController::PlaySmash() {
  if (AudioController* a = instance()) a->PlayClip(a->smash);
}
void AudioController::PlayLighting() {
  if (AudioController* a = instance()) a->PlayClip(a->sfx);
}

}  // namespace Zenmoor::Game::Battle
