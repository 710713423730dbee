/*
 * Encodes bytes as padded Base64 through OpenSSL; output is sized in advance, 4 characters per
 * started group of 3.
 */
#include <openssl/evp.h>

#include "engine/net/ImageCodec.h"

namespace engine::net {

std::string Base64(const std::vector<std::uint8_t>& bytes) {
  std::string out(4 * ((bytes.size() + 2) / 3), '\0');
  int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), bytes.data(), static_cast<int>(bytes.size()));
  out.resize(static_cast<size_t>(n < 0 ? 0 : n));
  return out;
}

}  // namespace engine::net
