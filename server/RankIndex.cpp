/*
 * Keeps one Board per ranking and answers places from it. A Board holds each player in two forms,
 * an Entry found through `byUser` and a Key in the sorted `blocks`, and a change has to reach
 * both. Raise and Remove change the blocks through Insert and Erase, which keep the Fenwick tree
 * in step. Append pushes keys straight onto the last block and leaves the tree stale, so EndAppend
 * has to come before PlaceOf is asked.
 */
#include "server/RankIndex.h"

#include <algorithm>

namespace Zenmoor::Server {

// A strict order without ties inside a board: the user code decides between equal score and time,
// and a board holds a code once. The code is read through `entries`, so an entry's text must stay
// as it is while its key is in a block.
bool RankIndex::Board::Better(const Key& a, const Key& b) const {
  if (a.score != b.score) return a.score > b.score;
  if (a.time != b.time) return a.time < b.time;
  return entries[a.entry].ucode < entries[b.entry].ucode;
}

size_t RankIndex::Board::BlockFor(const Key& key) const {
  // The first block whose last key is not better than `key`; the last block when every one is.
  size_t low = 0, high = blocks.size();
  // With last scores 90, 70, 50 and a key of 80, mid 1 gives high = 1, mid 0 gives low = 1, so
  // block 1 is chosen. For 40, low ends at 3 and is cut back to 2. `blocks` must not be empty:
  // there is no block to return then.
  while (low < high) {
    const size_t mid = (low + high) / 2;
    if (Better(blocks[mid].back(), key)) {
      low = mid + 1;
    } else {
      high = mid;
    }
  }
  return std::min(low, blocks.size() - 1);
}

long long RankIndex::Board::Before(size_t block) const {
  long long sum = 0;
  // Clearing the lowest set bit jumps to the range before. Block 6 adds fenwick[6] (blocks 4 and
  // 5) and fenwick[4] (blocks 0 to 3).
  for (size_t i = block; i > 0; i &= i - 1) sum += fenwick[i];
  return sum;
}

void RankIndex::Board::Grow(size_t block, long long by) {
  // The tree counts from 1, and adding the lowest set bit climbs to the next range that covers the
  // block: block 2 updates 3, 4, 8 and so on. It fits only while the number of blocks is
  // unchanged.
  for (size_t i = block + 1; i < fenwick.size(); i += i & (~i + 1)) fenwick[i] += by;
}

void RankIndex::Board::Reindex() {
  fenwick.assign(blocks.size() + 1, 0);
  // Builds the tree in one pass, each node handing its finished sum to its parent. Sizes 3, 5, 2,
  // 4 give 3, 8, 2, 14.
  for (size_t i = 1; i < fenwick.size(); ++i) {
    fenwick[i] += static_cast<long long>(blocks[i - 1].size());
    if (const size_t up = i + (i & (~i + 1)); up < fenwick.size()) fenwick[up] += fenwick[i];
  }
}

void RankIndex::Board::Insert(const Key& key) {
  ++count;
  if (blocks.empty()) {
    blocks.push_back({key});
    Reindex();
    return;
  }
  const size_t b = BlockFor(key);
  auto& block = blocks[b];
  block.insert(std::lower_bound(block.begin(), block.end(), key, [this](const Key& x, const Key& y) { return Better(x, y); }),
               key);
  if (block.size() <= 2 * kBlock) {
    Grow(b, 1);
    return;
  }
  // At 513 keys the block splits into 256 and 257. Every later block moves up by one, so the tree
  // is rebuilt instead of adjusted.
  std::vector<Key> upper(block.begin() + static_cast<std::ptrdiff_t>(kBlock), block.end());
  block.resize(kBlock);
  blocks.insert(blocks.begin() + static_cast<std::ptrdiff_t>(b) + 1, std::move(upper));
  Reindex();
}

void RankIndex::Board::Erase(const Key& key) {
  const size_t b = BlockFor(key);
  auto& block = blocks[b];
  auto it = std::lower_bound(block.begin(), block.end(), key, [this](const Key& x, const Key& y) { return Better(x, y); });
  // The key must carry the score and time it was inserted with; otherwise the search misses it and
  // nothing is removed.
  if (it == block.end() || it->entry != key.entry) return;
  block.erase(it);
  --count;
  if (!block.empty()) {
    Grow(b, -1);
    return;
  }
  // An empty block cannot stay, because BlockFor and Append read the last key of a block.
  blocks.erase(blocks.begin() + static_cast<std::ptrdiff_t>(b));
  Reindex();
}

std::uint32_t RankIndex::Board::NewEntry(std::string_view ucode, double score, long long timeMs) {
  std::uint32_t id = 0;
  if (!freeEntries.empty()) {
    id = freeEntries.back();
    freeEntries.pop_back();
    entries[id] = Entry{std::string(ucode), score, timeMs};
  } else {
    id = static_cast<std::uint32_t>(entries.size());
    entries.push_back(Entry{std::string(ucode), score, timeMs});
  }
  // The map key must view the stored copy, not the argument, whose text may not outlive the call.
  byUser.emplace(std::string_view(entries[id].ucode), id);
  return id;
}

RankIndex::Board* RankIndex::BoardOf(std::string_view rankId) {
  auto it = boards_.find(std::string(rankId));
  return it == boards_.end() ? nullptr : &it->second;
}

const RankIndex::Board* RankIndex::BoardOf(std::string_view rankId) const {
  auto it = boards_.find(std::string(rankId));
  return it == boards_.end() ? nullptr : &it->second;
}

bool RankIndex::Raise(std::string_view rankId, std::string_view ucode, double score, long long timeMs) {
  Board& board = boards_[std::string(rankId)];
  if (auto it = board.byUser.find(ucode); it != board.byUser.end()) {
    Entry& entry = board.entries[it->second];
    // An equal score is no rise, so the earlier time, and the better place it gives, is kept.
    if (score <= entry.score) return false;
    board.Erase(Key{entry.score, entry.time, it->second});
    entry.score = score;
    entry.time = timeMs;
    board.Insert(Key{score, timeMs, it->second});
    return true;
  }
  board.Insert(Key{score, timeMs, board.NewEntry(ucode, score, timeMs)});
  return true;
}

void RankIndex::Append(std::string_view rankId, std::string_view ucode, double score, long long timeMs) {
  if (!filling_ || fillingId_ != rankId) {
    // The board being left gets its tree before another is started. The pointer to it stays good
    // as rankings are added, since an unordered_map does not move its elements.
    if (filling_) filling_->Reindex();
    fillingId_ = std::string(rankId);
    filling_ = &boards_[fillingId_];
    if (filling_->count > 0) {  // held before this filling: its entries are rises
      filling_->Reindex();
      filling_ = nullptr;
    }
  }
  if (!filling_) {
    Raise(rankId, ucode, score, timeMs);
    return;
  }
  Board& board = *filling_;
  const bool known = board.byUser.count(ucode) > 0;
  if (!known) {
    const std::uint32_t id = board.NewEntry(ucode, score, timeMs);
    const Key key{score, timeMs, id};
    // A key that follows the last one needs no search. Blocks are filled to 256 here, which leaves
    // room for later inserts before a split.
    if (board.blocks.empty() || board.Better(board.blocks.back().back(), key)) {
      if (board.blocks.empty() || board.blocks.back().size() >= kBlock) board.blocks.emplace_back();
      board.blocks.back().push_back(key);
      ++board.count;
      return;
    }
    // Insert may only adjust the tree through Grow, so the tree must first match the blocks
    // appended so far.
    board.Reindex();
    board.Insert(key);
    return;
  }
  board.Reindex();
  Raise(rankId, ucode, score, timeMs);
}

void RankIndex::EndAppend() {
  if (filling_) filling_->Reindex();
  filling_ = nullptr;
  fillingId_.clear();
}

long long RankIndex::Remove(std::string_view ucode) {
  long long removed = 0;
  for (auto& [id, board] : boards_) {
    auto it = board.byUser.find(ucode);
    if (it == board.byUser.end()) continue;
    const std::uint32_t entry = it->second;
    // The order matters: Erase compares by the user code and the map key views it, so the text is
    // cleared and the slot offered for reuse only after both are gone.
    board.Erase(Key{board.entries[entry].score, board.entries[entry].time, entry});
    board.byUser.erase(it);
    board.entries[entry].ucode.clear();
    board.freeEntries.push_back(entry);
    ++removed;
  }
  return removed;
}

const RankIndex::Entry* RankIndex::Find(std::string_view rankId, std::string_view ucode) const {
  const Board* board = BoardOf(rankId);
  if (!board) return nullptr;
  auto it = board->byUser.find(ucode);
  return it == board->byUser.end() ? nullptr : &board->entries[it->second];
}

long long RankIndex::PlaceOf(std::string_view rankId, std::string_view ucode) const {
  const Board* board = BoardOf(rankId);
  if (!board) return 0;
  auto it = board->byUser.find(ucode);
  if (it == board->byUser.end()) return 0;
  const Entry& entry = board->entries[it->second];
  const Key key{entry.score, entry.time, it->second};
  const size_t b = board->BlockFor(key);
  const auto& block = board->blocks[b];
  const auto at = std::lower_bound(block.begin(), block.end(), key,
                                   [board](const Key& x, const Key& y) { return board->Better(x, y); });
  // With two full blocks of 256 ahead and the key at index 4 of its block, the place is 512 + 4 +
  // 1 = 517. Equal scores still get different places.
  return board->Before(b) + (at - block.begin()) + 1;
}

long long RankIndex::Count(std::string_view rankId) const {
  const Board* board = BoardOf(rankId);
  return board ? board->count : 0;
}

std::vector<RankIndex::Entry> RankIndex::Top(std::string_view rankId, size_t limit) const {
  std::vector<Entry> rows;
  const Board* board = BoardOf(rankId);
  if (!board) return rows;
  for (const auto& block : board->blocks) {
    for (const Key& key : block) {
      if (rows.size() >= limit) return rows;
      rows.push_back(board->entries[key.entry]);
    }
  }
  return rows;
}

std::vector<std::string> RankIndex::Ids() const {
  std::vector<std::string> ids;
  for (const auto& [id, board] : boards_) ids.push_back(id);
  return ids;
}

}  // namespace Zenmoor::Server
