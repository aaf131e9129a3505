/*
 * Runs two card choice popups and ties the first to the season pass. In both, a press hides the
 * choices and starts a claim coroutine; success shows the chosen card large until a tap closes the
 * popup, and failure brings the choices back, in the second popup only if it is still open. The
 * first fills a row of pooled tiles with the cards found for a rarity, the second has two fixed
 * tiles. A popup may be destroyed while its claim is awaited, so each coroutine copies the shared
 * alive_ flag before waiting and checks it before touching members.
 */
#include "menu/economy/card_pick_popups.h"

#include <algorithm>
#include <utility>

#include "backend/lobby/resource_manager.h"
#include "gui/screen_parts.h"
#include "menu/economy/card_reward_ui.h"
#include "meta/economy/card_manager.h"
#include "menu/progression/season_pass_panel.h"
#include "platform/base/log.h"
#include "platform/engine/runtime.h"
#include "platform/task/awaitables.h"
#include "platform/tween/runner.h"
#include "platform/ui/graphic.h"
#include "platform/ui/layout.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_tweens.h"

namespace menu::economy {

namespace ui = platform::ui;
using platform::Vector2;
using platform::engine::GameObject;

namespace {

constexpr int32_t kStarterUnits[] = {44, 33};

GameObject* Overlay(ui::RectTransform& root, ui::Image** image) {
  auto* overlay = ui::CreateUiObject("Overlay", &root);
  ui::Rt(*overlay).Stretch();
  *image = overlay->AddComponent<ui::Image>();
  (*image)->SetColor({0.02f, 0.03f, 0.08f, 0.92f});
  return overlay;
}

// The large card spins in from nothing.
void SpinIn(platform::engine::Runtime& runtime, GameObject& card, float scale, const void* target) {
  // Growing and turning run together for 0.2 seconds. Ending on 0 instead of 360 leaves the card
  // with a plain rotation, and `target` lets OnDestroy stop both tweens, whose callbacks hold a
  // reference to the card's transform.
  auto& rt = ui::Rt(card);
  rt.SetLocalScale({0, 0});
  ui::TweenScale(rt, {scale, scale}, 0.2f).SetTarget(target);
  auto& t = card.transform();
  runtime.tweens()
      .Value<float>(0.0f, 360.0f, 0.2f, [&t](float y) { t.SetLocalEulerAngles({0, y, 0}); })
      .SetTarget(target)
      .OnComplete([&t] { t.SetLocalEulerAngles({0, 0, 0}); });
}

}  // namespace

// ---- CardRewardClaimPopup ----

CardRewardClaimPopup* CardRewardClaimPopup::Create(ui::RectTransform& parent) {
  auto* object = ui::CreateUiObject("CardRewardClaimPopup", &parent);
  auto& root = ui::Rt(*object);
  root.Stretch();
  auto* popup = object->AddComponent<CardRewardClaimPopup>();
  popup->root_ = object;
  popup->sound = MenuRewardSound();
  auto* back = gui::parts::Box("Backdrop", root, {1080, 1920}, 0, {0.02f, 0.03f, 0.08f, 0.85f});
  ui::Rt(*back).Stretch();
  popup->promptText_ = &gui::parts::Label("Prompt", root, "Pick a card", 64, {900, 120}, 620)->gameObject();
  auto* cards = ui::CreateUiObject("Cards", &root);
  popup->layoutTransform_ = &ui::Rt(*cards);
  popup->layoutTransform_->SetSizeDelta({1000, 460});
  auto* row = cards->AddComponent<ui::HorizontalLayoutGroup>();
  row->childControlWidth = row->childControlHeight = false;
  row->childAlignment = ui::TextAnchor::MiddleCenter;
  row->spacing = 12;
  ui::Image* overlayImage = nullptr;
  popup->overlayImage_ = Overlay(root, &overlayImage);
  popup->overlayButton_ = popup->overlayImage_->AddComponent<ui::Button>();
  popup->overlayButton_->onClick.AddListener([popup] { popup->ClosePanel(); });
  // Reveal is the only place that turns the overlay on, so its closing tap can't arrive while
  // cards are still on offer.
  popup->overlayImage_->SetActive(false);
  popup->chosenVFXCard_ = VFXCardRewardUI::Create(root, "VFXCard");
  ui::Rt(popup->chosenVFXCard_->gameObject()).SetAnchoredPosition({0, 150});
  popup->chosenVFXCard_->gameObject().SetActive(false);
  popup->tapToContinue_ = &gui::parts::Label("TapToContinue", root, "Tap to continue", 44, {900, 80}, -820)->gameObject();
  popup->tapToContinue_->SetActive(false);
  // Reveal moves both in front of the overlay, and a tap on them should still land on its button.
  PassTapsThrough(popup->chosenVFXCard_->gameObject());
  PassTapsThrough(*popup->tapToContinue_);
  object->SetActive(false);
  return popup;
}

// Claims and callbacks still in flight hold their own copy of this shared flag; false tells them
// that the members are gone.
void CardRewardClaimPopup::OnDestroy() {
  *alive_ = false;
  runtime().tweens().KillTarget(this);
}

void CardRewardClaimPopup::Sound(std::string_view clip, float volume) const {
  if (sound) sound(clip, volume);
}

// Collects the unlocked units of one rarity, plus the starter units while the highest arena is 1
// or below, whatever rarity was asked for. An empty result comes back as nullopt, which makes the
// caller close the popup instead of showing an empty row.
std::optional<std::vector<core::UnitCardSO>> CardRewardClaimPopup::GetUnitCardSos(core::Rarity rarity) const {
  std::vector<core::UnitCardSO> list;
  const auto r = static_cast<int32_t>(rarity);
  if (auto* cards = meta::economy::CardManager::Instance(); cards && r >= 0 && r < 4)
    for (const auto& card : cards->UnlockedUnitSOs[static_cast<size_t>(r)])
      if (card) list.push_back(*card);
  if (highestArena && highestArena() <= 1) {
    auto* hub = backend::lobby::ResourceManager::Of(runtime());
    for (int32_t index : kStarterUnits)
      if (const auto* card = hub ? hub->UnitCard(index) : nullptr) list.push_back(*card);
  }
  if (list.empty()) return std::nullopt;
  // Sorting has to come first because std::unique drops only neighbours. Unlocked 44 and 50 with
  // the starters 44 and 33 become 33, 44, 44, 50 and then 33, 44, 50; the stable sort keeps the
  // unlocked copy of 44.
  std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a.Index < b.Index; });
  // A starter unit that is also unlocked is offered once.
  list.erase(std::unique(list.begin(), list.end(), [](const auto& a, const auto& b) { return a.Index == b.Index; }),
             list.end());
  return list;
}

std::optional<std::vector<core::HeroCardSO>> CardRewardClaimPopup::GetHeroCardSos(core::Rarity rarity) const {
  std::vector<core::HeroCardSO> list;
  const auto r = static_cast<int32_t>(rarity);
  if (auto* cards = meta::economy::CardManager::Instance(); cards && r >= 0 && r < 4)
    for (const auto& card : cards->UnlockedHeroSOs[static_cast<size_t>(r)])
      if (card) list.push_back(*card);
  if (list.empty()) return std::nullopt;
  std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a.Index < b.Index; });
  return list;
}

// Reuses the tile that has waited longest, or builds one with its layout element and button. A
// reused tile still carries the listener and the place in the row from its last use; Offer resets
// both.
CardRewardUI& CardRewardClaimPopup::Take() {
  if (!cardRewardObjectPool_.empty()) {
    auto* tile = cardRewardObjectPool_.front();
    cardRewardObjectPool_.erase(cardRewardObjectPool_.begin());
    tile->gameObject().SetActive(true);
    return *tile;
  }
  auto* tile = CardRewardUI::Create(*layoutTransform_, "Card" + std::to_string(created_++));
  auto* element = tile->gameObject().AddComponent<ui::LayoutElement>();
  element->preferredWidth = CardRewardUI::kSize.x;
  element->preferredHeight = CardRewardUI::kSize.y;
  tile->gameObject().AddComponent<ui::Button>();
  return *tile;
}

// Shows the candidates as a row of tiles and arms their buttons. PickTask calls it again after a
// failed claim, which is why each listener carries the whole list and not just its own card.
template <class Card>
void CardRewardClaimPopup::Offer(int32_t rewardIndex, int32_t amount, CardPickClaim onClick, int32_t tokenCount,
                                 bool isPremium, std::vector<Card> candidates) {
  Sound("collect_reward_card_generic", 0);
  root_->SetActive(true);
  root_->transform().SetAsLastSibling();
  promptText_->SetActive(true);
  tapToContinue_->SetActive(false);
  const size_t n = candidates.size();
  // One or two cards use the two-card scale, and four or more share the last one. The row gets
  // half the value, which rowScale() doubles back: a scale of 1.2 would be set as 0.6.
  const float scale = n < 3 ? twoCardLayoutScale : n == 3 ? threeCardLayoutScale : fourCardLayoutScale;
  layoutTransform_->SetLocalScale({scale * 0.5f, scale * 0.5f});
  for (size_t i = 0; i < n; ++i) {
    auto& tile = Take();
    tile.gameObject().transform().SetAsLastSibling();
    cardRewardObjects_.push_back(&tile);
    auto* button = tile.gameObject().GetComponent<ui::Button>();
    // Without this a reused tile would also start the claim of its previous offer.
    button->onClick.RemoveAllListeners();
    button->onClick.AddListener([this, rewardIndex, card = candidates[i], onClick, tokenCount, isPremium, candidates] {
      platform::task::Forget(PickTask(rewardIndex, card, onClick, tokenCount, isPremium, candidates));
    });
    tile.SetCardRewardUI(candidates[i], amount, true, false, true);
  }
  cardAmount_ = amount;
  rewardsSet_ = true;
}

// Claims the picked card, then reveals it or repeats the offer. Everything comes by value, since
// the coroutine may run on long after the button's listener has returned or been removed.
template <class Card>
platform::task::Task<void> CardRewardClaimPopup::PickTask(int32_t rewardIndex, Card card, CardPickClaim onClick,
                                                          int32_t tokenCount, bool isPremium,
                                                          std::vector<Card> candidates) {
  // The cards go first, so a second pick cannot start while this claim runs.
  DeleteCardRewards();
  auto alive = alive_;
  auto* hub = backend::lobby::ResourceManager::Of(runtime());
  constexpr bool unit = std::is_same_v<Card, core::UnitCardSO>;
  std::string id;
  if (hub) id = unit ? hub->GetUnitID(card.Index) : hub->GetHeroID(card.Index);
  bool ok = false;
  // Without a handler ok stays false, and the cards are offered again as after a failed claim.
  if (onClick) ok = co_await onClick(rewardIndex, id, tokenCount, isPremium);
  if (!*alive) co_return;
  if (!ok) {
    platform::log::Warn("card pick: the claim of \"{}\" failed; the cards are offered again", id);
    Offer(rewardIndex, cardAmount_, std::move(onClick), tokenCount, isPremium, std::move(candidates));
    co_return;
  }
  if constexpr (unit) ChooseUnitCard(card);
  else ChooseHeroCard(card);
}

// Ignored while an offer is on screen; DeleteCardRewards lifts that when a card is picked or the
// popup closes.
void CardRewardClaimPopup::SetUnitCardRewards(int32_t rewardIndex, core::Rarity rarity, int32_t amount,
                                              CardPickClaim onClick, int32_t tokenCount, bool isPremium) {
  if (rewardsSet_) return;
  auto candidates = GetUnitCardSos(rarity);
  if (!candidates) {
    platform::log::Warn("card pick: no unit card of rarity {} to offer; the pick closes", static_cast<int32_t>(rarity));
    // Closing also runs OnPopupEnded, so whoever asked for the pick hears that it is over although
    // nothing was offered.
    ClosePanel();
    return;
  }
  Offer(rewardIndex, amount, std::move(onClick), tokenCount, isPremium, std::move(*candidates));
}

void CardRewardClaimPopup::SetHeroCardRewards(int32_t rewardIndex, core::Rarity rarity, int32_t amount,
                                              CardPickClaim onClick, int32_t tokenCount, bool isPremium) {
  if (rewardsSet_) return;
  auto candidates = GetHeroCardSos(rarity);
  if (!candidates) {
    platform::log::Warn("card pick: no hero card of rarity {} to offer; the pick closes", static_cast<int32_t>(rarity));
    ClosePanel();
    return;
  }
  Offer(rewardIndex, amount, std::move(onClick), tokenCount, isPremium, std::move(*candidates));
}

// Tiles are hidden and pooled, not destroyed, so a button that is just being pressed survives this
// call from its own listener.
void CardRewardClaimPopup::DeleteCardRewards() {
  for (auto* tile : cardRewardObjects_) {
    tile->gameObject().SetActive(false);
    cardRewardObjectPool_.push_back(tile);
  }
  cardRewardObjects_.clear();
  rewardsSet_ = false;
}

void CardRewardClaimPopup::Reveal() {
  auto& prompt = ui::Rt(*promptText_);
  // Shrinks the prompt away, then restores its scale once it is hidden, because Offer only
  // switches it on again.
  ui::TweenScale(prompt, {0, 0}, 0.2f).SetTarget(this).OnComplete([this, alive = alive_] {
    if (!*alive) return;
    promptText_->SetActive(false);
    ui::Rt(*promptText_).SetLocalScale({1, 1});
  });
  Sound("collect_reward_card_generic", 0);
  chosenVFXCard_->gameObject().SetActive(true);
  SpinIn(runtime(), chosenVFXCard_->gameObject(), cardScaleMultiplier, this);
  tapToContinue_->SetActive(true);
  overlayImage_->SetActive(true);
  chosenVFXCard_->gameObject().transform().SetAsLastSibling();
  tapToContinue_->transform().SetAsLastSibling();
}

// Reveal has just set the card's scale to zero, so the card is filled in before any of it shows.
void CardRewardClaimPopup::ChooseUnitCard(const core::UnitCardSO& card) {
  Reveal();
  chosenVFXCard_->SetCardRewardUI(card, cardAmount_, true, true, true, false);
}

void CardRewardClaimPopup::ChooseHeroCard(const core::HeroCardSO& card) {
  Reveal();
  chosenVFXCard_->SetCardRewardUI(card, cardAmount_, true, true, true, false);
}

void CardRewardClaimPopup::ClosePanel() {
  Sound("click", 0.2f);
  chosenVFXCard_->gameObject().SetActive(false);
  overlayImage_->SetActive(false);
  DeleteCardRewards();
  root_->SetActive(false);
  // The callback is taken out before it runs, so it fires once, and a new offer made from inside
  // it can set its own without that being wiped. It comes last, when the popup is already hidden
  // and its tiles are pooled.
  if (auto ended = std::exchange(OnPopupEnded, nullptr)) ended();
}

bool CardRewardClaimPopup::open() const { return root_->activeSelf(); }
bool CardRewardClaimPopup::revealed() const { return chosenVFXCard_->gameObject().activeSelf(); }
float CardRewardClaimPopup::rowScale() const { return layoutTransform_->localScale().x * 2; }

std::vector<std::string> CardRewardClaimPopup::offered() const {
  std::vector<std::string> names;
  for (auto* tile : cardRewardObjects_) names.push_back(tile->unitName->text());
  return names;
}

// Presses the tile's button as a tap would. True means only that the press was made; the claim can
// still fail.
bool CardRewardClaimPopup::Pick(size_t i) {
  if (i >= cardRewardObjects_.size()) return false;
  cardRewardObjects_[i]->gameObject().GetComponent<ui::Button>()->Press();
  return true;
}

// ---- PickOneOfTwoPopup ----

PickOneOfTwoPopup* PickOneOfTwoPopup::Create(ui::RectTransform& parent) {
  auto* object = ui::CreateUiObject("PickOneOfTwoPopup", &parent);
  auto& root = ui::Rt(*object);
  root.Stretch();
  auto* popup = object->AddComponent<PickOneOfTwoPopup>();
  popup->root_ = object;
  popup->sound = MenuRewardSound();
  Overlay(root, &popup->overlayImage_);
  popup->overlayButton_ = popup->overlayImage_->gameObject().AddComponent<ui::Button>();
  popup->overlayButton_->onClick.AddListener([popup] {
    // The overlay stays active here as the background, so raycastTarget is the gate: off while the
    // two cards are offered, on once SetRewardUI has shown the chosen one.
    if (popup->overlayImage_->raycastTarget) popup->ClosePanel();
  });
  popup->infoText_ = &gui::parts::Label("InfoText", root, "Pick one of two", 60, {900, 120}, 560)->gameObject();
  for (int i = 0; i < 2; ++i) {
    const float x = i == 0 ? -250.0f : 250.0f;
    auto* tile = CardRewardUI::Create(root, i == 0 ? "FirstChoice" : "SecondChoice");
    ui::Rt(tile->gameObject()).SetAnchoredPosition({x, 60});
    ui::Rt(tile->gameObject()).SetLocalScale({1.4f, 1.4f});
    PassTapsThrough(tile->gameObject());
    auto* button = tile->gameObject().AddComponent<ui::Button>();
    // The tile is itself a button, so its own image has to take taps again after PassTapsThrough;
    // the order matters.
    if (auto* image = tile->gameObject().GetComponent<ui::Image>()) image->raycastTarget = true;
    button->onClick.AddListener([popup, i] { platform::task::Forget(popup->Choose(i)); });
    (i == 0 ? popup->firstChoice_ : popup->secondChoice_) = tile;
    (i == 0 ? popup->firsChoiceButton_ : popup->secondChoiceButton_) = button;
  }
  popup->choiceVFXCard_ = VFXCardRewardUI::Create(root, "VFXCard");
  ui::Rt(popup->choiceVFXCard_->gameObject()).SetAnchoredPosition({0, 150});
  ui::Rt(popup->choiceVFXCard_->gameObject()).SetLocalScale({2, 2});
  PassTapsThrough(popup->choiceVFXCard_->gameObject());
  popup->choiceVFXCard_->gameObject().SetActive(false);
  popup->tapToContinue_ = &gui::parts::Label("TapToContinue", root, "Tap to continue", 44, {900, 80}, -820)->gameObject();
  PassTapsThrough(*popup->tapToContinue_);
  PassTapsThrough(*popup->infoText_);
  popup->tapToContinue_->SetActive(false);
  object->SetActive(false);
  return popup;
}

void PickOneOfTwoPopup::OnDestroy() {
  *alive_ = false;
  runtime().tweens().KillTarget(this);
}

void PickOneOfTwoPopup::Sound(std::string_view clip, float volume) const {
  if (sound) sound(clip, volume);
}

// Also the way back after a failed claim, so it resets everything a former round may have changed.
void PickOneOfTwoPopup::Initialize(const core::UnitCardSO& firstCard, const core::UnitCardSO& secondCard,
                                   int32_t amount) {
  Sound("click", 0.2f);
  root_->SetActive(true);
  root_->transform().SetAsLastSibling();
  tapToContinue_->SetActive(false);
  overlayImage_->raycastTarget = false;
  choiceVFXCard_->gameObject().SetActive(false);
  // Choose passes first_ and second_ themselves in here, so these can be self-assignments.
  first_ = firstCard;
  second_ = secondCard;
  cardAmount_ = amount;
  claiming_ = false;
  for (int i = 0; i < 2; ++i) {
    auto& tile = choice(i);
    tile.gameObject().SetActive(true);
    tile.SetCardRewardUI(i == 0 ? first_ : second_, amount, true, false, true);
    tile.SetNameTextsActive(false);
  }
  infoText_->SetActive(true);
}

// Both tiles lead here, and claiming_ drops a second tap until the running claim has ended. Having
// no handler counts as a failed claim.
platform::task::Task<void> PickOneOfTwoPopup::Choose(int32_t index) {
  if (claiming_) co_return;
  claiming_ = true;
  infoText_->SetActive(false);
  firstChoice_->gameObject().SetActive(false);
  secondChoice_->gameObject().SetActive(false);
  auto alive = alive_;
  bool ok = false;
  if (choiceOnClick_) ok = co_await choiceOnClick_(index);
  if (!*alive) co_return;
  claiming_ = false;
  if (!ok) {
    // A failed claim offers both cards again while the popup is still up.
    if (open()) Initialize(first_, second_, cardAmount_);
    co_return;
  }
  SetRewardUI(index);
}

// The root is switched on again because the popup may have been closed during the claim, and the
// card won is shown all the same. Index 0 means the first card, and any other value the second.
void PickOneOfTwoPopup::SetRewardUI(int32_t index) {
  Sound("collect_reward_card_generic", 0.2f);
  root_->SetActive(true);
  choiceVFXCard_->gameObject().SetActive(true);
  choiceVFXCard_->SetCardRewardUI(index == 0 ? first_ : second_, cardAmount_, true, true, true, false);
  overlayImage_->raycastTarget = true;
  tapToContinue_->SetActive(true);
}

void PickOneOfTwoPopup::ClosePanel() {
  Sound("click", 0.2f);
  root_->SetActive(false);
  choiceVFXCard_->gameObject().SetActive(false);
}

bool PickOneOfTwoPopup::open() const { return root_->activeSelf(); }
bool PickOneOfTwoPopup::choicesShown() const { return firstChoice_->gameObject().activeSelf(); }
bool PickOneOfTwoPopup::revealed() const { return choiceVFXCard_->gameObject().activeSelf(); }

// ---- the pass screen's picks ----

namespace {

// A pass claim of the chosen card, then whether the reward was taken.
platform::task::Task<bool> ClaimPick(meta::progression::PassClaimAction claim,
                                     std::function<bool(int32_t, bool)> claimed, int32_t index, std::string cardId,
                                     int32_t tokenCount, bool isPremium) {
  if (!claim) co_return false;
  co_await claim(index, std::move(cardId), tokenCount, isPremium);
  // Nothing is taken from the claim itself, so success is read from `claimed` afterwards; without
  // that query the pick counts as failed.
  co_return claimed && claimed(index, isPremium);
}

}  // namespace

// Lets the pass panel open the popup for a row's card reward. The panel may outlive the popup, so
// the stored callback holds a Ref and looks it up at each call instead of keeping a reference.
void ConnectPassCardPick(menu::progression::SeasonPassPanel& panel, CardRewardClaimPopup& popup,
                         std::function<bool(int32_t, bool)> claimed) {
  platform::engine::Ref<CardRewardClaimPopup> target(&popup);
  panel.SetCardPick([target, claimed = std::move(claimed)](int32_t row, int32_t rarity, int32_t amount,
                                                           meta::progression::PassClaimAction claim,
                                                           int32_t tokenCount, bool isPremium, bool isHero,
                                                           std::function<void()> closed) {
    auto* pick = target.get();
    if (!pick) {
      platform::log::Warn("card pick: the pick popup is gone; row {} stays to claim", row);
      return;
    }
    if (rarity < 0 || rarity > 3) {
      platform::log::Warn("card pick: row {} names rarity {}, which no card has; nothing is offered", row, rarity);
      return;
    }
    // Set before the cards, because an empty offer closes at once and runs this callback from
    // within the Set call.
    pick->OnPopupEnded = std::move(closed);
    // `claimed` is copied, since the panel's callback serves later rows too; the claim belongs to
    // this call alone and can be moved.
    CardPickClaim onClick = [claim = std::move(claim), claimed](int32_t index, std::string cardId, int32_t tokens,
                                                                 bool premium) {
      return ClaimPick(claim, claimed, index, std::move(cardId), tokens, premium);
    };
    const auto r = static_cast<core::Rarity>(rarity);
    if (isHero) pick->SetHeroCardRewards(row, r, amount, std::move(onClick), tokenCount, isPremium);
    else pick->SetUnitCardRewards(row, r, amount, std::move(onClick), tokenCount, isPremium);
  });
}

}  // namespace menu::economy
