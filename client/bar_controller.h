// A bar that shows a value as a share of a maximum: the fill's width is the
// background's width (taken at Init) times current / max, the value clamped
// to 0 ... max. UpdateBar animates the fill there in 0.2 s, finishing a
// running fill first; UpdateBarDirectly sets it at once. A negative maximum
// throws std::invalid_argument before anything changes; a zero maximum
// gives a full bar once the value reaches it, else an empty one.
#pragma once

#include "platform/base/math.h"
#include "platform/engine/behaviour.h"
#include "platform/tween/tween.h"

namespace platform::ui {
class RectTransform;
}

namespace client {

class BarController final : public platform::engine::Behaviour {
 public:
  static constexpr float kFillSeconds = 0.2f;

  platform::Color _barColor{1, 1, 1, 1};
  platform::engine::GameObject* _barRenderer = nullptr;
  platform::ui::RectTransform* _barRendererTransform = nullptr;
  platform::ui::RectTransform* _barBackgroundrTransform = nullptr;
  platform::Vector2 _startSize{0, 0};

  void Init(float currentValue, float maxValue);
  void UpdateBarDirectly(float currentValue, float maxValue);
  void InitBarTween(float currentValue, float maxValue);
  void UpdateBar(float currentValue, float maxValue);
  // The fill's width for that value.
  float TargetWidth(float currentValue, float maxValue) const;

 protected:
  void OnDestroy() override { _seq.Kill(); }

 private:
  platform::tween::Tween _seq;
};

}  // namespace client
