/*
 * Turns the command line into a ServerOptions and refuses combinations that can't work together.
 * ParseOptions lets CLI11 fill the struct, then checks the rules that span several options, with
 * errors going to stderr. LoadSigningKey is a separate step after it, because it needs the key
 * file's name from the parsed options and because the commands that work on the data and exit need
 * no TLS files.
 */
#include "server/ServerOptions.h"

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>

#include <CLI/CLI.hpp>

#include "server/RequestOrigin.h"
#include "server/TlsCertificate.h"

namespace Zenmoor::Server {
namespace {

// Drops blanks and line ends on both sides and keeps those inside: " k1\r\n" has first 1 and last
// 2, giving "k1". A text of white space alone becomes empty, which LoadSigningKey treats as no
// key.
std::string TrimLine(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  const auto last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}

}  // namespace

// Each option is bound to a field of `options`, and a field whose option is not given keeps the
// default from the struct. The checks after parsing run in order and the first that fails decides
// the message, so later ones may rely on earlier ones.
int ParseOptions(int argc, char** argv, ServerOptions& options) {
  CLI::App app{"zenmoor-server: the Zenmoor game server (HTTPS, JSON records, SQLite storage)"};
  app.add_option("--address", options.address, "address to listen on")->capture_default_str();
  app.add_option("--port", options.port, "port to listen on; 0 picks a free one (printed at start)")
      ->capture_default_str();
  app.add_option("--data", options.dataFile, "SQLite data file")->capture_default_str();
  app.add_option("--cert", options.certificate, "TLS certificate chain (PEM)");
  app.add_option("--key", options.privateKey, "TLS private key (PEM)");
  app.add_option("--self-signed", options.selfSignedFolder,
                 "folder for a self-signed certificate for 127.0.0.1 (cert.pem, key.pem; made when missing)");
  app.add_option("--signing-key-file", options.signingKeyFile,
                 std::string("file holding the request-signing key (otherwise the environment variable ") +
                     kSigningKeyEnv + ")");
  // No default is captured for the help, since the field's 0 stands for a limit worked out
  // elsewhere; the help text says so in words.
  app.add_option("--max-connections", options.maxConnections,
                 "open connections at most (default: the descriptor limit less 64)");
  app.add_option("--backup", options.backupTo,
                 "copy the data file, consistent even while a server writes it, to this new file and exit");
  app.add_option("--remove-scores", options.removeScoresOf,
                 "remove the ranking entries of this player code and exit (restart a running server after)");
  app.add_option("--bar", options.bar,
                 "bar this player code: its entries go and its records are refused; then exit (restart a "
                 "running server after)");
  app.add_option("--postgres", options.postgres,
                 "keep records in PostgreSQL: a libpq connection string or URI without a password (with --redis)");
  app.add_option("--postgres-password-file", options.postgresPasswordFile,
                 std::string("file holding the PostgreSQL password (otherwise ") + kPostgresPasswordEnv +
                     ", PGPASSWORD or ~/.pgpass)");
  app.add_option("--postgres-pool", options.postgresPool, "PostgreSQL connections per instance")
      ->capture_default_str()
      ->check(CLI::Range(1, 256));
  app.add_option("--redis", options.redis, "keep rankings and limits in Redis: host:port or a socket path");
  app.add_option("--redis-password-file", options.redisPasswordFile,
                 std::string("file holding the Redis password (otherwise ") + kRedisPasswordEnv + ")");
  app.add_option("--redis-prefix", options.redisPrefix, "prefix of this deployment's Redis keys")
      ->capture_default_str();
  app.add_flag("--rebuild-rankings", options.rebuildRankings,
               "fill the rankings in Redis anew from PostgreSQL and exit (servers may keep running)");
  app.add_option("--io-threads", options.ioThreads, "threads for TLS and HTTP (default: one per usable core but one, at least one)");
  app.add_option("--api-threading", options.apiThreading,
                 "how I/O threads call the API: concurrent, lock (one at a time) or queue (one API thread)")
      ->capture_default_str();
  app.add_option("--web-origin", options.webOrigins,
                 "a web page origin (https://host[:port]) allowed to call the API from a browser; repeatable");
  app.add_option("--trusted-proxy", options.trustedProxies,
                 "address of a proxy in front of the server whose X-Forwarded-For names the client; repeatable");
  app.add_option("--log-file", options.logFile, "also log JSON lines to this file, rotated by size");
  // With false, KB and MB count in steps of 1024, so 10MB is 10485760, the same as the struct's
  // 10u << 20. default_str changes the help text only, so the two must be kept in step by hand.
  app.add_option("--log-max-size", options.logMaxBytes, "rotate the log file at this size (such as 10MB, 512KB)")
      ->transform(CLI::AsSizeValue(false))
      ->default_str("10MB");
  app.add_option("--log-files", options.logFiles, "rotated log files kept")->capture_default_str();
  app.add_option("--log-level", options.logLevel, "trace, debug (every request), info, warn or error")
      ->capture_default_str();
  // Negative numbers are refused, which leaves the struct's -1 to mean that the option was not
  // given; 0 is a real request.
  app.add_option("--prune-replies", options.pruneRepliesDays,
                 "forget the stored replies to registrations and messages older than DAYS (a record sent "
                 "again after that is taken as new) and exit")
      ->check(CLI::NonNegativeNumber);
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    // CallForHelp derives from ParseError, so it has to be caught first. exit() prints the help
    // and returns 0, but 0 from this function means go on, hence -1.
    app.exit(e);
    return -1;
  } catch (const CLI::ParseError& e) {
    // The library's various error codes all become 2; an early end that it counts as success
    // becomes -1, like help.
    return app.exit(e) == 0 ? -1 : 2;
  }
  if (options.apiThreading != "concurrent" && options.apiThreading != "queue" && options.apiThreading != "lock") {
    std::cerr << "zenmoor-server: --api-threading is concurrent, lock or queue\n";
    return 2;
  }
  // Taken by reference, because NormalizeWebOrigin rewrites the text and the normalized form is
  // what must stay in the options.
  for (std::string& origin : options.webOrigins) {
    if (std::string error; !NormalizeWebOrigin(origin, error)) {
      std::cerr << "zenmoor-server: --web-origin: " << error << "\n";
      return 2;
    }
  }
  // The two sides differ exactly when one of the options is given without the other; both or
  // neither pass.
  if (options.postgres.empty() != options.redis.empty()) {
    std::cerr << "zenmoor-server: --postgres and --redis go together\n";
    return 2;
  }
  // Testing postgres is enough, as the check above has made sure that redis is set whenever
  // postgres is.
  if (options.rebuildRankings && options.postgres.empty()) {
    std::cerr << "zenmoor-server: --rebuild-rankings needs --postgres and --redis\n";
    return 2;
  }
  // The commands on the data need neither certificate nor key.
  if (!options.backupTo.empty() || !options.removeScoresOf.empty() || !options.bar.empty() ||
      options.rebuildRankings || options.pruneRepliesDays >= 0)
    return 0;
  // True when even one of the two files is named, so that a lone --cert or --key gets its own
  // message below instead of passing as a complete pair.
  const bool ownFiles = !options.certificate.empty() || !options.privateKey.empty();
  if (ownFiles && (options.certificate.empty() || options.privateKey.empty())) {
    std::cerr << "zenmoor-server: --cert and --key go together\n";
    return 2;
  }
  // Equal when both ways of getting a certificate are given (true, true) or neither is (false,
  // false); exactly one has to be chosen.
  if (ownFiles == !options.selfSignedFolder.empty()) {
    std::cerr << "zenmoor-server: give either --cert and --key, or --self-signed FOLDER\n";
    return 2;
  }
  return 0;
}

// A key file named in the options wins over the environment. If it can't be read or is blank,
// loading fails and the environment is not tried, so a wrong file does not silently lead to
// another key.
bool LoadSigningKey(ServerOptions& options, std::string& error) {
  if (!options.signingKeyFile.empty()) {
    std::ifstream in(options.signingKeyFile);
    if (!in) {
      error = "cannot read the signing key file " + options.signingKeyFile;
      return false;
    }
    // Receives the text of the warning. A file that fails the privacy check is still used; the
    // operator is told on stderr.
    std::string exposed;
    if (!KeyFileIsPrivate(options.signingKeyFile, exposed))
      std::cerr << "zenmoor-server: warning: " << exposed << "\n";
    std::stringstream text;
    text << in.rdbuf();
    options.signingKey = TrimLine(text.str());
  } else if (const char* fromEnv = std::getenv(kSigningKeyEnv)) {
    options.signingKey = TrimLine(fromEnv);
  }
  // Catches a blank file, a blank variable and an unset one alike. The message names the sources
  // and not their content.
  if (options.signingKey.empty()) {
    error = std::string("no signing key: give --signing-key-file or set ") + kSigningKeyEnv;
    return false;
  }
  return true;
}

}  // namespace Zenmoor::Server
