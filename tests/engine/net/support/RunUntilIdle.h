// For tests that exchange with a test server through the engine's shared HTTP client.
#pragma once

#include <chrono>

#include "engine/core/Engine.h"
#include "engine/net/HttpClient.h"

namespace testsupport {

// Steps frames until the shared client has nothing under way (at most 15 s), so that the
// completions run on the main thread as they do in the game.
inline void RunUntilIdle(engine::Engine& engine) {
  auto& client = engine::net::HttpClient::Get();
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
  while (client.pending() > 0 && std::chrono::steady_clock::now() < deadline) {
    client.Wait(10);
    engine.Step(1 / 60.f);
  }
}

}  // namespace testsupport
