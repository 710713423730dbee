#include "shoot/ShootDriver.h"

#include <string>
#include <vector>

#include "account/ShootGameUser.h"
#include "engine/core/GameObject.h"
#include "engine/driver/Driver.h"
#include "engine/render/TextMesh.h"
#include "shoot/BallController.h"
#include "shoot/BoostUpController.h"
#include "shoot/BulletController.h"
#include "shoot/DataController.h"
#include "shoot/GameController.h"
#include "shoot/ItemController.h"
#include "shoot/ItemsManager.h"
#include "shoot/PlayerController.h"

namespace Zenmoor::Game::Shoot {

namespace {

using engine::Driver::Reply;
using engine::Driver::Request;

std::vector<double> Position(const engine::Component& c) {
  const engine::Vector3 p = c.transform()->position();
  return {p.x, p.y};
}

template <class T>
int ActiveCount(const std::vector<engine::Ref<T>>& pool) {
  int n = 0;
  for (const auto& m : pool) n += m && m->gameObject()->activeSelf() ? 1 : 0;
  return n;
}

GameController* Controller(Reply& reply) {
  GameController* game = GameController::Instance();
  if (!game) reply.Fail("no shooter in this scene (load \"ShootingMain\" first)");
  return game;
}

void State(const Request&, Reply& reply) {
  GameController* game = Controller(reply);
  if (!game) return;
  const GameUser& user = GameUser::User();
  reply.Set("state", ToString(game->gameState()));
  reply.Set("isRestart", GameController::isRestart);
  reply.Set("score", user.score);
  reply.Set("best_score", user.best_score);
  reply.Set("coin", user.coin);
  reply.Set("play", user.play);
  reply.Set("speed", game->currentBallFallingSpeed);
  reply.Set("spawning", game->spawning());
  reply.Set("speeding", game->speeding());
  reply.Set("spawnLine", std::vector<double>{game->leftPoint, game->rightPoint, game->yPos});
  reply.Set("ss_level", DataController::Get_SS_Level());
  reply.Set("bp_level", DataController::Get_BP_Level());
  if (PlayerController* player = PlayerController::Instance()) {
    Reply p;
    p.Set("state", ToString(player->playerState()));
    p.Set("position", Position(*player));
    p.Set("limits", std::vector<double>{player->limitLeft, player->limitRight, player->limitBottom, player->limitTop});
    p.Set("gunCount", player->gunCount);
    reply.Set("player", p);
  }
  std::vector<Reply> balls;
  for (const auto& b : game->listBallControl) {
    if (!b || !b->gameObject()->activeSelf()) continue;
    Reply r;
    r.Set("position", Position(*b));
    r.Set("scale", b->transform()->localScale().x);
    r.Set("number", b->number);
    r.Set("count", b->shownCount());
    r.Set("visible", b->IsVisible());
    r.Set("speed", b->fallingSpeed);
    balls.push_back(std::move(r));
  }
  reply.Set("balls", balls);
  std::vector<Reply> items;
  for (auto* pool : {&game->listCoin, &game->listHiddenGunsItem, &game->listMissileItem, &game->listBombItem,
                     &game->listLaserItem}) {
    for (const auto& it : *pool) {
      if (!it || !it->gameObject()->activeSelf()) continue;
      Reply r;
      r.Set("type", ToString(it->itemType));
      r.Set("position", Position(*it));
      r.Set("collected", it->stopFalling);
      items.push_back(std::move(r));
    }
  }
  reply.Set("items", items);
  std::vector<Reply> projectiles;
  for (const auto* p : {&game->missileControl, &game->bombControl, &game->laserControl}) {
    if (!*p || !(*p)->gameObject()->activeSelf()) continue;
    Reply r;
    r.Set("type", ToString((*p)->boostUpType));
    r.Set("position", Position(**p));
    projectiles.push_back(std::move(r));
  }
  reply.Set("projectiles", projectiles);
  reply.Set("bullets", ActiveCount(game->listBulletControl));
  Reply inventory;
  inventory.Set("MISSILE", ItemsManager::Missiles());
  inventory.Set("BOMB", ItemsManager::Bombs());
  inventory.Set("LASER", ItemsManager::Lasers());
  reply.Set("inventory", inventory);
  Reply pools;
  pools.Set("balls", static_cast<int>(game->listBallControl.size()));
  pools.Set("bullets", static_cast<int>(game->listBulletControl.size()));
  pools.Set("bulletExplode", static_cast<int>(game->listBulletExplode.size()));
  pools.Set("ballExplode", static_cast<int>(game->listBallExplodeParticle.size()));
  pools.Set("coins", static_cast<int>(game->listCoin.size()));
  pools.Set("hiddenGuns", static_cast<int>(game->listHiddenGunsItem.size()));
  pools.Set("missileItems", static_cast<int>(game->listMissileItem.size()));
  pools.Set("bombItems", static_cast<int>(game->listBombItem.size()));
  pools.Set("laserItems", static_cast<int>(game->listLaserItem.size()));
  reply.Set("pools", pools);
}

void Play(const Request&, Reply& reply) {
  GameController* game = Controller(reply);
  if (!game) return;
  game->PlayingGame();
  reply.Set("state", ToString(game->gameState()));
}

void Boost(const Request& req, Reply& reply) {
  GameController* game = Controller(reply);
  if (!game) return;
  PlayerController* player = PlayerController::Instance();
  if (!player) {
    reply.Fail("no player in this scene");
    return;
  }
  const std::string kind = req.String("kind");
  const engine::Vector3 p = player->transform()->position();
  if (kind == "MISSILE") game->CreateMissile({p.x, p.y});
  else if (kind == "BOMB") game->CreateBomb({p.x, p.y});
  else if (kind == "LASER") game->CreateLaser({p.x, p.y});
  else {
    reply.Fail("kind must be MISSILE, BOMB or LASER, not \"" + kind + "\"");
    return;
  }
  Reply inventory;
  inventory.Set("MISSILE", ItemsManager::Missiles());
  inventory.Set("BOMB", ItemsManager::Bombs());
  inventory.Set("LASER", ItemsManager::Lasers());
  reply.Set("inventory", inventory);
}

}  // namespace

void RegisterDriverCommands() {
  engine::Driver::RegisterQuery("shoot.state", State,
                                "the shooter: state, score, best, coins, speed, player, balls, items, projectiles, "
                                "inventory, pool sizes");
  engine::Driver::RegisterCommand("shoot.play", Play, "starts play as the main screen does");
  engine::Driver::RegisterCommand("shoot.boost", Boost, "launches a boost from the player: {kind: MISSILE|BOMB|LASER}");
}

}  // namespace Zenmoor::Game::Shoot
