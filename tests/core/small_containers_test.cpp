/*
 * Checks three small helpers: a queue of fixed size, an angle measured from the up direction, and
 * the lookup of emoji indexes by name.
 */
#include <gtest/gtest.h>

#include "core/emoji_index_map.h"
#include "core/small_containers.h"

namespace core {
namespace {

TEST(ConstantSizeQueue, KeepsTheLatestValues) {
  ConstantSizeQueue<int> q(3);
  EXPECT_EQ(q.ToString(), "[]");
  // The fourth value pushes out the oldest, 1. The text form puts a separator after the last value
  // too.
  for (int v : {1, 2, 3, 4}) q.Push(v);
  EXPECT_EQ(q.GetValues(), (std::vector<int>{2, 3, 4}));
  EXPECT_EQ(q.ToString(), "[2, 3, 4, ]");
  q.Clear();
  EXPECT_TRUE(q.GetValues().empty());
  q.Push(5);
  EXPECT_EQ(q.GetValues(), (std::vector<int>{5}));
}

TEST(AngleCalculateor, SignedAngleFromUp) {
  struct Case { platform::Vector2 to; float deg; };
  // Clockwise is positive; straight down gives 180, not -180, and a zero vector gives 0.
  for (auto c : {Case{{1, 0}, 90.0f}, Case{{-1, 0}, -90.0f}, Case{{0, 1}, 0.0f}, Case{{0, 0}, 0.0f},
                 Case{{0, -2}, 180.0f}}) {
    EXPECT_NEAR(AngleCalculateor::AngleBetweenTwoVectors({0, 0}, c.to), c.deg, 1e-3) << c.to.x << "," << c.to.y;
  }
}

TEST(EmojiIndexMap, FixedArrowAndUnknownNames) {
  // The map is static, so it is emptied before and after the test.
  EmojiIndexMap::Clear();
  EXPECT_EQ(EmojiIndexMap::GetEmojiIndex("arrow_right"), 941);
  EXPECT_EQ(EmojiIndexMap::GetEmojiIndex("smile"), std::nullopt);
  EmojiIndexMap::SetEmojiIndexMapFromText(R"({"smile": 3, "bad": "x", "heart": 7})");
  EmojiIndexMap::SetEmojiIndexMapFromText(R"({"smile": 99})");  // first value kept
  EXPECT_EQ(EmojiIndexMap::GetEmojiIndex("smile"), 3);
  EXPECT_EQ(EmojiIndexMap::GetEmojiIndex("bad"), std::nullopt);
  EmojiIndexMap::SetEmojiIndexMapFromText("not json");
  // Unreadable text leaves the map as it was: "smile" and "heart" count, the fixed arrow does not.
  EXPECT_EQ(EmojiIndexMap::Count(), 2u);
  EmojiIndexMap::Clear();
}

}  // namespace
}  // namespace core
