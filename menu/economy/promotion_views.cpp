/*
 * Draws promotions as shop tiles, carousel items, a side icon slide, a strip slideshow and a
 * popup. Each view builds its objects once in Create, hides them, and later fills the pooled
 * objects from UserPromotions records; helpers at the top pick pictures, titles and value texts
 * for several views. Taps leave through callbacks, which hold a Ref so that a destroyed view is
 * skipped. The two sliding views run on timers and tweens: they move a row by one step, then put
 * the entry that left at the other end. Surplus promotions are logged and not shown.
 */
#include "menu/economy/promotion_views.h"

#include <algorithm>
#include <cmath>
#include <cctype>
#include <utility>

#include <fmt/format.h>

#include "backend/lobby/resource_manager.h"
#include "gui/screen_parts.h"
#include "core/assets/localization.h"
#include "core/event_logger.h"
#include "core/service.h"
#include "core/services/analytics.h"
#include "core/user.h"
#include "menu/shell/mini_icons.h"
#include "menu/economy/shop_tiles.h"
#include "platform/base/log.h"
#include "platform/engine/game_object.h"
#include "platform/engine/ref.h"
#include "platform/engine/runtime.h"
#include "platform/tween/runner.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_tweens.h"

namespace menu::economy {

namespace ui = platform::ui;
using meta::economy::PromotionLayout;
using platform::engine::Ref;
using namespace gui::parts;

namespace {

constexpr platform::Color kWhite{1, 1, 1, 1};

void Log(const std::string& what) {
  core::KZEventLogger::EventLog(core::EventLogLevel::Warning, core::EventLogType::Warning, "Promotions", what);
}

std::string ValueWord() {
  return core::LocalizationManager::GetTextWithKeyWithDefault(core::LocalizedStringEnum::VALUE, "Value");
}

// The title in title case: each word's first letter upper, the rest lower.
std::string TitleCase(const std::string& text) {
  std::string out = text;
  bool start = true;
  // Only whitespace starts a new word: "GOLD rush" becomes "Gold Rush", but "super-pack" becomes
  // "Super-pack".
  for (auto& c : out) {
    // The character functions need a non-negative value; a plain char above 127 may be negative,
    // and passing it would be undefined.
    const auto u = static_cast<unsigned char>(c);
    if (std::isspace(u)) {
      start = true;
      continue;
    }
    c = static_cast<char>(start ? std::toupper(u) : std::tolower(u));
    start = false;
  }
  return out;
}

// The result points into the record passed in and is valid only as long as that record lives. Null
// means that no unit has an id.
const meta::economy::UserPromotionCards* FirstNamedUnit(const UserPromotions& p) {
  for (const auto& u : p.userPromotionReward.userPromotionUnits)
    if (!u.id.empty()) return &u;
  return nullptr;
}

// The picture of a mini slide's entry.
ui::Image* EntryPicture(ui::Text& entry) {
  auto& t = entry.gameObject().transform();
  for (int i = 0; i < t.childCount(); ++i)
    if (auto& child = t.GetChild(i)->gameObject(); child.name == "Picture") return child.GetComponent<ui::Image>();
  return nullptr;
}

int32_t RandomPoolIds(const UserPromotions& p) {
  int32_t n = 0;
  for (const auto& r : p.userPromotionReward.userPromotionRandomUnits) n += static_cast<int32_t>(r.pool.size());
  return n;
}

}  // namespace

// Tries sources in a fixed order and returns the first hit: the promotion's own icon if such a
// sprite exists, then a named unit, hero or chest, a random pool's first id, gems, gold and
// tokens. A promotion with a hero and 500 gold thus shows the hero. An empty result means no
// picture, which the mini slide uses to centre its text.
std::string PromotionPicture(const UserPromotions& p) {
  if (!p.miniIcon.empty() && HasSprite(p.miniIcon)) return p.miniIcon;
  using T = core::GenericRewardType;
  const auto& r = p.userPromotionReward;
  for (const auto& u : r.userPromotionUnits)
    if (!u.id.empty()) return RewardPicture(T::Unit, u.id, u.rarity, "");
  for (const auto& h : r.userPromotionHeroes)
    if (!h.id.empty()) return RewardPicture(T::Hero, h.id, h.rarity, "");
  for (const auto& c : r.userPromotionChest)
    if (!c.id.empty()) return RewardPicture(T::Chest, c.id, 0, "");
  for (const auto& pool : r.userPromotionRandomUnits)
    if (!pool.pool.empty()) return RewardPicture(T::Unit, pool.pool.front(), pool.rarity, "");
  if (r.gem > 0) return CurrencyPicture(false, "");
  if (r.gold > 0) return CurrencyPicture(true, "");
  if (r.token > 0) return RewardPicture(T::Token, "", 0, "");
  return "";
}

// Without a user, or in another test or category, the answer is false and the multiplier form is
// used.
bool PromotionRateForm() {
  const auto* user = core::User::Instance();
  return user && user->AbTestField == core::ABTestField::PROMOTION_VALUE && user->AbCategory == core::ABCategory::B;
}

// With a discount rate of 40 the rate form reads "40%" over the word for value; with a multiplier
// of 5 the other form reads "5x".
std::string PromotionValueText(const UserPromotions& promotion, bool rateForm) {
  if (rateForm)
    return "<size=49>" + std::to_string(promotion.discountRate) +
           "</size>% \n<font=Domotika-Heavy SDF><material=Domotika-Heavy - Outline>" + ValueWord() + "</font>";
  return "<size=50>" + std::to_string(promotion.valueMultiplier) +
         "</size>x \n<font=Domotika-Heavy SDF><material=Domotika-Heavy - Outline>" + ValueWord() + "</font>";
}

// Gives the positions of a tile's texts by index, and pairs of text index and prefix for the texts
// that show a count. Each prefix ends with an open size tag, which SetPromotionLayout closes after
// the text: "2" under the first prefix becomes a small x followed by a larger 2.
PromotionSlotLayout LayoutOf(PromotionLayout layout) {
  const std::string x50 = "<size=50>x</size><size=61>", x63 = "<size=63>x</size><size=78>",
                    x39 = "<size=39>x</size><size=50>";
  switch (layout) {
    case PromotionLayout::Center: return {{{-250, -81}, {58, -120}, {225, -77}}, {{1, x50}}};
    case PromotionLayout::Subheader: return {{{-64, -70}, {195, -120}, {410, -75}}, {{1, x50}}};
    case PromotionLayout::SingleUnit: return {{{310, -77}}, {{0, x63}}};
    case PromotionLayout::TripleUnit: return {{{-225, -100}, {5, -100}, {225, -100}}, {}};
    case PromotionLayout::TripleChest:
      // Five positions, but just the middle three texts are counts; the first and last keep their
      // plain text.
      return {{{-425, -50}, {-290, -100}, {-5, -110}, {325, -90}, {425, -50}}, {{1, x50}, {2, x50}, {3, x50}}};
    case PromotionLayout::SingleResource: return {{{0, -110}}, {}};
    case PromotionLayout::MultipleResource: return {{{-150, -110}, {150, -110}}, {}};
    case PromotionLayout::SingleItem: return {{{35, -120}}, {{0, x63}}};
    case PromotionLayout::UnitWithResource: return {{{-213, -80}, {-34, -110}, {207, -42}}, {{2, x50}}};
    case PromotionLayout::LeadersPack:
    case PromotionLayout::AdvancePack:
      return {{{-330.575f, -72.28162f}, {-151.575f, -32.28162f}, {3.425049f, -20.28162f}, {166.425f, -32.28162f},
               {325.425f, -89.28162f}},
              {{1, x39}, {2, x39}, {3, x39}}};
    case PromotionLayout::Blank: return {};
  }
  // Reached for a value that is none of the named layouts; an empty layout leaves the texts where
  // they are.
  return {};
}

// ---- PromotionUnitRenderedImage ----

PromotionUnitRenderedImage* PromotionUnitRenderedImage::Create(ui::RectTransform& parent, const std::string& name) {
  auto* image = Box(name, parent, {120, 140}, 0, kWhite)->GetComponent<ui::Image>();
  image->preserveAspect = true;
  auto* p = image->gameObject().AddComponent<PromotionUnitRenderedImage>();
  p->unitImage = image;
  return p;
}

void PromotionUnitRenderedImage::SetUnitImage(const std::string& sprite) { unitImage->SetSprite(sprite); }

// ---- PromotionDealShopItem ----

PromotionDealShopItem* PromotionDealShopItem::Create(ui::RectTransform& parent, const std::string& tileName) {
  auto* box = Box(tileName, parent, {1000, 400}, 0, {0.25f, 0.15f, 0.35f, 1});
  auto& root = ui::Rt(*box);
  auto* t = box->AddComponent<PromotionDealShopItem>();
  t->background = box->GetComponent<ui::Image>();
  t->button = box->AddComponent<ui::Button>();
  t->name = Label("Name", root, "", 50, {900, 70}, 0);
  t->priceText = Label("PriceText", root, "", 44, {300, 60}, -150);
  t->fakeRealPriceText = Label("FakeRealPriceText", root, "", 34, {300, 50}, -110);
  t->gemIcon = Box("GemIcon", root, {60, 60}, -150, kWhite)->GetComponent<ui::Image>();
  ui::Rt(t->gemIcon->gameObject()).SetAnchoredPosition({-120, -150});
  t->valueText = Label("ValueText", root, "", 34, {160, 100}, 130);
  ui::Rt(t->valueText->gameObject()).SetAnchoredPosition({420, 130});
  t->subheaderText = Label("SubheaderText", root, "", 32, {900, 50}, 60);
  t->unitCard = PromotionUnitRenderedImage::Create(root, "UnitCard");
  t->abilityIconImage = Box("AbilityIcon", root, {80, 80}, 0, kWhite)->GetComponent<ui::Image>();
  t->timerText = Label("TimerText", root, "", 32, {400, 50}, -103.25f);
  for (int32_t i = 0; i < kTexts; ++i) t->texts.push_back(Label("Text" + std::to_string(i), root, "", 40, {220, 60}, 0));
  // The widgets are created visible, so the reset also gives a new tile its hidden starting state.
  t->ResetLayout();
  return t;
}

// This member hides the namespace function of the same name inside the class, which is why whole
// game objects are shown through the qualified gui::parts::Show.
void PromotionDealShopItem::Show(ui::Graphic* g, bool shown) { gui::parts::Show(&g->gameObject(), shown); }

void PromotionDealShopItem::ResetLayout() {
  Show(gemIcon, false);
  Show(abilityIconImage, false);
  Show(subheaderText, false);
  gui::parts::Show(&unitCard->gameObject(), false);
  ui::Rt(name->gameObject()).SetAnchoredPosition({0, 0});
  ui::Rt(timerText->gameObject()).SetAnchoredPosition({0, -103.25f});
  for (auto* t : texts) Show(t, false);
}

// Fills a tile that may have shown another promotion before. The reset and the cleared action
// remove what that one left, so the caller has to set the click handler after this call, not
// before.
void PromotionDealShopItem::SetPromotionItem(const UserPromotions& p, ui::Button* close, ui::Button* accept) {
  ResetLayout();
  action_.Clear(button);
  id = p.id;
  currentPriority = p.priority;
  closeButton = close;
  acceptButton = accept;
  name->SetText(TitleCase(p.title));
  Show(fakeRealPriceText, false);
  // The record carries no store product id: a promotion is named by its own id.
  productId = p.id;
  if (p.type == 2) {
    // The price is stored for the gem handler, which reads it at the tap; the plain handler does
    // not use it.
    price = p.GemPrice();
    Show(gemIcon, true);
    priceText->SetText(std::to_string(price));
  } else {
    Show(gemIcon, false);
    priceText->SetText("");
  }
  Show(subheaderText, false);
  // Replaces the height from ResetLayout; the TripleUnit layout moves the timer once more, so this
  // must run before SetPromotionLayout.
  ui::Rt(timerText->gameObject()).SetAnchoredPosition({0, -90});
  if (!p.shopBanner.empty()) background->SetSprite(p.shopBanner);
  valueText->SetText(PromotionValueText(p, PromotionRateForm()));
  if (p.type == 3) {
    // An ability pack with a named unit shows the unit's card and ability and skips the text
    // layouts. If no unit has an id, it is laid out like other promotions.
    if (const auto* unit = FirstNamedUnit(p)) {
      // The picture resolvers are optional: without one, the unit id itself serves as the sprite
      // name.
      unitCard->SetUnitImage(unitPicture ? unitPicture(unit->id) : unit->id);
      abilityIconImage->SetSprite(abilityIcon ? abilityIcon(unit->id, p.isFirstAbility) : "");
      gui::parts::Show(&unitCard->gameObject(), true);
      Show(abilityIconImage, true);
      return;
    }
  }
  SetPromotionLayout(p);
}

// Works in passes that build on each other: write the amounts, place the texts, add the count
// prefixes, then apply what is special to one layout. The prefix pass reads the texts back, so it
// needs the amounts already written.
void PromotionDealShopItem::SetPromotionLayout(const UserPromotions& p) {
  ui::Rt(name->gameObject()).SetAnchoredPosition({0, 0});
  if (p.promotionLayout == PromotionLayout::Blank) return;
  if (p.promotionDisplay.size() > texts.size())
    Log("promotion \"" + p.id + "\" names " + std::to_string(p.promotionDisplay.size()) + " contents for " +
        std::to_string(texts.size()) + " texts: the first shown");
  for (size_t i = 0; i < p.promotionDisplay.size() && i < texts.size(); ++i) {
    texts[i]->SetText(Grouped(p.promotionDisplay[i]));
    Show(texts[i], true);
  }
  const PromotionSlotLayout layout = LayoutOf(p.promotionLayout);
  // Positions and contents may differ in number. A position without content just moves a text that
  // ResetLayout hid, and the size check covers layouts with more positions than texts.
  for (size_t i = 0; i < layout.positions.size() && i < texts.size(); ++i)
    ui::Rt(texts[i]->gameObject()).SetAnchoredPosition(layout.positions[i]);
  for (const auto& [slot, prefix] : layout.wrapped)
    if (static_cast<size_t>(slot) < texts.size()) texts[static_cast<size_t>(slot)]->SetText(prefix + texts[static_cast<size_t>(slot)]->text() + "</size>");
  switch (p.promotionLayout) {
    case PromotionLayout::Subheader:
      Show(subheaderText, true);
      // The promotion's id is written as the arena in the sentence, so this layout expects an id
      // that reads well there. The name moves down by 45 to make room.
      subheaderText->SetText("<color=" + colorCode + ">Celebrating your progress to Arena " + p.id);
      ui::Rt(name->gameObject()).SetAnchoredPosition({0, -45});
      break;
    case PromotionLayout::TripleUnit: {
      Show(subheaderText, true);
      subheaderText->SetText("<color=#fecc00>%33 probability for each");
      const int32_t ids = RandomPoolIds(p);
      // Empty pools have no probability to show.
      if (ids <= 0) Log("promotion \"" + p.id + "\" has empty random pools: no percentage");
      // All three texts show the same share, worked out over the ids of all pools with integer
      // division: three ids give 100 / 3 = 33%. With no ids the texts are hidden, which also
      // avoids dividing by zero.
      for (size_t i = 0; i < 3 && i < texts.size(); ++i) {
        Show(texts[i], ids > 0);
        if (ids > 0) texts[i]->SetText(std::to_string(100 / ids) + "%");
      }
      ui::Rt(timerText->gameObject()).SetAnchoredPosition({0.3f, -135});
      ui::Rt(name->gameObject()).SetAnchoredPosition({0, -45});
      break;
    }
    case PromotionLayout::LeadersPack:
    case PromotionLayout::AdvancePack:
      // These packs have five positions, so a sixth text would stand at a place left from
      // elsewhere.
      if (texts.size() > 5) Show(texts[5], false);
      break;
    default: break;
  }
}

void PromotionDealShopItem::SetTimeText(const std::string& text) { timerText->SetText(text); }

void PromotionDealShopItem::SendOrvaneEvent() {
  const std::string event = productId + "_impression";
  if (auto* analytics = core::Service<core::AnalyticsServices>::Get(runtime()))
    analytics->LogEvent(event, analytics->GetCurrentPageString(), nlohmann::json::object(), std::nullopt, std::nullopt);
  platform::log::Debug("{}", event);
}

void PromotionDealShopItem::SetGemOnClick(GemAdd add) {
  // The handler may outlive the tile, so it holds a Ref and no bare pointer. Priority, id and
  // price are read at the tap and not copied here.
  Ref<PromotionDealShopItem> self(this);
  action_.Bind(button, [self, add = std::move(add)] {
    if (!self) return;
    gui::parts::Click();
    if (add) add(self->currentPriority, self->productId, self->price);
    // Tested again because the add callback may have destroyed the tile. The popup has to be
    // queued before the next one is asked for.
    if (self && self->checkNextPopup) self->checkNextPopup();
  });
}

void PromotionDealShopItem::SetOnClick(ProductAdd add) {
  Ref<PromotionDealShopItem> self(this);
  action_.Bind(button, [self, add = std::move(add)] {
    if (!self) return;
    gui::parts::Click();
    if (add) add(self->currentPriority, self->id);
    if (self && self->checkNextPopup) self->checkNextPopup();
  });
}

// ---- PromotionCarouselItem, PromotionCarousel ----

PromotionCarouselItem* PromotionCarouselItem::Create(ui::RectTransform& row, ui::RectTransform& dots,
                                                     const std::string& itemName) {
  // An item consists of two objects under different parents, the card in the row and its dot in
  // the indicator line. They have to be shown, hidden and reordered together, which the methods
  // below take care of.
  auto* box = Box(itemName, row, {261, 158.5f}, 0, kWhite);
  auto* item = box->AddComponent<PromotionCarouselItem>();
  item->image = box->GetComponent<ui::Image>();
  item->button = box->AddComponent<ui::Button>();
  item->selectedIndicator = Box("SelectedIndicator", ui::Rt(*box), {280, 20}, -90, {1, 0.8f, 0.2f, 1});
  item->dotBackground = Box(itemName + "Dot", dots, {24, 24}, 0, {0.4f, 0.4f, 0.4f, 1});
  item->dotForeground = Box("Foreground", ui::Rt(*item->dotBackground), {18, 18}, 0, kWhite);
  item->unitCard = PromotionUnitRenderedImage::Create(ui::Rt(*box), "UnitCard");
  item->abilityIcon = Box("AbilityIcon", ui::Rt(*box), {64.75182f, 60.79286f}, 0, kWhite)->GetComponent<ui::Image>();
  // Leaves the item hidden and unselected, with the smaller sizes applied, until a promotion is
  // assigned.
  item->ActivateCarouselItem(false);
  item->DeselectCarouselItem();
  return item;
}

void PromotionCarouselItem::EnableCarouselItem(const UserPromotions& p,
                                               std::function<void(std::string, std::string)> action) {
  id = p.id;
  productId = p.id;  // the record carries no store product id: its own id names it
  currentPriority = p.priority;
  Show(&gameObject(), true);
  Show(dotBackground, true);
  if (!p.shopBanner.empty()) image->SetSprite(p.shopBanner);
  Ref<PromotionCarouselItem> self(this);
  action_.Bind(button, [self, action = std::move(action)] {
    if (!self) return;
    // The item marks itself before the action runs. It does not unmark the one selected before;
    // PromotionCarousel does that in ChangePromotion or OpenCarousel.
    self->SelectCarouselItem();
    if (action) action(self->id, self->productId);
  });
}

void PromotionCarouselItem::SetAbilityCarouselItem(const UserPromotions&, const std::string& unitPicture,
                                                   const std::string& abilityPicture) {
  unitCard->SetUnitImage(unitPicture);
  abilityIcon->SetSprite(abilityPicture);
  Show(&unitCard->gameObject(), true);
  Show(&abilityIcon->gameObject(), true);
}

void PromotionCarouselItem::ActivateCarouselItem(bool activeNow) {
  Show(&gameObject(), activeNow);
  Show(dotBackground, activeNow);
  // Showing stops here because unit card and ability icon belong to ability packs and are switched
  // on by SetAbilityCarouselItem. Hiding takes them along, so a reused item does not show an
  // earlier pack's unit.
  if (activeNow) return;
  Show(&unitCard->gameObject(), false);
  Show(&abilityIcon->gameObject(), false);
}

// The selected sizes are 1.25 times the normal ones: 261 by 158.5 becomes 326.25 by 198.125, and
// the card and ability icon grow alike. Both also move 20 outwards so that they keep their place
// on the larger picture.
void PromotionCarouselItem::ChangeSizesOnSelection(bool selected) {
  ui::Rt(gameObject()).SetSizeDelta(selected ? platform::Vector2{326.25f, 198.125f} : platform::Vector2{261, 158.5f});
  auto& card = ui::Rt(unitCard->gameObject());
  card.SetSizeDelta(selected ? platform::Vector2{72.70169f, 84.12056f} : platform::Vector2{58.16135f, 67.29645f});
  card.SetAnchoredPosition(selected ? platform::Vector2{-77.37268f, -0.3466797f} : platform::Vector2{-57.37268f, -0.3466797f});
  auto& ability = ui::Rt(abilityIcon->gameObject());
  ability.SetSizeDelta(selected ? platform::Vector2{80.93978f, 75.99107f} : platform::Vector2{64.75182f, 60.79286f});
  ability.SetAnchoredPosition(selected ? platform::Vector2{81, -3.25f} : platform::Vector2{61, -3.25f});
}

void PromotionCarouselItem::SelectCarouselItem() {
  selected_ = true;
  Show(dotForeground, true);
  Show(selectedIndicator, true);
  ChangeSizesOnSelection(true);
  // The selected item cannot be tapped again, so the action does not run twice for the promotion
  // in view; deselecting turns the button back on.
  button->SetInteractable(false);
}

void PromotionCarouselItem::DeselectCarouselItem() {
  selected_ = false;
  Show(dotForeground, false);
  Show(selectedIndicator, false);
  ChangeSizesOnSelection(false);
  button->SetInteractable(true);
}

void PromotionCarouselItem::SetCarouselCoupleAsFirstSibling() {
  gameObject().transform().SetAsFirstSibling();
  dotBackground->transform().SetAsFirstSibling();
}

PromotionCarousel* PromotionCarousel::Create(ui::RectTransform& parent, int32_t items) {
  auto& root = ui::Rt(*ui::CreateUiObject("PromotionCarousel", &parent));
  root.SetSizeDelta({1040, 260});
  root.SetAnchoredPosition({0, 136});
  auto* c = root.gameObject().AddComponent<PromotionCarousel>();
  c->carouselItemsParent = &ui::Rt(*ui::CreateUiObject("Items", &root));
  c->indicatorsParent = &ui::Rt(*ui::CreateUiObject("Indicators", &root));
  c->indicatorsParent->SetAnchoredPosition({0, -120});
  for (int32_t i = 0; i < items; ++i)
    c->carouselItems.push_back(
        PromotionCarouselItem::Create(*c->carouselItemsParent, *c->indicatorsParent, "Item" + std::to_string(i)));
  c->SetCarouselActive(false);
  return c;
}

// Only records the promotion; items are assigned in InitializeCarousel. A known id is ignored, so
// its first record stays. The dictionary and the sorted list must hold the same ids, because the
// sort looks up each listed id with at().
void PromotionCarousel::AddPromotionToCarousel(const UserPromotions& p) {
  if (promotionCarouselItemDictionary.contains(p.id)) return;
  promotionCarouselItemDictionary.emplace(p.id, p);
  promotionCarouselItemsSorted.push_back(p.id);
}

void PromotionCarousel::RemovePromotionFromCarousel(const std::string& promotionId) {
  promotionCarouselItemDictionary.erase(promotionId);
  std::erase(promotionCarouselItemsSorted, promotionId);
  // The item is unselected before it is hidden, so it comes back small and tappable when another
  // promotion gets it. The remaining items do not move up until the next InitializeCarousel.
  if (const auto it = initiatedCarouselItems.find(promotionId); it != initiatedCarouselItems.end()) {
    it->second->DeselectCarouselItem();
    it->second->ActivateCarouselItem(false);
    initiatedCarouselItems.erase(it);
  }
}

void PromotionCarousel::ClearCarouselData() {
  promotionCarouselItemDictionary.clear();
  promotionCarouselItemsSorted.clear();
  initiatedCarouselItems.clear();
  for (auto* item : carouselItems) item->ActivateCarouselItem(false);
}

void PromotionCarousel::InitializeCarousel(std::function<void(std::string, std::string)> action, bool isReinitialize) {
  // A carousel of fewer than three promotions is not shown; OpenCarousel applies the same limit.
  if (promotionCarouselItemDictionary.size() < 3) {
    SetCarouselActive(false);
    return;
  }
  // Lower priority numbers come first, and the stable sort keeps equal ones in their present
  // order: priorities 5, 1, 5 give the 1, then the first 5, then the second.
  std::stable_sort(promotionCarouselItemsSorted.begin(), promotionCarouselItemsSorted.end(),
                   [this](const std::string& a, const std::string& b) {
                     return promotionCarouselItemDictionary.at(a).priority < promotionCarouselItemDictionary.at(b).priority;
                   });
  SetCarouselActive(true);
  // Items are handed out by sorted position, so after removals some at the end may no longer be
  // needed. Hiding all of them first leaves just those shown that get a promotion below.
  if (isReinitialize && !initiatedCarouselItems.empty()) {
    for (auto* item : carouselItems) item->ActivateCarouselItem(false);
    initiatedCarouselItems.clear();
  }
  if (promotionCarouselItemsSorted.size() > carouselItems.size())
    Log(std::to_string(promotionCarouselItemsSorted.size()) + " promotions for " +
        std::to_string(carouselItems.size()) + " carousel items: the first shown");
  for (size_t i = 0; i < promotionCarouselItemsSorted.size() && i < carouselItems.size(); ++i) {
    const auto& p = promotionCarouselItemDictionary.at(promotionCarouselItemsSorted[i]);
    auto* item = carouselItems[i];
    item->EnableCarouselItem(p, action);
    if (p.type == 3)
      if (const auto* unit = FirstNamedUnit(p))
        item->SetAbilityCarouselItem(p, unitPicture ? unitPicture(unit->id) : unit->id,
                                     abilityIcon ? abilityIcon(unit->id, p.isFirstAbility) : "");
    // The row's order follows the sorted list.
    item->gameObject().transform().SetSiblingIndex(static_cast<int>(i));
    item->dotBackground->transform().SetSiblingIndex(static_cast<int>(i));
    // Only promotions that got an item are entered, so OpenCarousel ignores those that did not
    // fit.
    initiatedCarouselItems[p.id] = item;
  }
}

// Selects a promotion's item and brings it near the front of the row. The item goes first, then
// the best ranked other item goes before it. With the order A, B, C, D, opening C gives A, C, B,
// D, and opening A gives B, A, C, D, so the opened one stands second.
void PromotionCarousel::OpenCarousel(const std::string& promotionId) {
  const auto it = initiatedCarouselItems.find(promotionId);
  if (it == initiatedCarouselItems.end()) return;
  if (promotionCarouselItemDictionary.size() <= 2) {
    SetCarouselActive(false);
    return;
  }
  if (!selectedPromotionId.empty() && selectedPromotionId != promotionId)
    if (const auto old = initiatedCarouselItems.find(selectedPromotionId); old != initiatedCarouselItems.end())
      old->second->DeselectCarouselItem();
  it->second->SetCarouselCoupleAsFirstSibling();
  // The list cannot be empty here, since the dictionary holds more than two ids and both are kept
  // in step.
  const std::string& first = promotionCarouselItemsSorted[0] == promotionId && promotionCarouselItemsSorted.size() > 1
                                 ? promotionCarouselItemsSorted[1]
                                 : promotionCarouselItemsSorted[0];
  if (const auto lead = initiatedCarouselItems.find(first); lead != initiatedCarouselItems.end())
    lead->second->SetCarouselCoupleAsFirstSibling();
  it->second->SelectCarouselItem();
  selectedPromotionId = promotionId;
}

// Unmarks the former item and stores the new id. Marking the new item is left to its tap handler,
// which has already done so when the change comes from a tap.
void PromotionCarousel::ChangePromotion(const std::string& promotionId) {
  if (promotionId == selectedPromotionId) return;
  if (const auto old = initiatedCarouselItems.find(selectedPromotionId); old != initiatedCarouselItems.end())
    old->second->DeselectCarouselItem();
  selectedPromotionId = promotionId;
}

// Switches the two child rows and leaves the carousel's own object on, so Active has to read a row
// and not this object.
void PromotionCarousel::SetCarouselActive(bool on) {
  Show(&carouselItemsParent->gameObject(), on);
  Show(&indicatorsParent->gameObject(), on);
}

bool PromotionCarousel::Active() const { return carouselItemsParent->gameObject().activeSelf(); }

void PromotionCarousel::MoveCarousel(CarouselPlace place) {
  // Indexed by the numeric value of CarouselPlace, so the order here must follow the order of that
  // enum.
  static constexpr platform::Vector2 kPlaces[] = {{0, 136}, {0, 56}, {0, 76}};
  ui::Rt(gameObject()).SetAnchoredPosition(kPlaces[static_cast<int>(place)]);
}

// Reads the order from the children and not from the sorted list, because OpenCarousel changes the
// one without the other. Hidden items are left out.
std::vector<std::string> PromotionCarousel::RowOrder() const {
  std::vector<std::string> order;
  auto& row = carouselItemsParent->gameObject().transform();
  for (int i = 0; i < row.childCount(); ++i) {
    auto* child = row.GetChild(i);
    auto* item = child ? child->gameObject().GetComponent<PromotionCarouselItem>() : nullptr;
    if (item && item->gameObject().activeSelf()) order.push_back(item->id);
  }
  return order;
}

// ---- PromotionMiniSlide ----

bool PromotionMiniSlide::PromotionMiniSlideActive = false;

PromotionMiniSlide* PromotionMiniSlide::Create(menu::shell::MiniIconBase& icon, int32_t pool) {
  auto& iconRt = ui::Rt(icon.gameObject());
  auto* s = icon.gameObject().AddComponent<PromotionMiniSlide>();
  s->icon = &icon;
  // The entries slide through the icon's square: clipped to it, and in
  // place of the icon's own name. The square itself goes clear (it still
  // takes the taps), so that each promotion's picture and title stand on
  // the page, not on a plain orange square.
  icon.gameObject().AddComponent<ui::Mask>();
  if (auto* ground = icon.iconImage) {
    platform::Color clear = ground->color();
    clear.a = 0;
    ground->SetColor(clear);
    ground->raycastTarget = true;
  }
  // A tap on the square opens the promotion in view.
  Ref<PromotionMiniSlide> self(s);
  // Replaces the icon's own tap action; the Ref makes a tap after the slide is gone do nothing.
  icon.SetOnClick([self] {
    if (self) self->TapEntryInView();
  });
  auto& iconTransform = icon.gameObject().transform();
  for (int i = 0; i < iconTransform.childCount(); ++i)
    if (auto& child = iconTransform.GetChild(i)->gameObject(); child.name == "Label") Show(&child, false);
  auto& row = ui::Rt(*ui::CreateUiObject("Content", &iconRt));
  row.SetSizeDelta({150, 150});
  s->content = &row;
  for (int32_t i = 0; i < pool; ++i) {
    auto* entry = Label("Entry" + std::to_string(i), row, "", 22, {150, 150});
    // The promotion's picture in the square's upper part, its title and
    // time below it (the title alone, in the middle, without a picture).
    auto* picture = Box("Picture", ui::Rt(entry->gameObject()), {96, 96}, 22, kWhite)->GetComponent<ui::Image>();
    // A picture that took the touch would keep the tap from reaching the square behind it.
    picture->raycastTarget = false;
    Show(&picture->gameObject(), false);
    Show(&entry->gameObject(), false);
    s->pooledIcons.push_back(entry);
    // At the start the whole pool is free. Later an entry is either in free_ or linked to one
    // promotion.
    s->free_.push_back(entry);
  }
  return s;
}

// Raising the run number makes pending Cycle calls recognise that they are out of date.
void PromotionMiniSlide::OnDestroy() { ++run_; }

void PromotionMiniSlide::TapEntryInView() {
  // The entry nearest the square's centre is the one the player sees.
  const std::string* best = nullptr;
  float bestDistance = 0;
  for (const auto& [id, entry] : linked_) {
    // An entry's place plus the row's shift is its distance from the square's centre. With entries
    // at 0, 175 and 350 and the row at -175 the distances are 175, 0 and 175, so the second is in
    // view. On equal distances the entry met first is kept.
    const float d = std::abs(ui::Rt(entry->gameObject()).anchoredPosition().x + content->anchoredPosition().x);
    if (!best || d < bestDistance) {
      best = &id;
      bestDistance = d;
    }
  }
  if (!best) return;
  Click();
  // The lookup relies on promotions and linked_ holding the same ids, which the add, remove and
  // clear methods keep up.
  if (queuePopup) queuePopup(promotions.at(*best));
}

void PromotionMiniSlide::AddSlidablePromotion(const UserPromotions& p, ui::Button*, ui::Button*,
                                              const std::string& timeText) {
  // The slide takes type 0 promotions only, and each id once; the two button parameters are not
  // used here.
  if (p.type != 0 || linked_.contains(p.id)) return;
  if (free_.empty()) {
    Log("no free mini icon in the slide for \"" + p.id + "\"");
    return;
  }
  auto* entry = free_.front();
  free_.erase(free_.begin());
  entry->SetText(TitleCase(p.title) + "\n" + timeText);
  const std::string picture = PromotionPicture(p);
  if (auto* image = EntryPicture(*entry)) {
    image->SetSprite(picture);
    Show(&image->gameObject(), !picture.empty());
  }
  // With a picture the text sits at the bottom, below it; without one it has the square to itself
  // and is centred.
  entry->verticalAlignment = picture.empty() ? ui::VerticalAlign::Middle : ui::VerticalAlign::Bottom;
  Show(&entry->gameObject(), true);
  linked_[p.id] = entry;
  promotions[p.id] = p;
  // Runs last, as it decides from the number of linked entries whether to slide.
  EntryUpdate();
}

void PromotionMiniSlide::RemoveSlidablePromotion(const std::string& promotionId) {
  const auto it = linked_.find(promotionId);
  if (it == linked_.end()) return;
  Show(&it->second->gameObject(), false);
  // The entry goes to the back of the free list, while adding takes from the front, so entries are
  // reused in turn.
  free_.push_back(it->second);
  linked_.erase(it);
  promotions.erase(promotionId);
  EntryUpdate();
}

// Puts the whole pool back without calling EntryUpdate. A cycle that is still running finds no
// linked entry when its step completes and schedules nothing more.
void PromotionMiniSlide::ClearMiniSlideData() {
  linked_.clear();
  promotions.clear();
  free_ = pooledIcons;
  for (auto* e : pooledIcons) Show(&e->gameObject(), false);
}

// Sliding needs at least two entries. Each change with enough of them starts the slide over, which
// gives the new set fresh positions. With one or none the icon is released and the run ends.
void PromotionMiniSlide::EntryUpdate() {
  if (linked_.size() > 1) {
    PromotionMiniSlideActive = true;
    icon->SetIconActive(true);
    StartPromotionSlide();
    return;
  }
  // The flag is tested before it is cleared, so the icon is released once when the slide stops and
  // not on each later change.
  if (PromotionMiniSlideActive && releaseSlideIcon) releaseSlideIcon();
  PromotionMiniSlideActive = false;
  ++run_;
}

float PromotionMiniSlide::RowX() const { return content->anchoredPosition().x; }

void PromotionMiniSlide::StartPromotionSlide() {
  // Each start takes a new run number and passes it to the delayed call. A call from an earlier
  // start then sees a different number in Cycle and ends, so two cycles never move the row
  // together.
  const int64_t run = ++run_;
  content->SetAnchoredPosition({0, 0});
  const float width = content->sizeDelta().x;
  int32_t i = 0;
  for (const auto& [id, entry] : linked_)
    ui::Rt(entry->gameObject()).SetAnchoredPosition({width / 2 + (width + 25) * static_cast<float>(i++) - width / 2, 0});
  Ref<PromotionMiniSlide> self(this);
  runtime().tweens().DelayedCall(kHold, [self, run] {
    if (self) self->Cycle(run);
  }).SetTarget(this);
}

// Does one step and schedules the next: the row moves left by kStep, the entry that left goes to
// the far end, and after a pause the same run calls this again. The step has to match the distance
// between entries, or they would stop off centre. The row's x keeps falling while the entries'
// places keep rising, so their sum stays near the square.
void PromotionMiniSlide::Cycle(int64_t run) {
  if (run != run_) return;
  Ref<PromotionMiniSlide> self(this);
  const auto at = content->anchoredPosition();
  ui::TweenAnchorPos(*content, {at.x - kStep, at.y}, kMove).SetTarget(this).OnComplete([self, run] {
    // Checked again after the move, since the slide may have been restarted, emptied or destroyed
    // while the tween ran.
    if (!self || self->run_ != run || self->linked_.empty()) return;
    // The leftmost entry moves behind the rightmost one.
    ui::RectTransform *first = nullptr, *last = nullptr;
    for (const auto& [id, entry] : self->linked_) {
      auto& rt = ui::Rt(entry->gameObject());
      if (!first || rt.anchoredPosition().x < first->anchoredPosition().x) first = &rt;
      if (!last || rt.anchoredPosition().x > last->anchoredPosition().x) last = &rt;
    }
    // Placed relative to the last entry, not to the row's start, so the spacing holds however many
    // rounds have passed.
    first->SetAnchoredPosition({last->anchoredPosition().x + kStep, 0});
    self->runtime().tweens().DelayedCall(kPause + kHold, [self, run] {
      if (self) self->Cycle(run);
    }).SetTarget(self.get());
  });
}

// ---- PromotionMiniSlideShow ----

PromotionMiniSlideShow* PromotionMiniSlideShow::Create(ui::RectTransform& parent, int32_t icons) {
  auto& root = ui::Rt(*ui::CreateUiObject("PromotionMiniSlideShow", &parent));
  root.SetSizeDelta({600, 160});
  auto* s = root.gameObject().AddComponent<PromotionMiniSlideShow>();
  s->iconTweenParent = &ui::Rt(*ui::CreateUiObject("Row", &root));
  for (int32_t i = 0; i < icons; ++i) {
    auto* icon = Label("Icon" + std::to_string(i), *s->iconTweenParent, "", 22, {156, 156});
    s->iconButtons.push_back(icon->gameObject().AddComponent<ui::Button>());
    ui::Rt(icon->gameObject()).SetAnchoredPosition({(s->miniPromotionIconWidth + 15) * static_cast<float>(i), 0});
    Show(&icon->gameObject(), false);
    s->miniIconRTs.push_back(&ui::Rt(icon->gameObject()));
    // The places are recorded because sliding reorders the icons; InitializePromotionMiniSlideShow
    // puts them back to these.
    s->initial_.push_back(ui::Rt(icon->gameObject()).anchoredPosition());
  }
  s->initialPos_ = s->iconTweenParent->anchoredPosition();
  Show(&root.gameObject(), false);
  return s;
}

void PromotionMiniSlideShow::AddPromotionIconToSlide(const UserPromotions& p, const std::string& timeText,
                                                     std::function<void()> onClick) {
  // A known id keeps its text and tap action, so a caller with new data has to remove it first.
  // Adding does not show the strip itself; that takes InitializePromotionMiniSlideShow.
  if (active.contains(p.id)) return;
  // The first icon no promotion holds: after a removal the count no longer
  // names a free one.
  std::vector<bool> held(miniIconRTs.size(), false);
  // Example: with icons 0, 1 and 2 held and 1 removed, two promotions remain, but icon 2 is still
  // held; the search finds 1.
  for (const auto& [id, index] : active) held[static_cast<size_t>(index)] = true;
  const auto free = std::find(held.begin(), held.end(), false);
  if (free == held.end()) {
    Log("no free icon in the slideshow for \"" + p.id + "\"");
    return;
  }
  const auto index = static_cast<size_t>(free - held.begin());
  auto* text = miniIconRTs[index]->gameObject().GetComponent<ui::Text>();
  titles[p.id] = TitleCase(p.title);
  text->SetText(titles[p.id] + "\n" + timeText);
  Show(&text->gameObject(), true);
  // The button is pooled and could still carry the action of the promotion it showed before.
  iconButtons[index]->onClick.RemoveAllListeners();
  if (onClick) iconButtons[index]->onClick.AddListener(std::move(onClick));
  active[p.id] = static_cast<int32_t>(index);
  ++currentPromotionCount;
}

void PromotionMiniSlideShow::SetIconTimeText(const std::string& promotionId, const std::string& timeText) {
  const auto it = active.find(promotionId);
  if (it == active.end()) return;
  // Title and time share one text, so the title is kept in titles and the whole text is written
  // anew.
  miniIconRTs[static_cast<size_t>(it->second)]->gameObject().GetComponent<ui::Text>()->SetText(titles[promotionId] +
                                                                                               "\n" + timeText);
}

void PromotionMiniSlideShow::RemovePromotionIconFromSlide(const std::string& promotionId) {
  const auto it = active.find(promotionId);
  if (it == active.end()) return;
  Show(&miniIconRTs[static_cast<size_t>(it->second)]->gameObject(), false);
  iconButtons[static_cast<size_t>(it->second)]->onClick.RemoveAllListeners();
  titles.erase(promotionId);
  active.erase(it);
  --currentPromotionCount;
}

void PromotionMiniSlideShow::ClearPromotionSlideShow() {
  active.clear();
  titles.clear();
  for (auto* b : iconButtons) b->onClick.RemoveAllListeners();
  currentPromotionCount = 0;
  for (auto* rt : miniIconRTs) Show(&rt->gameObject(), false);
}

void PromotionMiniSlideShow::InitializePromotionMiniSlideShow() {
  // The timer stops before the positions are reset, so no new move starts from the old set's
  // state.
  CancelInvoke("MoveRight");
  iconTweenParent->SetAnchoredPosition(initialPos_);
  for (size_t i = 0; i < miniIconRTs.size(); ++i) miniIconRTs[i]->SetAnchoredPosition(initial_[i]);
  SetMiniSlideShowActive(false);
  // Counted again from the active map, which also holds the icon index of each promotion.
  currentPromotionCount = static_cast<int32_t>(active.size());
  currentPosX = iconTweenParent->anchoredPosition().x;
  // A single promotion has nothing to alternate with, so the strip stays hidden and no timer
  // starts.
  if (currentPromotionCount < 2) return;
  SetMiniSlideShowActive(true);
  // The first move comes after five seconds and then one every five; a move takes 0.5 s and is
  // over before the next.
  InvokeRepeating("MoveRight", 5, 5, [this] { MoveRight(); });
}

void PromotionMiniSlideShow::SetMiniSlideShowActive(bool on) {
  Show(&gameObject(), on);
  isPromotionMiniSlideShowActive = on;
}

// Shifts the row left by one icon and its gap, then moves the leftmost icon behind the rightmost.
// With step s and icons at 0, s and 2s, the first goes to 3s. The icons keep an even spacing, so
// the row can go on without end.
void PromotionMiniSlideShow::MoveRight() {
  const float step = miniPromotionIconWidth + 15;
  Ref<PromotionMiniSlideShow> self(this);
  ui::TweenAnchorPos(*iconTweenParent, {currentPosX - step, 0}, 0.5f).SetTarget(this).OnComplete([self, step] {
    if (!self) return;
    // The next move starts from where the row really stands, so the target is worked out from the
    // position reached.
    self->currentPosX = self->iconTweenParent->anchoredPosition().x;
    auto lo = std::min_element(self->miniIconRTs.begin(), self->miniIconRTs.end(), [](auto* a, auto* b) {
      return a->anchoredPosition().x < b->anchoredPosition().x;
    });
    auto hi = std::max_element(self->miniIconRTs.begin(), self->miniIconRTs.end(), [](auto* a, auto* b) {
      return a->anchoredPosition().x < b->anchoredPosition().x;
    });
    // With an empty pool both searches return the end, and nothing may be dereferenced.
    if (lo != self->miniIconRTs.end()) (*lo)->SetAnchoredPosition({(*hi)->anchoredPosition().x + step, 0});
  });
}

// The mirror of MoveRight: the row shifts right, then the rightmost icon goes one step before the
// leftmost, filling the place that opens on that side.
void PromotionMiniSlideShow::MoveLeft() {
  const float step = miniPromotionIconWidth + 15;
  Ref<PromotionMiniSlideShow> self(this);
  ui::TweenAnchorPos(*iconTweenParent, {currentPosX + step, 0}, 0.5f).SetTarget(this).OnComplete([self, step] {
    if (!self) return;
    self->currentPosX = self->iconTweenParent->anchoredPosition().x;
    auto lo = std::min_element(self->miniIconRTs.begin(), self->miniIconRTs.end(), [](auto* a, auto* b) {
      return a->anchoredPosition().x < b->anchoredPosition().x;
    });
    auto hi = std::max_element(self->miniIconRTs.begin(), self->miniIconRTs.end(), [](auto* a, auto* b) {
      return a->anchoredPosition().x < b->anchoredPosition().x;
    });
    if (hi != self->miniIconRTs.end()) (*hi)->SetAnchoredPosition({(*lo)->anchoredPosition().x - step, 0});
  });
}

// ---- PromotionPopup ----

PromotionPopup* PromotionPopup::Create(ui::RectTransform& parent, const ShopContent* content) {
  auto& root = ui::Rt(*ui::CreateUiObject("PromotionCanvas", &parent));
  root.Stretch();
  auto* p = root.gameObject().AddComponent<PromotionPopup>();
  p->content_ = content;
  p->canvas = &root.gameObject();
  ui::Rt(*Box("Dimmer", root, {0, 0}, 0, {0, 0, 0, 0.6f})).Stretch();
  auto* panel = Box("Panel", root, {1040, 1372}, 0, kPanel);
  p->panelBackgroundRT = &ui::Rt(*panel);
  auto& m = *p->panelBackgroundRT;
  p->title = Label("Title", m, "", 60, {640, 90}, 600);
  // The value badge stands in the top left corner, clear of the close button.
  auto* badge = Box("ValueBadge", m, {200, 130}, 560, {0.85f, 0.20f, 0.25f, 1});
  ui::Rt(*badge).SetAnchoredPosition({-400, 560});
  p->valueText = Label("ValueText", ui::Rt(*badge), "", 34, {190, 120});
  p->countdown = Label("Countdown", m, "", 34, {400, 50}, 500);
  p->subheader = Label("Subheader", m, "", 34, {900, 60}, 430);
  p->triplePackChanceParent = Box("TriplePackChance", m, {600, 50}, 380, {0.2f, 0.2f, 0.3f, 1});
  p->unitCard = PromotionUnitRenderedImage::Create(m, "UnitCard");
  ui::Rt(p->unitCard->gameObject()).SetAnchoredPosition({-350, 300});
  p->abilityIconImage = Box("AbilityIcon", m, {100, 100}, 300, kWhite)->GetComponent<ui::Image>();
  auto& inner = ui::Rt(*ui::CreateUiObject("InnerPanel", &m));
  inner.SetSizeDelta({1040, 600});
  inner.SetAnchoredPosition({0, -248});
  p->innerPanelLayout = &inner;
  // A currency row: its picture on the left, the amount beside it.
  auto row = [&inner](const char* name, float y, ui::Text*& text, ui::Image*& icon) {
    // Hands back the row's box for showing and hiding, and the text and picture through the
    // reference parameters, so one call sets up all three fields of a currency.
    auto* parent = Box(name, inner, {340, 90}, y, {0.16f, 0.19f, 0.30f, 1});
    auto* picture = Box("Icon", ui::Rt(*parent), {76, 76}, 0, kWhite);
    ui::Rt(*picture).SetAnchoredPosition({-120, 0});
    icon = picture->GetComponent<ui::Image>();
    text = Label("Text", ui::Rt(*parent), "", 44, {220, 80});
    ui::Rt(text->gameObject()).SetAnchoredPosition({40, 0});
    return parent;
  };
  p->goldParent = row("GoldRow", 250, p->goldText, p->goldImage);
  p->gemParent = row("GemRow", 150, p->gemText, p->gemImage);
  p->tokenParent = row("TokenRow", 50, p->tokenText, p->tokenImage);
  // A slot shows its picture over a dark tile, its count under the picture.
  auto slots = [&inner](const std::string& kind, int32_t count, float y, std::vector<platform::engine::GameObject*>& out,
                        std::vector<ui::Text*>& amounts) {
    for (int32_t i = 0; i < count; ++i) {
      auto* tile = Box(kind + "Tile" + std::to_string(i), inner, {170, 220}, y - 20, {0.16f, 0.19f, 0.30f, 1});
      // Tiles are 170 wide and 180 apart, so 10 stays free between them: -340, -160, 20 and so on.
      // SetPopupFields later centres the ones in use.
      ui::Rt(*tile).SetAnchoredPosition({-340.0f + 180.0f * static_cast<float>(i), y - 20});
      // The tile stands 20 below y and the picture 20 above the tile's centre, so the picture
      // itself is centred on y.
      auto* slot = Box(kind + std::to_string(i), ui::Rt(*tile), {150, 150}, 20, kWhite);
      amounts.push_back(Label("Amount", ui::Rt(*tile), "", 34, {160, 50}, -85));
      out.push_back(slot);
    }
  };
  slots("Chest", kChestSlots, -40, p->chestSlots, p->chestAmounts);
  slots("Unit", kUnitSlots, -230, p->unitSlots, p->unitAmounts);
  slots("Hero", kHeroSlots, -230, p->heroSlots, p->heroAmounts);
  p->randomCard = Box("RandomCard", inner, {150, 150}, -20, kWhite);
  ui::Rt(*p->randomCard).SetAnchoredPosition({360, -20});
  Label("Amount", ui::Rt(*p->randomCard), "<size=38>x</size><size=48>1</size>", 34, {160, 50}, -105);
  // The buy button, as the shop's: the gems' picture and the price.
  p->claimButton = MakeButton("ClaimButton", m, "", -600, nullptr);
  auto& claim = ui::Rt(p->claimButton->gameObject());
  auto* gemIcon = Box("GemIcon", claim, {80, 80}, 0, kWhite);
  ui::Rt(*gemIcon).SetAnchoredPosition({-80, 0});
  // The picture lies on the button and must not take its taps.
  gemIcon->GetComponent<ui::Image>()->raycastTarget = false;
  p->priceImage = gemIcon->GetComponent<ui::Image>();
  p->gemPrice = Label("GemPrice", claim, "", 56, {200, 90}, 0);
  ui::Rt(p->gemPrice->gameObject()).SetAnchoredPosition({50, 0});
  p->closeButton = MakeButton("CloseButton", m, "X", 640, nullptr);
  ui::Rt(p->closeButton->gameObject()).SetSizeDelta({90, 90});
  ui::Rt(p->closeButton->gameObject()).SetAnchoredPosition({470, 640});
  p->blocker = Box("Blocker", root, {0, 0}, 0, {0, 0, 0, 0});
  ui::Rt(*p->blocker).Stretch();
  p->blocker->AddComponent<ui::Button>();
  Show(p->blocker, false);
  // The parts were created visible. The reset hides the optional ones, and the canvas stays off
  // until PromotionsPopupAnimation.
  p->ResetPromotionsPopupUI();
  Show(p->canvas, false);
  return p;
}

bool PromotionPopup::Shown() const { return canvas->activeSelf(); }

void PromotionPopup::ResetPromotionsPopupUI() {
  for (auto* list : {&chestSlots, &unitSlots, &heroSlots})
    for (auto* s : *list) {
      Show(s, false);
      // Slot and tile are separate objects and fill shows both, so both have to be hidden; hiding
      // the slot alone would leave an empty dark tile with its count.
      Show(&s->transform().parent()->gameObject(), false);
    }
  Show(&subheader->gameObject(), false);
  Show(randomCard, false);
  Show(&abilityIconImage->gameObject(), false);
  Show(goldParent, false);
  Show(gemParent, false);
  Show(tokenParent, false);
}

// Shows the parts that the promotion has and counts them in rewardCardAmount. It hides few of the
// parts it does not need, so ResetPromotionsPopupUI should run before it. The size of the panel is
// chosen near the end, once the count is complete.
void PromotionPopup::SetPopupFields(const UserPromotions& p) {
  currentPromotionId = p.id;
  currentPromotionProductId = p.id;
  title->SetText(TitleCase(p.title));
  if (!p.popUpBanner.empty()) panelBackgroundRT->gameObject().GetComponent<ui::Image>()->SetSprite(p.popUpBanner);
  valueText->SetText(PromotionValueText(p, PromotionRateForm()));
  Show(triplePackChanceParent, false);
  if (p.type == 2) {
    Show(&claimButton->gameObject(), true);
    priceImage->SetSprite(CurrencyPicture(false, "gems"));
    gemPrice->SetText(fmt::format("{}", p.price));
    // Without a source for the player's gems the balance counts as 0, so a positive price is shown
    // in red. The colour only informs; the button stays usable here.
    const int64_t gems = content_ && content_->gems ? content_->gems() : 0;
    gemPrice->SetColor(gems < p.GemPrice() ? kRed : kWhite);
  } else {
    Show(&claimButton->gameObject(), false);
  }
  const auto& r = p.userPromotionReward;
  if (r.gold > 0) {
    Show(goldParent, true);
    goldText->SetText(Grouped(r.gold));
    goldImage->SetSprite(CurrencyPicture(true, "gold"));
    ++rewardCardAmount;
  }
  if (r.gem > 0) {
    Show(gemParent, true);
    gemText->SetText(Grouped(r.gem));
    gemImage->SetSprite(CurrencyPicture(false, "gems"));
    ++rewardCardAmount;
  }
  if (r.token > 0) {
    Show(tokenParent, true);
    tokenText->SetText(std::to_string(r.token));
    tokenImage->SetSprite(RewardPicture(core::GenericRewardType::Token, "", 0, "tokens"));
    ++rewardCardAmount;
  }
  // Shared by chests, units and heroes: it shows a tile and count for as many entries as there are
  // slots and logs the rest. Pictures are set in the loops after it, because each kind picks them
  // differently.
  auto fill = [this, &p](const auto& list, std::vector<platform::engine::GameObject*>& slots,
                         std::vector<ui::Text*>& amounts, const char* kind) {
    if (list.size() > slots.size())
      Log("promotion \"" + p.id + "\" holds " + std::to_string(list.size()) + " " + kind + " entries for " +
          std::to_string(slots.size()) + " slots: the first shown");
    const size_t shown = std::min(list.size(), slots.size());
    for (size_t i = 0; i < shown; ++i) {
      // The row's tiles stand centred under the currencies.
      auto& tile = *slots[i]->transform().parent();
      Show(&tile.gameObject(), true);
      auto& at = ui::Rt(tile.gameObject());
      // Tiles are 180 apart around the middle: three stand at -180, 0 and 180, two at -90 and 90.
      // The height stays as Create set it. The subtraction cannot wrap, since the loop runs only
      // if at least one is shown.
      at.SetAnchoredPosition({180.0f * (static_cast<float>(i) - static_cast<float>(shown - 1) / 2), at.anchoredPosition().y});
      Show(slots[i], true);
      amounts[i]->SetText("<size=38>x</size><size=48>" + std::to_string(list[i].amount) + "</size>");
      ++rewardCardAmount;
    }
  };
  fill(r.userPromotionChest, chestSlots, chestAmounts, "chest");
  fill(r.userPromotionUnits, unitSlots, unitAmounts, "unit");
  fill(r.userPromotionHeroes, heroSlots, heroAmounts, "hero");
  using RewardType = core::GenericRewardType;
  for (size_t i = 0; i < r.userPromotionChest.size() && i < chestSlots.size(); ++i)
    chestSlots[i]->GetComponent<ui::Image>()->SetSprite(RewardPicture(RewardType::Chest, r.userPromotionChest[i].id, 0, ""));
  for (size_t i = 0; i < r.userPromotionHeroes.size() && i < heroSlots.size(); ++i) {
    const auto& h = r.userPromotionHeroes[i];
    heroSlots[i]->GetComponent<ui::Image>()->SetSprite(RewardPicture(RewardType::Hero, h.id, h.rarity, ""));
  }
  for (size_t i = 0; i < r.userPromotionUnits.size() && i < unitSlots.size(); ++i) {
    const auto& u = r.userPromotionUnits[i];
    // A unit without an id stands for an unspecified one, so its picture is chosen by rarity
    // alone.
    if (u.id.empty()) {
      unitSlots[i]->GetComponent<ui::Image>()->SetSprite(RewardPicture(RewardType::Unit, "", u.rarity, ""));
      continue;
    }
    unitSlots[i]->GetComponent<ui::Image>()->SetSprite(unitPicture ? unitPicture(u.id) : u.id);
    if (p.type == 3 && abilityPackUnitName.empty()) {
      std::optional<CardState> card;
      if (content_ && content_->card) card = content_->card(u.id, false);
      abilityPackUnitName = card ? card->name : u.id;
      unitCard->SetUnitImage(unitPicture ? unitPicture(u.id) : u.id);
      abilityIconImage->SetSprite(abilityIcon ? abilityIcon(u.id, p.isFirstAbility) : "");
    }
  }
  if (!r.userPromotionRandomUnits.empty()) {
    Show(randomCard, true);
    // One card stands for the random rewards, however many pools there are; the first id of the
    // first pool gives its picture and an empty pool falls back to rarity.
    const auto& pool = r.userPromotionRandomUnits.front();
    randomCard->GetComponent<ui::Image>()->SetSprite(
        RewardPicture(RewardType::Unit, pool.pool.empty() ? "" : pool.pool.front(), pool.rarity, ""));
    ++rewardCardAmount;
  }
  if (p.type == 3) {
    Show(&unitCard->gameObject(), true);
    Show(&subheader->gameObject(), true);
    const std::string level = p.isFirstAbility ? "9" : "11";
    std::string text = core::LocalizationManager::GetTextWithKeyWithDefault(
        core::LocalizedStringEnum::ABILITYPACKINFO, "Upgrade [Unit name] to Level [Level No] immediately \n and unlock it's Ability");
    for (const auto& [from, to] : {std::pair<std::string, std::string>{"[Unit name]", abilityPackUnitName},
                                   {"[Level No]", level}}) {
      // The search goes on behind the inserted text, so a name that itself contained the
      // placeholder could not loop forever. With the unit name "Archer" and a first ability the
      // fallback text reads "Upgrade Archer to Level 9 immediately".
      for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    }
    subheader->SetText(text);
    Show(&abilityIconImage->gameObject(), true);
    MakePopupAbilitier();
  } else {
    Show(&unitCard->gameObject(), false);
    if (p.popupType == meta::economy::PromotionPopupType::Big) MakePopupBigger();
    else MakePopupSmaller();
  }
  // Has to follow the branch above, which hides the unit card for promotions that are not ability
  // packs.
  if (p.promotionLayout == PromotionLayout::AdvancePack) Show(&unitCard->gameObject(), true);
  if (p.promotionLayout == PromotionLayout::TripleUnit) {
    Show(&subheader->gameObject(), true);
    subheader->SetText("<color=#ff8500>33% probability for each");
    Show(triplePackChanceParent, true);
  }
}

void PromotionPopup::SetCountdownText(const std::string& text) { countdown->SetText(text); }

void PromotionPopup::PromotionsPopupAnimation() {
  // The small scale is set before the canvas is shown, so the panel does not appear at full size
  // first.
  panelBackgroundRT->SetLocalScale({0.8f, 0.8f});
  Show(canvas, true);
  ui::TweenScale(*panelBackgroundRT, {1, 1}, 0.2f).SetEase(platform::tween::Ease::OutBack);
}

void PromotionPopup::ClosePromotionsPopup() {
  // The callback runs while the canvas is still on, and the event is logged before the reset. The
  // hidden popup is left with its optional parts off for the next promotion.
  if (OnPopupClosed) OnPopupClosed();
  Show(canvas, false);
  if (logEvent) logEvent(currentPromotionProductId + "_close");
  ResetPromotionsPopupUI();
}

// The three MakePopup methods set the panel size for one kind of content and reset the card count
// to 0 for the next filling. They must therefore run after all rewards are counted.
void PromotionPopup::MakePopupAbilitier() {
  panelBackgroundRT->SetSizeDelta({1040, 1488});
  fixedRows = true;
  innerPanelLayout->SetSizeDelta({1040, 600});
  innerPanelLayout->SetAnchoredPosition({5.5f, -302});
  rewardCardAmount = 0;
}

void PromotionPopup::MakePopupSmaller() {
  panelBackgroundRT->SetSizeDelta({1040, 1372});
  fixedRows = true;
  innerPanelLayout->SetSizeDelta({1040, 600});
  innerPanelLayout->SetAnchoredPosition({0, -248});
  rewardCardAmount = 0;
}

void PromotionPopup::MakePopupBigger() {
  panelBackgroundRT->SetSizeDelta({1040, 1628});
  fixedRows = false;
  // The count covers currency rows, filled slots and the random card. Gold, gems and two chests
  // make 4, which gives the narrow inner panel of 670; from 6 on it takes the full 1040.
  const bool few = rewardCardAmount < 6;
  innerPanelLayout->SetSizeDelta(few ? platform::Vector2{670, 600} : platform::Vector2{1040, 600});
  innerPanelLayout->SetAnchoredPosition(few ? platform::Vector2{6, -248} : platform::Vector2{0, -248});
  rewardCardAmount = 0;
}

}  // namespace menu::economy
