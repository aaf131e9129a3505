/*
 * Fills one arena block of the trophy road with a modifier area and up to three rows of card
 * pictures. The constructor makes the lasting objects, while InstantiateTrophyUnitUnlock can run
 * again and again: it reuses the modifier icons but destroys and remakes the cards. The card data
 * comes from the resource manager's tables, and without that manager the block simply gets no
 * cards. The function first settles whether the modifier area shows, because the row positions and
 * the returned height both depend on it.
 */
#include "menu/progression/trophy_unit_unlock.h"

#include <algorithm>
#include <memory>
#include <fmt/format.h>

#include "backend/lobby/resource_manager.h"
#include "battle/screen/tooltip.h"
#include "gui/screen_parts.h"
#include "core/assets/localization.h"
#include "core/service.h"
#include "meta/economy/deck_building_manager.h"
#include "platform/engine/runtime.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"

namespace menu::progression {

namespace ui = platform::ui;
using gui::parts::Box;
using gui::parts::Label;
using core::LocalizedStringEnum;

namespace {

constexpr platform::Color kCard{1, 1, 1, 1}, kArea{0.20f, 0.14f, 0.34f, 1};
// The arena whose pool is the league's own, and the league's arena number.
constexpr int32_t kLeaguePoolArena = 11, kLeagueArenaNumber = 12;

// Looked up anew for each use, so no stale pointer is kept. The result can be null, for instance
// while no runtime is current, and callers have to test it.
backend::lobby::ResourceManager* Hub() {
  auto* runtime = platform::engine::Runtime::Current();
  return runtime ? backend::lobby::ResourceManager::Of(*runtime) : nullptr;
}

// A top-anchored child of `parent` of `size`, its centre `y` below the top.
ui::RectTransform& AtTop(platform::engine::GameObject& object, float y) {
  auto& rt = ui::Rt(object);
  rt.SetAnchors({0.5f, 1}, {0.5f, 1});
  // Positions grow upwards from the anchor, so a distance below the top goes in negated: y = 150
  // is stored as -150.
  rt.SetAnchoredPosition({0, -y});
  return rt;
}

}  // namespace

// ---- one card ----

TrophyArenaUnitUnlock::TrophyArenaUnitUnlock(ui::RectTransform& row, int32_t at) {
  // `at` serves only to number the object's name; the caller sets the position within the row.
  root = Box("Card" + std::to_string(at), row, {kSize, kSize}, 0, kCard);
  image = root->GetComponent<ui::Image>();
  image->preserveAspect = true;
  auto* frame = Box("LegendaryFrame", ui::Rt(*root), {kSize, kSize}, 0, kCard);
  legendaryFrame = frame->GetComponent<ui::Image>();
  // The frame covers the whole card, so it is kept out of hit testing and leaves taps to the card
  // below.
  legendaryFrame->raycastTarget = false;
  frame->SetActive(false);
  // The listener keeps this object's address, so a card must not move once built. TrophyUnitUnlock
  // holds its cards by unique_ptr, and growth of that vector therefore leaves them in place.
  root->AddComponent<ui::Button>()->onClick.AddListener([this] {
    auto* runtime = platform::engine::Runtime::Current();
    auto* deck = runtime ? core::Service<meta::economy::DeckBuildingManager>::Get(*runtime) : nullptr;
    // Index and kind are read at the time of the tap. modelIndex starts at -1, so a card that was
    // never initialised ignores taps.
    if (deck && modelIndex >= 0) deck->OpenInfoPanelOutside(modelIndex, isUnit, "");
  });
}

// `index` counts within the units or within the heroes, depending on `unit`, so the two arguments
// must come from the same table entry.
void TrophyArenaUnitUnlock::InitializeUnitUnlock(int32_t index, bool isLegendary, bool unit) {
  modelIndex = index;
  isUnit = unit;
  auto* hub = Hub();
  std::string picture;
  if (hub && unit) {
    if (auto* card = hub->UnitCard(index)) picture = card->RenderedImage();
  } else if (hub) {
    if (auto* card = hub->HeroCard(index)) picture = card->RenderedImage();
  }
  image->SetSprite(picture);
  legendaryFrame->SetSprite(unit ? "unit_legendary_frame" : "hero_legendary_frame");
  legendaryFrame->gameObject().SetActive(isLegendary);
}

// ---- the arena's contents ----

TrophyUnitUnlock::TrophyUnitUnlock(ui::RectTransform& block, float top) {
  top_ = top;
  // The area is 280 high inside a 300 high band. Centred 150 below `top`, it leaves a margin of 10
  // above and below.
  arenaInfo_ = Box("ArenaInfo", block, {900, modifierIconHeight - 20}, 0, kArea);
  auto& info = AtTop(*arenaInfo_, top + modifierIconHeight / 2);
  header_ = &Label("Header", info, core::LocalizationManager::GetTextWithKeyWithDefault(LocalizedStringEnum::MODIFIERPOOL,
                                                                                       "Modifier Pool"),
                   36, {860, 50}, 110)
                 ->gameObject();
  poolText_ = Label("PoolText", info, "", 30, {860, 44}, 60);
  info_ = &info;
  spacer_ = ui::CreateUiObject("Spacer", &info);
  contents_ = ui::CreateUiObject("Contents", &block);
  auto& c = ui::Rt(*contents_);
  // Stretched over the whole block, so the rows can be measured from the same top edge as the
  // modifier area.
  c.Stretch();
  for (size_t r = 0; r < rows_.size(); ++r) {
    auto* row = ui::CreateUiObject("Row" + std::to_string(r + 1), &c);
    ui::Rt(*row).SetSizeDelta({900, rowHeight});
    // With top = 0 the row centres lie 416.84, 650.53 and 884.22 below the edge.
    // InstantiateTrophyUnitUnlock moves them up when the modifier area is hidden.
    rows_[r] = &AtTop(*row, top + modifierIconHeight + (static_cast<float>(r) + 0.5f) * rowHeight);
  }
  auto* tip = ui::CreateUiObject("Tooltip", &block);
  ui::Rt(*tip).SetSizeDelta({400, 160});
  tooltip_ = tip->AddComponent<battle::screen::Tooltip>();
  tooltip_->Build();
  tip->SetActive(false);
}

// The icons are kept for later calls, and new ones start hidden until the caller shows them.
// References stay valid while the list grows, since it stores pointers to the images.
ui::Image& TrophyUnitUnlock::ModifierImage(size_t i) {
  while (modifiers_.size() <= i) {
    auto* icon = Box("Modifier" + std::to_string(modifiers_.size()), *info_, {kModifierIconSize, kModifierIconSize}, -50,
                     kCard);
    icon->AddComponent<ui::Button>();
    icon->SetActive(false);
    modifiers_.push_back(icon->GetComponent<ui::Image>());
  }
  return *modifiers_[i];
}

// Icons keep their full size up to five: the step is then min(170, 860 / 5 = 172) = 170. Six get a
// step of 143.3 and a size of 128.3, which spans 845 of the 860 available. A count of zero returns
// before the division.
void TrophyUnitUnlock::PlaceModifiers(size_t count) {
  if (count == 0) return;
  const float n = static_cast<float>(count);
  const float step = std::min(kModifierIconSize + kModifierGap, kModifierRowWidth / n);
  const float size = std::min(kModifierIconSize, step - kModifierGap / 2);
  for (size_t i = 0; i < count; ++i) {
    auto& rt = ModifierImage(i).rectTransform();
    rt.SetSizeDelta({size, size});
    rt.SetAnchoredPosition({(static_cast<float>(i) - (n - 1) / 2) * step, -50});
  }
}

// Cards are chosen by an exact match with `trophyCount`, not by a range. `o` is the part of the
// returned height that stems from a hidden modifier area, either 0 or 300.
float TrophyUnitUnlock::InstantiateTrophyUnitUnlock(const core::TrophyReward& reward, int32_t trophyCount,
                                                    int32_t arenaNumber) {
  auto* hub = Hub();
  // 1. The modifier area.
  float o = 0;
  // An earlier call may have shown more icons than this arena needs, so all are hidden and the
  // used ones shown again.
  for (auto* m : modifiers_) m->gameObject().SetActive(false);
  if (hub && hub->DoesPoolStartsWithArena(reward.ArenaType) && reward.ArenaType != kLeaguePoolArena) {
    const auto [first, last] = hub->GetPoolLimits(reward.ArenaType);
    std::string arenas;
    // The limits are zero-based and both inclusive, while players see numbers from one: limits 3
    // and 5 give "4, 5, 6".
    for (int32_t a = first + 1; a <= last + 1; ++a) arenas += (arenas.empty() ? "" : ", ") + std::to_string(a);
    poolText_->SetText(core::LocalizationManager::GetTextWithKeyWithDefault(LocalizedStringEnum::AFFECTEDARENAS,
                                                                           "Affected Arenas") +
                       " : " + arenas);
    arenaInfo_->SetActive(true);
    header_->SetActive(true);
    const auto pool = hub->GetPoolModifiers(reward.ArenaType, false);
    PlaceModifiers(pool.size());
    for (size_t j = 0; j < pool.size(); ++j) {
      auto* image = &ModifierImage(j);
      image->SetSprite(pool[j].addressableReference);
      image->gameObject().SetActive(true);
      auto* button = image->gameObject().GetComponent<ui::Button>();
      // The icons are reused, so without this a tap would also run the listeners of earlier
      // arenas.
      button->onClick.RemoveAllListeners();
      // Description and name are copied into the listener because `pool` ends with this call.
      button->onClick.AddListener([this, image, d = pool[j].Description, n = pool[j].Name] {
        OpenArenaInfoTooltip(image->rectTransform(), d, n);
      });
    }
  } else if (arenaNumber == kLeagueArenaNumber) {
    poolText_->SetText("");
    PlaceModifiers(1);
    auto* image = &ModifierImage(0);
    image->SetSprite(hub ? hub->leagueArenaModifierIcon : std::string());
    image->gameObject().SetActive(true);
    auto* button = image->gameObject().GetComponent<ui::Button>();
    button->onClick.RemoveAllListeners();
    button->onClick.AddListener([this, image] {
      OpenArenaInfoTooltip(image->rectTransform(),
                           core::LocalizationManager::GetTextWithKeyWithDefault(
                               LocalizedStringEnum::LEAGUEMODIFIERDESC,
                               "League battles take place in a random Arena with random modifiers."),
                           "Modifier Shuffle");
    });
    header_->SetActive(false);
    spacer_->SetActive(true);
    arenaInfo_->SetActive(true);
  } else {
    arenaInfo_->SetActive(false);
    header_->SetActive(false);
    o = modifierIconHeight;
  }
  // The rows come up into a hidden modifier area.
  const float rowsTop = top_ + (arenaInfo_->activeSelf() ? modifierIconHeight : 0);
  for (size_t r = 0; r < rows_.size(); ++r)
    rows_[r]->SetAnchoredPosition({0, -(rowsTop + (static_cast<float>(r) + 0.5f) * rowHeight)});

  // 2. The cards that unlock at these trophies, by rarity.
  std::vector<std::pair<int32_t, core::Rarity>> units, heroes;
  if (hub) {
    for (const auto& u : hub->tables().Units)
      if (u && u->model.active && u->model.trophyLevel == trophyCount) units.emplace_back(u->model.index, u->model.rarity);
    for (const auto& h : hub->tables().Heroes)
      if (h && h->active && h->trophyLevel == trophyCount) heroes.emplace_back(h->index, h->rarity);
  }
  // Ascending rarity; the stable sort keeps table order among cards of equal rarity.
  auto byRarity = [](const auto& a, const auto& b) { return a.second < b.second; };
  std::stable_sort(units.begin(), units.end(), byRarity);
  std::stable_sort(heroes.begin(), heroes.end(), byRarity);
  const size_t n = units.size() + heroes.size();

  // 3. Placement and the height given up.
  for (auto& card : cards_) platform::engine::GameObject::Destroy(card->root);
  // The scene objects must be destroyed through `root` beforehand, as clearing the list frees just
  // the entries and loses the pointers.
  cards_.clear();
  for (auto& row : rowCards_) row.clear();
  // Cards are first gathered by row, because centring a row needs its final count before the first
  // card is placed.
  std::array<std::vector<std::pair<std::pair<int32_t, core::Rarity>, bool>>, 3> placed;
  auto put = [&](size_t row, const std::pair<int32_t, core::Rarity>& card, bool unit) {
    placed[row].push_back({card, unit});
  };
  float given = 0;
  // With the modifier area hidden as well, this returns 300 + 824 = 1124, which is kFullHeight.
  if (n == 0) {
    contents_->SetActive(false);
    return o + kEmptyHeight;
  }
  contents_->SetActive(true);
  if (n <= 4) {
    for (const auto& u : units) put(0, u, true);
    for (const auto& h : heroes) put(0, h, false);
    given = o + 2 * rowHeight;
  } else if (n <= 8) {
    // Five or six cards put up to three units in the first row, seven or eight up to four. Five
    // units and one hero become three units, then two units and the hero.
    const size_t first = n < 7 ? 3 : 4;
    for (size_t i = 0; i < units.size(); ++i) put(i < first ? 0 : 1, units[i], true);
    for (const auto& h : heroes) put(1, h, false);
    given = o + rowHeight;
  } else {
    // Units 0 to 3 and 4 to 7 fill the first two rows; later ones and all heroes share the third.
    for (size_t i = 0; i < units.size(); ++i) put(std::min<size_t>(i / kCardsPerRow, 2), units[i], true);
    for (const auto& h : heroes) put(2, h, false);
    given = o;
  }
  for (size_t r = 0; r < placed.size(); ++r) {
    rows_[r]->gameObject().SetActive(!placed[r].empty());
    const float count = static_cast<float>(placed[r].size());
    for (size_t i = 0; i < placed[r].size(); ++i) {
      const auto& [card, unit] = placed[r][i];
      cards_.push_back(std::make_unique<TrophyArenaUnitUnlock>(*rows_[r], static_cast<int32_t>(cards_.size())));
      auto& entry = *cards_.back();
      // Neighbours are 216 apart around the row's centre, so three cards sit at -216, 0 and 216.
      ui::Rt(*entry.root).SetAnchoredPosition(
          {(static_cast<float>(i) - (count - 1) / 2) * (TrophyArenaUnitUnlock::kSize + 16), 0});
      entry.InitializeUnitUnlock(card.first, card.second == core::Rarity::Legendary, unit);
      rowCards_[r].push_back(card.first);
    }
  }
  return given;
}

// One tooltip serves all the icons, so opening it for another icon replaces its text and target.
void TrophyUnitUnlock::OpenArenaInfoTooltip(ui::RectTransform& rect, const std::string& description,
                                            const std::string& heading) {
  tooltip_->gameObject().SetActive(true);
  tooltip_->InitializeTooltipAsChild(&rect, description, battle::screen::PointerDirection::Top,
                                     battle::screen::PointerAlignment::Middle, heading, 0, false);
}

// Rows count from 1, and other numbers give an empty list. The indexes carry no mark for unit or
// hero; cards() tells them apart.
std::vector<int32_t> TrophyUnitUnlock::RowCards(int row) const {
  return row >= 1 && row <= 3 ? rowCards_[static_cast<size_t>(row - 1)] : std::vector<int32_t>{};
}

bool TrophyUnitUnlock::modifierAreaShown() const { return arenaInfo_->activeSelf(); }

int TrophyUnitUnlock::modifiersShown() const {
  int n = 0;
  for (auto* m : modifiers_) n += m->gameObject().activeSelf() ? 1 : 0;
  return n;
}

}  // namespace menu::progression
