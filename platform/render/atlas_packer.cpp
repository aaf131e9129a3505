#include "platform/render/atlas_packer.h"

#include <algorithm>

namespace platform::render {

std::optional<AtlasPacker::Place> AtlasPacker::Allocate(int width, int height) {
  if (width <= 0 || height <= 0 || width > size_ || height > size_) return std::nullopt;
  // The snuggest shelf that takes the rectangle, in a gap or at its end; a
  // shelf much taller than the rectangle is only used once it is empty.
  Shelf* best = nullptr;
  int bestGap = -1;
  for (Shelf& s : shelves_) {
    if (s.height < height || (s.live > 0 && s.height > height + height / 2 + 4)) continue;
    if (best && s.height >= best->height) continue;
    int gap = -1;
    for (size_t i = 0; i < s.gaps.size(); ++i)
      if (s.gaps[i].width >= width) {
        gap = static_cast<int>(i);
        break;
      }
    if (gap < 0 && s.end + width > size_) continue;
    best = &s;
    bestGap = gap;
  }
  if (!best) {
    // A new shelf, a little taller than asked so that near heights share it.
    int h = std::min(size_ - bottom_, (height + 3) / 4 * 4);
    if (h < height) return std::nullopt;
    shelves_.push_back({bottom_, h, 0, {}, 0});
    bottom_ += h;
    best = &shelves_.back();
  }
  Place p{0, best->y, width, height};
  if (bestGap >= 0) {
    Gap& g = best->gaps[static_cast<size_t>(bestGap)];
    p.x = g.x;
    g.x += width;
    g.width -= width;
    if (g.width == 0) best->gaps.erase(best->gaps.begin() + bestGap);
  } else {
    p.x = best->end;
    best->end += width;
  }
  ++best->live;
  used_ += static_cast<long>(width) * height;
  return p;
}

void AtlasPacker::Free(const Place& place) {
  auto it = std::find_if(shelves_.begin(), shelves_.end(), [&](const Shelf& s) { return s.y == place.y; });
  if (it == shelves_.end() || it->live == 0) return;
  Shelf& s = *it;
  --s.live;
  used_ -= static_cast<long>(place.width) * place.height;
  if (s.live == 0) {
    s.gaps.clear();
    s.end = 0;
    return;
  }
  auto at = std::lower_bound(s.gaps.begin(), s.gaps.end(), place.x, [](const Gap& g, int x) { return g.x < x; });
  at = s.gaps.insert(at, Gap{place.x, place.width});
  // Join with the neighbours, and give the shelf's tail back to its end.
  if (at + 1 != s.gaps.end() && at->x + at->width == (at + 1)->x) {
    at->width += (at + 1)->width;
    s.gaps.erase(at + 1);
  }
  if (at != s.gaps.begin() && (at - 1)->x + (at - 1)->width == at->x) {
    (at - 1)->width += at->width;
    at = s.gaps.erase(at) - 1;
  }
  if (at->x + at->width == s.end) {
    s.end = at->x;
    s.gaps.erase(at);
  }
}

}  // namespace platform::render
