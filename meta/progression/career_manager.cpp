/*
 * Drives the career from the backend's position: it loads the stages, fills the career panel,
 * installs the current quest in the tracker and carries out quest and stage claims.
 * InitializeCareerData must run first, since it supplies the panel, the flow and the player that
 * the other methods use. Both claims wait for an answer, check that the manager still exists, copy
 * the new position with CopyPosition and hand the next quest to Install. The position is kept
 * twice, in the manager's fields and in the player record, and CopyPosition writes both. A quest
 * index equal to the stage's quest count means that the stage reward is waiting.
 */
#include "meta/progression/career_manager.h"

#include <algorithm>

#include "backend/actions/menu_actions.h"
#include "backend/lobby/lobby_tables.h"
#include "core/managers.h"
#include "core/service.h"
#include "core/services/analytics.h"
#include "core/services/rewards.h"
#include "meta/economy/card_manager.h"
#include "meta/progression/career_quest_tracker.h"
#include "platform/base/log.h"
#include "platform/engine/runtime.h"
#include "platform/task/awaitables.h"

namespace meta::progression {

using nlohmann::json;
using core::QuestTypes;

namespace {

constexpr const char* kSource = "Career";
constexpr const char* kSubSource = "Career Quest";

core::RewardGrantServices* Rewards() { return core::Service<core::RewardGrantServices>::Get(); }

// Quests whose progress this very claim's chests and cards must not count:
// they are installed only once the claim's rewards are written.
bool IsRewardSensitive(const BaseQuest& quest) {
  return quest.type == QuestTypes::OpenChest || dynamic_cast<const ObtainCardQuest*>(&quest) ||
         dynamic_cast<const ObtainUnitQuest*>(&quest);
}

// Gives null for a missing key, a value that is not an object, and a reply that is not an object
// itself, so a failed call and a malformed answer take the same path. The pointer leads into
// `reply` and must not outlive it.
const json* ObjectAt(const json& reply, const char* key) {
  if (!reply.is_object()) return nullptr;
  const auto it = reply.find(key);
  return it != reply.end() && it->is_object() ? &*it : nullptr;
}

// Only a JSON integer is taken: 3 is read, while "3" and 3.0 give the fallback.
int32_t IntAt(const json& object, const char* key, int32_t fallback) {
  const auto it = object.find(key);
  return it != object.end() && it->is_number_integer() ? static_cast<int32_t>(it->get<int64_t>()) : fallback;
}

}  // namespace

CareerManager* CareerManager::Instance() { return core::Service<CareerManager>::Get(); }

void CareerManager::Awake() {
  core::Service<CareerManager>::Provide(runtime(), this, this);
  auto* hub = core::ManagerReferenceHub::Instance();
  if (hub) hub->CareerManager = platform::engine::Ref<platform::engine::Behaviour>(this);
}

void CareerManager::OnDestroy() {
  *alive_ = false;
  core::Service<CareerManager>::Withdraw(runtime(), this);
  // The tracker outlives the scene: it must not call into it any more.
  auto& tracker = CareerQuestTracker::Of(runtime());
  // Both listeners were set by InitializeCareerData and capture this manager; the next menu
  // scene's manager sets its own.
  tracker.pinUpdate = nullptr;
  tracker.questProgress = nullptr;
  // The subscribed handler captures `this` without a lifetime check, so it has to be removed here.
  if (auto* cards = meta::economy::CardManager::Of(runtime()); cards && evaluateSubscription_)
    cards->EvaluateCardQuests.Unsubscribe(evaluateSubscription_);
}

// A finished career has no current stage even though currentStageIndex still names the last one,
// so callers must handle null.
const CareerStage* CareerManager::currentStage() const {
  if (careerComplete || currentStageIndex < 0 || currentStageIndex >= static_cast<int32_t>(_careerStages.size()))
    return nullptr;
  return &_careerStages[static_cast<size_t>(currentStageIndex)];
}

// A stage outside the list counts as having no quests, which spares callers their own range check.
int32_t CareerManager::QuestCount(int32_t stage) const {
  return stage >= 0 && stage < static_cast<int32_t>(_careerStages.size())
             ? static_cast<int32_t>(_careerStages[static_cast<size_t>(stage)].quests.size())
             : 0;
}

void CareerManager::ReadStages() {
  _careerStages.clear();
  auto* f = flow_ ? flow_() : nullptr;
  // Without a flow the list stays empty, and InitializeCareerData then shows the finished view.
  if (!f) return;
  for (const auto& stage : f->lobbyTables().CareerStages) {
    CareerStage built;
    // A quest the builder refuses keeps its place (the backend counts it), shown as no row.
    for (const auto& quest : stage.quests)
      built.quests.push_back(std::shared_ptr<BaseQuest>(QuestBuilder::BuildQuest(json(quest), QuestBuilder::kCareer)));
    built.rewardData = json(stage.rewardData);
    _careerStages.push_back(std::move(built));
  }
}

void CareerManager::Indicate() {
  if (updateQuestMenuIndicator) updateQuestMenuIndicator();
}

// The state is kept as well as sent, so that BindCareerPin can give it to a quest screen that
// appears later.
void CareerManager::SetPin(bool on) {
  careerPin_ = on;
  if (setCareerPin_) setCareerPin_(on);
}

void CareerManager::BindCareerPin(std::function<void(bool)> setCareerPin) {
  setCareerPin_ = std::move(setCareerPin);
  if (setCareerPin_) setCareerPin_(careerPin_);
}

void CareerManager::SetCareerQuestPin(bool isActive) { SetPin(isActive); }

void CareerManager::SetTLOQuestPanel(platform::ui::RectTransform* tab, std::function<void()> openOnTab) {
  tloQuestPanel_ = tab;
  openTloQuestPanel_ = std::move(openOnTab);
}

void CareerManager::OpenQuestPanelFromOutside() {
  if (openTloQuestPanel_) openTloQuestPanel_();
}

void CareerManager::Install(std::shared_ptr<BaseQuest> quest, const json& record) {
  // Having no quest is stored as a null record, which CompleteQuest later tests for. This line
  // must come before the move below, which empties `quest`.
  if (auto* player = context_.Player()) player->SetCachedCareerQuest(quest ? record : json());
  CareerQuestTracker::Of(runtime()).currentQuest = std::move(quest);
}

// Takes one of three ways: no stages at all, a position inside the career, or a position past its
// end. Each installs a quest or clears the tracker, so a quest from an earlier menu scene does not
// keep counting.
void CareerManager::InitializeCareerData(CareerPanelView& panel, FlowSource flow, Context context) {
  panel_ = &panel;
  flow_ = std::move(flow);
  context_ = std::move(context);
  // The tracker reads and writes progress through the same player source as the manager, so both
  // work on one record.
  CareerQuestTracker::Of(runtime()).record = context_.player;
  ReadStages();
  auto* user = context_.Player();
  if (user) {
    const core::CareerPosition place = user->careerPosition();
    currentStageIndex = place.stage;
    currentQuestStageIndex = place.quest;
    currentQuestProgress = place.progress;
  }
  panel.SetScreenSizeRatio(1200);
  panel.SetSideScrollSensitivity(1.2f);

  auto& tracker = CareerQuestTracker::Of(runtime());
  std::weak_ptr<bool> alive = alive_;
  tracker.pinUpdate = [this, alive](bool on) {
    if (!alive.expired()) SetCareerQuestPin(on);
  };
  tracker.questProgress = [this, alive](const BaseQuest& quest, int32_t progress) {
    if (!alive.expired() && panel_) panel_->SetQuestProgress(quest, progress);
  };
  panel.SetOnQuestClaimable([this] {
    unclaimedRewardCount = 1;
    Indicate();
  });
  // The subscription is made once; a second call of this method must not add another handler.
  if (auto* cards = meta::economy::CardManager::Of(runtime()); cards && !evaluateSubscription_) {
    evaluateSubscription_ = cards->EvaluateCardQuests.Subscribe(
        [this](const meta::economy::LevelCounts& units, const meta::economy::LevelCounts& heroes) {
          CareerQuestTracker::Of(runtime()).EvaluateCardQuests(units, heroes);
        });
  }

  const int32_t stages = static_cast<int32_t>(_careerStages.size());
  auto stageAction = [this](int32_t i) { CompleteStage(i); };
  auto claimAction = [this]() { return CompleteQuest(); };
  if (stages == 0) {
    // Nothing to show or count: the finished view, and a tracker without a quest.
    platform::log::Warn("career: the lobby configuration has no stages; the career shows as complete");
    careerComplete = true;
    Install(nullptr, json());
    panel.InitializeCareerPanel(_careerStages, 0, 0, stageAction, claimAction);
    panel.OpenPanel(true);
    return;
  }
  if (currentStageIndex >= 0 && currentStageIndex < stages) {
    CareerStage& stage = _careerStages[static_cast<size_t>(currentStageIndex)];
    const int32_t count = static_cast<int32_t>(stage.quests.size());
    const bool hasCurrent = currentQuestStageIndex >= 0 && currentQuestStageIndex < count;
    bool claimable = false;
    std::shared_ptr<BaseQuest> cached;
    if (hasCurrent) {
      const json record = user ? user->cachedCareerQuest() : json();
      cached = std::shared_ptr<BaseQuest>(QuestBuilder::BuildQuest(record, QuestBuilder::kCareer));
      if (cached) {
        // The player's own copy replaces the one from the lobby tables, so the panel and the
        // tracker share one object.
        stage.quests[static_cast<size_t>(currentQuestStageIndex)] = cached;
        claimable = currentQuestProgress >= cached->requiredAmount;
      } else {
        platform::log::Warn("career: stage {} quest {} is current but the player data has no readable current_quest; "
                            "nothing advances it until the next load",
                            currentStageIndex, currentQuestStageIndex);
      }
    }
    Install(cached, user ? user->cachedCareerQuest() : json());
    // The pin lights for either kind of waiting reward. In a stage of three quests, index 3 means
    // all are claimed and the stage reward waits; index 1 with progress 5 of 5 means the quest
    // itself can be claimed, while 4 of 5 leaves the pin off.
    const bool pin = !hasCurrent || claimable;
    SetPin(pin);
    if (pin) unclaimedRewardCount = 1;
    panel.InitializeCareerPanel(_careerStages, currentStageIndex, currentQuestStageIndex, stageAction, claimAction);
    panel.SetCurrentStageIndex(user ? user->careerPosition().stage : currentStageIndex);
    panel.PopulateQuestPanel(&stage, currentQuestStageIndex);
    panel.SnapToStage(currentStageIndex, 0);
    return;
  }
  careerComplete = true;
  // The position past the end is pulled back to the last stage so there is a card to show: with
  // three stages, position 3 becomes 2, drawn with a full bar. The player record keeps its value.
  currentStageIndex = stages - 1;
  Install(nullptr, json());
  panel.InitializeCareerPanel(_careerStages, currentStageIndex, currentQuestStageIndex, stageAction, claimAction);
  panel.SetCurrentStageIndex(currentStageIndex);
  panel.SnapToStage(currentStageIndex, 0);
  const int32_t n = QuestCount(currentStageIndex);
  panel.SetStageProgressBar(currentStageIndex, n, n, true);
  panel.OpenPanel(true);
}

// A missing index keeps its old value, but missing progress becomes 0, because the old progress
// belonged to the quest just claimed.
void CareerManager::CopyPosition(const json& career) {
  currentQuestStageIndex = IntAt(career, "quest_index", currentQuestStageIndex);
  currentQuestProgress = IntAt(career, "current_quest_progress", 0);
  currentStageIndex = IntAt(career, "stage_index", currentStageIndex);
  if (auto* player = context_.Player()) player->SetCareerPosition({currentStageIndex, currentQuestStageIndex, currentQuestProgress});
}

std::shared_ptr<BaseQuest> CareerManager::NextQuest(const json& career) const {
  const auto it = career.find("current_quest");
  if (it == career.end() || it->is_null()) {
    if (currentQuestStageIndex < QuestCount(currentStageIndex))
      platform::log::Warn("career: the answer names quest {} of stage {} without its current_quest; "
                          "nothing advances it until the next load",
                          currentQuestStageIndex, currentStageIndex);
    return nullptr;
  }
  return std::shared_ptr<BaseQuest>(QuestBuilder::BuildQuest(*it, QuestBuilder::kCareer));
}

platform::task::Task<void> CareerManager::CompleteQuest() {
  auto* f = flow_ ? flow_() : nullptr;
  if (!f) co_return;
  std::weak_ptr<bool> alive = alive_;
  const json reply = co_await f->actions().ClaimCareerQuest();
  // Everything below touches members, so this test must directly follow the wait.
  if (alive.expired()) co_return;
  if (reply.is_null()) {
    platform::log::Warn("career: the quest claim got no answer; nothing changes");
    co_return;
  }
  sounds->Click();
  const json* career = ObjectAt(reply, "career");
  const json* rewards = ObjectAt(reply, "rewards");
  if (!career || !rewards) {
    platform::log::Warn("career: the quest claim's answer lacks \"career\" or \"rewards\"; nothing changes");
    co_return;
  }
  // Taken before CopyPosition moves the index: if quest 2 is claimed and the answer says 3, row 2
  // is the one to mark.
  const int32_t claimed = currentQuestStageIndex;
  if (panel_) panel_->SetQuestClaimed(claimed);
  SetPin(false);
  unclaimedRewardCount = 0;
  Indicate();
  auto next = NextQuest(*career);
  CopyPosition(*career);
  // A copy, because the popup callback may run after this coroutine and its `reply` are gone.
  const json record = career->value("current_quest", json());
  auto* grant = Rewards();
  if (next && IsRewardSensitive(*next) && grant) {
    // This claim's own chests and cards count for the claimed quest, not the
    // next one; nor does its gold count for the position just copied: no
    // quest counts until the popups end.
    CareerQuestTracker::Of(runtime()).currentQuest = nullptr;
    // Set before ParseRewards starts the rewards, so that the end of their popups is not missed.
    // Without a grant service no popup would ever trigger the install, which is why that case
    // takes the other branch.
    grant->SetOnPopupEnded([this, alive, next, record] {
      if (!alive.expired()) Install(next, record);
    });
  } else {
    Install(next, record);
  }
  if (grant) grant->ParseRewards(reply, kSource, kSubSource, false, false, false);
  const int32_t count = QuestCount(currentStageIndex);
  // The last quest of the stage was just claimed, for example index 3 of 3, so the badge and pin
  // cleared above come back for the stage reward.
  if (currentQuestStageIndex == count) {
    unclaimedRewardCount = 1;
    Indicate();
    SetPin(true);
  }
  if (const CareerStage* stage = currentStage(); stage && panel_) {
    panel_->SetStageProgressBar(currentStageIndex, currentQuestStageIndex, count, false);
    panel_->SetStageProgressItemContent(currentStageIndex, *stage, currentStageIndex, currentQuestStageIndex,
                                        [this](int32_t i) { CompleteStage(i); });
  }
  auto* user = context_.Player();
  if (panel_ && next && user && currentQuestStageIndex < count && !user->cachedCareerQuest().is_null()) {
    // CopyPosition has already advanced the player record, so this names the row about to become
    // current, not the claimed one.
    panel_->RemoveQuestListeners(user->careerPosition().quest);
    panel_->SetQuestInProgress(*next, currentQuestStageIndex, true);
    // Level quests measure cards the player already owns, so they are evaluated at once instead of
    // waiting for the next upgrade.
    if (next->type == QuestTypes::HaveUnitOnLevel || next->type == QuestTypes::HaveHeroOnLevel) {
      if (auto* cards = meta::economy::CardManager::Of(runtime())) cards->EvaluateCardLevelQuest();
    }
  }
}

// With four quests in current stage 1, a tap on card 1 passes at quest index 4 and is ignored at
// 3.
void CareerManager::CompleteStage(int32_t stageIndex) {
  // An earlier stage, the current one with a quest still open, a finished
  // career or a claim already on its way: the tap does nothing.
  if (stageClaimWaiting_ || careerComplete || stageIndex != currentStageIndex ||
      currentQuestStageIndex != QuestCount(currentStageIndex))
    return;
  platform::task::Forget(ClaimStage());
}

platform::task::Task<void> CareerManager::ClaimStage() {
  auto* f = flow_ ? flow_() : nullptr;
  // Leaving here before the waiting flag is set keeps a missing flow from blocking later claims.
  if (!f) co_return;
  stageClaimWaiting_ = true;
  std::weak_ptr<bool> alive = alive_;
  auto claim = f->actions().ClaimStageReward();
  // The screen moves on before the answer; a refusal brings it back.
  if (panel_) {
    panel_->SnapToStage(currentStageIndex + 1, 0.2f);
    panel_->ClearQuestDictionary();
  }
  const json reply = co_await claim;
  if (alive.expired()) co_return;
  // Cleared before the answer is examined, so the player can try again after a refusal.
  stageClaimWaiting_ = false;
  const json* career = ObjectAt(reply, "career");
  const json* rewards = ObjectAt(reply, "rewards");
  if (!career || !rewards) {
    platform::log::Warn("career: the stage claim got {}; back to stage {}", reply.is_null() ? "no answer" : "no career or rewards",
                        currentStageIndex);
    if (panel_) {
      panel_->SnapToStage(currentStageIndex, 0.2f);
      // The quest rows were cleared when the claim was sent, so going back has to fill them again
      // as well as scroll.
      panel_->PopulateQuestPanel(currentStage(), currentQuestStageIndex);
    }
    co_return;
  }
  auto* user = context_.Player();
  if (auto* analytics = core::Service<core::AnalyticsServices>::Get(runtime())) {
    // Must be read before CopyPosition advances the record. Stages are reported counting from one:
    // finishing stage 0 logs 1.
    const int32_t finished = (user ? user->careerPosition().stage : currentStageIndex) + 1;
    analytics->LogEvent("career_stage_completed", std::string(kSource), json{{"stage_index", finished}}, std::nullopt,
                        std::nullopt);
  }
  unclaimedRewardCount = 0;
  SetPin(false);
  Indicate();
  // Kept because the finished stage's bar is still to be filled after the index has moved on.
  const int32_t previous = currentStageIndex;
  auto next = NextQuest(*career);
  CopyPosition(*career);
  Install(next, career->value("current_quest", json()));
  const int32_t stages = static_cast<int32_t>(_careerStages.size());
  if (currentStageIndex < stages) {
    if (panel_) {
      const int32_t n = QuestCount(previous);
      panel_->SetStageProgressBar(previous, n, n, true);
      // The new stage's current row shows the player's own copy of its quest.
      auto& quests = _careerStages[static_cast<size_t>(currentStageIndex)].quests;
      if (next && currentQuestStageIndex >= 0 && currentQuestStageIndex < static_cast<int32_t>(quests.size()))
        quests[static_cast<size_t>(currentQuestStageIndex)] = next;
      panel_->PopulateQuestPanel(currentStage(), currentQuestStageIndex);
      panel_->SetCurrentStageIndex(user ? user->careerPosition().stage : currentStageIndex);
    }
  } else {
    careerComplete = true;
    // After the last of three stages the answer's index is 3; the field goes back to 2 so the last
    // card can still be drawn, while careerComplete makes currentStage return null and blocks
    // further stage claims.
    currentStageIndex = stages - 1;
    if (panel_) {
      panel_->SetCurrentStageIndex(user ? user->careerPosition().stage : stages);
      const int32_t n = QuestCount(currentStageIndex);
      panel_->SetStageProgressBar(currentStageIndex, n, n, true);
    }
  }
  if (panel_) panel_->OpenPanel(careerComplete);
  if (auto* grant = Rewards()) grant->ParseRewards(reply, kSource, kSubSource, false, false, false);
}

}  // namespace meta::progression
