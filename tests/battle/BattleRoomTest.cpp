#include <algorithm>

#include "tests/battle/BattleFixture.h"

namespace battle_test {

TEST_F(BattleFixture, StartPlacesTheBoardAndTheFourCells) {
  Start(GAME_MODEL::CHALLENGE, 1);
  EXPECT_EQ(GameController::state, GameState::Playing);
  EXPECT_EQ(BattleRoom::COL_COUNT(), 6);
  ASSERT_EQ(BattleRoom::views.size(), 36u);
  EXPECT_EQ(model().player(1).cell_indexes(), (std::vector<int>{0, 5}));
  EXPECT_EQ(model().player(0).cell_indexes(), (std::vector<int>{30, 35}));
  EXPECT_EQ(model().step, 0);
  EXPECT_EQ(model().current_player_index, 0);
  EXPECT_EQ(view(0).gameObject()->name(), "view-0");
  EXPECT_EQ(view(0).gameObject()->transform()->localPosition(), (engine::Vector3{-2.5f, 2.5f, 0}));
  EXPECT_EQ(view(8).x, 2);
  EXPECT_EQ(view(8).y, 1);
  EXPECT_EQ(BattleRoom::views_2x[2][1].get(), &view(8));
  EXPECT_EQ(view(0).cell_type, CELL_TYPE::AI);
  EXPECT_EQ(view(30).cell_type, CELL_TYPE::BODY);
  EXPECT_TRUE(view(30).body->activeSelf());
  EXPECT_FALSE(view(30).ai->activeSelf());
  EXPECT_EQ(view(1).cell_type, CELL_TYPE::CELL);
  EXPECT_EQ(GameUser::User().score, 0);
  EXPECT_EQ(GameUser::User().round, 0);
}

TEST_F(BattleFixture, ClicksFollowTheStep) {
  Start(GAME_MODEL::CLASSICS, 1);
  ASSERT_EQ(BattleRoom::COL_COUNT(), 10);
  const int mine = model().player(0).cell_indexes()[0];
  const int theirs = model().player(1).cell_indexes()[0];

  Click(theirs);  // the computer's reach, outlined in red
  EXPECT_TRUE(BattleRoom::ai);
  EXPECT_EQ(model().step, 0);
  EXPECT_EQ(model().available_attack_cells,
            Helper::find_available_cells(model().table(), theirs, model().table_board, model().players()));
  ASSERT_FALSE(model().available_attack_cells.empty());
  CellView& reach = view(model().available_attack_cells[0]);
  EXPECT_TRUE(reach.line->enabled());
  EXPECT_EQ(reach.line->color, engine::Color(1, 0, 0, 0.5f));

  Click(mine);
  EXPECT_FALSE(BattleRoom::ai);
  EXPECT_EQ(model().step, 1);
  EXPECT_EQ(model().selected_cell, mine);
  EXPECT_EQ(GameUser::User().round, 1);
  EXPECT_FALSE(reach.line->enabled() &&
               std::find(model().available_attack_cells.begin(), model().available_attack_cells.end(),
                         reach.index) == model().available_attack_cells.end());

  // An empty cell out of reach changes nothing.
  int far = -1;
  for (int c = 0; c < 100; ++c) {
    if (model().board[c] == EMPTY_CELL && Helper::get_distance(model().table(), mine, c) > 2) far = c;
  }
  Click(far);
  EXPECT_EQ(model().step, 1);

  // A copy: the source stays, the move plays out, the computer answers, the player is to move again.
  const int target = model().available_attack_cells[0];
  const bool copy = Helper::get_distance(model().table(), mine, target) == 1;
  Click(target);
  EXPECT_EQ(model().step, 2);
  EXPECT_TRUE(model().his);
  Click(mine);  // ignored while the move plays out
  EXPECT_EQ(model().step, 2);
  Run(0.3f);
  EXPECT_EQ(model().board[target], 0);
  EXPECT_EQ(model().board[mine], copy ? 0 : EMPTY_CELL);
  Run(0.4f);
  EXPECT_EQ(model().current_player_index, 1);
  EXPECT_EQ(model().step, 2);
  Run(2.0f);
  EXPECT_EQ(model().current_player_index, 0);
  EXPECT_EQ(model().step, 0);
  EXPECT_EQ(model().count(1), 3);  // the computer copied or jumped
  EXPECT_GE(GameUser::User().score, 5);
  ExpectConsistent();
}

// Whole battles through the clicks, the player choosing as the computer would, until the end.
TEST_F(BattleFixture, BattlesPlayToTheirEndThroughTheClicks) {
  for (auto [model_, level] : {std::pair{GAME_MODEL::CHALLENGE, 1}, std::pair{GAME_MODEL::CHALLENGE, 9},
                               std::pair{GAME_MODEL::CLASSICS, 1}}) {
    Start(model_, level, model_ == GAME_MODEL::CLASSICS);
    uint64_t since = engine::LogRing::LastSeq();
    for (int i = 0; i < 20000 && GameController::state != GameState::GameOver; ++i) {
      if (model().step == 0 && model().current_player_index == 0) {
        const Player& me = model().player(0);
        CellInfo c = me.run_agent(model().table(), model().table_board, model().players(), model().player(1).cell_indexes(), i);
        ASSERT_NE(c.from_cell, EMPTY_CELL);
        Click(c.from_cell);
        Click(c.to_cell);
        ASSERT_EQ(model().step, 2);
      }
      engine_.Step(0.05f);
      if (i % 50 == 0) ExpectConsistent();
    }
    ASSERT_EQ(GameController::state, GameState::GameOver) << static_cast<int>(model_) << " " << level;
    EXPECT_FALSE(model().can_move(model().current_player_index));
    Run(5);
    const bool won = model().count(0) > model().count(1);
    EXPECT_TRUE(engine::LogRing::Contains(won ? "OnShowGameover(true)" : "OnShowGameover(false)", since));
    if (won) {
      int strikes = 0;
      for (const auto& line : engine::LogRing::Since(since)) {
        if (line.text.find(">>>>>>ColumnLighting>>>>>") != std::string::npos) ++strikes;
      }
      EXPECT_EQ(strikes, std::min(7, model().count(1)));
      for (auto& v : BattleRoom::views) EXPECT_NE(v->cell_type, CELL_TYPE::AI);
    }
    // After the end clicks change nothing.
    Click(model().player(0).cell_indexes().empty() ? 0 : model().player(0).cell_indexes()[0]);
    EXPECT_EQ(model().step, 2);
    GameController::state = GameState::Prepare;
  }
}

TEST_F(BattleFixture, AVirusOnTheTargetIsTakenBackByTheMover) {
  Start(GAME_MODEL::CHALLENGE, 1);
  Click(30);
  Click(24);  // copy up from the bottom-left corner
  room_->set_board_virus(24);  // a growth claims it during the pause
  Run(1);
  EXPECT_EQ(model().board[24], 0);
  ExpectConsistent();
}

TEST_F(BattleFixture, UndoRestoresThePositionBeforeTheLastMove) {
  Start(GAME_MODEL::CHALLENGE, 1);
  const BattleBoard before = model();
  Click(30);
  Click(24);
  Run(3);  // the move and the computer's answer
  ASSERT_EQ(model().step, 0);
  UIController ui;
  ui.OnReturn();
  EXPECT_EQ(GameUser::Backtrack(), 2);
  EXPECT_EQ(model().board, before.board);
  EXPECT_EQ(model().player(0).cell_indexes(), (std::vector<int>{30, 35}));
  EXPECT_EQ(model().player(1).cell_indexes(), (std::vector<int>{0, 5}));
  for (int c = 0; c < 36; ++c) EXPECT_EQ(view(c).cell_type, c == 0 || c == 5 ? CELL_TYPE::AI : c == 30 || c == 35 ? CELL_TYPE::BODY : CELL_TYPE::CELL);
  ui.OnReturn();  // no snapshot left: the use is spent all the same
  EXPECT_EQ(GameUser::Backtrack(), 1);
  EXPECT_EQ(model().board, before.board);
}

TEST_F(BattleFixture, UndoIsRefusedWhileAMoveIsPlayedOut) {
  Start(GAME_MODEL::CHALLENGE, 1);
  Click(30);
  Click(24);
  ASSERT_EQ(model().step, 2);
  UIController ui;
  ui.OnReturn();
  EXPECT_EQ(GameUser::Backtrack(), 3);
  Run(3);
  EXPECT_EQ(model().board[24], 0);
  ExpectConsistent();

  GameUser::Backtrack(0);
  ui.OnReturn();  // no uses left
  EXPECT_EQ(GameUser::Backtrack(), 0);
  EXPECT_EQ(model().board[24], 0);
}

TEST_F(BattleFixture, InfectionTakesTheFirstPlayerCellNextToIt) {
  Start(GAME_MODEL::CHALLENGE, 1);
  struct Case {
    std::vector<int> players;
    int taken;  // -1: nothing changes
  } cases[] = {{{35}, -1}, {{15}, 15}, {{15, 20}, 20}};
  // Computer cell 14 (column 2, row 2); its block is columns 1..3, rows 1..3, searched column by
  // column: 20 (column 2) is found before 15 (column 3).
  for (const Case& c : cases) {
    model().load_position(c.players, {14});
    for (int i = 0; i < 36; ++i) view(i).SetStateData(model().board[i]);
    for (int i = 0; i < 36; ++i) view(i).StopCoro();
    view(14).coro = view(14).StartRoutine(view(14).INFECT());
    EXPECT_EQ(view(14).label(), "o");
    Run(20);
    EXPECT_EQ(view(14).label(), "");
    for (int p : c.players) EXPECT_EQ(model().board[p], p == c.taken ? 1 : 0) << p;
    ExpectConsistent();
  }
}

TEST_F(BattleFixture, SeedsChangeTheBoardOnlyDuringTheBattleTheyWereThrownIn) {
  Start(GAME_MODEL::CLASSICS, 1);
  std::vector<int> all(100);
  for (int i = 0; i < 100; ++i) all[i] = i;
  model().load_position(all, {});
  GameUser::User().play = 4;
  room_->set_seed({0, 0, 0}, {}, 4);
  Run(11);
  EXPECT_EQ(model().count(1), 1);
  room_->set_seed({0, 0, 0}, {}, 3);  // thrown before the end of battle 3 was recorded
  Run(11);
  EXPECT_EQ(model().count(1), 1);
  ExpectConsistent();
}

TEST_F(BattleFixture, GaleRemovesTheOldestVirusCells) {
  Start(GAME_MODEL::CLASSICS, 1);
  struct Case {
    int cells, minRemoved, maxRemoved;
  } cases[] = {{30, 4, 11}, {9, 3, 3}, {3, 0, 0}};
  for (const Case& c : cases) {
    std::vector<int> virus;
    for (int i = 0; i < c.cells; ++i) virus.push_back(99 - i * 3);
    model().load_position({1}, virus);
    room_->play_wind();
    Run(5);
    const auto& left = model().player(1).cell_indexes();
    const int removed = c.cells - static_cast<int>(left.size());
    EXPECT_GE(removed, c.minRemoved);
    EXPECT_LE(removed, c.maxRemoved);
    EXPECT_TRUE(std::equal(left.begin(), left.end(), virus.begin() + removed));  // the oldest went first
    ExpectConsistent();
  }
}

TEST_F(BattleFixture, ClassicWindSpendsAStoredUseAndRemovesNothing) {
  WithToasts();
  Start(GAME_MODEL::CLASSICS, 1);
  // Thirty computer cells: a gale with removal would take at least four of them.
  std::vector<int> virus;
  for (int i = 0; i < 30; ++i) virus.push_back(i);
  Position({99}, virus);
  UIController ui;
  GameUser::Wind(0);
  ui.OnWind();
  EXPECT_EQ(Toast(), "疾风能量为零！");
  EXPECT_EQ(GameUser::Wind(), 0);
  GameUser::Wind(3);
  const auto before = model().board;
  ui.OnWind();
  EXPECT_EQ(GameUser::Wind(), 2);
  engine::Prefs::Close();
  engine::Prefs::Open(db_.string());
  EXPECT_EQ(GameUser::Wind(), 2);
  Run(6);
  EXPECT_EQ(model().count(1), 30);
  EXPECT_EQ(model().board, before);
}

// The gale that follows a player's move converting 7 or 8 cells, in the wind run only.
TEST_F(BattleFixture, ABigCaptureRaisesTheGaleInTheWindRunOnly) {
  for (bool winding : {true, false}) {
    Start(GAME_MODEL::CLASSICS, 1, winding);
    // Twenty far cells first (the oldest), then the eight around cell 55 that the jump from 53 takes.
    std::vector<int> virus;
    for (int i = 0; i < 20; ++i) virus.push_back(i);
    for (int c : {44, 45, 46, 54, 56, 64, 65, 66}) virus.push_back(c);
    Position({53, 99}, virus);
    Click(53);
    Click(55);
    Run(1.3f);  // the jump and its eight captures
    for (int c : {44, 45, 46, 54, 56, 64, 65, 66}) EXPECT_EQ(model().board[c], 0) << c;
    Run(2.2f);  // the computer's answer; the gale has not blown yet
    const std::vector<int> before = model().player(1).cell_indexes();
    ASSERT_GE(before.size(), 20u);
    Run(4);
    // The gale takes 4 to 11 of the oldest computer cells; without the wind run they all stay.
    const auto& left = model().player(1).cell_indexes();
    const int removed = static_cast<int>(before.size() - left.size());
    if (winding) {
      EXPECT_GE(removed, 4);
      EXPECT_LE(removed, 11);
    } else {
      EXPECT_EQ(removed, 0);
    }
    EXPECT_TRUE(std::equal(left.begin(), left.end(), before.begin() + removed));
    ExpectConsistent();
    GameController::state = GameState::Prepare;
  }
}

// Each power's notice, pressed in the state that calls for it.
TEST_F(BattleFixture, PowerButtonsSayWhyTheyDoNothing) {
  WithToasts();
  struct Case {
    GAME_MODEL model;
    int round, backtrack, wind, recordWind;
    bool undo;  // the undo button, else the wind button
    const char* toast;
  } cases[] = {
      {GAME_MODEL::CHALLENGE, 0, 3, 3, 3, true, "当前没有操作历史记录！"},
      {GAME_MODEL::CHALLENGE, 2, 0, 3, 3, true, "返回次数已经使用完！"},
      {GAME_MODEL::CHALLENGE, 2, 3, 3, 3, true, "当前没有历史记录！"},  // no snapshot: the use is spent
      {GAME_MODEL::CLASSICS, 0, 3, 0, 3, false, "疾风能量为零！"},
      {GAME_MODEL::CHALLENGE, 0, 3, 3, 0, false, "疾风能量为零！"},
  };
  for (const Case& c : cases) {
    if (auto* toast = Zenmoor::Base::Show::instance()) engine::Destroy(toast->gameObject());
    engine_.Step(0.05f);
    Start(c.model, 1);
    GameUser& user = GameUser::User();
    user.round = c.round;
    user.wind = c.recordWind;
    GameUser::Backtrack(c.backtrack);
    GameUser::Wind(c.wind);
    UIController ui;
    if (c.undo) ui.OnReturn();
    else ui.OnWind();
    EXPECT_EQ(Toast(), c.toast);
    EXPECT_EQ(GameController::state, GameState::Playing) << c.toast;
    EXPECT_EQ(GameUser::Backtrack(), c.undo && c.round > 0 && c.backtrack > 0 ? c.backtrack - 1 : c.backtrack);
    EXPECT_EQ(GameUser::Wind(), c.wind);
    EXPECT_EQ(user.wind, c.recordWind);
  }
}

// A computer cell's breeding throws two to four seeds after its countdown; each seed that lands
// turns its cell into the computer's. A breeding started in an earlier battle throws nothing.
TEST_F(BattleFixture, BreedingThrowsSeedsThatInfectWhereTheyLand) {
  Start(GAME_MODEL::CLASSICS, 1);
  for (bool sameBattle : {true, false}) {
    std::vector<int> players;
    for (int i = 1; i < 100; ++i) players.push_back(i);
    Position(players, {0});
    GameUser::User().play = 6;
    view(0).coro = view(0).StartRoutine(view(0).BREED());
    EXPECT_EQ(view(0).label(), "*");
    if (!sameBattle) GameUser::User().play = 7;  // the battle ended and a new one began
    Run(20);  // the wait, the countdown and the throw
    EXPECT_EQ(view(0).label(), sameBattle ? "" : "*");
    Run(11);  // the slowest flight
    if (sameBattle) {
      EXPECT_GE(model().count(1), 2);
      EXPECT_LE(model().count(1), 1 + SEEDS_END - 1);
    } else {
      EXPECT_EQ(model().count(1), 1);
    }
    ExpectConsistent();
  }
}

}  // namespace battle_test

namespace battle_test {

TEST_F(BattleFixture, ViewsBurstByTheSideTheCellLeftAndPoolTheBursts) {
  Start(GAME_MODEL::CHALLENGE, 1);
  LoadResource& pools = LoadResource::Instance();
  const size_t red = pools._listParticleRed.size(), green = pools._listParticleGreen.size();
  room_->set_board_virus(30);  // the player's cell becomes a virus: red
  EXPECT_EQ(pools._listParticleRed.size(), red + 1);
  room_->set_board_state(0, model().player(0));  // a virus becomes the player's: green
  EXPECT_EQ(pools._listParticleGreen.size(), green + 1);
  room_->set_board_state(0, model().player(0));  // the same value again changes nothing
  EXPECT_EQ(pools._listParticleGreen.size(), green + 1);
  room_->reset_board(35, false);
  view(35).SetState();  // a jump's source: cleared without a burst
  EXPECT_EQ(pools._listParticleRed.size(), red + 1);

  for (int i = 0; i < 12; ++i) pools.loadEffect(view(i), true);
  ASSERT_EQ(pools._listParticleGreen.size(), 10u);
  engine::GameObject* first = pools._listParticleGreen[0].get();
  pools._indexGreen = 0;
  pools.loadEffect(view(20), true);
  EXPECT_EQ(pools._listParticleGreen.size(), 10u);
  EXPECT_EQ(first->transform()->parent(), view(20).gameObject()->transform());

  // After the end of the battle the board no longer grows, and its views stay as they are.
  GameController::state = GameState::GameOver;
  room_->set_board_virus(24);
  EXPECT_EQ(model().board[24], EMPTY_CELL);
  EXPECT_EQ(view(24).cell_type, CELL_TYPE::CELL);
}

}  // namespace battle_test

namespace battle_test {

TEST_F(BattleFixture, AComputerCellClickDropsTheSelectionUntilAPlayerCellIsClicked) {
  Start(GAME_MODEL::CHALLENGE, 1);
  Click(30);
  ASSERT_EQ(model().step, 1);
  Click(0);  // the computer's corner
  EXPECT_EQ(model().step, 0);
  EXPECT_EQ(model().selected_cell, 0);
  EXPECT_TRUE(BattleRoom::ai);
  const auto reach = model().available_attack_cells;
  EXPECT_EQ(reach, Helper::find_available_cells(model().table(), 0, model().table_board, model().players()));
  Click(24);  // an empty cell still goes to the computer-cell handler: nothing happens
  EXPECT_EQ(model().step, 0);
  EXPECT_EQ(model().board[24], EMPTY_CELL);
  EXPECT_EQ(model().available_attack_cells, reach);
  Click(35);
  EXPECT_FALSE(BattleRoom::ai);
  EXPECT_EQ(model().step, 1);
  EXPECT_EQ(model().selected_cell, 35);
}

TEST_F(BattleFixture, ACountdownStopsWhenThePlayerTakesTheCell) {
  Start(GAME_MODEL::CHALLENGE, 1);
  model().load_position({15}, {14});
  for (int i = 0; i < 36; ++i) view(i).SetStateData(model().board[i]);
  view(14).coro = view(14).StartRoutine(view(14).INFECT());
  Run(3);
  room_->set_board_state(14, model().player(0));
  EXPECT_FALSE(view(14).coro.running());
  EXPECT_EQ(view(14).label(), "");
  Run(20);
  EXPECT_EQ(model().board[15], 0);  // the stopped infection never lands
  ExpectConsistent();
}

}  // namespace battle_test

namespace battle_test {

TEST_F(BattleFixture, ChallengeWindWinsTheBattleOnceAndLeavesTheBoard) {
  WithToasts();
  Start(GAME_MODEL::CHALLENGE, 3);
  GameUser& user = GameUser::User();
  user.wind = 1;
  user.level = 3;
  const auto before = model().board;
  auto* obj = engine::GameObject::Create("UIController");
  auto* ui = obj->AddComponent<UIController>();
  ui->OnWind();
  EXPECT_EQ(user.wind, 0);
  EXPECT_EQ(user.level, 4);
  EXPECT_EQ(GameUser::Wind(), 3);  // the score mode's uses are another counter
  EXPECT_EQ(GameController::state, GameState::GameOver);
  Click(30);  // the battle is over: the board takes no move
  EXPECT_EQ(model().step, 0);
  Run(1);
  EXPECT_EQ(model().board, before);

  // The next battle starts with no wind left.
  Start(GAME_MODEL::CHALLENGE, 4);
  ui->OnWind();
  EXPECT_EQ(Toast(), "疾风能量为零！");
  EXPECT_EQ(user.level, 4);
  EXPECT_EQ(GameController::state, GameState::Playing);
}

}  // namespace battle_test

namespace battle_test {

// The board says who holds a cell; a view only shows it. With a view made to show the wrong look,
// the click routing, the infection's candidates and the end-of-battle clearing still follow the board.
TEST_F(BattleFixture, TheBoardNotTheLookSaysWhoHoldsACell) {
  Start(GAME_MODEL::CHALLENGE, 1);  // 6 × 6: the computer on 0 and 5, the player on 30 and 35
  view(0).SetStateData(0);          // the computer's cell shown as the player's
  view(30).SetStateData(1);         // the player's cell shown as the computer's
  EXPECT_EQ(BattleRoom::kind_of(0), CELL_TYPE::AI);
  EXPECT_EQ(BattleRoom::kind_of(30), CELL_TYPE::BODY);
  EXPECT_EQ(BattleRoom::kind_of(1), CELL_TYPE::CELL);

  engine::PointerEventData press;
  view(0).OnPointerClick(press);  // routed as a computer's cell: its reach is shown, nothing selected
  EXPECT_TRUE(BattleRoom::ai);
  EXPECT_EQ(model().step, 0);
  view(30).OnPointerClick(press);  // routed as the player's cell: selected
  EXPECT_FALSE(BattleRoom::ai);
  EXPECT_EQ(model().step, 1);
  EXPECT_EQ(model().selected_cell, 30);
  EXPECT_EQ(view(30).cell_type, CELL_TYPE::BODY);  // the redraw shows the board again
  EXPECT_EQ(view(0).cell_type, CELL_TYPE::AI);

  // Around cell 24 (column 0, row 4): the player's 30 is a candidate, whatever its look.
  std::vector<int> candidates;
  for (CellView* v : BattleRoom::get_neighbor_cells(0, 4)) candidates.push_back(v->index);
  EXPECT_EQ(candidates, (std::vector<int>{30}));

  view(0).SetStateData(0);
  view(35).SetStateData(1);
  room_->set_board_gameover(true);  // the computer's cells are cleared: 0 (shown green) and 5
  EXPECT_EQ(view(0).cell_type, CELL_TYPE::CELL);
  EXPECT_EQ(view(5).cell_type, CELL_TYPE::CELL);
  EXPECT_EQ(view(35).cell_type, CELL_TYPE::AI);  // the player's cell, shown red, is left alone
}

}  // namespace battle_test
