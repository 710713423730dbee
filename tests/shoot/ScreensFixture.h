// The shooter's headless field (ShootFixture) with what its screens need: the scene's "Canvas", a
// toast built from the game's toast component, the button, tick and unlock clips, a server address
// on 127.0.0.1 that refuses connections (a registration or submission is seen as a pending request
// and fails), small UI builders, and a few character templates.
#pragma once

#include <string>

#include "account/ServerRequest.h"
#include "account/ShootGameUser.h"
#include "app/Show.h"
#include "engine/core/Config.h"
#include "engine/core/Log.h"
#include "engine/net/HttpClient.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "shoot/CharacterController.h"
#include "shoot/CharacterInfo.h"
#include "tests/shoot/ShootFixture.h"

namespace shoot_test {

inline engine::ui::RectTransform* UiNode(const std::string& name, engine::Transform* parent,
                                         engine::Vector2 pos = {}, engine::Vector2 size = {100, 100}) {
  auto* rt = GameObject::Create(name, parent)->AddComponent<engine::ui::RectTransform>();
  rt->setSizeDelta(size);
  rt->setAnchoredPosition(pos);
  return rt;
}

inline engine::ui::Text* UiLabel(const std::string& name, engine::Transform* parent) {
  return UiNode(name, parent)->gameObject()->AddComponent<engine::ui::Text>();
}

inline engine::ui::Button* UiButton(const std::string& name, engine::Transform* parent) {
  auto* obj = UiNode(name, parent)->gameObject();
  obj->AddComponent<engine::ui::Image>();
  return obj->AddComponent<engine::ui::Button>();
}

// A character template: a square picture, a triangle of its own size, its store data.
inline void RegisterCharacter(engine::Engine& engine, const std::string& name, int price, float side) {
  engine.resources().Register("character/" + name, [name, price, side] {
    auto* root = GameObject::Create(name);
    root->AddComponent<engine::SpriteRenderer>()->sprite = Square(side);
    auto* shape = root->AddComponent<engine::PolygonCollider2D>();
    shape->isTrigger = true;
    shape->setPoints({{-side / 2, -side / 2}, {side / 2, -side / 2}, {0, side / 2}});
    auto* info = root->AddComponent<CharacterInfo>();
    info->characterName = name;  // lower case: the store data turns it to upper case
    info->characterPrice = price;
    info->isFree = price == 0;
    return root;
  });
}

class ScreensFixture : public ShootFixture {
 protected:
  void SetUp() override {
    ShootFixture::SetUp();
    engine::Config::Set("server.api4", "https://127.0.0.1:1/api/");
    RegisterToast();
    for (auto [sound, name] : {std::pair{&audio->button, "button"}, {&audio->tick, "tick"}, {&audio->unlock, "unlock"}}) {
      sound->clip = engine::AudioClip::Create(name, std::vector<float>(4410, 0.1f));
    }
    canvas = engine::ui::Canvas::Create("Canvas")->transform();
  }
  void TearDown() override {
    engine::Config::Reset();
    ShootFixture::TearDown();
  }

  void RegisterToast() {
    engine_.resources().Register(Zenmoor::Base::Show::kTemplate, [] {
      auto* root = UiNode("Show", nullptr);
      root->StretchToParent();
      auto* toast = root->gameObject()->AddComponent<Zenmoor::Base::Show>();
      auto* box = UiNode("background", root->transform());
      toast->background = box->gameObject()->AddComponent<engine::ui::Image>();
      box->gameObject()->SetActive(false);
      auto* text = UiNode("messagesText", box->transform());
      toast->messagesText = text->gameObject()->AddComponent<engine::ui::Text>();
      toast->textRt = text;
      return root->gameObject();
    });
  }

  // The toast's text while it shows, else "".
  static std::string Toast() {
    Zenmoor::Base::Show* toast = Zenmoor::Base::Show::instance();
    if (!toast || !toast->messagesText || !toast->messagesText->gameObject()->activeInHierarchy()) return "";
    return toast->messagesText->text();
  }
  // Requests under way, and the registrations waiting for the one before them.
  static size_t PendingRequests() {
    using Line = ServerRequest::LineOf<Zenmoor::Game::Shoot::GameUser>;
    return engine::net::HttpClient::Get().pending() + engine::Engine::Current().GetService<Line>().waiting();
  }
  static bool Logged(std::string_view text, uint64_t since) { return engine::LogRing::Contains(text, since); }
  // Seconds of game time at the fixed step.
  void Seconds(float s) { Frames(static_cast<int>(s * 60 + 0.5f)); }

  engine::Transform* canvas = nullptr;
};

}  // namespace shoot_test
