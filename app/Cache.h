// Cache: remote pictures (avatars) by their full address, kept for the whole run, and the download
// that shows one in an image. An address without "https://" is taken relative to the avatar
// picture base address (configuration "pictures.avatar_base").
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace engine {
class Sprite;
}
namespace engine::ui {
class Image;
}

namespace Zenmoor::Base {

class Cache {
 public:
  static constexpr const char* kAvatarBaseKey = "pictures.avatar_base";

  // Shows the picture of `url` in `img`: at once from the cache, else after its download (nothing
  // when the download fails or the image is gone by then).
  static void LoadImages(engine::ui::Image* img, std::string_view url);
  // The full address LoadImages fetches for `url`.
  static std::string FullAddress(std::string_view url);

  static std::map<std::string, std::shared_ptr<engine::Sprite>, std::less<>>& SpriteCache();
  static void DeclareConfiguration();
};

}  // namespace Zenmoor::Base
