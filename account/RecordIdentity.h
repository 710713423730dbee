// The identity every server record carries: the account's values, the device description and the
// build's version texts, read when a record is constructed.
#pragma once

#include <cstdint>
#include <string>

struct RecordIdentity {
  std::string acode;
  std::string mobile;
  std::string ucode;
  std::int64_t uid = 0;
  std::string device;  // game records only
  std::string ver;
  std::string ch;
  std::string ver_code;

  // The current values (account, device, build).
  static RecordIdentity Current();
};
