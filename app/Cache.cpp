/*
 * Shows remote pictures in UI images and caches them by full address. LoadImages shows a cached
 * sprite at once; otherwise it sends a request whose callback decodes the body, builds a sprite,
 * shows it and stores it. Requests for one address made before the first finishes each download
 * it.
 */
#include "app/Cache.h"

#include "engine/core/Config.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/net/HttpClient.h"
#include "engine/render/ImageDecoder.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"
#include "engine/ui/Image.h"

namespace Zenmoor::Base {
namespace {

void ShowSprite(engine::ui::Image* img, std::shared_ptr<engine::Sprite> sprite, bool tint) {
  img->sprite = std::move(sprite);
  // Only the path after a download asks for this; a cached picture leaves the image's color as it
  // was.
  if (tint) img->setColor({1, 1, 1, 250.0f / 255.0f});
  img->SetNativeSize();
}

}  // namespace

void Cache::DeclareConfiguration() {
  engine::Config::Declare(kAvatarBaseKey, "\"https://127.0.0.1:8443/avatar/\"",
                          "base address of avatar pictures given by name");
}

std::map<std::string, std::shared_ptr<engine::Sprite>, std::less<>>& Cache::SpriteCache() {
  static std::map<std::string, std::shared_ptr<engine::Sprite>, std::less<>> cache;
  return cache;
}

std::string Cache::FullAddress(std::string_view url) {
  if (url.find("https://") != std::string_view::npos) return std::string(url);
  // Declaring the key right before reading it spares callers any setup. The name is appended as it
  // is, so the base must end with a slash.
  DeclareConfiguration();
  return engine::Config::GetString(kAvatarBaseKey) + std::string(url);
}

void Cache::LoadImages(engine::ui::Image* img, std::string_view url) {
  if (!img) return;
  const std::string address = FullAddress(url);
  auto& cache = SpriteCache();
  if (auto it = cache.find(address); it != cache.end()) {
    ShowSprite(img, it->second, false);
    return;
  }
  engine::net::HttpRequest request;
  request.method = "GET";
  request.url = address;
  // The callback runs later, so it holds a Ref instead of the raw pointer and can tell whether the
  // image still exists.
  engine::Ref<engine::ui::Image> target(img);
  engine::net::HttpClient::Get().Send(std::move(request), [target, address](const engine::net::HttpRequest&,
                                                                            const engine::net::HttpResult& result) {
    // A failed download leaves the image as it was and caches nothing, so a later call tries
    // again.
    if (!result.ok()) return;
    std::string error;
    auto canvas = engine::DecodeImage(result.response->body, &error);
    if (!canvas) {
      engine::Debug::LogWarning("picture " + address + ": " + error);
      return;
    }
    if (!target) return;  // the image went away meanwhile
    auto sprite = engine::Sprite::Create(engine::Texture::Create(std::move(*canvas)), {}, {0.5f, 0.5f}, 100);
    // Must come before the emplace, which moves the sprite away; in the other order the image
    // could receive null.
    ShowSprite(target.get(), sprite, true);
    SpriteCache().emplace(address, std::move(sprite));  // keeps an earlier entry of the same address
  });
}

}  // namespace Zenmoor::Base
