// Per board size, built once: every cell's row and column, and the cells within distance 1 and 2
// of it in ascending index order. The board queries read these instead of scanning every cell.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace Zenmoor::Game::Battle {

inline constexpr int MIN_COL_COUNT = 1;
inline constexpr int MAX_COL_COUNT = 28;

class NeighbourTable {
 public:
  // Within distance 2: up to 25 cells, the cell itself included.
  struct Reach {
    std::array<int16_t, 25> cells;
    uint8_t count = 0;      // all cells within distance 2
    uint8_t nearCount = 0;  // of which within distance 1 (a prefix of `near`)
    std::array<int16_t, 9> near;  // within distance 1, the cell itself included, ascending
  };

  // The table of a board of `colCount` × `colCount` cells; throws std::invalid_argument outside
  // [MIN_COL_COUNT, MAX_COL_COUNT]. Tables are built on first use and kept.
  static const NeighbourTable& For(int colCount);

  int colCount() const { return colCount_; }
  int cellCount() const { return colCount_ * colCount_; }
  bool contains(int cell) const { return cell >= 0 && cell < cellCount(); }
  int row(int cell) const { return row_[cell]; }
  int col(int cell) const { return col_[cell]; }
  // Chebyshev distance of two cells of the board.
  int distance(int a, int b) const;
  const Reach& reach(int cell) const { return reach_[cell]; }

  explicit NeighbourTable(int colCount);

 private:
  int colCount_;
  std::vector<int16_t> row_, col_;
  std::vector<Reach> reach_;
};

inline int NeighbourTable::distance(int a, int b) const {
  int dr = row_[a] - row_[b];
  int dc = col_[a] - col_[b];
  dr = dr < 0 ? -dr : dr;
  dc = dc < 0 ? -dc : dc;
  return dr > dc ? dr : dc;
}

}  // namespace Zenmoor::Game::Battle
