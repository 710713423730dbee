// The server's endpoint table and the build's fixed texts. The API hosts and the independent ranking
// address come from the configuration (server.api1 ... server.api4, server.indie_ranking), each an
// https base address ending in "/"; an endpoint is its base with the endpoint name appended.
#pragma once

#include <string>

namespace Constant {

inline constexpr const char* ch = "Ostrel";
inline constexpr const char* bundleVersionCode = "16";
inline constexpr const char* dappid = "Ostrel";
inline constexpr const char* ver = "0.0.0";

// Declares every configuration key of the server exchange with its default (a server on
// 127.0.0.1, no signing key, 30 s time-out, the system's CAs); safe to call twice. The game calls it
// at start so that the keys are listed before the configuration is described or written.
void DeclareConfig();

std::string BaseApi1();
std::string BaseApi2();
std::string BaseApi3();
std::string BaseApi4();

std::string RankAsc();
std::string PassRanking();
std::string Message();
std::string Guide();
std::string Help();
std::string BaseUser();
std::string Ostrel();
std::string OstrelGameOver();
std::string Parveling();
std::string ParvelingGameOver();
// The default ranking query and the independent ranking address.
std::string QueryRanking();
std::string IndieQueryRanking();

}  // namespace Constant
