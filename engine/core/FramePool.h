// FramePool: recycled memory for routine frames, so that starting a routine in a warm game takes
// nothing from the system heap.
//
// Requests are rounded up to 64-byte classes up to kLargest bytes; each class keeps a free list of
// the blocks it has handed out and got back. Blocks are taken from the system the first time a
// class runs dry and are kept for the life of the program (Trim gives the free ones back; the last
// engine to end trims). Frames larger than kLargest come from the system heap every time.
//
// Single-threaded: the engine and its routines run on one thread. Debug builds assert that frames
// are made and freed on the thread that holds the pool's blocks.
//
// Under AddressSanitizer a free block and the unused tail of a block in use are poisoned, so a use
// of a destroyed frame or a write past the end of a frame is still reported.
#pragma once

#include <cstddef>

namespace engine {

struct FramePoolStats {
  size_t blocksInUse = 0;  // pooled blocks handed out and not yet returned
  size_t blocksFree = 0;   // pooled blocks waiting on the free lists
  size_t blocksMade = 0;   // pooled blocks ever taken from the system
  size_t bytesHeld = 0;    // bytes of the pooled blocks in use or free
  size_t largeInUse = 0;   // frames above kLargest, held from the system heap
  size_t largeMade = 0;    // frames above kLargest ever taken from the system heap
};

class FramePool {
 public:
  static constexpr size_t kGranule = 64;
  static constexpr size_t kLargest = 4096;
  static constexpr size_t kClasses = kLargest / kGranule;

  // Throws std::bad_alloc when the system has no memory left for a new block.
  static void* Allocate(size_t bytes);
  // `bytes` is the size given to Allocate.
  static void Release(void* block, size_t bytes) noexcept;
  // Gives every free block back to the system; blocks in use are untouched.
  static void Trim() noexcept;
  static FramePoolStats Stats() noexcept;
};

}  // namespace engine
