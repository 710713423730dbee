/*
 * Turns key names into KeyCode values and back. KeyFromName tries single characters, then the two
 * tables, then the numbered forms, and gives an empty result when nothing fits. KeyName works out
 * letters, digits and function keys by offset and looks the rest up in kNames, so the name of a
 * real key parses back to the same key. Both need the A..Z, Alpha0..Alpha9 and F1..F12 runs to
 * stay contiguous and in order in the enum.
 */
#include "engine/input/KeyCode.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace engine {

namespace {

struct Named {
  const char* name;
  KeyCode key;
};

constexpr Named kNames[] = {
    {"Escape", KeyCode::Escape},       {"Return", KeyCode::Return},         {"Backspace", KeyCode::Backspace},
    {"Delete", KeyCode::Delete},       {"Tab", KeyCode::Tab},               {"Space", KeyCode::Space},
    {"LeftArrow", KeyCode::LeftArrow}, {"RightArrow", KeyCode::RightArrow}, {"UpArrow", KeyCode::UpArrow},
    {"DownArrow", KeyCode::DownArrow}, {"Home", KeyCode::Home},             {"End", KeyCode::End},
    {"PageUp", KeyCode::PageUp},       {"PageDown", KeyCode::PageDown},     {"LeftShift", KeyCode::LeftShift},
    {"RightShift", KeyCode::RightShift}, {"LeftControl", KeyCode::LeftControl},
    {"RightControl", KeyCode::RightControl}, {"LeftAlt", KeyCode::LeftAlt}, {"RightAlt", KeyCode::RightAlt},
};

// Read for parsing only, so KeyName never returns these spellings: "back" gives Escape, whose name
// stays "Escape".
constexpr Named kAliases[] = {
    {"esc", KeyCode::Escape},  {"back", KeyCode::Escape},       {"enter", KeyCode::Return},
    {"left", KeyCode::LeftArrow}, {"right", KeyCode::RightArrow}, {"up", KeyCode::UpArrow},
    {"down", KeyCode::DownArrow}, {"shift", KeyCode::LeftShift}, {"ctrl", KeyCode::LeftControl},
    {"alt", KeyCode::LeftAlt},
};

bool EqualNoCase(std::string_view a, std::string_view b) {
  // Sizes are compared first because std::equal reads b for as long as a lasts. The casts keep
  // bytes above 127 from reaching tolower as negative values.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

}  // namespace

std::optional<KeyCode> KeyFromName(std::string_view name) {
  if (name.size() == 1) {
    char c = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
    if (c >= 'A' && c <= 'Z') return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (c - 'A'));
    if (c >= '0' && c <= '9') return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + (c - '0'));
    if (c == ' ') return KeyCode::Space;
  }
  for (const Named& n : kNames) {
    if (EqualNoCase(name, n.name)) return n.key;
  }
  for (const Named& n : kAliases) {
    if (EqualNoCase(name, n.name)) return n.key;
  }
  // Takes back the form KeyName writes for digits: "Alpha7" gives Alpha0 + 7.
  if (name.size() == 6 && EqualNoCase(name.substr(0, 5), "alpha") && std::isdigit(static_cast<unsigned char>(name[5]))) {
    return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + (name[5] - '0'));
  }
  if ((name.size() == 2 || name.size() == 3) && (name[0] == 'F' || name[0] == 'f')) {
    int n = 0;
    for (char c : name.substr(1)) {
      if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
      n = n * 10 + (c - '0');
    }
    // "F5" and "F05" both give F1 + 5 - 1; "F0" and "F13" fall through to the empty result.
    if (n >= 1 && n <= 12) return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + n - 1);
  }
  return std::nullopt;
}

std::string KeyName(KeyCode key) {
  int k = static_cast<int>(key);
  if (key >= KeyCode::A && key <= KeyCode::Z) return std::string(1, static_cast<char>('A' + k - static_cast<int>(KeyCode::A)));
  if (key >= KeyCode::Alpha0 && key <= KeyCode::Alpha9) return "Alpha" + std::to_string(k - static_cast<int>(KeyCode::Alpha0));
  if (key >= KeyCode::F1 && key <= KeyCode::F12) return std::string("F").append(std::to_string(k - static_cast<int>(KeyCode::F1) + 1));
  for (const Named& n : kNames) {
    if (n.key == key) return n.name;
  }
  // KeyCode::None and Count end here; KeyFromName does not accept "None".
  return "None";
}

}  // namespace engine
