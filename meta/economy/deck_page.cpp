/*
 * Builds the deck-building panel under a given parent, and in a second form gives it a canvas of
 * its own with a close button and an opener placed elsewhere. The standalone form goes through
 * BuildDeckPage first and then adds the two buttons around the finished panel.
 */
#include "meta/economy/deck_page.h"

#include "client/screen_parts.h"
#include "meta/economy/deck_building_panel.h"
#include "platform/engine/runtime.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"

namespace meta::economy {

namespace ui = platform::ui;

DeckBuildingPanel* BuildDeckPage(platform::engine::Runtime& runtime, FlowSource, ui::RectTransform& parent,
                                 DeckBuildingManager& manager, client::EmojiDeckManager* emojis,
                                 CardInfoScreen* cardInfo) {
  auto* holder = ui::CreateUiObject("DeckBuildingPanel", &parent);
  ui::Rt(*holder).Stretch();
  auto* panel = holder->AddComponent<DeckBuildingPanel>();
  panel->Build(ui::Rt(*holder), manager, emojis);
  panel->cardInfo = cardInfo;
  (void)runtime;
  return panel;
}

DeckBuildingPanel* BuildStandaloneDeckPage(platform::engine::Runtime& runtime, FlowSource flow,
                                           ui::RectTransform& openerParent, DeckBuildingManager& manager,
                                           client::EmojiDeckManager* emojis) {
  auto* canvas = client::parts::Canvas("DeckPageCanvas", 30);
  auto* panel = BuildDeckPage(runtime, std::move(flow), ui::Rt(*canvas), manager, emojis);
  // Both button callbacks keep a plain pointer to the panel, so neither button may be clicked
  // after the panel is gone.
  auto* close = client::parts::MakeButton("CloseButton", panel->pageRoot(), "X", 0, [panel] { panel->Close(); });
  ui::Rt(close->gameObject()).SetSizeDelta({110, 110});
  // Both anchors sit in the top right corner, so the offset below counts from there: 70 to the
  // left and 200 down.
  ui::Rt(close->gameObject()).SetAnchors({1, 1}, {1, 1});
  ui::Rt(close->gameObject()).SetAnchoredPosition({-70, -200});
  auto* opener = client::parts::MakeButton("DeckPageButton", openerParent, "DECK", 400, [panel] {
    client::parts::Click();
    panel->Open();
  });
  ui::Rt(opener->gameObject()).SetSizeDelta({300, 120});
  ui::Rt(opener->gameObject()).SetAnchoredPosition({-380, 400});
  // Comes last because the opener exists only after the panel that its callback opens.
  panel->SetOpenerBadge(ui::Rt(opener->gameObject()));
  return panel;
}

}  // namespace meta::economy
