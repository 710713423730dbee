// A falling virus ball: a number to shoot down, one point per hit, a little smaller with every
// hit; the last hit bursts it and may leave an item. A ball that gets past the player ends the
// game. Balls come from the controller's pool, placed, scaled, tinted and numbered.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"

namespace engine {
class SpriteRenderer;
class TextMesh;
}  // namespace engine

namespace Zenmoor::Game::Shoot {

class BallController : public engine::Behaviour {
 public:
  int number = 1;
  float fallingSpeed = 0;
  engine::TextMesh* numberText = nullptr;      // scene data: the remaining count lives here
  engine::SpriteRenderer* spRender = nullptr;  // the picture, on a child so its breathing keeps the ball's scale
  float scaleDownFactor = 0;

  bool IsVisible() const { return visible_; }
  void SetIsVisible(bool v) { visible_ = v; }

  // The remaining count as the label shows it.
  int shownCount() const;

  void MoveBall();
  engine::Routine MoveDown();
  engine::Routine SetGameOver();
  void DisableObject();

  void OnTriggerEnter2D(engine::Collider2D* other) override;

 private:
  void Burst();
  void ShowCount(int count);
  bool visible_ = false;
};

}  // namespace Zenmoor::Game::Shoot
