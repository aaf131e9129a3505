/*
 * Turns elapsed seconds into a frame index: Update feeds Advance, which gathers time in counter_
 * and converts whole periods into frame steps, wrapping when looping and otherwise ending on the
 * last frame with the finished signal.
 */
#include "platform/anim/sprite_sheet_timer.h"

#include <cmath>

#include "platform/engine/runtime.h"

namespace platform::anim {

void SpriteSheetTimer::Play() {
  counter_ = 0;
  frame_ = 0;
  playing_ = true;
}

void SpriteSheetTimer::Advance(float seconds) {
  if (!playing_ || !std::isfinite(seconds) || seconds <= 0 || !(framesPerSecond > 0)) return;
  const int n = frameCount > 1 ? frameCount : 1;
  const double period = 1.0 / framesPerSecond;
  counter_ += seconds;
  if (counter_ < period) return;
  // Whole periods passed; a big step may skip frames (and, looping, cycles).
  double steps = std::floor(counter_ / period);
  // At 10 frames per second, 0.25 seconds give 2 steps and leave 0.05 for the next call.
  counter_ -= steps * period;
  if (loop) {
    frame_ = static_cast<int>(std::fmod(frame_ + steps, static_cast<double>(n)));
    return;
  }
  if (frame_ + steps < n) {
    frame_ += static_cast<int>(steps);
    return;
  }
  frame_ = n - 1;
  counter_ = 0;
  playing_ = false;
  finished_.Call();
}

void SpriteSheetTimer::OnEnable() {
  if (playOnAwake) Play();
}

void SpriteSheetTimer::Update() {
  const engine::Time& t = runtime().time();
  Advance(useUnscaledTime ? t.unscaledDeltaTime() : t.deltaTime());
}

}  // namespace platform::anim
