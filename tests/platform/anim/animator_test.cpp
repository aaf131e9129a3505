#include "platform/anim/animator.h"

#include <gtest/gtest.h>

#include <bit>
#include <string>
#include <vector>

#include "platform/engine/runtime.h"

namespace platform::anim {
namespace {

using engine::Runtime;

// A boss-like model: a looping idle and a one-second spell clip whose event
// sits at 0.5, back to idle at its end.
std::shared_ptr<const AnimatorController> BossController() {
  auto r = AnimatorController::FromJsonText(R"({
    "layers": [ { "name": "Base Layer", "defaultState": "Idle",
      "states": [ {"name": "Idle", "length": 1, "loop": true},
                  {"name": "Spell", "length": 1, "events": [ {"time": 0.5, "name": "BossSpell"} ]} ],
      "transitions": [ {"from": "Spell", "to": "Idle", "exitTime": 1} ] } ] })");
  EXPECT_TRUE(r.ok()) << r.error().message;
  return r.value();
}

struct World {
  Runtime runtime;
  Runtime::Scope scope{runtime};
  Animator* animator = nullptr;
  std::vector<double> firedAt;  // scaled time of the frame that fired

  World() {
    animator = runtime.CreateGameObject("boss")->AddComponent<Animator>(BossController());
    animator->AddEventListener("BossSpell", [this](const AnimationEvent&) { firedAt.push_back(runtime.time().time()); });
  }
  void Frames(int n, float dt) {
    for (int i = 0; i < n; ++i) runtime.Step(dt);
  }
};

TEST(Animator, EventFiresAtItsTimeInSteppedFrames) {
  World w;
  w.Frames(1, 1.0f / 32);
  ASSERT_TRUE(w.animator->Play("Spell", 0, 0.0f));
  w.Frames(15, 1.0f / 32);
  EXPECT_TRUE(w.firedAt.empty());
  w.Frames(1, 1.0f / 32);  // 16/32 = 0.5 s into the clip
  ASSERT_EQ(w.firedAt.size(), 1u);
  EXPECT_DOUBLE_EQ(w.firedAt[0], 17.0 / 32);
  w.Frames(16, 1.0f / 32);
  EXPECT_EQ(w.firedAt.size(), 1u);
  EXPECT_TRUE(w.animator->GetCurrentStateInfo(0).IsName("Idle"));
}

TEST(Animator, FollowsTimeScaleUnlessUnscaled) {
  World scaled;
  scaled.runtime.time().SetTimeScale(0.5f);
  scaled.animator->Play("Spell", 0, 0.0f);
  scaled.Frames(1, 0.0f);  // the time scale applies from the next frame
  scaled.Frames(3, 0.25f);
  EXPECT_TRUE(scaled.firedAt.empty());
  scaled.Frames(1, 0.25f);
  EXPECT_EQ(scaled.firedAt.size(), 1u);

  World unscaled;
  unscaled.runtime.time().SetTimeScale(0.5f);
  unscaled.animator->SetUpdateMode(AnimatorUpdateMode::Unscaled);
  unscaled.animator->Play("Spell", 0, 0.0f);
  unscaled.Frames(1, 0.0f);
  unscaled.Frames(2, 0.25f);
  EXPECT_EQ(unscaled.firedAt.size(), 1u);
}

TEST(Animator, DisablePausesDeactivationRebinds) {
  World w;
  w.animator->Play("Spell", 0, 0.0f);
  w.Frames(1, 0.25f);
  w.animator->SetEnabled(false);
  w.Frames(4, 0.25f);
  EXPECT_FLOAT_EQ(w.animator->GetCurrentStateInfo(0).normalizedTime, 0.25f);
  EXPECT_TRUE(w.firedAt.empty());
  w.animator->SetEnabled(true);
  w.Frames(1, 0.25f);
  EXPECT_EQ(w.firedAt.size(), 1u);

  w.animator->Play("Spell", 0, 0.0f);
  w.animator->gameObject().SetActive(false);
  w.animator->gameObject().SetActive(true);
  EXPECT_TRUE(w.animator->GetCurrentStateInfo(0).IsName("Idle"));

  w.animator->keepStateOnDisable = true;
  w.animator->Play("Spell", 0, 0.25f);
  w.animator->gameObject().SetActive(false);
  w.animator->gameObject().SetActive(true);
  EXPECT_TRUE(w.animator->GetCurrentStateInfo(0).IsName("Spell"));
}

// Animators without listeners leave the update pass and are stepped when
// asked; one with a listener is stepped by every frame. Twins given the same
// calls at the same points of each frame (from a behaviour before them in
// the pass, one after them, and the late pass) must agree bit for bit.
// Without the any-state hit, a lone layer's steps mostly only move the
// playhead (the runs a replay takes in one go) and reset no trigger (a Play
// at a given time drops the frames owed); with it none do.
enum class Shape { Plain, Hit, TwoLayers, PlainTwoLayers };
std::shared_ptr<const AnimatorController> TwinController(Shape shape) {
  const bool plain = shape == Shape::Plain || shape == Shape::PlainTwoLayers;
  const std::string face = shape == Shape::TwoLayers || shape == Shape::PlainTwoLayers ? R"(, { "name": "Face", "defaultState": "Blink",
      "states": [ {"name": "Blink", "length": 0.3, "loop": true} ] })" : "";
  const std::string hit = plain ? "" : R"({"from": "*", "to": "Hurt", "conditions": [ {"parameter": "Hit", "mode": "if"} ]},
      {"from": "Idle", "to": "Attack", "conditions": [ {"parameter": "Kind", "mode": "equals", "threshold": 2} ]},)";
  auto r = AnimatorController::FromJsonText(R"({
    "parameters": [ {"name": "Hit", "type": "trigger"}, {"name": "Kind", "type": "int"} ],
    "layers": [ { "name": "Base Layer", "defaultState": "Idle",
      "states": [ {"name": "Idle", "length": 1, "loop": true},
                  {"name": "Attack", "length": 0.7},
                  {"name": "Hurt", "length": 0.4, "loop": true} ],
      "transitions": [ )" + hit + R"(
                       {"from": "Attack", "to": "Idle", "exitTime": 1},
                       {"from": "Hurt", "to": "Idle", "exitTime": 0.5} ] })" + face + "] }");
  EXPECT_TRUE(r.ok()) << r.error().message;
  return r.value();
}

enum class At { Before, After, Late };
enum class Act { Speed, Attack, Hit, Unhit, Kind, Read, Unscaled, Off, On };
struct Cue {
  int frame;
  At at;
  Act act;
  float value = 0;
  bool compare = true;  // false: no read after it, so what it owes stays owed
};

struct Twins {
  Runtime runtime;
  Runtime::Scope scope{runtime};
  Animator* lazy = nullptr;
  Animator* kept = nullptr;
  std::vector<Cue> cues;
  int mismatches = 0;

  struct Caller : engine::Behaviour {
    Twins* twins = nullptr;
    At at = At::Before;
    void Update() override { twins->Run(at == At::Late ? At::After : at, false); }
    void LateUpdate() override {
      if (at == At::Late) twins->Run(At::Late, true);
    }
  };

  explicit Twins(Shape shape, std::vector<Cue> script) : cues(std::move(script)) {
    AddCaller(At::Before);
    lazy = runtime.CreateGameObject("lazy")->AddComponent<Animator>(TwinController(shape));
    kept = runtime.CreateGameObject("kept")->AddComponent<Animator>(TwinController(shape));
    kept->AddEventListener("none", [](const AnimationEvent&) {});
    AddCaller(At::After);
    AddCaller(At::Late);
  }
  void AddCaller(At at) {
    auto* c = runtime.CreateGameObject("caller")->AddComponent<Caller>();
    c->twins = this;
    c->at = at;
  }
  void Run(At at, bool late) {
    const int frame = static_cast<int>(runtime.time().frameCount());
    for (const Cue& c : cues) {
      if (c.frame != frame || c.at != at || (at == At::Late) != late) continue;
      for (Animator* a : {lazy, kept}) Apply(*a, c);
      if (c.compare) Compare();
    }
  }
  static void Apply(Animator& a, const Cue& c) {
    switch (c.act) {
      case Act::Speed: a.SetSpeed(c.value); break;
      case Act::Attack: a.Play("Attack", 0, c.value); break;
      case Act::Hit: a.SetTrigger("Hit"); break;
      case Act::Unhit: a.ResetTrigger("Hit"); break;
      case Act::Kind: a.SetInteger("Kind", static_cast<int>(c.value)); break;
      case Act::Read: break;
      case Act::Unscaled: a.SetUpdateMode(AnimatorUpdateMode::Unscaled); break;
      case Act::Off: a.gameObject().SetActive(false); break;
      case Act::On: a.gameObject().SetActive(true); break;
    }
  }
  void Compare() {
    for (int layer = 0; layer < kept->layerCount(); ++layer) {
      const AnimatorStateInfo k = kept->GetCurrentStateInfo(layer), l = lazy->GetCurrentStateInfo(layer);
      if (k.shortNameHash != l.shortNameHash || std::bit_cast<uint32_t>(k.normalizedTime) != std::bit_cast<uint32_t>(l.normalizedTime)) {
        ++mismatches;
        ADD_FAILURE() << "frame " << runtime.time().frameCount() << " layer " << layer << ": kept "
                      << k.normalizedTime << ", lazy " << l.normalizedTime;
      }
    }
    if (kept->IsTriggerSet(StringToHash("Hit")) != lazy->IsTriggerSet(StringToHash("Hit"))) ++mismatches;
  }
  void Frames(int n) {
    // Uneven frames and a time scale that changes, so the sums are not round.
    for (int i = 0; i < n; ++i) {
      const int f = static_cast<int>(runtime.time().frameCount());
      if (f % 97 == 0) runtime.time().SetTimeScale(f % 2 ? 0.5f : 1.25f);
      runtime.Step(1.0f / 30 + static_cast<float>(f % 7) * 1e-3f);
    }
  }
};

TEST(Animator, WithoutListenersStepsAsIfEveryFrame) {
  const std::vector<Cue> script = {
      {3, At::Before, Act::Read},      {5, At::Before, Act::Attack, 0},  {5, At::After, Act::Read},
      {20, At::After, Act::Read},      {21, At::Before, Act::Speed, 2.5f}, {22, At::Late, Act::Attack, 0.3f},
      {40, At::Late, Act::Hit},        {41, At::Before, Act::Read},      {60, At::After, Act::Speed, 1},
      {70, At::Before, Act::Hit},      {71, At::After, Act::Hit},        {90, At::Before, Act::Off},
      {95, At::After, Act::On},        {96, At::Before, Act::Attack, 0}, {140, At::After, Act::Off},
      {140, At::Late, Act::On},
      // A trigger reset after the step that may take it, and one already
      // reset; an integer a transition reads (Idle to Attack at 2), set to
      // what it holds too.
      {150, At::Before, Act::Hit},     {150, At::After, Act::Unhit},     {160, At::Before, Act::Unhit},
      {180, At::Before, Act::Kind, 2}, {181, At::After, Act::Kind, 2},   {200, At::Late, Act::Kind, 0},
      {201, At::Before, Act::Kind, 0, false},
      // A Play at a given time while the step that takes a trigger is owed.
      {230, At::Late, Act::Hit},       {231, At::After, Act::Attack, 0.3f},
      // Speeds changed with no read between: more than the marks an owing
      // animator keeps, two at one point, across the clock's settling of
      // every animator behind (frame 257), and one before a Play.
      {245, At::Before, Act::Speed, 1.5f, false}, {247, At::After, Act::Speed, 0.5f, false},
      {250, At::Late, Act::Speed, 2, false},      {252, At::Before, Act::Speed, 0, false},
      {254, At::After, Act::Speed, 1.25f, false}, {255, At::Before, Act::Speed, 3, false},
      {255, At::Before, Act::Speed, 0.8f, false}, {258, At::After, Act::Speed, 1.75f, false},
      {262, At::Before, Act::Read},               {264, At::Before, Act::Speed, 2.5f, false},
      {266, At::Late, Act::Attack, 0.2f, false},  {268, At::After, Act::Speed, 1.1f, false},
      {270, At::After, Act::Read},                {275, At::Late, Act::Speed, 1, false},
      {300, At::Before, Act::Read},     {301, At::Before, Act::Unscaled},
      {302, At::Late, Act::Speed, 0.8f},
      // Attacks that end while owed, from starting points that land the end
      // on different steps of a replayed run.
      {400, At::Before, Act::Attack, 0},    {450, At::After, Act::Read},      {451, At::Before, Act::Attack, 0.1f},
      {500, At::Late, Act::Read},           {501, At::After, Act::Attack, 0.2f}, {550, At::Before, Act::Read},
      {551, At::Late, Act::Attack, 0.35f},  {620, At::Before, Act::Read},   {621, At::After, Act::Attack, 0.9f},
      // Replays take four steps a turn: attacks whose ends land on each step
      // of a turn.
      {640, At::Before, Act::Attack, 0.45f}, {656, At::After, Act::Read},    {657, At::Before, Act::Attack, 0.5f},
      {672, At::Late, Act::Read},           {673, At::After, Act::Attack, 0.55f}, {686, At::Before, Act::Read},
      {687, At::Before, Act::Attack, 0.6f},
      {700, At::Late, Act::Read},
  };
  for (Shape shape : {Shape::Plain, Shape::Hit, Shape::TwoLayers, Shape::PlainTwoLayers}) {
    SCOPED_TRACE(static_cast<int>(shape));
    Twins t(shape, script);
    t.Frames(710);
    t.Compare();
    EXPECT_EQ(t.mismatches, 0);
    EXPECT_TRUE(t.lazy->inPass(engine::Behaviour::Pass::Update) == false);
    EXPECT_TRUE(t.kept->inPass(engine::Behaviour::Pass::Update));
  }
}

TEST(Animator, ListenerAddedLaterBringsItBackOnTime) {
  World w;  // its listener keeps the animator in the pass
  Animator* quiet = w.runtime.CreateGameObject("quiet")->AddComponent<Animator>(BossController());
  w.Frames(3, 0.1f);
  quiet->Play("Spell", 0, 0.0f);
  w.Frames(2, 0.1f);
  std::vector<double> heard;
  quiet->AddEventListener("BossSpell", [&](const AnimationEvent&) { heard.push_back(w.runtime.time().time()); });
  EXPECT_TRUE(quiet->inPass(engine::Behaviour::Pass::Update));
  w.Frames(3, 0.1f);
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_NEAR(heard[0], 0.8, 1e-6);  // the clip starts with frame 4, 0.1 s a frame
}

}  // namespace
}  // namespace platform::anim
