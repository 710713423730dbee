// The boost inventory: how many missiles, bombs and lasers the player owns. The counts live only
// in the stored settings; a new player starts with one of each. One manager is kept across scenes.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"

namespace Zenmoor::Game::Shoot {

class ItemsManager : public engine::Behaviour {
 public:
  static constexpr const char* PPK_MISSILE = "MISSILE";
  static constexpr const char* PPK_BOMB = "BOMB";
  static constexpr const char* PPK_LASER = "LASER";
  int initialMissiles = 1;
  int initialBombs = 1;
  int initialLasers = 1;

  static ItemsManager* Instance() { return instance_.get(); }

  static int Missiles();
  static int Bombs();
  static int Lasers();
  // The stored count plus `amount` (negative to spend).
  static void AddMissile(int amount);
  static void AddBomb(int amount);
  static void AddLaser(int amount);

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  static engine::Ref<ItemsManager> instance_;
  bool duplicate_ = false;
};

}  // namespace Zenmoor::Game::Shoot
