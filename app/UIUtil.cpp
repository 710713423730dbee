/*
 * Looks up registered sprites, downloads pictures for callbacks or UI images, and enables and
 * recolours whole button trees. A download completes its address in FullAddress(), then Fetch()
 * requests and decodes it and hands the texture to the completion given by the caller. The lookups
 * and downloads are static and work without the kept instance.
 */
#include "app/UIUtil.h"

#include "engine/core/Config.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/net/HttpClient.h"
#include "engine/render/ImageDecoder.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace Zenmoor::Game::Base {
namespace {

// Applies the same state and colours to the object and, recursively, to its descendants; an object
// may carry any mix of the three components.
void Walk(engine::GameObject* obj, bool enable, engine::Color image, engine::Color label) {
  if (!obj) return;
  if (auto* button = obj->GetComponent<engine::ui::Button>()) button->setEnabled(enable);
  if (auto* img = obj->GetComponent<engine::ui::Image>()) img->setColor(image);
  if (auto* text = obj->GetComponent<engine::ui::Text>()) text->setColor(label);
  for (engine::Transform* child : obj->transform()->children()) Walk(child->gameObject(), enable, image, label);
}

// Fetches a picture and hands the decoded texture over, or nothing without one.
void Fetch(const std::string& address, std::function<void(std::shared_ptr<engine::Texture>)> done) {
  engine::net::HttpRequest request;
  request.method = "GET";
  request.url = address;
  request.allowCache = true;
  engine::net::HttpClient::Get().Send(std::move(request), [address, done = std::move(done)](
                                                              const engine::net::HttpRequest&,
                                                              const engine::net::HttpResult& result) {
    // Each path through this handler calls `done` once, with null when the request or the decoding
    // failed, so that callers can still finish up.
    if (!result.ok()) {
      done(nullptr);
      return;
    }
    std::string error;
    auto canvas = engine::DecodeImage(result.response->body, &error);
    if (!canvas) {
      engine::Debug::LogWarning("picture " + address + ": " + error);
      done(nullptr);
      return;
    }
    done(engine::Texture::Create(std::move(*canvas)));
  });
}

}  // namespace

engine::Ref<UIUtil> UIUtil::instance_;

void UIUtil::DeclareConfiguration() {
  engine::Config::Declare(kRemoteBaseKey, "\"https://127.0.0.1:8443\"",
                          "base address of remote pictures given without a scheme");
}

UIUtil* UIUtil::Instance() {
  if (!instance_) {
    auto* obj = engine::GameObject::Create("UIUtil");
    engine::DontDestroyOnLoad(obj);
    instance_ = obj->AddComponent<UIUtil>();
  }
  return instance_.get();
}

void UIUtil::OnDestroy() {
  // Only the current instance clears the reference; the next Instance() call then creates a new
  // object.
  if (instance_.get() == this) instance_ = nullptr;
}

std::map<std::string, std::shared_ptr<engine::Sprite>, std::less<>>& UIUtil::Pictures() {
  // Built on the first call, so pictures can be registered even while other static objects are
  // still being initialised.
  static std::map<std::string, std::shared_ptr<engine::Sprite>, std::less<>> pictures;
  return pictures;
}

void UIUtil::RegisterPicture(std::string path, std::shared_ptr<engine::Sprite> sprite) {
  // Registering a path a second time replaces the earlier sprite.
  Pictures()[std::move(path)] = std::move(sprite);
}

std::shared_ptr<engine::Sprite> UIUtil::loadSprite(std::string_view fileName) {
  if (fileName.empty()) return nullptr;
  // The name "coin" is looked up as "Textrues/coin"; the prefix must be spelled exactly as in the
  // registered paths.
  auto it = Pictures().find("Textrues/" + std::string(fileName));
  return it == Pictures().end() ? nullptr : it->second;
}

std::string UIUtil::FullAddress(std::string_view imageUrl) {
  if (imageUrl.find("http://") != std::string_view::npos || imageUrl.find("https://") != std::string_view::npos)
    return std::string(imageUrl);
  std::string path(imageUrl);
  // Each "../../" shrinks to a single slash, so "../../img/a.png" becomes "/img/a.png" and can
  // follow the base address directly.
  for (size_t at = path.find("../../"); at != std::string::npos; at = path.find("../../", at + 1)) path.replace(at, 6, 1, '/');
  // Declares the key before it is read, so the default applies even if nothing declared it
  // earlier.
  DeclareConfiguration();
  return engine::Config::GetString(kRemoteBaseKey) + path;
}

void UIUtil::downloadImage(std::string_view imageUrl, onGetImageComplete callback) {
  if (imageUrl.empty()) return;
  Fetch(FullAddress(imageUrl), [callback = std::move(callback)](std::shared_ptr<engine::Texture> texture) {
    // The callback runs only with a texture; a failed download gives its caller no signal.
    if (texture && callback) callback(std::move(texture));
  });
}

void UIUtil::downloadImageWithloading(std::string_view imageUrl, engine::ui::Image* image, engine::GameObject* loading) {
  downloadImage(imageUrl, image, loading);
}

void UIUtil::downloadImage(std::string_view imageUrl, engine::ui::Image* image, engine::GameObject* loading) {
  if (imageUrl.empty()) return;
  const std::string address = FullAddress(imageUrl);
  engine::Debug::Log(" url : " + address);
  // The image and the spinner may be destroyed while the download runs, so both are held as
  // references and tested on completion.
  engine::Ref<engine::ui::Image> target(image);
  engine::Ref<engine::GameObject> spinner(loading);
  Fetch(address, [target, spinner](std::shared_ptr<engine::Texture> texture) {
    // Comes before the early returns, so the spinner disappears after a failed download as well.
    if (spinner) spinner->SetActive(false);
    if (!target) {
      engine::Debug::Log(" setImage IsDestroyed = true");
      return;
    }
    // On failure the image keeps the sprite it had.
    if (!texture) return;
    target->sprite = engine::Sprite::Create(std::move(texture), {}, {0.5f, 0.5f});
  });
}

void UIUtil::ButtonDisable(engine::GameObject* obj) { Walk(obj, false, {1, 1, 1, 0.5f}, {1, 1, 1, 0.2f}); }

// The colours from before the dimming are not stored, so a tinted image or label comes back white
// rather than in its own tint.
void UIUtil::ButtonRestore(engine::GameObject* obj) { Walk(obj, true, engine::Color::white(), engine::Color::white()); }

void UIUtil::AnimationStart(float f) { engine::Debug::Log("start :" + std::to_string(f)); }

}  // namespace Zenmoor::Game::Base
