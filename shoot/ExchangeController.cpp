/*
 * Drives the exchange panel: Update rewrites the two converted values when the purse changes, and
 * the switch marks are drawn again on start, on Show and after a toggle.
 */
#include "shoot/ExchangeController.h"

#include "account/ShootGameUser.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Text.h"
#include "shoot/ScreenActions.h"
#include "shoot/ScreenText.h"
#include "util/InvariantNumber.h"

namespace Zenmoor::Game::Shoot {

std::string ExchangeController::GoldText(int coins) {
  // The conversion to float comes before the multiplication, so a large purse such as 300,000,000
  // coins cannot overflow int.
  return Util::Invariant::FormatRoundTrip(static_cast<float>(coins) * 10.0f);
}

std::string ExchangeController::LuckyText(int coins) {
  return Util::Invariant::FormatRoundTrip(static_cast<float>(coins) / 100.0f);
}

void ExchangeController::Start() {
  LogSwitches();
  ShowSwitches();
}

void ExchangeController::Update() {
  const int coins = GameUser::User().coin;
  // shownCoins_ starts empty, which equals no number, so the first call fills the texts even for a
  // purse of 0.
  if (shownCoins_ == coins) return;
  shownCoins_ = coins;
  if (auto* gold = goldValue.get()) gold->setText(GoldText(coins));
  if (auto* lucky = luckyValue.get()) lucky->setText(LuckyText(coins));
}

void ExchangeController::ShowSwitches() {
  const GameUser& user = GameUser::User();
  // A setting of 0 or less counts as off and shows the mark.
  SetActive(musicClose, user.music <= 0);
  SetActive(soundClose, user.sound <= 0);
}

// The marks are read again here because the settings can change while the panel is hidden.
void ExchangeController::Show() {
  gameObject()->SetActive(true);
  LogSwitches();
  ShowSwitches();
}

void ExchangeController::Hide() { gameObject()->SetActive(false); }
void ExchangeController::onClickShow() { gameObject()->SetActive(true); }
void ExchangeController::onClickClose() { gameObject()->SetActive(false); }
void ExchangeController::onClickContinuePlay() { gameObject()->SetActive(false); }

void ExchangeController::onClickMusic() {
  ToggleMusic(music);
  LogSwitches();
  ShowSwitches();
}

void ExchangeController::onClickSound() {
  ToggleSound();
  LogSwitches();
  ShowSwitches();
}

}  // namespace Zenmoor::Game::Shoot
