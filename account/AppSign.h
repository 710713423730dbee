// Request signatures: the listed pairs sorted by key, written "key=value&", followed by "key=" and
// the shared signing key (configuration "server.sign_key"), digested with MD5.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "account/sign/RequestSignature.h"

namespace Util {

// Upper-case hexadecimal MD5 of the signed text of `pairs`. The key never leaves this function.
std::string GetAppSign(const std::map<std::string, std::string>& pairs);
// GetAppSign(pairs, signingKey), with an explicit key, is the pure signature in sign/RequestSignature.h.
// MD5 of the UTF-8 bytes of `text`: 32 upper-case hexadecimal digits.
std::string GetMD5(std::string_view text);
// The same digest in 32 lower-case hexadecimal digits.
std::string GetMD5Pwd(std::string_view text);

// A signing value: null texts sign as the empty text.
inline std::string SignValue(const std::optional<std::string>& text) { return text.value_or(""); }
inline std::string SignValue(long long number) { return std::to_string(number); }

// The signature of a record that signs its ucode and dappid only (the shooter's user record, the
// feedback record).
template <class R>
std::string GetIdentitySign(const R& record) {
  return GetAppSign({{"ucode", SignValue(record.ucode)}, {"dappid", SignValue(record.dappid)}});
}

}  // namespace Util

namespace Constant {
// The request-signing key, "server.sign_key" (secret, empty by default: no key is built in).
std::string SigningKey();
void DeclareSigningKey();
}  // namespace Constant
