// The shooter's sound player: every effect through the scene's one audio source, each effect at
// most `maxSimultaneousSounds` copies at once, each overlapping copy softer (1/n), and only while
// the player's sound switch is on. Music plays through the same source, gated by the music switch.
#pragma once

#include "engine/audio/AudioClip.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "shoot/ShootEvent.h"

namespace engine {
class AudioSource;
}

namespace Zenmoor::Game::Shoot {

class AudioManager : public engine::Behaviour {
 public:
  struct Sound {
    engine::AudioClipPtr clip;
    int simultaneousPlayCount = 0;
  };
  enum class PlayingState : int { Playing = 0, Paused = 1, Stopped = 2 };

  int maxSimultaneousSounds = 7;
  Sound button, item, bulletExplore, ballExplore, gameOver, tick, rewarded, unlock;
  PlayingState musicState = PlayingState::Stopped;

  static AudioManager* Instance() { return instance_.get(); }
  static inline ShootEvent<bool> MuteStatusChanged;
  static inline ShootEvent<bool> MusicStatusChanged;

  // The source on this object, looked up the first time.
  engine::AudioSource* AudioSource();

  void PlaySound(Sound& sound, bool autoScaleVolume = true, float maxVolumeScale = 1);
  engine::Routine CRPlaySound(Sound& sound, bool autoScaleVolume, float maxVolumeScale);

  void PlayMusic(const Sound& music, bool loop);
  void PauseMusic();
  void ResumeMusic();
  void StopMusic();

  // Plays `sound` through the live manager, when there is one.
  static void Play(Sound AudioManager::*sound);

  void Awake() override;
  void OnDestroy() override;

 private:
  static engine::Ref<AudioManager> instance_;
  engine::AudioSource* source_ = nullptr;
  bool duplicate_ = false;
};

}  // namespace Zenmoor::Game::Shoot
