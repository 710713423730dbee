#include <gtest/gtest.h>

#include <string>

#include "engine/core/Engine.h"

namespace {

using engine::Engine;
using engine::Phase;
namespace HookOrder = engine::HookOrder;

// Within a phase hooks run by their order, whatever order they were added in; equal orders run
// in the order they were added; a hook added while its phase runs starts with the next frame.
TEST(HookOrder, HooksRunByTheirOrderWithinAPhase) {
  Engine engine;
  std::string ran;
  engine.AddHook(Phase::Late, [&] { ran += "app1 "; });
  engine.AddHook(Phase::Late, [&] { ran += "audio "; }, HookOrder::Audio);
  engine.AddHook(Phase::Late, [&] { ran += "app2 "; });
  engine.AddHook(Phase::Late, [&] { ran += "tweens "; }, HookOrder::Tweens);
  engine.AddHook(Phase::Input, [&] { ran += "net "; }, HookOrder::NetCompletions);
  engine.AddHook(Phase::Input, [&] { ran += "input "; }, HookOrder::InputEvents);
  engine.Step(1 / 60.f);
  EXPECT_EQ(ran, "input net tweens audio app1 app2 ");

  ran.clear();
  bool added = false;
  Engine::HookId late = 0;
  engine.AddHook(Phase::Input, [&] {
    if (added) return;
    added = true;
    late = engine.AddHook(Phase::Input, [&] { ran += "first-in-input "; }, -1);
  });
  engine.Step(1 / 60.f);
  EXPECT_EQ(ran, "input net tweens audio app1 app2 ") << "the hook added during its phase waits a frame";
  ran.clear();
  engine.Step(1 / 60.f);
  EXPECT_EQ(ran, "first-in-input input net tweens audio app1 app2 ");

  ran.clear();
  engine.RemoveHook(late);
  engine.Step(1 / 60.f);
  EXPECT_EQ(ran, "input net tweens audio app1 app2 ");
}

}  // namespace
