/*
 * Drives shooter games one fixed step at a time, with settings kept in a temporary folder. The
 * constructor brings up log, engine, settings and content in that order, and the destructor takes
 * the engine down before the settings and the folder. NewGame must load the scene before Frame has
 * a game to advance, and gameTime counts from the end of NewGame.
 */
#include "bench/shoot/ShootWorld.h"

#include <algorithm>
#include <cmath>

#include "content/Content.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/store/Prefs.h"
#include "shoot/BallController.h"
#include "shoot/DataController.h"
#include "shoot/GameController.h"
#include "shoot/PlayerController.h"

namespace shoot_bench {

using namespace Zenmoor::Game::Shoot;

ShootWorld::ShootWorld(const std::string& name) {
  folder_ = std::filesystem::temp_directory_path() / ("zm_shoot_bench_" + name);
  // Clears what an earlier run of this name left behind, stored levels included. Two live worlds
  // therefore need different names.
  std::filesystem::remove_all(folder_);
  std::filesystem::create_directories(folder_);
  engine::LogSetup::Init(true);
  engine_ = std::make_unique<engine::Engine>(engine::EngineOptions{true, folder_.string()});
  engine::Prefs::Open((folder_ / "prefs.db").string());
  content::RegisterAll();
}

ShootWorld::~ShootWorld() {
  // The engine goes while the settings are still open; the folder goes last because prefs.db lies
  // in it.
  engine_->Shutdown();
  engine_.reset();
  engine::Prefs::Close();
  std::filesystem::remove_all(folder_);
}

void ShootWorld::SetLevels(int gun, int bullet) {
  engine::Prefs::SetInt(DataController::SS_Level_PPK, gun);
  engine::Prefs::SetInt(DataController::BP_Level_PPK, bullet);
}

void ShootWorld::NewGame(uint64_t seed) {
  // Seeded before the load, so random draws made while the scene starts repeat too.
  engine::Random::InitSeed(seed);
  engine::SceneManager::LoadScene("ShootingMain");
  // Gives up after 120 steps, so check playing() afterwards.
  for (int i = 0; i < 120 && !playing(); ++i) engine_->Step(engine::Time::kFixedStep);
  startedAt_ = engine_->time().time;
}

bool ShootWorld::playing() const {
  const GameController* game = GameController::Instance();
  return game && game->gameState() == GameState::Playing;
}

double ShootWorld::gameTime() const { return engine_->time().time - startedAt_; }

void ShootWorld::Frame(bool bot) {
  if (bot) {
    GameController* game = GameController::Instance();
    PlayerController* player = PlayerController::Instance();
    if (game && player) {
      // As low as the player goes, under the lowest visible ball still above its guns: the one that
      // would end the game first.
      engine::Vector3 p = player->transform()->position();
      p.y = std::max(player->limitBottom, p.y - botSpeed * engine::Time::kFixedStep);
      const BallController* lowest = nullptr;
      for (const auto& b : game->listBallControl) {
        if (!b || !b->gameObject()->activeSelf() || !b->IsVisible()) continue;
        // With p.y at -5, a ball at -4.5 is skipped and one at -4 still counts.
        if (b->transform()->position().y < p.y + 1) continue;
        if (!lowest || b->transform()->position().y < lowest->transform()->position().y) lowest = b.get();
      }
      player->transform()->setPosition(p);
      if (lowest) {
        const float target = std::clamp(lowest->transform()->position().x, player->limitLeft, player->limitRight);
        const float step = botSpeed * engine::Time::kFixedStep;
        // Limits the move to one step either way without overshooting: with a step of 0.5, a
        // target 3 away moves the player 0.5, one 0.2 away moves it 0.2.
        p.x += std::clamp(target - p.x, -step, step);
        player->transform()->setPosition(p);
      }
    }
  }
  engine_->Step(engine::Time::kFixedStep);
}

}  // namespace shoot_bench
