// Named layers (0..31) of scene objects, and masks of them for queries. The built-in names are
// "Default" (0), "TransparentFX" (1), "Ignore Raycast" (2), "Water" (4), "UI" (5) and the game's
// "Plane" (8); a game may name more with Define.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace engine {

struct LayerMask {
  uint32_t value = 0;

  // -1 for a name no layer has.
  static int NameToLayer(std::string_view name);
  // "" for an unnamed layer or one out of 0..31.
  static std::string LayerToName(int layer);
  // The mask of the named layers; unknown names add nothing.
  static uint32_t GetMask(std::initializer_list<std::string_view> names);
  // Names a layer (8..31); false for a built-in layer, an index out of range or a name in use elsewhere.
  static bool Define(int layer, std::string_view name);
  static bool Contains(uint32_t mask, int layer) { return layer >= 0 && layer < 32 && ((mask >> layer) & 1u); }
};

namespace Physics2D {
inline constexpr uint32_t kAllLayers = 0xFFFFFFFFu;
inline constexpr uint32_t kDefaultRaycastLayers = ~(1u << 2);  // all but "Ignore Raycast"
}  // namespace Physics2D

}  // namespace engine
