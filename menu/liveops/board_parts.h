// Building blocks the board screens share (the leaderboards and the mini
// tournament; private to them).
#pragma once

#include <string>

#include "gui/screen_parts.h"
#include "platform/base/math.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "platform/ui/widgets.h"

namespace menu::liveops::board {

// A text of `box` at `at` under `parent`.
inline platform::ui::Text* TextAt(const std::string& name, platform::ui::RectTransform& parent, const std::string& text,
                                  float size, platform::Vector2 box, platform::Vector2 at) {
  auto* t = gui::parts::Label(name, parent, text, size, box, at.y);
  platform::ui::Rt(t->gameObject()).SetAnchoredPosition(at);
  return t;
}

// An empty picture of `size` at `at` under `parent`.
inline platform::ui::Image* Picture(const std::string& name, platform::ui::RectTransform& parent,
                                    platform::Vector2 size, platform::Vector2 at) {
  auto* o = platform::ui::CreateUiObject(name, &parent);
  platform::ui::Rt(*o).SetSizeDelta(size);
  platform::ui::Rt(*o).SetAnchoredPosition(at);
  return o->AddComponent<platform::ui::Image>();
}

// A board's scrolling list "List/Viewport/Content" under `panel`, inset by
// the margins; the content is anchored to the top, zero high.
struct BoardList {
  platform::ui::ScrollRect* scroll = nullptr;
  platform::ui::RectTransform* content = nullptr;
};
inline BoardList MakeBoardList(platform::ui::RectTransform& panel, float bottom, float top) {
  namespace ui = platform::ui;
  auto* view = ui::CreateUiObject("List", &panel);
  ui::Rt(*view).Stretch(20, bottom, 20, top);
  view->AddComponent<ui::Image>()->SetColor({0, 0, 0, 0.25f});
  auto* viewport = ui::CreateUiObject("Viewport", &ui::Rt(*view));
  ui::Rt(*viewport).Stretch();
  viewport->AddComponent<ui::Image>()->SetColor({0, 0, 0, 0});
  viewport->AddComponent<ui::Mask>();
  BoardList list;
  list.scroll = view->AddComponent<ui::ScrollRect>();
  list.scroll->horizontal = false;
  auto* content = ui::CreateUiObject("Content", &ui::Rt(*viewport));
  list.content = &ui::Rt(*content);
  list.content->SetAnchors({0, 1}, {1, 1});
  list.content->SetPivot({0.5f, 1});
  list.content->SetSizeDelta({0, 0});
  list.scroll->content = list.content;
  list.scroll->viewport = &ui::Rt(*viewport);
  return list;
}

// Row `index` of a board list, `height` apart from the top at `x` across:
// a box of the row colour that is the profile button.
struct BoardRow {
  platform::engine::GameObject* root = nullptr;
  platform::ui::RectTransform* rt = nullptr;
  platform::ui::Image* background = nullptr;
  platform::ui::Button* profileButton = nullptr;
};
inline BoardRow MakeBoardRow(const std::string& name, platform::ui::RectTransform& content, float height,
                             platform::Color color, float x, int index) {
  namespace ui = platform::ui;
  BoardRow r;
  r.root = gui::parts::Box(name, content, {960, height - 10}, 0, color);
  r.rt = &ui::Rt(*r.root);
  r.rt->SetAnchors({0.5f, 1}, {0.5f, 1});
  r.rt->SetAnchoredPosition({x, -height / 2 - static_cast<float>(index) * height});
  r.background = r.root->GetComponent<ui::Image>();
  r.profileButton = r.root->AddComponent<ui::Button>();
  return r;
}

// A row's chest button at `x` with its hidden chest picture.
inline void MakeRowChest(platform::ui::RectTransform& row, float x, platform::ui::Button*& button,
                         platform::ui::Image*& icon) {
  namespace ui = platform::ui;
  auto* chest = gui::parts::Box("ChestButton", row, {90, 90}, 0, {0, 0, 0, 0});
  ui::Rt(*chest).SetAnchoredPosition({x, 0});
  button = chest->AddComponent<ui::Button>();
  icon = Picture("Chest", ui::Rt(*chest), {80, 80}, {0, 0});
  icon->gameObject().SetActive(false);
}

// The hidden popup of `color` naming a row's chest, closed by its button.
inline platform::engine::GameObject* MakeChestInfoPopup(platform::ui::RectTransform& root, platform::Color color,
                                                        platform::ui::Text*& name) {
  namespace ui = platform::ui;
  auto* popup = gui::parts::Box("ChestInfoPopup", root, {800, 420}, 0, color);
  name = TextAt("ChestName", ui::Rt(*popup), "", 44, {740, 200}, {0, 60});
  gui::parts::MakeButton("CloseButton", ui::Rt(*popup), "CLOSE", -120, [popup] { popup->SetActive(false); });
  popup->SetActive(false);
  return popup;
}

}  // namespace menu::liveops::board
