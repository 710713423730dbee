// The two upgrade levels of the shooter, kept in the stored settings, and the firing values they
// give: SS, the gun level (a shorter interval between rounds), and BP, the bullet level (faster
// bullets). The levels are the device's own; the server's copy in the user record is not touched.
#pragma once

namespace Zenmoor::Game::Shoot {

class DataController {
 public:
  static constexpr const char* SS_Level_PPK = "Parvelwick_SS_LEVEL_KEY";
  static constexpr const char* BP_Level_PPK = "Parvelwick_BP_LEVEL_KEY";
  static constexpr float Max_SS_Level = 50;
  static constexpr float Max_BP_Level = 50;
  static constexpr float originalShootingWaitTime = 0.12f;
  static constexpr float minShootingWaitTime = 0.03f;
  static constexpr float originalBulletSpeed = 40;
  static constexpr float maxBulletSpeed = 80;

  // The stored gun level; a device without one stores 1 and reads 1.
  static int Get_SS_Level();
  // The stored bullet level, 1 when none is stored (nothing is stored by reading).
  static int Get_BP_Level();
  static void Increase_SS_Level(int increaseAmount);
  static void Increase_BP_Level(int increaseAmount);

  static float GetShootingWaitTime();
  static float GetBulletSpeed();
};

}  // namespace Zenmoor::Game::Shoot
