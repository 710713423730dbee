/*
 * Checks when routines resume, in which order, and what ends them. Hosts write to a log or bump a
 * counter from inside their routines, and the tests step the engine and compare. Starting a
 * routine runs it up to its first wait, and from then on the engine resumes it during its steps.
 * Several log lines carry the frame number, so a resume that comes a frame early or late fails the
 * test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

using namespace engine;

namespace {

struct RoutineHost : Behaviour {
  std::vector<std::string> log;
  int resumes = 0;

  Routine Waits(float seconds) {
    log.push_back("begin");
    co_await WaitForSeconds(seconds);
    log.push_back("after " + std::to_string(Time::frameCount()));
  }
  Routine Realtime(float seconds) {
    co_await WaitForSecondsRealtime(seconds);
    log.push_back("real " + std::to_string(Time::frameCount()));
  }
  // Counts its first run as well as its resumes, so after n frames the count is n + 1.
  Routine Forever() {
    while (true) {
      ++resumes;
      co_await NextFrame();
    }
  }
  Routine Child(std::string name) {
    log.push_back(name + " start");
    co_await NextFrame();
    log.push_back(name + " end");
  }
  Routine Instant() {
    log.push_back("instant");
    // The co_return is what makes this function a coroutine, as it has no wait of its own.
    co_return;
  }
  // Puts a child that never waits between two that do, which shows whether an instant child costs
  // a frame.
  Routine Parent() {
    log.push_back("parent start");
    co_await Child("c1");
    co_await Instant();
    log.push_back("parent mid");
    co_await Child("c2");
    log.push_back("parent end");
  }
  Routine EndOfFrame() {
    co_await WaitForEndOfFrame();
    log.push_back("end of frame " + std::to_string(Time::frameCount()));
  }
  Routine DeactivatesItself() {
    log.push_back("before");
    // Ends this very routine while it is executing, so its frame has to survive until the current
    // step reaches the next wait.
    gameObject()->SetActive(false);
    log.push_back("still in step");
    co_await NextFrame();
    log.push_back("never");
  }
  Routine Throws() {
    // Waiting first makes the exception come out of an engine step rather than out of
    // StartRoutine.
    co_await NextFrame();
    throw std::runtime_error("boom");
  }
};

class Routines : public ::testing::Test {
 protected:
  Engine engine;
  RoutineHost* host = GameObject::Create("host")->AddComponent<RoutineHost>();
};

}  // namespace

TEST_F(Routines, FirstStepRunsInsideStartRoutine) {
  host->StartRoutine(host->Waits(1));
  EXPECT_EQ(host->log, (std::vector<std::string>{"begin"}));
}

TEST_F(Routines, WaitForSecondsCountsScaledGameTime) {
  struct Case {
    float scale;
    int frameOfResume;  // 1 s at 1/60 s a frame
  };
  // At scale 5 a frame adds 5/60 s of game time, so one second takes 12 frames instead of 60.
  for (Case c : {Case{1, 60}, Case{5, 12}}) {
    Engine e;
    auto* h = GameObject::Create("h")->AddComponent<RoutineHost>();
    Time::setTimeScale(c.scale);
    // Slightly under a second, because 60 summed float steps may fall just short of 1 and push the
    // resume to frame 61.
    h->StartRoutine(h->Waits(1.0f - 1e-4f));
    e.RunFrames(100);
    EXPECT_EQ(h->log.back(), "after " + std::to_string(c.frameOfResume)) << "scale " << c.scale;
  }
}

TEST_F(Routines, TimeScaleZeroFreezesGameTimeButNotRealtime) {
  Time::setTimeScale(0);
  host->StartRoutine(host->Waits(0.1f));
  host->StartRoutine(host->Realtime(0.1f));
  engine.RunFrames(60);
  // 0.1 s is 6 frames of real time, while the scaled wait has not moved in 60.
  EXPECT_EQ(host->log, (std::vector<std::string>{"begin", "real 6"}));
  Time::setTimeScale(1);
  engine.RunFrames(7);
  // The scaled wait needs its 6 frames after the thaw, 60 + 6 = 66; the seventh frame is slack.
  EXPECT_EQ(host->log.back(), "after 66");
}

TEST_F(Routines, ChildRoutinesRunToTheirEndBeforeTheParentResumes) {
  host->StartRoutine(host->Parent());
  EXPECT_EQ(host->log, (std::vector<std::string>{"parent start", "c1 start"}));
  engine.Step(1 / 60.f);
  // A single step ends c1, runs the instant child, resumes the parent and starts c2, since nothing
  // in between waits for a frame.
  EXPECT_EQ(host->log, (std::vector<std::string>{"parent start", "c1 start", "c1 end", "instant", "parent mid",
                                                 "c2 start"}));
  engine.Step(1 / 60.f);
  EXPECT_EQ(host->log.back(), "parent end");
  EXPECT_EQ(engine.routines().activeCount(), 0u);
}

TEST_F(Routines, StopRoutineAndStopAll) {
  RoutineHandle h = host->StartRoutine(host->Forever());
  host->StartRoutine(host->Forever());
  engine.RunFrames(3);
  // Two routines, each run once at the start and once in each of 3 frames: 2 * 4 = 8. With one
  // stopped, 3 more frames add 3.
  EXPECT_EQ(host->resumes, 8);
  host->StopRoutine(h);
  EXPECT_FALSE(h.running());
  engine.RunFrames(3);
  EXPECT_EQ(host->resumes, 11);
  host->StopAllRoutines();
  engine.RunFrames(3);
  EXPECT_EQ(host->resumes, 11);
  EXPECT_EQ(engine.routines().activeCount(), 0u);
}

TEST_F(Routines, DeactivationEndsRoutinesForGood) {
  host->StartRoutine(host->Forever());
  host->StartRoutine(host->Parent());
  engine.RunFrames(1);
  host->gameObject()->SetActive(false);
  // Already zero without a step: the parent, then waiting on its second child, is ended within
  // SetActive.
  EXPECT_EQ(engine.routines().activeCount(), 0u);
  int before = host->resumes;
  host->gameObject()->SetActive(true);
  engine.RunFrames(5);
  EXPECT_EQ(host->resumes, before) << "reactivation does not restart routines";
}

TEST_F(Routines, ARoutineThatDeactivatesItsObjectFinishesItsStepAndNeverResumes) {
  host->StartRoutine(host->DeactivatesItself());
  engine.RunFrames(3);
  EXPECT_EQ(host->log, (std::vector<std::string>{"before", "still in step"}));
  EXPECT_EQ(engine.routines().activeCount(), 0u);
}

TEST_F(Routines, DestroyedObjectsRoutinesNeverResume) {
  auto* other = GameObject::Create("other")->AddComponent<RoutineHost>();
  other->StartRoutine(other->Forever());
  other->StartRoutine(other->Parent());
  Destroy(other->gameObject());
  engine.RunFrames(1);  // the frame's updates and routines still run, then the object goes
  EXPECT_EQ(engine.routines().activeCount(), 0u);
  // These extra frames give a routine left behind by mistake the chance to resume.
  engine.RunFrames(3);
  SUCCEED();  // ASan reports any resume of a freed frame
}

TEST_F(Routines, EndOfFrameResumesInTheSameFrame) {
  host->StartRoutine(host->EndOfFrame());
  engine.Step(1 / 60.f);
  // The wait ends within the step that reaches it, so the number logged is 1 and not 2.
  EXPECT_EQ(host->log, (std::vector<std::string>{"end of frame 1"}));
}

TEST_F(Routines, AnExceptionEndsOnlyThatRoutine) {
  host->StartRoutine(host->Throws());
  host->StartRoutine(host->Forever());
  engine.RunFrames(3);
  // The routine that threw is gone while the other, started after it, keeps running.
  EXPECT_EQ(engine.routines().activeCount(), 1u);
  EXPECT_TRUE(LogRing::Contains("boom"));
}

TEST_F(Routines, InactiveObjectsCannotStartRoutines) {
  host->gameObject()->SetActive(false);
  RoutineHandle h = host->StartRoutine(host->Forever());
  EXPECT_FALSE(h.running());
  // Calling Forever only creates the routine; its body starts in StartRoutine, which refused it,
  // so not even the first step ran.
  EXPECT_EQ(host->resumes, 0);
}
