// libFuzzer entry of the rules tool's reader (built by scripts/fuzz with clang).
#include <cstddef>
#include <cstdint>

#include "tests/battle/rules/fuzz/RulesFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  rulesfuzz::CheckRequestLines(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
