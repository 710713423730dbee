// The exchange panel: two conversions of the coin purse (coins × 10 and coins ÷ 100, shown as
// single-precision decimals) and the music and sound switches. The two exchange actions do nothing:
// the rates are all the panel states.
#pragma once

#include <optional>
#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"

namespace engine {
class GameObject;
}
namespace engine::ui {
class Text;
}

namespace Zenmoor::Game::Shoot {

class ExchangeController : public engine::Behaviour {
 public:
  engine::Ref<engine::ui::Text> goldValue, luckyValue;
  engine::Ref<engine::GameObject> soundClose, musicClose;  // shown while the switch is off (may be absent)
  engine::AudioClipPtr music;                             // the tune the music switch starts again

  // The two values of a purse as the panel shows them: "1230" and "1.23" for 123 coins.
  static std::string GoldText(int coins);
  static std::string LuckyText(int coins);

  void Start() override;
  void Update() override;

  void Show();
  void Hide();
  void onClickShow();
  void onClickClose();
  void onClickContinuePlay();
  void onClickMusic();
  void onClickSound();
  void onClickExit() {}
  void OnClickExchangeGolds() {}
  void OnClickExchangeLucky() {}

 private:
  void ShowSwitches();
  std::optional<int> shownCoins_;
};

}  // namespace Zenmoor::Game::Shoot
