/*
 * Lays out a fixed pool of quest rows under a stage card and moves each row between claimed,
 * current and locked. InitializeBeginnerQuests sets all the rows from the quest list and the
 * current index; the SetQuestItem calls then change single rows as quests advance. A tap on a
 * ready row runs Claim, which waits for the caller's action and then reads the row's state to see
 * whether the quest moved on. Pins and locking are kept here as plain state and passed on through
 * optional hooks. Build must come first, because the rows and the stage card are made there.
 */
#include "menu/progression/beginner_section.h"

#include <algorithm>

#include "gui/screen_parts.h"
#include "platform/task/awaitables.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/layout.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"
#include "platform/ui/widgets.h"

namespace menu::progression {

using meta::progression::BaseQuest;
using meta::progression::ClaimAction;
using meta::progression::QuestCategory;
using meta::progression::QuestImageBundle;

namespace ui = platform::ui;
using namespace gui::parts;
using nlohmann::json;

namespace {

constexpr float kRowGap = 190, kRowsTop = 110, kRowsHeight = 740;

// A bundle's row look (the career rows' looks).
int32_t LookOf(const QuestImageBundle& bundle) {
  // The names shift by one step: a quest ready to turn in gets the COMPLETED look, and a completed
  // quest gets CLAIMED. Claim relies on this, as COMPLETED is how it recognises a row that can
  // still be claimed.
  switch (bundle.category) {
    case QuestCategory::ReadyToTurnIn: return CareerPanel::COMPLETED;
    case QuestCategory::Completed: return CareerPanel::CLAIMED;
    case QuestCategory::Locked: return CareerPanel::LOCKED;
    default: return CareerPanel::INPROGRESS;
  }
}

const QuestImageBundle& BundleAt(const std::vector<QuestImageBundle>& bundles, size_t i) {
  // A list that is too short yields this empty bundle instead of a read past the end: with 4
  // bundles, index 5 returns kNone. It is static so that the returned reference stays valid.
  static const QuestImageBundle kNone;
  return i < bundles.size() ? bundles[i] : kNone;
}

}  // namespace

void BeginnerQuestSection::Build(int32_t rows) {
  auto& root = ui::Rt(gameObject());
  root.SetSizeDelta({1000, 1300});
  Label("Title", root, "Beginner quests", 52, {900, 80}, 600);
  auto* card = ui::CreateUiObject("StageCard", &root);
  ui::Rt(*card).SetAnchoredPosition({0, 340});
  stageCard_ = card->AddComponent<StageProgressItem>();
  stageCard_->Build(CareerPanel::kCardWidth, 400);
  stageCard_->SetHeader(1);
  // The rows stack in a scroll view: claimed rows hide and the rest move up.
  auto* list = ui::CreateUiObject("Rows", &root);
  ui::Rt(*list).SetSizeDelta({1000, kRowsHeight});
  // The position is that of the list's centre: 110 - 740 / 2 = -260 puts its upper edge at 110.
  ui::Rt(*list).SetAnchoredPosition({0, kRowsTop - kRowsHeight / 2});
  auto* view = ui::CreateUiObject("Viewport", &ui::Rt(*list));
  ui::Rt(*view).Stretch();
  view->AddComponent<ui::Image>()->SetColor({0, 0, 0, 0});
  view->AddComponent<ui::Mask>()->showMaskGraphic = false;
  auto* scroll = view->AddComponent<ui::ScrollRect>();
  scroll->horizontal = false;
  auto* content = ui::CreateUiObject("Content", &ui::Rt(*view));
  content_ = &ui::Rt(*content);
  // Anchored and pivoted at the top edge, so the content grows downwards as rows are shown and the
  // first visible row stays at the top.
  content_->SetAnchors({0.5f, 1}, {0.5f, 1});
  content_->SetPivot({0.5f, 1});
  content_->SetSizeDelta({CareerQuestItem::kWidth, 0});
  auto* stack = content->AddComponent<ui::VerticalLayoutGroup>();
  // kRowGap is the distance from one row's top to the next, so the row's height is taken off: the
  // rows repeat every 190 units whatever kHeight is.
  stack->spacing = kRowGap - CareerQuestItem::kHeight;
  stack->childAlignment = ui::TextAnchor::UpperCenter;
  // The layout only places the rows; they keep the size they gave themselves.
  stack->childControlWidth = stack->childControlHeight = false;
  content->AddComponent<ui::ContentSizeFitter>()->verticalFit = ui::ContentSizeFitter::FitMode::PreferredSize;
  scroll->content = content_;
  // At least one row is made, even for a count of 0 or below.
  for (int32_t i = 0; i < std::max(rows, 1); ++i) {
    auto* object = ui::CreateUiObject("Row" + std::to_string(i), content_);
    auto* row = object->AddComponent<CareerQuestItem>();
    row->Build();
    object->SetActive(false);
    rows_.push_back(row);
  }
}

CareerQuestItem* BeginnerQuestSection::RowAt(int32_t i) const {
  // The sign is tested before the cast to size_t, where a negative index would turn into a huge
  // one. Callers get null for a bad index and leave quietly.
  return i >= 0 && i < static_cast<int32_t>(rows_.size()) ? rows_[static_cast<size_t>(i)] : nullptr;
}

void BeginnerQuestSection::SetLook(CareerQuestItem& row, const QuestImageBundle& bundle) {
  // The state comes from the bundle's category, not from its position in the list, so the caller's
  // bundles decide whether Claim later sees the row as claimable.
  row.state = LookOf(bundle);
  row.SetQuestImage(bundle);
}

platform::task::Task<void> BeginnerQuestSection::Claim(CareerQuestItem* row, ClaimAction claim) {
  // Taken before the wait, because afterwards `this` may be gone and alive_ with it.
  std::weak_ptr<bool> alive = alive_;
  if (claim) co_await platform::task::Catch(claim());
  // Covers two cases: the section's memory is freed (expired), or OnDestroy has run while the
  // object still exists (the flag is false). In both, neither the row nor a member may be touched.
  if (alive.expired() || !*alive.lock()) co_return;
  // A claim without an answer leaves the quest ready: its row comes back
  // from the slide-out and claims again on a tap.
  if (row->state != CareerPanel::COMPLETED) co_return;
  row->gameObject().SetActive(true);
  row->SetRewardCompleteIcon(false);
  row->SetInteractable(true);
  // The old listener goes before Arm sets the new one, as at the other places that call Arm.
  row->RemoveButtonListeners();
  Arm(*row, std::move(claim));
  row->ActivateShineSequence(true);
}

void BeginnerQuestSection::Arm(CareerQuestItem& row, ClaimAction claim) {
  // The lambda keeps its own copy of the action and passes a copy to each Claim, so the action is
  // still there for a later tap. The row is held by pointer; it belongs to the pool, which never
  // shrinks.
  row.SetButtonOnClick([this, r = &row, claim = std::move(claim)] { return Claim(r, claim); }, true);
}

void BeginnerQuestSection::InitializeBeginnerQuests(const std::vector<std::shared_ptr<BaseQuest>>& quests,
                                                    int32_t current, ClaimAction claim,
                                                    const std::vector<QuestImageBundle>& bundles) {
  // Quests beyond the pool get no row: 6 quests with 4 rows fill rows 0 to 3.
  const int32_t n = std::min(static_cast<int32_t>(quests.size()), static_cast<int32_t>(rows_.size()));
  for (int32_t i = 0; i < n; ++i) {
    CareerQuestItem& row = *rows_[static_cast<size_t>(i)];
    const auto& quest = quests[static_cast<size_t>(i)];
    if (!quest) continue;
    row.gameObject().SetActive(true);
    row.quest = quest;
    // Rows are reused, so listeners, texts, icon and shine from an earlier layout are cleared
    // before the new state is applied.
    row.RemoveButtonListeners();
    row.SetInteractable(true);
    row.SetButtonResponseActive(true);
    row.SetQuestClaimTexts(false);
    row.SetRewardCompleteIcon(false);
    row.ActivateShineSequence(false);
    int32_t shown = quest->amount;
    // With current = 2 and 4 quests, rows 0 and 1 are claimed and hidden, row 2 is judged by its
    // own progress, and row 3 is locked.
    if (i < current) {
      row.SetRewardCompleteIcon(true);
      SetLook(row, BundleAt(bundles, 4));
      // A claimed quest shows its full requirement, whatever amount is stored in it.
      shown = quest->requiredAmount;
      row.gameObject().SetActive(false);
    } else if (i > current) {
      SetLook(row, BundleAt(bundles, 5));
      row.SetButtonOnClick([this] {
        // The key is stored even when no hook is set, so the last notice can still be read from
        // the section.
        lastFloatingText = "COMPLETEPRIORQUEST";
        if (showFloatingText) showFloatingText(lastFloatingText);
      });
    } else if (quest->isCompleted) {
      // The current quest is already completed although the index has not moved on. The row stays
      // visible, but no claim is armed on it.
      SetLook(row, BundleAt(bundles, 4));
      shown = quest->requiredAmount;
      row.SetQuestProgressParent(false);
      row.SetQuestClaimTexts(true);
    } else if (quest->amount < quest->requiredAmount) {
      SetLook(row, BundleAt(bundles, 0));
    } else {
      // Reached at 5 of 5 and also at 7 of 5: the amount only has to be no lower than the
      // requirement.
      SetLook(row, BundleAt(bundles, 3));
      Arm(row, claim);
      row.SetQuestProgressParent(false);
      row.SetQuestClaimTexts(true);
      row.ActivateShineSequence(true);
    }
    row.InitializeQuestPrefab(*quest, shown, i == current);
    if (quest->reward) SetQuestRewardVisuals(*quest->reward, i);
    row.PlayShineEffectEvent = [this] {
      // The hook is looked up when the event fires, so the screen may set or replace it after the
      // rows are laid out.
      if (playShineParticles) playShineParticles();
    };
  }
}

void BeginnerQuestSection::SetQuestRewardVisuals(const json& reward, int32_t i) {
  if (CareerQuestItem* row = RowAt(i)) row->DrawReward(reward);
}

void BeginnerQuestSection::CompleteBeginnerStageAction(ClaimAction claim) {
  // Every quest is claimed: the career pin stays on until the stage reward is.
  SetCareerPin(true);
  // Without this a second call would add another listener, and one tap would then run both claims.
  stageCard_->rewardButton->onClick.RemoveAllListeners();
  stageCard_->rewardButton->onClick.AddListener([claim = std::move(claim)] {
    if (claim) platform::task::Forget(claim());
  });
}

void BeginnerQuestSection::SetQuestItemCompleted(int32_t index, const BaseQuest& quest, const QuestImageBundle& bundle) {
  CareerQuestItem* row = RowAt(index);
  if (!row) return;
  row->SetButtonResponseActive(true);
  row->SetRewardCompleteIcon(true);
  // This also ends a claim that is still waiting: with a Completed bundle the row leaves the
  // COMPLETED state, and Claim won't bring it back.
  SetLook(*row, bundle);
  row->RemoveButtonListeners();
  row->InitializeQuestPrefab(quest, quest.requiredAmount, false);
  row->SetQuestProgressParent(true);
  row->SetQuestClaimTexts(false);
  // Hiding the row takes it out of the stack, and the rows below move up.
  row->gameObject().SetActive(false);
}

// The action is left unnamed because a quest in progress has nothing to claim; no listener is set
// here.
void BeginnerQuestSection::SetQuestItemInProgress(int32_t index, const BaseQuest& quest, ClaimAction,
                                                  const QuestImageBundle& bundle) {
  CareerQuestItem* row = RowAt(index);
  if (!row) return;
  // The later quest's notice goes: this is the current quest now.
  row->RemoveButtonListeners();
  row->SetInteractable(true);
  row->SetRewardCompleteIcon(false);
  SetLook(*row, bundle);
  row->gameObject().SetActive(true);
  row->SetQuestClaimTexts(false);
  row->InitializeQuestPrefab(quest, quest.amount, true);
  if (quest.reward) row->DrawReward(*quest.reward);
}

void BeginnerQuestSection::SetQuestItemReadyToTurnIn(int32_t index, const BaseQuest& quest, ClaimAction claim,
                                                     const QuestImageBundle& bundle) {
  CareerQuestItem* row = RowAt(index);
  if (!row) return;
  row->RemoveButtonListeners();
  row->SetInteractable(true);
  row->SetRewardCompleteIcon(false);
  // Replaces the prior-quest notice or an older claim, both removed above.
  Arm(*row, std::move(claim));
  SetLook(*row, bundle);
  row->gameObject().SetActive(true);
  row->InitializeQuestPrefab(quest, quest.amount, true);
  row->SetQuestProgressParent(false);
  row->SetQuestClaimTexts(true);
  row->ActivateShineSequence(true);
  if (quest.reward) row->DrawReward(*quest.reward);
}

void BeginnerQuestSection::SetQuestsAvailable(bool active) {
  BeginnerQuestsComplete = active;
  // Always the opposite of BeginnerQuestsComplete once this has run; before the first call both
  // are false.
  locked_ = !active;
  if (setQuestsAvailable) setQuestsAvailable(active);
}

void BeginnerQuestSection::SetBeginnerFillBarr(int32_t amount, int32_t requiredAmount) {
  stageCard_->SetFillBarr(amount, requiredAmount, false);
}

void BeginnerQuestSection::SetBeginnerPin(int32_t count) {
  // A negative count is treated as 0, and the hook receives the clamped value.
  pinCount_ = std::max(count, 0);
  if (setBeginnerPin) setBeginnerPin(pinCount_);
}

void BeginnerQuestSection::SetCareerPin(bool on) {
  careerPin_ = on;
  // Turning the pin off clears the count as well, otherwise pinShown would stay true. Turning it
  // on leaves the count: with 3 ready quests the text is still "3".
  if (!on) pinCount_ = 0;
  if (setCareerPin) setCareerPin(on);
}

// Either source is enough. With a count of 0 and the career pin on, the pin is shown and its text
// is empty.
bool BeginnerQuestSection::pinShown() const { return pinCount_ > 0 || careerPin_; }
std::string BeginnerQuestSection::pinText() const { return pinCount_ > 0 ? std::to_string(pinCount_) : std::string(); }

bool BeginnerQuestSection::RowShown(int32_t i) const {
  const CareerQuestItem* row = RowAt(i);
  // Reads the row's own active flag, so the answer doesn't depend on whether the tab around it is
  // open.
  return row && row->gameObject().activeSelf();
}

std::string BeginnerQuestSection::RowProgressText(int32_t i) const {
  const CareerQuestItem* row = RowAt(i);
  return row ? row->questProgressAmount->text() : std::string();
}

std::string BeginnerQuestSection::RowRewardText(int32_t i) const {
  const CareerQuestItem* row = RowAt(i);
  return row ? row->rewardAmount->text() : std::string();
}

int32_t BeginnerQuestSection::RowLook(int32_t i) const {
  const CareerQuestItem* row = RowAt(i);
  // -1 stands for a missing row.
  return row ? row->state : -1;
}

std::string BeginnerQuestSection::StageBarText() const {
  // The card is null until Build has run; the text is empty until then.
  return stageCard_ ? stageCard_->progressText->text() : std::string();
}

}  // namespace menu::progression
