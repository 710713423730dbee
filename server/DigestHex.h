// A message digest (SHA-1, SHA-256, ...) of a text as lower-case hexadecimal.
#pragma once

#include <string>
#include <string_view>

typedef struct evp_md_st EVP_MD;

namespace Zenmoor::Server {

// Throws std::runtime_error when the digest cannot be made.
std::string DigestHex(std::string_view text, const EVP_MD* kind);

}  // namespace Zenmoor::Server
