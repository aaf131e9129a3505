#include "tests/platform/engine/engine_fixture.h"

namespace platform::engine::enginetest {
namespace {

using ::testing::ElementsAre;

void ExpectNear(Vector3 a, Vector3 b, float tol = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}
void ExpectSameRotation(Quaternion a, Quaternion b) { EXPECT_LT(Quaternion::Angle(a, b), 0.05f); }

class TransformTest : public EngineTest {
 protected:
  Transform& Make(const char* name, Transform* parent = nullptr) {
    GameObject* g = GameObject::Create(name);
    if (parent) g->transform().SetParent(parent, false);
    return g->transform();
  }
};

TEST_F(TransformTest, WorldValuesComposeThroughTheParentChain) {
  Transform& parent = Make("p");
  parent.SetLocalPosition({1, 2, 3});
  parent.SetLocalRotation(Quaternion::Euler(0, 90, 0));
  parent.SetLocalScale({2, 2, 2});
  Transform& child = Make("c", &parent);
  child.SetLocalPosition({1, 0, 0});
  child.SetLocalRotation(Quaternion::Euler(0, 90, 0));

  ExpectNear(child.position(), {1, 2, 1});  // 90 degrees about y turns +x into -z
  ExpectSameRotation(child.rotation(), Quaternion::Euler(0, 180, 0));
  ExpectNear(child.lossyScale(), {2, 2, 2});
  ExpectNear(child.forward(), {0, 0, -1});

  child.SetPosition({5, 5, 5});
  ExpectNear(child.position(), {5, 5, 5});
  ExpectNear(parent.InverseTransformPoint({5, 5, 5}), child.localPosition());
}

TEST_F(TransformTest, PointConversionsRoundTripThroughNonUniformScale) {
  Transform& a = Make("a");
  a.SetLocalPosition({-3, 1, 2});
  a.SetLocalRotation(Quaternion::Euler(30, 45, 10));
  a.SetLocalScale({1, 3, 0.5f});
  Transform& b = Make("b", &a);
  b.SetLocalPosition({2, -1, 4});
  b.SetLocalRotation(Quaternion::Euler(-20, 10, 70));
  b.SetLocalScale({2, 1, 1});
  for (Vector3 p : {Vector3{0, 0, 0}, Vector3{1, 2, 3}, Vector3{-5, 0.5f, 7}})
    ExpectNear(b.InverseTransformPoint(b.TransformPoint(p)), p);
  // position() is the parent's TransformPoint of the local position.
  ExpectNear(b.position(), a.TransformPoint(b.localPosition()));
}

struct ReparentCase {
  bool worldPositionStays;
};

class ReparentTest : public TransformTest, public ::testing::WithParamInterface<ReparentCase> {};

TEST_P(ReparentTest, KeepsWorldOrLocalPlacement) {
  Transform& newParent = Make("np");
  newParent.SetLocalPosition({10, 0, 0});
  newParent.SetLocalRotation(Quaternion::Euler(0, 0, 90));
  newParent.SetLocalScale({2, 2, 2});
  Transform& t = Make("t");
  t.SetLocalPosition({1, 2, 3});
  t.SetLocalRotation(Quaternion::Euler(10, 20, 30));
  t.SetLocalScale({4, 4, 4});
  const Vector3 worldPos = t.position();
  const Quaternion worldRot = t.rotation();

  t.SetParent(&newParent, GetParam().worldPositionStays);
  EXPECT_EQ(t.parent(), &newParent);
  if (GetParam().worldPositionStays) {
    ExpectNear(t.position(), worldPos);
    ExpectSameRotation(t.rotation(), worldRot);
    ExpectNear(t.lossyScale(), {4, 4, 4});
    ExpectNear(t.localScale(), {2, 2, 2});
  } else {
    ExpectNear(t.localPosition(), {1, 2, 3});
    ExpectSameRotation(t.localRotation(), Quaternion::Euler(10, 20, 30));
    ExpectNear(t.localScale(), {4, 4, 4});
    ExpectNear(t.position(), newParent.TransformPoint({1, 2, 3}));
  }

  t.SetParent(nullptr, true);
  ExpectNear(t.position(), GetParam().worldPositionStays ? worldPos : newParent.TransformPoint({1, 2, 3}));
}

INSTANTIATE_TEST_SUITE_P(Stays, ReparentTest, ::testing::Values(ReparentCase{true}, ReparentCase{false}));

TEST_F(TransformTest, ChildrenKeepOrderAndSiblingIndexMovesThem) {
  Transform& p = Make("p");
  Transform& a = Make("a", &p);
  Transform& b = Make("b", &p);
  Transform& c = Make("c", &p);
  auto names = [&] {
    std::vector<std::string> out;
    for (int i = 0; i < p.childCount(); ++i) out.push_back(p.GetChild(i)->name());
    return out;
  };
  EXPECT_THAT(names(), ElementsAre("a", "b", "c"));
  EXPECT_EQ(c.GetSiblingIndex(), 2);
  c.SetSiblingIndex(0);
  EXPECT_THAT(names(), ElementsAre("c", "a", "b"));
  c.SetAsLastSibling();
  a.SetSiblingIndex(99);
  EXPECT_THAT(names(), ElementsAre("b", "c", "a"));
  EXPECT_EQ(p.GetChild(3), nullptr);

  // Roots are ordered among their scene's roots.
  EXPECT_EQ(p.GetSiblingIndex(), 0);
  Transform& q = Make("q");
  EXPECT_EQ(q.GetSiblingIndex(), 1);
  q.SetAsFirstSibling();
  EXPECT_EQ(p.GetSiblingIndex(), 1);

  // A destroyed child leaves the list at the end of the frame.
  Object::Destroy(&b.gameObject());
  runtime.Step(0.1f);
  EXPECT_THAT(names(), ElementsAre("c", "a"));
}

TEST_F(TransformTest, ParentingUnderItselfOrADescendantIsRefused) {
  Transform& p = Make("p");
  Transform& c = Make("c", &p);
  c.SetParent(&c);
  EXPECT_EQ(c.parent(), &p);
  p.SetParent(&c);
  EXPECT_EQ(p.parent(), nullptr);
  EXPECT_TRUE(c.IsChildOf(p));
  EXPECT_FALSE(p.IsChildOf(c));
}

TEST_F(TransformTest, LookAtTurnsForwardToTheTargetWithUpNearTheGivenUp) {
  Transform& t = Make("t");
  t.SetPosition({1, 0, 1});
  const Vector3 target{4, 2, -3};
  const Vector3 up = Vector3{0.2f, 1, 0}.normalized();
  t.LookAt(target, up);
  ExpectNear(t.forward(), (target - t.position()).normalized());
  EXPECT_NEAR(Vector3::Dot(t.right(), up), 0.0f, 1e-4f);  // up lies in the forward-up plane
  EXPECT_GT(Vector3::Dot(t.up(), up), 0.0f);

  const Quaternion before = t.rotation();
  t.LookAt(t.position());  // nowhere to look: unchanged
  ExpectSameRotation(t.rotation(), before);

  ExpectSameRotation(Quaternion::LookRotation(Vector3::forward(), Vector3::up()), Quaternion::identity());
  ExpectNear(Quaternion::LookRotation(Vector3::right(), Vector3::up()) * Vector3::forward(), Vector3::right());
}

TEST_F(TransformTest, RotateAroundMovesAndTurns) {
  Transform& t = Make("t");
  t.SetPosition({1, 0, 0});
  t.RotateAround(Vector3::zero(), Vector3::up(), 90);
  ExpectNear(t.position(), {0, 0, -1});
  ExpectNear(t.forward(), {1, 0, 0});
  t.Rotate(Vector3::up(), -90, Space::World);
  ExpectNear(t.forward(), {0, 0, 1});
  t.Translate({0, 0, 2});
  ExpectNear(t.position(), {0, 0, 1});
}

TEST_F(TransformTest, RotateTurnsAboutItsOwnAxesOrTheWorlds) {
  // Facing +x, a quarter turn about the forward axis: its own forward is
  // world +x, so a Self turn keeps facing +x; world forward is +z, so a World
  // turn carries +x to +y. Both overloads turn alike.
  struct Case {
    bool euler;
    Space space;
    Vector3 forward;
  } cases[] = {{false, Space::Self, {1, 0, 0}},
               {true, Space::Self, {1, 0, 0}},
               {false, Space::World, {0, 1, 0}},
               {true, Space::World, {0, 1, 0}}};
  for (const Case& c : cases) {
    Transform& t = Make("t");
    t.SetRotation(Quaternion::AngleAxis(90, Vector3::up()));
    if (c.euler)
      t.Rotate(Vector3{0, 0, 90}, c.space);
    else
      t.Rotate(Vector3::forward(), 90, c.space);
    ExpectNear(t.forward(), c.forward);
    ExpectNear(t.up(), c.space == Space::Self ? Vector3{0, 0, 1} : Vector3{-1, 0, 0});
  }
}

// Counts the change notices of the transform it watches.
class Moves final : public TransformWatcher {
 public:
  int heard = 0;
  void WorldMoved() override { ++heard; }
  void UseList(WatcherList* list) { ListOnChange(list); }
  void Put() { PutOnList(); }
};

TEST_F(TransformTest, WatcherHearsEachChangeAfterARead) {
  Transform& root = Make("root");
  Transform& arm = Make("arm", &root);
  Transform& hand = Make("hand", &arm);
  Moves moves;
  hand.Watch(moves);
  EXPECT_EQ(moves.watched(), &hand);
  // Unread: a change tells nothing, the reader derives afresh anyway.
  hand.SetLocalPosition({1, 0, 0});
  EXPECT_EQ(moves.heard, 0);
  const struct {
    const char* name;
    std::function<void()> change;
  } changes[] = {
      {"own position", [&] { hand.SetLocalPosition({2, 0, 0}); }},
      {"parent rotation", [&] { arm.SetLocalRotation(Quaternion::Euler(0, 90, 0)); }},
      {"root scale", [&] { root.SetLocalScale({2, 2, 2}); }},
      {"new parent", [&] { hand.SetParent(&root, false); }},
      {"old parent no more", [&] { arm.SetLocalPosition({5, 0, 0}); }},
  };
  int expected = 0;
  for (const auto& c : changes) {
    SCOPED_TRACE(c.name);
    (void)hand.WorldVersion();
    c.change();
    c.change();  // a second change before the next read tells nothing more
    if (std::string(c.name) != "old parent no more") ++expected;
    EXPECT_EQ(moves.heard, expected);
  }
  hand.Unwatch(moves);
  EXPECT_EQ(moves.watched(), nullptr);
  (void)hand.WorldVersion();
  hand.SetLocalPosition({3, 0, 0});
  EXPECT_EQ(moves.heard, expected);
}

TEST_F(TransformTest, WatchersOfOneTransformAndItsEnd) {
  Transform& t = Make("t");
  Moves a, b;
  t.Watch(a);
  t.Watch(b);
  (void)t.WorldVersion();
  t.SetLocalPosition({1, 0, 0});
  EXPECT_EQ(a.heard, 1);
  EXPECT_EQ(b.heard, 1);
  // Watching another transform leaves the first.
  Transform& other = Make("other");
  other.Watch(a);
  (void)t.WorldVersion();
  t.SetLocalPosition({2, 0, 0});
  EXPECT_EQ(a.heard, 1);
  EXPECT_EQ(b.heard, 2);
  {
    Moves gone;
    t.Watch(gone);
  }  // a watcher that goes leaves the list
  (void)t.WorldVersion();
  t.SetLocalPosition({3, 0, 0});
  EXPECT_EQ(b.heard, 3);
  // The transform goes first: its watchers are told they watch nothing.
  Object::Destroy(&t.gameObject());
  runtime.Step(0.02f);
  runtime.Step(0.02f);
  EXPECT_EQ(b.watched(), nullptr);
}

// A watcher with a list is put on it at a change, once until the list is
// taken, instead of being called; one without is called as before.
TEST_F(TransformTest, ListedWatchersArePutAsideOnceInsteadOfCalled) {
  Transform& t = Make("t");
  Transform& child = Make("child", &t);
  WatcherList list;
  Moves listed, called, below;
  t.Watch(listed);
  t.Watch(called);
  child.Watch(below);
  listed.UseList(&list);
  below.UseList(&list);
  (void)child.WorldVersion();
  t.SetLocalPosition({1, 0, 0});
  EXPECT_EQ(called.heard, 1);
  EXPECT_EQ(listed.heard + below.heard, 0);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_TRUE(listed.listed() && below.listed());
  // Read and changed again, or put by its own hand: still once.
  (void)child.WorldVersion();
  t.SetLocalScale({2, 2, 2});
  listed.Put();
  EXPECT_EQ(called.heard, 2);
  ASSERT_EQ(list.size(), 2u);
  std::vector<TransformWatcher*> taken;
  list.Take([&](TransformWatcher& w) {
    EXPECT_FALSE(w.listed());
    taken.push_back(&w);
  });
  EXPECT_EQ(taken, (std::vector<TransformWatcher*>{&listed, &below}));
  EXPECT_EQ(list.size(), 0u);
  // Taken, they are put on it again by the next change; one taken off the
  // list leaves the others in their order.
  (void)child.WorldVersion();
  t.SetLocalPosition({2, 0, 0});
  list.Remove(listed);
  list.Remove(listed);
  EXPECT_FALSE(listed.listed());
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0], &below);
  // Without its list it is called again.
  listed.UseList(nullptr);
  (void)t.WorldVersion();
  t.SetLocalPosition({3, 0, 0});
  EXPECT_EQ(listed.heard, 1);
  // The list grows past the room it starts with.
  std::vector<Transform*> many;
  std::vector<std::unique_ptr<Moves>> watchers;
  for (int i = 0; i < 40; ++i) {
    many.push_back(&Make(("m" + std::to_string(i)).c_str()));
    watchers.push_back(std::make_unique<Moves>());
    many.back()->Watch(*watchers.back());
    watchers.back()->UseList(&list);
    (void)many.back()->WorldVersion();
    many.back()->SetLocalPosition({1, 0, 0});
  }
  ASSERT_EQ(list.size(), 41u);
  for (int i = 0; i < 40; ++i) EXPECT_EQ(list[static_cast<size_t>(i) + 1], watchers[static_cast<size_t>(i)].get());
  list.Take([](TransformWatcher&) {});
}

// The basis version moves with the local rotation, the local scale and the
// parent, and with nothing that only moves the object.
TEST_F(TransformTest, BasisVersionFollowsRotationScaleAndParentOnly) {
  Transform& t = Make("t");
  Transform& other = Make("other");
  const uint32_t before = t.BasisVersion();
  t.SetLocalPosition({1, 2, 3});
  t.SetPosition({0, 1, 0});
  t.Translate({1, 0, 0});
  EXPECT_EQ(t.BasisVersion(), before);
  const struct {
    const char* name;
    std::function<void()> change;
  } changes[] = {
      {"local rotation", [&] { t.SetLocalRotation(Quaternion::Euler(0, 30, 0)); }},
      {"world rotation", [&] { t.SetRotation(Quaternion::identity()); }},
      {"turn", [&] { t.Rotate({0, 0, 10}); }},
      {"look", [&] { t.LookAt({5, 5, 5}); }},
      {"local scale", [&] { t.SetLocalScale({2, 2, 2}); }},
      {"parent", [&] { t.SetParent(&other, false); }},
      {"no parent", [&] { t.SetParent(nullptr, false); }},
  };
  for (const auto& c : changes) {
    SCOPED_TRACE(c.name);
    const uint32_t was = t.BasisVersion();
    c.change();
    EXPECT_NE(t.BasisVersion(), was);
  }
}

}  // namespace
}  // namespace platform::engine::enginetest
