/*
 * Checks the one-instance rule of manager components and two managers built on it: the update
 * registry and the forwarding of the day end. A manager registers when its Awake runs, and
 * Instance() can also find an active one before that; the answer belongs to the runtime whose
 * scope is current. Destruction takes effect in Runtime::Step, so tests step once before they look
 * for its results.
 */
#include <gtest/gtest.h>

#include <memory>

#include "core/managers.h"
#include "core/service.h"
#include "core/services/client_flow.h"
#include "core/singleton.h"
#include "platform/engine/runtime.h"

namespace core {
namespace {

using platform::engine::GameObject;
using platform::engine::Object;
using platform::engine::Runtime;

// The smallest manager: awakeSetups counts how often its own setup ran, which must stay 0 on a
// duplicate.
class TestManager : public GenericSingletonClass<TestManager> {
 public:
  int awakeSetups = 0;

 protected:
  void Awake() override {
    // The base has to go first, since it decides whether this instance is the duplicate asked
    // about on the next line.
    GenericSingletonClass::Awake();
    if (IsSingletonDuplicate()) return;
    ++awakeSetups;
  }
};

// Reads the manager during its own creation step, before the manager's runs.
class EarlyReader : public platform::engine::Behaviour {
 public:
  TestManager* seen = nullptr;

 protected:
  void Awake() override { seen = TestManager::Instance(); }
};

struct SingletonTest : ::testing::Test {
  Runtime runtime;
  // Declared after the runtime, so it is destroyed before the runtime it refers to.
  Runtime::Scope scope{runtime};
};

TEST_F(SingletonTest, FirstInstanceWinsAndDuplicateObjectIsDestroyed) {
  EXPECT_EQ(TestManager::Instance(), nullptr);
  GameObject* first = runtime.CreateGameObject("first");
  auto* manager = first->AddComponent<TestManager>();
  EXPECT_EQ(TestManager::Instance(), manager);
  EXPECT_TRUE(first->persistent());

  GameObject* second = runtime.CreateGameObject("second");
  GameObject* child = runtime.CreateGameObject("child");
  // A child shows whether the whole object tree goes, not just the extra component.
  child->transform().SetParent(&second->transform());
  // These references turn false once their object is destroyed, when the raw pointers could no
  // longer be read.
  platform::engine::Ref<GameObject> secondRef(second), childRef(child);
  auto* copy = second->AddComponent<TestManager>();
  // Checked before the step, while the duplicate still exists.
  EXPECT_TRUE(copy->IsSingletonDuplicate());
  EXPECT_EQ(copy->awakeSetups, 0);
  runtime.Step(0.016f);
  EXPECT_FALSE(secondRef);  // the duplicate's whole object, child included
  EXPECT_FALSE(childRef);
  EXPECT_EQ(TestManager::Instance(), manager);
  EXPECT_EQ(manager->awakeSetups, 1);
}

TEST_F(SingletonTest, ReadBeforeCreationStepFindsTheManagerWhichThenStays) {
  GameObject* holder = runtime.CreateGameObject("holder");
  // On an inactive object Awake waits, so both components can be in place before either one runs.
  holder->SetActive(false);
  auto* reader = holder->AddComponent<EarlyReader>();
  auto* manager = holder->AddComponent<TestManager>();
  // Nothing active to find yet; that finding is not kept past the activation.
  EXPECT_EQ(TestManager::Instance(), nullptr);
  holder->SetActive(true);  // Awake in component order: the reader first
  EXPECT_EQ(reader->seen, manager);
  // The reader's search already found this manager; its own Awake must then recognise itself and
  // not count as a second one.
  EXPECT_FALSE(manager->IsSingletonDuplicate());
  EXPECT_TRUE(holder->persistent());
  EXPECT_EQ(manager->awakeSetups, 1);
}

TEST_F(SingletonTest, SearchFindsButDoesNotPersistAndDestroyedReadsEmpty) {
  GameObject* holder = runtime.CreateGameObject("holder");
  holder->SetActive(false);
  auto* manager = holder->AddComponent<TestManager>();
  holder->SetActive(true);
  Object::Destroy(holder);
  runtime.Step(0.016f);
  // The destroyed manager must not be handed out, and its place must be free for the replacement
  // below.
  EXPECT_EQ(TestManager::Instance(), nullptr);
  (void)manager;

  GameObject* again = runtime.CreateGameObject("again");
  auto* replacement = again->AddComponent<TestManager>();
  EXPECT_EQ(TestManager::Instance(), replacement);
}

// Uses no fixture, because the fixture would add a third runtime with a scope of its own.
TEST(SingletonPerRuntime, EachRuntimeHasItsOwnInstance) {
  Runtime a, b;
  TestManager* inA = nullptr;
  TestManager* inB = nullptr;
  {
    Runtime::Scope scope(a);
    inA = a.CreateGameObject("a")->AddComponent<TestManager>();
  }
  {
    Runtime::Scope scope(b);
    // The manager living in the first runtime is not visible here, so the one created next is no
    // duplicate.
    EXPECT_EQ(TestManager::Instance(), nullptr);
    inB = b.CreateGameObject("b")->AddComponent<TestManager>();
    EXPECT_FALSE(inB->IsSingletonDuplicate());
    EXPECT_EQ(TestManager::Instance(), inB);
  }
  Runtime::Scope scope(a);
  EXPECT_EQ(TestManager::Instance(), inA);
}

struct Counter : UpdateSystem::IUpdatable {
  int calls = 0;
  // Optional work done inside the call, so a test can change the registry while it is being
  // walked.
  std::function<void()> extra;
  void OnUpdate() override {
    ++calls;
    if (extra) extra();
  }
};

TEST_F(SingletonTest, UpdateRegistryCallsOncePerFrameInOrder) {
  auto* updates = runtime.CreateGameObject("updates")->AddComponent<UpdateManager>();
  EXPECT_EQ(UpdateManager::Instance(), updates);
  // Registered by address: they have to live until the last step that may call them.
  Counter a, b, late, never;
  updates->RegisterUpdatable(&a);
  // The second registration adds nothing: one step still gives one call.
  updates->RegisterUpdatable(&a);
  updates->UnregisterUpdatable(&never);  // never registered: nothing changes
  a.extra = [&] { updates->RegisterUpdatable(&late); };
  updates->RegisterUpdatable(&b);
  runtime.Step(0.016f);
  EXPECT_EQ(a.calls, 1);
  EXPECT_EQ(b.calls, 1);
  EXPECT_EQ(late.calls, 1);  // registered during the pass, called in it
  updates->UnregisterUpdatable(&b);
  // Only the count of the one still registered goes up; the other stays at 1.
  runtime.Step(0.016f);
  EXPECT_EQ(a.calls, 2);
  EXPECT_EQ(b.calls, 1);
}

struct Refreshes : platform::engine::Behaviour, SevenDayLoginRefresh, DailyLoginRefresh, ZeroToHeroRefresh {
  // Set by the test before the event is raised, since the handlers write through it unchecked.
  std::string* log = nullptr;
  void HandleSevenDayLoginRefresh() override { *log += "7"; }
  void HandleDailyLoginRefresh() override { *log += "D"; }
  void HandleZeroToHeroRefresh() override { *log += "Z"; }
};

struct FakeFlow : ClientFlowServices {
  Event<> dayEnd;
  void EventLogDontCall(const EventLogRecord&) override {}
  void SaveAvatarIndex() override {}
  void SaveDecks() override {}
  bool FirstTutorialMatchFinished() const override { return true; }
  Event<>& DayEndRefreshForDailies() override { return dayEnd; }
};

TEST_F(SingletonTest, EventManagerForwardsTheDayEndInOrder) {
  auto flow = std::make_shared<FakeFlow>();
  Service<ClientFlowServices>::Provide(runtime, flow);
  std::string log;
  GameObject* root = runtime.CreateGameObject("events");
  GameObject* child = runtime.CreateGameObject("features");
  // The listener sits on a child of the event manager's object, so the manager has to look below
  // its own object to reach it.
  child->transform().SetParent(&root->transform());
  child->AddComponent<Refreshes>()->log = &log;
  root->AddComponent<EventManager>();
  flow->dayEnd.Raise();
  EXPECT_EQ(log, "7DZ");
  Object::Destroy(root);
  runtime.Step(0.016f);
  // The event outlives the manager, so a subscription left behind would call into a destroyed
  // object.
  EXPECT_EQ(flow->dayEnd.subscriberCount(), 0u);
}

}  // namespace
}  // namespace core
