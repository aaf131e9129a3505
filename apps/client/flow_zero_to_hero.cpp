/*
 * Attaches the zero-to-hero event to the quest screen and then drives an automatic visit through
 * it by tapping the same buttons a player would. The build step runs once against an existing
 * quest panel and hooks the event's recount into menu arrivals and card upgrades. The visit is a
 * state machine stepped once per frame: it opens the tab, claims a mission, claims a road reward,
 * closes the screen and reports balances through a step callback. A second, smaller machine
 * retakes the tab's picture if a popup covered the first one. Both share one clock, so the second
 * starts only after the first has finished.
 */
#include "apps/client/flow_zero_to_hero.h"

#include <fmt/format.h>

#include <optional>
#include <utility>

#include "apps/client/flow_pictures.h"
#include "client/client_screens.h"
#include "core/player_records.h"
#include "core/service.h"
#include "core/user.h"
#include "menu/progression/quest_panel.h"
#include "menu/economy/chest_reward_popup.h"
#include "menu/economy/reward_claim_popup.h"
#include "menu/economy/reward_popups.h"
#include "menu/shell/ui_manager.h"
#include "menu/liveops/zero_to_hero.h"
#include "meta/economy/deck_building_manager.h"
#include "platform/engine/game_object.h"
#include "platform/engine/object.h"
#include "platform/engine/ref.h"
#include "platform/engine/runtime.h"
#include "platform/engine/transform.h"
#include "platform/ui/rect_transform.h"

namespace apps::client {

using platform::engine::Ref;

namespace {

// Scene paths: the prompt, tab button and close button are looked up under kPanel, the mission
// rows, road rewards and countdown under kTab.
constexpr const char* kPanel = "Overlays/QuestPanel";
constexpr const char* kTab = "Overlays/QuestPanel/ZeroToHeroContent";

// One frame of the quest screen's opening: its notification prompt
// declined, and on the tenth frame the zero-to-hero tab tapped. Empty while
// it waits, else whether the tab took the tap.
std::optional<bool> TabFrame(::client::StepClock& clock) {
  ::client::Tap(std::string(kPanel) + "/AllowNotificationPopup/Window/DeclineButton");
  const std::string tab = std::string(kPanel) + "/Tabs/ZeroToHeroTabButton";
  // The screen slides in; its tab takes the tap once there.
  if (!::client::IsTappable(tab) && clock.Within(20)) return std::nullopt;
  // Reached when the tab became tappable or when the wait ran out, so callers must handle false as
  // well as empty. The wait counts from the caller's last clock start.
  return ::client::Tap(tab);
}

// Keeps the visit waiting while a granted reward is still on display. Without a popups object in
// the scene, nothing counts as open.
bool RewardScreensOpen() {
  auto* popups = platform::engine::Object::FindFirstObjectOfType<menu::economy::MenuRewardPopups>();
  return popups && (popups->rewardPopup->open() || popups->chestPopup->open());
}

int32_t Points() {
  const auto* user = core::User::Instance();
  return user ? user->ZeroToHeroUserData.zeroToHeroPoints : 0;
}

}  // namespace

// Needs the quest panel to exist already; without one it returns before creating or hooking
// anything.
void BuildZeroToHero(platform::engine::Runtime& runtime, std::function<::client::ConnectionManager*()> flow,
                     menu::shell::UIManager& shell,
                     platform::engine::GameObject& events, std::function<void(int32_t, bool)> openCardInfo) {
  auto* quests = platform::engine::Object::FindFirstObjectOfType<menu::progression::QuestPanel>();
  if (!quests) return;
  auto* holder = runtime.CreateGameObject("ZeroToHeroManager");
  holder->transform().SetParent(&events.transform());
  auto& manager = menu::liveops::BuildZeroToHero(std::move(flow), *holder, quests->zeroToHeroContent(), shell.OverlayRoot());
  quests->HostZeroToHero(manager);
  manager.questPanel.openUnitInfo = [openCardInfo = std::move(openCardInfo)](int32_t index) {
    if (openCardInfo) openCardInfo(index, true);
  };
  // The collection's set-up at each arrival counts the event's items again;
  // each upgrade or summon after the first counts them again too.
  Ref<menu::liveops::ZeroToHeroManager> self(&manager);
  // The callbacks hold a Ref and test it before each use, because they are stored outside the
  // manager and may be called when it no longer exists.
  if (auto* cards = core::Service<meta::economy::DeckBuildingManager>::Get(runtime))
    cards->onCardUpgraded = [self] {
      if (self) self->InitializeAllMissionsAndNotificationStatuses(true);
    };
  // The earlier arrival hook is moved out before being replaced, then called first by its
  // replacement. Assigning without this would drop the set-up already registered there.
  auto initialize = std::move(shell.arrival.initializeDeckBuilding);
  shell.arrival.initializeDeckBuilding = [self, initialize = std::move(initialize)] {
    if (initialize) initialize();
    if (self) self->InitializeAllMissionsAndNotificationStatuses(false);
  };
}

// Advances at most one state per call and returns true while the visit holds the frame. Without a
// user it returns false and leaves the state alone, so a later call can still begin.
bool ZeroToHeroVisitor::Frame(const std::function<void(const std::string&)>& step,
                              const std::function<void(const std::string&)>& shot) {
  using ::client::IsShown;
  using ::client::Tap;
  auto* user = core::User::Instance();
  auto* manager = menu::liveops::ZeroToHeroManager::Instance();
  if (!user || state_ == State::Seen) return false;
  switch (state_) {
    case State::Seen: return false;
    case State::NotSeen:
      // The manager is tested first, so the quest screen is not opened when there is no event to
      // visit.
      if (!manager || !Tap("BattlePage/QuestButton")) {
        step("zero-to-hero: no quest screen");
        state_ = State::Seen;
        return false;
      }
      state_ = State::Opening;
      clock_.Start();
      return true;
    case State::Opening: {
      const auto tab = TabFrame(clock_);
      if (!tab) return true;
      if (!*tab) {
        step(fmt::format("zero-to-hero: no tab, event {}",
                         menu::liveops::ZeroToHeroManager::zeroToHeroComplete ? "over" : "not running"));
        // The quest screen is already open here, so even a failed visit goes through Closing
        // rather than straight to Seen.
        state_ = State::Closing;
        return true;
      }
      state_ = State::Looking;
      clock_.Start();
      return true;
    }
    case State::Looking: {
      if (clock_.Within(0.25) || !manager) return true;
      if (shot) {
        shot("zero_to_hero.png");
        // Taken again once the queued popup over the tab is gone.
        if (QueuedPopupCovers()) picture_ = Picture::Owed;
      }
      const auto& days = core::PlayerLists().ZeroToHeroMissions;
      // The tab index counts from zero, and an index past the list yields zero missions, which
      // ends in the "no mission claimable" branch.
      const size_t day = static_cast<size_t>(manager->currentDayTab);
      const size_t missions = day < days.size() ? days[day].dayMissions.size() : 0;
      step(fmt::format("zero-to-hero: tab shown, day {} of {} open, {} missions, {} points, {} unclaimed, bar {}, {}",
                       manager->howManyDaysPassed + 1, days.size(), missions, Points(),
                       menu::liveops::ZeroToHeroManager::unclaimedZeroToHeroItemsCount,
                       manager->fillTransform ? manager->fillTransform->sizeDelta().x : 0.0f,
                       ::client::TextAt(std::string(kTab) + "/Counter").empty() ? "no countdown" : "countdown shown"));
      mission_ = -1;
      for (size_t k = 0; k < missions && k < manager->missionPrefabList.size(); ++k)
        if (manager->missionPrefabList[k]->isClaimable) {
          mission_ = static_cast<int>(k);
          break;
        }
      if (mission_ < 0) {
        step("zero-to-hero: no mission claimable");
        state_ = State::Closing;
        return true;
      }
      // Balances are kept before the taps so that the next state can print them as before and
      // after.
      gold_ = user->Gold;
      gem_ = user->Gem;
      points_ = Points();
      // Scene rows are numbered from one: mission_ 2 taps "Mission3".
      const std::string button = fmt::format("{}/Missions/Mission{}/Inner/ClaimButton", kTab, mission_ + 1);
      // Twice, as an impatient player: the row sends one claim.
      Tap(button);
      Tap(button);
      state_ = State::MissionClaiming;
      clock_.Start();
      return true;
    }
    case State::MissionClaiming: {
      if (!manager) return false;
      // The row's slide-out, then the backend's answer.
      if (clock_.Within(0.083) || (manager->claimPending() && clock_.Within(45))) return true;
      // The lists are read afresh and bounds-checked, since the player data may have changed while
      // the claim was pending.
      const auto& days = core::PlayerLists().ZeroToHeroMissions;
      const auto day = static_cast<size_t>(manager->currentDayTab), k = static_cast<size_t>(mission_);
      if (day >= days.size() || k >= days[day].dayMissions.size()) {
        step("zero-to-hero: the claimed mission is gone from the player data");
        state_ = State::Closing;
        return true;
      }
      const auto& mission = days[day].dayMissions[k];
      // Claim flags are looked up by the mission's own missionDay, then by its row. A row beyond
      // the flags counts as not claimed.
      const auto& flags = user->ZeroToHeroMissionsClaimStatus[mission.missionDay];
      const bool claimed = static_cast<size_t>(mission_) < flags.size() && flags[static_cast<size_t>(mission_)];
      step(fmt::format("zero-to-hero: mission \"{}\" {}, points {} -> {}, gold {} -> {}, gems {} -> {}",
                       mission.missionDescription, claimed ? "claimed" : "not claimed", points_, Points(), gold_,
                       user->Gold, gem_, user->Gem));
      // Read after the mission claim, so points just earned can bring a reward within reach. A
      // negative index means there is none.
      reward_ = manager->pinRewardIndex;
      if (reward_ < 0) {
        step("zero-to-hero: no road reward within reach");
        state_ = State::Closing;
        return true;
      }
      // Taken again so the road reward's change is reported apart from the mission's: if the
      // mission moved gold from 100 to 150, the next line starts at 150.
      gold_ = user->Gold;
      gem_ = user->Gem;
      if (!Tap(fmt::format("{}/Road/Reward{}/PinPlace/SeasonPassClaimIndicator", kTab, reward_ + 1))) {
        step("zero-to-hero: the road's pin takes no tap");
        state_ = State::Closing;
        return true;
      }
      state_ = State::RewardClaiming;
      clock_.Start();
      return true;
    }
    case State::RewardClaiming: {
      if (!manager) return false;
      // Waits for both the claim and the reward popups, but gives up after 45 on the clock and
      // reports whatever the data then holds.
      if ((manager->claimPending() || RewardScreensOpen()) && clock_.Within(45)) return true;
      const auto& rewards = core::PlayerLists().ZeroToHeroRewards;
      const auto i = static_cast<size_t>(reward_);
      const bool claimed = i < user->ZeroToHeroRewardsClaimStatus.size() && user->ZeroToHeroRewardsClaimStatus[i];
      step(fmt::format("zero-to-hero: road reward at {} points {}, gold {} -> {}, gems {} -> {}, {} unclaimed",
                       i < rewards.size() ? rewards[i].requiredPoint : 0, claimed ? "claimed" : "not claimed", gold_,
                       user->Gold, gem_, user->Gem, menu::liveops::ZeroToHeroManager::unclaimedZeroToHeroItemsCount));
      state_ = State::Closing;
      return true;
    }
    case State::Closing:
      Tap(std::string(kPanel) + "/CloseButton");
      state_ = State::Seen;
      return true;
  }
  return false;
}

// Returns true only while the retake holds the frame. The shot callback must stay non-empty until
// the retake ends, since only the Owed state tests it.
bool ZeroToHeroVisitor::PictureFrame(const std::function<void(const std::string&)>& shot) {
  using ::client::Tap;
  switch (picture_) {
    case Picture::None:
    case Picture::Taken: return false;
    case Picture::Owed:
      if (state_ != State::Seen || !shot || QueuedPopupCovers()) return false;
      // One attempt only: if the quest button takes no tap, the picture is marked Taken and the
      // retake is dropped.
      picture_ = Tap("BattlePage/QuestButton") ? Picture::Opening : Picture::Taken;
      clock_.Start();
      return picture_ == Picture::Opening;
    case Picture::Opening: {
      const auto tab = TabFrame(clock_);
      if (!tab) return true;
      if (!*tab) {
        Tap(std::string(kPanel) + "/CloseButton");
        picture_ = Picture::Taken;
        return true;
      }
      picture_ = Picture::Looking;
      clock_.Start();
      return true;
    }
    case Picture::Looking:
      if (clock_.Within(0.25)) return true;
      shot("zero_to_hero.png");
      Tap(std::string(kPanel) + "/CloseButton");
      picture_ = Picture::Taken;
      return true;
  }
  return false;
}

}  // namespace apps::client
