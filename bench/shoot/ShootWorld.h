// A headless shooter for the benchmarks and the balance bot: an engine with the game's content, a
// settings file of its own, the scene "ShootingMain" loaded and a bot that keeps the player under
// the lowest visible ball.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/Engine.h"

namespace shoot_bench {

class ShootWorld {
 public:
  explicit ShootWorld(const std::string& name);
  ~ShootWorld();

  // Stored upgrade levels (gun, bullet) for the next games.
  void SetLevels(int gun, int bullet);
  // Loads "ShootingMain" again with a seed; runs frames until play has started.
  void NewGame(uint64_t seed);
  // One frame of the fixed step, the bot steering first when asked.
  void Frame(bool bot);
  bool playing() const;
  double gameTime() const;
  engine::Engine& engine() { return *engine_; }

  // Steering speed of the bot's finger, world units a second.
  float botSpeed = 30;

 private:
  std::filesystem::path folder_;
  std::unique_ptr<engine::Engine> engine_;
  double startedAt_ = 0;
};

}  // namespace shoot_bench
