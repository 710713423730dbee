#include "server/RankIndex.h"

namespace Zenmoor::Server {

const RankIndex::Board* RankIndex::BoardOf(std::string_view rankId) const {
  auto it = boards_.find(std::string(rankId));
  return it == boards_.end() ? nullptr : &it->second;
}

bool RankIndex::Raise(std::string_view rankId, std::string_view ucode, double score, long long timeMs) {
  Board& board = boards_[std::string(rankId)];
  const std::string code(ucode);
  auto it = board.byUser.find(code);
  if (it != board.byUser.end()) {
    if (score <= it->second.score) return false;
    board.order.erase(Key{it->second.score, it->second.time, code});
    it->second.score = score;
    it->second.time = timeMs;
  } else {
    board.byUser.emplace(code, Entry{code, score, timeMs});
  }
  board.order.insert(Key{score, timeMs, code});
  return true;
}

const RankIndex::Entry* RankIndex::Find(std::string_view rankId, std::string_view ucode) const {
  const Board* board = BoardOf(rankId);
  if (!board) return nullptr;
  auto it = board->byUser.find(std::string(ucode));
  return it == board->byUser.end() ? nullptr : &it->second;
}

long long RankIndex::PlaceOf(std::string_view rankId, std::string_view ucode) const {
  const Entry* entry = Find(rankId, ucode);
  if (!entry) return 0;
  const Board* board = BoardOf(rankId);
  return static_cast<long long>(board->order.order_of_key(Key{entry->score, entry->time, entry->ucode})) + 1;
}

long long RankIndex::Count(std::string_view rankId) const {
  const Board* board = BoardOf(rankId);
  return board ? static_cast<long long>(board->order.size()) : 0;
}

std::vector<RankIndex::Entry> RankIndex::Top(std::string_view rankId, size_t limit) const {
  std::vector<Entry> rows;
  const Board* board = BoardOf(rankId);
  if (!board) return rows;
  for (auto it = board->order.begin(); it != board->order.end() && rows.size() < limit; ++it)
    rows.push_back(Entry{it->ucode, it->score, it->time});
  return rows;
}

}  // namespace Zenmoor::Server
