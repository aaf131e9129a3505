// The career and beginner quest screens of the main menu with their
// managers: each builder makes its hidden screen under the menu's overlay
// root and the manager that drives it. Main thread only.
#pragma once

#include "menu/shell/beginner_section.h"
#include "menu/shell/career_panel.h"
#include "meta/economy/menu_economy.h"

namespace platform::engine {
class Runtime;
}
namespace platform::ui {
class Button;
class RectTransform;
}  // namespace platform::ui

namespace meta::progression {

// The career screen under `parent` (the menu's overlay root), hidden, with
// its manager; the screen is returned.
CareerPanel* BuildCareerPanel(platform::engine::Runtime& runtime, meta::economy::FlowSource flow,
                              platform::ui::RectTransform& parent);
// The career button ("CareerButton") on `parent` (the battle page) that opens `panel`.
platform::ui::Button* AddCareerButton(platform::ui::RectTransform& parent, CareerPanel& panel);

// The beginner section under `parent` (hidden until the quest screen hosts
// it) with its manager, registered with the scene's manager hub.
BeginnerQuestSection* BuildBeginnerQuests(platform::engine::Runtime& runtime, meta::economy::FlowSource flow,
                                          platform::ui::RectTransform& parent);

}  // namespace meta::progression
