// The random-deck event's slide-in panel of the main menu and its manager
// (`RandomKravoManager`): the join for the gem ticket, the pick-by-pick
// draft of one hero and five units out of the offers the backend makes, the
// battle and surrender buttons, the reward strip with its claims and the
// surrender's confirmation. The run itself is the player's record
// (core::User::RandomKravoGameModeEvents); the backend changes it after
// every event match, and the client changes it only after an accepted
// action. A control that starts a backend action is unusable until its
// answer has been handled.
//
// Object paths (under the parent it is built in):
//   RandomKravoPanel/{Dimmer,Panel}, Panel/{Header/EventName,CloseButton,InfoButton}
//   Panel/MatchStatus/{WinCount,Loss0..2}, Panel/Deck/DeckCard0..5 (0 the hero)
//   Panel/DraftZone/DraftCard0..2/{InfoUsePanel/{InfoButton,UseButton}}
//   Panel/Strip/Viewport/Content/Reward0..11/{Icon,WinText,AmountText,Tick,Claimable}
//   Panel/{BattleButton,JoinButton/{GemText,JoinText},SurrenderButton}
//   RandomKravoPanel/SurrenderPanel/{YesButton,NoButton}, RandomKravoPanel/NotEnoughPopup/{ShopButton,CloseButton}
//
// Reaches the menu shell only through RandomKravoHooks. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/assets/art_records.h"
#include "meta/liveops/random_kravo_run.h"
#include "platform/engine/behaviour.h"
#include "platform/task/task.h"
#include "platform/tween/tween.h"

namespace client {
class ConnectionManager;
}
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

using meta::liveops::ClaimableRewardCount;
using meta::liveops::GameModeEventRandomKravoData;
using meta::liveops::GetClaimableRewardIndex;
using meta::liveops::RandomKravoEventUserData;
using meta::liveops::kRandomKravoMaxLosses;
using meta::liveops::kRandomKravoUnitSlots;

// The live controller; null between a restart's two controllers.
using FlowSource = std::function<client::ConnectionManager*()>;

// What the panel reaches outside meta; each may be empty (then nothing happens).
struct RandomKravoHooks {
  // The shell's event-match search (UIManager::GameModeMatchmaking).
  std::function<void(const std::string& eventId)> gameModeMatchmaking;
  std::function<void(bool enabled)> enableMainMenuSwipe;
  // The shop's gem section, after the not-enough popup closed this panel.
  std::function<void()> goToShopGems;
  // The chest information popup for one chest, the player's current arena
  // and the first league arena.
  std::function<void(const core::ChestSO& chest)> showChestInfo;
  // The card information panel for a content index at the event's level.
  std::function<void(int32_t index, bool isUnit, const std::string& eventId)> openCardInfo;
  // The event's rules popup.
  std::function<void(const std::string& eventId)> openRules;
  // The match just played (UIManager::LastGameModeMatchIDToLink) and the
  // events page shown after an event match.
  std::function<std::string()> lastGameModeMatchIDToLink;
  std::function<void()> openEventsPanelAfterMatch;
  // Fits a slide-in panel to the screen's safe area (bottom-centred).
  std::function<void(platform::ui::RectTransform& panel)> fitSliderPanel;
};

class RandomKravoDeckCard;
class RandomKravoDraftCard;
class RandomKravoReward;

class RandomKravoManager final : public platform::engine::Behaviour {
 public:
  RandomKravoManager();
  ~RandomKravoManager() override;
  static constexpr int kDeckCards = 1 + kRandomKravoUnitSlots, kDraftCards = 3, kStripEntries = 12;
  static constexpr float kSlideSeconds = 0.18f, kFadeSeconds = 0.15f;

  // The scene's manager; null when none is built.
  static RandomKravoManager* Instance();

  // Builds the panel (hidden) under `parent`.
  void Build(platform::ui::RectTransform& parent, FlowSource flow, RandomKravoHooks hooks);

  // The events page's entry of the event: opens the panel on it.
  void OpenPanel(const GameModeEventRandomKravoData& event);
  // Draws the panel for the event and slides it in. `openOnStart`: the
  // return from a match of this event (no sound, no slide time, no reset);
  // `justInitialize`: a redraw in place after a join or the last pick.
  void OpenRandomKravoInfoPanel(const std::string& currentEventId, bool openOnStart, bool justInitialize);
  void CloseRandomKravoInfoPanel();
  // Run after each state change made here; may be empty.
  void SetEventStatusRefresher(std::function<void()> refresher) { eventStatusRefresher_ = std::move(refresher); }
  // The battle button's taps on or off (its look stays); the lobby switch.
  void ToggleRandomKravoBattleButton(bool active);
  void SetBattleAndSurrenderButton();
  void SetBattleAndSurrenderButtonInteractableAndColor(bool interactable);
  void SetJoinButton();
  void StartDraft();
  int32_t ClaimableRewardCount() const;
  int32_t GetClaimableRewardIndex() const;
  void ResetEventOnClient(bool sendEndRunEvent);

  platform::task::Task<void> JoinEventAndReceiveDraftPool();
  platform::task::Task<void> UseButtonAction(int32_t deckIndex, int32_t selectionIndex);
  platform::task::Task<void> GameModeEventRandomKravoClaimReward(int32_t rewardIndex);
  platform::task::Task<void> Surrender();
  // Moves the strip so that entry `entry` (clamped to the last) is in view;
  // the strip stays locked while a reward is claimable.
  void SnapScrollToReward(int32_t entry, bool playAnim);
  void ShowChestInfo(const std::string& chestId);
  // The close button, the dimmer and the surrender button.
  void ButtonsEnableInteractable(bool interactable);
  void SetClaimableShines(float t);

  // ---- what the panel shows (for the flow's checks and the tests) ----
  bool isOpen() const;
  const std::string& eventId() const { return eventId_; }
  // The open event's records; null before an opening or when the lobby lost it.
  RandomKravoEventUserData* userCurrentEvent() const;
  const GameModeEventRandomKravoData* resourceCurrentEvent() const;
  bool stripLocked() const;
  // The reward strip's entries' buttons, in strip order.
  std::vector<platform::ui::Button*> rewardButtons() const;
  // The slot the offers are drawn for (-1 the hero) and how many are drawn.
  int32_t draftSlot() const { return draftSlot_; }
  int32_t drawnOffers() const { return drawnOffers_; }
  platform::ui::Button& battleButton() const { return *battle_; }
  platform::ui::Button& joinButton() const { return *join_; }

 protected:
  // Once the menu's arrival has named the match just played: after a match
  // of this event the events page shows and the panel opens on it at once.
  void Update() override;
  void OnDestroy() override;

 private:
  void DrawDeck();
  void DrawStrip();
  void SetRewardPreview(RandomKravoReward& entry, int32_t rewardIndex);
  void SlideIn(bool instant);
  void ToggleDraftCardButtons(bool active);
  void CloseOfferInfoPanels();
  void LogRunEvent(const char* name, bool withResults);
  void ShowNotEnoughPopup(bool shown);
  void ToggleSurrenderPanel(bool shown);
  client::ConnectionManager* Flow() const { return flow_ ? flow_() : nullptr; }

  FlowSource flow_;
  RandomKravoHooks hooks_;
  std::string eventId_;
  std::function<void()> eventStatusRefresher_;
  std::vector<std::unique_ptr<RandomKravoDeckCard>> deckCards_;
  std::vector<std::unique_ptr<RandomKravoDraftCard>> draftCards_;
  std::vector<std::unique_ptr<RandomKravoReward>> rewards_;
  platform::engine::GameObject *root_ = nullptr, *panel_ = nullptr, *draftZone_ = nullptr, *matchStatus_ = nullptr,
                               *stripObject_ = nullptr, *surrenderPanel_ = nullptr, *notEnough_ = nullptr;
  std::array<platform::engine::GameObject*, kRandomKravoMaxLosses> lossIcons_{};
  platform::ui::Image *dimmer_ = nullptr, *header_ = nullptr, *surrenderDimmer_ = nullptr;
  platform::ui::Text *eventName_ = nullptr, *winCount_ = nullptr, *gemText_ = nullptr, *joinText_ = nullptr,
                     *battleText_ = nullptr;
  platform::ui::Button *battle_ = nullptr, *join_ = nullptr, *surrender_ = nullptr, *close_ = nullptr, *info_ = nullptr,
                       *dimmerButton_ = nullptr, *surrenderYes_ = nullptr;
  platform::ui::Image *battleImage_ = nullptr, *joinImage_ = nullptr, *surrenderImage_ = nullptr, *gemIcon_ = nullptr;
  platform::ui::ScrollRect* strip_ = nullptr;
  platform::ui::RectTransform* stripContent_ = nullptr;
  platform::tween::Tween fade_, slide_, snap_, shine_, snapDelay_;
  std::vector<platform::tween::Tween> offerDelays_;
  int32_t draftSlot_ = -1, drawnOffers_ = 0;
  bool arrivalSeen_ = false;
  std::set<int32_t> unknownRewardsLogged_;  // entries whose reward type was logged
  float panelHeight_ = 0;
};

// Builds the manager and its panel under `parent` (the menu's overlay root);
// after a match of this event the panel opens by itself when the menu starts.
RandomKravoManager& BuildRandomKravo(platform::engine::Runtime& runtime, FlowSource flow,
                                     platform::ui::RectTransform& parent, RandomKravoHooks hooks);

}  // namespace menu::liveops
