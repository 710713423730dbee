#include "shoot/ItemsManager.h"

#include "engine/core/GameObject.h"
#include "engine/store/Prefs.h"

namespace Zenmoor::Game::Shoot {

engine::Ref<ItemsManager> ItemsManager::instance_;

void ItemsManager::Awake() {
  if (ItemsManager* live = instance_.get(); live && live != this && !live->destroyPending()) {
    duplicate_ = true;
    engine::Destroy(gameObject());
    return;
  }
  instance_ = this;
  engine::DontDestroyOnLoad(gameObject());
}

void ItemsManager::Start() {
  if (duplicate_) return;
  const struct {
    const char* key;
    int initial;
  } counts[] = {{PPK_MISSILE, initialMissiles}, {PPK_BOMB, initialBombs}, {PPK_LASER, initialLasers}};
  bool stored = false;
  for (const auto& c : counts) {
    if (engine::Prefs::HasKey(c.key)) continue;
    engine::Prefs::SetInt(c.key, c.initial);
    stored = true;
  }
  if (stored) engine::Prefs::Save();
}

void ItemsManager::OnDestroy() {
  if (!duplicate_ && instance_ == this) instance_.reset();
}

int ItemsManager::Missiles() { return engine::Prefs::GetInt(PPK_MISSILE); }
int ItemsManager::Bombs() { return engine::Prefs::GetInt(PPK_BOMB); }
int ItemsManager::Lasers() { return engine::Prefs::GetInt(PPK_LASER); }
void ItemsManager::AddMissile(int amount) { engine::Prefs::SetInt(PPK_MISSILE, Missiles() + amount); }
void ItemsManager::AddBomb(int amount) { engine::Prefs::SetInt(PPK_BOMB, Bombs() + amount); }
void ItemsManager::AddLaser(int amount) { engine::Prefs::SetInt(PPK_LASER, Lasers() + amount); }

}  // namespace Zenmoor::Game::Shoot
