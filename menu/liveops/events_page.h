// The main menu's events page: one entry per random-deck and challenge event
// of the lobby configuration in a vertical list, with its picture, name,
// short description and countdown; entries are locked by arena, upcoming
// challenges sort last, the random-deck entry first. The page marks the
// events button while a started challenge has not been entered, schedules
// the end-of-event and start-of-event notifications, and lends its spare
// plain entries to the themed event. Entries keep counting down while the
// page is open and turn upcoming -> started -> ended (an ended challenge
// leaves the page and closes its panels). Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/lobby/battle_records.h"
#include "core/lobby/menu_records.h"
#include "core/player_records.h"
#include "meta/economy/menu_economy.h"
#include "menu/liveops/challenge_panel.h"
#include "meta/liveops/game_mode_events.h"
#include "meta/liveops/thematic_liveops_views.h"
#include "platform/engine/behaviour.h"

namespace platform::engine {
class Runtime;
}
namespace platform::ui {
class Button;
class Image;
class RectTransform;
class ScrollRect;
class Text;
}  // namespace platform::ui

namespace menu::liveops {

using meta::liveops::IThematicLiveOpsMenuEntry;

class GameModeEventDeckBuildingPanel;

// What the page reaches of the menu; each may be empty.
struct EventsPageHooks : ChallengeHooks {
  // The events switch-bar button's notification mark and its tooltip.
  std::function<void(bool notif, bool tooltip)> markEventsButton;
  // The random-deck event's own panel.
  std::function<void(const core::lobby::GameModeEventRandomKravoData&)> openRandomDeckEvent;
  // The menu moved to the events page after an event match.
  std::function<void()> openEventsPageAfterMatch;
};

// One entry of a random-deck or challenge event.
class GameModeEventMenuObject final : public platform::engine::Behaviour {
 public:
  void Build(platform::ui::RectTransform& content, int index);
  void SetMenuObject(const std::string& currentEventId, GameModeEventInfoPanel* panel, GameModeEventInfoPopUp* popup);
  void SetButtons(std::function<void()> eventInfoPanelAction, std::function<void()> eventInfoPopUpAction);
  void SetEventTimer(int64_t expirationDate, int64_t startDate, const std::function<void()>& timerEndAction);
  void AutoEventStatusChecker(const std::string& currentResourceEventId);
  void ChallengeEventSetter(const std::string& currentResourceEventId);
  void RefreshEventStatus(const std::string&) {}

  bool isUpcomingEvent = false;
  bool isNonTimedEvent = false;
  bool greyScale = false;
  std::string eventId;
  platform::ui::Button *eventButton = nullptr, *eventInfoButton = nullptr;
  platform::ui::Text *eventNameText = nullptr, *remainingTimerText = nullptr, *eventDescriptionText = nullptr,
                     *ArenaUnlockText = nullptr;
  platform::ui::Image* eventMenuObjectRender = nullptr;
  platform::engine::GameObject* timerObject = nullptr;
  bool checkerRunning() const { return checker_; }
  // Re-decides the page's scroll (set by the page).
  std::function<void()> onRemoved;

 protected:
  void OnDestroy() override;

 private:
  void SetGreyScale(bool on);
  void StopChecker();
  GameModeEventInfoPanel* panel_ = nullptr;
  GameModeEventInfoPopUp* popup_ = nullptr;
  bool checker_ = false;
};

// A plain entry whose content its owner (the themed event) writes.
class LiveOpsEventMenuObject final : public platform::engine::Behaviour {
 public:
  void Build(platform::ui::RectTransform& content, int index);
  void SetButtonOnClick(std::function<void()> mainButtonClick, std::function<void()> ruleInfoClick);
  void SetTimerText(const std::string& timer);
  void SetHeader(const std::string& title);
  void SetDescription(const std::string& description);
  void SetGrayScale(bool enabled);
  bool IsUsed = false;
  platform::ui::Button *mainButton = nullptr, *eventRuleButton = nullptr;
  platform::ui::Text *timerText = nullptr, *descriptionText = nullptr, *header = nullptr;
  platform::ui::Image* buttonImage = nullptr;
};

class GameModeEventsManager final : public platform::engine::Behaviour {
 public:
  // The event records, under the names the page's code uses.
  using GameModeEventBaseData = core::lobby::GameModeEventBaseData;
  using GameModeEventChallengeModeData = core::lobby::GameModeEventChallengeModeData;
  using GameModeEventRandomKravoData = core::lobby::GameModeEventRandomKravoData;
  using GameModeRobustEventData = core::lobby::GameModeRobustEventData;
  using GameModeEventServerData = core::lobby::GameModeEventServerData;
  using GameModeEventReward = core::GameModeEventReward;
  using EventRule = core::lobby::EventRule;
  using GameModeEventBaseUserData = core::GameModeEventBaseUserData;
  using GameModeChallengeEventUserData = core::GameModeChallengeEventUserData;
  using RandomKravoEventUserData = core::RandomKravoEventUserData;
  using GameModeEventRandomKravoPool = core::GameModeEventRandomKravoPool;
  using GameModeRobustEventUserData = core::GameModeRobustEventUserData;
  using GameModePassiveEventUserData = core::GameModePassiveEventUserData;
  using CanonBallGameRewardState = core::CanonBallGameRewardState;
  using EventTypes = meta::liveops::EventTypes;
  using EventModifierTypes = meta::liveops::EventModifierTypes;
  using EventRuleIconTypes = meta::liveops::EventRuleIconTypes;
  using EventStates = meta::liveops::EventStates;
  using EventEntryTypes = meta::liveops::EventEntryTypes;

  static constexpr int64_t kNoEarliestEvent = 2'075'981'282'000;  // 2035-10-14 13:28:02 UTC
  static constexpr int32_t kEndNotificationId = 5001, kStartNotificationId = 5002;

  static GameModeEventsManager* Instance();

  void Build(platform::ui::RectTransform& page, platform::ui::RectTransform& overlay, meta::economy::FlowSource flow,
             EventsPageHooks hooks);
  // Builds the entries from the records (once per arrival in the menu).
  void Initialize();
  // Set by the menu: Initialize on the page's first frame, then the reopen
  // of the event of the match just played (`lastGameModeMatchIDToLink`).
  bool initializeAtStart = false;
  std::function<std::string()> lastGameModeMatchIDToLink;
  LiveOpsEventMenuObject* GetUnusedLiveOpsEventMenuObject();
  void SetScroll();

  std::vector<GameModeEventMenuObject*> gameModeEventMenuObjects;
  std::vector<LiveOpsEventMenuObject*> _liveOpsEventMenuObjects;
  std::string earliestEventId;
  int64_t earliestEventStartDate = kNoEarliestEvent;
  std::string earliestEventName;
  GameModeEventInfoPanel* gameModeEventInfoPanel = nullptr;
  GameModeEventInfoPopUp* gameModeEventInfoPopUp = nullptr;
  GameModeEventDeckBuildingPanel* gameModeEventDeckBuildingPanel = nullptr;
  platform::ui::ScrollRect* eventsScreenScrollRect = nullptr;
  // The shown entries' event ids, top to bottom.
  std::vector<std::string> ShownEntries() const;
  bool scrolls() const;
  // Lays the shown entries out top to bottom and sizes the content.
  void Relayout();

 protected:
  void Start() override;
  void OnDestroy() override;

 private:
  GameModeEventMenuObject& Entry(size_t k);
  EventsPageHooks hooks_;
  meta::economy::FlowSource flow_;
  platform::ui::RectTransform* content_ = nullptr;
  platform::ui::RectTransform* viewport_ = nullptr;
};

// The event whose panel the player opened last, as the device keeps it.
std::string LastEnteredEvent();

// The page under the strip's events page and its panels under `overlay`.
GameModeEventsManager& BuildEventsPage(platform::engine::Runtime& runtime, meta::economy::FlowSource flow,
                                       platform::ui::RectTransform& page, platform::ui::RectTransform& overlay,
                                       EventsPageHooks hooks);

// The events page's themed entry (LiveOpsEventMenuObject) as a menu entry view.
class EventsPageThemedEntry final : public IThematicLiveOpsMenuEntry {
 public:
  explicit EventsPageThemedEntry(LiveOpsEventMenuObject* entry) : entry_(entry) {}
  void SetHeader(const std::string& text) override;
  void SetTimerText(const std::string& text) override;
  void SetGrayScale(bool on) override;
  void SetResourceInfosEnabled(bool on) override;
  void SetResourceInfo(bool isHard, const std::string& name, const std::string& amount) override;
  void SetButtonOnClick(std::function<void()> main, std::function<void()> rules) override;

 private:
  void ShowInfos();
  LiveOpsEventMenuObject* entry_;
  bool infos_ = false;
  std::string hard_, soft_;
};

}  // namespace menu::liveops
