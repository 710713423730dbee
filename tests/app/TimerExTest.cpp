/*
 * Tests that a timer runs its callback once, on game time, and only while its host component
 * lives. Two timers of equal length sit on two hosts, and one host is destroyed before they are
 * due, so the counters a and b tell the two outcomes apart.
 */
#include "app/TimerEx.h"

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"

using Zenmoor::Base::TimerEx;

TEST(TimerExTest, RunsOnceOnGameTimeAndDiesWithItsHost) {
  engine::Engine engine;
  auto* host = engine::GameObject::Create("Host")->AddComponent<engine::Behaviour>();
  auto* other = engine::GameObject::Create("Other")->AddComponent<engine::Behaviour>();
  int a = 0, b = 0;
  EXPECT_TRUE(TimerEx::Schedule(host, 1.0f, [&] { ++a; }).running());
  TimerEx::Schedule(other, 1.0f, [&] { ++b; });
  // The static handle follows the host scheduled last; it reads as empty once that host is
  // destroyed.
  EXPECT_EQ(TimerEx::behaviour.get(), other);

  engine::Time::setTimeScale(0);
  engine.RunFrames(100);
  engine::Time::setTimeScale(1);
  engine::Destroy(other->gameObject());
  // One second is 60 frames. The 100 frames at time scale 0 add nothing, so a is still 0 after 59
  // and becomes 1 within the next two.
  engine.RunFrames(59);
  EXPECT_EQ(a, 0);
  engine.RunFrames(2);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 0);  // its host died first
  engine.RunFrames(120);
  EXPECT_EQ(a, 1);
  EXPECT_FALSE(TimerEx::behaviour);

  EXPECT_FALSE(TimerEx::Schedule(nullptr, 1, [&] { ++a; }).running());
}
