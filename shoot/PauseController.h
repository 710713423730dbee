// The shooter's pause panel: the music and sound switches with their "off" marks. Showing and hiding
// it leaves the time scale alone: the main screen's OnPause and OnPauseClose freeze and resume the game.
#pragma once

#include "engine/audio/AudioClip.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"

namespace engine {
class GameObject;
}

namespace Zenmoor::Game::Shoot {

class PauseController : public engine::Behaviour {
 public:
  engine::Ref<engine::GameObject> soundClose, musicClose;  // shown while the switch is off
  engine::AudioClipPtr music;                             // the tune the music switch starts again

  void Start() override;

  void Show();
  void Hide();
  // The off marks as the record has the switches, and the log line of the two values.
  void display();
  void onClickShow();
  void onClickClose();
  void onClickContinuePlay();
  void onClickExit() {}
  void onClickMusic();
  void onClickSound();
};

}  // namespace Zenmoor::Game::Shoot
