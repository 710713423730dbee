// Opens the store the command line names: the SQLite file by default, PostgreSQL and Redis when
// both are given (their passwords read from files or the environment, never shown).
#pragma once

#include <memory>
#include <string>

#include "server/ServerOptions.h"
#include "server/Store.h"

namespace Zenmoor::Server {

class ClusterStore;

// The cluster store's settings from the options; false with `error` set (a password file that
// cannot be read, a connection string that holds a password).
struct ClusterSettings;
bool ClusterSettingsFrom(const ServerOptions& options, ClusterSettings& settings, std::string& error);

// Opens, migrates and checks the store. Null with `error` set when it cannot.
std::unique_ptr<Store> OpenStore(const ServerOptions& options, std::string& error);

}  // namespace Zenmoor::Server
