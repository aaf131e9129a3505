/*
 * Builds a small screen from code: sprites first, then a canvas with a background and a safe area
 * that holds the title, button, tap counter and tiles. The function keeps nothing itself; after it
 * returns, the button's listener carries the tap count. Positions are offsets from each element's
 * anchors, so the layout follows the safe area's size.
 */
#include "apps/client/demo_screen.h"

#include <string>

#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/layout.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "platform/ui/sprites.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_system.h"

namespace apps::client {

namespace ui = platform::ui;
using platform::Color;
using platform::Vector2;

platform::engine::GameObject* BuildDemoScreen(platform::engine::Runtime& runtime) {
  platform::engine::Runtime::Scope scope(runtime);
  ui::SpriteCatalog& sprites = ui::UiSystem::Of(runtime).sprites();
  // The sprites are registered under the names that the images below ask for.
  ui::AddRoundedSprite(sprites, "demo_button", 36, Color::white());
  ui::AddRoundedSprite(sprites, "demo_tile", 20, Color::white(), {0, 0, 0, 0.35f}, 6);

  auto* root = ui::CreateUiObject("Canvas");
  root->AddComponent<ui::Canvas>();
  auto* scaler = root->AddComponent<ui::CanvasScaler>();
  // Halfway between matching the width (0) and the height (1), so both weigh the same in the
  // scale.
  scaler->matchWidthOrHeight = 0.5f;
  ui::RectTransform& canvasRt = ui::Rt(*root);

  auto* bg = ui::CreateUiObject("Background", &canvasRt);
  // The background hangs on the canvas, not on the safe area, so its colour also fills the margins
  // the safe area leaves out.
  ui::Rt(*bg).Stretch();
  auto* bgImage = bg->AddComponent<ui::Image>();
  bgImage->SetColor(kDemoBackground);
  bgImage->raycastTarget = false;

  auto* safe = ui::CreateUiObject("SafeArea", &canvasRt);
  safe->AddComponent<ui::SafeAreaFitter>();
  ui::RectTransform& safeRt = ui::Rt(*safe);

  auto* title = ui::CreateUiObject("Title", &safeRt);
  ui::RectTransform& titleRt = ui::Rt(*title);
  titleRt.SetAnchors({0, 1}, {1, 1});
  titleRt.SetPivot({0.5f, 1});
  // The anchors span the full width, so a size of -80 means 80 less than the safe area: 40 free on
  // each side. The pivot is at the top edge, which lies 160 below the safe area's top.
  titleRt.SetSizeDelta({-80, 220});
  titleRt.SetAnchoredPosition({0, -160});
  auto* titleText = title->AddComponent<ui::Text>();
  titleText->SetText("<b>Merge TD</b>");
  titleText->SetFontSize(120);
  titleText->SetColor({1, 0.86f, 0.35f, 1});

  auto* button = ui::CreateUiObject("PlayButton", &safeRt);
  ui::RectTransform& buttonRt = ui::Rt(*button);
  buttonRt.SetSizeDelta({640, 200});
  buttonRt.SetAnchoredPosition({0, 0});
  auto* buttonImage = button->AddComponent<ui::Image>();
  buttonImage->SetSprite("demo_button");
  buttonImage->type = ui::Image::Type::Sliced;
  buttonImage->SetColor(kDemoButtonFill);
  auto* playButton = button->AddComponent<ui::Button>();

  // The label sits in the button's upper half so its lower half shows the fill.
  auto* label = ui::CreateUiObject("Label", &buttonRt);
  ui::RectTransform& labelRt = ui::Rt(*label);
  labelRt.SetAnchors({0, 0.5f}, {1, 1});
  // Zero adds nothing to the anchored area: the label is as wide as the button and takes 100 of
  // its 200 height.
  labelRt.SetSizeDelta({0, 0});
  auto* labelText = label->AddComponent<ui::Text>();
  labelText->SetText("Play");
  labelText->SetFontSize(80);
  labelText->SetColor(kDemoLabel);

  auto* taps = ui::CreateUiObject("Taps", &safeRt);
  ui::RectTransform& tapsRt = ui::Rt(*taps);
  tapsRt.SetSizeDelta({800, 100});
  tapsRt.SetAnchoredPosition({0, -200});
  auto* tapsText = taps->AddComponent<ui::Text>();
  tapsText->SetText("Taps: 0");
  tapsText->SetFontSize(56);
  // Shared, because the listener outlives this function and copies of it must count on the same
  // number.
  auto count = std::make_shared<int>(0);
  // The listener checks this reference at each tap, so a tap after the text is destroyed does
  // nothing.
  platform::engine::Ref<ui::Text> tapsRef(tapsText);
  playButton->onClick.AddListener([count, tapsRef] {
    if (auto* t = tapsRef.get()) t->SetText("Taps: " + std::to_string(++*count));
  });

  auto* row = ui::CreateUiObject("Tiles", &safeRt);
  ui::RectTransform& rowRt = ui::Rt(*row);
  rowRt.SetAnchors({0, 0}, {1, 0});
  rowRt.SetPivot({0.5f, 0});
  // With a safe area 1080 wide the row is 960 wide; four gaps of 24 leave 864 for the five tiles.
  // Its bottom edge stays 200 above the safe area's.
  rowRt.SetSizeDelta({-120, 180});
  rowRt.SetAnchoredPosition({0, 200});
  auto* group = row->AddComponent<ui::HorizontalLayoutGroup>();
  group->spacing = 24;
  group->childForceExpandWidth = true;
  group->childForceExpandHeight = true;
  const Color tiles[] = {{0.86f, 0.24f, 0.27f, 1}, {0.25f, 0.70f, 0.36f, 1}, {0.24f, 0.52f, 0.90f, 1},
                         {0.62f, 0.36f, 0.85f, 1}, {0.95f, 0.80f, 0.20f, 1}};
  int i = 0;
  for (Color c : tiles) {
    auto* tile = ui::CreateUiObject("Tile" + std::to_string(i++), &rowRt);
    auto* img = tile->AddComponent<ui::Image>();
    img->SetSprite("demo_tile");
    img->type = ui::Image::Type::Sliced;
    img->SetColor(c);
  }
  return root;
}

}  // namespace apps::client
