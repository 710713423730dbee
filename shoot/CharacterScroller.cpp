/*
 * Runs the character carousel: Start lays out one copy per template around the stored choice, and
 * Update turns pointer motion into shifts of the whole row. On release the nearest copy becomes
 * the centred one and a routine slides the row until that copy stands in the centre slot. Drag and
 * snap both move copies through MoveAndScaleCharacter, so size and depth follow from position
 * alone. The labels and buttons are refreshed from the centred copy's info, and the buy and select
 * handlers act on that same copy.
 */
#include "shoot/CharacterScroller.h"

#include <algorithm>
#include <cmath>

#include "account/ShootGameUser.h"
#include "app/Sences.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/store/Prefs.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "shoot/AudioManager.h"
#include "shoot/CarouselRules.h"
#include "shoot/CharacterController.h"
#include "shoot/CharacterInfo.h"
#include "shoot/ScreenText.h"
#include "shoot/ShopRules.h"

namespace Zenmoor::Game::Shoot {

using engine::Vector3;

namespace {

CharacterInfo* InfoOf(const engine::Ref<engine::GameObject>& obj) {
  engine::GameObject* o = obj.get();
  return o ? o->GetComponent<CharacterInfo>() : nullptr;
}

void Tint(engine::GameObject& character, engine::Color color) {
  if (auto* look = character.GetComponent<engine::SpriteRenderer>()) look->color = color;
}

}  // namespace

void CharacterScroller::Start() {
  CharacterController* store = CharacterController::Instance();
  if (!store || store->characters.empty()) {
    engine::Debug::LogError("the character screen has no characters to show");
    return;
  }
  const int count = static_cast<int>(store->characters.size());
  // The stored index may not fit the present list: with 5 characters a stored 7 becomes 4. The
  // empty list has already returned, so the upper bound is at least 0.
  const int selected = std::clamp(CharacterController::SelectedIndex(), 0, count - 1);
  for (int i = 0; i < count; ++i) {
    engine::GameObject* copy = engine::Instantiate(store->characters[static_cast<size_t>(i)], characterPosition,
                                                   engine::Quaternion::Euler(originalAngles));
    if (!copy) continue;
    CharacterInfo* info = copy->GetComponent<CharacterInfo>();
    // This is the index in the store's list, not in listCharacter, which can be shorter when a
    // copy fails. SelectBtn saves this number, so it must match the store.
    if (info) info->characterSequenceNumber = i;
    listCharacter.emplace_back(copy);
    copy->transform()->setLocalScale(originalScale);
    // The selected copy lands on the centre slot and the others are spread from it: with 2
    // selected and a spacing of 10, copy 0 stands 20 units to its left.
    copy->transform()->setPosition(characterPosition + Vector3{spaceBetweenCharacters * static_cast<float>(i - selected), 0, 0});
    Tint(*copy, info && info->IsUnlocked() ? engine::Color::white() : lockedColor);
    if (i == selected) currentCharacter = copy;
  }
  if (engine::GameObject* centre = currentCharacter.get()) {
    centre->transform()->setLocalScale(originalScale * maxCharacterScale);
    centre->transform()->Translate({0, 0, movingAmount});
  }
  // An empty last character differs from the centred one, which lets ShowCentred set the buttons
  // from the first frame on.
  lastCurrentCharacter.reset();
}

void CharacterScroller::Update() {
  engine::InputSystem& input = engine::InputSystem::Get();
  const engine::Vector2 pointer = input.pointerPosition();
  if (input.pointerDown()) {
    firstPos = {pointer.x, pointer.y, 0};
    firstTime = engine::Time::time();
    isMoving = false;
  } else if (input.pointerHeld()) {
    currentPos = {pointer.x, pointer.y, 0};
    currentTime = engine::Time::time();
    // Below the threshold the press's place and time stay: slow motion adds up until it crosses it.
    if (std::fabs(firstPos.x - currentPos.x) >= thresholdX) {
      isMoving = true;
      if (isCurrentCharRotating) StopRotateCurrentCharacter(true);
      const float step = Rules::DragStep(firstPos.x, currentPos.x, currentTime - firstTime, thresholdX,
                                         scrollingSpeed, engine::Time::deltaTime());
      for (auto& c : listCharacter) {
        if (engine::GameObject* o = c.get()) MoveAndScaleCharacter(o->transform(), {step, 0, 0});
      }
      // The next step is measured from here. Without this reset each frame would count the whole
      // drag since the press again.
      firstPos = currentPos;
      firstTime = currentTime;
    }
  }
  // A press that never crossed the threshold leaves isMoving false, so a mere tap neither changes
  // the centred character nor starts a snap.
  if (input.pointerUp() && isMoving) {
    isMoving = false;
    lastCurrentCharacter = currentCharacter;
    currentCharacter = GetNearestCharacter();
    if (engine::GameObject* centre = currentCharacter.get()) {
      StopRoutine(snapCR_);  // a snap still running would add its rest to this one
      // The distance is signed toward the centre: a copy at x = -3 with the centre at 0 gives 3,
      // which moves the row right.
      snapCR_ = StartRoutine(SnappingAndRotating(characterPosition.x - centre->transform()->position().x));
    }
  }

  ShowNumber(totalCoinsTxt, GameUser::User().coin, shownCoins_);
  if (CharacterInfo* info = CentredInfo()) ShowCentred(*info);
}

void CharacterScroller::ShowCentred(CharacterInfo& info) {
  // An unlocked character that is not free still shows its price.
  SetActive(characterPriceUI, !info.isFree);
  if (!info.isFree) ShowNumber(characterPriceTxt, info.characterPrice, shownPrice_);
  if (auto* name = characterNameTxt.get(); name && name->text() != info.characterName) name->setText(info.characterName);
  // The two are equal once a drag ends on the character it began with; the buttons then keep their
  // state. While they differ, the buttons are set again on each call.
  if (currentCharacter.get() == lastCurrentCharacter.get()) return;
  const bool unlocked = info.IsUnlocked();
  SetActive(lockMark, !unlocked);
  if (unlocked) {
    SetActive(unlockButton, false);
    SetActive(selectButon, true);
    return;
  }
  SetActive(selectButon, false);
  const bool affordable = Rules::CanAfford(GameUser::User().coin, info.characterPrice);
  SetActive(unlockButton, affordable);
  if (engine::ui::Button* unlock = unlockButton.get()) unlock->setInteractable(affordable);
}

CharacterInfo* CharacterScroller::CentredInfo() const { return InfoOf(currentCharacter); }

void CharacterScroller::UnlockBtn() {
  CharacterInfo* info = CentredInfo();
  if (!info) return;
  if (!info->IsUnlocked()) {
    GameUser& user = GameUser::User();
    // A negative price buys nothing, whatever the purse holds. The return comes before the flag is
    // written, so a refused purchase changes nothing.
    if (info->characterPrice < 0 || !Rules::CanAfford(user.coin, info->characterPrice)) return;
    // The flag and the smaller purse are saved together by the purse's save.
    engine::Prefs::SetInt(info->characterName, 1);
    user.RemoveCoins(info->characterPrice);
    engine::Prefs::Save();
  }
  // A character that was already unlocked skips the payment and comes straight here, so it gets
  // the same confirmation at no cost.
  if (!info->Unlock()) return;
  Tint(*info->gameObject(), unlockColor);
  // The buttons and the mark are switched here because ShowCentred leaves them alone while the
  // centred and last characters are the same.
  SetActive(unlockButton, false);
  SetActive(selectButon, true);
  SetActive(lockMark, false);
  AudioManager::Play(&AudioManager::unlock);
}

void CharacterScroller::SelectBtn() {
  AudioManager::Play(&AudioManager::button);
  CharacterInfo* info = CentredInfo();
  if (!info) return;
  if (!info->IsUnlocked()) {
    engine::Debug::LogError("character " + info->characterName + " is locked: not selected");
    return;
  }
  CharacterController::SetSelectedIndex(info->characterSequenceNumber);
  BackBtn();
}

void CharacterScroller::BackBtn() {
  AudioManager::Play(&AudioManager::button);
  Zenmoor::Base::Sences::LoadSceneEx(GameUser::SENCEMAIN);
}

// The earlier turn is stopped first, since two running at once would add their speeds.
void CharacterScroller::StartRotateCurrentCharacter() {
  StopRoutine(rotateCR);
  if (engine::GameObject* centre = currentCharacter.get()) {
    rotateCR = StartRoutine(RotatingCharacter(centre->transform()));
    isCurrentCharRotating = true;
  }
}

// With false the character stays at the angle it has reached; with true a second routine turns it
// back to originalAngles.
void CharacterScroller::StopRotateCurrentCharacter(bool isResetRotation) {
  StopRoutine(rotateCR);
  isCurrentCharRotating = false;
  if (!isResetRotation) return;
  if (engine::GameObject* centre = currentCharacter.get()) {
    StopRoutine(resetCR_);
    resetCR_ = StartRoutine(ResetingCharRotation(centre->transform()));
  }
}

// Destroyed copies are skipped. Both lists grow together, so an index into the positions is also
// valid for the objects; a negative index gives null.
engine::GameObject* CharacterScroller::GetNearestCharacter() const {
  std::vector<float> xs;
  std::vector<engine::GameObject*> alive;
  for (const auto& c : listCharacter) {
    if (engine::GameObject* o = c.get()) {
      xs.push_back(o->transform()->position().x);
      alive.push_back(o);
    }
  }
  const int nearest = Rules::NearestIndex(xs, characterPosition.x);
  return nearest < 0 ? nullptr : alive[static_cast<size_t>(nearest)];
}

// Scale and depth are computed from the new distance to the centre, not added to the old values,
// so many small moves build up no error in them. The z part of moveVector has no effect.
void CharacterScroller::MoveAndScaleCharacter(engine::Transform* charTrans, Vector3 moveVector) {
  if (!charTrans) return;
  Vector3 p = charTrans->position() + moveVector;
  const Rules::CarouselPose pose = Rules::PoseAtDistance(p.x - characterPosition.x, spaceBetweenCharacters,
                                                         minCharacterScale, maxCharacterScale, movingAmount);
  p.z = characterPosition.z + pose.depth;
  charTrans->setPosition(p);
  charTrans->setLocalScale(originalScale * pose.scale);
}

// The speed is chosen so that the whole distance takes snappingTime: 3 units in 0.3 s give 10
// units per second. A distance of 0 plays the tick and moves nothing; the sign test avoids
// dividing by zero.
engine::Routine CharacterScroller::SnappingAndRotating(float snapDistance) {
  const float total = std::fabs(snapDistance);
  const float speed = total / snappingTime;
  const float sign = total > 0 ? snapDistance / total : 0;
  float moved = 0;
  AudioManager::Play(&AudioManager::tick);
  while (std::fabs(moved) < total) {
    const float d = Rules::SnapStep(total, moved, sign, speed, engine::Time::deltaTime());
    for (auto& c : listCharacter) {
      if (engine::GameObject* o = c.get()) MoveAndScaleCharacter(o->transform(), {d, 0, 0});
    }
    moved += d;
    co_await engine::NextFrame();
  }
}

engine::Routine CharacterScroller::RotatingCharacter(engine::Transform* charTrans) {
  engine::Ref<engine::GameObject> held(charTrans->gameObject());
  // The object can be destroyed between frames, so the reference is tested before the raw
  // transform is used again.
  while (held) {
    charTrans->Rotate({0, rotatingSpeed * engine::Time::deltaTime(), 0});
    co_await engine::NextFrame();
  }
}

engine::Routine CharacterScroller::ResetingCharRotation(engine::Transform* charTrans) {
  engine::Ref<engine::GameObject> held(charTrans->gameObject());
  const Vector3 start = charTrans->localEulerAngles();
  // The turn back runs at 180 degrees per second, judged by y alone: from 90 to 0 it takes 0.5 s.
  // With no difference in y the loop is skipped, and the division by duration with it.
  const float duration = std::fabs(originalAngles.y - start.y) / 180;
  float t = 0;
  while (held && t < duration) {
    t += engine::Time::deltaTime();
    charTrans->setLocalEulerAngles(Vector3::Lerp(start, originalAngles, t / duration));
    co_await engine::NextFrame();
  }
  // Sets the exact angles at the end, which also covers a start that differs in x or z only.
  if (held) charTrans->setLocalEulerAngles(originalAngles);
}

}  // namespace Zenmoor::Game::Shoot
