// MD5 digests (OpenSSL EVP) for request signatures and device codes; not for passwords or secrets.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace engine::net {

std::array<std::uint8_t, 16> Md5(std::string_view bytes);
// Two hexadecimal digits per byte, first byte first.
std::string Md5Hex(std::string_view bytes, bool upperCase);

}  // namespace engine::net
