#include "server/Signature.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

namespace Zenmoor::Server {

std::string Md5UpperHex(std::string_view text) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_Digest(text.data(), text.size(), digest, &length, EVP_md5(), nullptr) != 1) return {};
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(length * 2);
  for (unsigned int i = 0; i < length; ++i) {
    out.push_back(kHex[digest[i] >> 4]);
    out.push_back(kHex[digest[i] & 0xF]);
  }
  return out;
}

std::string AppSign(const std::map<std::string, std::string>& pairs, std::string_view signingKey) {
  std::string text;
  for (const auto& [key, value] : pairs) {
    text += key;
    text += '=';
    text += value;
    text += '&';
  }
  text += "key=";
  text += signingKey;
  return Md5UpperHex(text);
}

std::string SignedValue(const nlohmann::json& record, const std::string& key) {
  auto it = record.find(key);
  if (it == record.end() || it->is_null()) return {};
  if (it->is_string()) return it->get<std::string>();
  if (it->is_number_integer()) return std::to_string(it->get<long long>());
  if (it->is_number_unsigned()) return std::to_string(it->get<unsigned long long>());
  return it->dump();
}

bool SignatureMatches(const nlohmann::json& record, const std::vector<std::string>& keys,
                      std::string_view signingKey) {
  auto it = record.find("sign");
  if (it == record.end() || !it->is_string()) return false;
  const std::string& given = it->get_ref<const std::string&>();
  std::map<std::string, std::string> pairs;
  for (const auto& key : keys) pairs[key] = SignedValue(record, key);
  const std::string expected = AppSign(pairs, signingKey);
  return given.size() == expected.size() &&
         CRYPTO_memcmp(given.data(), expected.data(), expected.size()) == 0;
}

}  // namespace Zenmoor::Server
