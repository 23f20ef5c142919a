#pragma once
// Zoomed far out, hundreds of a track's dots fall on one plot column, most on rows already painted.
// Asked column after column, in the order the dots are drawn, this says which dots still add to the
// picture: one per column and row, so a paint costs about the plot's pixels, not the track's length.

#include <algorithm>
#include <cstdint>
#include <vector>

namespace vowelscope {

class ColumnDots {
 public:
  // Rows 0 ... height are tracked; a dot on another row is always drawn.
  explicit ColumnDots(int height) : drawn(static_cast<size_t>(std::max(height, 0)) + 1, false) {}

  // True when no dot was drawn yet at (column, row) since the column was entered.
  bool First(int64_t column, int row) {
    if (column != current) {
      std::fill(drawn.begin(), drawn.end(), false);
      current = column;
    }
    if (row < 0 || static_cast<size_t>(row) >= drawn.size()) return true;
    if (drawn[static_cast<size_t>(row)]) return false;
    drawn[static_cast<size_t>(row)] = true;
    return true;
  }

 private:
  std::vector<bool> drawn;
  int64_t current = -1;
};

}  // namespace vowelscope
