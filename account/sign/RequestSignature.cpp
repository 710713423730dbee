/*
 * Turns a set of pairs and a signing key into one text and returns its MD5 digest.
 */
#include "account/sign/RequestSignature.h"

#include "engine/net/digest/Md5.h"

namespace Util {
namespace {

// Pairs b=2 and a=1 with key K give "a=1&b=2&key=K", whatever order they were inserted in.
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
  return engine::net::Md5Hex(SignedText(pairs, signingKey), /*upperCase=*/true);
}

}  // namespace Util
