/*
 * Drives the runtime's scene manager through single, additive and asynchronous loads and checks
 * which objects survive, which scene is active and when lifecycle calls run. Two scenes are
 * registered up front, and their shared builder makes a root with one child whose Recorder writes
 * to the fixture's log. The tests look objects up by name, keep Ref handles to see destruction,
 * and step the runtime where a load finishes on a later frame.
 */
#include "tests/platform/engine/engine_fixture.h"

namespace platform::engine::enginetest {
namespace {

using ::testing::ElementsAre;

class SceneTest : public EngineTest {
 protected:
  SceneTest() {
    boot = runtime.scenes().AddScene("boot", [this](Runtime& rt) { Build(rt, "boot"); });
    menu = runtime.scenes().AddScene("menu", [this](Runtime& rt) { Build(rt, "menu"); });
  }
  // Only the child gets a Recorder, so a load logs one set of lifecycle calls per scene.
  void Build(Runtime& rt, const std::string& name) {
    GameObject* root = rt.CreateGameObject(name + "-root");
    GameObject* child = GameObject::Create(name + "-child");
    child->transform().SetParent(&root->transform());
    child->AddComponent<Recorder>(log, name);
    // Keeps the order in which builders ran, which shows whether an asynchronous load has built
    // its scene yet.
    built.push_back(name);
  }
  GameObject* Find(const std::string& name) {
    // The search goes through Recorder components, so an object without one, such as "boot-root",
    // gives null even while it is alive.
    for (Recorder* r : Object::FindObjectsOfType<Recorder>())
      if (r->gameObject().name == name) return &r->gameObject();
    return nullptr;
  }
  int boot = -1, menu = -1;
  std::vector<std::string> built;
};

TEST_F(SceneTest, SingleLoadDestroysAllButPersistentObjects) {
  GameObject* early = GameObject::Create("made before any load");
  // The Ref turns false once its object is destroyed, so it can still be tested after the load,
  // when the raw pointer must not be followed.
  Ref<GameObject> earlyRef = early;
  ASSERT_TRUE(runtime.scenes().LoadScene(boot));
  EXPECT_EQ(runtime.scenes().activeSceneIndex(), boot);
  EXPECT_FALSE(earlyRef);

  Ref<GameObject> bootChild = Find("boot-child");
  ASSERT_TRUE(bootChild);
  EXPECT_EQ(bootChild->sceneIndex(), boot);

  GameObject* keeper = GameObject::Create("keeper");
  Object::DontDestroyOnLoad(keeper);
  GameObject* kept = GameObject::Create("kept child");
  // The child was never marked itself: parenting it under a persistent object makes it persistent
  // and takes it out of its scene, hence index -1.
  kept->transform().SetParent(&keeper->transform());
  EXPECT_TRUE(kept->persistent());
  EXPECT_EQ(kept->sceneIndex(), -1);

  // Drops the entries from loading boot, so the list below shows just this load: the old scene is
  // torn down before the new one is built.
  log.clear();
  ASSERT_TRUE(runtime.scenes().LoadScene(menu));
  EXPECT_FALSE(bootChild);
  EXPECT_THAT(log, ElementsAre("boot:OnDisable", "boot:OnDestroy", "menu:Awake", "menu:OnEnable"));
  EXPECT_TRUE(keeper->alive());
  EXPECT_TRUE(kept->alive());
  EXPECT_EQ(runtime.scenes().activeSceneIndex(), menu);
  EXPECT_THAT(runtime.scenes().loadedScenes(), ElementsAre(menu));
}

TEST_F(SceneTest, AdditiveLoadKeepsObjectsAndUnloadDestroysOnlyItsOwn) {
  runtime.scenes().LoadScene(boot);
  runtime.scenes().LoadScene(menu, LoadSceneMode::Additive);
  EXPECT_EQ(runtime.scenes().activeSceneIndex(), boot);
  EXPECT_THAT(runtime.scenes().loadedScenes(), ElementsAre(boot, menu));
  Ref<GameObject> b = Find("boot-child");
  Ref<GameObject> m = Find("menu-child");
  EXPECT_TRUE(b && m);

  EXPECT_TRUE(runtime.scenes().UnloadScene(menu));
  EXPECT_FALSE(m);
  EXPECT_TRUE(b);
  EXPECT_FALSE(runtime.scenes().UnloadScene(boot));  // the last scene stays
  // Just the two indexes given out by AddScene exist, so 7 and -1 are both refused, one with false
  // and the other with a null operation.
  EXPECT_FALSE(runtime.scenes().LoadScene(7));
  EXPECT_EQ(runtime.scenes().LoadSceneAsync(-1), nullptr);
}

TEST_F(SceneTest, AsyncLoadHoldsAtNinetyPercentUntilActivationIsAllowed) {
  runtime.scenes().LoadScene(boot);
  auto op = runtime.scenes().LoadSceneAsync(menu);
  ASSERT_TRUE(op);
  // Has to come before the first Step, because a load that is allowed to activate does so on the
  // next frame.
  op->SetAllowSceneActivation(false);
  bool completed = false;
  op->AddCompletionListener([&] { completed = true; });
  EXPECT_FLOAT_EQ(op->progress(), 0.0f);
  for (int i = 0; i < 5; ++i) {
    runtime.Step(0.1f);
    EXPECT_FLOAT_EQ(op->progress(), 0.9f);
    EXPECT_FALSE(op->isDone());
  }
  EXPECT_THAT(built, ElementsAre("boot"));
  EXPECT_EQ(runtime.scenes().activeSceneIndex(), boot);

  op->SetAllowSceneActivation(true);
  EXPECT_FALSE(op->isDone());  // activation waits for the next frame
  runtime.Step(0.1f);
  EXPECT_TRUE(op->isDone());
  EXPECT_FLOAT_EQ(op->progress(), 1.0f);
  EXPECT_TRUE(completed);
  EXPECT_EQ(runtime.scenes().activeSceneIndex(), menu);
  EXPECT_THAT(built, ElementsAre("boot", "menu"));
  EXPECT_EQ(Find("boot-child"), nullptr);

  bool late = false;
  // No Step follows: a listener added to a finished operation is called at once, inside this call.
  op->AddCompletionListener([&] { late = true; });
  EXPECT_TRUE(late);
}

TEST_F(SceneTest, AsyncLoadAllowedFromTheStartActivatesOnTheNextFrame) {
  auto op = runtime.scenes().LoadSceneAsync(boot);
  EXPECT_FALSE(op->isDone());
  runtime.Step(0.1f);
  EXPECT_TRUE(op->isDone());
  // The new scene's behaviours start in the same frame: activation precedes the update pass.
  EXPECT_THAT(log, ElementsAre("boot:Awake", "boot:OnEnable", "boot:Start", "boot:Update", "boot:LateUpdate"));
}

}  // namespace
}  // namespace platform::engine::enginetest
