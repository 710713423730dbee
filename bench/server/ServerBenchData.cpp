// Data for the server's load benchmarks, the same players for every store:
//   zm-server-bench-data seed --players N --sqlite FILE   stores N ranked players in a new SQLite file
//   zm-server-bench-data seed --players N --tsv           prints them as "ranking\tcode\tscore\ttime" lines
//   zm-server-bench-data bodies --kind game-over|ranking --count C --players N --round R --key FILE
// Players are "bp0000000" … with scores spread by a fixed hash, so every run ranks them alike.
// Bodies come one JSON object a line: game-overs signed as the game signs them (each round's scores
// differ, so no body of one round is a replay of another's), ranking queries for players all over.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include "server/GameStore.h"
#include "server/Signature.h"

namespace {

using nlohmann::json;

std::uint64_t Mix(std::uint64_t x) {  // splitmix64: a fixed, well-spread hash
  x += 0x9E3779B97F4A7C15ull;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}

std::string Code(long long player) {
  std::string digits = std::to_string(player);
  return "bp" + std::string(digits.size() < 7 ? 7 - digits.size() : 0, '0') + digits;
}

// A shooter score and a battle level for each stored player.
long long ShootScore(long long player) { return static_cast<long long>(Mix(player) % 500000) + 1; }
long long BattleLevel(long long player) { return static_cast<long long>(Mix(player ^ 0x5bd1e995) % 300) + 1; }

constexpr long long kBaseTimeMs = 1767225600000;  // 2026-01-01

int Seed(long long players, const std::string& sqlite, bool tsv) {
  if (tsv) {
    for (long long p = 0; p < players; ++p) {
      std::printf("Parvel\t%s\t%lld\t%lld\n", Code(p).c_str(), ShootScore(p), kBaseTimeMs + p);
      std::printf("Ostrel\t%s\t%lld\t%lld\n", Code(p).c_str(), BattleLevel(p), kBaseTimeMs + p);
    }
    return 0;
  }
  Zenmoor::Server::GameStore store;
  std::string error;
  if (!store.Open(sqlite, error)) {
    std::cerr << "cannot open " << sqlite << ": " << error << "\n";
    return 1;
  }
  constexpr long long kBatch = 50000;
  for (long long first = 0; first < players; first += kBatch) {
    const bool ok = store.Transaction([&] {
      for (long long p = first; p < std::min(players, first + kBatch); ++p) {
        if (!store.RaiseRank("Parvel", Code(p), static_cast<double>(ShootScore(p)), kBaseTimeMs + p) ||
            !store.RaiseRank("Ostrel", Code(p), static_cast<double>(BattleLevel(p)), kBaseTimeMs + p))
          return false;
      }
      return true;
    });
    if (!ok) {
      std::cerr << "cannot store players from " << first << "\n";
      return 1;
    }
  }
  std::cerr << players << " players stored in " << sqlite << "\n";
  return 0;
}

int Bodies(const std::string& kind, long long count, long long players, long long round, const std::string& keyFile) {
  std::string key;
  if (kind == "game-over") {
    std::ifstream in(keyFile);
    if (!(in >> key)) {
      std::cerr << "no signing key in " << keyFile << "\n";
      return 1;
    }
  } else if (kind != "ranking") {
    std::cerr << "--kind is game-over or ranking\n";
    return 2;
  }
  for (long long i = 0; i < count; ++i) {
    // Players drawn over the whole range, a different one for each body.
    const long long player = static_cast<long long>(Mix(static_cast<std::uint64_t>(round) << 40 | i) % players);
    json body;
    if (kind == "ranking") {
      body = {{"dappid", i % 2 ? "Parvel" : "Ostrel"}, {"playMode", -1}, {"ucode", Code(player)},
              {"acode", "a" + Code(player)}, {"mobile", ""}, {"ver", "0.1.0"}, {"ch", "Ostrel"}, {"ver_code", "16"}};
    } else {
      // A new best for the player: above anything seeded, and higher each round and each body.
      const long long score = 1000000 + round * 10000000 + i;
      body = {{"ucode", Code(player)}, {"acode", "a" + Code(player)}, {"mobile", ""}, {"dappid", "Parvel"},
              {"uid", "0"},           {"type", 0},                     {"play", 1},     {"score", score},
              {"best_score", score},  {"pre_best_score", ShootScore(player)},         {"device", "bench-0-0"},
              {"ver", "0.1.0"},        {"ch", "Ostrel"},                {"ver_code", "16"}};
      std::map<std::string, std::string> pairs;
      for (const char* k : {"ucode", "mobile", "dappid", "score", "best_score", "pre_best_score"})
        pairs[k] = Zenmoor::Server::SignedValue(body, k);
      body["sign"] = Zenmoor::Server::AppSign(pairs, key);
    }
    std::cout << body.dump() << "\n";
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"zm-server-bench-data: stored players and signed request bodies for the server benchmarks"};
  app.require_subcommand(1);
  long long players = 1000000, count = 100000, round = 0;
  std::string sqlite, kind = "game-over", keyFile;
  bool tsv = false;
  auto* seed = app.add_subcommand("seed", "store players");
  seed->add_option("--players", players)->capture_default_str();
  seed->add_option("--sqlite", sqlite, "a new SQLite data file for zenmoor-server");
  seed->add_flag("--tsv", tsv, "print the players instead (for other stores' loaders)");
  auto* bodies = app.add_subcommand("bodies", "print request bodies, one a line");
  bodies->add_option("--kind", kind, "game-over or ranking")->capture_default_str();
  bodies->add_option("--count", count)->capture_default_str();
  bodies->add_option("--players", players, "players stored")->capture_default_str();
  bodies->add_option("--round", round, "a new round gives new game-overs")->capture_default_str();
  bodies->add_option("--key", keyFile, "file holding the request-signing key (for game-overs)");
  CLI11_PARSE(app, argc, argv);
  if (players <= 0) return 2;
  if (*seed) {
    if (sqlite.empty() == !tsv) {
      std::cerr << "give --sqlite FILE or --tsv\n";
      return 2;
    }
    return Seed(players, sqlite, tsv);
  }
  return Bodies(kind, count, players, round, keyFile);
}
