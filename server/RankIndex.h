// The rankings in memory: per ranking id an order-statistic tree of (value, time of the rise, user
// code), best first, so that a player's place and the number ranked are found in O(log N) and the top
// rows are the tree's first nodes. The store keeps the durable copy; the index is filled from it at
// start and follows each rise after the store has committed it.
#pragma once

#include <ext/pb_ds/assoc_container.hpp>
#include <ext/pb_ds/tree_policy.hpp>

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
  // The held value, if the user code is ranked.
  const Entry* Find(std::string_view rankId, std::string_view ucode) const;
  // 1-based place; 0 when not ranked.
  long long PlaceOf(std::string_view rankId, std::string_view ucode) const;
  long long Count(std::string_view rankId) const;
  // The first `limit` entries: best first, equal values in the order they were reached.
  std::vector<Entry> Top(std::string_view rankId, size_t limit) const;
  void Clear() { boards_.clear(); }

 private:
  struct Key {
    double score;
    long long time;
    std::string ucode;
  };
  struct Better {
    bool operator()(const Key& a, const Key& b) const {
      if (a.score != b.score) return a.score > b.score;
      if (a.time != b.time) return a.time < b.time;
      return a.ucode < b.ucode;
    }
  };
  using Tree = __gnu_pbds::tree<Key, __gnu_pbds::null_type, Better, __gnu_pbds::rb_tree_tag,
                                __gnu_pbds::tree_order_statistics_node_update>;
  struct Board {
    Tree order;
    std::unordered_map<std::string, Entry> byUser;
  };
  const Board* BoardOf(std::string_view rankId) const;

  std::unordered_map<std::string, Board> boards_;
};

}  // namespace Zenmoor::Server
