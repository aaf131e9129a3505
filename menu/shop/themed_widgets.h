// Small building helpers shared by the themed event's screens.
#pragma once

#include <string>
#include <string_view>

#include "gui/screen_parts.h"
#include "core/assets/localization.h"
#include "platform/engine/game_object.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"

namespace menu::shop::themed {

// Fixes the casing in one place, so text fetched through this helper is requested in title case
// whatever the key.
inline std::string Title(core::LocalizedStringEnum key, std::string_view fallback) {
  return core::LocalizationManager::GetTextWithKeyWithDefault(key, fallback, core::CaseType::TitleCase);
}

// The child object of `parent` named `name`.
inline platform::engine::GameObject* Child(platform::engine::GameObject& parent, const std::string& name) {
  auto& t = parent.transform();
  // Looks at direct children only, in index order, so a deeper object is not found and the first
  // of several equal names wins.
  for (int i = 0; i < t.childCount(); ++i)
    if (auto* c = t.GetChild(i); c && c->gameObject().name == name) return &c->gameObject();
  return nullptr;
}

// `button` must not be null, as it is dereferenced at once. The result is null when no direct
// child is called "Label", so callers have to check it.
inline platform::ui::Text* LabelOf(platform::ui::Button* button) {
  auto* label = Child(button->gameObject(), "Label");
  return label ? label->GetComponent<platform::ui::Text>() : nullptr;
}

// A button of `size` at `at` with a label fitted to it.
inline platform::ui::Button* SmallButton(const std::string& name, platform::ui::RectTransform& parent,
                                         const std::string& text, platform::Vector2 size, platform::Vector2 at) {
  auto* b = gui::parts::MakeButton(name, parent, text, 0, nullptr);
  platform::ui::Rt(b->gameObject()).SetSizeDelta(size);
  platform::ui::Rt(b->gameObject()).SetAnchoredPosition(at);
  // The label's size delta is 20 less on each axis, so a 200 by 60 button gives its label 180 by
  // 40.
  if (auto* label = Child(b->gameObject(), "Label")) platform::ui::Rt(*label).SetSizeDelta({size.x - 20, size.y - 20});
  return b;
}

}  // namespace menu::shop::themed
