#include "apps/client/flow_run.h"

#include <algorithm>

#include "apps/client/flow_boards.h"
#include "apps/client/flow_chests.h"
#include "apps/client/flow_deck_page.h"
#include "apps/client/flow_events.h"
#include "apps/client/flow_hunt.h"
#include "apps/client/flow_login.h"
#include "apps/client/flow_menu_tutorial.h"
#include "apps/client/flow_random_deck.h"
#include "apps/client/flow_settings.h"
#include "apps/client/flow_shop.h"
#include "apps/client/flow_themed.h"
#include "backend/lobby/arena_manager.h"
#include "client/client_screens.h"
#include "client/deck_selection_screen.h"
#include "client/loading_manager.h"
#include "client/social_host.h"
#include "client/social_screens.h"
#include "core/constants.h"
#include "core/user.h"
#include "gui/screen_parts.h"
#include "menu/liveops/events_page.h"
#include "menu/progression/season_pass_panel.h"
#include "menu/shell/battle_page_parts.h"
#include "menu/economy/card_pick_popups.h"
#include "menu/economy/deck_building_panel.h"
#include "menu/economy/deck_page.h"
#include "menu/economy/gold_trophy_gain_effect.h"
#include "menu/shell/menu_wiring.h"
#include "menu/economy/reward_popups.h"
#include "menu/economy/reward_small_widgets.h"
#include "menu/shell/settings_menu.h"
#include "menu/economy/showcase_panels.h"
#include "menu/progression/trophy_road_items.h"
#include "menu/shell/ui_manager.h"
#include "menu/economy/unit_info_panel.h"
#include "menu/progression/quest_panel.h"
#include "meta/economy/menu_economy.h"
#include "platform/base/settings_store.h"
#include "meta/liveops/season_pass_manager.h"

namespace apps::client {

void FlowRun::BuildScene(int scene) {
  if (serverMatch && scene != ::client::kPvpScene && scene != ::client::kCoopScene) {
    // The match scene went (a relog): its objects are marked gone but not freed yet.
    RetireServerMatch();
  }
  switch (scene) {
    case ::client::kBootScene:
      if (auto* root = core::ClientManager::Instance()) root->tutorialEnabled = args.tutorial;
      break;
    case ::client::kLoginScene:
      // The new controller's hub holds the avatars before its first
      // menu arrives, which pictures the player's own.
      if (auto* f = flow(); f && f->resources().AvatarData.empty()) f->resources().AvatarData = avatarRecords;
      runtime.CreateGameObject("LoginScreen")->AddComponent<::client::LoginScreen>()->Build(flow);
      break;
    case ::client::kTutorialScene: {
      // The first tutorial match runs on this device's own match server.
      battle::screen::LocalMatchOptions matchOptions;
      matchOptions.seed = args.seed;
      matchOptions.tutorial = true;
      ping.reset();
      session = std::make_unique<battle::screen::BattleSession>(runtime, MatchContent(), matchOptions);
      ping = std::make_unique<ScreenPing>(runtime, *session, flow() && flow()->matchFlow().showLatencyOnMatch);
      matchOver = false;
      break;
    }
    case ::client::kMainMenuScene:
      BuildMainMenu();
      break;
    case ::client::kCoopScene:
      // A co-op match is always on a match server; the deck selection
      // comes first.
      if (matchmaking) {
        MakeServerMatch();
        auto* selection = runtime.CreateGameObject("DeckSelectionUIManager")->AddComponent<::client::DeckSelectionUIManager>();
        selection->UseContentNames(MatchContent().match.lobby, MatchContent().match.avatars);
        selection->session = [this]() -> battle::screen::MatchRequests* {
          return serverMatch ? &serverMatch->match() : nullptr;
        };
        selection->Build();
        matchOver = false;
      }
      break;
    case ::client::kPvpScene: {
      if (matchmaking) {
        MakeServerMatch();
        matchOver = false;
        break;
      }
      battle::screen::LocalMatchOptions matchOptions;
      matchOptions.seed = args.seed;
      if (auto* user = core::User::Instance()) {
        matchOptions.trophy = std::max(0, user->Trophy);
        matchOptions.userId = user->UserID();
      }
      // This phone serves the match: its end is reported to the backend as
      // a match server reports a match against the bot.
      if (!botBackend) botBackend = std::make_unique<PhoneBotMatchBackend>(runtime, flow);
      matchOptions.backend = botBackend.get();
      ping.reset();
      session = std::make_unique<battle::screen::BattleSession>(runtime, MatchContent(), matchOptions);
      // The round-trip text shows for test users, as the login said.
      ping = std::make_unique<ScreenPing>(runtime, *session, flow() && flow()->matchFlow().showLatencyOnMatch);
      matchOver = false;
      if (auto* f = flow()) f->matchFlow().loadingMatchScene = false;
      ::client::LoadingManager::Of(runtime).EnableLoadingCanvas(false);
      break;
    }
    case ::client::kThematicLiveOpsScene: apps::client::BuildThemedEventScene(runtime, flow); break;
    default: break;
  }
}

// The menu scene: the menu's shell, its pages and overlays, and the phone's services over them.
void FlowRun::BuildMainMenu() {
  // A player brought to the menu without the tutorials has gone past them: a
  // later start (with the tutorial on) puts them into neither. (This run's
  // controller has read its flags already.)
  if (!args.tutorial)
    for (std::string_view key : {core::Constants::FIRST_TUTORIAL_MATCH_FINISHED, core::Constants::TUTORIAL_FINISHED})
      runtime.settings().SetInt(key, 1);
  menu::shell::UIManager::BattleActions actions;
  // With matchmaking every battle button searches (the menu's own
  // searches; the matchmaking client loads the match scene and
  // connects). Without it the battle button plays against the bot
  // on this device.
  if (!matchmaking) actions.pvp = [this] {
    auto* f = appPtr ? appPtr->flow() : nullptr;
    if (!f || f->matchFlow().loadingMatchScene) return;
    f->matchFlow().loadingMatchScene = true;
    if (auto* root = core::ClientManager::Instance()) root->isBotGamePlay = true;
    ::client::LoadingManager::Of(runtime).EnableLoadingCanvas(true);
    runtime.scenes().LoadSceneAsync(::client::kPvpScene);
  };
  actions.matchmaking = ::client::MenuMatchmakingDeps(runtime, flow);
  actions.saveEmojiDeck = [flow = flow] {
    if (auto* f = flow()) f->actions().SaveEmojiDeck();
  };
  actions.tutorialFinished = [flow = flow] { return flow() && flow()->menuFlow().tutorialFinished; };
  auto* shell = runtime.CreateGameObject("UIManager")->AddComponent<menu::shell::UIManager>();
  shell->Build(std::move(actions));
  auto* deckPage = menu::economy::BuildDeckPage(runtime, flow, shell->PageRoot(menu::shell::MainMenuCanvasPanel::DeckBuilding),
                                                *deckBuilding, shell->emojiDeckManager());
  ConnectDeckPage(*shell, *deckPage, *deckBuilding);
  meta::economy::BuildMenuEconomy(runtime, flow, &core::User::Instance);
  auto* cardPanel = menu::economy::BuildStandaloneUnitInfoPanel(runtime, flow, *shell);
  deckBuilding->infoPanel = cardPanel;
  deckPage->cardInfo = cardPanel;
  shell->SetShineTargets(cardPanel, deckPage);
  menu::economy::BuildCurrencyFlyIns(runtime, shell->PageRoot(menu::shell::MainMenuCanvasPanel::Battle),
                                   menu::economy::FindTopBarCounters(shell->PageRoot(menu::shell::MainMenuCanvasPanel::Battle)));
  menu::economy::BuildDeckShowcase(runtime, shell->PageRoot(menu::shell::MainMenuCanvasPanel::DeckBuilding));
  menu::progression::ConnectTrophyRoad(*shell, *menu::progression::BuildTrophyRoad(runtime, flow, shell->TrophyPanelRoot(),
                                                                       shell->PageRoot(menu::shell::MainMenuCanvasPanel::Battle)));
  menu::progression::BuildQuestScreen(runtime, flow, shell->OverlayRoot(),
                                       &shell->PageRoot(menu::shell::MainMenuCanvasPanel::Battle),
                                       {[shell](bool on) { shell->EnableMainMenuSwipe(on); }, {}, {}});
  {
    // A gem boost the gems cannot pay opens the gems popup over the pass.
    meta::liveops::SeasonPassManager::Hooks passHooks;
    passHooks.openNotEnoughGems = apps::client::GemsPopupOpener(true);
    platform::engine::Ref<meta::liveops::SeasonPassManager> pass(&menu::progression::BuildSeasonPass(
        runtime, flow, shell->OverlayRoot(), shell->PageRoot(menu::shell::MainMenuCanvasPanel::Battle),
        std::move(passHooks)));
    menu::progression::SeasonPassScreen(*pass).SetMainMenuSwipe([](bool on) {
      if (auto* s = menu::shell::UIManager::Instance()) s->EnableMainMenuSwipe(on);
    });
    shell->arrival.initializeSeasonPassUI = [pass] {
      if (pass) pass->OnMenuArrival();
    };
    shell->arrival.enableSeasonPass = [pass] {
      if (pass) pass->EnableSeasonPass();
    };
    menu::economy::ConnectGoldBankNotice(menu::progression::SeasonPassScreen(*pass),
                                       *menu::economy::GoldBankGoldClaimNotificationPanel::Create(shell->OverlayRoot()));
    // The pass's pick rewards: the player's cards of the rarity, over the pass.
    auto* cardPick = menu::economy::CardRewardClaimPopup::Create(shell->OverlayRoot());
    cardPick->highestArena = [this] {
      return backend::lobby::ArenaManager::Of(runtime).GetUserHighestArena();
    };
    menu::economy::ConnectPassCardPick(menu::progression::SeasonPassScreen(*pass), *cardPick, [pass](int32_t row, bool premium) {
      return pass && pass->StateAt(row, premium) == meta::progression::RewardState::Claimed;
    });
  }
  auto* settingsMenu = menu::shell::BuildSettingsMenu(
      runtime, flow, shell->PageRoot(menu::shell::MainMenuCanvasPanel::Battle), shell->OverlayRoot(),
      {.openLink = [](const std::string& url) {
        if (auto* s = menu::shell::UIManager::Instance()) s->OpenURL(url);
      }});
  apps::client::BuildSettingsAndProfile(runtime, flow, *shell, *settingsMenu);
  menu::economy::BuildRewardPopups(runtime, shell->OverlayRoot(), *rewards,
                                 [flow = flow] { return !flow() || flow()->menuFlow().tutorialFinished; });
  apps::client::BuildEventsPage(runtime, *shell, flow);
  menu::shell::BuildBattlePageParts(runtime, flow, *shell);
  BuildChestSlots(runtime, flow, *shell);
  BuildRandomDeckEvent(runtime, flow, *shell, *deckBuilding);
  BuildShop(runtime, flow, *shell);
  BuildBoards(runtime, flow, *shell, [this](int32_t index, bool isUnit) {
    deckBuilding->OpenInfoPanelOutside(index, isUnit, "");
  });
  BuildLoginRewards(runtime, flow, *shell, [this](int32_t index, bool isUnit) {
    deckBuilding->OpenInfoPanelOutside(index, isUnit, "");
  });
  BuildTreasureHunt(runtime, flow, *shell, args.data);
  BuildMenuTutorial(runtime, *shell, *deckPage, *cardPanel);
  menu::shell::WireMenuArrival(*shell, flow);
  {
    auto* question = runtime.CreateGameObject("QuitPopup")->AddComponent<::client::QuitPopup>();
    question->Build();
    quitPopup = platform::engine::Ref<::client::QuitPopup>(question);
  }
  BuildSocialPage(shell);
}

// The social page: the social service's screens, or a note that there is none on this run.
void FlowRun::BuildSocialPage(menu::shell::UIManager* shell) {
  if (!args.social.empty()) {
    network::social::SocialClientOptions socialOptions;
    socialOptions.endpoints.development = args.social;
    socialOptions.environment = settings.environment;
    auto token = [flow = flow]() -> platform::task::Task<std::optional<std::string>> {
      auto* f = flow();
      if (!f) co_return std::nullopt;
      co_return co_await f->GetSocialApiAccessToken();
    };
    auto* social = ::client::MakeSocialClient(runtime, token, std::move(socialOptions));
    if (social->CheckIfSocialSocketIsAlive()) social->SetPage(network::social::ClientPages::MAIN_MENU);
    if (auto* host = dynamic_cast<::client::ClientSocialHost*>(social->host()))
      runtime.CreateGameObject("SocialScreen")
          ->AddComponent<::client::SocialScreen>()
          ->Build(*host, flow, &shell->PageRoot(menu::shell::MainMenuCanvasPanel::Social));
  } else {
    // No social service on this run: the page says so rather than stand empty.
    auto& page = shell->PageRoot(menu::shell::MainMenuCanvasPanel::Social);
    gui::parts::Box("SocialOffline", page, {900, 300}, 0, {0.10f, 0.12f, 0.20f, 1});
    gui::parts::Label("SocialOfflineText", page, "Friends and clans are not available on this run", 44,
                           {860, 260});
  }
}

}  // namespace apps::client
