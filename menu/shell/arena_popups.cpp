/*
 * Builds four menu popups in code, each hidden at the end of its Build, and fills them from arena,
 * card and ability data. Build has to run once per popup before it is filled, since the fill
 * methods write straight to the widgets it creates and a second run would append to the slot lists
 * again. The arena and card fills reuse a fixed set of slots: they hide them all, fill from the
 * front and log a warning when the data holds more than fits. Only the ability popup shows itself;
 * for the others that is left to the caller.
 */
#include "menu/shell/arena_popups.h"

#include <algorithm>
#include <utility>

#include "backend/lobby/resource_manager.h"
#include "battle/screen/tooltip.h"
#include "core/lobby/unit_model_record.h"
#include "gui/screen_parts.h"
#include "core/assets/art_records.h"
#include "menu/economy/card_reward_ui.h"
#include "platform/base/log.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"

namespace menu::shell {

using menu::economy::CardRewardUI;

namespace ui = platform::ui;
using namespace gui::parts;
using battle::screen::PointerAlignment;
using battle::screen::PointerDirection;

namespace {

// The tooltip is built empty and hidden; the popups later give it its text and the picture it
// points at through InitializeTooltipAsChild.
battle::screen::Tooltip* MakeTooltip(ui::RectTransform& parent) {
  auto* tip = ui::CreateUiObject("Tooltip", &parent);
  ui::Rt(*tip).SetSizeDelta({400, 160});
  auto* tooltip = tip->AddComponent<battle::screen::Tooltip>();
  tooltip->Build();
  tip->SetActive(false);
  return tooltip;
}

}  // namespace

// ---- ArenaProgressPopUp ----

void ArenaProgressPopUp::Build(ui::RectTransform& parent) {
  auto& root = ui::Rt(gameObject());
  root.SetParent(&parent, false);
  root.Stretch();
  // The dimmer is created before the panel so that it lies behind it and takes only the taps
  // beside the panel.
  auto* dimmer = Box("NegativeSpaceButton", root, {0, 0}, 0, {0, 0, 0, 0.5f});
  ui::Rt(*dimmer).Stretch();
  negativeSpaceButton = dimmer->AddComponent<ui::Button>();
  // This is the only control built here that closes the popup. It just hides the object, so the
  // old contents stay until the next InitializePopUpData overwrites them.
  negativeSpaceButton->onClick.AddListener([this] { gameObject().SetActive(false); });
  auto* panel = Box("Panel", root, {960, 1300}, 0, kPanel);
  auto& p = ui::Rt(*panel);
  auto* island = Box("ArenaImage", p, {420, 300}, 420, {1, 1, 1, 1});
  ArenaImage = island->GetComponent<ui::Image>();
  ArenaImage->preserveAspect = true;
  ArenaName = Label("ArenaName", p, "", 60, {900, 90}, 220);
  SingleRowUnlock = Box("SingleRowUnlock", p, {900, 200}, 40, {0, 0, 0, 0.15f});
  DoubleRowUnlock = Box("DoubleRowUnlock", p, {900, 200}, -170, {0, 0, 0, 0.15f});
  // Slots 0 to 4 go to the first row and 5 to 9 to the second, so filling UnlockObjects in order
  // fills the rows from the top.
  for (int i = 0; i < kUnlockSlots; ++i) {
    const bool firstRow = i < 5;
    auto& row = ui::Rt(firstRow ? *SingleRowUnlock : *DoubleRowUnlock);
    auto* slot = Box("Unlock" + std::to_string(i), row, {160, 180}, 0, {0.3f, 0.4f, 0.6f, 1});
    // Five columns, 180 apart and centred on the row: slot 0 is at x -360, slot 4 at 360, and slot
    // 7 (7 % 5 = 2) at 0 in the second row.
    ui::Rt(*slot).SetAnchoredPosition({-360.0f + 180.0f * static_cast<float>(i % 5), 0});
    Label("Card", ui::Rt(*slot), "", 30, {160, 180});
    slot->SetActive(false);
    UnlockObjects.push_back(slot);
  }
  bottomPart = Box("BottomPart", p, {900, 200}, -440, {0, 0, 0, 0.15f});
  for (int j = 0; j < kPassiveSlots; ++j) {
    auto* image = Box("Passive" + std::to_string(j), ui::Rt(*bottomPart), {120, 120}, 0, {0.8f, 0.7f, 0.4f, 1});
    // Six pictures centred on the row: j = 0 is at x -375 and j = 5 at 375.
    ui::Rt(*image).SetAnchoredPosition({-375.0f + 150.0f * static_cast<float>(j), 0});
    // The image and button lists grow together, so one index addresses both halves of the same
    // picture.
    ArenaPassiveImages.push_back(image->GetComponent<ui::Image>());
    ArenaPassiveButtons.push_back(image->AddComponent<ui::Button>());
    image->SetActive(false);
  }
  bottomPart->SetActive(false);
  passiveTooltip = MakeTooltip(p);
  gameObject().SetActive(false);
}

// Collects the cards unlocked at minTrophy, hands them to SetUnitHeroUnlockedData, then sets the
// island, the name and the modifier row. It does not activate the popup.
void ArenaProgressPopUp::InitializePopUpData(int32_t arenaIndex, const backend::lobby::ResourceManager& resources,
                                             int32_t minTrophy) {
  std::vector<ArenaUnlock> units, heroes;
  const auto& tables = resources.tables();
  for (size_t i = 0; i < tables.Units.size(); ++i) {
    // The table position is kept as the card's index because the slots print it. Empty records and
    // inactive cards are skipped, and the trophy level must equal minTrophy exactly: a card from a
    // lower arena is not listed again.
    const auto* unit = resources.UnitModelAt(static_cast<int32_t>(i));
    if (unit && unit->active && unit->trophyLevel == minTrophy)
      units.push_back({static_cast<int32_t>(i), unit->rarity == core::Rarity::Legendary, true, unit->rarity});
  }
  for (size_t i = 0; i < tables.Heroes.size(); ++i) {
    const auto* hero = resources.HeroAt(static_cast<int32_t>(i));
    if (hero && hero->active && hero->trophyLevel == minTrophy)
      heroes.push_back({static_cast<int32_t>(i), hero->rarity == core::Rarity::Legendary, false, hero->rarity});
  }
  auto byRarity = [](const ArenaUnlock& a, const ArenaUnlock& b) { return a.rarity < b.rarity; };
  // The sort is stable, so cards of equal rarity keep their table order and the popup looks the
  // same at each opening.
  std::stable_sort(units.begin(), units.end(), byRarity);
  std::stable_sort(heroes.begin(), heroes.end(), byRarity);
  isSingleRowForUnlocks = units.size() + heroes.size() < 5;
  SetUnitHeroUnlockedData(isSingleRowForUnlocks, units, heroes);
  // arenaIndex counts from 1 while the resource lookups count from 0: arena 3 reads island and
  // name 2.
  ArenaImage->SetSprite(backend::lobby::ResourceManager::GetArenaIsland(arenaIndex - 1));
  ArenaName->SetText(resources.GetArenaName(arenaIndex - 1));
  // Hidden before the early return and before the refill, so a shorter pool leaves no picture of
  // the previous arena behind.
  for (auto* image : ArenaPassiveImages) Show(&image->gameObject(), false);
  // kLastArena is compared with the 1-based index, so arena 12 skips the pool lookup altogether.
  const bool modifiers = arenaIndex != kLastArena && resources.DoesPoolStartsWithArena(arenaIndex - 1);
  Show(bottomPart, modifiers);
  if (!modifiers) return;
  const auto pool = resources.GetPoolModifiers(arenaIndex - 1, false);
  if (pool.size() > ArenaPassiveImages.size())
    platform::log::Warn("arena popup: {} modifiers for {} pictures; the first are shown", pool.size(),
                        ArenaPassiveImages.size());
  // Bounded by both sizes: a pool of 8 fills the 6 pictures, and a pool of 2 leaves the other 4
  // hidden.
  for (size_t j = 0; j < pool.size() && j < ArenaPassiveImages.size(); ++j) {
    auto* image = ArenaPassiveImages[j];
    Show(&image->gameObject(), true);
    image->SetSprite(pool[j].addressableReference);
    // One tooltip set-up per picture: a later opening replaces the earlier one.
    ArenaPassiveButtons[j]->onClick.RemoveAllListeners();
    // The modifier is captured by value because pool is a local that is gone by the time the
    // picture is tapped. The image pointer can be kept, as it belongs to the built popup.
    ArenaPassiveButtons[j]->onClick.AddListener([this, image, modifier = pool[j]] {
      passiveTooltip->InitializeTooltipAsChild(&ui::Rt(image->gameObject()), modifier.Description, PointerDirection::Top,
                                               PointerAlignment::Middle, modifier.Name, 0, false);
    });
  }
}

// Units and heroes share one running counter, so heroes continue in the slot after the last unit.
// isSingleRow only switches the second row's background; the first row is left as it is.
void ArenaProgressPopUp::SetUnitHeroUnlockedData(bool isSingleRow, const std::vector<ArenaUnlock>& units,
                                                 const std::vector<ArenaUnlock>& heroes) {
  currentInstantiateCount = 0;
  Show(DoubleRowUnlock, !isSingleRow);
  for (auto* slot : UnlockObjects) Show(slot, false);
  for (const auto* list : {&units, &heroes}) {
    for (const auto& unlock : *list) {
      // Checked before a slot is taken. With 12 unlocks the first 10 are shown, one warning is
      // logged and the return leaves both loops.
      if (currentInstantiateCount >= static_cast<int>(UnlockObjects.size())) {
        platform::log::Warn("arena popup: more unlocks than its {} slots", UnlockObjects.size());
        return;
      }
      // The counter is raised as the slot is taken, so it ends as the number of filled slots.
      auto* slot = UnlockObjects[static_cast<size_t>(currentInstantiateCount++)];
      // The text is written while the slot is still hidden. A legendary hero at index 3 reads
      // "hero 3" with a star on a second line.
      if (auto* text = slot->GetComponentInChildren<ui::Text>(true))
        text->SetText(std::string(unlock.isUnit ? "unit " : "hero ") + std::to_string(unlock.index) +
                      (unlock.legendary ? "\n*" : ""));
      Show(slot, true);
    }
  }
}

// Switches the dimmer's button, not its picture, so the background stays dark while the button is
// off. Before Build there is no button and the call does nothing.
void ArenaProgressPopUp::ActivateNegativeSpace(bool active) {
  if (negativeSpaceButton) negativeSpaceButton->SetEnabled(active);
}

// ---- NewArenaPopup ----

void NewArenaPopup::Build(ui::RectTransform& parent, int cardSlots) {
  auto& root = ui::Rt(gameObject());
  root.SetParent(&parent, false);
  root.Stretch();
  auto* panel = Box("Panel", root, {980, 1200}, 0, kPanel);
  auto& p = ui::Rt(*panel);
  auto* bannerObject = Box("Banner", p, {900, 160}, 480, {0.3f, 0.45f, 0.7f, 1});
  banner = bannerObject->GetComponent<ui::Image>();
  title = Label("Title", p, "", 60, {900, 90}, 480);
  subheader = Label("Subheader", p, "", 40, {900, 70}, 360);
  for (int i = 0; i < cardSlots; ++i) {
    auto* tile = CardRewardUI::Create(p, "Card" + std::to_string(i));
    ui::Rt(tile->gameObject()).SetLocalScale({0.8f, 0.8f});
    // Three tiles a row in two rows: tile 1 is at (0, 100) and tile 4 at (0, -290). A tile 6 would
    // land on tile 3, so six is the most this layout holds without overlap.
    ui::Rt(tile->gameObject()).SetAnchoredPosition({-300.0f + 300.0f * static_cast<float>(i % 3), i < 3 ? 100.0f : -290.0f});
    tile->gameObject().SetActive(false);
    cardRewardUIs.push_back(tile);
  }
  // Both buttons start without a handler; whoever gets them through AcceptButton and CloseButton
  // has to add one, closing included.
  acceptButton = MakeButton("AcceptButton", p, "OK", -500, nullptr);
  closeButton = MakeButton("CloseButton", p, "X", 520, nullptr);
  // MakeButton takes only a height, so the size and the sideways place of the corner button are
  // set afterwards.
  ui::Rt(closeButton->gameObject()).SetSizeDelta({100, 100});
  ui::Rt(closeButton->gameObject()).SetAnchoredPosition({420, 520});
  gameObject().SetActive(false);
}

void NewArenaPopup::SetCardRewardUIsUnit(const std::vector<const core::UnitCardSO*>& units,
                                         const std::vector<const core::HeroCardSO*>& heroes) {
  for (auto* tile : cardRewardUIs) Show(&tile->gameObject(), false);
  size_t next = 0;
  // Hands out the next unused tile, or null with a warning when none is left. The loops below go
  // on after a null, so 8 cards for 6 tiles log two warnings.
  auto slot = [&]() -> CardRewardUI* {
    if (next < cardRewardUIs.size()) return cardRewardUIs[next++];
    platform::log::Warn("new arena popup: more cards than its {} slots", cardRewardUIs.size());
    return nullptr;
  };
  for (const auto* unit : units) {
    // A null card is skipped before a tile is asked for, so it leaves no gap in the row.
    auto* tile = unit ? slot() : nullptr;
    if (!tile) continue;
    Show(&tile->gameObject(), true);
    tile->SetCardRewardUI(*unit, 0, true, false, false);
  }
  for (const auto* hero : heroes) {
    auto* tile = hero ? slot() : nullptr;
    if (!tile) continue;
    Show(&tile->gameObject(), true);
    tile->SetCardRewardUI(*hero, 0, true, false, false);
  }
}

// ---- EpicSundayPopup ----

void EpicSundayPopup::Build(ui::RectTransform& parent) {
  auto& root = ui::Rt(gameObject());
  root.SetParent(&parent, false);
  root.Stretch();
  auto* panel = Box("Panel", root, {900, 700}, 0, kPanel);
  Label("Title", ui::Rt(*panel), "EPIC SUNDAY", 64, {840, 120}, 220);
  // As in the new-arena popup, neither button does anything until its owner binds it, so this
  // popup cannot close itself.
  acceptButton = MakeButton("AcceptButton", ui::Rt(*panel), "GO", -200, nullptr);
  closeButton = MakeButton("CloseButton", ui::Rt(*panel), "X", 280, nullptr);
  ui::Rt(closeButton->gameObject()).SetSizeDelta({100, 100});
  ui::Rt(closeButton->gameObject()).SetAnchoredPosition({380, 280});
  gameObject().SetActive(false);
}

// ---- UnitAbilityUnlockedPopup ----

void UnitAbilityUnlockedPopup::Build(ui::RectTransform& parent) {
  auto& root = ui::Rt(gameObject());
  root.SetParent(&parent, false);
  root.Stretch();
  auto* panel = Box("Panel", root, {900, 1000}, 0, kPanel);
  auto& p = ui::Rt(*panel);
  unitCard = Box("UnitCard", p, {300, 420}, 200, {1, 1, 1, 1})->GetComponent<ui::Image>();
  unitName = Label("UnitName", p, "", 56, {840, 90}, -60);
  auto* flag = Box("AbilityFlag", p, {120, 120}, -200, {1, 1, 1, 1});
  // Box places by height only; the shift to the left puts the flag beside the ability picture,
  // which stays in the middle at the same height.
  ui::Rt(*flag).SetAnchoredPosition({-150, -200});
  abilityFlagImage = flag->GetComponent<ui::Image>();
  auto* ability = Box("AbilityImage", p, {140, 140}, -200, {1, 1, 1, 1});
  abilityImage = ability->GetComponent<ui::Image>();
  abilityIconButton = ability->AddComponent<ui::Button>();
  abilityName = Label("AbilityName", p, "", 44, {840, 70}, -320);
  abilityTooltip = MakeTooltip(p);
  // Unlike the two popups above, this one closes itself and needs no outside handler.
  MakeButton("CloseButton", p, "OK", -430, [this] { gameObject().SetActive(false); });
  gameObject().SetActive(false);
}

// Reads the popup's own active flag, which opening sets and the OK button clears.
bool UnitAbilityUnlockedPopup::shown() const { return gameObject().activeSelf(); }

void UnitAbilityUnlockedPopup::OpenUnitAbilityUnlockedPopup(const core::lobby::UnitModelRecord& unitModel,
                                                           const core::UnitCardSO& unitCardSo, int32_t cardLevel) {
  // Any other level returns before a widget is touched, so a popup that is already open keeps its
  // contents. Past this line, not first means second: 9 picks the first awakening, 11 the second
  // and 10 never gets here.
  if (cardLevel != kFirstAbilityLevel && cardLevel != kSecondAbilityLevel) return;
  const bool first = cardLevel == kFirstAbilityLevel;
  unitCard->SetSprite(unitCardSo.RenderedImage());
  abilityImage->SetSprite(first ? unitCardSo.AwakeningImageOne : unitCardSo.AwakeningImageTwo);
  unitName->SetText(unitCardSo.localized_name);
  abilityName->SetText(unitModel.localized_name);
  // Set again at each opening because the description depends on the level; the title is left
  // empty as the name already stands below the picture.
  abilityTooltip->InitializeTooltipAsChild(&abilityImage->rectTransform(),
                                           first ? unitModel.awakeningOne.description : unitModel.awakeningTwo.description,
                                           PointerDirection::Top, PointerAlignment::Left, "", 0, false);
  abilityFlagImage->SetSprite(first ? firstAbilityFlagIcon : secondAbilityFlagIcon);
  // Shown last, once the pictures, texts and tooltip all match the new card.
  gameObject().SetActive(true);
}

}  // namespace menu::shell
