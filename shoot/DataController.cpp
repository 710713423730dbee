#include "shoot/DataController.h"

#include "engine/store/Prefs.h"
#include "shoot/ShootRules.h"

namespace Zenmoor::Game::Shoot {

int DataController::Get_SS_Level() {
  if (!engine::Prefs::HasKey(SS_Level_PPK)) {
    engine::Prefs::SetInt(SS_Level_PPK, 1);
    return 1;
  }
  return engine::Prefs::GetInt(SS_Level_PPK, 1);
}

int DataController::Get_BP_Level() { return engine::Prefs::GetInt(BP_Level_PPK, 1); }

void DataController::Increase_SS_Level(int increaseAmount) {
  engine::Prefs::SetInt(SS_Level_PPK, Get_SS_Level() + increaseAmount);
}

void DataController::Increase_BP_Level(int increaseAmount) {
  engine::Prefs::SetInt(BP_Level_PPK, Get_BP_Level() + increaseAmount);
}

float DataController::GetShootingWaitTime() { return Rules::ShootingWaitTime(Get_SS_Level()); }
float DataController::GetBulletSpeed() { return Rules::BulletSpeed(Get_BP_Level()); }

}  // namespace Zenmoor::Game::Shoot
