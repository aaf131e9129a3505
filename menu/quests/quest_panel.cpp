/*
 * Runs the quest screen: daily, seasonal and career tabs, quest rows that can be claimed, a chest
 * for watched ads, a refill popup and a notification prompt. BuildQuestScreen creates the panel,
 * Build makes its fixed objects and subscriptions, and BuildRows turns the manager's quest lists
 * into rows. Each rendered row returns a category, by which the panel files it into lists that the
 * sorting then brings into screen order. Rows also raise and lower counters kept in QuestManager,
 * and the red pins show these. Later events render single rows again through the entries
 * registered with the manager, so row addresses must stay stable.
 */
#include "menu/quests/quest_panel.h"

#include <algorithm>

#include <fmt/format.h>

#include "backend/lobby/resource_manager.h"
#include "client/connection_manager.h"
#include "client/screen_parts.h"
#include "core/service.h"
#include "core/services/ads.h"
#include "core/services/analytics.h"
#include "core/services/notifications.h"
#include "core/services/rewards.h"
#include "core/user.h"
#include "platform/base/log.h"
#include "platform/base/settings_store.h"
#include "platform/engine/runtime.h"
#include "platform/task/awaitables.h"
#include "platform/tween/runner.h"
#include "platform/ui/canvas.h"
#include "platform/ui/layout.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_tweens.h"
#include "platform/ui/widgets.h"

namespace meta::progression {

namespace ui = platform::ui;
namespace parts = client::parts;
using platform::engine::GameObject;
using platform::task::Task;

namespace {

constexpr float kRowWidth = 960, kRowHeight = 150;
// The total shown in the daily counter; it does not limit how many rows are made. The limit of
// four open quests in SetRefillButton leaves two of these slots free.
constexpr int32_t kDailySlots = 6;
constexpr platform::Color kRow{0.18f, 0.22f, 0.34f, 1}, kBar{0.08f, 0.09f, 0.14f, 1}, kFill{0.35f, 0.78f, 0.36f, 1},
    kPin{0.86f, 0.18f, 0.2f, 1}, kPremium{0.55f, 0.35f, 0.1f, 1};

// A small button with a label, at (x, y) of its parent.
ui::Button* Small(const std::string& name, ui::RectTransform& parent, const std::string& text, platform::Vector2 at,
                  platform::Vector2 size, std::function<void()> onClick) {
  auto* object = parts::Box(name, parent, size, at.y, parts::kButton);
  // Box takes just a vertical position, so the full position is set here to bring in x.
  ui::Rt(*object).SetAnchoredPosition(at);
  parts::Label("Label", ui::Rt(*object), text, 38, {size.x - 10, size.y - 10});
  auto* button = object->AddComponent<ui::Button>();
  // Without a callback the button is made bare, for callers that bind and rebind its listener
  // later.
  if (onClick) button->onClick.AddListener(std::move(onClick));
  return button;
}

// Makes a hidden badge and hands its count label back through `text`. SetPins shows it once there
// is something to count.
GameObject* Pin(ui::RectTransform& parent, platform::Vector2 at, ui::Text** text) {
  auto* pin = parts::Box("Pin", parent, {56, 56}, at.y, kPin);
  ui::Rt(*pin).SetAnchoredPosition(at);
  *text = parts::Label("Count", ui::Rt(*pin), "", 34, {56, 56});
  pin->SetActive(false);
  return pin;
}

// A vertical scroll list of rows under `parent`.
ui::RectTransform* RowList(ui::RectTransform& parent, float height, float y) {
  // The returned rows object is a child of this viewport. LockedSeasonalQuests relies on that when
  // it hides a whole list through the parent.
  auto* view = ui::CreateUiObject("Viewport", &parent);
  ui::Rt(*view).SetSizeDelta({kRowWidth + 20, height});
  ui::Rt(*view).SetAnchoredPosition({0, y});
  view->AddComponent<ui::Image>()->SetColor({0, 0, 0, 0.2f});
  auto* scroll = view->AddComponent<ui::ScrollRect>();
  scroll->horizontal = false;
  auto* content = ui::CreateUiObject("Rows", &ui::Rt(*view));
  auto& rows = ui::Rt(*content);
  // Anchor and pivot both sit at the top edge, so the list grows downwards as the size fitter
  // adapts its height.
  rows.SetAnchors({0.5f, 1}, {0.5f, 1});
  rows.SetPivot({0.5f, 1});
  rows.SetSizeDelta({kRowWidth, 0});
  auto* stack = content->AddComponent<ui::VerticalLayoutGroup>();
  stack->spacing = 12;
  stack->padding = {0, 0, 10, 10};
  stack->childAlignment = ui::TextAnchor::UpperCenter;
  // Rows keep their own size, and the group merely stacks them in sibling order. Moving a row
  // among its siblings is therefore all that sorting needs.
  stack->childControlWidth = stack->childControlHeight = false;
  content->AddComponent<ui::ContentSizeFitter>()->verticalFit = ui::ContentSizeFitter::FitMode::PreferredSize;
  scroll->content = &rows;
  return &rows;
}

}  // namespace

// ---- texts and measures ----

std::string RefillTimerText(int hour, int minute) {
  // Takes the first of the hours 1, 7, 13 and 19 that is not below `hour`; at 8 that is 13. The 25
  // stands for hour 1 of the next day, which keeps the difference positive after 19.
  const int next = hour <= 1 ? 1 : hour <= 7 ? 7 : hour <= 13 ? 13 : hour <= 19 ? 19 : 25;
  return fmt::format("2 Quests Refill in: {}h {}m", next - hour, 60 - minute);
}

// `left` is in milliseconds, and zero or less gives an empty text. 45,500 gives "45s", 90,000
// gives "0h 01m" and 200,000,000 gives "2d 7h".
std::string ExpiryText(int64_t left) {
  if (left < 1) return "";
  if (left < 60'000) return fmt::format("{}s", left / 1000);
  if (left < 86'400'000) return fmt::format("{}h {:02}m", (left / 3'600'000) % 24, (left / 60'000) % 60);
  return fmt::format("{}d {}h", left / 86'400'000, (left / 3'600'000) % 24);
}

// The amount is clamped, so the bar neither overflows nor turns negative: 3 of 4 on a length of
// 400 gives 300, and 9 of 4 gives 400. A requirement of zero or less counts as met and avoids the
// division.
float BarFill(int32_t amount, int32_t required, float length) {
  if (required <= 0) return length;
  const int32_t shown = std::clamp(amount, 0, required);
  return length / static_cast<float>(required) * static_cast<float>(shown);
}

std::string UnlocksInText(int32_t days) {
  return fmt::format("Unlocks In: : {} {}", days, days < 2 ? "Day" : "Days");
}

// ---- ad chest ----

AdChestProgress::View AdChestProgress::For(int32_t watched) {
  // The width uses the clamped count, whereas `claims` looks at the raw one, so extra ads still
  // leave the chest claimable. A negative count is shown as 0.
  View v;
  const int32_t shown = std::clamp(watched, 0, BAR_INDEX);
  v.width = static_cast<float>(shown) * (BAR_LENGHT / BAR_INDEX);
  v.claims = watched >= BAR_INDEX;
  v.text = v.claims ? "<size=38>Chest Is Ready!</size>" : fmt::format("{}/{}", std::max(watched, 0), BAR_INDEX);
  return v;
}

void AdChestProgress::Build(ui::RectTransform& parent, float y) {
  root = parts::Box("AdChest", parent, {kRowWidth, 150}, y, kRow);
  auto& r = ui::Rt(*root);
  parts::Label("Title", r, "Watch ads for a chest", 36, {520, 50}, 45);
  auto* bar = parts::Box("Bar", r, {BAR_LENGHT, 36}, -20, kBar);
  ui::Rt(*bar).SetAnchoredPosition({-160, -20});
  auto* fill = parts::Box("Fill", ui::Rt(*bar), {0, 36}, 0, kFill);
  fill_ = &ui::Rt(*fill);
  // Anchored and pivoted at the bar's left edge, so that a change of width extends the fill to the
  // right alone.
  fill_->SetAnchors({0, 0.5f}, {0, 0.5f});
  fill_->SetPivot({0, 0.5f});
  fill_->SetAnchoredPosition({0, 0});
  text_ = parts::Label("Count", ui::Rt(*bar), "", 32, {BAR_LENGHT, 36});
  chestButton_ = Small("ChestButton", r, "CHEST", {340, 0}, {200, 110}, nullptr);
  preview_ = parts::Label("Preview", r, "", 30, {520, 40}, -60);
}

// Can be called repeatedly, as the whole state is derived anew from the user's ad count. It does
// nothing before Build, and without a user the count is taken as 0.
void AdChestProgress::SetAdChestFillBarr(std::function<void()> chestClaim) {
  if (!fill_) return;
  const auto* user = core::User::Instance();
  const View v = For(user ? user->DailyQuestWatchedADCount : 0);
  // Undoes the multiplication in For, so both places must use the same step width.
  mileStoneIndex = static_cast<int32_t>(v.width / (BAR_LENGHT / BAR_INDEX));
  fill_->SetSizeDelta({v.width, fill_->sizeDelta().y});
  text_->SetText(v.text);
  // The same button either claims the chest or shows a hint, so the listener of the previous state
  // has to go first.
  chestButton_->onClick.RemoveAllListeners();
  if (v.claims) {
    chestButton_->onClick.AddListener(std::move(chestClaim));
  } else {
    // The view is copied into the listener because the local one ends with this call.
    chestButton_->onClick.AddListener([this, v] { preview_->SetText("Watch " + v.text + " ads to open the chest"); });
  }
}

// ---- notification prompt ----

void AllowNotificationPopup::Build(ui::RectTransform& parent, std::function<void(bool)> enableMainMenuSwipe) {
  // Stored before the buttons exist, since Answer uses it. It may be empty, which Answer tests.
  enableMainMenuSwipe_ = std::move(enableMainMenuSwipe);
  negativeSpace_ = parts::Box("AllowNotificationPopup", parent, {1080, 1920}, 0, {0, 0, 0, 0.6f});
  auto& dim = ui::Rt(*negativeSpace_);
  auto* window = parts::Box("Window", dim, {860, 520}, 0, kRow);
  auto& w = ui::Rt(*window);
  parts::Label("Title", w, "Don't miss your chests!", 48, {800, 70}, 180);
  parts::Label("Body", w, "Allow notifications and we will tell you when a chest is ready to open.", 36,
               {780, 160}, 50);
  Small("AcceptButton", w, "ALLOW", {-200, -170}, {320, 110}, [this] { Answer(true); });
  Small("DeclineButton", w, "NOT NOW", {200, -170}, {320, 110}, [this] { Answer(false); });
  negativeSpace_->SetActive(false);
}

void AllowNotificationPopup::Show() {
  if (negativeSpace_) negativeSpace_->SetActive(true);
}

// Also false before Build, when there is no object to ask.
bool AllowNotificationPopup::shown() const { return negativeSpace_ && negativeSpace_->activeSelf(); }

// Both answers are passed to the notification service if there is one. The prompt closes and the
// menu swipe returns in either case, so a missing service cannot leave the prompt open.
void AllowNotificationPopup::Answer(bool accept) {
  if (auto* notifications = core::Service<core::NotificationServices>::Get()) {
    if (accept) notifications->ShowRealChestLocalNotificationRequest();
    else notifications->CloseChestLocalNotificationPopUp();
  }
  negativeSpace_->SetActive(false);
  if (enableMainMenuSwipe_) enableMainMenuSwipe_(true);
}

// ---- row ----

QuestParentPrefab::QuestParentPrefab(ui::RectTransform& parent, const std::string& name) {
  root_ = parts::Box(name, parent, {kRowWidth, kRowHeight}, 0, kRow);
  // The list's layout group positions the root, while all visible parts hang on this inner object.
  // The claim animation can thus slide the content away without the layout interfering or the
  // other rows moving.
  auto* inner = ui::CreateUiObject("Inner", &ui::Rt(*root_));
  inner_ = &ui::Rt(*inner);
  inner_->SetSizeDelta({kRowWidth, kRowHeight});
  questDescription_ = parts::Label("Description", *inner_, "", 36, {640, 60}, 35);
  ui::Rt(questDescription_->gameObject()).SetAnchoredPosition({-140, 35});
  auto* progress = parts::Box("Progress", *inner_, {BAR_LENGHT * 0.9f, 36}, -35, kBar);
  ui::Rt(*progress).SetAnchoredPosition({-140, -35});
  questProgressParent_ = progress;
  auto* fill = parts::Box("Fill", ui::Rt(*progress), {0, 36}, 0, kFill);
  fillTransform_ = &ui::Rt(*fill);
  fillTransform_->SetAnchors({0, 0.5f}, {0, 0.5f});
  fillTransform_->SetPivot({0, 0.5f});
  fillTransform_->SetAnchoredPosition({0, 0});
  questProgressAmount_ = parts::Label("Amount", ui::Rt(*progress), "", 30, {BAR_LENGHT * 0.9f, 36});
  rewardAmount_ = parts::Label("Reward", *inner_, "", 34, {200, 60}, 40);
  ui::Rt(rewardAmount_->gameObject()).SetAnchoredPosition({370, 40});
  // Lies at the same place as the progress bar; ActivateShineSequence shows one or the other.
  completeText_ = parts::Label("CompleteText", *inner_, "READY!", 34, {640, 40}, -35);
  ui::Rt(completeText_->gameObject()).SetAnchoredPosition({-140, -35});
  completeText_->gameObject().SetActive(false);
  questButton_ = Small("ClaimButton", *inner_, "CLAIM", {370, -30}, {200, 70}, nullptr);
  questButton_->gameObject().SetActive(false);
  // The centre is at -75 + 3 = -72, which puts the lower edge of the 6 high strip on the row's
  // bottom edge.
  shine_ = parts::Box("Shine", *inner_, {kRowWidth, 6}, -kRowHeight / 2 + 3, parts::kButton);
  shine_->SetActive(false);
  lockedObj_ = parts::Box("Locked", *inner_, {kRowWidth, kRowHeight}, 0, {0, 0, 0, 0.45f});
  lockedObj_->SetActive(false);
  premiumMark_ = parts::Box("PremiumMark", *inner_, {14, kRowHeight}, 0, kPremium);
  // The centre is at -480 + 7 = -473, so the 14 wide strip ends flush with the row's left edge.
  ui::Rt(*premiumMark_).SetAnchoredPosition({-kRowWidth / 2 + 7, 0});
  premiumMark_->SetActive(false);
  adButton_ = Small("AdButton", *inner_, "AD", {250, 40}, {80, 60}, nullptr);
  adButton_->gameObject().SetActive(false);
}

const std::string& QuestParentPrefab::description() const { return questDescription_->text(); }
const std::string& QuestParentPrefab::progressText() const { return questProgressAmount_->text(); }
float QuestParentPrefab::fillWidth() const { return fillTransform_->sizeDelta().x; }

// Shared by first rendering and update. The root is switched on here because BuildRows hides every
// row beforehand. The text shows the raw amount, such as "7/5", while BarFill stops at the full
// bar.
void QuestParentPrefab::Fill(const core::QuestSO& quest) {
  root_->SetActive(true);
  questProgressAmount_->SetText(fmt::format("{}/{}", quest.amount, quest.requiredAmount));
  fillTransform_->SetSizeDelta({BarFill(quest.amount, quest.requiredAmount, BAR_LENGHT * 0.9f), 36});
  rewardAmount_->SetText(fmt::format("<size=42>X</size>{}", quest.questReward));
}

void QuestParentPrefab::BindAd(std::function<void()> adAction) {
  adButton_->onClick.RemoveAllListeners();
  // Has to read the callback before the next line moves it away. An empty callback hides the
  // badge.
  adButton_->gameObject().SetActive(static_cast<bool>(adAction));
  if (adAction) adButton_->onClick.AddListener(std::move(adAction));
}

// Puts the row into its ready look and binds the claim. A tap calls `panelActions` at once, but
// the counters drop and the claim is sent only when the slide-out has ended. With
// `clearReadyAfter` false the ready flag outlasts the claim and stays until ResetQuest.
void QuestParentPrefab::BindClaim(QuestManager& manager, Claim completeAction, std::function<void()> panelActions,
                                  bool isDaily, bool clearReadyAfter) {
  ActivateShineSequence(true);
  questButton_->gameObject().SetActive(true);
  questButton_->SetInteractable(true);
  questButton_->onClick.RemoveAllListeners();
  // The listener keeps a pointer to the shared manager, which therefore has to outlive the
  // button's binding.
  QuestManager* m = &manager;
  questButton_->onClick.AddListener([this, m, completeAction, panelActions, isDaily, clearReadyAfter] {
    // One claim per tap: the button goes until the row is filled again.
    questButton_->SetInteractable(false);
    QuestCompleteAnimation([this, m, completeAction, panelActions, isDaily, clearReadyAfter]() -> Task<void> {
      CompleteAction(*m, isDaily, panelActions);
      // Done before the await, because the row may no longer exist when the claim returns.
      if (clearReadyAfter) isAlreadyInReadyToTurnIn = false;
      if (completeAction) co_await completeAction();
    });
    if (panelActions) panelActions();
  });
}

// Decides the state in a fixed order: locked by days, locked for lack of the pass, completed, in
// progress, ready. It also registers the row and adds to the manager's counters, so running it
// twice without clearing those would count the quest twice.
QuestCategory QuestParentPrefab::InitializeQuestPrefab(QuestManager& manager, QuestList list, core::QuestSO& quest,
                                                       Claim completeAction, std::function<void()> adAction,
                                                       std::function<void()> panelActions, bool isDaily) {
  this->list = list;
  questIndex = quest.questIndex;
  Fill(quest);
  // `quest` is a reference to the caller's entry, so the mark stays on the stored quest, even on a
  // locked one.
  if (quest.amount >= quest.requiredAmount) quest.isReadyToTurnIn = true;
  if (quest.isLocked) {
    LockedState(false, quest.remainingDayToUnlock);
    // Returns before RegisterRow, so a quest locked by days is not registered here and adds to no
    // counter.
    return QuestCategory::Locked;
  }
  lockedObj_->SetActive(false);
  questDescription_->SetText(quest.description);
  manager.RegisterRow(list, quest, this);
  const auto* user = core::User::Instance();
  const bool hasPass = user && user->isPremium;
  if (quest.isPremium) {
    if (!hasPass) {
      PremiumStateLocked();
      // Remembered so that OnKravoPassBought can find this row and render it again once the pass
      // is there.
      manager.premiumQuests.push_back({list, quest.questIndex, this});
      return QuestCategory::PremiumLocked;
    }
    PremiumState();
  }
  manager.activeQuestAmount += 1;
  const bool ready = quest.amount >= quest.requiredAmount;
  // A quest that is ready or completed needs no more ads, so its badge is hidden.
  BindAd(ready || quest.isCompleted ? nullptr : std::move(adAction));
  if (!ready || quest.isCompleted) {
    completeText_->gameObject().SetActive(false);
    if (quest.isCompleted) {
      CompletedState();
      return QuestCategory::Completed;
    }
    if (quest.isPremium) {
      manager.activeDailyQuestAmount += 1;
      return QuestCategory::Premium;
    }
    (isDaily ? manager.activeDailyQuestAmount : manager.activeSeasonalQuests) += 1;
    return isDaily ? QuestCategory::Daily : QuestCategory::Seasonal;
  }
  BindClaim(manager, std::move(completeAction), std::move(panelActions), isDaily, true);
  manager.unclaimedQuestCount += 1;
  (isDaily ? manager.dailyReadyToTurnInCount : manager.seasonalReadyToTurnInCount) += 1;
  // Marks the row as counted, which keeps a later UpdateQuestPrefab from raising the same counters
  // again.
  isAlreadyInReadyToTurnIn = true;
  return QuestCategory::ReadyToTurnIn;
}

// Renders an existing row again, with the same order of states as InitializeQuestPrefab. It does
// not register the row, and it changes the counters solely when the quest newly becomes ready.
QuestCategory QuestParentPrefab::UpdateQuestPrefab(QuestManager& manager, QuestList list, core::QuestSO& quest,
                                                   Claim completeAction, std::function<void()> adWatchAction,
                                                   std::function<void()> panelActions, bool isDaily) {
  this->list = list;
  questIndex = quest.questIndex;
  Fill(quest);
  if (quest.amount >= quest.requiredAmount) quest.isReadyToTurnIn = true;
  if (quest.isLocked) {
    LockedState(false, quest.remainingDayToUnlock);
    return QuestCategory::Locked;
  }
  questButton_->onClick.RemoveAllListeners();
  // Brings the progress bar back and sets the waiting days to 0. It also disables the claim
  // button, which BindClaim enables again if the quest turns out to be ready.
  LockedState(true, 0);
  lockedObj_->SetActive(false);
  questDescription_->SetText(quest.description);
  const auto* user = core::User::Instance();
  const bool hasPass = user && user->isPremium;
  if (quest.isPremium) {
    if (!hasPass) {
      PremiumStateLocked();
      return QuestCategory::PremiumLocked;
    }
    PremiumState();
  }
  BindAd(std::move(adWatchAction));
  // Starts from the plain look, since the row may still show the ready state of an earlier
  // rendering.
  ActivateShineSequence(false);
  const bool ready = quest.amount >= quest.requiredAmount;
  if (!ready || quest.isCompleted) {
    if (quest.isCompleted) {
      CompletedState();
      return QuestCategory::Completed;
    }
    if (isAlreadyInReadyToTurnIn) return QuestCategory::ReadyToTurnIn;
    if (quest.isPremium) return QuestCategory::Premium;
    return isDaily ? QuestCategory::Daily : QuestCategory::Seasonal;
  }
  // `panelActions` is copied here, not moved, because it is called once more below.
  BindClaim(manager, std::move(completeAction), panelActions, isDaily, false);
  if (!isAlreadyInReadyToTurnIn) {
    manager.unclaimedQuestCount += 1;
    (isDaily ? manager.dailyReadyToTurnInCount : manager.seasonalReadyToTurnInCount) += 1;
  }
  root_->transform().SetAsFirstSibling();
  // Called after the counters have risen, since the callback refreshes the pins from them.
  if (panelActions) panelActions();
  isAlreadyInReadyToTurnIn = true;
  return QuestCategory::ReadyToTurnIn;
}

// Takes the claimed quest out of the counters before it calls the panel, whose pins read them. It
// runs when the animation has ended and before the claim's answer is known.
void QuestParentPrefab::CompleteAction(QuestManager& manager, bool isDaily,
                                       const std::function<void()>& questPanelAction) {
  manager.unclaimedQuestCount -= 1;
  manager.activeQuestAmount -= 1;
  (isDaily ? manager.activeDailyQuestAmount : manager.activeSeasonalQuests) -= 1;
  (isDaily ? manager.dailyReadyToTurnInCount : manager.seasonalReadyToTurnInCount) -= 1;
  if (questPanelAction) questPanelAction();
  root_->transform().SetAsLastSibling();
  manager.UpdateQuestInformation();
}

// Squeezes the row briefly, slides it off to the right in 0.8 seconds, and then runs `onComplete`.
// The claim is part of that callback, so it starts after about 0.86 seconds.
void QuestParentPrefab::QuestCompleteAnimation(std::function<Task<void>()> onComplete) {
  // The resting position, kept so that the content can return to it after the slide.
  const float x = inner_->anchoredPosition().x;
  sequence.Kill();
  auto& tweens = root_->runtime().tweens();
  sequence = tweens.NewSequence();
  // The slide ends at x = 2 * 960 + 500 = 2420, well beyond the panel's width of 1080.
  sequence.Append(ui::TweenScale(*inner_, {0.9f, 1}, 0.03f))
      .Append(ui::TweenScale(*inner_, {1, 1}, 0.03f))
      .Append(ui::TweenAnchorPos(*inner_, {2 * kRowWidth + 500, inner_->anchoredPosition().y}, 0.8f)
                  .SetEase(platform::tween::Ease::InBack));
  // The sequence runs in the runtime's tweens and could end after the row is gone. The weak
  // pointer lets the callback find out before it touches a member; in that case the claim is not
  // sent.
  std::weak_ptr<bool> alive = alive_;
  sequence.OnComplete([this, x, onComplete, alive] {
    if (alive.expired()) return;
    // The button is hidden before the content slides back into place, so the returned row offers
    // no second claim.
    questButton_->gameObject().SetActive(false);
    inner_->SetAnchoredPosition({x, inner_->anchoredPosition().y});
    ActivateShineSequence(false);
    // The values go in as parameters because a coroutine keeps its own copies of those. Captures
    // would belong to the lambda object, which is destroyed at the end of this statement, while
    // `done` must last across the await.
    platform::task::Forget([](QuestParentPrefab* row, std::function<Task<void>()> done,
                              std::weak_ptr<bool> alive) -> Task<void> {
      if (done) co_await done();
      // Tested again, as the row may have been destroyed while the claim was under way.
      if (!alive.expired() && row->QuestCompleteEvent) row->QuestCompleteEvent();
    }(this, onComplete, alive));
  });
}

// Removes the claim state before a row is reused. The manager's counters are left alone, so a
// ready quest rendered next is counted as new.
void QuestParentPrefab::ResetQuest() {
  questButton_->gameObject().SetActive(false);
  questButton_->SetInteractable(true);
  questButton_->onClick.RemoveAllListeners();
  isAlreadyInReadyToTurnIn = false;
}

// Must come after Fill, whose amount text is replaced by "DONE" here.
void QuestParentPrefab::CompletedState() {
  questButton_->gameObject().SetActive(false);
  questProgressParent_->SetActive(true);
  completeText_->gameObject().SetActive(false);
  questProgressAmount_->SetText("DONE");
}

// `active` false means locked: the progress gives way to the overlay and a text with the days.
// With true the progress returns but the overlay stays as it is, so the caller has to hide it.
void QuestParentPrefab::LockedState(bool active, int32_t n) {
  questButton_->SetInteractable(false);
  questProgressParent_->SetActive(active);
  if (!active) {
    questDescription_->SetText(UnlocksInText(n));
    lockedObj_->SetActive(true);
  }
  // SortSeasonal orders the locked rows by this value.
  remainingDaysToUnlock = n;
}

void QuestParentPrefab::PremiumState() {
  premiumMark_->SetActive(true);
  lockedObj_->SetActive(false);
}

// Unlike LockedState, this leaves the quest's text and progress in place under the overlay.
void QuestParentPrefab::PremiumStateLocked() {
  premiumMark_->SetActive(true);
  lockedObj_->SetActive(true);
}

// Progress bar and ready text share one place in the row, so they are switched in opposite
// directions.
void QuestParentPrefab::ActivateShineSequence(bool active) {
  questProgressParent_->SetActive(!active);
  completeText_->gameObject().SetActive(active);
  shine_->SetActive(active);
}

// Hides the badge but keeps its listener; the next BindAd replaces that and decides on visibility
// again.
void QuestParentPrefab::CloseWatchAdBadge() { adButton_->gameObject().SetActive(false); }

// ---- panel ----

client::MenuActions* QuestPanel::Actions() const {
  // The flow is fetched on each call instead of being stored, and it can be missing, so callers
  // must expect null.
  auto* f = flow_ ? flow_() : nullptr;
  return f ? &f->actions() : nullptr;
}

// Makes every fixed object and subscribes to the events, but builds no quest rows; that is left to
// BuildRows. Without `buttonParent` there is neither an open button nor its pin.
void QuestPanel::Build(QuestManager& manager, meta::economy::FlowSource flow, ui::RectTransform& parent,
                       ui::RectTransform* buttonParent, QuestScreenHooks hooks) {
  manager_ = &manager;
  flow_ = std::move(flow);
  hooks_ = std::move(hooks);
  // Without the menu's own, the adverts come from the client's ad service;
  // their rewards reach the quests through it (the refill through the flow).
  if (!hooks_.showWatchAdQuestAd)
    hooks_.showWatchAdQuestAd = [this] {
      if (auto* ads = core::Service<core::RewardedAds>::Get(runtime())) ads->ShowWatchAdQuestAdMax(nullptr);
    };
  if (!hooks_.showQuestRefillAd)
    hooks_.showQuestRefillAd = [this] {
      if (auto* ads = core::Service<core::RewardedAds>::Get(runtime())) ads->ShowQuestRewardedAdMax(nullptr);
    };
  panel_ = parts::Box("QuestPanel", parent, {1080, 1920}, 0, parts::kPanel);
  auto& p = ui::Rt(*panel_);
  parts::Label("Title", p, "QUESTS", 70, {600, 100}, 860);
  seasonText_ = parts::Label("SeasonName", p, "", 40, {500, 50}, 790);
  ui::Rt(seasonText_->gameObject()).SetAnchoredPosition({-240, 790});
  expiryText_ = parts::Label("PassExpiry", p, "", 40, {300, 50}, 790);
  ui::Rt(expiryText_->gameObject()).SetAnchoredPosition({340, 790});
  auto* daily = Small("DailyTabButton", p, "DAILY", {-340, 690}, {320, 100}, [this] {
    parts::Click();
    OpenDailyQuests();
  });
  dailyPin_ = Pin(ui::Rt(daily->gameObject()), {140, 40}, &dailyPinText_);
  Small("CareerTabButton", p, "CAREER", {0, 690}, {320, 100}, [this] {
    parts::Click();
    OpenCareerQuests();
  });
  auto* seasonal = Small("SeasonalTabButton", p, "SEASONAL", {340, 690}, {320, 100}, [this] {
    parts::Click();
    OpenSeasonalQuests();
  });
  seasonalPin_ = Pin(ui::Rt(seasonal->gameObject()), {140, 40}, &seasonalPinText_);

  dailyContent_ = ui::CreateUiObject("DailyContent", &p);
  ui::Rt(*dailyContent_).SetSizeDelta({1080, 1300});
  auto& dc = ui::Rt(*dailyContent_);
  dailyCounterText_ = parts::Label("DailyCounter", dc, "", 44, {300, 60}, 580);
  ui::Rt(dailyCounterText_->gameObject()).SetAnchoredPosition({-330, 580});
  newQuestCounterText_ = parts::Label("RefillTimer", dc, "", 36, {500, 60}, 580);
  ui::Rt(newQuestCounterText_->gameObject()).SetAnchoredPosition({120, 580});
  refillButton_ = Small("RefillButton", dc, "REFILL", {410, 580}, {200, 80}, nullptr);
  refillMessage_ = parts::Label("RefillMessage", dc, "", 32, {900, 50}, 520);
  dailyRows_ = RowList(dc, 980, 20);
  comeBackForDaily_ = &parts::Label("ComeBackForDaily", dc, "Come back later for new daily quests!", 44,
                                    {900, 100}, 0)->gameObject();
  comeBackForDaily_->SetActive(false);
  dailyNotice_ = &parts::Label("BeginnerNotice", dc, "Finish the beginner quests to unlock the daily quests!", 44,
                               {900, 120}, 20)->gameObject();
  dailyNotice_->SetActive(false);
  adChest_.Build(dc, -580);

  seasonalContent_ = ui::CreateUiObject("SeasonalContent", &p);
  ui::Rt(*seasonalContent_).SetSizeDelta({1080, 1300});
  seasonalRows_ = RowList(ui::Rt(*seasonalContent_), 1240, 0);
  seasonalNotice_ = &parts::Label("BeginnerNotice", ui::Rt(*seasonalContent_),
                                  "Finish the beginner quests to unlock the seasonal quests!", 44, {900, 120}, 0)
                         ->gameObject();
  seasonalNotice_->SetActive(false);
  seasonalContent_->SetActive(false);
  // Left empty here; careerContent() gives access to it so that it can be filled from elsewhere.
  careerContent_ = ui::CreateUiObject("CareerContent", &p);
  ui::Rt(*careerContent_).SetSizeDelta({1080, 1300});
  careerContent_->SetActive(false);
  parts::MakeButton("CloseButton", p, "CLOSE", -860, [this] { CloseQuestPanel(); });
  refillPopup_ = parts::Box("RefillPopup", p, {1080, 1920}, 0, {0, 0, 0, 0.6f});
  refillWindow_ = parts::Box("Window", ui::Rt(*refillPopup_), {820, 480}, 0, kRow);
  auto& rw = ui::Rt(*refillWindow_);
  parts::Label("Text", rw, "Watch an ad to refill 2 quests", 44, {760, 120}, 110);
  Small("WatchButton", rw, "WATCH AD", {0, -40}, {360, 110}, [this] {
    if (hooks_.showQuestRefillAd) hooks_.showQuestRefillAd();
  });
  Small("CloseButton", rw, "CLOSE", {0, -170}, {240, 90}, [this] { CloseRefillPopup(true); });
  refillPopup_->SetActive(false);
  // Comes after the hooks are stored, because the prompt takes its own copy of the swipe callback.
  notificationPopup_.Build(p, hooks_.enableMainMenuSwipe);
  panel_->SetActive(false);

  if (buttonParent) {
    auto* open = Small("QuestButton", *buttonParent, "QUESTS", {-380, -560}, {240, 110}, [this] { OpenQuestPanel(); });
    buttonPin_ = Pin(ui::Rt(open->gameObject()), {105, 40}, &buttonPinText_);
  }

  // The order of these three entries matters: OnDestroy unsubscribes them by the positions 0, 1
  // and 2.
  subscriptions_.push_back(manager.QuestsUpdated.Subscribe([this](core::QuestTypes k) { UpdateChangedQuests(k); }));
  subscriptions_.push_back(manager.DailyRefreshUsed.Subscribe([this] { OnDailyQuestRefreshUsed(); }));
  subscriptions_.push_back(manager.KravoPassBought.Subscribe([this] { OnKravoPassBought(); }));
  if (auto* ads = core::Service<core::RewardedAds>::Get(runtime())) {
    // Remembered so that OnDestroy can check that the registered service is still the same object.
    ads_ = ads;
    adSubscription_ = ads->AdWatched.Subscribe([this] { InitializeAdChestProgress(); });
  }
  // Without a flow there is no refresh at the end of the day, and the season's name and date keep
  // their initial values.
  if (auto* f = flow_ ? flow_() : nullptr) {
    refreshSubscription_ = f->DayEndRefreshForQuest.Subscribe([this] { DayEndRefreshForQuest(); });
    const auto& pass = f->lobbyApi().tables.SeasonPass;
    seasonName = pass.SeasonName.value_or("");
    expirationDate = pass.SeasonPassExiprationDate;
  }
  seasonText_->SetText(seasonName);
  // Worked out once at build time; the repeating timer renews just the refill text.
  expiryText_->SetText(ExpiryText(expirationDate - runtime().EpochMilliseconds()));
  // Beginner quests in the player data: the beginner stage is not claimed yet.
  const auto* user = core::User::Instance();
  if (user && user->beginnerQuests.is_array() && !user->beginnerQuests.empty()) SetQuestsAvailable(false);
}

// Switches between the beginner stage and normal play. The flag also decides on the daily pin, the
// tab shown at opening and the notification prompt. Pins are left alone until rows exist, since
// the counters are filled by building them.
void QuestPanel::SetQuestsAvailable(bool active) {
  if (manager_) manager_->countQuest = active;
  BeginnerQuestsComplete = active;
  LockedSeasonalQuests(!active);
  if (built_) SetPins();
}

void QuestPanel::LockedSeasonalQuests(bool locked) {
  // Despite the name, both the daily and the seasonal list are affected. The parent is the
  // viewport from RowList, so the list's background disappears together with its rows.
  dailyRows_->gameObject().transform().parent()->gameObject().SetActive(!locked);
  seasonalRows_->gameObject().transform().parent()->gameObject().SetActive(!locked);
  dailyNotice_->SetActive(locked);
  seasonalNotice_->SetActive(locked);
  if (locked) {
    seasonText_->SetText("Locked");
    return;
  }
  seasonText_->SetText(seasonName);
  // Unlocking therefore also switches to the career tab and logs its page view.
  OpenCareerQuests();
}

ui::RectTransform& QuestPanel::careerContent() const { return ui::Rt(*careerContent_); }

// The usual place for the first build; OpenQuestPanel does it if the panel is opened earlier.
void QuestPanel::Start() { BuildRows(); }

void QuestPanel::OnDestroy() {
  refillTween_.Kill();
  *alive_ = false;
  // Released early on, so that a claim still awaiting its reply finds the panel expired and stops.
  alive_.reset();
  // The stored pointer is merely compared until the lookup proves that this service still exists,
  // and only then used.
  if (ads_ && core::Service<core::RewardedAds>::Get(runtime()) == ads_) ads_->AdWatched.Unsubscribe(adSubscription_);
  if (!manager_) return;
  // Same check for the manager: a replaced or vanished one must not be touched through the stored
  // pointer.
  if (QuestManager::Instance() == manager_) {
    manager_->QuestsUpdated.Unsubscribe(subscriptions_[0]);
    manager_->DailyRefreshUsed.Unsubscribe(subscriptions_[1]);
    manager_->KravoPassBought.Unsubscribe(subscriptions_[2]);
    // The manager's entries hold raw pointers to rows that go away with this panel.
    manager_->ClearQuestDictionaries();
  }
  // A negative number means that Build found no flow and nothing was subscribed.
  if (auto* f = flow_ ? flow_() : nullptr; f && refreshSubscription_ >= 0)
    f->DayEndRefreshForQuest.Unsubscribe(refreshSubscription_);
}

// Creates rows up to index `i` on demand and keeps them for reuse. The unique_ptr leaves each row
// at its address as the vector grows, which the panel's lists and the manager's entries depend on.
QuestParentPrefab& QuestPanel::DailyRow(size_t i) {
  while (dailyQuestPrefabs.size() <= i)
    dailyQuestPrefabs.push_back(
        std::make_unique<QuestParentPrefab>(*dailyRows_, fmt::format("DailyQuest{}", dailyQuestPrefabs.size())));
  return *dailyQuestPrefabs[i];
}

// Free and premium quests share these rows. BuildRows places the premium ones behind the free
// ones.
QuestParentPrefab& QuestPanel::SeasonalRow(size_t i) {
  while (seasonalQuestPrefabs.size() <= i)
    seasonalQuestPrefabs.push_back(std::make_unique<QuestParentPrefab>(
        *seasonalRows_, fmt::format("SeasonalQuest{}", seasonalQuestPrefabs.size())));
  return *seasonalQuestPrefabs[i];
}

// Quest `i` belongs to row `i`, wherever sorting has put that row on screen. The row is rendered,
// given its callbacks and filed by the category it returns. An index past the end is ignored.
void QuestPanel::RenderDaily(size_t i, bool update) {
  QuestManager& m = *manager_;
  auto& quests = m.DailyQuests();
  if (i >= quests.size()) return;
  core::QuestSO& q = quests[i];
  QuestParentPrefab& row = DailyRow(i);
  const int32_t index = static_cast<int32_t>(i);
  // Captures the index instead of a reference to the quest, so the claim does not depend on the
  // list keeping its storage until the tap.
  QuestParentPrefab::Claim claim = [this, index] { return manager_->AttemptDailyQuestComplete(index); };
  std::function<void()> ad;
  // The ad badge is meant for quests about watching ads; for other types the callback stays empty
  // and BindAd hides the badge.
  if (q.questType == core::QuestTypes::WatchAd && hooks_.showWatchAdQuestAd) ad = hooks_.showWatchAdQuestAd;
  QuestParentPrefab* r = &row;
  auto after = [this, r] { UpdateQuestPanel(true, *r); };
  const QuestCategory c = update ? row.UpdateQuestPrefab(m, QuestList::Daily, q, claim, ad, after, true)
                                 : row.InitializeQuestPrefab(m, QuestList::Daily, q, claim, ad, after, true);
  row.QuestCompleteEvent = [this] { UpdatePanel(); };
  FileDaily(row, c);
}

// `i` counts within `list`, not among the rows: with two free quests, premium quest 0 appears in
// row 2 but is claimed as 0.
void QuestPanel::RenderSeasonal(QuestList list, size_t i, QuestParentPrefab& row, bool update) {
  QuestManager& m = *manager_;
  auto& quests = m.List(list);
  if (i >= quests.size()) return;
  core::QuestSO& q = quests[i];
  const int32_t index = static_cast<int32_t>(i);
  QuestParentPrefab::Claim claim = [this, index, list] {
    return list == QuestList::Premium ? manager_->AttemptCompletePremiumQuest(index)
                                      : manager_->AttemptSeasonalQuestComplete(index);
  };
  QuestParentPrefab* r = &row;
  auto after = [this, r] { UpdateQuestPanel(false, *r); };
  const QuestCategory c = update ? row.UpdateQuestPrefab(m, list, q, claim, nullptr, after, false)
                                 : row.InitializeQuestPrefab(m, list, q, claim, nullptr, after, false);
  row.QuestCompleteEvent = [this] { UpdatePanel(); };
  FileSeasonal(row, c);
}

void QuestPanel::BuildRows() {
  QuestManager& m = *manager_;
  // A rebuild starts from empty lists and counters, so nothing is counted twice.
  m.ClearQuestDictionaries();
  m.ClearQuestManagerVariables();
  for (auto* list : {&completedDailyQuests, &readyToTurnInDailyQuests, &inProgressDailylQuests,
                     &completedSeasonalQuests, &readyToTurnInSeasonalQuests, &inProgressSeasonalQuests,
                     &lockedSeasonalQuests})
    list->clear();
  for (auto& row : dailyQuestPrefabs) {
    // All rows are reset and hidden, and Fill shows those that get a quest. If six daily quests
    // become four, the last two rows stay hidden.
    row->ResetQuest();
    row->gameObject().SetActive(false);
  }
  for (auto& row : seasonalQuestPrefabs) {
    row->ResetQuest();
    row->gameObject().SetActive(false);
  }
  for (size_t i = 0; i < m.DailyQuests().size(); ++i) RenderDaily(i, false);
  SetRefillButton();
  SetDailyCounter();
  InitializeAdChestProgress();
  const size_t free = m.FreeSeasonalQuests().size();
  for (size_t i = 0; i < free; ++i) RenderSeasonal(QuestList::FreeSeasonal, i, SeasonalRow(i), false);
  for (size_t j = 0; j < m.PremiumSeasonalQuests().size(); ++j)
    RenderSeasonal(QuestList::Premium, j, SeasonalRow(free + j), false);
  totalSeaosanlQuest = static_cast<int32_t>(free + m.PremiumSeasonalQuests().size());
  // Called once all rows have been counted, so that the manager works with complete numbers.
  m.UpdateQuestInformation();
  SortSeasonal();
  SortDaily();
  SetPins();
  // Set last: the handlers for quest events return while this is false and so never meet a
  // half-built panel.
  built_ = true;
}

// Erasing first keeps a row in at most one list. Other categories are not filed, and SortDaily
// leaves such rows where they are.
void QuestPanel::FileDaily(QuestParentPrefab& row, QuestCategory c) {
  for (auto* list : {&completedDailyQuests, &readyToTurnInDailyQuests, &inProgressDailylQuests})
    std::erase(*list, &row);
  if (c == QuestCategory::Completed) completedDailyQuests.push_back(&row);
  else if (c == QuestCategory::ReadyToTurnIn) readyToTurnInDailyQuests.push_back(&row);
  else if (c == QuestCategory::Daily) inProgressDailylQuests.push_back(&row);
}

// Works like FileDaily, but has one more list that takes both kinds of locked rows.
void QuestPanel::FileSeasonal(QuestParentPrefab& row, QuestCategory c) {
  for (auto* list : {&completedSeasonalQuests, &readyToTurnInSeasonalQuests, &inProgressSeasonalQuests,
                     &lockedSeasonalQuests})
    std::erase(*list, &row);
  if (c == QuestCategory::ReadyToTurnIn) readyToTurnInSeasonalQuests.push_back(&row);
  else if (c == QuestCategory::Completed) completedSeasonalQuests.push_back(&row);
  else if (c == QuestCategory::Locked || c == QuestCategory::PremiumLocked) lockedSeasonalQuests.push_back(&row);
  else if (c == QuestCategory::Seasonal || c == QuestCategory::Premium) inProgressSeasonalQuests.push_back(&row);
}

// Each step moves rows to the top, so the last group ends on top.
void QuestPanel::SortDaily() {
  // Within a group the order is reversed as well. Completed A and B, open C and ready D end up as
  // D, C, B, A.
  for (auto* list : {&completedDailyQuests, &inProgressDailylQuests, &readyToTurnInDailyQuests})
    for (auto* row : *list) row->gameObject().transform().SetAsFirstSibling();
}

void QuestPanel::SortSeasonal() {
  for (auto* row : completedSeasonalQuests) row->gameObject().transform().SetAsFirstSibling();
  std::vector<QuestParentPrefab*> locked = lockedSeasonalQuests;
  // The longest wait goes first, because each following row is placed above it: waits of 5, 3 and
  // 1 days read 1, 3, 5 from the top. The sort works on a copy and leaves the filing order alone.
  std::stable_sort(locked.begin(), locked.end(), [](auto* a, auto* b) {
    return a->remainingDaysToUnlock > b->remainingDaysToUnlock;
  });
  for (auto* row : locked) row->gameObject().transform().SetAsFirstSibling();
  for (auto* row : inProgressSeasonalQuests) row->gameObject().transform().SetAsFirstSibling();
  for (auto* row : readyToTurnInSeasonalQuests) row->gameObject().transform().SetAsFirstSibling();
}

void QuestPanel::SetPins() {
  const QuestManager& m = *manager_;
  auto pin = [](GameObject* object, ui::Text* text, int32_t n) {
    // The button's pin is missing when Build got no parent for the button.
    if (!object) return;
    object->SetActive(n > 0);
    text->SetText(std::to_string(n));
  };
  // During the beginner stage the daily list is hidden, so its pin counts as 0.
  pin(dailyPin_, dailyPinText_, BeginnerQuestsComplete ? m.dailyReadyToTurnInCount : 0);
  pin(seasonalPin_, seasonalPinText_, m.seasonalReadyToTurnInCount);
  pin(buttonPin_, buttonPinText_, m.unclaimedQuestCount);
}

void QuestPanel::SetDailyCounter() {
  const auto& quests = manager_->DailyQuests();
  // Quests that are ready but unclaimed still count as open. Six quests with two completed give
  // "4/6".
  const auto open = std::count_if(quests.begin(), quests.end(), [](const auto& q) { return !q.isCompleted; });
  dailyCounterText_->SetText(fmt::format("{}/{}", open, kDailySlots));
  comeBackForDaily_->SetActive(open == 0);
}

// Binds the button to one of three results: the popup, a notice that the refill has been used, or
// a notice that too few slots are empty. Four open quests still allow the refill, five do not.
void QuestPanel::SetRefillButton() {
  const auto& quests = manager_->DailyQuests();
  const auto open = std::count_if(quests.begin(), quests.end(), [](const auto& q) { return !q.isCompleted; });
  const auto* user = core::User::Instance();
  // Without a user there is no waiting time, and the number of open quests alone decides.
  const bool cooling = user && user->NextDailyQuestADRefreshDate >= runtime().EpochMilliseconds();
  // Stores 1 while a refill cannot be had, because of the waiting time or five or more open
  // quests, and 0 otherwise.
  runtime().settings().SetInt("IsRefillOpen", cooling || open > 4 ? 1 : 0);
  refillButton_->onClick.RemoveAllListeners();
  parts::SetButton(refillButton_, !cooling);
  if (open < 5 && !cooling) {
    refillButton_->onClick.AddListener([this] { OpenRefillPopup(); });
  } else if (cooling) {
    refillButton_->onClick.AddListener([this] { refillMessage_->SetText("Quests already refilled"); });
  } else {
    refillButton_->onClick.AddListener(
        [this] { refillMessage_->SetText("You need at least 2 Empty Quest Slots in order to Refill Now."); });
  }
}

void QuestPanel::RefreshRefillTimer() {
  const int64_t now = runtime().EpochMilliseconds();
  // Hour and minute come from plain division of the epoch time, so no local time zone is applied.
  newQuestCounterText_->SetText(
      RefillTimerText(static_cast<int>((now / 3'600'000) % 24), static_cast<int>((now / 60'000) % 60)));
}

// Refreshes the pins alone. Counter text and row order wait for UpdatePanel, which runs when a
// claim has finished.
void QuestPanel::UpdateQuestPanel(bool daily, QuestParentPrefab&) { SetPins(); }

// Runs as each row's QuestCompleteEvent. It sorts by the lists as last filed and does not render
// any row again.
void QuestPanel::UpdatePanel() {
  SetDailyCounter();
  SortDaily();
  SortSeasonal();
  SetRefillButton();
  SetPins();
}

void QuestPanel::UpdateSeasonalQuest(const QuestTypeListElement& e) {
  // An entry can be out of date, with no row or with a quest the manager no longer finds. Such
  // entries are skipped before the index is converted.
  if (!e.questScript || !manager_->Find(e.list, e.index)) return;
  RenderSeasonal(e.list, static_cast<size_t>(e.index), *e.questScript, true);
  SortSeasonal();
  SetPins();
}

void QuestPanel::UpdateDailyQuest(const QuestTypeListElement& e) {
  if (!e.questScript || !manager_->Find(QuestList::Daily, e.index)) return;
  RenderDaily(static_cast<size_t>(e.index), true);
  // A quest that changes between open and completed alters the number of free slots, so button and
  // counter are renewed too.
  SetRefillButton();
  SetDailyCounter();
  SortDaily();
  SetPins();
}

// Translates the kind of a change into the manager's lists of affected quests and renders just
// their rows. Kinds without a case change nothing.
void QuestPanel::UpdateChangedQuests(core::QuestTypes kind) {
  if (!built_) return;
  QuestManager& m = *manager_;
  using T = core::QuestTypes;
  // Copies: a re-render files the row again.
  auto seasonal = [this](std::vector<QuestTypeListElement> list) {
    for (const auto& e : list) UpdateSeasonalQuest(e);
  };
  auto daily = [this](std::vector<QuestTypeListElement> list) {
    for (const auto& e : list) UpdateDailyQuest(e);
  };
  // A list that holds both kinds of rows routes each by its own list.
  auto mixed = [&](std::vector<QuestTypeListElement> list) {
    for (const auto& e : list) {
      if (e.list == QuestList::Daily) daily({e});
      else seasonal({e});
    }
  };
  switch (kind) {
    case T::CompleteDailyQuest: mixed(m.completeQuestQuests); break;
    case T::GainExp: seasonal(m.gainExpQuests); daily(m.dailyGainExpQuests); break;
    case T::GainGold:
      seasonal(m.gainGoldQuests);
      daily(m.dailyGainGoldQuests);
      // A change in gold also renews the chest quests.
      seasonal(m.chestQuests);
      daily(m.dailyChestQuests);
      break;
    case T::StayOnline: mixed(m.onlineMinuteQuests); break;
    case T::DailyDealClaim: seasonal(m.dailyDealClaimQuests); daily(m.dailyDailyDealClaimQuests); break;
    case T::ObtainCard: daily(m.dailyObtainCardQuests); seasonal(m.seasonalObtainCardQuests); break;
    case T::WatchAd:
      // All badges are closed first; rendering then opens those that still have an ad to offer.
      for (const auto& e : m.WatchAdQuests)
        if (e.questScript) e.questScript->CloseWatchAdBadge();
      mixed(m.WatchAdQuests);
      break;
    case T::FreeShopClaim: mixed(m.FreeItemQuests); break;
    case T::ChestSpeedUp: seasonal(m.speedUpChestQuests); daily(m.dailySpeedUpChestQuests); break;
    case T::SpendGold: seasonal(m.spendGoldQuests); daily(m.dailySpendGoldQuests); break;
    case T::SpendGem: mixed(m.spendGemQuests); break;
    case T::CompleteXTierKravoPass: mixed(m.dailyCompleteKravoPass); break;
    default: break;
  }
}

void QuestPanel::OnDailyQuestRefreshUsed() {
  if (!built_) return;
  // UpdateQuestPrefab keeps filing a row as ready while its flag is set, so the flag must be
  // cleared before the row shows a different quest.
  for (auto& row : dailyQuestPrefabs) row->ResetQuest();
  for (size_t i = 0; i < manager_->DailyQuests().size(); ++i) RenderDaily(i, true);
  SetRefillButton();
  SortDaily();
  SetDailyCounter();
  SetPins();
  // No tap caused this, hence no click sound.
  CloseRefillPopup(false);
}

// The refill popup: its window grows from 0.8 as it opens; its watch button
// shows the refill advert, whose reward asks the backend for the refill
// (the new quests arrive with DailyRefreshUsed).
void QuestPanel::OpenRefillPopup() {
  parts::Click();
  auto& window = ui::Rt(*refillWindow_);
  window.SetLocalScale({0.8f, 0.8f});
  refillPopup_->SetActive(true);
  // Stops an animation still running from an earlier opening, so that two do not scale the window
  // at once.
  refillTween_.Kill();
  refillTween_ = ui::TweenScale(window, {1, 1}, 0.2f).SetEase(platform::tween::Ease::OutBack);
}

void QuestPanel::CloseRefillPopup(bool click) {
  if (click) parts::Click();
  refillPopup_->SetActive(false);
}

// Renders the rows that were locked for lack of the pass. The user must already be marked as
// premium when this event arrives, otherwise UpdateQuestPrefab locks them again.
void QuestPanel::OnKravoPassBought() {
  if (!built_) return;
  // A copy, so that the loop does not depend on the manager's list staying unchanged during
  // rendering.
  const std::vector<QuestTypeListElement> premium = manager_->premiumQuests;
  for (const auto& e : premium) {
    if (!e.questScript || !manager_->Find(e.list, e.index)) continue;
    e.questScript->ResetQuest();
    RenderSeasonal(e.list, static_cast<size_t>(e.index), *e.questScript, true);
  }
  SortSeasonal();
}

// The quests themselves may have been exchanged, so everything is rebuilt instead of updated row
// by row.
void QuestPanel::DayEndRefreshForQuest() { BuildRows(); }

// Runs at each rebuild, after each watched ad and after a claim, because the bar does not follow
// the user's count by itself.
void QuestPanel::InitializeAdChestProgress() {
  std::weak_ptr<bool> alive = alive_;
  adChest_.SetAdChestFillBarr([this, alive] {
    if (!alive.expired()) platform::task::Forget(AttemptAdWatchComplete());
  });
}

// Claims the chest and resets the count after a reply has arrived. Without a reply the count
// stays, and the chest remains ready for another try.
Task<void> QuestPanel::AttemptAdWatchComplete() {
  parts::Click();
  auto* actions = Actions();
  if (!actions) co_return;
  std::weak_ptr<bool> alive = alive_;
  const std::optional<nlohmann::json> reply = co_await actions->ClaimAdWatchChest();
  // The panel may have been destroyed during the await, so members are used again only after this
  // test.
  if (alive.expired() || !reply) co_return;
  if (auto* grant = core::Service<core::RewardGrantServices>::Get(runtime())) {
    // value() throws on JSON that is not an object, hence the test. A missing "reward" gives a
    // null value, which is still passed on.
    const nlohmann::json reward = reply->is_object() ? reply->value("reward", nlohmann::json()) : nlohmann::json();
    grant->ParseRewards(reward, "Login", "Login");
  }
  if (auto* user = core::User::Instance()) user->DailyQuestWatchedADCount = 0;
  InitializeAdChestProgress();
}

bool QuestPanel::isOpen() const { return panel_ && panel_->activeSelf(); }

// Prepares and shows the panel. The panel and its tab must be active before
// MaybeAskForNotifications, which tests both.
void QuestPanel::OpenQuestPanel() {
  StoreQuestRefreshCheck(runtime().settings(), runtime().EpochMilliseconds());
  parts::Sound("ui_transition_up");
  if (hooks_.enableMainMenuSwipe) hooks_.enableMainMenuSwipe(false);
  if (!built_) BuildRows();
  panel_->SetActive(true);
  // Tab state: the daily list once the beginner stage is over, else the career tab.
  ShowTab(BeginnerQuestsComplete ? dailyContent_ : careerContent_);
  newQuestCounterText_->gameObject().SetActive(true);
  MaybeAskForNotifications();
  if (runtime().settings().GetInt("FirstTimeQuestOpened", 0) == 0) runtime().settings().SetInt("FirstTimeQuestOpened", 1);
  RefreshRefillTimer();
  // Without this, opening the panel twice in a row would leave two timers running.
  CancelInvoke("RefillTimer");
  InvokeRepeating("RefillTimer", 10, 10, [this] { RefreshRefillTimer(); });
}

void QuestPanel::CloseQuestPanel() {
  parts::Sound("ui_transition_down");
  CancelInvoke("RefillTimer");
  panel_->SetActive(false);
  if (hooks_.enableMainMenuSwipe) hooks_.enableMainMenuSwipe(true);
}

// Shows one tab and hides the other two, so callers need not know which was open.
void QuestPanel::ShowTab(GameObject* content) {
  for (auto* c : {dailyContent_, seasonalContent_, careerContent_}) c->SetActive(c == content);
}

namespace {
void LogTab(const char* tab) {
  // Analytics are optional; without the service the tab change simply goes unlogged.
  if (auto* analytics = core::Service<core::AnalyticsClient>::Get()) {
    nlohmann::json properties = {{"Tab", tab}};
    analytics->LogPageView("Quests", &properties);
  }
}
}  // namespace

void QuestPanel::OpenDailyQuests() {
  // Has to come before the prompt, which appears only while the daily tab is active.
  ShowTab(dailyContent_);
  newQuestCounterText_->gameObject().SetActive(true);
  MaybeAskForNotifications();
  LogTab(BeginnerQuestsComplete ? "Daily" : "Beginner");
}

void QuestPanel::OpenSeasonalQuests() {
  ShowTab(seasonalContent_);
  newQuestCounterText_->gameObject().SetActive(false);
  LogTab("Seasonal");
}

void QuestPanel::OpenCareerQuests() {
  ShowTab(careerContent_);
  newQuestCounterText_->gameObject().SetActive(true);
  LogTab("Career");
}

// The first time the daily list shows after the beginner stage, the
// notification prompt asks once (the notification service remembers it).
void QuestPanel::MaybeAskForNotifications() {
  // Called from OpenQuestPanel and OpenDailyQuests, and so also when the career tab is showing;
  // this line sorts those calls out.
  if (!BeginnerQuestsComplete || !dailyContent_->activeSelf() || !isOpen()) return;
  if (runtime().settings().GetInt("DailyQuestTabShown", 0) == 1) return;
  auto* notifications = core::Service<core::NotificationServices>::Get();
  // Returns before the swipe is switched off, since no prompt would follow to switch it on again.
  if (!notifications) return;
  notifications->ShowChestLocalNotificationPopUp();
  if (hooks_.enableMainMenuSwipe) hooks_.enableMainMenuSwipe(false);
  notificationPopup_.Show();
}

std::vector<QuestParentPrefab*> QuestPanel::DailyRowsShown() const {
  std::vector<QuestParentPrefab*> rows;
  for (auto& r : dailyQuestPrefabs)
    if (r->gameObject().activeSelf()) rows.push_back(r.get());
  // The vector follows the quest index, so sibling positions are compared to give the order on
  // screen.
  std::sort(rows.begin(), rows.end(), [](auto* a, auto* b) {
    return a->gameObject().transform().GetSiblingIndex() < b->gameObject().transform().GetSiblingIndex();
  });
  return rows;
}

std::vector<QuestParentPrefab*> QuestPanel::SeasonalRowsShown() const {
  std::vector<QuestParentPrefab*> rows;
  for (auto& r : seasonalQuestPrefabs)
    if (r->gameObject().activeSelf()) rows.push_back(r.get());
  std::sort(rows.begin(), rows.end(), [](auto* a, auto* b) {
    return a->gameObject().transform().GetSiblingIndex() < b->gameObject().transform().GetSiblingIndex();
  });
  return rows;
}

std::string QuestPanel::DailyCounterText() const { return dailyCounterText_->text(); }
std::string QuestPanel::RefillCounterText() const { return newQuestCounterText_->text(); }
// A hidden pin gives an empty text, although its label still holds "0".
std::string QuestPanel::DailyPinText() const { return dailyPin_->activeSelf() ? dailyPinText_->text() : ""; }
std::string QuestPanel::SeasonalPinText() const {
  return seasonalPin_->activeSelf() ? seasonalPinText_->text() : "";
}

// Needs a QuestManager registered with the runtime beforehand; otherwise it logs a warning and
// returns null, which the caller must handle.
QuestPanel* BuildQuestScreen(platform::engine::Runtime& runtime, meta::economy::FlowSource flow,
                             ui::RectTransform& parent, ui::RectTransform* buttonParent, QuestScreenHooks hooks) {
  auto* manager = core::Service<QuestManager>::Get(runtime);
  if (!manager) {
    platform::log::Warn("quest screen: no quest manager; not built");
    return nullptr;
  }
  auto* panel = runtime.CreateGameObject("QuestScreen")->AddComponent<QuestPanel>();
  // Must run before the panel's Start, because BuildRows uses the manager without testing it.
  panel->Build(*manager, std::move(flow), parent, buttonParent, std::move(hooks));
  return panel;
}

}  // namespace meta::progression
