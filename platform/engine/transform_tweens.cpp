#include "platform/engine/transform_tweens.h"

#include "platform/engine/runtime.h"

namespace platform::engine {

namespace {
tween::TweenRunner& RunnerOf(Transform& t) { return t.runtime().tweens(); }

// The setters hold the raw transform: its tweens die with it (the target kill
// in the destroy pass), so they never outlive it.
auto Position(Transform& t) {
  Transform* p = &t;
  return std::pair{tween::Getter<Vector3>([p] { return p->position(); }),
                   tween::Setter<Vector3>([p](Vector3 v) { p->SetPosition(v); })};
}
auto LocalPosition(Transform& t) {
  Transform* p = &t;
  return std::pair{tween::Getter<Vector3>([p] { return p->localPosition(); }),
                   tween::Setter<Vector3>([p](Vector3 v) { p->SetLocalPosition(v); })};
}
auto LocalScale(Transform& t) {
  Transform* p = &t;
  return std::pair{tween::Getter<Vector3>([p] { return p->localScale(); }),
                   tween::Setter<Vector3>([p](Vector3 v) { p->SetLocalScale(v); })};
}
auto LocalEuler(Transform& t) {
  Transform* p = &t;
  return std::pair{tween::Getter<Vector3>([p] { return p->localEulerAngles(); }),
                   tween::Setter<Vector3>([p](Vector3 v) { p->SetLocalEulerAngles(v); })};
}
}  // namespace

tween::Tween TweenMove(Transform& t, Vector3 to, float duration) {
  auto [get, set] = Position(t);
  return RunnerOf(t).To<Vector3>(get, set, to, duration).SetTarget(&t);
}

tween::Tween TweenLocalMove(Transform& t, Vector3 to, float duration) {
  auto [get, set] = LocalPosition(t);
  return RunnerOf(t).To<Vector3>(get, set, to, duration).SetTarget(&t);
}

tween::Tween TweenRotate(Transform& t, Vector3 euler, float duration, tween::RotationPath path) {
  Transform* p = &t;
  return RunnerOf(t)
      .Rotate([p] { return p->rotation(); }, [p](Quaternion q) { p->SetRotation(q); }, euler, duration, path)
      .SetTarget(&t);
}

tween::Tween TweenLocalRotate(Transform& t, Vector3 euler, float duration, tween::RotationPath path) {
  Transform* p = &t;
  return RunnerOf(t)
      .Rotate([p] { return p->localRotation(); }, [p](Quaternion q) { p->SetLocalRotation(q); }, euler, duration,
              path)
      .SetTarget(&t);
}

tween::Tween TweenScale(Transform& t, Vector3 to, float duration) {
  auto [get, set] = LocalScale(t);
  return RunnerOf(t).To<Vector3>(get, set, to, duration).SetTarget(&t);
}

tween::Tween TweenScale(Transform& t, float to, float duration) { return TweenScale(t, Vector3{to, to, to}, duration); }

tween::Tween TweenPunchPosition(Transform& t, Vector3 punch, float duration, int vibrato, float elasticity) {
  auto [get, set] = LocalPosition(t);
  return RunnerOf(t).Punch(get, set, punch, duration, vibrato, elasticity).SetTarget(&t);
}

tween::Tween TweenPunchScale(Transform& t, Vector3 punch, float duration, int vibrato, float elasticity) {
  auto [get, set] = LocalScale(t);
  return RunnerOf(t).Punch(get, set, punch, duration, vibrato, elasticity).SetTarget(&t);
}

tween::Tween TweenPunchRotation(Transform& t, Vector3 punch, float duration, int vibrato, float elasticity) {
  auto [get, set] = LocalEuler(t);
  return RunnerOf(t).Punch(get, set, punch, duration, vibrato, elasticity).SetTarget(&t);
}

tween::Tween TweenShakePosition(Transform& t, float duration, Vector3 strength, tween::ShakeSettings settings) {
  auto [get, set] = LocalPosition(t);
  return RunnerOf(t).Shake(get, set, duration, strength, settings).SetTarget(&t);
}

tween::Tween TweenShakeScale(Transform& t, float duration, Vector3 strength, tween::ShakeSettings settings) {
  auto [get, set] = LocalScale(t);
  return RunnerOf(t).Shake(get, set, duration, strength, settings).SetTarget(&t);
}

tween::Tween TweenShakeRotation(Transform& t, float duration, Vector3 strength, tween::ShakeSettings settings) {
  auto [get, set] = LocalEuler(t);
  return RunnerOf(t).Shake(get, set, duration, strength, settings).SetTarget(&t);
}

tween::Tween TweenJump(Transform& t, Vector3 end, float power, int jumps, float duration) {
  auto [get, set] = Position(t);
  return RunnerOf(t).Jump(get, set, end, power, jumps, duration).SetTarget(&t);
}

tween::Tween TweenPath(Transform& t, std::vector<Vector3> points, float duration, int resolution) {
  auto [get, set] = Position(t);
  return RunnerOf(t).Path(get, set, std::move(points), duration, resolution).SetTarget(&t);
}

}  // namespace platform::engine
