/*
 * Builds the quest screen and keeps its rows, counters and pins in step with QuestManager, which
 * owns the quests and the shared counts. BuildRows renders each quest into a row; the row returns
 * a category, which files it in one of the panel's lists, and the sort methods turn those lists
 * into display order. Manager events render single rows again by the same path. A claim slides the
 * row out, changes the counts, awaits the backend and then refreshes the panel. Callbacks that may
 * outlast the screen hold a weak pointer to alive_ and check it before touching the panel.
 */
#include "menu/progression/quest_panel.h"

#include <algorithm>
#include <iterator>

#include <fmt/format.h>

#include "backend/lobby/arena_manager.h"
#include "backend/lobby/resource_manager.h"
#include "battle/screen/battle_art.h"
#include "battle/screen/tooltip.h"
#include "client/connection_manager.h"
#include "gui/screen_parts.h"
#include "core/service.h"
#include "core/services/ads.h"
#include "core/services/analytics.h"
#include "core/services/notifications.h"
#include "core/services/rewards.h"
#include "core/assets/localization.h"
#include "core/user.h"
#include "menu/progression/beginner_section.h"
#include "menu/progression/career_panel.h"
#include "menu/progression/career_screens.h"
#include "menu/economy/chest_info_popup.h"
#include "menu/progression/quest_rows.h"
#include "menu/liveops/zero_to_hero.h"
#include "meta/progression/beginner_quest_manager.h"
#include "meta/progression/career_manager.h"
#include "platform/base/log.h"
#include "platform/base/settings_store.h"
#include "platform/engine/runtime.h"
#include "platform/engine/transform_tweens.h"
#include "platform/task/awaitables.h"
#include "platform/tween/runner.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/layout.h"
#include "platform/ui/material.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_tweens.h"
#include "platform/ui/widgets.h"

namespace menu::progression {

using meta::progression::BeginnerQuestManager;
using meta::progression::CareerManager;
using meta::progression::QuestCategory;
using meta::progression::QuestList;
using meta::progression::QuestManager;
using meta::progression::QuestTypeListElement;
using meta::progression::StoreQuestRefreshCheck;

namespace ui = platform::ui;
namespace parts = gui::parts;
using platform::engine::GameObject;
using platform::task::Task;

namespace {

constexpr float kRowWidth = 960, kRowHeight = 150;
// The number after the slash in the daily counter. The limit in SetRefillButton fits it: at most
// four open quests leave two of the six slots free for the refill.
constexpr int32_t kDailySlots = 6;
constexpr platform::Color kRow{0.18f, 0.22f, 0.34f, 1}, kBar{0.08f, 0.09f, 0.14f, 1}, kFill{0.35f, 0.78f, 0.36f, 1},
    kPin{0.86f, 0.18f, 0.2f, 1}, kPremium{0.55f, 0.35f, 0.1f, 1};

// A small button with a label, at (x, y) of its parent.
ui::Button* Small(const std::string& name, ui::RectTransform& parent, const std::string& text, platform::Vector2 at,
                  platform::Vector2 size, std::function<void()> onClick) {
  auto* object = parts::Box(name, parent, size, at.y, parts::kButton);
  // Box takes only a y, so the full position is set again here.
  ui::Rt(*object).SetAnchoredPosition(at);
  parts::Label("Label", ui::Rt(*object), text, 38, {size.x - 10, size.y - 10});
  auto* button = object->AddComponent<ui::Button>();
  // A null action leaves the button without a listener; the refill, claim, advert and chest
  // buttons start that way and are bound later, when their state is known.
  if (onClick) button->onClick.AddListener(std::move(onClick));
  return button;
}

// Creates a hidden count badge and hands its label back through `text`. The caller shows it and
// writes the number together, as SetPins does.
GameObject* Pin(ui::RectTransform& parent, platform::Vector2 at, ui::Text** text) {
  auto* pin = parts::Box("Pin", parent, {56, 56}, at.y, kPin);
  battle::screen::DrawAsBadge(*pin->GetComponent<ui::Image>());
  ui::Rt(*pin).SetAnchoredPosition(at);
  *text = parts::Label("Count", ui::Rt(*pin), "", 34, {56, 56});
  pin->SetActive(false);
  return pin;
}

// A vertical scroll list of rows under `parent`: its masked viewport, the
// stacked rows and the scroll.
struct RowListParts {
  ui::RectTransform *viewport = nullptr, *rows = nullptr;
  ui::ScrollRect* scroll = nullptr;
};
RowListParts RowList(ui::RectTransform& parent, float height, float y) {
  auto* view = ui::CreateUiObject("Viewport", &parent);
  ui::Rt(*view).SetSizeDelta({kRowWidth + 20, height});
  ui::Rt(*view).SetAnchoredPosition({0, y});
  view->AddComponent<ui::Image>()->SetColor({0, 0, 0, 0.2f});
  view->AddComponent<ui::Mask>()->showMaskGraphic = true;
  auto* scroll = view->AddComponent<ui::ScrollRect>();
  scroll->horizontal = false;
  auto* content = ui::CreateUiObject("Rows", &ui::Rt(*view));
  auto& rows = ui::Rt(*content);
  // Anchor and pivot both sit at the top centre, so the rows' y is 0 at the top of the list and
  // grows as the list scrolls down. ActivateTint relies on that.
  rows.SetAnchors({0.5f, 1}, {0.5f, 1});
  rows.SetPivot({0.5f, 1});
  rows.SetSizeDelta({kRowWidth, 0});
  auto* stack = content->AddComponent<ui::VerticalLayoutGroup>();
  stack->spacing = 12;
  stack->padding = {0, 0, 10, 10};
  stack->childAlignment = ui::TextAnchor::UpperCenter;
  stack->childControlWidth = stack->childControlHeight = false;
  // The height starts at 0 and follows the stacked rows, so rows added or hidden change the scroll
  // range without further code.
  content->AddComponent<ui::ContentSizeFitter>()->verticalFit = ui::ContentSizeFitter::FitMode::PreferredSize;
  scroll->content = &rows;
  return {&ui::Rt(*view), &rows, scroll};
}

// A small round information button at `at` of `parent`: the drawn information mark.
ui::RectTransform* InfoButton(const std::string& name, ui::RectTransform& parent, platform::Vector2 at,
                              std::function<void()> onClick) {
  auto* object = parts::Box(name, parent, {64, 64}, at.y, {0.25f, 0.45f, 0.85f, 1});
  ui::Rt(*object).SetAnchoredPosition(at);
  parts::Label("Label", ui::Rt(*object), "i", 44, {64, 64});
  auto* button = object->AddComponent<ui::Button>();
  button->onClick.AddListener(std::move(onClick));
  battle::screen::DrawAsMark(*button, battle::screen::MenuMark::Info);
  return &ui::Rt(*object);
}

// A tab's page view; a screen still hidden (the career tab set at the menu's
// arrival) is not a page the player sees, so it logs none.
void LogTab(bool shown, const char* tab) {
  if (!shown) return;
  if (auto* analytics = core::Service<core::AnalyticsClient>::Get()) {
    nlohmann::json properties = {{"Tab", tab}};
    analytics->LogPageView("Quests", &properties);
  }
}

std::string Titled(core::LocalizedStringEnum key, std::string_view fallback) {
  return core::LocalizationManager::GetTextWithKeyWithDefault(key, fallback, core::CaseType::TitleCase);
}

}  // namespace

// ---- texts and measures ----

std::string RefillTimerText(int hour, int minute) {
  // `next` is the last full hour before a refill, and the minutes fill up the hour after it, so
  // the countdown ends at 2, 8, 14 or 20 o'clock. At 9:20 `next` is 13, which gives 4h 40m, the
  // time left until 14:00. From 20:00 on, 25 stands for 1 o'clock of the next day.
  const int next = hour <= 1 ? 1 : hour <= 7 ? 7 : hour <= 13 ? 13 : hour <= 19 ? 19 : 25;
  return fmt::format("2 Quests Refill in: {}h {}m", next - hour, 60 - minute);
}

// Picks the two largest useful units from milliseconds. 59,999 gives "59s", 3,900,000 gives "1h
// 05m" and 90,000,000 gives "1d 1h"; an expired or unset date gives an empty text.
std::string ExpiryText(int64_t left) {
  if (left < 1) return "";
  if (left < 60'000) return fmt::format("{}s", left / 1000);
  if (left < 86'400'000) return fmt::format("{}h {:02}m", (left / 3'600'000) % 24, (left / 60'000) % 60);
  return fmt::format("{}d {}h", left / 86'400'000, (left / 3'600'000) % 24);
}

// Length of the filled part of a bar. With 3 of 5 on a bar of 500 it is 500 / 5 * 3 = 300. The
// clamp keeps extra progress inside the bar, and a requirement of zero or less counts as full
// instead of dividing by it.
float BarFill(int32_t amount, int32_t required, float length) {
  if (required <= 0) return length;
  const int32_t shown = std::clamp(amount, 0, required);
  return length / static_cast<float>(required) * static_cast<float>(shown);
}

// 0 and 1 both take the singular: 1 gives "Unlocks In: 1 Day", 2 gives "Unlocks In: 2 Days".
std::string UnlocksInText(int32_t days) {
  // One colon between the label and the count, as a player reads it.
  return fmt::format("Unlocks In: {} {}", days, days < 2 ? "Day" : "Days");
}

// ---- ad chest ----

AdChestProgress::View AdChestProgress::For(int32_t watched) {
  // Works out bar width, text and claimability from the count alone, without touching any object.
  // The clamp holds the width between empty and full even when more adverts were watched than the
  // chest needs, or the count is negative.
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
  // Anchored and pivoted at the left middle, so changing the width alone makes the bar grow to the
  // right.
  fill_->SetAnchors({0, 0.5f}, {0, 0.5f});
  fill_->SetPivot({0, 0.5f});
  fill_->SetAnchoredPosition({0, 0});
  text_ = parts::Label("Count", ui::Rt(*bar), "", 32, {BAR_LENGHT, 36});
  // Has no action until SetAdChestFillBarr decides between claiming and showing the chest's
  // contents.
  chestButton_ = Small("ChestButton", r, "CHEST", {340, 0}, {200, 110}, nullptr);
}

// Redraws the bar from the user's advert count and binds the chest button again. It runs after
// every watched advert and after a claim, so it must replace the earlier listener and not add to
// it. Without a user the count is taken as 0; before Build it does nothing.
void AdChestProgress::SetAdChestFillBarr(std::function<void()> chestClaim) {
  if (!fill_) return;
  const auto* user = core::User::Instance();
  const View v = For(user ? user->DailyQuestWatchedADCount : 0);
  mileStoneIndex = static_cast<int32_t>(v.width / (BAR_LENGHT / BAR_INDEX));
  fill_->SetSizeDelta({v.width, fill_->sizeDelta().y});
  text_->SetText(v.text);
  if (chestInfoPopup) {
    chestInfoPopup->SetAdWatchProgressBar({v.width, fill_->sizeDelta().y});
    if (!v.claims) chestInfoPopup->SetAdChestText(v.text);
  }
  chestButton_->onClick.RemoveAllListeners();
  // A full bar makes the button claim. Otherwise the code goes on and lets the same button open
  // the popup with the chest's contents.
  if (v.claims) {
    chestButton_->onClick.AddListener(std::move(chestClaim));
    return;
  }
  auto* runtime = platform::engine::Runtime::Current();
  const auto* hub = runtime ? backend::lobby::ResourceManager::Of(*runtime) : nullptr;
  // Without the resource manager or the popup there is nothing to show, so the button stays
  // without an action.
  if (!hub || !chestInfoPopup) return;
  const core::ChestSO chest = hub->GetChestByName(core::ChestName::QuestAd);
  const int32_t arena = backend::lobby::ArenaManager::Current().currentHighestArena, league = hub->LeagueArenaIndex;
  // Chest, arena and league are copied as they are now; the popup shows these values until the
  // next refresh binds the button again.
  chestButton_->onClick.AddListener([popup = chestInfoPopup, chest, arena, league] {
    popup->Initialize(chest, arena, league, 1);
    popup->SetAdWatchProgressBarActive(true);
  });
}

// ---- notification prompt ----

void AllowNotificationPopup::Build(ui::RectTransform& parent, std::function<void(bool)> enableMainMenuSwipe) {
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

bool AllowNotificationPopup::shown() const { return negativeSpace_ && negativeSpace_->activeSelf(); }

void AllowNotificationPopup::Answer(bool accept) {
  // Without a notification service the answer reaches nobody, but the prompt still closes.
  if (auto* notifications = core::Service<core::NotificationServices>::Get()) {
    if (accept) notifications->ShowRealChestLocalNotificationRequest();
    else notifications->CloseChestLocalNotificationPopUp();
  }
  negativeSpace_->SetActive(false);
  if (enableMainMenuSwipe_) enableMainMenuSwipe_(true);
}

// ---- tab ----

void QuestCanvasTabPrefab::Build(ui::RectTransform& parent, const std::string& name, const std::string& label,
                                 const std::string& icon, std::function<void()> onClick) {
  auto* object = parts::Box(name, parent, {300, 110}, 0, parts::kButton);
  layout_ = object->AddComponent<ui::LayoutElement>();
  // With no preferred width, the tab's width comes only from its flexible weight, which SetActive
  // changes.
  layout_->flexibleWidth = 1;
  layout_->preferredWidth = 0;
  // rect() goes through button_, so the button must exist before the icon and the label are
  // created under it.
  button_ = object->AddComponent<ui::Button>();
  if (onClick) button_->onClick.AddListener(std::move(onClick));
  auto* picture = ui::CreateUiObject("Icon", &rect());
  icon_ = &ui::Rt(*picture);
  icon_->SetSizeDelta({70, 70});
  auto* image = picture->AddComponent<ui::Image>();
  image->raycastTarget = false;
  image->preserveAspect = true;
  const std::string sprite = battle::screen::ArtSprite(icon);
  // When the art has no such sprite, a half-transparent white box stands in for the icon.
  if (!sprite.empty()) image->SetSprite(sprite);
  else image->SetColor({1, 1, 1, 0.5f});
  label_ = parts::Label("Label", rect(), label, 32, {300, 40}, -32);
  label_->gameObject().SetActive(false);
  // The height scale at rest. Squash returns to this stored value instead of the current one, so a
  // tap during a running squash does not leave the tab distorted.
  startScale_ = rect().localScale().y;
  // The press feedback, only while the button takes taps.
  button_->onPress.AddListener([this] { Squash(-0.15f); });
  button_->onRelease.AddListener([this] { Squash(0.15f); });
}

ui::RectTransform& QuestCanvasTabPrefab::rect() const { return ui::Rt(button_->gameObject()); }

// Moves only the vertical scale and then brings it back. From a resting scale of 1 a press goes to
// 0.85 and a release to 1.15, each ending at 1. A squash still running is dropped first, so two
// sequences never pull at the same scale.
void QuestCanvasTabPrefab::Squash(float by) {
  if (!button_->isActiveAndEnabled() || !button_->interactable()) return;
  press_.Kill();
  auto& rt = rect();
  const float x = rt.localScale().x;
  auto& tweens = rt.runtime().tweens();
  auto sequence = tweens.NewSequence();
  sequence.Append(ui::TweenScale(rt, {x, startScale_ + by}, kPressSeconds).SetEase(platform::tween::Ease::Linear))
      .Append(ui::TweenScale(rt, {x, startScale_}, kPressSeconds).SetEase(platform::tween::Ease::Linear));
  press_ = sequence;
}

void QuestCanvasTabPrefab::SetActive(bool active) {
  active_ = active;
  label_->gameObject().SetActive(active);
  // Only the ratio of the weights counts. With three tabs shown on the 1040-wide row, two gaps of
  // 10 leave 1020, so the open tab gets 612 and the others 204 each.
  layout_->flexibleWidth = active ? 3 : 1;
  auto& rt = rect();
  punch_.Kill(true);
  iconMove_.Kill();
  // A closing tab puts its icon back at once, without a tween. The icon's running move was killed
  // above, or it would lift the icon again afterwards.
  if (!active) {
    icon_->SetAnchoredPosition({0, 0});
    icon_->SetLocalScale({1, 1});
    return;
  }
  // A short vertical punch, then the scale is 1 again; the icon lifts above the label.
  punch_ = platform::engine::TweenPunchScale(button_->gameObject().transform(), {0, 0.25f, 0}, kPunchSeconds, 0, 1);
  punch_.OnComplete([&rt] { rt.SetLocalScale({1, 1}); });
  auto& tweens = rt.runtime().tweens();
  auto sequence = tweens.NewSequence();
  // Join lets the icon grow to 1.2 during the same time in which it rises.
  sequence.Append(ui::TweenAnchorPos(*icon_, kIconUp, kPunchSeconds)).Join(ui::TweenScale(*icon_, {1.2f, 1.2f}, kPunchSeconds));
  iconMove_ = sequence;
}

float QuestCanvasTabPrefab::widthWeight() const { return layout_->flexibleWidth; }
bool QuestCanvasTabPrefab::labelShown() const { return label_->gameObject().activeSelf(); }
platform::Vector2 QuestCanvasTabPrefab::iconPosition() const { return icon_->anchoredPosition(); }
float QuestCanvasTabPrefab::iconScale() const { return icon_->localScale().x; }

// ---- row ----

QuestParentPrefab::QuestParentPrefab(ui::RectTransform& parent, const std::string& name) {
  root_ = parts::Box(name, parent, {kRowWidth, kRowHeight}, 0, kRow);
  // The list's layout places the outer box, while the contents sit on this inner one. The claim
  // animation can so slide the contents away without working against the layout.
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
  // The reward: the season tokens' picture, the amount beside it.
  auto* icon = ui::CreateUiObject("RewardIcon", inner_);
  ui::Rt(*icon).SetSizeDelta({64, 64});
  ui::Rt(*icon).SetAnchoredPosition({325, 40});
  rewardIcon_ = icon->AddComponent<ui::Image>();
  rewardIcon_->raycastTarget = false;
  rewardIcon_->preserveAspect = true;
  icon->SetActive(false);
  rewardAmount_ = parts::Label("Reward", *inner_, "", 34, {120, 60}, 40);
  ui::Rt(rewardAmount_->gameObject()).SetAnchoredPosition({415, 40});
  // Shares the progress bar's place; ActivateShineSequence shows one or the other.
  completeText_ = parts::Label("CompleteText", *inner_, "READY!", 34, {640, 40}, -35);
  ui::Rt(completeText_->gameObject()).SetAnchoredPosition({-140, -35});
  completeText_->gameObject().SetActive(false);
  questButton_ = Small("ClaimButton", *inner_, "CLAIM", {370, -30}, {200, 70}, nullptr);
  questButton_->gameObject().SetActive(false);
  shine_ = parts::Box("Shine", *inner_, {kRowWidth, kRowHeight}, 0, {1, 0.95f, 0.6f, ShineAlpha(0)});
  // The shine covers the whole row and lies over the claim button, so it must not take taps.
  shine_->GetComponent<ui::Image>()->raycastTarget = false;
  shine_->SetActive(false);
  lockedObj_ = parts::Box("Locked", *inner_, {kRowWidth, kRowHeight}, 0, {0, 0, 0, 0.45f});
  lockedObj_->SetActive(false);
  premiumMark_ = parts::Box("PremiumMark", *inner_, {14, kRowHeight}, 0, kPremium);
  // The row's centre is x 0, so its left edge is at -480; half the strip's width of 14 brings its
  // centre to -473, flush with that edge.
  ui::Rt(*premiumMark_).SetAnchoredPosition({-kRowWidth / 2 + 7, 0});
  premiumMark_->SetActive(false);
  // Created last, so it is drawn above the shine and the lock overlay.
  adButton_ = Small("AdButton", *inner_, "AD", {250, 40}, {80, 60}, nullptr);
  adButton_->gameObject().SetActive(false);
}

const std::string& QuestParentPrefab::description() const { return questDescription_->text(); }
const std::string& QuestParentPrefab::progressText() const { return questProgressAmount_->text(); }
float QuestParentPrefab::fillWidth() const { return fillTransform_->sizeDelta().x; }

// The part that every rendering shares: progress, bar and reward. It also shows the row, because
// BuildRows hides all rows first and only those filled again should appear.
void QuestParentPrefab::Fill(const core::QuestSO& quest) {
  root_->SetActive(true);
  questProgressAmount_->SetText(fmt::format("{}/{}", quest.amount, quest.requiredAmount));
  fillTransform_->SetSizeDelta({BarFill(quest.amount, quest.requiredAmount, BAR_LENGHT * 0.9f), 36});
  rewardAmount_->SetText(fmt::format("<size=42>X</size>{}", quest.questReward));
  // The art is loaded after the rows are made: the picture is looked up at each fill.
  const std::string tokens = battle::screen::ArtSprite("tokens");
  rewardIcon_->gameObject().SetActive(!tokens.empty());
  if (!tokens.empty()) rewardIcon_->SetSprite(tokens);
}

std::string QuestParentPrefab::rewardPicture() const {
  return rewardIcon_->gameObject().activeSelf() ? rewardIcon_->sprite() : std::string();
}

// An empty action hides the advert button; otherwise its listener is replaced, so repeated
// renderings do not stack adverts on one tap.
void QuestParentPrefab::BindAd(std::function<void()> adAction) {
  adButton_->onClick.RemoveAllListeners();
  adButton_->gameObject().SetActive(static_cast<bool>(adAction));
  if (adAction) adButton_->onClick.AddListener(std::move(adAction));
}

// Makes the row claimable. A tap blocks the button, plays the slide-out and, at its end, runs
// CompleteAction followed by the backend claim. Older listeners go first, because a row is bound
// again whenever its quest is rendered while ready, and each leftover would claim once more.
void QuestParentPrefab::BindClaim(QuestManager& manager, Claim completeAction, std::function<void()> panelActions,
                                  bool isDaily, bool clearReadyAfter) {
  ActivateShineSequence(true);
  questButton_->gameObject().SetActive(true);
  questButton_->SetInteractable(true);
  questButton_->onClick.RemoveAllListeners();
  QuestManager* m = &manager;
  questButton_->onClick.AddListener([this, m, completeAction, panelActions, isDaily, clearReadyAfter] {
    // One claim per tap: the button goes until the row is filled again.
    questButton_->SetInteractable(false);
    QuestCompleteAnimation([this, m, completeAction, panelActions, isDaily, clearReadyAfter]() -> Task<void> {
      // The counts and the row's place change before the backend's reply is awaited, so pins and
      // order react without waiting for it.
      CompleteAction(*m, isDaily, panelActions);
      if (clearReadyAfter) isAlreadyInReadyToTurnIn = false;
      if (completeAction) co_await completeAction();
    });
    // Runs at the tap, while the row is still sliding, and a second time from CompleteAction once
    // the counts have dropped.
    if (panelActions) panelActions();
  });
}

// First rendering of a quest after BuildRows has cleared the manager's counts. Besides drawing, it
// registers the row with the manager and adds the quest to the counts, so it must run once per
// quest and rebuild. The returned category tells the panel which list the row belongs to.
QuestCategory QuestParentPrefab::InitializeQuestPrefab(QuestManager& manager, QuestList list, core::QuestSO& quest,
                                                       Claim completeAction, std::function<void()> adAction,
                                                       std::function<void()> panelActions, bool isDaily) {
  this->list = list;
  questIndex = quest.questIndex;
  Fill(quest);
  // The quest is the manager's own record, passed by reference, so this mark stays after the
  // rendering.
  if (quest.amount >= quest.requiredAmount) quest.isReadyToTurnIn = true;
  // A locked quest leaves before RegisterRow and before any count. It shows only its progress
  // numbers, its reward and the days until it unlocks.
  if (quest.isLocked) {
    LockedState(false, quest.remainingDayToUnlock);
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
      // Remembered so that OnKravoPassBought can render exactly these rows again when the pass is
      // bought.
      manager.premiumQuests.push_back({list, quest.questIndex, this});
      return QuestCategory::PremiumLocked;
    }
    PremiumState();
  }
  manager.activeQuestAmount += 1;
  const bool ready = quest.amount >= quest.requiredAmount;
  // Only a quest still in progress offers the advert. The list of conditions comes before the
  // action is moved, so a ready or completed quest hides the button.
  BindAd(ready || quest.isCompleted ? nullptr : std::move(adAction));
  // Completed wins over ready: a claimed quest at 5/5 must not become claimable again. At 3/5 the
  // quest is counted as in progress.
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
  // Marks that this row is already among the ready counts, which UpdateQuestPrefab checks before
  // it adds to them.
  isAlreadyInReadyToTurnIn = true;
  return QuestCategory::ReadyToTurnIn;
}

// Renders a quest again in the row it already has. Unlike the first rendering it neither registers
// the row nor counts the quest as active; only the step to ready changes the counts.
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
  // Brings the progress bar back and clears the days left, in case the row showed a locked quest
  // before. It also blocks the claim button, which BindClaim enables again if the quest is ready.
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
  // Goes back to the plain look first; BindClaim turns the shine on again when the quest can be
  // claimed.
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
  BindClaim(manager, std::move(completeAction), panelActions, isDaily, false);
  // Counts the step to ready only once. A quest going from 4/5 to 5/5 adds one; a further event
  // while it waits to be claimed adds nothing.
  if (!isAlreadyInReadyToTurnIn) {
    manager.unclaimedQuestCount += 1;
    (isDaily ? manager.dailyReadyToTurnInCount : manager.seasonalReadyToTurnInCount) += 1;
  }
  root_->transform().SetAsFirstSibling();
  // Comes after the counts have grown, because the panel's action redraws the pins from them.
  if (panelActions) panelActions();
  isAlreadyInReadyToTurnIn = true;
  return QuestCategory::ReadyToTurnIn;
}

// The local side of a claim. The counts fall before the panel's action runs, since SetPins reads
// them, and the claimed row moves to the bottom of its list.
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

void QuestParentPrefab::QuestCompleteAnimation(std::function<Task<void>()> onComplete) {
  // The resting x, put back once the slide has carried the contents away, so the row can be used
  // again.
  const float x = inner_->anchoredPosition().x;
  sequence.Kill();
  auto& tweens = root_->runtime().tweens();
  sequence = tweens.NewSequence();
  // Narrows the row to 0.9 and back within 0.06 seconds, then slides it 2 * 960 + 500 = 2420 units
  // to the right, well past the 1080-wide screen.
  sequence.Append(ui::TweenScale(*inner_, {0.9f, 1}, 0.03f))
      .Append(ui::TweenScale(*inner_, {1, 1}, 0.03f))
      .Append(ui::TweenAnchorPos(*inner_, {2 * kRowWidth + 500, inner_->anchoredPosition().y}, 0.8f)
                  .SetEase(platform::tween::Ease::InBack));
  // The tween can finish after the row is destroyed; the weak pointer lets the callback notice
  // that before it touches any member.
  std::weak_ptr<bool> alive = alive_;
  sequence.OnComplete([this, x, onComplete, alive] {
    if (alive.expired()) return;
    questButton_->gameObject().SetActive(false);
    inner_->SetAnchoredPosition({x, inner_->anchoredPosition().y});
    ActivateShineSequence(false);
    // Row, callback and alive mark are passed as parameters because a coroutine keeps its
    // parameters but not a lambda's captures, which vanish with the temporary lambda at the first
    // suspension.
    platform::task::Forget([](QuestParentPrefab* row, std::function<Task<void>()> done,
                              std::weak_ptr<bool> alive) -> Task<void> {
      if (done) co_await done();
      // The row may have been destroyed while the claim was awaited, so it is checked again. The
      // event comes after the claim, so the panel refreshes from the state the claim left behind.
      if (!alive.expired() && row->QuestCompleteEvent) row->QuestCompleteEvent();
    }(this, onComplete, alive));
  });
}

// Takes away the claim button, its listeners and the ready mark, so the row can carry another
// quest. Without clearing the mark, a new quest that becomes ready would not be counted.
void QuestParentPrefab::ResetQuest() {
  questButton_->gameObject().SetActive(false);
  questButton_->SetInteractable(true);
  questButton_->onClick.RemoveAllListeners();
  isAlreadyInReadyToTurnIn = false;
}

void QuestParentPrefab::CompletedState() {
  // A completed quest keeps its bar and shows "DONE" where the progress numbers were.
  questButton_->gameObject().SetActive(false);
  questProgressParent_->SetActive(true);
  completeText_->gameObject().SetActive(false);
  questProgressAmount_->SetText("DONE");
}

// `active` stands for the progress bar, not for the lock: false hides the bar, shows the overlay
// and writes the days left, while true only shows the bar and leaves the overlay to the caller.
// The claim button is blocked either way.
void QuestParentPrefab::LockedState(bool active, int32_t n) {
  questButton_->SetInteractable(false);
  questProgressParent_->SetActive(active);
  if (!active) {
    questDescription_->SetText(UnlocksInText(n));
    lockedObj_->SetActive(true);
  }
  // SortSeasonal orders the locked rows by this number.
  remainingDaysToUnlock = n;
}

void QuestParentPrefab::PremiumState() {
  premiumMark_->SetActive(true);
  lockedObj_->SetActive(false);
}

void QuestParentPrefab::PremiumStateLocked() {
  premiumMark_->SetActive(true);
  lockedObj_->SetActive(true);
}

// Switches between the progress bar and the ready text with its shine. The material is set only
// while the row shines, which is how SetQuestClaimableShine knows whether there is one to animate.
void QuestParentPrefab::ActivateShineSequence(bool active) {
  questProgressParent_->SetActive(!active);
  completeText_->gameObject().SetActive(active);
  shine_->GetComponent<ui::Image>()->SetSharedMaterial(active ? QuestParentShineMaterial() : nullptr);
  shine_->SetActive(active);
}

// Called for every row at each step of the panel's shine tween, shining or not. A row that does
// not shine has no shared material, so only the colour of its hidden overlay changes.
void QuestParentPrefab::SetQuestClaimableShine(float t) {
  auto* image = shine_->GetComponent<ui::Image>();
  if (const auto& material = image->sharedMaterial()) material->SetFloat("_power", t);
  // The band brightens and dims with the shine.
  image->SetColor({1, 0.95f, 0.6f, ShineAlpha(t)});
}

bool QuestParentPrefab::shineShown() const { return shine_->activeSelf(); }

void QuestParentPrefab::CloseWatchAdBadge() { adButton_->gameObject().SetActive(false); }

// ---- panel ----

backend::actions::MenuActions* QuestPanel::Actions() const {
  // Asked anew at each use, because the connection can come and go. The result is null while there
  // is none, so callers must check it.
  auto* f = flow_ ? flow_() : nullptr;
  return f ? &f->actions() : nullptr;
}

void QuestPanel::Build(QuestManager& manager, std::function<client::ConnectionManager*()> flow,
                       ui::RectTransform& parent, ui::RectTransform* buttonParent, QuestScreenHooks hooks) {
  // The manager, the flow and the hooks are stored before anything is created, since listeners and
  // later steps of this method use them.
  manager_ = &manager;
  flow_ = std::move(flow);
  hooks_ = std::move(hooks);
  // Without the menu's own, the adverts come from the client's ad service;
  // their rewards reach the quests through it (the refill through the flow).
  if (!hooks_.showWatchAdQuestAd)
    hooks_.showWatchAdQuestAd = [this] {
      // The advert service is looked up at the tap, so it need not exist yet when the screen is
      // built.
      if (auto* ads = core::Service<core::RewardedAds>::Get(runtime())) ads->ShowWatchAdQuestAdMax(nullptr);
    };
  if (!hooks_.showQuestRefillAd)
    hooks_.showQuestRefillAd = [this] {
      if (auto* ads = core::Service<core::RewardedAds>::Get(runtime())) ads->ShowQuestRewardedAdMax(nullptr);
    };
  // Opaque: the menu does not show through the screen.
  panel_ = parts::Box("QuestPanel", parent, {1080, 1920}, 0, {parts::kPanel.r, parts::kPanel.g, parts::kPanel.b, 1});
  auto& p = ui::Rt(*panel_);
  parts::Label("Title", p, "QUESTS", 70, {600, 100}, 860);
  seasonText_ = parts::Label("SeasonName", p, "", 40, {500, 50}, 790);
  ui::Rt(seasonText_->gameObject()).SetAnchoredPosition({-240, 790});
  expiryText_ = parts::Label("PassExpiry", p, "", 40, {300, 50}, 790);
  ui::Rt(expiryText_->gameObject()).SetAnchoredPosition({340, 790});
  // The tabs share their row by weight: the open one three times the others.
  auto* tabs = ui::CreateUiObject("Tabs", &p);
  ui::Rt(*tabs).SetSizeDelta({1040, 110});
  ui::Rt(*tabs).SetAnchoredPosition({0, 680});
  auto* row = tabs->AddComponent<ui::HorizontalLayoutGroup>();
  row->spacing = 10;
  row->childControlWidth = true;
  row->childControlHeight = false;  // each tab keeps its height
  row->childAlignment = ui::TextAnchor::MiddleCenter;
  auto& t = ui::Rt(*tabs);
  tabs_[DailyTab].Build(t, "DailyTabButton", "DAILY", "fx_Skyrise", [this] {
    parts::Click();
    OpenDailyQuests();
  });
  tabs_[CareerTab].Build(t, "CareerTabButton", "CAREER", "chest_victory", [this] {
    parts::Click();
    OpenCareerQuests();
  });
  tabs_[SeasonalTab].Build(t, "SeasonalTabButton", "SEASONAL", "tokens", [this] {
    parts::Click();
    OpenSeasonalQuests();
  });
  tabs_[ZeroToHeroTab].Build(t, "ZeroToHeroTabButton", "ZERO TO HERO", "chest_gold", [this] {
    parts::Click();
    OpenZeroToHeroQuests();
  });
  tabs_[ThemedTab].Build(t, "EventTabButton", "EVENT", "fx_IceFX", [this] {
    parts::Click();
    OpenThemedQuests();
  });
  // Without its event each tab stays hidden.
  tabs_[ZeroToHeroTab].rect().gameObject().SetActive(false);
  tabs_[ThemedTab].rect().gameObject().SetActive(false);
  // Anchored to the tab's top right corner, so the pin stays there when the tab widens or narrows.
  auto cornerPin = [](QuestCanvasTabPrefab& tab, ui::Text** text) {
    GameObject* pin = Pin(tab.rect(), {-30, -30}, text);
    ui::Rt(*pin).SetAnchors({1, 1}, {1, 1});
    return pin;
  };
  dailyPin_ = cornerPin(tabs_[DailyTab], &dailyPinText_);
  careerPin_ = cornerPin(tabs_[CareerTab], &careerPinText_);
  seasonalPin_ = cornerPin(tabs_[SeasonalTab], &seasonalPinText_);
  zeroToHeroPin_ = cornerPin(tabs_[ZeroToHeroTab], &zeroToHeroPinText_);

  dailyContent_ = ui::CreateUiObject("DailyContent", &p);
  ui::Rt(*dailyContent_).SetSizeDelta({1080, 1300});
  auto& dc = ui::Rt(*dailyContent_);
  dailyCounterText_ = parts::Label("DailyCounter", dc, "", 44, {300, 60}, 580);
  ui::Rt(dailyCounterText_->gameObject()).SetAnchoredPosition({-330, 580});
  newQuestCounterText_ = parts::Label("RefillTimer", dc, "", 34, {440, 60}, 580);
  ui::Rt(newQuestCounterText_->gameObject()).SetAnchoredPosition({70, 580});
  refillButton_ = Small("RefillButton", dc, "REFILL", {410, 580}, {200, 80}, nullptr);
  refillMessage_ = parts::Label("RefillMessage", dc, "", 32, {900, 50}, 520);
  const RowListParts daily = RowList(dc, 980, 20);
  dailyRows_ = daily.rows;
  // MakeScrollView adds the shades to the same viewport after the rows, which puts them above the
  // rows.
  dailyScroll_ = MakeScrollView(*daily.viewport, *daily.rows, *daily.scroll);
  comeBackForDaily_ = &parts::Label("ComeBackForDaily", dc, "Come back later for new daily quests!", 44,
                                    {900, 100}, 0)->gameObject();
  comeBackForDaily_->SetActive(false);
  dailyNotice_ = &parts::Label("BeginnerNotice", dc, "Finish the beginner quests to unlock the daily quests!", 44,
                               {900, 120}, 20)->gameObject();
  dailyNotice_->SetActive(false);
  adChest_.Build(dc, -580);
  // Placed inside the advert chest's box, so adChest_.Build must come first.
  watchAdInfo_ = InfoButton("WatchAdInfoButton", ui::Rt(*adChest_.root), {-420, 45}, [this] { OpenInfo(Info::WatchAd); });

  seasonalContent_ = ui::CreateUiObject("SeasonalContent", &p);
  ui::Rt(*seasonalContent_).SetSizeDelta({1080, 1300});
  const RowListParts seasonal = RowList(ui::Rt(*seasonalContent_), 1180, -30);
  seasonalRows_ = seasonal.rows;
  seasonalScroll_ = MakeScrollView(*seasonal.viewport, *seasonal.rows, *seasonal.scroll);
  seasonalInfo_ = InfoButton("SeasonalInfoButton", ui::Rt(*seasonalContent_), {470, 610}, [this] { OpenInfo(Info::Seasonal); });
  seasonalNotice_ = &parts::Label("BeginnerNotice", ui::Rt(*seasonalContent_),
                                  "Finish the beginner quests to unlock the seasonal quests!", 44, {900, 120}, 0)
                         ->gameObject();
  seasonalNotice_->SetActive(false);
  seasonalContent_->SetActive(false);
  careerContent_ = ui::CreateUiObject("CareerContent", &p);
  ui::Rt(*careerContent_).SetSizeDelta({1080, 1300});
  // Beside the career's chapter label (the strip fills the tab's top).
  careerInfo_ = InfoButton("CareerInfoButton", ui::Rt(*careerContent_), {-480, CareerPanel::kChapterY},
                           [this] { OpenInfo(Info::Career); });
  careerContent_->SetActive(false);
  zeroToHeroContent_ = ui::CreateUiObject("ZeroToHeroContent", &p);
  ui::Rt(*zeroToHeroContent_).SetSizeDelta({1080, 1300});
  zeroToHeroContent_->SetActive(false);
  themedContent_ = ui::CreateUiObject("ThemedContent", &p);
  ui::Rt(*themedContent_).SetSizeDelta({1080, 1300});
  themedContent_->SetActive(false);
  // Whether more rows lie above or below changes with every scroll step.
  for (ScrollView* view : {&dailyScroll_, &seasonalScroll_})
    view->scroll->onValueChanged.AddListener([this](platform::Vector2) { ActivateTint(); });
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
  notificationPopup_.Build(p, hooks_.enableMainMenuSwipe);
  // Must be set before the first SetAdChestFillBarr, which binds the chest button to this popup.
  // That call comes with BuildRows, after this method.
  adChest_.chestInfoPopup = menu::economy::ChestInfoPopup::Create(p, "AdChestInfoPopup");
  effectParent_ = parts::Box("ShineEffect", p, {1080, 1300}, 0, {1, 0.92f, 0.5f, 0.18f});
  // The effect covers the lists while it plays, and taps must still reach the rows beneath.
  effectParent_->GetComponent<ui::Image>()->raycastTarget = false;
  effectParent_->SetActive(false);
  // The info tooltip closes at a tap anywhere (its see-through backdrop).
  tooltipNegativeSpace_ = parts::Box("TooltipNegativeSpace", p, {1080, 1920}, 0, {0, 0, 0, 0.01f});
  tooltipNegativeSpace_->AddComponent<ui::Button>()->onClick.AddListener([this] {
    tooltip_->CloseTooltip();
    tooltipNegativeSpace_->SetActive(false);
  });
  tooltipNegativeSpace_->SetActive(false);
  auto* tip = ui::CreateUiObject("Tooltip", &p);
  ui::Rt(*tip).SetSizeDelta({450, 160});
  tooltip_ = tip->AddComponent<battle::screen::Tooltip>();
  tooltip_->Build();
  tip->SetActive(false);
  panel_->SetActive(false);

  // Without a parent for the buttons there is no opening button and no pin on it;
  // UpdateQuestMenuIndicator then returns at once.
  if (buttonParent) {
    auto* open = Small("QuestButton", *buttonParent, "QUESTS", {-380, -560}, {240, 110}, [this] { OpenQuestPanel(); });
    buttonPin_ = Pin(ui::Rt(open->gameObject()), {105, 40}, &buttonPinText_);
    // The career's own button opens the screen on its career tab.
    parts::MakeButton("CareerButton", *buttonParent, "Career", -520, [this] {
      parts::Click();
      OpenQuestPanel(CareerTab);
    });
  }

  // OnDestroy takes these four back by their position in subscriptions_, so the order here and
  // there must match.
  subscriptions_.push_back(manager.QuestsUpdated.Subscribe([this](core::QuestTypes k) { UpdateChangedQuests(k); }));
  subscriptions_.push_back(manager.DailyRefreshUsed.Subscribe([this] { OnDailyQuestRefreshUsed(); }));
  subscriptions_.push_back(manager.KravoPassBought.Subscribe([this] { OnKravoPassBought(); }));
  subscriptions_.push_back(manager.IsLiveOpsOpen.Subscribe([this] { SetLiveOpsQuestPanel(); }));
  // The event may have opened before this subscription existed, so its present state is checked as
  // well.
  if (manager.liveOpsOpen) SetLiveOpsQuestPanel();
  if (auto* ads = core::Service<core::RewardedAds>::Get(runtime())) {
    // Kept to compare later: OnDestroy unsubscribes only if the running service is still this one.
    ads_ = ads;
    adSubscription_ = ads->AdWatched.Subscribe([this] { InitializeAdChestProgress(); });
  }
  // The season's name and end come with the connection. Without it the name written to the label
  // below is whatever the member already holds.
  if (auto* f = flow_ ? flow_() : nullptr) {
    refreshSubscription_ = f->menuFlow().DayEndRefreshForQuest.Subscribe([this] { DayEndRefreshForQuest(); });
    const auto& pass = f->lobbyApi().tables.SeasonPass;
    seasonName = pass.SeasonName.value_or("");
    expirationDate = pass.SeasonPassExiprationDate;
  }
  seasonText_->SetText(seasonName);
  expiryText_->SetText(ExpiryText(expirationDate - runtime().EpochMilliseconds()));
}

// `active` means that the beginner stage is over. The flag is set before LockedSeasonalQuests,
// because unlocking opens the career tab, and ShowCareerContent uses the flag to choose between
// beginner section and career.
void QuestPanel::SetQuestsAvailable(bool active) {
  if (manager_) manager_->countQuest = active;
  BeginnerQuestsComplete = active;
  LockedSeasonalQuests(!active);
  // Before the first BuildRows the counts are not filled; that method sets the pins itself at its
  // end.
  if (built_) SetPins();
}

// Swaps both lists for their notices, or back. The parent of the rows is the viewport, so hiding
// it takes the backdrop and the scrolling along with the rows.
void QuestPanel::LockedSeasonalQuests(bool locked) {
  dailyRows_->gameObject().transform().parent()->gameObject().SetActive(!locked);
  seasonalRows_->gameObject().transform().parent()->gameObject().SetActive(!locked);
  dailyNotice_->SetActive(locked);
  seasonalNotice_->SetActive(locked);
  if (locked) {
    seasonText_->SetText("Locked");
    return;
  }
  seasonText_->SetText(seasonName);
  // Opened again so that the career tab changes from the beginner section to the career's
  // chapters.
  OpenCareerQuests();
}

ui::RectTransform& QuestPanel::careerContent() const { return ui::Rt(*careerContent_); }
ui::RectTransform& QuestPanel::themedContent() const { return ui::Rt(*themedContent_); }

void QuestPanel::HostCareer(CareerPanel& panel, CareerManager* manager) {
  careerPanel_ = &panel;
  careerManager_ = manager;
  // The career panel was added to the same content after this button and would cover it; moving
  // the button last puts it back on top.
  careerInfo_->gameObject().transform().SetAsLastSibling();
  if (!manager) return;
  std::weak_ptr<bool> alive = alive_;
  // The manager keeps these callbacks and may outlive the screen, so each checks the alive mark
  // first.
  manager->BindCareerPin([this, alive](bool on) {
    if (!alive.expired()) SetCareerPin(on);
  });
  manager->updateQuestMenuIndicator = [this, alive] {
    if (!alive.expired()) UpdateQuestMenuIndicator();
  };
}

// Connects the beginner section with the screen: its callbacks switch the lists on, set the pins
// and play the effect. The manager may be null; then only the section's own callbacks are
// connected.
void QuestPanel::HostBeginnerSection(BeginnerQuestSection& section, BeginnerQuestManager* manager) {
  beginnerSection_ = &section;
  beginnerManager_ = manager;
  careerInfo_->gameObject().transform().SetAsLastSibling();
  std::weak_ptr<bool> alive = alive_;
  auto live = [alive] { return !alive.expired(); };
  section.setQuestsAvailable = [this, live](bool active) {
    if (live()) SetQuestsAvailable(active);
  };
  section.setBeginnerPin = [this, live](int32_t count) {
    if (live()) SetBeginnerPin(count);
  };
  // The section's pin is the beginner stage's (its reward waiting); once the
  // stage is over the tab shows the career's own pin.
  section.setCareerPin = [this, live](bool on) {
    if (!live()) return;
    // Turning the stage's pin off also drops the count of ready beginner quests; otherwise SetPins
    // would go on showing the old number.
    beginnerStagePin_ = on;
    if (!on) beginnerPinCount_ = 0;
    SetPins();
  };
  section.playShineParticles = [this, live] {
    if (live()) PlayShineParticles();
  };
  // Its rows scroll with tints like the lists.
  if (auto* up = section.rowsContent().gameObject().transform().parent()) {
    auto& viewport = ui::Rt(up->gameObject());
    if (auto* scroll = up->gameObject().GetComponent<ui::ScrollRect>()) {
      beginnerScroll_ = MakeScrollView(viewport, section.rowsContent(), *scroll);
      scroll->onValueChanged.AddListener([this](platform::Vector2) { ActivateTint(); });
    }
  }
  if (manager)
    manager->updateQuestMenuIndicator = [this, live] {
      if (live()) UpdateQuestMenuIndicator();
    };
}

ui::RectTransform& QuestPanel::zeroToHeroContent() const { return ui::Rt(*zeroToHeroContent_); }

void QuestPanel::HostZeroToHero(menu::liveops::ZeroToHeroManager& manager) {
  zeroToHero_ = &manager;
  // The pin object is handed to the manager; SetPins does not touch it, and the panel itself only
  // writes its number.
  manager.zeroToHeroNotif = zeroToHeroPin_;
  std::weak_ptr<bool> alive = alive_;
  auto live = [alive] { return !alive.expired(); };
  manager.questPanel.setQuestNotifText = [this, live](int32_t n) {
    if (live()) zeroToHeroPinText_->SetText(std::to_string(n));
  };
  manager.questPanel.disableZeroToHeroEvent = [this, live] {
    if (live()) DisableZeroToHeroEvent();
  };
  manager.questPanel.updateQuestMenuIndicator = [this, live] {
    if (live()) UpdateQuestMenuIndicator();
  };
  tabs_[ZeroToHeroTab].rect().gameObject().SetActive(!menu::liveops::ZeroToHeroManager::zeroToHeroComplete);
}

void QuestPanel::DisableZeroToHeroEvent() {
  tabs_[ZeroToHeroTab].rect().gameObject().SetActive(false);
  // Read before the content is hidden. If the player was on this tab, the daily tab opens in its
  // place, so the screen is not left without content.
  const bool shown = zeroToHeroContent_->activeSelf();
  zeroToHeroContent_->SetActive(false);
  if (shown) OpenDailyQuests();
  UpdateQuestMenuIndicator();
}

bool QuestPanel::zeroToHeroTabShown() const { return tabs_[ZeroToHeroTab].rect().gameObject().activeSelf(); }
std::string QuestPanel::ZeroToHeroPinText() const {
  return zeroToHeroPin_ && zeroToHeroPin_->activeSelf() ? zeroToHeroPinText_->text() : std::string();
}

void QuestPanel::SetBeginnerPin(int32_t count) {
  // A negative count is stored as 0, which hides the number and lets the waiting stage reward
  // decide about the pin.
  beginnerPinCount_ = std::max(count, 0);
  SetPins();
}

void QuestPanel::SetCareerPin(bool on) {
  careerQuestPin_ = on;
  SetPins();
}

bool QuestPanel::careerPinShown() const { return careerPin_ && careerPin_->activeSelf(); }
std::string QuestPanel::CareerPinText() const { return careerPinShown() ? careerPinText_->text() : std::string(); }

// The pin on the menu's button adds up what waits on all tabs: two ready quests and one career
// reward show 3. Beginner quests count only while that stage runs, and the event's items only
// until the event is complete.
void QuestPanel::UpdateQuestMenuIndicator() {
  if (!buttonPin_ || !manager_) return;
  int32_t n = manager_->unclaimedQuestCount;
  if (careerManager_) n += careerManager_->unclaimedRewardCount;
  if (beginnerManager_ && !BeginnerQuestsComplete) n += beginnerManager_->UnclaimedQuestCount;
  if (zeroToHero_ && !menu::liveops::ZeroToHeroManager::zeroToHeroComplete)
    n += menu::liveops::ZeroToHeroManager::unclaimedZeroToHeroItemsCount;
  buttonPin_->SetActive(n > 0);
  buttonPinText_->SetText(std::to_string(n));
}

// The career tab shows the beginner section until the beginner stage is over.
void QuestPanel::ShowCareerContent() {
  const bool beginner = !BeginnerQuestsComplete && beginnerSection_;
  if (beginnerSection_) beginnerSection_->gameObject().SetActive(beginner);
  if (careerPanel_) {
    if (beginner) careerPanel_->Close();
    else careerPanel_->Open();
  }
  // The career's info belongs to the career's chapters.
  careerInfo_->gameObject().SetActive(!beginner);
  // The career's chapters have no shades of their own here, so no list is current while they show.
  scrollRect_ = beginner ? &beginnerScroll_ : nullptr;
}

QuestPanel::ScrollView QuestPanel::MakeScrollView(ui::RectTransform& viewport, ui::RectTransform& content,
                                                  ui::ScrollRect& scroll) {
  ScrollView view{&scroll, &viewport, &content};
  // One number serves as both anchor and pivot: 1 holds the piece against the viewport's top edge,
  // 0 against its bottom edge. None of them takes taps, so rows under a shade stay usable.
  auto tint = [&](const char* name, float y, platform::Vector2 size, platform::Color colour) {
    auto* object = parts::Box(name, viewport, size, 0, colour);
    auto& rt = ui::Rt(*object);
    rt.SetAnchors({0.5f, y}, {0.5f, y});
    rt.SetPivot({0.5f, y});
    rt.SetAnchoredPosition({0, 0});
    object->GetComponent<ui::Image>()->raycastTarget = false;
    object->SetActive(false);
    return object;
  };
  view.topTint = tint("TopTint", 1, {kRowWidth + 20, 50}, {0, 0, 0, 0.45f});
  view.bottomTint = tint("BottomTint", 0, {kRowWidth + 20, 50}, {0, 0, 0, 0.45f});
  view.bottomArrow = tint("BottomArrow", 0, {90, 24}, {0.95f, 0.85f, 0.35f, 1});
  return view;
}

// Shows the shades only for the list of the open tab. With rows 1500 high in a window of 980,
// scrolled by 200, `below` is 1500 - 980 - 200 = 320, the part still hidden underneath. Above
// YValueBottom this shows the lower shade and the arrow, while the 200 is compared with YValueTop
// for the upper one.
void QuestPanel::ActivateTint() {
  for (ScrollView* view : {&dailyScroll_, &seasonalScroll_, &beginnerScroll_}) {
    if (!view->scroll) continue;
    const bool current = view == scrollRect_;
    const float y = view->content->anchoredPosition().y;
    // How far the list reaches below its window.
    const float below = view->content->rect().height - view->viewport->rect().height - y;
    view->topTint->SetActive(current && y > YValueTop);
    const bool more = current && below > YValueBottom;
    view->bottomTint->SetActive(more);
    view->bottomArrow->SetActive(more);
  }
}

bool QuestPanel::topTintShown() const { return scrollRect_ && scrollRect_->topTint->activeSelf(); }
bool QuestPanel::bottomTintShown() const { return scrollRect_ && scrollRect_->bottomTint->activeSelf(); }

void QuestPanel::ApplyShine(float t) {
  shineValue_ = t;
  for (auto& row : dailyQuestPrefabs) row->SetQuestClaimableShine(t);
  for (auto& row : seasonalQuestPrefabs) row->SetQuestClaimableShine(t);
  // Ends at the first index for which the section returns no row.
  if (beginnerSection_)
    for (int32_t i = 0; CareerQuestItem* row = beginnerSection_->RowAt(i); ++i) row->SetQuestClaimableShine(t);
}

void QuestPanel::PlayShineParticles() {
  effectParent_->SetActive(true);
  // Playing again while the effect shows drops the old timer, which would otherwise hide the new
  // effect too early.
  effectTween_.Kill();
  std::weak_ptr<bool> alive = alive_;
  effectTween_ = runtime().tweens().DelayedCall(EFFECT_DURATION, [this, alive] {
    if (!alive.expired()) effectParent_->SetActive(false);
  });
  // Uses unscaled time, so the effect also ends while the game's time is slowed or stopped.
  effectTween_.SetUnscaled(true);
}

bool QuestPanel::shineParticlesShown() const { return effectParent_ && effectParent_->activeSelf(); }

void QuestPanel::OpenInfo(Info which) {
  using K = core::LocalizedStringEnum;
  // The advert information is the starting choice; the other two cases replace the button the
  // tooltip points at.
  ui::RectTransform* at = watchAdInfo_;
  std::string text;
  switch (which) {
    case Info::WatchAd: text = Titled(K::WATCHANADRULE, "Watch an ad anywhere in the game and get a reward."); break;
    case Info::Seasonal:
      at = seasonalInfo_;
      text = Titled(K::COMPLETETHESEASONALQUESTS, "Complete the seasonal quests and earn Season Tokens!");
      break;
    case Info::Career:
      at = careerInfo_;
      text = Titled(K::COMPLETEALLTHEQUESTSOFACHAPTER,
                    "Complete all the quests of a chapter to receive a reward and unlock the next chapter!");
      break;
  }
  tooltip_->gameObject().SetActive(true);
  tooltip_->InitializeTooltipAsChild(at, text, battle::screen::PointerDirection::Top,
                                     battle::screen::PointerAlignment::Right, "", 450, false);
  tooltip_->OpenTooltip();
  tooltipNegativeSpace_->SetActive(true);
  // The backdrop goes to the front first and the tooltip after it, so a tap beside the tooltip
  // hits the backdrop and closes both.
  tooltipNegativeSpace_->transform().SetAsLastSibling();
  tooltip_->transform().SetAsLastSibling();
}

std::string QuestPanel::InfoText() const {
  return tooltip_ && tooltip_->isOpen() && tooltip_->innerText ? tooltip_->innerText->text() : std::string();
}

// OpenQuestPanel may have built the rows already. BuildRows clears its lists and counts first, so
// a second run does not double them.
void QuestPanel::Start() { BuildRows(); }

void QuestPanel::OnDestroy() {
  refillTween_.Kill();
  shineTween_.Kill();
  effectTween_.Kill();
  *alive_ = false;
  // Dropping the only strong reference makes the weak pointers held by tweens, tasks and managers
  // expire, so their callbacks do nothing from here on.
  alive_.reset();
  // If the service has been replaced or removed meanwhile, ads_ points to an object that may be
  // gone and must not be used.
  if (ads_ && core::Service<core::RewardedAds>::Get(runtime()) == ads_) ads_->AdWatched.Unsubscribe(adSubscription_);
  if (!manager_) return;
  // The same care for the quest manager: it is touched only if it is still the running one. Its
  // lists are cleared because they hold pointers to this screen's rows.
  if (QuestManager::Instance() == manager_) {
    manager_->QuestsUpdated.Unsubscribe(subscriptions_[0]);
    manager_->DailyRefreshUsed.Unsubscribe(subscriptions_[1]);
    manager_->KravoPassBought.Unsubscribe(subscriptions_[2]);
    manager_->IsLiveOpsOpen.Unsubscribe(subscriptions_[3]);
    manager_->ClearQuestDictionaries();
  }
  if (auto* f = flow_ ? flow_() : nullptr; f && refreshSubscription_ >= 0)
    f->menuFlow().DayEndRefreshForQuest.Unsubscribe(refreshSubscription_);
}

// Creates rows up to the index asked for and names them by position: "DailyQuest0", "DailyQuest1"
// and so on. Each row has its own allocation, so pointers kept in the lists and callbacks stay
// good when the vector grows.
QuestParentPrefab& QuestPanel::DailyRow(size_t i) {
  while (dailyQuestPrefabs.size() <= i)
    dailyQuestPrefabs.push_back(
        std::make_unique<QuestParentPrefab>(*dailyRows_, fmt::format("DailyQuest{}", dailyQuestPrefabs.size())));
  return *dailyQuestPrefabs[i];
}

QuestParentPrefab& QuestPanel::SeasonalRow(size_t i) {
  while (seasonalQuestPrefabs.size() <= i)
    seasonalQuestPrefabs.push_back(std::make_unique<QuestParentPrefab>(
        *seasonalRows_, fmt::format("SeasonalQuest{}", seasonalQuestPrefabs.size())));
  return *seasonalQuestPrefabs[i];
}

// Draws one daily quest and files its row. `update` chooses between the first rendering, which
// registers and counts the quest, and a later one, which does not.
void QuestPanel::RenderDaily(size_t i, bool update) {
  QuestManager& m = *manager_;
  auto& quests = m.DailyQuests();
  if (i >= quests.size()) return;
  core::QuestSO& q = quests[i];
  QuestParentPrefab& row = DailyRow(i);
  const int32_t index = static_cast<int32_t>(i);
  // Captures the index and not the quest, so the claim does not depend on a reference into a list
  // that may have changed by the time of the tap.
  QuestParentPrefab::Claim claim = [this, index] { return manager_->AttemptDailyQuestComplete(index); };
  std::function<void()> ad;
  // Only quests about watching adverts get the advert button; for the others the empty function
  // hides it.
  if (q.questType == core::QuestTypes::WatchAd && hooks_.showWatchAdQuestAd) ad = hooks_.showWatchAdQuestAd;
  QuestParentPrefab* r = &row;
  auto after = [this, r] { UpdateQuestPanel(true, *r); };
  const QuestCategory c = update ? row.UpdateQuestPrefab(m, QuestList::Daily, q, claim, ad, after, true)
                                 : row.InitializeQuestPrefab(m, QuestList::Daily, q, claim, ad, after, true);
  // Runs after the claim has finished, and refreshes counter, order, refill button and pins.
  row.QuestCompleteEvent = [this] { UpdatePanel(); };
  FileDaily(row, c);
}

// The caller chooses the row, because free and premium quests have separate lists but share one
// set of rows. The index counts within `list`, not within the rows.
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
  // Rows are used again, not destroyed. All are hidden here and Fill shows those that get a quest,
  // so surplus rows stay hidden when there are fewer quests than before.
  for (auto& row : dailyQuestPrefabs) {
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
  // Premium quests take the rows after the free ones: with four free quests, the first premium
  // quest goes to row 4.
  for (size_t j = 0; j < m.PremiumSeasonalQuests().size(); ++j)
    RenderSeasonal(QuestList::Premium, j, SeasonalRow(free + j), false);
  totalSeaosanlQuest = static_cast<int32_t>(free + m.PremiumSeasonalQuests().size());
  m.UpdateQuestInformation();
  // Sorting and pins come after all rows are filed and counted, since they read the lists and the
  // counts.
  SortSeasonal();
  SortDaily();
  SetPins();
  // Started only once, however often the rows are rebuilt. It swings between -0.6 and 0.6 without
  // end and drives the shine of all rows, so they shine in step.
  if (!shineTween_.IsActive()) {
    std::weak_ptr<bool> alive = alive_;
    shineTween_ = runtime()
                      .tweens()
                      .Value<float>(-0.6f, 0.6f, 1.0f,
                                    [this, alive](float t) {
                                      if (!alive.expired()) ApplyShine(t);
                                    })
                      .SetEase(platform::tween::Ease::Linear)
                      .SetLoops(-1, platform::tween::LoopType::Yoyo);
  }
  // Until this is set, the handlers for quest changes return at once, because there are no rows to
  // draw into.
  built_ = true;
}

// Takes the row out of every list before adding it, so it stands in at most one. Otherwise a quest
// that moved from in progress to ready would be sorted twice.
void QuestPanel::FileDaily(QuestParentPrefab& row, QuestCategory c) {
  for (auto* list : {&completedDailyQuests, &readyToTurnInDailyQuests, &inProgressDailylQuests})
    std::erase(*list, &row);
  if (c == QuestCategory::Completed) completedDailyQuests.push_back(&row);
  else if (c == QuestCategory::ReadyToTurnIn) readyToTurnInDailyQuests.push_back(&row);
  else if (c == QuestCategory::Daily) inProgressDailylQuests.push_back(&row);
}

// The seasonal counterpart. Premium quests without the pass share the list of the locked ones, and
// premium quests with it that of the seasonal ones in progress.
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
  // From top to bottom this gives ready, in progress, completed. Within a group the order turns
  // round, because each row goes to the very top: a list of A, B shows B above A.
  for (auto* list : {&completedDailyQuests, &inProgressDailylQuests, &readyToTurnInDailyQuests})
    for (auto* row : *list) row->gameObject().transform().SetAsFirstSibling();
}

// From top to bottom this gives ready, in progress, locked, completed.
void QuestPanel::SortSeasonal() {
  for (auto* row : completedSeasonalQuests) row->gameObject().transform().SetAsFirstSibling();
  std::vector<QuestParentPrefab*> locked = lockedSeasonalQuests;
  // Sorted with the longest wait first, because the row moved last ends on top. Waits of 5, 2 and
  // 9 days are moved as 9, 5, 2 and read 2, 5, 9 from the top. The sort works on a copy, so the
  // filed list keeps its order.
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
    if (!object) return;
    object->SetActive(n > 0);
    text->SetText(std::to_string(n));
  };
  // During the beginner stage the daily list is locked, so its pin stays hidden whatever the count
  // says.
  pin(dailyPin_, dailyPinText_, BeginnerQuestsComplete ? m.dailyReadyToTurnInCount : 0);
  pin(seasonalPin_, seasonalPinText_, m.seasonalReadyToTurnInCount);
  // The career tab: the ready beginner quests, or the waiting stage reward,
  // while the beginner stage is open; the career's pin after it.
  if (BeginnerQuestsComplete) {
    careerPin_->SetActive(careerQuestPin_);
    careerPinText_->SetText("");
  } else if (beginnerPinCount_ > 0) {
    pin(careerPin_, careerPinText_, beginnerPinCount_);
  } else {
    careerPin_->SetActive(beginnerStagePin_);
    careerPinText_->SetText("");
  }
  UpdateQuestMenuIndicator();
}

void QuestPanel::SetDailyCounter() {
  const auto& quests = manager_->DailyQuests();
  const auto open = std::count_if(quests.begin(), quests.end(), [](const auto& q) { return !q.isCompleted; });
  dailyCounterText_->SetText(fmt::format("{}/{}", open, kDailySlots));
  // The message appears when no daily quest is open, be they all completed or the list empty.
  comeBackForDaily_->SetActive(open == 0);
}

// Chooses what a tap on the refill button does: open the popup, or explain why there is no refill
// now. It depends on the open quests and on the user's waiting time, so it runs again whenever
// either may have changed.
void QuestPanel::SetRefillButton() {
  const auto& quests = manager_->DailyQuests();
  const auto open = std::count_if(quests.begin(), quests.end(), [](const auto& q) { return !q.isCompleted; });
  const auto* user = core::User::Instance();
  const bool cooling = user && user->NextDailyQuestADRefreshDate >= runtime().EpochMilliseconds();
  runtime().settings().SetInt("IsRefillOpen", cooling || open > 4 ? 1 : 0);
  refillButton_->onClick.RemoveAllListeners();
  parts::SetButton(refillButton_, !cooling);
  // Two quests need two free slots out of six, so at most four may be open. With five open the
  // player gets the message about empty slots.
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
  // Hour and minute come straight from the epoch time and are thus UTC: the hours since 1970
  // modulo 24, and the minutes modulo 60.
  newQuestCounterText_->SetText(
      RefillTimerText(static_cast<int>((now / 3'600'000) % 24), static_cast<int>((now / 60'000) % 60)));
}

// Only the pins change here, for either kind of row. Sorting waits for UpdatePanel, which runs
// once the slide and the claim are done.
void QuestPanel::UpdateQuestPanel(bool daily, QuestParentPrefab&) { SetPins(); }

void QuestPanel::UpdatePanel() {
  SetDailyCounter();
  SortDaily();
  SortSeasonal();
  SetRefillButton();
  SetPins();
}

void QuestPanel::UpdateSeasonalQuest(const QuestTypeListElement& e) {
  // An entry without a row, or whose index the manager no longer finds, is skipped. The index is
  // used as a position in the quest list below, so this check has to come first.
  if (!e.questScript || !manager_->Find(e.list, e.index)) return;
  RenderSeasonal(e.list, static_cast<size_t>(e.index), *e.questScript, true);
  SortSeasonal();
  SetPins();
}

void QuestPanel::UpdateDailyQuest(const QuestTypeListElement& e) {
  // The same check as for the seasonal quests. The row itself is found by index in RenderDaily.
  if (!e.questScript || !manager_->Find(QuestList::Daily, e.index)) return;
  RenderDaily(static_cast<size_t>(e.index), true);
  SetRefillButton();
  SetDailyCounter();
  SortDaily();
  SetPins();
}

// Draws again only the rows whose quests depend on the kind of event that was reported. Some of
// the manager's lists hold a single sort of row and go straight to its handler; the mixed ones are
// split entry by entry.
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
      // A gain of gold refreshes the chest quests as well as the gold quests.
      seasonal(m.gainGoldQuests);
      daily(m.dailyGainGoldQuests);
      seasonal(m.chestQuests);
      daily(m.dailyChestQuests);
      break;
    case T::StayOnline: mixed(m.onlineMinuteQuests); break;
    case T::DailyDealClaim: seasonal(m.dailyDealClaimQuests); daily(m.dailyDailyDealClaimQuests); break;
    case T::ObtainCard: daily(m.dailyObtainCardQuests); seasonal(m.seasonalObtainCardQuests); break;
    case T::WatchAd:
      // All advert buttons are hidden first; the renderings that follow show them again where an
      // advert is still on offer.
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
  // The ready marks must go before the rows are drawn, because the rows now carry other quests and
  // each new ready one has to be counted.
  for (auto& row : dailyQuestPrefabs) row->ResetQuest();
  for (size_t i = 0; i < manager_->DailyQuests().size(); ++i) RenderDaily(i, true);
  SetRefillButton();
  SortDaily();
  SetDailyCounter();
  SetPins();
  // Closed by the refill's arrival and not by a tap, hence without the click sound.
  CloseRefillPopup(false);
}

// The refill popup: its window grows from 0.8 as it opens; its watch button
// shows the refill advert, whose reward asks the backend for the refill
// (the new quests arrive with DailyRefreshUsed).
void QuestPanel::OpenRefillPopup() {
  parts::Click();
  auto& window = ui::Rt(*refillWindow_);
  // The small starting size is set before the popup is shown, so the window never appears at full
  // size first.
  window.SetLocalScale({0.8f, 0.8f});
  refillPopup_->SetActive(true);
  refillTween_.Kill();
  refillTween_ = ui::TweenScale(window, {1, 1}, 0.2f).SetEase(platform::tween::Ease::OutBack);
}

void QuestPanel::CloseRefillPopup(bool click) {
  if (click) parts::Click();
  refillPopup_->SetActive(false);
}

void QuestPanel::OnKravoPassBought() {
  if (!built_) return;
  const std::vector<QuestTypeListElement> premium = manager_->premiumQuests;
  for (const auto& e : premium) {
    if (!e.questScript || !manager_->Find(e.list, e.index)) continue;
    // Clears what the row showed while it was locked, before the same quest is drawn with the
    // pass.
    e.questScript->ResetQuest();
    RenderSeasonal(e.list, static_cast<size_t>(e.index), *e.questScript, true);
  }
  SortSeasonal();
}

// A new day can change every list, so everything is built anew instead of row by row.
void QuestPanel::DayEndRefreshForQuest() { BuildRows(); }

// Hands the chest bar its claim action. The bar drops it while the chest is not full, so this can
// be called at any time after Build.
void QuestPanel::InitializeAdChestProgress() {
  std::weak_ptr<bool> alive = alive_;
  adChest_.SetAdChestFillBarr([this, alive] {
    if (!alive.expired()) platform::task::Forget(AttemptAdWatchComplete());
  });
}

// Claims the full advert chest. The counter is reset only after a reply has come, so without a
// connection or an answer the chest stays claimable.
Task<void> QuestPanel::AttemptAdWatchComplete() {
  parts::Click();
  auto* actions = Actions();
  if (!actions) co_return;
  // Taken before the wait, because the screen may be gone when the reply arrives and `this` could
  // then no longer be read.
  std::weak_ptr<bool> alive = alive_;
  const std::optional<nlohmann::json> reply = co_await actions->ClaimAdWatchChest();
  if (alive.expired() || !reply) co_return;
  if (auto* grant = core::Service<core::RewardGrantServices>::Get(runtime())) {
    // A reply that is not an object, or has no "reward" entry, leads to a null reward instead of
    // an exception from value().
    const nlohmann::json reward = reply->is_object() ? reply->value("reward", nlohmann::json()) : nlohmann::json();
    grant->ParseRewards(reward, "Login", "Login");
  }
  if (auto* user = core::User::Instance()) user->DailyQuestWatchedADCount = 0;
  // Draws the bar again from the count just set to 0, which also turns the button back from
  // claiming to showing the contents.
  InitializeAdChestProgress();
}

bool QuestPanel::isOpen() const { return panel_ && panel_->activeSelf(); }

void QuestPanel::OpenQuestPanel() { OpenQuestPanel(BeginnerQuestsComplete ? DailyTab : CareerTab); }

void QuestPanel::OpenQuestPanel(Tab tab) {
  StoreQuestRefreshCheck(runtime().settings(), runtime().EpochMilliseconds());
  parts::Sound("ui_transition_up");
  if (hooks_.enableMainMenuSwipe) hooks_.enableMainMenuSwipe(false);
  // Opened before Start has run, the screen builds its rows here, so it never shows empty lists.
  if (!built_) BuildRows();
  panel_->SetActive(true);
  // Tab state: the daily list once the beginner stage is over, else the
  // career tab; another screen may ask for the career tab at once.
  ShowTab(tab == DailyTab      ? dailyContent_
          : tab == SeasonalTab ? seasonalContent_
          : tab == ZeroToHeroTab && zeroToHeroTabShown() ? zeroToHeroContent_
                                                         : careerContent_);
  newQuestCounterText_->gameObject().SetActive(tab != SeasonalTab);
  if (tab == CareerTab && BeginnerQuestsComplete) LogTab(true, "Career");
  // Asks only after the panel is active and the tab chosen, because both are conditions of the
  // prompt.
  MaybeAskForNotifications();
  if (runtime().settings().GetInt("FirstTimeQuestOpened", 0) == 0) runtime().settings().SetInt("FirstTimeQuestOpened", 1);
  RefreshRefillTimer();
  // Stops the earlier timer, so opening an already open screen does not leave two running. The
  // text was refreshed just above because the first tick comes only after 10 seconds.
  CancelInvoke("RefillTimer");
  InvokeRepeating("RefillTimer", 10, 10, [this] { RefreshRefillTimer(); });
}

void QuestPanel::CloseQuestPanel() {
  parts::Sound("ui_transition_down");
  // The countdown need not run while the screen is hidden; opening it refreshes the text and
  // starts the timer again.
  CancelInvoke("RefillTimer");
  panel_->SetActive(false);
  if (hooks_.enableMainMenuSwipe) hooks_.enableMainMenuSwipe(true);
}

// The tab state: the open tab's content and look, the others' off; the
// current list for the tints.
void QuestPanel::ShowTab(GameObject* content) {
  // The same index serves contents and tabs_, so this order must match the values of the Tab
  // constants. A content at the wrong place would light up another tab.
  GameObject* contents[] = {dailyContent_, careerContent_, seasonalContent_, zeroToHeroContent_, themedContent_};
  for (size_t i = 0; i < std::size(contents); ++i) {
    contents[i]->SetActive(contents[i] == content);
    tabs_[i].SetActive(contents[i] == content);
  }
  // The season's name and time left (or "Locked") head the seasonal list only.
  seasonText_->gameObject().SetActive(content == seasonalContent_);
  expiryText_->gameObject().SetActive(content == seasonalContent_);
  if (content == careerContent_) ShowCareerContent();
  else if (content == zeroToHeroContent_ || content == themedContent_) scrollRect_ = nullptr;
  else scrollRect_ = content == dailyContent_ ? &dailyScroll_ : &seasonalScroll_;
  // Last, because the shades depend on scrollRect_, which was chosen just above.
  ActivateTint();
}


void QuestPanel::OpenDailyQuests() {
  ShowTab(dailyContent_);
  newQuestCounterText_->gameObject().SetActive(true);
  MaybeAskForNotifications();
  // While the beginner stage runs, this tab shows only its notice and is logged as "Beginner".
  LogTab(isOpen(), BeginnerQuestsComplete ? "Daily" : "Beginner");
}

void QuestPanel::OpenSeasonalQuests() {
  ShowTab(seasonalContent_);
  newQuestCounterText_->gameObject().SetActive(false);
  // The seasonal list always opens at its top. ShowTab has already set the shades for the old
  // scroll position, so they are worked out once more.
  seasonalRows_->SetAnchoredPosition({seasonalRows_->anchoredPosition().x, 0});
  ActivateTint();
  LogTab(isOpen(), "Seasonal");
}

void QuestPanel::OpenZeroToHeroQuests() {
  // Ignored without the event's manager or while its tab is hidden, for instance once the event is
  // complete.
  if (!zeroToHero_ || !zeroToHeroTabShown()) return;
  ShowTab(zeroToHeroContent_);
  newQuestCounterText_->gameObject().SetActive(false);
  // The rows measure the player's counters as they are now.
  zeroToHero_->InitializeAllMissionsAndNotificationStatuses(false);
  zeroToHero_->SetTimeText();
  LogTab(isOpen(), "ZeroToHero");
}

void QuestPanel::OpenThemedQuests() {
  // The event's screens can call this while the quest screen is closed, so it is opened on the
  // daily tab first and then switched.
  if (!isOpen()) OpenQuestPanel(DailyTab);
  // Opened from the themed event's screens, which share the overlay layer: over them.
  panel_->transform().SetAsLastSibling();
  ShowTab(themedContent_);
  newQuestCounterText_->gameObject().SetActive(false);
  LogTab(isOpen(), "Thematic Live Ops");
}

void QuestPanel::SetLiveOpsQuestPanel() { tabs_[ThemedTab].rect().gameObject().SetActive(true); }
bool QuestPanel::themedTabShown() const { return tabs_[ThemedTab].rect().gameObject().activeSelf(); }

void QuestPanel::OpenCareerQuests() {
  ShowTab(careerContent_);
  newQuestCounterText_->gameObject().SetActive(true);
  LogTab(isOpen(), "Career");
}

// The first time the daily list shows after the beginner stage, the
// notification prompt asks once (the notification service remembers it).
void QuestPanel::MaybeAskForNotifications() {
  // Reads which content is active, so the tab must be switched before the call. All three have to
  // hold: the beginner stage is over, the daily list is the open tab and the screen is visible.
  if (!BeginnerQuestsComplete || !dailyContent_->activeSelf() || !isOpen()) return;
  if (runtime().settings().GetInt("DailyQuestTabShown", 0) == 1) return;
  auto* notifications = core::Service<core::NotificationServices>::Get();
  if (!notifications) return;
  notifications->ShowChestLocalNotificationPopUp();
  if (hooks_.enableMainMenuSwipe) hooks_.enableMainMenuSwipe(false);
  notificationPopup_.Show();
}

std::vector<QuestParentPrefab*> QuestPanel::DailyRowsShown() const {
  std::vector<QuestParentPrefab*> rows;
  for (auto& r : dailyQuestPrefabs)
    if (r->gameObject().activeSelf()) rows.push_back(r.get());
  // Rows are stored by quest index, but sorting moves only their objects, so the order seen on
  // screen comes from the sibling index.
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
std::string QuestPanel::DailyPinText() const { return dailyPin_->activeSelf() ? dailyPinText_->text() : ""; }
std::string QuestPanel::SeasonalPinText() const {
  return seasonalPin_->activeSelf() ? seasonalPinText_->text() : "";
}

QuestPanel* BuildQuestScreen(platform::engine::Runtime& runtime, std::function<client::ConnectionManager*()> flow,
                             ui::RectTransform& parent, ui::RectTransform* buttonParent, QuestScreenHooks hooks) {
  // Everything else depends on the quest manager; without it no objects are created and the caller
  // gets null.
  auto* manager = core::Service<QuestManager>::Get(runtime);
  if (!manager) {
    platform::log::Warn("quest screen: no quest manager; not built");
    return nullptr;
  }
  auto* panel = runtime.CreateGameObject("QuestScreen")->AddComponent<QuestPanel>();
  panel->Build(*manager, flow, parent, buttonParent, std::move(hooks));
  // The career tab: the beginner section first, so the career's set-up
  // finds the screen's pins in place.
  auto* section = BuildBeginnerQuests(runtime, flow, panel->careerContent());
  panel->HostBeginnerSection(*section, BeginnerQuestManager::Instance());
  // The last use of `flow`, so it is moved here; the calls before needed their own copies.
  auto* career = BuildCareerPanel(runtime, std::move(flow), panel->careerContent());
  panel->HostCareer(*career, CareerManager::Instance());
  if (auto* careerManager = CareerManager::Instance()) {
    // The career manager keeps this callback beyond the screen's life. The Ref yields null once
    // the panel is destroyed, and the call then does nothing.
    platform::engine::Ref<QuestPanel> screen(panel);
    careerManager->SetTLOQuestPanel(&panel->themedContent(), [screen] {
      if (auto* s = screen.get()) s->OpenThemedQuests();
    });
  }
  return panel;
}

}  // namespace menu::progression
