/*
 * Draws a list index from the current Runtime's random source and measures the signed angle of a
 * 2D direction.
 */
#include "core/small_containers.h"

#include <algorithm>
#include <cmath>

#include "platform/base/log.h"
#include "platform/base/random.h"
#include "platform/engine/runtime.h"

namespace core {

namespace detail {
int GeneralRandomIndex(int count) {
  if (auto* runtime = platform::engine::Runtime::Current()) return runtime->random().Range(0, count);
  platform::log::Warn("GetRandomElement: no Runtime bound on this thread, taking the first element");
  return 0;
}
}  // namespace detail

float AngleCalculateor::AngleBetweenTwoVectors(platform::Vector2 from, platform::Vector2 to) {
  const platform::Vector2 d = to - from;
  const double length = std::sqrt(static_cast<double>(d.x) * d.x + static_cast<double>(d.y) * d.y);
  float angle = 0.0f;
  // Coinciding points have no direction, so the division is skipped.
  if (length >= 1e-15) {
    const double cosine = std::clamp(static_cast<double>(d.y) / length, -1.0, 1.0);
    angle = static_cast<float>(std::acos(cosine) * 57.29578);
  }
  // acos yields 0 to 180, so x gives the sign: direction (-1, 0) has cosine 0, 90 degrees,
  // returned as -90.
  return to.x < from.x ? -angle : angle;
}

}  // namespace core
