// Connections to PostgreSQL for one server instance: a fixed number opened on demand and lent out
// one per call, a broken one dropped and opened anew on its next lease, and the schema brought to
// this program's version at start, one numbered migration at a time.
#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <pqxx/pqxx>

namespace Zenmoor::Server {

// The connection settings: a libpq connection string or URI that must not hold a password (it would
// be seen in the process list and the logs), the password from elsewhere, and TLS required with the
// server's name checked (sslmode=verify-full) when the host is remote and no sslmode is given.
// False with `error` set when the text is not a connection string or carries a password.
bool BuildConnectionString(const std::string& conninfo, const std::string& password, std::string& out,
                           std::string& error);
// The connection string with any password replaced by "****", for logs.
std::string MaskedConnectionString(const std::string& conninfo);

class PostgresPool {
 public:
  PostgresPool(std::string connectionString, size_t size);
  ~PostgresPool();
  PostgresPool(const PostgresPool&) = delete;
  PostgresPool& operator=(const PostgresPool&) = delete;

  // Runs `work` on a lent connection. A connection lost during the call is dropped and the call
  // tried once more on a fresh one: every write of the store is idempotent (replay keys, upserts
  // that only raise), so a commit whose answer was lost is safe to repeat. Other errors propagate.
  template <typename F>
  auto With(F&& work) -> decltype(work(std::declval<pqxx::connection&>()));

  // Brings the schema to the latest version (under an advisory lock, so that instances starting
  // together apply each migration once). False with `error` set when the database is newer.
  bool Migrate(std::string& error);
  static int SchemaVersion();

 private:
  struct Lease {
    PostgresPool& pool;
    size_t slot;
    pqxx::connection& connection;
  };
  size_t Acquire();
  void Release(size_t slot, bool broken);
  pqxx::connection& Connection(size_t slot);

  std::string connectionString_;
  std::mutex mutex_;
  std::condition_variable freed_;
  std::vector<std::unique_ptr<pqxx::connection>> connections_;
  std::vector<size_t> idle_;
};

template <typename F>
auto PostgresPool::With(F&& work) -> decltype(work(std::declval<pqxx::connection&>())) {
  for (int attempt = 0;; ++attempt) {
    const size_t slot = Acquire();
    try {
      pqxx::connection& connection = Connection(slot);
      if constexpr (std::is_void_v<decltype(work(connection))>) {
        work(connection);
        Release(slot, false);
        return;
      } else {
        auto result = work(connection);
        Release(slot, false);
        return result;
      }
    } catch (const pqxx::broken_connection&) {
      Release(slot, true);
      if (attempt >= 1) throw;
    } catch (const pqxx::in_doubt_error&) {
      Release(slot, true);
      if (attempt >= 1) throw;
    } catch (...) {
      Release(slot, false);
      throw;
    }
  }
}

}  // namespace Zenmoor::Server
