// The game API behind the HTTPS front: one call per request, from method, path and body to a status
// and a JSON body. Signed records are checked against the signing key; a request that is not what
// the client sends is answered with a 4xx status and {"error": <status>, "reason": <text>}.
#pragma once

#include <string>
#include <string_view>

#include "server/GameStore.h"

namespace Zenmoor::Server {

struct ApiResponse {
  int status = 200;
  std::string body;  // JSON text
};

class ApiHandler {
 public:
  ApiHandler(GameStore& store, std::string signingKey);

  ApiResponse Handle(std::string_view method, std::string_view target, std::string_view body);

  static constexpr int kMaxRankRows = 100;

 private:
  ApiResponse BattleUser(std::string_view body);
  ApiResponse ShootUser(std::string_view body);
  ApiResponse BattleGameOver(std::string_view body);
  ApiResponse ShootGameOver(std::string_view body);
  ApiResponse Message(std::string_view body);
  ApiResponse QueryRanking(std::string_view body);

  GameStore& store_;
  std::string signingKey_;
};

}  // namespace Zenmoor::Server
