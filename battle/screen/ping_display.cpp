/*
 * Builds a latency label and a warning icon, both off at first, and pops the icon in and out.
 * Showing and hiding share one tween handle, so each ends the other's animation before starting
 * its own, and a flag tells which of the two ran last. Until the build has run, both pointers are
 * null and the other methods do nothing.
 */
#include "battle/screen/ping_display.h"

#include "battle/screen/screen_widgets.h"
#include "platform/engine/ref.h"
#include "platform/ui/ui_tweens.h"

namespace battle::screen {

namespace ui = platform::ui;
using platform::engine::GameObject;
using namespace widgets;

void PingIndicator::Build(ui::RectTransform* parent) {
  latencyText = AddLabel(parent, "LatencyText", "", 20, {0.7f, 1, 0.7f, 1});
  ui::Rt(latencyText->gameObject()).SetAnchors({0.72f, 0.02f}, {0.86f, 0.3f});
  latencyText->SetEnabled(false);
  latencyIcon = Node("LatencyIcon", parent, {0.72f, 0.3f}, {0.78f, 0.55f});
  AddImage(latencyIcon, kDiscSprite, {1, 0.3f, 0.2f, 1});
  AddLabel(&ui::Rt(*latencyIcon), "Label", "!", 24);
  latencyIcon->SetActive(false);
}

void PingIndicator::SetLatencyTextVisible(bool visible) {
  if (latencyText) latencyText->SetEnabled(visible);
}

void PingIndicator::SetLatencyText(const std::string& text) {
  if (latencyText && latencyText->text() != text) latencyText->SetText(text);
}

bool PingIndicator::IsIconShown() const { return latencyIcon && latencyIcon->activeSelf(); }

void PingIndicator::HideIcon() {
  // A shrink under way ends the icon itself; a new one would only put it off.
  if (!latencyIcon || (hiding_ && iconTween_.IsActive())) return;
  iconTween_.Kill();
  hiding_ = true;
  // The callback holds a Ref, not the raw pointer, so an icon destroyed within the 0.1 s is
  // skipped.
  platform::engine::Ref<GameObject> icon(latencyIcon);
  iconTween_ = ui::TweenScale(ui::Rt(*latencyIcon), {0, 0}, 0.1f)
                   .SetEase(platform::tween::Ease::InBack)
                   .OnComplete([icon] {
                     if (auto* i = icon.get()) i->SetActive(false);
                   });
}

void PingIndicator::ShowIcon() {
  if (!latencyIcon) return;
  // A shrink left running would fight the new tween over the scale and then switch the icon off.
  iconTween_.Kill();
  hiding_ = false;
  ui::Rt(*latencyIcon).SetLocalScale({0.7f, 0.7f});
  latencyIcon->SetActive(true);
  iconTween_ = ui::TweenScale(ui::Rt(*latencyIcon), {1, 1}, 0.2f).SetEase(platform::tween::Ease::OutBack);
}

}  // namespace battle::screen
