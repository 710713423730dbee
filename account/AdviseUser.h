// The feedback record that the feedback dialog sends: the category caption, the question and the
// contact, with the identity of every record.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "account/ModelBase.h"
#include "engine/json/Json.h"

// The feedback record: the category caption, the question and the contact.
class AdviseUser : public ModelBase {
 public:
  std::optional<std::string> ask;
  std::optional<std::string> q;
  std::optional<std::string> contact;

  using Callback = std::function<void(const AdviseUser* reply)>;
  // Stamps the account's identity as it is now, signs and sends the record (dappid "message");
  // the callback gets the reply or null without one. When the request cannot be built the callback
  // does not run, `why` (if given) says why, and the return value is false.
  static bool Submit(AdviseUser record, Callback callback, std::string* why = nullptr);
};

template <>
const engine::json::Schema<AdviseUser>& engine::json::SchemaOf<AdviseUser>();
