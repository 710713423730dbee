/*
 * Takes a pooled ball from its release to its end. MoveBall must come after the ball is numbered
 * and scaled, since it derives the shrink step from both before it starts the fall. The fall
 * decides when the ball can be hit and when it has got past, while trigger contacts count down its
 * label. Each ending goes through DisableObject, which also readies the ball for its next use.
 */
#include "shoot/BallController.h"

#include <algorithm>
#include <charconv>
#include <string>

#include "account/ShootGameUser.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider2D.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextMesh.h"
#include "shoot/AudioManager.h"
#include "shoot/Breathing.h"
#include "shoot/BulletController.h"
#include "shoot/GameController.h"
#include "shoot/PlayerController.h"

namespace Zenmoor::Game::Shoot {

// The whole label must be a number: "12" gives 12, while "12x" or an empty label gives 0. Without
// a label the starting number is returned.
int BallController::shownCount() const {
  if (!numberText) return number;
  int value = 0;
  const std::string& t = numberText->text;
  auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
  return ec == std::errc() && end == t.data() + t.size() ? value : 0;
}

void BallController::ShowCount(int count) {
  if (!numberText) return;
  char buf[16];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, count);
  numberText->text.assign(buf, ec == std::errc() ? end : buf);
}

void BallController::MoveBall() {
  if (!spRender) spRender = GetComponent<engine::SpriteRenderer>();
  if (spRender) {
    Breathing* breathing = spRender->GetComponent<Breathing>();
    if (!breathing) breathing = spRender->gameObject()->AddComponent<Breathing>();
    breathing->Restart();
  }
  const GameController* game = GameController::Instance();
  // The shrinking is spread evenly over the hits before the last: from scale 1.0 to 0.3 with
  // number 8 the step is 0.7 / 7 = 0.1, so seven hits reach the smallest scale and the eighth
  // bursts the ball.
  const float minScale = game ? game->minBallScale : 0.3f;
  // A ball of number 1 bursts at the first hit and never shrinks.
  scaleDownFactor = number != 1 ? (transform()->localScale().x - minScale) / static_cast<float>(number - 1) : 0;
  ShowCount(number);
  StartRoutine(MoveDown());
}

engine::Routine BallController::MoveDown() {
  while (gameObject()->activeInHierarchy()) {
    engine::Vector3 p = transform()->position();
    p.y -= fallingSpeed * engine::Time::deltaTime();
    transform()->setPosition(p);
    co_await engine::NextFrame();
    GameController* game = GameController::Instance();
    // Leaving Playing for whatever reason explodes a falling ball without an item, which only
    // Burst creates.
    if (!game || game->gameState() != GameState::Playing) {
      DisableObject();
      co_return;
    }
    const float height = spRender ? spRender->bounds().size.y : 0;
    const engine::Vector3 centre = transform()->position();
    // The ball becomes visible once its lower edge is below the top of the view, and stays so
    // until it is disabled; before that, contacts are ignored.
    if (!visible_) {
      if (engine::Camera* camera = engine::Camera::main()) {
        const engine::Vector3 lowerEdge{centre.x, centre.y - height / 2, centre.z};
        if (camera->WorldToViewportPoint(lowerEdge).y < 1) visible_ = true;
      }
    }
    // The whole ball must be half a height under the limit: with height 1 and limit -5 this holds
    // once the centre is below -6 and the top edge below -5.5.
    if (centre.y + height < PlayerController::LimitBottom()) {
      StartRoutine(SetGameOver());
      co_return;
    }
  }
}

engine::Routine BallController::SetGameOver() {
  co_await engine::NextFrame();
  DisableObject();
  if (GameController* game = GameController::Instance()) game->GameOver();
}

void BallController::DisableObject() {
  AudioManager::Play(&AudioManager::ballExplore);
  const engine::Vector3 p = transform()->position();
  const engine::Color tint = spRender ? spRender->color : engine::Color::white();
  if (GameController* game = GameController::Instance()) game->PlayBallExplode({p.x, p.y}, tint);
  gameObject()->SetActive(false);
  // Cleared for the pool: a re-used ball has to come into view again before it can be hit.
  visible_ = false;
}

void BallController::Burst() {
  const engine::Vector3 p = transform()->position();
  DisableObject();
  if (GameController* game = GameController::Instance()) game->CreateBoostUp({p.x, p.y});
}

void BallController::OnTriggerEnter2D(engine::Collider2D* other) {
  if (!visible_ || !other) return;
  engine::GameObject* obj = other->gameObject();
  if (obj->CompareTag("Bullet")) {
    // Both sides of the contact are handled whichever hears first: the bullet's side runs before
    // the ball may burst, and a bullet already spent on another ball does nothing here.
    if (auto* bullet = obj->GetComponent<BulletController>()) {
      if (!bullet->spent()) bullet->OnTriggerEnter2D(GetComponent<engine::Collider2D>());
      if (bullet->spentOn() != this) return;
    }
    const int count = shownCount();
    if (count != 1) {
      const GameController* game = GameController::Instance();
      const float minScale = game ? game->minBallScale : 0.3f;
      const float s = std::max(transform()->localScale().x - scaleDownFactor, minScale);
      transform()->setLocalScale({s, s, 1});
      // Only the label counts down; number keeps the starting count.
      ShowCount(count - 1);
      GameUser::User().score += 1;
      return;
    }
    Burst();
  } else if (obj->CompareTag("Destroy")) {
    // Whatever carries this tag bursts the ball at once, however high its count.
    Burst();
  }
}

}  // namespace Zenmoor::Game::Shoot
