/*
 * Takes a sex and a nickname from the player, writes both to the shared record and registers it,
 * then closes itself when the reply comes. Names are handled as UTF-8 bytes, so trimming and
 * counting recognise multi-byte characters. A static reference tracks the open dialog, and closing
 * clears it at once.
 */
#include "battle/UpdateController.h"

#include "account/BattleGameUser.h"
#include "app/CanvasOverlay.h"
#include "app/Loading.h"
#include "app/Show.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"

namespace Zenmoor::Game::Battle {
namespace {

void Paint(engine::ui::Button* button, engine::Color color) {
  if (!button) return;
  engine::ui::Graphic* graphic = button->targetGraphic.get();
  // A button without a target graphic is painted through the Image on its own object, if it has
  // one.
  if (!graphic) graphic = button->gameObject()->GetComponent<engine::ui::Image>();
  if (graphic) graphic->setColor(color);
}

// Bytes of one leading or trailing white-space character at `text`'s start (or end), 0 if none.
size_t SpaceAtStart(std::string_view t) {
  // The range from tab to carriage return also covers line feed, vertical tab and form feed.
  if (!t.empty() && (t[0] == ' ' || (t[0] >= '\t' && t[0] <= '\r'))) return 1;
  if (t.substr(0, 2) == "\xC2\xA0") return 2;      // no-break space
  if (t.substr(0, 3) == "\xE3\x80\x80") return 3;  // ideographic space
  return 0;
}

size_t SpaceAtEnd(std::string_view t) {
  if (!t.empty() && (t.back() == ' ' || (t.back() >= '\t' && t.back() <= '\r'))) return 1;
  // The size test is needed here: on a shorter text size() - 2 would wrap around and substr would
  // throw.
  if (t.size() >= 2 && t.substr(t.size() - 2) == "\xC2\xA0") return 2;
  if (t.size() >= 3 && t.substr(t.size() - 3) == "\xE3\x80\x80") return 3;
  return 0;
}

}  // namespace

engine::Ref<UpdateController> UpdateController::instance_;

// Each helper reports the width of one space, so the loops also remove mixed runs; text made only
// of spaces ends up empty.
std::string UpdateController::TrimName(std::string_view text) {
  while (size_t n = SpaceAtStart(text)) text.remove_prefix(n);
  while (size_t n = SpaceAtEnd(text)) text.remove_suffix(n);
  return std::string(text);
}

size_t UpdateController::CharCount(std::string_view text) {
  size_t count = 0;
  // Continuation bytes have the form 10xxxxxx and are skipped. A three-byte Chinese character
  // followed by "a" is 4 bytes and counts as 2.
  for (unsigned char c : text) count += (c & 0xC0) != 0x80;
  return count;
}

UpdateController* UpdateController::Get() { return Zenmoor::Base::OpenDialog(instance_, kTemplate); }

void UpdateController::Awake() {
  if (!instance_) instance_ = this;
}

void UpdateController::Start() { SetMessage(""); }

void UpdateController::OnDestroy() {
  if (instance_.get() == this) instance_ = nullptr;
}

void UpdateController::SetMessage(std::string_view text) {
  if (messages) messages->setText(text);
}

void UpdateController::Show() {
  gameObject()->SetActive(true);
  SetMessage("");
}

void UpdateController::OnSex(int index) {
  sex = index;
  // A non-zero index highlights the boy button, zero the girl button.
  Paint(boy.get(), index != 0 ? active : normal);
  Paint(girl.get(), index != 0 ? normal : active);
}

void UpdateController::OnUpdate() {
  if (registering_) return;  // one registration at a time
  if (sex == -1) {
    Zenmoor::Base::Show::View("请选择性别！");
    return;
  }
  const std::string name = TrimName(nickName ? nickName->text() : "");
  if (name.empty()) {
    Zenmoor::Base::Show::View("请输入昵称！");
    SetMessage("请输入昵！");
    return;
  }
  GameUser& user = GameUser::User();
  user.sex = sex;
  user.name = name;
  // Set before the call: if the reply came before Register returned, setting it afterwards would
  // leave the flag stuck.
  registering_ = true;
  // The player may close the dialog before the reply arrives, so the callback tests this Ref
  // first.
  engine::Ref<UpdateController> self(this);
  GameUser::Register(
      [self](GameUser*) {
        if (!self) return;
        self->registering_ = false;
        self->OnClose();
      },
      1);
}

void UpdateController::OnRegister() {
  const std::string name = TrimName(nickName ? nickName->text() : "");
  if (CharCount(name) < 3) {
    Zenmoor::Base::Show::View("请输入3位以上昵称！");
    SetMessage("请输入3位以上昵称！");
    return;
  }
  SetMessage("");
  Zenmoor::Base::Loading::Show(Zenmoor::Base::LoadingStyle::clear);
}

void UpdateController::OnClose() {
  SetMessage("");
  if (phoneNumber) phoneNumber->setText("");
  gameObject()->SetActive(false);
  engine::Destroy(gameObject());
  // Cleared without waiting for OnDestroy, so Get does not pass on a dialog that is being removed.
  if (instance_.get() == this) instance_ = nullptr;
}

}  // namespace Zenmoor::Game::Battle
