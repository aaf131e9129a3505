#include "platform/anim/animator.h"

#include <gtest/gtest.h>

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
  unscaled.animator->updateMode = AnimatorUpdateMode::Unscaled;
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

}  // namespace
}  // namespace platform::anim
