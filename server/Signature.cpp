/*
 * Recomputes a record's signature from the named fields and compares it with the record's "sign".
 * SignedValue turns each field into text, and SignatureMatches collects these by key for AppSign.
 */
#include "server/Signature.h"

#include <openssl/crypto.h>

#include <exception>

namespace Zenmoor::Server {

std::string SignedValue(const nlohmann::json& record, const std::string& key) {
  auto it = record.find(key);
  if (it == record.end() || it->is_null()) return {};
  if (it->is_string()) return it->get<std::string>();
  if (it->is_number_integer()) return std::to_string(it->get<long long>());
  if (it->is_number_unsigned()) return std::to_string(it->get<unsigned long long>());
  // Booleans, fractions and nested values count as their compact JSON text, so true gives "true".
  return it->dump();
}

bool SignatureMatches(const nlohmann::json& record, const std::vector<std::string>& keys,
                      std::string_view signingKey) {
  auto it = record.find("sign");
  if (it == record.end() || !it->is_string()) return false;
  const std::string& given = it->get_ref<const std::string&>();
  std::map<std::string, std::string> pairs;
  // A missing field still takes part, as an empty text.
  for (const auto& key : keys) pairs[key] = SignedValue(record, key);
  std::string expected;
  try {
    expected = AppSign(pairs, signingKey);
  } catch (const std::exception&) {
    return false;  // no digest, no match
  }
  // Lengths are compared first because CRYPTO_memcmp reads the same number of bytes from both
  // sides.
  return given.size() == expected.size() &&
         CRYPTO_memcmp(given.data(), expected.data(), expected.size()) == 0;
}

}  // namespace Zenmoor::Server
