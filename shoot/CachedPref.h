// A stored integer read through a kept copy: the store is asked again only after something was
// written to it, so values the game reads every round of fire or every frame cost no query.
#pragma once

#include <cstdint>

#include "engine/store/Prefs.h"

namespace Zenmoor::Game::Shoot {

class CachedPref {
 public:
  constexpr CachedPref(const char* key, int fallback) : key_(key), fallback_(fallback) {}
  int Get() {
    const uint64_t now = engine::Prefs::Generation();
    if (now != generation_) {
      value_ = engine::Prefs::GetInt(key_, fallback_);
      generation_ = now;
    }
    return value_;
  }
  bool Has() { return engine::Prefs::HasKey(key_); }

 private:
  const char* key_;
  int fallback_;
  int value_ = 0;
  uint64_t generation_ = 0;
};

}  // namespace Zenmoor::Game::Shoot
