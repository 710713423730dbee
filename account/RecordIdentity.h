// The identity every server record carries: the account's values, the device description and the
// build's version texts, read when a record is constructed.
#pragma once

#include <cstdint>
#include <string>
#include <type_traits>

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

  // Writes the values into a record's fields of the same names: uid as the record keeps it (a
  // number, or its decimal text), device only where the record has that field.
  template <class R>
  void ApplyTo(R& record) const {
    record.acode = acode;
    record.mobile = mobile;
    record.ucode = ucode;
    if constexpr (std::is_integral_v<decltype(record.uid)>)
      record.uid = uid;
    else
      record.uid = std::to_string(uid);
    if constexpr (requires { record.device; }) record.device = device;
    record.ver = ver;
    record.ch = ch;
    record.ver_code = ver_code;
  }
};
