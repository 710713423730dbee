// PairCounts: a count per pair of numbers, in an open-addressing table (linear probing, deletion by
// shifting back, so no tombstones). Memory grows only when more pairs are held at once than ever
// before, and is kept when they go: adding and removing pairs in steady use allocates nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace engine {

class PairCounts {
 public:
  explicit PairCounts(size_t initialSlots = 256);

  // The count of the pair, made 0 when the pair was not held.
  int& operator[](std::pair<uint64_t, uint64_t> key);
  // The count, or null when the pair is not held. Valid until the next insertion or removal.
  int* Find(std::pair<uint64_t, uint64_t> key);
  // Forgets the pair; false when it was not held.
  bool Erase(std::pair<uint64_t, uint64_t> key);

  size_t size() const { return size_; }
  size_t slotCount() const { return slots_.size(); }

 private:
  struct Slot {
    uint64_t a = 0, b = 0;
    int count = 0;
    bool used = false;
  };
  size_t Home(uint64_t a, uint64_t b) const;
  // The slot holding the pair, or the empty slot where it would go.
  size_t Probe(uint64_t a, uint64_t b) const;
  void Grow();

  std::vector<Slot> slots_;
  size_t mask_ = 0;
  size_t size_ = 0;
};

}  // namespace engine
