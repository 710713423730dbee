/*
 * Drives the three limiters with exact counts and, where time matters, with clock readings made up
 * by the test, so nothing sleeps or depends on machine speed.
 */
#include <gtest/gtest.h>

#include "server/Throttle.h"

using namespace Zenmoor::Server;
using namespace std::chrono_literals;

TEST(Throttle, RetriesPauseLongerUpToTheCeilingAndStartOverAfterASuccess) {
  Backoff backoff(5ms, 1000ms);
  // Each pause doubles the last; 640 ms would become 1280 ms, so the ceiling of 1000 ms takes over
  // and holds.
  const std::chrono::milliseconds expected[] = {5ms, 10ms, 20ms, 40ms, 80ms, 160ms, 320ms, 640ms, 1000ms, 1000ms};
  for (auto want : expected) EXPECT_EQ(backoff.Next(), want);
  backoff.Reset();
  EXPECT_EQ(backoff.Next(), 5ms);
}

TEST(Throttle, AFailureRepeatedWithoutEndIsLoggedOncePerInterval) {
  LogLimiter limiter(10s);
  const auto start = std::chrono::steady_clock::time_point{} + 1h;
  size_t held = 99;
  EXPECT_TRUE(limiter.Allow(start, held));
  EXPECT_EQ(held, 0u);
  size_t allowed = 0;
  for (int i = 1; i <= 100000; ++i) allowed += limiter.Allow(start + i * 50us, held);  // 5 s of failures
  EXPECT_EQ(allowed, 0u);
  EXPECT_TRUE(limiter.Allow(start + 10s, held));
  EXPECT_EQ(held, 100000u);
  // The interval runs from the last allowed call, at 10 s, so 19 s is a second early and becomes
  // the one held below.
  EXPECT_FALSE(limiter.Allow(start + 19s, held));
  EXPECT_TRUE(limiter.Allow(start + 20s, held));
  EXPECT_EQ(held, 1u);
}

TEST(Throttle, ARateLimitLetsABurstThroughThenTheRateAndKeepsFewKeys) {
  RateLimiter limiter(2, 5, 100);
  const auto start = std::chrono::steady_clock::time_point{} + 1h;
  int allowed = 0;
  for (int i = 0; i < 20; ++i) allowed += limiter.Allow("a", start);
  EXPECT_EQ(allowed, 5);
  EXPECT_TRUE(limiter.Allow("b", start)) << "another key has its own bucket";
  // At 2 tokens a second, 400 ms refills 0.8 of a token, and this refusal must not spend it.
  EXPECT_FALSE(limiter.Allow("a", start + 400ms));
  EXPECT_TRUE(limiter.Allow("a", start + 500ms));  // one token per half second
  EXPECT_FALSE(limiter.Allow("a", start + 500ms));
  for (int i = 0; i < 1000; ++i) limiter.Allow(std::string("k").append(std::to_string(i)), start + 10s + i * 1ms);
  EXPECT_LE(limiter.keys(), 100u);
}
