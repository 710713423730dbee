// Base64 in the browser build, which has no OpenSSL: libsodium's codec, in the same standard alphabet
// with padding as the desktop's.
#include <sodium.h>

#include "engine/net/ImageCodec.h"

namespace engine::net {

std::string Base64(const std::vector<std::uint8_t>& bytes) {
  const int variant = sodium_base64_VARIANT_ORIGINAL;
  std::string out(sodium_base64_encoded_len(bytes.size(), variant), '\0');
  sodium_bin2base64(out.data(), out.size(), bytes.data(), bytes.size(), variant);
  out.resize(out.size() - 1);  // the terminating NUL
  return out;
}

}  // namespace engine::net
