// PauseController: the pause panel with its two switches (music and sound effects), continue,
// replay and home.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"

namespace engine {
class GameObject;
}

namespace Zenmoor::Game::Battle {

class PauseController : public engine::Behaviour {
 public:
  engine::Ref<engine::GameObject> soundClose, musicClose;  // the "off" marks of the switches

  void Start() override;

  void Show();
  void Hide();
  void display();
  void onClickShow();
  void onClickClose();
  void onClickContinuePlay();
  void OnContinue();
  void OnReplay();
  void OnHome();
  void OnClickMusic();
  void OnClickSound();
};

}  // namespace Zenmoor::Game::Battle
