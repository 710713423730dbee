#include "account/sign/RequestSignature.h"

#include <openssl/evp.h>

#include <stdexcept>

namespace Util {
namespace {

std::string SignedText(const std::map<std::string, std::string>& pairs, std::string_view signingKey) {
  std::string text;
  for (const auto& [key, value] : pairs) {
    text += key;
    text += '=';
    text += value;
    text += '&';
  }
  text += "key=";
  text += signingKey;
  return text;
}

}  // namespace

std::string GetAppSign(const std::map<std::string, std::string>& pairs, std::string_view signingKey) {
  const std::string text = SignedText(pairs, signingKey);
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_Digest(text.data(), text.size(), digest, &length, EVP_md5(), nullptr) != 1 || length != 16)
    throw std::runtime_error("MD5 is not available");
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(2 * length);
  for (unsigned int i = 0; i < length; ++i) {
    out.push_back(kHex[digest[i] >> 4]);
    out.push_back(kHex[digest[i] & 0xF]);
  }
  return out;
}

}  // namespace Util
