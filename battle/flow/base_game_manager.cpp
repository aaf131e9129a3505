/*
 * Runs a two-player battle in which the server decides mana, summon prices, power-ups, hero spells
 * and the end of the match, and clients mirror the results on their boards and screen. Set-up
 * stores the players and decks, StartMatch seeds the random generators and prepares the first
 * wave, and ClientFinish closes the match once. A player's request enters through a Cmd method,
 * which maps the connection to a player index, checks it, changes the synchronised lists, counters
 * and board, and answers with an Rpc. Bot and tutorial calls join the same update methods behind
 * the connection check. Server state is indexed by player, client decks and boards by side (0 own,
 * 1 opponent), so client handlers translate through localPlayerIndex_.
 */
#include "battle/flow/base_game_manager.h"
#include "battle/flow/total_unit_damage_calculator.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "battle/enemies/enemy.h"
#include "battle/flow/afk_detector.h"
#include "battle/flow/player_battle_manager.h"
#include "battle/units/faction_skills.h"
#include "battle/units/unit.h"
#include "battle/units/board.h"
#include "battle/units/unit_manager.h"
#include "platform/base/log.h"
#include "platform/engine/runtime.h"
#include "platform/engine/game_object.h"
#include "platform/net/connection.h"
#include "platform/net/network_identity.h"
#include "platform/tween/runner.h"

namespace battle::flow {

using platform::net::CommandOptions;
using platform::net::NetworkConnection;

namespace {
// An index outside the table, negative ones included, yields an empty string instead of a read
// past the end, so a card with an unknown kind still gets through set-up, with an empty id or
// name.
std::string IdOf(const std::vector<std::string>& ids, int index) {
  return index >= 0 && index < static_cast<int>(ids.size()) ? ids[static_cast<size_t>(index)] : std::string();
}
std::string NameOf(const std::vector<std::string>& names, int index) { return IdOf(names, index); }

// Mana sums saturate: a gain at the top of int's range must not overflow it.
int SaturatedSum(int64_t a, int64_t b) {
  // The int arguments widen to 64 bits before they are added, so the sum itself cannot wrap; the
  // clamp then brings it back into range. 2147483647 + 10 stays 2147483647.
  return static_cast<int>(
      std::clamp<int64_t>(a + b, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}
}  // namespace

MatchKind MatchKindFor(bool isBotGamePlay, bool isCoOpGamePlay) {
  if (isBotGamePlay) return isCoOpGamePlay ? MatchKind::BotCoOp : MatchKind::BotPvP;
  return isCoOpGamePlay ? MatchKind::CoOp : MatchKind::PvP;
}

// The detector's view of the match: summons from the match counters, and
// warnings through the player's own networked player object.
class BaseGameManager::AfkHost final : public AfkDetectorHost {
 public:
  explicit AfkHost(BaseGameManager& m) : m_(m) {}
  int SummonCount(int p) const override { return ValidPlayer(p) ? m_.ServertotalSummonAmount[static_cast<size_t>(p)] : 0; }
  bool HasConnection(int p) const override { return Connection(p) != nullptr; }
  bool SendWarning(int p, AfkWarnTypes type) override {
    return Send(p, type, &PlayerBattleManager::RpcSendAfkWaring);
  }
  bool SendTeammateWarning(int p, AfkWarnTypes type) override {
    return Send(p, type, &PlayerBattleManager::RpcSendAfkTeammateWaring);
  }

 private:
  // Null when the player index is invalid, no player manager is set or the player has no
  // connection; HasConnection and Send both rest on this one test.
  platform::net::NetworkConnection* Connection(int p) const {
    return m_.players_ && ValidPlayer(p) ? m_.players_->ConnectionOfPlayer(p) : nullptr;
  }
  // Walks from player to connection to network identity to the player component, and calls the
  // given Rpc on that component for that connection alone. A gap anywhere on the way returns
  // false, which tells the caller that no warning was sent.
  bool Send(int p, AfkWarnTypes type, platform::net::TargetRpc<uint8_t> PlayerBattleManager::*rpc) {
    platform::net::NetworkConnection* c = Connection(p);
    platform::net::NetworkIdentity* identity = c ? c->identity() : nullptr;
    auto* player = identity ? identity->gameObject().GetComponent<PlayerBattleManager>() : nullptr;
    if (!player) return false;
    (player->*rpc)(*c, static_cast<uint8_t>(type));
    return true;
  }
  // The manager owns this host through afkHost_, so the reference stays valid for as long as the
  // host exists.
  BaseGameManager& m_;
};

// Binds each networked member to the code that runs when its message arrives. The handlers capture
// this, so the object has to stay at one address. On a host the server part has already changed
// the match, so handlers that would change it a second time test isServer() and leave only the
// screen call.
BaseGameManager::BaseGameManager()
    : SetTestVariables(this, "SetTestVariables",
                       [this](NetworkConnection& sender, const std::string& text) { OnSetTestVariables(sender, text); },
                       CommandOptions{.requiresAuthority = false}),
      RpcInitializeBattleUI(this, "RpcInitializeBattleUI",
                            [this](uint8_t p, const std::vector<std::string>& names, const std::vector<int32_t>& avatars,
                                   const std::string& d1, const std::string& d2, const std::vector<int32_t>& cds) {
                              OnInitializeBattleUI(p, names, avatars, d1, d2, cds);
                            }),
      SendRandomInitToClient(this, "RpcInitializeClientRandom",
                             [this](int32_t seed0, int32_t seed1) {
                               // The local index is read when the seeds arrive, so the battle
                               // data, which sets localPlayerIndex_, has to come first for player
                               // 1 to get the right side.
                               random_.InitClientRandoms(seed0, seed1, localPlayerIndex_);
                             }),
      ShowManaStealClient(this, "ShowManaStealClient",
                          [this](uint8_t p, int32_t amount) {
                            if (screen_) screen_->OnManaSteal(p, amount);
                          }),
      RpcHandleAfterSummon(this, "RpcHandleAfterSummon",
                           [this](uint8_t p) {
                             if (screen_) screen_->OnAfterSummon(p);
                           }),
      RpcHandleAfterMerge(this, "RpcHandleAfterMerge",
                          [this](uint8_t, uint8_t, uint8_t, uint8_t, uint8_t p, bool success) {
                            // The four grid coordinates are ignored here; the screen needs only
                            // the player and whether the board accepted the merge.
                            if (screen_) screen_->OnAfterMerge(p, success);
                          }),
      RpcUpgradeUnit(this, "RpcUpgradeUnit",
                     [this](uint8_t p, uint8_t slot, uint8_t level) { OnUpgradeUnit(p, slot, level); }),
      RpcEmojiClient(this, "RpcEmojiClient",
                     [this](uint8_t p, int16_t e) {
                       // A client checks the index too: it indexes its emoji data with it.
                       const bool text = e >= -6 && e <= -1;
                       // Values -6 to -1 are the text emotes and skip the table check. Others must
                       // lie in 0 to emojiCount - 1: with a count of 10, 9 passes and 10 is
                       // dropped with a warning.
                       if (!text && (e < 0 || e >= options_.emojiCount)) {
                         platform::log::Warn("RpcEmojiClient: emoji index {} out of range", e);
                         return;
                       }
                       if (screen_) screen_->OnEmoji(p == localPlayerIndex_ ? 0 : 1, e);
                     }),
      RpcHandleHeroSpellOnClient(this, "RpcHandleHeroSpellOnClient",
                                 [this](uint8_t p) {
                                   if (p > 1) return;
                                   // A client plays the cast on its side's spell.
                                   if (!isServer()) ActivateHeroSpell(p == localPlayerIndex_ ? 0 : 1);
                                   if (screen_) screen_->OnHeroSpell(p);
                                 }),
      RpcNewGameStartPanel(this, "RpcNewGameStartPanel",
                           [this](uint8_t boss, const std::string& modifierId, bool firstWave) {
                             // The modifier is selected before the boards start, so they begin the
                             // wave with it already in force. On a host the selection is skipped,
                             // but the start still runs.
                             if (!isServer()) SelectArenaModifier(modifierId);
                             ChangeIsPlaying(true, false);
                             if (screen_) screen_->OnStartPanel(boss, modifierId, firstWave);
                           }),
      RpcStartWaveTimerClient(this, "RpcStartWaveTimerClient",
                              [this](float duration) {
                                if (screen_) screen_->OnWaveTimer(duration);
                              }),
      RpcWaveEnd(this, "RpcWaveEnd",
                 [this] {
                   if (!isServer()) ResetBossPhaseExtraChecks(false, true);
                   if (screen_) screen_->OnWaveEnd();
                 }),
      RpcBossPhaseExtraChecks(this, "RpcBossPhaseExtraChecks",
                              [this](bool spawnBlocked, bool bossPhase) {
                                if (!isServer()) ResetBossPhaseExtraChecks(spawnBlocked, bossPhase);
                              }),
      RpcSpawnBoss(this, "RpcSpawnBoss", [] {}),
      RpcBossKilled(this, "RpcBossKilled",
                    [this](uint8_t p) {
                      // The player index is checked before the cancel; the screen is told in
                      // either case.
                      if (p <= 1 && !isServer()) CancelExecutionerSpell(p);
                      if (screen_) screen_->OnBossKilled(p);
                    }),
      RpcEnableHeroSpell(this, "RpcEnableHeroSpell",
                         [this](uint8_t p, bool enable, float cooldown) {
                           if (isServer() || p > 1) return;
                           // On a client heroSpellEnabled_ is indexed by side, on the server by
                           // player. On player 1's phone a message for p = 1 therefore lands in
                           // slot 0, its own side.
                           const int side = p == localPlayerIndex_ ? 0 : 1;
                           heroSpellEnabled_[static_cast<size_t>(side)] = enable;
                           // A cooldown runs only after a disable; an enable message carries the
                           // value on to the screen but starts no timer.
                           if (!enable) StartHeroSpellTimer(side, cooldown);
                           if (screen_) screen_->OnHeroSpellEnabled(side, enable, cooldown);
                         }),
      RpcRefillHealth(this, "RpcRefillHealth",
                      [this](int32_t p) {
                        if (isServer() || p < 0 || p > 1) return;
                        if (screen_) screen_->OnHealthRefilled(p == localPlayerIndex_ ? 0 : 1);
                      }),
      RpcExecutionerSpellStart(this, "RpcExecutionerSpellStart",
                               [this](uint8_t p, uint8_t x, uint8_t y) { OnExecutionerSpellStart(p, x, y); }) {
  // A phone's boards follow the server's play: between waves and after the
  // end their kind timers and spells in flight wait as the server's do.
  IsPlaying.SetHook([this](const bool&, const bool& now) {
    // On the server ChangeIsPlaying is itself what writes IsPlaying, so the hook must not call it
    // again there. On a client this is how the flag reaches the boards.
    if (!isServer()) ChangeIsPlaying(now, false);
  });
  WaveTimer.SetHook([this](const int32_t&, const int32_t& now) {
    if (screen_) screen_->OnWaveTimer(static_cast<float>(now));
  });
  // The list index is the server's player index, while the screen wants a side. For player 1 entry
  // 1 becomes side 0 and entry 0 becomes side 1.
  PlayerHealths.SetCallback([this](platform::net::SyncListOp, size_t i, const int32_t&, const int32_t& now) {
    if (screen_) screen_->OnPlayerHealth(static_cast<int>(i) == localPlayerIndex_ ? 0 : 1, now);
  });
  PlayerMana.SetCallback([this](platform::net::SyncListOp, size_t i, const int32_t&, const int32_t& now) {
    // Mana and summon price are shown together but live in two lists that fill one after the
    // other. Without the size test a change in the first list could read an entry the second does
    // not have yet. The opponent's changes are not shown.
    if (screen_ && static_cast<int>(i) == localPlayerIndex_ && PlayerSummonCost.size() > i) {
      screen_->OnManaChanged(now, PlayerSummonCost[i]);
    }
  });
  // The server writes the hero timers at every step of their tweens; the
  // phones run their own and read these only on joining.
  DeferSync(heroSpellTimerValues, 1.0);
  PlayerSummonCost.SetCallback([this](platform::net::SyncListOp, size_t i, const int32_t&, const int32_t& now) {
    if (screen_ && static_cast<int>(i) == localPlayerIndex_ && PlayerMana.size() > i) {
      screen_->OnManaChanged(PlayerMana[i], now);
    }
  });
}

// The timers hold callbacks that capture this, so they are killed here before one can fire into a
// destroyed manager.
BaseGameManager::~BaseGameManager() {
  for (auto& e : executionerSpells) e.tween.Kill();
  for (auto& t : manaStealDurationTweens_) t.Kill();
  for (auto& t : heroSpellCooldownTweens_) t.Kill();
  bossKilledTween_.Kill();
  waveTimerTween_.Kill();
  evolutionTween_.Kill();
  // A phone's match objects go when its server does, which may be before
  // the result panel's second has passed.
  endPanelTween_.Kill();
  // A negative hook number means none was added, so there is nothing to remove.
  if (lossHook_ >= 0) runtime().RemoveFrameHook(lossHook_);
}

// ---------------------------------------------------------------- life cycle

void BaseGameManager::OnStartServer() {
  // Each synchronised list gets one entry per player. Methods further down take a size below two
  // as a sign that this step has not run and do nothing.
  PlayerMana.Add(START_MANA);
  PlayerMana.Add(START_MANA);
  lastManaSteal = {0, 0};
  // Must follow both PlayerMana.Add calls: it overwrites existing entries and returns early while
  // the list holds fewer than two.
  ApplySpecificMana();
  PlayerSummonCost.Add(START_SUMMON_COST);
  PlayerSummonCost.Add(START_SUMMON_COST);
  heroSpellTimerValues.Add(0);
  heroSpellTimerValues.Add(0);
  random_.SetRole({.serverActive = true, .clientActive = isClient()});
  random_.SetSendSeeds([this](int32_t u, int32_t o) { SendRandomInitToClient(u, o); });
}

// The server flag is passed along as well, so on a host this call does not turn the generator into
// a client-only one.
void BaseGameManager::OnStartClient() {
  random_.SetRole({.serverActive = isServer(), .clientActive = true});
}

// Sets the balances outright instead of adding to them, so a test record that arrives in mid-match
// replaces whatever the players had saved up.
void BaseGameManager::ApplySpecificMana() {
  if (!TestSwitchesActive() || !testVariables_->specificManaEnabled || PlayerMana.size() < 2) return;
  PlayerMana.Set(0, testVariables_->specificUserMana);
  PlayerMana.Set(1, testVariables_->specificOpponentMana);
}

// Copies the options the match needs, then applies the arena and wakes the game. The name given
// here stands on the server until SetBattleData stores the opponent's name.
void BaseGameManager::SetVariablesInitialize(const std::string& botName) {
  if (isServer()) opponentName = botName;
  modifierPool_ = options_.modifierPool;
  random_.SetHeroCount(options_.heroCount);
  SetCurrentArenaMode();
  GameManagerAwake();
}

void BaseGameManager::GameManagerAwake() {
  SetGameState(GameState::None);
  if (isServer()) {
    // Sudden Death gives each player a single life in place of START_LIVES. The list is cleared
    // before it is filled, so a repeated call still leaves exactly two entries.
    const int lives = options_.eventModifier == EventModifierTypes::SuddenDeath ? 1 : START_LIVES;
    PlayerHealths.Clear();
    PlayerHealths.Add(lives);
    PlayerHealths.Add(lives);
    numberOfBosses = options_.numberOfBosses;
  }
  ActivateListeners();
  AwakeInitializeGameManager();
}

void BaseGameManager::ActivateListeners() {
  // Repeated calls register the listeners once. The flag is raised only when unitEvents_ exists,
  // which is why DisableListeners can use the pointer after testing the flag alone.
  if (listenersActive_ || !unitEvents_) return;
  listenersActive_ = true;
  unitEvents_->AddUnitManagerListeners();
}

void BaseGameManager::DisableListeners() {
  if (!listenersActive_) return;
  listenersActive_ = false;
  unitEvents_->RemoveUnitManagerListeners();
}

void BaseGameManager::Start() {
  // Test durations are applied at once, so the delayed step below hands the spawner a waveDuration
  // that already includes them. On a client that step changes nothing, since both calls in it act
  // only on the server.
  SetWaveDurations();
  Invoke("InitGameStateDelayed", STARTING_STEP_DELAY, [this] {
    // Only from None: a match that already started (the tutorial starts at
    // its first frame) must not fall back to Starting.
    if (currentGameState.Get() != GameState::None) return;
    SetGameState(GameState::Starting);
    InitGameState();
  });
}

void BaseGameManager::InitGameState() {
  if (isServer()) InitWave();
}

void BaseGameManager::InitWave() {
  if (!IsCoop() && spawner_) spawner_->SetPvpValues(waveDuration);
}

void BaseGameManager::SetGameState(GameState state) {
  if (!isServer()) return;
  currentGameState = state;
}

void BaseGameManager::ChangeIsPlaying(bool isActive, bool isReconnection) {
  // Written before the boards are told. The synchronised flag also carries a stop to the clients,
  // whose hook comes back into this method on their side.
  if (isServer()) IsPlaying = isActive;
  // A stop ends every running executioner mark with the play.
  if (!isActive) {
    CancelExecutionerSpell(0);
    CancelExecutionerSpell(1);
  }
  // A phone hears of a start twice (the start panel and the synchronised
  // flag); its boards start once.
  if (!isServer() && boardsPlaying_ == isActive) return;
  // Only clients filter repeats through this flag. On the server each call is passed on to the
  // boards, even when the state is unchanged.
  boardsPlaying_ = isActive;
  for (BoardPort* b : boards_) {
    if (b) b->SetIsPlaying(isActive);
  }
}

int BaseGameManager::GetEnemyLayerIndex(int userIndex) const {
  // In co-op both players share one value. 448 contains all the bits of the two separate values:
  // 192 is 128 + 64, 320 is 256 + 64, and together they make 256 + 128 + 64.
  if (IsCoop()) return 448;
  return userIndex == 0 ? 192 : 320;
}

// Maps a server index to a side, and a side back to a server index, because the swap is its own
// inverse. On player 1's phone 1 becomes 0 and 0 becomes 1; for player 0 nothing changes.
int BaseGameManager::GetUserIndexLocal(int serverIndex) const {
  return localPlayerIndex_ == 1 ? 1 - serverIndex : serverIndex;
}

// One test value fills all four duration fields, so the current, base and minimum lengths agree.
// Without an enabled test record the fields keep what they had.
void BaseGameManager::SetWaveDurations() {
  if (!TestSwitchesActive() || !testVariables_->specificWaveTimerEnabled) return;
  const float t = testVariables_->specificWaveTimer;
  waveDuration = waveBaseDuration = waveMinDuration = waveDurationDecrease = t;
}

void BaseGameManager::OnSetTestVariables(NetworkConnection& sender, const std::string& text) {
  // Developer switches: only where the test overrides may act, and only from
  // a player of this match. Elsewhere the text is not even decoded.
  const int id = sender.connectionId();
  if (!options_.testEnvironment) {
    Refuse(id, "SetTestVariables", "outside staging and development");
    return;
  }
  if (PlayerOfConnection(id, "SetTestVariables") < 0) return;
  // The switches shape a match being set up or played; before or after
  // that they would only linger into nothing.
  const GameState state = GetGameState();
  if (state != GameState::Starting && state != GameState::Playing) {
    Refuse(id, "SetTestVariables", "the match is not being set up or played");
    return;
  }
  // A malformed text changes nothing: the record in force stays.
  auto record = core::SerializeExtension::DeserializeData<core::TestVariables>(text);
  if (!record) {
    Refuse(id, "SetTestVariables", "not a test record; the current record is kept");
    return;
  }
  // The record has to be in place before the two calls below, because they read it from
  // testVariables_. Its mana and wave values take effect immediately.
  testVariables_ = std::make_unique<core::TestVariables>(std::move(*record));
  ApplySpecificMana();
  SetWaveDurations();
}

// ---------------------------------------------------------------- set-up

std::vector<BattleDeckElement> BaseGameManager::BuildDeck(const ServerPlayerDeck& deck, bool& ok) const {
  std::vector<BattleDeckElement> cards;
  // Both lists are checked before the loop, which walks the indexes and reads the levels by the
  // same position. On a mismatch the caller gets ok = false and an empty deck.
  ok = deck.UnitIndexes.size() == DECK_SIZE && deck.UnitLevels.size() == DECK_SIZE;
  if (!ok) return cards;
  for (size_t i = 0; i < deck.UnitIndexes.size(); ++i) {
    BattleDeckElement e;
    e.index = deck.UnitIndexes[i];
    e.id = IdOf(options_.unitIds, e.index);
    e.rankLevel = deck.UnitLevels[i];
    cards.push_back(e);
  }
  return cards;
}

platform::task::Task<void> BaseGameManager::SetServerPlayerData(std::vector<ServerPlayer> players, bool isBotGame,
                                                               bool isAutoStart) {
  if (!ServerOnly("SetServerPlayerData")) co_return;
  // A bot match needs only the person's record; any other match needs two. Nothing has been stored
  // yet when this check fails.
  if (players.empty() || (!isBotGame && players.size() < 2)) {
    platform::log::Error("SetServerPlayerData: {} players for this match", players.size());
    co_return;
  }
  bool ok = false;
  serverPlayers = players;
  const ServerPlayer& user = players[0];
  userAvatarID = user.AvatarIndex;
  userName = user.Username;
  CriticalDamages[0] = user.CriticalDamage;
  userHeroSpellCooldownReduction = user.HeroCooldownReduction;
  userBattleDeck = BuildDeck(user.Deck, ok);
  if (!ok) {
    platform::log::Error("SetServerPlayerData: player 0's deck is not five cards with levels");
    co_return;
  }
  userBattleHero = BattleDeckElement{user.Deck.HeroIndex, IdOf(options_.heroIds, user.Deck.HeroIndex),
                                     user.Deck.HeroLevel, 1};
  if (isBotGame) {
    // The bot has no record of its own here: its critical damage comes with the person's. The rest
    // of the bot's data has to arrive through a separate SetBattleData call, whereas a second
    // person's is passed on below.
    CriticalDamages[1] = user.BotCriticalDamage;
    OverrideCriticalDamages();
  } else {
    const ServerPlayer& other = players[1];
    CriticalDamages[1] = other.CriticalDamage;
    // Runs after both players' values are stored, because in an event match it replaces the two of
    // them with the event's value.
    OverrideCriticalDamages();
    auto deck = BuildDeck(other.Deck, ok);
    if (!ok) {
      platform::log::Error("SetServerPlayerData: player 1's deck is not five cards with levels");
      co_return;
    }
    BattleDeckElement hero{other.Deck.HeroIndex, IdOf(options_.heroIds, other.Deck.HeroIndex), other.Deck.HeroLevel, 1};
    SetBattleData(other.Username, deck, hero, other.AvatarIndex, other.HeroCooldownReduction);
  }
  co_await StartInitializeGameManager(isBotGame ? players[0] : players[1]);
  (void)isAutoStart;  // the auto start is the network manager's (it starts the battle)
}

platform::task::Task<void> BaseGameManager::StartInitializeGameManager(const ServerPlayer&) { co_return; }

// Stores the opponent's half and then, once per match, builds everything that depends on both
// decks: heroes, statistics keys, faction counts, boards and unit pools. In PvP the first call
// does this. In co-op the call only stores data until decksReadyToGenerate has been set, so a
// later call is needed to finish the job.
void BaseGameManager::SetBattleData(const std::string& name, const std::vector<BattleDeckElement>& deck,
                                    const BattleDeckElement& hero, int avatarID, int cooldownReduction) {
  if (!ServerOnly("SetBattleData")) return;
  // After generation a further call is ignored completely, which keeps the names and decks in step
  // with the boards already built from them.
  if (decksAlreadyGenerated) return;
  opponentBattleHero = hero;
  opponentBattleDeck = deck;
  opponentAvatarID = avatarID;
  opponentName = name;
  opponentHeroSpellCooldownReduction = cooldownReduction;
  if (TestSwitchesActive()) {
    auto apply = [](bool enabled, const core::DeckTestUtility& t, std::vector<BattleDeckElement>& d,
                    BattleDeckElement& h) {
      // Only the kind index is swapped; the levels remain those of the player's own cards. The
      // size test protects the loop, which writes all DECK_SIZE entries.
      if (!enabled || d.size() != DECK_SIZE) return;
      const core::UnitName units[] = {t.Unit1, t.Unit2, t.Unit3, t.Unit4, t.Unit5};
      for (size_t i = 0; i < DECK_SIZE; ++i) d[i].index = static_cast<int>(units[i]);
      h.index = static_cast<int>(t.hero);
    };
    apply(testVariables_->userDeckEnabled, testVariables_->User_Deck, userBattleDeck, userBattleHero);
    apply(testVariables_->opponentDeckEnabled, testVariables_->Opponent_Deck, opponentBattleDeck, opponentBattleHero);
  }
  if (!IsCoop()) {
    decksReadyToGenerate = true;
  } else if (!decksReadyToGenerate) {
    return;
  }
  decksAlreadyGenerated = true;
  InitializeHero(0, userBattleHero);
  InitializeHero(1, opponentBattleHero);
  // The extra table's keys in record order: the deck's kinds, then the hero.
  if (statistics_) {
    for (int p = 0; p < 2; ++p) {
      for (const auto& e : p == 0 ? userBattleDeck : opponentBattleDeck)
        statistics_->AddUnitHeroExtraValue(NameOf(options_.unitNames, e.index), p, core::UnitHeroExtraValue::FirstValue, 0);
      statistics_->AddUnitHeroExtraValue(NameOf(options_.heroNames, (p == 0 ? userBattleHero : opponentBattleHero).index),
                                         p, core::UnitHeroExtraValue::FirstValue, 0);
    }
  }
  if (options_.factionSkills) {
    options_.factionSkills->SetUnitCounts(userBattleDeck, opponentBattleDeck);
  }
  if (boards_[0]) boards_[0]->SetBattleDeck(userBattleDeck, userBattleHero);
  if (boards_[1]) boards_[1]->SetBattleDeck(opponentBattleDeck, opponentBattleHero);
  SetSpawnerIndexList();
  OverrideCriticalDamages();
  // Comes last so that the phones receive the decks after any test override and the critical
  // damages after any event override.
  SendBattleUI();
}

// Both phones get the same data in server order, together with their own index; each one turns it
// round for itself in OnInitializeBattleUI. The deck texts are made once and used for both.
void BaseGameManager::SendBattleUI() {
  if (!players_) return;
  const std::string d1 = core::SerializeExtension::SerializeData(BattleDeck{userBattleDeck, userBattleHero});
  const std::string d2 = core::SerializeExtension::SerializeData(BattleDeck{opponentBattleDeck, opponentBattleHero});
  for (int i = 0; i < 2; ++i) {
    NetworkConnection* conn = players_->ConnectionOfPlayer(i);
    // A missing player, such as a bot, or one not yet ready is skipped without holding up the
    // other.
    if (!conn || !conn->isReady()) continue;
    RpcInitializeBattleUI(*conn, static_cast<uint8_t>(i), {userName, opponentName}, {userAvatarID, opponentAvatarID},
                          d1, d2, {CriticalDamages[0], CriticalDamages[1]});
  }
}

// Collects each kind once, heroes first and then the decks slot by slot, so no pool is requested
// twice. Heroes 2 and 2 with decks starting 5, 7 and 7, 9 give 2, 5, 7, 9. The separate deck pools
// are preferred to the spawner when they are set.
void BaseGameManager::SetSpawnerIndexList() {
  SpawnerPort* pools = deckPools_ ? deckPools_ : spawner_;
  if (!pools) return;
  std::vector<int> kinds;
  auto add = [&kinds](int kind) {
    if (std::find(kinds.begin(), kinds.end(), kind) == kinds.end()) kinds.push_back(kind);
  };
  add(userBattleHero.index);
  add(opponentBattleHero.index);
  for (size_t i = 0; i < DECK_SIZE; ++i) {
    if (i < userBattleDeck.size()) add(userBattleDeck[i].index);
    if (i < opponentBattleDeck.size()) add(opponentBattleDeck[i].index);
  }
  pools->SetIndexList(kinds);
}

// The index is a player on the server and a side on a client, matching how each of them stores its
// decks. A hero outside the table is logged and leaves the slot as it was.
void BaseGameManager::InitializeHero(int playerIndex, const BattleDeckElement& hero) {
  if (hero.index < 0 || hero.index >= options_.heroCount) {
    platform::log::Error("InitializeHero: hero index {} out of range for player {}", hero.index, playerIndex);
    return;
  }
  // A spell starts out disabled; CmdUseHeroSpell and HeroSpellUpdate refuse a cast until it is
  // enabled.
  heroSpellEnabled_[static_cast<size_t>(playerIndex)] = false;
  // The spell's cooldown at the card's level becomes the player's base one.
  if (heroSpells_) {
    if (auto cooldown = heroSpells_->Initialize(playerIndex, hero))
      options_.heroSpellCooldowns[static_cast<size_t>(playerIndex)] = *cooldown;
  }
}

void BaseGameManager::OnInitializeBattleUI(uint8_t k, const std::vector<std::string>& names,
                                           const std::vector<int32_t>& avatars, const std::string& user1Deck,
                                           const std::string& user2Deck, const std::vector<int32_t>& cds) {
  // The index and list sizes are checked before anything is read by k, and both deck texts must
  // decode before anything is stored. A malformed message therefore leaves the current battle data
  // untouched.
  if (k > 1 || names.size() != 2 || avatars.size() != 2 || cds.size() != 2) {
    platform::log::Error("RpcInitializeBattleUI: malformed battle data");
    return;
  }
  auto deck1 = core::SerializeExtension::DeserializeData<BattleDeck>(user1Deck);
  auto deck2 = core::SerializeExtension::DeserializeData<BattleDeck>(user2Deck);
  if (!deck1 || !deck2) {
    platform::log::Error("RpcInitializeBattleUI: a deck text did not decode");
    return;
  }
  // From here on the user fields mean this phone's player and the opponent fields the other one.
  // For k = 1 the critical damages {a, b} are stored as {b, a}; for k = 0 the order stays as sent.
  localPlayerIndex_ = k;
  const int other = 1 - k;
  const BattleDeck& own = k == 0 ? *deck1 : *deck2;
  const BattleDeck& theirs = k == 0 ? *deck2 : *deck1;
  CriticalDamages = {cds[k], cds[static_cast<size_t>(other)]};
  userName = names[k];
  opponentName = names[static_cast<size_t>(other)];
  userAvatarID = avatars[k];
  opponentAvatarID = avatars[static_cast<size_t>(other)];
  userBattleDeck = own.units;
  userBattleHero = own.hero;
  opponentBattleDeck = theirs.units;
  opponentBattleHero = theirs.hero;
  InitializeHero(0, userBattleHero);
  InitializeHero(1, opponentBattleHero);
  if (boards_[0]) boards_[0]->SetBattleDeck(userBattleDeck, userBattleHero);
  if (boards_[1]) boards_[1]->SetBattleDeck(opponentBattleDeck, opponentBattleHero);
  SetSpawnerIndexList();
  if (screen_) {
    // The synchronised lists keep server order even on player 1's phone, so they are read with k
    // and not with 0. The size tests cover lists whose values have not arrived yet.
    if (PlayerMana.size() > k && PlayerSummonCost.size() > k) screen_->OnManaChanged(PlayerMana[k], PlayerSummonCost[k]);
    // The lives the list held when it came with the spawn (no change was heard).
    for (size_t i = 0; i < PlayerHealths.size() && i < 2; ++i)
      screen_->OnPlayerHealthShown(i == k ? 0 : 1, PlayerHealths[i]);
    screen_->OnBattleDataReady();
  }
}

void BaseGameManager::SetCurrentArenaMode() {
  const ArenaSpawnerData& a = options_.arena;
  if (isServer()) CriticalRate = a.criticalRate;
  // Has to be set before the reward lambda is used, since the lambda reads this member on each
  // call. A base of 5 and a multiplier of 1.5 give 7.5, stored as 7.
  mobKillManaReward = a.mobBaseManaReward;
  // Saturated: a large reward times its multiplier must not overflow int.
  const auto reward = [&](float multiplier) {
    return battle::enemies::SaturatingTruncate(multiplier * static_cast<float>(mobKillManaReward));
  };
  smallMobKillManaReward = reward(a.smallMobManaMultiplier);
  miniBossKillManaReward = reward(a.miniBossManaMultiplier);
  bossKillManaReward = reward(a.bossBaseManaMultiplier);
  // A non-empty mode id marks an event match, whose critical rate and damage take the place of the
  // arena's and the players' own. The rate is written on the server only.
  if (!options_.gameModeId.empty()) {
    if (isServer()) CriticalRate = options_.eventCriticalRate;
    OverrideCriticalDamages();
  }
}

// Server set-up calls this after each step that stores the players' own critical damages, because
// those writes would otherwise win over the event's value.
void BaseGameManager::OverrideCriticalDamages() {
  if (options_.gameModeId.empty()) return;
  CriticalDamages = {options_.eventCriticalDamage, options_.eventCriticalDamage};
}

void BaseGameManager::StartMatch() {
  if (!ServerOnly("StartMatch")) return;
  // A seed source, when set, replaces the random draw, which makes a match repeatable. The other
  // seeds passed on below are all derived from this one number.
  const int32_t s = seedSource_ ? seedSource_() : runtime().random().Range(3, 2147483647);
  // Kept in whole seconds. CalculateMatchLength subtracts it at the end and reads zero as a match
  // that never started.
  serverMatchStart = runtime().EpochMilliseconds() / 1000;
  if (options_.factionSkills) {
    // With no stored players the trophy count is passed as absent, not as zero. The skill state is
    // made afterwards and must exist before the evolution timer below reads it.
    options_.factionSkills->InitializeFactionEligibleServer(
        serverPlayers.empty() ? std::nullopt : std::optional<int>(serverPlayers[0].Trophy));
    factionState_ = options_.factionSkills->MakeState();
  }
  StartFactionEvolutionTweens();
  // With mirroredSeeds the first two seeds are equal; otherwise the second one is derived with
  // offset -1. The last two use offsets -2 and -3 in either case.
  ShowBossInfoToStart(s, options_.mirroredSeeds ? s : WrapSeed(s, -1), WrapSeed(s, -2), WrapSeed(s, -3));
  if (IsCoop()) InitializeAfkDetector();
}

// The Evolution faction skill raises a faction unit of each board every
// skill duration (unscaled) until the scene ends.
void BaseGameManager::StartFactionEvolutionTweens() {
  if (!factionState_.Is(core::FactionSkillType::Evolution) || factionState_.duration <= 0) return;
  evolutionTween_.Kill();
  // The delayed call itself is empty: the work hangs on the end of each loop. A duration of 20
  // raises units at 20, 40, 60 seconds and so on. The old timer is killed first, so a second start
  // does not double the pace.
  evolutionTween_ = runtime()
                        .tweens()
                        .DelayedCall(factionState_.duration, [] {})
                        .SetLoops(-1)
                        .SetUnscaled()
                        .OnStepComplete([this] {
                          for (BoardPort* board : boards_)
                            if (board) board->FactionUnitUpgrade();
                        });
}

void BaseGameManager::ShowBossInfoToStart(int32_t u, int32_t o, int32_t b, int32_t a) {
  if (!ServerOnly("ShowBossInfoToStart")) return;
  // The set-up part runs once, before the first wave; any other call goes straight to PrepareWave.
  // The random generators are seeded before the boards choose their next unit, and the state is
  // Playing before the wave is prepared.
  if (Wave.Get() == 0 && !isGameStarted.Get()) {
    isGameStarted = true;
    random_.InitializeRandom(u, o, b, numberOfBosses.Get(), a);
    if (!options_.isTutorial) {
      for (BoardPort* board : boards_) {
        if (board) board->SetNextUnitIndex(false);
      }
    }
    SetGameState(GameState::Playing);
  }
  PrepareWave();
}

// ---------------------------------------------------------------- mana

int BaseGameManager::UpdateMana(int c, int p, bool, bool isPomPomExplosion, bool isExactValue, bool isEnemySource) {
  // Adds c to player p and returns the amount really applied, which is 0 when refused. A negative
  // c is a payment and skips every bonus. With c = 10 from an enemy, DoubleMana makes 20 and
  // DOUBLE_INCOME 40; if the other player steals 25 %, 10 go to them and 30 are applied and
  // returned. In co-op the full 40 would stay.
  if (!ServerOnly("UpdateMana") || !ValidPlayer(p) || PlayerMana.size() < 2) return 0;
  if (currentGameState.Get() == GameState::Ending) return 0;
  // A mana block stops gains only; payments still go through.
  if (c > 0 && isManaBlockActive_[static_cast<size_t>(p)]) return 0;
  const auto sum = SaturatedSum;
  if (c > 0) {
    if (options_.eventModifier == EventModifierTypes::DoubleMana) c = sum(c, c);
    if (isEnemySource && currentModifier_.Is(ArenaModifierType::DOUBLE_INCOME)) c = sum(c, c);
    if (isPomPomExplosion) c = sum(c, c);
    // An exact value skips just the faction bonus. The doublings above and the steal below still
    // apply to it.
    if (!isExactValue) c = ManipulatedManaAccordingToFaction(p, c);
    const int other = 1 - p;
    if (stealPercentage_[static_cast<size_t>(other)] > 0) c = ManaSteal(other, c);
    ServertotalManaGained[static_cast<size_t>(p)] = sum(ServertotalManaGained[static_cast<size_t>(p)], c);
    // Tracks the highest balance reached. Only a gain can set a new peak, so this stays inside the
    // c > 0 branch, and the quests hear of it only when the peak rises.
    if (sum(PlayerMana[static_cast<size_t>(p)], c) > ServerMaxMana[static_cast<size_t>(p)]) {
      ServerMaxMana[static_cast<size_t>(p)] = sum(PlayerMana[static_cast<size_t>(p)], c);
      if (quests_) quests_->SetMaxMana(p, ServerMaxMana[static_cast<size_t>(p)]);
    }
  }
  PlayerMana.Set(static_cast<size_t>(p), sum(PlayerMana[static_cast<size_t>(p)], c));
  return c;
}

// Type 1 is a percentage per faction unit, rounded up: 10 mana, amount 5 and 3 units give 11.5, so
// 12. Type 0 is a flat amount per unit: the same numbers give 10 + 15 = 25. Other types leave the
// mana as it is.
int BaseGameManager::ManipulatedManaAccordingToFaction(int p, int m) const {
  const ManaWealthSkill& skill = options_.manaWealth;
  if (!skill.active || !ValidPlayer(p)) return m;
  const float n = static_cast<float>(skill.factionUnitCounts[p]);
  const float mf = static_cast<float>(m);
  // Saturated: a large bonus or unit count must not leave int's range.
  if (skill.valueType == 1) return battle::enemies::SaturatingTruncate(std::ceil(mf + skill.amount * mf * n / 100.0f));
  if (skill.valueType == 0) return battle::enemies::SaturatingTruncate(mf + skill.amount * n);
  return m;
}

// Pays the thief s directly, without UpdateMana, so the stolen mana earns no bonus and is not
// counted as gained. Returns what is left for the victim: the rest in PvP, the whole gain in
// co-op. At 25 %, a gain of 10 gives 2.5, rounded to 2, and a gain of 30 gives 7.5, rounded to 8.
int BaseGameManager::ManaSteal(int s, int g) {
  // Round half to even: the default floating-point rounding mode.
  const int stolen = battle::enemies::SaturatingTruncate(
      std::nearbyint(stealPercentage_[static_cast<size_t>(s)] * static_cast<float>(g) / 100.0f));
  PlayerMana.Set(static_cast<size_t>(s), SaturatedSum(PlayerMana[static_cast<size_t>(s)], stolen));
  lastManaSteal[static_cast<size_t>(s)] = SaturatedSum(lastManaSteal[static_cast<size_t>(s)], stolen);
  return IsCoop() ? g : SaturatedSum(g, -static_cast<int64_t>(stolen));
}

int BaseGameManager::UpdateBothUserMana(int c, int e) {
  if (!ServerOnly("UpdateBothUserMana") || !ValidPlayer(e) || PlayerMana.size() < 2) return 0;
  int m0 = c, m1 = c;
  // Amounts below 1 reach both balances unchanged. For a gain each player gets their own faction
  // bonus, so m0 and m1 may differ.
  if (c >= 1) {
    m0 = ManipulatedManaAccordingToFaction(0, c);
    m1 = ManipulatedManaAccordingToFaction(1, c);
    ServertotalManaGained[0] = SaturatedSum(ServertotalManaGained[0], m0);
    ServertotalManaGained[1] = SaturatedSum(ServertotalManaGained[1], m1);
    // The partner steals its share of the earner's gain; the earner keeps all of it.
    const int partner = 1 - e;
    const float q = stealPercentage_[static_cast<size_t>(partner)];
    if (q > 0) {
      const int gain = e == 1 ? m1 : m0;
      const int stolen = battle::enemies::SaturatingTruncate(std::nearbyint(q * static_cast<float>(gain) / 100.0f));
      // The steal is credited before the shared gain; the two Set calls below read the balance
      // again, so both additions count. With c = 10, player 0 as earner and a partner stealing 20
      // %, player 0 gains 10 and player 1 gains 12.
      PlayerMana.Set(static_cast<size_t>(partner), SaturatedSum(PlayerMana[static_cast<size_t>(partner)], stolen));
      lastManaSteal[static_cast<size_t>(partner)] = SaturatedSum(lastManaSteal[static_cast<size_t>(partner)], stolen);
    }
  }
  PlayerMana.Set(0, SaturatedSum(PlayerMana[0], m0));
  PlayerMana.Set(1, SaturatedSum(PlayerMana[1], m1));
  // The return value is player 0's amount, whichever player e is.
  return m0;
}

void BaseGameManager::SetManaBlockActive(int p, bool active) {
  if (ValidPlayer(p)) isManaBlockActive_[static_cast<size_t>(p)] = active;
}

void BaseGameManager::SetManaStealPercentage(float percentage, float duration, int s) {
  if (!ServerOnly("SetManaStealPercentage") || !ValidPlayer(s)) return;
  // The running total in lastManaSteal is not cleared here. When a new steal replaces a running
  // one, the final report covers the mana taken by both.
  stealPercentage_[static_cast<size_t>(s)] = percentage;
  // A newer steal replaces the running one's timer: it ends at its own start
  // plus its own duration, not at the older one's end.
  manaStealDurationTweens_[static_cast<size_t>(s)].Kill();
  manaStealDurationTweens_[static_cast<size_t>(s)] =
      runtime().tweens().DelayedCall(duration, [this, s] { ManaStealEnd(s); }).SetUnscaled();
}

void BaseGameManager::ManaStealEnd(int s) {
  if (!ValidPlayer(s)) return;
  manaStealDurationTweens_[static_cast<size_t>(s)].Kill();
  // The total is read twice, for the clients and for the hero spell, so it is cleared only on the
  // last line. The percentage is zeroed before AfterSpell, by which time the steal is no longer in
  // force.
  ShowManaStealClient(static_cast<uint8_t>(s), lastManaSteal[static_cast<size_t>(s)]);
  stealPercentage_[static_cast<size_t>(s)] = 0;
  if (heroSpells_) heroSpells_->AfterSpell(s, lastManaSteal[static_cast<size_t>(s)]);
  lastManaSteal[static_cast<size_t>(s)] = 0;
}

// Does nothing unless player o has a steal running. The number shown is the gain less the part
// that was applied: raw 10 under DoubleMana counts as 20, and with 15 applied it shows 5. A
// blocked player k gained nothing, so 0 is shown.
void BaseGameManager::SpawnStolenManaAmount(int k, platform::Vector3 position, int o, int raw, int applied) {
  if (!ValidPlayer(k) || !ValidPlayer(o) || stealPercentage_[static_cast<size_t>(o)] <= 0) return;
  int amount = 0;
  if (!isManaBlockActive_[static_cast<size_t>(k)]) {
    const int gain = options_.eventModifier == EventModifierTypes::DoubleMana ? raw * 2 : raw;
    amount = gain - applied;
  }
  if (manaDisplay_) manaDisplay_->SendSpawnManaValueOnEnemy(k, position, amount, true);
}

// Takes the price and raises the next one; the caller checks first whether the player can pay, as
// CmdSummon does. The old price is held in cost, so the later Set does not alter what is charged
// or counted: 50 mana at a price of 20 leaves 30.
void BaseGameManager::HandleSummonMana(int p) {
  const size_t i = static_cast<size_t>(p);
  const int cost = PlayerSummonCost[i];
  PlayerMana.Set(i, PlayerMana[i] - cost);
  ServertotalSummonSpent[i] += cost;
  ServermanaSpent[i] += cost;
  PlayerSummonCost.Set(i, cost + SUMMON_COST_STEP);
  if (screen_) screen_->OnManaChanged(PlayerMana[i], PlayerSummonCost[i]);
}

// The cost goes to UpdateMana as a negative amount, so no bonus, steal or mana block touches it.
void BaseGameManager::UpgradeCost(int cost, int p) {
  ServertotalPowerupSpent[static_cast<size_t>(p)] += cost;
  platform::log::Debug("Update mana upgrade cost : {}", cost);
  UpdateMana(-cost, p);
}

// Empty when there is no board, the slot is outside the deck or the unit is at the top level. A
// unit at level n pays table entry n - 1, so the level test also keeps the lookup in range. A
// discount is cut to whole mana: 25 % off 150 gives 112.5, charged as 112.
std::optional<int> BaseGameManager::PowerUpPrice(int p, int slot) const {
  BoardPort* board = Board(p);
  if (!board || slot < 0 || slot >= DECK_SIZE) return std::nullopt;
  const int level = board->PowerUpLevel(slot);
  if (level < 1 || level >= MAX_POWER_UP_LEVEL) return std::nullopt;
  int cost = UNIT_POWERUP_COSTS[level - 1];
  if (currentModifier_.Is(ArenaModifierType::UPGRADE_DISCOUNT)) {
    // A discount of 100 % or more makes it free, never negative.
    const float pct = std::clamp(currentModifier_.Value("percentage"), 0.0f, 100.0f);
    cost = static_cast<int>((100.0f - pct) / 100.0f * static_cast<float>(cost));
  }
  return cost;
}

// ---------------------------------------------------------------- commands

void BaseGameManager::Refuse(int connectionId, const char* command, std::string_view why) const {
  refusals_.Refuse(connectionId, command, why, runtime().time().unscaledTime());
}

// Finds the player a connection stands for, so a request cannot name a player itself. An unknown
// connection is recorded as refused and gives -1, on which the commands stop.
int BaseGameManager::PlayerOfConnection(int connectionId, const char* command) const {
  const int p = players_ ? players_->ServerGetPlayerIndexByConnectionId(connectionId) : -1;
  if (!ValidPlayer(p)) {
    Refuse(connectionId, command, "the connection is not a player of this match");
    return -1;
  }
  return p;
}

bool BaseGameManager::PlayingFor(int connectionId, const char* command) const {
  if (IsPlaying.Get()) return true;
  Refuse(connectionId, command, GetGameState() == GameState::Ending ? "the match has ended" : "the match is not playing");
  return false;
}

void BaseGameManager::RecordPlayerAction(int p) {
  if (playerActions_) playerActions_->PlayerAction(p);
  if (afkDetector_) afkDetector_->PlayerAction(p);
}

void BaseGameManager::InitializeAfkDetector() {
  // A second call keeps the running detector. The host object is created first because the
  // detector is given a reference to it.
  if (afkDetector_) return;
  if (!afkHost_) afkHost_ = std::make_unique<AfkHost>(*this);
  AfkMatchFlags flags;
  flags.isFriendly = options_.isFriendly;
  flags.isBotMatch = IsBotMatch();
  flags.logsEnabled = TestSwitchesActive() && testVariables_->afkDetectorLogsEnabled;
  afkDetector_ = AfkDetector::Initialize(options_.afkDetector, flags, runtime(), *afkHost_);
}

bool BaseGameManager::IsAfk(int playerIndex) const { return afkDetector_ && afkDetector_->IsAfk(playerIndex); }

void BaseGameManager::CmdSummon(int connectionId) {
  if (!ServerOnly("CmdSummon")) return;
  // Not playing: ignored before the sender is looked at, so no action counts.
  if (!PlayingFor(connectionId, "CmdSummon")) return;
  const int p = PlayerOfConnection(connectionId, "CmdSummon");
  if (p < 0) return;
  BoardPort* board = Board(p);
  if (!board) return;
  // Counted before the price and board checks, so a summon refused for mana or space still shows
  // that the player is active.
  RecordPlayerAction(p);
  const size_t i = static_cast<size_t>(p);
  if (PlayerMana[i] < PlayerSummonCost[i]) {
    Refuse(connectionId, "CmdSummon",
           fmt::format("player {} has {} mana, the summon costs {}", p, PlayerMana[i], PlayerSummonCost[i]));
    return;
  }
  // Checked before any mana is taken; a summon on a full board therefore costs nothing and does
  // not raise the price.
  if (board->IsBoardFull()) {
    Refuse(connectionId, "CmdSummon", fmt::format("player {}'s board is full", p));
    return;
  }
  HandleSummonMana(p);
  SummonUpdate(p);
  RpcHandleAfterSummon(static_cast<uint8_t>(p));
}

// The part of a summon that players and bots share; payment is done before this call. The summon
// is counted even when the modifier destroys the unit. The random draw is made only while that
// modifier is active, so other waves do not use up a number from it.
void BaseGameManager::SummonUpdate(int p) {
  ServertotalSummonAmount[static_cast<size_t>(p)] += 1;
  if (quests_) quests_->AddSummon(p);
  bool destroyed = false;
  if (currentModifier_.Is(ArenaModifierType::SUMMON_INSTANT_DESTROY)) {
    destroyed = random_.SummonIsFailedRandomNext(p, currentModifier_.Value("chance"));
  }
  if (BoardPort* board = Board(p)) board->GenerateUnit(true, false, destroyed);
}

void BaseGameManager::CmdMerge(int connectionId, int fx, int fy, int tx, int ty) {
  if (!ServerOnly("CmdMerge")) return;
  const int p = PlayerOfConnection(connectionId, "CmdMerge");
  if (p < 0) return;
  // The board has 5 columns and 3 rows, so x runs from 0 to 4 and y from 0 to 2. The same range
  // lets the reply below narrow the coordinates to bytes without loss.
  auto onBoard = [](int x, int y) { return x >= 0 && x < 5 && y >= 0 && y < 3; };
  if (!onBoard(fx, fy) || !onBoard(tx, ty) || (fx == tx && fy == ty)) {
    Refuse(connectionId, "CmdMerge", fmt::format("player {} sent ({}, {}) -> ({}, {})", p, fx, fy, tx, ty));
    return;
  }
  // The sender is identified before the playing check here, so a merge attempt counts as an action
  // even while the match is paused between waves. CmdSummon does it the other way round.
  RecordPlayerAction(p);
  // Success is what the board did: a refused merge re-enables the two units
  // on the sender's client without the merge sound.
  const bool success = PlayingFor(connectionId, "CmdMerge") && MergeUpdate(p, fx, fy, tx, ty);
  // PlayingFor has already recorded its own refusal when play is stopped. This one is for a merge
  // the board turned down during play.
  if (!success && IsPlaying.Get()) {
    Refuse(connectionId, "CmdMerge", fmt::format("player {}'s board refused ({}, {}) -> ({}, {})", p, fx, fy, tx, ty));
  }
  RpcHandleAfterMerge(static_cast<uint8_t>(fx), static_cast<uint8_t>(fy), static_cast<uint8_t>(tx),
                      static_cast<uint8_t>(ty), static_cast<uint8_t>(p), success);
}

bool BaseGameManager::MergeUpdate(int p, int fx, int fy, int tx, int ty) {
  BoardPort* board = Board(p);
  // A merge the board refuses (a unit gone or busy, levels apart) is no merge.
  if (!board || !board->TryMergeUnits(fx, fy, tx, ty)) return false;
  ServertotalMergeAmount[static_cast<size_t>(p)] += 1;
  if (quests_) quests_->AddMerge(p);
  return true;
}

// Takes the coordinates from the units' own slots and requires both units to sit on the same
// board. It goes straight to TryMergeUnits; the merge counter and the quests are raised only in
// the coordinate form above.
bool BaseGameManager::MergeUpdate(int p, battle::units::Unit& dragged, battle::units::Unit& target) {
  BoardPort* board = Board(p);
  if (!board || !dragged.board() || dragged.board() != target.board()) return false;
  const battle::units::GridSlot& from = dragged.board()->GetGridSlot(dragged);
  const battle::units::GridSlot& to = target.board()->GetGridSlot(target);
  return board->TryMergeUnits(from.x, from.y, to.x, to.y);
}

void BaseGameManager::CmdUpgradeUnit(int connectionId, int slot) {
  if (!ServerOnly("CmdUpgradeUnit")) return;
  if (!PlayingFor(connectionId, "CmdUpgradeUnit")) return;
  const int p = PlayerOfConnection(connectionId, "CmdUpgradeUnit");
  if (p < 0) return;
  if (slot < 0 || slot >= DECK_SIZE) {
    Refuse(connectionId, "CmdUpgradeUnit", fmt::format("player {} sent deck slot {}", p, slot));
    return;
  }
  const int level = UpgradeUpdateServer(p, slot);
  // -1 stands for more than one cause, so the price is looked up again for the message: if there
  // is one, the mana was short; if not, the unit cannot be raised further.
  if (level == -1) {
    const std::optional<int> price = PowerUpPrice(p, slot);
    Refuse(connectionId, "CmdUpgradeUnit",
           price ? fmt::format("player {} has {} mana, slot {}'s power-up costs {}", p,
                               PlayerMana[static_cast<size_t>(p)], slot, *price)
                 : fmt::format("player {}'s slot {} is at the top level", p, slot));
    return;
  }
  // A power-up refused for its price is no action of the player.
  RecordPlayerAction(p);
  RpcUpgradeUnit(static_cast<uint8_t>(p), static_cast<uint8_t>(slot), static_cast<uint8_t>(level));
}

void BaseGameManager::OnUpgradeUnit(uint8_t p, uint8_t slot, uint8_t level) {
  // The level is the one reached after the power-up, so the top level is valid here although
  // PowerUpPrice sells nothing at that level.
  if (p > 1 || slot >= DECK_SIZE || level < 1 || level > MAX_POWER_UP_LEVEL) {
    platform::log::Warn("RpcUpgradeUnit: player {} slot {} level {} is out of range", p, slot, level);
    return;
  }
  // On a host the server's power-up has already raised these very boards.
  // A client's copy follows the server's level, so its units deal the
  // server's damage at the server's pace; a repeated message raises nothing.
  if (!isServer()) {
    // Boards on a phone are stored by side. On player 1's phone a power-up of p = 1 therefore
    // raises board 0.
    BoardPort* board = Board(GetUserIndexLocal(p));
    if (board && board->PowerUpLevel(slot) < level) board->UpgradeUnit(slot);
  }
  if (screen_) screen_->OnUnitUpgrade(p == localPlayerIndex_, slot, level);
}

// Carries out a power-up for a person, a bot or the tutorial and returns the new level, or -1 with
// nothing changed. Telling the clients is left to the caller.
int BaseGameManager::UpgradeUpdateServer(int p, int slot) {
  if (!ServerOnly("UpgradeUpdateServer")) return -1;
  // The top level is refused here, before any price is looked up.
  const std::optional<int> price = PowerUpPrice(p, slot);
  if (!price) return -1;
  // The price is kept before the unit is raised, because a new lookup afterwards would give the
  // next level's price.
  const int cost = *price;
  const size_t i = static_cast<size_t>(p);
  if (PlayerMana[i] < cost) return -1;
  ServertotalPowerUp[i] += 1;
  ServermanaSpent[i] += cost;
  // The board pointer needs no test here: PowerUpPrice gives no price without a board and a valid
  // slot.
  const int level = Board(p)->UpgradeUnit(slot);
  UpgradeCost(cost, p);
  if (quests_) {
    const auto& deck = p == 0 ? userBattleDeck : opponentBattleDeck;
    const int kind = static_cast<size_t>(slot) < deck.size() ? deck[static_cast<size_t>(slot)].index : -1;
    quests_->AddPowerUp(p, kind, level >= MAX_POWER_UP_LEVEL);
  }
  if (screen_) screen_->OnUnitUpgrade(p == localPlayerIndex_, slot, level);
  return level;
}

void BaseGameManager::CmdUseHeroSpell(int connectionId) {
  if (!ServerOnly("CmdUseHeroSpell")) return;
  if (!PlayingFor(connectionId, "CmdUseHeroSpell")) return;
  const int p = PlayerOfConnection(connectionId, "CmdUseHeroSpell");
  if (p < 0) return;
  RecordPlayerAction(p);
  if (!heroSpellEnabled_[static_cast<size_t>(p)]) {
    Refuse(connectionId, "CmdUseHeroSpell", fmt::format("player {}'s hero spell is not ready", p));
    return;
  }
  HeroSpellUpdate(p);
}

// The common way in for persons, bots and the tutorial, so it repeats the readiness check that
// CmdUseHeroSpell makes to give its own refusal. CheckSpellCast can still turn the cast down,
// which is why the counters rise only after it.
void BaseGameManager::HeroSpellUpdate(int p) {
  if (!IsPlaying.Get() || !ValidPlayer(p) || !heroSpellEnabled_[static_cast<size_t>(p)]) return;
  if (heroSpells_ && !heroSpells_->CheckSpellCast(p)) return;
  ServerHeroSpellUseAmount[static_cast<size_t>(p)] += 1;
  ServertotalHeroSpellAmount[static_cast<size_t>(p)] += 1;
  if (statistics_) {
    const BattleDeckElement& hero = p == 0 ? userBattleHero : opponentBattleHero;
    statistics_->AddUnitHeroExtraValue(NameOf(options_.heroNames, hero.index), p, core::UnitHeroExtraValue::FirstValue, 1);
  }
  // The cast takes effect on the server first. On a host the message that follows leaves the spell
  // alone and reaches only the screen.
  ActivateHeroSpell(p);
  RpcHandleHeroSpellOnClient(static_cast<uint8_t>(p));
}

// Places a unit without payment: neither the mana nor the next summon price changes, but the unit
// still counts as a summon for the totals and quests.
void BaseGameManager::HeroSummonUpdate(int p) {
  ServertotalSummonAmount[static_cast<size_t>(p)] += 1;
  if (quests_) quests_->AddSummon(p);
  if (BoardPort* board = Board(p)) board->GenerateUnit(false, true, false);
}

void BaseGameManager::CmdSendEmoji(int connectionId, int e) {
  if (!ServerOnly("CmdSendEmoji")) return;
  // There is no playing check here, so emotes pass between waves and after the end as well.
  const int p = PlayerOfConnection(connectionId, "CmdSendEmoji");
  if (p < 0) return;
  const bool text = e >= -6 && e <= -1;
  if (!text && (e < 0 || e >= options_.emojiCount)) {
    Refuse(connectionId, "CmdSendEmoji", fmt::format("player {} sent emoji {}", p, e));
    return;
  }
  RecordPlayerAction(p);
  ServerEmojiUseCount[static_cast<size_t>(p)] += 1;
  if (quests_) quests_->AddEmoji(p);
  // Only the person's emotes, player 0's, are handed to the bot's callback, which keeps the bot's
  // own emotes from coming back to it.
  if (options_.isBotGamePlay && p == 0 && onOpponentEmote) onOpponentEmote(e);
  RpcEmojiClient(static_cast<uint8_t>(p), static_cast<int16_t>(e));
}

void BaseGameManager::CmdForfeitMatch(int connectionId) {
  if (!ServerOnly("CmdForfeitMatch")) return;
  if (!PlayingFor(connectionId, "CmdForfeitMatch")) return;
  const int p = PlayerOfConnection(connectionId, "CmdForfeitMatch");
  if (p < 0) return;
  // Partners cannot resign a co-op match for both.
  if (options_.isCoOpGamePlay) {
    Refuse(connectionId, "CmdForfeitMatch", "a co-op match has no forfeit");
    return;
  }
  // Player 1 resigning is player 0's win, and the other way round.
  ClientFinish(p == 1, false);
}

void BaseGameManager::CmdScreenTapOnWarning(int connectionId) {
  // The tap changes nothing in the match; it only proves that the player is there, and so counts
  // outside play too.
  if (!ServerOnly("CmdScreenTapOnWarning")) return;
  const int p = PlayerOfConnection(connectionId, "CmdScreenTapOnWarning");
  if (p >= 0) RecordPlayerAction(p);
}

void BaseGameManager::SetActiveTapToScreenPanel(bool active, const std::string& text) {
  // The panel is a co-op panel; elsewhere the warning shows nothing.
  if (screen_ && options_.isCoOpGamePlay) screen_->SetActiveTapToScreenPanel(active, text);
}

// False means the summon was not allowed or could not be paid. A full board returns true with
// nothing charged and nothing placed, so true does not prove that a unit appeared.
bool BaseGameManager::BotSummon(int b, bool canSummon) {
  if (!ServerOnly("BotSummon") || !ValidPlayer(b)) return false;
  const size_t i = static_cast<size_t>(b);
  if (!canSummon || PlayerMana[i] < PlayerSummonCost[i]) return false;
  BoardPort* board = Board(b);
  if (board && board->IsBoardFull()) return true;
  // The payment reads the current price and therefore has to come before the price is raised on
  // the next line.
  UpdateMana(-PlayerSummonCost[i], b);
  PlayerSummonCost.Set(i, PlayerSummonCost[i] + SUMMON_COST_STEP);
  SummonUpdate(b);
  return true;
}

bool BaseGameManager::BotUpgrade(int b, int slot) {
  if (!ServerOnly("BotUpgrade") || !ValidPlayer(b)) return false;
  if (slot < 0 || slot >= DECK_SIZE || !IsPlaying.Get()) return false;
  BoardPort* board = Board(b);
  if (!board) return false;
  const int level = board->PowerUpLevel(slot);
  // Also keeps the table index level - 1 in range below. At a list price of 100 with 25 % off, the
  // bot needs 100 mana to go ahead but pays 75.
  if (level < 1 || level >= MAX_POWER_UP_LEVEL) return false;
  // The bot compares with the undiscounted price and pays the discounted one.
  if (PlayerMana[static_cast<size_t>(b)] < UNIT_POWERUP_COSTS[level - 1]) return false;
  const int newLevel = UpgradeUpdateServer(b, slot);
  if (newLevel == -1) return false;
  // The bot's power-up comes through no command, so the phones hear of it here.
  RpcUpgradeUnit(static_cast<uint8_t>(b), static_cast<uint8_t>(slot), static_cast<uint8_t>(newLevel));
  return true;
}

namespace {
// The null tests come first, so the later conditions can read both units. The levels must match,
// and a sleeping or paused dragged unit is refused; the target is not tested for those two.
bool BotMergeRefused(const battle::units::Unit* d, const battle::units::Unit* t) {
  return !d || !t || d == t || !d->IsActive() || !t->IsActive() || d->IsSwitcheroSleeping ||
         d->MergeLevel() != t->MergeLevel() || d->IsAnimatorPaused;
}
}  // namespace

bool BaseGameManager::BotMerge(int b, battle::units::Unit* d, battle::units::Unit* t) {
  if (!ServerOnly("BotMerge") || !ValidPlayer(b)) return false;
  // A golden unit or a chameleon being dragged skips the tests for level and state and leaves the
  // decision to the board.
  const bool exempt = d && (d->isGolden || d->Index() == static_cast<int>(core::UnitName::CHAMELEON));
  if (!exempt && BotMergeRefused(d, t)) return false;
  // The exempt path has not gone through BotMergeRefused, so null units and a unit merged with
  // itself are caught here before the references are taken.
  if (!d || !t || d == t) return false;
  return MergeUpdate(b, *d, *t);
}

bool BaseGameManager::BotHackedMerge(int b, battle::units::Unit* d, battle::units::Unit* t) {
  if (!ServerOnly("BotHackedMerge") || !ValidPlayer(b)) return false;
  // BotMergeRefused has to stand first: it rejects null units before either one is read for
  // IsHacked.
  if (BotMergeRefused(d, t) || !(d->IsHacked || t->IsHacked)) return false;
  return MergeUpdate(b, *d, *t);
}

// The bot's cast goes the server's way for either player (a person's request
// would end there too).
void BaseGameManager::BotHeroSpell(int b) {
  if (!ServerOnly("BotHeroSpell") || !ValidPlayer(b)) return;
  HeroSpellUpdate(b);
}

// ---------------------------------------------------------------- tutorial forms

void BaseGameManager::SummonCost() {
  if (!ServerOnly("SummonCost") || PlayerSummonCost.size() < 2) return;
  // Holds the old price, since the list entry is raised before the payment is made; reading it
  // again below would charge the raised price.
  const int cost = PlayerSummonCost[0];
  PlayerSummonCost.Set(0, cost + SUMMON_COST_STEP);
  if (screen_) screen_->OnManaChanged(PlayerMana[0], cost + SUMMON_COST_STEP);
  UpdateMana(-cost, 0);
}

void BaseGameManager::TutorialUpdateMana(int p, int value) {
  if (!ServerOnly("TutorialUpdateMana") || !options_.isTutorial || !ValidPlayer(p) || PlayerMana.size() < 2) return;
  // Sets the balance to the value itself, so no bonus, steal or gain counter is involved.
  PlayerMana.Set(static_cast<size_t>(p), value);
}

void BaseGameManager::ResetPlayerSummonCost(int p) {
  if (!ServerOnly("ResetPlayerSummonCost") || !options_.isTutorial || !ValidPlayer(p) || PlayerSummonCost.size() < 2) {
    return;
  }
  PlayerSummonCost.Set(static_cast<size_t>(p), START_SUMMON_COST);
}

void BaseGameManager::SummonUserTutoUpdateGrid(int p, int, int unitKind, int towerIndex, int mergeLevel) {
  if (!ServerOnly("SummonUserTutoUpdateGrid")) return;
  BoardPort* board = Board(p);
  if (!board || board->IsBoardFull()) return;
  // Cells are numbered 0 to 14, for 5 columns by 3 rows. The check stands before the payment, so a
  // wrong cell costs no mana. Only player 0 pays; the other side's units are placed for free.
  if (towerIndex < 0 || towerIndex >= 15) {
    platform::log::Warn("SummonUserTutoUpdateGrid: tower {} is not on the board", towerIndex);
    return;
  }
  if (p == 0) HandleSummonMana(0);
  board->GenerateTutorialUnit(unitKind, towerIndex, mergeLevel);
}

void BaseGameManager::SummonTutoUpdate(int p, int manaChange, int unitKind) {
  if (!ServerOnly("SummonTutoUpdate")) return;
  BoardPort* board = Board(p);
  if (!board || board->IsBoardFull()) return;
  if (p == 0) SummonCost();
  board->GenerateTutorialUnit(unitKind, -1, 1);
  if (manaChange == 0) PlayerSummonCost.Set(1, PlayerSummonCost[1] + SUMMON_COST_STEP);
}

void BaseGameManager::DeactiveTutorialUnits(int p, battle::units::Unit& unit) {
  if (BoardPort* board = Board(p)) board->TutorialDestroyUnit(unit);
}

void BaseGameManager::TutorialReducePowerUpLevel() {
  if (BoardPort* board = Board(0)) board->PuppeteerBossReducePowerUpLevelUnits();
}

void BaseGameManager::TutorialMerge(int p, int fx, int fy, int tx, int ty) {
  if (!options_.isTutorial || !ServerOnly("TutorialMerge")) return;
  auto onBoard = [](int x, int y) { return x >= 0 && x < 5 && y >= 0 && y < 3; };
  if (!onBoard(fx, fy) || !onBoard(tx, ty)) return;
  const bool merged = MergeUpdate(p, fx, fy, tx, ty);
  // The tutorial merge sends no Rpc and tells the screen directly, for player 0 only and for a
  // refused merge too.
  if (p == 0 && screen_) screen_->OnAfterMerge(0, merged);
}

int BaseGameManager::TutorialUpgrade(int slot) {
  if (!options_.isTutorial || !ServerOnly("TutorialUpgrade")) return -1;
  // The flag lets the tutorial raise a unit while play is stopped. A refusal gives -1, the same as
  // a failed UpgradeUpdateServer.
  if (!IsPlaying.Get() && !isTutorialUpgradeEnabled) return -1;
  return UpgradeUpdateServer(0, slot);
}

void BaseGameManager::TutorialHeroSpell() {
  if (!options_.isTutorial || !ServerOnly("TutorialHeroSpell")) return;
  HeroSpellUpdate(0);
}

// ---------------------------------------------------------------- end

void BaseGameManager::ClientFinish(bool success, bool isBothUserWin) {
  // False means that this is not the server or that the match has already ended, so the state
  // change and the backend notice happen at most once.
  if (!CommonClientFinish(success, isBothUserWin)) return;
  SetGameState(GameState::Ending);
  ServerFinish();
}

bool BaseGameManager::CommonClientFinish(bool success, bool isBothUserWin) {
  if (!ServerOnly("ClientFinish")) return false;
  // Every notice that arrives after the end (a late leak, a forfeit, the
  // host's termination) is ignored: the end runs once per match.
  if (finishCalled_) {
    platform::log::Warn("ClientFinish: the match has already ended; ignored");
    return false;
  }
  // Raised before any other step, so a finish call that one of the steps below sets off is ignored
  // as well.
  finishCalled_ = true;
  // success is player 0's view: true makes 0 the winner, false 1. It is set this way even when
  // both players win.
  winnerUserIndex_ = success ? 0 : 1;
  DisableListeners();
  AddWaveResultToDictionary();
  CalculateMatchLength();
  ChangeIsPlaying(false);
  // Every unit's time segment has closed with the play: the statistics
  // are complete. The installed pair is what the records carry.
  ClearArenaModifier();
  CalculateGameModeScore(success, isBothUserWin);
  // Every running timer of the battle stops (wave timer, hero cooldowns,
  // steals, the boss pause).
  runtime().tweens().KillAll();
  UpdateMatchQuestValues(success);
  if (statistics_) {
    // The damage values are brought up to date before the player stats are copied, and the damage
    // quests read the totals after that. Another order would report old figures.
    statistics_->UpdateDamageValues();
    const UserStatsSerializable s0 = GetUserStats(0), s1 = GetUserStats(1);
    statistics_->SetUserStats(s0, s1);
    if (quests_) quests_->UpdateDamageQuestValue({statistics_->TotalDamageOf(0), statistics_->TotalDamageOf(1)}, IsCoop());
  }
  if (quests_) quests_->GetBattleEndQuestValues(IsCoop(), {DeckKillsOf(0), DeckKillsOf(1)});
  if (afkDetector_) afkDetector_->Stop();
  // The callback runs after statistics and quests are filled, so it can read final figures. The
  // state is still the earlier one at this point; ClientFinish sets Ending afterwards.
  if (onFinish) onFinish(success, isBothUserWin);
  return true;
}

void BaseGameManager::UpdateMatchQuestValues(bool) {
  if (!isServer() || !quests_) return;
  quests_->UpdateMatchQuestValues(ServermanaSpent, ServerHeroSpellUseAmount, IsCoop());
}

// Adds up the kills of the kinds in the player's deck, leaving out the hero's. The records are
// looked up by unit name, the same key that SetBattleData registered. A kind without a record adds
// nothing, and without statistics all counts stay at their defaults.
QuestCounterPort::DeckKills BaseGameManager::DeckKillsOf(int p) const {
  QuestCounterPort::DeckKills k;
  if (!ValidPlayer(p) || !statistics_) return k;
  const auto& extras = statistics_->GetExtraValues()[static_cast<size_t>(p)];
  const auto& deck = p == 0 ? userBattleDeck : opponentBattleDeck;
  for (size_t slot = 0; slot < deck.size() && slot < 5; ++slot) {
    const UnitHeroExtraValues* v = extras.Find(NameOf(options_.unitNames, deck[slot].index));
    if (!v) continue;
    k.mob += v->mob_kill_value;
    k.smallMob += v->small_mob_kill_value;
    k.miniBoss += v->miniboss_kill_value;
    k.boss += v->boss_kill_value;
  }
  return k;
}

void BaseGameManager::StoreEndGameQuestValues(const std::vector<int>& playerIndexes) {
  if (!isServer() || !quests_) return;
  std::vector<QuestCounterPort::SnapshotRequest> requests;
  for (int p : playerIndexes) {
    if (!ValidPlayer(p)) continue;
    QuestCounterPort::SnapshotRequest r;
    r.playerIndex = p;
    // Lives are reported for PvP only; co-op, or a list not yet filled, gives 0.
    r.remainingLives = !IsCoop() && PlayerHealths.size() > static_cast<size_t>(p) ? PlayerHealths[static_cast<size_t>(p)] : 0;
    const auto* factions = factionSkills();
    r.hasFactionUnitInDeck = factions && factions->IsFactionActive() && factions->UserHasFactionUnits(p);
    requests.push_back(r);
  }
  quests_->StoreEndGameQuestValues(requests);
}

void BaseGameManager::CalculateMatchLength() {
  // Both times are cut to whole seconds before subtracting: a start at 10.9 s and an end at 75.2 s
  // give 75 - 10 = 65. An unset start gives 0, not the whole clock value.
  serverMatchLength = serverMatchStart == 0 ? 0 : runtime().EpochMilliseconds() / 1000 - serverMatchStart;
}

void BaseGameManager::CalculateGameModeScore(bool isWin, bool bothWin) {
  // Both scores are cleared first, which leaves the loser at 0 and also covers the early return
  // for matches that keep no score.
  UserGameModeScore = 0;
  OpponentGameModeScore = 0;
  if (options_.gameModeId.empty() || options_.gameModeId == "random_kravo") return;
  const int winner = isWin ? 0 : 1;
  const int loser = 1 - winner;
  // The winner earns 2 points for each enemy counted on the loser's side and 50 for each life
  // left. 12 enemies and 2 lives give 1000 + 24 + 100 = 1124. When both win, this is replaced by
  // 1000 each.
  const int enemies = spawner_ ? spawner_->EnemyNumber(loser) : 0;
  const int lives = PlayerHealths.size() > static_cast<size_t>(winner) ? PlayerHealths[static_cast<size_t>(winner)] : 0;
  (winner == 0 ? UserGameModeScore : OpponentGameModeScore) = 1000 + 2 * enemies + 50 * lives;
  if (bothWin) UserGameModeScore = OpponentGameModeScore = 1000;
}

void BaseGameManager::ServerFinish() {
  if (!ServerOnly("ServerFinish")) return;
  if (backend_) backend_->MatchEnd();
}

platform::task::Task<void> BaseGameManager::GetMockResultsFromServer() { co_return; }

void BaseGameManager::CalculateTimerValue(int unitIndex, double activeSeconds, int userIndex, int mergeLevel,
                                          int powerUpLevel) {
  if (!isServer() || !statistics_) return;
  statistics_->CalculateTimerValue(NameOf(options_.unitNames, unitIndex), static_cast<float>(activeSeconds), userIndex,
                                   mergeLevel, powerUpLevel);
}

// Starts from the record kept by the statistics and fills in the match counters of player p.
// CommonClientFinish works out the match length before it calls this, because the length is copied
// here too.
UserStatsSerializable BaseGameManager::GetUserStats(int p) const {
  UserStatsSerializable stats;
  if (!ValidPlayer(p)) return stats;
  if (statistics_) stats = statistics_->GetUserStats(p);
  const size_t i = static_cast<size_t>(p);
  MatchEndLogsSerializable& l = stats.match_end_logs;
  l.ServertotalManaGained = ServertotalManaGained[i];
  l.ServertotalSummonAmount = ServertotalSummonAmount[i];
  l.ServertotalPowerUp = ServertotalPowerUp[i];
  l.ServertotalMergeAmount = ServertotalMergeAmount[i];
  l.ServertotalHeroSpellAmount = ServertotalHeroSpellAmount[i];
  l.ServertotalSummonSpent = ServertotalSummonSpent[i];
  l.ServertotalPowerupSpent = ServertotalPowerupSpent[i];
  l.ServermanaSpent = ServermanaSpent[i];
  l.ServerHeroSpellUseAmount = ServerHeroSpellUseAmount[i];
  l.ServerMatchLength = serverMatchLength;
  l.ServerArenaModifierByWaves = ServerArenaModifierByWaves;
  // ServerAmountsByWaves: power-ups, mana gained, merges, summons, mana spent.
  l.ServerPowerUpByWavesFirstUser = ServerAmountsByWaves[i][0];
  l.ServerManaGainedByWavesFirstUser = ServerAmountsByWaves[i][1];
  l.ServerMergeAmountByWavesFirstUser = ServerAmountsByWaves[i][2];
  l.ServerSummonAmountByWavesFirstUser = ServerAmountsByWaves[i][3];
  l.ServermanaSpentByWavesFirstUser = ServerAmountsByWaves[i][4];
  return stats;
}

// Writes to slot 0 whatever the player's server index was, since on a phone slot 0 is its own
// player.
void BaseGameManager::ClientMapUserGameEndStats(const MatchEndLogsSerializable& l) {
  ServertotalSummonAmount[0] = l.ServertotalSummonAmount;
  ServertotalPowerUp[0] = l.ServertotalPowerUp;
  ServertotalPowerupSpent[0] = l.ServertotalPowerupSpent;
  ServertotalHeroSpellAmount[0] = l.ServertotalHeroSpellAmount;
  ServermanaSpent[0] = l.ServermanaSpent;
  ServertotalManaGained[0] = l.ServertotalManaGained;
  ServertotalMergeAmount[0] = l.ServertotalMergeAmount;
  ServertotalSummonSpent[0] = l.ServertotalSummonSpent;
  ServerArenaModifierByWaves = l.ServerArenaModifierByWaves;
  ServerAmountsByWaves[0] = {l.ServerPowerUpByWavesFirstUser, l.ServerManaGainedByWavesFirstUser,
                             l.ServerMergeAmountByWavesFirstUser, l.ServerSummonAmountByWavesFirstUser,
                             l.ServermanaSpentByWavesFirstUser};
}

// Ends the match on the screen's side: stops play, takes over the scores and result, and shows the
// end panel after a delay.
void BaseGameManager::Finish(const MatchResultValues& values, const std::string& gameModeId, int userScore,
                             int opponentScore) {
  ChangeIsPlaying(false, false);
  // Has to come before the end panel's timer is created below, or it would kill that one too.
  runtime().tweens().KillAll();
  ClearArenaModifier();
  UserGameModeScore = userScore;
  OpponentGameModeScore = opponentScore;
  matchResult = values;
  LogMatchEnd(values);
  MatchFinishGoldGainedEvent(values);
  platform::log::Info("Match end: {} (gold {}, trophies {})", values.success ? "won" : "lost",
                      values.firstCurrencyChange, values.secondCurrencyChange);
  // Copied because the callback runs a second later; the panel then shows the values as they were
  // at the end. The timer is kept in endPanelTween_ so that the destructor can stop it.
  const std::array<int, 2> criticalDamages = CriticalDamages;
  // The result screen follows one second later, whatever the time scale.
  endPanelTween_ = runtime()
                       .tweens()
                       .DelayedCall(1.0f,
                                    [this, values, gameModeId, userScore, opponentScore, criticalDamages] {
                                      if (screen_) {
                                        screen_->ActivateBattleEndPanel(values, gameModeId, userScore, opponentScore,
                                                                        criticalDamages);
                                      }
                                    })
                       .SetUnscaled();
}

}  // namespace battle::flow
