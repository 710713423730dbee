// A headless battle scene for the component tests: a fresh settings file, a minimal cell template
// (both looks, outline, label), burst and seed templates, and the room with its controller.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "account/BattleGameUser.h"
#include "app/Show.h"
#include "battle/BattleRoom.h"
#include "battle/CellView.h"
#include "battle/LoadResource.h"
#include "battle/GameController.h"
#include "battle/UIController.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextMesh.h"
#include "engine/store/Prefs.h"
#include "engine/ui/Text.h"
#include "tests/support/TempPath.h"

namespace battle_test {

using namespace Zenmoor::Game::Battle;

// SetUp leaves the battle in Prepare with no cells placed; Start builds the board, so Position,
// view and Click are for use after it. A derived fixture that overrides SetUp must call this one
// first.
class BattleFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    db_ = testsupport::TestTempPath("zm_battle_", ".db");
    // A file left by an aborted run would bring its old settings into this test.
    std::filesystem::remove(db_);
    engine::Prefs::Open(db_.string());
    GameUser::ForgetUser();
    // These are static and outlive the engine, so values from an earlier test must be reset here.
    GameUser::winding = false;
    GameController::state = GameState::Prepare;
    // A fixed seed makes the computer's choices and the random delays repeat from run to run.
    engine::Random::InitSeed(20261222);
    engine_.resources().Register("Prefab/_Battle/cell", [] {
      auto* root = engine::GameObject::Create("cell");
      auto* view = root->AddComponent<CellView>();
      view->body = engine::GameObject::Create("body", root->transform());
      view->ai = engine::GameObject::Create("ai", root->transform());
      view->line = engine::GameObject::Create("line", root->transform())->AddComponent<engine::SpriteRenderer>();
      view->text = engine::GameObject::Create("text", root->transform())->AddComponent<engine::TextMesh>();
      // Both looks and the outline start hidden; the cell's state decides which are shown.
      view->body->SetActive(false);
      view->ai->SetActive(false);
      view->line->setEnabled(false);
      return root;
    });
    for (const char* path : {"Prefab/_Battle/green", "Prefab/_Battle/red", "Prefab/_Battle/seed"}) {
      // The path is captured by value, since the builder runs after the loop has ended.
      engine_.resources().Register(path, [path] { return engine::GameObject::Create(path); });
    }
    auto* obj = engine::GameObject::Create("GameMain");
    controller_ = obj->AddComponent<GameController>();
    room_ = obj->AddComponent<BattleRoom>();
    room_->background = engine::GameObject::Create("background");
  }
  void TearDown() override {
    engine::Time::setTimeScale(1);
    // The file is closed before it is removed, as some platforms refuse to delete an open one.
    engine::Prefs::Close();
    std::filesystem::remove(db_);
  }

  void Start(GAME_MODEL model, int level, bool winding = false) {
    // The mode and level go into the user record first, because StartGame takes no arguments and
    // picks them up from there.
    GameUser::User().model = model;
    GameUser::User().cur_level = level;
    GameUser::winding = winding;
    controller_->StartGame();
  }
  // Game time in steps of 1/20 s.
  void Run(float seconds) {
    // The loop counts unscaled time: at a time scale of 5 each step moves game time on by 0.25 s.
    // A length between steps rounds up, so Run(0.12f) takes three steps.
    for (float t = 0; t < seconds; t += 0.05f) engine_.Step(0.05f);
  }
  // A "Canvas" and a plain toast template, so that the notices of the powers can be read.
  void WithToasts() {
    engine::GameObject::Create("Canvas");
    engine_.resources().Register(Zenmoor::Base::Show::kTemplate, [] {
      auto* root = engine::GameObject::Create("Show");
      auto* toast = root->AddComponent<Zenmoor::Base::Show>();
      toast->messagesText = engine::GameObject::Create("text", root->transform())->AddComponent<engine::ui::Text>();
      return root;
    });
  }
  static std::string Toast() {
    auto* toast = Zenmoor::Base::Show::instance();
    // Gives an empty string when there is no toast or it has no text, so tests can compare without
    // checking for null.
    return toast && toast->messagesText ? toast->messagesText->text() : "";
  }
  // Puts the sides on these cells (oldest first) and shows them on the views.
  void Position(const std::vector<int>& players, const std::vector<int>& viruses) {
    // Loading a position changes the model alone, so each view is then redrawn from its board
    // value.
    model().load_position(players, viruses);
    for (int i = 0; i < model().cell_count(); ++i) view(i).SetStateData(model().board[i]);
  }
  BattleBoard& model() { return room_->model; }
  // The cell must be a valid index on the current board; it is not checked here.
  CellView& view(int cell) { return *BattleRoom::views[cell]; }
  void Click(int cell) {
    CellView& v = view(cell);
    // Calls the room directly with the type the view shows at this moment, without passing through
    // OnPointerClick.
    BattleRoom::on_click(cell, v.cell_type, v.gameObject()->transform()->position());
  }
  void ExpectConsistent() {
    std::string why;
    EXPECT_TRUE(model().consistent(&why)) << why;
  }

  // Declared first, so it is destroyed last; the controller and room pointers below refer to
  // components in its scene and do not own them.
  engine::Engine engine_;
  std::filesystem::path db_;
  GameController* controller_ = nullptr;
  BattleRoom* room_ = nullptr;
};

}  // namespace battle_test
