/*
 * Builds small scenes in an engine Runtime and checks what overlap and ray queries report about
 * their colliders. The query functions take no runtime argument: they answer for the one a
 * Runtime::Scope has made current, so a scope is opened before objects are created. Overlap
 * queries write their hits into the caller's buffer and return a count, and the tests read no
 * further than that count. The last two tests read a world shape, change what it depends on and
 * read it again, so a stale kept shape would show.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <limits>
#include <functional>
#include <string>
#include <vector>

#include "platform/engine/runtime.h"
#include "platform/physics/physics_world.h"

namespace platform::physics {
namespace {

using engine::GameObject;
using engine::Runtime;

// Layers are bit positions in a query mask: layer 6 is selected by 1 << 6, and two layers by
// or-ing their bits.
constexpr int kEnemyLayer = 6;
constexpr int kOtherLayer = 7;

SphereCollider* Enemy(Runtime& rt, const std::string& name, Vector3 at, int layer = kEnemyLayer) {
  GameObject* go = rt.CreateGameObject(name);
  go->layer = layer;
  go->tag = "Enemy";
  go->transform().SetPosition(at);
  return go->AddComponent<SphereCollider>();
}

// Reads just the first n entries, because a reused buffer may still hold null or an earlier
// query's hits after them; n must not exceed the size of found.
std::vector<std::string> Names(std::span<Collider*> found, int n) {
  std::vector<std::string> out;
  for (int i = 0; i < n; ++i) out.push_back(found[i]->name());
  return out;
}

// Twelve enemies in a cluster, created in a scattered spatial order.
std::vector<std::string> ClusterQuery(size_t capacity) {
  Runtime rt;
  Runtime::Scope scope(rt);
  const float xs[] = {0.9f, -0.4f, 0.1f, 1.2f, -1.1f, 0.5f, -0.8f, 0.0f, 1.4f, -1.3f, 0.7f, -0.2f};
  for (int i = 0; i < 12; ++i) Enemy(rt, std::string("e").append(std::to_string(i)), {xs[i], 0, 0.1f * i});
  std::vector<Collider*> buffer(capacity);
  // The farthest centre, e8, is about 1.43 from the query's centre, well inside 2.5, so capacity
  // alone limits the answer.
  int n = OverlapSphere({0, 0, 0.5f}, 2.5f, 1 << kEnemyLayer, buffer);
  return Names(buffer, n);
}

TEST(Queries, OverlapFillsTheBufferInRegistrationOrder) {
  // By distance e7 would come first, so e0 shows that a full buffer keeps the earliest registered
  // colliders rather than the nearest.
  EXPECT_EQ(ClusterQuery(1), (std::vector<std::string>{"e0"}));
  std::vector<std::string> ten = ClusterQuery(10);
  ASSERT_EQ(ten.size(), 10u);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(ten[i], std::string("e").append(std::to_string(i)));
  EXPECT_EQ(ClusterQuery(30).size(), 12u);
  EXPECT_EQ(ClusterQuery(10), ten);  // a fresh Runtime gives the same answer
  EXPECT_TRUE(ClusterQuery(0).empty());
}

TEST(Queries, MasksAndLiveness) {
  Runtime rt;
  Runtime::Scope scope(rt);
  SphereCollider* a = Enemy(rt, "a", {0, 0, 0});
  SphereCollider* b = Enemy(rt, "b", {0.5f, 0, 0}, kOtherLayer);
  SphereCollider* c = Enemy(rt, "c", {-0.5f, 0, 0});
  SphereCollider* d = Enemy(rt, "d", {0, 0, 0.5f});
  SphereCollider* far = Enemy(rt, "far", {10, 0, 0});
  (void)a, (void)b, (void)far;
  std::array<Collider*, 30> buf{};
  auto query = [&](int mask) { return Names(buf, OverlapSphere({0, 0, 0}, 1.25f, mask, buf)); };

  EXPECT_EQ(query(1 << kEnemyLayer), (std::vector<std::string>{"a", "c", "d"}));
  EXPECT_EQ(query((1 << kEnemyLayer) | (1 << kOtherLayer)), (std::vector<std::string>{"a", "b", "c", "d"}));
  // The object named far shares the enemy layer but lies 10 away, beyond the reach of 1.25 + 0.5,
  // so even all layers give four.
  EXPECT_EQ(query(kAllLayers).size(), 4u);
  EXPECT_TRUE(query(0).empty());

  // Two separate switches are tried together: c loses only its collider, while d has its whole
  // object turned off. Both must return at their old places in the order.
  c->SetEnabled(false);
  d->gameObject().SetActive(false);
  EXPECT_EQ(query(1 << kEnemyLayer), (std::vector<std::string>{"a"}));
  c->SetEnabled(true);
  d->gameObject().SetActive(true);
  EXPECT_EQ(query(1 << kEnemyLayer), (std::vector<std::string>{"a", "c", "d"}));

  // The step comes before the next query so that the destruction has been carried out; c must not
  // be used from here on.
  engine::Object::Destroy(&c->gameObject());
  rt.Step(0.02f);
  EXPECT_EQ(query(1 << kEnemyLayer), (std::vector<std::string>{"a", "d"}));

  // Moving an object is seen by the next query, without a step.
  d->transform().SetPosition({5, 0, 0});
  EXPECT_EQ(query(1 << kEnemyLayer), (std::vector<std::string>{"a"}));
}

TEST(Queries, BoxQueryRotationAndColliderScale) {
  Runtime rt;
  Runtime::Scope scope(rt);
  Enemy(rt, "corner", {0.6f, 0, 0.6f})->SetRadius(0.15f);
  std::array<Collider*, 10> buf{};
  Vector3 half{0.5f, 0.5f, 0.5f};
  // The box's corner at (0.5, 0.5) in x and z is 0.141 from the sphere's centre, within its radius
  // of 0.15. Turned by 45 degrees, the box shows a face at 0.5 towards a centre 0.849 away, and
  // the gap of 0.349 is too wide.
  EXPECT_EQ(OverlapBox({0, 0, 0}, half, Quaternion::identity(), kAllLayers, buf), 1);
  EXPECT_EQ(OverlapBox({0, 0, 0}, half, Quaternion::Euler(0, 45, 0), kAllLayers, buf), 0);

  // A trigger box authored for scale 1, scaled up as a magnet is.
  GameObject* trap = rt.CreateGameObject("trap");
  trap->layer = 3;
  trap->transform().SetPosition({5, 0, 0});
  auto* box = trap->AddComponent<BoxCollider>();
  box->SetCentre({0, 0, 1});
  // Unscaled, the box ends at z 1.5, short of the probe, which starts at 2.2. Scale must act on
  // the centre offset as well as on the size for the second query to hit.
  EXPECT_EQ(OverlapSphere({5, 0, 2.3f}, 0.1f, 1 << 3, buf), 0);
  trap->transform().SetLocalScale({2, 2, 2});  // box now spans z 1..3
  EXPECT_EQ(OverlapSphere({5, 0, 2.3f}, 0.1f, 1 << 3, buf), 1);
  EXPECT_EQ(buf[0], box);

  GameObject* ball = rt.CreateGameObject("ball");
  ball->layer = 4;
  ball->AddComponent<SphereCollider>();  // radius 0.5
  ball->transform().SetLocalScale({1, 3, 1});
  // The radius becomes 0.5 * 3 = 1.5 in every direction, so the probe at x 1.4 hits although the x
  // scale is 1.
  EXPECT_EQ(OverlapSphere({1.4f, 0, 0}, 0.05f, 1 << 4, buf), 1);  // largest axis counts
}

TEST(Queries, RaycastNearestWithinDistanceAndMask) {
  Runtime rt;
  Runtime::Scope scope(rt);
  auto unit = [&](const std::string& name, Vector3 at, int layer) {
    GameObject* go = rt.CreateGameObject(name);
    go->layer = layer;
    go->transform().SetPosition(at);
    return go->AddComponent<BoxCollider>();
  };
  // The farther box is registered first, so returning the first hit found instead of the nearest
  // would fail.
  BoxCollider* far = unit("far", {0, 0, 8}, 3);
  BoxCollider* near = unit("near", {0, 0, 4}, 3);
  BoxCollider* other = unit("other", {0, 0, 2}, 12);
  (void)other;

  auto hit = Raycast({0, 0, 0}, {0, 0, 2}, 1000, 1 << 3);  // direction need not be unit length
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider, near);
  // Distance is in world units, from the origin to the near face at 4 - 0.5; counted in lengths of
  // the given direction it would be 1.75.
  EXPECT_FLOAT_EQ(hit->distance, 3.5f);
  EXPECT_EQ(hit->point, Vector3(0, 0, 3.5f));
  EXPECT_EQ(Raycast({0, 0, 0}, {0, 0, 1}, 1000, kAllLayers)->collider->name(), "other");
  EXPECT_FALSE(Raycast({0, 0, 0}, {0, 0, 1}, 3.4f, 1 << 3));
  EXPECT_FALSE(Raycast({0, 0, 0}, {0, 0, 0}, 1000, kAllLayers));

  near->SetEnabled(false);
  EXPECT_EQ(Raycast({0, 0, 0}, {0, 0, 1}, 1000, 1 << 3)->collider, far);
  near->SetEnabled(true);

  // The board's downward probe: from above a unit, straight down.
  auto down = Raycast({0, 3, 8}, {0, -6, 0}, 1000, 1 << 3);
  ASSERT_TRUE(down);
  EXPECT_EQ(down->collider, far);
  EXPECT_FLOAT_EQ(down->point.y, 0.5f);
  // A ray that starts inside a collider passes through it.
  EXPECT_EQ(Raycast({0, 0, 4}, {0, 0, 1}, 1000, 1 << 3)->collider, far);
}

TEST(Queries, NoCurrentRuntimeOrNoColliders) {
  std::array<Collider*, 4> buf{};
  EXPECT_EQ(OverlapSphere({0, 0, 0}, 1, kAllLayers, buf), 0);
  Runtime rt;
  Runtime::Scope scope(rt);
  EXPECT_EQ(OverlapSphere({0, 0, 0}, 1, kAllLayers, buf), 0);
  EXPECT_FALSE(Raycast({0, 0, 0}, {1, 0, 0}, 10, kAllLayers));
  // Neither the scope nor the queries above create a physics world; it exists once the first
  // collider has been added.
  EXPECT_EQ(PhysicsWorld::Find(rt), nullptr);
  Enemy(rt, "e", {0, 0, 0});
  ASSERT_NE(PhysicsWorld::Find(rt), nullptr);
  EXPECT_EQ(PhysicsWorld::Find(rt)->colliderCount(), 1u);
}

// A collider two levels down (root > arm > hand) whose world shape a query
// has already used; each change below must be seen by the next query.
struct Chain {
  // Member order matters: the runtime must exist before the scope that makes it current, and both
  // before the objects. Destruction runs in reverse, so the scope ends before its runtime.
  Runtime rt;
  Runtime::Scope scope{rt};
  GameObject* root = rt.CreateGameObject("root");
  GameObject* arm = rt.CreateGameObject("arm");
  GameObject* hand = rt.CreateGameObject("hand");
  SphereCollider* sphere = nullptr;
  BoxCollider* box = nullptr;
  std::array<Collider*, 4> buf{};

  Chain() {
    arm->transform().SetParent(&root->transform(), false);
    hand->transform().SetParent(&arm->transform(), false);
    hand->layer = kEnemyLayer;
    sphere = hand->AddComponent<SphereCollider>();
    sphere->SetRadius(0.25f);
    GameObject* crate = rt.CreateGameObject("crate");
    // The crate is the hand's sibling, so a move of arm or root must reach both colliders, while a
    // move of the hand must leave the box alone.
    crate->transform().SetParent(&arm->transform(), false);
    crate->layer = kOtherLayer;
    box = crate->AddComponent<BoxCollider>();
    box->SetSize({0.5f, 0.5f, 0.5f});
  }
  // The probe is tiny, so it acts almost as a point, and the sphere has this layer to itself, so a
  // count of 1 can only mean that collider.
  bool SphereAt(Vector3 p) { return OverlapSphere(p, 0.01f, 1 << kEnemyLayer, buf) == 1; }
  bool BoxAt(Vector3 p) { return OverlapSphere(p, 0.01f, 1 << kOtherLayer, buf) == 1; }
};

// Each case gets a fresh Chain and queries both colliders before the change, so that there is an
// earlier shape that could wrongly be reused.
TEST(Queries, KeptWorldShapesFollowEveryChange) {
  struct Case {
    const char* name;
    std::function<void(Chain&)> change;
    Vector3 sphereAt;  // a point inside the sphere after the change, outside before
    Vector3 boxAt;     // the same for the box; the origin when the box stays
  };
  const Vector3 stays{0, 0, 0};
  const std::vector<Case> cases = {
      {"own position", [](Chain& c) { c.hand->transform().SetLocalPosition({3, 0, 0}); }, {3, 0, 0}, stays},
      {"parent position", [](Chain& c) { c.arm->transform().SetPosition({3, 0, 0}); }, {3, 0, 0}, {3, 0, 0}},
      {"root position", [](Chain& c) { c.root->transform().Translate({0, 0, 3}); }, {0, 0, 3}, {0, 0, 3}},
      {"root scale", [](Chain& c) {
         // The hand's centre goes to x 4 and its radius to 0.25 * 4 = 1, so 4.9 is just inside.
         // The box stays centred but its half size grows to 1, which takes in 0.9.
         c.hand->transform().SetLocalPosition({1, 0, 0});
         c.root->transform().SetLocalScale({4, 4, 4});
       }, {4.9f, 0, 0}, {0.9f, 0, 0}},
      {"parent rotation", [](Chain& c) {
         // The offset gives the rotation something to move: a yaw of 90 degrees carries +x to -z.
         // The crate sits on the arm's origin, so it only turns in place.
         c.hand->transform().SetLocalPosition({1, 0, 0});
         c.arm->transform().SetLocalRotation(Quaternion::Euler(0, 90, 0));
       }, {0, 0, -1}, stays},
      {"new parent", [](Chain& c) {
         GameObject* other = c.rt.CreateGameObject("other");
         other->transform().SetPosition({0, 5, 0});
         // With false the hand keeps its local position of zero, so it lands on its new parent at
         // y 5.
         c.hand->transform().SetParent(&other->transform(), false);
       }, {0, 5, 0}, stays},
      {"centre and size", [](Chain& c) {
         c.sphere->SetCentre({0, 0, 2});
         c.box->SetSize({4, 4, 4});
       }, {0, 0, 2}, {1.9f, 0, 0}},
      {"radius", [](Chain& c) { c.sphere->SetRadius(3); }, {2.9f, 0, 0}, stays},
      {"two moves, the sibling read between", [](Chain& c) {
         // Reading the box after the first move may bring the shared parents up to date while the
         // sphere is still unread. The second move must reach the sphere all the same, giving 3 +
         // 3 = 6.
         c.arm->transform().SetPosition({3, 0, 0});
         EXPECT_TRUE(c.BoxAt({3, 0, 0}));
         c.root->transform().SetPosition({3, 0, 0});
       }, {6, 0, 0}, {6, 0, 0}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Chain c;
    ASSERT_TRUE(c.SphereAt({0, 0, 0}));
    ASSERT_TRUE(c.BoxAt({0, 0, 0}));
    const bool sphereMoves = !(k.sphereAt == Vector3{0, 0, 0});
    // The target point must be empty beforehand, or finding the sphere there later would prove
    // nothing.
    EXPECT_EQ(c.SphereAt(k.sphereAt), !sphereMoves);
    c.rt.Step(0.02f);  // the fixed step reads the shapes too
    k.change(c);
    EXPECT_TRUE(c.SphereAt(k.sphereAt));
    EXPECT_TRUE(c.BoxAt(k.boxAt));
    // The origin is checked only for targets more than 3 away, because a nearer target does not
    // prove that the sphere left it: with radius 3 the target is 2.9 and the sphere still covers
    // the origin.
    if (sphereMoves && k.sphereAt.sqrMagnitude() > 9) {
      EXPECT_FALSE(c.SphereAt({0, 0, 0}));
    }
  }
}

// A root sphere's kept world sphere is, bit for bit, what its transform's
// own operations give (position + rotation * (scale * centre)), whatever the
// values: signed zeros, a centre or none, and infinities or NaNs anywhere.
TEST(Queries, RootSphereIsTheTransformsOwnArithmetic) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const Vector3 positions[] = {{1.5f, 0, -2}, {0, 0, 0}, {-0.0f, 0, 0}, {0, -0.0f, 3}, {-0.0f, -0.0f, -0.0f},
                               {3e38f, 3e38f, 1}, {inf, 1, 0}, {nan, 0, 0}};
  const Quaternion rotations[] = {Quaternion::identity(), Quaternion::Euler(30, 45, 60),
                                  Quaternion(-0.0f, -0.0f, -0.0f, 1), Quaternion::Euler(0, 180, 0),
                                  Quaternion(nan, 0, 0, 1)};
  const Vector3 scales[] = {Vector3::one(), {-1, 2, 0.5f}, {0, 0, 0}, {-0.0f, 1, 1}, {inf, 1, 1}};
  const Vector3 centres[] = {{0, 0, 0}, {-0.0f, 0, 0}, {0.5f, 0, -1}};
  // A NaN's sign and payload follow whichever operand the compiler puts
  // first (it may swap those of a sum), so any NaN stands for any other.
  auto bit = [](float f) { return std::isnan(f) ? 0x7FC00000u : std::bit_cast<uint32_t>(f); };
  auto bits = [&](Vector3 v) { return std::array{bit(v.x), bit(v.y), bit(v.z)}; };
  Runtime rt;
  Runtime::Scope scope(rt);
  GameObject* go = rt.CreateGameObject("probe");
  auto* sphere = go->AddComponent<SphereCollider>();
  sphere->SetRadius(0.75f);
  engine::Transform& t = go->transform();
  int checked = 0;
  for (Vector3 p : positions)
    for (Quaternion q : rotations)
      for (Vector3 s : scales)
        for (Vector3 c : centres) {
          // The move loop below leaves the object at the last position in the table, so the
          // position has to be set again for every combination.
          t.SetLocalPosition(p);
          t.SetLocalRotation(q);
          t.SetLocalScale(s);
          sphere->SetCentre(c);
          // Scale, then rotation, then position, in the order the collider must follow to round
          // alike. With no rotation, centre (0.5, 0, -1) scaled by (-1, 2, 0.5) is (-0.5, 0,
          // -0.5), and position (1.5, 0, -2) makes it (1, 0, -2.5).
          const Vector3 expected = p + q * Vector3::Scale(s, c);
          const Sphere& got = sphere->WorldSphere();
          ASSERT_EQ(bits(got.centre), bits(expected))
              << checked << ": position " << p.x << " " << p.y << " " << p.z << ", rotation " << q.x << " " << q.y
              << " " << q.z << " " << q.w << ", scale " << s.x << " " << s.y << " " << s.z << ", centre " << c.x
              << " " << c.y << " " << c.z;
          // The sign of a scale is dropped and the largest axis wins: (-1, 2, 0.5) gives 1.5, and
          // an infinite axis gives an infinite radius.
          const float radius = 0.75f * std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)});
          ASSERT_EQ(bit(got.radius), bit(radius)) << checked;
          // Then only moved (the kept rotation and scale stand): the same
          // arithmetic still, through the fixed step's take too.
          for (size_t i = 0; i < std::size(positions); ++i) {
            const Vector3 to = positions[i];
            t.SetLocalPosition(to);
            // Odd entries are read after a fixed step and even ones straight after the move, so
            // both ways of refreshing the shape are compared with the same sum.
            if (i % 2 == 1) rt.Step(0.02f);
            const Sphere& moved = sphere->WorldSphere();
            ASSERT_EQ(bits(moved.centre), bits(to + q * Vector3::Scale(s, c)))
                << checked << ": moved to " << to.x << " " << to.y << " " << to.z;
            ASSERT_EQ(bit(moved.radius), bit(radius)) << checked;
          }
          ++checked;
        }
  // A failed ASSERT leaves the test at once, so reaching this line with 600 means that no
  // combination was skipped.
  EXPECT_EQ(checked, 8 * 5 * 5 * 3);
}

}  // namespace
}  // namespace platform::physics
