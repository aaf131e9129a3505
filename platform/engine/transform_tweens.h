// Tween shortcuts for transforms, made on the transform's own Runtime. Each
// tween has the transform as its target, so destroying the object (or a kill
// of that target) stops it before it could write into a dead transform.
// Durations are seconds; angles are degrees. The returned handle takes the
// usual settings (ease, delay, loops, unscaled, fixed update, relative).
#pragma once

#include <span>
#include <vector>

#include "platform/base/math.h"
#include "platform/engine/transform.h"
#include "platform/tween/runner.h"

namespace platform::engine {

// World position / local position to `to`.
tween::Tween TweenMove(Transform& t, Vector3 to, float duration);
tween::Tween TweenLocalMove(Transform& t, Vector3 to, float duration);

// World / local rotation to the Euler angles `euler`. Shortest turns the
// short way to that rotation; Beyond360 moves each angle without wrapping
// (0 -> 360 is a full turn); AddWorld / AddLocal add the rotation about the
// world / own axes (any angle, a full turn included). With SetRelative the
// angles are added to the current ones.
tween::Tween TweenRotate(Transform& t, Vector3 euler, float duration,
                         tween::RotationPath path = tween::RotationPath::Shortest);
tween::Tween TweenLocalRotate(Transform& t, Vector3 euler, float duration,
                              tween::RotationPath path = tween::RotationPath::Shortest);

// Local scale to `to` (or to a uniform scale).
tween::Tween TweenScale(Transform& t, Vector3 to, float duration);
tween::Tween TweenScale(Transform& t, float to, float duration);

// Springs the local position / local scale / local Euler angles towards
// start + punch and back (see TweenRunner::Punch).
tween::Tween TweenPunchPosition(Transform& t, Vector3 punch, float duration, int vibrato = 10,
                                float elasticity = 1.0f);
tween::Tween TweenPunchScale(Transform& t, Vector3 punch, float duration, int vibrato = 10,
                             float elasticity = 1.0f);
tween::Tween TweenPunchRotation(Transform& t, Vector3 punch, float duration, int vibrato = 10,
                                float elasticity = 1.0f);

// Shakes the local position / local scale / local Euler angles around their
// start by up to `strength` per axis, ending at the start.
tween::Tween TweenShakePosition(Transform& t, float duration, Vector3 strength, tween::ShakeSettings settings = {});
tween::Tween TweenShakeScale(Transform& t, float duration, Vector3 strength, tween::ShakeSettings settings = {});
tween::Tween TweenShakeRotation(Transform& t, float duration, Vector3 strength, tween::ShakeSettings settings = {});

// Moves the world position to `end` in `jumps` hops `power` high.
tween::Tween TweenJump(Transform& t, Vector3 end, float power, int jumps, float duration);

// Moves the world position along a Catmull-Rom path through `points`.
tween::Tween TweenPath(Transform& t, std::span<const Vector3> points, float duration, int resolution = 10);

}  // namespace platform::engine
