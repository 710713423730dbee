/*
 * Keeps the boost counts in the stored settings, with no copy in the component. The manager's part
 * is to seed missing counts in Start; the getters and adders are static and need no instance. Each
 * adder reads the count through its getter, then writes and saves the sum.
 */
#include "shoot/ItemsManager.h"

#include "engine/core/GameObject.h"
#include "engine/store/Prefs.h"
#include "shoot/CachedPref.h"

namespace Zenmoor::Game::Shoot {

engine::Ref<ItemsManager> ItemsManager::instance_;

void ItemsManager::Awake() {
  if (ItemsManager* live = instance_.get(); live && live != this && !live->destroyPending()) {
    // Start and OnDestroy test this mark, so a duplicate neither seeds the counts nor clears the
    // registration.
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
    // The test is for the key, not the value: a player who has spent every missile keeps 0 and
    // gets no new starting stock.
    if (engine::Prefs::HasKey(c.key)) continue;
    engine::Prefs::SetInt(c.key, c.initial);
    stored = true;
  }
  if (stored) engine::Prefs::Save();
}

void ItemsManager::OnDestroy() {
  if (!duplicate_ && instance_ == this) instance_.reset();
}

namespace {
CachedPref g_missiles(ItemsManager::PPK_MISSILE, 0);
CachedPref g_bombs(ItemsManager::PPK_BOMB, 0);
CachedPref g_lasers(ItemsManager::PPK_LASER, 0);
}  // namespace

int ItemsManager::Missiles() { return g_missiles.Get(); }
int ItemsManager::Bombs() { return g_bombs.Get(); }
int ItemsManager::Lasers() { return g_lasers.Get(); }
// A boost caught or launched is saved at once, as a coin is: left pending until the next save, a
// pickup was lost when the game was killed before it.
void ItemsManager::AddMissile(int amount) {
  // With 3 stored, an amount of -1 writes 2. No floor is applied here, so whoever spends must
  // check the count first.
  engine::Prefs::SetInt(PPK_MISSILE, Missiles() + amount);
  engine::Prefs::Save();
}
void ItemsManager::AddBomb(int amount) {
  engine::Prefs::SetInt(PPK_BOMB, Bombs() + amount);
  engine::Prefs::Save();
}
void ItemsManager::AddLaser(int amount) {
  engine::Prefs::SetInt(PPK_LASER, Lasers() + amount);
  engine::Prefs::Save();
}

}  // namespace Zenmoor::Game::Shoot
