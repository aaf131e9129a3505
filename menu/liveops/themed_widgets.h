// Small building helpers shared by the themed event's screens.
#pragma once

#include <string>
#include <string_view>

#include "gui/widgets.h"
#include "core/assets/localization.h"
#include "platform/engine/game_object.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"

namespace menu::liveops::themed {

inline std::string Title(core::LocalizedStringEnum key, std::string_view fallback) {
  return core::LocalizationManager::GetTextWithKeyWithDefault(key, fallback, core::CaseType::TitleCase);
}

// The child object of `parent` named `name`.
inline platform::engine::GameObject* Child(platform::engine::GameObject& parent, const std::string& name) {
  auto& t = parent.transform();
  for (int i = 0; i < t.childCount(); ++i)
    if (auto* c = t.GetChild(i); c && c->gameObject().name == name) return &c->gameObject();
  return nullptr;
}

inline platform::ui::Text* LabelOf(platform::ui::Button* button) {
  auto* label = Child(button->gameObject(), "Label");
  return label ? label->GetComponent<platform::ui::Text>() : nullptr;
}

// The small buttons' labels: the kit's 60 high, 10 inside each edge.
inline constexpr gui::parts::LabelFit kButtonFit{60, {20, 20}};

}  // namespace menu::liveops::themed
