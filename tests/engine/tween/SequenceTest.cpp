/*
 * Plays sequences frame by frame through engine.Step and checks positions, scales and the order of
 * callbacks at chosen times. Append, Join, Insert and Prepend place steps on one timeline, which
 * then plays with the engine's frames without a separate start call. Callbacks made by Note write
 * to the fixture's log, and Names reduces that log to the order in which they ran. Times noted
 * beside Step calls are the sum of the steps so far. The banner test at the end makes its own
 * Engine and needs no log.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/tween/Tweens.h"

namespace {

using namespace engine;

class SequenceTest : public ::testing::Test {
 protected:
  Transform* NewTransform(const char* name = "obj") { return GameObject::Create(name)->transform(); }
  std::function<void()> Note(std::string what) {
    return [this, what] { log.push_back(what + "@" + std::to_string(Time::time())); };
  }
  // Cuts each entry at the '@' and adds a space, so expected strings end in a space too.
  std::string Names() const {
    std::string out;
    for (const auto& entry : log) out += entry.substr(0, entry.find('@')) + " ";
    return out;
  }
  Engine engine;
  std::vector<std::string> log;
};

TEST_F(SequenceTest, PlaysInOrderWithCallbacksInPlace) {
  Transform* banner = NewTransform("banner");
  Transform* other = NewTransform("other");
  auto seq = Tweens::NewSequence();
  // The scale runs from 1 to 2 s and the joined move starts with it, ending at 1.5. Insert takes a
  // time on the timeline: its move runs from 0.5 to 1 and doesn't push the end, which stays at 3.
  seq.AppendInterval(1.0f)
      .AppendCallback(Note("big"))
      .Append(Tweens::Scale(banner, 2.0f, 1.0f).SetEase(Ease::Linear).OnComplete(Note("scaled")))
      .Join(Tweens::LocalMove(other, {4, 0, 0}, 0.5f).SetEase(Ease::Linear))
      .AppendCallback(Note("dust"))
      .Insert(0.5f, Tweens::LocalMove(banner, {0, 2, 0}, 0.5f).SetEase(Ease::Linear))
      .AppendInterval(1.0f)
      .OnComplete(Note("done"));
  EXPECT_FLOAT_EQ(seq.Duration(), 3.0f);

  engine.Step(0.75f);
  EXPECT_NEAR(banner->localPosition().y, 1.0f, 1e-4f);
  EXPECT_EQ(banner->localScale().x, 1);
  EXPECT_TRUE(log.empty());
  engine.Step(0.5f);  // 1.25
  EXPECT_EQ(Names(), "big ");
  // At 1.25 the scale is a quarter of the way from 1 to 2, and the shorter joined move is half way
  // to 4.
  EXPECT_NEAR(banner->localScale().x, 1.25f, 1e-4f);
  EXPECT_NEAR(other->localPosition().x, 2.0f, 1e-4f);
  EXPECT_EQ(banner->localPosition().y, 2);
  engine.Step(0.75f);  // 2.0
  // Both fall at 2.0: the step's own OnComplete runs before the callback appended after it.
  EXPECT_EQ(Names(), "big scaled dust ");
  EXPECT_EQ(banner->localScale().x, 2);
  EXPECT_EQ(other->localPosition().x, 4);
  engine.Step(0.9f);
  EXPECT_TRUE(seq.IsActive());
  engine.Step(0.2f);
  EXPECT_EQ(Names(), "big scaled dust done ");
  EXPECT_FALSE(seq.IsActive());
}

TEST_F(SequenceTest, OneLongFrameStillPlaysEveryStepInOrder) {
  Transform* t = NewTransform();
  auto seq = Tweens::NewSequence();
  seq.Append(Tweens::LocalMove(t, {1, 0, 0}, 1.0f).OnComplete(Note("first")))
      .AppendCallback(Note("between"))
      .Append(Tweens::LocalMove(t, {1, 5, 0}, 1.0f).OnComplete(Note("second")))
      .OnComplete(Note("done"));
  engine.Step(0.0f);
  t->setLocalPosition({0, 0, 0});
  // One frame now passes far more time than the sequence's 2 seconds, so both moves must start and
  // finish inside it.
  Time::setTimeScale(100);
  engine.Step(1.0f);
  EXPECT_EQ(Names(), "first between second done ");
  // The second move started from where the first one ended.
  EXPECT_EQ(t->localPosition(), Vector3(1, 5, 0));
}

TEST_F(SequenceTest, PrependShiftsEverythingLater) {
  Transform* t = NewTransform();
  auto seq = Tweens::NewSequence();
  // The callback and the move begin at 0. The interval shifts them to 0.5 and the one-second scale
  // put before it shifts them to 1.5, leaving the scale at 0 to 1 and the pause at 1 to 1.5.
  seq.AppendCallback(Note("was first"))
      .Append(Tweens::LocalMove(t, {1, 0, 0}, 1.0f).SetEase(Ease::Linear))
      .PrependInterval(0.5f)
      .Prepend(Tweens::Scale(t, 3.0f, 1.0f).SetEase(Ease::Linear).OnComplete(Note("prepended")));
  EXPECT_FLOAT_EQ(seq.Duration(), 2.5f);
  engine.Step(1.25f);
  EXPECT_EQ(Names(), "prepended ");
  EXPECT_EQ(t->localPosition().x, 0);
  engine.Step(0.5f);  // 1.75: the move is a quarter through
  EXPECT_EQ(Names(), "prepended was first ");
  EXPECT_NEAR(t->localPosition().x, 0.25f, 1e-4f);
}

TEST_F(SequenceTest, LoopsRestartOrPlayBackAndCallbacksFireOnEachCrossing) {
  Transform* r = NewTransform("restart");
  Transform* y = NewTransform("yoyo");
  auto restart = Tweens::NewSequence();
  restart.AppendCallback(Note("r0"))
      .Append(Tweens::LocalMove(r, {1, 0, 0}, 0.5f).SetEase(Ease::Linear))
      .SetLoops(2, LoopType::Restart);
  auto yoyo = Tweens::NewSequence();
  // One loop lasts 1 s: x moves in the first half, y in the second, with y-mid between them. The
  // way back undoes y first and then x.
  yoyo.Append(Tweens::LocalMove(y, {1, 0, 0}, 0.5f).SetEase(Ease::Linear))
      .AppendCallback(Note("y-mid"))
      .Append(Tweens::LocalMove(y, {1, 1, 0}, 0.5f).SetEase(Ease::Linear))
      .SetLoops(2, LoopType::Yoyo)
      .OnStepComplete(Note("y-step"));
  engine.Step(0.25f);
  engine.Step(0.5f);  // 0.75
  EXPECT_NEAR(r->localPosition().x, 0.5f, 1e-4f);
  EXPECT_NEAR(y->localPosition().y, 0.5f, 1e-4f);
  engine.Step(0.5f);  // 1.25: the yoyo runs back
  EXPECT_NEAR(y->localPosition().y, 0.5f, 1e-4f);
  engine.Step(0.5f);  // 1.75
  EXPECT_NEAR(y->localPosition().x, 0.5f, 1e-4f);
  EXPECT_EQ(y->localPosition().y, 0);
  engine.Step(0.5f);
  EXPECT_EQ(y->localPosition(), Vector3(0, 0, 0));
  EXPECT_EQ(r->localPosition(), Vector3(1, 0, 0));
  // The restarting callback runs at 0 and 0.5. y-mid is crossed forwards at 0.5 and backwards at
  // 1.5, while y-step marks the loop ends at 1 and 2.
  EXPECT_EQ(Names(), "r0 r0 y-mid y-step y-mid y-step ");
}

TEST_F(SequenceTest, NestedSequencesAndDelayedStepsReplayOnEveryLoop) {
  Transform* t = NewTransform();
  auto inner = Tweens::NewSequence();
  // The step's delay counts towards the length: 0.5 s of waiting and 0.5 s of moving make the
  // inner sequence 1 s long, and two outer loops make 2 s.
  inner.AppendCallback(Note("inner"))
      .Append(Tweens::LocalMove(t, {2, 0, 0}, 0.5f).SetEase(Ease::Linear).SetDelay(0.5f));
  auto outer = Tweens::NewSequence();
  outer.Append(inner).AppendCallback(Note("outer")).SetLoops(2, LoopType::Restart);
  EXPECT_FLOAT_EQ(outer.Duration(), 2.0f);
  engine.Step(0.25f);
  EXPECT_EQ(t->localPosition().x, 0);  // still in the step's delay
  engine.Step(0.5f);                   // 0.75
  EXPECT_NEAR(t->localPosition().x, 1.0f, 1e-4f);
  engine.Step(0.5f);  // 1.25: the second loop, back in the delay at the start value
  EXPECT_EQ(t->localPosition().x, 0);
  engine.Step(0.5f);  // 1.75
  EXPECT_NEAR(t->localPosition().x, 1.0f, 1e-4f);
  engine.Step(0.5f);
  EXPECT_EQ(t->localPosition().x, 2);
  EXPECT_EQ(Names(), "inner outer inner outer ");
  EXPECT_FALSE(outer.IsActive());
}

TEST_F(SequenceTest, EaseOnTheSequenceShapesItsWholeTimeline) {
  Transform* t = NewTransform();
  auto seq = Tweens::NewSequence();
  seq.Append(Tweens::LocalMove(t, {0, -6, 20}, 1.0f).SetEase(Ease::Linear))
      .Join(Tweens::LocalRotate(t, {72, 0, 0}, 0.5f).SetEase(Ease::Linear))
      .SetEase(Ease::InCirc);
  engine.Step(0.5f);
  // The sequence's ease bends its clock: at 0.5 s the timeline stands at 1 - sqrt(0.75), about
  // 0.134 s. The move is then at z = 2.68, and the rotation, only half as long, is twice as far
  // along, at about 19.3 degrees.
  float eased = EaseValue(Ease::InCirc, 0.5f);
  EXPECT_NEAR(t->localPosition().z, 20 * eased, 1e-3f);
  EXPECT_NEAR(t->localEulerAngles().x, 72 * eased * 2, 1e-2f);
}

TEST_F(SequenceTest, ATweenThatPlaysOrIsTakenCannotJoinAnother) {
  Transform* t = NewTransform();
  Tweener playing = Tweens::LocalMove(t, {1, 0, 0}, 1.0f);
  Tweener taken = Tweens::Scale(t, 2.0f, 1.0f);
  auto first = Tweens::NewSequence();
  first.Append(taken);
  engine.Step(0.1f);
  auto second = Tweens::NewSequence();
  // One tween already plays by itself and the other belongs to the first sequence, so both are
  // left out and the length stays 0.
  second.Append(playing).Append(taken);
  EXPECT_EQ(second.Duration(), 0);
  first.AppendInterval(5);  // already playing: ignored
  EXPECT_FLOAT_EQ(first.Duration(), 1.0f);
  taken.SetLoops(3);  // inside a sequence: refused
  EXPECT_FLOAT_EQ(first.Duration(), 1.0f);
  Tweens::Kill(t);
  // Killing by target ends the whole sequence that holds a step on it, and the handle to that step
  // goes inactive too.
  EXPECT_FALSE(first.IsActive());
  EXPECT_FALSE(taken.IsActive());
}

}  // namespace

namespace {

using namespace engine;

// The victory banner: a pause, a jump to a large scale, a shrink whose end starts a shake, a pause.
TEST(SequenceBanner, InstantStepShrinkAndAShakeStartedFromACallback) {
  Engine engine;
  Transform* banner = GameObject::Create("pass")->transform();
  bool dust = false, done = false;
  auto seq = Tweens::NewSequence();
  // The zero-length scale jumps to 20 at 1.0 and the shrink takes that as its start, so at 1.25 it
  // is at 20 - 19 * 0.5 = 10.5. The whole lasts 2.5 s.
  seq.AppendInterval(1.0f)
      .Append(Tweens::Scale(banner, 20.0f, 0.0f))
      .Append(Tweens::Scale(banner, 1.0f, 0.5f).SetEase(Ease::Linear).OnComplete([&] {
        // This shake plays beside the sequence, not in it, so it doesn't put off the sequence's
        // end.
        Tweens::ShakeScale(banner, 0.5f, {0.3f, -0.3f, 0}, 10, 0, true);
        dust = true;
      }))
      .AppendInterval(1.0f)
      .OnComplete([&] { done = true; });
  engine.Step(0.5f);
  EXPECT_EQ(banner->localScale(), Vector3(1, 1, 1));
  engine.Step(0.75f);  // 1.25: half way down from 20
  EXPECT_NEAR(banner->localScale().x, 10.5f, 1e-3f);
  engine.Step(0.3f);  // 1.55: the shrink ended at 1.5 and made the shake, which plays from the next frame
  EXPECT_TRUE(dust);
  EXPECT_EQ(banner->localScale(), Vector3(1, 1, 1));
  EXPECT_TRUE(Tweens::IsTweening(banner));
  engine.Step(0.2f);
  EXPECT_GT(std::fabs(banner->localScale().x - 1), 0.01f);
  engine.Step(0.3f);  // 2.05: the shake is over
  EXPECT_EQ(banner->localScale(), Vector3(1, 1, 1));
  EXPECT_FALSE(done);
  engine.Step(0.5f);
  EXPECT_TRUE(done);
}

}  // namespace
