/*
 * Runs transform tweens on a live runtime and checks the position, rotation or scale they leave,
 * midway and at the end. Run advances time in frames of 0.05 seconds, and the last test destroys
 * the target while its tweens are still running.
 */
#include "platform/engine/transform_tweens.h"

#include "tests/platform/engine/engine_fixture.h"

namespace platform::engine::enginetest {
namespace {

void ExpectNear(Vector3 a, Vector3 b, float tol = 1e-3f) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

class TransformTweensTest : public EngineTest {
 protected:
  Transform& t = GameObject::Create("t")->transform();
  void Run(float seconds) {
    // Adding 0.5 rounds to the nearest frame count, so 0.3 seconds gives 6 frames even if the
    // float division lands just under 6.
    for (int i = 0; i < static_cast<int>(seconds / 0.05f + 0.5f); ++i) runtime.Step(0.05f);
  }
};

TEST_F(TransformTweensTest, MoveAndLocalMoveReachTheirEnds) {
  Transform& parent = GameObject::Create("p")->transform();
  // The offset tells local from world movement: the child must end at local y 2 but world x 100.
  parent.SetPosition({100, 0, 0});
  Transform& child = GameObject::Create("c")->transform();
  child.SetParent(&parent, false);

  TweenMove(t, {10, 0, 0}, 1).SetEase(tween::Ease::Linear);
  TweenLocalMove(child, {0, 2, 0}, 1).SetEase(tween::Ease::Linear);
  Run(0.5f);
  ExpectNear(t.position(), {5, 0, 0});
  Run(0.5f);
  ExpectNear(t.position(), {10, 0, 0});
  ExpectNear(child.localPosition(), {0, 2, 0});
  ExpectNear(child.position(), {100, 2, 0});
}

TEST_F(TransformTweensTest, RelativeRotationBeyond360TurnsFully) {
  // A full turn ends where it began, so the halfway check is the one that proves any turning took
  // place.
  TweenRotate(t, {0, 360, 0}, 1, tween::RotationPath::Beyond360).SetRelative().SetEase(tween::Ease::Linear);
  Run(0.5f);
  ExpectNear(t.forward(), {0, 0, -1});  // half a turn
  Run(0.5f);
  ExpectNear(t.forward(), {0, 0, 1});
}

TEST_F(TransformTweensTest, ScalePunchAndJump) {
  TweenScale(t, 3.0f, 0.5f);
  Run(0.5f);
  ExpectNear(t.localScale(), {3, 3, 3});

  TweenPunchScale(t, {1, 1, 1}, 0.5f, 1, 0.1f);
  Run(0.25f);
  EXPECT_NE(t.localScale(), (Vector3{3, 3, 3}));
  // Goes one frame past the 0.5 second punch, after which the scale must be back at 3.
  Run(0.3f);
  ExpectNear(t.localScale(), {3, 3, 3});

  TweenJump(t, {4, 0, 0}, 1, 1, 0.5f).SetEase(tween::Ease::Linear);
  Run(0.25f);
  // Start and end both have y 0, so height here can come from the jump's arc alone.
  EXPECT_GT(t.position().y, 0.5f);
  Run(0.3f);
  ExpectNear(t.position(), {4, 0, 0});
}

TEST_F(TransformTweensTest, DestroyingTheObjectKillsItsTransformTweens) {
  tween::Tween move = TweenMove(t, {10, 0, 0}, 1);
  tween::Tween shake = TweenShakePosition(t, 1, {1, 1, 1});
  EXPECT_EQ(move.Target(), &t);
  Run(0.1f);
  // Both tweens are only 0.1 seconds into 1, so they go inactive through the destruction and not
  // by finishing.
  Object::Destroy(&t.gameObject());
  runtime.Step(0.05f);
  EXPECT_FALSE(move.IsActive());
  EXPECT_FALSE(shake.IsActive());
  Run(1.0f);  // nothing writes into the freed transform (the sanitizer would tell)
}

}  // namespace
}  // namespace platform::engine::enginetest
