// zenmoor-server: the game server the Zenmoor client talks to.
#include <filesystem>
#include <iostream>

#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include "server/ApiWorker.h"
#include "server/ServerLog.h"

#include "server/ApiHandler.h"
#include "server/ClusterStore.h"
#include "server/SqliteStore.h"
#include "server/StoreSetup.h"
#include "server/HttpsServer.h"
#include "server/ServerOptions.h"
#include "server/TlsCertificate.h"

// Does one job per start: a backup, a ranking rebuild, one store maintenance task, or serving.
// They are tried in that order, and the first three return before the signing key and the TLS
// files are loaded. Apart from codes handed on from ParseOptions, exit status 2 marks settings
// that cannot be used and 1 a job that failed.
int main(int argc, char** argv) {
  using namespace Zenmoor::Server;
  // Diagnostics go to stderr; stdout carries only the line with the address, for scripts and tests.
  spdlog::set_default_logger(spdlog::stderr_color_mt("zenmoor-server"));

  ServerOptions options;
  // A negative code means the run is over without an error and becomes exit status 0; a positive
  // one is passed on as it is.
  if (int code = ParseOptions(argc, argv, options); code != 0) return code < 0 ? 0 : code;

  std::string error;
  if (!SetUpLogging({options.logFile, options.logMaxBytes, options.logFiles, options.logLevel}, error)) {
    std::cerr << "zenmoor-server: " << error << "\n";
    return 2;
  }
  if (!options.backupTo.empty()) {
    if (!options.postgres.empty()) {
      std::cerr << "zenmoor-server: --backup copies the SQLite file; back PostgreSQL up with pg_dump or "
                   "pg_basebackup (Redis is rebuilt from it with --rebuild-rankings)\n";
      return 2;
    }
    // The error_code overload keeps a failing lookup from throwing; a path that cannot be examined
    // is reported like a missing file.
    if (std::error_code ec; !std::filesystem::exists(options.dataFile, ec)) {
      std::cerr << "zenmoor-server: no data file " << options.dataFile << " to back up\n";
      return 1;
    }
    GameStore store;
    // Backup runs only once Open has succeeded, so the message printed belongs to whichever step
    // failed.
    if (!store.Open(options.dataFile, error) || !store.Backup(options.backupTo, error)) {
      std::cerr << "zenmoor-server: backup of " << options.dataFile << " failed: " << error << "\n";
      return 1;
    }
    std::cout << "zenmoor-server: " << options.dataFile << " copied to " << options.backupTo << std::endl;
    return 0;
  }
  if (options.rebuildRankings) {
    ClusterSettings settings;
    if (!ClusterSettingsFrom(options, settings, error)) {
      std::cerr << "zenmoor-server: " << error << "\n";
      return 2;
    }
    ClusterStore store(std::move(settings));
    try {
      // Thrown so that a failed Open and an exception from the rebuild share the one report below.
      if (!store.Open(error)) throw std::runtime_error(error);
      const long long entries = store.RebuildRankings();
      std::cout << "zenmoor-server: " << entries << " ranking entries rebuilt from PostgreSQL" << std::endl;
    } catch (const std::exception& e) {
      std::cerr << "zenmoor-server: the rankings could not be rebuilt: " << e.what() << "\n";
      return 1;
    }
    return 0;
  }
  // Zero days is a real request, so only a negative value means that no pruning was asked for. One
  // task runs per start: pruning wins over barring, and barring over removing scores.
  if (!options.removeScoresOf.empty() || !options.bar.empty() || options.pruneRepliesDays >= 0) {
    auto store = OpenStore(options, error);
    if (!store) {
      std::cerr << "zenmoor-server: cannot open the store: " << error << "\n";
      return 1;
    }
    if (options.pruneRepliesDays >= 0) {
      const long long pruned = store->PruneReplies(std::chrono::hours(24) * options.pruneRepliesDays);
      // A negative result is a failure; 0 means there was nothing to forget and is printed as a
      // success.
      if (pruned < 0) return 1;
      std::cout << "zenmoor-server: " << pruned << " stored replies forgotten" << std::endl;
    } else if (!options.bar.empty()) {
      if (!store->Bar(options.bar)) return 1;
      std::cout << "zenmoor-server: " << options.bar << " barred" << std::endl;
    } else {
      const long long removed = store->RemoveScores(options.removeScoresOf);
      if (removed < 0) return 1;
      std::cout << "zenmoor-server: " << removed << " ranking entries of " << options.removeScoresOf << " removed"
                << std::endl;
    }
    return 0;
  }
  if (!LoadSigningKey(options, error)) {
    std::cerr << "zenmoor-server: " << error << "\n";
    return 2;
  }
  TlsFiles tls{options.certificate, options.privateKey};
  if (!options.selfSignedFolder.empty() && !EnsureSelfSigned(options.selfSignedFolder, tls, error)) {
    std::cerr << "zenmoor-server: " << error << "\n";
    return 1;
  }
  auto store = OpenStore(options, error);
  if (!store) {
    std::cerr << "zenmoor-server: cannot open the store: " << error << "\n";
    return 1;
  }
  spdlog::info("store: {}", store->Describe());
  // Store, handler and server are created in this order, so they are destroyed in reverse, each
  // before the object it was given.
  ApiHandler handler(*store, options.signingKey);
  try {
    // Done before Start, so the server does not listen until the rankings are loaded.
    handler.LoadRankings();
  } catch (const std::exception& e) {
    std::cerr << "zenmoor-server: the rankings could not be loaded: " << e.what() << "\n";
    return 1;
  }
  FrontOptions front;
  front.maxConnections = options.maxConnections;
  front.ioThreads = options.ioThreads;
  ParseApiThreading(options.apiThreading, front.apiThreading);
  front.webOrigins = options.webOrigins;
  front.trustedProxies = options.trustedProxies;
  front.selfSignedFolder = options.selfSignedFolder;
  HttpsServer server(handler, front);
  if (!server.Start(options.address, options.port, tls, error)) {
    std::cerr << "zenmoor-server: " << error << "\n";
    return 1;
  }
  server.HandleSignals();
  // Printed only after Start has succeeded, with the port the server reports rather than the one
  // asked for; std::endl flushes the line at once to a script reading through a pipe.
  std::cout << "zenmoor-server listening on https://" << options.address << ":" << server.port() << "/"
            << std::endl;
  LogEvent(spdlog::level::info, "listening",
           {{"address", options.address}, {"port", server.port()}, {"io_threads", server.ioThreads()},
            {"api_threading", options.apiThreading}});
  server.Run();
  LogEvent(spdlog::level::info, "stopped");
  // Flushes and drops the loggers, so it has to follow the last log line here.
  spdlog::shutdown();
  return 0;
}
