/*
 * Upper-cases the name on waking, so that the unlock flag is then looked up under the upper-case
 * key.
 */
#include "shoot/CharacterInfo.h"

#include <cctype>

#include "engine/store/Prefs.h"

namespace Zenmoor::Game::Shoot {

bool CharacterInfo::IsUnlocked() const { return isFree || engine::Prefs::GetInt(characterName) == 1; }

void CharacterInfo::Awake() {
  for (char& ch : characterName) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
}

}  // namespace Zenmoor::Game::Shoot
