/*
 * Walks a new player through the main menu in three scripted flows (powering up a card, opening
 * the trophy road, choosing a name) and records agreement to the terms. Awake reads stored
 * settings and the flow's state to decide where the first flow resumes and whether another one
 * starts. Each flow is a switch over its own counter: a state locks or unlocks controls, places a
 * highlight and a bubble, and the counter is advanced directly, after a delay or once holdState is
 * released. Progress goes out as numbered phases, and settings keys written at milestones keep a
 * finished trophy or name flow from starting again.
 */
#include "battle/screen/tutorial_menu.h"

#include <utility>

#include "core/assets/localization.h"
#include "core/service.h"
#include "platform/base/settings_store.h"
#include "platform/engine/runtime.h"

namespace battle::screen {

using core::DeckTutorialAction;
using core::TrophyRoadTutorialAction;

namespace {

// The controls SetButtonsClickable switches, in its order; the trophy-road
// and settings buttons are switched apart (they can be left out).
constexpr const char* kRaycasts[] = {"battleButton", "coopButton",          "BattleSwipeButton", "DeckBuilidingButtonImage",
                                     "DeckBuildingWikiButtonImage", "ShopButton", "ClanButton", "SeasonPassButtonImage"};
constexpr const char* kBeforeTrophy[] = {"UserProfileButton", "CoopButton", "BattleButtonComponent"};
constexpr const char* kAfterTrophy[] = {"BattleSwipeButtonComponent", "DeckBuilidingButtonImageComponent",
                                        "ShopButtonComponent", "EventsButtonComponent", "ClanButtonComponent"};
constexpr const char* kAfterSettings[] = {"goldResourceButton", "gemResourceButton", "SeasonPassButton",
                                          "QuestButton",        "MailButton",        "DailyLoginButton",
                                          "unitInfoCanvas"};

}  // namespace

// The three pointers are kept but not deleted here, so their objects must outlive the manager. The
// analytics pointer may be null, as the senders test it; the menu and the flow are used untested
// from Awake on and must be set.
MainMenuTutorialManager::MainMenuTutorialManager(core::MenuTutorialMenu* menu, core::MenuTutorialFlow* flow,
                                                 core::MenuTutorialAnalytics* analytics,
                                                 std::vector<std::string> tutorialTexts)
    : menu_(menu), flow_(flow), analytics_(analytics), tutorialTexts_(std::move(tutorialTexts)) {}

MainMenuTutorialManager* MainMenuTutorialManager::Instance() {
  return platform::engine::Object::FindFirstObjectOfType<MainMenuTutorialManager>();
}

void MainMenuTutorialManager::Store(const char* key) { runtime().settings().SetInt(key, 1); }
// A key that was never written reads as 0 and so counts as not stored; only the value 1 counts.
// The const_cast lets this stay a const query although it goes through runtime().
bool MainMenuTutorialManager::Stored(const char* key) const {
  return const_cast<MainMenuTutorialManager*>(this)->runtime().settings().GetInt(key, 0) == 1;
}

// The manager's own timed call, not a tween: the menu's load stops every
// tween once the scene is in, which would drop a wait begun at creation.
void MainMenuTutorialManager::Later(float seconds, std::function<void()> fn) { Invoke("Later", seconds, std::move(fn)); }

// ---------------------------------------------------------------- creation

void MainMenuTutorialManager::Awake() {
  core::Service<core::MenuTutorialHold>::Provide(runtime(), this, this);
  tutorialArcherUpgraded = Stored(TUTORIAL_ARCHER_CLAIMED);
  // 11 is a marker and not a case of the state machine: StartTutorial and NextStep turn it into 5,
  // the state that asks the player to close the card's panel.
  if (tutorialArcherUpgraded) {
    newStateCounter = 11;
    tutorialTextCounter = 6;
  }
  // Tested after the archer's mark so that a set name wins: 11 is overwritten by 15, and from 15
  // up StartTutorial and NextStep do nothing. Marking the tutorial finished here also lets the
  // trophy check below pass in the same call.
  if (flow_->IsUserNameSet()) {
    newStateCounter = 15;
    tutorialTextCounter = 6;
    menu_->ClearFirstClickAfterTutorial();
    flow_->SetTutorialFinished(true);
  }
  // The order of the operands matters, because TrophyTutorialFinished also clears the
  // tutorial-gameplay flag. With the tutorial finished and a highest trophy of 40, the flag is
  // cleared and nothing starts; at 50 the body sets it again, which works only because the body
  // runs after the test.
  if (flow_->IsTutorialFinished() && !TrophyTutorialFinished() && flow_->HighestTrophy() >= 50) {
    menu_->SetPageSwipe(false);
    flow_->SetIsTutorialGameplay(true);
    newStateCounter = 15;
    tutorialTextCounter = 8;
    SetButtonsClickable(false, true, false);
    trophyTutorialStarted = true;
    TrophyTutorialStateMachine();
  }
  // As with the trophy check, the last operand clears the gameplay flag and is reached only when
  // the first three hold, that is from the third match on, with the tutorial finished and no name
  // set.
  if (flow_->TotalMatchCount() >= 3 && flow_->IsTutorialFinished() && !flow_->IsUserNameSet() &&
      !UsernameSetTutorialFinished()) {
    menu_->SetPageSwipe(false);
    flow_->SetIsTutorialGameplay(true);
    SetButtonsClickable(false, true, true);
    UsernameSetCounter = 0;
    usernameTutorialStarted = true;
    UsernameSetTutorialStateMachine();
  }
  // The menu's hooks: the first-click hook only while the chest cycle is open.
  firstClickHook = !Stored(TUTORIAL_CHEST_CYCLE_COMPLETED);
}

// Takes back the service entry made in Awake, so that nobody looks up a destroyed manager through
// it.
void MainMenuTutorialManager::OnDestroy() {
  core::Service<core::MenuTutorialHold>::Withdraw(runtime(), this);
  firstClickHook = false;
}

// Not a plain query: it clears the tutorial-gameplay flag whatever it returns. A caller that goes
// on to start a flow has to set the flag again afterwards.
bool MainMenuTutorialManager::TrophyTutorialFinished() {
  flow_->SetIsTutorialGameplay(false);
  return Stored(SECOND_TUTORIAL_FINISHED);
}

bool MainMenuTutorialManager::UsernameSetTutorialFinished() {
  flow_->SetIsTutorialGameplay(false);
  return Stored(IS_USER_NAME_SET);
}

// ---------------------------------------------------------------- menu operations

void MainMenuTutorialManager::SetButtonsClickable(bool clickable, bool excludeTrophy, bool excludeSettings) {
  // An excluded button keeps the state it had; it is not switched the other way.
  // SetButtonsClickable(false, true, false), for instance, locks the listed controls and the
  // settings button and leaves the trophy-road button alone, so a caller that needs that button
  // must enable it itself.
  for (const char* c : kRaycasts) menu_->SetEnabled(c, clickable);
  for (const char* c : kBeforeTrophy) menu_->SetEnabled(c, clickable);
  if (!excludeTrophy) menu_->SetEnabled("TrophyRoadButtonComponent", clickable);
  for (const char* c : kAfterTrophy) menu_->SetEnabled(c, clickable);
  menu_->Deck(clickable ? DeckTutorialAction::InfoDropDownUpgradeInteractable
                        : DeckTutorialAction::InfoDropDownUpgradeNotInteractable);
  if (!excludeSettings) menu_->SetEnabled("SettingsButton", clickable);
  for (const char* c : kAfterSettings) menu_->SetEnabled(c, clickable);
}

// The index is the numeric value of HighlightShape, so the names must stay in the order of that
// enum. A value outside 0 to 9 falls back to the generic name.
std::string MainMenuTutorialManager::HighlightName(int shape) {
  static constexpr const char* kNames[] = {
      "BattleButtonHighlightObject", "NavigationighlightObject",   "CardHighlightObject",
      "TallCardHighlightObject",     "UpgradeHighlightObject",     "CloseHighlightObject",
      "TrophyHighlightObject",       "TrophyRewardHighlightObject", "SettingsHighlightObject",
      "SettingsButtonHighlightObject"};
  return shape >= 0 && shape < 10 ? kNames[shape] : "HighlightObject";
}

// Returns the name of the object it showed so that the caller can hide it later, either through
// currentHighlightObject or by keeping the name. It does not hide an earlier highlight; that must
// be done before the call.
std::string MainMenuTutorialManager::HighlightSpecificButton(const std::string& buttonToHighlight,
                                                             HighlightShape shape, bool isHandShown,
                                                             bool showBubbleSpeech) {
  const std::string h = HighlightName(static_cast<int>(shape));
  menu_->SetShown(h, true);
  menu_->MoveTo(h, buttonToHighlight, 0);
  if (showBubbleSpeech) {
    // A negative counter becomes a huge size_t and fails the range test like one past the end;
    // both show the bubble with empty text instead of reading outside the list.
    const size_t i = static_cast<size_t>(tutorialTextCounter);
    ShowBubbleSpeech(i < tutorialTexts_.size() ? tutorialTexts_[i] : std::string());
  }
  if (isHandShown) menu_->SetShown(h + "/tutorialHand", true);
  return h;
}

// The name is kept after hiding, so a second call is harmless and state 6 can still tell that an
// earlier state had set a highlight.
void MainMenuTutorialManager::HideCurrentHighlight() {
  if (currentHighlightObject.empty()) return;
  menu_->SetShown(currentHighlightObject, false);
  menu_->SetShown(currentHighlightObject + "/tutorialHand", false);
}

void MainMenuTutorialManager::ShowBubbleSpeech(const std::string& text) {
  menu_->SetShown("SpeechBubbleObject", true);
  menu_->SetText("SpeechBubbleText", text);
}

std::vector<std::string> MainMenuTutorialManager::StepTextsFromTable() {
  using K = core::LocalizedStringEnum;
  // ShowStepText uses a StepText value as an index into the list built from these rows, so a new
  // or moved row needs the same change in that enum. The second column is shown when the table has
  // no text for the key.
  static constexpr std::pair<K, const char*> kTexts[kStepTexts] = {
      {K::MENUTUTO1, "Open your deck: tap the DECK tab."},
      {K::MENUTUTO2, "Tap the Archer card."},
      {K::MENUTUTO3, "Open the card's information."},
      {K::MENUTUTO4, "Power the Archer up: tap UPGRADE."},
      {K::MENUTUTO5, "Close the card's panel."},
      {K::MENUTUTO6, "Back to the battle page, then press BATTLE!"},
      {K::MENUTUTO7, "Open the trophy road: tap your trophies."}};
  std::vector<std::string> texts;
  for (const auto& [key, fallback] : kTexts) texts.push_back(core::LocalizationManager::GetTextWithKeyWithDefault(key, fallback));
  return texts;
}

void MainMenuTutorialManager::ShowStepText(StepText text, const char* beside) {
  // With no text for the step the bubble is left as it is, neither shown nor hidden, so the
  // highlight has to guide the player alone.
  if (text >= stepTexts.size() || stepTexts[text].empty()) return;
  ShowBubbleSpeech(stepTexts[text]);
  menu_->PlaceBeside("SpeechBubbleObject", beside);
}

void MainMenuTutorialManager::CloseBubbleSpeech() { menu_->SetShown("SpeechBubbleObject", false); }

// Unlike CloseBubbleSpeech, this also advances the text counter, even when no bubble is showing.
// Use CloseBubbleSpeech where the text position must not move.
void MainMenuTutorialManager::HideBubbleSpeech() {
  ++tutorialTextCounter;
  menu_->SetShown("SpeechBubbleObject", false);
}

void MainMenuTutorialManager::LogTutorialStep(int phase) {
  if (analytics_) analytics_->LogEventNow("tutorial_phase_2", "phase", phase);
}

void MainMenuTutorialManager::Report(int phase) { flow_->TutorialProgressLog(phase); }

void MainMenuTutorialManager::DisableTutoHandAfterFirstClick(bool isBattleButtonClick) {
  // Phase 506 is logged only when the battle button itself was pressed; another first click just
  // removes the hand.
  menu_->SetShown("battleTutorialHand", false);
  if (isBattleButtonClick) LogTutorialStep(506);
  menu_->ClearFirstClickAfterTutorial();
  firstClickHook = false;
}

void MainMenuTutorialManager::OnFirstClickAfterTutorial(bool isPvp) {
  // Works once: the call clears firstClickHook, so later clicks fall through.
  if (firstClickHook) DisableTutoHandAfterFirstClick(isPvp);
}

// Sends four messages per milestone: the event under its own name and again as
// "tutorial_completed", each to both channels. The common event carries the value under
// "af_content", so there the milestones differ only by their value text.
void MainMenuTutorialManager::SendAttribution(const std::string& event, const std::string& attributionKey,
                                              const std::string& logKey, const std::string& value) {
  if (!analytics_) return;
  analytics_->Attribution(event, attributionKey, value);
  analytics_->Attribution("tutorial_completed", "af_content", value);
  analytics_->MobileLog(event, logKey, value);
  analytics_->MobileLog("tutorial_completed", "af_content", value);
}

void MainMenuTutorialManager::EnableModeButtons() {
  // Before maintenance the mode buttons keep whatever state they have, and no mode's configuration
  // is read.
  if (flow_->BeforeMaintenance()) return;
  static constexpr std::pair<const char*, const char*> kModes[] = {{"PvpButton", "pvpActiveConfig"},
                                                                   {"CoopButton", "coopActiveConfig"},
                                                                   {"FriendlyPvpButton", "friendlyPvpActiveConfig"},
                                                                   {"FriendlyCoopButton", "friendlyCoopActiveConfig"}};
  for (const auto& [button, config] : kModes) menu_->SetEnabled(button, flow_->ModeActive(config));
}

// The menu unlocked at the end of the new-player tutorial.
void MainMenuTutorialManager::Unlock() {
  menu_->SetPageSwipe(true);
  flow_->SetIsTutorialGameplay(false);
  // From the next creation of the menu on, this key makes Awake leave firstClickHook off.
  Store(TUTORIAL_CHEST_CYCLE_COMPLETED);
  CloseBubbleSpeech();
  menu_->SetEnabled("BattleButtonComponent", true);
  menu_->SetEnabled("battleButton", true);
  menu_->SetEnabled("BattleSwipeButtonComponent", true);
  menu_->SetEnabled("BattleSwipeButton", true);
  menu_->SetEnabled("DeckBuilidingButtonImageComponent", true);
  SetButtonsClickable(true, false, false);
  menu_->SetMenuTutorialGameplay(false);
  menu_->UnlockSettingsPanel();
  menu_->Deck(DeckTutorialAction::InfoPanelButtonsOff);
  // Has to follow SetButtonsClickable, which enables "CoopButton" unconditionally; in the reverse
  // order a co-op mode whose configuration is off would end up clickable.
  EnableModeButtons();
  HideBubbleSpeech();
  menu_->ShowSeasonPassOpenButton();
  menu_->OpenSevenDayLoginIcon();
}

// ---------------------------------------------------------------- new-player tutorial

void MainMenuTutorialManager::StartTutorial() {
  // A load after the archer's power-up (counter 11) goes on from closing
  // the card's panel rather than leaving the menu locked.
  if (newStateCounter == 11) newStateCounter = 5;
  // Only 15 and above stop here, so a menu loaded with a lower counter is locked first and then
  // opened step by step by the states.
  if (newStateCounter >= 15) return;
  SetButtonsClickable(false, false, false);
  menu_->Deck(DeckTutorialAction::DisableDeckSlotsAndCards);
  NewTutorialStateMachine();
}

// Called for each finished action of the player, and by state 4 on itself. One call runs one
// state, the one the counter stands on.
void MainMenuTutorialManager::NextStep() {
  if (newStateCounter == 11) newStateCounter = 5;
  if (newStateCounter < 15) NewTutorialStateMachine();
}

void MainMenuTutorialManager::NewTutorialStateMachine() {
  menu_->HideSideMiniIconsExceptSevenDay();
  menu_->HidePromotionOffers();
  // Set anew on every entry, so the increments made by HideBubbleSpeech do not add up from one
  // state to the next in this flow.
  tutorialTextCounter = 2;
  const int counter = newStateCounter;
  switch (counter) {
    case 0:
      menu_->SetPageSwipe(false);
      LogTutorialStep(500);
      Report(500);
      // SetButtonsClickable has just switched off both halves of the deck button, the image and
      // the component, so both must come back for the tap to work.
      menu_->SetEnabled("DeckBuilidingButtonImage", true);
      menu_->SetEnabled("DeckBuilidingButtonImageComponent", true);
      menu_->SetEnabled("BattleSwipeButtonComponent", false);
      menu_->SetEnabled("BattleSwipeButton", false);
      CloseBubbleSpeech();
      currentHighlightObject = HighlightSpecificButton("DeckBuildingButton", HighlightShape::Navigation, true, false);
      ShowStepText(OpenDeck, "DeckBuildingButton");
      menu_->Deck(DeckTutorialAction::ScrollCollectionToEnd);
      ++newStateCounter;
      break;
    case 1:
      menu_->SetShown("blockerImage", true);
      menu_->SetEnabled("DeckBuilidingButtonImageComponent", false);
      HideCurrentHighlight();
      HideBubbleSpeech();
      menu_->SetPageSwipe(false);
      menu_->Deck(DeckTutorialAction::DisableScrolling);
      // The blocker stays up while the collection scrolls and the counter moves only in the
      // callback, so the card is offered once it has reached its place. The locks are set again
      // there because the callback may run well after this state was entered.
      menu_->ScrollCollectionToStart([this] {
        ++newStateCounter;
        menu_->SetPageSwipe(false);
        menu_->SetEnabled("DeckBuilidingButtonImageComponent", false);
        menu_->Deck(DeckTutorialAction::ArcherCardInteractable);
        CloseBubbleSpeech();
        currentHighlightObject = HighlightSpecificButton("archerCard", HighlightShape::Card, true, false);
        ShowStepText(TapArcher, "archerCard");
        menu_->SetShown("blockerImage", false);
      });
      break;
    case 2:
      LogTutorialStep(501);
      Report(501);
      HideCurrentHighlight();
      HideBubbleSpeech();
      // The state advances inside the delayed call, together with the highlight. Until the half
      // second is over the counter still reads 2.
      Later(0.5f, [this] {
        menu_->SetPageSwipe(false);
        menu_->MoveTo("TallCardHighlightObject", "cardDropDownInfoButton", 0);
        menu_->SetShown("TallCardHighlightObject", true);
        menu_->SetShown("TallCardHighlightObject/tutorialHand", true);
        menu_->Deck(DeckTutorialAction::DropDownInfoInteractable);
        ShowStepText(OpenInfo, "cardDropDownInfoButton");
        ++newStateCounter;
      });
      break;
    case 3:
      LogTutorialStep(502);
      Report(502);
      menu_->Deck(DeckTutorialAction::DropDownInfoNotInteractable);
      menu_->SetShown("TallCardHighlightObject", false);
      menu_->SetShown("TallCardHighlightObject/tutorialHand", false);
      Later(0.3f, [this] {
        menu_->SetShown("UpgradeHighlightObject", true);
        menu_->SetShown("UpgradeHighlightObject/tutorialHand", true);
        menu_->Deck(DeckTutorialAction::InfoPanelButtonsOff);
        menu_->Deck(DeckTutorialAction::InfoPanelUpgradeOn);
        menu_->MoveTo("UpgradeHighlightObject", "infoPanelUpgradeButton", -0.15f);
        // Hiding must come before ShowStepText; the other way round the new bubble would disappear
        // at once.
        HideBubbleSpeech();
        ShowStepText(PowerUp, "infoPanelUpgradeButton");
        ++newStateCounter;
      });
      break;
    case 4:
      LogTutorialStep(503);
      SendAttribution("tutorial_3_card_upgrade_complete", "Tutorial State ", "TutorialState ", "card upgrade phase ");
      Report(503);
      menu_->SetShown("UpgradeHighlightObject", false);
      menu_->SetShown("UpgradeHighlightObject/tutorialHand", false);
      // Stored before the next state begins, so that leaving the menu now loses nothing: the next
      // load reads the key, Awake sets 11, and StartTutorial turns it into 5, the same state
      // NextStep enters below.
      Store(TUTORIAL_ARCHER_CLAIMED);
      // Must precede NextStep, which runs the machine within this call; without the increment
      // state 4 would call itself without end.
      ++newStateCounter;
      NextStep();
      break;
    case 5:
      menu_->SetShown("CloseHighlightObject", true);
      menu_->SetShown("CloseHighlightObject/tutorialHand", true);
      // Phase 504 is split over two states: the progress report goes out here, when the close
      // button is offered, and the analytics event in state 6, after the panel was closed.
      Report(504);
      menu_->MoveTo("CloseHighlightObject", "infoPanelCloseButton", 0);
      menu_->Deck(DeckTutorialAction::InfoPanelButtonsOff);
      menu_->Deck(DeckTutorialAction::InfoPanelCloseOn);
      menu_->SetShown("UpgradeBubbleSpeech", false);
      ShowStepText(ClosePanel, "infoPanelCloseButton");
      ++newStateCounter;
      break;
    case 6:
      LogTutorialStep(504);
      menu_->SetShown("CloseHighlightObject", false);
      menu_->Deck(DeckTutorialAction::InfoPanelButtonsOff);
      menu_->Deck(DeckTutorialAction::ArcherCardNotInteractable);
      HideBubbleSpeech();
      menu_->SetPageSwipe(false);
      CloseBubbleSpeech();
      // A menu that resumed at state 5 has skipped the states that set this name, so it is empty
      // and only the bubble points at the battle tab. When states 0 and 1 ran in this session, the
      // navigation highlight is shown as well.
      if (!currentHighlightObject.empty())
        currentHighlightObject = HighlightSpecificButton("BattleMenuButton", HighlightShape::Navigation, true, false);
      menu_->SetShown("blockerImage", true);
      menu_->ShiftByHeightOf("blockerImage", "bottomSwipePanel", 1);
      // State 0 switched these two off to keep the player on the deck page; they are the way back
      // to the battle page and so return before the general unlock in state 7.
      menu_->SetEnabled("BattleSwipeButton", true);
      menu_->SetEnabled("BattleSwipeButtonComponent", true);
      ShowStepText(BackToBattle, "BattleMenuButton");
      ++newStateCounter;
      break;
    case 7:
      menu_->SetShown("blockerImage", false);
      HideCurrentHighlight();
      Report(505);
      LogTutorialStep(505);
      Unlock();
      menu_->Deck(DeckTutorialAction::EnableDeckSlotsAndCards);
      menu_->Deck(DeckTutorialAction::ArcherCardInteractable);
      menu_->SetShown("battleTutorialHand", true);
      menu_->AddBattleButtonClick([this] { DisableTutoHandAfterFirstClick(true); });
      // Unlock has just turned page swiping on, so this has to come after it to keep the page
      // still while the hand points at the battle button.
      menu_->SetPageSwipe(false);
      break;
    default:
      break;
  }
}

// ---------------------------------------------------------------- trophy-road tutorial

void MainMenuTutorialManager::WhileHeld(std::function<void()> then) {
  // Polls holdState every 0.1 s and runs the continuation on the first check that finds it false.
  // If it is cleared 0.25 s after the call, the checks at 0, 0.1 and 0.2 s wait and the one at 0.3
  // s goes on. Callers must set holdState before calling, otherwise the continuation runs
  // immediately.
  if (!holdState) {
    then();
    return;
  }
  // The lambda is mutable so that the continuation can be moved on from check to check instead of
  // being copied each time.
  Later(0.1f, [this, then = std::move(then)]() mutable { WhileHeld(std::move(then)); });
}

void MainMenuTutorialManager::TrophyTutorialStateMachine() {
  switch (TrophyStateCounter) {
    case 0:
      menu_->OpenSevenDayLoginIcon();
      menu_->SetPageSwipe(false);
      Later(0.1f, [this] {
        SetButtonsClickable(false, true, false);
        // The call above locks the rest but leaves this button as it found it, so it is enabled
        // explicitly as the one control the step needs.
        menu_->SetEnabled("TrophyRoadButtonComponent", true);
        menu_->HideSideMiniIconsExceptSevenDay();
        menu_->HidePromotionOffers();
        const std::string h =
            HighlightSpecificButton("TrophyButtonHighlightPos", HighlightShape::TrophyButton, true, false);
        ShowStepText(OpenTrophyRoad, "TrophyButtonHighlightPos");
        holdState = true;
        menu_->SetPageSwipe(false);
        // The name is captured by value because the local string is gone when the wait ends. It is
        // hidden by that name, since this flow does not store it in currentHighlightObject.
        WhileHeld([this, h] {
          ++TrophyStateCounter;
          menu_->SetShown(h, false);
          menu_->SetShown(h + "/tutorialHand", false);
          HideBubbleSpeech();
          TrophyTutorialStateMachine();
        });
      });
      break;
    case 1:
      menu_->SetPageSwipe(false);
      // Raised again because the previous state was left by clearing it; otherwise WhileHeld would
      // skip the reward step at once. It is set before TutorialStart so that a release made during
      // that call is not overwritten.
      holdState = true;
      menu_->TrophyRoad(TrophyRoadTutorialAction::TutorialStart);
      WhileHeld([this] {
        menu_->TrophyRoad(TrophyRoadTutorialAction::HideTutorialHand);
        Store(TROPHY_REWARD_CLAIMED);
        LogTutorialStep(507);
        ++TrophyStateCounter;
        TrophyTutorialStateMachine();
      });
      break;
    case 2:
      menu_->TrophyRoad(TrophyRoadTutorialAction::TutorialEnd);
      holdState = true;
      Report(508);
      LogTutorialStep(508);
      // This increment, the one below and HideBubbleSpeech move the text counter by three.
      // Starting from Awake's 8, state 0 makes it 9 and this state leaves it at 12, provided
      // nothing else moves it.
      ++tutorialTextCounter;
      TrophyStateCounter = 3;
      menu_->TrophyRoad(TrophyRoadTutorialAction::EnableScrollAndRewards);
      menu_->TrophyRoad(TrophyRoadTutorialAction::HideTutorialHand);
      ++tutorialTextCounter;
      // Awake checks this key through TrophyTutorialFinished. The state counter itself is not
      // stored, so a menu left before this point begins the trophy flow again on the next load
      // that meets the conditions.
      Store(SECOND_TUTORIAL_FINISHED);
      HideBubbleSpeech();
      SetButtonsClickable(true, false, false);
      break;
    default:
      break;
  }
}

// ---------------------------------------------------------------- user-name tutorial

void MainMenuTutorialManager::UsernameSetTutorialStateMachine() {
  switch (UsernameSetCounter) {
    case 0:
      menu_->SetShown("blockerImage", true);
      menu_->SetEnabled("BattleSwipeButtonComponent", false);
      HideCurrentHighlight();
      HideBubbleSpeech();
      menu_->SetEnabled("DeckBuilidingButtonImageComponent", false);
      menu_->SetPageSwipe(false);
      menu_->SetShown("blockerImage", true);
      menu_->ShiftByHeightOf("blockerImage", "bottomSwipePanel", -1);
      menu_->SetPageSwipe(false);
      // State 0 ends with the name panel open and does not advance the counter itself; state 1 is
      // the one that closes the name canvas and unlocks the menu.
      flow_->OpenUserNamePanel();
      SendAttribution("tutorial_4_username_popup_open", "Tutorial State", "TutorialState",
                      "username popup opened after tutorial");
      menu_->SetShown("blockerImage", false);
      break;
    case 1:
      menu_->SetShown("usernameSetCanvas", false);
      SendAttribution("tutorial_5_username_completed", "Tutorial State", "TutorialState",
                      "username set after tutorial");
      menu_->SetPageSwipe(true);
      flow_->SetIsTutorialGameplay(false);
      Report(600);
      LogTutorialStep(600);
      Store(TUTORIAL_CHEST_CYCLE_COMPLETED);
      CloseBubbleSpeech();
      menu_->SetEnabled("BattleButtonComponent", true);
      menu_->SetEnabled("battleButton", true);
      menu_->SetEnabled("BattleSwipeButtonComponent", true);
      menu_->SetEnabled("BattleSwipeButton", true);
      menu_->SetEnabled("DeckBuilidingButtonImageComponent", true);
      menu_->SetMenuTutorialGameplay(false);
      menu_->UnlockSettingsPanel();
      menu_->Deck(DeckTutorialAction::InfoPanelButtonsOff);
      EnableModeButtons();
      ++UsernameSetCounter;
      // State 2 runs inside this call, so the controls are already clickable when the remaining
      // lines of state 1 hide the bubble and store the finished mark.
      UsernameSetTutorialStateMachine();
      HideBubbleSpeech();
      menu_->ShowSeasonPassOpenButton();
      menu_->OpenSevenDayLoginIcon();
      // This key is what UsernameSetTutorialFinished reads, and it keeps Awake from starting the
      // name flow again.
      Store(IS_USER_NAME_SET);
      break;
    case 2:
      SetButtonsClickable(true, false, false);
      menu_->SetPageSwipe(true);
      break;
    default:
      break;
  }
}

// ---------------------------------------------------------------- terms

bool TermsAndConditions::MustAsk(platform::engine::Runtime& runtime) {
  // Only a stored 1 counts as agreement; a missing key reads as 0, so a new installation is asked.
  return runtime.settings().GetInt(AGREED_KEY, 0) != 1;
}

// The flow is optional here: without it the funnel step, the sound and the flow's own mark are
// skipped, but the agreement is still stored and the panel closes, so MustAsk returns false
// afterwards.
void TermsAndConditions::AgreeToEULA() {
  if (flow_) {
    flow_->FunnelStep(8);
    flow_->PlayMenuSound("click", 0.2f);
    flow_->SetEulaAgreed(true);
  }
  runtime().settings().SetInt(AGREED_KEY, 1);
  gameObject().SetActive(false);
}

void TermsAndConditions::OpenWebSite(const std::string& url) {
  // Without a flow the link press does nothing.
  if (flow_) flow_->OpenExternalUrl(url);
}

}  // namespace battle::screen
