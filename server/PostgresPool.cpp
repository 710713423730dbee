/*
 * Lends PostgreSQL connections to threads by slot number, prepares the connection string they open
 * with, and brings the database schema up to date. A borrower takes a slot with Acquire, gets its
 * connection from Connection, which opens it on first use, and hands the slot back with Release.
 * The mutex guards the list of idle slots, while a lent slot's connection is touched without it.
 * BuildConnectionString turns the operator's setting into keyword form, and MaskedConnectionString
 * hides passwords in such text. Migrate runs the schema steps the database doesn't have yet.
 */
#include "server/PostgresPool.h"

#include <libpq-fe.h>

#include <string_view>

#include <spdlog/spdlog.h>

namespace Zenmoor::Server {
namespace {

// The schema, one step per version; a step is never edited once released, only followed by more.
const std::vector<const char*> kMigrations = {
    // 1: the first schema.
    R"sql(
CREATE FUNCTION zm_int(j jsonb, k text) RETURNS bigint LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE WHEN jsonb_typeof(j -> k) = 'number' AND abs((j ->> k)::numeric) < 9.2e18
              THEN trunc((j ->> k)::numeric)::bigint ELSE 0 END $$;
CREATE FUNCTION zm_text(j jsonb, k text) RETURNS text LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE WHEN jsonb_typeof(j -> k) = 'string' THEN j ->> k ELSE '' END $$;
CREATE TABLE users(
  id BIGSERIAL PRIMARY KEY,
  game TEXT NOT NULL,
  ucode TEXT NOT NULL,
  record JSONB NOT NULL,
  name TEXT GENERATED ALWAYS AS (CASE WHEN game = 'battle' THEN zm_text(record, 'name') ELSE '' END) STORED,
  updated TIMESTAMPTZ NOT NULL DEFAULT clock_timestamp(),
  UNIQUE(game, ucode));
CREATE INDEX users_updated ON users(updated);
CREATE TABLE game_overs(
  id BIGSERIAL PRIMARY KEY,
  game TEXT NOT NULL,
  ucode TEXT NOT NULL,
  record JSONB NOT NULL,
  replay_key TEXT NOT NULL UNIQUE,
  received TIMESTAMPTZ NOT NULL DEFAULT now());
CREATE TABLE ranks(
  rank_id TEXT NOT NULL,
  ucode TEXT NOT NULL,
  score DOUBLE PRECISION NOT NULL,
  time BIGINT NOT NULL,
  updated TIMESTAMPTZ NOT NULL DEFAULT clock_timestamp(),
  PRIMARY KEY(rank_id, ucode));
CREATE INDEX ranks_updated ON ranks(updated);
CREATE INDEX ranks_ucode ON ranks(ucode);
CREATE TABLE replies(
  replay_key TEXT PRIMARY KEY,
  reply TEXT NOT NULL,
  received TIMESTAMPTZ NOT NULL DEFAULT now());
CREATE INDEX replies_received ON replies(received);
CREATE TABLE barred(
  ucode TEXT PRIMARY KEY,
  since TIMESTAMPTZ NOT NULL DEFAULT now());
CREATE TABLE messages(
  id BIGSERIAL PRIMARY KEY,
  ucode TEXT NOT NULL,
  ask TEXT NOT NULL,
  question TEXT NOT NULL,
  contact TEXT NOT NULL,
  record JSONB NOT NULL,
  received TIMESTAMPTZ NOT NULL DEFAULT now());
)sql",
};

constexpr long long kMigrationLock = 0x7a6d736368656d61;  // any fixed number, the same in every instance

bool IsLocalHost(const std::string& host) {
  if (host.empty()) return true;  // the default unix socket
  // A list of hosts is local only when every one is.
  size_t start = 0;
  while (start <= host.size()) {
    // Without the clamp to the size, a missing comma would give npos, and npos + 1 wraps to 0, so
    // the loop would start over for ever.
    const size_t end = std::min(host.find(',', start), host.size());
    const std::string one = host.substr(start, end - start);
    const bool local = one.empty() || one[0] == '/' || one[0] == '@' || one == "localhost" || one == "::1" ||
                       one.rfind("127.", 0) == 0;
    if (!local) return false;
    start = end + 1;
  }
  return true;
}

// Quotes a value for a keyword connection string, so that blanks, quotes and backslashes in it
// stay part of the value: it's becomes 'it\'s'.
std::string Quote(const std::string& value) {
  std::string out = "'";
  for (char c : value) {
    if (c == '\'' || c == '\\') out += '\\';
    out += c;
  }
  return out + "'";
}

// White space as a connection string has it.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The end of a keyword value that starts at `at`: a quoted text with backslash escapes, or else a
// run of characters other than white space; `at` itself when there is neither.
size_t ValueEnd(const std::string& text, size_t at) {
  if (at < text.size() && text[at] == '\'') {
    // Returns the index just past the closing quote: for 'a\'b' starting at 0 the escaped quote is
    // skipped and the result is 6.
    for (size_t i = at + 1; i < text.size(); ++i) {
      if (text[i] == '\'') return i + 1;
      if (text[i] == '\\') {
        if (i + 1 >= text.size() || text[i + 1] == '\n' || text[i + 1] == '\r') break;
        ++i;
      }
    }
  }
  size_t end = at;
  while (end < text.size() && !IsBlank(text[end])) ++end;
  return end;
}

// Every "password = value" (any case) with its value as ****.
std::string MaskKeywords(const std::string& text) {
  static constexpr std::string_view kKey = "password";
  std::string out;
  size_t i = 0;
  while (i < text.size()) {
    // The length check comes first, so the comparison never reads past the end. The match may also
    // sit at the end of a longer word, so the value of sslpassword is masked too.
    bool key = text.size() - i >= kKey.size();
    for (size_t k = 0; key && k < kKey.size(); ++k) key = LowerAscii(text[i + k]) == kKey[k];
    if (key) {
      size_t at = i + kKey.size();
      while (at < text.size() && IsBlank(text[at])) ++at;
      if (at < text.size() && text[at] == '=') {
        ++at;
        while (at < text.size() && IsBlank(text[at])) ++at;
        const size_t end = ValueEnd(text, at);
        if (end > at) {
          // Copies the key, the blanks and the equals sign as they were, then stars for the value:
          // password = 'a b' host=x becomes password = **** host=x.
          out.append(text, i, at - i).append("****");
          i = end;
          continue;
        }
      }
    }
    out += text[i++];
  }
  return out;
}

// Every "://user:secret@" with its secret as ****.
std::string MaskUriPasswords(const std::string& text) {
  std::string out;
  size_t i = 0;
  while (i < text.size()) {
    if (text.compare(i, 3, "://") == 0) {
      const size_t colon = text.find_first_of(":/@", i + 3);
      if (colon != std::string::npos && text[colon] == ':') {
        // A slash before any @ means the colon introduced a port, not a secret: ://db:5432/x stays
        // as it is, while ://bob:pw@db/x becomes ://bob:****@db/x.
        const size_t at = text.find_first_of("@/", colon + 1);
        if (at != std::string::npos && text[at] == '@') {
          out.append(text, i, colon + 1 - i).append("****@");
          i = at + 1;
          continue;
        }
      }
    }
    out += text[i++];
  }
  return out;
}

}  // namespace

bool BuildConnectionString(const std::string& conninfo, const std::string& password, std::string& out,
                           std::string& error) {
  char* message = nullptr;
  PQconninfoOption* options = PQconninfoParse(conninfo.c_str(), &message);
  if (!options) {
    error = "the PostgreSQL connection string does not parse: " + std::string(message ? message : "out of memory");
    PQfreemem(message);
    return false;
  }
  std::string host, sslmode, text;
  bool hasPassword = false;
  for (PQconninfoOption* o = options; o->keyword; ++o) {
    // Options the string did not name come back with a null value.
    if (!o->val) continue;
    const std::string key = o->keyword, value = o->val;
    if (key == "password") {
      // Only noted here, so that the options are still freed before the refusal below.
      hasPassword = true;
      continue;
    }
    if (key == "host" || key == "hostaddr") host += (host.empty() ? "" : ",") + value;
    if (key == "sslmode") sslmode = value;
    text += key + "=" + Quote(value) + " ";
  }
  PQconninfoFree(options);
  if (hasPassword) {
    error = "the PostgreSQL connection string holds a password: put it in --postgres-password-file, "
            "ZM_POSTGRES_PASSWORD, PGPASSWORD or ~/.pgpass instead";
    return false;
  }
  // libpq's default mode may fall back to an unencrypted connection, so a remote host gets full
  // certificate checks unless the string names a mode itself.
  if (sslmode.empty() && !IsLocalHost(host)) text += "sslmode='verify-full' ";
  if (!password.empty()) text += "password=" + Quote(password) + " ";
  out = text;
  return true;
}

std::string MaskedConnectionString(const std::string& conninfo) {
  return MaskUriPasswords(MaskKeywords(conninfo));
}

PostgresPool::PostgresPool(std::string connectionString, size_t size)
    : connectionString_(std::move(connectionString)), connections_(std::max<size_t>(size, 1)) {
  // Pushed from high to low, so slot 0 is lent first. No connection is opened here.
  for (size_t i = connections_.size(); i-- > 0;) idle_.push_back(i);
}

PostgresPool::~PostgresPool() = default;

size_t PostgresPool::Acquire() {
  std::unique_lock lock(mutex_);
  freed_.wait(lock, [&] { return !idle_.empty(); });
  // The slot returned last is lent first, so under light load the same few connections are reused.
  const size_t slot = idle_.back();
  idle_.pop_back();
  return slot;
}

void PostgresPool::Release(size_t slot, bool broken) {
  // Declared outside the locked block, so a broken connection is closed after the mutex is
  // released and doesn't hold up other threads. Its slot goes back empty, and Connection opens a
  // new one there.
  std::unique_ptr<pqxx::connection> dropped;
  {
    std::lock_guard lock(mutex_);
    if (broken) dropped = std::move(connections_[slot]);
    idle_.push_back(slot);
  }
  freed_.notify_one();
}

pqxx::connection& PostgresPool::Connection(size_t slot) {
  auto& connection = connections_[slot];  // this slot is ours alone while lent
  if (connection && !connection->is_open()) connection.reset();
  // If connecting throws, the slot stays empty and the next call tries again.
  if (!connection) connection = std::make_unique<pqxx::connection>(connectionString_);
  return *connection;
}

int PostgresPool::SchemaVersion() { return static_cast<int>(kMigrations.size()); }

bool PostgresPool::Migrate(std::string& error) {
  return With([&](pqxx::connection& c) {
    pqxx::work w(c);
    w.exec("SET LOCAL client_min_messages = warning");
    // Instances starting together take turns here. The lock lasts until the transaction ends, so
    // the version read below already includes the steps another instance committed.
    w.exec_params("SELECT pg_advisory_xact_lock($1)", kMigrationLock);
    w.exec("CREATE TABLE IF NOT EXISTS zm_schema(version INT PRIMARY KEY, applied TIMESTAMPTZ NOT NULL DEFAULT now())");
    const int current = w.exec("SELECT COALESCE(max(version), 0) FROM zm_schema")[0][0].as<int>();
    if (current > SchemaVersion()) {
      error = "the database schema is version " + std::to_string(current) + ", newer than this server's " +
              std::to_string(SchemaVersion());
      // Leaving without a commit rolls the transaction back, which also frees the lock.
      return false;
    }
    for (int version = current + 1; version <= SchemaVersion(); ++version) {
      // Versions count from 1 and the list from 0: a new database reads 0, so the loop starts with
      // version 1, at index 0.
      w.exec(kMigrations[static_cast<size_t>(version - 1)]);
      w.exec_params("INSERT INTO zm_schema(version) VALUES($1)", version);
      spdlog::info("postgresql: schema version {} applied", version);
    }
    // All the steps and their version rows take effect together; a step that throws leaves the
    // schema as it was.
    w.commit();
    return true;
  });
}

}  // namespace Zenmoor::Server
