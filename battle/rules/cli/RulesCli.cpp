/*
 * Answers questions about the battle rules, one JSON object in and one out per line. Reply parses
 * the line, Handle picks a branch by `query`, and an exception thrown on the way becomes a reply
 * with `ok` false and its text as `error`. Without a session a request carries its own position,
 * or has one made by `start`. A session keeps a board between lines: `open` sets it up, `play` and
 * `reply` move on it, and position queries fall back to it when they bring no position.
 */
#include "battle/rules/cli/RulesCli.h"

#include <random>
#include <stdexcept>

#include "battle/rules/BattleBoard.h"
#include "engine/json/Json.h"

namespace Zenmoor::Game::Battle::RulesCli {

namespace {

using json = engine::json::Value;

// Its text reaches the caller as `error`, so it is worded for whoever wrote the request.
struct BadRequest : std::runtime_error {
  using std::runtime_error::runtime_error;
};

long long IntField(const json& req, const char* key) {
  const json* it = req.Find(key);
  if (it == nullptr) throw BadRequest(std::string("missing \"") + key + "\"");
  if (!it->IsInteger()) throw BadRequest(std::string("\"") + key + "\" must be a whole number");
  return static_cast<long long>(it->AsInt64());
}

int Side(const json& req) {
  long long s = IntField(req, "side");
  if (s != 0 && s != 1) throw BadRequest("\"side\" must be 0 or 1");
  return static_cast<int>(s);
}

// Only a missing mode gets the default; one that is present but not an exact match, such as a
// lower-case name, is refused.
GAME_MODEL Mode(const json& req) {
  const json* it = req.Find("mode");
  if (it == nullptr) return GAME_MODEL::CHALLENGE;
  if (it->IsString()) {
    if (it->AsString() == "CHALLENGE") return GAME_MODEL::CHALLENGE;
    if (it->AsString() == "CLASSICS") return GAME_MODEL::CLASSICS;
  }
  throw BadRequest("\"mode\" must be \"CHALLENGE\" or \"CLASSICS\"");
}

std::vector<int> Cells(const json& list, const char* what) {
  if (!list.IsArray()) throw BadRequest(std::string(what) + " must be a list of cells");
  std::vector<int> out;
  for (const json& c : list.Elements()) {
    if (!c.IsInteger()) throw BadRequest(std::string(what) + " holds a value that is not a cell");
    long long v = static_cast<long long>(c.AsInt64());
    // A coarse bound that keeps the cast to int exact. The board size is not known here, so cell
    // 5000 passes and is left to load_position.
    if (v < 0 || v > 1'000'000) throw BadRequest("cell " + std::to_string(v) + " is outside the board");
    out.push_back(static_cast<int>(v));
  }
  return out;
}

// Leaves the side to move alone: callers that play on the board set current_player_index
// themselves.
BattleBoard Position(const json& req) {
  const json* it = req.Find("position");
  if (it == nullptr || !it->IsObject()) throw BadRequest("missing \"position\"");
  long long size = IntField(*it, "size");
  if (size < MIN_COL_COUNT || size > MAX_COL_COUNT) {
    throw BadRequest("\"size\" must be from " + std::to_string(MIN_COL_COUNT) + " to " + std::to_string(MAX_COL_COUNT));
  }
  const json* sides = it->Find("sides");
  if (sides == nullptr || !sides->IsArray() || sides->Size() != 2) throw BadRequest("\"sides\" must hold two lists");
  BattleBoard b;
  b.prepare(static_cast<int>(size));
  b.load_position(Cells((*sides)[0], "side 0"), Cells((*sides)[1], "side 1"));  // throws for bad cells
  return b;
}

json PositionJson(const BattleBoard& b) {
  return json::Object({{"size", b.col_count()},
                       {"sides", json::Array({b.player(0).cell_indexes(), b.player(1).cell_indexes()})}});
}

json Info(const CellInfo& c) {
  return json::Object({{"score", c.score}, {"from_cell", c.from_cell}, {"to_cell", c.to_cell}});
}

int BoardCell(const BattleBoard& b, const json& req, const char* key) {
  long long c = IntField(req, key);
  // Compared before the cast to int, so that a huge number cannot wrap round to a cell of the
  // board.
  if (c < 0 || c >= b.cell_count()) throw BadRequest("cell " + std::to_string(c) + " is outside the board");
  return static_cast<int>(c);
}

// What a move changed, for the session's replies: no position, only the move and its effects.
json MoveJson(const BattleBoard& b, int side, int from, int to, const BattleBoard::MoveResult& r, bool over) {
  // `side` is passed in because `b` is already the board after the move: `to_move` and `counts`
  // describe that later state.
  return json::Object({{"ok", true},
                       {"side", side},
                       {"from", from},
                       {"to", to},
                       {"jump", r.jump},
                       {"captured", r.captured},
                       {"score", r.score},
                       {"strong_wind", r.strong_wind},
                       {"to_move", b.current_player_index},
                       {"game_over", over},
                       {"counts", json::Array({b.count(0), b.count(1)})}});
}

bool Winding(const json& req) {
  const json* w = req.Find("winding");
  if (w == nullptr) return false;
  if (!w->IsBool()) throw BadRequest("\"winding\" must be true or false");
  return w->AsBool();
}

BattleBoard StartBoard(const json& req) {
  long long level = req.Contains("level") ? IntField(req, "level") : 1;
  if (level < 1) throw BadRequest("\"level\" must be 1 or more");
  // Capped before the cast: a level of 3,000,000,000 would not fit in an int.
  const int n = Helper::col_count_for(Mode(req), static_cast<int>(std::min<long long>(level, 1'000'000)));
  // Without a seed the generator starts from 0, so the draws repeat from one request to the next.
  std::mt19937_64 rng(req.Contains("seed") ? static_cast<uint64_t>(IntField(req, "seed")) : 0);
  // The callback draws from lo up to but not including hi, while the distribution includes both
  // ends: (0, 8) gives 0 to 7.
  auto start = starting_cells(n, [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi - 1)(rng); });
  BattleBoard b;
  b.prepare(n);
  b.reset(start);
  return b;
}

// The queries about one position, read-only.
json Ask(const std::string& query, const json& req, const BattleBoard& b) {
  json reply = json::Object({{"ok", true}});
  if (query == "available") {
    reply["cells"] = Helper::find_available_cells(b.table(), BoardCell(b, req, "cell"), b.table_board, b.players());
  } else if (query == "neighbors") {
    long long gap = IntField(req, "gap");
    // The upper bound is the largest int16_t, which the gap is cast to below.
    if (gap < 0 || gap > 32767) throw BadRequest("\"gap\" must be from 0 to 32767");
    reply["cells"] = Helper::find_neighbor_cells(b.table(), BoardCell(b, req, "cell"), b.table_board,
                                                 static_cast<int16_t>(gap));
  } else if (query == "can_move") {
    reply["can_move"] = b.can_move(Side(req));
  } else if (query == "agent") {
    const int s = Side(req);
    // Calls evaluate and not run_agent, to show the choices before the draw; hence no seed is
    // read. With no move for the side both lists come back empty.
    auto ev = b.player(s).agent().evaluate(b.table(), b.table_board, b.players(), b.player(s).cell_indexes(),
                                           b.player(1 - s).cell_indexes());
    json candidates = json::Array(), best = json::Array();
    for (const auto& c : ev.cell_scores) candidates.Append(Info(c));
    for (const auto& c : ev.best) best.Append(Info(c));
    reply["candidates"] = std::move(candidates);
    reply["best"] = std::move(best);
  } else {
    throw BadRequest("unknown query: " + query);
  }
  return reply;
}

}  // namespace

// The battle a session keeps between lines. The other fields mean something only while `open` is
// true, and Board() is the guard for that. The mode is fixed when the battle is opened; a `mode`
// sent with a later `play` or `reply` is not read.
struct Session::State {
  bool open = false;
  BattleBoard board;
  GAME_MODEL mode = GAME_MODEL::CHALLENGE;
  bool over = false;

  json PositionReply() const {
    return json::Object({{"ok", true},
                         {"position", PositionJson(board)},
                         {"to_move", board.current_player_index},
                         {"game_over", over}});
  }
  BattleBoard& Board() {
    if (!open) throw BadRequest("no battle is open: send \"open\" first");
    return board;
  }
  // Shared by `play` and `reply`, so both keep the turn and `over` in the same way. Once `over` is
  // set, moves are refused until the next `open` works it out afresh.
  json Play(int from, int to, bool winding) {
    BattleBoard& b = Board();
    if (over) throw BadRequest("the battle is over");
    // Read before the move, because the turn passes once it is played out.
    const int side = b.current_player_index;
    auto r = b.play_move(from, to, mode, winding);  // throws before any change for a move not allowed
    over = b.phase_end() == BattleBoard::Turn::GAME_OVER;
    return MoveJson(b, side, from, to, r, over);
  }
};

namespace {

// `session` is null for a stateless request; the branches that need a battle refuse it then.
json Handle(const json& req, Session::State* session) {
  const json* q = req.Find("query");
  if (q == nullptr || !q->IsString()) throw BadRequest("missing \"query\"");
  const std::string query = q->AsString();

  if (query == "start") return json::Object({{"ok", true}, {"position", PositionJson(StartBoard(req))}});

  if (query == "open" || query == "play" || query == "reply" || query == "position" || query == "close") {
    if (!session) throw BadRequest("\"" + query + "\" needs a session (zenmoor-battle keeps one)");
    if (query == "open") {
      // The board, side to move and mode are read and checked before the session's fields change,
      // so a refused `open` leaves an earlier battle as it was.
      BattleBoard b = req.Contains("position") ? Position(req) : StartBoard(req);
      int toMove = req.Contains("to_move") ? static_cast<int>(IntField(req, "to_move")) : 0;
      if (toMove != 0 && toMove != 1) throw BadRequest("\"to_move\" must be 0 or 1");
      b.current_player_index = static_cast<uint8_t>(toMove);
      session->mode = Mode(req);
      session->board = std::move(b);
      session->open = true;
      // A given position may already leave the side to move without a move; the battle then opens
      // as over.
      session->over = !session->board.can_move(toMove);
      return session->PositionReply();
    }
    if (query == "close") {
      // Only lowers the flag: the old board stays until the next `open` replaces it, and closing
      // twice does no harm.
      session->open = false;
      return json::Object({{"ok", true}});
    }
    if (query == "position") {
      // Called just for its throw when no battle is open, since PositionReply does not check.
      session->Board();
      return session->PositionReply();
    }
    if (query == "play") {
      BattleBoard& b = session->Board();
      return session->Play(BoardCell(b, req, "from"), BoardCell(b, req, "to"), Winding(req));
    }
    // reply: the computer's move for the side to move, drawn with `seed`, played at once.
    BattleBoard& b = session->Board();
    // Play checks this too, but the agent would run first, and with no move to find it returns
    // EMPTY_CELL for both cells.
    if (session->over) throw BadRequest("the battle is over");
    const uint64_t seed = req.Contains("seed") ? static_cast<uint64_t>(IntField(req, "seed")) : 0;
    const int side = b.current_player_index;
    CellInfo c =
        b.player(side).run_agent(b.table(), b.table_board, b.players(), b.player(1 - side).cell_indexes(), seed);
    json reply = session->Play(c.from_cell, c.to_cell, Winding(req));
    // The agent's own rating, apart from the `score` of the move: a copy that lands beside three
    // opposing cells is worth 3 + 1 = 4, a jump to the same cell 3.
    reply["value"] = c.score;
    return reply;
  }

  if (query == "move") {
    // Plays on a board of its own, so an open session is not touched; the caller gets the
    // resulting position back to send with its next request.
    BattleBoard b = Position(req);
    const int s = Side(req);
    b.current_player_index = static_cast<uint8_t>(s);
    auto r = b.play_move(BoardCell(b, req, "from"), BoardCell(b, req, "to"), Mode(req), Winding(req));
    return json::Object({{"ok", true},
                         {"position", PositionJson(b)},
                         {"captured", r.captured},
                         {"score", r.score},
                         {"strong_wind", r.strong_wind}});
  }

  // The position queries: about the given position, or without one about the session's battle.
  if (!req.Contains("position") && session && session->open) return Ask(query, req, session->Board());
  // Names an unknown query as such. Without this check it would reach Position and be reported as
  // a missing position, which is the right answer only for the four queries listed.
  if (!req.Contains("position") && query != "available" && query != "neighbors" && query != "can_move" &&
      query != "agent") {
    throw BadRequest("unknown query: " + query);
  }
  return Ask(query, req, Position(req));
}

std::string Reply(std::string_view line, Session::State* session) {
  json reply;
  // Covers parsing and handling alike, so a bad line costs one error reply and the caller can send
  // the next.
  try {
    std::optional<json> req = json::Parse(line);
    if (!req || !req->IsObject()) throw BadRequest("not a JSON object");
    reply = Handle(*req, session);
  } catch (const std::exception& e) {
    reply = json::Object({{"ok", false}, {"error", e.what()}});
  }
  return engine::json::Dump(reply);
}

}  // namespace

std::string Answer(std::string_view line) { return Reply(line, nullptr); }

Session::Session() : state_(std::make_unique<State>()) {}
// Defaulted here, where State is complete, as unique_ptr needs the full type to delete it.
Session::~Session() = default;
// A moved-from session holds a null state, so its Answer then acts like the stateless one.
Session::Session(Session&&) noexcept = default;
Session& Session::operator=(Session&&) noexcept = default;

std::string Session::Answer(std::string_view line) { return Reply(line, state_.get()); }

}  // namespace Zenmoor::Game::Battle::RulesCli
