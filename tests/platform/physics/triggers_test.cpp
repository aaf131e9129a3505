#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/engine/runtime.h"
#include "platform/physics/physics_world.h"

namespace platform::physics {
namespace {

using engine::GameObject;
using engine::Runtime;

// Writes "<own name> <event> <other name> @<fixed step>" for each event.
class Recorder : public engine::Behaviour, public ITriggerListener {
 public:
  explicit Recorder(std::vector<std::string>* log) : log_(log) {}
  void OnTriggerEnter(Collider& other) override { Write("enter", other); }
  void OnTriggerStay(Collider& other) override { Write("stay", other); }
  void OnTriggerExit(Collider& other) override { Write("exit", other); }

 private:
  void Write(const char* what, Collider& other) {
    long step = std::lround(runtime().time().fixedTime() / runtime().time().fixedDeltaTime());
    log_->push_back(name() + " " + what + " " + other.name() + " @" + std::to_string(step));
  }
  std::vector<std::string>* log_;
};

struct Arena {
  std::vector<std::string> log;  // outlives the Runtime: teardown may still log exits
  Runtime runtime;
  Runtime::Scope scope{runtime};
  GameObject* trap = nullptr;
  BoxCollider* trapBox = nullptr;

  Arena() {
    trap = runtime.CreateGameObject("trap");
    trapBox = trap->AddComponent<BoxCollider>();
    trapBox->SetTrigger(true);
    trap->AddComponent<Recorder>(&log);
  }
  SphereCollider* Enemy(const std::string& name, Vector3 at, bool listens = false) {
    GameObject* go = runtime.CreateGameObject(name);
    go->tag = "Enemy";
    go->transform().SetPosition(at);
    auto* c = go->AddComponent<SphereCollider>();
    c->SetRadius(0.25f);
    if (listens) go->AddComponent<Recorder>(&log);
    return c;
  }
  // One frame of 0.1 s: five fixed steps of 0.02 s.
  void Frame() { runtime.Step(0.1f); }
  std::vector<std::string> Take() { return std::exchange(log, {}); }
};

TEST(Triggers, EnterThenStayOnEveryFixedStepThenExit) {
  Arena a;
  SphereCollider* e = a.Enemy("e", {0, 0, 3}, /*listens=*/true);
  a.Frame();
  EXPECT_TRUE(a.Take().empty());

  e->transform().SetPosition({0, 0, 0.6f});
  a.Frame();  // steps 6..10
  EXPECT_EQ(a.Take(), (std::vector<std::string>{
                          "trap enter e @6", "e enter trap @6", "trap stay e @7", "e stay trap @7",
                          "trap stay e @8", "e stay trap @8", "trap stay e @9", "e stay trap @9",
                          "trap stay e @10", "e stay trap @10"}));

  e->transform().SetPosition({0, 0, 3});
  a.Frame();
  EXPECT_EQ(a.Take(), (std::vector<std::string>{"trap exit e @11", "e exit trap @11"}));
  a.Frame();
  EXPECT_TRUE(a.Take().empty());

  e->transform().SetPosition({0, 0, 0});  // re-entry is a new enter
  a.Frame();
  std::vector<std::string> again = a.Take();
  ASSERT_FALSE(again.empty());
  EXPECT_EQ(again[0], "trap enter e @21");
}

TEST(Triggers, ExitWhenDisabledDeactivatedOrDestroyed) {
  Arena a;
  SphereCollider* e1 = a.Enemy("e1", {0, 0, 0});
  SphereCollider* e2 = a.Enemy("e2", {0.1f, 0, 0});
  SphereCollider* e3 = a.Enemy("e3", {-0.1f, 0, 0});
  a.runtime.Step(0.02f);
  EXPECT_EQ(a.Take(), (std::vector<std::string>{"trap enter e1 @1", "trap enter e2 @1", "trap enter e3 @1"}));

  e1->SetEnabled(false);
  e2->gameObject().SetActive(false);
  a.runtime.Step(0.02f);
  EXPECT_EQ(a.Take(), (std::vector<std::string>{"trap exit e1 @2", "trap exit e2 @2", "trap stay e3 @2"}));

  // Disabled and re-enabled between steps: still an exit, then a new enter.
  e3->SetEnabled(false);
  e3->SetEnabled(true);
  a.runtime.Step(0.02f);
  EXPECT_EQ(a.Take(), (std::vector<std::string>{"trap exit e3 @3", "trap enter e3 @3"}));

  engine::Object::Destroy(&e3->gameObject());
  a.runtime.Step(0.01f);  // no fixed step due; the exit comes as it goes
  EXPECT_EQ(a.Take(), (std::vector<std::string>{"trap exit e3 @3"}));
  a.runtime.Step(0.02f);
  EXPECT_TRUE(a.Take().empty());

  // Switching the trigger itself off: its own behaviour hears the exits.
  e1->SetEnabled(true);
  a.runtime.Step(0.02f);
  EXPECT_EQ(a.Take(), (std::vector<std::string>{"trap enter e1 @5"}));
  a.trapBox->SetEnabled(false);
  a.runtime.Step(0.02f);
  EXPECT_EQ(a.Take(), (std::vector<std::string>{"trap exit e1 @6"}));
  a.runtime.Step(0.02f);
  EXPECT_TRUE(a.Take().empty());
}

TEST(Triggers, OnlyPairsWithATriggerAndOnlyLiveListeners) {
  Arena a;
  a.trapBox->SetTrigger(false);
  a.Enemy("solid", {0, 0, 0}, /*listens=*/true);
  a.Frame();
  EXPECT_TRUE(a.Take().empty());

  a.trapBox->SetTrigger(true);
  a.trap->GetComponent<Recorder>()->SetEnabled(false);  // a disabled listener hears nothing
  a.runtime.Step(0.02f);
  EXPECT_EQ(a.Take(), (std::vector<std::string>{"solid enter trap @6"}));

  // Two triggers meet once, not twice.
  GameObject* cloud = a.runtime.CreateGameObject("cloud");
  auto* cb = cloud->AddComponent<SphereCollider>();
  cb->SetTrigger(true);
  cloud->AddComponent<Recorder>(&a.log);
  a.runtime.Step(0.02f);
  EXPECT_EQ(a.Take(), (std::vector<std::string>{"solid stay trap @7", "cloud enter trap @7", "solid enter cloud @7",
                                                "cloud enter solid @7"}));
}

// An object's listeners are kept between steps; adding or destroying one
// shows from the next step.
TEST(Triggers, ListenersAddedOrDestroyedLaterAreHeardOrDropped) {
  Arena a;
  SphereCollider* e = a.Enemy("e", {0, 0, 0});
  a.runtime.Step(0.02f);
  EXPECT_EQ(a.Take(), (std::vector<std::string>{"trap enter e @1"}));

  e->gameObject().AddComponent<Recorder>(&a.log);
  a.runtime.Step(0.02f);
  EXPECT_EQ(a.Take(), (std::vector<std::string>{"trap stay e @2", "e stay trap @2"}));

  engine::Object::Destroy(a.trap->GetComponent<Recorder>());
  a.runtime.Step(0.02f);  // destroyed at the end of this frame, after its step
  a.Take();
  a.runtime.Step(0.02f);
  EXPECT_EQ(a.Take(), (std::vector<std::string>{"e stay trap @4"}));
}

// A pair whose objects have no listener is told to nobody, yet it is kept:
// a listener added later hears it stay, then leave; one added by a listener
// earlier in the same step hears it in that step.
TEST(Triggers, PairsNobodyListensToAreKeptForLaterListeners) {
  Arena a;
  a.trap->transform().SetPosition({50, 0, 0});
  class Adder : public engine::Behaviour, public ITriggerListener {
   public:
    Adder(GameObject* to, std::vector<std::string>* log) : to_(to), log_(log) {}
    void OnTriggerEnter(Collider&) override { to_->AddComponent<Recorder>(log_); }

   private:
    GameObject* to_;
    std::vector<std::string>* log_;
  };
  auto trigger = [&](const std::string& name, Vector3 at) {
    SphereCollider* c = a.Enemy(name, at);
    c->SetTrigger(true);
    return c;
  };
  // Joined first, so their pair comes before the silent ones in a step.
  SphereCollider* door = trigger("door", {-20, 0, 0});
  SphereCollider* key = trigger("key", {-30, 0, 0});
  SphereCollider* c = trigger("c", {10, 0, 0});
  trigger("d", {10.2f, 0, 0});
  SphereCollider* e = trigger("e", {20, 0, 0});
  trigger("f", {20.2f, 0, 0});
  door->gameObject().AddComponent<Adder>(&c->gameObject(), &a.log);
  a.runtime.Step(0.02f);
  a.runtime.Step(0.02f);
  EXPECT_TRUE(a.Take().empty());

  e->gameObject().AddComponent<Recorder>(&a.log);
  key->transform().SetPosition({-20.1f, 0, 0});
  a.runtime.Step(0.02f);
  EXPECT_EQ(a.Take(), (std::vector<std::string>{"c stay d @3", "e stay f @3"}));

  e->transform().SetPosition({25, 0, 0});
  a.runtime.Step(0.02f);
  EXPECT_EQ(a.Take(), (std::vector<std::string>{"e exit f @4", "c stay d @4"}));
}

// Listeners gained by objects whose pairs nobody heard so far hear them as
// if every pair had been kept: an exit of a partner disabled before, a stay
// of a pair that met steps ago, and, when a listener adds them in the middle
// of a step, the exits, stays and enters after its own pair in that step.
TEST(Triggers, LateListenersHearWhatEveryPairWouldTell) {
  Arena a;
  a.trap->transform().SetPosition({50, 0, 0});
  class Adder : public engine::Behaviour, public ITriggerListener {
   public:
    Adder(std::vector<GameObject*> to, std::vector<std::string>* log) : to_(std::move(to)), log_(log) {}
    void OnTriggerExit(Collider&) override {
      for (GameObject* go : to_) go->AddComponent<Recorder>(log_);
    }

   private:
    std::vector<GameObject*> to_;
    std::vector<std::string>* log_;
  };
  std::map<std::string, Collider*> c;
  auto trigger = [&](const std::string& name, float x) {
    SphereCollider* sphere = a.Enemy(name, {x, 0, 0});
    sphere->SetTrigger(true);
    c[name] = sphere;
  };
  // In join order, so the door's pair comes first in a step.
  trigger("door", -20);
  trigger("key", -20.1f);
  trigger("a", -30);
  trigger("b", -30.2f);
  trigger("c", 10);
  trigger("d", 10.2f);
  trigger("p", 20);
  trigger("s", 20.2f);
  trigger("q", 30);
  trigger("t", 30.2f);
  trigger("r", 60);
  trigger("u", 61);
  GameObject* lid = a.runtime.CreateGameObject("lid");
  lid->transform().SetPosition({40, 0, 0});
  auto* lidBox = lid->AddComponent<BoxCollider>();
  lidBox->SetTrigger(true);
  c["lid"] = lidBox;
  trigger("m", 40.5f);
  trigger("w", 70);
  c["v"] = a.Enemy("v", {70.2f, 0, 0});
  auto object = [&](const std::string& name) { return &c[name]->gameObject(); };
  object("door")->AddComponent<Adder>(std::vector<GameObject*>{object("p"), object("q"), object("r"), lid, object("w")},
                                      &a.log);
  a.runtime.Step(0.02f);
  a.runtime.Step(0.02f);
  EXPECT_TRUE(a.Take().empty());

  c["d"]->SetEnabled(false);
  object("c")->AddComponent<Recorder>(&a.log);
  object("a")->AddComponent<Recorder>(&a.log);
  a.runtime.Step(0.02f);
  EXPECT_EQ(a.Take(), (std::vector<std::string>{"c exit d @3", "a stay b @3"}));

  c["key"]->transform().SetPosition({-25, 0, 0});
  c["t"]->transform().SetPosition({35, 0, 0});
  c["u"]->transform().SetPosition({60.3f, 0, 0});
  lid->transform().SetPosition({45, 0, 0});
  c["w"]->SetTrigger(false);  // two bodies make no pair
  a.runtime.Step(0.02f);
  EXPECT_EQ(a.Take(), (std::vector<std::string>{"q exit t @4", "lid exit m @4", "w exit v @4", "a stay b @4",
                                                "p stay s @4", "r enter u @4"}));
  a.runtime.Step(0.02f);
  EXPECT_EQ(a.Take(), (std::vector<std::string>{"a stay b @5", "p stay s @5", "r stay u @5"}));
}

// A listener that adds another to its own object in the middle of a step:
// the object's later pairs in that step still go to the listeners it had
// when the step first told it, while the look at the listeners takes its
// new set; the new one hears from the next step on.
TEST(Triggers, AListenerAddedToAToldObjectWaitsForTheNextStep) {
  Arena a;
  a.trap->transform().SetPosition({50, 0, 0});
  class Caller : public engine::Behaviour, public ITriggerListener {
   public:
    explicit Caller(std::vector<std::string>* log) : log_(log) {}
    void OnTriggerEnter(Collider& other) override {
      log_->push_back("caller enter " + other.name());
      if (!added_) gameObject().AddComponent<Recorder>(log_);
      added_ = true;
    }
    void OnTriggerStay(Collider& other) override { log_->push_back("caller stay " + other.name()); }

   private:
    std::vector<std::string>* log_;
    bool added_ = false;
  };
  GameObject* bell = a.runtime.CreateGameObject("bell");
  auto* sphere = bell->AddComponent<SphereCollider>();
  sphere->SetTrigger(true);
  bell->AddComponent<Caller>(&a.log);
  for (const char* name : {"x", "y"}) a.Enemy(name, {0.1f, 0, 0})->SetTrigger(true);
  a.runtime.Step(0.02f);
  EXPECT_EQ(a.Take(), (std::vector<std::string>{"caller enter x", "caller enter y"}));
  a.runtime.Step(0.02f);
  EXPECT_EQ(a.Take(), (std::vector<std::string>{"caller stay x", "bell stay x @2", "caller stay y", "bell stay y @2"}));
}

// A reactivated object's collider takes its place by join order again.
TEST(Triggers, ReactivatedObjectKeepsItsJoinOrder) {
  Arena a;
  SphereCollider* e1 = a.Enemy("e1", {0, 0, 0});
  a.Enemy("e2", {0.1f, 0, 0});
  e1->gameObject().SetActive(false);
  a.runtime.Step(0.02f);
  EXPECT_EQ(a.Take(), (std::vector<std::string>{"trap enter e2 @1"}));
  e1->gameObject().SetActive(true);
  a.runtime.Step(0.02f);
  EXPECT_EQ(a.Take(), (std::vector<std::string>{"trap enter e1 @2", "trap stay e2 @2"}));
}

// Triggers and bodies on one line overtake each other from step to step, some
// go and some come: each step hears of exactly the overlapping pairs, as a
// test of every pair says, whatever order the colliders were in the step
// before, and none while no trigger is left.
TEST(Triggers, OvertakingCollidersMissNoPair) {
  std::vector<std::string> log;
  Runtime rt;
  Runtime::Scope scope(rt);
  struct Mover {
    SphereCollider* collider;
    float x;
    float speed;
  };
  std::vector<Mover> movers;
  auto add = [&](const std::string& name, bool trigger, float x, float speed) {
    GameObject* go = rt.CreateGameObject(name);
    go->transform().SetPosition({x, 0, 0});
    auto* c = go->AddComponent<SphereCollider>();
    c->SetRadius(0.3f);
    c->SetTrigger(trigger);
    go->AddComponent<Recorder>(&log);
    movers.push_back({c, x, speed});
  };
  for (int i = 0; i < 10; ++i)
    add((i % 3 == 0 ? "t" : "b") + std::to_string(i), i % 3 == 0, static_cast<float>((i * 7) % 10) - 5,
        static_cast<float>((i * 3) % 7) - 3);
  for (int step = 1; step <= 60; ++step) {
    for (Mover& m : movers) {
      m.x += m.speed * 0.02f * 10;
      if (m.x > 6 || m.x < -6) m.speed = -m.speed;
      m.collider->transform().SetPosition({m.x, 0, 0});
    }
    // Gone at the end of this frame, after its step: it is freed by the step,
    // so what the others may still hear of it is taken before.
    std::optional<Mover> gone;
    std::optional<std::decay_t<decltype(movers[0].collider->WorldSphere())>> goneSphere;
    std::string goneName;
    bool goneTrigger = false;
    if (step == 20) {
      gone = movers[4];
      goneSphere = gone->collider->WorldSphere();
      goneName = gone->collider->name();
      goneTrigger = gone->collider->isTrigger();
      engine::Object::Destroy(&gone->collider->gameObject());
      movers.erase(movers.begin() + 4);
    }
    if (step == 30) add("t10", true, 0, 2.5f);
    // A few steps without any trigger, the bodies in a heap meanwhile (no
    // pair among them), then all the triggers back.
    if (step == 44 || step == 47)
      for (Mover& m : movers) {
        if (m.collider->isTrigger()) m.collider->SetEnabled(step == 47);
        else if (step == 44) m.collider->transform().SetPosition({m.x = 6, 0, 0});
      }
    rt.Step(0.02f);
    std::vector<std::string> heard;
    for (const std::string& line : log)
      if (line.find(" exit ") == std::string::npos) heard.push_back(line.substr(0, line.find(" @")));
    log.clear();
    std::vector<std::string> expected;
    for (const Mover& t : movers) {
      // An object on its way out hears nothing more.
      if (!t.collider->enabled() || t.collider->gameObject().destroyPending()) continue;
      for (const Mover& o : movers) {
        if (&o == &t || !o.collider->enabled() || !(t.collider->isTrigger() || o.collider->isTrigger())) continue;
        if (!Overlaps(t.collider->WorldSphere(), o.collider->WorldSphere())) continue;
        expected.push_back(t.collider->name() + " " + o.collider->name());
      }
      if (gone && (t.collider->isTrigger() || goneTrigger) && Overlaps(t.collider->WorldSphere(), *goneSphere))
        expected.push_back(t.collider->name() + " " + goneName);
    }
    for (std::string& line : heard) line.erase(line.find(' '), line.find(' ', line.find(' ') + 1) - line.find(' '));
    std::sort(heard.begin(), heard.end());
    std::sort(expected.begin(), expected.end());
    ASSERT_EQ(heard, expected) << "step " << step;
  }
}

// Triggers that all listen wander back and forth along a line: each step
// tells, in pair order (by join order), first the exits of the pairs that
// parted, then each overlapping pair entering or staying, the earlier
// joined side first, as a model of the last and the present pairs says.
TEST(Triggers, EachStepTellsExitsThenMeetingsInPairOrder) {
  std::vector<std::string> log;
  Runtime rt;
  Runtime::Scope scope(rt);
  std::vector<SphereCollider*> colliders;
  std::vector<float> x, speed;
  for (int i = 0; i < 8; ++i) {
    GameObject* go = rt.CreateGameObject("m" + std::to_string(i));
    x.push_back(static_cast<float>((i * 5) % 8) - 4);
    speed.push_back(static_cast<float>((i * 3) % 5) - 2);
    go->transform().SetPosition({x.back(), 0, 0});
    auto* c = go->AddComponent<SphereCollider>();
    c->SetRadius(0.4f);
    c->SetTrigger(true);
    go->AddComponent<Recorder>(&log);
    colliders.push_back(c);
  }
  std::vector<std::pair<int, int>> last;
  int exits = 0, enters = 0, stays = 0;
  for (int step = 1; step <= 80; ++step) {
    for (size_t i = 0; i < colliders.size(); ++i) {
      x[i] += speed[i] * 0.02f * 5;
      if (x[i] > 5 || x[i] < -5) speed[i] = -speed[i];
      // Some stand still a while, so pairs also stay unchanged.
      if (step % 10 < 3 && i % 2 == 0) continue;
      colliders[i]->transform().SetPosition({x[i], 0, 0});
    }
    rt.Step(0.02f);
    std::vector<std::pair<int, int>> now;
    for (int i = 0; i < 8; ++i)
      for (int j = i + 1; j < 8; ++j)
        if (Overlaps(colliders[i]->WorldSphere(), colliders[j]->WorldSphere())) now.push_back({i, j});
    std::vector<std::string> expected;
    const std::string at = " @" + std::to_string(step);
    auto both = [&](std::pair<int, int> p, const char* what) {
      const std::string a = "m" + std::to_string(p.first), b = "m" + std::to_string(p.second);
      expected.push_back(a + " " + what + " " + b + at);
      expected.push_back(b + " " + what + " " + a + at);
    };
    for (auto p : last)
      if (std::find(now.begin(), now.end(), p) == now.end()) {
        both(p, "exit");
        ++exits;
      }
    for (auto p : now) {
      const bool was = std::find(last.begin(), last.end(), p) != last.end();
      both(p, was ? "stay" : "enter");
      ++(was ? stays : enters);
    }
    ASSERT_EQ(std::exchange(log, {}), expected) << "step " << step;
    last = now;
  }
  // The walk met every kind of change.
  EXPECT_GT(exits, 5);
  EXPECT_GT(enters, 5);
  EXPECT_GT(stays, 5);
}

// Triggers wandering over two rows of bodies far apart in z (as on the two
// boards), some bodies moved from one row to the other or far off, one
// collider turned from trigger to body and back, a trigger and a body a
// while at a place that is no number, and a listener added to a quiet
// object midway: every step hears exactly the overlapping pairs with
// a trigger among them that a test of every pair finds, entering when they
// newly overlap.
TEST(Triggers, CrowdsSpreadOverBothAxesMissNoPair) {
  std::vector<std::string> log;
  Runtime rt;
  Runtime::Scope scope(rt);
  struct Thing {
    GameObject* go;
    SphereCollider* collider;
  };
  std::vector<Thing> things;
  auto add = [&](const std::string& name, Vector3 at, float radius, bool trigger, bool listens) {
    GameObject* go = rt.CreateGameObject(name);
    go->transform().SetPosition(at);
    auto* c = go->AddComponent<SphereCollider>();
    c->SetRadius(radius);
    c->SetTrigger(trigger);
    if (listens) go->AddComponent<Recorder>(&log);
    things.push_back({go, c});
  };
  for (int row = 0; row < 2; ++row)
    for (int i = 0; i < 10; ++i)
      add("b" + std::to_string(row) + "_" + std::to_string(i),
          {static_cast<float>(i % 5) * 3, 0, (row == 0 ? -5.0f : 15.0f) - static_cast<float>(i / 5) * 2}, 0.5f, false,
          true);
  for (int i = 0; i < 8; ++i) add("t" + std::to_string(i), {}, 0.4f + 0.1f * static_cast<float>(i % 3), true, i != 7);
  auto place = [](int i, int step) {
    const float s = static_cast<float>(step) * 0.05f + static_cast<float>(i);
    return Vector3{6 + 8 * std::sin(s * 0.7f), 0, 5 + 12 * std::cos(s * (0.3f + 0.05f * static_cast<float>(i)))};
  };
  std::vector<std::pair<std::string, std::string>> was;
  for (int step = 1; step <= 160; ++step) {
    for (int i = 0; i < 8; ++i) things[20 + static_cast<size_t>(i)].go->transform().SetPosition(place(i, step));
    // A while with a bound that is no number: it meets nothing, the rest go on.
    if (step >= 130 && step < 140) things[24].go->transform().SetPosition({NAN, 0, 0});
    if (step >= 135 && step < 145) things[5].go->transform().SetPosition({0, 0, NAN});
    if (step == 145) things[5].go->transform().SetPosition({0, 0, -7});
    if (step == 40) things[3].go->transform().SetPosition({6, 0, 15});   // to the other row
    if (step == 60) things[12].go->transform().SetPosition({6, 0, 400});  // far off
    if (step == 80) things[12].go->transform().SetPosition({6, 0, 5});    // between the rows
    if (step == 90) things[21].collider->SetTrigger(false);
    if (step == 110) things[21].collider->SetTrigger(true);
    if (step == 120) things[27].go->AddComponent<Recorder>(&log);
    rt.Step(0.02f);
    std::vector<std::pair<std::string, std::string>> now;
    std::vector<std::string> expected;
    for (const Thing& a : things)
      for (const Thing& b : things) {
        if (&a == &b || !(a.collider->isTrigger() || b.collider->isTrigger())) continue;
        if (!Overlaps(a.collider->WorldSphere(), b.collider->WorldSphere())) continue;
        now.emplace_back(a.go->name, b.go->name);
        if (!a.go->GetComponent<Recorder>()) continue;
        const bool stays = std::find(was.begin(), was.end(), now.back()) != was.end();
        expected.push_back(a.go->name + (stays ? " stay " : " enter ") + b.go->name);
      }
    std::vector<std::string> heard;
    for (const std::string& line : log)
      if (line.find(" exit ") == std::string::npos) heard.push_back(line.substr(0, line.find(" @")));
    log.clear();
    std::sort(heard.begin(), heard.end());
    std::sort(expected.begin(), expected.end());
    ASSERT_EQ(heard, expected) << "step " << step;
    was = std::move(now);
  }
}

// A shape with a NaN in it (in its position, its size or a box's rotation)
// touches nothing, in the steps and in the queries, and the other pairs are
// all found around it. A NaN bound leaves the sweep order without a meaning:
// here, joined between c and b, it once kept a from meeting b and the wall,
// c (further along x) being taken for the end of a's reach.
TEST(Triggers, NaNShapesTouchNothingAndHideNoOtherPair) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* what;
    bool box;
    Vector3 at;
    float radius;       // a sphere's
    Vector3 size;       // a box's
    Quaternion turned;  // a box's
    bool nan = true;    // holds a NaN: no query finds it either
  };
  const Case cases[] = {
      {"sphere at a NaN x", false, {nan, 0, 0}, 0.5f, {}, {}},
      {"sphere at a NaN z", false, {1, 0, nan}, 0.5f, {}, {}},
      {"sphere of a NaN radius", false, {1, 0, 0}, nan, {}, {}},
      {"box of a NaN size", true, {1, 0, 0}, 0, {1, nan, 1}, {}},
      {"box at a NaN y", true, {1, nan, 0}, 0, {1, 1, 1}, {}},
      {"box of a NaN rotation", true, {1, 0, 0}, 0, {1, 1, 1}, {nan, 0, 0, 1}},
      // Its bound along x is NaN (infinity less infinity): it is left out too.
      // (A query, whose tests see no NaN, finds it.)
      {"sphere of an infinite radius at an infinite x", false, {inf, 0, 0}, inf, {}, {}, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    std::vector<std::string> log;
    Runtime rt;
    Runtime::Scope scope(rt);
    auto add = [&](const std::string& name, float x, bool trigger, bool box) -> Collider* {
      GameObject* go = rt.CreateGameObject(name);
      go->transform().SetPosition({x, 0, 0});
      Collider* c = box ? static_cast<Collider*>(go->AddComponent<BoxCollider>())
                        : static_cast<Collider*>(go->AddComponent<SphereCollider>());
      if (!box) static_cast<SphereCollider*>(c)->SetRadius(0.5f);
      c->SetTrigger(trigger);
      go->AddComponent<Recorder>(&log);
      return c;
    };
    Collider* a = add("a", 0.5f, true, false);
    add("c", 5.5f, true, false);
    Collider* odd = add("nan", 1, true, k.box);
    Collider* b = add("b", 1, true, false);
    Collider* wall = add("wall", 1, false, true);
    auto spoil = [&] {
      odd->transform().SetPosition(k.at);
      odd->transform().SetRotation(k.turned);
      if (k.box) static_cast<BoxCollider*>(odd)->SetSize(k.size);
      else static_cast<SphereCollider*>(odd)->SetRadius(k.radius);
    };
    auto mend = [&] {
      odd->transform().SetPosition({1, 0, 0});
      odd->transform().SetRotation({});
      if (k.box) static_cast<BoxCollider*>(odd)->SetSize({1, 1, 1});
      else static_cast<SphereCollider*>(odd)->SetRadius(0.5f);
    };
    auto step = [&] {
      rt.Step(0.02f);
      std::vector<std::string> heard;
      for (const std::string& line : log) heard.push_back(line.substr(0, line.find(" @")));
      log.clear();
      std::sort(heard.begin(), heard.end());
      return heard;
    };
    using Lines = std::vector<std::string>;
    spoil();
    EXPECT_EQ(step(), (Lines{"a enter b", "a enter wall", "b enter a", "b enter wall", "wall enter a", "wall enter b"}));
    EXPECT_EQ(step(), (Lines{"a stay b", "a stay wall", "b stay a", "b stay wall", "wall stay a", "wall stay b"}));

    std::array<Collider*, 8> found{};
    if (k.nan) {
      ASSERT_EQ(OverlapSphere({1, 0, 0}, 3, kAllLayers, found), 3);
      EXPECT_EQ((std::vector<Collider*>(found.begin(), found.begin() + 3)), (std::vector<Collider*>{a, b, wall}));
      ASSERT_EQ(OverlapBox({1, 0, 0}, {3, 3, 3}, {}, kAllLayers, found), 3);
      EXPECT_EQ((std::vector<Collider*>(found.begin(), found.begin() + 3)), (std::vector<Collider*>{a, b, wall}));
      // b and the wall both meet the ray 9.5 away; b joined first.
      std::optional<RaycastHit> hit = Raycast({1, 10, 0}, {0, -1, 0}, 20, kAllLayers);
      ASSERT_TRUE(hit.has_value());
      EXPECT_EQ(hit->collider, b);
    }

    // Made whole, it meets them; spoilt again, it leaves them.
    mend();
    EXPECT_EQ(step(), (Lines{"a enter nan", "a stay b", "a stay wall", "b enter nan", "b stay a", "b stay wall",
                             "nan enter a", "nan enter b", "nan enter wall", "wall enter nan", "wall stay a",
                             "wall stay b"}));
    spoil();
    EXPECT_EQ(step(), (Lines{"a exit nan", "a stay b", "a stay wall", "b exit nan", "b stay a", "b stay wall",
                             "nan exit a", "nan exit b", "nan exit wall", "wall exit nan", "wall stay a",
                             "wall stay b"}));
  }
}

// The fixed step reads no collider that did not tell of a change: each change
// below, made between two steps with no query between, shows in the next
// step's events, and an unchanged world keeps its pairs staying.
TEST(Triggers, StepsFollowEveryChangeWithoutAQuery) {
  struct World {
    std::vector<std::string> log;
    Runtime rt;
    Runtime::Scope scope{rt};
    GameObject* root = rt.CreateGameObject("root");
    GameObject* arm = rt.CreateGameObject("arm");
    GameObject* hand = rt.CreateGameObject("hand");
    SphereCollider* sphere = nullptr;
    BoxCollider* box = nullptr;
    World() {
      arm->transform().SetParent(&root->transform(), false);
      hand->transform().SetParent(&arm->transform(), false);
      sphere = hand->AddComponent<SphereCollider>();
      sphere->SetRadius(0.25f);
      sphere->SetTrigger(true);
      GameObject* crate = rt.CreateGameObject("crate");
      crate->transform().SetPosition({3, 0, 0});
      box = crate->AddComponent<BoxCollider>();
      box->SetSize({0.5f, 0.5f, 0.5f});
      crate->AddComponent<Recorder>(&log);
    }
    std::vector<std::string> Step() {
      rt.Step(0.02f);
      std::vector<std::string> heard;
      for (const std::string& line : log) heard.push_back(line.substr(0, line.find(" @")));
      log.clear();
      return heard;
    }
  };
  const std::vector<std::string> enter{"crate enter hand"};
  const std::vector<std::string> none;
  struct Case {
    const char* name;
    std::function<void(World&)> change;
    std::vector<std::string> heard;
  };
  const std::vector<Case> cases = {
      {"own position", [](World& w) { w.hand->transform().SetLocalPosition({3, 0, 0}); }, enter},
      {"parent position", [](World& w) { w.arm->transform().SetPosition({3, 0, 0}); }, enter},
      {"root scale", [](World& w) {
         w.hand->transform().SetLocalPosition({1, 0, 0});
         w.root->transform().SetLocalScale({2.8f, 2.8f, 2.8f});
       }, enter},
      {"parent rotation", [](World& w) {
         w.hand->transform().SetLocalPosition({0, 0, 3});
         w.arm->transform().SetLocalRotation(Quaternion::Euler(0, 90, 0));
       }, enter},
      {"new parent", [](World& w) {
         GameObject* other = w.rt.CreateGameObject("other");
         other->transform().SetPosition({3, 0, 0});
         w.hand->transform().SetParent(&other->transform(), false);
       }, enter},
      {"centre", [](World& w) { w.sphere->SetCentre({3, 0, 0}); }, enter},
      {"radius", [](World& w) { w.sphere->SetRadius(2.9f); }, enter},
      {"box size", [](World& w) { w.box->SetSize({6, 6, 6}); }, enter},
      {"box moved", [](World& w) { w.box->transform().SetPosition({0, 0, 0}); }, enter},
      // Along z the box passes the hand; turned along x its end reaches it.
      {"box turned", [](World& w) {
         w.box->SetSize({0.5f, 0.5f, 6});
         w.Step();  // nothing: the bounds meet, the box does not
         w.box->transform().SetRotation(Quaternion::Euler(0, 90, 0));
       }, enter},
      {"trigger off", [](World& w) {
         w.sphere->SetRadius(2.9f);
         w.Step();  // enter
         w.sphere->SetTrigger(false);
       }, {"crate exit hand"}},
      {"there and back", [](World& w) {
         w.sphere->SetRadius(2.9f);
         w.Step();  // enter
         w.hand->transform().SetLocalPosition({-9, 0, 0});
         w.hand->transform().SetLocalPosition({0, 0, 0});
       }, {"crate stay hand"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    World w;
    EXPECT_EQ(w.Step(), none);
    EXPECT_EQ(w.Step(), none);
    k.change(w);
    EXPECT_EQ(w.Step(), k.heard);
    if (k.heard == enter) {
      for (int i = 0; i < 3; ++i) EXPECT_EQ(w.Step(), (std::vector<std::string>{"crate stay hand"}));
    }
  }
}

// A listener that moves or resizes colliders inside a step: the next step
// sees it.
TEST(Triggers, ChangesMadeByListenersShowInTheNextStep) {
  std::vector<std::string> log;
  Runtime rt;
  Runtime::Scope scope(rt);
  GameObject* bouncer = rt.CreateGameObject("bouncer");
  auto* trap = bouncer->AddComponent<SphereCollider>();
  trap->SetTrigger(true);
  class Pusher : public engine::Behaviour, public ITriggerListener {
   public:
    void OnTriggerEnter(Collider& other) override {
      other.transform().SetPosition({5, 0, 0});
      static_cast<SphereCollider&>(other).SetRadius(0.1f);
    }
  };
  bouncer->AddComponent<Pusher>();
  GameObject* ball = rt.CreateGameObject("ball");
  auto* sphere = ball->AddComponent<SphereCollider>();
  ball->AddComponent<Recorder>(&log);
  rt.Step(0.02f);
  EXPECT_EQ(log, (std::vector<std::string>{"ball enter bouncer @1"}));
  log.clear();
  rt.Step(0.02f);
  EXPECT_EQ(log, (std::vector<std::string>{"ball exit bouncer @2"}));
  EXPECT_FLOAT_EQ(sphere->WorldSphere().radius, 0.1f);
}

}  // namespace
}  // namespace platform::physics
