/*
 * Hooks the main-menu tutorial into a freshly built menu, then lets the automated journey play it
 * through. BuildMenuTutorial fills the hook, anchor and release slots of the shell, the deck page
 * and the card panel with closures that reach the manager or the feature it drives.
 * MenuTutorialVisitor works from the other side: called once a frame, it reads the manager's step
 * counters and taps the highlight on show. The two halves meet only through the manager and the
 * shell, so the visitor never advances a step itself; it taps, then waits for the counter to
 * change.
 */
#include "apps/client/flow_menu_tutorial.h"

#include <fmt/format.h>

#include "battle/screen/tutorial_menu.h"
#include "core/client_manager.h"
#include "core/service.h"
#include "core/services/analytics.h"
#include "core/services/client_reporting.h"
#include "core/services/menu_tutorial.h"
#include "core/user.h"
#include "menu/economy/deck_building_panel.h"
#include "menu/shell/ui_manager.h"
#include "menu/economy/unit_info_panel.h"
#include "meta/economy/promotion_manager.h"
#include "meta/liveops/season_pass_manager.h"
#include "meta/progression/trophy_road_manager.h"
#include "platform/base/log.h"
#include "platform/base/settings_store.h"
#include "platform/engine/ref.h"
#include "platform/engine/runtime.h"

namespace apps::client {

namespace {

using core::DeckTutorialAction;
using core::TrophyRoadTutorialAction;
using platform::engine::GameObject;
using platform::engine::Ref;

// The tutorial's analytics: the phase event through the analytics client,
// the attribution events and the mobile-analytics logs through their SDKs.
// Each goes nowhere when its service is absent.
class MenuTutorialReporting final : public platform::engine::Behaviour, public core::MenuTutorialAnalytics {
 public:
  // The property and value travel as a one-entry JSON object: property "step" with value 3 is sent
  // as {"step": 3}. The service is looked up on each call, not cached.
  void LogEventNow(const std::string& event, const std::string& property, int32_t value) override {
    if (auto* analytics = core::Service<core::AnalyticsServices>::Get(runtime()))
      analytics->LogEvent(event, std::nullopt, nlohmann::json{{property, value}}, std::nullopt, std::nullopt);
  }
  void Attribution(const std::string& event, const std::string& key, const std::string& value) override {
    if (auto* sdk = core::Service<core::AttributionSdk>::Get(runtime())) sdk->LogEvent(event, {{key, value}});
  }
  void MobileLog(const std::string& event, const std::string& parameter, const std::string& value) override {
    if (auto* sdk = core::Service<core::MobileAnalyticsSdk>::Get(runtime())) sdk->SendLog(event, {{parameter, value}});
  }
};

// Passes null through, so an anchor whose control does not exist yields null instead of a
// dereference.
GameObject* ObjectOf(platform::engine::Component* component) { return component ? &component->gameObject() : nullptr; }

void DeckAction(menu::economy::DeckBuildingPanel& page, menu::economy::UnitInfoPanel& card, DeckTutorialAction action) {
  using A = DeckTutorialAction;
  switch (action) {
    case A::ScrollCollectionToEnd: page.SetScrollRectMax(); break;
    // Two separate scroll areas are stopped, the card panel's and the collection's. No action in
    // this switch turns them on again.
    case A::DisableScrolling:
      card.SetSpecScrollRectEnabled(false);
      page.SetCollectionScrollEnabled(false);
      break;
    // Both actions share one body, so the slots and the collection cards are always switched
    // together.
    case A::DisableDeckSlotsAndCards:
    case A::EnableDeckSlotsAndCards: {
      const bool on = action == A::EnableDeckSlotsAndCards;
      page.SetLoadOutButtonsEnabled(on);
      page.SetCollectionCardsEnabled(on);
      break;
    }
    case A::ArcherCardInteractable: page.SetArcherButtonInteractable(true); break;
    case A::ArcherCardNotInteractable: page.SetArcherButtonInteractable(false); break;
    // The two action pairs below drive the same button, so the last one received decides:
    // DropDownInfoInteractable followed by InfoDropDownUpgradeNotInteractable leaves it disabled.
    case A::DropDownInfoInteractable:
    case A::InfoDropDownUpgradeInteractable: page.SetInfoDropDownUpgradeButtonInteractable(true); break;
    case A::DropDownInfoNotInteractable:
    case A::InfoDropDownUpgradeNotInteractable: page.SetInfoDropDownUpgradeButtonInteractable(false); break;
    case A::InfoPanelButtonsOff: card.TutorialButtonToggle(false, 0); break;
    case A::InfoPanelUpgradeOn: card.TutorialButtonToggle(true, 0); break;
    case A::InfoPanelCloseOn: card.TutorialButtonToggle(true, 1); break;
  }
}

// Needs no captured state: the manager is looked up on each call, and an action arriving without
// one is dropped.
void TrophyRoadAction(TrophyRoadTutorialAction action) {
  auto* road = meta::progression::TrophyRoadManager::Instance();
  if (!road) return;
  switch (action) {
    case TrophyRoadTutorialAction::TutorialStart: road->SetScrollToCurrentTrophyTutorial(); break;
    case TrophyRoadTutorialAction::HideTutorialHand: road->DeactivateTutorialHand(); break;
    case TrophyRoadTutorialAction::TutorialEnd: road->TrophyTutorialEnd(); break;
    case TrophyRoadTutorialAction::EnableScrollAndRewards: road->EnableButtonsAfterTutorial(); break;
  }
}

}  // namespace

void BuildMenuTutorial(platform::engine::Runtime& runtime, menu::shell::UIManager& shell,
                       menu::economy::DeckBuildingPanel& deckPage, menu::economy::UnitInfoPanel& cardPanel) {
  // Tutorials switched off (a run without them) leave the menu without one.
  if (auto* root = core::ClientManager::Instance(); !root || !root->tutorialEnabled) return;
  // Checked before anything is assigned, so a missing controller leaves the menu with none of the
  // tutorial's closures rather than some of them.
  auto* flow = core::Service<core::MenuTutorialFlow>::Get(runtime);
  if (!flow) {
    platform::log::Warn("menu tutorial: no flow controller; the menu runs without its tutorial");
    return;
  }
  // The deck page and the card panel follow the menu's own tutorial flag.
  Ref<menu::shell::UIManager> shellRef(&shell);
  // Reads the flag whenever it is asked, so a later change in the shell is seen by both panels. A
  // shell that is gone reads as no tutorial.
  auto menuFlag = [shellRef] { return shellRef && shellRef->isTutorialGameplay; };
  deckPage.tutorialGameplay = menuFlag;
  cardPanel.tutorialGameplay = menuFlag;

  Ref<menu::economy::DeckBuildingPanel> pageRef(&deckPage);
  Ref<menu::economy::UnitInfoPanel> cardRef(&cardPanel);
  auto& hooks = shell.tutorialHooks;
  // Needs both targets alive even for an action that touches just one of them; otherwise the whole
  // action is dropped.
  hooks.deck = [pageRef, cardRef](DeckTutorialAction action) {
    if (pageRef && cardRef) DeckAction(*pageRef, *cardRef, action);
  };
  hooks.scrollCollectionToStart = [pageRef](std::function<void()> done) {
    if (pageRef) pageRef->SetScrollRectToStart(std::move(done));
  };
  hooks.trophyRoad = TrophyRoadAction;
  // The promotion manager is looked up when the hook runs, so it may be created after this wiring.
  hooks.hidePromotionOffers = [] {
    if (auto* promotions = meta::economy::PromotionManager::Instance()) promotions->SetShopPromotionsActive(false);
  };
  hooks.showSeasonPassOpenButton = [] {
    if (auto* pass = meta::liveops::SeasonPassManager::Instance()) pass->SetSeasonPassButtonActiveAfterTutorial();
  };
  // The controls the tutorial points at that the features draw.
  shell.tutorialAnchors["archerCard"] = [pageRef]() -> GameObject* { return pageRef ? ObjectOf(pageRef->ArcherTile()) : nullptr; };
  // Anchors are functions, not stored pointers: the control is fetched at the moment of use, so
  // one that is replaced later is still found. Null means there is nothing to point at.
  shell.tutorialAnchors["cardDropDownInfoButton"] = [pageRef]() -> GameObject* {
    return pageRef ? ObjectOf(pageRef->infoDropDownButton()) : nullptr;
  };
  shell.tutorialAnchors["infoPanelUpgradeButton"] = [cardRef]() -> GameObject* {
    return cardRef ? ObjectOf(cardRef->upgradeButton()) : nullptr;
  };
  shell.tutorialAnchors["infoPanelCloseButton"] = [cardRef]() -> GameObject* {
    return cardRef ? ObjectOf(cardRef->closeButton()) : nullptr;
  };

  // The manager and its analytics live on one object of the menu scene.
  auto* object = runtime.CreateGameObject("MainMenuTutorialManager");
  // Has to come before the manager, whose constructor arguments include this pointer.
  auto* reporting = object->AddComponent<MenuTutorialReporting>();
  auto* tutorial = object->AddComponent<battle::screen::MainMenuTutorialManager>(&shell, flow, reporting);
  tutorial->stepTexts = battle::screen::MainMenuTutorialManager::StepTextsFromTable();
  // The closures below are stored in the shell and the panels and may be called after the manager
  // is gone; the Ref check turns such calls into no-ops.
  Ref<battle::screen::MainMenuTutorialManager> ref(tutorial);
  shell.TutorialStart = [ref] {
    if (ref) ref->StartTutorial();
  };
  // One closure serves three release slots, so a release reported by the shell, the deck page or
  // the card panel advances the tutorial in the same way. TutorialReleaseNew differs: it calls
  // Release() instead of NextStep().
  auto next = [ref] {
    if (ref) ref->NextStep();
  };
  shell.TutorialRelease = next;
  deckPage.TutorialRelease = next;
  cardPanel.TutorialRelease = next;
  shell.TutorialReleaseNew = [ref] {
    if (ref) ref->Release();
  };
  // Tested once, at build time: a hook given to the manager later does not add the shell's
  // callback.
  if (tutorial->firstClickHook)
    shell.FirstClickAfterTutorial = [ref](bool isPvp) {
      if (ref) ref->OnFirstClickAfterTutorial(isPvp);
    };
}

}  // namespace apps::client

namespace apps::client {

namespace {

// The tutorial's highlights, as the menu's tutorial layer names them.
constexpr const char* kHighlights[] = {"NavigationighlightObject", "CardHighlightObject",   "TallCardHighlightObject",
                                       "UpgradeHighlightObject",   "CloseHighlightObject",  "BattleButtonHighlightObject",
                                       "TrophyHighlightObject",    "SettingsHighlightObject"};
// An upper bound on waiting, not a delay; a step that is ready sooner goes on at once.
constexpr double kStepLimit = 30;
constexpr const char* kCardPanel = "MainMenuCanvas/Overlays/UnitInfoPanel/MainPanel/";

std::string PanelText(const char* name) { return ::client::TextAt(std::string(kCardPanel) + name); }
int64_t HeldGold() { return core::User::Instance() ? core::User::Instance()->Gold : 0; }

}  // namespace

// One pass of a small state machine. True keeps the frame for the tutorial, false gives it to the
// other visits. lastCounter_ is the step last tapped, and a tap is sent only when the manager's
// counter differs from it. done_ is final: it is set on completion and on failure alike, and every
// later call returns false.
bool MenuTutorialVisitor::Frame(const std::function<void(const std::string&)>& step,
                                const std::function<void(const std::string&)>& shot) {
  if (done_) return false;
  auto* tutorial = battle::screen::MainMenuTutorialManager::Instance();
  auto* shell = menu::shell::UIManager::Instance();
  auto* runtime = platform::engine::Runtime::Current();
  // done_ stays unset here, so the visit is tried again once the menu exists.
  if (!tutorial || !shell || !runtime) return false;
  const bool unlocked = runtime->settings().GetInt(battle::screen::MainMenuTutorialManager::TUTORIAL_CHEST_CYCLE_COMPLETED, 0) == 1;
  // Either sign ends the visit: the saved setting reads 1, or the shell's flag is off. The closing
  // line is printed only if a tutorial had started, so a run without one ends silently.
  if (unlocked || !shell->isTutorialGameplay) {
    if (started_)
      step(fmt::format("menu tutorial: done after {} taps, the menu unlocked, the battle button's hand {}", taps_,
                       ::client::IsShown("BattlePage/PvpButton/battleTutorialHand") ? "shown" : "hidden"));
    done_ = true;
    return false;
  }
  const int32_t counter = tutorial->newStateCounter;
  // The clock starts once the counter has left 0, so the menu's arrival does not use up the first
  // step's limit.
  if (!started_) {
    // The arrival starts it once the menu has come in.
    if (counter == 0) return true;
    started_ = true;
    step("menu tutorial: started");
    if (shot) shot("menu_tutorial.png");
    clock_.Start();
  }
  // One tap a step: the next waits until the tutorial has moved on.
  if (counter == lastCounter_) {
    // The clock has run since the last tap and is not restarted when the counter moves. If the
    // tutorial takes 20 of the 30 to go on, the next tap has 10 left.
    if (clock_.Within(kStepLimit)) return true;
    ::client::FailStep("menu tutorial", fmt::format("step {} did not go on after {} was tapped", counter, lastTapped_));
    done_ = true;
    return false;
  }
  // Since lastCounter_ records taps, 4 followed by 6 means that step 5 passed without one.
  if (counter == 6 && lastCounter_ == 4) {
    // The archer's power-up, read on the card panel before its close.
    upgraded_ = PanelText("LevelBadge/Level") != levelBefore_;
    const std::string line = fmt::format("menu tutorial: card upgrade: copies {} -> {}, level {} -> {}, gold {} -> {}",
                                         copiesBefore_, PanelText("PieceBar/Pieces"), levelBefore_,
                                         PanelText("LevelBadge/Level"), goldBefore_, HeldGold());
    // Only the level decides: its label is compared as text with the one read at step 4, so "1"
    // becoming "2" counts. Copies and gold are just reported.
    if (!upgraded_) {
      ::client::FailStep("menu tutorial", line + ": the level did not go up");
      done_ = true;
      return false;
    }
    step(line);
  }
  const char* shown = nullptr;
  // There is no early exit, so if several highlights are shown, the last one in kHighlights is
  // taken.
  for (const char* name : kHighlights)
    if (::client::IsShown(std::string("TutorialLayer/") + name)) shown = name;
  // Read again on each frame until the tap goes through, so the values kept are those from just
  // before it.
  if (counter == 4) {
    // What the card holds before its power-up.
    levelBefore_ = PanelText("LevelBadge/Level");
    copiesBefore_ = PanelText("PieceBar/Pieces");
    goldBefore_ = HeldGold();
  }
  std::string landed;
  // The order matters: TapOn sends the tap, so it runs only with a highlight shown and the finger
  // free. Any refusal is retried next frame until the limit.
  if (!shown || ::client::FingerBusy() || !::client::TapOn(std::string("TutorialLayer/") + shown, &landed)) {
    if (clock_.Within(kStepLimit)) return true;
    ::client::FailStep("menu tutorial", fmt::format("step {}: {}", counter,
                                                    shown ? ::client::TapRefusal() : std::string("no highlight shown")));
    done_ = true;
    return false;
  }
  ++taps_;
  lastTapped_ = landed;
  lastCounter_ = counter;
  step(fmt::format("menu tutorial: step {}: the highlight's {} tapped", counter, landed));
  clock_.Start();
  return true;
}

// trophyStep_ is the counter last seen, trophyActed_ the counter last tapped on; -1 means none.
bool MenuTutorialVisitor::TrophyFrame(const std::function<void(const std::string&)>& step) {
  auto* tutorial = battle::screen::MainMenuTutorialManager::Instance();
  const bool runs = tutorial && tutorial->trophyTutorialStarted && tutorial->TrophyStateCounter < 3;
  if (!runs) {
    if (trophyStep_ >= 0)
      step(fmt::format("trophy-road tutorial: done, the menu's buttons back (settings button {})",
                       ::client::IsTappable("BattlePage/SettingsButton") ? "takes taps" : "dim"));
    // Clearing all three ends holdsTheRoad() and lets a later trophy tutorial start afresh, even
    // after a failed one.
    trophyStep_ = trophyActed_ = -1;
    trophyFailed_ = false;
    return false;
  }
  // After a failure the visitor stays out of the way until the tutorial itself stops running.
  if (trophyFailed_) return false;
  const int counter = tutorial->TrophyStateCounter;
  if (trophyStep_ < 0) {
    step(fmt::format("trophy-road tutorial: started at {} trophies", core::User::Instance() ? core::User::Instance()->HighestTrophy : 0));
    trophyStep_ = counter;
    trophyClock_.Start();
  }
  // Unlike in Frame(), each change of the counter restarts the clock, so every step has the full
  // limit.
  if (counter != trophyStep_) {
    trophyStep_ = counter;
    trophyClock_.Start();
  }
  // A step acted on waits for the tutorial to move on, as does one whose
  // highlight or road is still coming in.
  auto wait = [&](const std::string& what) {
    if (trophyClock_.Within(kStepLimit)) return true;
    ::client::FailStep("trophy-road tutorial", fmt::format("step {}: {}", counter, what));
    trophyFailed_ = true;
    return false;
  };
  // Step 0 opens the road. Once the highlight is tapped, trophyActed_ is 0 and later frames only
  // wait for the counter to move.
  if (counter == 0) {
    std::string landed;
    if (trophyActed_ == counter) return wait("the trophy road did not open after its highlight was tapped");
    if (::client::FingerBusy() || !::client::TapOn("TutorialLayer/TrophyHighlightObject", &landed))
      return wait(::client::IsShown("TutorialLayer/TrophyHighlightObject") ? ::client::TapRefusal()
                                                                         : "no highlight on the trophy button");
    trophyActed_ = counter;
    step("trophy-road tutorial: the highlight's " + landed + " tapped");
    return true;
  }
  // Counters 1 and 2 both come here, with at most one tap on the close button for each.
  if (trophyActed_ == counter) return wait("the tutorial did not go on after the road's close");
  if (!::client::IsShown("TrophyPanel/TrophyRoad")) return wait("the trophy road is not shown");
  auto* road = meta::progression::TrophyRoadManager::Instance();
  const int claimable = road ? road->GetUnclaimedTrophyRoadPrizeAmount() : 0;
  if (::client::FingerBusy() || !::client::Tap("TrophyRoad/CloseButton"))
    return wait("the road's close button takes no tap: " + ::client::TapRefusal());
  trophyActed_ = counter;
  step(fmt::format("trophy-road tutorial: the road shown, {} claimable, closed", claimable));
  return true;
}

}  // namespace apps::client
