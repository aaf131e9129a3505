/*
 * Builds the beginner quest page and keeps its rows, stage card, lock notices and count pin in
 * step with what the caller passes in. Build must run first, because most setters use the created
 * objects without testing for null. InitializeBeginnerQuests then fills all the rows at once from
 * the current quest index, while the SetQuestItem methods change one row later. A row that can be
 * claimed is wired through Arm to Claim, which lets one claim run at a time through the shared
 * claiming_ flag. SetQuestsAvailable passes the unlock on to the notices and to the hooks of the
 * surrounding quest screen.
 */
#include "meta/progression/beginner_section.h"

#include <algorithm>

#include "client/screen_parts.h"
#include "platform/task/awaitables.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"

namespace meta::progression {

namespace ui = platform::ui;
using namespace client::parts;
using nlohmann::json;

namespace {

// Vertical distance between row centres: rows start at 250 and step down, so rows 0, 1 and 2 sit
// at 250, 60 and -130.
constexpr float kRowGap = 190;

// A bundle's row look (the career rows' looks).
int32_t LookOf(const QuestImageBundle& bundle) {
  switch (bundle.category) {
    case QuestCategory::ReadyToTurnIn: return CareerPanel::COMPLETED;
    case QuestCategory::Completed: return CareerPanel::CLAIMED;
    case QuestCategory::Locked: return CareerPanel::LOCKED;
    // Every category without its own case shares the in-progress look, so a category added later
    // gets it silently.
    default: return CareerPanel::INPROGRESS;
  }
}

// An index past the end yields an empty bundle instead of reading out of range. That bundle is
// static so the returned reference stays valid; a reference into `bundles` is good only while the
// caller's vector lives unchanged.
const QuestImageBundle& BundleAt(const std::vector<QuestImageBundle>& bundles, size_t i) {
  static const QuestImageBundle kNone;
  return i < bundles.size() ? bundles[i] : kNone;
}

}  // namespace

std::vector<QuestImageBundle> DefaultQuestImageBundles() {
  std::vector<QuestImageBundle> bundles;
  // Each bundle's index equals its category's number, which callers rely on when they pick a
  // bundle by position. This holds while the enum runs from 0 without gaps and DailyPremiumLocked
  // stays its last value.
  for (int32_t c = 0; c <= static_cast<int32_t>(QuestCategory::DailyPremiumLocked); ++c)
    bundles.push_back({static_cast<QuestCategory>(c), {}, {}, {}});
  return bundles;
}

void BeginnerQuestSection::Build(int32_t rows) {
  auto& root = ui::Rt(gameObject());
  root.SetSizeDelta({1000, 1300});
  Label("Title", root, "Beginner quests", 52, {900, 80}, 600);
  auto* card = ui::CreateUiObject("StageCard", &root);
  ui::Rt(*card).SetAnchoredPosition({0, 330});
  stageCard_ = card->AddComponent<StageProgressItem>();
  stageCard_->Build(CareerPanel::kCardWidth, 420);
  stageCard_->SetHeader(1);
  auto* list = ui::CreateUiObject("Rows", &root);
  ui::Rt(*list).SetSizeDelta({1000, 700});
  ui::Rt(*list).SetAnchoredPosition({0, -250});
  // At least one row is built, even for a count of zero or less. Button listeners keep the address
  // of their row, so rows_ must not grow or be reordered once a row has been armed.
  for (int32_t i = 0; i < std::max(rows, 1); ++i)
    rows_.push_back(QuestRowView::Make(ui::Rt(*list), i, 250 - kRowGap * static_cast<float>(i)));
  dailyNotice_ = &Label("DailyNotice", root, "Finish the beginner quests to unlock the daily quests", 40, {900, 120}, -620)
                      ->gameObject();
  seasonalNotice_ =
      &Label("SeasonalNotice", root, "Finish the beginner quests to unlock the seasonal quests", 40, {900, 120}, -700)
           ->gameObject();
  dailyNotice_->SetActive(false);
  seasonalNotice_->SetActive(false);
  pin_ = Box("CareerPin", root, {70, 70}, 600, {0.90f, 0.20f, 0.20f, 1});
  ui::Rt(*pin_).SetAnchoredPosition({440, 600});
  pinText_ = Label("Count", ui::Rt(*pin_), "", 36, {70, 70});
  pin_->SetActive(false);
}

QuestRowView* BeginnerQuestSection::RowAt(int32_t i) {
  return i >= 0 && i < static_cast<int32_t>(rows_.size()) ? &rows_[static_cast<size_t>(i)] : nullptr;
}

// A tap during a running claim, on this row or another, is dropped, as is one with an empty
// action.
void BeginnerQuestSection::Claim(QuestRowView& row, ClaimAction claim) {
  if (claiming_ || !claim) return;
  // The row's button stays off until the claim has its answer.
  claiming_ = true;
  row.button->SetInteractable(false);
  std::weak_ptr<bool> alive = alive_;
  // The coroutine lambda captures nothing and takes all it needs as parameters: those are copied
  // into the coroutine's frame, whereas captures would die with the lambda object when Claim
  // returns. The copied action therefore lasts until the claim ends, even if the row's listeners
  // are replaced meanwhile.
  auto run = [](BeginnerQuestSection* self, QuestRowView* r, std::weak_ptr<bool> alive,
                ClaimAction action) -> platform::task::Task<void> {
    co_await platform::task::Catch(action());
    // The section may be gone by the time the answer arrives, so neither `self` nor the row may be
    // touched before this test.
    if (alive.expired()) co_return;
    self->claiming_ = false;
    r->button->SetInteractable(true);
  };
  platform::task::Forget(run(this, &row, alive, std::move(claim)));
}

// Old listeners are removed first; otherwise arming a row twice would run two actions on one tap.
void BeginnerQuestSection::Arm(QuestRowView& row, ClaimAction claim) {
  row.button->onClick.RemoveAllListeners();
  row.button->onClick.AddListener([this, r = &row, claim = std::move(claim)] { Claim(*r, claim); });
}

// Rows before `current` are finished and hidden, the row at `current` depends on its quest's
// state, and later rows only answer a tap with a hint. With four quests and current 2, rows 0 and
// 1 are hidden, row 2 is live and row 3 asks for the earlier quest first.
void BeginnerQuestSection::InitializeBeginnerQuests(const std::vector<std::shared_ptr<BaseQuest>>& quests,
                                                    int32_t current, ClaimAction claim,
                                                    const std::vector<QuestImageBundle>& bundles) {
  // Quests beyond the built rows are not shown, and rows beyond the quests are left as they were.
  const int32_t n = std::min(static_cast<int32_t>(quests.size()), static_cast<int32_t>(rows_.size()));
  for (int32_t i = 0; i < n; ++i) {
    QuestRowView& row = rows_[static_cast<size_t>(i)];
    const auto& quest = quests[static_cast<size_t>(i)];
    // An empty quest leaves its row untouched, including any content from an earlier call.
    if (!quest) continue;
    row.object->SetActive(true);
    row.quest = quest;
    row.button->onClick.RemoveAllListeners();
    row.pressResponse = true;
    row.ShowClaimText(false);
    row.doneMark->SetActive(false);
    int32_t shown = quest->amount;
    if (i < current) {
      row.doneMark->SetActive(true);
      row.SetLook(LookOf(BundleAt(bundles, 4)));
      // A finished quest shows a full bar whatever amount it still carries: 3 of 5 is drawn as 5
      // of 5.
      shown = quest->requiredAmount;
      row.object->SetActive(false);
    } else if (i > current) {
      row.SetLook(LookOf(BundleAt(bundles, 5)));
      row.button->onClick.AddListener([this] {
        lastFloatingText = "COMPLETEPRIORQUEST";
        if (showFloatingText) showFloatingText(lastFloatingText);
      });
    } else if (quest->isCompleted) {
      row.button->SetInteractable(true);
      row.SetLook(LookOf(BundleAt(bundles, 4)));
      shown = quest->requiredAmount;
      row.ShowClaimText(true);
    } else if (quest->amount < quest->requiredAmount) {
      row.SetLook(LookOf(BundleAt(bundles, 0)));
    } else {
      // Reached only when the amount meets the requirement but the quest is not yet marked
      // completed, so this is the one branch that wires the claim.
      row.SetLook(LookOf(BundleAt(bundles, 3)));
      Arm(row, claim);
      row.ShowClaimText(true);
    }
    row.description->SetText(quest->description);
    row.SetProgress(*quest, shown);
    if (quest->reward) SetQuestRewardVisuals(*quest->reward, i);
  }
}

void BeginnerQuestSection::SetQuestRewardVisuals(const json& reward, int32_t i) {
  if (QuestRowView* row = RowAt(i)) row->SetReward(reward);
}

void BeginnerQuestSection::CompleteBeginnerStageAction(ClaimAction claim) {
  // The new action replaces the previous one. An empty claim is accepted and makes the tap do
  // nothing.
  stageCard_->rewardButton->onClick.RemoveAllListeners();
  std::weak_ptr<bool> alive = alive_;
  stageCard_->rewardButton->onClick.AddListener([claim = std::move(claim)] {
    if (claim) platform::task::Forget(claim());
  });
}

// Takes a claimed row out of the list: its listeners go, its progress reads full and the object is
// hidden. An index without a row is ignored, as in the other two SetQuestItem methods.
void BeginnerQuestSection::SetQuestItemCompleted(int32_t index, const BaseQuest& quest, const QuestImageBundle& bundle) {
  QuestRowView* row = RowAt(index);
  if (!row) return;
  row->pressResponse = true;
  row->doneMark->SetActive(true);
  row->SetLook(LookOf(bundle));
  row->button->onClick.RemoveAllListeners();
  row->SetProgress(quest, quest.requiredAmount);
  row->ShowClaimText(false);
  row->object->SetActive(false);
}

void BeginnerQuestSection::SetQuestItemInProgress(int32_t index, const BaseQuest& quest, ClaimAction,
                                                  const QuestImageBundle& bundle) {
  QuestRowView* row = RowAt(index);
  if (!row) return;
  row->doneMark->SetActive(false);
  row->SetLook(LookOf(bundle));
  // Clearing the listeners also removes the floating hint a row got while it was still behind the
  // current one.
  row->button->onClick.RemoveAllListeners();
  row->object->SetActive(true);
  row->SetProgress(quest, quest.amount);
  row->ShowClaimText(false);
  if (quest.reward) row->SetReward(*quest.reward);
}

void BeginnerQuestSection::SetQuestItemReadyToTurnIn(int32_t index, const BaseQuest& quest, ClaimAction claim,
                                                     const QuestImageBundle& bundle) {
  QuestRowView* row = RowAt(index);
  if (!row) return;
  row->doneMark->SetActive(false);
  // Arm replaces whatever the row's button did before, so a row moving up from in progress needs
  // no separate cleanup.
  Arm(*row, std::move(claim));
  row->SetLook(LookOf(bundle));
  row->object->SetActive(true);
  row->SetProgress(quest, quest.amount);
  row->ShowClaimText(true);
  if (quest.reward) row->SetReward(*quest.reward);
}

void BeginnerQuestSection::SetQuestsAvailable(bool active) {
  if (setCountQuest) setCountQuest(active);
  // The flag is set before LockedSeasonalQuests runs, so hooks called from there, such as
  // openCareerTab, already see the new value.
  BeginnerQuestsComplete = active;
  LockedSeasonalQuests(!active);
}

// Unlocking does more than hide the notices: it also restores the season name and opens the career
// tab, so each call with false may switch the visible tab.
void BeginnerQuestSection::LockedSeasonalQuests(bool isLocked) {
  if (setListsShown) setListsShown(!isLocked);
  dailyNotice_->SetActive(isLocked);
  seasonalNotice_->SetActive(isLocked);
  if (isLocked) {
    if (setSeasonNameText) setSeasonNameText("Locked");
    return;
  }
  if (setSeasonNameText) setSeasonNameText(seasonName ? seasonName() : std::string());
  if (openCareerTab) openCareerTab();
}

void BeginnerQuestSection::SetBeginnerFillBarr(int32_t amount, int32_t requiredAmount) {
  stageCard_->SetFillBarr(amount, requiredAmount, false);
}

void BeginnerQuestSection::SetBeginnerPin(int32_t count) {
  // A count of zero or less hides the pin, though its text is still written.
  pin_->SetActive(count > 0);
  pinText_->SetText(std::to_string(count));
}

void BeginnerQuestSection::SetCareerPin(bool on) {
  careerPin_ = on;
  if (!on) pin_->SetActive(false);
}

// The lock has no field of its own: the daily notice's visibility is the state, which works
// because LockedSeasonalQuests switches both notices together.
bool BeginnerQuestSection::locked() const { return dailyNotice_ && dailyNotice_->activeSelf(); }
bool BeginnerQuestSection::pinShown() const { return pin_ && pin_->activeSelf(); }
std::string BeginnerQuestSection::pinText() const { return pinText_ ? pinText_->text() : std::string(); }

bool BeginnerQuestSection::RowShown(int32_t i) const {
  return i >= 0 && i < static_cast<int32_t>(rows_.size()) && rows_[static_cast<size_t>(i)].object->activeSelf();
}

std::string BeginnerQuestSection::RowProgressText(int32_t i) const {
  return i >= 0 && i < static_cast<int32_t>(rows_.size()) ? rows_[static_cast<size_t>(i)].progress->text() : "";
}

std::string BeginnerQuestSection::RowRewardText(int32_t i) const {
  return i >= 0 && i < static_cast<int32_t>(rows_.size()) ? rows_[static_cast<size_t>(i)].reward->text() : "";
}

int32_t BeginnerQuestSection::RowLook(int32_t i) const {
  // -1 means there is no row at this index, which the text readers above report as an empty
  // string.
  return i >= 0 && i < static_cast<int32_t>(rows_.size()) ? rows_[static_cast<size_t>(i)].state : -1;
}

std::string BeginnerQuestSection::StageBarText() const {
  return stageCard_ ? stageCard_->progressText->text() : std::string();
}

}  // namespace meta::progression
