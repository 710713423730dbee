// The rules tool's reader under hostile input: the input's lines sent, as zenmoor-battle reads
// them, to one session (and each also as a stateless query). Every line gets one reply, a JSON
// object with "ok" (and an "error" text when not ok); every position the tool writes is one it
// reads back; after a move the session's position holds the counts the move reported.
#pragma once

#include <string_view>

namespace rulesfuzz {

void CheckRequestLines(std::string_view input);

inline constexpr int kMaxLines = 32;

}  // namespace rulesfuzz
