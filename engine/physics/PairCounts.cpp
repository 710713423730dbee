/*
 * Stores counts in a power-of-two array where a pair sits at its hashed home slot or further along
 * the run of used slots after it. Lookup, insertion and removal all start with Probe, which stops
 * at the pair or at the first free slot, so no gap may open between a pair and its home.
 */
#include "engine/physics/PairCounts.h"

namespace engine {

namespace {

uint64_t Mix(uint64_t x) {
  x ^= x >> 30;
  x *= 0xbf58476d1ce4e5b9ull;
  x ^= x >> 27;
  x *= 0x94d049bb133111ebull;
  return x ^ (x >> 31);
}

size_t PowerOfTwoAtLeast(size_t n) {
  size_t p = 16;
  while (p < n) p *= 2;
  return p;
}

}  // namespace

PairCounts::PairCounts(size_t initialSlots) : slots_(PowerOfTwoAtLeast(initialSlots)), mask_(slots_.size() - 1) {}

size_t PairCounts::Home(uint64_t a, uint64_t b) const {
  return static_cast<size_t>(Mix(a * 0x9e3779b97f4a7c15ull + Mix(b))) & mask_;
}

// Ends because the table is kept at most half full, so a free slot exists.
size_t PairCounts::Probe(uint64_t a, uint64_t b) const {
  size_t i = Home(a, b);
  while (slots_[i].used && (slots_[i].a != a || slots_[i].b != b)) i = (i + 1) & mask_;
  return i;
}

int& PairCounts::operator[](std::pair<uint64_t, uint64_t> key) {
  size_t i = Probe(key.first, key.second);
  if (slots_[i].used) return slots_[i].count;
  // With 256 slots, the 129th pair doubles the table; the free slot found before is then stale.
  if ((size_ + 1) * 2 > slots_.size()) {  // at most half full: probes stay short
    Grow();
    i = Probe(key.first, key.second);
  }
  slots_[i] = {key.first, key.second, 0, true};
  ++size_;
  return slots_[i].count;
}

int* PairCounts::Find(std::pair<uint64_t, uint64_t> key) {
  Slot& s = slots_[Probe(key.first, key.second)];
  return s.used ? &s.count : nullptr;
}

bool PairCounts::Erase(std::pair<uint64_t, uint64_t> key) {
  size_t hole = Probe(key.first, key.second);
  if (!slots_[hole].used) return false;
  slots_[hole].used = false;
  --size_;
  // Pull back later members of the run that may no longer be reached past the hole.
  for (size_t i = (hole + 1) & mask_; slots_[i].used; i = (i + 1) & mask_) {
    // With the hole at 5, an entry at 6 whose home is 5 moves back, while one whose home is 6
    // stays.
    const size_t home = Home(slots_[i].a, slots_[i].b);
    // The slot may stay when its home lies cyclically in (hole, i].
    const bool stays = hole <= i ? (hole < home && home <= i) : (hole < home || home <= i);
    if (stays) continue;
    slots_[hole] = slots_[i];
    slots_[i].used = false;
    hole = i;
  }
  return true;
}

void PairCounts::Grow() {
  std::vector<Slot> old(slots_.size() * 2);
  old.swap(slots_);
  // The mask must match the new size before Probe places the old entries again.
  mask_ = slots_.size() - 1;
  for (const Slot& s : old) {
    if (s.used) slots_[Probe(s.a, s.b)] = s;
  }
}

}  // namespace engine
