/*
 * Builds the server addresses from configured bases. Each function reads the setting when it is
 * called, so a caller gets the value of that moment and not one fixed at start. Base declares the
 * settings before it reads one and makes sure of the closing slash, which lets the functions below
 * simply append a name.
 */
#include "account/Constant.h"

#include "account/AppSign.h"
#include "account/ServerRequest.h"
#include "engine/core/Config.h"
#include "engine/net/HttpClient.h"

namespace Constant {
namespace {

constexpr const char* kApi1 = "server.api1";
constexpr const char* kApi2 = "server.api2";
constexpr const char* kApi3 = "server.api3";
constexpr const char* kApi4 = "server.api4";
constexpr const char* kIndie = "server.indie_ranking";

std::string Base(const char* key, const char* fallback) {
  DeclareConfig();
  std::string base = engine::Config::GetString(key, fallback);
  // The empty check comes first because back() needs at least one character. A base ending in
  // "/api" becomes "/api/", so RankAsc gives "/api/RankAsc".
  if (base.empty() || base.back() != '/') base += '/';
  return base;
}

}  // namespace

void DeclareConfig() {
  static const bool declared = [] {
    using engine::Config::Declare;
    // The default is written here with quotes inside the text and again, without them, in the
    // reading functions; change both together.
    Declare(kApi1, "\"https://127.0.0.1:8443/\"", "API base address 1 (https, ends in /)");
    Declare(kApi2, "\"https://127.0.0.1:8443/api/\"", "API base address 2: feedback");
    Declare(kApi3, "\"https://127.0.0.1:8443/api/\"", "API base address 3");
    Declare(kApi4, "\"https://127.0.0.1:8443/api/\"", "API base address 4: game records and rankings");
    Declare(kIndie, "\"https://127.0.0.1:8443/api/IndieQueryRanking\"", "independent ranking address");
    // Settings that belong to other parts are declared along with these, so one call covers them.
    DeclareSigningKey();
    ServerRequest::DeclareConfig();
    engine::net::DeclareConfig();
    return true;
  }();
  (void)declared;
}

std::string BaseApi1() { return Base(kApi1, "https://127.0.0.1:8443/"); }
std::string BaseApi2() { return Base(kApi2, "https://127.0.0.1:8443/api/"); }
std::string BaseApi3() { return Base(kApi3, "https://127.0.0.1:8443/api/"); }
std::string BaseApi4() { return Base(kApi4, "https://127.0.0.1:8443/api/"); }

std::string RankAsc() { return BaseApi4() + "RankAsc"; }
std::string PassRanking() { return BaseApi4() + "QueryPassRanking"; }
std::string Message() { return BaseApi2() + "Message"; }
std::string Guide() { return BaseApi2() + "Guide"; }
std::string Help() { return BaseApi2() + "Help"; }
std::string BaseUser() { return BaseApi2() + "BaseUser"; }
std::string Ostrel() { return BaseApi4() + "Ostrel"; }
std::string OstrelGameOver() { return BaseApi4() + "OstrelGameOver"; }
std::string Parveling() { return BaseApi4() + "Parveling"; }
std::string ParvelingGameOver() { return BaseApi4() + "ParvelingGameOver"; }
std::string QueryRanking() { return BaseApi4() + "QueryRanking"; }
std::string IndieQueryRanking() {
  DeclareConfig();
  // This setting is the whole address: no slash is added and no name appended.
  return engine::Config::GetString(kIndie, "https://127.0.0.1:8443/api/IndieQueryRanking");
}

}  // namespace Constant
