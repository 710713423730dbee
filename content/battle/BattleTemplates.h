// The battle's object templates: a board cell, the two bursts and the lightning strike.
#pragma once

#include <string_view>

namespace content::battle {

inline constexpr std::string_view kCellTemplate = "Prefab/_Battle/cell";
inline constexpr std::string_view kGreenTemplate = "Prefab/_Battle/green";
inline constexpr std::string_view kRedTemplate = "Prefab/_Battle/red";
inline constexpr std::string_view kLightningTemplate = "Prefab/_Battle/lightning";

// Draw order within a cell, back to front.
namespace CellLayers {
inline constexpr int Slot = 0;
inline constexpr int Look = 2;
inline constexpr int Line = 3;
inline constexpr int Label = 4;
inline constexpr int Burst = 5;
inline constexpr int Strike = 8;
}  // namespace CellLayers

void RegisterBattleTemplates();

}  // namespace content::battle
