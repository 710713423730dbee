// libFuzzer entry of the record reader (built by scripts/fuzz with clang).
#include <cstddef>
#include <cstdint>

#include "tests/engine/json/fuzz/RecordFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  recordfuzz::CheckRecordText(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
