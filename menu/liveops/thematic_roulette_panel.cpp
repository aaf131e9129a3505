/*
 * Draws the themed event's roulette tab and its token shop popup, and passes spin results on to
 * the spin screen. Both Create functions build their objects hidden; later calls fill them in, and
 * clicks go out through callbacks the owner hands over. SetRouletteRewards must run before
 * ShowSpinResults, which needs the stored reward list to fill the spin screen. SetButtonsOnClick
 * must run before SetTokenOffers, because the stored purchase callback is bound again to each
 * offered pack. Slots and packs are added when the data needs more, and surplus ones are hidden
 * rather than destroyed. Objects are partly found by name, so names such as "MainPopup", "Title"
 * and "Label" matter.
 */
#include "menu/liveops/thematic_roulette_panel.h"

#include <algorithm>
#include <optional>
#include <tuple>
#include <utility>

#include <fmt/format.h>

#include "battle/screen/battle_art.h"
#include "battle/screen/tooltip.h"
#include "gui/screen_parts.h"
#include "core/assets/localization.h"
#include "core/event_logger.h"
#include "core/service.h"
#include "menu/liveops/robust_event_panels.h"
#include "menu/economy/roulette_animation_panel.h"
#include "menu/liveops/themed_widgets.h"
#include "meta/liveops/thematic_liveops_manager.h"
#include "platform/engine/game_object.h"
#include "platform/anim/particle_effect.h"
#include "platform/engine/runtime.h"
#include "platform/tween/runner.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_tweens.h"

namespace menu::liveops {

using menu::economy::CardState;
using menu::economy::RewardPicture;
using menu::economy::RewardSlot;
using menu::economy::RouletteAnimationPanel;
using menu::economy::ShopContent;

namespace ui = platform::ui;
using core::GenericRewardType;
using core::LocalizedStringEnum;
using namespace gui::parts;
using themed::Child;
using themed::LabelOf;
using gui::parts::SmallButton;
using themed::Title;

namespace {

// Distances from one element to the next, not picture sizes: slot i sits at 170 * i on the strip,
// and following milestone icons, 110 wide, are placed 130 apart.
constexpr float kSlotWidth = 170, kIconWidth = 130;

void ThemedRouletteLog(const std::string& what) {
  core::KZEventLogger::EventLog(core::EventLogLevel::Warning, core::EventLogType::Warning,
                                "ThematicLiveOpsRoulettePanel", what);
}

// Reads an integer leniently: a missing key, a string or a fraction such as 5.0 gives 0 instead of
// throwing. Since 0 also stands for "absent", callers can't tell the two apart.
int32_t Count(const nlohmann::json& object, const char* key) {
  const auto it = object.find(key);
  return it != object.end() && it->is_number_integer() ? it->get<int32_t>() : 0;
}

// One spin's rewards object as a line: "gold 120", "unit_ice x4", the event's own keys.
std::string Granted(const nlohmann::json& rewards) {
  // A spin whose result had no rewards object arrives here as JSON null, so it still takes its
  // place in the joined text.
  if (!rewards.is_object()) return "nothing";
  std::vector<std::string> parts;
  for (const char* key : {"gold", "gem"})
    if (const int32_t n = Count(rewards, key); n > 0) parts.push_back(fmt::format("{} {}", key, n));
  // A card needs a string id to be listed; its count may be missing and then reads as x0.
  for (const char* key : {"units", "heroes"}) {
    const auto it = rewards.find(key);
    if (it == rewards.end() || !it->is_array()) continue;
    for (const auto& card : *it)
      if (card.is_object() && card.value("id", nlohmann::json()).is_string())
        parts.push_back(fmt::format("{} x{}", card["id"].get<std::string>(), Count(card, "count")));
  }
  // Event keys aren't known in advance, so the shape of the value decides. A number prints as "key
  // n", even when it is zero, and an array prints one part per object: "cards" holding rarity 2
  // and amount 5 gives "cards 2 x5".
  if (const auto it = rewards.find("thematic_event_rewards"); it != rewards.end() && it->is_object()) {
    for (const auto& [key, value] : it->items()) {
      if (value.is_number_integer()) parts.push_back(fmt::format("{} {}", key, value.get<int64_t>()));
      else if (value.is_array())
        for (const auto& c : value)
          if (c.is_object()) parts.push_back(fmt::format("{} {} x{}", key, Count(c, "rarity"), Count(c, "amount")));
    }
  }
  if (parts.empty()) return "nothing";
  return fmt::format("{}", fmt::join(parts, ", "));
}


// Adds up the hero cards in one spin's rewards. An entry without a usable count still counts as
// one hero, so entries with count 3 and with no count give 4. ShowSpinResults compares the sum
// with 1.
int32_t HeroCount(const nlohmann::json& rewards) {
  int32_t n = 0;
  if (!rewards.is_object()) return 0;
  if (const auto it = rewards.find("heroes"); it != rewards.end() && it->is_array())
    for (const auto& h : *it)
      if (h.is_object()) n += std::max(1, Count(h, "count"));
  return n;
}

}  // namespace

// ---- RouletteCurrencyPurchasePopup ----

RouletteCurrencyPurchasePopup* RouletteCurrencyPurchasePopup::Create(ui::RectTransform& parent, int32_t packs) {
  auto& root = ui::Rt(*ui::CreateUiObject("RouletteCurrencyPurchasePopup", &parent));
  root.Stretch();
  auto* p = root.gameObject().AddComponent<RouletteCurrencyPurchasePopup>();
  p->canvas = &root.gameObject();
  // The dimmer covers the whole parent and is made before the body, so it lies behind it. A tap on
  // it closes the popup just as the X does.
  auto* dim = Box("NegativeSpace", root, {0, 0}, 0, {0, 0, 0, 0.5f});
  ui::Rt(*dim).Stretch();
  p->negativeSpace = dim->AddComponent<ui::Button>();
  auto& body = ui::Rt(*Box("MainPopup", root, {960, 900}, 0, kPanel));
  Label("Title", body, "", 44, {900, 80}, 380);
  p->closeButton = SmallButton("CloseButton", body, "X", {410, 380}, {100, 100}, themed::kButtonFit);
  p->adWatchButton = SmallButton("AdWatchButton", body, "", {0, -330}, {560, 130}, themed::kButtonFit);
  p->watchAdText = LabelOf(p->adWatchButton);
  p->watchAdText->SetFontSize(36);
  // Needs canvas to be set and "MainPopup" to exist already, because AddPack looks the body up by
  // name.
  for (int32_t i = 0; i < packs; ++i) p->AddPack();
  auto hide = [p] {
    Click();
    p->SetCanvasEnabled(false);
  };
  p->negativeSpace->onClick.AddListener(hide);
  p->closeButton->onClick.AddListener(hide);
  // Hidden only once everything is built; the popup appears through SetCanvasEnabled.
  p->canvas->SetActive(false);
  return p;
}

// Appends one pack to buttons, amountTexts, priceTexts and packs_ together. The four lists must
// stay the same length, because one index addresses the same pack in each of them.
void RouletteCurrencyPurchasePopup::AddPack() {
  auto& row = ui::Rt(*Child(*canvas, "MainPopup"));
  const auto i = static_cast<int32_t>(buttons.size());
  // Three packs to a row, with rows 400 apart: pack 2 lands at (300, 60), and pack 3 starts the
  // second row at (-300, -340).
  auto* b = SmallButton("Pack" + std::to_string(i), row, "",
                        {-300.0f + 300.0f * static_cast<float>(i % 3), 60.0f - 400.0f * static_cast<float>(i / 3)},
                        {280, 380}, themed::kButtonFit);
  auto& br = ui::Rt(b->gameObject());
  // The button's own label gives way to the separate amount and price texts.
  if (auto* label = Child(b->gameObject(), "Label")) label->SetActive(false);
  amountTexts.push_back(Label("AmountText", br, "", 52, {260, 80}, 80));
  priceTexts.push_back(Label("PriceText", br, "", 44, {260, 70}, -120));
  buttons.push_back(b);
  packs_.emplace_back();
}

// Moves to the end of its siblings on every opening, so it draws over the roulette panel and
// whatever else was added to the same parent since.
void RouletteCurrencyPurchasePopup::SetCanvasEnabled(bool enabled) {
  Show(canvas, enabled);
  if (enabled) canvas->transform().SetAsLastSibling();
}

// Also false while a parent object is hidden, even if the popup itself was left switched on.
bool RouletteCurrencyPurchasePopup::IsOpen() const { return canvas->activeInHierarchy(); }

// Fills one pack and arms its button. A negative index is ignored, while one past the end adds
// packs until it fits: with 3 packs, index 5 makes 3 more.
void RouletteCurrencyPurchasePopup::SetButton(std::function<void(int32_t)> onClick, int32_t price, int32_t amount,
                                              int32_t index) {
  if (index < 0) return;
  if (static_cast<size_t>(index) >= buttons.size()) {
    ThemedRouletteLog(fmt::format("token pack {} has no button ({} in the popup): one more made", index, buttons.size()));
    while (static_cast<size_t>(index) >= buttons.size()) AddPack();
  }
  const auto i = static_cast<size_t>(index);
  Show(&buttons[i]->gameObject(), true);
  amountTexts[i]->SetText(std::to_string(amount));
  priceTexts[i]->SetText(std::to_string(price));
  BindPack(index, std::move(onClick));
}

// An empty callback disarms the pack instead of binding a click that would call an empty function.
// Otherwise the click reports this pack's own index, captured by value, so one callback can serve
// all packs.
void RouletteCurrencyPurchasePopup::BindPack(int32_t index, std::function<void(int32_t)> onClick) {
  if (index < 0 || static_cast<size_t>(index) >= buttons.size()) return;
  const auto i = static_cast<size_t>(index);
  if (!onClick) {
    packs_[i].Clear(buttons[i]);
    return;
  }
  packs_[i].Bind(buttons[i], [onClick = std::move(onClick), index] {
    Click();
    onClick(index);
  });
}

// Stops at the shorter list, so packs without an entry keep the colour they had.
void RouletteCurrencyPurchasePopup::SetPriceTextColor(const std::vector<bool>& affordables) {
  for (size_t i = 0; i < priceTexts.size() && i < affordables.size(); ++i)
    priceTexts[i]->SetColor(affordables[i] ? kAffordable : kUnaffordable);
}

// The close button isn't included: while purchases are locked the player can still leave by the X,
// but not by tapping the dimmed area.
void RouletteCurrencyPurchasePopup::SetButtonsInteractable(bool interactable) {
  for (auto* b : buttons) b->SetInteractable(interactable);
  adWatchButton->SetInteractable(interactable);
  negativeSpace->SetInteractable(interactable);
}

// Changes the colour and the remembered state only. Whether the button accepts taps is decided by
// SetButtonsInteractable.
void RouletteCurrencyPurchasePopup::SetAdButtonState(bool active) {
  adPurple_ = active;
  if (auto* image = adWatchButton->gameObject().GetComponent<ui::Image>())
    image->SetColor(active ? platform::Color{0.55f, 0.3f, 0.85f, 1} : kButton);
}

// ---- ThematicLiveOpsRoulettePanel ----

ThematicLiveOpsRoulettePanel* ThematicLiveOpsRoulettePanel::Create(ui::RectTransform& parent, const ShopContent* content,
                                                                   int32_t slots, int32_t following) {
  auto& root = ui::Rt(*Box("ThematicLiveOpsRoulettePanel", parent, {0, 0}, 0, {0.12f, 0.16f, 0.3f, 1}));
  root.Stretch();
  auto* p = root.gameObject().AddComponent<ThematicLiveOpsRoulettePanel>();
  // Kept as a plain pointer and read again each time a milestone reward is drawn, so the content
  // must outlive the panel. Null is allowed: pictures then fall back to the reward's id.
  p->content_ = content;
  p->canvas = &root.gameObject();
  p->timerText = Label("TimerText", root, "", 34, {500, 50}, 820);
  p->backButton = SmallButton("BackButton", root, "<", {-450, 820}, {120, 120}, themed::kButtonFit);
  p->rulesButton = SmallButton("RulesButton", root, "?", {450, 820}, {120, 120}, themed::kButtonFit);
  battle::screen::DrawAsMark(*p->rulesButton, battle::screen::MenuMark::Info);
  p->availableTokenText = Label("AvailableTokenText", root, "0", 48, {300, 70}, 700);
  p->tokenShopButton = SmallButton("TokenShopButton", root, "", {300, 700}, {380, 100}, themed::kButtonFit);
  p->moreTokenButtonText = LabelOf(p->tokenShopButton);
  p->moreTokenButtonText->SetFontSize(30);
  p->rewardsPopupButton = SmallButton("RewardsPopupButton", root, "i", {-450, 700}, {100, 100}, themed::kButtonFit);
  battle::screen::DrawAsMark(*p->rewardsPopupButton, battle::screen::MenuMark::Info);

  // The idle strip.
  auto& window = ui::Rt(*Box("StripWindow", root, {1080, 200}, 300, {0, 0, 0, 0.25f}));
  window.gameObject().AddComponent<ui::Mask>();
  p->strip = &ui::Rt(*ui::CreateUiObject("Strip", &window));
  // Keeps the strip at least one slot wide when slots is 0. AddSlot sets the width again from the
  // real number of slots.
  p->strip->SetSizeDelta({kSlotWidth * static_cast<float>(std::max(1, slots)), 180});
  for (int32_t i = 0; i < slots; ++i) p->AddSlot();
  // A finger drags the strip anywhere in its window and flings it.
  p->scroll = window.gameObject().AddComponent<menu::liveops::InfiniteScroll>();
  p->scroll->Bind(*p->strip, kSlotWidth);

  // The spin buttons.
  p->oneSpinButton = SmallButton("OneSpinButton", root, "", {-230, -10}, {420, 180}, themed::kButtonFit);
  p->multipleSpinsButton = SmallButton("MultipleSpinsButton", root, "", {230, -10}, {420, 180}, themed::kButtonFit);
  // Carries the addresses of the text members, so the one loop body fills in both buttons'
  // pointers.
  for (auto [button, upper, lower] : {std::tuple{p->oneSpinButton, &p->oneSpinUpperText, &p->oneSpinLowerText},
                                      std::tuple{p->multipleSpinsButton, &p->multipleSpinUpperText, &p->multipleSpinLowerText}}) {
    auto& br = ui::Rt(button->gameObject());
    Show(Child(button->gameObject(), "Label"), false);
    *upper = Label("UpperText", br, "", 44, {400, 70}, 35);
    *lower = Label("LowerText", br, "", 32, {400, 60}, -45);
  }

  // The milestone road.
  auto& road = ui::Rt(*Box("Milestone", root, {1000, 420}, -400, {0.08f, 0.1f, 0.2f, 1}));
  // The root of the whole road is kept so that SetMilestoneRoadActive can hide it with everything
  // on it.
  p->milestoneRoad = &road.gameObject();
  p->spinCountText = Label("SpinCountText", road, "", 36, {400, 50}, 160);
  p->fillRectParent = &ui::Rt(*Box("FillParent", road, {700, 40}, 100, {0.2f, 0.2f, 0.25f, 1}));
  p->fillRect = &ui::Rt(*Box("Fill", *p->fillRectParent, {0, 0}, 0, {0.3f, 0.7f, 1, 1}));
  p->fillRect->Stretch();
  // Shortened from its right end.
  p->fillRect->SetPivot({0, 0.5f});
  p->milestoneInfoButton = SmallButton("MilestoneInfoButton", road, "i", {420, 100}, {80, 80}, themed::kButtonFit);
  battle::screen::DrawAsMark(*p->milestoneInfoButton, battle::screen::MenuMark::Info);
  p->milestoneRewardButton =
      SmallButton("MilestoneRewardButton", road, "", {-360, -70}, {220, 220}, themed::kButtonFit);
  auto& claim = ui::Rt(p->milestoneRewardButton->gameObject());
  Show(Child(claim.gameObject(), "Label"), false);
  p->currentMilestoneRewardImage = Box("CurrentRewardImage", claim, {150, 150}, 20, {1, 1, 1, 1})->GetComponent<ui::Image>();
  p->currentMilestoneRewardImage->preserveAspect = true;
  p->currentMilestoneAmountText = Label("CurrentRewardAmount", claim, "", 32, {200, 50}, -80);
  p->completedTickObj = Box("CompletedTick", claim, {80, 80}, 70, {0.3f, 0.9f, 0.3f, 1});
  // The last milestone's shine: gold sparkles streaming round its reward.
  p->shineVfx = &gui::parts::Particles("Shine", claim, {0, 0}, gui::parts::Sparkles({1, 0.92f, 0.45f, 1}))->gameObject();
  p->nextRewardsParent = ui::CreateUiObject("NextRewards", &road);
  ui::Rt(*p->nextRewardsParent).SetSizeDelta({600, 200});
  ui::Rt(*p->nextRewardsParent).SetAnchoredPosition({120, -70});
  for (int32_t i = 0; i < following; ++i) p->AddFollowingIcon();
  Show(p->completedTickObj, false);
  Show(p->shineVfx, false);
  auto* tip = ui::CreateUiObject("MilestoneInfoTooltip", &ui::Rt(p->milestoneInfoButton->gameObject()));
  p->milestoneInfoTooltip = tip->AddComponent<battle::screen::Tooltip>();
  p->milestoneInfoTooltip->Build();
  Show(tip, false);

  // Both popups are made under parent, beside this panel rather than inside it, so hiding the
  // panel doesn't hide them by itself.
  p->tokenPopup = RouletteCurrencyPurchasePopup::Create(parent);
  p->rewardsPopup = ui::CreateUiObject("ThemedRouletteRewardsPopup", &parent)->AddComponent<menu::liveops::RobustEventInfoPopup>();
  // Comes after the slots are made, since their number is passed on as the number of rows.
  p->rewardsPopup->Build(parent, static_cast<int>(p->spinRewardObjects.size()));
  p->rewardsPopup->gameObject().name = "ThemedRouletteRewardsPopup";
  p->rewardsPopup_.Bind(p->rewardsPopupButton, [p] {
    Click();
    p->rewardsPopup->InitializeInfoPopUp();
  });
  p->tokenShop_.Bind(p->tokenShopButton, [p] {
    Click();
    p->tokenPopup->SetCanvasEnabled(true);
  });
  p->back_.Bind(p->backButton, [p] {
    Click();
    p->SetCanvasEnabled(false);
  });
  // The hook is looked up at the moment of the tap, so it may be set after the panel is built;
  // while it is empty, the tap does nothing more than the click effect.
  p->rules_.Bind(p->rulesButton, [] {
    Click();
    if (meta::liveops::ThematicLiveOpsManager::OpenRulesPopup) meta::liveops::ThematicLiveOpsManager::OpenRulesPopup();
  });
  p->canvas->SetActive(false);
  return p;
}

// The pulse loops without end on the reward button's transform, so it has to stop before that
// object goes away.
void ThematicLiveOpsRoulettePanel::OnDestroy() { strobe_.Kill(); }

// The new slot goes at the right end and the strip is widened to match: with 8 slots the last sits
// at 1190 and the strip is 1360 wide. Used both while building and when a longer reward list
// arrives.
void ThematicLiveOpsRoulettePanel::AddSlot() {
  const auto i = spinRewardObjects.size();
  auto* slot = RewardSlot::Create(*strip, "Slot" + std::to_string(i));
  ui::Rt(slot->gameObject()).SetAnchoredPosition({kSlotWidth * static_cast<float>(i), 0});
  spinRewardObjects.push_back(slot);
  strip->SetSizeDelta({kSlotWidth * static_cast<float>(spinRewardObjects.size()), 180});
}

void ThematicLiveOpsRoulettePanel::AddFollowingIcon() {
  auto& parent = ui::Rt(*nextRewardsParent);
  const auto i = milestoneRewardIcons.size();
  auto* icon = Box("NextRewardIcon" + std::to_string(i), parent, {110, 110}, 20, {1, 1, 1, 1})->GetComponent<ui::Image>();
  icon->preserveAspect = true;
  ui::Rt(icon->gameObject()).SetAnchoredPosition({-200.0f + kIconWidth * static_cast<float>(i), 20});
  // The amount is a child of its icon, so showing or hiding the icon takes the amount with it.
  // SetMilestonePanel relies on this.
  auto* amount = Label("NextRewardAmount" + std::to_string(i), ui::Rt(icon->gameObject()), "", 28, {130, 40}, -75);
  milestoneRewardIcons.push_back(icon);
  milestoneRewardAmounts.push_back(amount);
}

// Closing the panel must also close the token popup, which is its sibling and would otherwise stay
// on screen. Opening the panel leaves the popup as it is.
void ThematicLiveOpsRoulettePanel::SetCanvasEnabled(bool enabled) {
  Show(canvas, enabled);
  if (!enabled) tokenPopup->SetCanvasEnabled(false);
}

bool ThematicLiveOpsRoulettePanel::IsOpen() const { return canvas->activeInHierarchy(); }
bool ThematicLiveOpsRoulettePanel::Drifting() const { return scroll->velocity.x != 0; }

void ThematicLiveOpsRoulettePanel::SetTimerText(const std::string& text) { timerText->SetText(text); }

void ThematicLiveOpsRoulettePanel::SetRouletteRewards(const std::vector<meta::liveops::RouletteReward>& rewards) {
  // Kept in the caller's order for ShowSpinResults, which hands this list to the spin screen
  // together with the shown index.
  rewards_.clear();
  for (const auto& r : rewards) rewards_.push_back(r.reward);
  // The strip grows but doesn't shrink; after a shorter list the spare slots are just hidden and
  // can be used again.
  if (rewards.size() > spinRewardObjects.size()) {
    ThemedRouletteLog(fmt::format("{} roulette rewards for {} slots: the strip grows", rewards.size(), spinRewardObjects.size()));
    while (spinRewardObjects.size() < rewards.size()) AddSlot();
  }
  for (size_t i = 0; i < spinRewardObjects.size(); ++i) {
    const bool used = i < rewards.size();
    Show(&spinRewardObjects[i]->gameObject(), used);
    if (used) spinRewardObjects[i]->SetRewardContent(rewards[i].reward);
  }
  // Glides left at 100 units a second without slowing, endlessly.
  if (rewards.empty()) scroll->velocity = {0, 0};
  else scroll->StartEndless(ui::Rt(scroll->gameObject()).sizeDelta().x);
  // The rewards list: the same slots by chance, highest first.
  std::vector<meta::liveops::RouletteReward> byChance = rewards;
  // Sorts a copy, so the strip and rewards_ keep their order. Being stable, it leaves equal
  // chances in strip order: 5, 20, 5 becomes 20, then the first 5, then the last.
  std::stable_sort(byChance.begin(), byChance.end(),
                   [](const auto& a, const auto& b) { return a.probabilty > b.probabilty; });
  rewardsPopup->SetRewardRows(byChance);
}

void ThematicLiveOpsRoulettePanel::SetButtonsOnClick(std::function<void()> oneSpin, std::function<void()> tenSpins,
                                                     std::function<void()> milestone, std::function<void(int32_t)> buyOffer,
                                                     std::function<void()> advert) {
  // Adds the click effect to a callback but passes an empty one through as empty. Wrapping it
  // regardless would produce a non-empty function that throws when the button is tapped.
  auto clicked = [](std::function<void()> f) -> std::function<void()> {
    if (!f) return {};
    return [f = std::move(f)] {
      Click();
      f();
    };
  };
  one_.Bind(oneSpinButton, clicked(std::move(oneSpin)));
  ten_.Bind(multipleSpinsButton, clicked(std::move(tenSpins)));
  milestone_.Bind(milestoneRewardButton, clicked(std::move(milestone)));
  // Each existing pack gets its own copy, so this loop must run before the move below empties
  // buyOffer. The stored copy serves SetTokenOffers, including packs added later.
  for (size_t i = 0; i < tokenPopup->buttons.size(); ++i) tokenPopup->BindPack(static_cast<int32_t>(i), buyOffer);
  buyOffer_ = std::move(buyOffer);
  tokenPopup->SetAdButton(clicked(std::move(advert)));
  const std::string soft = core::LocalizationManager::GetTextWithKeyWithDefault(LocalizedStringEnum::LIVEOPSSOFTCURRENCY,
                                                                               "Snowmen");
  const std::string spin = Title(LocalizedStringEnum::SPIN, "Spin");
  oneSpinUpperText->SetText(spin + " x1");
  oneSpinLowerText->SetText("1 " + soft);
  multipleSpinUpperText->SetText(spin + " x10");
  multipleSpinLowerText->SetText("10 " + soft);
}

// Each offer is a price followed by an amount, and its position is the index reported on purchase.
// Colours are set last, when any added packs already have their price texts.
void ThematicLiveOpsRoulettePanel::SetTokenOffers(const std::vector<std::pair<int32_t, int32_t>>& offers,
                                                  const std::vector<bool>& affordable) {
  for (size_t i = 0; i < offers.size(); ++i)
    tokenPopup->SetButton(buyOffer_, offers[i].first, offers[i].second, static_cast<int32_t>(i));
  // Packs left over from a longer list are hidden; SetButton shows them again if they are needed.
  for (size_t i = offers.size(); i < tokenPopup->buttons.size(); ++i) Show(&tokenPopup->buttons[i]->gameObject(), false);
  tokenPopup->SetPriceTextColor(affordable);
}

// Covers spinning, leaving and the two popup openers. The milestone button has its own switch,
// because whether it can be claimed is a separate matter, and the token popup's buttons are locked
// through the popup.
void ThematicLiveOpsRoulettePanel::SetButtonsInteractable(bool interactable) {
  for (auto* b : {oneSpinButton, multipleSpinsButton, backButton, tokenShopButton, rewardsPopupButton})
    b->SetInteractable(interactable);
}

void ThematicLiveOpsRoulettePanel::SetCurrentTokenAmount(int32_t amount) { availableTokenText->SetText(std::to_string(amount)); }

void ThematicLiveOpsRoulettePanel::SetMilestoneRoadActive(bool active) { Show(milestoneRoad, active); }

// Enables the claim button and makes it pulse. Repeated calls with true keep the running pulse,
// since restarting it would make the button jump back to its smallest size each time.
void ThematicLiveOpsRoulettePanel::SetMilestoneRewardButtonInteractable(bool interactable) {
  milestoneRewardButton->SetInteractable(interactable);
  auto& target = ui::Rt(milestoneRewardButton->gameObject());
  if (interactable) {
    if (strobe_.IsActive()) return;  // one pulse, kept
    // Starts at the size each loop ends on, so the one-second cycle from 0.95 to 1.05 and back
    // repeats without a jump.
    target.SetLocalScale({0.95f, 0.95f});
    strobe_ = runtime().tweens().NewSequence();
    strobe_.Append(ui::TweenScale(target, {1.05f, 1.05f}, 0.5f)).Append(ui::TweenScale(target, {0.95f, 0.95f}, 0.5f)).SetLoops(-1);
    return;
  }
  strobe_.Kill();
  // The pulse can be stopped at any size, so the normal scale is put back by hand.
  target.SetLocalScale({1, 1});
}

void ThematicLiveOpsRoulettePanel::SetMilestoneSlider(int32_t totalSpin, int32_t nextSpinRequired, float fill) {
  spinCountText->SetText(fmt::format("{}/{}", totalSpin, nextSpinRequired));
  // The fill is stretched over its parent, so its size delta is the difference from the parent's
  // width. At 700 wide, a fill of 0.25 gives -525, which leaves 175 visible. Clamping keeps a fill
  // above 1 from running past the bar.
  const float w = fillRectParent->sizeDelta().x;
  const float a = std::clamp(fill, 0.0f, 1.0f);
  fillRect->SetSizeDelta({-(w - a * w), fillRect->sizeDelta().y});
}

// The first reward is the milestone in progress and the rest are those after it, so icon i shows
// rewards[i + 1]. With 5 rewards and 3 icons, entries 1 to 3 are drawn and the shortage is logged.
void ThematicLiveOpsRoulettePanel::SetMilestonePanel(const std::vector<core::GameModeEventReward>& rewards, int32_t) {
  // Done before the empty check, so an empty list clears the following icons while the current
  // reward keeps its last picture.
  for (auto* icon : milestoneRewardIcons) Show(&icon->gameObject(), false);
  if (rewards.empty()) {
    ThemedRouletteLog("no milestone reward to show");
    return;
  }
  SetMilestoneReward(rewards.front(), *currentMilestoneRewardImage, *currentMilestoneAmountText);
  // A single entry means nothing follows: the shine marks the last milestone and the row of next
  // rewards goes away.
  if (rewards.size() == 1) {
    Show(shineVfx, true);
    Show(nextRewardsParent, false);
    return;
  }
  Show(shineVfx, false);
  Show(nextRewardsParent, true);
  const size_t following = rewards.size() - 1;
  if (following > milestoneRewardIcons.size())
    ThemedRouletteLog(fmt::format("{} following milestones for {} icons: the first are shown", following, milestoneRewardIcons.size()));
  for (size_t i = 0; i < following && i < milestoneRewardIcons.size(); ++i) {
    Show(&milestoneRewardIcons[i]->gameObject(), true);
    SetMilestoneReward(rewards[i + 1], *milestoneRewardIcons[i], *milestoneRewardAmounts[i]);
  }
}

void ThematicLiveOpsRoulettePanel::SetMilestoneReward(const core::GameModeEventReward& reward, ui::Image& image,
                                                      ui::Text& text) {
  image.preserveAspect = true;
  const auto type = static_cast<GenericRewardType>(reward.rewardType);
  // A chest prefers its own chest id and falls back to the card id; the other types use the card
  // id directly.
  const std::string id = type == GenericRewardType::Chest ? reward.chestId.value_or(reward.cardId) : reward.cardId;
  std::string catalogueName;
  // Finds the picture name for RewardPicture. Chests and cards ask the shop content first and use
  // the bare id if it can't be asked or has no such card. Types not listed pass an empty name,
  // along with their type, id and rarity.
  switch (type) {
    case GenericRewardType::Gold: catalogueName = "GoldBarrel"; break;
    case GenericRewardType::Gem: catalogueName = "GemBarrel"; break;
    case GenericRewardType::Chest:
      catalogueName = content_ && content_->chestIcon && !id.empty() ? content_->chestIcon(id) : id;
      break;
    case GenericRewardType::Unit:
    case GenericRewardType::Hero: {
      std::optional<CardState> card;
      if (content_ && content_->card && !id.empty()) card = content_->card(id, type == GenericRewardType::Hero);
      catalogueName = card ? card->picture : id;
      break;
    }
    default: break;
  }
  image.SetSprite(RewardPicture(type, id, reward.cardRarity, catalogueName));
  // A chest is one chest: no count under it.
  text.SetText(type == GenericRewardType::Chest ? std::string()
                                                : fmt::format("<size=40>x</size>{}", reward.amount));
}

void ThematicLiveOpsRoulettePanel::SetMilestoneComplete() {
  spinCountText->SetText(Title(LocalizedStringEnum::COMPLETED, "Completed"));
  Show(completedTickObj, true);
  Show(nextRewardsParent, false);
  // A size delta of 0 makes the stretched fill as wide as its parent, the same result as
  // SetMilestoneSlider with a fill of 1.
  fillRect->SetSizeDelta({0, fillRect->sizeDelta().y});
}

void ThematicLiveOpsRoulettePanel::SetTexts(const std::string& purchasePopup, const std::string& advert,
                                            const std::string& milestoneTooltip) {
  SetPurchasePopupTexts(purchasePopup);
  SetAdText(advert);
  SetMilestoneTooltip(milestoneTooltip);
}

void ThematicLiveOpsRoulettePanel::SetAdText(const std::string& text) { tokenPopup->watchAdText->SetText(text); }

// One text serves two places: the button that opens the token shop and the title of the popup it
// opens.
void ThematicLiveOpsRoulettePanel::SetPurchasePopupTexts(const std::string& text) {
  moreTokenButtonText->SetText(text);
  if (auto* body = Child(*tokenPopup->canvas, "MainPopup"))
    if (auto* title = Child(*body, "Title")) title->GetComponent<ui::Text>()->SetText(text);
}

// The text is captured by value in the click handler, so changed wording reaches the tooltip by
// calling this again.
void ThematicLiveOpsRoulettePanel::SetMilestoneTooltip(const std::string& text) {
  tooltip_.Bind(milestoneInfoButton, [this, text] {
    Click();
    milestoneInfoTooltip->InitializeTooltipAsChild(&ui::Rt(milestoneInfoButton->gameObject()), text,
                                                   battle::screen::PointerDirection::Top,
                                                   battle::screen::PointerAlignment::Right, "", 0, false);
    milestoneInfoTooltip->OpenTooltip();
  });
}

// Records the outcome first and opens the spin screen second. lastGranted and lastShownIndex are
// therefore set even when the screen can't be opened, and only a missing or empty result list
// leaves lastGranted blank.
void ThematicLiveOpsRoulettePanel::ShowSpinResults(const nlohmann::json& results, int32_t shownIndex) {
  lastGranted.clear();
  lastShownIndex = shownIndex;
  if (!results.is_array() || results.empty()) {
    ThemedRouletteLog("a spin without results: nothing shown");
    return;
  }
  std::vector<std::string> granted;
  nlohmann::json rewards = nlohmann::json::array();
  for (const auto& r : results) {
    // Each result adds one entry, null if it has no rewards, so positions still match the spins: a
    // spin of 120 gold followed by an empty one reads "gold 120; nothing".
    const nlohmann::json one = r.is_object() ? r.value("rewards", nlohmann::json()) : nlohmann::json();
    granted.push_back(Granted(one));
    rewards.push_back(one);
  }
  lastGranted = fmt::format("{}", fmt::join(granted, "; "));
  if (rewards_.empty()) {
    ThemedRouletteLog("the roulette has no rewards to fill the spin screen: nothing opened");
    return;
  }
  auto* spin = core::Service<core::RouletteSpinServices>::Get(runtime());
  if (!spin) {
    ThemedRouletteLog("no spin screen: the results are granted without it");
    return;
  }
  // The spin screen above this screen.
  if (auto* panel = dynamic_cast<RouletteAnimationPanel*>(spin)) panel->gameObject().transform().SetAsLastSibling();
  // The hero check looks at the last result alone; for a single spin that is the same as the
  // first.
  spin->SetSpinRewards(rewards_, shownIndex, core::RoulettePanelTheme::Thematic, HeroCount(rewards.back()) > 1);
  // The number of results picks the mode, not the button that was pressed: two or more go over as
  // a whole array, a single one as its bare rewards object.
  if (rewards.size() > 1) {
    spin->SetTensPinRewards(rewards);
    spin->SetPanelEnabled(true, 1);
  } else {
    spin->SetSingleSpinReward(rewards.front());
    spin->SetPanelEnabled(true, 2);
  }
}

}  // namespace menu::liveops
