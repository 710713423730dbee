#include "battle/rules/cli/RulesCli.h"

#include <nlohmann/json.hpp>
#include <random>
#include <stdexcept>

#include "battle/rules/BattleBoard.h"

namespace Zenmoor::Game::Battle::RulesCli {

namespace {

using json = nlohmann::json;

struct BadRequest : std::runtime_error {
  using std::runtime_error::runtime_error;
};

long long IntField(const json& req, const char* key) {
  auto it = req.find(key);
  if (it == req.end()) throw BadRequest(std::string("missing \"") + key + "\"");
  if (!it->is_number_integer()) throw BadRequest(std::string("\"") + key + "\" must be a whole number");
  return it->get<long long>();
}

int Side(const json& req) {
  long long s = IntField(req, "side");
  if (s != 0 && s != 1) throw BadRequest("\"side\" must be 0 or 1");
  return static_cast<int>(s);
}

GAME_MODEL Mode(const json& req) {
  auto it = req.find("mode");
  if (it == req.end()) return GAME_MODEL::CHALLENGE;
  if (it->is_string()) {
    if (*it == "CHALLENGE") return GAME_MODEL::CHALLENGE;
    if (*it == "CLASSICS") return GAME_MODEL::CLASSICS;
  }
  throw BadRequest("\"mode\" must be \"CHALLENGE\" or \"CLASSICS\"");
}

std::vector<int> Cells(const json& list, const char* what) {
  if (!list.is_array()) throw BadRequest(std::string(what) + " must be a list of cells");
  std::vector<int> out;
  for (const json& c : list) {
    if (!c.is_number_integer()) throw BadRequest(std::string(what) + " holds a value that is not a cell");
    long long v = c.get<long long>();
    if (v < 0 || v > 1'000'000) throw BadRequest("cell " + std::to_string(v) + " is outside the board");
    out.push_back(static_cast<int>(v));
  }
  return out;
}

BattleBoard Position(const json& req) {
  auto it = req.find("position");
  if (it == req.end() || !it->is_object()) throw BadRequest("missing \"position\"");
  long long size = IntField(*it, "size");
  if (size < MIN_COL_COUNT || size > MAX_COL_COUNT) {
    throw BadRequest("\"size\" must be from " + std::to_string(MIN_COL_COUNT) + " to " + std::to_string(MAX_COL_COUNT));
  }
  auto sides = it->find("sides");
  if (sides == it->end() || !sides->is_array() || sides->size() != 2) throw BadRequest("\"sides\" must hold two lists");
  BattleBoard b;
  b.prepare(static_cast<int>(size));
  b.load_position(Cells((*sides)[0], "side 0"), Cells((*sides)[1], "side 1"));  // throws for bad cells
  return b;
}

json PositionJson(const BattleBoard& b) {
  return {{"size", b.col_count()}, {"sides", {b.player(0).cell_indexes(), b.player(1).cell_indexes()}}};
}

json Info(const CellInfo& c) { return {{"score", c.score}, {"from_cell", c.from_cell}, {"to_cell", c.to_cell}}; }

int BoardCell(const BattleBoard& b, const json& req, const char* key) {
  long long c = IntField(req, key);
  if (c < 0 || c >= b.cell_count()) throw BadRequest("cell " + std::to_string(c) + " is outside the board");
  return static_cast<int>(c);
}

json Handle(const json& req) {
  auto q = req.find("query");
  if (q == req.end() || !q->is_string()) throw BadRequest("missing \"query\"");
  const std::string query = *q;
  json reply = {{"ok", true}};

  if (query == "start") {
    long long level = req.contains("level") ? IntField(req, "level") : 1;
    if (level < 1) throw BadRequest("\"level\" must be 1 or more");
    const int n = Helper::col_count_for(Mode(req), static_cast<int>(std::min<long long>(level, 1'000'000)));
    std::mt19937_64 rng(req.contains("seed") ? static_cast<uint64_t>(IntField(req, "seed")) : 0);
    auto start = starting_cells(n, [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi - 1)(rng); });
    BattleBoard b;
    b.prepare(n);
    b.reset(start);
    reply["position"] = PositionJson(b);
    return reply;
  }

  BattleBoard b = Position(req);
  if (query == "available") {
    reply["cells"] = Helper::find_available_cells(BoardCell(b, req, "cell"), b.table_board, b.players());
  } else if (query == "neighbors") {
    long long gap = IntField(req, "gap");
    if (gap < 0 || gap > 32767) throw BadRequest("\"gap\" must be from 0 to 32767");
    reply["cells"] = Helper::find_neighbor_cells(BoardCell(b, req, "cell"), b.table_board, static_cast<int16_t>(gap));
  } else if (query == "can_move") {
    reply["can_move"] = b.can_move(Side(req));
  } else if (query == "agent") {
    const int s = Side(req);
    auto ev = b.player(s).agent().evaluate(b.table_board, b.players(), b.player(s).cell_indexes(),
                                           b.player(1 - s).cell_indexes());
    json candidates = json::array(), best = json::array();
    for (const auto& c : ev.cell_scores) candidates.push_back(Info(c));
    for (const auto& c : ev.best) best.push_back(Info(c));
    reply["candidates"] = candidates;
    reply["best"] = best;
  } else if (query == "move") {
    const int s = Side(req);
    b.current_player_index = static_cast<uint8_t>(s);
    bool winding = false;
    if (auto w = req.find("winding"); w != req.end()) {
      if (!w->is_boolean()) throw BadRequest("\"winding\" must be true or false");
      winding = *w;
    }
    auto r = b.play_move(BoardCell(b, req, "from"), BoardCell(b, req, "to"), Mode(req), winding);
    reply["position"] = PositionJson(b);
    reply["captured"] = r.captured;
    reply["score"] = r.score;
    reply["strong_wind"] = r.strong_wind;
  } else {
    throw BadRequest("unknown query: " + query);
  }
  return reply;
}

}  // namespace

std::string Answer(std::string_view line) {
  json reply;
  try {
    json req = json::parse(line.begin(), line.end(), nullptr, false);
    if (req.is_discarded() || !req.is_object()) throw BadRequest("not a JSON object");
    reply = Handle(req);
  } catch (const std::exception& e) {
    reply = {{"ok", false}, {"error", e.what()}};
  }
  return reply.dump(-1, ' ', false, json::error_handler_t::replace);
}

}  // namespace Zenmoor::Game::Battle::RulesCli
