#include "platform/engine/transform_tweens.h"

#include "platform/engine/runtime.h"

namespace platform::engine {

namespace {
tween::TweenRunner& RunnerOf(Transform& t) { return t.runtime().tweens(); }

// A getter and setter pair over one of the transform's values. The setters
// hold the raw transform: its tweens die with it (the target kill in the
// destroy pass), so they never outlive it.
template <auto Get, auto Set>
auto Property(Transform& t) {
  Transform* p = &t;
  using T = decltype((p->*Get)());
  return std::pair{tween::Getter<T>([p] { return (p->*Get)(); }), tween::Setter<T>([p](T v) { (p->*Set)(v); })};
}
constexpr auto Position = Property<&Transform::position, &Transform::SetPosition>;
constexpr auto LocalPosition = Property<&Transform::localPosition, &Transform::SetLocalPosition>;
constexpr auto LocalScale = Property<&Transform::localScale, &Transform::SetLocalScale>;
constexpr auto LocalEuler = Property<&Transform::localEulerAngles, &Transform::SetLocalEulerAngles>;
constexpr auto Rotation = Property<&Transform::rotation, &Transform::SetRotation>;
constexpr auto LocalRotation = Property<&Transform::localRotation, &Transform::SetLocalRotation>;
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
  auto [get, set] = Rotation(t);
  return RunnerOf(t).Rotate(get, set, euler, duration, path).SetTarget(&t);
}

tween::Tween TweenLocalRotate(Transform& t, Vector3 euler, float duration, tween::RotationPath path) {
  auto [get, set] = LocalRotation(t);
  return RunnerOf(t).Rotate(get, set, euler, duration, path).SetTarget(&t);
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
