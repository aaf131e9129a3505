#include "platform/render/atlas_packer.h"

#include <algorithm>

namespace platform::render {

std::optional<AtlasPacker::Place> AtlasPacker::Allocate(int width, int height) {
  if (width <= 0 || height <= 0 || width > size_ || height > size_) return std::nullopt;
  // Shelves are a little taller than asked, so that near heights share them.
  const int rounded = std::min(size_, (height + 3) / 4 * 4);
  // The snuggest shelf that takes the rectangle, in a gap or at its end; a
  // shelf much taller than the rectangle is only used once it is empty, and
  // then split.
  int best = -1, bestGap = -1;
  for (size_t i = 0; i < shelves_.size(); ++i) {
    const Shelf& s = shelves_[i];
    if (s.height < height || (s.live > 0 && s.height > height + height / 2 + 4)) continue;
    if (best >= 0 && s.height >= shelves_[static_cast<size_t>(best)].height) continue;
    int gap = -1;
    for (size_t g = 0; g < s.gaps.size(); ++g)
      if (s.gaps[g].width >= width) {
        gap = static_cast<int>(g);
        break;
      }
    if (gap < 0 && s.end + width > size_) continue;
    best = static_cast<int>(i);
    bestGap = gap;
  }
  if (best < 0) {
    const int h = std::min(size_ - bottom_, rounded);
    if (h < height) return std::nullopt;
    shelves_.push_back({bottom_, h, 0, {}, 0});
    bottom_ += h;
    best = static_cast<int>(shelves_.size()) - 1;
  } else if (Shelf& s = shelves_[static_cast<size_t>(best)]; s.live == 0 && s.height > rounded) {
    Shelf rest{s.y + rounded, s.height - rounded, 0, {}, 0};
    s.height = rounded;
    shelves_.insert(shelves_.begin() + best + 1, rest);
  }
  Shelf& shelf = shelves_[static_cast<size_t>(best)];
  Place p{0, shelf.y, width, height};
  if (bestGap >= 0) {
    Gap& g = shelf.gaps[static_cast<size_t>(bestGap)];
    p.x = g.x;
    g.x += width;
    g.width -= width;
    if (g.width == 0) shelf.gaps.erase(shelf.gaps.begin() + bestGap);
  } else {
    p.x = shelf.end;
    shelf.end += width;
  }
  ++shelf.live;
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
    // An empty shelf joins its empty neighbours; empty ones at the bottom
    // give their rows back.
    s.gaps.clear();
    s.end = 0;
    size_t i = static_cast<size_t>(it - shelves_.begin());
    if (i + 1 < shelves_.size() && shelves_[i + 1].live == 0) {
      s.height += shelves_[i + 1].height;
      shelves_.erase(shelves_.begin() + static_cast<long>(i) + 1);
    }
    if (i > 0 && shelves_[i - 1].live == 0) {
      shelves_[i - 1].height += shelves_[i].height;
      shelves_.erase(shelves_.begin() + static_cast<long>(i));
    }
    while (!shelves_.empty() && shelves_.back().live == 0) {
      bottom_ = shelves_.back().y;
      shelves_.pop_back();
    }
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
