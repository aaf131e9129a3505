// A grid layout whose last, incomplete line is aligned on its own: with a
// centred alignment 7 cells in 3 columns lie 3, 3 and a centred 1. Cell
// counts, start corner, start axis and constraint work as in the plain grid.
#pragma once

#include "platform/ui/layout.h"

namespace gui {

class MidAlignedGridLayout final : public platform::ui::GridLayoutGroup {
 public:
  void SetLayoutHorizontal() override { SetCellsAlongAxis(0); }
  void SetLayoutVertical() override { SetCellsAlongAxis(1); }

 private:
  void SetCellsAlongAxis(int axis);
};

}  // namespace gui
