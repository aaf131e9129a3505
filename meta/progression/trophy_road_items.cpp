/*
 * Builds the trophy road's reward items and arena blocks out of UI objects and fills in each one's
 * vertical trophy bar. An item is constructed with its slots hidden; one Instantiate call then
 * shows the slots it needs, and a shared step applies the unreached, claimed or claimable look and
 * sets up the bar. Bars read the current and highest trophies from the shared user record at the
 * moment of each call, so they do not follow later changes by themselves. The bar animations reuse
 * the range and height stored by the bar's regular initialization, which therefore comes first.
 */
#include "meta/progression/trophy_road_items.h"

#include <algorithm>
#include <stdexcept>

#include "client/screen_parts.h"
#include "core/user.h"
#include "platform/engine/runtime.h"
#include "platform/tween/runner.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_tweens.h"

namespace meta::progression {

namespace ui = platform::ui;
namespace tw = platform::tween;
using platform::Color;
using platform::Vector2;
using platform::engine::GameObject;
using namespace client::parts;

namespace {

constexpr float kBarWidth = 28;
constexpr Color kItem{0.22f, 0.30f, 0.52f, 1}, kArena{0.30f, 0.20f, 0.46f, 1}, kSlot{0.12f, 0.16f, 0.30f, 1};
constexpr Color kTick{0.25f, 0.85f, 0.35f, 1}, kHighest{0.95f, 0.80f, 0.25f, 0.55f}, kFill{0.98f, 0.70f, 0.15f, 1};

// Without a user record both trophy counts read as 0, so bars draw empty instead of failing.
int32_t Trophies() {
  const auto* user = core::User::Instance();
  return user ? user->Trophy : 0;
}
int32_t HighestTrophies() {
  const auto* user = core::User::Instance();
  return user ? user->HighestTrophy : 0;
}

const char* RarityName(core::Rarity r) {
  switch (r) {
    case core::Rarity::Common: return "Common";
    case core::Rarity::Rare: return "Rare";
    case core::Rarity::Epic: return "Epic";
    case core::Rarity::Legendary: return "Legendary";
  }
  // A value outside the four cases gives an empty name, so the card label built from it is just "
  // UNIT" or " HERO".
  return "";
}

// The size tags make the "x" smaller than the number: 5 becomes a 36-size "x" followed by a
// 44-size "5".
std::string CardAmount(int32_t amount) {
  return "<size=36>x</size><size=44>" + std::to_string(amount) + "</size>";
}

}  // namespace

// Both divisions round down: 100 gives 25, while 50 is no multiple of 4 and gives 50 / 6 = 8. The
// result is 0 for spans 0 to 3 and also for 5, so callers must not divide by it unchecked.
int32_t TrophyBarHalfWidth(int32_t range) { return (range & 3) == 0 ? range / 4 : range / 6; }

// ---- the bar ----

TrophyRoadBar::TrophyRoadBar(ui::RectTransform& item) {
  auto* root = ui::CreateUiObject("SideBar", &item);
  auto& rt = ui::Rt(*root);
  // The anchors span the item's whole height, so the size delta's 0 means "as tall as the item"
  // and only the width is fixed.
  rt.SetAnchors({0, 0}, {0, 1});
  rt.SetPivot({0, 0.5f});
  rt.SetSizeDelta({kBarWidth, 0});
  rt.SetAnchoredPosition({8, 0});
  root->AddComponent<ui::Image>()->SetColor({0.05f, 0.06f, 0.12f, 1});
  auto* highest = ui::CreateUiObject("HighestFill", &rt);
  ui::Rt(*highest).Stretch();
  highest_ = highest->AddComponent<ui::Image>();
  // The two fills work differently: this one is a filled image driven by an amount from 0 to 1,
  // while the regular fill is a stretched rectangle whose top edge is moved.
  highest_->type = ui::Image::Type::Filled;
  highest_->fillMethod = ui::Image::FillMethod::Vertical;
  highest_->SetColor(kHighest);
  highest_->SetFillAmount(0);
  auto* fill = ui::CreateUiObject("Fill", &rt);
  fill_ = &ui::Rt(*fill);
  fill_->Stretch();
  fill->AddComponent<ui::Image>()->SetColor(kFill);
  marker_ = Box("CurrentTrophy", rt, {120, 44}, 0, {0.9f, 0.3f, 0.2f, 1});
  // Anchored to the bar's top-left corner, so the fill's top offset can be used directly as the
  // marker's y.
  ui::Rt(*marker_).SetAnchors({0, 1}, {0, 1});
  ui::Rt(*marker_).SetAnchoredPosition({kBarWidth + 60, 0});
  markerText_ = Label("Text", ui::Rt(*marker_), "", 28, {120, 44});
  marker_->SetActive(false);
  milestone_ = Label("Milestone", rt, "", 30, {120, 44});
  ui::Rt(milestone_->gameObject()).SetAnchoredPosition({kBarWidth + 50, 0});
}

float TrophyRoadBar::highestFill() const { return highest_->fillAmount(); }
bool TrophyRoadBar::fillShown() const { return fill_->gameObject().activeSelf(); }
bool TrophyRoadBar::markerShown() const { return marker_->activeSelf(); }
std::string TrophyRoadBar::markerText() const { return markerText_->text(); }
std::string TrophyRoadBar::milestoneText() const { return milestone_->text(); }

// Each move of the fill's edge goes through here, which keeps fillTop_ equal to the real offset.
// The marker and the animation start are computed from that stored value.
void TrophyRoadBar::SetFillTop(float top) {
  fillTop_ = top;
  fill_->SetOffsetMax({0, top});
}

// The position is taken from fillTop_ once, so SetFillTop must run first. Later moves of the fill
// do not carry the marker along.
void TrophyRoadBar::ShowMarker(int32_t trophies) {
  marker_->SetActive(true);
  markerText_->SetText(std::to_string(trophies));
  // The marker rides the fill's top edge.
  ui::Rt(*marker_).SetAnchoredPosition({kBarWidth + 60, fillTop_});
}

// The bar covers the trophies from lo (exclusive) to hi (inclusive), with the milestone in the
// middle. With T = 100 and R = 100 it runs from 75 to 125: a highest count of 110 fills 35 / 25 *
// 0.5 = 0.7, and a current count of 90 puts the top edge at -0.7 * P, leaving 0.3 of the bar
// filled. A highest count at or below lo leaves the highest fill as it was, which is 0 on a new
// bar.
void TrophyRoadBar::InitializeTrophyBar(int32_t T, float P, int32_t R) {
  milestone_->SetText(std::to_string(T));
  parentSizeDelta = P;
  _milestoneRange = R;
  const int32_t h = TrophyBarHalfWidth(R), lo = T - h, hi = T + h;
  const int32_t C = Trophies(), HT = HighestTrophies();
  // A span under 4 has no stretch (h = 0): only the full and empty cases can hold.
  if (lo < HT && HT <= hi) highest_->SetFillAmount(static_cast<float>(HT - lo) / static_cast<float>(h) * 0.5f);
  else if (HT > hi) highest_->SetFillAmount(1);
  // Hidden first, since only a current count inside the stretch shows it again; a full or empty
  // bar has no marker.
  marker_->SetActive(false);
  if (C > hi) {
    fill_->gameObject().SetActive(true);
    SetFillTop(0);
  } else if (C <= lo) {
    fill_->gameObject().SetActive(false);
  } else {
    fill_->gameObject().SetActive(true);
    SetFillTop(-P * (1 - static_cast<float>(C - lo) / static_cast<float>(2 * h)));
    ShowMarker(C);
  }
}

// The bar stands for -25 to 25, so 0 trophies is its middle and any progress starts from the half.
// A count of 10 gives (10 + 25) / 50 = 0.7. The formulas add 25 without subtracting T, so they
// hold for T = 0 only, the value the arena block passes. A current count of 0 hides the regular
// fill altogether.
void TrophyRoadBar::InitializeFirstArena(int32_t T, float P) {
  milestone_->SetText(std::to_string(T));
  const int32_t C = Trophies(), HT = HighestTrophies();
  if (T < HT && HT <= T + 25) highest_->SetFillAmount(static_cast<float>(HT + 25) / 50.0f);
  else if (HT > T + 25) highest_->SetFillAmount(1);
  marker_->SetActive(false);
  if (C > T + 25) {
    fill_->gameObject().SetActive(true);
    SetFillTop(0);
  } else if (C <= T) {
    fill_->gameObject().SetActive(false);
  } else {
    fill_->gameObject().SetActive(true);
    SetFillTop(-P * (1 - static_cast<float>(C + 25) / 50.0f));
    ShowMarker(C);
  }
}

void TrophyRoadBar::ResetHighestFill() {
  highest_->SetFillAmount(0);
  // Lowering the top edge by the fill's own height empties it.
  SetFillTop(fillTop_ - fill_->rect().height);
}

// The fill is emptied at once, when the tween is created and not when it starts playing. The span
// and height are those stored by the last InitializeTrophyBar.
tw::Tween TrophyRoadBar::CreateTrophyBarAnimation(int32_t T, float duration) {
  SetFillTop(fillTop_ - fill_->rect().height);
  const int32_t h = TrophyBarHalfWidth(_milestoneRange), lo = T - h, hi = T + h, C = Trophies();
  const float P = parentSizeDelta, from = fillTop_;
  float to = from;
  // Past the stretch the edge rises to 0, a full bar. Inside it, the edge rises by the covered
  // share of the height: for a stretch of 75 to 125 and 90 trophies, 15 / 50 = 0.3 of P. At or
  // below lo nothing moves, so the duration is cut to 0 and the caller still gets a tween.
  if (C > hi) to = 0;
  else if (lo < C && C <= hi) to = from + P * static_cast<float>(C - lo) / static_cast<float>(2 * h);
  else duration = 0;
  // Initialization may have hidden the fill, and a hidden fill would animate unseen.
  if (C > lo) fill_->gameObject().SetActive(true);
  // The callback keeps a pointer to this bar, so the bar must outlive the running tween.
  return tw::TweenRunner::Current().Value<float>(from, to, duration, [this](float v) { SetFillTop(v); })
      .SetTarget(fill_);
}

// Ends at the same share InitializeTrophyBar sets directly: with a stretch of 75 to 125, a highest
// count of 110 gives 35 / 50 = 0.7. The clamp covers counts outside the stretch.
tw::Tween TrophyRoadBar::CreateHighestFillAnimation(int32_t T, float duration) {
  highest_->SetFillAmount(0);
  const int32_t h = TrophyBarHalfWidth(_milestoneRange), lo = T - h, HT = HighestTrophies();
  // No stretch to fill along (a span under 4): full once passed, else empty.
  const float to = h > 0 ? std::clamp(static_cast<float>(HT - lo) / static_cast<float>(2 * h), 0.0f, 1.0f)
                         : (HT > T ? 1.0f : 0.0f);
  return ui::TweenFill(*highest_, to, duration);
}

// ---- the reward item ----

TrophyRewardParent::TrophyRewardParent(ui::RectTransform& content, int32_t trophyCount) {
  auto* item = Box("Reward" + std::to_string(trophyCount), content, {900, kHeight - 20}, 0, kItem);
  root_ = &ui::Rt(*item);
  background_ = item->GetComponent<ui::Image>();
  button_ = item->AddComponent<ui::Button>();
  auto* layout = ui::CreateUiObject("Slots", root_);
  auto makeSlot = [&](const char* name, float x) {
    Slot s;
    s.parent = Box(name, ui::Rt(*layout), {300, 200}, 0, kSlot);
    ui::Rt(*s.parent).SetAnchoredPosition({x, 0});
    s.background = s.parent->GetComponent<ui::Image>();
    s.button = s.parent->AddComponent<ui::Button>();
    s.name = Label("Name", ui::Rt(*s.parent), "", 34, {290, 110}, 30);
    s.amount = Label("Amount", ui::Rt(*s.parent), "", 40, {290, 60}, -60);
    // Slots start hidden; each Instantiate method shows the one or two it uses. The ticks and the
    // valuable stripe are children of the slots and are hidden with them.
    s.parent->SetActive(false);
    return s;
  };
  one_ = makeSlot("SlotOne", 60);
  two_ = makeSlot("SlotTwo", 280);
  tickOne_ = Box("TickOne", ui::Rt(*one_.parent), {56, 56}, 70, kTick);
  ui::Rt(*tickOne_).SetAnchoredPosition({120, 70});
  tickTwo_ = Box("TickTwo", ui::Rt(*two_.parent), {56, 56}, 70, kTick);
  ui::Rt(*tickTwo_).SetAnchoredPosition({120, 70});
  tickOne_->SetActive(false);
  tickTwo_->SetActive(false);
  valuable_ = Box("Valuable", ui::Rt(*one_.parent), {300, 8}, -96, {1, 0.85f, 0.2f, 1});
  valuable_->SetActive(false);
  bar_ = std::make_unique<TrophyRoadBar>(*root_);
}

bool TrophyRewardParent::tickOneShown() const { return tickOne_->activeSelf(); }
bool TrophyRewardParent::tickTwoShown() const { return tickTwo_->activeSelf(); }

void TrophyRewardParent::SingleItemClaim() { tickOne_->SetActive(true); }

// Reached is tested first, so an unreached level is gray whatever isClaimed says. The claim action
// is attached only when the level is reached and unclaimed; otherwise it is dropped.
void TrophyRewardParent::Common(bool isClaimed, int32_t trophyCount, bool reached, Action claim, int32_t range,
                                bool twoSlots) {
  if (!reached) {
    gray_ = true;
    button_->SetInteractable(false);
    background_->SetColor(grayColor);
    one_.background->SetColor(grayColor);
    if (twoSlots) two_.background->SetColor(grayColor);
  } else if (isClaimed) {
    SingleItemClaim();
    if (twoSlots) tickTwo_->SetActive(true);
  } else {
    // Listeners add up, so an item should be instantiated once; a second call would make one tap
    // run the claim twice.
    button_->onClick.AddListener(std::move(claim));
    // The slots let the tap through to the item's button.
    one_.background->raycastTarget = false;
    one_.button->SetInteractable(false);
    if (twoSlots) {
      two_.background->raycastTarget = false;
      two_.button->SetInteractable(false);
    }
  }
  // The item's box was made 20 shorter than kHeight; adding 20 gives back the full row height, 260
  // for an unresized box.
  bar_->InitializeTrophyBar(trophyCount, root_->rect().height + 20, range);
}

// Any type other than Gold is shown as gems with the gem amount.
void TrophyRewardParent::InstantiateCurrencyReward(const core::TrophyReward& reward, bool isClaimed, int32_t trophyCount,
                                                   bool reached, Action claim, int32_t range) {
  const bool gold = reward.TrophyRewardType == core::TrophyRewardType::Gold;
  one_.parent->SetActive(true);
  one_.name->SetText(gold ? "GOLD" : "GEMS");
  one_.amount->SetText(std::to_string(gold ? reward.GoldReward : reward.GemReward));
  one_.button->SetInteractable(false);
  Common(isClaimed, trophyCount, reached, std::move(claim), range, false);
}

void TrophyRewardParent::InstantiateChestReward(const core::TrophyReward& reward, bool isClaimed, int32_t trophyCount,
                                                bool reached, Action claim, Action chestPopup, int32_t range) {
  one_.parent->SetActive(true);
  one_.name->SetText(reward.ChestID.empty() ? "CHEST" : reward.ChestID);
  // The match is case-sensitive and finds "legendary" anywhere in the id; an empty id never
  // matches.
  valuable_->SetActive(reward.ChestID.find("legendary") != std::string::npos);
  Common(isClaimed, trophyCount, reached, std::move(claim), range, false);
  // An unreached chest cannot be claimed, as Common turned the item's button off, but its slot
  // stays tappable to open the popup. For a reached chest the popup action is not used.
  if (!reached) {
    one_.button->SetInteractable(true);
    one_.button->onClick.AddListener(std::move(chestPopup));
  }
}

void TrophyRewardParent::InstantiatePickOneOfTwo(const core::TrophyReward& reward, bool isClaimed, int32_t trophyCount,
                                                 bool reached, Action claim, int32_t range) {
  one_.parent->SetActive(true);
  two_.parent->SetActive(true);
  ui::Rt(*one_.parent).SetAnchoredPosition(pickOneOfTwoPlacementOne + Vector2{0, 0});
  ui::Rt(*two_.parent).SetAnchoredPosition(pickOneOfTwoPlacementTwo + Vector2{260, 0});
  one_.name->SetText(reward.FirstChoiceID);
  two_.name->SetText(reward.SecondChoiceID);
  // Slot one's amount label serves as the "or" between the choices; the card amount, the same for
  // both, stands in slot two.
  one_.amount->SetText("or");
  two_.amount->SetText(CardAmount(reward.CardRewardAmount));
  two_.amount->horizontalAlignment = ui::HorizontalAlign::Left;
  Common(isClaimed, trophyCount, reached, std::move(claim), range, true);
  // Common has ticked both slots, but only one of the two cards was taken. Clearing the first tick
  // and applying the claimed state leaves the single tick on slot two and disables the item's
  // button.
  if (reached && isClaimed) {
    tickOne_->SetActive(false);
    ClaimedState(core::TrophyRewardType::PickOneOfTwo);
  }
}

void TrophyRewardParent::InstantiateUnitReward(const core::TrophyReward& reward, const core::TrophyReward& second,
                                               bool isClaimed, int32_t trophyCount, bool reached, Action claim,
                                               int32_t range) {
  one_.parent->SetActive(true);
  two_.parent->SetActive(true);
  one_.name->SetText(reward.PickOneID);
  one_.amount->SetText(CardAmount(reward.CardRewardAmount));
  two_.name->SetText(second.PickOneID);
  two_.amount->SetText(CardAmount(second.CardRewardAmount));
  Common(isClaimed, trophyCount, reached, std::move(claim), range, true);
}

// With no card named, the label is built from rarity and kind: an epic hero reads "Epic HERO".
// Every type other than Hero reads as a unit.
void TrophyRewardParent::InstantiateUnitReward(const core::TrophyReward& reward, bool isClaimed, int32_t trophyCount,
                                               bool reached, Action claim, int32_t range) {
  one_.parent->SetActive(true);
  const bool hero = reward.TrophyRewardType == core::TrophyRewardType::Hero;
  // A card of a rarity when the level names no card.
  one_.name->SetText(!reward.PickOneID.empty() ? reward.PickOneID
                                               : std::string(RarityName(reward.CardRarity)) + (hero ? " HERO" : " UNIT"));
  one_.amount->SetText(CardAmount(reward.CardRewardAmount));
  Common(isClaimed, trophyCount, reached, std::move(claim), range, false);
}

void TrophyRewardParent::ClaimedState(core::TrophyRewardType type) {
  switch (type) {
    case core::TrophyRewardType::Gold:
    case core::TrophyRewardType::Gem:
    case core::TrophyRewardType::Chest: SingleItemClaim(); break;
    // These types get no tick, but the bounce below is still stopped.
    case core::TrophyRewardType::Card:
    case core::TrophyRewardType::ArenaUnlock: break;
    case core::TrophyRewardType::Unit:
    case core::TrophyRewardType::Hero:
      SingleItemClaim();
      // On an item with a single card this tick belongs to the hidden slot two, so it does not
      // appear.
      tickTwo_->SetActive(true);
      break;
    case core::TrophyRewardType::PickOneOfTwo:
      button_->SetInteractable(false);
      tickTwo_->SetActive(true);
      break;
    // Thrown before anything changes, so a bounce in progress keeps running.
    default: throw std::invalid_argument("rewardType");
  }
  BounceRewards(false);
}

void TrophyRewardParent::BounceRewards(bool active) {
  // The running sequence is ended before its handle is replaced or its scales are reset; otherwise
  // it would go on changing the slots.
  bounce_.Kill(true);
  if (!active) {
    // Killing a tween does not by itself bring the scale back to 1, so it is set here.
    for (ui::RectTransform* rt : {root_, &ui::Rt(*one_.parent), &ui::Rt(*two_.parent)}) rt->SetLocalScale({1, 1});
    return;
  }
  auto& tweens = root_->runtime().tweens();
  // Both slots grow to 1.01 together for half a second, then shrink to 0.99 for another half. The
  // sequence repeats back and forth until a later call ends it.
  bounce_ = tweens.NewSequence();
  bounce_.Append(ui::TweenScale(ui::Rt(*one_.parent), {1.01f, 1.01f}, 0.5f));
  bounce_.Join(ui::TweenScale(ui::Rt(*two_.parent), {1.01f, 1.01f}, 0.5f));
  bounce_.Append(ui::TweenScale(ui::Rt(*one_.parent), {0.99f, 0.99f}, 0.5f));
  bounce_.Join(ui::TweenScale(ui::Rt(*two_.parent), {0.99f, 0.99f}, 0.5f));
  bounce_.SetLoops(-1, tw::LoopType::Yoyo).SetTarget(root_);
  bounce_.Play();
}

// ---- the arena block ----

TrophyArenaUnlock::TrophyArenaUnlock(ui::RectTransform& content, int32_t trophyCount) {
  auto* block = Box("Arena" + std::to_string(trophyCount), content, {960, kHeight - 20}, 0, kArena);
  root_ = &ui::Rt(*block);
  number_ = Label("Number", *root_, "", 44, {800, 70}, 120);
  name_ = Label("Name", *root_, "", 60, {800, 100}, 20);
  bar_ = std::make_unique<TrophyRoadBar>(*root_);
}

std::string TrophyArenaUnlock::numberText() const { return number_->text(); }

void TrophyArenaUnlock::InstantiateTrophyArenaUnlock(const core::TrophyReward& reward, int32_t trophyCount,
                                                     int32_t arenaNumber, int32_t range) {
  name_->SetText(reward.ArenaName);
  number_->SetText("Arena " + std::to_string(arenaNumber));
  const float height = root_->rect().height + 20;
  // The arena at 0 needs its own bar, fixed at 25 trophies to each side, so the range is ignored
  // there.
  if (trophyCount == 0) bar_->InitializeFirstArena(0, height);
  else bar_->InitializeTrophyBar(trophyCount, height, range);
}

}  // namespace meta::progression
