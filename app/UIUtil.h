// UIUtil: pictures by file name and remote pictures downloaded into images, and the button-tree
// dimming with immediate colours. Remote addresses without a scheme are completed with the remote
// picture base address (configuration "pictures.remote_base").
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"

namespace engine {
class GameObject;
class Sprite;
class Texture;
}  // namespace engine
namespace engine::ui {
class Image;
}

namespace Zenmoor::Game::Base {

class UIUtil : public engine::Behaviour {
 public:
  static constexpr const char* kRemoteBaseKey = "pictures.remote_base";
  using onGetImageComplete = std::function<void(std::shared_ptr<engine::Texture>)>;

  // The kept object "UIUtil", made on first use.
  static UIUtil* Instance();
  void OnDestroy() override;

  // The picture resource "Textrues/<fileName>"; null for an empty or unknown name.
  static std::shared_ptr<engine::Sprite> loadSprite(std::string_view fileName);
  // Picture resources by path ("Textrues/coin"), registered by the content.
  static void RegisterPicture(std::string path, std::shared_ptr<engine::Sprite> sprite);

  static std::string FullAddress(std::string_view imageUrl);
  static void downloadImage(std::string_view imageUrl, onGetImageComplete callback);
  static void downloadImageWithloading(std::string_view imageUrl, engine::ui::Image* image, engine::GameObject* loading);
  static void downloadImage(std::string_view imageUrl, engine::ui::Image* image, engine::GameObject* loading);

  // Every button under `obj` (itself included) off, images at alpha 0.5, labels white at 0.2 — at once.
  void ButtonDisable(engine::GameObject* obj);
  // Buttons on, images and labels opaque white.
  void ButtonRestore(engine::GameObject* obj);
  void AnimationStart(float f);
  void FadeTo(engine::GameObject*) {}
  void FadeTo(engine::GameObject*, float) {}
  void AnimationEnd(engine::GameObject*) {}
  void ButtonFade(engine::GameObject*) {}

  static void DeclareConfiguration();

 private:
  static std::map<std::string, std::shared_ptr<engine::Sprite>, std::less<>>& Pictures();
  static engine::Ref<UIUtil> instance_;
};

}  // namespace Zenmoor::Game::Base
