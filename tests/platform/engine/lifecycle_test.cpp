#include <algorithm>
#include <stdexcept>
#include <utility>

#include "tests/platform/engine/engine_fixture.h"

namespace platform::engine::enginetest {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class LifecycleTest : public EngineTest {};

// A runtime of its own, with no fixed steps, and a row of recorders named by
// the letters of `ids`, stepped once so that all have started.
struct RecorderRow {
  static RuntimeOptions NoFixedSteps() {
    RuntimeOptions options = SteppedOptions();
    options.fixedDeltaTime = 10;
    return options;
  }
  RecorderRow(Log& log, const std::string& ids) : rt(NoFixedSteps()), bind(rt) {
    for (char id : ids) {
      const std::string name(1, id);
      r.push_back(GameObject::Create(name)->AddComponent<Recorder>(log, name));
    }
    rt.Step(0.01f);
  }
  Runtime rt;
  Runtime::Scope bind;
  std::vector<Recorder*> r;
};

TEST_F(LifecycleTest, CallsRunInEngineOrderAndRegistrationOrder) {
  GameObject* go = GameObject::Create("a");
  go->AddComponent<Recorder>(log, "A");
  go->AddComponent<Recorder>(log, "B");
  EXPECT_THAT(log, ElementsAre("A:Awake", "A:OnEnable", "B:Awake", "B:OnEnable"));

  log.clear();
  runtime.Step(0.02f);  // a fixed step is due, but nothing has started yet
  EXPECT_THAT(log, ElementsAre("A:Start", "B:Start", "A:Update", "B:Update", "A:LateUpdate", "B:LateUpdate"));

  log.clear();
  runtime.Step(0.02f);
  EXPECT_THAT(log, ElementsAre("A:FixedUpdate", "B:FixedUpdate", "A:Update", "B:Update", "A:LateUpdate",
                               "B:LateUpdate"));

  log.clear();
  Object::Destroy(go);
  EXPECT_THAT(log, IsEmpty());  // deferred to the end of the frame
  runtime.Step(0.01f);
  EXPECT_THAT(log, ElementsAre("A:Update", "B:Update", "A:LateUpdate", "B:LateUpdate", "A:OnDisable",
                               "B:OnDisable", "A:OnDestroy", "B:OnDestroy"));
}

TEST_F(LifecycleTest, AwakeOnInactiveObjectWaitsForFirstActivation) {
  GameObject* go = GameObject::Create("a");
  go->SetActive(false);
  go->AddComponent<Recorder>(log, "A");
  runtime.Step(0.1f);
  EXPECT_THAT(log, IsEmpty());

  go->SetActive(true);
  EXPECT_THAT(log, ElementsAre("A:Awake", "A:OnEnable"));
  go->SetActive(false);
  go->SetActive(true);
  EXPECT_THAT(log, ElementsAre("A:Awake", "A:OnEnable", "A:OnDisable", "A:OnEnable"));
}

TEST_F(LifecycleTest, NeverAwokenBehaviourGetsNoOnDestroy) {
  Ref<GameObject> go = GameObject::Create("a");
  go->SetActive(false);
  go->AddComponent<Recorder>(log, "A");
  Object::Destroy(go);
  runtime.Step(0.1f);
  EXPECT_THAT(log, IsEmpty());
  EXPECT_FALSE(go);
}

TEST_F(LifecycleTest, DisabledBehaviourStartsWhenEnabled) {
  GameObject* go = GameObject::Create("a");
  auto* a = go->AddComponent<Recorder>(log, "A");
  a->SetEnabled(false);
  runtime.Step(0.1f);
  EXPECT_THAT(log, ElementsAre("A:Awake", "A:OnEnable", "A:OnDisable"));
  log.clear();
  a->SetEnabled(true);
  runtime.Step(0.1f);
  EXPECT_THAT(log, ElementsAre("A:OnEnable", "A:Start", "A:Update", "A:LateUpdate"));
}

// An unstarted behaviour enabled from anywhere in a frame gets its Start
// just before its first Update: in that frame when the Start pass is still
// ahead of it (between frames, or from an earlier behaviour's Start), else
// in the next one (from a later behaviour's Start, an Update, a LateUpdate).
TEST_F(LifecycleTest, UnstartedBehaviourEnabledAnywhereStartsBeforeItsFirstUpdate) {
  struct Case {
    const char* from;
    int startFrame;  // 0: the frame it is enabled in
  };
  const std::vector<Case> cases = {
      {"between frames", 0}, {"earlier Start", 0}, {"later Start", 1}, {"Update", 1}, {"LateUpdate", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.from);
    Log got;
    RecorderRow row(got, "AB");
    Runtime& rt = row.rt;
    Recorder* early = GameObject::Create("e")->AddComponent<Recorder>(got, "E");
    early->SetEnabled(false);
    Recorder* target = GameObject::Create("c")->AddComponent<Recorder>(got, "C");
    target->SetEnabled(false);
    Recorder* late = GameObject::Create("l")->AddComponent<Recorder>(got, "L");
    late->SetEnabled(false);
    rt.Step(0.01f);
    const std::string from = c.from;
    auto enable = [target] { target->SetEnabled(true); };
    if (from == "earlier Start") early->onStart = enable;
    if (from == "later Start") late->onStart = enable;
    if (from == "Update") row.r[0]->onUpdate = [&] {
      enable();
      row.r[0]->onUpdate = nullptr;
    };
    if (from == "LateUpdate") row.r[0]->onLateUpdate = [&] {
      enable();
      row.r[0]->onLateUpdate = nullptr;
    };
    if (from == "between frames") enable();
    // A started one enabled again asks for no Start pass of its own.
    row.r[1]->SetEnabled(false);
    row.r[1]->SetEnabled(true);
    if (from == "earlier Start") early->SetEnabled(true);
    if (from == "later Start") late->SetEnabled(true);
    std::vector<Log> frames;
    for (int f = 0; f < 2; ++f) {
      got.clear();
      rt.Step(0.01f);
      frames.push_back(got);
    }
    for (int f = 0; f < 2; ++f) {
      const Log& log = frames[static_cast<size_t>(f)];
      auto start = std::find(log.begin(), log.end(), "C:Start");
      auto update = std::find(log.begin(), log.end(), "C:Update");
      EXPECT_EQ(start != log.end(), f == c.startFrame) << f;
      if (f < c.startFrame) {
        EXPECT_TRUE(update == log.end()) << f;
      }
      if (f == c.startFrame) {
        EXPECT_TRUE(update != log.end() && start < update) << f;
      }
    }
  }
}

TEST_F(LifecycleTest, BehaviourAddedDuringUpdateStartsNextFrame) {
  GameObject* go = GameObject::Create("a");
  auto* a = go->AddComponent<Recorder>(log, "A");
  Recorder* b = nullptr;
  a->onUpdate = [&] {
    if (!b) b = GameObject::Create("b")->AddComponent<Recorder>(log, "B");
  };
  log.clear();
  runtime.Step(0.01f);
  EXPECT_THAT(log, ElementsAre("A:Start", "A:Update", "B:Awake", "B:OnEnable", "A:LateUpdate"));
  log.clear();
  runtime.Step(0.01f);  // B gets no fixed step before its Start
  EXPECT_THAT(log, ElementsAre("A:FixedUpdate", "B:Start", "A:Update", "B:Update", "A:LateUpdate",
                               "B:LateUpdate"));
}

// The passes skip disabled behaviours in bulk; one enabled during a pass is
// still met when it comes later in registration order, and not when earlier,
// across many disabled ones and after destroyed ones left gaps.
TEST_F(LifecycleTest, BehaviourEnabledDuringAPassIsMetOnlyAheadOfIt) {
  struct Idle : Behaviour {};
  auto filler = [&](int n) {
    std::vector<GameObject*> made;
    for (int i = 0; i < n; ++i) {
      made.push_back(GameObject::Create("filler"));
      made.back()->AddComponent<Idle>()->SetEnabled(false);
    }
    return made;
  };
  std::vector<GameObject*> gap = filler(10);
  auto* a = GameObject::Create("a")->AddComponent<Recorder>(log, "A");
  filler(70);
  auto* d = GameObject::Create("d")->AddComponent<Recorder>(log, "D");
  filler(70);
  auto* b = GameObject::Create("b")->AddComponent<Recorder>(log, "B");
  auto* c = GameObject::Create("c")->AddComponent<Recorder>(log, "C");
  runtime.Step(0.01f);
  b->SetEnabled(false);
  d->SetEnabled(false);
  for (GameObject* g : gap) Object::Destroy(g);
  runtime.Step(0.01f);  // the destroyed ones leave gaps that are closed at frame end

  a->onUpdate = [&] { b->SetEnabled(true); };
  c->onUpdate = [&] { d->SetEnabled(true); };
  log.clear();
  runtime.Step(0.01f);
  EXPECT_THAT(log, ElementsAre("A:Update", "B:OnEnable", "B:Update", "C:Update", "D:OnEnable", "A:LateUpdate",
                               "D:LateUpdate", "B:LateUpdate", "C:LateUpdate"));
}

// Passes leave out behaviours without their own callback; one inherited from
// a middle class, or on a class with Behaviour as its second base, still runs.
TEST_F(LifecycleTest, InheritedAndSecondBaseCallbacksRun) {
  struct Middle : Behaviour {
    explicit Middle(Log& l) : log(l) {}
    Log& log;
    void LateUpdate() override { log.push_back("Middle:LateUpdate"); }
  };
  struct Leaf final : Middle {
    using Middle::Middle;
  };
  struct Other {
    virtual ~Other() = default;
    virtual void Touch() {}
  };
  struct Second final : Other, Behaviour {
    explicit Second(Log& l) : log(l) {}
    Log& log;
    void FixedUpdate() override { log.push_back("Second:FixedUpdate"); }
  };
  GameObject* go = GameObject::Create("a");
  go->AddComponent<Leaf>(log);
  go->AddComponent<Second>(log);
  runtime.Step(0.02f);
  runtime.Step(0.02f);
  EXPECT_THAT(log, ElementsAre("Middle:LateUpdate", "Second:FixedUpdate", "Middle:LateUpdate"));
}

TEST_F(LifecycleTest, DeactivatingParentDisablesChildren) {
  GameObject* parent = GameObject::Create("p");
  GameObject* child = GameObject::Create("c");
  child->transform().SetParent(&parent->transform());
  child->AddComponent<Recorder>(log, "C");
  log.clear();

  parent->SetActive(false);
  EXPECT_TRUE(child->activeSelf());
  EXPECT_FALSE(child->activeInHierarchy());
  EXPECT_THAT(log, ElementsAre("C:OnDisable"));
  runtime.Step(0.1f);
  EXPECT_THAT(log, ElementsAre("C:OnDisable"));

  // A child deactivated on its own stays inactive when the parent comes back.
  child->SetActive(false);
  parent->SetActive(true);
  EXPECT_FALSE(child->activeInHierarchy());
  child->SetActive(true);
  EXPECT_THAT(log, ElementsAre("C:OnDisable", "C:OnEnable"));

  // Parenting under an inactive object deactivates too.
  GameObject* off = GameObject::Create("off");
  off->SetActive(false);
  child->transform().SetParent(&off->transform());
  EXPECT_FALSE(child->activeInHierarchy());
  EXPECT_THAT(log, ElementsAre("C:OnDisable", "C:OnEnable", "C:OnDisable"));
}

TEST_F(LifecycleTest, RefsTestEmptyOnceDestroyedWithChildren) {
  GameObject* parent = GameObject::Create("p");
  GameObject* child = GameObject::Create("c");
  child->transform().SetParent(&parent->transform());
  Ref<GameObject> parentRef = parent;
  Ref<Recorder> childBehaviour = child->AddComponent<Recorder>(log, "C");
  Ref<Transform> childTransform = &child->transform();
  Ref<Behaviour> asBase = childBehaviour;

  Object::Destroy(parent);
  EXPECT_TRUE(parentRef);  // still there until the end of the frame
  EXPECT_TRUE(parent->destroyPending());
  runtime.Step(0.1f);
  EXPECT_FALSE(parentRef);
  EXPECT_FALSE(childBehaviour);
  EXPECT_FALSE(childTransform);
  EXPECT_FALSE(asBase);
  EXPECT_TRUE(childBehaviour == nullptr);
  EXPECT_EQ(runtime.objectCount(), 0u);
}

// Refs share a lifetime made when the first is taken: one first taken of a
// component whose object was destroyed earlier in the frame (its memory not
// yet freed) tests empty, and Refs taken before and after agree.
TEST_F(LifecycleTest, ARefFirstTakenOfAComponentDestroyedThisFrameTestsEmpty) {
  GameObject* go = GameObject::Create("a");
  Recorder* gone = go->AddComponent<Recorder>(log, "A");
  Recorder* watcher = GameObject::Create("b")->AddComponent<Recorder>(log, "B");
  Recorder* kept = GameObject::Create("c")->AddComponent<Recorder>(log, "C");
  Ref<Recorder> keptBefore = kept;
  bool goneAlive = true, keptAlive = false;
  watcher->onDestroy = [&] {
    goneAlive = static_cast<bool>(Ref<Recorder>(gone));
    keptAlive = static_cast<bool>(Ref<Recorder>(kept));
  };
  Object::Destroy(go);
  Object::Destroy(&watcher->gameObject());
  runtime.Step(0.1f);
  EXPECT_THAT(log, testing::Contains("B:OnDestroy"));
  EXPECT_FALSE(goneAlive);
  EXPECT_TRUE(keptAlive);
  Ref<Recorder> keptAfter = kept;
  Object::Destroy(&kept->gameObject());
  runtime.Step(0.1f);
  EXPECT_FALSE(keptBefore);
  EXPECT_FALSE(keptAfter);
}

TEST_F(LifecycleTest, DelayedDestroyWaitsScaledSeconds) {
  Ref<GameObject> go = GameObject::Create("a");
  Object::Destroy(go, 0.5f);
  runtime.Step(0.25f);
  EXPECT_TRUE(go);
  runtime.time().SetTimeScale(0);
  runtime.Step(1.0f);
  EXPECT_TRUE(go);
  runtime.time().SetTimeScale(1);
  runtime.Step(0.25f);
  EXPECT_FALSE(go);
}

TEST_F(LifecycleTest, DestroyingAComponentKeepsTheObject) {
  GameObject* go = GameObject::Create("a");
  Ref<Recorder> a = go->AddComponent<Recorder>(log, "A");
  Object::Destroy(a);
  runtime.Step(0.1f);
  EXPECT_FALSE(a);
  EXPECT_TRUE(go->alive());
  EXPECT_EQ(go->GetComponent<Recorder>(), nullptr);
  EXPECT_THAT(log, ElementsAre("A:Awake", "A:OnEnable", "A:Start", "A:Update", "A:LateUpdate", "A:OnDisable",
                               "A:OnDestroy"));
}

// An object's components stay in the order added through growth past the
// room a short list takes entry by entry and through destructions anywhere
// in the list.
TEST_F(LifecycleTest, ComponentsKeepTheirOrderThroughGrowthAndDestruction) {
  GameObject* go = GameObject::Create("a");
  std::vector<Recorder*> made;
  for (int i = 0; i < 40; ++i) made.push_back(go->AddComponent<Recorder>(log, std::to_string(i)));
  EXPECT_EQ(go->componentCount(), 41u);  // and the Transform
  const std::vector<size_t> gone{0, 17, 39, 5, 16};
  for (size_t i : gone) Object::Destroy(made[i]);
  runtime.Step(0.1f);
  std::vector<Recorder*> expected;
  for (size_t i = 0; i < made.size(); ++i)
    if (std::find(gone.begin(), gone.end(), i) == gone.end()) expected.push_back(made[i]);
  EXPECT_EQ(go->GetComponents<Recorder>(), expected);
  EXPECT_EQ(go->componentCount(), 36u);
  EXPECT_EQ(go->GetComponent<Recorder>(), made[1]);
  Recorder* last = go->AddComponent<Recorder>(log, "last");
  EXPECT_EQ(go->GetComponents<Recorder>().back(), last);
}

TEST_F(LifecycleTest, DestroyRequestedInOnDestroyRunsInSameFrame) {
  Ref<GameObject> first = GameObject::Create("first");
  Ref<GameObject> second = GameObject::Create("second");
  auto* r = first->AddComponent<Recorder>(log, "F");
  r->onDestroy = [&] { Object::Destroy(second); };
  Object::Destroy(first);
  runtime.Step(0.1f);
  EXPECT_FALSE(first);
  EXPECT_FALSE(second);
}

// Children made by OnDestroy callbacks go with the tree being destroyed: one
// made before any of them is destroyed, one made after another one's own
// destruction, and one holding an object of the tree moved under it.
TEST_F(LifecycleTest, ChildrenMadeWhileATreeIsDestroyedGoWithIt) {
  struct Case {
    const char* what;
    int made;
    bool moveGrandchild;
  };
  const Case cases[] = {{"none made", 0, false},
                        {"one made", 1, false},
                        {"two made", 2, false},
                        {"one made, the grandchild moved under it", 1, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    log.clear();
    GameObject* root = GameObject::Create("root");
    GameObject* child = GameObject::Create("child");
    child->transform().SetParent(&root->transform(), false);
    GameObject* grandchild = GameObject::Create("grandchild");
    grandchild->transform().SetParent(&child->transform(), false);
    std::vector<Ref<GameObject>> all{Ref<GameObject>(root), Ref<GameObject>(child), Ref<GameObject>(grandchild)};
    child->AddComponent<Recorder>(log, "C")->onDestroy = [&] {
      for (int i = 0; i < c.made; ++i) {
        GameObject* made = GameObject::Create("made");
        made->transform().SetParent(&child->transform(), false);
        made->AddComponent<Recorder>(log, "M");
        all.emplace_back(made);
        if (c.moveGrandchild) grandchild->transform().SetParent(&made->transform(), false);
      }
    };
    Object::Destroy(root);
    runtime.Step(0.1f);
    for (const Ref<GameObject>& g : all) EXPECT_FALSE(g);
    EXPECT_EQ(std::count(log.begin(), log.end(), "M:OnDestroy"), c.made);
  }
}

TEST_F(LifecycleTest, FindFirstObjectOfTypeSkipsInactiveAndDestroyed) {
  EXPECT_EQ(Object::FindFirstObjectOfType<Recorder>(), nullptr);
  GameObject* a = GameObject::Create("a");
  auto* ra = a->AddComponent<Recorder>(log, "A");
  GameObject* b = GameObject::Create("b");
  auto* rb = b->AddComponent<Recorder>(log, "B");
  EXPECT_EQ(Object::FindFirstObjectOfType<Recorder>(), ra);
  EXPECT_EQ(Object::FindFirstObjectOfType<Behaviour>(), ra);
  a->SetActive(false);
  EXPECT_EQ(Object::FindFirstObjectOfType<Recorder>(), rb);
  EXPECT_EQ(Object::FindObjectsOfType<Recorder>().size(), 1u);
  a->SetActive(true);
  EXPECT_EQ(Object::FindFirstObjectOfType<Recorder>(), ra);
  a->SetActive(false);
  // Another Runtime's answer is its own, and this one's stands after it.
  {
    Runtime other(SteppedOptions());
    Runtime::Scope bind(other);
    EXPECT_EQ(Object::FindFirstObjectOfType<Recorder>(), nullptr);
    auto* ro = GameObject::Create("o")->AddComponent<Recorder>(log, "O");
    EXPECT_EQ(Object::FindFirstObjectOfType<Recorder>(), ro);
  }
  EXPECT_EQ(Object::FindFirstObjectOfType<Recorder>(), rb);
  Object::Destroy(b);
  runtime.Step(0.1f);
  EXPECT_EQ(Object::FindFirstObjectOfType<Recorder>(), nullptr);
}

TEST_F(LifecycleTest, ComponentLookUpFollowsHierarchyOrder) {
  GameObject* root = GameObject::Create("root");
  GameObject* c1 = GameObject::Create("c1");
  GameObject* c2 = GameObject::Create("c2");
  GameObject* g1 = GameObject::Create("g1");
  c1->transform().SetParent(&root->transform());
  c2->transform().SetParent(&root->transform());
  g1->transform().SetParent(&c1->transform());
  auto* rc2 = c2->AddComponent<Recorder>(log, "c2");
  auto* rg1 = g1->AddComponent<Recorder>(log, "g1");

  EXPECT_EQ(root->GetComponentInChildren<Recorder>(), rg1);  // depth first: c1's subtree before c2
  EXPECT_THAT(root->GetComponentsInChildren<Recorder>(), ElementsAre(rg1, rc2));
  c1->SetActive(false);
  EXPECT_EQ(root->GetComponentInChildren<Recorder>(), rc2);
  EXPECT_EQ(root->GetComponentInChildren<Recorder>(true), rg1);
  EXPECT_EQ(rg1->GetComponentInParent<Transform>(), &g1->transform());
}

// A behaviour disabled and enabled again within a frame, or across frames, is
// met once per pass, and one that throws, wherever it stands, leaves the rest
// of the pass to run.
TEST_F(LifecycleTest, EachPassMeetsABehaviourOnceThroughDisablesAndThrows) {
  for (int thrower = 0; thrower < 4; ++thrower) {
    SCOPED_TRACE(thrower);
    Log got;
    {
      RecorderRow row(got, "ABCD");
      Runtime& rt = row.rt;
      std::vector<Recorder*>& r = row.r;
      r[0]->onUpdate = [&] {
        r[1]->SetEnabled(false);
        r[1]->SetEnabled(true);
        r[2]->SetEnabled(false);
      };
      r[static_cast<size_t>(thrower)]->onLateUpdate = [] { throw std::runtime_error("boom"); };
      got.clear();
      rt.Step(0.01f);
      EXPECT_THAT(got, ElementsAre("A:Update", "B:OnDisable", "B:OnEnable", "C:OnDisable", "B:Update", "D:Update",
                                   "A:LateUpdate", "B:LateUpdate", "D:LateUpdate"));
      r[0]->onUpdate = nullptr;
      got.clear();
      r[2]->SetEnabled(true);
      r[2]->SetEnabled(false);
      r[2]->SetEnabled(true);
      rt.Step(0.01f);
      EXPECT_THAT(got, ElementsAre("C:OnEnable", "C:OnDisable", "C:OnEnable", "A:Update", "B:Update", "C:Update",
                                   "D:Update", "A:LateUpdate", "B:LateUpdate", "C:LateUpdate", "D:LateUpdate"));
      got.clear();
    }
  }
}

// A callback that brings behaviours back into a pass (ahead of it or behind
// it, one or two) and then throws: the pass goes on with the entry after the
// thrower, meets those brought back ahead of it once and those behind not.
TEST_F(LifecycleTest, PassGoesOnAfterACallbackThatRejoinsOthersAndThrows) {
  struct Case {
    size_t thrower;
    std::vector<size_t> enables;
    std::vector<std::string> updates;
  };
  const std::vector<Case> cases = {
      {2, {1, 3}, {"A:Update", "C:Update", "B:OnEnable", "D:OnEnable", "D:Update", "E:Update"}},
      {0, {3}, {"A:Update", "D:OnEnable", "C:Update", "D:Update", "E:Update"}},
      {4, {1}, {"A:Update", "C:Update", "E:Update", "B:OnEnable"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.thrower);
    Log got;
    const std::vector<std::string> ids = {"A", "B", "C", "D", "E"};
    RecorderRow row(got, "ABCDE");
    Runtime& rt = row.rt;
    std::vector<Recorder*>& r = row.r;
    r[1]->SetEnabled(false);
    r[3]->SetEnabled(false);
    rt.Step(0.01f);  // two of five disabled: both are swept out of the passes
    r[c.thrower]->onUpdate = [&] {
      for (size_t i : c.enables) r[i]->SetEnabled(true);
      throw std::runtime_error("boom");
    };
    got.clear();
    rt.Step(0.01f);
    // Every enabled one, in registration order, in the late pass.
    std::vector<std::string> want = c.updates;
    for (size_t i = 0; i < r.size(); ++i)
      if (r[i]->enabled()) want.push_back(ids[i] + ":LateUpdate");
    EXPECT_EQ(got, want);
  }
}

// Behaviours disabled for a frame or two keep their entries in the passes;
// those disabled for many frames are swept out. Either way, enabled again
// from a callback, one ahead of the pass's place is met in it and one behind
// waits for the next pass, and every pass keeps registration order.
TEST_F(LifecycleTest, BehavioursEnabledAgainAfterAShortOrALongWhileKeepTheirPlace) {
  struct Case {
    int framesAfterB;  // B is disabled, then these frames run
    int framesAfterD;  // then D is disabled, then these
  };
  const std::vector<Case> cases = {{0, 1}, {1, 2}, {0, 60}, {60, 1}, {1, 200}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.framesAfterB << " " << c.framesAfterD);
    Log got;
    RecorderRow row(got, "ABCDE");
    Runtime& rt = row.rt;
    std::vector<Recorder*>& r = row.r;
    r[1]->SetEnabled(false);
    for (int i = 0; i < c.framesAfterB; ++i) rt.Step(0.01f);
    r[3]->SetEnabled(false);
    for (int i = 0; i < c.framesAfterD; ++i) rt.Step(0.01f);
    r[2]->onUpdate = [&] {
      r[3]->SetEnabled(true);
      r[1]->SetEnabled(true);
    };
    got.clear();
    rt.Step(0.01f);
    EXPECT_THAT(got, ElementsAre("A:Update", "C:Update", "D:OnEnable", "B:OnEnable", "D:Update", "E:Update",
                                 "A:LateUpdate", "B:LateUpdate", "C:LateUpdate", "D:LateUpdate", "E:LateUpdate"));
    r[2]->onUpdate = nullptr;
    got.clear();
    rt.Step(0.01f);
    EXPECT_THAT(got, ElementsAre("A:Update", "B:Update", "C:Update", "D:Update", "E:Update", "A:LateUpdate",
                                 "B:LateUpdate", "C:LateUpdate", "D:LateUpdate", "E:LateUpdate"));
  }
}

// Behaviours taken out of a pass and put back, between frames or from a
// callback ahead of or behind the pass's place: the pass calls those in it
// in registration order, the others passes are untouched, and the choice
// outlives a disable and an enable.
TEST_F(LifecycleTest, BehavioursTakenOutOfAPassAndPutBackKeepTheirOrder) {
  struct Case {
    const char* name;
    std::vector<size_t> outBefore;  // taken out of Update between frames
    size_t actor;                   // whose Update takes out and puts back
    std::vector<std::pair<size_t, bool>> calls;  // in order: (who, called)
    std::string first, second;                   // the Update order of the two frames
  };
  const std::vector<Case> cases = {
      {"between frames", {1, 3}, 5, {}, "ACE", "ACE"},
      {"out ahead of the pass", {}, 0, {{2, false}}, "ABDE", "ABDE"},
      {"out behind the pass", {}, 2, {{0, false}}, "ABCDE", "BCDE"},
      {"itself", {}, 1, {{1, false}}, "ABCDE", "ACDE"},
      {"back ahead of the pass", {3}, 0, {{3, true}}, "ABCDE", "ABCDE"},
      {"back behind the pass", {1}, 2, {{1, true}}, "ACDE", "ABCDE"},
      {"out twice and back ahead", {}, 0, {{4, false}, {4, false}, {4, true}}, "ABCDE", "ABCDE"},
      {"back and out again ahead", {4}, 0, {{4, true}, {4, false}}, "ABCD", "ABCD"},
      {"two out around the pass", {}, 2, {{1, false}, {3, false}}, "ABCE", "ACE"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Log got;
    const std::string ids = "ABCDE";
    RecorderRow row(got, ids);
    Runtime& rt = row.rt;
    std::vector<Recorder*>& r = row.r;
    for (size_t i : c.outBefore) r[i]->SetInPass(Behaviour::Pass::Update, false);
    if (c.actor < r.size())
      r[c.actor]->onUpdate = [&] {
        for (const auto& [i, called] : c.calls) r[i]->SetInPass(Behaviour::Pass::Update, called);
        r[c.actor]->onUpdate = nullptr;
      };
    const auto frame = [&] {
      got.clear();
      rt.Step(0.01f);
      std::string updates, lates;
      for (const std::string& e : got) {
        if (e.ends_with(":Update")) updates += e[0];
        if (e.ends_with(":LateUpdate")) lates += e[0];
      }
      EXPECT_EQ(lates, ids);
      return updates;
    };
    EXPECT_EQ(frame(), c.first);
    EXPECT_EQ(frame(), c.second);
    // Disabled and enabled again, each keeps its choice.
    for (Recorder* b : r) {
      b->SetEnabled(false);
      b->SetEnabled(true);
    }
    EXPECT_EQ(frame(), c.second);
    for (size_t i = 0; i < r.size(); ++i)
      EXPECT_EQ(r[i]->inPass(Behaviour::Pass::Update), c.second.find(ids[i]) != std::string::npos) << ids[i];
  }
}

// Out of the update pass, B can still tell which frames' update passes have
// gone past its place: those before the one running until the pass calls a
// behaviour after it, even when the call before it edits the list.
// A behaviour made in a kept place is called in every pass after what was
// made before the place and before what was made after it, whichever of two
// places is filled first, also when filled from inside a pass.
TEST_F(LifecycleTest, BehavioursMadeInKeptPlacesAreCalledWhereTheyWouldHaveBeen) {
  GameObject::Create("A")->AddComponent<Recorder>(log, "A");
  const Runtime::Place first = runtime.KeepPlace(), second = runtime.KeepPlace();
  auto* c = GameObject::Create("C")->AddComponent<Recorder>(log, "C");
  auto makeAt = [&](Runtime::Place place, const char* id) {
    runtime.BeginAt(place);
    GameObject::Create(id)->AddComponent<Recorder>(log, id);
    runtime.EndAt();
  };
  makeAt(second, "Y");
  runtime.Step(0.02f);
  bool made = false;
  c->onUpdate = [&] {
    if (!std::exchange(made, true)) makeAt(first, "X");
  };
  runtime.Step(0.02f);
  GameObject::Create("D")->AddComponent<Recorder>(log, "D");
  runtime.Step(0.02f);
  log.clear();
  runtime.Step(0.02f);
  EXPECT_THAT(log, ElementsAre("A:FixedUpdate", "X:FixedUpdate", "Y:FixedUpdate", "C:FixedUpdate", "D:FixedUpdate",
                               "A:Update", "X:Update", "Y:Update", "C:Update", "D:Update", "A:LateUpdate",
                               "X:LateUpdate", "Y:LateUpdate", "C:LateUpdate", "D:LateUpdate"));
}

TEST_F(LifecycleTest, UpdatePassFrameFollowsThePassPlace) {
  Log got;
  RecorderRow row(got, "ABC");
  Runtime& rt = row.rt;
  std::vector<Recorder*>& r = row.r;
  Recorder* b = r[1];
  b->SetInPass(Behaviour::Pass::Update, false);
  std::vector<int64_t> seen;
  const auto note = [&] { seen.push_back(b->updatePassFrame() - rt.time().frameCount()); };
  r[0]->onUpdate = [&] {
    note();
    r[2]->SetInPass(Behaviour::Pass::Update, false);  // the list changes under the call
    note();
    r[2]->SetInPass(Behaviour::Pass::Update, true);
  };
  r[2]->onUpdate = note;
  r[2]->onLateUpdate = note;
  rt.Step(0.01f);
  EXPECT_THAT(seen, ElementsAre(-1, -1, 0, 0));
  EXPECT_EQ(b->updatePassFrame(), rt.time().frameCount());
}

// A behaviour taken out of a pass before it is started still starts (before
// the Update it would have had) and joins only the passes it is in; put back
// while disabled, it is called once enabled again.
TEST_F(LifecycleTest, BehaviourTakenOutBeforeItStartsStartsAndJoinsTheOtherPasses) {
  auto* a = GameObject::Create("a")->AddComponent<Recorder>(log, "A");
  a->SetInPass(Behaviour::Pass::LateUpdate, false);
  a->SetInPass(Behaviour::Pass::FixedUpdate, false);
  runtime.Step(0.03f);  // one fixed step
  EXPECT_THAT(log, ElementsAre("A:Awake", "A:OnEnable", "A:Start", "A:Update"));
  log.clear();
  a->SetInPass(Behaviour::Pass::LateUpdate, true);
  a->SetInPass(Behaviour::Pass::Update, false);
  runtime.Step(0.01f);
  EXPECT_THAT(log, ElementsAre("A:LateUpdate"));
  log.clear();
  a->SetEnabled(false);
  a->SetInPass(Behaviour::Pass::Update, true);
  runtime.Step(0.01f);
  EXPECT_THAT(log, ElementsAre("A:OnDisable"));
  log.clear();
  a->SetEnabled(true);
  runtime.Step(0.01f);
  EXPECT_THAT(log, ElementsAre("A:OnEnable", "A:Update", "A:LateUpdate"));
}

// A scene loaded from inside the update pass destroys behaviours the pass has
// not reached; the pass goes on with those that stay, and the new scene's
// behaviours start in the next frame.
TEST_F(LifecycleTest, SceneLoadedDuringUpdateCutsTheDestroyedOutOfThePass) {
  Recorder* kept = nullptr;
  const int next = runtime.scenes().AddScene("next", [&](Runtime& rt) {
    rt.CreateGameObject("n")->AddComponent<Recorder>(log, "N");
  });
  auto* a = GameObject::Create("a")->AddComponent<Recorder>(log, "A");
  GameObject::Create("b")->AddComponent<Recorder>(log, "B");
  GameObject* k = GameObject::Create("k");
  kept = k->AddComponent<Recorder>(log, "K");
  Object::DontDestroyOnLoad(k);
  GameObject::Create("c")->AddComponent<Recorder>(log, "C");
  runtime.Step(0.01f);
  a->onUpdate = [&] { runtime.scenes().LoadScene(next); };
  log.clear();
  runtime.Step(0.01f);
  EXPECT_THAT(log, ElementsAre("A:FixedUpdate", "B:FixedUpdate", "K:FixedUpdate", "C:FixedUpdate", "A:Update",
                               "A:OnDisable", "A:OnDestroy", "B:OnDisable", "B:OnDestroy", "C:OnDisable",
                               "C:OnDestroy", "N:Awake", "N:OnEnable", "K:Update", "K:LateUpdate"));
  log.clear();
  runtime.Step(0.01f);
  EXPECT_THAT(log, ElementsAre("N:Start", "K:Update", "N:Update", "K:LateUpdate", "N:LateUpdate"));
  EXPECT_TRUE(kept->isActiveAndEnabled());
}

TEST_F(LifecycleTest, ThrowingUpdateIsLoggedAndTheFrameGoesOn) {
  GameObject* go = GameObject::Create("a");
  auto* a = go->AddComponent<Recorder>(log, "A");
  go->AddComponent<Recorder>(log, "B");
  a->onUpdate = [] { throw std::runtime_error("boom"); };
  log.clear();
  runtime.Step(0.1f);
  EXPECT_THAT(log, ElementsAre("A:Start", "B:Start", "A:Update", "B:Update", "A:LateUpdate", "B:LateUpdate"));
}

}  // namespace
}  // namespace platform::engine::enginetest
