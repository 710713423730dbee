// zenmoor-server: the game server the Zenmoor client talks to.
#include <filesystem>
#include <iostream>

#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include "server/ApiWorker.h"
#include "server/ServerLog.h"

#include "server/ApiHandler.h"
#include "server/GameStore.h"
#include "server/HttpsServer.h"
#include "server/ServerOptions.h"
#include "server/TlsCertificate.h"

int main(int argc, char** argv) {
  using namespace Zenmoor::Server;
  // Diagnostics go to stderr; stdout carries only the line with the address, for scripts and tests.
  spdlog::set_default_logger(spdlog::stderr_color_mt("zenmoor-server"));

  ServerOptions options;
  if (int code = ParseOptions(argc, argv, options); code != 0) return code < 0 ? 0 : code;

  std::string error;
  if (!SetUpLogging({options.logFile, options.logMaxBytes, options.logFiles, options.logLevel}, error)) {
    std::cerr << "zenmoor-server: " << error << "\n";
    return 2;
  }
  if (!options.backupTo.empty()) {
    if (std::error_code ec; !std::filesystem::exists(options.dataFile, ec)) {
      std::cerr << "zenmoor-server: no data file " << options.dataFile << " to back up\n";
      return 1;
    }
    GameStore store;
    if (!store.Open(options.dataFile, error) || !store.Backup(options.backupTo, error)) {
      std::cerr << "zenmoor-server: backup of " << options.dataFile << " failed: " << error << "\n";
      return 1;
    }
    std::cout << "zenmoor-server: " << options.dataFile << " copied to " << options.backupTo << std::endl;
    return 0;
  }
  if (!options.removeScoresOf.empty() || !options.bar.empty()) {
    GameStore store;
    if (!store.Open(options.dataFile, error)) {
      std::cerr << "zenmoor-server: cannot open " << options.dataFile << ": " << error << "\n";
      return 1;
    }
    if (!options.bar.empty()) {
      if (!store.Bar(options.bar)) return 1;
      std::cout << "zenmoor-server: " << options.bar << " barred" << std::endl;
    } else {
      const long long removed = store.RemoveScores(options.removeScoresOf);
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
  GameStore store;
  if (!store.Open(options.dataFile, error)) {
    std::cerr << "zenmoor-server: cannot open " << options.dataFile << ": " << error << "\n";
    return 1;
  }
  ApiHandler handler(store, options.signingKey);
  handler.LoadRankings();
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
  std::cout << "zenmoor-server listening on https://" << options.address << ":" << server.port() << "/"
            << std::endl;
  LogEvent(spdlog::level::info, "listening",
           {{"address", options.address}, {"port", server.port()}, {"io_threads", server.ioThreads()},
            {"api_threading", options.apiThreading}});
  server.Run();
  LogEvent(spdlog::level::info, "stopped");
  spdlog::shutdown();
  return 0;
}
