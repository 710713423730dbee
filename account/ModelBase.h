// Base of the feedback and ranking records.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/json/Json.h"

class ModelBase {
 public:
  // Identity from the account and the build.
  ModelBase();
  virtual ~ModelBase() = default;

  int error = 0;
  std::optional<std::string> reason;
  std::optional<std::string> sign;
  std::int64_t uid = 0;
  std::optional<std::string> ucode;
  std::optional<std::string> mobile;
  std::optional<std::string> acode;
  std::optional<std::string> dappid;
  std::optional<std::string> ver;
  std::optional<std::string> ch;
  std::optional<std::string> ver_code;
  bool s = false;
  std::int64_t t = 0;
};

template <>
const engine::json::Schema<ModelBase>& engine::json::SchemaOf<ModelBase>();
