/*
 * Runs a match against a bot inside one process, with a server Runtime and the client's Runtime
 * joined by a loopback transport. The constructor builds both ends. ServerFrame then steps the
 * server and calls Advance, which moves the set-up on by polling, from the connection through
 * player data and the bot to Playing. Engine calls depend on the current Runtime, so code for
 * either side opens a Runtime::Scope on it first. Commands go to the networked player object,
 * except that the tutorial's presses run directly on the server manager. A failure at any stage
 * ends in Stage::Failed, after which the server is no longer stepped.
 */
#include "battle/screen/local_match.h"

#include <algorithm>
#include <utility>
#include <cmath>

#include "battle/bot/bot_deck_choice.h"
#include "battle/bot/bot_manager.h"
#include "battle/bot/bot_match_hooks.h"
#include "battle/bot/manager_bot_port.h"
#include "battle/bot/bot_tutorial.h"
#include "battle/screen/tutorial_manager.h"
#include "battle/units/board.h"
#include "battle/units/unit.h"
#include "battle/units/unit_manager.h"
#include "core/service.h"
#include "core/services/analytics.h"
#include "core/services/backend_hooks.h"
#include "core/services/player_data.h"
#include "battle/flow/game_manager.h"
#include "platform/base/log.h"
#include "platform/engine/game_object.h"
#include "platform/net/loopback_transport.h"
#include "platform/net/network.h"
#include "platform/net/network_identity.h"
#include "platform/tween/runner.h"

namespace battle::screen {

using platform::engine::GameObject;
using platform::engine::Runtime;

namespace {

constexpr const char* kAddress = "match";
// A stage that has not moved on after this many server seconds failed.
constexpr double kStageLimit = 5.0;

// Used on both sides: the server spawns the object and the client's spawn handler builds its
// counterpart. The asset id set here has to be the one that handler is registered under.
GameObject* MakePlayerObject() {
  GameObject* go = GameObject::Create("Player");
  go->AddComponent<platform::net::NetworkIdentity>()->SetAssetId(kPlayerAsset);
  go->AddComponent<flow::PlayerBattleManager>();
  return go;
}

// The avatar stream's seed, apart from the match's own.
int32_t AvatarSeed(int32_t seed) { return static_cast<int32_t>(static_cast<uint32_t>(seed) * 2654435761u ^ 0x5a17u); }

// The content's avatar list as the bot's avatar draw reads it; an avatar of
// neither a unit nor a hero keeps its place but shows no kind.
std::vector<bot::BotAvatar> BotAvatars(const std::vector<core::AvatarSO>& avatars) {
  std::vector<bot::BotAvatar> out;
  out.reserve(avatars.size());
  for (const core::AvatarSO& a : avatars) {
    const bool other = a.AvatarType != core::AvatarType::Unit && a.AvatarType != core::AvatarType::Hero;
    // Only the shown index changes for other avatar types. A unit avatar with avatarIndex 7 gives
    // {ID, false, 7}, while one that is neither unit nor hero gives {ID, false, -1}, so list
    // positions still match the content's.
    out.push_back({a.ID, a.AvatarType == core::AvatarType::Hero, other ? -1 : a.avatarIndex});
  }
  return out;
}

GameObject* MakeGameManagerObject() {
  GameObject* go = GameObject::Create("GameManager");
  go->AddComponent<platform::net::NetworkIdentity>()->SetAssetId(flow::GameManager::ASSET);
  go->AddComponent<flow::GameManager>();
  return go;
}

}  // namespace

// The server's view of who is connected: the one client is player 0, the
// bot (player 1) has no connection.
class LocalBotMatch::Directory : public flow::PlayerDirectory {
 public:
  // Null until Advance finds a ready connection. Until then every id maps to -1 and player 0 has
  // no connection.
  platform::net::NetworkConnection* player = nullptr;
  int ServerGetPlayerIndexByConnectionId(int id) const override {
    return player && player->connectionId() == id ? 0 : -1;
  }
  platform::net::NetworkConnection* ConnectionOfPlayer(int p) const override { return p == 0 ? player : nullptr; }
};

// Builds the server end, then the client end, and starts connecting; the players, manager and bot
// come later through Advance. The spawn handlers and configure callbacks capture this, so the
// object must stay at one address while its networks live.
LocalBotMatch::LocalBotMatch(Runtime& client, const bot::BotMatchContent& content, LocalMatchOptions options,
                             flow::MatchScreenPort* screen)
    : client_(client),
      content_(content),
      options_(options),
      screen_(screen),
      matchOptions_(flow::MatchOptionsFor(content.match, options.arenaIndex)),
      players_(std::make_unique<Directory>()),
      avatarRandom_(AvatarSeed(options.seed)) {
  // Both managers receive these same options through their configure callbacks, so the flags have
  // to be set before either is spawned.
  matchOptions_.isBotGamePlay = true;
  matchOptions_.isTutorial = options.tutorial;
  if (options.tutorial) tutorialView_ = std::make_unique<TutorialView>();
  platform::engine::RuntimeOptions serverOptions;
  serverOptions.randomSeed = options.seed;
  serverOptions.fixedDeltaTime = options.fixedDeltaTime;
  // The server has its own Runtime and so its own clock, tweens and random stream. That stream
  // starts from options.seed and feeds the user's deck choice and the bot set-up.
  server_ = std::make_unique<Runtime>(serverOptions);
  hub_ = std::make_unique<platform::net::LoopbackHub>();
  serverTransport_ = hub_->CreateEndpoint("server");
  clientTransport_ = hub_->CreateEndpoint("client");

  {
    Runtime::Scope scope(*server_);
    serverNet_ = std::make_unique<platform::net::Network>(*server_);
    auto listening = serverNet_->server().Listen(*serverTransport_, kAddress);
    if (!listening.ok()) {
      Fail("the match server cannot listen: " + listening.error().message);
      // Leaving here keeps the server scene, client network and client scene null, which is why
      // Retire and the destructor test pointers before using them.
      return;
    }
    serverScene_ = std::make_unique<flow::MatchScene>(*server_, content_.match, true, options.arenaIndex);
  }
  Runtime::Scope scope(client_);
  clientNet_ = std::make_unique<platform::net::Network>(client_);
  clientScene_ = std::make_unique<flow::MatchScene>(client_, content_.match, false, options.arenaIndex);
  auto& c = clientNet_->client();
  // All handlers are registered before Connect, so that no spawn message can arrive for an asset
  // the client cannot build.
  flow::RegisterManagerSpawnHandlers(c);
  c.RegisterSpawnHandler(kPlayerAsset, [](const platform::net::SpawnInfo&) { return MakePlayerObject(); });
  c.RegisterSpawnHandler(flow::MatchScene::BOARDS_ASSET,
                         [this](const platform::net::SpawnInfo&) { return clientScene_->MakeBoardsObject(0); });
  c.RegisterSpawnHandler(flow::GameManager::ASSET, [this](const platform::net::SpawnInfo&) {
    GameObject* go = MakeGameManagerObject();
    // The client's copy gets the options, its scene and the screen. The server's copy, configured
    // in Advance, gets a player directory and, outside the tutorial, a backend instead.
    go->GetComponent<flow::GameManager>()->configure = [this](flow::BaseGameManager& m) {
      m.SetOptions(matchOptions_);
      clientScene_->Attach(m);
      m.SetScreen(screen_);
    };
    return go;
  });
  auto connecting = c.Connect(*clientTransport_, kAddress);
  if (!connecting.ok()) Fail("the client cannot join the match: " + connecting.error().message);
}

// Takes down only the client side, leaving the client Runtime usable for something else. The
// server objects stay until the destructor, but Stage::Failed keeps ServerFrame from stepping
// them. The stage is set directly rather than through Fail, so no error is logged.
void LocalBotMatch::Retire() {
  Runtime::Scope scope(client_);
  if (clientNet_) clientNet_->Stop();
  if (clientScene_) clientScene_->DestroyObjects();
  stage_ = Stage::Failed;
  failure_ = "retired";
}

LocalBotMatch::~LocalBotMatch() {
  // Networks stop first (their clean-up hands spawned enemies back to the
  // scenes' pools), then the scenes go inside their Runtime's scope.
  {
    Runtime::Scope scope(client_);
    if (clientNet_) clientNet_->Stop();
  }
  {
    Runtime::Scope scope(*server_);
    if (serverNet_) serverNet_->Stop();
    // Pending tweens go before the bot port and scene, so no callback can run against objects
    // already destroyed. The port was made from the scene and therefore goes before it.
    server_->tweens().KillAll();
    botPort_.reset();
    serverScene_.reset();
    serverNet_.reset();
  }
  Runtime::Scope scope(client_);
  clientScene_.reset();
  clientNet_.reset();
}

// The message is logged before it is moved into failure_. Callers inside Advance return at once,
// so the rest of their stage does not run.
void LocalBotMatch::Fail(std::string why) {
  platform::log::Error("local match: {}", why);
  failure_ = std::move(why);
  stage_ = Stage::Failed;
}

void LocalBotMatch::ServerFrame(float dt) {
  if (stage_ == Stage::Failed || tutorialFinished_) return;
  {
    Runtime::Scope scope(*server_);
    // A negative frame time counts as zero, so the server clock cannot run backwards. Advance and
    // the tutorial check follow the step and see its results in the same frame.
    server_->Step(std::max(dt, 0.0f));
    Advance();
    CheckTutorialEnd();
  }
  // The tutorial's local result reaches the screen on the client's Runtime.
  if (tutorialResult_) {
    // The result is copied and cleared before the screen is called, so it is delivered once. If
    // the step above also set tutorialFinished_, the result still gets through this frame, because
    // that flag is tested only at the top.
    const flow::MatchResultValues result = *tutorialResult_;
    tutorialResult_.reset();
    // No end-of-match call brings the records here: the phone was the
    // match server, so its result panel shows the server's statistics.
    flow::UserStatsSerializable own, other;
    if (serverManager_) {
      // The statistics are read under the server's scope, which closes before the client's opens
      // for writing them to the client scene.
      Runtime::Scope scope(*server_);
      own = serverManager_->GetUserStats(0);
      other = serverManager_->GetUserStats(1);
    }
    Runtime::Scope scope(client_);
    clientScene_->statistics().SetUserStats(own, other);
    if (screen_) screen_->ActivateBattleEndPanel(result, "", 0, 0, {0, 0});
  }
}

template <class F>
void LocalBotMatch::OnServer(F&& fn) {
  // Runs the function at once rather than queuing it, so callers may capture locals by reference.
  // After a failure or the tutorial's end the call is dropped without notice.
  if (!server_ || stage_ == Stage::Failed || tutorialFinished_) return;
  Runtime::Scope scope(*server_);
  fn();
}

// The tutorial match: both sides play the fixed tutorial decks, the bot
// waits for the script to release it, and the match starts at once.
void LocalBotMatch::StartTutorial() {
  // Replaces the match-making data after the ordinary player data has completed, since the
  // tutorial shares the earlier stages with a normal match.
  bot::SetTutorialMatchMakingData(*serverManager_, "Bot");
  botPort_ = bot::MakeBotPort(*serverManager_, *serverScene_, options_.trophy, 1);
  bot_ = server_->CreateGameObject("BotManager1")->AddComponent<bot::BotManager>();
  bot_->IsTutorialGameplay = true;
  bot_->SetMatch(botPort_.get());
  // The array is indexed by player: slot 0 is the human and stays null, slot 1 is the bot.
  server_->CreateGameObject("BotMatchHooks")
      ->AddComponent<bot::BotMatchHooks>(serverManager_, std::array<bot::BotManager*, 2>{nullptr, bot_});
  // The seed is clamped to 3..2147483646, so an option of 0 gives 3 and 2147483647 gives
  // 2147483646. The source is set before StartMatch so that the match can draw on it.
  serverManager_->SetMatchSeedSource([seed = options_.seed] { return std::clamp<int32_t>(seed, 3, 2147483646); });
  serverManager_->StartMatch();
  // The bot starts with the match and waits for the script to let it summon.
  bot_->StartBotGameplay(false);
  // The phases go to the backend through the flow controller and to
  // analytics at once, where the phone has them.
  TutorialReports reports;
  // Both reports are raised by the server's script but look up their services on the client's
  // Runtime. Where a service is absent, only the log line remains.
  reports.funnelStep = [this](int step) {
    platform::log::Info("tutorial: onboarding step {}", step);
    if (auto* funnel = core::Service<core::OnboardingFunnel>::Get(client_)) funnel->UAEvent(step);
  };
  reports.logPhase = [this](int phase) {
    platform::log::Info("tutorial_phase_1 {}", phase);
    if (auto* hooks = core::Service<core::PlayerDataHooks>::Get(client_)) hooks->TutorialProgressLog(phase);
    if (auto* analytics = core::Service<core::AnalyticsServices>::Get(client_))
      analytics->LogEvent("tutorial_phase_1", std::nullopt, nlohmann::json{{"phase", phase}}, std::nullopt, std::nullopt);
  };
  TutorialManager::Match m{serverManager_, serverScene_.get(), bot_};
  tutorial_ = server_->CreateGameObject("TutorialManager")
                  ->AddComponent<TutorialManager>(
                      m, options_.tutorialScript ? *options_.tutorialScript : TutorialScript::Default(),
                      tutorialView_.get(), reports);
  serverScene_->SetTutorialMergeScript(tutorial_.get());
  stage_ = Stage::Playing;
}

// The match manager ended the tutorial match: the step-completed banner for
// 3 s, then the local win, the stored flag and the local server stopped.
void LocalBotMatch::CheckTutorialEnd() {
  // Called every server frame; tutorialEndStarted_ makes the end sequence start only once,
  // although finished() may stay true.
  if (!options_.tutorial || tutorialEndStarted_ || !finished()) return;
  tutorialEndStarted_ = true;
  bot::TutorialEndHost host;
  host.showStepCompleted = [this](const std::string& text) {
    // Without a localised text, the script's own for its last step.
    const auto* texts = tutorial_.get() ? &tutorial_->script().stepCompletedTexts : nullptr;
    // A non-empty text wins. An empty one is replaced by the script's fourth entry, index 3; with
    // fewer than four entries it stays empty.
    tutorialView_->stepCompletedText = !text.empty() || !texts || texts->size() < 4 ? text : (*texts)[3];
    tutorialView_->Show("tutorialStepCompleted", true);
  };
  host.hideStepCompleted = [this] { tutorialView_->Show("tutorialStepCompleted", false); };
  host.finish = [this](const flow::MatchResultValues& result) {
    // Only stored here, because this callback belongs to the server's side. ServerFrame hands it
    // to the screen under the client's scope.
    tutorialResult_ = result;
    // The fixed result is the win the script leads to; a player who
    // surrendered lost.
    if (serverManager_ && serverManager_->winnerUserIndex() == 1) {
      tutorialResult_->success = false;
      tutorialResult_->winRate = 0;
    }
  };
  host.setFirstTutorialMatchFinished = [this] {
    platform::log::Info("tutorial: first tutorial match finished (phase 403)");
    if (auto* hooks = core::Service<core::PlayerDataHooks>::Get(client_)) {
      hooks->SetFirstTutorialMatchFinished();
      hooks->TutorialProgressLog(403);
    }
  };
  // Destroys nothing: the flag stops ServerFrame and OnServer, and the server objects remain until
  // the destructor.
  host.killLocalServer = [this] { tutorialFinished_ = true; };
  bot::StartTutorialMatchEnd(client_.settings(), std::move(host));
}

TutorialManager* LocalBotMatch::tutorial() const { return tutorial_.get(); }

void LocalBotMatch::TutorialStart() {
  OnServer([this] {
    // The press counts only while the script shows the button, so a late or repeated tap cannot
    // advance a step.
    if (auto* t = tutorial_.get(); t && tutorialView_->Shown("tutorialStartButton")) t->StartTutorial();
  });
}

void LocalBotMatch::TutorialNext() {
  OnServer([this] {
    if (auto* t = tutorial_.get(); t && tutorialView_->Shown("usefulButton")) t->NextStepButton();
  });
}

// Handles one stage per call and never waits: a stage whose condition is not met breaks out and is
// tried again next frame. Must run inside the server's scope, as ServerFrame calls it.
void LocalBotMatch::Advance() {
  const double now = server_->time().unscaledTime();
  const Stage before = stage_;
  switch (stage_) {
    case Stage::Connecting: {
      for (auto* conn : serverNet_->server().connections()) {
        // The first ready connection becomes player 0 and the loop ends there. The directory is
        // filled before the spawns, so the manager can resolve the player from the start.
        if (!conn->isReady()) continue;
        players_->player = conn;
        if (!serverNet_->server().SpawnPlayer(*conn, MakePlayerObject())) return Fail("the player could not be spawned");
        if (!serverNet_->server().Spawn(serverScene_->MakeBoardsObject(0))) return Fail("the boards could not be spawned");
        GameObject* go = MakeGameManagerObject();
        auto* gm = go->GetComponent<flow::GameManager>();
        gm->isBotGamePlay = true;
        gm->botName = "Bot";
        // Assigned before Spawn, so it is in place whenever the manager runs it.
        gm->configure = [this](flow::BaseGameManager& m) {
          m.SetOptions(matchOptions_);
          if (!options_.tutorial) m.SetBackend(options_.backend);
          serverScene_->Attach(m);
          m.SetPlayerDirectory(players_.get());
        };
        if (!serverNet_->server().Spawn(go)) return Fail("the game manager could not be spawned");
        stage_ = Stage::Spawned;
        break;
      }
      break;
    }
    case Stage::Spawned: {
      // The server's scope is current, so this is the server's manager and not the client's. Null
      // only means waiting another frame.
      serverManager_ = flow::GameManager::Instance();
      if (!serverManager_) break;
      bot::BotMatchMakingInput input;
      input.userTrophy = options_.trophy;
      input.userWinRate = 50;
      input.arenaIndex = options_.arenaIndex;
      // The human's deck is drawn by the same chooser as a bot's, from the trophies, arena and a
      // fixed win rate of 50.
      auto userDeck = bot::ChooseBotDeck(input, content_.bots, server_->random());
      if (!userDeck.ok()) return Fail(userDeck.error().message);
      auto user = bot::PlayerFromBotDeck(userDeck.value().deck, matchOptions_);
      if (!user.ok()) return Fail(user.error().message);
      user.value().Username = "You";
      user.value().Trophy = options_.trophy;
      user.value().UserId = options_.userId;
      // Only the user is in the list; the bot's side is set up afterwards. The returned operation
      // is kept and polled in the next stage.
      data_ = serverManager_->SetServerPlayerData({user.value()}, true, false);
      stage_ = Stage::DataSent;
      break;
    }
    case Stage::DataSent: {
      if (!data_->IsCompleted()) break;
      if (options_.tutorial) {
        StartTutorial();
        break;
      }
      bot::BotMatchMakingInput input;
      input.userTrophy = options_.trophy;
      input.userWinRate = 50;
      input.arenaIndex = options_.arenaIndex;
      // Held as a member because the set-up started below runs over several frames and works
      // through a reference to this host.
      setupHost_ = std::make_unique<bot::ManagerBotSetupHost>(
          *serverManager_, "Bot", [this](const platform::Error& e) { aborted_ = e.message; },
          BotAvatars(content_.match.avatars), &avatarRandom_);
      setUp_ = setup_.StartInitializeGameManager(input, content_.bots, nullptr, nullptr, std::nullopt,
                                                 server_->random(), *setupHost_);
      stage_ = Stage::BotSetUp;
      break;
    }
    case Stage::BotSetUp: {
      // Tested before completion, so an abort reports its own message instead of the general one
      // below.
      if (!aborted_.empty()) return Fail(aborted_);
      if (!setUp_->IsCompleted()) break;
      if (!setUp_->Result()) return Fail("the bot match set-up failed");
      botPort_ = bot::MakeBotPort(*serverManager_, *serverScene_, options_.trophy, 1);
      bot_ = server_->CreateGameObject("BotManager1")->AddComponent<bot::BotManager>();
      bot_->SetMatch(botPort_.get());
      server_->CreateGameObject("BotMatchHooks")
          ->AddComponent<bot::BotMatchHooks>(serverManager_, std::array<bot::BotManager*, 2>{nullptr, bot_});
      serverManager_->SetMatchSeedSource([seed = options_.seed] { return std::clamp<int32_t>(seed, 3, 2147483646); });
      serverManager_->StartMatch();
      stage_ = Stage::Playing;
      break;
    }
    case Stage::Playing:
    case Stage::Failed:
      break;
  }
  // The limit is per stage, not for the whole set-up. A stage entered at 2.0 s fails on the first
  // frame after 7.0 s; Playing has no limit.
  if (stage_ != before) stageStarted_ = now;
  else if (stage_ != Stage::Playing && stage_ != Stage::Failed && now - stageStarted_ > kStageLimit)
    Fail("the match set-up did not finish");
}

flow::BaseGameManager* LocalBotMatch::clientManager() const {
  // Selects the client's manager; the same Instance call under the server's scope gives the
  // server's.
  Runtime::Scope scope(client_);
  return flow::GameManager::Instance();
}

flow::PlayerBattleManager* LocalBotMatch::Player() const {
  auto* identity = clientNet_ ? clientNet_->client().localPlayer() : nullptr;
  return identity ? identity->gameObject().GetComponent<flow::PlayerBattleManager>() : nullptr;
}

int LocalBotMatch::LocalPlayerIndex() const {
  auto* m = clientManager();
  return m ? m->localPlayerIndex() : -1;
}

int LocalBotMatch::PingMilliseconds() const {
  // The round trip is in seconds, so 0.0126 becomes 12.6 and is rounded to 13. Without a client
  // network it is 0.
  return clientNet_ ? static_cast<int>(std::lround(clientNet_->time().rtt() * 1000.0)) : 0;
}

float LocalBotMatch::Countdown() const {
  auto* m = clientManager();
  // Has just two values: 1 until the client's manager exists and reports the game started, then 0.
  return m && m->isGameStarted.Get() ? 0.0f : 1.0f;
}

void LocalBotMatch::Deliver(const flow::MatchCommand& command) {
  // A true result means the tutorial took the command, even if it refused the press, and nothing
  // is sent over the network.
  if (options_.tutorial && std::visit([this](const auto& row) { return InTutorial(row); }, command)) return;
  flow::DeliverCommand(Player(), command);
}

// In the tutorial the presses run on the phone's own server through the
// script, and only those the script has enabled.
bool LocalBotMatch::InTutorial(const flow::command::Summon&) {
  OnServer([this] {
    TutorialManager* t = tutorial_.get();
    if (!t) return;
    // A press the step does not take yet is told, not swallowed.
    if (!tutorialView_->Enabled("summonButton")) {
      tutorialView_->RefuseSummon(SummonRefusal::NotNow);
      return;
    }
    // The summon comes first, then the script's useful button is pressed on the player's behalf.
    t->SummonTutorialUnit();
    t->UsefulButton();
  });
  return true;
}

bool LocalBotMatch::InTutorial(const flow::command::Merge& c) {
  OnServer([&] {
    int fromX = c.fromX, fromY = c.fromY, toX = c.toX, toY = c.toY;
    TutorialManager* t = tutorial_.get();
    if (!t || !t->MergeInputEnabled()) return;
    // The board is five columns by three rows, x 0..4 and y 0..2; a drag from outside it is
    // ignored.
    if (fromX < 0 || fromX > 4 || fromY < 0 || fromY > 2) return;
    // While the script names a pair, only its units may be dragged, either
    // onto the other; the merge is made as the script lists it (the first
    // onto the second), so the merged unit stands where the lesson expects.
    auto& board = serverScene_->unitManager(0).board();
    const units::GridSlot* from = board.GetGridSlot(fromX, fromY);
    if (!from || !from->unit) return;
    const auto& pair = t->MergeUnitList();
    if (pair.size() >= 2 && pair[1] == from->unit) {
      const units::GridSlot* to = toX >= 0 && toX <= 4 && toY >= 0 && toY <= 2 ? board.GetGridSlot(toX, toY) : nullptr;
      if (!to || to->unit != pair[0]) return;
      // Say the pair is A at (1,0) and B at (3,0). Dragging B onto A arrives as (3,0) to (1,0) and
      // is turned into (1,0) to (3,0).
      std::swap(fromX, toX);
      std::swap(fromY, toY);
    } else if (!pair.empty() && pair[0] != from->unit) {
      // The dragged unit is not the one the script expects. With an empty pair list this branch is
      // not reached and any unit may be dragged.
      return;
    }
    serverManager_->TutorialMerge(0, fromX, fromY, toX, toY);
  });
  return true;
}

bool LocalBotMatch::InTutorial(const flow::command::UpgradeUnit& c) {
  OnServer([&] {
    const int deckSlot = c.deckSlot;
    TutorialManager* t = tutorial_.get();
    if (!t || deckSlot < 0 || deckSlot > 4) return;
    const TutorialView& v = *tutorialView_;
    if (deckSlot == TutorialManager::SPECIFIC_UPGRADE_SLOT && v.Enabled("specificUpgradeButton") &&
        t->IsTutorialUpgradeEnabled()) {
      // A negative result means no upgrade was made, so the script is not told and the step stays
      // open. The return keeps one press from also taking the ordinary path below.
      if (serverManager_->TutorialUpgrade(deckSlot) >= 0) t->FireDragonUpgradeClicked();
      return;
    }
    static constexpr const char* kButtons[] = {"upgrade1", "upgrade2", "upgrade3", "upgrade4", "upgrade5"};
    // Slots count from 0 and the button names from 1, so slot 2 checks "upgrade3". The mana
    // release flag must be set as well as the button enabled.
    if (v.Enabled(kButtons[deckSlot]) && v.firstMatchTutorialManaChangeRelease) serverManager_->TutorialUpgrade(deckSlot);
  });
  return true;
}

bool LocalBotMatch::InTutorial(const flow::command::HeroSpell&) {
  OnServer([this] {
    TutorialManager* t = tutorial_.get();
    if (!t || !tutorialView_->Enabled("heroSpellButton")) return;
    // The script hears of the press before the server casts the spell.
    t->HeroSpellClicked();
    serverManager_->TutorialHeroSpell();
  });
  return true;
}

}  // namespace battle::screen
