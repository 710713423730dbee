/*
 * Hands out pictures by name, by index or at random from lists carried by a scene object.
 * InitData, run from Start, copies the mood and avatar lists into maps, so lookups by name find
 * nothing before then, while the random and indexed getters read the lists directly.
 */
#include "app/AppResControl.h"

#include "engine/core/Random.h"
#include "engine/render/Sprite.h"

namespace Zenmoor::Game::Base {
namespace {

std::string_view Trim(std::string_view s) {
  const auto first = s.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  // A non-blank character is known to exist here, so the backward search cannot fail: for " ab "
  // first is 1, the last is 2, and the length is 2.
  return s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
}

std::shared_ptr<engine::Sprite> Lookup(const std::map<std::string, std::shared_ptr<engine::Sprite>, std::less<>>& map,
                                       std::string_view name) {
  if (name.empty()) return nullptr;
  // Only the requested name is trimmed. Keys are used as listed, so a listed name must have no
  // blanks around it to be found.
  auto it = map.find(Trim(name));
  return it == map.end() ? nullptr : it->second;
}

// A random entry with index in [0, count - 1): the last one is left out when there are two or more.
std::shared_ptr<engine::Sprite> RandomButLast(const std::vector<NamedSprite>& list) {
  if (list.empty()) return nullptr;
  // The upper bound is exclusive: 4 entries give Range(0, 3), so index 0, 1 or 2.
  const int index = engine::Random::Range(0, static_cast<int>(list.size()) - 1);
  return list[static_cast<size_t>(index)].sprite;
}

}  // namespace

engine::Ref<AppResControl> AppResControl::instance_;

AppResControl* AppResControl::_instance() { return instance_.get(); }

// Unlike AppController, the object that wakes last takes over the reference.
void AppResControl::Awake() { instance_ = this; }

void AppResControl::OnDestroy() {
  if (instance_.get() == this) instance_ = nullptr;
}

void AppResControl::InitData() {
  // Clearing first means a repeated call leaves no names from an earlier list.
  spriteObjDict.clear();
  spriteAvatarDict.clear();
  for (const auto& s : spriteMood) spriteObjDict[s.name] = s.sprite;
  for (const auto& s : spriteAvatar) spriteAvatarDict[s.name] = s.sprite;
}

std::shared_ptr<engine::Sprite> AppResControl::GetSpriteByName(std::string_view spriteName) const {
  return Lookup(spriteObjDict, spriteName);
}

std::shared_ptr<engine::Sprite> AppResControl::GetSprite() const { return RandomButLast(spriteMood); }

// Pictures 0 and 1 serve moodType 1 and every other value; pictures 2 and 3 do the same for type
// 1, but only when exactly 4 are listed. So (1, 1, 4) gives 2, (2, 1, 4) gives 3 and (2, 1, 5)
// gives 1.
int AppResControl::MoodIndex(int moodType, int type, size_t count) {
  if (count < 2) return -1;
  if (type == 1 && count == 4) return moodType == 1 ? 2 : 3;
  return moodType == 1 ? 0 : 1;
}

std::shared_ptr<engine::Sprite> AppResControl::GetMoodSprite(int moodType, int type) const {
  const int index = MoodIndex(moodType, type, spriteMood.size());
  return index < 0 ? nullptr : spriteMood[static_cast<size_t>(index)].sprite;
}

std::shared_ptr<engine::Sprite> AppResControl::GetWonSprite(int won) const {
  if (spriteWon.size() < 2) return nullptr;
  return spriteWon[won == 1 ? 0 : 1].sprite;
}

std::shared_ptr<engine::Sprite> AppResControl::GetAvatarByName(std::string_view spriteName) const {
  return Lookup(spriteAvatarDict, spriteName);
}

std::shared_ptr<engine::Sprite> AppResControl::GetAvatarSprite(std::string_view avatar) const {
  // A name that maps to a null picture takes the random fallback too, just like an unknown one.
  if (auto found = GetAvatarByName(avatar)) return found;
  return GetAvatarSprite();
}

std::shared_ptr<engine::Sprite> AppResControl::GetAvatarSprite() const { return RandomButLast(spriteAvatar); }

}  // namespace Zenmoor::Game::Base
