/*
 * Turns ranking, name and rate limit calls into Redis commands or Lua scripts and reads their
 * replies back into C++ values. Single calls go through Command or Script, which lease one
 * connection for the exchange, while bulk writes go through Pipeline, which sends a batch and then
 * collects its replies. A ranking's sorted set and its hash of members must change together, so
 * live raises and removals run inside scripts and a rebuild is swapped in by one transaction. The
 * set under rank-ids records which rankings exist, and both removal and rebuild find them through
 * it. Entries given to a Rebuild stay under keys of its own until Commit.
 */
#include "server/RedisRankings.h"

#include <hiredis/hiredis.h>
#include <openssl/evp.h>
#include <sys/time.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <unordered_map>
#include <stdexcept>

#include "server/DigestHex.h"

namespace Zenmoor::Server {
namespace {

// KEYS: ranking, members, ids. ARGV: code, value, member, ranking id.
constexpr const char* kRaise = R"lua(
local old = redis.call('HGET', KEYS[2], ARGV[1])
local score = tonumber(ARGV[2])
if old then
  local held = tonumber(redis.call('ZSCORE', KEYS[1], old))
  if held and held >= score then return 0 end
  redis.call('ZREM', KEYS[1], old)
end
redis.call('ZADD', KEYS[1], score, ARGV[3])
redis.call('HSET', KEYS[2], ARGV[1], ARGV[3])
redis.call('SADD', KEYS[3], ARGV[4])
return 1
)lua";

// KEYS: ranking, members. ARGV: code.
constexpr const char* kHeld = R"lua(
local m = redis.call('HGET', KEYS[2], ARGV[1])
if not m then return false end
return redis.call('ZSCORE', KEYS[1], m)
)lua";

// KEYS: ranking, members, names. ARGV: rows, code ("" for nobody).
constexpr const char* kPage = R"lua(
local rows = redis.call('ZREVRANGE', KEYS[1], 0, tonumber(ARGV[1]) - 1, 'WITHSCORES')
local place = 0
if ARGV[2] ~= '' then
  local m = redis.call('HGET', KEYS[2], ARGV[2])
  if m then
    local r = redis.call('ZREVRANK', KEYS[1], m)
    if r then place = r + 1 end
  end
end
local names = {}
if #rows > 0 then
  local codes = {}
  for i = 1, #rows, 2 do codes[#codes + 1] = string.sub(rows[i], 15) end
  names = redis.call('HMGET', KEYS[3], unpack(codes))
end
return {rows, redis.call('ZCARD', KEYS[1]), place, names}
)lua";

// KEYS: ids. ARGV: code, key prefix.
constexpr const char* kRemove = R"lua(
local removed = 0
for _, id in ipairs(redis.call('SMEMBERS', KEYS[1])) do
  local h = ARGV[2] .. 'rank-members:' .. id
  local m = redis.call('HGET', h, ARGV[1])
  if m then
    removed = removed + redis.call('ZREM', ARGV[2] .. 'rank:' .. id, m)
    redis.call('HDEL', h, ARGV[1])
  end
end
return removed
)lua";

// KEYS: bucket. ARGV: per second, burst. A token bucket on the server's clock.
constexpr const char* kAllow = R"lua(
local t = redis.call('TIME')
local now = tonumber(t[1]) * 1000 + math.floor(tonumber(t[2]) / 1000)
local rate, burst = tonumber(ARGV[1]), tonumber(ARGV[2])
local b = redis.call('HMGET', KEYS[1], 'tokens', 'ms')
local tokens = tonumber(b[1]) or burst
local last = tonumber(b[2]) or now
tokens = math.min(burst, tokens + math.max(0, now - last) * rate / 1000)
local allowed = 0
if tokens >= 1 then
  tokens = tokens - 1
  allowed = 1
end
redis.call('HSET', KEYS[1], 'tokens', tostring(tokens), 'ms', tostring(now))
redis.call('PEXPIRE', KEYS[1], math.ceil(burst / rate * 1000) + 1000)
return allowed
)lua";

// Redis names a cached script by the SHA-1 of its source, so the digest must be taken over exactly
// the text that EVAL sends.
std::string Sha1Hex(std::string_view text) { return DigestHex(text, EVP_sha1()); }

// Lets unique_ptr release a reply through freeReplyObject, which frees nested elements too, so
// pointers taken from inside a reply die with it.
struct ReplyFree {
  void operator()(redisReply* r) const { freeReplyObject(r); }
};
using Reply = std::unique_ptr<redisReply, ReplyFree>;

// Copies by length, so a zero byte inside a value does not cut it short. A null reply, or one
// without text such as nil or an integer, gives an empty string.
std::string Text(const redisReply* r) { return r && r->str ? std::string(r->str, r->len) : std::string(); }

// Looks at the top level only; errors nested in the array that EXEC returns are found by Pipeline.
void ThrowIfError(const redisReply* r) {
  if (r && r->type == REDIS_REPLY_ERROR) throw std::runtime_error("redis: " + Text(r));
}

}  // namespace

// Owns one hiredis context. redisFree accepts null, so a Connection whose context was never
// created can still be destroyed.
struct RedisRankings::Connection {
  redisContext* context = nullptr;
  ~Connection() { redisFree(context); }
};

// A pool size of 0 is raised to 1, so there is room to keep one idle connection for reuse.
RedisRankings::RedisRankings(std::string address, std::string password, std::string prefix, size_t poolSize)
    : address_(std::move(address)), password_(std::move(password)), prefix_(std::move(prefix)),
      poolSize_(std::max<size_t>(poolSize, 1)) {}

// Defaulted here rather than in the header because destroying idle_ needs the complete Connection
// type.
RedisRankings::~RedisRankings() = default;

std::unique_ptr<RedisRankings::Connection> RedisRankings::Connect() {
  auto connection = std::make_unique<Connection>();
  // Five seconds, applied to connecting and, further down, to each read and write on the socket.
  const timeval timeout{5, 0};
  if (!address_.empty() && address_[0] == '/') {
    connection->context = redisConnectUnixWithTimeout(address_.c_str(), timeout);
  } else {
    // The last colon splits host from port: "cache:6380" gives host "cache" and port 6380, while
    // "cache" alone gets port 6379.
    const size_t colon = address_.rfind(':');
    const std::string host = colon == std::string::npos ? address_ : address_.substr(0, colon);
    const int port = colon == std::string::npos ? 6379 : std::stoi(address_.substr(colon + 1));
    connection->context = redisConnectWithTimeout(host.c_str(), port, timeout);
  }
  // hiredis fails in two ways: a null context when it could not allocate one, and a context with
  // err set for other failures. The first must be ruled out before err is read.
  if (!connection->context) throw std::runtime_error("redis: out of memory");
  if (connection->context->err)
    throw std::runtime_error("redis: cannot connect to " + address_ + ": " + connection->context->errstr);
  redisSetTimeout(connection->context, timeout);
  if (!password_.empty()) {
    // Sent with explicit lengths, so spaces in the password need no quoting.
    const char* argv[] = {"AUTH", password_.c_str()};
    const size_t lens[] = {4, password_.size()};
    Reply r(static_cast<redisReply*>(redisCommandArgv(connection->context, 2, argv, lens)));
    if (!r) throw std::runtime_error("redis: connection lost during AUTH");
    if (r->type == REDIS_REPLY_ERROR) throw std::runtime_error("redis: the password was refused");
  }
  return connection;
}

// A pooled connection, returned to the pool unless it broke.
struct RedisRankings::Lease {
  RedisRankings& owner;
  std::unique_ptr<Connection> connection;
  // The lock covers only the pop, so a slow connect does not hold up other threads. Nothing waits
  // for a connection to come back: when none is idle, a new one is opened.
  explicit Lease(RedisRankings& o) : owner(o) {
    {
      std::lock_guard lock(owner.mutex_);
      if (!owner.idle_.empty()) {
        connection = std::move(owner.idle_.back());
        owner.idle_.pop_back();
      }
    }
    if (!connection) connection = owner.Connect();
  }
  // hiredis cannot reuse a context once err is set, so such a connection is closed. poolSize_
  // limits the idle connections, not the open ones: with a size of 4 and six calls at once, six
  // connections exist and at most four are kept afterwards.
  ~Lease() {
    if (!connection || connection->context->err) return;
    std::lock_guard lock(owner.mutex_);
    if (owner.idle_.size() < owner.poolSize_) owner.idle_.push_back(std::move(connection));
  }
  // Passes pointers into `args` with their lengths, so codes and names may hold any bytes. The
  // caller owns the returned reply. Only a failed connection throws here; an error answered by
  // Redis comes back as an ordinary reply for the caller to check.
  redisReply* Run(const std::vector<std::string>& args) {
    std::vector<const char*> argv;
    std::vector<size_t> lens;
    for (const auto& a : args) {
      argv.push_back(a.data());
      lens.push_back(a.size());
    }
    auto* reply = static_cast<redisReply*>(
        redisCommandArgv(connection->context, static_cast<int>(args.size()), argv.data(), lens.data()));
    if (!reply) throw std::runtime_error(std::string("redis: ") + connection->context->errstr);
    return reply;
  }
};

// The return type is deduced from `read`, so this definition has to stand above its callers.
// `read` must copy what it needs, because the reply is freed when this returns.
template <typename Read>
auto RedisRankings::Command(const std::vector<std::string>& args, Read&& read) {
  Lease lease(*this);
  Reply r(lease.Run(args));
  ThrowIfError(r.get());
  return read(r.get());
}

// Sends the digest alone and repeats the call with the full source when Redis answers NOSCRIPT, as
// it does after a restart. That answer means nothing ran, so the repeat cannot apply a script
// twice.
template <typename Read>
auto RedisRankings::Script(const char* source, const std::vector<std::string>& keys,
                           const std::vector<std::string>& args, Read&& read) {
  // Digests are kept by the address of the source, not by its text, so `source` must be a constant
  // that lives as long as the program, like the scripts above. Other threads may be here at the
  // same time, hence the lock and the copy into sha.
  static std::mutex digestsMutex;
  static std::unordered_map<const void*, std::string> digests;
  std::string sha;
  {
    std::lock_guard lock(digestsMutex);
    auto& known = digests[source];
    if (known.empty()) known = Sha1Hex(source);
    sha = known;
  }
  // The key count tells Redis where KEYS end and ARGV begins. For Held that is EVALSHA, the
  // digest, 2, the two keys, and then the player code as ARGV[1].
  std::vector<std::string> argv = {"EVALSHA", sha, std::to_string(keys.size())};
  argv.insert(argv.end(), keys.begin(), keys.end());
  argv.insert(argv.end(), args.begin(), args.end());
  Lease lease(*this);
  Reply r(lease.Run(argv));
  if (r->type == REDIS_REPLY_ERROR && Text(r.get()).rfind("NOSCRIPT", 0) == 0) {
    argv[0] = "EVAL";
    argv[1] = source;  // loads it for the next EVALSHA too
    r.reset(lease.Run(argv));
  }
  ThrowIfError(r.get());
  return read(r.get());
}

// Queues the whole batch in hiredis's output buffer, then reads the replies in the same order. A
// failing command does not stop those after it, and outside a transaction the others stay applied
// even though this throws.
void RedisRankings::Pipeline(const std::vector<std::vector<std::string>>& commands) {
  if (commands.empty()) return;
  Lease lease(*this);
  for (const auto& args : commands) {
    std::vector<const char*> argv;
    std::vector<size_t> lens;
    for (const auto& a : args) {
      argv.push_back(a.data());
      lens.push_back(a.size());
    }
    // hiredis formats the command into its own buffer during this call, so the arrays may go out
    // of scope before anything is sent.
    redisAppendCommandArgv(lease.connection->context, static_cast<int>(args.size()), argv.data(), lens.data());
  }
  std::string firstError;
  // Reading goes on after an error reply, because a reply left unread would be taken for the
  // answer to the next command once the connection is back in the pool.
  for (size_t i = 0; i < commands.size(); ++i) {
    void* raw = nullptr;
    if (redisGetReply(lease.connection->context, &raw) != REDIS_OK)
      throw std::runtime_error(std::string("redis: ") + lease.connection->context->errstr);
    Reply r(static_cast<redisReply*>(raw));
    if (r->type == REDIS_REPLY_ERROR && firstError.empty()) firstError = Text(r.get());
    // EXEC answers nil when the transaction was dropped, an array of the commands' replies otherwise.
    if (r->type == REDIS_REPLY_ARRAY)
      for (size_t e = 0; e < r->elements; ++e)
        if (r->element[e]->type == REDIS_REPLY_ERROR && firstError.empty()) firstError = Text(r->element[e]);
  }
  if (!firstError.empty()) throw std::runtime_error("redis: " + firstError);
}

// At equal scores Redis orders members by their bytes, and the top rows are read from the high
// end, so an earlier time needs larger digits: 1700000000000 becomes "8299999999999:" plus the
// code. Clamping keeps the number at 13 digits; kPage and Page rely on that width to cut the code
// out.
std::string RedisRankings::Member(const std::string& ucode, long long timeMs) {
  const long long turned = 9999999999999LL - std::clamp(timeMs, 0LL, 9999999999999LL);
  char digits[24];
  std::snprintf(digits, sizeof digits, "%013lld", turned);
  return std::string(digits) + ":" + ucode;
}

bool RedisRankings::Ping() {
  return Command({"PING"}, [](redisReply* r) { return Text(r) == "PONG"; });
}

// The member contains the time, so kRaise removes the old one before adding the new; a plain ZADD
// would leave the player listed twice. An equal score changes nothing and keeps the earlier time:
// with 500 held, 500 returns false and 501 replaces it.
bool RedisRankings::Raise(const std::string& rankId, const std::string& ucode, double score, long long timeMs) {
  char value[32];
  // 17 significant digits are enough for the text to read back as the same double.
  std::snprintf(value, sizeof value, "%.17g", score);
  return Script(kRaise, {Zset(rankId), Members(rankId), Key("rank-ids")}, {ucode, value, Member(ucode, timeMs), rankId},
                [](redisReply* r) { return r->integer == 1; });
}

void RedisRankings::RaiseMany(const std::vector<Rise>& rises) {
  if (rises.empty()) return;
  // Loaded up front because a pipeline has no retry on NOSCRIPT as Script has. The commands still
  // run kRaise, so repeated or out of order rises cannot lower an entry.
  const std::string sha = Command({"SCRIPT", "LOAD", kRaise}, [](redisReply* r) { return Text(r); });
  std::vector<std::vector<std::string>> commands;
  for (const Rise& rise : rises) {
    char value[32];
    std::snprintf(value, sizeof value, "%.17g", rise.score);
    commands.push_back({"EVALSHA", sha, "3", Zset(rise.rankId), Members(rise.rankId), Key("rank-ids"), rise.ucode, value,
                        Member(rise.ucode, rise.timeMs), rise.rankId});
    // Sending in batches bounds the memory held for commands and replies: 25000 rises go as 10000,
    // 10000 and 5000.
    if (commands.size() == 10000) {
      Pipeline(commands);
      commands.clear();
    }
  }
  Pipeline(commands);
}

// An empty name deletes the field instead of storing an empty text, so Page finds nil for that
// player.
void RedisRankings::SetName(const std::string& ucode, const std::string& name) {
  if (name.empty()) {
    Command({"HDEL", Key("names"), ucode}, [](redisReply*) { return 0; });
  } else {
    Command({"HSET", Key("names"), ucode, name}, [](redisReply*) { return 0; });
  }
}

// Follows the rule of SetName for empty names. Commands keep the order of the list, so the last
// pair for a code wins.
void RedisRankings::SetNames(const std::vector<std::pair<std::string, std::string>>& names) {
  std::vector<std::vector<std::string>> commands;
  for (const auto& [ucode, name] : names) {
    if (name.empty()) {
      commands.push_back({"HDEL", Key("names"), ucode});
    } else {
      commands.push_back({"HSET", Key("names"), ucode, name});
    }
    if (commands.size() == 10000) {
      Pipeline(commands);
      commands.clear();
    }
  }
  Pipeline(commands);
}

// kHeld gives nil both when the player has no member and when the sorted set lacks that member;
// either way the result is nullopt. A score arrives as text, hence the conversion.
std::optional<double> RedisRankings::Held(const std::string& rankId, const std::string& ucode) {
  return Script(kHeld, {Zset(rankId), Members(rankId)}, {ucode}, [](redisReply* r) -> std::optional<double> {
    if (r->type != REDIS_REPLY_STRING) return std::nullopt;
    return std::stod(Text(r));
  });
}

// Rows, total, place and names come from one script run and so describe the same moment. The place
// counts from 1 and is 0 when `me` is empty or has no entry in the ranking.
RankingPage RedisRankings::Page(const std::string& rankId, const std::string& me, int limit) {
  return Script(kPage, {Zset(rankId), Members(rankId), Key("names")}, {std::to_string(std::max(limit, 0)), me},
                [](redisReply* r) {
                  RankingPage page;
                  if (r->type != REDIS_REPLY_ARRAY || r->elements != 4) throw std::runtime_error("redis: odd page");
                  const redisReply* rows = r->element[0];
                  const redisReply* names = r->element[3];
                  // Members and scores alternate in one flat list, while names has one element per
                  // row: for three rows i is 0, 2, 4 and the name index i / 2 is 0, 1, 2.
                  for (size_t i = 0; i + 1 < rows->elements; i += 2) {
                    const std::string member = Text(rows->element[i]);
                    RankRow row;
                    // Thirteen digits and a colon put the code at byte 14. kPage cuts at 15 for
                    // the same place, since Lua counts from 1.
                    row.ucode = member.size() > 14 ? member.substr(14) : std::string();
                    // Undoes the subtraction in Member: 8299999999999 gives back 1700000000000.
                    row.time = 9999999999999LL - std::stoll(member.substr(0, 13));
                    row.score = std::stod(Text(rows->element[i + 1]));
                    const size_t n = i / 2;
                    if (n < names->elements && names->element[n]->type == REDIS_REPLY_STRING)
                      row.name = Text(names->element[n]);
                    page.rows.push_back(std::move(row));
                  }
                  page.total = r->element[1]->integer;
                  page.place = r->element[2]->integer;
                  return page;
                });
}

// ZCARD answers 0 for a key that does not exist, so an unknown ranking counts as empty.
long long RedisRankings::Count(const std::string& rankId) {
  return Command({"ZCARD", Zset(rankId)}, [](redisReply* r) { return r->integer; });
}

// kRemove spells out the key names itself from prefix_, so a change to Zset or Members must be
// made there too. It visits only the rankings listed in rank-ids, which is why kRaise adds the id.
// The player's name is left in place.
long long RedisRankings::Remove(const std::string& ucode) {
  return Script(kRemove, {Key("rank-ids")}, {ucode, prefix_}, [](redisReply* r) { return r->integer; });
}

// A new bucket starts full and each allowed call takes one token. With 2 per second and a burst of
// 5, five calls pass at once, the sixth is refused, and 500 ms later one more passes. The key
// expires after 3.5 seconds without calls, when the bucket would be full again anyway.
bool RedisRankings::Allow(const RateLimit& limit, const std::string& key) {
  char rate[32], burst[32];
  std::snprintf(rate, sizeof rate, "%.17g", limit.perSecond);
  std::snprintf(burst, sizeof burst, "%.17g", limit.burst);
  return Script(kAllow, {Key(std::string("limit:") + limit.name + ":" + key)}, {rate, burst},
                [](redisReply* r) { return r->integer == 1; });
}

// Commit sets this key inside its transaction, so it appears together with the rebuilt rankings.
bool RedisRankings::Built() {
  return Command({"EXISTS", Key("built")}, [](redisReply* r) { return r->integer == 1; });
}

// With NX, SET answers with a status when it created the key and nil when the key was already
// there, so the reply type tells who got the lock.
bool RedisRankings::TakeRebuildLock(int seconds) {
  return Command({"SET", Key("rebuilding"), "1", "NX", "EX", std::to_string(seconds)},
                 [](redisReply* r) { return r->type == REDIS_REPLY_STATUS; });
}

void RedisRankings::DropRebuildLock() {
  Command({"DEL", Key("rebuilding")}, [](redisReply*) { return 0; });
}

// The random tag keeps the keys of two rebuilds apart, and also those of one that never reached
// Commit. It already includes the deployment's prefix, so later keys are appended to it directly.
RedisRankings::Rebuild::Rebuild(RedisRankings& redis) : redis_(redis) {
  std::random_device random;
  tag_ = redis_.Key("rebuild-" + std::to_string(random()) + std::to_string(random()) + ":");
}

// Unlike Raise, this does not compare with an earlier value. Give each player once per ranking: a
// second call with another time would add a second member, and the hash would point only to the
// later one.
void RedisRankings::Rebuild::Add(const std::string& rankId, const std::string& ucode, double score, long long timeMs) {
  // Each id is kept once, and only when an entry follows, because Commit renames both keys of each
  // listed id and RENAME fails on a missing key.
  if (std::find(ids_.begin(), ids_.end(), rankId) == ids_.end()) ids_.push_back(rankId);
  char value[32];
  std::snprintf(value, sizeof value, "%.17g", score);
  const std::string member = Member(ucode, timeMs);
  pending_.push_back({"ZADD", tag_ + "rank:" + rankId, value, member});
  pending_.push_back({"HSET", tag_ + "rank-members:" + rankId, ucode, member});
  if (pending_.size() >= 20000) Flush();
}

void RedisRankings::Rebuild::Name(const std::string& ucode, const std::string& name) {
  pending_.push_back({"HSET", tag_ + "names", ucode, name});
  if (pending_.size() >= 20000) Flush();
}

// pending_ is cleared only after the pipeline succeeded. Sending the same ZADD and HSET commands
// again would give the same result.
void RedisRankings::Rebuild::Flush() {
  redis_.Pipeline(pending_);
  pending_.clear();
}

// Writes the remaining entries first, then gathers what the transaction depends on, since replies
// to commands inside MULTI arrive only with EXEC.
void RedisRankings::Rebuild::Commit() {
  Flush();
  // RENAME fails on a missing key, so it must be known whether a name was added at all.
  const bool named = redis_.Command({"EXISTS", tag_ + "names"}, [](redisReply* r) { return r->integer == 1; });
  std::vector<std::string> live = redis_.Command({"SMEMBERS", redis_.Key("rank-ids")}, [](redisReply* r) {
    std::vector<std::string> out;
    for (size_t i = 0; i < r->elements; ++i) out.push_back(Text(r->element[i]));
    return out;
  });
  // The list goes out in one Pipeline call because MULTI, its commands and EXEC have to travel on
  // the same connection.
  std::vector<std::vector<std::string>> swap = {{"MULTI"}};
  for (const auto& id : live)
    if (std::find(ids_.begin(), ids_.end(), id) == ids_.end())
      swap.push_back({"DEL", redis_.Zset(id), redis_.Members(id)});
  // RENAME overwrites its target, so only rankings without new entries need a DEL. With a and b
  // live and b and c rebuilt, a is deleted, b replaced and c created.
  for (const auto& id : ids_) {
    swap.push_back({"RENAME", tag_ + "rank:" + id, redis_.Zset(id)});
    swap.push_back({"RENAME", tag_ + "rank-members:" + id, redis_.Members(id)});
  }
  if (named) {
    swap.push_back({"RENAME", tag_ + "names", redis_.Key("names")});
  } else {
    swap.push_back({"DEL", redis_.Key("names")});
  }
  // The set is written anew so that dropped ids disappear from it. SADD without members is an
  // error, hence the check for an empty list.
  swap.push_back({"DEL", redis_.Key("rank-ids")});
  if (!ids_.empty()) {
    std::vector<std::string> add = {"SADD", redis_.Key("rank-ids")};
    add.insert(add.end(), ids_.begin(), ids_.end());
    swap.push_back(std::move(add));
  }
  swap.push_back({"SET", redis_.Key("built"), "1"});
  swap.push_back({"EXEC"});
  redis_.Pipeline(swap);
}

}  // namespace Zenmoor::Server
