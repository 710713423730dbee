// libFuzzer entry of the server's request reading (built by scripts/fuzz with clang).
#include <cstddef>
#include <cstdint>

#include "tests/server/fuzz/ServerFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  serverfuzz::CheckRequests(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
