// The rankings and the rate limits of a deployment in Redis, shared by every server instance.
//
// A ranking is a sorted set: score the ranked value, member the time of the rise turned round
// (13 digits of 9999999999999 - ms) and the player code, so that equal values come in the order
// they were reached; a hash maps each player code to its member. Raising is a script that compares
// with the held value first, so a late or replayed write never lowers an entry. Place and total are
// ZREVRANK and ZCARD (O(log N)), the top rows ZREVRANGE, the nicknames a hash: a query is one
// script call. Rate limits are token buckets on Redis's clock, one hash per key, expiring when full.
//
// Thread-safe: calls take a connection from a small pool.
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "server/Store.h"

struct redisContext;
struct redisReply;

namespace Zenmoor::Server {

class RedisRankings {
 public:
  // `address`: "host:port" or a unix socket path. Connects on first use.
  RedisRankings(std::string address, std::string password, std::string prefix, size_t poolSize = 4);
  ~RedisRankings();
  RedisRankings(const RedisRankings&) = delete;
  RedisRankings& operator=(const RedisRankings&) = delete;

  // All of these throw std::runtime_error when Redis cannot be reached or refuses.
  bool Ping();
  // True when the entry rose (or was new).
  bool Raise(const std::string& rankId, const std::string& ucode, double score, long long timeMs);
  // Raises many entries, pipelined (for catching up after a rebuild).
  struct Rise {
    std::string rankId, ucode;
    double score;
    long long timeMs;
  };
  void RaiseMany(const std::vector<Rise>& rises);
  void SetName(const std::string& ucode, const std::string& name);
  void SetNames(const std::vector<std::pair<std::string, std::string>>& names);  // pipelined
  std::optional<double> Held(const std::string& rankId, const std::string& ucode);
  RankingPage Page(const std::string& rankId, const std::string& me, int limit);
  long long Count(const std::string& rankId);
  // Removes the player from every ranking; the number of entries removed.
  long long Remove(const std::string& ucode);
  bool Allow(const RateLimit& limit, const std::string& key);

  // Rebuilding: entries go to a fresh copy of the keys, which then replaces the live ones at once
  // (one MULTI of RENAMEs), so queries see the old rankings or the new ones, never half of each.
  class Rebuild {
   public:
    explicit Rebuild(RedisRankings& redis);
    void Add(const std::string& rankId, const std::string& ucode, double score, long long timeMs);
    void Name(const std::string& ucode, const std::string& name);
    // Sends what was added so far (call every few thousand rows).
    void Flush();
    // Replaces the live rankings and names; ids with no entry left are emptied. Marks them built.
    void Commit();

   private:
    RedisRankings& redis_;
    std::string tag_;
    std::vector<std::vector<std::string>> pending_;
    std::vector<std::string> ids_;
  };
  // True when the rankings were built (by a rebuild) since Redis last lost its data.
  bool Built();
  // A lock one process of the deployment holds while it rebuilds (it lapses after `seconds`).
  bool TakeRebuildLock(int seconds);
  void DropRebuildLock();

  static std::string Member(const std::string& ucode, long long timeMs);

 private:
  friend class Rebuild;
  struct Connection;
  struct Lease;
  std::unique_ptr<Connection> Connect();
  // One command; the reply is handed to `read` and freed after.
  template <typename Read>
  auto Command(const std::vector<std::string>& args, Read&& read);
  // Runs a script by its digest, loading it on first use.
  template <typename Read>
  auto Script(const char* source, const std::vector<std::string>& keys, const std::vector<std::string>& args,
              Read&& read);
  void Pipeline(const std::vector<std::vector<std::string>>& commands);

  std::string Key(const std::string& what) const { return prefix_ + what; }
  std::string Zset(const std::string& rankId) const { return prefix_ + "rank:" + rankId; }
  std::string Members(const std::string& rankId) const { return prefix_ + "rank-members:" + rankId; }

  std::string address_, password_, prefix_;
  size_t poolSize_;
  std::mutex mutex_;
  std::vector<std::unique_ptr<Connection>> idle_;
};

}  // namespace Zenmoor::Server
