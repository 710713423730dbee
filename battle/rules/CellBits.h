// A side's cells as one bit per cell index, kept by the side as it gains and loses cells. Indexes
// do not depend on the board size, so the set stays right whatever size the geometry is switched
// to; a board's rows are read out of it as words (bit c of a row = column c).
#pragma once

#include <array>
#include <cstdint>

#include "battle/rules/NeighbourTable.h"

namespace Zenmoor::Game::Battle {

class CellBits {
 public:
  static constexpr int CAPACITY = MAX_COL_COUNT * MAX_COL_COUNT;

  // The owner calls these only for a real change: `set` for a cell not yet in, `reset` for one in.
  // Cells at or past CAPACITY are only counted.
  void set(int cell) {
    if (cell < CAPACITY) words_[cell >> 6] |= Bit(cell); else ++outside_;
  }
  void reset(int cell) {
    if (cell < CAPACITY) words_[cell >> 6] &= ~Bit(cell); else --outside_;
  }
  bool test(int cell) const { return cell >= 0 && cell < CAPACITY && (words_[cell >> 6] & Bit(cell)) != 0; }
  void clear() {
    words_.fill(0);
    outside_ = 0;
  }

  // Whether no cell at or past `limit` is in (limit at most CAPACITY).
  bool all_below(int limit) const;
  // The `width` cells from `first` on (width at most 32, first + width at most CAPACITY) as a word.
  uint32_t row(int first, int width) const {
    const int w = first >> 6, off = first & 63;
    // The second word fills in when the row crosses a word boundary; the split shift keeps off = 0 defined.
    uint64_t bits = (words_[w] >> off) | ((words_[w + 1] << 1) << (63 - off));
    return static_cast<uint32_t>(bits & ((uint64_t{1} << width) - 1));
  }

 private:
  static uint64_t Bit(int cell) { return uint64_t{1} << (cell & 63); }
  // One spare word so that `row` may always read the word after.
  std::array<uint64_t, (CAPACITY + 63) / 64 + 1> words_{};
  int outside_ = 0;
};

inline bool CellBits::all_below(int limit) const {
  if (outside_ != 0) return false;
  const int w = limit >> 6;
  if (w >= static_cast<int>(words_.size())) return true;
  if ((words_[w] >> (limit & 63)) != 0) return false;
  for (size_t i = w + 1; i < words_.size(); ++i) {
    if (words_[i] != 0) return false;
  }
  return true;
}

}  // namespace Zenmoor::Game::Battle
