/*
 * Runs the feedback dialog: it gathers the typed question, category and contact, submits them and
 * reports the outcome. One dialog is remembered in instance_, and sending_ blocks a second submit
 * until the reply to the first arrives.
 */
#include "app/AdviseController.h"

#include "app/CanvasOverlay.h"
#include "app/Show.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/InputField.h"
#include "util/Util.h"

namespace Zenmoor::Base {
namespace {

bool Blank(std::string_view text) { return text.find_first_not_of(" \t\r\n") == std::string_view::npos; }

}  // namespace

engine::Ref<AdviseController> AdviseController::instance_;

AdviseController* AdviseController::Get() { return Zenmoor::Base::OpenDialog(instance_, kTemplate); }

void AdviseController::Awake() {
  // The first dialog to wake keeps the slot; a second one does not replace it.
  if (!instance_) instance_ = this;
}

void AdviseController::OnDestroy() {
  // Clears the slot only if it is this dialog's own, so destroying another copy does not drop the
  // remembered one.
  if (instance_.get() == this) instance_ = nullptr;
}

void AdviseController::Show(std::string_view id) {
  gameObject()->SetActive(true);
  dappid = std::string(id);
}

// A null reply and a reply with a nonzero error both count as not taken.
bool AdviseController::Accepted(const AdviseUser* reply) { return reply != nullptr && reply->error == 0; }

void AdviseController::OnSubmit() {
  if (sending_) return;  // the message is already on its way
  const std::string category = cat1 ? cat1->shownCaption() : "";
  const std::string question = qu ? qu->text() : "";
  const std::string contactText = contact ? contact->text() : "";
  if (Blank(question)) {
    Show::View("问题不能为空！");
    return;
  }
  AdviseUser record;
  record.ask = category;
  record.q = question;
  record.contact = contactText;
  record.dappid = dappid;
  // The dialog may be closed before the reply arrives, so the callback checks self before touching
  // it; the result message shows either way.
  engine::Ref<AdviseController> self(this);
  std::string why;
  sending_ = AdviseUser::Submit(std::move(record), [self, question](const AdviseUser* reply) {
    if (self) self->sending_ = false;
    if (!Accepted(reply)) {
      // The typed question stays in the dialog for another try.
      Show::View(kNotSent);
      return;
    }
    Show::View(kSent);
    // Only the question that was sent is cleared, not one typed while it was on its way.
    if (self && self->qu && self->qu->text() == question) self->qu->setText("");
  }, &why);
  // When Submit returns false, sending_ is already false again, so the player can retry at once.
  if (!sending_) Show::View("登陆失败" + why);
}

void AdviseController::OnEmail() { Util::OpenEmail(); }

void AdviseController::OnClose() {
  engine::Destroy(gameObject());
  // Makes instance() stop returning this dialog at once, whenever OnDestroy runs.
  if (instance_.get() == this) instance_ = nullptr;
}

}  // namespace Zenmoor::Base
