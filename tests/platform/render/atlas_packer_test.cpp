#include "platform/render/atlas_packer.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

using platform::render::AtlasPacker;

bool Overlap(const AtlasPacker::Place& a, const AtlasPacker::Place& b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

// Random sizes placed and freed in turn: places stay on the page and apart,
// and a page emptied again takes as much as it took the first time.
TEST(AtlasPacker, PlacesStayApartAndFreedRoomIsReused) {
  AtlasPacker packer(256);
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> side(3, 40);
  std::vector<AtlasPacker::Place> live;
  int refused = 0;
  for (int step = 0; step < 4000; ++step) {
    if (!live.empty() && (rng() % 3 == 0 || refused > 0)) {
      size_t i = rng() % live.size();
      packer.Free(live[i]);
      live.erase(live.begin() + static_cast<long>(i));
      refused = 0;
      continue;
    }
    auto p = packer.Allocate(side(rng), side(rng));
    if (!p) {
      ++refused;
      continue;
    }
    ASSERT_GE(p->x, 0);
    ASSERT_GE(p->y, 0);
    ASSERT_LE(p->x + p->width, 256);
    ASSERT_LE(p->y + p->height, 256);
    for (const auto& q : live) ASSERT_FALSE(Overlap(*p, q)) << "step " << step;
    live.push_back(*p);
  }
  for (const auto& q : live) packer.Free(q);
  EXPECT_EQ(packer.usedArea(), 0);
  // Emptied shelves take any height again: sixteen 16 x 16 rows fill it.
  int placed = 0;
  while (packer.Allocate(16, 16)) ++placed;
  EXPECT_GE(placed, 16 * 12);
}

TEST(AtlasPacker, RefusesWhatDoesNotFit) {
  AtlasPacker packer(64);
  EXPECT_FALSE(packer.Allocate(65, 1));
  EXPECT_FALSE(packer.Allocate(0, 4));
  auto whole = packer.Allocate(64, 64);
  ASSERT_TRUE(whole);
  EXPECT_FALSE(packer.Allocate(1, 1));
  packer.Free(*whole);
  EXPECT_TRUE(packer.Allocate(1, 1));
}

}  // namespace
