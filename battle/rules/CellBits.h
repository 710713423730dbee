// A side's cells as one bit per cell index, kept by the side as it gains and loses cells. Indexes
// do not depend on the board size, so the set stays right whatever size the geometry is switched
// to; a board's rows are read out of it as words (bit c of a row = column c).
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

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
  // For a cell known to be in [0, CAPACITY): 1 if in, else 0.
  int test_on_board(int cell) const { return static_cast<int>(words_[cell >> 6] >> (cell & 63) & 1); }
  // Adds the cells of a row word (bit c = cell first + c) to a set that holds none of them.
  void set_row(int first, uint32_t row) {
    const int w = first >> 6, off = first & 63;
    words_[w] |= uint64_t{row} << off;
    words_[w + 1] |= (uint64_t{row} >> 1) >> (63 - off);
  }
  void clear() {
    words_.fill(0);
    outside_ = 0;
  }

  // The cells below CAPACITY that are in.
  int count() const;

  CellBits& operator|=(const CellBits& o) {
    for (size_t i = 0; i < words_.size(); ++i) words_[i] |= o.words_[i];
    outside_ += o.outside_;
    return *this;
  }

  // Whether no cell at or past `limit` is in (limit at most CAPACITY).
  bool all_below(int limit) const;
  // The `width` cells from `first` on (width at most 32, first + width at most CAPACITY) as a word.
  uint32_t row(int first, int width) const {
    uint64_t bits;
    if constexpr (std::endian::native == std::endian::little) {
      // The words' bytes are the cells in order: one unaligned load from the row's first byte.
      std::memcpy(&bits, reinterpret_cast<const unsigned char*>(words_.data()) + (first >> 3), sizeof bits);
      bits >>= first & 7;
    } else {
      const int w = first >> 6, off = first & 63;
      // The second word fills in when the row crosses a word boundary; the split shift keeps off = 0 defined.
      bits = (words_[w] >> off) | ((words_[w + 1] << 1) << (63 - off));
    }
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

inline int CellBits::count() const {
  // Portable builds have no population count instruction; this beats the library call.
  int total = 0;
  for (uint64_t x : words_) {
    x = x - ((x >> 1) & 0x5555555555555555ull);
    x = (x & 0x3333333333333333ull) + ((x >> 2) & 0x3333333333333333ull);
    x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0Full;
    total += static_cast<int>((x * 0x0101010101010101ull) >> 56);
  }
  return total;
}

}  // namespace Zenmoor::Game::Battle
