#include "engine/core/FramePool.h"

#include <algorithm>
#include <cassert>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define ZM_FRAME_POOL_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZM_FRAME_POOL_ASAN 1
#endif
#endif

#if defined(ZM_FRAME_POOL_ASAN)
#include <sanitizer/asan_interface.h>
#define ZM_POISON(p, n) ASAN_POISON_MEMORY_REGION((p), (n))
#define ZM_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION((p), (n))
#else
#define ZM_POISON(p, n) ((void)(p), (void)(n))
#define ZM_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

#ifndef NDEBUG
#include <thread>
#endif

namespace engine {

namespace {

// The free blocks of one size class, kept outside the blocks themselves so that a free block can
// be poisoned whole and stays visible to the leak checker. `capacity` never falls below the number
// of blocks of the class, so giving a block back never allocates.
struct FreeList {
  void** blocks = nullptr;
  size_t count = 0;
  size_t capacity = 0;
  size_t held = 0;  // blocks of this class in use or free
};

// Plain data with a trivial destructor: frames freed while statics are torn down still find it.
struct PoolState {
  FreeList classes[FramePool::kClasses] = {};
  size_t inUse = 0;
  size_t freeBlocks = 0;
  size_t made = 0;
  size_t bytesHeld = 0;
  size_t largeInUse = 0;
  size_t largeMade = 0;
};

constinit PoolState g_pool;

constexpr size_t ClassOf(size_t bytes) { return bytes == 0 ? 0 : (bytes - 1) / FramePool::kGranule; }
constexpr size_t ClassBytes(size_t cls) { return (cls + 1) * FramePool::kGranule; }

void Reserve(FreeList& list, size_t blocks) {
  if (blocks <= list.capacity) return;
  const size_t capacity = std::max<size_t>({blocks, list.capacity * 2, 16});
  auto* grown = static_cast<void**>(::operator new(capacity * sizeof(void*)));
  std::copy(list.blocks, list.blocks + list.count, grown);
  if (list.blocks) ::operator delete(list.blocks);
  list.blocks = grown;
  list.capacity = capacity;
}

#ifndef NDEBUG
// The pool belongs to the thread that holds its frames; with none held, any thread may take it.
void CheckThread() {
  static std::thread::id owner;
  const auto self = std::this_thread::get_id();
  if (g_pool.inUse == 0 && g_pool.largeInUse == 0) owner = self;
  assert(owner == self && "routine frames are made and freed on the engine's thread only");
}
#else
void CheckThread() {}
#endif

}  // namespace

void* FramePool::Allocate(size_t bytes) {
  CheckThread();
  if (bytes > kLargest) {
    void* p = ::operator new(bytes);
    ++g_pool.largeInUse;
    ++g_pool.largeMade;
    return p;
  }
  const size_t cls = ClassOf(bytes);
  const size_t blockBytes = ClassBytes(cls);
  FreeList& list = g_pool.classes[cls];
  void* block = nullptr;
  if (list.count > 0) {
    block = list.blocks[--list.count];
    --g_pool.freeBlocks;
  } else {
    Reserve(list, list.held + 1);
    block = ::operator new(blockBytes);
    ++list.held;
    ++g_pool.made;
    g_pool.bytesHeld += blockBytes;
  }
  ++g_pool.inUse;
  // Only the tail past the frame's own bytes stays poisoned while the block is in use.
  ZM_POISON(block, blockBytes);
  ZM_UNPOISON(block, bytes);
  return block;
}

void FramePool::Release(void* block, size_t bytes) noexcept {
  if (!block) return;
  CheckThread();
  if (bytes > kLargest) {
    ::operator delete(block);
    --g_pool.largeInUse;
    return;
  }
  const size_t cls = ClassOf(bytes);
  FreeList& list = g_pool.classes[cls];
  assert(list.count < list.capacity && "a block given back to a class it did not come from");
  ZM_POISON(block, ClassBytes(cls));
  list.blocks[list.count++] = block;
  ++g_pool.freeBlocks;
  --g_pool.inUse;
}

void FramePool::Trim() noexcept {
  for (size_t cls = 0; cls < kClasses; ++cls) {
    FreeList& list = g_pool.classes[cls];
    const size_t blockBytes = ClassBytes(cls);
    for (size_t i = 0; i < list.count; ++i) {
      ZM_UNPOISON(list.blocks[i], blockBytes);
      ::operator delete(list.blocks[i]);
    }
    g_pool.freeBlocks -= list.count;
    g_pool.bytesHeld -= list.count * blockBytes;
    list.held -= list.count;
    list.count = 0;
    if (list.held == 0 && list.blocks) {
      ::operator delete(list.blocks);
      list.blocks = nullptr;
      list.capacity = 0;
    }
  }
}

FramePoolStats FramePool::Stats() noexcept {
  FramePoolStats s;
  s.blocksInUse = g_pool.inUse;
  s.blocksFree = g_pool.freeBlocks;
  s.blocksMade = g_pool.made;
  s.bytesHeld = g_pool.bytesHeld;
  s.largeInUse = g_pool.largeInUse;
  s.largeMade = g_pool.largeMade;
  return s;
}

}  // namespace engine
