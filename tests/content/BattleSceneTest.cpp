/*
 * Builds the board part of the battle scene in a headless engine, starts a battle and checks what
 * a player would see and hear: the camera's fit, zoom and drag, cell selection by pointer, bursts,
 * the lightning strike, and the painted art and generated sounds. Input is injected and frames are
 * stepped by hand, so a result is read only after the step that produces it. The user, game state
 * and cell views are reached through static members, which is why the setup resets what an earlier
 * battle may have left.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>

#include "account/BattleGameUser.h"
#include "battle/AudioController.h"
#include "battle/BattleRoom.h"
#include "battle/CellView.h"
#include "battle/GameController.h"
#include "content/battle/BattleArt.h"
#include "content/battle/BattleScene.h"
#include "content/battle/BattleSounds.h"
#include "content/battle/BattleTemplates.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextMesh.h"
#include "engine/store/Prefs.h"
#include "tests/support/TempPath.h"

namespace {

using namespace Zenmoor::Game::Battle;

class BattleSceneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A file left by an earlier run is removed before opening, so no stored user or setting leaks
    // into the test.
    db_ = testsupport::TestTempPath("zm_battle_scene_", ".db");
    std::filesystem::remove(db_);
    engine::Prefs::Open(db_.string());
    GameUser::ForgetUser();
    GameUser::winding = false;
    GameController::state = GameState::Prepare;
    content::battle::RegisterBattleTemplates();
  }
  void TearDown() override {
    // Closed before the file is removed, as some platforms refuse to delete an open file.
    engine::Prefs::Close();
    std::filesystem::remove(db_);
  }

  // The board part of the battle scene with a battle of the given mode and level started.
  void StartBattle(GAME_MODEL model, int level) {
    // Mode, level and sound switches must be set before the board is built and the game started.
    // The step in between gives the new objects a frame before StartGame is called on the
    // controller.
    GameUser::User().model = model;
    GameUser::User().cur_level = level;
    GameUser::User().music = 1;
    GameUser::User().sound = 1;
    content::battle::BuildBattleBoard();
    engine_.Step(1 / 60.f);
    GameController::instance()->StartGame();
    engine_.Step(1 / 60.f);
  }
  CellView& view(int cell) { return *BattleRoom::views.at(cell); }
  // Viewport coordinates run from 0 to 1 across the screen, so a value strictly between them means
  // the cell's centre is in view.
  engine::Vector3 Viewport(int cell) {
    return engine::Camera::main()->WorldToViewportPoint(view(cell).gameObject()->transform()->position());
  }
  void Shot(const char* name) {
    // Pictures for a person to look at: ZM_SHOT_DIR=/some/dir test_content.
    if (const char* dir = std::getenv("ZM_SHOT_DIR")) {
      std::string error;
      EXPECT_TRUE(engine::WriteScreenshot(std::string(dir) + "/" + name + ".png", &error)) << error;
    }
  }

  engine::Engine engine_;
  std::filesystem::path db_;
};

TEST_F(BattleSceneTest, TheBoardOpensInViewWithItsServices) {
  StartBattle(GAME_MODEL::CLASSICS, 1);
  EXPECT_EQ(engine::Application::targetFrameRate(), 60);
  engine::Camera* camera = engine::Camera::main();
  ASSERT_NE(camera, nullptr);
  EXPECT_FALSE(camera->orthographic);
  // The conversion to Vector2 drops z: a perspective camera stands off the board, and only its
  // centring is checked.
  EXPECT_EQ(engine::Vector2(camera->transform()->position()), (engine::Vector2{0, 0}));
  ASSERT_EQ(BattleRoom::views.size(), 100u);
  for (int corner : {0, 9, 90, 99}) {
    engine::Vector3 vp = Viewport(corner);
    EXPECT_GT(vp.x, 0);
    EXPECT_LT(vp.x, 1);
    EXPECT_GT(vp.y, 0);
    EXPECT_LT(vp.y, 1);
  }
  bool music = false;
  // The list holds every play, so one looping entry for the tune is enough.
  for (const auto& p : engine_.GetService<engine::AudioSystem>().plays()) music |= p.clip == "music" && p.loop;
  EXPECT_TRUE(music);
  Shot("classics");
}

TEST_F(BattleSceneTest, TheWholeBoardIsInViewOnEveryScreenSize) {
  // A columns value of 0 means the board size is not checked for that case; the fit is still
  // checked with the size the level gives.
  struct Case {
    int width, height, level, columns;
  } cases[] = {
      {1080, 1920, 60, 28}, {360, 640, 60, 28}, {1920, 1080, 60, 28}, {1000, 1000, 60, 28},
      {1080, 1920, 1, 6},   {360, 640, 1, 6},   {2560, 1080, 1, 6},   {720, 1600, 20, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " level " + std::to_string(c.level));
    engine::Engine engine;  // a scene of its own for each case
    content::battle::RegisterBattleTemplates();
    // The screen size is set before the board is built, so that the camera is fitted to this
    // case's shape.
    ASSERT_TRUE(engine::Renderer::Get().SetScreenSize(c.width, c.height));
    // The previous case left the static state in a started game.
    GameController::state = GameState::Prepare;
    GameUser::User().model = GAME_MODEL::CHALLENGE;
    GameUser::User().cur_level = c.level;
    content::battle::BuildBattleBoard();
    engine.Step(1 / 60.f);
    GameController::instance()->StartGame();
    engine.Step(1 / 60.f);
    const int n = BattleRoom::COL_COUNT();
    if (c.columns) {
      EXPECT_EQ(n, c.columns);
    }
    engine::Camera* camera = engine::Camera::main();
    ASSERT_NE(camera, nullptr);
    // The frame's corners, one cell outside the cells, are in view; the board is centred and
    // fills the screen's narrower way but for half a cell on either side.
    const float half = 0.5f * static_cast<float>(n + 1);
    // Cells are one unit apart and centred on the origin. With n = 28 the outer centres lie at
    // 13.5, so the frame's corners lie at 14.5.
    const engine::Vector3 low = camera->WorldToViewportPoint({-half, -half, 0});
    const engine::Vector3 high = camera->WorldToViewportPoint({half, half, 0});
    EXPECT_GT(low.x, 0);
    EXPECT_GT(low.y, 0);
    EXPECT_LT(high.x, 1);
    EXPECT_LT(high.y, 1);
    // Equal margins on both sides make the two edges add up to 1, for example 0.1 and 0.9.
    EXPECT_NEAR(low.x + high.x, 1, 1e-3f);
    EXPECT_NEAR(low.y + high.y, 1, 1e-3f);
    // The larger share belongs to the screen's narrower way. The frame spans n + 1 units of the n
    // + 2 in view: 29/30 for 28 columns, 7/8 for 6.
    EXPECT_NEAR(std::max(high.x - low.x, high.y - low.y), (n + 1.0f) / (n + 2.0f), 1e-3f);
    for (int corner : {0, n - 1, n * (n - 1), n * n - 1}) {
      engine::Vector3 vp = Viewport(corner);
      EXPECT_GT(vp.x, low.x);
      EXPECT_LT(vp.x, high.x);
    }
    if (c.width == 1080 && c.level == 60) Shot("challenge28");
  }
}

TEST_F(BattleSceneTest, TheWheelAndADragZoomAndMoveTheBoard) {
  StartBattle(GAME_MODEL::CLASSICS, 1);
  engine::Camera* camera = engine::Camera::main();
  const float fitted = camera->fieldOfView;
  auto& input = engine::InputSystem::Get();
  for (int i = 0; i < 3; ++i) {
    input.InjectWheel({0, 1});
    engine_.Step(1 / 60.f);
  }
  EXPECT_LT(camera->fieldOfView, fitted);
  // Taken after zooming in, since the fitted view is centred and the drag needs room to move.
  // Screen points are compared because the pointer moves in pixels.
  const engine::Vector3 before = camera->WorldToScreenPoint(view(44).gameObject()->transform()->position());
  input.InjectMouseDown({540, 900});
  engine_.Step(1 / 60.f);
  // Press, move and release each get a frame of their own, so the 60 pixels are seen as a drag
  // with the button held.
  input.InjectMouseMove({600, 900});
  engine_.Step(1 / 60.f);
  input.InjectMouseUp({600, 900});
  engine_.Step(1 / 60.f);
  const engine::Vector3 after = camera->WorldToScreenPoint(view(44).gameObject()->transform()->position());
  EXPECT_NEAR(after.x - before.x, 60, 0.1f) << "the board follows the pointer";
  // Ten notches out against three in go well past the starting view, so this also checks that
  // zooming out stops at the fitted view and undoes the drag.
  for (int i = 0; i < 10; ++i) {
    input.InjectWheel({0, -1});
    engine_.Step(1 / 60.f);
  }
  EXPECT_FLOAT_EQ(camera->fieldOfView, fitted);
  EXPECT_EQ(engine::Vector2(camera->transform()->position()), (engine::Vector2{0, 0})) << "back to the whole board";
}

TEST_F(BattleSceneTest, AClickOnTheSceneCellSelectsIt) {
  StartBattle(GAME_MODEL::CHALLENGE, 1);
  const int mine = BattleRoom::instance()->model.player(0).cell_indexes().front();
  // The click is aimed by projecting the cell through the camera, so the test covers the whole way
  // from screen point to cell, not just the handler.
  engine::Vector3 s =
      engine::Camera::main()->WorldToScreenPoint(view(mine).gameObject()->transform()->position());
  auto& input = engine::InputSystem::Get();
  input.InjectMouseDown({s.x, s.y});
  engine_.Step(1 / 60.f);
  input.InjectMouseUp({s.x, s.y});
  engine_.Step(1 / 60.f);
  EXPECT_EQ(BattleRoom::instance()->model.step, 1);
  EXPECT_EQ(BattleRoom::instance()->model.selected_cell, mine);
  Shot("selected");

  const int virus = BattleRoom::instance()->model.player(1).cell_indexes().front();
  s = engine::Camera::main()->WorldToScreenPoint(view(virus).gameObject()->transform()->position());
  input.InjectMouseDown({s.x, s.y});
  engine_.Step(1 / 60.f);
  input.InjectMouseUp({s.x, s.y});
  engine_.Step(1 / 60.f);
  // Step tells the two clicks apart: an own cell raises it to 1, while a virus leaves it at 0
  // although selected_cell changes in both cases.
  EXPECT_EQ(BattleRoom::instance()->model.step, 0);  // the computer's reach shown, nothing selected
  EXPECT_EQ(BattleRoom::instance()->model.selected_cell, virus);
  Shot("reach");
}

// The real bursts start by themselves where a cell changes hands; the strike lands and goes.
TEST_F(BattleSceneTest, BurstsAndTheStrikePlayOnTheBoard) {
  StartBattle(GAME_MODEL::CLASSICS, 1);
  const int virus = BattleRoom::instance()->model.player(1).cell_indexes().front();
  const int mine = BattleRoom::instance()->model.player(0).cell_indexes().front();
  // The views are changed directly, not by a move, so each burst comes from the change of state
  // alone.
  view(virus).SetState(0);  // taken by the player: green
  view(mine).SetState(1);   // taken by the computer: red
  engine_.Step(1 / 60.f);
  for (auto [cell, name] : {std::pair{virus, "green"}, std::pair{mine, "red"}}) {
    SCOPED_TRACE(name);
    // Find looks among the cell's own children, so a burst on another cell would not pass.
    engine::Transform* burst = view(cell).gameObject()->transform()->Find(name);
    ASSERT_NE(burst, nullptr);
    auto* ps = burst->gameObject()->GetComponent<engine::ParticleSystem>();
    ASSERT_NE(ps, nullptr);
    EXPECT_GT(ps->particleCount(), 0);
  }
  view(mine).DestoryVirus();
  // Long enough for the strike to appear, short enough that it has not yet gone.
  engine_.Step(0.1f);
  engine::GameObject* strike = engine::GameObject::Find("lightning");
  ASSERT_NE(strike, nullptr);
  bool crack = false;
  for (const auto& p : engine_.GetService<engine::AudioSystem>().plays()) crack |= p.clip == "lightning";
  EXPECT_TRUE(crack);
  const int other = BattleRoom::instance()->model.player(1).cell_indexes().back();
  view(other).text->text = "5";  // a countdown over a virus, centred on it
  // The bounds are read straight after the text is set, without a step, so they must already fit
  // the new text.
  engine::Vector3 labelAt = view(other).text->bounds().center, cellAt = view(other).gameObject()->transform()->position();
  EXPECT_NEAR(labelAt.x, cellAt.x, 0.02f);
  EXPECT_NEAR(labelAt.y, cellAt.y, 0.02f);
  Shot("effects");
  // Seventy frames are about 1.17 seconds, after which the strike must have removed itself.
  for (int i = 0; i < 70; ++i) engine_.Step(1 / 60.f);
  EXPECT_EQ(engine::GameObject::Find("lightning"), nullptr);
}

// On a crowded board the two sides are told apart by their outline, not only by colour: the virus
// is a spiky star, the cell a disc.
TEST(BattleArtTest, CellAndVirusDifferInShape) {
  engine::PixelCanvas body = content::battle::PaintBody(128), virus = content::battle::PaintVirus(128);
  int differing = 0, total = 0;
  for (int y = 0; y < 128; ++y) {
    for (int x = 0; x < 128; ++x) {
      // Alpha above one half counts as inside the shape; colour is ignored, so only the outlines
      // are compared.
      bool b = body.GetPixel(x, y).a > 0.5f, v = virus.GetPixel(x, y).a > 0.5f;
      total += b || v;
      differing += b != v;
    }
  }
  // The total is the union of both shapes and the differing pixels are those in just one of them.
  // With a union of 10000, more than 2000 must differ; identical outlines give 0.
  EXPECT_GT(differing, total / 5);
}

// Every battle sound is heard (not silent, not clipped to a flat line) and the short ones are short.
TEST(BattleSoundsTest, EveryClipSounds) {
  engine::Engine engine;
  content::battle::BattleSounds& sounds = content::battle::BattleSounds::Get();
  struct Case {
    // A reference, so the table shares the clips held by the sounds object, which must outlive it.
    const engine::AudioClipPtr& clip;
    float maxSeconds;
  };
  for (Case c : {Case{sounds.button, 0.2f}, Case{sounds.click, 0.2f}, Case{sounds.pop, 0.3f}, Case{sounds.smash, 0.5f},
                 Case{sounds.lightning, 1.5f}, Case{sounds.gameOver, 2.5f}, Case{sounds.success, 2.5f},
                 Case{sounds.music, 60.0f}}) {
    ASSERT_TRUE(c.clip);
    SCOPED_TRACE(c.clip->name());
    EXPECT_GT(c.clip->length(), 0.02f);
    EXPECT_LE(c.clip->length(), c.maxSeconds);
    float peak = 0;
    size_t railed = 0;
    for (float v : c.clip->samples()) {
      peak = std::max(peak, std::fabs(v));
      // Samples at or next to full scale count as clipped, whichever their sign.
      railed += std::fabs(v) >= 0.999f;
    }
    EXPECT_GT(peak, 0.1f);
    // Fewer than one sample in a hundred may be clipped: a count of 44100 allows up to 440. The
    // division drops the remainder, so a clip under 100 samples would fail even with none clipped.
    EXPECT_LT(railed, c.clip->sampleCount() / 100);
  }
  EXPECT_GT(sounds.music->length(), 4.0f);  // a tune, not a jingle
}

}  // namespace
