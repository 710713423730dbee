// AppResControl: the app's pictures by kind (moods, avatars, won banners) and by name. The scene
// object carries the picture lists; the maps by name are filled when it starts.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"

namespace engine {
class Sprite;
}

namespace Zenmoor::Game::Base {

enum class MoodType { mood = 0, happy = 1, sad = 2, exciting = 3, lose = 4 };

struct NamedSprite {
  std::string name;
  std::shared_ptr<engine::Sprite> sprite;
};

class AppResControl : public engine::Behaviour {
 public:
  std::vector<NamedSprite> spriteMood;
  std::vector<NamedSprite> spriteAvatar;
  std::vector<NamedSprite> spriteWon;
  std::map<std::string, std::shared_ptr<engine::Sprite>, std::less<>> spriteObjDict;
  std::map<std::string, std::shared_ptr<engine::Sprite>, std::less<>> spriteAvatarDict;

  static AppResControl* _instance();

  void Awake() override;
  void Start() override { InitData(); }
  void OnDestroy() override;

  // Fills the maps by name; a later picture of the same name replaces the earlier one.
  void InitData();
  std::shared_ptr<engine::Sprite> GetSpriteByName(std::string_view spriteName) const;
  // A random mood picture, never the last one when there are two or more.
  std::shared_ptr<engine::Sprite> GetSprite() const;
  std::shared_ptr<engine::Sprite> GetMoodSprite(int moodType, int type) const;
  std::shared_ptr<engine::Sprite> GetWonSprite(int won) const;
  std::shared_ptr<engine::Sprite> GetAvatarByName(std::string_view spriteName) const;
  std::shared_ptr<engine::Sprite> GetAvatarSprite(std::string_view avatar) const;
  std::shared_ptr<engine::Sprite> GetAvatarSprite() const;

  // The index GetMoodSprite picks among `count` mood pictures, or -1 for none.
  static int MoodIndex(int moodType, int type, size_t count);

 private:
  static engine::Ref<AppResControl> instance_;
};

}  // namespace Zenmoor::Game::Base
