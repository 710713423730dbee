// The shooter's object templates, registered by resource path: the ball, the bullet, the two
// effects, the coin, the four falling items, the three boost projectiles and the characters.
#pragma once

#include <string>
#include <vector>

namespace content::shoot {

inline constexpr const char* kBallTemplate = "Prefab/_Shoot/ball";
inline constexpr const char* kBulletTemplate = "Prefab/_Shoot/bullet";
inline constexpr const char* kBulletExplodeTemplate = "Prefab/_Shoot/bulletExplode";
inline constexpr const char* kBallExplodeTemplate = "Prefab/_Shoot/ballExplode";
inline constexpr const char* kCoinTemplate = "Prefab/_Shoot/coin";
inline constexpr const char* kHiddenGunsItemTemplate = "Prefab/_Shoot/hiddenGunsItem";
inline constexpr const char* kMissileItemTemplate = "Prefab/_Shoot/missileItem";
inline constexpr const char* kBombItemTemplate = "Prefab/_Shoot/bombItem";
inline constexpr const char* kLaserItemTemplate = "Prefab/_Shoot/laserItem";
inline constexpr const char* kMissileTemplate = "Prefab/_Shoot/missile";
inline constexpr const char* kBombTemplate = "Prefab/_Shoot/bomb";
inline constexpr const char* kLaserTemplate = "Prefab/_Shoot/laser";
// "Prefab/_Shoot/character/<NAME>" for each character, in carousel order.
std::vector<std::string> CharacterTemplatePaths();

void RegisterShootTemplates();

}  // namespace content::shoot
