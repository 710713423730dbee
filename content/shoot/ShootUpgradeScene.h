// The scene "ShootingUpgrade": the upgrade shop with its two cards (the gun's and the bullets'
// level, price and buy button), the purse, the way back to the game and the exchange panel.
#pragma once

namespace content::shoot {

// The shop's base prices: the price of level 1, doubling with every level.
inline constexpr int kGunBasePrice = 1;
inline constexpr int kBulletBasePrice = 1;

void BuildShootingUpgrade();

}  // namespace content::shoot
