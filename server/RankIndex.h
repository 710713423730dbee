// The rankings in memory: per ranking id an order-statistic list of (value, time of the rise, user
// code), best first, so that a player's place and the number ranked are found in O(log N) and the top
// rows are the list's first entries. The list is kept in blocks of a few hundred sorted keys, with a
// Fenwick tree of the block sizes for places; a ranking read from the store already in order is
// cut into blocks as it comes (Append), without a search or a rebalancing per entry. The store keeps
// the durable copy; the index is filled from it at start and follows each rise after the store has
// committed it. Not thread-safe: the store guards it.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Zenmoor::Server {

class RankIndex {
 public:
  struct Entry {
    std::string ucode;
    double score = 0;
    long long time = 0;
  };

  // Keeps the larger of the held and the given value. True when the entry changed.
  bool Raise(std::string_view rankId, std::string_view ucode, double score, long long timeMs);
  // Filling from the store: the entries of each ranking best first (equal values in the order they
  // were reached) and each ranking's entries together. EndAppend ends the filling; an entry out of
  // order or seen before is taken as a Raise.
  void Append(std::string_view rankId, std::string_view ucode, double score, long long timeMs);
  void EndAppend();
  // Removes the player from every ranking; the number of entries removed.
  long long Remove(std::string_view ucode);
  // The held value, if the user code is ranked.
  const Entry* Find(std::string_view rankId, std::string_view ucode) const;
  // 1-based place; 0 when not ranked.
  long long PlaceOf(std::string_view rankId, std::string_view ucode) const;
  long long Count(std::string_view rankId) const;
  // The first `limit` entries: best first, equal values in the order they were reached.
  std::vector<Entry> Top(std::string_view rankId, size_t limit) const;
  // The ranking ids held.
  std::vector<std::string> Ids() const;
  void Clear() {
    boards_.clear();
    filling_ = nullptr;
  }

  static constexpr size_t kBlock = 256;  // keys per block when filled; a block splits at twice that

 private:
  struct Key {
    double score;
    long long time;
    std::uint32_t entry;  // into Board::entries
  };
  struct Board {
    std::deque<Entry> entries;  // stable addresses: `byUser` keys view their codes
    std::unordered_map<std::string_view, std::uint32_t> byUser;
    std::vector<std::uint32_t> freeEntries;  // of removed players, for reuse
    std::vector<std::vector<Key>> blocks;    // in order, none empty
    std::vector<long long> fenwick;          // block sizes, for the count before a block
    long long count = 0;

    bool Better(const Key& a, const Key& b) const;
    size_t BlockFor(const Key& key) const;  // the block that holds or would take `key`
    long long Before(size_t block) const;   // keys in the blocks before `block`
    void Grow(size_t block, long long by);
    void Reindex();
    void Insert(const Key& key);
    void Erase(const Key& key);
    std::uint32_t NewEntry(std::string_view ucode, double score, long long timeMs);
  };
  Board* BoardOf(std::string_view rankId);
  const Board* BoardOf(std::string_view rankId) const;

  std::unordered_map<std::string, Board> boards_;
  Board* filling_ = nullptr;  // the board Append fills
  std::string fillingId_;
};

}  // namespace Zenmoor::Server
