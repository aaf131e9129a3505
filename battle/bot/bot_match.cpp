/*
 * Plays one complete match in this process, with a bot on each board and nobody connected, and
 * reports how it ended. RunBotMatch makes a BotMatch, whose Play first builds the network, scene,
 * manager and bots in that order, then runs frames until the match finishes or its time limit
 * passes. Set-up and play share one Runtime, so waiting for a set-up step also means running
 * frames. Bots reach the match through the ports made by MakeBotPort, which gives player 0's bot a
 * mirrored view. Co-op leaves the common set-up once player 0's deck is known and lets its deck
 * selection start the match.
 */
#include "battle/bot/bot_match.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "battle/abilities/effects/buffs_and_effects_manager.h"
#include "battle/bot/bot_deck_choice.h"
#include "battle/bot/bot_manager.h"
#include "battle/bot/bot_match_hooks.h"
#include "battle/bot/coop_bot_partner.h"
#include "battle/bot/manager_bot_port.h"
#include "battle/enemies/active_targets.h"
#include "battle/flow/game_manager.h"
#include "battle/units/unit_manager.h"
#include "platform/engine/game_object.h"
#include "platform/net/loopback_transport.h"
#include "platform/net/network.h"
#include "platform/net/network_identity.h"
#include "platform/tween/runner.h"

namespace battle::bot {

using platform::engine::GameObject;
using platform::engine::Runtime;

namespace {

// Code for failures of the match machinery itself; deck problems carry kNoBotDeck or
// kBotSetupFailed, so a caller can tell them apart.
constexpr const char* kMatchError = "bot_match";
// 2025-01-01 00:00 UTC, the epoch of every simulated match.
constexpr int64_t kEpochBase = 1735689600000;


// A match server hands its player list over from the matchmaking; here
// nobody is connected.
class NoPlayers : public flow::PlayerDirectory {
 public:
  int ServerGetPlayerIndexByConnectionId(int) const override { return -1; }
  platform::net::NetworkConnection* ConnectionOfPlayer(int) const override { return nullptr; }
};

// Position of the first equal id, or -1 when there is none. With ids a, b, c, looking up c gives
// 2. Callers must test for a negative result before using it as a kind.
int IndexOf(const std::vector<std::string>& ids, const std::string& id) {
  auto it = std::find(ids.begin(), ids.end(), id);
  return it == ids.end() ? -1 : static_cast<int>(it - ids.begin());
}

// Reads both sides at one moment. A player without a health or mana entry counts as 0, and the
// enemy fields keep their defaults when the scene has no targets. sharedRandomDrawn is left to the
// caller, because only the match knows the random state at its start.
BotMatchStatus StatusOf(flow::BaseGameManager& m, flow::MatchScene& scene, double seconds) {
  BotMatchStatus s;
  s.seconds = seconds;
  s.wave = m.Wave.Get();
  s.bossPhase = m.GetIsBossPhase();
  for (size_t p = 0; p < 2; ++p) {
    s.lives[p] = p < m.PlayerHealths.size() ? m.PlayerHealths[p] : 0;
    s.mana[p] = p < m.PlayerMana.size() ? m.PlayerMana[p] : 0;
    s.units[p] = static_cast<int>(scene.unitManager(static_cast<int>(p)).board().ActiveUnits().size());
    s.enemiesDone[p] = m.ServerEnemiesDone[p];
    s.leaks[p] = m.ServerLeaks[p];
    if (auto* targets = scene.targets()) {
      s.enemies[p] = targets->EnemyCount(static_cast<int>(p));
      s.completion[p] = targets->GetEnemyCompletionPercentage(static_cast<int>(p));
    }
  }
  return s;
}

}  // namespace

// Compares the sides through their printed text, so numbers count as equal when they agree to the
// stream's six significant digits: completions of 0.1234561 and 0.1234564 both print as 0.123456.
// An empty result means the sides are alike. Wave and boss phase are left out, as they belong to
// the match and not to a side.
std::string SideDifference(const BotMatchStatus& s) {
  auto side = [&](size_t p) {
    std::ostringstream o;
    o << "lives " << s.lives[p] << " mana " << s.mana[p] << " units " << s.units[p] << " done " << s.enemiesDone[p]
      << " leaks " << s.leaks[p] << " on path " << s.enemies[p] << " furthest " << s.completion[p];
    return o.str();
  };
  const std::string a = side(0), b = side(1);
  if (a == b) return {};
  std::ostringstream o;
  o << "at " << s.seconds << " s: " << a << " | " << b;
  return o.str();
}

namespace {

// The match and everything it owns, in the order they must go: the scene
// inside the Runtime's scope, then the network layer, then the Runtime.
class BotMatch {
 public:
  // Keeps references to both arguments, so they must outlive the match.
  BotMatch(const BotMatchOptions& options, const BotMatchContent& content)
      : options_(options), content_(content), runtime_(RuntimeOptionsFor(options)) {
    // Match lengths and timestamps follow the match's own time, so a seed
    // replays the same records.
    runtime_.SetEpochClock([this] {
      // Seconds become milliseconds: 12.5 s into the run reads as kEpochBase + 12500.
      return kEpochBase + static_cast<int64_t>(runtime_.time().unscaledTime() * 1000.0);
    });
  }

  ~BotMatch() {
    Runtime::Scope scope(runtime_);
    auto& tweens = runtime_.tweens();
    tweens.KillAll();
    // A pass with every tween dead runs nothing and drops them from the
    // runner's lists, so each object's destruction below, which kills the
    // tweens aimed at it, walks short lists instead of every tween the match
    // made (what the kills made stays, in its order, for those kills).
    tweens.Update(platform::tween::UpdateKind::Fixed, 0, 0);
    // The ports go first because they hold references into the scene and the manager. The bots
    // still point at their ports after this, so no frame may run from here on.
    ports_ = {};
    scene_.reset();
    network_.reset();
  }

  // Meant to be called once for each object. A set-up error returns before the first frame of Run,
  // and the scope covers both halves because each of them creates or updates engine objects.
  platform::Result<BotMatchResult> Play() {
    Runtime::Scope scope(runtime_);
    auto built = Build();
    if (!built.ok()) return built.error();
    return Run();
  }

 private:
  // Static because it runs while runtime_ is being constructed, before the members declared after
  // it exist.
  static platform::engine::RuntimeOptions RuntimeOptionsFor(const BotMatchOptions& o) {
    platform::engine::RuntimeOptions r;
    r.clock = o.realClock ? platform::engine::ClockKind::Real : platform::engine::ClockKind::Stepped;
    r.randomSeed = o.seed;
    r.fixedDeltaTime = o.fixedDeltaTime;
    // A target rate is passed only with the real clock; stepped time advances by frameSeconds on
    // each call, whatever the machine's speed.
    r.targetFrameRate = o.realClock ? o.frameRate : -1;
    r.frameClock = o.frameClock;
    return r;
  }

  void Frame() {
    if (options_.realClock) runtime_.RunFrame();
    else runtime_.Step(options_.frameSeconds);
    // Set-up frames count too, so the result's frames cover more than its seconds, which start
    // with Run.
    ++frames_;
  }

  // Runs frames until `done` or the limit of simulated seconds.
  template <class Done>
  bool FrameUntil(Done done, double seconds) {
    // The condition is tested before the clock, so nothing runs when it already holds, and a
    // result that arrives with the last frame still counts. With a limit of 1.0 and stepped frames
    // of 0.02 s this gives up after about 50 frames.
    const double end = runtime_.time().unscaledTime() + seconds;
    while (!done()) {
      if (runtime_.time().unscaledTime() >= end) return false;
      Frame();
    }
    return true;
  }

  // The order matters: the manager's configure callback uses the scene, the ports need the manager
  // and the scene, and the hooks need both bots. Starting the match comes last.
  platform::Result<void> Build() {
    auto& matchContent = content_.match;
    matchOptions_ = flow::MatchOptionsFor(matchContent, options_.arenaIndex);
    matchOptions_.isBotGamePlay = true;
    matchOptions_.isCoOpGamePlay = options_.coop;
    matchOptions_.mirroredSeeds = options_.mirrored;

    network_ = std::make_unique<platform::net::Network>(runtime_);
    transport_ = hub_.CreateEndpoint("match");
    auto listening = network_->server().Listen(*transport_, "match");
    if (!listening.ok()) return listening.error();

    scene_ = std::make_unique<flow::MatchScene>(runtime_, matchContent, true, options_.arenaIndex);
    if (!network_->server().Spawn(scene_->MakeBoardsObject(0)))
      return platform::Fail(kMatchError, "the boards could not be spawned");

    GameObject* go = GameObject::Create("GameManager");
    go->AddComponent<platform::net::NetworkIdentity>()->SetAssetId(flow::GameManager::ASSET);
    auto* gm = go->AddComponent<flow::GameManager>();
    gm->isBotGamePlay = true;
    gm->isCoOpGamePlay = options_.coop;
    gm->botName = "Bot";
    // Set before the spawn below, so the callback is in place whenever the manager asks for it.
    gm->configure = [this](flow::BaseGameManager& m) {
      m.SetOptions(matchOptions_);
      scene_->Attach(m);
      m.SetPlayerDirectory(&players_);
    };
    if (!network_->server().Spawn(go)) return platform::Fail(kMatchError, "the game manager could not be spawned");
    // The wait's own answer is ignored, since the null check after it also catches a timeout.
    FrameUntil([] { return flow::GameManager::Instance() != nullptr; }, 1.0);
    manager_ = flow::GameManager::Instance();
    if (!manager_) return platform::Fail(kMatchError, "no match manager");

    // Player 0 plays a bot deck of its own, chosen like the bot's.
    BotMatchMakingInput input;
    // A drawn trophy comes from the seeded source, so the same seed repeats it. Passing a trophy
    // skips this draw, which shifts the draws that follow, such as the deck choice.
    input.userTrophy = options_.trophy ? *options_.trophy : runtime_.random().Range(0, 4000);
    input.userWinRate = 50;
    input.arenaIndex = options_.arenaIndex;
    auto userDeck = options_.decks[0].empty() ? ChooseBotDeck(input, content_.bots, runtime_.random())
                                              : NamedDeck(options_.decks[0], options_.difficulties[0]);
    if (!userDeck.ok()) return userDeck.error();
    decks_[0] = userDeck.value().deck.name;
    difficulties_[0] = static_cast<int>(userDeck.value().deck.botDifficulty);
    auto user = PlayerFromBotDeck(userDeck.value().deck, matchOptions_);
    if (!user.ok()) return user.error();
    // PlayerFromBotDeck does not fill the trophy, so it is added here before the player is handed
    // over.
    user.value().Trophy = input.userTrophy;
    // Co-op leaves here: it sends the player data, builds the bots and starts the match along its
    // own path.
    if (options_.coop) return BuildCoop(user.value(), input.userTrophy);
    auto data = manager_->SetServerPlayerData({user.value()}, true, false);
    FrameUntil([&] { return data.IsCompleted(); }, 1.0);

    // Player 1: the bot match set-up; a failed choice aborts the start.
    std::optional<platform::Error> aborted;
    // The host reports a failure through this callback and not through a return value, so every
    // path below must look at aborted before going on.
    ManagerBotSetupHost host(*manager_, "Bot", [&](const platform::Error& e) { aborted = e; });
    if (!options_.decks[1].empty()) {
      auto botDeck = NamedDeck(options_.decks[1], options_.difficulties[1]);
      if (!botDeck.ok()) return botDeck.error();
      host.ApplyBotDeck(botDeck.value());
      if (aborted) return *aborted;
    } else if (options_.sameDeck || options_.mirrored) {
      // Both boards get the very same choice, player 0's difficulty included; difficulties[1] is
      // not consulted on this path.
      host.ApplyBotDeck(userDeck.value());
      if (aborted) return *aborted;
    } else {
      input.lastBotDeck = decks_[0];
      auto setUp = setup_.StartInitializeGameManager(input, content_.bots, nullptr, nullptr, std::nullopt,
                                                     runtime_.random(), host);
      FrameUntil([&] { return setUp.IsCompleted(); }, 1.0);
      if (aborted) return *aborted;
      // Completion is tested first so that Result is read only from a finished task. A timeout and
      // a negative answer end in the same error.
      if (!setUp.IsCompleted() || !setUp.Result()) return platform::Fail(kNoBotDeck, "the bot match set-up failed");
    }
    // Read back from the manager, so the result names the deck and difficulty it actually holds,
    // whichever path set them.
    decks_[1] = manager_->syncBotDeckName.Get();
    difficulties_[1] = static_cast<int>(manager_->botDifficulty);

    // One bot on each board; player 0's sees the match mirrored.
    for (int p = 0; p < 2; ++p) {
      // BotManager takes itself for player 1 in every match, so the port is told the real player p
      // and translates; for p = 0 the sides are swapped.
      ports_[static_cast<size_t>(p)] = MakeBotPort(*manager_, *scene_, input.userTrophy, p);
      bots_[static_cast<size_t>(p)] =
          runtime_.CreateGameObject(p == 0 ? "BotManager0" : "BotManager1")->AddComponent<BotManager>();
      bots_[static_cast<size_t>(p)]->SetMatch(ports_[static_cast<size_t>(p)].get());
      // Each bot plays at its own deck's difficulty.
      ports_[static_cast<size_t>(p)]->SetDifficulty(static_cast<core::BotDifficulty>(difficulties_[static_cast<size_t>(p)]));
      if (options_.mirrored) {
        // Two separate generators with one seed: each bot draws the same sequence, and one bot's
        // draws do not advance the other's. With a shared generator the two sides would drift
        // apart at the first draw.
        botRandoms_[static_cast<size_t>(p)] = platform::SeededRandom(options_.seed);
        bots_[static_cast<size_t>(p)]->SetRandom(&botRandoms_[static_cast<size_t>(p)]);
      }
    }
    runtime_.CreateGameObject("BotMatchHooks")->AddComponent<BotMatchHooks>(manager_, bots_);
    // The match seed is held between 3 and 2147483646, so seeds 0, 1, 2 and 3 give the same match
    // seed, although the Runtime itself was seeded with the raw value.
    manager_->SetMatchSeedSource([seed = options_.seed] { return std::clamp<int32_t>(seed, 3, 2147483646); });
    manager_->StartMatch();
    // Taken after the start, so draws made during set-up do not show as sharedRandomDrawn.
    sharedRandomAtStart_ = runtime_.random().GetState();
    return {};
  }

  // A configured bot deck by name, at `difficulty` when given.
  platform::Result<BotDeckChoice> NamedDeck(const std::string& name, std::optional<core::BotDifficulty> difficulty) const {
    // The first deck of that name wins. It is copied, so overriding the difficulty leaves the
    // shared content as it was.
    for (const auto& deck : content_.bots.BotDecks) {
      if (deck.name != name) continue;
      BotDeckChoice choice;
      choice.deck = deck;
      if (difficulty) choice.deck.botDifficulty = *difficulty;
      return choice;
    }
    return platform::Fail(kNoBotDeck, "no bot deck named " + name);
  }

  // The co-op set-up: the bot partner's decks, then the deck selection on
  // the server's countdown (player 0 reports in with its deck 0, the
  // partner confirms its shown deck), which starts the match.
  platform::Result<void> BuildCoop(const flow::ServerPlayer& user, int32_t userTrophy) {
    auto* coop = dynamic_cast<flow::BotCoOpGameManager*>(manager_);
    if (!coop) return platform::Fail(kMatchError, "no co-op match manager");
    std::optional<platform::Error> failed;
    // Set before the player data is sent. The callback returns nothing, so an error gets out
    // through failed, which is checked once the wait below is over.
    coop->setBotMatchMakingData = [&](flow::BotCoOpGameManager& m, const flow::ServerPlayer&) {
      auto r = SetBotMatchMakingData(m, content_.bots, userTrophy, runtime_.random());
      if (!r.ok()) failed = r.error();
    };
    // Set earlier than in a plain match, because here the manager starts the match by itself when
    // the selection ends.
    manager_->SetMatchSeedSource([seed = options_.seed] { return std::clamp<int32_t>(seed, 3, 2147483646); });
    auto data = manager_->SetServerPlayerData({user}, true, false);
    FrameUntil([&] { return data.IsCompleted(); }, 1.0);
    if (failed) return *failed;
    // The user name is "Bot " plus the deck name, so a co-op result lists "Bot X" where a plain
    // match lists "X".
    decks_[0] = user.Username;
    for (int p = 0; p < 2; ++p) {
      ports_[static_cast<size_t>(p)] = MakeBotPort(*manager_, *scene_, userTrophy, p);
      bots_[static_cast<size_t>(p)] =
          runtime_.CreateGameObject(p == 0 ? "BotManager0" : "BotManager1")->AddComponent<BotManager>();
      bots_[static_cast<size_t>(p)]->SetMatch(ports_[static_cast<size_t>(p)].get());
    }
    runtime_.CreateGameObject("BotMatchHooks")->AddComponent<BotMatchHooks>(manager_, bots_);
    coop->ReadyForDeckSelection(0, 0);
    // Taken before the deck selection runs, so draws made during the countdown do count as
    // sharedRandomDrawn in co-op.
    sharedRandomAtStart_ = runtime_.random().GetState();
    if (!FrameUntil([&] { return coop->coopGameStarted(); }, 15.0))
      return platform::Fail(kMatchError, "the co-op deck selection did not start the match");
    decks_[1] = manager_->syncBotDeckName.Get();
    difficulties_[1] = static_cast<int>(manager_->botDifficulty);
    return {};
  }

  // Time is measured from here, so set-up uses up none of timeLimit.
  platform::Result<BotMatchResult> Run() {
    const double start = runtime_.time().unscaledTime();
    double nextStatus = 0;
    auto seconds = [&] { return runtime_.time().unscaledTime() - start; };
    while (!manager_->finished() && seconds() < options_.timeLimit) {
      Frame();
      // The first status comes after the first frame. The due time moves by whole intervals, so
      // reports do not drift: with an interval of 1 and frames of 0.4 s they come at 0.4, 1.2 and
      // 2.0 s. At most one is sent per frame, so after a long frame the overdue ones follow on the
      // next frames.
      if (options_.onStatus && seconds() >= nextStatus) {
        BotMatchStatus status = StatusOf(*manager_, *scene_, seconds());
        status.sharedRandomDrawn = !(runtime_.random().GetState() == sharedRandomAtStart_);
        options_.onStatus(status);
        nextStatus += options_.statusInterval;
      }
    }
    BotMatchResult r;
    r.finished = manager_->finished();
    // A match stopped by the time limit has no winner, shown as -1.
    r.winner = r.finished ? manager_->winnerUserIndex() : -1;
    r.seconds = seconds();
    r.frames = frames_;
    // Taken afresh, since the last periodic status may be almost an interval old.
    r.last = StatusOf(*manager_, *scene_, r.seconds);
    r.last.sharedRandomDrawn = !(runtime_.random().GetState() == sharedRandomAtStart_);
    r.decks = decks_;
    r.difficulties = difficulties_;
    for (size_t p = 0; p < 2; ++p) {
      if (!bots_[p]) continue;
      r.botTicks[p] = bots_[p]->decisionTicks;
      r.mostActionsInTick[p] = bots_[p]->mostActionsInTick;
    }
    // Other matches fail this cast and keep the defaults of the co-op fields.
    if (auto* coop = dynamic_cast<flow::BaseCoOpGameManager*>(manager_)) {
      r.coopWave = coop->Wave.Get();
      r.finalBossHp = coop->finalBossHp;
      r.keys = coop->UserGetCoopResultByWave(coop->Wave.Get(), coop->finalBossHp, false).key;
      r.waveEnds = coop->waveEndCount();
      // Zero boss health counts only while the current wave is the final boss's.
      r.finalBossKilled = coop->CheckIfCurrentWaveIsFinalBoss() && coop->finalBossHp == 0;
    }
    return r;
  }

  const BotMatchOptions& options_;
  const BotMatchContent& content_;
  // Members are destroyed in reverse order, so the Runtime outlives the network and scene declared
  // after it, and the hub outlives its endpoint.
  Runtime runtime_;
  platform::net::LoopbackHub hub_;
  std::unique_ptr<platform::net::LoopbackTransport> transport_;
  std::unique_ptr<platform::net::Network> network_;
  std::unique_ptr<flow::MatchScene> scene_;
  flow::MatchOptions matchOptions_;
  NoPlayers players_;
  // Not owned: the manager is a component of the game object spawned in Build, and the bots
  // likewise live on the Runtime's objects.
  flow::BaseGameManager* manager_ = nullptr;
  BotMatchSetup setup_;
  std::array<std::unique_ptr<ManagerBotPort>, 2> ports_;
  std::array<BotManager*, 2> bots_{nullptr, nullptr};
  std::array<platform::SeededRandom, 2> botRandoms_;
  std::array<std::string, 2> decks_;
  std::array<int, 2> difficulties_{0, 0};
  int64_t frames_ = 0;
  platform::SeededRandom::State sharedRandomAtStart_;
};

}  // namespace

// The callbacks keep references to the manager and the scene, so both must outlive the returned
// port.
std::unique_ptr<ManagerBotPort> MakeBotPort(flow::BaseGameManager& manager, flow::MatchScene& scene,
                                            int32_t firstPlayerTrophy, int botPlayer) {
  BotMatchSources sources;
  // Looked up once, here. If the scene has no targets at this point, the port goes on reporting no
  // enemies, zero completion and no leading position.
  auto* targets = scene.targets();
  sources.enemyCount = [targets](int i) { return targets ? targets->EnemyCount(i) : 0; };
  sources.enemyCompletion = [targets](int i) { return targets ? targets->GetEnemyCompletionPercentage(i) : 0.0f; };
  // An empty answer means no enemy, which a zero vector could not tell apart from an enemy
  // standing at the origin.
  sources.leadingEnemyPosition = [targets](int i) -> std::optional<platform::Vector3> {
    enemies::Enemy* first = targets ? targets->FirstTarget(i) : nullptr;
    if (!first) return std::nullopt;
    return first->transform().position();
  };
  sources.firstPlayerTrophy = [firstPlayerTrophy] { return firstPlayerTrophy; };
  // Merges as each board counts them (the bot's merges included).
  sources.mergeCount = [&scene](int i) { return scene.unitManager(i).GetTotalMergeCount(); };
  // The buffs the server's units hold (a unit without its buffs component,
  // as on a client, holds none).
  auto buffsOf = [](const units::Unit& u) { return u.GetComponent<abilities::BuffsAndEffectsManager>(); };
  sources.hasChameleonBuff = [buffsOf](const units::Unit& u) {
    const auto* b = buffsOf(u);
    return b && b->Held().chameleonBuff != nullptr;
  };
  sources.hasNurseBuff = [buffsOf](const units::Unit& u) {
    const auto* b = buffsOf(u);
    return b && b->Held().NurseBuff != nullptr;
  };
  sources.hasClockDebuff = [buffsOf](const units::Unit& u) {
    const auto* b = buffsOf(u);
    return b && b->HasClockDebuff();
  };
  // The tutorial opening's scripted summons.
  sources.tutorialSummon = [&manager](int p, int manaChange, int deckSlot) {
    manager.SummonTutoUpdate(p, manaChange, deckSlot);
  };
  // Boards and board ports are passed in match order, 0 then 1, for either bot; botPlayer alone
  // tells the port which side is its own.
  return std::make_unique<ManagerBotPort>(
      manager, std::array<units::Board*, 2>{&scene.unitManager(0).board(), &scene.unitManager(1).board()},
      std::array<flow::BoardPort*, 2>{&scene.boardPort(0), &scene.boardPort(1)}, std::move(sources), botPlayer);
}

// Turns the deck's ids into indexes of the match's own unit and hero lists, so the options must
// come from the same content the match plays. One unknown id fails the whole player, which keeps a
// shortened deck out of the match.
platform::Result<flow::ServerPlayer> PlayerFromBotDeck(const core::lobby::BotDeckSO& deck,
                                                    const flow::MatchOptions& options) {
  flow::ServerPlayer p;
  p.Username = "Bot " + deck.name;
  p.isBot = true;
  p.CriticalDamage = 150;
  p.BotCriticalDamage = 150;
  p.HeroCooldownReduction = deck.heroCooldownReduction;
  for (const auto& card : deck.units) {
    const int kind = IndexOf(options.unitIds, card.id);
    if (kind < 0) return platform::Fail(kBotSetupFailed, "bot deck " + deck.name + " names unknown unit " + card.id);
    // UnitIndexes and UnitLevels run in parallel, so both grow in the same pass, after the id has
    // been checked.
    p.Deck.UnitIndexes.push_back(kind);
    // Levels start at 1: a card with rankLevel 0 is entered as 1, one with 4 stays 4.
    p.Deck.UnitLevels.push_back(std::max(1, card.rankLevel));
  }
  p.Deck.HeroIndex = IndexOf(options.heroIds, deck.hero.id);
  if (p.Deck.HeroIndex < 0)
    return platform::Fail(kBotSetupFailed, "bot deck " + deck.name + " names unknown hero " + deck.hero.id);
  p.Deck.HeroLevel = std::max(1, deck.hero.rankLevel);
  return p;
}

// The bot sections are read by a callback during the match content's own load, so the lobby
// document is handed over instead of being loaded a second time here.
platform::Result<BotMatchContent> BotMatchContent::Load(const std::string& dataFolder) {
  BotMatchContent c;
  // The bot sections are in the lobby document.
  auto match = flow::MatchContent::Load(
      dataFolder, [&c](const nlohmann::ordered_json& lobbyDocument) { c.bots = core::lobby::BotSections::Read(lobbyDocument); });
  if (!match.ok()) return match.error();
  c.match = std::move(match.value());
  // Bot section errors join the match's list and do not stop the load by themselves; one usable
  // deck is enough to go on.
  for (const auto& e : c.bots.errors)
    c.match.errors.push_back(platform::Error{e.code, "lobby/lobby_config.json: " + e.message});
  if (c.bots.BotDecks.empty()) {
    // Say why: the decks that were there and could not be read.
    std::string why = "lobby/lobby_config.json: no usable bot deck in \"bot_decks\"";
    // This lists every error collected, those of the match content included, because the bot
    // errors were merged into that list above.
    for (const auto& e : c.match.errors) why += "\n  " + e.message;
    return platform::Fail(kNoBotDeck, why);
  }
  return c;
}

// The result is a value of its own, so it stays valid after the match and its Runtime are torn
// down on return.
platform::Result<BotMatchResult> RunBotMatch(const BotMatchOptions& options, const BotMatchContent& content) {
  BotMatch match(options, content);
  return match.Play();
}

}  // namespace battle::bot
