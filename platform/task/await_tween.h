// Awaiting a tween from a task: the task continues when the tween completes
// or dies. Main thread only, like the tweens themselves.
#pragma once

#include "platform/task/task.h"
#include "platform/tween/tween.h"

namespace platform::task {

// Completes with true when the tween completes, false when it is killed
// without completing (or the handle is empty or already dead: then at once).
// The awaiting code continues inside the tween pass that ended the tween,
// on its own scheduler when that is the current one, else in that
// scheduler's next Update.
Task<bool> AwaitTween(tween::TweenRef tween);

}  // namespace platform::task
