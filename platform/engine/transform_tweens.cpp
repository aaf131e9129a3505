/*
 * Starts tweens on one transform by joining three pieces: the tween runner of the transform's own
 * runtime, a getter and setter pair bound to one of its values, and a target set to the transform
 * itself. Each shortcut picks the pair and the kind of motion, then hands back the runner's tween
 * so the caller can go on configuring it. Nothing is kept here between calls. A new shortcut has
 * to set the target too, because the bound pair holds a bare pointer that only the kill by target
 * keeps from dangling.
 */
#include "platform/engine/transform_tweens.h"

#include <type_traits>

#include "platform/engine/runtime.h"

namespace platform::engine {

namespace {
tween::TweenRunner& RunnerOf(Transform& t) { return t.runtime().tweens(); }

// Plain functions over one of the transform's values. They hold the raw
// transform: its tweens die with it (the target kill in the destroy pass),
// so they never outlive it.
template <auto Get, auto Set>
auto Property(Transform& t) {
  using T = std::remove_cvref_t<decltype((t.*Get)())>;
  // Get and Set are template arguments, so neither lambda captures anything and the transform
  // arrives as the untyped pointer stored first. T is the getter's type without reference or
  // const, so a getter that returns a reference still gives a tween of plain values.
  return tween::Access<T>{&t, [](const void* p) { return (static_cast<const Transform*>(p)->*Get)(); },
                          [](void* p, T v) { (static_cast<Transform*>(p)->*Set)(v); }};
}
constexpr auto Position = Property<&Transform::position, &Transform::SetPosition>;
constexpr auto LocalPosition = Property<&Transform::localPosition, &Transform::SetLocalPosition>;
constexpr auto LocalScale = Property<&Transform::localScale, &Transform::SetLocalScale>;
constexpr auto LocalEuler = Property<&Transform::localEulerAngles, &Transform::SetLocalEulerAngles>;
constexpr auto Rotation = Property<&Transform::rotation, &Transform::SetRotation>;
constexpr auto LocalRotation = Property<&Transform::localRotation, &Transform::SetLocalRotation>;
}  // namespace

tween::Tween TweenMove(Transform& t, Vector3 to, float duration) {
  return RunnerOf(t).To<Vector3>(Position(t), to, duration).SetTarget(&t);
}

tween::Tween TweenLocalMove(Transform& t, Vector3 to, float duration) {
  return RunnerOf(t).To<Vector3>(LocalPosition(t), to, duration).SetTarget(&t);
}

// Rotations go through the runner's Rotate rather than To, since `path` decides how the angles in
// `euler` are reached.
tween::Tween TweenRotate(Transform& t, Vector3 euler, float duration, tween::RotationPath path) {
  return RunnerOf(t).Rotate(Rotation(t), euler, duration, path).SetTarget(&t);
}

tween::Tween TweenLocalRotate(Transform& t, Vector3 euler, float duration, tween::RotationPath path) {
  return RunnerOf(t).Rotate(LocalRotation(t), euler, duration, path).SetTarget(&t);
}

tween::Tween TweenScale(Transform& t, Vector3 to, float duration) {
  return RunnerOf(t).To<Vector3>(LocalScale(t), to, duration).SetTarget(&t);
}

// A uniform scale of 2 becomes {2, 2, 2} and takes the same route as the per-axis call.
tween::Tween TweenScale(Transform& t, float to, float duration) { return TweenScale(t, Vector3{to, to, to}, duration); }

tween::Tween TweenPunchPosition(Transform& t, Vector3 punch, float duration, int vibrato, float elasticity) {
  return RunnerOf(t).Punch(LocalPosition(t), punch, duration, vibrato, elasticity).SetTarget(&t);
}

tween::Tween TweenPunchScale(Transform& t, Vector3 punch, float duration, int vibrato, float elasticity) {
  return RunnerOf(t).Punch(LocalScale(t), punch, duration, vibrato, elasticity).SetTarget(&t);
}

// Uses the local Euler angles, not the local rotation, so `punch` is an offset for each angle.
tween::Tween TweenPunchRotation(Transform& t, Vector3 punch, float duration, int vibrato, float elasticity) {
  return RunnerOf(t).Punch(LocalEuler(t), punch, duration, vibrato, elasticity).SetTarget(&t);
}

tween::Tween TweenShakePosition(Transform& t, float duration, Vector3 strength, tween::ShakeSettings settings) {
  return RunnerOf(t).Shake(LocalPosition(t), duration, strength, settings).SetTarget(&t);
}

tween::Tween TweenShakeScale(Transform& t, float duration, Vector3 strength, tween::ShakeSettings settings) {
  return RunnerOf(t).Shake(LocalScale(t), duration, strength, settings).SetTarget(&t);
}

tween::Tween TweenShakeRotation(Transform& t, float duration, Vector3 strength, tween::ShakeSettings settings) {
  return RunnerOf(t).Shake(LocalEuler(t), duration, strength, settings).SetTarget(&t);
}

tween::Tween TweenJump(Transform& t, Vector3 end, float power, int jumps, float duration) {
  return RunnerOf(t).Jump(Position(t), end, power, jumps, duration).SetTarget(&t);
}

tween::Tween TweenPath(Transform& t, std::span<const Vector3> points, float duration, int resolution) {
  return RunnerOf(t).Path(Position(t), points, duration, resolution).SetTarget(&t);
}

}  // namespace platform::engine
