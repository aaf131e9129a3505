// Places small rectangles on a square page in shelves (rows of one height)
// and takes them back. A freed place is reused by a later rectangle of its
// shelf that fits it; a shelf whose places are all free again joins its
// empty neighbours and is open to rectangles of any height up to its own.
// Pure bookkeeping: no pixels.
#pragma once

#include <optional>
#include <vector>

namespace platform::render {

class AtlasPacker {
 public:
  struct Place {
    int x = 0, y = 0, width = 0, height = 0;
  };
  explicit AtlasPacker(int size) : size_(size) {}
  int size() const { return size_; }
  // A free place of width x height, or nothing when the page has none.
  std::optional<Place> Allocate(int width, int height);
  // Gives back a place Allocate returned.
  void Free(const Place& place);
  // Pixels in use (for tests and figures).
  long usedArea() const { return used_; }

 private:
  struct Gap {
    int x = 0, width = 0;
  };
  struct Shelf {
    int y = 0, height = 0;
    int end = 0;            // first free column at the shelf's end
    std::vector<Gap> gaps;  // freed places before `end`, sorted by x
    int live = 0;
  };
  int size_;
  int bottom_ = 0;  // first row below the last shelf
  long used_ = 0;
  std::vector<Shelf> shelves_;
};

}  // namespace platform::render
