// The small screen both renderer tests draw: a red panel, a grey-scale green
// square, a white label and a yellow bar clipped by a 40 x 40 mask, on a
// 240 x 200 screen.
#pragma once

#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/sprites.h"
#include "platform/ui/text.h"

namespace mtd::test {

inline void BuildRenderFixture() {
  using namespace platform::ui;
  auto* root = CreateUiObject("Canvas");
  root->AddComponent<Canvas>();
  auto* panel = CreateUiObject("Panel", &Rt(*root));
  Rt(*panel).SetSizeDelta({100, 60});
  Rt(*panel).SetAnchoredPosition({-50, 0});
  panel->AddComponent<Image>()->SetColor({1, 0, 0, 1});
  auto* grey = CreateUiObject("Grey", &Rt(*root));
  Rt(*grey).SetSizeDelta({40, 40});
  Rt(*grey).SetAnchoredPosition({60, 0});
  auto* greyImage = grey->AddComponent<Image>();
  greyImage->SetColor({0, 1, 0, 1});
  greyImage->SetSharedMaterial(Material::GreyScale());
  auto* label = CreateUiObject("Label", &Rt(*root));
  Rt(*label).SetSizeDelta({200, 40});
  Rt(*label).SetAnchoredPosition({0, 60});
  auto* text = label->AddComponent<Text>();
  text->SetText("<b>HELLO</b>");
  text->SetFontSize(32);
  // The mask spans x 40..80, y 20..60; its bar would reach from -40 to 160.
  auto* window = CreateUiObject("Window", &Rt(*root));
  Rt(*window).SetSizeDelta({40, 40});
  Rt(*window).SetAnchoredPosition({-60, -60});
  window->AddComponent<Image>();
  window->AddComponent<Mask>()->showMaskGraphic = false;
  auto* bar = CreateUiObject("Bar", &Rt(*window));
  Rt(*bar).SetSizeDelta({200, 40});
  bar->AddComponent<Image>()->SetColor({1, 1, 0, 1});
}

// A pixel at screen coordinates (origin bottom-left).
inline platform::Color PixelAt(const platform::ui::Pixels& p, int x, int y) {
  return platform::ui::UnpackColor(p.at(x, p.height - 1 - y));
}

}  // namespace mtd::test
