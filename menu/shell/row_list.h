// The rows of the settings menu's scrolled lists (mail, news), taken from a
// pool of row objects and given back to it.
#pragma once

#include <string>
#include <vector>

#include "gui/screen_parts.h"
#include "platform/engine/game_object.h"
#include "platform/ui/rect_transform.h"

namespace menu::shell {

// Names the rows "Row<i>" in display order and stacks them down from `top`,
// `step` apart.
template <class Row>
void StackRows(const std::vector<Row*>& rows, float top, float step) {
  for (size_t i = 0; i < rows.size(); ++i) {
    rows[i]->gameObject().name = "Row" + std::to_string(i);
    platform::ui::Rt(rows[i]->gameObject()).SetAnchoredPosition({0, top - static_cast<float>(i) * step});
  }
}

// Hides the shown rows and gives them back to the pool.
template <class Row>
void ReturnRows(std::vector<Row*>& shown, std::vector<Row*>& pool) {
  for (Row* row : shown) {
    gui::parts::Show(&row->gameObject(), false);
    pool.push_back(row);
  }
  shown.clear();
}

}  // namespace menu::shell
