/*
 * Keeps one process-wide table of 32 layer names, which lookups scan in order and Define writes
 * to. Masks are built by looking up each name and setting the bit of its index.
 */
#include "engine/physics/LayerMask.h"

#include <array>

namespace engine {

namespace {
// Layer names are part of the game's set-up, the same for every engine in the process.
std::array<std::string, 32>& Names() {
  static std::array<std::string, 32> names = [] {
    std::array<std::string, 32> n;
    n[0] = "Default";
    n[1] = "TransparentFX";
    n[2] = "Ignore Raycast";
    n[4] = "Water";
    n[5] = "UI";
    n[8] = "Plane";
    return n;
  }();
  return names;
}
constexpr int kFirstUserLayer = 8;
}  // namespace

int LayerMask::NameToLayer(std::string_view name) {
  // Unnamed layers hold empty strings, so an empty name would otherwise match layer 3.
  if (name.empty()) return -1;
  const auto& names = Names();
  for (int i = 0; i < 32; ++i) {
    if (names[i] == name) return i;
  }
  return -1;
}

std::string LayerMask::LayerToName(int layer) { return layer >= 0 && layer < 32 ? Names()[layer] : std::string(); }

uint32_t LayerMask::GetMask(std::initializer_list<std::string_view> names) {
  uint32_t mask = 0;
  for (std::string_view n : names) {
    int layer = NameToLayer(n);
    // "Default" and "UI" give 1 | 32 = 33.
    if (layer >= 0) mask |= 1u << layer;
  }
  return mask;
}

bool LayerMask::Define(int layer, std::string_view name) {
  if (layer < kFirstUserLayer || layer >= 32 || name.empty()) return false;
  int existing = NameToLayer(name);
  // Giving a layer its present name again succeeds; a name stays unique across layers.
  if (existing >= 0 && existing != layer) return false;
  Names()[layer] = std::string(name);
  return true;
}

}  // namespace engine
