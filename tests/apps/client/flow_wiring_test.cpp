// The menu scene's screens as the client wires them, over the real flow
// controller and the local backend: the challenge's gem entry with too few
// gems opens the gems popup, whose shop button closes the event's panel, and
// the mini tournament's own row opens the player's own profile; the road
// the trophy tutorial opens takes its close, which lets the tutorial go on; the
// journeys' strip counts as at rest only once the arrival has run, and the
// themed visit reaches the events page with one tap of the bar.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "apps/client/flow_boards.h"
#include "apps/client/flow_events.h"
#include "apps/client/flow_pages.h"
#include "apps/client/flow_random_deck.h"
#include "apps/client/flow_settings.h"
#include "apps/client/flow_themed.h"
#include "backend/lobby/arena_manager.h"
#include "backend/lobby/resource_manager.h"
#include "client/client_screens.h"
#include "core/player_records.h"
#include "core/service.h"
#include "core/services/device_services.h"
#include "core/user.h"
#include "menu/economy/chest_info_popup.h"
#include "menu/economy/not_enough_popup.h"
#include "menu/shell/popup_manager.h"
#include "menu/shell/settings_menu.h"
#include "menu/progression/trophy_road_items.h"
#include "menu/shell/ui_manager.h"
#include "menu/shell/user_content.h"
#include "menu/liveops/challenge_panel.h"
#include "menu/liveops/events_page.h"
#include "menu/liveops/random_kravo_panel.h"
#include "meta/economy/card_manager.h"
#include "meta/economy/deck_building_manager.h"
#include "meta/liveops/game_mode_events.h"
#include "meta/liveops/thematic_liveops_manager.h"
#include "menu/liveops/mini_tournament_panel.h"
#include "platform/ui/event_system.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"
#include "tests/client/flow_world.h"
#include "tests/support/ui/ui_driver.h"

namespace apps::client {
namespace {

struct MenuWorld {
  MenuWorld() {
    ::client::AddEmptyScenes(f.world.runtime);
    f.SignUp();
    shell = f.world.runtime.CreateGameObject("UIManager")->AddComponent<menu::shell::UIManager>();
    shell->Build();
    shell->ShowMenu(true);
    popup = f.world.runtime.CreateGameObject("NotEnoughPopup")->AddComponent<menu::economy::NotEnoughPopup>();
    popup->Build([this](bool isGold) { shops.push_back(isGold); });
    f.Run(0.1);
  }
  std::function<::client::ConnectionManager*()> Flow() {
    return [this] { return f.flow.get(); };
  }
  core::User& user() { return *f.world.user; }

  ::client::FlowWorld f;
  menu::shell::UIManager* shell = nullptr;
  menu::economy::NotEnoughPopup* popup = nullptr;
  std::vector<bool> shops;
};

TEST(FlowWiringTest, TooFewGemsForAChallengeOpenTheGemsPopupWhoseShopButtonClosesTheEvent) {
  MenuWorld w;
  backend::lobby::ArenaManager::Of(w.f.world.runtime).currentHighestArena = 5;
  apps::client::BuildEventsPage(w.f.world.runtime, *w.shell, w.Flow());
  auto& tables = backend::lobby::ResourceManager::Of(w.f.world.runtime)->tables();
  auto& e = tables.GameModeChallengeEvents.at("challenge");
  e.BaseData.StartDate = w.f.world.nowMs - 3'600'000;
  e.BaseData.EndDate = w.f.world.nowMs + 86'400'000;
  auto& run = w.user().ChallengeGameModeEvents["challenge"];
  run = meta::liveops::NewChallengeRun(e, {}, "");
  run.isFreeTicketUsed = true;
  w.user().isPremium = false;
  w.user().Gem = e.TicketGemValue - 1;
  auto* panel = menu::liveops::GameModeEventsManager::Instance()->gameModeEventInfoPanel;
  panel->OpenGameModeEventInfoPanel("challenge", false, true);
  w.f.Run(0.3);
  const size_t starts = w.f.world.backend->CountRequests("/api/user/events/challenge/start");
  panel->gemButton()->Press();
  w.f.Run(0.3);
  ASSERT_TRUE(w.popup->mainPanel->gameObject().activeInHierarchy()) << "the gems popup is shown";
  EXPECT_EQ(w.popup->header->text(), "Not Enough Gems");
  EXPECT_EQ(w.f.world.backend->CountRequests("/api/user/events/challenge/start"), starts) << "nothing is sent";
  ASSERT_TRUE(w.popup->acceptButton);
  w.popup->acceptButton->Press();
  w.f.Run(0.5);
  EXPECT_FALSE(panel->isEventPanelCurrentlyOpened) << "the event's panel closes on the way to the shop";
  EXPECT_EQ(w.shops, std::vector<bool>{false}) << "the shop's gems";
}

TEST(FlowWiringTest, TheTournamentsOwnRowOpensTheOwnProfile) {
  MenuWorld w;
  auto* profile = menu::shell::UserContent::Build(
      w.f.world.runtime, w.Flow(), w.shell->PageRoot(menu::shell::MainMenuCanvasPanel::Battle), w.shell->OverlayRoot());
  BuildBoards(w.f.world.runtime, w.Flow(), *w.shell, [](int32_t, bool) {});
  // The shipped tournament runs at the world's time: the login entered the player.
  ASSERT_FALSE(w.user().MiniTournamentID.empty());
  auto* tournament = platform::engine::Object::FindFirstObjectOfType<menu::liveops::MiniTournamentManager>();
  ASSERT_TRUE(tournament);
  tournament->OpenTournamentPanel();
  w.f.Run(0.3);
  w.f.Wait([&] { return !tournament->participantData.empty(); });
  w.f.Run(0.8);
  ASSERT_FALSE(profile->isOpen());
  ASSERT_TRUE(tournament->participantData[0].isPlayer);
  tournament->row(0).profileButton->Press();
  w.f.Wait([&] { return !tournament->isParticipantProfileOpen; });
  w.f.Run(0.3);
  EXPECT_TRUE(profile->isOpen());
  EXPECT_TRUE(profile->isOpenedFromAnotherPanel);
  w.f.Wait([&] { return !w.f.flow->busy(); });
}

// The slide back to the battle page eases out: the page looks still a few
// frames before the move ends, and its end (the arrival) shows the queue's
// popup. A journey that tapped in between opened a screen under that popup,
// and the popup's own visit then closed it.
TEST(FlowWiringTest, TheStripSettlesOnTheBattlePageOnlyOnceItsArrivalShowedTheQueuedPopup) {
  MenuWorld w;
  platform::ui::EventSystem::Install(w.f.world.runtime);  // the taps' hit test
  int shown = 0;
  auto& queue = w.shell->popups();
  queue.features.openTloStarted = [&shown] { ++shown; };
  ASSERT_TRUE(::client::Tap("MainMenuCanvas/SwitchPanel/DeckButton")) << ::client::TapRefusal();
  w.f.Run(1.0);
  ASSERT_TRUE(StripSettled());
  queue.AddPopupToQueue(menu::shell::PopUpType::ThematicLiveOpsStarted, nullptr, nullptr, 1);
  ASSERT_TRUE(::client::Tap("MainMenuCanvas/SwitchPanel/BattleButton"));
  int frames = 0;
  while (!StripSettled() && frames < 120) {
    w.f.world.runtime.Step(1.0f / 60);
    ++frames;
  }
  ASSERT_LT(frames, 120) << "the strip never comes to rest";
  EXPECT_FALSE(w.shell->moving());
  EXPECT_EQ(shown, 1) << "settled after " << frames << " frames, before the arrival's popup";
}

// From 50 trophies the menu's tutorial opens the trophy road and waits for a
// claim or the road's close. Below the first level (100 trophies) there is
// nothing to claim: a road that kept its close dim held the player there,
// every menu button dim behind it.
TEST(FlowWiringTest, TheRoadTheTrophyTutorialOpensTakesItsCloseWhichReleasesTheTutorial) {
  MenuWorld w;
  platform::ui::EventSystem::Install(w.f.world.runtime);  // the taps' hit test
  auto& road = *menu::progression::BuildTrophyRoad(w.f.world.runtime, w.Flow(), w.shell->TrophyPanelRoot(),
                                             w.shell->PageRoot(menu::shell::MainMenuCanvasPanel::Battle));
  menu::progression::ConnectTrophyRoad(*w.shell, road);
  w.user().Trophy = w.user().HighestTrophy = 60;
  int releases = 0;
  w.shell->TutorialReleaseNew = [&releases] { ++releases; };
  w.f.Run(0.1);
  ASSERT_TRUE(::client::Tap("BattlePage/TrophyRoadButton")) << ::client::TapRefusal();
  road.manager().SetScrollToCurrentTrophyTutorial();  // the tutorial's step on the open road
  w.f.Run(0.3);
  ASSERT_TRUE(::client::IsShown("TrophyPanel/TrophyRoad"));
  EXPECT_EQ(road.manager().GetUnclaimedTrophyRoadPrizeAmount(), 0);
  EXPECT_TRUE(::client::Tap("TrophyRoad/CloseButton")) << ::client::TapRefusal();
  w.f.Run(0.3);
  EXPECT_FALSE(::client::IsShown("TrophyPanel/TrophyRoad"));
  EXPECT_EQ(releases, 2) << "the road's opening, then its close";
}

// The themed visit of a player who has seen the event's started popup: the
// event opens from its events-page entry, reached by the bar's events
// button. One tap brings the page; a tap that brings none fails the visit
// with its step instead of being sent again.
struct ThemedVisitWorld : MenuWorld {
  ThemedVisitWorld() {
    platform::ui::EventSystem::Install(f.world.runtime);
    apps::client::BuildEventsPage(f.world.runtime, *shell, Flow());
    user().ThematicLiveOpsUserData["popup_shown"] = true;
    apps::client::BuildThemedEventScene(f.world.runtime, Flow());
    f.Run(0.5);
  }
  // Frames of the visit until `done` or the visit lets the frame go.
  void Visit(const std::function<bool()>& done, double seconds) {
    for (double t = 0; t < seconds && !done() && !visitor.done(); t += 1.0 / 60) {
      if (!visitor.Frame([this](const std::string& line) { steps.push_back(line); })) break;
      f.world.runtime.Step(1.0f / 60);
    }
  }
  apps::client::ThemedEventVisitor visitor;
  std::vector<std::string> steps;
};

bool Stepped(const std::vector<std::string>& steps, const std::string& line) {
  return std::find(steps.begin(), steps.end(), line) != steps.end();
}

TEST(FlowWiringTest, TheThemedVisitReachesTheEventsPageEntryWithOneTapOfTheBar) {
  ThemedVisitWorld w;
  ASSERT_TRUE(core::PlayerLists().IsLiveOpsActive) << "the shipped themed event runs at the world's time";
  int taps = 0;
  w.shell->switchPanel().button(menu::shell::SwitchPanel::Events).button->onClick.AddListener([&taps] { ++taps; });
  w.Visit([&] { return Stepped(w.steps, "themed event: opened from its events-page entry"); }, 10);
  EXPECT_TRUE(Stepped(w.steps, "themed event: opened from its events-page entry")) << ::client::JourneyFailure();
  EXPECT_EQ(taps, 1);
  EXPECT_EQ(w.shell->currentPanel(), menu::shell::MainMenuCanvasPanel::GameModeEvents);
}

TEST(FlowWiringTest, TheThemedVisitFailsWhenTheBarsEventsButtonBringsNoPage) {
  ThemedVisitWorld w;
  auto& events = *w.shell->switchPanel().button(menu::shell::SwitchPanel::Events).button;
  events.onClick.RemoveAllListeners();  // a dead button: the tap lands, nothing moves
  int taps = 0;
  events.onClick.AddListener([&taps] { ++taps; });
  testing::internal::CaptureStdout();
  w.Visit([] { return false; }, 90);
  const std::string printed = testing::internal::GetCapturedStdout();
  EXPECT_TRUE(w.visitor.done());
  EXPECT_EQ(taps, 1) << "the dead tap is not sent again";
  EXPECT_FALSE(Stepped(w.steps, "themed event: opened from its events-page entry"));
  EXPECT_NE(printed.find("step FAILED: themed event: the bar's events button was tapped, yet the strip did not come "
                         "to the events page (it is on "),
            std::string::npos)
      << printed;
}

// A paid name change the gems cannot pay opens the gems popup; its accept
// closes the changer and the profile and takes the player to the shop's gems.
TEST(FlowWiringTest, ANameChangeTooDearOpensTheGemsPopupWhoseAcceptClosesTheProfile) {
  MenuWorld w;
  auto* settings = menu::shell::BuildSettingsMenu(w.f.world.runtime, w.Flow(),
                                                  w.shell->PageRoot(menu::shell::MainMenuCanvasPanel::Battle),
                                                  w.shell->OverlayRoot());
  apps::client::BuildSettingsAndProfile(w.f.world.runtime, w.Flow(), *w.shell, *settings);
  auto* profile = dynamic_cast<menu::shell::UserContent*>(core::Service<::core::UserContentServices>::Get());
  ASSERT_TRUE(profile);
  w.user().IsFreeUsernameChangeUsed = true;
  w.user().Gem = 99;
  ASSERT_TRUE(::client::PressButton("BattlePage/ProfileButton"));
  ASSERT_TRUE(::client::PressButton("UserContent/Profile/NameChangeButton"));
  profile->usernameChanger->usernameInput()->SetText("Bob");
  const size_t sets = w.f.world.backend->CountRequests("/api/user/set-username");
  ASSERT_TRUE(::client::PressButton("UsernameChanger/ConfirmButton"));
  w.f.Run(0.3);
  ASSERT_TRUE(w.popup->mainPanel->gameObject().activeInHierarchy()) << "the gems popup is shown";
  EXPECT_EQ(w.popup->header->text(), "Not Enough Gems");
  EXPECT_EQ(w.f.world.backend->CountRequests("/api/user/set-username"), sets) << "nothing is sent";
  w.popup->acceptButton->Press();
  w.f.Run(0.5);
  EXPECT_FALSE(profile->usernameChanger->isOpen());
  EXPECT_FALSE(profile->isOpen());
  EXPECT_EQ(w.shops, std::vector<bool>{false}) << "the shop's gems";
}

// Over the season pass the gems popup sorts above the pass's canvas and its
// accept runs the pass's closing (the boost popup and the pass screen).
TEST(FlowWiringTest, TheSeasonPassGemsPopupSortsOverThePassAndItsAcceptClosesThePass) {
  MenuWorld w;
  int closed = 0;
  apps::client::GemsPopupOpener(true)([&closed] { ++closed; });
  w.f.Run(0.3);
  ASSERT_TRUE(w.popup->mainPanel->gameObject().activeInHierarchy());
  EXPECT_TRUE(w.popup->isSeasonPassCanvasOpen);
  w.popup->acceptButton->Press();
  w.f.Run(0.3);
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(w.shops, std::vector<bool>{false});
}

// The menu with the events page and the random-deck event, as the client
// builds them, under the taps' hit test.
struct RandomDeckMenu {
  RandomDeckMenu() {
    platform::ui::EventSystem::Install(w.f.world.runtime);
    apps::client::BuildEventsPage(w.f.world.runtime, *w.shell, w.Flow());
    manager = &BuildRandomDeckEvent(w.f.world.runtime, w.Flow(), *w.shell, deck);
  }
  MenuWorld w;
  meta::economy::CardManager cards{w.f.world.runtime, &core::User::Instance};
  meta::economy::DeckBuildingManager deck{w.f.world.runtime, cards, w.Flow()};
  menu::liveops::RandomKravoManager* manager = nullptr;
};

// The random-deck panel's rules button opens the event's rules over the
// panel: a tap reaches the rules' own close button.
TEST(FlowWiringTest, TheRandomDeckRulesButtonOpensTheRulesOverThePanel) {
  RandomDeckMenu m;
  auto& w = m.w;
  m.manager->OpenPanel(w.f.flow->lobbyApi().tables.GameModeRandomKravoEvents.at("random_kravo"));
  w.f.Run(0.5);
  auto* rules = platform::engine::Object::FindFirstObjectOfType<menu::liveops::GameModeEventInfoPopUp>();
  ASSERT_TRUE(rules);
  ASSERT_FALSE(rules->isOpen());
  ASSERT_TRUE(::client::Tap("RandomKravoPanel/Panel/InfoButton")) << ::client::TapRefusal();
  w.f.Run(0.3);
  EXPECT_TRUE(rules->isOpen());
  EXPECT_GT(rules->shownRules(), 0);
  EXPECT_TRUE(::client::Tap("GameModeEventInfoPopUp/Window/CloseButton")) << ::client::TapRefusal();
  w.f.Run(0.3);
  EXPECT_FALSE(rules->isOpen());
}

// The random-deck panel's reward strip: a press on an entry it can claim
// gives under the finger and springs back (one not reached stays still); a
// sideways drag begun on an entry scrolls the strip and does not click it.
TEST(FlowWiringTest, TheRandomDeckStripsEntriesGiveUnderTheFingerAndPassTheirDragsToTheStrip) {
  RandomDeckMenu m;
  auto& w = m.w;
  m.manager->OpenPanel(w.f.flow->lobbyApi().tables.GameModeRandomKravoEvents.at("random_kravo"));
  w.f.Run(0.5);
  ASSERT_TRUE(::client::IsShown("RandomKravoPanel/Panel/Strip/Viewport/Content/Reward1"));
  ASSERT_FALSE(m.manager->stripLocked());
  auto& button = *m.manager->rewardButtons().at(1);
  auto& rect = platform::ui::Rt(button.gameObject());
  auto& content = *rect.transform().parent()->gameObject().GetComponent<platform::ui::RectTransform>();
  int clicks = 0;
  button.onClick.AddListener([&] { ++clicks; });
  mtd::test::UiDriver driver(w.f.world.runtime);
  for (const bool reached : {false, true}) {
    SCOPED_TRACE(reached ? "claimable" : "not reached");
    button.SetInteractable(reached);
    const platform::Vector2 at = rect.ScreenRect().center();
    driver.Down(at);
    driver.Step(10);
    EXPECT_NEAR(rect.localScale().x, reached ? 0.95f : 1.0f, 0.01f);
    driver.Up(at);
    driver.Step(20);
    EXPECT_NEAR(rect.localScale().x, 1.0f, 0.01f);
  }
  EXPECT_EQ(clicks, 1) << "the claimable entry's tap";
  const float x = content.anchoredPosition().x;
  const platform::Vector2 at = rect.ScreenRect().center();
  driver.DragAt(at, {at.x - 300, at.y}, 20);
  driver.Step(30);
  EXPECT_LT(content.anchoredPosition().x, x - 100) << "the strip scrolled";
  EXPECT_EQ(clicks, 1) << "the drag clicked nothing";
  EXPECT_TRUE(button.enabled()) << "the entry takes taps again after the drag";
}

// A tournament row's prize chest opens the menu's chest information popup
// for that chest, over the board.
TEST(FlowWiringTest, TheTournamentsPrizeChestOpensTheChestInformationPopup) {
  MenuWorld w;
  BuildBoards(w.f.world.runtime, w.Flow(), *w.shell, [](int32_t, bool) {});
  auto* tournament = platform::engine::Object::FindFirstObjectOfType<menu::liveops::MiniTournamentManager>();
  ASSERT_TRUE(tournament);
  tournament->OpenTournamentPanel();
  w.f.Wait([&] { return !tournament->participantData.empty(); });
  w.f.Run(0.8);
  auto shownPopup = []() -> menu::economy::ChestInfoPopup* {
    for (auto* p : platform::engine::Object::FindObjectsOfType<menu::economy::ChestInfoPopup>())
      if (p->gameObject().name == "BoardChestInfoPopup" && p->open()) return p;
    return nullptr;
  };
  // The first row holding a prize chest.
  auto pressChest = [](menu::liveops::MiniTournamentManager& board, int rows) {
    for (int i = 0; i < rows; ++i)
      if (board.row(i).root->activeInHierarchy() && board.row(i).chestIcon->gameObject().activeSelf()) {
        board.row(i).chestButton->Press();
        return true;
      }
    return false;
  };
  ASSERT_TRUE(pressChest(*tournament, static_cast<int>(tournament->participantData.size())));
  w.f.Run(0.3);
  auto* popup = shownPopup();
  ASSERT_TRUE(popup) << "the tournament's chest";
  EXPECT_FALSE(popup->chestNameText().empty());
  w.f.Wait([&] { return !w.f.flow->busy(); });
}

// The settings hub's player id goes to the system clipboard when there is
// one (the window's); the hub shows its "copied" note.
TEST(FlowWiringTest, ThePlayerIdIsCopiedToTheSystemClipboard) {
  struct Recording final : ::core::Clipboard {
    std::vector<std::string> texts;
    void SetText(const std::string& text) override { texts.push_back(text); }
  };
  MenuWorld w;
  auto clipboard = std::make_shared<Recording>();
  core::Service<::core::Clipboard>::Provide(w.f.world.runtime, clipboard);
  auto* settings = menu::shell::BuildSettingsMenu(w.f.world.runtime, w.Flow(),
                                                  w.shell->PageRoot(menu::shell::MainMenuCanvasPanel::Battle),
                                                  w.shell->OverlayRoot());
  apps::client::BuildSettingsAndProfile(w.f.world.runtime, w.Flow(), *w.shell, *settings);
  ASSERT_TRUE(::client::PressButton("BattlePage/SettingsButton"));
  ASSERT_TRUE(::client::PressButton("SettingsHub/Card/UserIdButton"));
  EXPECT_EQ(clipboard->texts, std::vector<std::string>{w.user().UserID()});
  EXPECT_TRUE(::client::IsShown("SettingsHub/Card/UserIdCopiedPopup"));
}

// Back from the random deck's match the menu reopens the event's panel,
// whose dimmer covers the bar: a tap there only closes the panel, which is
// why the bar seemed not to answer its first tap. Closed by its X, one tap
// of the deck button brings the deck page onto the screen.
TEST(FlowWiringTest, BackFromTheRandomDecksMatchItsPanelCoversTheBarUntilClosed) {
  RandomDeckMenu m;
  auto& w = m.w;
  w.f.Run(0.1);
  w.shell->ActivateMainMenuCanvas("random_kravo");
  w.f.Run(1.5);
  ASSERT_EQ(w.shell->currentPanel(), menu::shell::MainMenuCanvasPanel::GameModeEvents);
  ASSERT_TRUE(::client::IsShown("RandomKravoPanel/Panel")) << "the event's panel reopened";
  EXPECT_FALSE(::client::IsTappable("MainMenuCanvas/SwitchPanel/DeckButton"));
  EXPECT_NE(::client::TapRefusal().find("RandomKravoPanel/Dimmer"), std::string::npos) << ::client::TapRefusal();
  ASSERT_TRUE(::client::Tap("RandomKravoPanel/Panel/CloseButton")) << ::client::TapRefusal();
  w.f.Run(1.0);
  EXPECT_FALSE(::client::IsShown("RandomKravoPanel"));
  ASSERT_TRUE(::client::Tap("MainMenuCanvas/SwitchPanel/DeckButton")) << ::client::TapRefusal();
  w.f.Run(1.0);
  EXPECT_EQ(w.shell->currentPanel(), menu::shell::MainMenuCanvasPanel::DeckBuilding);
  EXPECT_TRUE(StripSettled());
  EXPECT_TRUE(::client::IsShown("MainMenuCanvas/Strip/DeckBuildingPage"));
}

}  // namespace
}  // namespace apps::client
