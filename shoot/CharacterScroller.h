// The character selection screen: a horizontal carousel of the character templates' copies that the
// player drags and that snaps, in 0.3 s, to the character nearest the centre slot (the earlier one
// on a tie). Characters grow and come forward as they near the centre; locked ones are tinted. The
// centred character can be bought with coins (unlock) or chosen (select) for the next games.
#pragma once

#include <optional>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace engine {
class GameObject;
class Transform;
}  // namespace engine
namespace engine::ui {
class Button;
class Text;
}  // namespace engine::ui

namespace Zenmoor::Game::Shoot {

class CharacterInfo;

class CharacterScroller : public engine::Behaviour {
 public:
  float minCharacterScale = 1;
  float maxCharacterScale = 1.5f;
  float spaceBetweenCharacters = 10;
  float movingAmount = 2;
  float thresholdX = 5;  // screen pixels of drag before the carousel moves
  float rotatingSpeed = 50;
  float snappingTime = 0.3f;
  float scrollingSpeed = 0.25f;
  engine::Color lockedColor = engine::Color::black();
  engine::Color unlockColor = engine::Color::white();
  engine::Ref<engine::ui::Text> totalCoinsTxt, characterPriceTxt;
  engine::Ref<engine::GameObject> characterPriceUI;
  engine::Ref<engine::ui::Button> selectButon, unlockButton;
  // The centred character's name, and a mark shown while it is locked (both may be absent).
  engine::Ref<engine::ui::Text> characterNameTxt;
  engine::Ref<engine::GameObject> lockMark;

  std::vector<engine::Ref<engine::GameObject>> listCharacter;
  engine::Ref<engine::GameObject> currentCharacter, lastCurrentCharacter;
  engine::RoutineHandle rotateCR;
  engine::Vector3 characterPosition{0, 2, 0};
  engine::Vector3 originalScale{1, 1, 1};
  engine::Vector3 originalAngles{0, 0, 0};
  engine::Vector3 firstPos, currentPos;
  float firstTime = 0, currentTime = 0;
  bool isCurrentCharRotating = false;
  bool isMoving = false;

  void Start() override;
  void Update() override;

  // Buys the centred character when it is locked and the purse holds its price (the price leaves the
  // purse and its flag is stored at once), then confirms it: tinted, the select button in place of
  // the unlock button. A purse short of the price buys nothing.
  void UnlockBtn();
  // Chooses the centred character (an unlocked one) for the next games and goes back to the game.
  void SelectBtn();
  void BackBtn();

  void StartRotateCurrentCharacter();
  void StopRotateCurrentCharacter(bool isResetRotation);
  engine::GameObject* GetNearestCharacter() const;
  void MoveAndScaleCharacter(engine::Transform* charTrans, engine::Vector3 moveVector);
  engine::Routine SnappingAndRotating(float snapDistance);
  engine::Routine RotatingCharacter(engine::Transform* charTrans);
  engine::Routine ResetingCharRotation(engine::Transform* charTrans);

  // Whether a snap runs now.
  bool snapping() const { return snapCR_.running(); }

 private:
  CharacterInfo* CentredInfo() const;
  void ShowCentred(CharacterInfo& info);
  engine::RoutineHandle snapCR_, resetCR_;
  std::optional<int64_t> shownCoins_, shownPrice_;
};

}  // namespace Zenmoor::Game::Shoot
