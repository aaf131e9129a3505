/*
 * Walks a new player through an ordered quest list, one backend claim at a time, and then through
 * a final stage reward. Initialize rebuilds the state from the player's data and gives the section
 * callbacks that lead to CompleteQuest or CompleteBeginnerStage. currentQuestIndex ties it
 * together: it is the row shown as current, the index sent with a claim and the progress on the
 * bar. The other quest lists open when there is no beginner list or when the stage reward has been
 * granted.
 */
#include "meta/progression/beginner_quest_manager.h"

#include <algorithm>

#include "backend/actions/menu_actions.h"
#include "core/managers.h"
#include "core/service.h"
#include "core/services/rewards.h"
#include "core/user.h"
#include "platform/base/log.h"
#include "platform/engine/runtime.h"

namespace meta::progression {

using nlohmann::json;

BeginnerQuestManager* BeginnerQuestManager::Instance() { return core::Service<BeginnerQuestManager>::Get(); }

void BeginnerQuestManager::Awake() {
  core::Service<BeginnerQuestManager>::Provide(runtime(), this, this);
  if (auto* hub = core::ManagerReferenceHub::Instance()) hub->BeginnerQuestManager.SetObject(this);
}

void BeginnerQuestManager::OnDestroy() {
  *alive_ = false;
  core::Service<BeginnerQuestManager>::Withdraw(runtime(), this);
}

// Keeps a plain pointer to the section, which must therefore outlive its use here. The flow is
// called anew for each claim rather than cached.
void BeginnerQuestManager::Bind(BeginnerQuestView& section, meta::economy::FlowSource flow,
                                meta::economy::PlayerSource player) {
  section_ = &section;
  flow_ = std::move(flow);
  player_ = std::move(player);
}

void BeginnerQuestManager::Indicate() {
  if (updateQuestMenuIndicator) updateQuestMenuIndicator();
}

void BeginnerQuestManager::SetQuestsAvailable(bool active) {
  if (section_) section_->SetQuestsAvailable(active);
}

// Can be run again on each load, since it clears all earlier state first. It needs Bind
// beforehand: without a player the list reads as missing and the stage counts as over.
void BeginnerQuestManager::Initialize() {
  BeginnerQuestsComplete = false;
  UnclaimedQuestCount = 0;
  currentQuestIndex = 0;
  beginnerQuests.clear();
  const auto* user = meta::economy::PlayerOf(player_);
  const json list = user ? user->beginnerQuests : json();
  // No list, or an empty one: the beginner stage is over.
  if (!list.is_array() || list.empty()) {
    BeginnerQuestsComplete = true;
    SetQuestsAvailable(true);
    return;
  }
  for (const auto& record : list) {
    auto quest = std::shared_ptr<BaseQuest>(QuestBuilder::BuildQuest(record, QuestBuilder::kBeginner));
    if (!quest) {
      // The backend still counts it: a refused record keeps its place as done,
      // so the claims' indexes stay the backend's.
      platform::log::Warn("beginner quests: quest {} could not be read; it is skipped", beginnerQuests.size());
      quest = std::make_shared<BaseQuest>();
      quest->isCompleted = record.is_object() && record.value("is_completed", false);
    }
    // Counting the completed quests yields the index of the first open one, as long as they are
    // completed in order: with 2 of 5 done the index is 2, the third quest.
    if (quest->isCompleted) ++currentQuestIndex;
    beginnerQuests.push_back(std::move(quest));
  }
  const int32_t n = static_cast<int32_t>(beginnerQuests.size());
  // Every quest is claimed but the list still exists, so the stage reward is outstanding. The
  // section gets that claim as its action, and the other lists stay locked by the call further
  // down.
  if (currentQuestIndex >= n) {
    currentQuestIndex = n;
    if (section_) section_->CompleteBeginnerStageAction([this] { return CompleteBeginnerStage(); });
    BeginnerQuestsComplete = true;
  } else {
    const auto& current = *beginnerQuests[static_cast<size_t>(currentQuestIndex)];
    // Just the current quest is examined, so a later one that is already fulfilled adds nothing to
    // the badge until its turn comes.
    if (current.amount >= current.requiredAmount) {
      ++UnclaimedQuestCount;
      if (section_) section_->SetBeginnerPin(UnclaimedQuestCount);
      Indicate();
    }
    if (section_)
      section_->InitializeBeginnerQuests(beginnerQuests, currentQuestIndex, [this] { return CompleteQuest(); }, bundles_);
  }
  SetQuestsAvailable(false);
  if (section_) section_->SetBeginnerFillBarr(currentQuestIndex, n);
}

// Claims the current quest, then moves the section on by one row. A missing flow, or an index past
// the end, returns before anything is sent.
platform::task::Task<void> BeginnerQuestManager::CompleteQuest() {
  auto* f = flow_ ? flow_() : nullptr;
  const int32_t n = static_cast<int32_t>(beginnerQuests.size());
  if (!f || currentQuestIndex >= n) co_return;
  std::weak_ptr<bool> alive = alive_;
  // Fixed before the wait so that the reply is applied to the quest that was sent.
  const int32_t index = currentQuestIndex;
  const json reply = co_await f->actions().ClaimBeginnerQuest(index);
  if (alive.expired()) co_return;
  // Null alone means failure here; any other reply is passed on as rewards.
  if (reply.is_null()) {
    platform::log::Warn("beginner quests: the claim of quest {} got no answer; nothing changes", index);
    co_return;
  }
  const auto& claimed = *beginnerQuests[static_cast<size_t>(index)];
  if (section_) section_->SetQuestItemCompleted(index, claimed, bundles_[CLAIMED]);
  // The claimed quest leaves the count and the next may enter it: from 1 it drops to 0, then
  // returns to 1 if the next quest has already reached its required amount. The floor keeps it
  // from going negative.
  UnclaimedQuestCount = std::max(0, UnclaimedQuestCount - 1);
  // Whatever the claimed quest's place, the next one may already be done.
  if (index + 1 < n) {
    const auto& next = *beginnerQuests[static_cast<size_t>(index + 1)];
    if (next.amount >= next.requiredAmount) ++UnclaimedQuestCount;
  }
  Indicate();
  sounds->Click();
  if (auto* grant = core::Service<core::RewardGrantServices>::Get(runtime()))
    grant->ParseRewards(reply, "Quests", "Beginner Quests", false, false, false);
  // Advances after a successful claim, so after an unanswered one the same quest can be claimed
  // again.
  currentQuestIndex = index + 1;
  if (currentQuestIndex < n) {
    const auto& next = *beginnerQuests[static_cast<size_t>(currentQuestIndex)];
    if (section_) {
      // The next row gets the same claim action in both states; the amounts decide which state and
      // picture it shows.
      if (next.amount < next.requiredAmount)
        section_->SetQuestItemInProgress(currentQuestIndex, next, [this] { return CompleteQuest(); }, bundles_[INPROGRESS]);
      else
        section_->SetQuestItemReadyToTurnIn(currentQuestIndex, next, [this] { return CompleteQuest(); },
                                            bundles_[COMPLETED]);
    }
  } else {
    // The last quest was just claimed. This flag opens the guard in CompleteBeginnerStage, so it
    // is set before the section receives that action.
    BeginnerQuestsComplete = true;
    if (section_) section_->CompleteBeginnerStageAction([this] { return CompleteBeginnerStage(); });
  }
  if (section_) {
    section_->SetBeginnerPin(UnclaimedQuestCount);
    section_->SetBeginnerFillBarr(currentQuestIndex, n);
  }
}

platform::task::Task<void> BeginnerQuestManager::CompleteBeginnerStage() {
  auto* f = flow_ ? flow_() : nullptr;
  if (!BeginnerQuestsComplete || !f) co_return;
  std::weak_ptr<bool> alive = alive_;
  const json reply = co_await f->actions().ClaimBeginnerStageReward();
  if (alive.expired()) co_return;
  // Stricter than the quest claim: the reply must be an object holding a "rewards" object.
  // Anything else leaves the flag and the lock as they were, so the claim can be repeated.
  if (!reply.is_object() || !reply.contains("rewards") || !reply["rewards"].is_object()) {
    platform::log::Warn("beginner quests: the stage reward claim got no rewards; the lists stay locked");
    co_return;
  }
  if (auto* grant = core::Service<core::RewardGrantServices>::Get(runtime()))
    grant->ParseRewards(reply["rewards"], "Login", "Login", false, false, false);
  // Unlocks the other lists after the grant; until this point Initialize keeps them locked for as
  // long as the player data has a beginner list.
  SetQuestsAvailable(true);
  if (section_) section_->SetCareerPin(false);
}

}  // namespace meta::progression
