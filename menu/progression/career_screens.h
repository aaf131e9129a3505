// The career and beginner quest screens of the main menu with their
// managers: each builder makes its hidden screen under the quest screen's
// career tab and the manager that drives it. Main thread only.
#pragma once

#include "menu/progression/beginner_section.h"
#include "menu/progression/career_panel.h"
#include "meta/economy/menu_economy.h"

namespace platform::engine {
class Runtime;
}
namespace platform::ui {
class RectTransform;
}

namespace menu::progression {

// The career screen under `parent` (the quest screen's career tab), hidden,
// with its manager; the screen is returned.
CareerPanel* BuildCareerPanel(platform::engine::Runtime& runtime, meta::economy::FlowSource flow,
                              platform::ui::RectTransform& parent);

// The beginner section under `parent` (the quest screen's career tab),
// hidden until the tab shows it, with its manager, registered with the
// scene's manager hub.
BeginnerQuestSection* BuildBeginnerQuests(platform::engine::Runtime& runtime, meta::economy::FlowSource flow,
                                          platform::ui::RectTransform& parent);

}  // namespace menu::progression
