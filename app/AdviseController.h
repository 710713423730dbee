// AdviseController: the feedback dialog (template "_Prefab/AdviseController"): a question with a
// category and a contact, sent to the server as an AdviseUser record, or a mail to the maker.
// "提交成功!" shows only when the server took the message; otherwise "提交失败！" shows and the
// question stays in the dialog to be sent again.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "account/ModelBase.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/json/Json.h"

namespace engine::ui {
class Dropdown;
class InputField;
}  // namespace engine::ui

// The feedback record: the category caption, the question and the contact.
class AdviseUser : public ModelBase {
 public:
  std::optional<std::string> ask;
  std::optional<std::string> q;
  std::optional<std::string> contact;

  using Callback = std::function<void(const AdviseUser* reply)>;
  // Signs and sends the record (dappid "message"); the callback gets the reply or null without one.
  // When the request cannot be built the toast says "登陆失败" with the reason and the callback
  // does not run; the return value is false then.
  static bool Submit(AdviseUser record, Callback callback);
};

template <>
const engine::json::Schema<AdviseUser>& engine::json::SchemaOf<AdviseUser>();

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
