/*
 * Wires the trophy leaderboard and the mini tournament into the menu shell, and walks both screens
 * for the autoplay. BuildBoards creates a shared chest popup and the two boards, and joins them to
 * the shell through hooks: small callbacks that look up a singleton or test a Ref at the moment
 * they are called. It then wraps the shell's arrival handler, so each arrival refreshes the
 * boards. The two Autoplay visits are state machines advanced by repeated calls: they find widgets
 * by object path, tap them, wait against a clock and log what the screens show.
 */
#include "apps/client/flow_boards.h"

#include <fmt/format.h>

#include <string>
#include <utility>

#include "backend/lobby/resource_manager.h"
#include "core/services/menu_actions.h"
#include "gui/screen_parts.h"
#include "core/service.h"
#include "menu/economy/chest_info_popup.h"
#include "menu/shell/mini_icons.h"
#include "menu/shell/safe_area.h"
#include "menu/shell/ui_manager.h"
#include "menu/shell/user_content.h"
#include "menu/liveops/leaderboard_panel.h"
#include "menu/liveops/mini_tournament_panel.h"
#include "platform/engine/game_object.h"
#include "platform/engine/ref.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "apps/client/flow_autoplay.h"
#include "client/client_screens.h"
#include "core/user.h"

namespace apps::client {

namespace ui = platform::ui;
using platform::engine::Ref;

namespace {

// The trophy road's panel under the trophy overlay, where the trophy board's button goes.
ui::RectTransform* TrophyRoadPanel(menu::shell::UIManager& shell) {
  // Looks through the direct children alone, so a "TrophyRoad" nested deeper is not found.
  auto& root = shell.TrophyPanelRoot().gameObject().transform();
  for (int i = 0; i < root.childCount(); ++i)
    if (auto* child = root.GetChild(i); child && child->gameObject().name == "TrophyRoad")
      return child->gameObject().GetComponent<ui::RectTransform>();
  // With no such child the button goes straight under the overlay root, and the board is still
  // built.
  return &shell.TrophyPanelRoot();
}

}  // namespace

// The order counts here: the shared callbacks are copied into the leaderboard's hooks first and
// moved into the tournament's afterwards, and the arrival handler is set last because it captures
// both boards.
void BuildBoards(platform::engine::Runtime& runtime, std::function<::client::ConnectionManager*()> flow,
                 menu::shell::UIManager& shell, std::function<void(int32_t, bool)> openCardInfo) {
  // The manager is looked up at each call, so the callback keeps no pointer to the shell and does
  // nothing when there is no instance.
  auto swipe = [](bool on) {
    if (auto* s = menu::shell::UIManager::Instance()) s->EnableMainMenuSwipe(on);
  };
  auto fit = [](ui::RectTransform& panel) {
    if (auto* safeArea = menu::shell::SafeAreaManager::Instance()) safeArea->SetSliderPanelSafeArea(panel, true);
  };
  // The boards' prize chests open the menu's chest information popup,
  // drawn over the board that opened it.
  Ref<menu::economy::ChestInfoPopup> chestInfo(menu::economy::ChestInfoPopup::Create(shell.OverlayRoot(), "BoardChestInfoPopup"));
  // Does nothing when the popup is gone, the resources are not there or the chest id is unknown;
  // the HasChest test has to come before GetChestById.
  auto openChestInfo = [chestInfo](const std::string& chestId, int32_t arena, int32_t count) {
    auto* resources = backend::lobby::ResourceManager::Instance();
    if (!chestInfo || !resources || !resources->HasChest(chestId)) return;
    // The popup was created before the boards under the same overlay root, so it has to move to
    // the end of the siblings to be drawn on top of them.
    chestInfo->gameObject().transform().SetAsLastSibling();
    chestInfo->Initialize(resources->GetChestById(chestId), arena, resources->LeagueArenaIndex, count);
  };
  menu::liveops::LeaderBoardManager::Hooks boardHooks;
  boardHooks.enableMainMenuSwipe = swipe;
  boardHooks.fitSliderPanel = fit;
  // Copied, because the tournament's hooks take the same callback by move further down.
  boardHooks.openCardInfo = openCardInfo;
  boardHooks.openChestInfo = openChestInfo;
  Ref<menu::liveops::LeaderBoardManager> board(
      &menu::liveops::BuildLeaderBoard(runtime, flow, shell.OverlayRoot(), TrophyRoadPanel(shell), boardHooks));

  // The tournament's icon in the shell's side bars, with its place under the countdown.
  auto& icons = shell.miniIcons();
  Ref<menu::shell::MiniIconBase> icon(icons.CreateIcon("MiniTournament", menu::shell::MiniIconTypes::MiniTournament));
  icon->SetCaption("TOURNAMENT");
  // Starts empty and is filled through setRankingText. TournamentVisit reads it by the path
  // "MiniTournament/Ranking", so the icon's and the label's names must stay in step with that
  // visit.
  Ref<ui::Text> ranking(::gui::parts::Label("Ranking", ui::Rt(icon->gameObject()), "", 30, {150, 40}, 60));
  menu::liveops::MiniIconHooks iconHooks;
  // The icon hooks hold a Ref and test it at each call, so a call that comes after the icon was
  // destroyed has no effect.
  iconHooks.setIconActive = [icon](bool on) {
    if (icon) icon->SetIconActive(on);
  };
  iconHooks.setOnClick = [icon](std::function<void()> tap) {
    if (icon) icon->SetOnClick(std::move(tap));
  };
  iconHooks.setTimeText = [icon](const std::string& text) {
    if (icon) icon->SetTimeText(text);
  };
  iconHooks.setRankingText = [ranking](const std::string& text) {
    if (ranking) ranking->SetText(text);
  };
  iconHooks.releaseIcon = [] {
    if (auto* m = menu::shell::MiniIconManager::Instance()) m->ReleaseIcon(menu::shell::MiniIconTypes::MiniTournament);
  };
  menu::liveops::MiniTournamentManager::Hooks tournamentHooks;
  tournamentHooks.enableMainMenuSwipe = swipe;
  tournamentHooks.fitSliderPanel = fit;
  tournamentHooks.openCardInfo = std::move(openCardInfo);
  tournamentHooks.openChestInfo = std::move(openChestInfo);
  // The own row opens the player's own profile over the tournament.
  tournamentHooks.openOwnProfile = [] {
    // The cast gives null both for a missing service and for one that is not a UserContent; the
    // tap on the own row then does nothing.
    auto* profile = dynamic_cast<menu::shell::UserContent*>(core::Service<::core::UserContentServices>::Get());
    if (!profile) return;
    // Set before the opening call, so the flag already holds while the profile opens.
    profile->isOpenedFromAnotherPanel = true;
    profile->OpenUserContent();
  };
  Ref<menu::liveops::MiniTournamentManager> tournament(
      &menu::liveops::BuildMiniTournament(runtime, flow, shell.OverlayRoot(), std::move(iconHooks), tournamentHooks));

  // The handler set earlier is kept and called first; assigning over it without this would drop
  // whatever start-up work it held.
  auto before = std::move(shell.arrival.initializeMiniTournament);
  shell.arrival.initializeMiniTournament = [board, tournament, before = std::move(before)] {
    if (before) before();
    if (board) board->RefreshTrophyButton();
    if (tournament) tournament->InitializeMiniTournament();
  };
}

}  // namespace apps::client

// The journey's visit.
namespace apps::client::journey {


// Once per run: the trophy leaderboard opened from its button on the
// trophy road, its rows and the player's own rank, the first row's
// profile, then both closed. True while the visit takes the frame.
bool Autoplay::LeaderboardVisit() {
  using ::client::IsShown;
  using ::client::Tap;
  constexpr const char* kBoard = "LeaderBoardCanvas/Panel";
  constexpr const char* kCard = "ProfileCard/Card";
  auto* board = menu::liveops::LeaderBoardManager::Instance();
  switch (board_) {
    case BoardVisit::NotSeen:
      // Without a board the condition stops before the tap, and the visit ends at once without
      // taking the frame. A refused tap ends it the same way.
      board_ = board && Tap("BattlePage/TrophyRoadButton") ? BoardVisit::Road : BoardVisit::Seen;
      boardClock_.Start();
      return board_ == BoardVisit::Road;
    case BoardVisit::Road:
      // Leaves the trophy road a moment to come up before its button is tried.
      if (boardClock_.Within(0.05)) return true;
      // One attempt only: a refused tap is reported, the trophy road is closed again so it does
      // not cover the menu, and the visit is over.
      if (!Tap("TrophyRoad/LeaderboardButton")) {
        Fail("leaderboard", "no button on the trophy road");
        Tap("TrophyRoad/CloseButton");
        board_ = BoardVisit::Seen;
        return true;
      }
      board_ = BoardVisit::Board;
      boardClock_.Start();
      return true;
    case BoardVisit::Board: {
      // The rows once the reply is in (the loading sign goes), for at most a few seconds.
      if (board && IsShown(std::string(kBoard) + "/Processing") && boardClock_.Within(20)) return true;
      // Shares the clock with the wait above, so both together last at most 20. After that the
      // visit goes on and logs whatever is there, even an empty list.
      if (!IsShown(std::string(kBoard) + "/List/Viewport/Content/Row0") && boardClock_.Within(20)) return true;
      if (boardClock_.Within(0.1)) return true;  // drawn once more after the slide
      // Counts from Row0 up to the first row that is not shown: with Row0 to Row4 shown the result
      // is 5.
      int rows = 0;
      while (IsShown(fmt::format("{}/List/Viewport/Content/Row{}", kBoard, rows))) ++rows;
      // The rank is the list index plus one, so 0 can stand for "not listed". The first entry with
      // the player's id counts: a match at index 6 gives rank 7.
      int own = 0;
      auto* user = core::User::Instance();
      if (board && user)
        for (size_t i = 0; i < board->LeaderBoardData.size(); ++i)
          if (own == 0 && board->LeaderBoardData[i].userId == user->UserID()) own = static_cast<int>(i) + 1;
      const std::string row0 = std::string(kBoard) + "/List/Viewport/Content/Row0";
      Step(fmt::format("leaderboard: {} \"{}\", {} rows, first {} with {}, own rank {}",
                       IsShown(kBoard) ? "shown" : "not shown", ::client::TextAt(std::string(kBoard) + "/Title"),
                       rows, ::client::TextAt(row0 + "/Name"), ::client::TextAt(row0 + "/Score"),
                       own > 0 ? std::to_string(own) : "not listed"));
      if (result_.shot) result_.shot("leaderboard.png");
      // A first row that takes no tap skips the profile, and the board is still closed.
      board_ = Tap(row0) ? BoardVisit::Profile : BoardVisit::Close;
      boardClock_.Start();
      return true;
    }
    case BoardVisit::Profile:
      // Waits up to 20 for the card and at least 0.133 after the tap. If the card does not come,
      // the step is logged as "not shown" and the visit moves on.
      if (!IsShown(kCard) && boardClock_.Within(20)) return true;
      if (boardClock_.Within(0.133)) return true;
      Step(fmt::format("leaderboard profile: {} {}, {} trophies, win rate {}, units {}",
                       IsShown(kCard) ? "shown" : "not shown", ::client::TextAt(std::string(kCard) + "/Username"),
                       ::client::TextAt(std::string(kCard) + "/TrophyCount"),
                       ::client::TextAt(std::string(kCard) + "/WinRate"),
                       ::client::TextAt(std::string(kCard) + "/UnitsUnlocked")));
      if (result_.shot) result_.shot("leaderboard_profile.png");
      Tap(std::string(kCard) + "/CloseButton");
      board_ = BoardVisit::Close;
      boardClock_.Start();
      return true;
    case BoardVisit::Close:
      // Its close button, tapped once it takes taps (the profile card slides away first).
      if (!boardClosed_) boardClosed_ = Tap(std::string(kBoard) + "/CloseButton");
      if (IsShown("LeaderBoardCanvas") && boardClock_.Within(kLimit)) return true;
      // The remembered tap tells two failures apart: a board that ignored its close button, and a
      // button that could not be tapped. The trophy road beneath is closed only after the board
      // has gone.
      if (IsShown("LeaderBoardCanvas"))
        Fail("leaderboard", boardClosed_ ? "still shown after its close button" : "its close button takes no tap");
      else if (!Tap("TrophyRoad/CloseButton")) Fail("leaderboard", "closed, and the trophy road's close button takes no tap");
      else Step("leaderboard closed, trophy road closed");
      board_ = BoardVisit::Seen;
      return true;
    case BoardVisit::Seen: return false;
  }
  return false;
}


// Once per run, for a player the backend put in a mini tournament: its
// side icon tapped, the board read once its rows are filled, then closed.
bool Autoplay::TournamentVisit() {
  using ::client::IsShown;
  using ::client::Tap;
  using ::client::TextAt;
  constexpr const char* kIcon = "MiniTournament";
  constexpr const char* kPanel = "MiniTournamentCanvas/Panel/";
  // Text of one part of a participant's row. An empty name is what the code below takes as a row
  // not filled yet.
  auto row = [&](int i, const char* part) {
    return TextAt(fmt::format("{}List/Viewport/Content/Participant{}/{}", kPanel, i, part));
  };
  switch (tournament_) {
    case Tournament::NotSeen:
      // No icon means there is no tournament to visit, which is logged as a step and not as a
      // failure.
      if (!IsShown(kIcon)) {
        Step("mini tournament: no icon");
        tournament_ = Tournament::Seen;
        return false;
      }
      if (tournamentClock_.Within(0.5)) return true;  // the menu's own load names the place
      // Read before the tap and kept in a member, because it is logged in a later frame beside the
      // board's own contents.
      tournamentPlace_ = TextAt(std::string(kIcon) + "/Ranking");
      if (Tap(kIcon)) tournament_ = Tournament::Open;
      else tournament_ = Tournament::Seen;
      tournamentClock_.Start();
      return true;
    case Tournament::Open: {
      // The first participant's name marks the rows as filled. After 20 the board is read
      // regardless, and may report no participants.
      if (row(0, "Name").empty() && tournamentClock_.Within(20)) return true;
      std::string rows;
      int count = 0;
      // Rows without a name are passed over but do not end the loop. With five rows shown and
      // Participant2 unnamed, count is 4 and the log lists Participant0, 1 and 3.
      for (int i = 0; IsShown(fmt::format("{}List/Viewport/Content/Participant{}", kPanel, i)); ++i) {
        if (row(i, "Name").empty()) continue;
        ++count;
        if (count <= 3) rows += fmt::format("{}{} {} {}", rows.empty() ? "" : ", ", row(i, "Rank"), row(i, "Name"), row(i, "Score"));
      }
      Step(fmt::format("mini tournament: icon place {}, board ends in \"{}\", {} participants: {}",
                       tournamentPlace_.empty() ? "-" : tournamentPlace_, TextAt(std::string(kPanel) + "Countdown"),
                       count, rows.empty() ? "none" : rows));
      if (result_.shot) result_.shot("mini_tournament.png");
      Tap(std::string(kPanel) + "CloseButton");
      tournament_ = Tournament::Closing;
      tournamentClock_.Start();
      return true;
    }
    case Tournament::Closing:
      // The result of the close tap is not kept; whether the canvas is still shown after the wait
      // decides between failure and success.
      if (IsShown("MiniTournamentCanvas") && tournamentClock_.Within(10)) return true;
      if (IsShown("MiniTournamentCanvas")) Fail("mini tournament", "still shown after its close button");
      else Step("mini tournament closed");
      tournament_ = Tournament::Seen;
      return true;
    case Tournament::Seen: return false;
  }
  return false;
}

}  // namespace apps::client::journey
