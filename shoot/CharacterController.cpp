/*
 * Keeps one store object alive across scene loads and holds the chosen index in the stored
 * settings.
 */
#include "shoot/CharacterController.h"

#include "engine/core/GameObject.h"
#include "engine/store/Prefs.h"

namespace Zenmoor::Game::Shoot {

engine::Ref<CharacterController> CharacterController::instance_;

void CharacterController::Awake() {
  // The store already alive wins and the newcomer destroys itself. A holder that is pending
  // destruction gives way, so the new store takes over instead of both being lost.
  if (CharacterController* live = instance_.get(); live && live != this && !live->destroyPending()) {
    duplicate_ = true;
    engine::Destroy(gameObject());
    return;
  }
  instance_ = this;
  engine::DontDestroyOnLoad(gameObject());
}

void CharacterController::OnDestroy() {
  if (!duplicate_ && instance_ == this) instance_.reset();
}

int CharacterController::SelectedIndex() { return engine::Prefs::GetInt(Selected_Character_Key, 0); }

void CharacterController::SetSelectedIndex(int index) {
  engine::Prefs::SetInt(Selected_Character_Key, index);
  engine::Prefs::Save();
}

void CharacterController::OnExchange() {
  if (engine::GameObject* panel = exchange.get()) panel->SetActive(true);
}

}  // namespace Zenmoor::Game::Shoot
