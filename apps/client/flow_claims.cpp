#include "apps/client/flow_claims.h"

#include <fmt/format.h>

#include "apps/client/flow_journey.h"
#include "core/player_records.h"
#include "core/user.h"
#include "meta/progression/beginner_quest_manager.h"
#include "meta/progression/quest_manager.h"
#include "platform/engine/object.h"

namespace apps::client {

using journey::Balances;
using journey::Change;

namespace {

constexpr double kClaimLimit = 60;
constexpr const char* kQuestScreen = "Overlays/QuestPanel";
constexpr const char* kBeginnerRows = "Overlays/QuestPanel/CareerContent/BeginnerQuests/Rows/Viewport/Content";

// How many daily quests the player data holds as turned in.
int CompletedDailyQuests() {
  int n = 0;
  for (const auto& q : core::PlayerLists().DailyQuests) n += q.isCompleted ? 1 : 0;
  return n;
}

// The pass tokens the daily quest of this description gives (0: no such quest).
int64_t RewardOf(const std::string& description) {
  for (const auto& q : core::PlayerLists().DailyQuests)
    if (q.description == description) return q.questReward;
  return 0;
}

// Whether the player data holds a daily quest done and not turned in.
bool QuestDone() {
  for (const auto& q : core::PlayerLists().DailyQuests)
    if (q.requiredAmount > 0 && q.amount >= q.requiredAmount && !q.isCompleted) return true;
  return false;
}

// The beginner quest the player is on while the beginner quests last (they
// keep the daily list locked); null once they are done.
const meta::progression::BaseQuest* CurrentBeginnerQuest(int32_t* index) {
  auto* manager = meta::progression::BeginnerQuestManager::Instance();
  if (!manager) return nullptr;
  const int32_t i = manager->currentQuestIndex;
  if (i < 0 || i >= static_cast<int32_t>(manager->beginnerQuests.size())) return nullptr;
  if (index) *index = i;
  return manager->beginnerQuests[static_cast<size_t>(i)].get();
}

bool Claimable(const meta::progression::BaseQuest& q) { return q.requiredAmount > 0 && q.amount >= q.requiredAmount && !q.isCompleted; }

// The path of the first daily row whose CLAIM takes the tap (empty: none).
std::string ClaimableRow(std::string* description) {
  for (int i = 0; i < 12; ++i) {
    const std::string row = fmt::format("{}/DailyContent/Viewport/Rows/DailyQuest{}", kQuestScreen, i);
    if (!::client::IsShown(row)) continue;
    if (!::client::IsTappable(row + "/Inner/ClaimButton")) continue;
    if (description) *description = ::client::TextAt(row + "/Inner/Description");
    return row + "/Inner/ClaimButton";
  }
  return {};
}

}  // namespace

bool QuestClaimVisitor::Frame(const std::function<void(const std::string&)>& step,
                              const std::function<void(const std::string&)>& shot) {
  using ::client::Tap;
  switch (state_) {
    case State::Seen: return false;
    case State::NotSeen:
      if (int32_t index = 0; const meta::progression::BaseQuest* beginner = CurrentBeginnerQuest(&index)) {
        // The daily list stays locked while the beginner quests run: the
        // one the match completed is claimed from the career tab instead.
        if (!Claimable(*beginner)) {
          step(fmt::format("daily quest claim: the daily list is locked while the beginner quests run; \"{}\" at {}/{}",
                           beginner->description, beginner->amount, beginner->requiredAmount));
          state_ = State::Seen;
          return false;
        }
        if (!Tap("BattlePage/QuestButton")) {
          ::client::FailStep("beginner quest claim", "the battle page's quest button takes no tap: " + ::client::TapRefusal());
          state_ = State::Seen;
          return false;
        }
        beginnerIndex_ = index;
        description_ = beginner->description;
        state_ = State::BeginnerOpen;
        clock_.Start();
        return true;
      }
      if (!QuestDone()) {
        step("daily quest claim: no quest done");
        state_ = State::Seen;
        return false;
      }
      if (!Tap("BattlePage/QuestButton")) {
        ::client::FailStep("daily quest claim", "the battle page's quest button takes no tap: " + ::client::TapRefusal());
        state_ = State::Seen;
        return false;
      }
      state_ = State::Open;
      clock_.Start();
      return true;
    case State::Open: {
      Tap("QuestPanel/AllowNotificationPopup/Window/DeclineButton");
      if (clock_.First()) Tap(std::string(kQuestScreen) + "/Tabs/DailyTabButton");
      row_ = ClaimableRow(&description_);
      if (row_.empty() && clock_.Within(kClaimLimit)) return true;
      if (row_.empty()) {
        ::client::FailStep("daily quest claim", "a daily quest is done and no row's CLAIM takes the tap");
        Tap(std::string(kQuestScreen) + "/CloseButton");
        state_ = State::Seen;
        return false;
      }
      if (shot) shot("quest_claim.png");
      completedBefore_ = CompletedDailyQuests();
      reward_ = RewardOf(description_);
      gold_ = Balances::Now().gold;
      gems_ = Balances::Now().gems;
      tokens_ = Balances::Now().tokens;
      Tap(row_);
      state_ = State::Claiming;
      clock_.Start();
      return true;
    }
    case State::BeginnerOpen: {
      Tap("QuestPanel/AllowNotificationPopup/Window/DeclineButton");
      if (clock_.First()) Tap(std::string(kQuestScreen) + "/Tabs/CareerTabButton");
      row_ = fmt::format("{}/Row{}", kBeginnerRows, beginnerIndex_);
      if (!::client::IsShown(row_ + "/Inner/ClaimText") || !::client::IsTappable(row_)) {
        if (clock_.Within(kClaimLimit)) return true;
        ::client::FailStep("beginner quest claim", "\"" + description_ + "\" is done and its row offers no claim");
        Tap(std::string(kQuestScreen) + "/CloseButton");
        state_ = State::Seen;
        return false;
      }
      if (shot) shot("beginner_quest_claim.png");
      const Balances now = Balances::Now();
      gold_ = now.gold, gems_ = now.gems, tokens_ = now.tokens;
      Tap(row_);
      state_ = State::BeginnerClaiming;
      clock_.Start();
      return true;
    }
    case State::BeginnerClaiming: {
      // Granted once the manager has moved past the quest (its reward
      // popups are tapped through by the journey).
      int32_t index = -1;
      const meta::progression::BaseQuest* current = CurrentBeginnerQuest(&index);
      const bool moved = index != beginnerIndex_ || (current && current->isCompleted);
      if (!moved && clock_.Within(kClaimLimit)) return true;
      if (!moved) ::client::FailStep("beginner quest claim", "\"" + description_ + "\" was not granted");
      else step(fmt::format("beginner quest claim: \"{}\" claimed, {}", description_, Change({gold_, gems_, tokens_}, Balances::Now())));
      if (!Tap(std::string(kQuestScreen) + "/CloseButton"))
        ::client::FailStep("beginner quest claim", "the quest screen's close button takes no tap: " + ::client::TapRefusal());
      state_ = State::Seen;
      return true;
    }
    case State::Claiming: {
      // Granted once the row's CLAIM has gone and the backend has answered the
      // claim the row sent (the quest shows done while the claim runs; its
      // reward popups are tapped through by the journey).
      const auto* quests = meta::progression::QuestManager::Instance();
      const bool answered = quests && !quests->dailyClaimPending();
      if ((::client::IsShown(row_) || !answered || CompletedDailyQuests() == completedBefore_) && clock_.Within(kClaimLimit))
        return true;
      const Balances now = Balances::Now();
      if (::client::IsShown(row_)) {
        ::client::FailStep("daily quest claim", "\"" + description_ + "\" still offers its CLAIM");
      } else if (!answered || CompletedDailyQuests() == completedBefore_) {
        ::client::FailStep("daily quest claim", "\"" + description_ + "\" was not turned in");
      } else if (now.tokens != tokens_ + reward_) {
        ::client::FailStep("daily quest claim", fmt::format("\"{}\" gives {} pass tokens; {}", description_, reward_,
                                                            Change({gold_, gems_, tokens_}, now)));
      } else {
        step(fmt::format("daily quest claim: \"{}\" claimed, quests turned in {} -> {}, {}", description_, completedBefore_,
                         CompletedDailyQuests(), Change({gold_, gems_, tokens_}, now)));
      }
      if (!Tap(std::string(kQuestScreen) + "/CloseButton"))
        ::client::FailStep("daily quest claim", "the quest screen's close button takes no tap: " + ::client::TapRefusal());
      state_ = State::Seen;
      return true;
    }
  }
  return false;
}

}  // namespace apps::client
