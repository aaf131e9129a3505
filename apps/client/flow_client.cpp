#include "apps/client/flow_client.h"
#include "apps/client/tutorial_videos.h"
#include "apps/client/flow_events.h"
#include "apps/client/flow_hunt.h"
#include "apps/client/flow_themed.h"

#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <set>
#include <thread>
#include <tuple>

#include "battle/screen/battle_art.h"
#include "platform/render/atlas_file.h"
#include "platform/ui/ui_system.h"
#include "apps/client/battle_content.h"
#include "apps/client/client_content.h"
#include "apps/client/flow_random_deck.h"
#include "apps/client/screen_ping.h"
#include "backend/http/auth_api_manager.h"
#include "backend/http/backend_settings.h"
#include "backend/http/http_manager.h"
#include "backend/local/local_backend.h"
#include "backend/lobby/arena_manager.h"
#include "backend/lobby/resource_manager.h"
#include "battle/bot/bot_match.h"
#include "core/lobby/reward_sections.h"
#include "battle/flow/match_scene.h"
#include "battle/screen/battle_effects.h"
#include "battle/screen/battle_session.h"
#include "battle/screen/tutorial_manager.h"
#include "battle/screen/tutorial_player.h"
#include "battle/units/board.h"
#include "battle/units/unit.h"
#include "battle/units/unit_manager.h"
#include "client/ads_manager.h"
#include "client/client_app.h"
#include "client/client_screens.h"
#include "client/deck_selection_screen.h"
#include "client/loading_manager.h"
#include "battle/screen/tutorial_view.h"
#include "gui/screen_parts.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "apps/client/flow_settings.h"
#include "services/help_desk.h"
#include "services/video_loader.h"
#include "services/local_ads.h"
#include "services/sign_in_local.h"
#include "services/sign_in_managers.h"
#include "services/local_device.h"
#include "services/local_reporting.h"
#include "services/firebase_events.h"
#include "services/notification_manager.h"
#include "services/orvane_core.h"
#include "client/matchmaking_port.h"
#include "client/network_match.h"
#include "client/quit_popup.h"
#include "apps/client/flow_boards.h"
#include "apps/client/flow_chests.h"
#include "apps/client/flow_login.h"
#include "apps/client/flow_zero_to_hero.h"
#include "apps/client/flow_shop.h"
#include "apps/client/flow_pictures.h"
#include "apps/client/flow_claims.h"
#include "apps/client/flow_menu_tutorial.h"
#include "apps/client/flow_pages.h"
#include "menu/shell/deck_building_panel.h"
#include "menu/shell/settings_panel.h"
#include "menu/shell/user_content.h"
#include "menu/shell/deck_page.h"
#include "menu/liveops/leaderboard_panel.h"
#include "meta/economy/menu_economy.h"
#include "menu/shell/battle_page_parts.h"
#include "menu/shell/card_pick_popups.h"
#include "menu/shell/gold_trophy_gain_effect.h"
#include "menu/shell/showcase_panels.h"
#include "menu/shell/trophy_road_items.h"
#include "meta/progression/trophy_road_manager.h"
#include "menu/shell/language_choice.h"
#include "menu/shell/menu_wiring.h"
#include "menu/shell/main_menu_panel.h"
#include "menu/shell/mini_icons.h"
#include "menu/shell/chest_info_popup.h"
#include "menu/shell/chest_reward_popup.h"
#include "menu/shell/reward_small_widgets.h"
#include "menu/shell/popup_manager.h"
#include "menu/shell/reward_claim_popup.h"
#include "menu/shell/reward_popups.h"
#include "menu/shell/safe_area.h"
#include "menu/shell/settings_menu.h"
#include "menu/shell/ui_manager.h"
#include "meta/liveops/season_pass_manager.h"
#include "menu/liveops/events_page.h"
#include "menu/liveops/random_kravo_panel.h"
#include "menu/progression/season_pass_panel.h"
#include "menu/progression/season_pass_widgets.h"
#include "platform/engine/transform.h"
#include "meta/economy/promotion_manager.h"
#include "network/match/game_network_manager.h"
#include "platform/base/settings_store.h"
#include "client/social_host.h"
#include "client/social_screens.h"
#include "meta/economy/card_manager.h"
#include "meta/economy/deck_building_manager.h"
#include "meta/economy/floating_text.h"
#include "meta/economy/reward_manager.h"
#include "menu/shell/unit_info_panel.h"
#include "meta/progression/quest_manager.h"
#include "menu/quests/quest_panel.h"
#include "core/assets/localization.h"
#include "core/user.h"
#include "core/service.h"
#include "core/services/chest_info_popup.h"
#include "core/services/device_services.h"
#include "core/services/content.h"
#include "core/client_manager.h"
#include "network/matchmaking/gamelift_client.h"
#include "platform/audio/audio_output.h"
#include "platform/base/log.h"
#include "platform/engine/ref.h"
#include "platform/engine/runtime.h"
#include "platform/engine/scene.h"
#include "platform/http/web_request.h"
#include "platform/net/socket_transport.h"
#include "platform/render/renderer.h"
#include "platform/ui/event_system.h"

namespace mtd::client {

namespace {

std::atomic<bool> stopRequested{false};
void RequestStop(int) { stopRequested = true; }

constexpr float kSteppedFrame = 1.0f / 60.0f;
constexpr const char* kSessionKey = "matchPlayerSession";
constexpr const char* kSessionMatchKey = "matchPlayerSessionMatch";
using Clock = std::chrono::steady_clock;

int64_t MsSince(Clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// Holds a headless loop to the window's pace on the real clock: a frame
// every 1/60 s, the time a frame took counted in (a late frame starts the
// next at once, and the pace starts again from there).
class FramePacer {
 public:
  void Wait() {
    next_ += std::chrono::microseconds(16667);
    const auto now = Clock::now();
    if (next_ < now) next_ = now;
    else std::this_thread::sleep_until(next_);
  }

 private:
  Clock::time_point next_ = Clock::now();
};

// Steps printed so far: a journey that prints none for a long while has
// stalled on something it does not know, and fails saying what it saw.
int64_t gStepsPrinted = 0;
constexpr double kStallSeconds = 180;
// The visit the journey's menu frame waited in last, named by a stall.
const char* gWaitingIn = "-";

void Step(const std::string& text) {
  fmt::print("step: {}\n", text);
  std::fflush(stdout);
  ++gStepsPrinted;
}

// What covers the menu and which page it shows, for a stalled journey's failure.
std::string ShownScreens() {
  auto* shell = menu::shell::UIManager::Instance();
  return fmt::format("waiting in {}; page {}; overlays: {}; canvas: {}", gWaitingIn,
                     shell ? std::string(menu::shell::PanelName(shell->currentPanel())) : std::string("-"),
                     ::client::ShownChildren("MainMenuCanvas/Overlays"), ::client::ShownChildren("MainMenuCanvas"));
}

// The deck page on the strip: the page switches reach its slot selection,
// counts, scroll, tabs and faction reveal; its badges reach the switch bar.
void ConnectDeckPage(menu::shell::UIManager& shell, meta::economy::DeckBuildingPanel& page,
                     meta::economy::DeckBuildingManager& manager) {
  using menu::shell::MainMenuCanvasPanel;
  auto& hooks = shell.hooks;
  hooks.closeUseACardPanel = [&page] { page.OnCloseUseACardPanel(); };
  hooks.cardSelectionRunning = [&page] { return page.IsSelectionProcessActive(); };
  hooks.newCardCount = [&page] {
    auto* n = page.notifications();
    return n ? n->unitNewCount + n->heroNewCount : 0;
  };
  hooks.upgradableCardCount = [&page] {
    auto* n = page.notifications();
    return n ? n->unitUpgradeableCount + n->heroUpgradeableCount : 0;
  };
  hooks.refreshCollectionScroll = [&page] { page.RefreshCardCollectionScrollRect(); };
  hooks.toggleDeckSubPanel = [&manager] { manager.ToggleThroughSwitchButton(); };
  hooks.deckPageShown = [&manager] { manager.OnDeckPageReached(); };
  page.enableMainMenuSwipe = [&shell](bool on) { shell.EnableMainMenuSwipe(on); };
  page.deckPageShown = [&shell] { return shell.currentPanel() == MainMenuCanvasPanel::DeckBuilding; };
  auto& button = shell.switchPanel().button(menu::shell::SwitchPanel::Deck);
  page.deckSwitchPanelButton = {[&button](int32_t n) { button.SetBadge(n); }, [&button](int32_t n) { button.SetRedLabel(n); },
                                [&button](bool on) { button.ToggleButtonNotif(on); }};
  page.emojiPageHome = &shell.OverlayRoot();
}

// What the menu load built from the player data: the arena, the emoji
// records, the card records against the player's collection, the gold.
// The daily quests' progress as the player data has it ("quests: Kill 12/100, ...").
std::string QuestProgressLine() {
  std::string line = "quests:";
  const char* separator = " ";
  for (const auto& q : core::PlayerLists().DailyQuests) {
    line += fmt::format("{}{} {}/{}", separator, core::EnumToText(q.questType), q.amount, q.requiredAmount);
    separator = ", ";
  }
  return line;
}

std::string MenuData() {
  auto* runtime = platform::engine::Runtime::Current();
  auto* hub = runtime ? backend::lobby::ResourceManager::Of(*runtime) : nullptr;
  auto* user = core::User::Instance();
  if (!hub || !user) return "no content hub or player";
  const auto& arenas = backend::lobby::ArenaManager::Of(*runtime);
  int matching = 0, differing = 0;
  for (const auto& unit : user->Units) {
    const auto* card = hub->UnitCard(hub->GetUnitIndex(unit.id));
    (card && card->Rank == unit.level - 1 && card->Pieces == unit.count ? matching : differing) += 1;
  }
  for (const auto& hero : user->Heroes) {
    const auto* card = hub->HeroCard(hub->GetHeroIndex(hero.id));
    (card && card->Rank == hero.level - 1 && card->Pieces == hero.count ? matching : differing) += 1;
  }
  size_t unlocked = 0;
  if (auto* cards = meta::economy::CardManager::Of(*runtime))
    for (const auto& list : cards->UnlockedUnitSOs) unlocked += list.size();
  return fmt::format("menu data: arena {} (highest {}) of {}, {} emoji records, {} cards as the player data has them, "
                     "{} not, {} unlocked units, gold {}, gems {}",
                     arenas.currentArena, arenas.currentHighestArena, arenas.ArenaMilestone.size(), hub->Emojis.size(),
                     matching, differing, unlocked, user->Gold, user->Gem);
}

// Plays a board over the player's real requests, once a second of match
// time: summon, merge the first same-kind pair of the own board, power the
// next deck slot up. Every ten seconds it prints the match's progress.
class ScriptedPlayer {
 public:
  void Frame(battle::screen::ShownMatch& match, double now) {
    auto* game = match.clientManager();
    if (!game || !game->IsPlaying.Get()) return;
    if (shown_ != &match) {  // a new match: its clock starts
      shown_ = &match;
      startedAt_ = reportAt_ = now;
    }
    if (now >= reportAt_) {
      reportAt_ = now + 10.0;
      Step(ProgressLine(*game, now - startedAt_));
    }
    if (now < next_) return;
    next_ = now + 1.0;
    match.Summon();
    auto& board = match.clientScene().unitManager(0).board();
    for (int a = 0; a < 15; ++a) {
      const auto* u = board.GetUnit(a / 3, a % 3);
      if (!u || u->IsEmptyUnit() || !u->CanBeMerged || u->MergeLevel() >= 6) continue;
      for (int b = a + 1; b < 15; ++b) {
        const auto* v = board.GetUnit(b / 3, b % 3);
        if (v && v != u && v->CanBeMerged && v->Index() == u->Index() && v->MergeLevel() == u->MergeLevel()) {
          match.Merge(a / 3, a % 3, b / 3, b % 3);
          a = b = 15;
        }
      }
    }
    match.UpgradeUnit(slot_++ % 5);
  }

 private:
  // "match 40 s: wave 3, lives 3-2, mana 120-85": the own side first.
  static std::string ProgressLine(const battle::flow::BaseGameManager& game, double seconds) {
    const size_t own = static_cast<size_t>(game.localPlayerIndex()), other = 1 - own;
    auto side = [](const auto& list, size_t i) { return i < list.size() ? std::to_string(list[i]) : std::string("-"); };
    return fmt::format("match {:.0f} s: wave {}{}, lives {}-{}, mana {}-{}", seconds, game.Wave.Get() + 1,
                       game.isBossPhase.Get() ? " (boss)" : "", side(game.PlayerHealths, own),
                       side(game.PlayerHealths, other), side(game.PlayerMana, own), side(game.PlayerMana, other));
  }

  const battle::screen::ShownMatch* shown_ = nullptr;
  double next_ = 0, startedAt_ = 0, reportAt_ = 0;
  int slot_ = 0;
};

// Plays the first tutorial match with the tutorial's scripted player, a
// press at most every 0.3 s of match time, printing each tutorial step, and
// closes the result panel once the tutorial has ended.
class TutorialAutoplay {
 public:
  void Frame(battle::screen::BattleSession* session) {
    battle::screen::LocalBotMatch* match = session ? session->currentMatch() : nullptr;
    if (!match || !match->options().tutorial) {
      match_ = nullptr;
      return;
    }
    if (match != match_) {
      match_ = match;
      player_.reset();
      hands_.reset();
      step_ = -1;
      closed_ = false;
      Step("tutorial match");
    }
    auto* tutorial = match->tutorial();
    if (!tutorial) return;
    if (!player_) {
      hands_.emplace(*match);
      player_.emplace(*match, *hands_);
    }
    if (!tutorial->history().empty() && tutorial->history().back().first != step_) {
      step_ = tutorial->history().back().first;
      Step(fmt::format("tutorial step {}", step_));
    }
    if (++frame_ % 18 == 0) player_->Act();
    if (!closed_ && match->tutorialFinished() && session->currentScreen() && session->screen().resultShown() &&
        ::client::Tap("Buttons/QuitButton")) {
      closed_ = true;
      Step("tutorial finished, result closed");
    }
  }

 private:
  const battle::screen::LocalBotMatch* match_ = nullptr;
  std::optional<battle::screen::RequestHands> hands_;
  std::optional<battle::screen::TutorialScriptedPlayer> player_;
  int step_ = -1, frame_ = 0;
  bool closed_ = false;
};

// Taps through the flow by widget path, one action a frame at most; plays
// a match on a match server with the scripted player.
constexpr const char* kDownloadPopup = "LoadingOverlay/AddressableDownloadPopup/Popup";

// The time limit of a step's condition: a limit, not a wait (the journeys
// run on a machine others load).
constexpr double kLimit = 60;

class Autoplay {
 public:
  // How the menu starts each match.
  enum class Start { BattleButton, Coop, Invite, AcceptInvitation };

  // `serverGone`: the match server's connection is down (or there is no
  // server match); `shot` writes a picture of the last frame by name.
  struct Result {
    double holdSeconds = 0;
    std::function<bool()> serverGone;
    std::function<void(const std::string& name)> shot;
    // How many adverts the ad SDK has shown so far.
    std::function<size_t()> advertsShown;
    bool watchAds = false;
    // The journey's matches that are an event's ("random-deck": from its
    // panel after the draft; "challenge": from the run entered on the events
    // page; both: the challenge's first, the random deck's last), surrendered once they play unless
    // `noSurrender`. A "challenge" journey with no match to play shows the
    // run's panel and ends.
    std::set<std::string> eventMatches;
    bool noSurrender = false;
    // `shot` writes its pictures somewhere (--shots): only then are the
    // pictures a popup covered taken again.
    bool picturesKept = false;
  };

  Autoplay(::client::ClientApp& app, int matches, Start start, Clock::time_point launch,
           std::function<battle::screen::ShownMatch*()> serverMatch, Result result)
      : app_(app),
        matches_(matches),
        start_(start),
        launch_(launch),
        serverMatch_(std::move(serverMatch)),
        result_(std::move(result)) {
    eventsVisit_.playMatch = result_.eventMatches.count("challenge") && matches_ > 0;
  }

  // Returns an exit code once the journey is over.
  std::optional<int> Frame(int scene) {
    auto* flow = app_.flow();
    if (!flow) return std::nullopt;
    if (resultSeen_ && ::client::IsShown("PopupOverlay/ErrorPopup")) {
      // The hold is a check: a finished match's panel must not give way to an error.
      Step("error popup over the held result panel: " + flow->errorHandler().contentText());
      if (result_.shot) result_.shot("result.png");
      return 1;
    }
    if (::client::IsShown("PopupOverlay/ErrorPopup")) {
      Step("error popup: " + flow->errorHandler().contentText());
      ::client::Tap("PopupOverlay/ErrorPopup/Body/Button");
      return std::nullopt;
    }
    // Looked for every frame: only what shows is tapped (a refusal names the last tap meant).
    if (::client::IsShown("LoginCanvas/EulaPanel/AcceptButton") && ::client::Tap("LoginCanvas/EulaPanel/AcceptButton"))
      Step("licence accepted");
    if (::client::IsShown("LoginCanvas/LoginOptionsPanel/AnonymousButton") &&
        ::client::Tap("LoginCanvas/LoginOptionsPanel/AnonymousButton"))
      Step("login options: play as guest");
    if (::client::IsShown(kDownloadPopup)) {
      const std::string text = ::client::TextAt(std::string(kDownloadPopup) + "/Content");
      if (::client::Tap(std::string(kDownloadPopup) + "/PopupButton")) Step("download popup: " + text);
    }
    if (flow->forceUpdatePanel && !forceUpdateSeen_) {
      forceUpdateSeen_ = true;
      Step("forced-update panel");
      return 4;
    }
    if (flow->maintenanceModePanel != maintenanceSeen_) {
      maintenanceSeen_ = flow->maintenanceModePanel;
      Step(maintenanceSeen_ ? "maintenance panel" : "maintenance over");
    }
    if (app_.restarts() != restartsSeen_) {
      restartsSeen_ = app_.restarts();
      Step(fmt::format("restart {}", restartsSeen_));
    }
    if (scene == ::client::kMainMenuScene && flow->menuLoads > menuLoadsSeen_ &&
        ::client::IsShown("MainMenuCanvas") && !::client::LoadingManager::Of(*platform::engine::Runtime::Current()).loadingCanvas) {
      menuLoadsSeen_ = flow->menuLoads;
      auto* user = core::User::Instance();
      const int trophies = user ? user->Trophy : 0;
      if (played_ == 0) {
        Step(fmt::format("main menu after {} ms, {} trophies, user {} ({})", MsSince(launch_), trophies,
                         user ? user->UserName : "", user ? user->UserID() : ""));
      } else {
        Step(fmt::format("main menu again, reload {} ms, {} trophies", MsSince(reloadStart_), trophies));
      }
      Step(MenuData());
      Step(QuestProgressLine());
      Step(LoginRewardsLine());
      themedVisit_.Arrival(Step);
      if (eventMatch_ == EventMatch::Played) EventMatchLine();
      chestVisit_.Arrival(Step);
      MenuLayoutVisit();
      // The chest a match put into a slot is opened before the journey ends.
      if (played_ >= matches_ && !chestVisit_.pending() && !ChallengePanelPending() && pagesVisit_.done() &&
          !loginVisit_.sevenDayOwed() && cardPanel_ == CardPanel::Seen && questClaim_.done() &&
        emojiTab_ == EmojiTab::Seen && shopVisit_.done() &&
        mailVisit_ == MailVisit::Done)
        return 0;
      inMenu_ = true;
    }
    if (invitationSent_ && scene == ::client::kMainMenuScene) InvitationAnswerFrame();
    if (scene != ::client::kMainMenuScene) invitationSent_ = false;
    if (inMenu_ && scene == ::client::kMainMenuScene) StartMatch();
    if (inMenu_ && played_ >= matches_ && !chestVisit_.pending() && !ChallengePanelPending() && pagesVisit_.done() &&
        !loginVisit_.sevenDayOwed() && cardPanel_ == CardPanel::Seen && questClaim_.done() &&
        emojiTab_ == EmojiTab::Seen && shopVisit_.done() &&
        mailVisit_ == MailVisit::Done)
      return 0;
    const bool matchScene = scene == ::client::kPvpScene || scene == ::client::kCoopScene;
    if (scene == ::client::kCoopScene) {
      DeckSelectionFrame();
      // Each wave's banner as the server's wave end shows it.
      const std::string banner = ::client::TextAt("CoOpWavePanel/Image/Text");
      if (!banner.empty() && banner != banner_) Step("co-op banner: " + banner);
      banner_ = banner;
    } else {
      deckShown_ = deckChosen_ = deckShot_ = false;
      banner_.clear();
    }
    const double now = platform::engine::Runtime::Current()->time().unscaledTime();
    if (auto* match = matchScene ? serverMatch_() : nullptr) player_.Frame(*match, now);
    if (matchScene) SurrenderFrame(serverMatch_());
    if (eventMatch_ == EventMatch::None && !eventsVisit_.matchEventId().empty()) {
      EventMatchStarted();
      eventMatchId_ = eventsVisit_.matchEventId();
      inMenu_ = false;
      reloadStart_ = Clock::now();
    }
    if (!matchScene) {
      resultSeen_ = false;
      goneAt_ = -1;
    }
    AdvertFrame();
    if (!matchScene) adPressed_ = chestAdPressed_ = false;
    if (matchScene && ::client::IsShown("ResultPanel/ChestInfoPopup")) {
      // The match's chest in the menu's chest popup, offered as the result
      // closes: its advert once (the menu then opens the chest), else on
      // without it.
      const std::string chestName = ::client::TextAt("ResultPanel/ChestInfoPopup/Panel/ChestName");
      if (result_.watchAds && !chestAdPressed_ && ::client::Tap("ResultPanel/ChestInfoPopup/Panel/WatchAdButton")) {
        chestAdPressed_ = true;
        reloadStart_ = Clock::now();
        Step("match-end chest: watch-ad button");
      } else if (!chestAdPressed_ && ::client::Tap("ResultPanel/ChestInfoPopup/Panel/ContinueButton")) {
        chestAdPressed_ = true;
        Step("match-end chest: " + chestName + ", continue");
      }
      return std::nullopt;
    }
    if (matchScene && ::client::IsShown("Buttons/QuitButton") && ResultHeld(now)) {
      // The match-end advert once per match where it is offered; its reward
      // claims the double gold and takes the phone back to the menu.
      if (result_.watchAds && !adPressed_ && ::client::IsShown("Buttons/WatchAdButton") && ::client::Tap("Buttons/WatchAdButton")) {
        adPressed_ = true;
        ++played_;
        reloadStart_ = Clock::now();
        Step("match-end ad: watch-ad button");
        return std::nullopt;
      }
      if (result_.holdSeconds > 0) {
        const bool result = ::client::IsShown("ResultPanel");
        Step(fmt::format("result panel held {:g} s after the server left: {}", result_.holdSeconds,
                         result ? "the result panel is shown" : "the result panel is gone"));
        if (result_.shot) result_.shot("result.png");
        if (!result) return 1;
      }
      if (::client::Tap("Buttons/QuitButton")) {
        if (!adPressed_) ++played_;  // an advert's match was counted at its button
        if (eventMatch_ == EventMatch::Started) eventMatch_ = EventMatch::Played;
        reloadStart_ = Clock::now();
        Step("result closed");
      }
    }
    return std::nullopt;
  }

 private:
  // Fails the journey at `step`, with what was seen and the last refused tap.
  static void Fail(const std::string& step, const std::string& seen) {
    const std::string& refused = ::client::TapRefusal();
    ::client::FailStep(step, refused.empty() ? seen : seen + " (" + refused + ")");
  }

  // Whether the result panel has been held long enough: until the match
  // server has gone, then the hold's seconds.
  bool ResultHeld(double now) {
    if (result_.holdSeconds <= 0) return true;
    if (!resultSeen_) {
      resultSeen_ = true;
      Step("result shown");
    }
    if (goneAt_ < 0 && (!result_.serverGone || result_.serverGone())) {
      goneAt_ = now;
      Step("match server gone");
    }
    return goneAt_ >= 0 && now - goneAt_ >= result_.holdSeconds;
  }

  // The advert in the window: closed once its reward is earned. Each advert
  // the SDK shows is listed.
  void AdvertFrame() {
    if (result_.advertsShown) {
      const size_t shown = result_.advertsShown();
      if (shown != advertsSeen_) {
        advertsSeen_ = shown;
        Step(fmt::format("advert shown ({} in all)", shown));
      }
    }
    constexpr const char* kAdvert = "AdvertCanvas/Advert";
    if (!::client::IsShown(kAdvert)) return;
    if (::client::TextAt(std::string(kAdvert) + "/Countdown").rfind("Reward earned", 0) != 0) return;
    if (::client::Tap(std::string(kAdvert) + "/CloseButton")) Step("advert closed after its countdown");
  }

  // The card pictures, Legendary marks and avatars the deck selection shows.
  static std::string DeckPictures(const std::string& panel) {
    auto count = [&](const std::string& row, const char* child) {
      int n = 0;
      for (int i = 0; i < 6; ++i)
        n += ::client::IsShown(panel + "/" + row + "/Card" + std::to_string(i) + child) ? 1 : 0;
      return n;
    };
    auto shown = [&](const char* icon) { return ::client::IsShown(panel + "/" + icon) ? "shown" : "none"; };
    return fmt::format("pictures: partner {} ({} Legendary), own {} ({} Legendary), avatars: partner {}, own {}",
                       count("PartnerDeckPictures", "/Picture"), count("PartnerDeckPictures", "/LegendaryMark"),
                       count("OwnDeckPictures", "/Picture"), count("OwnDeckPictures", "/LegendaryMark"),
                       shown("PartnerAvatarIcon"), shown("OwnAvatarIcon"));
  }

  // The co-op deck selection: the partner's name once shown, then the second
  // deck and Ready.
  void DeckSelectionFrame() {
    constexpr const char* kPanel = "DeckSelectionCanvas/DeckSelectionPanel";
    if (!::client::IsShown(kPanel)) return;
    if (!deckShown_) {
      deckShown_ = true;
      std::string partner = ::client::TextAt(std::string(kPanel) + "/PartnerName");
      for (const char* tag : {"<noparse>", "</noparse>"})
        if (auto at = partner.find(tag); at != std::string::npos) partner.erase(at, std::string_view(tag).size());
      std::string deck = ::client::TextAt(std::string(kPanel) + "/PartnerDeck");
      std::replace(deck.begin(), deck.end(), '\n', ' ');
      Step("deck selection with " + partner + ", " + deck + ", " + DeckPictures(kPanel));
      return;
    }
    // The choice once the countdown runs.
    if (::client::TextAt(std::string(kPanel) + "/Timer").empty()) return;
    if (!deckShot_ && result_.shot) result_.shot("deck_selection.png");
    deckShot_ = true;
    if (!deckChosen_) {
      if (::client::Tap(std::string(kPanel) + "/DeckButton1")) {
        deckChosen_ = true;
        Step("deck 2 chosen");
      }
      return;
    }
    if (::client::Tap(std::string(kPanel) + "/ReadyButton"))
      Step("ready, timer " + ::client::TextAt(std::string(kPanel) + "/Timer"));
  }

  // Once per run, after the emoji tab: the career button opens the quest
  // screen on its career tab; the strip's chapter read, then closed. True
  // while it takes the frame.
  bool CareerVisit() {
    using ::client::Tap;
    if (career_ == Visit::NotSeen) {
      career_ = Tap("BattlePage/CareerButton") ? Visit::Open : Visit::Seen;
      if (career_ == Visit::Seen) Fail("career", "the battle page's career button takes no tap");
      careerClock_.Start();
      return career_ == Visit::Open;
    }
    if (career_ != Visit::Open) return false;
    // Half a second: the strip's slide back to the battle page and the
    // tab's punch end before it is looked at.
    if (careerClock_.Within(0.5)) return true;
    // The quest screen it opens, once it takes taps; a person taps the
    // button again when the screen went at once.
    if (!::client::IsTappable("Overlays/QuestPanel/CloseButton")) {
      if (!::client::IsShown("Overlays/QuestPanel") && careerRetry_.Past(3) && Tap("BattlePage/CareerButton")) {
        careerRetry_.Start();
        Step("career: the quest screen went at once; its button tapped again");
      }
      if (careerClock_.Within(kLimit)) return true;
      career_ = Visit::Seen;
      Fail("career", "the career button opened no quest screen that takes taps");
      return true;
    }
    constexpr const char* kCareer = "Overlays/QuestPanel/CareerContent/CareerPanel";
    if (::client::IsShown(kCareer)) {
      if (result_.shot) result_.shot("career_strip.png");
      Step("career strip: " + ::client::TextAt(std::string(kCareer) + "/ChapterText") + ", " +
           ::client::TextAt(std::string(kCareer) + "/Strip/Pivot/Card0/Header") + " " +
           ::client::TextAt(std::string(kCareer) + "/Strip/Pivot/Card0/ProgressBar/ProgressText"));
    } else {
      Step("career strip: not shown (the career tab holds the beginner quests)");
    }
    if (!Tap("Overlays/QuestPanel/CloseButton")) Fail("career", "the quest screen's close button takes no tap");
    career_ = Visit::Seen;
    return true;
  }

  // The trophy road the arrival opened at a newly reached level (a player
  // new on this phone, or trophies past a level): closed as a player closes
  // it, once its buttons unlock. True while it is open.
  bool ArrivalPanelsFrame() {
    // Not the road the journey's own visits opened.
    const bool ours = trophyRoad_ == Visit::Open || trophyRoad_ == Visit::Chest ||
                      (board_ != BoardVisit::NotSeen && board_ != BoardVisit::Seen);
    if (ours) return false;
    // Trophies still flying in before the road opens: the menu's buttons wait.
    if (auto* shell = menu::shell::UIManager::Instance(); shell && shell->trophyRoadDueAtArrival) {
      if (!arrivalRoadClock_.started()) arrivalRoadClock_.Start();
      if (arrivalRoadClock_.Within(kLimit)) return true;
      Fail("trophy road at arrival", "the road the arrival's new level owes never opened");
      shell->trophyRoadDueAtArrival = false;
      return false;
    }
    if (!::client::IsShown("TrophyPanel/TrophyRoad")) return false;
    if (!arrivalRoadClock_.started()) arrivalRoadClock_.Start();
    // A new arena's progress popup over the road: closed by a tap beside its panel.
    if (::client::IsShown("ArenaProgressPopUp/Panel")) {
      if (::client::TapAt("ArenaProgressPopUp/NegativeSpaceButton", {0.5f, 0.95f})) {
        Step("arena progress popup: " + ::client::TextAt("ArenaProgressPopUp/Panel/ArenaName") + ", closed");
        return true;
      }
      if (arrivalRoadClock_.Within(kLimit)) return true;
      Fail("trophy road at arrival", "the new arena's popup cannot be closed: " + ::client::TapRefusal());
      return false;
    }
    if (!::client::IsTappable("TrophyRoad/CloseButton")) {
      if (arrivalRoadClock_.Within(kLimit)) return true;
      Fail("trophy road at arrival", "its close button takes no tap: " + ::client::TapRefusal());
      return false;
    }
    if (::client::Tap("TrophyRoad/CloseButton")) {
      arrivalRoadClock_.Reset();
      auto* road = meta::progression::TrophyRoadManager::Instance();
      Step(fmt::format("trophy road opened at the arrival, {} claimable: closed",
                       road ? road->GetUnclaimedTrophyRoadPrizeAmount() : 0));
    }
    return true;
  }

  // Once per run, after the emoji tab: the trophy road opened from the
  // battle page's trophy button, its levels shown, the first chest level's
  // contents, then closed. True while the visit runs.
  bool TrophyRoadVisit() {
    using ::client::IsShown;
    using ::client::Tap;
    switch (trophyRoad_) {
      case Visit::NotSeen:
        trophyRoad_ = Tap("BattlePage/TrophyRoadButton") ? Visit::Open : Visit::Seen;
        if (trophyRoad_ == Visit::Seen) Fail("trophy road", "the battle page's trophy button takes no tap");
        trophyRoadClock_.Start();
        return trophyRoad_ == Visit::Open;
      case Visit::Open: {
        // The picture two frames on, once the road has been drawn.
        if (trophyRoadClock_.Within(0.05)) return true;
        auto* road = meta::progression::TrophyRoadManager::Instance();
        const bool shown = IsShown("TrophyPanel/TrophyRoad");
        if (!shown && trophyRoadClock_.Within(kLimit)) return true;
        if (!shown) {
          trophyRoad_ = Visit::Seen;
          Fail("trophy road", "not shown after its button");
          return true;
        }
        if (result_.shot) result_.shot("trophy_road.png");
        Step(fmt::format("trophy road {}: {} levels, {} claimable", shown ? "shown" : "not shown",
                         road ? road->trophyRewardsDictionary.size() + road->trophyArenaInfoDictionary.size() : 0,
                         road ? road->GetUnclaimedTrophyRoadPrizeAmount() : 0));
        // A chest level not reached yet answers a tap with its contents.
        int32_t chest = -1;
        const auto* user = core::User::Instance();
        if (auto* content = core::Service<core::ContentServices>::Get(); content && user)
          for (const auto& [trophies, level] : content->TrophyLevels())
            if (chest < 0 && trophies > user->HighestTrophy && !level.trophyRewards.empty() &&
                level.trophyRewards[0].TrophyRewardType == core::TrophyRewardType::Chest)
              chest = trophies;
        if (chest >= 0 && Tap("Reward" + std::to_string(chest) + "/Slots/SlotOne")) {
          trophyRoad_ = Visit::Chest;
          trophyRoadClock_.Start();
          return true;
        }
        if (!Tap("TrophyRoad/CloseButton")) Fail("trophy road", "its close button takes no tap");
        trophyRoad_ = Visit::Seen;
        return true;
      }
      case Visit::Chest: {
        if (trophyRoadClock_.Within(0.05)) return true;
        const bool shown = IsShown("TrophyRoad/ChestInfoPopup");
        if (shown && result_.shot) {
          result_.shot("trophy_road_chest.png");
          result_.shot("chest_info.png");
        }
        constexpr const char* kInfo = "ChestInfoPopup/Panel/";
        Step(fmt::format("trophy road chest {}: {}, {}, gold {}", shown ? "shown" : "not shown",
                         ::client::TextAt(std::string(kInfo) + "ChestName"),
                         ::client::TextAt(std::string(kInfo) + "ArenaName"),
                         IsShown(std::string(kInfo) + "Inner/Grid/Gold")
                             ? ::client::TextAt(std::string(kInfo) + "Inner/Grid/Gold/GoldAmount")
                             : "-"));
        if (!shown) Fail("trophy road chest", "its contents popup did not show");
        else if (!Tap(std::string(kInfo) + "CloseButton")) Fail("trophy road chest", "its close button takes no tap");
        if (!Tap("TrophyRoad/CloseButton")) Fail("trophy road", "its close button takes no tap");
        trophyRoad_ = Visit::Seen;
        return true;
      }
      case Visit::CoopAd:
      case Visit::Seen: return false;
    }
    return false;
  }

  // Once per run: the quest screen opened from its battle-page button, its
  // daily counter read, then its career tab, and closed again. True while
  // the visit takes the frame.
  bool VisitQuests() {
    using ::client::IsShown;
    using ::client::Tap;
    using ::client::TextAt;
    constexpr const char* kPanel = "Overlays/QuestPanel";
    if (questVisit_ == QuestVisit::NotSeen) {
      questVisit_ = Tap("BattlePage/QuestButton") ? QuestVisit::Open : QuestVisit::Seen;
      if (questVisit_ == QuestVisit::Seen) Fail("quest screen", "the battle page's quest button takes no tap");
      questClock_.Start();
      return questVisit_ == QuestVisit::Open;
    }
    if (questVisit_ == QuestVisit::Seen) return false;
    // The notification prompt answered first, the picture once the screen has settled.
    if (questVisit_ == QuestVisit::Open && Tap("QuestPanel/AllowNotificationPopup/Window/DeclineButton"))
      Step("quest screen: notification prompt declined");
    if (questClock_.Within(0.25)) return true;
    questClock_.Start();
    if (questVisit_ == QuestVisit::Open) {
      if (IsShown(kPanel)) {
        if (result_.shot) {
          result_.shot("quest_screen.png");
          // Taken again once the queued popup over the screen is gone (RetakenPicturesFrame).
          if (QueuedPopupCovers()) questPicture_ = Picture::Owed;
        }
        if (IsShown(std::string(kPanel) + "/CareerContent/BeginnerQuests"))
          Step("quest screen: opened on the beginner quests, the daily and seasonal lists locked");
        else
          Step("quest screen: " + TextAt(std::string(kPanel) + "/DailyContent/DailyCounter") + " daily quests open");
      }
      if (!IsShown(kPanel)) Fail("quest screen", "not shown after its button");
      questVisit_ = Tap(std::string(kPanel) + "/Tabs/CareerTabButton") ? QuestVisit::Career : QuestVisit::Seen;
      if (questVisit_ == QuestVisit::Seen) {
        Fail("quest screen", "its career tab takes no tap");
        Tap(std::string(kPanel) + "/CloseButton");
      }
      return true;
    }
    // The career tab: the beginner quests while they last, else the career.
    const std::string tab = std::string(kPanel) + "/CareerContent";
    if (IsShown(tab + "/BeginnerQuests")) {
      int rows = 0;  // claimed quests' rows are hidden
      for (int i = 0; i < 20; ++i) rows += IsShown(fmt::format("{}/BeginnerQuests/Rows/Viewport/Content/Row{}", tab, i));
      Step(fmt::format("quest screen career tab: beginner quests, {} rows, stage {}", rows,
                       TextAt(tab + "/BeginnerQuests/StageCard/ProgressBar/ProgressText")));
    } else if (IsShown(tab + "/CareerPanel")) {
      int rows = 0;
      while (IsShown(fmt::format("{}/CareerPanel/CurrentStage/Quests/Row{}", tab, rows))) ++rows;
      Step(fmt::format("quest screen career tab: career, {}, {} quest rows, first: {}",
                       TextAt(tab + "/CareerPanel/ChapterText"), rows,
                       TextAt(tab + "/CareerPanel/CurrentStage/Quests/Row0/Inner/Description")));
    }
    if (result_.shot) {
      result_.shot("quest_career_tab.png");
      // Taken again with the quest screen's picture once the queued popup is gone.
      if (QueuedPopupCovers()) {
        careerPictureOwed_ = true;
        if (questPicture_ == Picture::None) questPicture_ = Picture::Owed;
      }
    }
    if (!Tap(std::string(kPanel) + "/CloseButton")) Fail("quest screen", "its close button takes no tap");
    questVisit_ = QuestVisit::Seen;
    return true;
  }

  // Once per run, after the emoji tab: the season pass opened from its menu
  // button, its tiers counted, the waiting reward (the queue's head) claimed
  // when there is one, then closed. True while it takes the frame.
  // The pass's picture, owed again while a queued popup covers it.
  void SeasonPassPicture() {
    if (!result_.shot) return;
    result_.shot("season_pass.png");
    passPicture_ = QueuedPopupCovers() ? Picture::Owed : Picture::Taken;
  }

  bool SeasonPassVisit() {
    constexpr const char* kPass = "Overlays/SeasonPassPanel";
    if (seasonPass_ == SeasonPassTab::Seen) return false;
    auto* pass = meta::liveops::SeasonPassManager::Instance();
    switch (seasonPass_) {
      case SeasonPassTab::NotSeen:
        // Its button carries the level once the pass has been set up.
        if (::client::TextAt("BattlePage/SeasonPassHUDButton/LevelText").empty()) return false;
        if (!::client::Tap("BattlePage/SeasonPassHUDButton")) {
          seasonPass_ = SeasonPassTab::Seen;
          Fail("season pass", "the battle page's pass button takes no tap");
          return true;
        }
        seasonPass_ = SeasonPassTab::Open;
        seasonPassClock_.Start();
        return true;
      case SeasonPassTab::Open: {
        if (!::client::IsShown(kPass) || !pass) {
          if (seasonPassClock_.Within(kLimit)) return true;
          seasonPass_ = SeasonPassTab::Seen;
          Fail("season pass", "not shown after its button");
          return true;
        }
        // The road's opening snap keeps its buttons off until it settles.
        if (!::client::IsTappable(std::string(kPass) + "/TopPanel/CloseButton") && seasonPassClock_.Within(20))
          return true;
        int tiers = 0;
        while (::client::IsShown(fmt::format("{}/Road/Viewport/Content/Row{}", kPass, tiers))) ++tiers;
        Step(fmt::format("season pass seen: {} tiers, level {}, {} tokens, {} claimable", tiers,
                         ::client::TextAt(std::string(kPass) + "/TopPanel/LevelText"), pass->tokenCount,
                         pass->GetUnclaimedRewardCount()));
        seasonPassClaim_ = pass->rewardQueue.empty() ? meta::liveops::QueuedReward{-1, false} : pass->rewardQueue.front();
        const bool pressed =
            seasonPassClaim_.index >= 0 &&
            ::client::Tap(fmt::format("{}/Road/Viewport/Content/Row{}/{}RewardButton", kPass,
                                              seasonPassClaim_.index, seasonPassClaim_.isPremium ? "Premium" : "Free"));
        if (!pressed) {
          if (pass->TierCount() > 0)
            Step(fmt::format("season pass: nothing claimable yet, the first tier takes {} tokens",
                             pass->freeRewards.front().tokenCount));
          SeasonPassPicture();
          seasonPass_ = SeasonPassTab::BuyPanel;
          seasonPassClock_.Start();
          return true;
        }
        seasonPassClock_.Start();
        seasonPass_ = SeasonPassTab::Claiming;
        return true;
      }
      case SeasonPassTab::Claiming: {
        // The answer, then the reward popups, which the pass's reopening follows.
        if (pass && (pass->busy() || seasonPassClock_.Within(0.5))) return true;
        const bool claimed = pass && pass->StateAt(seasonPassClaim_.index, seasonPassClaim_.isPremium) ==
                                         meta::progression::RewardState::Claimed;
        if (!claimed) Fail("season pass claim", fmt::format("tier {} not claimed", seasonPassClaim_.index));
        Step(fmt::format("season pass claim: tier {} {} {}, {} more claimable", seasonPassClaim_.index,
                         seasonPassClaim_.isPremium ? "premium" : "free", claimed ? "claimed" : "not claimed",
                         pass ? pass->GetUnclaimedRewardCount() : 0));
        SeasonPassPicture();
        seasonPass_ = SeasonPassTab::BuyPanel;
        seasonPassClock_.Start();
        return true;
      }
      case SeasonPassTab::BuyPanel: {
        // The premium offer from the header's button, seen and closed again.
        if (!::client::Tap(std::string(kPass) + "/TopPanel/HeaderItemBuyButton") && seasonPassClock_.Within(20))
          return true;
        const bool opened = pass && meta::liveops::SeasonPassScreen(*pass).buyPanel().shown();
        if (!opened) Fail("season pass buy panel", "not opened by the header's buy button");
        else if (!::client::Tap("SeasonPassBuyPanel/Body/CloseButton")) Fail("season pass buy panel", "its close button takes no tap");
        Step(fmt::format("season pass buy panel: {}, {}", opened ? "opened" : "not opened",
                         pass && meta::liveops::SeasonPassScreen(*pass).buyPanel().shown() ? "still shown" : "closed"));
        seasonPass_ = SeasonPassTab::Closing;
        seasonPassClock_.Start();
        return true;
      }
      case SeasonPassTab::Closing:
        // The close button takes taps once the road's opening snap has
        // settled, as a player finds it.
        if (!::client::Tap(std::string(kPass) + "/TopPanel/CloseButton") && seasonPassClock_.Within(20))
          return true;
        if (::client::IsShown(kPass) && seasonPassClock_.Within(kLimit)) return true;
        if (::client::IsShown(kPass)) Fail("season pass", "still shown after its close button");
        else Step("season pass closed");
        seasonPass_ = SeasonPassTab::Seen;
        return true;
      case SeasonPassTab::Seen: return false;
    }
    return false;
  }

  // The pictures a queued popup covered (the themed event's started popup
  // stays up until the themed visit's "Go!"), taken again once no queued
  // popup covers the screens and the visits before are over: the quest
  // screen (opened on its daily tab, then its career tab when that was
  // covered too, and closed), the battle page, the zero-to-hero tab, the
  // shop page, the daily-login page, the season pass and the events page. Nothing is tapped for the battle page: it is
  // pictured as the visits left it, and only while it is the page shown.
  // Only with --shots: the journey's steps and taps are the same without
  // pictures. True while it takes the frame.
  bool RetakenPicturesFrame() {
    if (!result_.shot || !result_.picturesKept) return false;
    constexpr const char* kQuests = "Overlays/QuestPanel";
    constexpr const char* kPass = "Overlays/SeasonPassPanel";
    switch (questPicture_) {
      case Picture::Owed:
        if (QueuedPopupCovers()) return false;
        questPicture_ = ::client::Tap("BattlePage/QuestButton") ? Picture::Settling : Picture::Taken;
        questPictureClock_.Start();
        return true;
      case Picture::Settling:
        ::client::Tap("QuestPanel/AllowNotificationPopup/Window/DeclineButton");
        if (questPictureClock_.First() && !careerPictureTaking_)
          ::client::Tap(std::string(kQuests) + "/Tabs/DailyTabButton");
        if (questPictureClock_.Within(0.25)) return true;
        if (!careerPictureTaking_) {
          if (::client::IsShown(kQuests)) result_.shot("quest_screen.png");
          // Then the career tab, when its picture was covered too.
          if (careerPictureOwed_ && ::client::Tap(std::string(kQuests) + "/Tabs/CareerTabButton")) {
            careerPictureTaking_ = true;
            questPictureClock_.Start();
            return true;
          }
        } else if (::client::IsShown(kQuests)) {
          result_.shot("quest_career_tab.png");
        }
        ::client::Tap(std::string(kQuests) + "/CloseButton");
        questPicture_ = Picture::Taken;
        return true;
      case Picture::None:
      case Picture::Taken: break;
    }
    switch (battlePicture_) {
      case Picture::Owed:
        if (QueuedPopupCovers()) return false;
        battlePicture_ = Picture::Settling;
        battlePictureClock_.Start();
        return true;
      case Picture::Settling:
        // The closed screens' last frames, and what the menu still moves on
        // its own (a notice, icons in the air; at most 10 s); a page other
        // than the battle page gets no picture.
        if (battlePictureClock_.Within(0.5) || (MenuSettling() && battlePictureClock_.Within(30))) return true;
        if (::client::IsShown("BattlePage/QuestButton")) result_.shot("battle_page.png");
        battlePicture_ = Picture::Taken;
        return true;
      case Picture::None:
      case Picture::Taken: break;
    }
    if (zeroToHeroVisit_.PictureFrame(result_.shot) || shopVisit_.PictureFrame(result_.shot) ||
        loginVisit_.PictureFrame(result_.shot))
      return true;
    switch (passPicture_) {
      case Picture::Owed:
        if (seasonPass_ != SeasonPassTab::Seen || QueuedPopupCovers()) return false;
        passPicture_ = ::client::Tap("BattlePage/SeasonPassHUDButton") ? Picture::Settling : Picture::Taken;
        passPictureClock_.Start();
        return true;
      case Picture::Settling:
        // Pictured once the road's opening snap has settled, as the visit's own picture was.
        if (!::client::IsTappable(std::string(kPass) + "/TopPanel/CloseButton") && passPictureClock_.Within(20))
          return true;
        if (::client::IsShown(kPass)) result_.shot("season_pass.png");
        ::client::Tap(std::string(kPass) + "/TopPanel/CloseButton");
        passPicture_ = Picture::Taken;
        return true;
      case Picture::None:
      case Picture::Taken: break;
    }
    return eventsVisit_.PictureFrame(result_.shot);
  }

  // Once per run: the events page, a challenge's panel and a run entered
  // with its deck saved, then back to the battle page.
  bool EventsPageVisit() { return eventsVisit_.Frame(Step, result_.shot); }
  // A challenge journey with no match to play ends once the run's panel has shown.
  bool ChallengePanelPending() const {
    return result_.eventMatches.count("challenge") && matches_ == 0 && !eventsVisit_.done();
  }
  // Once per run: the battle page's top bar, co-op counter and chest button
  // read and pictured, then the tab bar to the shop and back. True while it
  // takes the frame.
  bool BattlePageVisit() {
    using ::client::IsShown;
    using ::client::TextAt;
    auto* shell = menu::shell::UIManager::Instance();
    if (battlePage_ == Visit::Seen || !shell) return false;
    auto& bar = shell->switchPanel();
    auto current = [&bar] {
      int n = 0;
      std::string names;
      for (auto slot : {menu::shell::SwitchPanel::Shop, menu::shell::SwitchPanel::Deck, menu::shell::SwitchPanel::Battle,
                        menu::shell::SwitchPanel::Events, menu::shell::SwitchPanel::Social}) {
        if (!bar.button(slot).isCurrentPanel) continue;
        ++n;
        names += ::client::TextAt("MainMenuCanvas/SwitchPanel/" + std::string(slot == 0   ? "Shop"
                                                                              : slot == 1 ? "Deck"
                                                                              : slot == 2 ? "Battle"
                                                                              : slot == 3 ? "Events"
                                                                                          : "Social") +
                                  "Button/Label");
      }
      return fmt::format("{} ({} current)", names, n);
    };
    switch (battlePage_) {
      case Visit::NotSeen: {
        // The picture once the strip has settled back from the events page.
        if (IsShown("MainMenuCanvas/Strip/GameModeEventsPage") && battlePageClock_.Within(10)) return true;
        if (result_.shot) {
          result_.shot("battle_page.png");
          // Taken again once the queued popup over the page is gone (RetakenPicturesFrame).
          if (QueuedPopupCovers()) battlePicture_ = Picture::Owed;
        }
        const std::string coop = IsShown("BattlePage/CoopButton/CoopCount") ? TextAt("BattlePage/CoopButton/CoopCount")
                                                                             : std::string("not counted");
        const std::string chest = IsShown("BattlePage/CoopChestButton/ClaimReward")
                                      ? "ready, " + TextAt("BattlePage/CoopChestButton/RedBadge/Text") + " to open"
                                      : "keys " + TextAt("BattlePage/CoopChestButton/ChestAmount");
        Step(fmt::format("battle page: gold {}, gems {}, {}, level {}; co-op {}, co-op chest {}; tab {}",
                         TextAt("BattlePage/Gold"), TextAt("BattlePage/Gems"), TextAt("BattlePage/Trophies"),
                         TextAt("BattlePage/UserProfileButton/LevelText"), coop, chest, current()));
        // No co-op match left: the advert button earns one.
        if (::client::Tap("BattlePage/CoopButton/CoopAdButton")) {
          battlePage_ = Visit::CoopAd;
          battlePageClock_.Start();
          return true;
        }
        battlePage_ = ::client::Tap("MainMenuCanvas/SwitchPanel/ShopButton") ? Visit::Open : Visit::Seen;
        if (battlePage_ == Visit::Seen) Fail("tab bar", "its shop button takes no tap");
        return true;
      }
      case Visit::CoopAd:
        if (IsShown("BattlePage/CoopButton/CoopAdButton") && battlePageClock_.Within(30)) return true;
        Step(fmt::format("co-op advert: watched, co-op {}, ad button {}", TextAt("BattlePage/CoopButton/CoopCount"),
                         IsShown("BattlePage/CoopButton/CoopAdButton") ? "shown" : "hidden"));
        battlePage_ = ::client::Tap("MainMenuCanvas/SwitchPanel/ShopButton") ? Visit::Open : Visit::Seen;
        return true;
      case Visit::Open:
        if (!::client::Tap("MainMenuCanvas/SwitchPanel/BattleButton")) Fail("tab bar", "its battle button takes no tap");
        Step(fmt::format("tab bar: to the shop and back, {} intros and {} outros on the shop tab; tab {}",
                         bar.button(menu::shell::SwitchPanel::Shop).intros,
                         bar.button(menu::shell::SwitchPanel::Shop).outros, current()));
        battlePage_ = Visit::Seen;
        return true;
      case Visit::Chest:
      case Visit::Seen: break;
    }
    return false;
  }

  // Once per run: the random-deck event's panel opened (as its events-page
  // entry opens it), a run joined for gems when the player has them, its deck
  // drafted pick by pick, then closed. True while the visit takes the frame.
  bool RandomDeckVisit() {
    using ::client::Tap;
    constexpr const char* kPanel = "RandomKravoPanel/Panel/";
    auto at = [&](const std::string& name) { return std::string(kPanel) + name; };
    auto* manager = meta::liveops::RandomKravoManager::Instance();
    if (randomDeck_ == RandomDeck::Seen) return false;
    // After the card panel and mail visits: the card panel's button is on the
    // deck page the journey has just left, which stays shown only briefly.
    auto run = [&]() -> const core::RandomKravoEventUserData* { return manager ? manager->userCurrentEvent() : nullptr; };
    auto line = [&](const std::string& what) {
      const auto* r = run();
      std::string deck;
      if (r) {
        deck = r->eventDeck.hero;
        for (const auto& unit : r->eventDeck.units.value_or(std::vector<std::string>{})) deck += " " + unit;
      }
      Step(fmt::format("random deck: {}; state {}, deck {}, {} wins, {} losses, strip \"{}\"", what, r ? r->currentState : -1,
                       deck.empty() ? "-" : deck, r ? r->winCount : 0, r ? r->lossCount : 0,
                       ::client::TextAt(at("Strip/Viewport/Content/Reward0/WinText"))));
    };
    // The panel closed by its close button, then back to the battle page.
    auto finish = [&](const std::string& what) {
      line(what);
      if (result_.shot) result_.shot("random_deck.png");
      if (!Tap(at("CloseButton"))) {
        Fail("random deck", "its panel's close button takes no tap");
        randomDeck_ = RandomDeck::Seen;
      } else {
        randomDeck_ = RandomDeck::Leaving;
        randomDeckClock_.Start();
      }
      return true;
    };
    auto fail = [&](const std::string& seen) {
      Fail("random deck", seen);
      Tap(at("CloseButton"));
      Tap("MainMenuCanvas/SwitchPanel/BattleButton");
      randomDeck_ = RandomDeck::Seen;
      return true;
    };
    switch (randomDeck_) {
      case RandomDeck::NotSeen: {
        // The random deck's match is the journey's last: the menu it comes
        // back to keeps that event's page.
        if (result_.eventMatches.count("random-deck") && played_ + 1 < matches_) return false;
        auto* flow = app_.flow();
        const auto* events = flow ? &flow->lobbyApi().tables.GameModeRandomKravoEvents : nullptr;
        if (!manager || !events || !events->count("random_kravo")) {
          randomDeck_ = RandomDeck::Seen;
          Step("random deck: no event in the lobby");
          return false;
        }
        // As a player opens it: its entry on the events page.
        if (!Tap("MainMenuCanvas/SwitchPanel/EventsButton")) return fail("the bar's events button takes no tap");
        randomDeck_ = RandomDeck::Entry;
        randomDeckClock_.Start();
        randomDeckStart_ = Clock::now();
        return true;
      }
      case RandomDeck::Entry: {
        std::string entry;
        if (auto* page = meta::liveops::GameModeEventsManager::Instance())
          for (auto* e : page->gameModeEventMenuObjects)
            if (e->eventId == "random_kravo" && e->gameObject().activeInHierarchy()) entry = ::client::ObjectPath(e->gameObject());
        if ((entry.empty() || !::client::IsTappable(entry)) && randomDeckClock_.Within(kLimit)) return true;
        if (entry.empty()) return fail("no entry on the events page");
        if (!Tap(entry)) return fail("its events-page entry takes no tap");
        randomDeck_ = RandomDeck::Opening;
        randomDeckClock_.Start();
        return true;
      }
      case RandomDeck::Opening: {
        // The panel opens on its join button, or on the draft of a run joined before.
        const auto* r = run();
        const bool open = ::client::IsShown(at("JoinButton")) || ::client::IsShown(at("DraftZone")) ||
                          ::client::IsShown(at("BattleButton"));
        if (!open && randomDeckClock_.Within(kLimit)) return true;
        if (!open) return fail("its panel did not open from the events page");
        if (randomDeckClock_.Within(0.167)) return true;
        // (A run joined on an earlier start may have its deck drafted already.)
        if (r && (r->currentState == 1 || r->currentState == 2)) {
          randomDeck_ = RandomDeck::Drafting;
        } else if (Tap(at("JoinButton"))) {
          randomDeck_ = RandomDeck::Joining;
        } else {
          return fail("not joined (" + std::string(::client::IsShown(at("JoinButton")) ? "join shown" : "no join") + ")");
        }
        randomDeckClock_.Start();
        return true;
      }
      case RandomDeck::Joining:
        if (::client::IsShown("RandomKravoPanel/NotEnoughPopup")) {
          Tap("RandomKravoPanel/NotEnoughPopup/CloseButton");
          return fail("not enough gems to join");
        }
        if (run() && run()->currentState == 1) {
          randomDeck_ = RandomDeck::Drafting;
          randomDeckClock_.Start();
        } else if (MsSince(randomDeckStart_) > 30'000) {
          return fail("the join got no answer");
        }
        return true;
      case RandomDeck::Drafting: {
        const auto* r = run();
        if (r && r->currentState == 2 && result_.eventMatches.count("random-deck")) {
          line(fmt::format("joined, {} picks", randomDeckPicks_));
          randomDeck_ = RandomDeck::Battle;
          randomDeckClock_.Start();
          return true;
        }
        if (r && r->currentState == 2) return finish(fmt::format("joined, {} picks", randomDeckPicks_));
        if (MsSince(randomDeckStart_) > 120'000) return fail("the draft did not finish");
        // Each pick: the first offer's card, then its use button.
        const std::string card = at("DraftZone/DraftCard0");
        if (Tap(card + "/InfoUsePanel/UseButton")) {
          ++randomDeckPicks_;
          return true;
        }
        Tap(card);
        return true;
      }
      case RandomDeck::Battle:
        // The panel's battle button searches in the event's mode.
        if (randomDeckClock_.Within(0.167)) return true;
        if (Tap(at("BattleButton"))) {
          inMenu_ = false;
          randomDeck_ = RandomDeck::Seen;
          EventMatchStarted();
          eventMatchId_ = "random_kravo";
          reloadStart_ = Clock::now();
          Step("random-deck match: battle button");
          return true;
        }
        if (MsSince(randomDeckStart_) > 150'000) return fail("the battle button stayed off");
        return true;
      case RandomDeck::Leaving:
        // The panel slides away; then the bar's battle button.
        if (Tap("MainMenuCanvas/SwitchPanel/BattleButton")) {
          randomDeck_ = RandomDeck::Seen;
          return true;
        }
        if (randomDeckClock_.Within(kLimit)) return true;
        Fail("random deck", "the bar's battle button takes no tap after the panel closed");
        randomDeck_ = RandomDeck::Seen;
        return true;
      case RandomDeck::Seen: return false;
    }
    return false;
  }

  // An event's match is on its way: surrendered once it plays.
  void EventMatchStarted() {
    eventMatch_ = EventMatch::Started;
    surrendered_ = matchDeckShown_ = false;
  }

  // "random-deck match" or "challenge match".
  std::string EventMatchName() const {
    return eventMatchId_ == "random_kravo" ? "random-deck match" : "challenge match";
  }

  // The event's match: surrendered as soon as it plays (its question, then
  // Yes), unless it is played out.
  void SurrenderFrame(const battle::screen::ShownMatch* match) {
    if (eventMatch_ != EventMatch::Started || surrendered_) return;
    // The deck the match server plays, as its battle data shows it.
    const auto* manager = match ? match->clientManager() : nullptr;
    if (!manager || manager->userBattleDeck.empty()) return;
    if (!matchDeckShown_) {
      matchDeckShown_ = true;
      std::string deck = manager->userBattleHero.id;
      for (const auto& unit : manager->userBattleDeck) deck += " " + unit.id;
      Step(fmt::format("{}: playing deck {} at level {}", EventMatchName(), deck, manager->userBattleDeck.front().rankLevel));
    }
    if (result_.noSurrender) return;
    if (::client::IsShown("SurrenderPopUpPanel")) {
      if (::client::Tap("SurrenderPopUpPanel/Body/Yes")) {
        surrendered_ = true;
        Step(EventMatchName() + ": surrendered");
      }
      return;
    }
    ::client::Tap("SurrenderButton");
  }

  // The run as the reloaded player data has it, after the event's match.
  void EventMatchLine() {
    eventMatch_ = EventMatch::Reported;
    auto* user = core::User::Instance();
    if (!user) return;
    if (eventMatchId_ == "random_kravo") {
      if (!user->RandomKravoGameModeEvents.count(eventMatchId_)) return Step(EventMatchName() + ": no run in the player data");
      const auto& run = user->RandomKravoGameModeEvents.at(eventMatchId_);
      return Step(fmt::format("{}: recorded {} wins, {} losses; state {}", EventMatchName(), run.winCount, run.lossCount,
                              run.currentState));
    }
    if (!user->ChallengeGameModeEvents.count(eventMatchId_)) return Step(EventMatchName() + ": no run in the player data");
    const auto& run = user->ChallengeGameModeEvents.at(eventMatchId_);
    Step(fmt::format("{}: recorded {} wins, {} losses, score {}; state {}", EventMatchName(), run.winCount, run.lossCount,
                     run.currentGameScore, run.currentState));
  }

  // The menu's fitting to the screen: the safe area's cuts and the device
  // class, and the side bars' icons as the arrival laid them out.
  void MenuLayoutVisit() {
    auto* safeArea = menu::shell::SafeAreaManager::Instance();
    auto* icons = menu::shell::MiniIconManager::Instance();
    if (!safeArea || !icons) return Step("menu layout: not built");
    const bool tablet = safeArea->deviceType == menu::shell::SafeAreaManager::ENUM_Device_Type::Tablet;
    Step(fmt::format("menu layout: top cut {}, bottom cut {}, {}; side icons {} left, {} right", safeArea->TOP_CUT,
                     safeArea->BOTTOM_CUT, tablet ? "tablet" : "phone",
                     icons->leftBar().gameObject().transform().childCount(),
                     icons->rightBar().gameObject().transform().childCount()));
  }

  // Once per run: the language choice opened, its usable languages, closed
  // without a change (a change signs in again).
  void LanguageChoiceVisit() {
    if (languageSeen_) return;
    languageSeen_ = true;
    // The language button sits in the settings hub.
    if (!::client::Tap("BattlePage/SettingsButton")) return Fail("language choice", "the settings button takes no tap");
    const bool pressed = ::client::Tap("SettingsHub/Card/LanguageButton");
    auto* popup = platform::engine::Object::FindFirstObjectOfType<menu::shell::ChooseLanguagePopUp>();
    if (!pressed || !popup) {
      ::client::Tap("SettingsHub/Card/CloseButton");
      return Fail("language choice", pressed ? "no popup" : "no usable button");
    }
    int usable = 0;
    for (auto* b : {popup->EnglishButton, popup->FrenchButton, popup->GermanButton, popup->ItalianButton,
                    popup->PortugueseButton, popup->SpanishButton})
      usable += b && b->interactable() ? 1 : 0;
    Step(fmt::format("language choice: {} languages", usable));
    if (result_.shot) result_.shot("language_choice.png");
    if (!::client::Tap("ChooseLanguagePopUp/CloseButton")) return Fail("language choice", "its close button takes no tap");
    if (!::client::Tap("SettingsHub/Card/CloseButton")) return Fail("settings hub", "its close button takes no tap");
  }

  // Once per run: the settings hub and the profile seen, the name changed
  // once (a later sitting finds it held), a level-road reward claimed when
  // one is claimable, then closed; one step a frame.
  bool SettingsVisit() {
    using ::client::IsShown;
    using ::client::Tap;
    using ::client::TextAt;
    static constexpr const char* kName = "Wanderer";
    // The profile is the menu actions' profile panel (hidden while closed).
    auto* profile = dynamic_cast<menu::shell::UserContent*>(core::Service<::core::UserContentServices>::Get());
    auto* user = core::User::Instance();
    switch (settingsStep_) {
      case SettingsStep::Done:
        return false;
      case SettingsStep::NotSeen: {
        if (!Tap("BattlePage/SettingsButton") || !IsShown("SettingsHub/Card")) {
          Fail("settings hub", "not shown after the settings button");
          settingsStep_ = SettingsStep::Done;
          return true;
        }
        auto* hub = platform::engine::Object::FindFirstObjectOfType<menu::shell::SettingsPanel>();
        Step(fmt::format("settings hub: music {}, sound {}, damage numbers {}; {}; {}",
                         hub && hub->musicActive ? "on" : "off", hub && hub->sfxActive ? "on" : "off",
                         hub && hub->damageValueActive ? "on" : "off", TextAt("SettingsHub/Card/Version"),
                         TextAt("SettingsHub/Card/UserIdButton/Label")));
        settingsStep_ = SettingsStep::Hub;
        return true;
      }
      case SettingsStep::Hub:
        if (result_.shot) result_.shot("settings_hub.png");
        if (!Tap("SettingsHub/Card/CloseButton")) Fail("settings hub", "its close button takes no tap");
        if (!profile || !Tap("BattlePage/ProfileButton")) {
          Fail("profile", "the battle page's profile button takes no tap");
          settingsStep_ = SettingsStep::Done;
          return true;
        }
        Step(fmt::format("profile: {}, {}, {}, {} level rewards to claim", TextAt("UserContent/Profile/Name"),
                         TextAt("UserContent/Profile/LevelText"), TextAt("UserContent/Profile/Trophy"),
                         menu::shell::UserContent::unclaimedUserLevelObjects));
        settingsStep_ = SettingsStep::Profile;
        return true;
      case SettingsStep::Profile:
        if (result_.shot) result_.shot("profile.png");
        if (user && user->UserName == kName) {
          Step(fmt::format("name change: \"{}\" held from the earlier sitting", kName));
          settingsStep_ = SettingsStep::Levels;
          return true;
        }
        if (!profile || !profile->usernameChanger || !Tap("UserContent/Profile/NameChangeButton")) {
          Fail("name change", "no changer behind the name button");
          settingsStep_ = SettingsStep::Levels;
          return true;
        }
        Step("name change: " + TextAt("UsernameChanger/ConfirmButton/Label"));
        profile->usernameChanger->usernameInput()->SetText(kName);
        Tap("UsernameChanger/ConfirmButton");
        settingsClock_.Start();
        settingsStep_ = SettingsStep::Naming;
        return true;
      case SettingsStep::Naming:
        // Closed on success; a refusal keeps it open with the reason (a frame budget).
        if (IsShown("UsernameChanger") && settingsClock_.Within(30)) return true;
        if (IsShown("UsernameChanger")) {
          Fail("name change", "refused: " + TextAt("UsernameChanger/Info"));
          Tap("UsernameChanger/CloseButton");
        } else {
          Step("name change: now " + TextAt("UserContent/Profile/Name"));
        }
        settingsStep_ = SettingsStep::Levels;
        return true;
      case SettingsStep::Levels: {
        Tap("UserContent/LevelTab");
        claimedLevel_ = 0;
        for (int32_t level = 2; profile && profile->LevelEntry(level); ++level) {
          if (!profile->LevelEntry(level)->claimable()) continue;
          claimedLevel_ = level;
          break;
        }
        if (claimedLevel_ == 0 ||
            !Tap(::client::ObjectPath(profile->LevelEntry(claimedLevel_)->rewardFrameButton->gameObject()))) {
          Step(fmt::format("level road: nothing to claim at level {}", user ? user->Level : 0));
          if (result_.shot) result_.shot("level_road.png");
          // Back to the profile tab, then its CLOSE.
          if (!Tap("UserContent/ProfileTab") || !Tap("UserContent/CloseButton"))
            Fail("profile", "its profile tab or close button takes no tap");
          settingsStep_ = SettingsStep::Done;
          return true;
        }
        settingsClock_.Start();
        settingsStep_ = SettingsStep::Claiming;
        return true;
      }
      case SettingsStep::Claiming: {
        if (profile && profile->claimsInFlight > 0 && settingsClock_.Within(30)) return true;
        const bool held = user && claimedLevel_ >= 2 && user->ExperienceRoad.size() > static_cast<size_t>(claimedLevel_ - 2) &&
                          user->ExperienceRoad[static_cast<size_t>(claimedLevel_ - 2)];
        if (!held) Fail("level road", fmt::format("level {} reward not granted", claimedLevel_));
        else Step(fmt::format("level road: level {} reward claimed", claimedLevel_));
        if (!Tap("UserContent/ProfileTab") || !Tap("UserContent/CloseButton"))
          Fail("profile", "its profile tab or close button takes no tap");
        settingsStep_ = SettingsStep::Done;
        return true;
      }
    }
    return false;
  }

  // A queued popup that shows once its visit is over (the themed event's
  // started popup queued behind others) is closed, as a person closes it.
  // True while it takes the frame.
  bool QueuedPopupsFrame() {
    // A promotion's popup at arrival: read and closed by its own button.
    if (::client::IsShown("PromotionCanvas/Panel")) {
      // Read before the close hides it.
      const std::string text = mtd::client::PromotionPopupText();
      if (::client::Tap("PromotionCanvas/Panel/CloseButton")) {
        Step("promotion popup: " + text + "; closed");
        return true;
      }
    }
    // A running passive event's popup: read and closed by its button.
    if (constexpr const char* kPassive = "PassiveEventPopUp/Panel"; ::client::IsShown(kPassive)) {
      const std::string text = fmt::format("passive event: popup \"{}\", {}",
                                           ::client::TextAt(std::string(kPassive) + "/Header"),
                                           ::client::TextAt(std::string(kPassive) + "/SubHeader"));
      if (::client::Tap(std::string(kPassive) + "/GotItButton")) {
        Step(text);
        return true;
      }
    }
    // An event's panel the menu reopens after that event's match, once its
    // visit is over: closed by its own button, then waited out as it slides away.
    if (!closingPanel_.empty()) {
      if (::client::IsShown(closingPanel_) && eventPanelClock_.Within(kLimit)) return true;
      if (::client::IsShown(closingPanel_)) Fail("event panel", closingPanel_ + " stays open after its close");
      closingPanel_.clear();
      return true;
    }
    for (const auto& [panel, ours, what] :
         {std::tuple{"ChallengePanel/GameModeEventInfoPanel/Panel", eventsVisit_.done(), "challenge panel"},
          std::tuple{"RandomKravoPanel/Panel", randomDeck_ == RandomDeck::Seen, "random deck panel"}}) {
      if (!ours || !inMenu_ || !::client::IsShown(panel) || !::client::Tap(std::string(panel) + "/CloseButton")) continue;
      Step(std::string(what) + " after its match: closed");
      closingPanel_ = panel;
      eventPanelClock_.Start();
      return true;
    }
    // The rate-us prompt: "LATER", as most players answer it.
    if (::client::IsShown("RateUsLocalPopUp") && ::client::Tap("RateUsLocalPopUp/CloseButton")) {
      Step("rate-us popup: later");
      return true;
    }
    // A queued popup no visit answers (the login rewards' visit answers the
    // seven-day popup, the themed and treasure hunt visits their started
    // popups) is waited on with a limit; past that, it is named.
    using Kind = menu::shell::PopUpType;
    if (auto* queue = menu::shell::PopUpManager::Instance();
        queue && queue->popupOpen && ::client::IsShown("MainMenuCanvas/Overlays/NegativeSpace") &&
        queue->shownType != Kind::SevenDay &&
        queue->shownType != Kind::ThematicLiveOpsStarted && queue->shownType != Kind::Promotion &&
        queue->shownType != Kind::RobustEvents) {
      if (!queuedPopupClock_.started()) queuedPopupClock_.Start();
      if (queuedPopupClock_.Within(kLimit)) return true;
      Fail("popups", fmt::format("a queued popup of kind {} stays on the menu with no way the journey knows to close it",
                                 static_cast<int>(queue->shownType)));
      queuedPopupClock_.Reset();
      return false;
    }
    queuedPopupClock_.Reset();
    constexpr const char* kStarted = "ThematicLiveOpsStartedPopUp/EventPopUp";
    // Under a screen a visit has open (the quest screen) it waits for that
    // visit to close it; a visit it covers fails on its own taps.
    if (!themedVisit_.done() || !::client::IsShown(kStarted) || !::client::Tap(std::string(kStarted) + "/CloseButton"))
      return false;
    Step("themed event: started popup shown late, closed");
    return true;
  }

  // Whenever a grant's popups are up (the mail's gift, the chest kept from
  // the match): tapped through as a player taps once each item has settled,
  // the loose rewards' summary and the chest's grid seen. True while it
  // takes the frame.
  bool RewardPopupsVisit() {
    auto* popups = platform::engine::Object::FindFirstObjectOfType<menu::shell::MenuRewardPopups>();
    if (!popups || (!popups->rewardPopup->open() && !popups->chestPopup->open())) {
      rewardTaps_ = 0;
      rewardSeen_ = false;
      return false;
    }
    if (rewardClock_.Within(0.2)) return true;
    if (auto& loose = *popups->rewardPopup; loose.open()) {
      if (loose.summaryShown() && !rewardSeen_) {
        if (result_.shot) result_.shot("reward_summary.png");
        std::string rows;
        for (const auto& row : loose.rows()) rows += (rows.empty() ? "" : " + ") + std::to_string(row.size());
        Step(fmt::format("reward popup: {} items revealed, summary rows {}", rewardTaps_, rows.empty() ? "none" : rows));
        rewardSeen_ = true;
      }
      if (!loose.overlayTappable()) return true;
      if (!::client::Tap(::client::ObjectPath(loose.overlayButton().gameObject()))) {
        if (rewardClock_.Within(kLimit)) return true;
        Fail("reward popup", "its overlay takes no tap");
        return true;
      }
    } else if (auto& chest = *popups->chestPopup; chest.overlayTappable() || chest.chestTappable()) {
      if (chest.gridShown() && !rewardSeen_) {
        if (result_.shot) result_.shot("chest_grid.png");
        std::string names;
        for (const auto& row : chest.rows()) {
          names += names.empty() ? "" : " /";
          for (const auto& entry : row) names += " " + entry;
        }
        Step(fmt::format("chest popup: {} rewards revealed, grid{}", rewardTaps_, names));
        rewardSeen_ = true;
      }
      if (!::client::Tap(::client::ObjectPath(chest.overlayButton().gameObject()))) {
        if (rewardClock_.Within(kLimit)) return true;
        Fail("chest popup", "its overlay takes no tap");
        return true;
      }
    } else {
      return true;
    }
    ++rewardTaps_;
    rewardClock_.Start();
    return true;
  }

  // Once per run: the trophy leaderboard opened from its button on the
  // trophy road, its rows and the player's own rank, the first row's
  // profile, then both closed. True while the visit takes the frame.
  bool LeaderboardVisit() {
    using ::client::IsShown;
    using ::client::Tap;
    constexpr const char* kBoard = "LeaderBoardCanvas/Panel";
    constexpr const char* kCard = "ProfileCard/Card";
    auto* board = meta::liveops::LeaderBoardManager::Instance();
    switch (board_) {
      case BoardVisit::NotSeen:
        board_ = board && Tap("BattlePage/TrophyRoadButton") ? BoardVisit::Road : BoardVisit::Seen;
        boardClock_.Start();
        return board_ == BoardVisit::Road;
      case BoardVisit::Road:
        if (boardClock_.Within(0.05)) return true;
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
        if (!IsShown(std::string(kBoard) + "/List/Viewport/Content/Row0") && boardClock_.Within(20)) return true;
        if (boardClock_.Within(0.1)) return true;  // drawn once more after the slide
        int rows = 0;
        while (IsShown(fmt::format("{}/List/Viewport/Content/Row{}", kBoard, rows))) ++rows;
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
        board_ = Tap(row0) ? BoardVisit::Profile : BoardVisit::Close;
        boardClock_.Start();
        return true;
      }
      case BoardVisit::Profile:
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
  bool TournamentVisit() {
    using ::client::IsShown;
    using ::client::Tap;
    using ::client::TextAt;
    constexpr const char* kIcon = "MiniTournament";
    constexpr const char* kPanel = "MiniTournamentCanvas/Panel/";
    auto row = [&](int i, const char* part) {
      return TextAt(fmt::format("{}List/Viewport/Content/Participant{}/{}", kPanel, i, part));
    };
    switch (tournament_) {
      case Tournament::NotSeen:
        if (!IsShown(kIcon)) {
          Step("mini tournament: no icon");
          tournament_ = Tournament::Seen;
          return false;
        }
        if (tournamentClock_.Within(0.5)) return true;  // the menu's own load names the place
        tournamentPlace_ = TextAt(std::string(kIcon) + "/Ranking");
        if (Tap(kIcon)) tournament_ = Tournament::Open;
        else tournament_ = Tournament::Seen;
        tournamentClock_.Start();
        return true;
      case Tournament::Open: {
        if (row(0, "Name").empty() && tournamentClock_.Within(20)) return true;
        std::string rows;
        int count = 0;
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
        if (IsShown("MiniTournamentCanvas") && tournamentClock_.Within(10)) return true;
        if (IsShown("MiniTournamentCanvas")) Fail("mini tournament", "still shown after its close button");
        else Step("mini tournament closed");
        tournament_ = Tournament::Seen;
        return true;
      case Tournament::Seen: return false;
    }
    return false;
  }

  // Once per run: the emoji tab opened and closed (its page views reach the
  // analytics client). True while it takes the frame.
  bool EmojiTabFrame() {
    using ::client::IsShown;
    using ::client::Tap;
    if (emojiTab_ == EmojiTab::NotSeen) {
      if (!IsShown("BattlePage/EmojisButton")) {
        emojiTab_ = EmojiTab::Seen;  // a menu without the tab
        return false;
      }
      if (!::client::IsTappable("BattlePage/EmojisButton") && emojiClock_.Within(kLimit)) return true;
      if (!Tap("BattlePage/EmojisButton")) {
        emojiTab_ = EmojiTab::Seen;
        Fail("emoji tab", "its button takes no tap");
        return false;
      }
      emojiTab_ = EmojiTab::Open;
      emojiClock_.Start();
      return true;
    }
    if (emojiTab_ == EmojiTab::Open) {
      if (!Tap("Overlays/EmojiDeckPage/CloseButton")) {
        if (emojiClock_.Within(kLimit)) return true;
        emojiTab_ = EmojiTab::Seen;
        Fail("emoji tab", "opened, and its close button takes no tap");
        return false;
      }
      if (result_.shot) result_.shot("emoji_page.png");
      Step("emoji tab: opened and closed");
      emojiTab_ = EmojiTab::Seen;
      return true;
    }
    return false;
  }

  void Waiting(const char* where) { gWaitingIn = where; }

  void StartMatch() {
    using ::client::IsShown;
    using ::client::Tap;
    // What covers the menu comes first, as a person answers it: a grant's
    // popups, the themed event's started popup, then the login rewards' popups.
    if (RewardPopupsVisit()) return Waiting("RewardPopupsVisit");
    if (QueuedPopupsFrame()) return Waiting("QueuedPopupsFrame");
    // A notice that goes by itself (an advert not loaded) is waited out, and
    // the page strip's slide, as a person waits for the page to come to rest.
    if (IsShown("MainMenuCanvas/Overlays/AdNotLoadedPopup")) return Waiting("the advert-not-loaded notice");
    if (!StripSettled() && !::client::FingerBusy()) {
      if (stripClock_.Within(kLimit)) return Waiting("the page strip");
      auto* shell = menu::shell::UIManager::Instance();
      const std::string page = shell ? std::string(menu::shell::PanelName(shell->currentPanel())) : "-";
      return Fail("page strip", fmt::format("does not come to rest on the {} page (its centre at x {:.0f})", page,
                                            ::client::ScreenCentre("MainMenuCanvas/Strip/" + page + "Page").x));
    }
    stripClock_.Start();
    // The themed event's visit begins with its started popup's "Go!" once
    // that popup shows; without it, it comes after the shop (from the events
    // page's entry).
    if ((themedStarted_ || ::client::IsShown("ThematicLiveOpsStartedPopUp/EventPopUp")) && !themedVisit_.done()) {
      themedStarted_ = true;
      if (themedVisit_.Frame(Step, result_.shot)) return Waiting("themedVisit");
    }
    // The treasure hunt's started popup in the arrival's queue: its visit
    // begins there, with "Got it", as a person answers it (once no screen
    // a visit has open covers it).
    if ((huntStarted_ || (::client::IsShown("RobustEventStartedPopup/Frame") &&
                          ::client::IsTappable("RobustEventStartedPopup/Frame/GoButton"))) &&
        !huntVisit_.done()) {
      huntStarted_ = true;
      if (huntVisit_.Frame(Step, result_.shot)) return Waiting("huntVisit");
    }
    // The trophy road a new level opens at arrival covers the menu: closed first.
    if (ArrivalPanelsFrame()) return Waiting("ArrivalPanelsFrame");
    // A new player's menu tutorial holds the menu until it is followed through.
    if (menuTutorial_.Frame(Step, result_.shot)) return Waiting("menuTutorial");
    if (loginVisit_.Frame(Step, result_.shot)) return Waiting("loginVisit");
    if (!languageSeen_) return LanguageChoiceVisit();
    if (DeckPageFrame()) return Waiting("DeckPageFrame");
    if (CareerVisit()) return Waiting("CareerVisit");
    if (TrophyRoadVisit()) return Waiting("TrophyRoadVisit");
    if (VisitQuests()) return Waiting("VisitQuests");
    if (SeasonPassVisit()) return Waiting("SeasonPassVisit");
    if (chestVisit_.Frame(Step)) return Waiting("chestVisit");
    // After the journey's matches and the last chest's opening: a daily
    // quest the match completed claimed, the emoji tab, the seven-day
    // reward when no popup offered it at arrival, the card panel (an
    // upgrade), the shop (a gold pack and a deal), the settings menu's mail,
    // news and knowledge, and the five pages by swipe and by the bar: the
    // visits that meet the menu's known traps come last.
    if (played_ >= matches_ && !ChallengePanelPending()) {
      // The seven-day popup the arrival after the match may show is answered first.
      if (chestVisit_.pending() || loginVisit_.SevenDayFrame(Step, result_.shot) ||
          questClaim_.Frame(Step, result_.shot) || EmojiTabFrame())
        return Waiting("the chest, seven-day, quest claim or emoji visits");
      if (cardPanel_ != CardPanel::Seen) return CardPanelVisit();
      if (shopVisit_.Frame(Step, result_.shot)) return Waiting("shopVisit");
      if (mailVisit_ != MailVisit::Done) return MailVisitFrame();
      pagesVisit_.Frame(Step, result_.shot);
      return;
    }
    if (EventsPageVisit()) return Waiting("EventsPageVisit");
    if (played_ >= matches_) return Waiting("the matches played");
    if (BattlePageVisit()) return Waiting("BattlePageVisit");
    if (RandomDeckVisit()) return Waiting("RandomDeckVisit");
    if (LeaderboardVisit()) return Waiting("LeaderboardVisit");
    if (TournamentVisit()) return Waiting("TournamentVisit");
    if (zeroToHeroVisit_.Frame(Step, result_.shot)) return Waiting("zeroToHeroVisit");
    if (huntVisit_.Frame(Step, result_.shot)) return Waiting("huntVisit");
    if (themedVisit_.Frame(Step, result_.shot)) return Waiting("themedVisit");
    if (RetakenPicturesFrame()) return Waiting("RetakenPicturesFrame");
    if (SettingsVisit()) return Waiting("SettingsVisit");
    switch (start_) {
      case Start::BattleButton:
        if (auto* shell = menu::shell::UIManager::Instance();
            shell && !shell->switchPanel().button(menu::shell::SwitchPanel::Battle).isCurrentPanel) {
          // After an event's match the menu comes back on the events page.
          Tap("MainMenuCanvas/SwitchPanel/BattleButton");
        } else if (Tap("BattlePage/PvpButton")) {
          inMenu_ = false;
          Step("battle button");
        }
        return;
      case Start::Coop:
        if (Tap("BattlePage/CoopButton")) {
          inMenu_ = false;
          Step("co-op button");
        }
        return;
      case Start::AcceptInvitation:
        if (IsShown("SocialCanvas/MatchRequestPopup")) {
          const std::string text = ::client::TextAt("MatchRequestPopup/Text");
          if (Tap("MatchRequestPopup/AcceptButton")) {
            inMenu_ = false;
            Step("invitation accepted: " + text);
          }
        }
        return;
      case Start::Invite:
        // The service's last refusal fades first.
        if (IsShown("SocialCanvas/FloatingText")) return;
        if (Tap("FriendlyMatchPanel/FriendlyPVPButton")) {
          inMenu_ = false;
          invitationSent_ = true;
          Step("invitation sent to " + invited_);
          return;
        }
        if (!IsShown("SocialCanvas/FriendList")) {
          // The friend list opens from the strip's social page.
          if (Tap("SocialPage/SocialButton")) Step("friend list");
          else Tap("MainMenuCanvas/SwitchPanel/SocialButton");
          return;
        }
        // The first row whose friend can take an invitation now.
        for (int row = 0; row < 30; ++row) {
          const std::string path = "Rows/Row" + std::to_string(row);
          if (!IsShown(path)) continue;
          if (Tap(path + "/MatchButton")) {
            invited_ = ::client::TextAt(path + "/UserName");
            return;
          }
        }
        return;
    }
  }

  // The copies the open card panel shows ("16/20").
  static std::string CardCopies() {
    return ::client::TextAt("MainMenuCanvas/Overlays/UnitInfoPanel/MainPanel/PieceBar/Pieces");
  }

  // Whether the tile at `tile` shows a full copies bar ("16/16").
  static bool CopiesFull(const std::string& tile) {
    const std::string pieces = ::client::TextAt(tile + "/Bar/Pieces");
    int held = 0, needed = 0;
    return std::sscanf(pieces.c_str(), "%d/%d", &held, &needed) == 2 && needed > 0 && held >= needed;
  }
  // The deck tile whose copies bar reads full; empty when none.
  static std::string UpgradableTile() {
    for (int i = 0; i < 5; ++i)
      if (const std::string tile = "DeckBuildingPanel/DeckPage/Loadout/Slot" + std::to_string(i); CopiesFull(tile))
        return tile;
    return {};
  }
  // The same among the collection's cards on the screen (a card out of the deck).
  static std::string UpgradableCollectionTile() {
    for (int i = 0; i < 64; ++i)
      if (const std::string tile = "DeckBuildingPanel/DeckPage/Collection/Viewport/Content/FoundGrid/Unit" + std::to_string(i);
          ::client::IsTappable(tile) && CopiesFull(tile))
        return tile;
    return {};
  }

  // Once per run: the card panel opened on the deck's first card with the
  // copies for an upgrade (else its first), its level preview, the upgrade,
  // then closed.
  void CardPanelVisit() {
    constexpr const char* kPanel = "MainMenuCanvas/Overlays/UnitInfoPanel/MainPanel/";
    constexpr const char* kFirstTile = "DeckBuildingPanel/DeckPage/Loadout/Slot0";
    auto at = [&](const char* name) { return std::string(kPanel) + name; };
    switch (cardPanel_) {
      case CardPanel::NotSeen:
        // As a player does: to the deck page, then its first unit tapped.
        if (!::client::Tap("MainMenuCanvas/SwitchPanel/DeckButton")) {
          cardPanel_ = CardPanel::Seen;
          return Fail("card panel", "the bar's deck button takes no tap");
        }
        cardPanel_ = CardPanel::ToDeck;
        cardPanelClock_.Start();
        return;
      case CardPanel::ToDeck: {
        // The strip slides the deck page in; its first tile takes the tap once there.
        if (!::client::IsTappable(kFirstTile) && cardPanelClock_.Within(kLimit)) return;
        // As a player picks: the first card whose copies bar is full.
        const std::string tile = UpgradableTile();
        if (const std::string card = tile.empty() ? UpgradableCollectionTile() : std::string(); !card.empty()) {
          // A card out of the deck: its tile's dropdown, then its upgrade button.
          if (!::client::Tap(card)) {
            cardPanel_ = CardPanel::Seen;
            return Fail("card panel", "a collection card takes no tap: " + ::client::TapRefusal());
          }
          Step("card panel: a collection card has the copies for an upgrade");
          cardPanel_ = CardPanel::Dropdown;
          cardPanelClock_.Start();
          return;
        }
        // With no card holding the copies (a player come back, or one the
        // menu tutorial's power-up served) the panel is seen without one.
        upgradeWanted_ = !tile.empty();
        if (tile.empty())
          Step(menuTutorial_.upgraded() ? "card upgrade: the menu tutorial's power-up stands; no card holds the copies for another"
                                        : "card panel: no card holds the copies an upgrade takes; the upgrade waits");
        if (!::client::Tap(tile.empty() ? kFirstTile : tile)) {
          cardPanel_ = CardPanel::Seen;
          return Fail("card panel", "the deck's first tile cannot be tapped");
        }
        cardPanel_ = CardPanel::Opening;
        cardPanelClock_.Start();
        return;
      }
      case CardPanel::Dropdown: {
        constexpr const char* kUpgrade = "DeckBuildingPanel/DeckPage/Collection/InfoUsePanel/InfoButton";
        if (!::client::IsTappable(kUpgrade) && cardPanelClock_.Within(kLimit)) return;
        if (!::client::Tap(kUpgrade)) {
          cardPanel_ = CardPanel::Seen;
          return Fail("card panel", "the card's dropdown offers no upgrade: " + ::client::TapRefusal());
        }
        upgradeWanted_ = true;
        cardPanel_ = CardPanel::Opening;
        cardPanelClock_.Start();
        return;
      }
      case CardPanel::Opening: {
        // The buttons come on when the slide ends (no menu tutorial holds them).
        // The panel slides up; its buttons are read once it has settled.
        if ((!::client::IsShown(at("Name")) || !::client::IsTappable(at("CloseButton"))) &&
            cardPanelClock_.Within(kLimit))
          return;
        int rows = 0;
        for (int i = 0; i < 16; ++i) rows += ::client::IsShown(at("Specs/Row") + std::to_string(i)) ? 1 : 0;
        std::string price;
        for (auto* panel : platform::engine::Object::FindObjectsOfType<meta::economy::UnitInfoPanel>())
          if (panel->isOpen()) price = panel->PriceText();
        if (result_.shot) result_.shot("card_panel.png");
        Step("card panel: " + ::client::TextAt(at("Name")) + " " + ::client::TextAt(at("Rarity")) + " level " +
             ::client::TextAt(at("LevelBadge/Level")) + ", " + std::to_string(rows) + " stat rows, price " + price);
        if (!::client::IsTappable(at("CloseButton"))) {
          cardPanel_ = CardPanel::Seen;
          return Fail("card panel", "its close button takes no tap");
        }
        if (!::client::Tap(at("LevelButton"))) {
          cardPanel_ = CardPanel::Closing;
          return Fail("card panel level preview", "its level button takes no tap");
        }
        Step("card panel: level preview " + ::client::TextAt(at("LevelButton/Label")));
        cardLevel_ = ::client::TextAt(at("LevelBadge/Level"));
        cardCopies_ = CardCopies();
        cardGold_ = core::User::Instance() ? core::User::Instance()->Gold : 0;
        if (!upgradeWanted_) {
          cardPanel_ = CardPanel::Closing;
          return;
        }
        if (!::client::Tap(at("UpgradeButton"))) {
          cardPanel_ = CardPanel::Closing;
          return Fail("card upgrade", "its upgrade button takes no tap");
        }
        cardPanel_ = CardPanel::Upgrading;
        cardPanelClock_.Start();
        return;
      }
      case CardPanel::Upgrading: {
        // The upgrade's answer: the level goes up (or a refusal's message shows).
        const bool up = ::client::TextAt(at("LevelBadge/Level")) != cardLevel_;
        if (!up && cardPanelClock_.Within(kLimit)) return;
        if (result_.shot) result_.shot("card_panel_upgrade.png");
        const int32_t gold = core::User::Instance() ? core::User::Instance()->Gold : 0;
        if (!up) {
          cardPanel_ = CardPanel::Closing;
          return Fail("card upgrade", "level stays " + cardLevel_ + ", copies " + cardCopies_);
        }
        Step(fmt::format("card upgrade: copies {} -> {}, level {} -> {}, gold {} -> {}", cardCopies_, CardCopies(),
                         cardLevel_, ::client::TextAt(at("LevelBadge/Level")), cardGold_, gold));
        cardPanel_ = CardPanel::Closing;
        return;
      }
      case CardPanel::Closing:
        if (!::client::Tap(at("CloseButton"))) {
          cardPanel_ = CardPanel::Seen;
          return Fail("card panel", "its close button takes no tap");
        }
        Step("card panel closed");
        cardPanel_ = CardPanel::Leaving;
        cardPanelClock_.Start();
        returnPressed_ = false;
        return;
      case CardPanel::Leaving:
        // Back to the battle page (its button takes taps again once the
        // panel has slid away), until the strip has settled there and the
        // deck page is off; while the menu tutorial keeps the switch bar
        // off, the strip is swiped back instead.
        if (!returnPressed_) returnPressed_ = ::client::Tap("MainMenuCanvas/SwitchPanel/BattleButton");
        if ((!returnPressed_ || ::client::IsShown("MainMenuCanvas/Strip/DeckBuildingPage")) &&
            cardPanelClock_.Within(kLimit))
          return;
        cardPanel_ = CardPanel::Seen;
        if (!returnPressed_) return Fail("card panel", "the bar's battle button takes no tap after the panel closed");
        return;
      case CardPanel::Seen:
        return;
    }
  }

  // The deck page once per menu load, as a player looks at it: its counts and
  // the selected deck (the backend's after a restart); on the first visit a
  // re-sort and the next deck chosen (saved once). True while visiting.
  bool DeckPageFrame() {
    using ::client::Tap;
    using ::client::TextAt;
    if (deckPageLoad_ != menuLoadsSeen_) {
      deckPageLoad_ = menuLoadsSeen_;
      deckPage_ = DeckPage::NotSeen;
    }
    auto* user = core::User::Instance();
    switch (deckPage_) {
      case DeckPage::Seen:
        return false;
      case DeckPage::NotSeen:
        // A menu without the page strip has no deck page to visit.
        deckPage_ = Tap("MainMenuCanvas/SwitchPanel/DeckButton") ? DeckPage::Open : DeckPage::Seen;
        deckPageClock_.Start();
        return deckPage_ == DeckPage::Open;
      case DeckPage::Open:
        // The strip slides the page in first.
        if (deckPageClock_.Within(0.75)) return true;
        if (TextAt("UnitCount").empty() && !deckPageRetapped_ && deckPageClock_.Past(3)) {
          // A tap that moved nothing (seen once, after an event's match): the
          // bar's button tapped again, as a person would, and said so.
          deckPageRetapped_ = true;
          Step("deck page: the bar's deck button moved nothing; tapped again");
          Tap("MainMenuCanvas/SwitchPanel/DeckButton");
          return true;
        }
        if (TextAt("UnitCount").empty() && deckPageClock_.Within(kLimit)) return true;
        if (TextAt("UnitCount").empty()) {
          Fail("deck page", "not shown after the bar's deck button; " + ShownScreens() + "; strip: " +
                                ::client::ShownChildren("MainMenuCanvas/Strip"));
          deckPage_ = DeckPage::Seen;
          return false;
        }
        deckPageClock_.Start();
        Step(fmt::format("deck page: units found {}, deck {} selected", TextAt("UnitCount"),
                         user ? user->SelectedDeckIndex + 1 : 0));
        if (result_.shot) result_.shot("deck_page.png");
        if (deckChanged_) {
          deckPage_ = DeckPage::Leave;
        } else if (Tap("SortUnitButton")) {
          Step("deck page sorted " + TextAt("SortUnitButton/Label"));
          deckPage_ = DeckPage::Sorted;
        } else {
          Fail("deck page", "its sort button takes no tap");
          deckPage_ = DeckPage::Leave;
        }
        return true;
      case DeckPage::Sorted: {
        const int next = user ? (user->SelectedDeckIndex + 1) % 5 : 1;
        const int was = user ? user->SelectedDeckIndex + 1 : 0;
        if (Tap(fmt::format("DeckButtons/Deck{}", next))) {
          deckChanged_ = true;
          Step(fmt::format("deck page: deck {} -> {} chosen", was, next + 1));
        } else {
          Fail("deck page", fmt::format("deck {}'s button takes no tap", next + 1));
        }
        deckPage_ = DeckPage::Leave;
        return true;
      }
      case DeckPage::Leave:
        if (!Tap("MainMenuCanvas/SwitchPanel/BattleButton")) Fail("deck page", "the bar's battle button takes no tap");
        deckPage_ = DeckPage::Seen;
        return true;
    }
    return false;
  }

  // Once per run, after the emoji tab: the settings menu's mail tab, its
  // first mail read and, when it carries rewards, claimed, then the news and
  // knowledge tabs; one step a frame.
  void MailVisitFrame() {
    using ::client::IsShown;
    using ::client::Tap;
    const std::string reader = "SettingsPanel/MailReader";
    switch (mailVisit_) {
      case MailVisit::NotSeen:
        // The hub's mail button opens the settings menu's mail tab.
        mailVisit_ = Tap("BattlePage/SettingsButton") && Tap("SettingsHub/Card/MailButton")
                         ? MailVisit::Open
                         : MailVisit::Done;
        if (mailVisit_ == MailVisit::Done) Fail("mail", "no way to the mail tab from the settings hub");
        mailClock_.Start();
        return;
      case MailVisit::Open:
        if (Tap("SettingsPanel/MailPage/List/Row0")) {
          mailVisit_ = MailVisit::Reading;
        } else {
          Step("settings: no mail");
          mailVisit_ = MailVisit::Closing;
        }
        return;
      case MailVisit::Reading: {
        if (!IsShown(reader)) {
          if (mailClock_.Within(kLimit)) return;
          mailVisit_ = MailVisit::Closing;
          return Fail("mail", "its reader did not open");
        }
        const std::string title = ::client::TextAt(reader + "/Title");
        const bool claiming = Tap(reader + "/ClaimButton");
        Step("mail read: " + title + (claiming ? ", claiming its rewards" : ""));
        mailVisit_ = claiming ? MailVisit::Claiming : MailVisit::Closing;
        mailClock_.Start();
        return;
      }
      case MailVisit::Claiming:
        if (IsShown(reader + "/ClaimOverlay") && mailClock_.Within(kLimit)) return;
        Step("mail claim: " + ::client::TextAt(reader + "/ClaimButton/Label"));
        mailVisit_ = MailVisit::Closing;
        return;
      case MailVisit::Closing:
        if (result_.shot && IsShown(reader)) result_.shot("mail_reader.png");
        if (IsShown(reader) && !Tap(reader + "/BackButton")) Fail("mail", "its reader's back button takes no tap");
        mailVisit_ = MailVisit::News;
        return;
      // Then the news tab's newest article and the knowledge tab's first
      // entry, its reward claimed.
      case MailVisit::News:
        if (!Tap("SettingsPanel/NewsTab")) Fail("news", "its tab takes no tap");
        else if (Tap("SettingsPanel/NewsPage/List/Row0"))
          Step("news read: " + ::client::TextAt("SettingsPanel/NewsPage/List/Row0/Title"));
        else
          Fail("news", "no article to read");
        if (result_.shot && IsShown("SettingsPanel/NewsReader")) result_.shot("news_reader.png");
        mailVisit_ = MailVisit::Knowledge;
        return;
      case MailVisit::Knowledge:
        if (IsShown("SettingsPanel/NewsReader") && !Tap("SettingsPanel/NewsReader/BackButton"))
          Fail("news", "its reader's back button takes no tap");
        if (!Tap("SettingsPanel/KnowledgeTab")) Fail("knowledge", "its tab takes no tap");
        if (!Tap("SettingsPanel/KnowledgePage/List/Item0")) {
          Fail("knowledge", "no entry to read");
          mailVisit_ = MailVisit::Leaving;
          return;
        }
        if (Tap("SettingsPanel/KnowledgeReader/ClaimButton")) {
          Step("knowledge read: " + ::client::TextAt("SettingsPanel/KnowledgeReader/Header") + ", claiming its reward");
          knowledgeClock_.Start();
          mailVisit_ = MailVisit::KnowledgeClaim;
        } else {
          Step("knowledge read: " + ::client::TextAt("SettingsPanel/KnowledgeReader/Header"));
          mailVisit_ = MailVisit::Leaving;
        }
        return;
      case MailVisit::KnowledgeClaim:
        // A granted claim shows the tick; a refused one never does (a frame budget).
        if (!IsShown("SettingsPanel/KnowledgeReader/CollectedTick") && knowledgeClock_.Within(30)) return;
        if (IsShown("SettingsPanel/KnowledgeReader/CollectedTick")) Step("knowledge claim: collected");
        else Fail("knowledge claim", "not collected");
        if (result_.shot) result_.shot("knowledge_reader.png");
        mailVisit_ = MailVisit::Leaving;
        return;
      case MailVisit::Leaving:
        // The reader closed first, then the menu once the reader's dimmer has gone.
        if (IsShown("SettingsPanel/KnowledgeReader")) {
          if (!Tap("SettingsPanel/KnowledgeReader/CloseButton")) {
            Fail("knowledge", "its reader's back button takes no tap: " + ::client::TapRefusal());
            mailVisit_ = MailVisit::Done;
          }
          knowledgeClock_.Start();
          return;
        }
        if (IsShown("SettingsPanel/Dimmer") && knowledgeClock_.Within(30)) return;
        if (!Tap("SettingsPanel/CloseButton")) Fail("settings menu", "its close button takes no tap");
        mailVisit_ = MailVisit::Done;
        return;
      case MailVisit::Done:
        return;
    }
  }

  // A declined invitation, or one the service refused (its message floats
  // over the menu), is closed and sent again.
  void InvitationAnswerFrame() {
    if (::client::Tap("FriendlyMatchCanceledPanel/PopUp/OkButton")) {
      Step("invitation declined");
    } else if (::client::IsShown("SocialCanvas/FloatingText") &&
               ::client::Tap("MatchmakingArea/CancelButton")) {
      Step("invitation not sent: " + ::client::TextAt("SocialCanvas/FloatingText"));
    } else {
      return;
    }
    invitationSent_ = false;
    inMenu_ = true;
  }

  ::client::ClientApp& app_;
  int matches_;
  Start start_;
  bool invitationSent_ = false;
  std::string invited_;
  Clock::time_point launch_, reloadStart_;
  std::function<battle::screen::ShownMatch*()> serverMatch_;
  Result result_;
  apps::client::EventsPageVisitor eventsVisit_;
  LoginRewardsVisitor loginVisit_;
  ZeroToHeroVisitor zeroToHeroVisit_;
  mtd::client::TreasureHuntVisitor huntVisit_;
  ShopPageVisitor shopVisit_;
  ChestSlotVisitor chestVisit_;
  PagesVisitor pagesVisit_;
  bool themedStarted_ = false;
  QuestClaimVisitor questClaim_;
  apps::client::ThemedEventVisitor themedVisit_;
  bool resultSeen_ = false, deckShot_ = false;
  double goneAt_ = -1;
  ScriptedPlayer player_;
  int played_ = 0, menuLoadsSeen_ = 0, restartsSeen_ = 0;
  size_t advertsSeen_ = 0;
  bool chestAdPressed_ = false;
  bool adPressed_ = false;
  enum class EmojiTab { NotSeen, Open, Seen } emojiTab_ = EmojiTab::NotSeen;
  ::client::StepClock emojiClock_, stripClock_;
  enum class Visit { NotSeen, Open, Chest, CoopAd, Seen };
  // The grant popups' taps since one opened, and the frames since the last tap.
  int rewardTaps_ = 0;
  ::client::StepClock rewardClock_;
  bool rewardSeen_ = false;
  Visit career_ = Visit::NotSeen;
  Visit trophyRoad_ = Visit::NotSeen;
  enum class Tournament { NotSeen, Open, Closing, Seen } tournament_ = Tournament::NotSeen;
  ::client::StepClock tournamentClock_;
  std::string tournamentPlace_;
  ::client::StepClock careerClock_, careerRetry_;
  ::client::StepClock trophyRoadClock_, arrivalRoadClock_, queuedPopupClock_, eventPanelClock_;
  // The event panel a close was tapped on, until it has gone.
  std::string closingPanel_;
  enum class BoardVisit { NotSeen, Road, Board, Profile, Close, Seen };
  BoardVisit board_ = BoardVisit::NotSeen;
  bool boardClosed_ = false;
  ::client::StepClock boardClock_;
  enum class CardPanel { NotSeen, ToDeck, Dropdown, Opening, Upgrading, Closing, Leaving, Seen } cardPanel_ =
      CardPanel::NotSeen;
  bool upgradeWanted_ = true, huntStarted_ = false, deckPageRetapped_ = false;
  MenuTutorialVisitor menuTutorial_;
  enum class RandomDeck { NotSeen, Entry, Opening, Joining, Drafting, Battle, Leaving, Seen } randomDeck_ = RandomDeck::NotSeen;
  enum class EventMatch { None, Started, Played, Reported } eventMatch_ = EventMatch::None;
  std::string eventMatchId_;
  bool surrendered_ = false, matchDeckShown_ = false;
  ::client::StepClock randomDeckClock_;
  int randomDeckPicks_ = 0;
  Clock::time_point randomDeckStart_;
  ::client::StepClock cardPanelClock_;
  std::string cardLevel_, cardCopies_;
  int32_t cardGold_ = 0;
  bool returnPressed_ = false;
  enum class QuestVisit { NotSeen, Open, Career, Seen } questVisit_ = QuestVisit::NotSeen;
  ::client::StepClock questClock_;
  enum class SeasonPassTab { NotSeen, Open, Claiming, BuyPanel, Closing, Seen } seasonPass_ = SeasonPassTab::NotSeen;
  meta::liveops::QueuedReward seasonPassClaim_;
  ::client::StepClock seasonPassClock_;
  enum class DeckPage { NotSeen, Open, Sorted, Leave, Seen } deckPage_ = DeckPage::NotSeen;
  int deckPageLoad_ = -1;
  ::client::StepClock deckPageClock_;
  bool deckChanged_ = false;
  enum class MailVisit { NotSeen, Open, Reading, Claiming, Closing, News, Knowledge, KnowledgeClaim, Leaving, Done };
  MailVisit mailVisit_ = MailVisit::NotSeen;
  ::client::StepClock knowledgeClock_, mailClock_;
  bool languageSeen_ = false;
  Visit battlePage_ = Visit::NotSeen;
  ::client::StepClock battlePageClock_;
  enum class Picture { None, Owed, Settling, Taken };
  Picture battlePicture_ = Picture::None;
  ::client::StepClock battlePictureClock_;
  Picture questPicture_ = Picture::None;
  ::client::StepClock questPictureClock_;
  bool careerPictureOwed_ = false, careerPictureTaking_ = false;
  Picture passPicture_ = Picture::None;
  ::client::StepClock passPictureClock_;
  enum class SettingsStep { NotSeen, Hub, Profile, Naming, Levels, Claiming, Done };
  SettingsStep settingsStep_ = SettingsStep::NotSeen;
  ::client::StepClock settingsClock_;
  int32_t claimedLevel_ = 0;
  bool inMenu_ = false, forceUpdateSeen_ = false, maintenanceSeen_ = false;
  bool deckShown_ = false, deckChosen_ = false;
  std::string banner_;
};

}  // namespace

int RunFlowClient(const FlowClientArgs& args) {
  const auto launch = Clock::now();
  auto loaded = backend::http::BackendSettings::Load(args.data + "/backend/settings.json");
  if (!loaded.ok()) {
    fmt::print(stderr, "client: {}\n", loaded.error().message);
    return 1;
  }
  auto settings = std::move(loaded).value();
  settings.environment = core::KZEnvironment::TEST;
  std::error_code ec;
  std::filesystem::create_directories(args.playerData, ec);

  std::unique_ptr<backend::local::LocalBackend> embedded;
  std::string address = args.backend;
  if (address.empty()) {
    auto b = backend::local::ProgramOptions(settings, args.data);
    if (args.player == "seasoned") b.playerFixture = args.data + "/backend/seasoned_player.json";
    b.databasePath = args.playerData + "/backend.sqlite";
    embedded = std::make_unique<backend::local::LocalBackend>(b);
    address = embedded->base();
  }
  // The analytics gateway's stand-in is served by the backend too.
  for (auto& env : settings.environments) env.orvaneGatewayEndpoint = address;
  if (address.starts_with("http://")) {
    settings.IsLocalHost = true;
    settings.LOCAL_TEST_ENDPOINT = address;
    // The analytics configuration service is the local backend's stand-in.
    for (auto& env : settings.environments) env.orvaneConfigEndpoint = address + "/config";
  } else {
    settings.environments[3].endpoints = {address};
  }
  if (auto valid = settings.Validate(); !valid.ok()) {
    fmt::print(stderr, "client: {}\n", valid.error().message);
    return 1;
  }
  auto content = battle::bot::BotMatchContent::Load(args.data);
  if (!content.ok()) {
    fmt::print(stderr, "client: cannot load the game data from {}: {}\n", args.data, content.error().message);
    return 1;
  }

  int exitCode = 0;
  {
    platform::engine::RuntimeOptions options;
    options.clock = args.stepped ? platform::engine::ClockKind::Stepped : platform::engine::ClockKind::Real;
    options.dataPath = args.playerData;
    options.randomSeed = args.seed;
    platform::engine::Runtime runtime(options);
    platform::engine::Runtime::Scope scope(runtime);

    std::unique_ptr<platform::render::Renderer> renderer;
    platform::render::WindowRenderer* window = nullptr;
    int32_t refreshRate = 60;
    if (args.headless && !args.shotsFolder.empty()) {
      // Draws into memory, so that the pictures have pixels.
      renderer = std::make_unique<platform::render::OffscreenRenderer>(runtime, args.width, args.height);
    } else if (args.headless) {
      renderer = std::make_unique<platform::render::HeadlessRenderer>(runtime, args.width, args.height);
    } else {
      platform::render::WindowOptions wo;
      wo.width = args.width;
      wo.height = args.height;
      auto w = std::make_unique<platform::render::WindowRenderer>(runtime, wo);
      if (!w->ok()) {
        fmt::print(stderr, "client: cannot open the window: {}\n", w->error());
        return 1;
      }
      refreshRate = w->displayRate();
      window = w.get();
      renderer = std::move(w);
    }
    platform::ui::EventSystem::Install(runtime);
    // The screen's safe area is measured once, for every panel of the run.
    menu::shell::SafeAreaManager::Create(runtime);
    // Sound in the window, as the other modes have it; silent headless.
    std::shared_ptr<platform::audio::AudioOutput> sound;
    if (!args.headless && !args.stepped) sound = OpenSound(runtime, args.data);
    core::LocalizationManager::InitLocalizationManager();
    // The phone SDKs are local stand-ins here.
    auto reporting = ::services::LocalReporting::Install(runtime, args.printReports);
    // The mobile analytics SDK writes JSON lines in the data folder, and takes the onboarding funnel.
    auto mobileAnalytics = ::services::LocalMobileAnalytics::Install(runtime);
    auto funnel = ::services::OnboardingFunnelLog::Install(runtime);
    // The device's culture is the process's locale; the store's services are local stand-ins.
    ::services::LocalDevice::Options device;
    const char* localeName = std::getenv("LC_ALL");
    if (!localeName || !*localeName) localeName = std::getenv("LANG");
    std::tie(device.language, device.region) = ::services::LocaleFromPosixName(localeName ? localeName : "");
    if (!args.installReferrer.empty()) device.installReferrer = args.installReferrer;
    // No browser here: the address a page would open is printed.
    device.browser = [](const std::string& url) { fmt::print("client: open link {}\n", url); };
    auto localDevice = ::services::LocalDevice::Install(runtime, std::move(device));
    // The ad SDK is a local stand-in; it is there before the analytics client
    // starts, which hands every SDK the device's id.
    auto adSdk = ::services::LocalAdSdk::Install(runtime, {});
    // The analytics client proper takes the analytics sink over, sending to the backend's gateway stand-in
    // (after the device, whose language and region its device record reads).
    auto orvane = ::services::OrvaneCore::Install(runtime, ::services::OrvaneCore::FromSettings(settings));
    // The provider sign-ins and the ad SDK are local stand-ins too; the
    // advert shows as a full-screen panel (unseen without a window).
    // As on the phone this client stands for, no Apple sign-in service exists.
    const std::string signInIdentity = runtime.settings().GetString("deviceId", "device-1");
    auto signIns = ::services::SignInManagers::Install(
        runtime,
        {nullptr, std::make_shared<::services::LocalFacebookSdk>(runtime, signInIdentity),
         std::make_shared<::services::LocalGoogleSignIn>(runtime, signInIdentity)},
        {"local-client.apps.example", ::services::GoogleSignInManager::kDefaultSignInTimeoutSeconds});
    // The help desk's stand-in; its own logging only outside production.
    auto helpDesk = ::services::HelpShiftManager::Configure(
        runtime, {std::make_shared<::services::LocalHelpDesk>(), "mergetd_platform_20260101000000000-000000000000000",
                  "helpdesk.localhost", args.applicationId == args.productionApplicationId});
    runtime.CreateGameObject("HelpShiftManager")->AddComponent<::services::HelpShiftManager>();
    if (!args.headless) {
      auto* advert = runtime.CreateGameObject("AdvertScreen")->AddComponent<::client::AdvertScreen>();
      advert->Build();
      platform::engine::Ref<::client::AdvertScreen> advertRef(advert);
      adSdk->present = [advertRef](const std::string&, std::function<void(bool)> done) {
        if (auto* a = advertRef.get()) a->Show(std::move(done));
        else done(false);
      };
    }
    auto& http = backend::http::HTTPManager::Create(runtime, settings);
    if (auto art = platform::render::LoadAtlasFile(platform::ui::UiSystem::Of(runtime).sprites(),
                                                   std::filesystem::path(args.data) / battle::screen::kArtCatalogue,
                                                   "art");
        !art.ok())
      fmt::print(stderr, "client: no art: {}\n", art.error().message);
    for (const std::string& why : battle::screen::BattleVisuals::Load(runtime, args.data))
      fmt::print(stderr, "client: {}\n", why);

    // Outlives the match sessions below, which hold the content they play.
    mtd::client::BattleContent battleContent(content.value());
    std::unique_ptr<battle::screen::BattleSession> session;
    // The menu's quit question (Escape); it goes with the menu scene.
    platform::engine::Ref<::client::QuitPopup> quitPopup;
    // The match's ping display; it goes before the session whose screen it drives.
    std::unique_ptr<ScreenPing> ping;
    auto endMatch = [&] {
      ping.reset();
      session.reset();
    };
    // A match on a match server (with --matchmaking), and one left in the last frame.
    std::unique_ptr<::client::NetworkBattleSession> serverMatch, leftMatch;
    // The server match leaves: its objects go in the next frame, then `leftMatch` is freed.
    auto retireServerMatch = [&] {
      ping.reset();
      serverMatch->Leave();
      leftMatch = std::move(serverMatch);
    };
    ::client::ClientApp* appPtr = nullptr;
    bool matchOver = false, leaving = false, serverMatchEnded = false;
    auto flowOf = [&appPtr]() { return appPtr ? appPtr->flow() : nullptr; };
    ::client::AdsManager ads(runtime, flowOf);
    // The card collection lives as long as the run; each menu load rebuilds
    // it, then the deck page, the avatars and the reward grant start again
    // (the grant shows the post-match ad chest the flow kept).
    meta::economy::CardManager cards(runtime, &core::User::Instance);
    meta::economy::AvatarManager avatars(runtime, &core::User::Instance);
    meta::economy::DeckBuildingManager deckBuilding(runtime, cards, flowOf);
    meta::economy::RewardManager rewards(runtime, cards);
    meta::progression::QuestManager quests(runtime, flowOf);
    rewards.avatars = &avatars;
    rewards.deckBuilding = &deckBuilding;
    std::vector<core::AvatarSO> avatarRecords;
    {
      std::vector<platform::Error> errors;
      std::ifstream in(std::filesystem::path(args.data) / "visuals" / "avatars.json", std::ios::binary);
      const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      if (in) avatarRecords = core::lobby::ReadAvatarRecords(nlohmann::ordered_json::parse(text, nullptr, false), errors);
      for (const auto& e : errors) fmt::print(stderr, "client: avatars: {}\n", e.message);
    }
    int menuLoadsStarted = 0;
    auto startMenuManagers = [&] {
      auto* f = appPtr ? appPtr->flow() : nullptr;
      if (!f || f->menuLoads == menuLoadsStarted) return;
      menuLoadsStarted = f->menuLoads;
      if (f->resources().AvatarData.empty()) f->resources().AvatarData = avatarRecords;
      // The player model's menu set-up over the menu scene's hub: the
      // collection, then the promotions and their counters. Without the
      // menu's economy only the collection is set up.
      // The menu's Initialize ran it over the scene's hub (once per menu scene).
      if (auto* shell = menu::shell::UIManager::Instance(); shell && shell->menuDependenciesSet()) {
        auto* promotions = meta::economy::PromotionManager::Instance();
        if (args.autoplay)
          Step(fmt::format("menu economy: {} promotions", promotions ? promotions->PromotionIds().size() : 0));
      } else if (auto* user = core::User::Instance()) {
        cards.InitializeUnlockedUnitCardInfo(user->RawUnlockedCommonUnitData, user->RawUnlockedRareUnitData,
                                             user->RawUnlockedEpicUnitData, user->RawUnlockedLegendaryUnitData);
        cards.InitializeUnlockedHeroCardInfo(user->RawUnlockedCommonHeroData, user->RawUnlockedRareHeroData,
                                             user->RawUnlockedEpicHeroData, user->RawUnlockedLegendaryHeroData);
        cards.EvaluateCareerCardQuest();
      }
      avatars.SetAvatars();
      deckBuilding.Initialize();
      rewards.Start();
    };
    // The match's result panel shows its chest in the menu's chest popup.
    auto chestPopups = std::make_shared<menu::shell::ChestInfoPopupFactory>(runtime);
    core::Service<core::ChestInfoPopups>::Provide(runtime, chestPopups);
    ::client::FlowMatchmakingPort matchmakingPort(runtime, flowOf);
    std::unique_ptr<network::matchmaking::GameliftClient> matchmaking;
    if (!args.matchmaking.empty()) {
      network::matchmaking::GameliftClientOptions mm;
      mm.endpoints.test = args.matchmaking;
      // On this machine every region is measured against the service's own address.
      if (auto at = platform::net::ParseSocketAddress(args.matchmaking.substr(args.matchmaking.find("://") + 3), 0);
          at && args.matchmaking.find("://") != std::string::npos) {
        const std::string hostPort = at->host + ":" + std::to_string(at->port);
        mm.latencyService = std::make_shared<network::matchmaking::LatencyBasedRegionHandler>(
            nullptr, [hostPort](const std::string&) { return hostPort; });
      }
      matchmaking = std::make_unique<network::matchmaking::GameliftClient>(runtime, matchmakingPort, std::move(mm));
      matchmakingPort.SetClient(matchmaking.get());
      core::Service<core::OngoingMatchClient>::Provide(
          runtime, std::shared_ptr<core::OngoingMatchClient>(&matchmakingPort, [](core::OngoingMatchClient*) {}));
    }
    // Connects the match scene's session once matchmaking has named the match server.
    // The player's session of the running match is kept in the player's
    // settings, so that a phone started again rejoins it.
    auto connectServerMatch = [&] {
      if (!serverMatch || !matchmaking || matchmaking->host.empty()) return;
      auto& manager = serverMatch->match().manager();
      auto* root = core::ClientManager::Instance();
      const std::string matchId = root ? root->matchID : std::string();
      auto& settings = runtime.settings();
      std::string session = matchmaking->playerSessionId;
      if (!session.empty()) {
        settings.SetString(kSessionKey, session);
        settings.SetString(kSessionMatchKey, matchId);
      } else if (!matchId.empty() && settings.GetString(kSessionMatchKey) == matchId) {
        session = settings.GetString(kSessionKey);
      }
      manager.host = matchmaking->host;
      manager.port = matchmaking->port;
      manager.playerSessionId = session;
      manager.matchId = matchId;
      if (args.autoplay) Step(fmt::format("match server {}:{}, match {}", manager.host, manager.port, matchId));
      serverMatch->match().Connect();
    };

    ::client::ClientAppOptions appOptions;
    appOptions.flow.applicationId = args.applicationId;
    appOptions.flow.productionApplicationId = args.productionApplicationId;
    appOptions.flow.dataFolder = args.playerData;
    appOptions.flow.screenRefreshRate = refreshRate;
    auto flow = flowOf;
    // Each match plays the configuration the phone applied, as the match server does.
    auto matchContent = [&]() -> const battle::bot::BotMatchContent& {
      auto* f = flow();
      return battleContent.ForMatch(f ? &f->lobbyApi() : nullptr);
    };
    int32_t matchArena = 0;
    // The match from the match server; the loading canvas stays until the join.
    auto makeServerMatch = [&] {
      ::client::NetworkMatchOptions o;
      if (auto* user = core::User::Instance()) o.userId = user->UserID();
      o.deviceId = runtime.settings().GetString("deviceId", "device-1");
      o.arenaIndex = std::clamp(matchArena, 0, 10);
      if (auto* root = core::ClientManager::Instance()) {
        o.isFriendly = root->isFriendlyGamePlay;
        o.isCoop = root->isCoOpGamePlay;
        o.gameModeId = root->gameModeId;
      }
      o.relog = [flow](bool isError) {
        if (auto* f = flow())
          f->OpenErrorPopUpWithPredefinedAction(isError ? core::ErrorTypes::ConnectionError : core::ErrorTypes::DataError,
                                                core::PredefinedActionTypes::Relog, true, false);
      };
      const int32_t trophy = core::User::Instance() ? std::max(0, core::User::Instance()->Trophy) : 0;
      serverMatch = std::make_unique<::client::NetworkBattleSession>(runtime, matchContent(), std::move(o), trophy);
      // The round-trip text shows for test users, as the login said.
      ping = std::make_unique<ScreenPing>(runtime, *serverMatch, flow() && flow()->showLatencyOnMatch);
    };
    if (matchmaking) {
      appOptions.flow.checkOngoingMatchOnStart = [&matchmakingPort](const nlohmann::json& match) {
        return matchmakingPort.CheckOngoingMatchOnStart(match);
      };
      appOptions.flow.matchNetworkExists = [&serverMatch] { return serverMatch != nullptr; };
      appOptions.flow.connectToMatchServer = connectServerMatch;
      appOptions.flow.dropMatchNetwork = [&] {
        if (serverMatch) retireServerMatch();
      };
      appOptions.flow.setCurrentArena = [&matchArena](int32_t arena) { matchArena = arena; };
    }
    appOptions.buildScene = [&](int scene) {
      if (serverMatch && scene != ::client::kPvpScene && scene != ::client::kCoopScene) {
        // The match scene went (a relog): its objects are marked gone but not freed yet.
        retireServerMatch();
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
          session = std::make_unique<battle::screen::BattleSession>(runtime, matchContent(), matchOptions);
          ping = std::make_unique<ScreenPing>(runtime, *session, flow() && flow()->showLatencyOnMatch);
          matchOver = false;
          break;
        }
        case ::client::kMainMenuScene: {
          menu::shell::UIManager::BattleActions actions;
          // With matchmaking every battle button searches (the menu's own
          // searches; the matchmaking client loads the match scene and
          // connects). Without it the battle button plays against the bot
          // on this device.
          if (!matchmaking) actions.pvp = [&runtime, &appPtr] {
            auto* f = appPtr ? appPtr->flow() : nullptr;
            if (!f || f->loadingMatchScene) return;
            f->loadingMatchScene = true;
            if (auto* root = core::ClientManager::Instance()) root->isBotGamePlay = true;
            ::client::LoadingManager::Of(runtime).EnableLoadingCanvas(true);
            runtime.scenes().LoadSceneAsync(::client::kPvpScene);
          };
          actions.matchmaking = ::client::MenuMatchmakingDeps(runtime, flow);
          actions.saveEmojiDeck = [flow] {
            if (auto* f = flow()) f->actions().SaveEmojiDeck();
          };
          actions.tutorialFinished = [flow] { return flow() && flow()->IsTutorialFinished; };
          auto* shell = runtime.CreateGameObject("UIManager")->AddComponent<menu::shell::UIManager>();
          shell->Build(std::move(actions));
          auto* deckPage = meta::economy::BuildDeckPage(runtime, flow, shell->PageRoot(menu::shell::MainMenuCanvasPanel::DeckBuilding),
                                                        deckBuilding, shell->emojiDeckManager());
          ConnectDeckPage(*shell, *deckPage, deckBuilding);
          meta::economy::BuildMenuEconomy(runtime, flow, &core::User::Instance);
          auto* cardPanel = meta::economy::BuildStandaloneUnitInfoPanel(runtime, flow, *shell);
          deckBuilding.infoPanel = cardPanel;
          deckPage->cardInfo = cardPanel;
          menu::shell::BuildCurrencyFlyIns(runtime, shell->PageRoot(menu::shell::MainMenuCanvasPanel::Battle),
                                           menu::shell::FindTopBarCounters(shell->PageRoot(menu::shell::MainMenuCanvasPanel::Battle)));
          menu::shell::BuildDeckShowcase(runtime, shell->PageRoot(menu::shell::MainMenuCanvasPanel::DeckBuilding));
          menu::shell::ConnectTrophyRoad(*shell, *menu::shell::BuildTrophyRoad(runtime, flow, shell->TrophyPanelRoot(),
                                                                               shell->PageRoot(menu::shell::MainMenuCanvasPanel::Battle)));
          meta::progression::BuildQuestScreen(runtime, flow, shell->OverlayRoot(),
                                               &shell->PageRoot(menu::shell::MainMenuCanvasPanel::Battle),
                                               {[shell](bool on) { shell->EnableMainMenuSwipe(on); }, {}, {}});
          {
            platform::engine::Ref<meta::liveops::SeasonPassManager> pass(&meta::liveops::BuildSeasonPass(
                runtime, flow, shell->OverlayRoot(), shell->PageRoot(menu::shell::MainMenuCanvasPanel::Battle)));
            meta::liveops::SeasonPassScreen(*pass).SetMainMenuSwipe([](bool on) {
              if (auto* s = menu::shell::UIManager::Instance()) s->EnableMainMenuSwipe(on);
            });
            shell->arrival.initializeSeasonPassUI = [pass] {
              if (pass) pass->OnMenuArrival();
            };
            shell->arrival.enableSeasonPass = [pass] {
              if (pass) pass->EnableSeasonPass();
            };
            menu::shell::ConnectGoldBankNotice(meta::liveops::SeasonPassScreen(*pass),
                                               *menu::shell::GoldBankGoldClaimNotificationPanel::Create(shell->OverlayRoot()));
            // The pass's pick rewards: the player's cards of the rarity, over the pass.
            auto* cardPick = menu::shell::CardRewardClaimPopup::Create(shell->OverlayRoot());
            cardPick->highestArena = [&runtime] {
              return backend::lobby::ArenaManager::Of(runtime).GetUserHighestArena();
            };
            menu::shell::ConnectPassCardPick(meta::liveops::SeasonPassScreen(*pass), *cardPick, [pass](int32_t row, bool premium) {
              return pass && pass->StateAt(row, premium) == meta::progression::RewardState::Claimed;
            });
          }
          auto* settingsMenu = menu::shell::BuildSettingsMenu(
              runtime, flow, shell->PageRoot(menu::shell::MainMenuCanvasPanel::Battle), shell->OverlayRoot(),
              {.openLink = [](const std::string& url) {
                if (auto* s = menu::shell::UIManager::Instance()) s->OpenURL(url);
              }});
          flow_app::BuildSettingsAndProfile(runtime, flow, *shell, *settingsMenu);
          menu::shell::BuildRewardPopups(runtime, shell->OverlayRoot(), rewards,
                                         [flow] { return !flow() || flow()->IsTutorialFinished; });
          apps::client::BuildEventsPage(runtime, *shell, flow);
          menu::shell::BuildBattlePageParts(runtime, flow, *shell);
          BuildChestSlots(runtime, flow, *shell);
          BuildRandomDeckEvent(runtime, flow, *shell, deckBuilding);
          BuildShop(runtime, flow, *shell);
          BuildBoards(runtime, flow, *shell, [&deckBuilding](int32_t index, bool isUnit) {
            deckBuilding.OpenInfoPanelOutside(index, isUnit, "");
          });
          BuildLoginRewards(runtime, flow, *shell, [&deckBuilding](int32_t index, bool isUnit) {
            deckBuilding.OpenInfoPanelOutside(index, isUnit, "");
          });
          BuildTreasureHunt(runtime, flow, *shell, args.data);
          BuildMenuTutorial(runtime, *shell, *deckPage, *cardPanel);
          menu::shell::WireMenuArrival(*shell, flow);
          {
            auto* question = runtime.CreateGameObject("QuitPopup")->AddComponent<::client::QuitPopup>();
            question->Build();
            quitPopup = platform::engine::Ref<::client::QuitPopup>(question);
          }
          if (!args.social.empty()) {
            network::social::SocialClientOptions socialOptions;
            socialOptions.endpoints.development = args.social;
            socialOptions.environment = settings.environment;
            auto token = [flow]() -> platform::task::Task<std::optional<std::string>> {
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
          break;
        }
        case ::client::kCoopScene:
          // A co-op match is always on a match server; the deck selection
          // comes first.
          if (matchmaking) {
            makeServerMatch();
            auto* selection = runtime.CreateGameObject("DeckSelectionUIManager")->AddComponent<::client::DeckSelectionUIManager>();
            selection->UseContentNames(matchContent().match.lobby, matchContent().match.avatars);
            selection->Build();
            matchOver = false;
          }
          break;
        case ::client::kPvpScene: {
          if (matchmaking) {
            makeServerMatch();
            matchOver = false;
            break;
          }
          battle::screen::LocalMatchOptions matchOptions;
          matchOptions.seed = args.seed;
          if (auto* user = core::User::Instance()) matchOptions.trophy = std::max(0, user->Trophy);
          ping.reset();
          session = std::make_unique<battle::screen::BattleSession>(runtime, matchContent(), matchOptions);
          // The round-trip text shows for test users, as the login said.
          ping = std::make_unique<ScreenPing>(runtime, *session, flow() && flow()->showLatencyOnMatch);
          matchOver = false;
          if (auto* f = flow()) f->loadingMatchScene = false;
          ::client::LoadingManager::Of(runtime).EnableLoadingCanvas(false);
          break;
        }
        case ::client::kThematicLiveOpsScene: apps::client::BuildThemedEventScene(runtime, flow); break;
        default: break;
      }
    };
    // The remote asset sets' content server; it lives while the flow runs.
    std::unique_ptr<LocalContent> remoteContent;
    if (args.remoteContent) {
      const std::filesystem::path folder = args.contentFolder.empty()
                                               ? std::filesystem::path(args.playerData) / "remote_content"
                                               : std::filesystem::path(args.contentFolder);
      std::string why;
      remoteContent = LocalContent::Start(content.value().match.lobby, content.value().match.avatars, folder, why);
      if (!remoteContent) fmt::print(stderr, "client: no remote content: {}\n", why);
    }
    ::client::ClientApp app(runtime, http, std::move(appOptions));
    appPtr = &app;
    // Local notifications: the schedule in the data folder, fired on the epoch clock; the
    // permission's reward is claimed through the flow.
    ::services::NotificationManager::Options notificationOptions;
    notificationOptions.claimPermissionReward = [flowOf] {
      if (auto* flow = flowOf()) flow->actions().UserNotificationApprovalRewardClaim();
    };
    auto notifications = ::services::NotificationManager::Install(
        runtime, std::make_shared<::services::LocalNotifications>(runtime, ::services::LocalNotifications::Options{}),
        std::move(notificationOptions));
    runtime.CreateGameObject("FlowOverlay")->AddComponent<::client::FlowOverlay>()->Build(flow);
    app.Boot();

    TutorialVideos tutorialVideos(runtime, args.data);
    std::optional<Autoplay> autoplay;
    std::optional<TutorialAutoplay> tutorialAutoplay;
    // The stall check of the journey: the steps printed, and since when.
    int64_t stallSteps = -1;
    double stallFrom = 0;
    if (args.autoplay) tutorialAutoplay.emplace();
    // A picture of the last frame, for the coordinator's checks of the panels.
    auto takeShot = [&](const std::string& name) {
      if (args.shotsFolder.empty()) return;
      std::filesystem::create_directories(args.shotsFolder, ec);
      const std::string path = (std::filesystem::path(args.shotsFolder) / name).string();
      auto pixels = renderer->ReadPixels();
      auto saved =
          pixels.ok() ? platform::render::SavePng(pixels.value(), path) : platform::Result<void>(pixels.error());
      if (saved.ok())
        Step("picture " + path + (QueuedPopupCovers() ? ", under a queued popup" : "") +
             (MenuSettling() ? ", the menu still settling" : ""));
      else fmt::print(stderr, "client: no picture {}: {}\n", path, saved.error().message);
    };
    // A seasoned journey also plays the challenge's match (first) and the random deck's (last) on a match server.
    const bool seasonedEvents = args.player == "seasoned" && matchmaking;
    std::set<std::string> eventMatches;
    if (seasonedEvents) eventMatches = {"challenge", "random-deck"};
    else if (matchmaking && !args.eventMatch.empty()) eventMatches = {args.eventMatch};
    if (args.autoplay)
      autoplay.emplace(app, args.matches + (seasonedEvents ? 2 : 0),
                       args.invite             ? Autoplay::Start::Invite
                       : args.acceptInvitation ? Autoplay::Start::AcceptInvitation
                       : args.coop             ? Autoplay::Start::Coop
                                               : Autoplay::Start::BattleButton,
                       launch, [&serverMatch]() -> battle::screen::ShownMatch* {
        return serverMatch ? &serverMatch->match() : nullptr;
      },
                       Autoplay::Result{args.holdResultSeconds,
                                        [&serverMatch] { return !serverMatch || !serverMatch->match().connected(); },
                                        takeShot, [&adSdk] { return adSdk->shownPlacements.size(); },
                                        args.watchAds, eventMatches,
                                        args.noSurrender, !args.shotsFolder.empty()});
    // In the window, --coop starts the journey's match from the menu's CO-OP button.
    bool coopPressed = args.autoplay || !args.coop || !matchmaking;

    std::signal(SIGINT, RequestStop);
    std::signal(SIGTERM, RequestStop);
    float lastFrame = kSteppedFrame;
    FramePacer pacer;
    exitCode = -1;
    while (exitCode < 0) {
      if (runtime.quitRequested() || stopRequested) {
        exitCode = app.startupFailed() ? 1 : 0;
        break;
      }
      if (window && !window->PumpEvents()) {
        exitCode = 0;
        break;
      }
      if (args.timeoutSeconds > 0 && runtime.time().unscaledTime() > args.timeoutSeconds) {
        fmt::print(stderr, "client: the journey did not end within {} s\n", args.timeoutSeconds);
        exitCode = 1;
        break;
      }
      if (leftMatch) {
        // Its objects went in the last frame.
        leftMatch.reset();
        matchOver = serverMatchEnded;
        serverMatchEnded = false;
      }
      // The supervisor names a match server only once it has taken the
      // player's session, so a refused join means the match is gone.
      if (serverMatch && !serverMatch->match().placed() && serverMatch->match().sentAway()) {
        retireServerMatch();
        serverMatchEnded = true;
        matchmaking->host.clear();
      }
      if (serverMatch) {
        if (serverMatch->quitRequested()) {
          retireServerMatch();
          serverMatchEnded = true;
          matchmaking->host.clear();
          runtime.settings().DeleteKey(kSessionKey);
          runtime.settings().DeleteKey(kSessionMatchKey);
        } else {
          serverMatch->Frame();
          if (ping) ping->Frame();
          auto& loading = ::client::LoadingManager::Of(runtime);
          if (loading.loadingCanvas && serverMatch->match().joined() && serverMatch->match().clientManager())
            loading.EnableLoadingCanvas(false);
        }
      } else if (session) {
        if (leaving) {
          // The match's objects went in the last frame; the reload's scene change follows.
          endMatch();
          leaving = false;
          matchOver = true;
        } else if (session->quitRequested()) {
          session->Leave();
          leaving = true;
        } else {
          session->Frame(std::min(lastFrame, 0.1f));
          if (ping) ping->Frame();
        }
      } else if (matchOver) {
        matchOver = false;
        if (auto* f = app.flow()) f->BattleCompleted();
      }
      // The stepped clock stands while a backend call is in flight, so its
      // time-outs measure the backend, not how fast frames run here.
      const bool clockStands = args.stepped && platform::http::ActiveTransfers() > 0;
      if (args.stepped) runtime.Step(clockStands ? 0.0f : kSteppedFrame);
      else runtime.RunFrame();
      startMenuManagers();
      lastFrame = args.stepped ? kSteppedFrame : runtime.time().unscaledDeltaTime();
      renderer->Render();
      // The scripted players count their waits in frames of the clock: while
      // it stands they stand with it, however many frames that takes here.
      if (!clockStands) {
        if (autoplay) {
          if (auto done = autoplay->Frame(runtime.scenes().activeSceneIndex())) exitCode = *done;
          // A journey that stops printing steps has stalled: it fails.
          if (gStepsPrinted != stallSteps) {
            stallSteps = gStepsPrinted;
            stallFrom = runtime.time().unscaledTime();
          } else if (runtime.time().unscaledTime() - stallFrom > kStallSeconds && !::client::JourneyFailed()) {
            ::client::FailStep("journey", fmt::format("no step for {:.0f} s; shown: {}", kStallSeconds, ShownScreens()));
          }
          // A step that missed its condition ends the journey.
          if (::client::JourneyFailed()) {
            fmt::print("client: the journey failed at {}\n", ::client::JourneyFailure());
            exitCode = 1;
          }
        }
        // Before the scripted player's presses, which may end the video's step at once.
        tutorialVideos.Frame(session.get(), args.autoplay);
        if (tutorialAutoplay) tutorialAutoplay->Frame(session.get());
      }
      ::client::FingerFrame();
      // Headless on the real clock, frames keep the window's pace: one every
      // 1/60 s (the window's frames wait on the display instead).
      if (!window && !args.stepped) pacer.Wait();
      const int scene = runtime.scenes().activeSceneIndex();
      if (!coopPressed && scene == ::client::kMainMenuScene && ::client::IsShown("MainMenuCanvas") &&
          !::client::LoadingManager::Of(runtime).loadingCanvas && ::client::Tap("BattlePage/CoopButton"))
        coopPressed = true;
      // Escape (the phone's back button): the quit question on the menu, the
      // surrender question in a match.
      if (platform::ui::EventSystem::Install(runtime).KeyPressed("Escape")) {
        battle::screen::BattleUIManager* screen = serverMatch ? serverMatch->screen()
                                                  : session && session->currentScreen() ? &session->screen()
                                                                                         : nullptr;
        ::client::OnBackKey(scene == ::client::kMainMenuScene ? quitPopup.get() : nullptr, screen);
      }
    }
    if (serverMatch) retireServerMatch();
    if (leftMatch) {
      if (args.stepped) runtime.Step(0);
      else runtime.RunFrame();
      leftMatch.reset();
    }
    if (session) {
      session->Leave();
      if (args.stepped) runtime.Step(0);
      else runtime.RunFrame();
      endMatch();
    }
    // Calls in flight end before the controller does.
    for (int i = 0; i < 600 && app.flow() && app.flow()->busy(); ++i) {
      if (args.stepped) runtime.Step(kSteppedFrame);
      else runtime.RunFrame();
    }
  }
  platform::http::WaitForWorkers(5.0);
  return exitCode;
}

}  // namespace mtd::client
