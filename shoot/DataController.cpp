/*
 * Reads and raises two stored upgrade levels and passes them to the shared rules, which give the
 * firing values.
 */
#include "shoot/DataController.h"

#include "engine/store/Prefs.h"
#include "shoot/CachedPref.h"
#include "shoot/ShootRules.h"

namespace Zenmoor::Game::Shoot {

namespace {
CachedPref g_ssLevel(DataController::SS_Level_PPK, 1);
CachedPref g_bpLevel(DataController::BP_Level_PPK, 1);
uint64_t g_ssChecked = 0;  // the store generation at which the gun level was known to be stored
}  // namespace

int DataController::Get_SS_Level() {
  // The key is looked up again only when the store's generation has changed since the last check.
  // On a missing key the generation is noted after the write, so a change made by that write does
  // not cause another lookup.
  if (g_ssChecked != engine::Prefs::Generation()) {
    if (!engine::Prefs::HasKey(SS_Level_PPK)) {
      engine::Prefs::SetInt(SS_Level_PPK, 1);
      g_ssChecked = engine::Prefs::Generation();
      return 1;
    }
    g_ssChecked = engine::Prefs::Generation();
  }
  return g_ssLevel.Get();
}

int DataController::Get_BP_Level() { return g_bpLevel.Get(); }

void DataController::Increase_SS_Level(int increaseAmount) {
  engine::Prefs::SetInt(SS_Level_PPK, Get_SS_Level() + increaseAmount);
}

void DataController::Increase_BP_Level(int increaseAmount) {
  engine::Prefs::SetInt(BP_Level_PPK, Get_BP_Level() + increaseAmount);
}

float DataController::GetShootingWaitTime() { return Rules::ShootingWaitTime(Get_SS_Level()); }
float DataController::GetBulletSpeed() { return Rules::BulletSpeed(Get_BP_Level()); }

}  // namespace Zenmoor::Game::Shoot
