// AdviseController: the feedback dialog (template "_Prefab/AdviseController"): a question with a
// category and a contact, sent to the server as an AdviseUser record, or a mail to the maker.
// "提交成功!" shows only when the server took the message; otherwise "提交失败！" shows and the
// question stays in the dialog to be sent again.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "account/AdviseUser.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"

namespace engine::ui {
class Dropdown;
class InputField;
}  // namespace engine::ui

namespace Zenmoor::Base {

class AdviseController : public engine::Behaviour {
 public:
  static constexpr const char* kTemplate = "_Prefab/AdviseController";
  static constexpr const char* kSent = "提交成功!";
  static constexpr const char* kNotSent = "提交失败！";

  engine::Ref<engine::ui::InputField> qu;
  engine::Ref<engine::ui::Dropdown> cat1;
  engine::Ref<engine::ui::InputField> contact;
  std::string dappid;

  static AdviseController* Get();
  static AdviseController* instance() { return instance_.get(); }

  void Show(std::string_view dappid = "");
  void OnSubmit();
  void OnEmail();
  void OnClose();
  void SetData() {}
  void OnAnswer(std::string_view) {}
  void OnCat1ValueChanged(int) {}
  void OnCat2ValueChanged(int) {}

  // A reply that counts as the server taking the message.
  static bool Accepted(const AdviseUser* reply);
  bool sending() const { return sending_; }

  void Awake() override;
  void OnDestroy() override;

 private:
  static engine::Ref<AdviseController> instance_;
  bool sending_ = false;
};

}  // namespace Zenmoor::Base
