// The shooter's game-over panel: it closes the game's books (the play count and a new best), submits
// a new best to the server, and shows the score, the best and the medal of a new best.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"

namespace engine {
class GameObject;
}
namespace engine::ui {
class Image;
class Text;
}  // namespace engine::ui

namespace Zenmoor::Game::Shoot {

class GameoverController : public engine::Behaviour {
 public:
  engine::Ref<engine::ui::Text> best, score;
  engine::Ref<engine::ui::Text> luckyGems, gainDot;  // not used
  engine::Ref<engine::GameObject> medal;             // shown for a new best
  engine::Ref<engine::ui::Image> pass;               // not used

  static GameoverController* instance() { return instance_.get(); }

  void Awake() override;
  void OnDestroy() override;

  void OnShowGameover();
  // Reloads the scene.
  void onClose();
  void onReplay() {}
  void DisplayPrompt() {}

 private:
  static engine::Ref<GameoverController> instance_;
};

}  // namespace Zenmoor::Game::Shoot
