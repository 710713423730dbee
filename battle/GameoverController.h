// GameoverController: a game-over panel (victory or defeat). It closes the battle's books (the
// record's level, the end-of-battle bookkeeping and the submission of a new best), shows the result
// and offers next level, replay and home.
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

namespace Zenmoor::Game::Battle {

class GameoverController : public engine::Behaviour {
 public:
  static constexpr const char* kDustTemplate = "Prefab/_Battle/dust";
  static constexpr const char* kSuccessTemplate = "Prefab/_Battle/_success";

  engine::Ref<engine::ui::Text> best, score;
  engine::Ref<engine::ui::Text> count;  // the final cell count, "细胞 12 : 8 病毒"
  engine::Ref<engine::GameObject> medal, content;
  engine::Ref<engine::ui::Image> pass;  // the victory banner

  static GameoverController* instance() { return instance_.get(); }

  void Awake() override;
  void OnDestroy() override;

  // A challenge victory: RecordVictory, then ShowVictory.
  void OnShowGameoverSuccess();
  // The won level's books: the next level, the end-of-battle bookkeeping (one write of the record)
  // and the submission.
  static void RecordVictory();
  // The panel of a victory already recorded, with its animation.
  void ShowVictory();
  void OnShowGameoverFailed();
  void Display();
  void Saccess() { Display(); }
  void PlayDust();
  void PlayParticle();
  void OnClose();
  void OnReplay();
  void OnHome();
  void OnNext();
  void DisplayPrompt() {}

 private:
  static engine::Ref<GameoverController> instance_;
  void ShowMedal();
  void ShowFinalCount();
  engine::Routine SlowMotionThenButtons();
};

}  // namespace Zenmoor::Game::Battle
