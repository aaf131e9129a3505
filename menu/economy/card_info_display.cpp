/*
 * Builds a card tile from UI parts and repaints it from card data. Build must run first, since
 * most setters use the parts it creates without a check. ConfigureCard then fills the tile: it
 * derives one state from the card's rank, pieces, arena and gold, and that state decides the bar,
 * tint and texts. The corner badge keeps its own counts, which the notification setters change
 * apart from the card's state.
 */
#include "menu/economy/card_info_display.h"

#include <fmt/format.h>

#include "battle/screen/battle_art.h"
#include "gui/screen_parts.h"
#include "core/assets/addressable_handler.h"
#include "core/assets/art_records.h"
#include "core/assets/localization.h"
#include "meta/economy/card_data.h"
#include "platform/base/log.h"
#include "platform/ui/graphic.h"
#include "platform/ui/material.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"

namespace menu::economy {

using meta::economy::CardData;

namespace ui = platform::ui;
using gui::parts::Box;
using gui::parts::Label;
using gui::parts::Show;
using core::LocalizedStringEnum;
using platform::Color;

namespace {

constexpr platform::Vector2 kTileSize{180, 230};
constexpr Color kTile{0.22f, 0.30f, 0.52f, 1};

// The bar art by name; drawn in a flat colour of the same meaning while the
// catalogue has no picture of that name.
void BarArt(ui::Image& image, const char* sprite) {
  image.SetSprite(sprite);
  // White clears the flat colour an earlier call may have left, so the picture shows untinted.
  if (gui::parts::HasSprite(sprite)) return image.SetColor(Color::white());
  // As a string_view the name is compared by its characters, not by its address.
  const std::string_view name = sprite;
  image.SetColor(name == kUpgradeableBarSprite    ? Color{0.98f, 0.78f, 0.20f, 1}
                 : name == kShardIconSprite       ? Color{0.55f, 0.35f, 0.85f, 1}
                 : name == kBlueProgressSprite    ? Color{0.25f, 0.55f, 0.95f, 1}
                 : name == kGreenProgressSprite   ? Color{0.30f, 0.82f, 0.35f, 1}
                                                  : Color{0.08f, 0.10f, 0.18f, 1});
}

std::string Text(LocalizedStringEnum key, std::string_view fallback) {
  return core::LocalizationManager::GetTextWithKeyWithDefault(key, fallback, core::CaseType::TitleCase);
}

}  // namespace

// Gives the sprite name for a card, or empty text when there is nothing to draw, which makes
// ConfigureCard show the placeholder. The battle art is tried first, then the unit's or hero's own
// rendered image. A card without a renderImage stops at once, even if it has a unit or hero
// record.
std::string CardPicture(const CardData& card) {
  if (card.renderImage.empty()) return {};
  if (std::string icon = battle::screen::ArtSprite(card.renderImage); !icon.empty()) return icon;
  const std::string atlas = card.unitCard   ? card.unitCard->RenderedImage()
                            : card.heroCard ? card.heroCard->RenderedImage()
                                            : std::string();
  // The white pixel stands for no picture, so it is turned into empty text too.
  return atlas == core::AddressableHandler::whitePixel ? std::string() : atlas;
}

// ---- badge ----

void CardBadge::Build(ui::RectTransform& parent) {
  auto* object = ui::CreateUiObject("Badge", &parent);
  root = &ui::Rt(*object);
  root->SetAnchoredPosition({70, 100});
  green = Box("Green", *root, {52, 52}, 0, {0.20f, 0.78f, 0.30f, 1});
  greenCount = Label("Count", ui::Rt(*green), "", 32, {52, 52});
  red = Box("Red", *root, {52, 52}, 0, {0.88f, 0.18f, 0.18f, 1});
  redCount = Label("Count", ui::Rt(*red), "", 32, {52, 52});
  redLabel = Box("RedLabel", *root, {90, 44}, 0, {0.88f, 0.18f, 0.18f, 1});
  Label("Text", ui::Rt(*redLabel), "NEW", 28, {90, 44});
  for (auto* g : {green, red, redLabel}) {
    // The badge lies over the tile, so its boxes must not take the taps meant for the tile's
    // button.
    g->GetComponent<ui::Image>()->raycastTarget = false;
    g->SetActive(false);
  }
}

// The count is stored even while the NEW label hides the green badge. With the label up, a count
// of 3 stays hidden until SetRedLabel(0) reads greenValue and shows it.
void CardBadge::SetGreenBadge(int32_t count) {
  greenValue = count;
  if (!green) return;
  greenCount->SetText(std::to_string(count));
  Show(green, count >= 1 && !redLabelShown);
}

// Unlike the green badge, the red count does not give way to the NEW label.
void CardBadge::SetRedBadge(int32_t count) {
  redValue = count;
  if (!red) return;
  redCount->SetText(std::to_string(count));
  Show(red, count >= 1);
}

void CardBadge::SetRedLabel(int32_t count) {
  redLabelShown = count > 0;
  if (!redLabel) return;
  Show(redLabel, redLabelShown);
  // Label and green badge share one spot, so one is hidden for the other. The flag set above also
  // keeps a later SetGreenBadge from showing it again.
  if (redLabelShown) Show(green, false);
  else Show(green, greenValue >= 1);
}

// ---- tile ----

void CardInfoDisplay::Build() {
  auto& self = ui::Rt(gameObject());
  self.SetSizeDelta(kTileSize);
  background_ = gameObject().AddComponent<ui::Image>();
  background_->SetColor(kTile);
  cardButton_ = gameObject().AddComponent<ui::Button>();
  // 16 units larger than the 180x230 tile, which leaves a rim of 8 on each side; the two glows
  // below leave 5.
  infoPanelBG_ = Box("InfoBackground", self, kTileSize + platform::Vector2{16, 16}, 0, {1, 0.85f, 0.3f, 0.6f});
  infoPanelBG_->SetActive(false);
  legendaryCardGlow_ = Box("LegendaryGlow", self, kTileSize + platform::Vector2{10, 10}, 0, {1, 0.6f, 0.1f, 0.5f});
  heroLegendaryCardGlow_ = Box("HeroLegendaryGlow", self, kTileSize + platform::Vector2{10, 10}, 0, {1, 0.4f, 0.9f, 0.5f});
  for (auto* g : {infoPanelBG_, legendaryCardGlow_, heroLegendaryCardGlow_}) {
    g->GetComponent<ui::Image>()->raycastTarget = false;
    g->SetActive(false);
  }
  auto* render = ui::CreateUiObject("Render", &self);
  ui::Rt(*render).SetSizeDelta({160, 150});
  ui::Rt(*render).SetAnchoredPosition({0, 20});
  cardRender_ = render->AddComponent<ui::Image>();
  cardRender_->preserveAspect = true;
  cardRender_->raycastTarget = false;
  // Same size and height as the picture above, because ConfigureCard shows one or the other in
  // that place.
  emptyUnitImage_ = Box("Empty", self, {160, 150}, 20, {0.15f, 0.18f, 0.28f, 1});
  emptyUnitImage_->GetComponent<ui::Image>()->raycastTarget = false;
  nameText_ = Label("Name", self, "", 26, {176, 36}, 95);
  rankText_ = Label("Level", self, "", 28, {176, 34}, -62);
  levelBarObject_ = ui::CreateUiObject("Bar", &self);
  ui::Rt(*levelBarObject_).SetAnchoredPosition({0, -95});
  auto* bar = Box("Frame", ui::Rt(*levelBarObject_), {170, 34}, 0, Color::white());
  levelBar_ = bar->GetComponent<ui::Image>();
  // 164x28 inside the 170x34 frame leaves a rim of 3 units around the fill.
  auto* fill = Box("Fill", ui::Rt(*levelBarObject_), {164, 28}, 0, Color::white());
  pieceFillImage_ = fill->GetComponent<ui::Image>();
  // SetFillAmount needs the Filled type to draw just a share of the image.
  pieceFillImage_->type = ui::Image::Type::Filled;
  BarArt(*levelBar_, kNonUpgradeableBarSprite);
  BarArt(*pieceFillImage_, kBlueProgressSprite);
  pieceText_ = Label("Pieces", ui::Rt(*levelBarObject_), "", 24, {170, 34});
  for (auto* g : {static_cast<ui::Graphic*>(levelBar_), static_cast<ui::Graphic*>(pieceFillImage_)})
    g->raycastTarget = false;
  // Over the greyed picture's lower half, clear of the level text.
  unlockedArenaText_ = Label("ArenaText", self, "", 24, {176, 60}, -15);
  unlockedArenaText_->gameObject().SetActive(false);
  factionArrow_ = Box("FactionArrow", self, {36, 36}, 0, {1, 0.86f, 0.15f, 1});
  ui::Rt(*factionArrow_).SetAnchoredPosition({-70, 100});
  factionArrow_->GetComponent<ui::Image>()->raycastTarget = false;
  factionArrow_->SetActive(false);
  // This object and the next draw nothing: they mark where the badge goes, and
  // SetNotifiactionPosition copies their position. The hero's mark is 20 units lower.
  unitPositionRef_ = &ui::Rt(*ui::CreateUiObject("UnitBadgePosition", &self));
  unitPositionRef_->SetAnchoredPosition({70, 100});
  heroPositionRef_ = &ui::Rt(*ui::CreateUiObject("HeroBadgePosition", &self));
  heroPositionRef_->SetAnchoredPosition({70, 80});
  panelPos_ = &ui::Rt(*ui::CreateUiObject("PanelPos", &self));
  // Half the tile's height is 115, so y is -175, 60 units below the lower edge.
  panelPos_->SetAnchoredPosition({0, -kTileSize.y * 0.5f - 60});
  badge_.Build(self);
}

// The tests run from the strongest state down, and each relies on the earlier ones having failed,
// so their order matters. For an unsummoned hero in an unlocked arena with a cost of 10, 0 pieces
// give NotFound, 4 give NotSummoned and 10 give CanSummon. An unlocked unit with 4 pieces is
// Default; with 10 it is IsUpgradable if there is enough gold, otherwise HasEnoughCardForUpgrade.
CardInfoDisplay::CardState CardInfoDisplay::CalculateCardState(const CardData& c) {
  if (c.isMaxRank) return CardState::IsMaxRank;
  // One owned piece, or a summoned card, is enough to lift the arena lock.
  if (!c.isArenaUnlocked && !c.summoned && c.currentPieces <= 0) return CardState::IsArenaLocked;
  if (c.isUnit && !c.isUnlocked) return CardState::NotFound;
  if (!c.isUnit && !c.summoned) {
    // Comes before the cost test, so a cost of 0 cannot make a card without pieces summonable.
    if (c.currentPieces <= 0) return CardState::NotFound;
    if (c.currentPieces >= c.upgradePieceCost) return CardState::CanSummon;
    return CardState::NotSummoned;
  }
  if (c.currentPieces < c.upgradePieceCost) return CardState::Default;
  return c.HasEnoughGold() ? CardState::IsUpgradable : CardState::HasEnoughCardForUpgrade;
}

void CardInfoDisplay::ConfigureCard(const CardData& card, bool nameTextActive) {
  if (!isMaterialInitialized_) {
    // One shine material for every tile's bar.
    static const auto shared = std::make_shared<ui::Material>(kBarShineMaterial);
    // Must be set before ApplyState below, which puts this material on the fill of an upgradable
    // card.
    barShineMaterial_ = shared;
    isMaterialInitialized_ = true;
  }
  modelIndex_ = card.ModelIndex;
  isUnit_ = card.isUnit;
  nameText_->SetText(card.localizedName);
  Show(&nameText_->gameObject(), nameTextActive);
  // Ranks count from 0 in the data and from 1 on the tile: rank 0 shows as 1.
  rankText_->SetText(std::to_string(card._RANK + 1));
  const auto rarity = static_cast<int32_t>(card._RARITY);
  // Such a card is logged and still drawn; nothing below stops for it.
  if (rarity < 0 || rarity > 3)
    platform::log::Warn("card {} has rarity {} outside 0..3; drawn with the Common look", card.ModelIndex, rarity);
  const bool legendary = card._RARITY == core::Rarity::Legendary;
  // Both glows are set on each call, so a tile reused for another card does not keep the old one.
  Show(heroLegendaryCardGlow_, legendary && !card.isUnit);
  Show(legendaryCardGlow_, legendary && card.isUnit);
  ApplyState(card);
  SetNotifiactionPosition(card.isUnit);
  const std::string sprite = CardPicture(card);
  const bool picture = !sprite.empty();
  if (picture) cardRender_->SetSprite(sprite);
  Show(&cardRender_->gameObject(), picture);
  Show(emptyUnitImage_, !picture);
}

// The event text wins even when the arena is locked. For a locked card the arena number is put
// after the translated text, so a translation cannot move it.
std::string CardInfoDisplay::ArenaText(const CardData& card, bool locked) const {
  if (card.isEventSpecial) return Text(LocalizedStringEnum::EVENTREWARD, "EVENT REWARD");
  if (locked) return fmt::format("{} {}", Text(LocalizedStringEnum::UNLOCKSONARENA, "UNLOCKS ON ARENA"), card._ARENA);
  return Text(LocalizedStringEnum::NOTFOUND, "NOT FOUND");
}

void CardInfoDisplay::ApplyState(const CardData& card) {
  state_ = CalculateCardState(card);
  // The casts keep the fraction that integer division would drop: 4 of 10 pieces fill 0.4. Surplus
  // pieces stop at 1, so 12 of 10 give a full bar while the text still reads 12/10. A cost of 0 or
  // less gives an empty bar instead of a division by zero.
  const float fill = card.upgradePieceCost > 0
                         ? std::min(1.0f, static_cast<float>(card.currentPieces) / static_cast<float>(card.upgradePieceCost))
                         : 0.0f;
  const std::string pieces = fmt::format("{}/{}", card.currentPieces, card.upgradePieceCost);
  auto showPieces = [&] {
    pieceText_->SetText(pieces);
    pieceFillImage_->SetFillAmount(fill);
  };
  auto shown = [&](bool bar, bool arena) {
    // Takes back the dark tile and grey picture of a locked or unfound card when the tile is used
    // again.
    background_->SetColor(kTile);
    cardRender_->SetColor(Color::white());
    Show(levelBarObject_, bar);
    Show(&unlockedArenaText_->gameObject(), arena);
  };
  switch (state_) {
    case CardState::IsMaxRank: {
      // Does not go through Text, which would ask for title case.
      pieceText_->SetText(core::LocalizationManager::GetTextWithKeyWithDefault(LocalizedStringEnum::MAX, "MAX"));
      pieceFillImage_->SetFillAmount(0);
      levelBarAnimator_ = false;
      BarArt(*levelBar_, kNonUpgradeableBarSprite);
      auto& barRt = ui::Rt(levelBar_->gameObject());
      // Back to the height and scale the frame was built with; x stays as it is.
      barRt.SetAnchoredPosition({barRt.anchoredPosition().x, 0});
      barRt.SetLocalScale({1, 1});
      BarArt(*pieceFillImage_, kBlueProgressSprite);
      pieceFillImage_->SetSharedMaterial(nullptr);
      break;
    }
    case CardState::IsArenaLocked:
    case CardState::NotFound: {
      // Halves the colour but keeps alpha at 1, so the tile gets darker, not see-through.
      background_->SetColor({kTile.r * 0.5f, kTile.g * 0.5f, kTile.b * 0.5f, 1});
      cardRender_->SetColor(kGrey);
      Show(levelBarObject_, false);
      Show(&unlockedArenaText_->gameObject(), true);
      unlockedArenaText_->SetText(ArenaText(card, state_ == CardState::IsArenaLocked));
      break;
    }
    case CardState::IsUpgradable:
      shown(true, false);
      showPieces();
      Show(&rankText_->gameObject(), true);
      {
        auto& rankRt = ui::Rt(rankText_->gameObject());
        rankRt.SetAnchoredPosition({rankRt.anchoredPosition().x, 0});
      }
      // This is the one state that puts the shine material on the fill; SetBarShine can then move
      // it.
      levelBarAnimator_ = true;
      BarArt(*levelBar_, kUpgradeableBarSprite);
      BarArt(*pieceFillImage_, kGreenProgressSprite);
      pieceFillImage_->SetSharedMaterial(barShineMaterial_);
      break;
    case CardState::NotSummoned:
    case CardState::CanSummon:
      shown(true, false);
      showPieces();
      Show(&rankText_->gameObject(), false);
      // The two states differ in just this flag and the fill's colour, green once there are enough
      // pieces to summon.
      levelBarAnimator_ = state_ == CardState::CanSummon;
      BarArt(*levelBar_, kShardIconSprite);
      BarArt(*pieceFillImage_, state_ == CardState::CanSummon ? kGreenProgressSprite : kBlueProgressSprite);
      break;
    case CardState::HasEnoughCardForUpgrade:
    case CardState::Default: {
      // With enough pieces but too little gold the bar gets the upgradable colours and its
      // animator flag, but no shine.
      const bool enough = state_ == CardState::HasEnoughCardForUpgrade;
      shown(true, false);
      showPieces();
      Show(&rankText_->gameObject(), true);
      levelBarAnimator_ = enough;
      BarArt(*levelBar_, enough ? kUpgradeableBarSprite : kNonUpgradeableBarSprite);
      BarArt(*pieceFillImage_, enough ? kGreenProgressSprite : kBlueProgressSprite);
      pieceFillImage_->SetSharedMaterial(nullptr);
      break;
    }
  }
}

// Replaces the old handler instead of adding to it, so a reused tile does not fire twice. An empty
// function leaves the button without an action.
void CardInfoDisplay::SetButtonOnClick(std::function<void()> onClick) {
  cardButton_->onClick.RemoveAllListeners();
  if (onClick) cardButton_->onClick.AddListener(std::move(onClick));
}

void CardInfoDisplay::ClearButtonClick() { cardButton_->onClick.RemoveAllListeners(); }
void CardInfoDisplay::SetButtonInteractable(bool interactable) { cardButton_->SetInteractable(interactable); }

// Skips CardPicture and its fallbacks, and keeps the tint of the last state. The next
// ConfigureCard chooses the picture again.
void CardInfoDisplay::SetCardRenderDirectly(const std::string& sprite) {
  cardRender_->SetSprite(sprite);
  Show(&cardRender_->gameObject(), true);
  Show(emptyUnitImage_, false);
}

// Holds until the next ConfigureCard, which sets both glows from the card's rarity.
void CardInfoDisplay::SetLegendaryGlowActive(bool active, bool isUnit) {
  Show(legendaryCardGlow_, active && isUnit);
  Show(heroLegendaryCardGlow_, active && !isUnit);
}

// The badge reads 1 when active, and stays hidden while the NEW label is up.
void CardInfoDisplay::SetUpgradableNotificationActive(bool active) { badge_.SetGreenBadge(active ? 1 : 0); }

void CardInfoDisplay::SetNewCardNotificationActive(bool active) {
  badge_.SetRedLabel(active ? 1 : 0);
}

// Dropping the label brings back a stored green count, which the zero after it hides again. The
// red count is left alone.
void CardInfoDisplay::CloseNotifications() {
  badge_.SetRedLabel(0);
  badge_.SetGreenBadge(0);
}

void CardInfoDisplay::SetNotifiactionPosition(bool isUnit) {
  badge_.root->SetAnchoredPosition((isUnit ? unitPositionRef_ : heroPositionRef_)->anchoredPosition());
}

void CardInfoDisplay::SetFactionArrowActive(bool active) { Show(factionArrow_, active); }
bool CardInfoDisplay::factionArrowShown() const { return factionArrow_->activeSelf(); }
void CardInfoDisplay::SetInfoPanelBGActive(bool active) { Show(infoPanelBG_, active); }

void CardInfoDisplay::SetBarShine(float t) {
  // Without a material there is no shine to move, so the call does nothing.
  if (pieceFillImage_->sharedMaterial()) pieceFillImage_->material().SetFloat("_ShineLocation", t);
}

// Changes the material alone, not the state or colours. Before the first ConfigureCard the tile
// has no shine material to put on.
void CardInfoDisplay::ToggleBarShine(bool active) {
  pieceFillImage_->SetSharedMaterial(active ? barShineMaterial_ : nullptr);
}

}  // namespace menu::economy
