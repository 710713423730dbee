/*
 * Connects the running shooter to the engine's driver through five handlers. State and Screens
 * read the live controllers, the user record and the object pools into nested replies. Play, Boost
 * and Coins act on the game or the purse first and then report what the action left behind. State,
 * Play and Boost fetch the game through Controller, which fails the reply when there is none,
 * while Screens leaves out the section of a part the scene lacks. Nothing is kept here between
 * requests, so each reply is built from the objects as they stand.
 */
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
#include "shoot/CharacterController.h"
#include "shoot/CharacterInfo.h"
#include "shoot/CharacterScroller.h"
#include "shoot/DataController.h"
#include "shoot/ExchangeController.h"
#include "shoot/GameController.h"
#include "shoot/GameoverController.h"
#include "shoot/ItemController.h"
#include "shoot/ItemsManager.h"
#include "shoot/PauseController.h"
#include "shoot/PlayerController.h"
#include "shoot/UIController.h"
#include "shoot/UIManager.h"
#include "shoot/UpgradeController.h"
#include "engine/core/Resources.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider2D.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Button.h"

namespace Zenmoor::Game::Shoot {

namespace {

using engine::Driver::Reply;
using engine::Driver::Request;

// The pair is x then y; z is left out of the reply.
std::vector<double> Position(const engine::Component& c) {
  const engine::Vector3 p = c.transform()->position();
  return {p.x, p.y};
}

template <class T>
int ActiveCount(const std::vector<engine::Ref<T>>& pool) {
  int n = 0;
  // The && binds tighter than ?:, so an empty reference and an inactive object both add 0: a pool
  // of 40 with 3 active bullets counts 3.
  for (const auto& m : pool) n += m && m->gameObject()->activeSelf() ? 1 : 0;
  return n;
}

// Fills in the failure itself before returning null, so a caller has only to return.
GameController* Controller(Reply& reply) {
  GameController* game = GameController::Instance();
  if (!game) reply.Fail("no shooter in this scene (load \"ShootingMain\" first)");
  return game;
}

// The lists for balls, items and projectiles hold what is active now; the "pools" section gives
// the full sizes of the vectors behind them.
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
  // The order is left end, right end, height.
  reply.Set("spawnLine", std::vector<double>{game->leftPoint, game->rightPoint, game->yPos});
  reply.Set("ss_level", DataController::Get_SS_Level());
  reply.Set("bp_level", DataController::Get_BP_Level());
  // A scene without a player is no failure: the "player" key is then missing, so a client must
  // test for it.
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
    // Inactive balls stay in the vector, so they are passed over here and show up only in the pool
    // size.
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
  // The pools are walked through pointers, so no vector is copied, and all items land in one list
  // where "type" tells them apart.
  for (auto* pool : {&game->listCoin, &game->listHiddenGunsItem, &game->listMissileItem, &game->listBombItem,
                     &game->listLaserItem}) {
    for (const auto& it : *pool) {
      if (!it || !it->gameObject()->activeSelf()) continue;
      Reply r;
      r.Set("type", ToString(it->itemType));
      r.Set("position", Position(*it));
      // "collected" is the item's stopFalling flag under another name.
      r.Set("collected", it->stopFalling);
      items.push_back(std::move(r));
    }
  }
  reply.Set("items", items);
  std::vector<Reply> projectiles;
  // Each kind has a single reference and no pool, so the list holds at most three entries. The
  // first star reaches the reference, which is tested before the second reaches the component.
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
  // Sizes count inactive and empty entries too. With 3 balls listed above and 20 here, 17 are idle
  // or empty.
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
  // Read after PlayingGame returns, so the reply shows the state the call left, not the one it
  // found.
  reply.Set("state", ToString(game->gameState()));
}

void Boost(const Request& req, Reply& reply) {
  GameController* game = Controller(reply);
  if (!game) return;
  PlayerController* player = PlayerController::Instance();
  // The player is checked before the kind, so without one the request fails this way even when the
  // kind is wrong as well.
  if (!player) {
    reply.Fail("no player in this scene");
    return;
  }
  const std::string kind = req.String("kind");
  const engine::Vector3 p = player->transform()->position();
  // The match is exact and case-sensitive: "missile" ends in the failure below, with nothing
  // launched.
  if (kind == "MISSILE") game->CreateMissile({p.x, p.y});
  else if (kind == "BOMB") game->CreateBomb({p.x, p.y});
  else if (kind == "LASER") game->CreateLaser({p.x, p.y});
  else {
    reply.Fail("kind must be MISSILE, BOMB or LASER, not \"" + kind + "\"");
    return;
  }
  // The counts are read after the launch, so a change the launch makes to them is already in the
  // reply.
  Reply inventory;
  inventory.Set("MISSILE", ItemsManager::Missiles());
  inventory.Set("BOMB", ItemsManager::Bombs());
  inventory.Set("LASER", ItemsManager::Lasers());
  reply.Set("inventory", inventory);
}

// Asks for activity in the hierarchy, not the object's own flag, so a panel under a hidden parent
// counts as not shown. Null counts as not shown too.
bool Shown(const engine::GameObject* obj) { return obj && obj->activeInHierarchy(); }
template <class T>
bool Shown(const engine::Ref<T>& ref) {
  // A GameObject is tested directly and a component through its owner. The test is made at compile
  // time, so the branch that does not fit T is never instantiated.
  if constexpr (std::is_same_v<T, engine::GameObject>) {
    return Shown(ref.get());
  } else {
    return ref && Shown(ref->gameObject());
  }
}

// The character the player took its look and shape from: the template whose picture and contact
// polygon it carries (each template is built once, hidden, to compare).
std::string PlayerCharacter() {
  PlayerController* player = PlayerController::Instance();
  CharacterController* store = CharacterController::Instance();
  // An empty name means the character can't be told: a missing player, store, picture or polygon
  // here, or no matching template below.
  if (!player || !store) return "";
  auto* look = player->GetComponent<engine::SpriteRenderer>();
  auto* shape = player->GetComponent<engine::PolygonCollider2D>();
  if (!look || !shape) return "";
  std::string found;
  for (const auto* t : store->characters) {
    engine::GameObject* copy = engine::Instantiate(t);
    if (!copy) continue;
    copy->SetActive(false);
    const auto* r = copy->GetComponent<engine::SpriteRenderer>();
    const auto* s = copy->GetComponent<engine::PolygonCollider2D>();
    const auto* info = copy->GetComponent<CharacterInfo>();
    // Sprite and contact points must both be equal, so two characters sharing a picture are still
    // told apart by their outline. The first match wins, as found is no longer empty afterwards.
    if (found.empty() && r && s && info && r->sprite == look->sprite && s->points() == shape->points()) {
      found = info->characterName;
    }
    // The loop does not break on a match, so every copy made is passed to Destroy. The name was
    // copied into found before, so it does not depend on the copy.
    engine::Destroy(copy);
  }
  return found;
}

// Needs no GameController, so it also answers in scenes that hold just a shop or a carousel. A
// missing section means that the scene lacks the part, not that it is hidden.
void Screens(const Request&, Reply& reply) {
  reply.Set("timeScale", engine::Time::timeScale());
  const GameUser& user = GameUser::User();
  reply.Set("coin", user.coin);
  reply.Set("best_score", user.best_score);
  reply.Set("action", user.action);
  if (UIManager* m = UIManager::instance()) {
    Reply r;
    r.Set("main", Shown(m->main));
    r.Set("paused", Shown(m->pause));
    r.Set("gameover", Shown(m->gameover));
    // The medal belongs to the game-over panel, so the panel's reference must be tested before the
    // medal is reached.
    r.Set("medal", m->gameover && Shown(m->gameover->medal));
    r.Set("exchange", Shown(m->exchange));
    reply.Set("main", r);
  }
  if (UIController* c = UIController::Instance()) {
    Reply r;
    r.Set("gameplay", Shown(c->gameplayUI));
    // Reported even when the scene has no icon, since GetCoinImgWorldPos falls back to another
    // point.
    const engine::Vector2 icon = c->GetCoinImgWorldPos();
    r.Set("coinIcon", std::vector<double>{icon.x, icon.y});
    std::vector<std::string> disabled;
    // The first entry spells out std::pair because it fixes the element type for the two braced
    // ones. A boost whose button is absent is not listed as disabled.
    for (auto [name, button] : {std::pair{"MISSILE", &c->missileBtn}, {"BOMB", &c->bombBtn}, {"LASER", &c->laserBtn}}) {
      if (*button && !(*button)->interactable()) disabled.emplace_back(name);
    }
    r.Set("disabledBoosts", disabled);
    reply.Set("inGame", r);
  }
  if (PlayerController::Instance()) {
    Reply r;
    // Each request builds and destroys a copy of every character template, so this query costs
    // more than a plain read.
    r.Set("character", PlayerCharacter());
    if (auto* shape = PlayerController::Instance()->GetComponent<engine::PolygonCollider2D>()) {
      r.Set("colliderPoints", static_cast<int>(shape->points().size()));
    }
    reply.Set("player", r);
  }
  if (CharacterController::Instance()) reply.Set("selectedIndex", CharacterController::SelectedIndex());
  // Found by object name and then by component; if either lookup fails, "shop" is left out, so the
  // scene object has to keep this name.
  if (auto* shopObj = engine::GameObject::Find("UpgradeController")) {
    if (auto* shop = shopObj->GetComponent<UpgradeController>()) {
      Reply r;
      r.Set("ss_level", DataController::Get_SS_Level());
      r.Set("bp_level", DataController::Get_BP_Level());
      // Prices double with the level and can pass the 32-bit range, so they go out as long long.
      r.Set("ss_price", static_cast<long long>(shop->SSUpgradePrice));
      r.Set("bp_price", static_cast<long long>(shop->BPUpgradePrice));
      reply.Set("shop", r);
    }
  }
  if (auto* carouselObj = engine::GameObject::Find("CharacterScroller")) {
    if (auto* carousel = carouselObj->GetComponent<CharacterScroller>()) {
      Reply r;
      std::vector<Reply> list;
      for (const auto& c : carousel->listCharacter) {
        if (!c) continue;
        Reply item;
        auto* info = c->GetComponent<CharacterInfo>();
        // An entry without CharacterInfo is still listed, nameless, locked and at price 0; only
        // empty references are skipped.
        item.Set("name", info ? info->characterName : std::string());
        item.Set("unlocked", info && info->IsUnlocked());
        item.Set("price", info ? info->characterPrice : 0);
        item.Set("x", c->transform()->position().x);
        item.Set("scale", c->transform()->localScale().x);
        if (auto* look = c->GetComponent<engine::SpriteRenderer>()) {
          item.Set("tint", std::vector<double>{look->color.r, look->color.g, look->color.b});
        }
        list.push_back(std::move(item));
      }
      r.Set("characters", list);
      auto* centre = carousel->currentCharacter.get();
      auto* info = centre ? centre->GetComponent<CharacterInfo>() : nullptr;
      // -1 stands for no centred character, or for one without a CharacterInfo.
      r.Set("centred", info ? info->characterSequenceNumber : -1);
      r.Set("snapping", carousel->snapping());
      r.Set("selectShown", Shown(carousel->selectButon));
      r.Set("unlockShown", Shown(carousel->unlockButton));
      r.Set("priceShown", Shown(carousel->characterPriceUI));
      reply.Set("carousel", r);
    }
  }
}

void Coins(const Request& req, Reply& reply) {
  // A missing amount is refused and not taken as 0, so a misspelt key does not pass for success.
  if (!req.Has("add")) {
    reply.Fail("shoot.coins needs {add: n}");
    return;
  }
  const long long add = req.Int("add");
  // Checked on the 64-bit value before it is narrowed to int: 5000000000 cast first would turn
  // into 705032704. Both limits are themselves accepted.
  if (add < -1000000 || add > 1000000) {
    reply.Fail("add must lie within -1000000 and 1000000");
    return;
  }
  GameUser::User().AddCoins(static_cast<int>(add));
  // The purse is read again, so the reply gives what AddCoins left in it.
  reply.Set("coin", GameUser::User().coin);
}

}  // namespace

// The handlers are local to this file, so one that is not bound here can't be reached by the
// driver. Reading handlers are registered as queries, the others as commands.
void RegisterDriverCommands() {
  engine::Driver::RegisterQuery("shoot.state", State,
                                "the shooter: state, score, best, coins, speed, player, balls, items, projectiles, "
                                "inventory, pool sizes");
  engine::Driver::RegisterCommand("shoot.play", Play, "starts play as the main screen does");
  engine::Driver::RegisterCommand("shoot.boost", Boost, "launches a boost from the player: {kind: MISSILE|BOMB|LASER}");
  engine::Driver::RegisterQuery("shoot.screens", Screens,
                                "the shooter's screens: time scale, purse, main and in-game screens, the player's "
                                "character, the shop's levels and prices, the carousel");
  engine::Driver::RegisterCommand("shoot.coins", Coins, "adds coins to the shooting purse and saves it: {add}");
}

}  // namespace Zenmoor::Game::Shoot
