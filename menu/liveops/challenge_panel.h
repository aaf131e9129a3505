// The challenge event's slide-in panel over the events page, with its reward
// bar and the claim popup, and the rules popup every game-mode event shares.
// The panel shows the waiting screen (description, grand prize, the three
// entries: free ticket, premium track, gems) or the playing screen (wins,
// losses, deck, leaderboard, battle), enters runs and claims rewards through
// the flow's actions; the backend decides every entry, win and claim, and the
// player data reloaded after each match brings them back. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "meta/economy/menu_economy.h"
#include "meta/liveops/game_mode_events.h"
#include "platform/engine/behaviour.h"
#include "platform/task/task.h"
#include "platform/tween/tween.h"

namespace platform::ui {
class Button;
class Image;
class RectTransform;
class Text;
}  // namespace platform::ui

namespace menu::liveops {

using meta::liveops::EventEntryTypes;

class GameModeEventDeckBuildingPanel;

// What the challenge screens reach outside the live-ops library; each may be empty.
struct ChallengeHooks {
  std::function<void(bool on)> enableMainMenuSwipe;
  // The events button's notification mark (off once an event was opened).
  std::function<void(bool on)> eventsButtonNotif;
  // The menu's game-mode matchmaking for an event.
  std::function<void(const std::string& eventId)> gameModeMatchmaking;
  // No maintenance announced and event matches switched on.
  std::function<bool()> eventMatchesAllowed;
  // The not-enough-gems popup whose close goes to the shop's gems.
  std::function<void()> notEnoughGems;
  // The event's leaderboard; the season pass's premium offer.
  std::function<void(const std::string& eventId)> openLeaderboard;
  std::function<void()> openSeasonPassBuyPanel;
};

// The rules of a game-mode event: one row per rule, the popup's height
// following the count.
class GameModeEventInfoPopUp final : public platform::engine::Behaviour {
 public:
  void Build(platform::ui::RectTransform& parent);
  void InitializeInfoPopUp(const std::string& event_id, bool isOpenedThroughInfoOrDeck);
  void CloseInfoPopUp(bool playSfx);
  std::function<void(bool on)> enableMainMenuSwipe;

  bool isOpen() const;
  float height() const;
  int shownRules() const;
  bool isOpenedThroughInfoOrDeck = false;

 private:
  platform::engine::GameObject* canvas_ = nullptr;
  platform::ui::RectTransform* popUpRect_ = nullptr;
  platform::ui::Text* title_ = nullptr;
  struct Row {
    platform::engine::GameObject* root = nullptr;
    platform::ui::Text *name = nullptr, *description = nullptr;
    platform::ui::Image* icon = nullptr;
  };
  std::vector<Row> rows_;
};

class GameModeEventInfoPanel final : public platform::engine::Behaviour {
 public:
  static GameModeEventInfoPanel* Instance();

  void Build(platform::ui::RectTransform& parent, meta::economy::FlowSource flow, ChallengeHooks hooks,
             GameModeEventInfoPopUp& rules, GameModeEventDeckBuildingPanel& deckBuilding);

  void OpenGameModeEventInfoPanel(const std::string& currentEventId, bool toInitialize, bool openOnStart);
  void CloseGameModeEventInfoPanel();
  void ToggleGameModeEventBattleButton(bool active);
  void SetEventJoinStateToFreemiumState(const std::string& currentEventId);
  void SetEventJoinStateToPremiumState(const std::string& currentEventId);
  void DisableMatchMakingAndSetFloatingText();
  void SetEventTimer(int64_t expirationDate);
  platform::task::Task<void> ClaimGameModeEventReward(int32_t rewardIndex, std::string currentEventId);
  // After an event match: the events page and this event's panel, when the
  // event still exists (an ended one leaves the player on the page).
  void OpenAfterMatch(const std::string& lastGameModeMatchIDToLink);

  // ---- State ----
  std::string currentEventIdCached;
  bool isEventPanelCurrentlyOpened = false;
  int64_t timeLeft = 0;
  std::string EventNameUnLocalizedText;
  bool claimRunning() const { return claimRunning_; }
  bool tenMinuteLocked(const std::string& id) const { return tenMinuteLocked_.count(id) > 0; }

  // ---- What the screen shows (read by the tests and the autoplay) ----
  enum class Screen { None, Waiting, FinishedRun, Playing };
  Screen screen() const { return screen_; }
  // Which entry buttons show: free ticket, free premium, gems, pass offer.
  struct JoinButtons {
    bool freeTicket = false, freePremium = false, gem = false, pass = false, gemAffordable = false;
  };
  JoinButtons joinButtons() const;
  // The reward bar: its fill, the shown points and which of them carry the claimed tick.
  float fill() const;
  int shownPoints() const;
  bool pointClaimed(int index) const;
  bool pointTipFrame(int index) const;
  bool claimPopupOpen() const;
  int claimPopupIndex() const { return claimPopupIndex_; }
  bool dimmerClosesPanel() const { return dimmerCloses_; }
  bool battleInteractable() const;
  platform::ui::Button* battleButton() const { return battle_; }
  platform::ui::Button* gemButton() const { return gem_; }
  std::string timerText() const;
  std::string winsText() const;

  // Taps of the screen's controls (the buttons' own listeners).
  void TapFreeTicket();
  void TapFreePremium();
  void TapGem();
  void TapBattle();
  void TapDimmer();
  void TapClaimPopupIcon();
  void TapClaimPopupDimmer();
  void TapRewardPoint(int index);

 protected:
  void OnDestroy() override;

 private:
  struct RewardPoint {
    platform::engine::GameObject* root = nullptr;
    platform::ui::Button* button = nullptr;
    platform::ui::Image *icon = nullptr, *tipFrame = nullptr;
    platform::engine::GameObject* claimedTick = nullptr;
  };
  RewardPoint& Point(int index);
  void InitializeRewardPointPositions(const std::string& id);
  void InitializeRewardPoints(const std::string& id);
  void OpenClaimPopup(int index, const std::string& id, bool claimable);
  void CloseClaimPopup();
  void BindBattle(bool enabled);
  platform::task::Task<void> Join(EventEntryTypes kind, std::string id);
  core::lobby::GameModeEventChallengeModeData* Event(const std::string& id) const;
  core::GameModeChallengeEventUserData* Run(const std::string& id) const;

  meta::economy::FlowSource flow_;
  ChallengeHooks hooks_;
  GameModeEventInfoPopUp* rules_ = nullptr;
  GameModeEventDeckBuildingPanel* deckBuilding_ = nullptr;
  platform::engine::GameObject *canvas_ = nullptr, *waitingScreen_ = nullptr, *playingScreen_ = nullptr,
                               *eventStatus_ = nullptr, *grandPrize_ = nullptr;
  platform::ui::RectTransform *panel_ = nullptr, *bar_ = nullptr, *stateButtons_ = nullptr;
  platform::ui::Image *dimmer_ = nullptr, *fill_ = nullptr;
  platform::ui::Button *dimmerButton_ = nullptr, *battle_ = nullptr, *deck_ = nullptr, *leaderboard_ = nullptr,
                       *continueLeaderboard_ = nullptr, *info_ = nullptr, *freeTicket_ = nullptr,
                       *freePremium_ = nullptr, *gem_ = nullptr, *pass_ = nullptr, *close_ = nullptr;
  platform::ui::Text *name_ = nullptr, *description_ = nullptr, *timer_ = nullptr, *wins_ = nullptr,
                     *winsLine_ = nullptr, *gemCost_ = nullptr, *grandPrizeText_ = nullptr;
  std::vector<platform::engine::GameObject*> losses_;
  std::vector<RewardPoint> points_;
  float progressBarWidth_ = 840;
  // The claim popup over a point.
  platform::engine::GameObject* claimPopup_ = nullptr;
  platform::ui::Button *claimIcon_ = nullptr, *claimDimmer_ = nullptr;
  platform::ui::Text* claimText_ = nullptr;
  bool claimable_ = false;
  int claimPopupIndex_ = -1;
  std::function<void()> claimAction_;
  bool claimRunning_ = false;
  platform::tween::Tween shake_;
  Screen screen_ = Screen::None;
  bool dimmerCloses_ = false;
  bool gemAffordable_ = false;
  // Events whose last ten minutes have begun while this panel lived.
  std::set<std::string> tenMinuteLocked_;
  platform::tween::Sequence slide_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace menu::liveops
