// Request signatures as the game client computes them: the signed pairs ordered by key, joined as
// "key=value&" and followed by "key=" and the shared signing key, digested with MD5 and written as
// 32 upper-case hexadecimal digits.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "account/sign/RequestSignature.h"

namespace Zenmoor::Server {

// The signature of the given pairs (std::map keeps them in key order), as the game computes it.
inline std::string AppSign(const std::map<std::string, std::string>& pairs, std::string_view signingKey) {
  return Util::GetAppSign(pairs, signingKey);
}

// The value a signed field contributes: texts as they are, null or absent as "", integers as decimal.
std::string SignedValue(const nlohmann::json& record, const std::string& key);

// Whether the record's "sign" matches the signature of `keys` (compared in constant time).
bool SignatureMatches(const nlohmann::json& record, const std::vector<std::string>& keys,
                      std::string_view signingKey);

}  // namespace Zenmoor::Server
