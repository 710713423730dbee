// The battle scene's sound player: a looping music source and a source for short sounds, with the
// record's two switches as volumes.
#pragma once

#include "engine/audio/AudioClip.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"

namespace engine {
class AudioSource;
}

namespace Zenmoor::Game::Battle {

class AudioController : public engine::Behaviour {
 public:
  static AudioController* instance() { return instance_.get(); }

  engine::Ref<engine::AudioSource> audioSourceSound;
  engine::Ref<engine::AudioSource> AudioSourceMusic;
  engine::AudioClipPtr button, click, pop, smash, sfx, gameOver, success;
  float soundVolume = 1;
  float backgroundMusicVolume = 1;

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  void SetMusic(float volume);
  void SetSound(float volume);
  void PlayAudio();

  void PlayButton();
  void PlayGameOver();
  void PlaySuccess();
  // On the scene's sound player, if there is one.
  static void PlayClick();
  static void PlayPop();
  static void PlaySmash();
  static void PlayLighting();

 private:
  void PlayClip(const engine::AudioClipPtr& clip);
  static engine::Ref<AudioController> instance_;
};

}  // namespace Zenmoor::Game::Battle
