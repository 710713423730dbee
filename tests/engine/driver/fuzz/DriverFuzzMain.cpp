// libFuzzer entry of the driver's command reader (built by scripts/fuzz with clang).
#include <cstddef>
#include <cstdint>

#include "tests/engine/driver/fuzz/DriverFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  driverfuzz::CheckCommandLines(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
