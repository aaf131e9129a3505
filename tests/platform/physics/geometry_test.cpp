#include "platform/physics/geometry.h"

#include <gtest/gtest.h>

#include <limits>

namespace platform::physics {
namespace {

TEST(Geometry, SphereAndBoxOverlapIncludesTouching) {
  Box unit{{0, 0, 0}, {0.5f, 0.5f, 0.5f}, Quaternion::identity()};
  EXPECT_TRUE(Overlaps(Sphere{{1.0f, 0, 0}, 0.5f}, unit));     // touching a face
  EXPECT_FALSE(Overlaps(Sphere{{1.01f, 0, 0}, 0.5f}, unit));
  EXPECT_FALSE(Overlaps(Sphere{{0.9f, 0.9f, 0}, 0.5f}, unit));  // off the corner
  EXPECT_TRUE(Overlaps(Sphere{{0.8f, 0.8f, 0}, 0.5f}, unit));
  EXPECT_TRUE(Overlaps(Sphere{{0.1f, 0, 0}, 0.1f}, unit));      // inside
  EXPECT_TRUE(Overlaps(Sphere{{0, 0, 0}, 1}, Sphere{{2, 0, 0}, 1}));
  EXPECT_FALSE(Overlaps(Sphere{{0, 0, 0}, 1}, Sphere{{2.01f, 0, 0}, 1}));
}

TEST(Geometry, RotatedBoxes) {
  Quaternion yaw45 = Quaternion::Euler(0, 45, 0);
  Box a{{0, 0, 0}, {0.5f, 0.5f, 0.5f}, Quaternion::identity()};
  // A diamond's corner reaches 0.707 along x; its bounding box would reach
  // the same, but it misses a box beside a's corner region.
  Box diamond{{1.15f, 0, 0}, {0.5f, 0.5f, 0.5f}, yaw45};
  EXPECT_TRUE(Overlaps(a, diamond));
  Box diamondFar{{1.25f, 0, 0}, {0.5f, 0.5f, 0.5f}, yaw45};
  EXPECT_FALSE(Overlaps(a, diamondFar));
  Box cornerNeighbour{{0.85f, 0.85f, 0}, {0.4f, 0.4f, 0.5f}, Quaternion::identity()};
  Box spun{{0, 0, 0}, {0.5f, 0.5f, 0.5f}, Quaternion::Euler(0, 0, 45)};
  EXPECT_TRUE(Overlaps(a, cornerNeighbour));
  EXPECT_FALSE(Overlaps(spun, cornerNeighbour));  // its edge cuts the corner off
  EXPECT_TRUE(Overlaps(Sphere{{0.9f, 0, 0}, 0.25f}, diamond));
  EXPECT_EQ(ClosestPoint(spun, {0, 0, 0}), Vector3(0, 0, 0));
}

TEST(Geometry, RayDistances) {
  Box b{{0, 0, 5}, {1, 1, 1}, Quaternion::identity()};
  auto d = RayDistance({0, 0, 0}, {0, 0, 1}, 100, b);
  ASSERT_TRUE(d);
  EXPECT_FLOAT_EQ(*d, 4);
  EXPECT_FALSE(RayDistance({0, 0, 0}, {0, 0, 1}, 3.9f, b));   // beyond max distance
  EXPECT_FALSE(RayDistance({0, 0, 0}, {0, 0, -1}, 100, b));   // behind
  EXPECT_FALSE(RayDistance({0, 2, 0}, {0, 0, 1}, 100, b));    // passes above
  EXPECT_FALSE(RayDistance({0, 0, 5}, {0, 0, 1}, 100, b));    // starts inside
  Box turned{{0, 0, 5}, {1, 1, 1}, Quaternion::Euler(0, 45, 0)};
  auto dt = RayDistance({0, 0, 0}, {0, 0, 1}, 100, turned);
  ASSERT_TRUE(dt);
  EXPECT_NEAR(*dt, 5 - 1.41421356f, 1e-5f);

  Sphere s{{0, 0, 5}, 1};
  auto ds = RayDistance({0, 0, 0}, {0, 0, 1}, 100, s);
  ASSERT_TRUE(ds);
  EXPECT_FLOAT_EQ(*ds, 4);
  EXPECT_FALSE(RayDistance({0, 1.01f, 0}, {0, 0, 1}, 100, s));
  EXPECT_FALSE(RayDistance({0, 0, 5.5f}, {0, 0, 1}, 100, s));
}

// A shape with a NaN anywhere in it meets nothing, where the same shape
// made whole would meet everything here (it sits on the others' centre and
// on the rays' paths).
TEST(Geometry, ShapesHoldingANaNMeetNothing) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const Box whole{{0, 0, 0}, {1, 1, 1}, Quaternion::identity()};
  const Box boxes[] = {{{nan, 0, 0}, {1, 1, 1}, {}},  {{0, 0, nan}, {1, 1, 1}, {}}, {{0, 0, 0}, {nan, 1, 1}, {}},
                       {{0, 0, 0}, {1, 1, nan}, {}},  {{0, 0, 0}, {1, 1, 1}, {nan, 0, 0, 1}},
                       {{0, 0, 0}, {1, 1, 1}, {0, 0, 0, nan}}};
  const Sphere spheres[] = {{{nan, 0, 0}, 1}, {{0, nan, 0}, 1}, {{0, 0, 0}, nan}};
  const Sphere ball{{0.5f, 0, 0}, 1};
  ASSERT_TRUE(Overlaps(whole, whole));
  ASSERT_TRUE(Overlaps(ball, whole));
  for (const Box& b : boxes) {
    SCOPED_TRACE(testing::Message() << "box at " << b.centre.x << " " << b.centre.z << ", half " << b.halfExtents.x
                                    << " " << b.halfExtents.z << ", turned " << b.rotation.x << " " << b.rotation.w);
    EXPECT_FALSE(Overlaps(b, whole));
    EXPECT_FALSE(Overlaps(whole, b));
    EXPECT_FALSE(Overlaps(ball, b));
    for (Vector3 dir : {Vector3{1, 0, 0}, Vector3{0, 0, 1}, Vector3{0, -1, 0}})
      EXPECT_FALSE(RayDistance(dir * -5, dir, 100, b)) << dir.x << " " << dir.y << " " << dir.z;
  }
  for (const Sphere& s : spheres) {
    SCOPED_TRACE(testing::Message() << "sphere at " << s.centre.x << " " << s.centre.y << ", radius " << s.radius);
    EXPECT_FALSE(Overlaps(s, ball));
    EXPECT_FALSE(Overlaps(s, whole));
    EXPECT_FALSE(RayDistance({-5, 0, 0}, {1, 0, 0}, 100, s));
  }
}

}  // namespace
}  // namespace platform::physics
