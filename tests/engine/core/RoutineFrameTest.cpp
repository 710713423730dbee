// Routine frames come from the frame pool and go back to it; handles outlive what they name.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/FramePool.h"

using namespace engine;

namespace {

// Routines with a known number of nested frames. The depth counter rises on entry and falls at the
// normal end, so it returns to 0 only if every level ran to completion.
struct Host : Behaviour {
  int finished = 0;
  int depth = 0;
  size_t inUseAtDeepest = 0;

  // Needs one frame plus a 0.02 s wait, which is two more at 1/60 s, so the five frames the tests
  // run are enough.
  Routine Short() {
    co_await NextFrame();
    co_await WaitForSeconds(0.02f);
    ++finished;
  }
  // Waits far longer than any test runs, so it has to be ended from outside.
  Routine Long() { co_await WaitForSeconds(100); }
  Routine Leaf() {
    ++depth;
    // Sampled before the wait, while the frames of all the callers above are still alive.
    inUseAtDeepest = FramePool::Stats().blocksInUse;
    co_await NextFrame();
    --depth;
  }
  Routine Middle() {
    ++depth;
    co_await Leaf();
    co_await WaitForSeconds(0.02f);
    --depth;
  }
  // Leaf runs twice, first under Middle at depth 3 and later directly under Outer at depth 2. The
  // second run overwrites the sampled block count, so it must be read before then.
  Routine Outer() {
    ++depth;
    co_await Middle();
    co_await Leaf();
    --depth;
    ++finished;
  }
};

class RoutineFrames : public ::testing::Test {
 protected:
  Engine engine;
  Host* host = GameObject::Create("host")->AddComponent<Host>();
  // Taken after the host exists. The pool is shared by the whole process, so tests compare against
  // this snapshot and not against zero.
  FramePoolStats before = FramePool::Stats();
};

}  // namespace

TEST(FramePool, BlocksAreRecycledWithinTheirSizeClass) {
  struct Case {
    size_t bytes;
    size_t sameClassAs;  // a request served by the same free block
    bool pooled;
  };
  // Pooled sizes round up to multiples of 64: 200 and 250 both become 256, and 4033 and 4096 both
  // become 4096. One byte more, 4097, is past the pool's limit.
  for (Case c : {Case{1, 64, true}, Case{65, 128, true}, Case{200, 250, true}, Case{4096, 4033, true},
                 Case{4097, 4097, false}, Case{20000, 20000, false}}) {
    const FramePoolStats start = FramePool::Stats();
    void* a = FramePool::Allocate(c.bytes);
    // Writes the full requested size, so a block that is too small would be damaged or reported
    // here.
    std::memset(a, 0xab, c.bytes);
    FramePool::Release(a, c.bytes);
    void* b = FramePool::Allocate(c.sameClassAs);
    const FramePoolStats mid = FramePool::Stats();
    // The size passed back must match the request, since it is what tells the pool where the block
    // belongs.
    FramePool::Release(b, c.sameClassAs);
    const FramePoolStats end = FramePool::Stats();
    if (c.pooled) {
      // The block released last in a class is the next one handed out.
      EXPECT_EQ(a, b) << c.bytes;
      // Zero new blocks if an earlier test left one free in this class, otherwise one.
      EXPECT_LE(mid.blocksMade - start.blocksMade, 1u) << c.bytes;
      EXPECT_EQ(mid.blocksInUse, start.blocksInUse + 1) << c.bytes;
      EXPECT_EQ(end.blocksMade, mid.blocksMade) << c.bytes;
    } else {
      // Both requests count as newly made, because the first was not kept for the second.
      EXPECT_EQ(mid.largeMade, start.largeMade + 2) << "large frames are not pooled: " << c.bytes;
      EXPECT_EQ(mid.largeInUse, start.largeInUse + 1) << c.bytes;
      EXPECT_EQ(end.blocksMade, start.blocksMade) << c.bytes;
    }
    EXPECT_EQ(end.blocksInUse, start.blocksInUse) << c.bytes;
    EXPECT_EQ(end.largeInUse, start.largeInUse) << c.bytes;
  }
}

TEST(FramePool, BlocksInUseAreDistinctAndTrimKeepsThem) {
  std::vector<void*> held;
  std::set<void*> seen;
  for (int i = 0; i < 50; ++i) {
    held.push_back(FramePool::Allocate(100));
    // Each block is filled with its own index, so overlap between blocks would show up in the
    // check after Trim.
    std::memset(held.back(), i, 100);
    EXPECT_TRUE(seen.insert(held.back()).second) << "block " << i << " handed out twice";
  }
  // Frees the 25 blocks at even indices and keeps the 25 at odd ones, leaving Trim a mix of free
  // and used blocks.
  for (size_t i = 0; i < held.size(); i += 2) FramePool::Release(held[i], 100);
  FramePool::Trim();
  const FramePoolStats trimmed = FramePool::Stats();
  EXPECT_EQ(trimmed.blocksFree, 0u);
  for (size_t i = 1; i < held.size(); i += 2) {
    EXPECT_EQ(*static_cast<unsigned char*>(held[i]), static_cast<unsigned char>(i)) << "a block in use survives Trim";
    FramePool::Release(held[i], 100);
  }
  // The 25 blocks just released are the only free ones, since Trim had emptied the free lists.
  EXPECT_EQ(FramePool::Stats().blocksFree, 25u);
  EXPECT_EQ(FramePool::Stats().blocksInUse, trimmed.blocksInUse - 25);
}

#if defined(__SANITIZE_ADDRESS__)
TEST(FramePoolDeathTest, FreedBlocksAndTheTailOfABlockArePoisoned) {
  // This style runs the death test in a freshly started child process, which suits a process with
  // other threads. The volatile pointers below keep the compiler from dropping the bad writes.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        auto* p = static_cast<volatile char*>(FramePool::Allocate(100));
        FramePool::Release(const_cast<char*>(p), 100);
        p[40] = 1;
      },
      "use-after-poison");
  EXPECT_DEATH(
      {
        auto* p = static_cast<volatile char*>(FramePool::Allocate(100));
        p[100] = 1;  // the block is 128 bytes; the frame only asked for 100
      },
      "use-after-poison");
}
#endif

TEST_F(RoutineFrames, ARestartedRoutineReusesItsFrame) {
  RoutineHandle h = host->StartRoutine(host->Short());
  EXPECT_EQ(FramePool::Stats().blocksInUse, before.blocksInUse + 1);
  FramePoolStats warm{};
  for (int round = 0; round < 20; ++round) {
    engine.RunFrames(5);
    ASSERT_FALSE(h.running()) << round;
    EXPECT_EQ(FramePool::Stats().blocksInUse, before.blocksInUse) << "an ended routine gives its block back";
    // The baseline is taken once the first routine has ended, when its block is already in the
    // pool; none of the later restarts may make another.
    if (round == 0) warm = FramePool::Stats();
    h = host->StartRoutine(host->Short());
    ASSERT_TRUE(h.running());
  }
  engine.RunFrames(5);
  // One start before the loop and 20 inside it, the last finished by the five frames above.
  EXPECT_EQ(host->finished, 21);
  EXPECT_EQ(FramePool::Stats().blocksMade, warm.blocksMade);
  EXPECT_EQ(FramePool::Stats().largeMade, before.largeMade);
}

TEST_F(RoutineFrames, HandlesOfEndedRoutinesReadNotRunning) {
  enum class End { Finished, Stopped, StoppedAll, Deactivated, OwnerDestroyed, EngineEnded };
  for (End end : {End::Finished, End::Stopped, End::StoppedAll, End::Deactivated, End::OwnerDestroyed,
                  End::EngineEnded}) {
    const int row = static_cast<int>(end);
    RoutineHandle stale;
    {
      // A second engine in an inner scope, so that the EngineEnded row can let it die while a
      // handle is kept outside.
      Engine e;
      auto* h = GameObject::Create("h")->AddComponent<Host>();
      // Only the Finished row uses a routine that ends by itself; in the others it must still be
      // running when it is cut off.
      RoutineHandle handle = h->StartRoutine(end == End::Finished ? h->Short() : h->Long());
      // Handles are plain copies, so ending the routine through one must show in the other.
      RoutineHandle copy = handle;
      ASSERT_TRUE(copy.running()) << row;
      switch (end) {
        case End::Finished: e.RunFrames(5); break;
        case End::Stopped: h->StopRoutine(copy); break;
        case End::StoppedAll: h->StopAllRoutines(); break;
        case End::Deactivated: h->gameObject()->SetActive(false); break;
        case End::OwnerDestroyed:
          Destroy(h->gameObject());
          e.RunFrames(1);
          break;
        case End::EngineEnded: break;
      }
      if (end != End::EngineEnded) {
        EXPECT_FALSE(handle.running()) << row;
        EXPECT_FALSE(copy) << row;
        // The freed slot goes to the next routine; the old handle must not name it.
        auto* other = GameObject::Create("o")->AddComponent<Host>();
        RoutineHandle next = other->StartRoutine(other->Long());
        EXPECT_TRUE(next.running()) << row;
        EXPECT_FALSE(handle.running()) << row;
        // The call goes through the owner of the new routine, so the ownership rule cannot be what
        // protects it; the handle itself must no longer match the reused slot.
        other->StopRoutine(handle);
        EXPECT_TRUE(next.running()) << "a stale handle stopped another routine, row " << row;
      }
      stale = handle;
    }
    // Read after the engine is gone, so the handle must give an answer without touching the
    // engine's memory.
    EXPECT_FALSE(stale.running()) << row;
  }
  EXPECT_FALSE(RoutineHandle{}.running());
}

TEST_F(RoutineFrames, StopRoutineOnlyStopsTheCallersOwnRoutine) {
  auto* other = GameObject::Create("other")->AddComponent<Host>();
  RoutineHandle h = host->StartRoutine(host->Long());
  // Stopping through a host that does not own the routine has no effect.
  other->StopRoutine(h);
  EXPECT_TRUE(h.running());
  host->StopRoutine(h);
  EXPECT_FALSE(h.running());
}

TEST_F(RoutineFrames, ARoutineDestroyedWithItsOwnerMidWaitFreesItsBlocks) {
  auto* doomed = GameObject::Create("doomed")->AddComponent<Host>();
  RoutineHandle a = doomed->StartRoutine(doomed->Long());
  RoutineHandle b = doomed->StartRoutine(doomed->Outer());
  // Starting Outer runs straight down to Leaf's first wait, so three frames exist at once beside
  // the one for Long.
  EXPECT_EQ(FramePool::Stats().blocksInUse, before.blocksInUse + 4) << "Long, Outer, Middle, Leaf";
  // After this frame Leaf has ended and Middle sits in its 0.02 s wait, so destruction catches a
  // parent waiting on a child.
  engine.RunFrames(1);
  Destroy(doomed->gameObject());
  engine.RunFrames(1);
  EXPECT_FALSE(a.running());
  EXPECT_FALSE(b.running());
  EXPECT_EQ(FramePool::Stats().blocksInUse, before.blocksInUse);
  EXPECT_EQ(engine.routines().activeCount(), 0u);
}

TEST_F(RoutineFrames, NestedChildRoutinesRunFromPooledFramesAndReturnThem) {
  for (int round = 0; round < 3; ++round) {
    RoutineHandle h = host->StartRoutine(host->Outer());
    // Reached without a step, because starting a routine runs every level up to the first wait.
    EXPECT_EQ(host->depth, 3) << round;
    EXPECT_EQ(host->inUseAtDeepest, before.blocksInUse + 3) << round;
    // Ten frames cover both Leaf waits of one frame and Middle's 0.02 s between them.
    engine.RunFrames(10);
    EXPECT_FALSE(h.running()) << round;
    EXPECT_EQ(host->depth, 0) << round;
    EXPECT_EQ(host->finished, round + 1);
    EXPECT_EQ(FramePool::Stats().blocksInUse, before.blocksInUse) << round;
  }
  EXPECT_EQ(engine.routines().activeCount(), 0u);
}
