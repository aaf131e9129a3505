/*
 * Computes a fill width from a value and applies it at once or through a tween. Init comes first:
 * it measures the background into _startSize, which stands for a full bar and is 0 until then.
 * Without a fill transform nothing is drawn.
 */
#include "client/bar_controller.h"

#include <algorithm>
#include <stdexcept>

#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_tweens.h"

namespace client {

namespace {

void CheckMax(float maxValue) {
  if (maxValue < 0) throw std::invalid_argument("a bar's maximum must not be negative");
}

}  // namespace

float BarController::TargetWidth(float currentValue, float maxValue) const {
  // A zero maximum: full once the value reaches it (no 0 / 0).
  if (maxValue == 0) return currentValue >= 0 ? _startSize.x : 0;
  // With a start width of 900 and a maximum of 100, 25 gives 25 * 9 = 225, while 150 is clamped to
  // 100 and gives 900.
  return std::clamp(currentValue, 0.0f, maxValue) * (_startSize.x / maxValue);
}

void BarController::Init(float currentValue, float maxValue) {
  CheckMax(maxValue);
  if (!_barBackgroundrTransform) return;
  _startSize = _barBackgroundrTransform->size();
  UpdateBarDirectly(currentValue, maxValue);
}

void BarController::UpdateBarDirectly(float currentValue, float maxValue) {
  CheckMax(maxValue);
  if (!_barRendererTransform) return;
  _barRendererTransform->SetSizeDelta(
      {TargetWidth(currentValue, maxValue), _barRendererTransform->sizeDelta().y});
}

void BarController::InitBarTween(float currentValue, float maxValue) {
  Init(currentValue, maxValue);
  UpdateBar(currentValue, maxValue);
}

void BarController::UpdateBar(float currentValue, float maxValue) {
  CheckMax(maxValue);
  if (!_barRendererTransform) return;
  // Jumps a running fill to its end, so two tweens do not write the width together.
  if (_seq.IsActive()) _seq.Complete();
  _seq = platform::ui::TweenSizeDelta(
      *_barRendererTransform, {TargetWidth(currentValue, maxValue), _barRendererTransform->sizeDelta().y},
      kFillSeconds);
}

}  // namespace client
