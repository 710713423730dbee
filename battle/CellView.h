// One cell of the board on screen: the player's look ("body"), the computer's look ("ai"), an
// outline and a small label for the virus markers and countdowns. It forwards clicks to the room,
// changes its look when the room gives the cell to a side, bursts when a cell changes hands, and
// hosts the virus growth routines.
#pragma once

#include <memory>
#include <string>

#include "battle/rules/BattleTypes.h"
#include "battle/rules/Growth.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/tween/Tween.h"

namespace engine {
class GameObject;
class Sprite;
class SpriteRenderer;
class TextMesh;
}  // namespace engine

namespace Zenmoor::Game::Battle {

class CellView : public engine::Behaviour {
 public:
  // Set on the template.
  engine::Ref<engine::TextMesh> text;
  engine::Ref<engine::GameObject> body, ai;
  engine::Ref<engine::SpriteRenderer> line;

  int index = 0;
  int x = 0;  // column
  int y = 0;  // row
  // The look shown; the battle room's board says who holds the cell.
  CELL_TYPE cell_type = CELL_TYPE::CELL;
  engine::RoutineHandle coro;
  int state = -1;
  int pre_state = -1;

  // Shows `type` while the battle is Playing and the value differs from the one shown.
  void SetState(int type, bool his = false);
  // Clears the cell: no look, no outline, no burst.
  void SetState();
  void SetStateData(int type);
  void ReSetState(int type);
  void Showline(const std::shared_ptr<engine::Sprite>& sprite, bool virus);
  void Hideline();
  void StopCoro();
  void DestoryVirus();

  // Growth rolls of the two modes and their routines.
  void CLASSICS();
  void CHALLENGE();
  engine::Routine INFECT();
  engine::Routine BREED();

  bool HandlesPointer() const override { return true; }
  void OnPointerClick(engine::PointerEventData& data) override;
  void OnPointerUp(engine::PointerEventData& data) override;

  std::string label() const;

 private:
  void StartGrowth(const GrowthRoll& roll, int a, const char* what);
  void Pulse(engine::GameObject* look, bool virus);
  engine::Tween pulse_;
};

}  // namespace Zenmoor::Game::Battle
