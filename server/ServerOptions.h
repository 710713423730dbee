// The server's command line: where it listens, where it keeps its data, its TLS files and where it
// reads the request-signing key (a file or the environment, never the command line, where every
// user of the machine could read it).
#pragma once

#include <string>
#include <vector>

namespace Zenmoor::Server {

struct ServerOptions {
  std::string address = "127.0.0.1";
  unsigned short port = 8443;
  std::string dataFile = "zenmoor-server.db";
  std::string certificate;
  std::string privateKey;
  std::string selfSignedFolder;  // make (or reuse) a certificate for 127.0.0.1 here
  std::string signingKeyFile;
  std::string signingKey;        // filled from the file or ZM_SIGNING_KEY
  size_t maxConnections = 0;     // 0: from the descriptor limit
  std::string backupTo;          // copy the data file here while it may be in use, then exit
  std::string removeScoresOf;    // remove this player's ranking entries, then exit
  std::string bar;               // bar this player (and remove the entries), then exit
  // The store beyond one machine: records in PostgreSQL, rankings and limits in Redis. Both empty:
  // the SQLite file. Passwords come from files or the environment, never from the command line.
  std::string postgres;              // libpq connection string or URI, without a password
  std::string postgresPasswordFile;  // otherwise ZM_POSTGRES_PASSWORD, PGPASSWORD or ~/.pgpass
  size_t postgresPool = 4;           // connections per server instance
  std::string redis;                 // host:port, or a unix socket path
  std::string redisPasswordFile;     // otherwise ZM_REDIS_PASSWORD
  std::string redisPrefix = "zm:";   // key prefix, so that deployments can share one Redis
  bool rebuildRankings = false;      // fill Redis's rankings anew from PostgreSQL, then exit
  int pruneRepliesDays = -1;         // forget stored replies older than this many days, then exit
  unsigned ioThreads = 0;                   // 0: one per usable core but one, at least one
  std::string apiThreading = "concurrent";  // "concurrent", "lock" or "queue"
  std::vector<std::string> webOrigins;      // browser pages allowed to call the API (CORS)
  std::vector<std::string> trustedProxies;  // their X-Forwarded-For names the client
  std::string logFile;                      // JSON lines, rotated by size
  size_t logMaxBytes = 10u << 20;
  size_t logFiles = 5;
  std::string logLevel = "info";
};

constexpr const char* kSigningKeyEnv = "ZM_SIGNING_KEY";
constexpr const char* kPostgresPasswordEnv = "ZM_POSTGRES_PASSWORD";
constexpr const char* kRedisPasswordEnv = "ZM_REDIS_PASSWORD";

// Parses the command line. Returns 0 to go on, or the exit code (help printed: 0 is returned as -1
// so the caller exits successfully; an error is printed to stderr and gives 2).
int ParseOptions(int argc, char** argv, ServerOptions& options);

// The signing key from the file named in the options, else the environment; the surrounding white
// space is dropped. False with `error` set when there is none.
bool LoadSigningKey(ServerOptions& options, std::string& error);

}  // namespace Zenmoor::Server
