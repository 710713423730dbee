/*
 * Exercises single tweens through engine.Step: easing, delays, loops, time scale, pausing, shakes
 * and killing, and also lost targets, throwing callbacks and bad input. A tween plays by itself
 * once made; the Tweener it returns serves to set it up in a chain and later to pause, resume or
 * kill it. The tests add up steps to reach a chosen time and compare with worked values. Where a
 * tween has ended they mostly ask for exact equality, since it must land on its end value, and
 * allow a small error on the way.
 */
#include "engine/tween/Tweens.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace {

using namespace engine;

// A component with a colour, as sprite renderers and UI images have.
class Tinted : public Behaviour {
 public:
  // The colour tweens below read and write their target through this pair.
  Color color() const { return color_; }
  void setColor(Color c) { color_ = c; }

 private:
  Color color_ = Color::white();
};

class TweenTest : public ::testing::Test {
 protected:
  Transform* NewTransform(const char* name = "obj") { return GameObject::Create(name)->transform(); }
  Engine engine;
};

TEST_F(TweenTest, MoveFollowsTheEaseAndCompletesOnce) {
  Transform* t = NewTransform();
  t->setPosition({2, 0, 0});
  int completed = 0;
  Tweens::Move(t, {10, 4, 0}, 1.0f).SetEase(Ease::InOutQuad).OnComplete([&] { ++completed; });
  EXPECT_TRUE(Tweens::IsTweening(t));
  engine.Step(0.25f);
  // InOutQuad gives 2 * 0.25 * 0.25 = 0.125 after a quarter of the time, so x is 2 + 8 * 0.125 =
  // 3.
  EXPECT_NEAR(t->position().x, 2 + 8 * 0.125f, 1e-4f);
  EXPECT_NEAR(t->position().y, 4 * 0.125f, 1e-4f);
  engine.Step(0.5f);
  EXPECT_NEAR(t->position().x, 2 + 8 * 0.875f, 1e-4f);
  engine.Step(0.5f);  // past the end: lands exactly on it
  EXPECT_EQ(t->position(), Vector3(10, 4, 0));
  EXPECT_EQ(completed, 1);
  EXPECT_FALSE(Tweens::IsTweening(t));
  engine.RunFrames(5);
  EXPECT_EQ(completed, 1);
}

TEST_F(TweenTest, StartValueIsTakenWhenTheTweenStarts) {
  Transform* t = NewTransform();
  Tweens::LocalMove(t, {10, 0, 0}, 1.0f).SetEase(Ease::Linear).SetDelay(1.0f);
  engine.Step(0.5f);
  t->setLocalPosition({6, 0, 0});  // moved during the delay
  engine.Step(0.5f);
  // The delay has just run out, so the move starts from 6 and is at 8 half way to 10. A start
  // value read when the tween was made would give 5 there.
  EXPECT_EQ(t->localPosition().x, 6);
  engine.Step(0.5f);
  EXPECT_NEAR(t->localPosition().x, 8, 1e-4f);

  Transform* u = NewTransform();
  // SetRelative turns the 3 into an amount to add, so the scale goes from 1 to 4. With 3 as the
  // end value, half way would be 2 and not 2.5.
  Tweens::Scale(u, 3.0f, 1.0f).From(Vector3{1, 1, 1}).SetRelative().SetEase(Ease::Linear);
  engine.Step(0.5f);
  EXPECT_NEAR(u->localScale().x, 2.5f, 1e-4f);  // from 1 by +3
}

TEST_F(TweenTest, YoyoAndRestartLoops) {
  Transform* yoyo = NewTransform("yoyo");
  Transform* restart = NewTransform("restart");
  Transform* endless = NewTransform("endless");
  int steps = 0, completed = 0;
  Tweens::Scale(yoyo, {0.9f, 1.1f, 1}, 0.5f)
      .From(Vector3{1.1f, 0.9f, 1})
      .SetEase(Ease::Linear)
      .SetLoops(4, LoopType::Yoyo)
      .OnStepComplete([&] { ++steps; })
      .OnComplete([&] { ++completed; });
  Tweens::LocalMove(restart, {1, 0, 0}, 0.5f).SetEase(Ease::Linear).SetLoops(2, LoopType::Restart);
  Tweens::LocalMove(endless, {1, 0, 0}, 0.5f).SetEase(Ease::Linear).SetLoops(-1, LoopType::Yoyo);

  // One row is one frame: the length of its step, then the values expected after it. The rows
  // below stop at 0.25, 0.5, 0.625, 0.75, 1, 1.75 and 2.25 s.
  struct Expect {
    float step, yoyoX, restartX, endlessX;
    int steps;
  };
  const Expect timeline[] = {
      {0.25f, 1.0f, 0.5f, 0.5f, 0},    //
      {0.25f, 0.9f, 0.0f, 1.0f, 1},    // a restarted loop shows its start at once
      {0.125f, 0.95f, 0.25f, 0.75f, 1},
      {0.125f, 1.0f, 0.5f, 0.5f, 1},
      {0.25f, 1.1f, 1.0f, 0.0f, 2},    // the restart tween ends on its end value
      {0.75f, 1.0f, 1.0f, 0.5f, 3},
      {0.5f, 1.1f, 1.0f, 0.5f, 4},     // four yoyo loops end where they started
  };
  for (const auto& e : timeline) {
    engine.Step(e.step);
    SCOPED_TRACE(Time::time());
    EXPECT_NEAR(yoyo->localScale().x, e.yoyoX, 1e-4f);
    // While x goes from 1.1 to 0.9, y goes from 0.9 to 1.1, so together they make 2.
    EXPECT_NEAR(yoyo->localScale().y, 2 - e.yoyoX, 1e-4f);
    EXPECT_NEAR(restart->localPosition().x, e.restartX, 1e-4f);
    EXPECT_NEAR(endless->localPosition().x, e.endlessX, 1e-4f);
    EXPECT_EQ(steps, e.steps);
  }
  EXPECT_EQ(completed, 1);
  EXPECT_FALSE(Tweens::IsTweening(yoyo));
  // A single frame passes 200 loops here. Loops count from 0 and the even ones run forwards:
  // 102.375 / 0.5 = 204.75.
  engine.Step(100.125f);  // 102.375 s: loop 204 runs forwards, three quarters through
  EXPECT_TRUE(Tweens::IsTweening(endless));
  EXPECT_NEAR(endless->localPosition().x, 0.75f, 1e-3f);
}

TEST_F(TweenTest, TimeScaleZeroFreezesGameTimeButNotUnscaledTweens) {
  Transform* game = NewTransform("game");
  Transform* ui = NewTransform("ui");
  Tweens::LocalMove(game, {1, 0, 0}, 1.0f).SetEase(Ease::Linear);
  // SetUpdate(true) makes the tween follow real frame time, whatever the time scale.
  Tweens::LocalMove(ui, {1, 0, 0}, 1.0f).SetEase(Ease::Linear).SetUpdate(true);
  engine.Step(0.25f);
  Time::setTimeScale(0);
  engine.Step(0.5f);
  EXPECT_NEAR(game->localPosition().x, 0.25f, 1e-4f);
  EXPECT_NEAR(ui->localPosition().x, 0.75f, 1e-4f);
  // At scale 5 the 0.1 s step counts as 0.5 s for the game tween, taking it from 0.25 to 0.75. The
  // unscaled one gains just 0.1.
  Time::setTimeScale(5);
  engine.Step(0.1f);
  EXPECT_NEAR(game->localPosition().x, 0.75f, 1e-4f);
  EXPECT_NEAR(ui->localPosition().x, 0.85f, 1e-4f);
}

TEST_F(TweenTest, APausedTweenGoesOnFromWhereItStopped) {
  Transform* t = NewTransform();
  Tweener move = Tweens::LocalMove(t, {1, 0, 0}, 1.0f).SetEase(Ease::Linear);
  engine.Step(0.25f);
  move.Pause();
  engine.Step(0.5f);
  EXPECT_NEAR(t->localPosition().x, 0.25f, 1e-4f);
  EXPECT_FALSE(move.IsPlaying());
  // A paused tween still counts as tweening its target: IsPlaying tells whether it moves,
  // IsTweening whether it exists.
  EXPECT_TRUE(Tweens::IsTweening(t));
  move.Play();
  engine.Step(0.25f);
  // The 0.5 s spent paused isn't made up.
  EXPECT_NEAR(t->localPosition().x, 0.5f, 1e-4f);
}

TEST_F(TweenTest, RotationTakesTheShortWayUnlessToldOtherwise) {
  Transform* fast = NewTransform();
  Transform* spin = NewTransform();
  fast->setLocalEulerAngles({0, 0, 350});
  // The short way from 350 to 10 is 20 degrees up through 360, so half way lies at 0. The long way
  // down would be at 180.
  Tweens::LocalRotate(fast, {0, 0, 10}, 1.0f).SetEase(Ease::Linear);
  Tweens::LocalRotate(spin, {0, 0, 720}, 1.0f, RotateMode::FastBeyond360).SetEase(Ease::Linear);
  engine.Step(0.5f);
  float z = std::fmod(fast->localEulerAngles().z + 360.0f, 360.0f);
  // Rounding may leave the angle just under 360 or just over 0, and both mean the same direction.
  EXPECT_TRUE(z < 0.01f || z > 359.99f) << z;
  engine.Step(0.125f);  // 0.625 of 720 = 450, that is 90
  EXPECT_NEAR(std::fmod(spin->localEulerAngles().z + 360.0f, 360.0f), 90.0f, 0.01f);
}

TEST_F(TweenTest, ShakeSwingsAndEndsOnTheStartValue) {
  Transform* banner = NewTransform();
  Tweens::ShakeScale(banner, 0.5f, {0.3f, -0.3f, 0}, 10, 0, true);
  float most = 0;
  bool wentUp = false, wentDown = false;
  // Thirty frames of 1/60 s cover the shake's 0.5 s, so its swings are sampled along the whole
  // length.
  for (int i = 0; i < 30; ++i) {
    engine.Step(1 / 60.0f);
    Vector3 s = banner->localScale();
    most = std::max(most, std::fabs(s.x - 1));
    wentUp |= s.x > 1.05f;
    wentDown |= s.x < 0.95f;
    EXPECT_NEAR(s.x - 1, -(s.y - 1), 1e-5f) << "with no randomness the swing keeps the strength's direction";
    EXPECT_EQ(s.z, 1);
  }
  EXPECT_TRUE(wentUp && wentDown);
  EXPECT_LE(most, 0.3f + 1e-5f);
  // Rounding in the summed frames could leave the shake a hair short of its end; this step takes
  // it past.
  engine.Step(0.1f);
  EXPECT_EQ(banner->localScale(), Vector3(1, 1, 1));
}

TEST_F(TweenTest, FadeChangesOnlyAlphaSoAColourTweenCanRunBesideIt) {
  auto* image = GameObject::Create("image")->AddComponent<Tinted>();
  image->setColor({1, 0, 0, 1});
  Tweens::ColorTo(image, Color{0, 0, 1, 1}, 1.0f).SetEase(Ease::Linear);
  Tweens::Fade(image, 0.0f, 1.0f).SetEase(Ease::Linear);  // plays after the colour tween each frame
  engine.Step(0.5f);
  // The colour tween's alpha goes from 1 to 1, so the 0.5 seen here is there because the fade
  // writes last in the frame.
  EXPECT_NEAR(image->color().r, 0.5f, 1e-4f);
  EXPECT_NEAR(image->color().b, 0.5f, 1e-4f);
  EXPECT_NEAR(image->color().a, 0.5f, 1e-4f);
  // Kill returns how many tweens it ended.
  EXPECT_EQ(Tweens::Kill(image), 2);
  Tweens::Fade(image, 1.0f, 1.0f).SetEase(Ease::Linear).SetUpdate(true);
  Time::setTimeScale(0);
  engine.Step(0.25f);
  // The new fade starts from the alpha where the killed one stopped: 0.5 + 0.5 * 0.25 = 0.625. It
  // moves despite the zero time scale because it is unscaled.
  EXPECT_NEAR(image->color().a, 0.625f, 1e-4f);
  EXPECT_NEAR(image->color().r, 0.5f, 1e-4f);
}

TEST_F(TweenTest, KillByTargetKillAllAndComplete) {
  Transform* a = NewTransform("a");
  Transform* b = NewTransform("b");
  Transform* c = NewTransform("c");
  int completed = 0;
  Tweens::LocalMove(a, {1, 0, 0}, 1.0f).OnComplete([&] { ++completed; });
  Tweens::Scale(a, 2.0f, 1.0f).OnComplete([&] { ++completed; });
  Tweens::LocalMove(b, {1, 0, 0}, 1.0f).OnComplete([&] { ++completed; });
  auto seq = Tweens::NewSequence();
  seq.Append(Tweens::LocalMove(c, {1, 0, 0}, 1.0f)).Append(Tweens::Scale(b, 3.0f, 1.0f));
  engine.Step(0.25f);

  EXPECT_EQ(Tweens::Kill(a), 2);
  EXPECT_FALSE(Tweens::IsTweening(a));
  // A plain kill leaves the value where it was and doesn't call OnComplete, unlike the completing
  // kill further down.
  Vector3 held = a->localPosition();
  engine.Step(0.25f);
  EXPECT_EQ(a->localPosition(), held);
  EXPECT_EQ(completed, 0);

  EXPECT_EQ(Tweens::Kill(b, /*complete=*/true), 2);  // its own tween, and the sequence holding one on it
  EXPECT_EQ(completed, 1);
  EXPECT_EQ(b->localScale(), Vector3(3, 3, 3));
  EXPECT_FALSE(seq.IsActive());
  // Completing the sequence for its step on b also carries its other step to the end, though c was
  // never named.
  EXPECT_EQ(c->localPosition(), Vector3(1, 0, 0));

  Tweens::LocalMove(a, {5, 0, 0}, 1.0f);
  Tweens::LocalMove(c, {5, 0, 0}, 1.0f).SetLoops(-1);
  EXPECT_EQ(Tweens::PlayingCount(), 2);
  EXPECT_EQ(Tweens::KillAll(), 2);
  EXPECT_EQ(Tweens::PlayingCount(), 0);
  engine.Step(0.5f);
  // Killed before its first frame, so the move to 5 had no effect.
  EXPECT_EQ(a->localPosition().x, held.x);
  EXPECT_EQ(c->localPosition().x, 1);
}

TEST_F(TweenTest, ATweenDiesWithItsTarget) {
  GameObject* ball = GameObject::Create("ball");
  GameObject* other = GameObject::Create("other");
  auto* tint = other->AddComponent<Tinted>();
  int calls = 0;
  Tweener alone = Tweens::LocalMove(ball->transform(), {1, 0, 0}, 1.0f).OnComplete([&] { ++calls; });
  Tweens::Fade(tint, 0, 1.0f).OnUpdate([&] { ++calls; });
  auto seq = Tweens::NewSequence();
  seq.Append(Tweens::Scale(other->transform(), 2.0f, 0.5f)).Append(Tweens::Scale(ball->transform(), 2.0f, 0.5f));
  seq.OnComplete([&] { ++calls; });
  engine.Step(0.1f);
  // The fade's OnUpdate has already run in the first frame; only calls from here on matter.
  calls = 0;
  Destroy(ball);
  Destroy(tint);
  engine.Step(0.1f);  // destruction happens at the end of this frame
  engine.Step(0.1f);
  engine.Step(2.0f);
  // The moves and scales on the destroyed ball end without OnComplete, though the 2 s step goes
  // past their ends. The sequence goes as a whole, even though its first step is on an object that
  // still lives.
  EXPECT_EQ(calls, 1) << "only the fade's update in the frame before the component went";
  EXPECT_FALSE(alone.IsActive());
  EXPECT_FALSE(seq.IsActive());
  EXPECT_EQ(Tweens::PlayingCount(), 0);
}

TEST_F(TweenTest, CallbacksMayKillMakeOrThrow) {
  Transform* t = NewTransform();
  int made = 0;
  // Marks where the log stands, so messages from before this test can't satisfy the checks below.
  uint64_t logStart = LogRing::LastSeq();
  Tweens::LocalMove(t, {1, 0, 0}, 0.1f).OnComplete([] { throw std::runtime_error("boom"); });
  // Declared before it is assigned so that the callback can capture the handle by reference.
  Tweener self;
  self = Tweens::Scale(t, 2.0f, 1.0f).OnUpdate([&] {
    self.Kill();  // kills itself from its own callback
    Tweens::LocalMove(t, {0, 1, 0}, 0.1f).OnComplete([&] { ++made; });
  });
  Tweens::NewSequence().AppendCallback([] { Tweens::KillAll(); });
  engine.Step(0.05f);  // the sequence's callback kills everything, the update callback ran first
  engine.Step(0.2f);
  EXPECT_EQ(Tweens::PlayingCount(), 0);
  // KillAll also took the move that the update callback had just made, so that move never
  // completed.
  EXPECT_EQ(made, 0);
  engine.Step(0.05f);
  // The first tween with this callback was killed half way, at 0.05 of its 0.1 s, so another is
  // needed to reach OnComplete.
  Tweens::LocalMove(t, {1, 0, 0}, 0.1f).OnComplete([] { throw std::runtime_error("boom"); });
  // A setter that throws stops its tween, which would otherwise still be playing after 0.2 of its
  // 1 s.
  Tweens::To([] { return 0.0f; }, [](float) { throw std::runtime_error("bad setter"); }, 1.0f, 1.0f);
  engine.Step(0.2f);
  EXPECT_TRUE(LogRing::Contains("tween callback failed: boom", logStart));
  EXPECT_TRUE(LogRing::Contains("tween stopped: bad setter", logStart));
  EXPECT_EQ(Tweens::PlayingCount(), 0);
}

TEST_F(TweenTest, TheFirstTweenMayBeMadeInsideAnotherLateHook) {
  // Making the tween service adds its own Late hook while the Late hooks run.
  Transform* t = NewTransform();
  int frames = 0;
  engine.AddHook(Phase::Late, [&] {
    if (frames == 0) Tweens::LocalMove(t, {1, 0, 0}, 0.5f).SetEase(Ease::Linear);
    ++frames;
  });
  engine.Step(0.25f);
  engine.Step(0.25f);
  EXPECT_EQ(frames, 2);
  // The tween is made during the first frame and moves only in the second: 0.25 of 0.5 s is half
  // way.
  EXPECT_NEAR(t->localPosition().x, 0.5f, 1e-4f);
}

TEST_F(TweenTest, BadInputIsRefusedWithoutACrash) {
  EXPECT_FALSE(Tweens::Move(nullptr, {1, 0, 0}, 1.0f).IsActive());
  Transform* t = NewTransform();
  Tweens::LocalMove(t, {1, 0, 0}, -3.0f);  // plays as an instant tween
  // A NaN length or delay must neither reach the position nor keep the tween alive: it ends within
  // one frame, as does the one with a negative length. This one was made later, so its end value
  // of 2 stands.
  Tweens::LocalMove(t, {2, 0, 0}, std::nanf("")).SetDelay(std::nanf("")).SetLoops(-7);
  engine.Step(0.1f);
  EXPECT_EQ(t->localPosition().x, 2);
  Tweener stale;
  // A default-made handle has no tween behind it, yet calls can still be chained on it and do
  // nothing.
  stale.SetEase(Ease::InCirc).Kill();
  EXPECT_FALSE(stale.IsActive());
}

}  // namespace
