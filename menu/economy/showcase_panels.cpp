/*
 * Fills three menu displays from game records. The deck showcase reads the player's selected deck
 * and shows its hero's picture at a size and place looked up per hero. The chest panel turns one
 * column of a chest's reward tables into a gold row and two rows of card slots, each through
 * parallel lists of icons and labels. The response panel switches between a waiting and a failed
 * look. The static Create functions build the widgets the setters write to, so a panel has to come
 * from Create before it is filled.
 */
#include "menu/economy/showcase_panels.h"

#include <algorithm>
#include <functional>
#include <string>
#include <utility>

#include "backend/lobby/resource_manager.h"
#include "gui/screen_parts.h"
#include "core/service.h"
#include "core/enums.h"
#include "core/user.h"
#include "platform/base/log.h"
#include "platform/engine/runtime.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"

namespace menu::economy {

namespace ui = platform::ui;
using platform::Color;
using platform::Vector2;
using platform::engine::GameObject;

// Hand-set values per hero index, because the pictures differ in framing. Index 2, for example,
// gives a height of 650 at x -65, y -87.4. An index without its own case takes the default of 700
// at the origin, so a new hero still shows until it gets its own line.
ShowcasePlacement ShowcasePlacementFor(int32_t heroIndex) {
  switch (heroIndex) {
    case 1: return {700, 15.3f, -95};
    case 2: return {650, -65, -87.4f};
    case 3: return {690, 25, -92.6f};
    case 4: return {650, -15.94f, -95};
    case 5: return {700, 19.3f, -95};
    case 6: return {700, 0, 0};
    case 7: return {700, 19.3f, -95};
    default: return {700, 0, 0};
  }
}

// ---- DeckShowcaseManager ----

DeckShowcaseManager* DeckShowcaseManager::Create(ui::RectTransform& parent) {
  auto* object = ui::CreateUiObject("DeckShowcase", &parent);
  auto& root = ui::Rt(*object);
  root.SetSizeDelta({560, 760});
  root.SetAnchoredPosition({0, 300});
  auto* picture = ui::CreateUiObject("HeroImage", &root);
  ui::Rt(*picture).SetSizeDelta({520, 700});
  auto* manager = object->AddComponent<DeckShowcaseManager>();
  manager->heroImage = picture->AddComponent<ui::Image>();
  manager->heroImage->raycastTarget = false;
  return manager;
}

DeckShowcaseManager* BuildDeckShowcase([[maybe_unused]] platform::engine::Runtime& runtime,
                                       ui::RectTransform& deckPage) {
  auto* showcase = DeckShowcaseManager::Create(deckPage);
  showcase->gameObject().transform().SetAsFirstSibling();
  return showcase;
}

// Awake provides the service and OnDestroy withdraws it, so callers should expect no instance
// outside that span and test the result.
DeckShowcaseManager* DeckShowcaseManager::Instance() { return core::Service<DeckShowcaseManager>::Get(); }

void DeckShowcaseManager::Awake() { core::Service<DeckShowcaseManager>::Provide(runtime(), this, this); }

void DeckShowcaseManager::OnDestroy() { core::Service<DeckShowcaseManager>::Withdraw(runtime(), this); }

void DeckShowcaseManager::Start() {
  // The width is measured before the first SetShowcaseDeck, which writes it back on each call and
  // changes only the height. Calling SetShowcaseDeck before this line has run would size the
  // picture to the initial width of 0.
  if (heroImage) cachedWidth = ui::Rt(heroImage->gameObject()).rect().width;
  SetShowcaseDeck();
}

void DeckShowcaseManager::SetShowcaseDeck() {
  const auto* user = core::User::Instance();
  if (!user || !heroImage) return;
  const int32_t selected = user->SelectedDeckIndex;
  // The index is checked before it is cast to size_t, since a negative value would turn into a
  // huge one. With three decks, 0 to 2 pass, while -1 and 3 log and leave the picture alone.
  if (selected < 0 || selected >= static_cast<int32_t>(user->Decks.size())) {
    platform::log::Warn("deck showcase: the selected deck {} is not a deck; the picture stays", selected);
    return;
  }
  const int32_t heroIndex = user->Decks[static_cast<size_t>(selected)].heroIndex;
  const ShowcasePlacement at = ShowcasePlacementFor(heroIndex);
  auto& rt = ui::Rt(heroImage->gameObject());
  rt.SetSizeDelta({cachedWidth, at.height});
  rt.SetAnchoredPosition({at.x, at.y});
  auto* hub = backend::lobby::ResourceManager::Of(runtime());
  const core::HeroCardSO* hero = hub ? hub->HeroCard(heroIndex) : nullptr;
  if (!hero) {
    platform::log::Warn("deck showcase: no hero card at index {}; the picture stays", heroIndex);
    return;
  }
  heroImage->SetSprite(hero->InfoPanelRenderedImage());
}

// ---- ChestInfoPanel ----

namespace {

// Label is given only a height to sit at, so the full position is set afterwards; that is what
// lets a label stand off the centre line.
ui::Text* LabelAt(const std::string& name, ui::RectTransform& parent, Vector2 size, Vector2 at, float fontSize) {
  auto* text = gui::parts::Label(name, parent, "", fontSize, size, at.y);
  ui::Rt(text->gameObject()).SetAnchoredPosition(at);
  return text;
}

}  // namespace

ChestInfoPanel* ChestInfoPanel::Create(ui::RectTransform& parent, const std::string& name,
                                       std::function<void()> onClaim) {
  auto* object = gui::parts::Box(name, parent, {900, 900}, 0, gui::parts::kPanel);
  auto& root = ui::Rt(*object);
  auto* panel = object->AddComponent<ChestInfoPanel>();
  auto* chest = ui::CreateUiObject("ChestImage", &root);
  ui::Rt(*chest).SetSizeDelta({260, 260});
  ui::Rt(*chest).SetAnchoredPosition({0, 250});
  panel->chestImage = chest->AddComponent<ui::Image>();
  panel->chestImage->preserveAspect = true;
  panel->chestName = LabelAt("ChestName", root, {820, 70}, {0, 400}, 52);
  panel->goldParent = gui::parts::Box("Gold", root, {400, 70}, 90, {0, 0, 0, 0});
  panel->goldAmount = LabelAt("GoldAmount", ui::Rt(*panel->goldParent), {400, 70}, {0, 0}, 44);
  // The first pass builds the unit row and the second the hero row. Icon and label are pushed
  // together, so entry i of both lists belongs to slot i, which SetIcons relies on.
  for (int row = 0; row < 2; ++row) {
    auto& icons = row == 0 ? panel->unitIcons : panel->heroIcons;
    auto& labels = row == 0 ? panel->unitCardAmounts : panel->heroCardAmounts;
    // One colour per slot from common to legendary, in the same order in which ShowChest lists its
    // counts.
    const Color colors[kSlots] = {{0.8f, 0.8f, 0.8f, 1}, {0.3f, 0.6f, 1, 1}, {0.75f, 0.3f, 1, 1}, {1, 0.8f, 0.1f, 1}};
    for (int i = 0; i < kSlots; ++i) {
      const std::string slot = std::string(row == 0 ? "UnitSlot" : "HeroSlot") + std::to_string(i);
      auto* icon = gui::parts::Box(slot, root, {150, 150}, row == 0 ? -60.0f : -230.0f, colors[i]);
      // Slots stand 190 apart around the centre: x is -285, -95, 95 and 285 for i from 0 to 3.
      ui::Rt(*icon).SetAnchoredPosition({-285.0f + 190.0f * static_cast<float>(i), row == 0 ? -60.0f : -230.0f});
      icons.push_back(icon);
      labels.push_back(LabelAt("Amount", ui::Rt(*icon), {150, 50}, {0, -50}, 36));
    }
  }
  // Has to be read before the next statement moves onClaim into the button's action; a moved-from
  // function no longer tells whether the caller gave one.
  const bool claimable = static_cast<bool>(onClaim);
  panel->claimButton = gui::parts::MakeButton("ClaimButton", root, "CLAIM", -370, [onClaim = std::move(onClaim)] {
    if (onClaim) onClaim();
  });
  panel->claimButton->gameObject().SetActive(claimable);
  return panel;
}

void ChestInfoPanel::SetChestIcon(const std::string& icon) { chestImage->SetSprite(icon); }

void ChestInfoPanel::SetChestName(const std::string& name) { chestName->SetText(name + " CHEST"); }

void ChestInfoPanel::SetGoldText(int32_t amount) {
  goldParent->SetActive(amount != 0);
  goldAmount->SetText(std::to_string(amount));
}

void ChestInfoPanel::SetIcons(const char* kind, std::vector<GameObject*>& icons, std::vector<ui::Text*>& labels,
                              const std::vector<bool>& activeIcons, const std::vector<int32_t>& amount) {
  // Works on the shortest of the four lists, so no index runs past any of them. With four flags
  // and three amounts, slots 0 to 2 are written, slot 3 keeps its earlier state and a warning is
  // logged. Surplus amounts alone are ignored without a log line.
  const size_t n = std::min({activeIcons.size(), icons.size(), labels.size(), amount.size()});
  if (n < activeIcons.size())
    platform::log::Warn("chest info: {} {} slot flags for {} slots and {} amounts; the rest skipped", activeIcons.size(),
                        kind, std::min(icons.size(), labels.size()), amount.size());
  for (size_t i = 0; i < n; ++i) {
    icons[i]->SetActive(activeIcons[i]);
    labels[i]->SetText("x" + std::to_string(amount[i]));
  }
}

void ChestInfoPanel::SetUnitCardIcons(const std::vector<bool>& activeIcons, const std::vector<int32_t>& amount) {
  SetIcons("unit", unitIcons, unitCardAmounts, activeIcons, amount);
}

void ChestInfoPanel::SetHeroCardIcons(const std::vector<bool>& activeIcons, const std::vector<int32_t>& amount) {
  SetIcons("hero", heroIcons, heroCardAmounts, activeIcons, amount);
}

void ChestInfoPanel::ShowChest(const core::ChestSO& chest, int32_t chestArena) {
  // Picks the arena's entry from one reward column. The arena is clamped to the column, so in a
  // column of five entries arena 7 reads entry 4 and arena -1 reads entry 0; an empty column
  // counts as 0, which hides the gold row or the slot.
  auto at = [chestArena](const std::vector<int32_t>& column) -> int32_t {
    if (column.empty()) return 0;
    const size_t i = static_cast<size_t>(std::clamp<int32_t>(chestArena, 0, static_cast<int32_t>(column.size()) - 1));
    return column[i];
  };
  SetChestIcon(chest.chestIcon);
  const auto kind = core::TryEnumToText(static_cast<core::ChestName>(chest.ChestName));
  SetChestName(kind ? std::string(*kind) : chest.Id);
  SetGoldText(at(chest.GoldReward));
  // The order common, rare, epic, legendary is the slot order; changing it here would put counts
  // under the wrong colours.
  const std::vector<int32_t> units{at(chest.CommonUnitCardRewardCount), at(chest.RareUnitCardRewardCount),
                                   at(chest.EpicUnitCardRewardCount), at(chest.LegendaryUnitCardRewardCount)};
  const std::vector<int32_t> heroes{at(chest.CommonHeroCardRewardCount), at(chest.RareHeroCardRewardCount),
                                    at(chest.EpicHeroCardRewardCount), at(chest.LegendaryHeroCardRewardCount)};
  // A slot is shown for a count above 0: counts of 12, 3, 0, 0 light the first two slots. The
  // flags have the length of the counts, so both lists passed on always match.
  auto shown = [](const std::vector<int32_t>& counts) {
    std::vector<bool> flags;
    for (int32_t c : counts) flags.push_back(c > 0);
    return flags;
  };
  SetUnitCardIcons(shown(units), units);
  SetHeroCardIcons(shown(heroes), heroes);
}

// ---- ChestOpenResponsePanel ----

ChestOpenResponsePanel* ChestOpenResponsePanel::Create(ui::RectTransform& parent, const std::string& name,
                                                       std::function<void()> onOk) {
  auto* object = gui::parts::Box(name, parent, {800, 500}, 0, gui::parts::kPanel);
  auto& root = ui::Rt(*object);
  auto* panel = object->AddComponent<ChestOpenResponsePanel>();
  panel->waitResponse = &gui::parts::Label("WaitResponse", root, "OPENING...", 48, {700, 100}, 60)->gameObject();
  panel->failResponse =
      &gui::parts::Label("FailResponse", root, "The chest could not be opened.", 44, {700, 140}, 80)->gameObject();
  panel->okButton = &gui::parts::MakeButton("OkButton", root, "OK", -150, [onOk = std::move(onOk)] {
                       if (onOk) onOk();
                     })->gameObject();
  // Leaves the new panel in the same state as OnWait, so it can be shown at once when an opening
  // is requested.
  panel->failResponse->SetActive(false);
  panel->okButton->SetActive(false);
  return panel;
}

void ChestOpenResponsePanel::OnWait() {
  waitResponse->SetActive(true);
  failResponse->SetActive(false);
  okButton->SetActive(false);
}

void ChestOpenResponsePanel::OnFail() {
  waitResponse->SetActive(false);
  failResponse->SetActive(true);
  okButton->SetActive(true);
}

}  // namespace menu::economy
