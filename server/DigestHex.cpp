/*
 * Hashes the text in one call with the digest the caller picks, then writes each byte as two hex
 * digits, high half first, so 0xAF becomes "af".
 */
#include "server/DigestHex.h"

#include <openssl/evp.h>

#include <stdexcept>

namespace Zenmoor::Server {

std::string DigestHex(std::string_view text, const EVP_MD* kind) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  if (EVP_Digest(text.data(), text.size(), digest, &size, kind, nullptr) != 1)
    throw std::runtime_error(std::string("no ") + EVP_MD_get0_name(kind) + " digest");
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(2 * size);
  for (unsigned int i = 0; i < size; ++i) {
    out += kHex[digest[i] >> 4];
    out += kHex[digest[i] & 15];
  }
  return out;
}

}  // namespace Zenmoor::Server
