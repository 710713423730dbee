// Base of the feedback and ranking records.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "account/RecordIdentity.h"
#include "engine/json/Json.h"

class ModelBase : public IdentityFields {
 public:
  // Identity from the account and the build.
  ModelBase();
  virtual ~ModelBase() = default;

  int error = 0;
  std::optional<std::string> reason;
  std::optional<std::string> sign;
  std::optional<std::string> dappid;
  bool s = false;
  std::int64_t t = 0;
};

template <>
const engine::json::Schema<ModelBase>& engine::json::SchemaOf<ModelBase>();
