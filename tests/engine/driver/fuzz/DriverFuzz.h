// The driver's command reader under hostile input: the whole game on a headless engine, from its
// first scene with empty settings, fed the input's lines one by one, as `zenmoor --drive` reads them. Every line gets exactly one reply,
// a JSON object on one line with "ok" (and an "error" text when not ok); nothing may crash, hang or
// leak. Commands that run frames are held to a small number so that an input stays cheap.
#pragma once

#include <string_view>

namespace driverfuzz {

// Runs every line of `input` (at most kMaxLines, the frames they ask for capped) through the
// driver on an engine with the game registered, and checks each reply. The engine is kept for the
// next inputs (emptied of objects, settings and records), and replaced every kInputsPerEngine.
void CheckCommandLines(std::string_view input);

inline constexpr int kMaxLines = 32;
inline constexpr long long kMaxFramesPerCommand = 30;
inline constexpr long long kMaxFramesPerInput = 150;
inline constexpr int kInputsPerEngine = 500;

}  // namespace driverfuzz
