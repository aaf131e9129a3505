/*
 * Lays out the children of a grid in two passes that must run in this order. The horizontal pass
 * gives each child top-left anchors and the cell size; the vertical pass counts columns and rows
 * from the rect's width and height and then sets positions on both axes. Full lines share one
 * start offset, while the last line gets its own along the start axis.
 */
#include "gui/mid_aligned_grid_layout.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "platform/ui/rect_transform.h"

namespace gui {

namespace ui = platform::ui;

namespace {

// Cells of `cell` with `gap` between them that fit in `space`; unbounded
// when a cell and its gap take no room.
int CellsThatFit(float space, float cell, float gap) {
  // Without this the division below would be by zero or less. The caller clamps the huge count to
  // the number of children.
  if (cell + gap <= 0) return INT_MAX;
  // A row of n cells has n - 1 gaps, so one gap is added to the space: 320 with cells of 100 and
  // gaps of 10 gives 330 / 110 = 3. The small extra keeps a rounding error from losing a cell.
  const float n = std::floor((space + gap + 0.001f) / (cell + gap));
  if (!std::isfinite(n)) return 1;
  return static_cast<int>(std::clamp(n, 1.0f, 1e6f));
}

// Widened to long long because m may be INT_MAX, where n + m - 1 would overflow an int.
int CeilDiv(int n, int m) { return static_cast<int>((static_cast<long long>(n) + m - 1) / m); }

}  // namespace

void MidAlignedGridLayout::SetCellsAlongAxis(int axis) {
  const auto& kids = rectChildren();
  const int n = static_cast<int>(kids.size());
  if (axis == 0) {
    for (ui::RectTransform* child : kids) {
      child->SetAnchors({0, 1}, {0, 1});
      child->SetSizeDelta(cellSize);
    }
    return;
  }
  if (n == 0) return;
  const ui::Rect r = rectTransform().rect();
  const int k = std::max(1, constraintCount);
  int columns = 1, rows = 1;
  if (constraint == Constraint::FixedColumnCount) {
    columns = k;
    rows = n > k ? CeilDiv(n, k) : 1;
  } else if (constraint == Constraint::FixedRowCount) {
    rows = k;
    columns = n > k ? CeilDiv(n, k) : 1;
  } else {
    columns = std::max(1, CellsThatFit(r.width - padding.horizontal(), cellSize.x, spacing.x));
    rows = std::max(1, CellsThatFit(r.height - padding.vertical(), cellSize.y, spacing.y));
  }
  const bool horizontal = startAxis == Axis::Horizontal;
  const int perLine = horizontal ? columns : rows;
  int usedColumns, usedRows;
  if (horizontal) {
    // n is at least 1 here, which keeps the clamp's upper bound from falling below its lower one.
    usedColumns = std::clamp(columns, 1, n);
    usedRows = std::clamp(rows, 1, CeilDiv(n, perLine));
  } else {
    usedRows = std::clamp(rows, 1, n);
    usedColumns = std::clamp(columns, 1, CeilDiv(n, perLine));
  }
  auto block = [](int cells, float cell, float gap) { return cells * cell + (cells - 1) * gap; };
  const platform::Vector2 full{StartOffset(0, block(usedColumns, cellSize.x, spacing.x)),
                               StartOffset(1, block(usedRows, cellSize.y, spacing.y))};
  // The last line's cells, aligned on their own along the start axis.
  const int last = n % perLine == 0 ? std::min(perLine, n) : n % perLine;
  // 7 cells in 3 columns leave 1 in the last line, so with cells of 100 and gaps of 10 that line
  // is aligned as a block of 100, not 320.
  platform::Vector2 lastLine = full;
  if (horizontal) lastLine.x = StartOffset(0, block(last, cellSize.x, spacing.x));
  else lastLine.y = StartOffset(1, block(last, cellSize.y, spacing.y));
  const int corner = static_cast<int>(startCorner);
  for (int i = 0; i < n; ++i) {
    const bool inLastLine = i >= n - last;
    const platform::Vector2 offset = inLastLine ? lastLine : full;
    int column = horizontal ? i % perLine : i / perLine;
    int row = horizontal ? i / perLine : i % perLine;
    // Mirrored from a right or lower corner; the last line within its own
    // cells, so that it stays inside the grid.
    const int columnsHere = inLastLine && horizontal ? last : usedColumns;
    const int rowsHere = inLastLine && !horizontal ? last : usedRows;
    // An odd corner counts from the right, a corner of 2 or 3 from the bottom. The lone seventh
    // cell of a 3-column grid mirrors to 1 - 1 - 0 = 0; measured against 3 columns it would land
    // two cells outside its centred line.
    if (corner % 2 == 1) column = columnsHere - 1 - column;
    if (corner / 2 == 1) row = rowsHere - 1 - row;
    SetChildAlongAxis(*kids[i], 0, offset.x + (cellSize.x + spacing.x) * column, cellSize.x);
    SetChildAlongAxis(*kids[i], 1, offset.y + (cellSize.y + spacing.y) * row, cellSize.y);
  }
}

}  // namespace gui
