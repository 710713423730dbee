// The battle scene as the game builds it (board, screens, panels, sounds): the powers, the end of a
// battle and what the screens show, driven through the scene's own buttons.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "account/BattleGameUser.h"
#include "battle/AudioController.h"
#include "engine/audio/AudioSource.h"
#include "app/Show.h"
#include "battle/BattleRoom.h"
#include "battle/CellView.h"
#include "battle/GameController.h"
#include "battle/GameoverController.h"
#include "battle/GuideController.h"
#include "battle/StrongWind.h"
#include "battle/UIController.h"
#include "content/Content.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/json/Json.h"
#include "engine/render/Renderer.h"
#include "engine/store/Prefs.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "tests/support/TempPath.h"

namespace {

using namespace Zenmoor::Game::Battle;

// One engine for the suite, so that the scene's pictures are painted once; every test loads the
// scene afresh over a fresh settings file.
class BattleScreensTest : public ::testing::Test {
 protected:
  // The engine and the registered content are set up once here; each SetUp afterwards only resets
  // state and loads the scene.
  static void SetUpTestSuite() {
    shared_ = std::make_unique<engine::Engine>(engine::EngineOptions{.headless = true});
    content::RegisterAll();
  }
  // Resetting the pointer here destroys the engine while the test program still runs, instead of
  // leaving it to the destruction of statics at exit.
  static void TearDownTestSuite() { shared_.reset(); }

  // The engine and the static game state outlive a single test, so whatever an earlier test may
  // have changed is put back before the scene loads. The order matters: the settings file is
  // opened and the old user forgotten before User() is called, and the record is filled in before
  // LoadScene, so the scene starts with these values.
  void SetUp() override {
    // A notice left by an earlier test would otherwise still be there for Toast() to read.
    if (auto* toast = Zenmoor::Base::Show::instance()) engine::Destroy(toast->gameObject());
    engine::Time::setTimeScale(1);
    // The phone-size test leaves the shared renderer at 360 by 640, so the reference size is set
    // again for each test.
    engine::Renderer::Get().SetScreenSize(1080, 1920);
    db_ = testsupport::TestTempPath("zm_screens_scene_", ".db");
    // Removing the file before opening it keeps a leftover of an interrupted run from being read
    // as this test's record.
    std::filesystem::remove(db_);
    engine::Prefs::Open(db_.string());
    GameUser::ForgetUser();
    GameUser::replay = false;
    GameUser::winding = false;
    GameController::state = GameState::Prepare;
    GameUser& user = GameUser::User();
    user.name = "Mia";
    user.update_time = DateTime::Now();  // no registration at scene start
    user.music = 1;
    user.sound = 1;
    GuideController::SetPlay(1);
    engine::SceneManager::LoadScene("BattleMain");
    engine_.RunFrames(2);
  }
  // A test may end with time stopped, as the quit dialog test does with a scale of 0. The store is
  // closed before its file is removed, because some systems refuse to delete an open file.
  void TearDown() override {
    engine::Time::setTimeScale(1);
    GameUser::winding = false;
    engine::Prefs::Close();
    std::filesystem::remove(db_);
  }

  UIController& ui() { return *UIController::instance(); }
  BattleRoom& room() { return *BattleRoom::instance(); }
  engine::GameObject* Find(const std::string& path) { return engine::GameObject::Find(path); }
  // This rests wholly on Find: an object that Find does not return counts as not shown, whatever
  // the reason.
  bool Shown(const std::string& path) { return Find(path) != nullptr; }
  std::string TextAt(const std::string& path) {
    engine::GameObject* o = Find(path);
    auto* t = o ? o->GetComponent<engine::ui::Text>() : nullptr;
    return t ? t->text() : "<none>";
  }
  // A press on the button at `path`, routed as a person's press is.
  void Press(const std::string& path) {
    // The ASSERT macros return from this helper only, so after a failed press the calling test is
    // marked as failed but goes on. The step at the end gives the scene one frame to react before
    // the caller looks at it.
    engine::GameObject* o = Find(path);
    ASSERT_NE(o, nullptr) << path;
    auto click = engine::ui::EventSystem::Get().Click(o);
    ASSERT_TRUE(click.clicked) << path << ": " << click.error;
    engine_.Step(1 / 60.f);
  }
  // Time advances in fixed frames of a sixtieth of a second and does not depend on the wall clock:
  // Run(2) makes about 120 steps. The float sum can shift the end by one step, so checks should
  // not sit exactly on a boundary.
  void Run(float seconds) {
    for (float t = 0; t < seconds; t += 1 / 60.f) engine_.Step(1 / 60.f);
  }
  // No toast at all and a toast without its text object both give an empty string, so comparing
  // with "" means that no message can be read.
  static std::string Toast() {
    auto* toast = Zenmoor::Base::Show::instance();
    return toast && toast->messagesText ? toast->messagesText->text() : "";
  }
  // The record as it is stored, not as it is in memory.
  static engine::json::Value Stored() {
    // A missing entry reads as empty text, and text that does not parse falls back to a default
    // Value, so a record that was never stored shows up as a failed comparison.
    return engine::json::Value::Parse(engine::Prefs::GetString(GameUser::StoreKey(), "")).value_or(engine::json::Value());
  }
  // Press and release each get a frame of their own, so the key is seen going down and is up again
  // before the next call, which the quit dialog test makes within the same scene.
  void BackKey() {
    engine::InputSystem::Get().InjectKey(engine::KeyCode::Escape, true);
    engine_.Step(1 / 60.f);
    engine::InputSystem::Get().InjectKey(engine::KeyCode::Escape, false);
    engine_.Step(1 / 60.f);
  }
  // Pictures for a person to look at: ZM_SHOT_DIR=/some/dir test_content.
  void Shot(const std::string& name) {
    // Without the variable nothing is drawn or checked; with it, a picture that cannot be written
    // fails the test.
    if (const char* dir = std::getenv("ZM_SHOT_DIR")) {
      std::string error;
      EXPECT_TRUE(engine::WriteScreenshot(std::string(dir) + "/" + name + ".png", &error)) << error;
    }
  }
  // The audio service belongs to the shared engine, so tests take a count first and compare the
  // increase rather than expect a total.
  int Plays(const std::string& clip) {
    int n = 0;
    for (const auto& p : engine_.GetService<engine::AudioSystem>().plays()) n += p.clip == clip;
    return n;
  }

  static inline std::unique_ptr<engine::Engine> shared_;
  // The reference is bound when gtest constructs the fixture for a test, which happens after
  // SetUpTestSuite has filled shared_ and before TearDownTestSuite empties it.
  engine::Engine& engine_ = *shared_;
  std::filesystem::path db_;
};

TEST_F(BattleScreensTest, ChallengeWindEndsTheBattleShowsTheGaleThenTheVictoryAndStoresBothAtOnce) {
  GameUser& user = GameUser::User();
  user.level = 3;
  user.best_level = 3;
  user.wind = 2;
  Press("Canvas/login/ChallengeButton");
  ASSERT_EQ(GameController::state, GameState::Playing);
  // The cell and a copy of the board are taken before the wind blows, to be used against the
  // finished battle further down.
  const int player = room().model.player(0).cell_indexes()[0];
  const auto board = room().model.board;

  // The generation is read right before the press, so only writes caused by the wind itself are
  // counted; starting the battle may have written too.
  const uint64_t writes = engine::Prefs::Generation();
  Press("Canvas/main/BottomBar/WindPower");
  EXPECT_EQ(GameController::state, GameState::GameOver);
  // The spent wind and the won level go to the store in one write: no kill can keep one alone.
  EXPECT_EQ(engine::Prefs::Generation(), writes + 1);
  engine::json::Value stored = Stored();
  EXPECT_EQ(stored["wind"], 1);
  EXPECT_EQ(stored["level"], 4);
  EXPECT_EQ(stored["best_level"], 4);

  // The gale first: the victory panel waits for it.
  EXPECT_NE(StrongWind::current(), nullptr);
  EXPECT_FALSE(Shown("Canvas/gameover_success"));
  // The board takes no move any more, the computer plays none.
  BattleRoom::on_click(player, CELL_TYPE::BODY, {});
  // Selecting an own cell is the first half of a move. With the battle over it must lead nowhere,
  // so the step count stays at 0.
  EXPECT_EQ(room().model.step, 0);
  // After 2 seconds the gale still holds the panel back; 4 more bring the total to 6, by which
  // time the gale is gone and the panel is up.
  Run(2);
  EXPECT_FALSE(Shown("Canvas/gameover_success"));
  Run(4);
  EXPECT_EQ(StrongWind::current(), nullptr);
  EXPECT_TRUE(Shown("Canvas/gameover_success"));
  // The wind clears the viruses from the views only. The model keeps its opening position, which
  // is why the panel below still counts 2 against 2.
  EXPECT_EQ(room().model.board, board);
  for (auto& v : BattleRoom::views) EXPECT_NE(v->cell_type, CELL_TYPE::AI) << "the viruses were blown away";
  EXPECT_EQ(user.level, 4) << "one win, one level";
  EXPECT_EQ(user.wind, 1);
  // The panel names the level that was played, 3, although the record already stands at 4.
  EXPECT_EQ(ui().gameover_success->score->text(), "级别：3");
  EXPECT_EQ(ui().gameover_success->count->text(), "细胞 2 : 2 病毒");
  Run(5);
  EXPECT_TRUE(Shown("Canvas/gameover_success/content/NextButton")) << "the buttons follow the animation";
}

TEST_F(BattleScreensTest, PowersDoNothingOnceTheBattleIsOver) {
  GameUser& user = GameUser::User();
  user.level = 2;
  user.best_level = 2;
  user.wind = 3;
  Press("Canvas/login/ChallengeButton");
  Press("Canvas/main/BottomBar/WindPower");
  // Pressed again while the gale and then the victory animation play.
  for (float t : {0.5f, 3.0f, 2.5f, 1.0f}) {
    Run(t);
    ui().OnWind();
    ui().OnReturn();
  }
  // Only the first press counts: wind goes from 3 to 2 and level from 2 to 3, however often the
  // handlers run again. The empty toast shows that the later calls are ignored without a message.
  EXPECT_EQ(user.wind, 2);
  EXPECT_EQ(user.level, 3);
  EXPECT_EQ(GameUser::Backtrack(), 3);
  EXPECT_EQ(Toast(), "");
  EXPECT_EQ(Stored()["wind"], 2);
}

TEST_F(BattleScreensTest, AVictoryAfterADefeatOnTheSameScreenIsShownAndStored) {
  GameUser& user = GameUser::User();
  user.level = 5;
  user.best_level = 5;
  Press("Canvas/login/ChallengeButton");
  // Both endings are reported straight to the UI, so no battle has to be played out. The defeat
  // must leave nothing behind that swallows the victory after it; if it did, the level would stay
  // at 5 instead of reaching 6.
  ui().OnShowGameover(false);
  engine_.Step(1 / 60.f);
  ASSERT_TRUE(Shown("Canvas/gameover_failed"));
  ui().gameover_failed->OnClose();
  ui().OnShowGameover(true);
  engine_.Step(1 / 60.f);
  ASSERT_NE(ui().gameover_success.get(), nullptr) << "the victory panel is its own instance";
  EXPECT_TRUE(Shown("Canvas/gameover_success"));
  EXPECT_EQ(user.level, 6);
  EXPECT_EQ(Stored()["best_level"], 6);
}

TEST_F(BattleScreensTest, TheBattleDisplayShowsBothCountsAndWhoseTurnItIs) {
  Press("Canvas/login/ChallengeButton");
  EXPECT_EQ(TextAt("Canvas/main/CellCounts/body_count"), "2");
  EXPECT_EQ(TextAt("Canvas/main/CellCounts/virus_count"), "2");
  EXPECT_EQ(TextAt("Canvas/main/CellCounts/turn"), "你的回合");
  const int from = room().model.player(0).cell_indexes()[0];
  BattleRoom::on_click(from, CELL_TYPE::BODY, {});
  // The first reachable cell may be next to the chosen one or further off, so the test works out
  // which kind of move it is about to make.
  const int to = room().model.available_attack_cells[0];
  // A move to distance 1 copies the cell, taking the count from 2 to 3; a longer one moves it and
  // leaves 2. Both expected values assume that this opening move captures nothing.
  const bool copy = Helper::get_distance(room().model.table(), from, to) == 1;
  BattleRoom::on_click(to, CELL_TYPE::CELL, {});
  Run(0.6f);  // the move has landed, the computer thinks
  EXPECT_EQ(TextAt("Canvas/main/CellCounts/body_count"), copy ? "3" : "2");
  EXPECT_EQ(TextAt("Canvas/main/CellCounts/turn"), "病毒回合");
  // The computer has replied by now. Its choice is not fixed by the test, so the label is compared
  // with the model's count and not with a number.
  Run(2);
  Shot("battle-counts");
  EXPECT_EQ(TextAt("Canvas/main/CellCounts/virus_count"), std::to_string(room().model.count(1)));
  EXPECT_EQ(TextAt("Canvas/main/CellCounts/turn"), "你的回合");

  // The defeat panel must show the counts of the moment, not the opening ones, so the expected
  // text is built from the model.
  ui().OnShowGameover(false);
  EXPECT_EQ(TextAt("Canvas/gameover_failed/content/count"),
            "细胞 " + std::to_string(room().model.count(0)) + " : " + std::to_string(room().model.count(1)) + " 病毒");
}

TEST_F(BattleScreensTest, PowerButtonsLookSpentAtZeroAndStillSayWhy) {
  // The wind is emptied before the battle opens, so the button has to look spent from the start
  // and not only after a use.
  GameUser::User().wind = 0;
  Press("Canvas/login/ChallengeButton");
  // The colour is looked up anew on each call, so the same path can be compared before and after a
  // press.
  auto face = [&](const char* path) { return Find(path)->GetComponent<engine::ui::Image>()->color(); };
  EXPECT_NE(face("Canvas/main/BottomBar/WindPower"), engine::Color::white());
  EXPECT_EQ(face("Canvas/main/BottomBar/BacktrackPower"), engine::Color::white());
  // Grey does not mean disabled: Press requires the click to be accepted, and the toast then gives
  // the reason.
  Press("Canvas/main/BottomBar/WindPower");
  EXPECT_EQ(Toast(), "疾风能量为零！");

  // Called with an argument, Backtrack sets the number left; called without one, it reads it. The
  // press takes it from 1 to 0, and the button must change colour within the single frame that
  // Press runs.
  GameUser::Backtrack(1);
  GameUser::User().round = 1;
  Press("Canvas/main/BottomBar/BacktrackPower");
  EXPECT_EQ(GameUser::Backtrack(), 0);
  EXPECT_NE(face("Canvas/main/BottomBar/BacktrackPower"), engine::Color::white()) << "greyed at once";
}

TEST_F(BattleScreensTest, MenuButtonsSoundTheirPress) {
  const int before = Plays("button");
  Press("Canvas/login/Tools/HelpButton");
  Press("Canvas/GuideController/Card/CloseButton");
  EXPECT_EQ(Plays("button"), before + 2);
  GameUser::User().sound = 0;
  Press("Canvas/login/ChallengeButton");  // the battle's sound player reads the switch when it starts
  engine_.Step(1 / 60.f);
  ui().OnPause();
  Press("Canvas/pause/Card/SoundSwitch");  // switched back on by this very press
  EXPECT_EQ(GameUser::User().sound, 1);
  // The count is taken after the switch was pressed, so the test leaves open whether that press
  // made a sound itself; only the next one has to.
  const int on = Plays("button");
  Press("Canvas/pause/Card/ContinueButton");
  EXPECT_EQ(Plays("button"), on + 1);
}

// The pause panel's two switches: each flips its side of the record, stores it, sets the sound
// player and shows its "off" mark.
TEST_F(BattleScreensTest, ThePauseSwitchesTurnMusicAndSoundOffAndOnAndAreStored) {
  Press("Canvas/login/ChallengeButton");
  engine_.Step(1 / 60.f);
  auto* audio = AudioController::instance();
  ASSERT_NE(audio, nullptr);
  // The same source is watched through the whole test, so the switch has to pause and resume this
  // one and not replace it.
  engine::AudioSource* music = audio->AudioSourceMusic.get();
  ASSERT_TRUE(music->isPlaying());
  Press("Canvas/main/TopBar/PauseButton");
  ASSERT_TRUE(Shown("Canvas/pause"));
  // SetUp turned both switches on in the record, so neither mark may show at first.
  EXPECT_FALSE(Shown("Canvas/pause/Card/MusicSwitch/Off"));
  EXPECT_FALSE(Shown("Canvas/pause/Card/SoundSwitch/Off"));

  Press("Canvas/pause/Card/MusicSwitch");
  EXPECT_EQ(GameUser::User().music, 0);
  EXPECT_EQ(Stored()["music"], 0);
  EXPECT_TRUE(music->isPaused());
  EXPECT_TRUE(Shown("Canvas/pause/Card/MusicSwitch/Off"));

  Press("Canvas/pause/Card/SoundSwitch");
  EXPECT_EQ(GameUser::User().sound, 0);
  EXPECT_EQ(Stored()["sound"], 0);
  EXPECT_TRUE(Shown("Canvas/pause/Card/SoundSwitch/Off"));
  // The count is taken with the sound already off, so a press on the continue button or on a cell
  // that still played this clip would show as an increase.
  const int pops = Plays("click");
  Press("Canvas/pause/Card/ContinueButton");
  BattleRoom::on_click(room().model.player(0).cell_indexes()[0], CELL_TYPE::BODY, {});
  EXPECT_EQ(Plays("click"), pops) << "no clip with the sound off";

  Press("Canvas/main/TopBar/PauseButton");
  Press("Canvas/pause/Card/MusicSwitch");
  Press("Canvas/pause/Card/SoundSwitch");
  EXPECT_EQ(Stored()["music"], 1);
  EXPECT_EQ(Stored()["sound"], 1);
  EXPECT_FALSE(music->isPaused());
  EXPECT_TRUE(music->isPlaying());
  EXPECT_FALSE(Shown("Canvas/pause/Card/MusicSwitch/Off"));
  // This is the counterpart of the silent click above: the same action now adds exactly one play,
  // which proves that the switch caused the silence.
  BattleRoom::on_click(room().model.player(0).cell_indexes()[0], CELL_TYPE::BODY, {});
  EXPECT_EQ(Plays("click"), pops + 1);
}

TEST_F(BattleScreensTest, TheLevelSelectorStepsByOneAndByTenWithinTheReachedLevels) {
  GameUser& user = GameUser::User();
  user.level = 1;
  user.best_level = 25;
  // The fields were changed directly, so InitLevel has to run for the selector to show them.
  ui().InitLevel();
  // The steps build on each other, so their order matters. Up by tens from 1 gives 11 and 21, then
  // 31 is held at the best level, 25. Down gives 24, 14 and 4, then -6 is held at 1, and one step
  // up ends at 2.
  struct Step {
    const char* button;
    int level;
  } steps[] = {{"NextButton/NextTenButton", 11}, {"NextButton/NextTenButton", 21}, {"NextButton/NextTenButton", 25},
               {"PreButton", 24},                {"PreButton/PreTenButton", 14},   {"PreButton/PreTenButton", 4},
               {"PreButton/PreTenButton", 1},    {"NextButton", 2}};
  for (const Step& s : steps) {
    Press(std::string("Canvas/login/LevelSelector/") + s.button);
    EXPECT_EQ(user.level, s.level) << s.button;
    EXPECT_EQ(user.cur_level, s.level);
    EXPECT_EQ(TextAt("Canvas/login/LevelSelector/Level"), "级别 " + std::to_string(s.level));
  }
  user.level = 25;
  ui().InitLevel();
  EXPECT_FALSE(Shown("Canvas/login/LevelSelector/NextButton/NextTenButton")) << "nothing above the best level";
  EXPECT_TRUE(Shown("Canvas/login/LevelSelector/PreButton/PreTenButton"));
}

TEST_F(BattleScreensTest, TheGuideOpenedFromTheHomeScreenClosesBackToIt) {
  Press("Canvas/login/Tools/HelpButton");
  ASSERT_TRUE(Shown("Canvas/GuideController"));
  Press("Canvas/GuideController/Card/CloseButton");
  engine_.Step(1 / 60.f);
  EXPECT_FALSE(Shown("Canvas/GuideController"));
  EXPECT_TRUE(Shown("Canvas/login"));
  // A visible home screen could still be blocked by something left over it, so the real proof is
  // that a press gets through and starts the battle.
  Press("Canvas/login/ChallengeButton");  // the home screen takes presses again
  EXPECT_EQ(GameController::state, GameState::Playing);
}

TEST_F(BattleScreensTest, TheBattleHoldsStillBehindTheQuitDialog) {
  Press("Canvas/login/ChallengeButton");
  const int from = room().model.player(0).cell_indexes()[0];
  BattleRoom::on_click(from, CELL_TYPE::BODY, {});
  BattleRoom::on_click(room().model.available_attack_cells[0], CELL_TYPE::CELL, {});
  Run(0.6f);  // the computer is thinking
  // This makes sure the dialog opens during the computer's turn; otherwise the board would stand
  // still simply because the player was to move.
  ASSERT_EQ(room().model.current_player_index, 1);
  BackKey();
  ASSERT_TRUE(Shown("Canvas/AppQuit"));
  const auto board = room().model.board;
  // Three seconds are more than the computer needs for a reply when time runs, so an unchanged
  // board means that it was held.
  Run(3);
  EXPECT_EQ(room().model.board, board);
  EXPECT_EQ(room().model.current_player_index, 1);
  Press("Canvas/AppQuit/Panel/ContinueButton");
  EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.0f);
  Run(2);
  EXPECT_EQ(room().model.current_player_index, 0) << "the computer moved once the dialog closed";

  // Over the pause panel the dialog leaves the pause in force.
  ui().OnPause();
  BackKey();
  Press("Canvas/AppQuit/Panel/CloseButton");
  // Closing the dialog puts back the scale it found: 1 over a running battle, 0 over the pause
  // panel. Always setting 1 would start the battle behind the panel.
  EXPECT_FLOAT_EQ(engine::Time::timeScale(), 0.0f);
}

// At the smallest window a notice is drawn large enough to read and covers no button of the screen
// it appears over.
TEST_F(BattleScreensTest, ToastsAreReadableAtPhoneSizeAndClearOfTheButtons) {
  ASSERT_TRUE(engine::Renderer::Get().SetScreenSize(360, 640));
  engine_.Step(1 / 60.f);
  // A failed ASSERT in the lambda ends the check of that screen only; the others still run.
  auto check = [&](const char* screen) {
    Zenmoor::Base::Show::View("返回次数已经使用完！");
    engine_.Step(1 / 60.f);
    Shot(std::string("phone-") + screen);
    auto* toast = Zenmoor::Base::Show::instance();
    ASSERT_NE(toast, nullptr);
    engine::Rect box = toast->background->rectTransform()->worldRect();
    // Text 28 units high at the reference size, drawn 1.8 times larger on a screen a third as wide.
    const float pixelsPerUnit = 360.0f / 1080;
    // With the numbers above, 28 * 1.8 / 3 is about 16.8 pixels, just over the limit of 16;
    // without the enlargement it would be about 9.3.
    EXPECT_GE(Zenmoor::Base::Show::kMeasureFontSize * Zenmoor::Base::Show::DrawScale(box.width) * pixelsPerUnit, 16)
        << screen;
    EXPECT_LE(box.width, 360) << screen;
    // The search covers all active objects with a Button, so a button added to one of these
    // screens later is checked without touching the test.
    for (const auto& obj : engine_.objects()) {
      if (!obj->activeInHierarchy() || !obj->GetComponent<engine::ui::Button>()) continue;
      engine::Rect r = obj->GetComponent<engine::ui::RectTransform>()->worldRect();
      // The comparisons are strict, so a notice that only touches the edge of a button does not
      // count as covering it.
      const bool overlap = r.x < box.x + box.width && box.x < r.x + r.width && r.y < box.y + box.height &&
                           box.y < r.y + r.height;
      EXPECT_FALSE(overlap) << screen << ": " << obj->path();
    }
    Run(2.1f);
  };
  check("home");
  ui().InitLevel();
  GameUser::User().best_level = 30;
  // Level 12 of 30 leaves room for a step of ten either way, to 2 and to 22, so the selector is
  // checked with its arrows in use.
  GameUser::User().level = 12;
  ui().InitLevel();
  check("home-arrows");
  Press("Canvas/login/ChallengeButton");
  check("battle");
  ui().OnShowGameover(false);
  Run(0.1f);
  check("defeat");
}

}  // namespace
