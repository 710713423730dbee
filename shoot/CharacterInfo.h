// What a character template carries: its place in the carousel, its name (upper case: the stored
// key of its unlock flag), its price and whether it is free.
#pragma once

#include <string>

#include "engine/core/Behaviour.h"

namespace Zenmoor::Game::Shoot {

class CharacterInfo : public engine::Behaviour {
 public:
  int characterSequenceNumber = 0;
  std::string characterName;
  int characterPrice = 0;
  bool isFree = false;

  // Free, or its stored flag is 1.
  bool IsUnlocked() const;
  bool Unlock() const { return IsUnlocked(); }

  void Awake() override;
};

}  // namespace Zenmoor::Game::Shoot
