/*
 * Chooses between two stores from the parsed options and opens the chosen one. An empty PostgreSQL
 * string selects the SQLite file; otherwise the cluster settings are gathered first, passwords
 * included, and moved into the store. The first step that fails ends the work, and its reason
 * reaches the caller through the one error string passed down.
 */
#include "server/StoreSetup.h"

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>

#include "server/ClusterStore.h"
#include "server/SqliteStore.h"
#include "server/TlsCertificate.h"

namespace Zenmoor::Server {
namespace {

// A password from its file (trailing line end dropped), else from the environment variable.
bool ReadPassword(const std::string& file, const char* env, std::string& password, std::string& error) {
  password.clear();
  // A named file wins: if it cannot be opened the call fails rather than turning to the
  // environment. With neither file nor variable, the password stays empty and the call still
  // succeeds.
  if (!file.empty()) {
    std::ifstream in(file);
    if (!in) {
      error = "cannot read the password file " + file;
      return false;
    }
    std::string exposed;
    // Loose permissions only bring a warning here, so the text goes to a string of its own and
    // error stays untouched.
    if (!KeyFileIsPrivate(file, exposed)) std::cerr << "zenmoor-server: warning: " << exposed << "\n";
    std::stringstream text;
    text << in.rdbuf();
    password = text.str();
    while (!password.empty() && (password.back() == '\n' || password.back() == '\r')) password.pop_back();
  } else if (const char* value = std::getenv(env)) {
    password = value;
  }
  return true;
}

}  // namespace

bool ClusterSettingsFrom(const ServerOptions& options, ClusterSettings& settings, std::string& error) {
  std::string password;
  if (!ReadPassword(options.postgresPasswordFile, kPostgresPasswordEnv, password, error)) return false;
  // On failure settings may be partly filled; OpenStore then drops them.
  if (!BuildConnectionString(options.postgres, password, settings.postgres, error)) return false;
  settings.postgresShown = MaskedConnectionString(settings.postgres);
  settings.pool = options.postgresPool;
  settings.redis = options.redis;
  if (!ReadPassword(options.redisPasswordFile, kRedisPasswordEnv, settings.redisPassword, error)) return false;
  settings.redisPrefix = options.redisPrefix;
  return true;
}

std::unique_ptr<Store> OpenStore(const ServerOptions& options, std::string& error) {
  if (options.postgres.empty()) {
    auto store = std::make_unique<SqliteStore>();
    if (!store->Open(options.dataFile, error)) return nullptr;
    return store;
  }
  ClusterSettings settings;
  if (!ClusterSettingsFrom(options, settings, error)) return nullptr;
  auto store = std::make_unique<ClusterStore>(std::move(settings));
  if (!store->Open(error)) return nullptr;
  return store;
}

}  // namespace Zenmoor::Server
