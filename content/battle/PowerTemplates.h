// Templates of the virus growth and the wind: the seed a breeding virus throws, the gale's
// overlay with its banner, the dust puff and the wind storm.
#pragma once

#include <string_view>

namespace content::battle {

inline constexpr std::string_view kSeedTemplate = "Prefab/_Battle/seed";
inline constexpr std::string_view kStrongWindTemplate = "Prefab/_Battle/StrongWind";
inline constexpr std::string_view kDustTemplate = "Prefab/_Battle/dust";
inline constexpr std::string_view kWindTemplate = "Prefab/_Battle/wind";

void RegisterPowerTemplates();

}  // namespace content::battle
