// The stores the contract tests run against, by name: "sqlite" (a fresh in-memory file) and
// "cluster" (a fresh PostgreSQL database and a fresh Redis key prefix on the shared local services).
#pragma once

#include <atomic>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "server/ClusterStore.h"
#include "server/SqliteStore.h"
#include "tests/server/LocalServices.h"

namespace zmtest {

// Settings of a fresh cluster store on the shared services.
inline Zenmoor::Server::ClusterSettings FreshClusterSettings(size_t pool = 4) {
  static std::atomic<int> counter{0};
  SharedServices& services = SharedServices::Get();
  Zenmoor::Server::ClusterSettings settings;
  settings.postgres = services.postgres.NewDatabase();
  settings.postgresShown = settings.postgres;
  settings.pool = pool;
  settings.redis = services.redis.socket();
  settings.redisPrefix = "t" + std::to_string(::getpid()) + "-" + std::to_string(++counter) + ":";
  return settings;
}

inline std::unique_ptr<Zenmoor::Server::ClusterStore> OpenCluster(const Zenmoor::Server::ClusterSettings& settings) {
  auto store = std::make_unique<Zenmoor::Server::ClusterStore>(settings);
  std::string error;
  if (!store->Open(error)) throw std::runtime_error("cluster store: " + error);
  return store;
}

inline std::unique_ptr<Zenmoor::Server::Store> MakeStore(const std::string& kind) {
  if (kind == "sqlite") {
    auto store = std::make_unique<Zenmoor::Server::SqliteStore>();
    std::string error;
    if (!store->Open(":memory:", error)) throw std::runtime_error("sqlite store: " + error);
    return store;
  }
  return OpenCluster(FreshClusterSettings());
}

inline std::string StoreName(const ::testing::TestParamInfo<std::string>& info) { return info.param; }

}  // namespace zmtest
