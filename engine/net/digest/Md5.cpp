/*
 * Hashes a byte string with one OpenSSL call and can spell the 16 result bytes as 32 hexadecimal
 * digits.
 */
#include "engine/net/digest/Md5.h"

#include <openssl/evp.h>

#include <stdexcept>

namespace engine::net {

std::array<std::uint8_t, 16> Md5(std::string_view bytes) {
  std::array<std::uint8_t, 16> out{};
  unsigned int size = 0;
  if (EVP_Digest(bytes.data(), bytes.size(), out.data(), &size, EVP_md5(), nullptr) != 1 || size != out.size())
    throw std::runtime_error("MD5 is not available");
  return out;
}

std::string Md5Hex(std::string_view bytes, bool upperCase) {
  const char* digits = upperCase ? "0123456789ABCDEF" : "0123456789abcdef";
  std::string hex;
  hex.reserve(32);
  for (std::uint8_t b : Md5(bytes)) {
    // The high half comes first: byte 0x3A becomes "3a", or "3A" in upper case.
    hex += digits[b >> 4];
    hex += digits[b & 15];
  }
  return hex;
}

}  // namespace engine::net
