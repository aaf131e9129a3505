#include "apps/client/flow_boards.h"

#include <string>
#include <utility>

#include "core/services/menu_actions.h"
#include "gui/screen_parts.h"
#include "core/service.h"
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

namespace mtd::client {

namespace ui = platform::ui;
using platform::engine::Ref;

namespace {

// The trophy road's panel under the trophy overlay, where the trophy board's button goes.
ui::RectTransform* TrophyRoadPanel(menu::shell::UIManager& shell) {
  auto& root = shell.TrophyPanelRoot().gameObject().transform();
  for (int i = 0; i < root.childCount(); ++i)
    if (auto* child = root.GetChild(i); child && child->gameObject().name == "TrophyRoad")
      return child->gameObject().GetComponent<ui::RectTransform>();
  return &shell.TrophyPanelRoot();
}

}  // namespace

void BuildBoards(platform::engine::Runtime& runtime, std::function<::client::ConnectionManager*()> flow,
                 menu::shell::UIManager& shell, std::function<void(int32_t, bool)> openCardInfo) {
  auto swipe = [](bool on) {
    if (auto* s = menu::shell::UIManager::Instance()) s->EnableMainMenuSwipe(on);
  };
  auto fit = [](ui::RectTransform& panel) {
    if (auto* safeArea = menu::shell::SafeAreaManager::Instance()) safeArea->SetSliderPanelSafeArea(panel, true);
  };
  meta::liveops::LeaderBoardManager::Hooks boardHooks;
  boardHooks.enableMainMenuSwipe = swipe;
  boardHooks.fitSliderPanel = fit;
  boardHooks.openCardInfo = openCardInfo;
  Ref<meta::liveops::LeaderBoardManager> board(
      &meta::liveops::BuildLeaderBoard(runtime, flow, shell.OverlayRoot(), TrophyRoadPanel(shell), boardHooks));

  // The tournament's icon in the shell's side bars, with its place under the countdown.
  auto& icons = shell.miniIcons();
  Ref<menu::shell::MiniIconBase> icon(icons.CreateIcon("MiniTournament", menu::shell::MiniIconTypes::MiniTournament));
  Ref<ui::Text> ranking(::gui::parts::Label("Ranking", ui::Rt(icon->gameObject()), "", 30, {150, 40}, 60));
  meta::liveops::MiniIconHooks iconHooks;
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
  meta::liveops::MiniTournamentManager::Hooks tournamentHooks;
  tournamentHooks.enableMainMenuSwipe = swipe;
  tournamentHooks.fitSliderPanel = fit;
  tournamentHooks.openCardInfo = std::move(openCardInfo);
  // The own row opens the player's own profile over the tournament.
  tournamentHooks.openOwnProfile = [] {
    auto* profile = dynamic_cast<menu::shell::UserContent*>(core::Service<::core::UserContentServices>::Get());
    if (!profile) return;
    profile->isOpenedFromAnotherPanel = true;
    profile->OpenUserContent();
  };
  Ref<meta::liveops::MiniTournamentManager> tournament(
      &meta::liveops::BuildMiniTournament(runtime, flow, shell.OverlayRoot(), std::move(iconHooks), tournamentHooks));

  auto before = std::move(shell.arrival.initializeMiniTournament);
  shell.arrival.initializeMiniTournament = [board, tournament, before = std::move(before)] {
    if (before) before();
    if (board) board->RefreshTrophyButton();
    if (tournament) tournament->InitializeMiniTournament();
  };
}

}  // namespace mtd::client
