/*
 * Runs a co-op match on the server and shows it on the clients: the deck phase, the wave cycle,
 * the pay for kills and the end results. The deck phase collects two ready flags, and
 * CoopStartGame closes it once both are set. WaveEnd then raises the wave and CoopDelayedNextWave
 * starts the next one, until a leak or the end of the final boss phase leads to ClientFinish.
 * Clients follow through synced values and remote calls, which may arrive in either order. The two
 * concrete managers differ in whose decks they offer, who confirms the partner's deck and whose
 * results they report.
 */
#include "battle/flow/coop_game_managers.h"

#include <algorithm>
#include <cmath>

#include "battle/flow/total_unit_damage_calculator.h"
#include "core/event_logger.h"
#include "core/service.h"
#include "core/services/deck_selection.h"
#include "core/user.h"
#include "platform/base/log.h"
#include "platform/engine/runtime.h"
#include "platform/net/connection.h"
#include "platform/task/awaitables.h"
#include "platform/tween/runner.h"

namespace battle::flow {

namespace {
constexpr int kTrojanUnicorn = 3;
constexpr int kDoubleIncome = 23;
// An index outside the list gives an empty id instead of an error, so a deck whose hero index is
// not in heroIds still builds, with a hero that has no id.
std::string IdOf(const std::vector<std::string>& ids, int index) {
  return index >= 0 && index < static_cast<int>(ids.size()) ? ids[static_cast<size_t>(index)] : std::string();
}
// The callers test the result for null, so a process without a selection screen skips the display
// steps and still runs the deck phase.
core::DeckSelectionScreen* SelectionScreen() { return core::Service<core::DeckSelectionScreen>::Get(); }
}  // namespace

void CoopDeckLists::Serialize(platform::net::NetworkWriter& w) const {
  // The lists go out without a count of their own; the reader fills the same fixed array in the
  // same order, so its size must match on both ends.
  for (const auto& d : decks) w.Write<std::vector<int32_t>>(d);
}

void CoopDeckLists::Deserialize(platform::net::NetworkReader& r) {
  for (auto& d : decks) d = r.Read<std::vector<int32_t>>();
}

BaseCoOpGameManager::BaseCoOpGameManager()
    : RpcClientSendReadyForDeckSelection(this, "RpcClientSendReadyForDeckSelection",
                                         [this] { OnClientSendReadyForDeckSelection(); }),
      RpcStartDeckSelection(this, "RpcStartDeckSelection",
                            [this] {
                              platform::log::Info("RpcStartDeckSelection");
                              // A start call that arrives after the phase has closed must not
                              // bring the countdown back, hence the test of the flag that
                              // RpcStartCoopEvent and a late join set.
                              if (auto* s = SelectionScreen(); s && !deckSelectionClosed_)
                                s->StartTimer(DECK_SELECTION_SECONDS);
                            }),
      RpcStartCoopEvent(this, "RpcStartCoopEvent",
                        [this] {
                          deckSelectionClosed_ = true;
                          if (auto* s = SelectionScreen()) s->DisableDeckSelectionPanel();
                        }),
      RpcStartDeckSelectionReconnection(
          this, "RpcStartDeckSelectionReconnection",
          [this](float timer, const std::optional<CoopDeckLists>& decks, const std::vector<int32_t>& heroes,
                 int32_t shown, int32_t avatar, const std::string& name) {
            OnDeckOfferReconnection(timer, decks, heroes, shown, avatar, name);
          }),
      RpcCoopWaveEnd(this, "RpcCoopWaveEnd", [this] { OnCoopWaveEnd(); }),
      SetIsFinalBossAndIsKilledFlag(this, "SetIsFinalBossAndIsKilledFlag",
                                    [this](bool isKilled) {
                                      if (screen_) screen_->OnFinalBossKilledFlag(isKilled);
                                    }),
      RpcClientFinishCoop(this, "RpcClientFinishCoop",
                          [this] {
                            if (screen_) screen_->OnCoopDefeat();
                          }),
      RpcClientFinishCoopResult(this, "RpcClientFinishCoopResult",
                                [this](int32_t w, const std::string& data, const std::string& s0, const std::string& s1,
                                       int32_t, int32_t, int64_t length) {
                                  OnClientFinishCoopResult(w, data, s0, s1, length);
                                }) {
  // A client's wave-end call can come before the raised wave it announces.
  Wave.SetHook([this](int32_t, int32_t) {
    // OnCoopWaveEnd sets the pending mark when its call came first. A raise without that mark
    // shows nothing here, so the wave end is shown by whichever of the two arrives second.
    if (!isServer() && waveEndPending_) ShowCoopWaveEnd();
  });
}

void BaseCoOpGameManager::AwakeInitializeGameManager() {
  coOpmaxWaveNumber = static_cast<int>(options_.coopWaves.size());
  if (isServer()) {
    selectedDeckIndexes.Clear();
    // -1 stands for no choice yet, which ClientReadyByServer later turns into the default deck.
    // Both lists need their two entries before the deck phase: the code that uses them checks for
    // a size of 2 and otherwise skips its work.
    selectedDeckIndexes.Add(-1);
    selectedDeckIndexes.Add(-1);
    isPlayersReady.Clear();
    isPlayersReady.Add(false);
    isPlayersReady.Add(false);
    // The first leak ends a co-op match: each side has the one life the
    // display shows, and the leak takes it.
    for (size_t i = 0; i < PlayerHealths.size(); ++i) PlayerHealths.Set(i, COOP_LIVES);
  } else {
    // Ends up to the present wave count as shown. A client that joins in wave 7 therefore shows
    // its first wave end when the wave reaches 8.
    shownWaveEnd_ = Wave.Get();
    // The wave and key display as the match stands (after a rejoin too),
    // and the match clock (the display's own start is a PvP wave's).
    if (screen_) {
      screen_->OnCoopWaveReset(Wave.Get() + 1, CalculateKeyRewardAmount());
      screen_->OnWaveTimer(static_cast<float>(WaveTimer.Get()));
    }
  }
}

void BaseCoOpGameManager::RefreshCoopRewardsOnReconnect() {
  if (!screen_) return;
  const auto* row = CoopWave(Wave.Get());
  screen_->OnCoopRewardsRefreshed(Wave.Get(), CalculateKeyRewardAmount(), row ? row->key_count : 0);
}

// ---------------------------------------------------------------- deck selection

bool BaseCoOpGameManager::SenderIs(int connectionId, int p, const char* command) const {
  if (!isServer()) return false;
  // The player index is looked up from the connection and must equal the one the command names.
  // Without players_ it is -1, which would match a p of -1, so ValidPlayer is tested as well.
  const int own = players_ ? players_->ServerGetPlayerIndexByConnectionId(connectionId) : -1;
  if (own != p || !ValidPlayer(p)) {
    Refuse(connectionId, command, "names another player");
    return false;
  }
  return true;
}

// Takes a player's first report as the deck choice and starts the countdown once nobody else is
// awaited. A deck outside 0 to 4 is not stored, but the player still counts as ready and ends up
// with the default deck unless a choice is set later.
void BaseCoOpGameManager::ReadyForDeckSelection(int p, int deck) {
  if (!ServerOnly("CmdReadyForDeckSelection") || !ValidPlayer(p)) return;
  core::KZEventLogger::EventLog(core::EventLogLevel::Info, core::EventLogType::None, "CmdReadyForDeckSelection",
                                "Player index: " + std::to_string(p));
  // A second report from the same player is handled as a rejoin: it can bring the running offer
  // back but does not change the stored deck.
  if (std::find(readyPlayerIndexes.begin(), readyPlayerIndexes.end(), p) != readyPlayerIndexes.end()) {
    CheckAndReconnectDeckSelection(p);
    return;
  }
  readyPlayerIndexes.push_back(p);
  if (deck >= 0 && deck <= 4 && selectedDeckIndexes.size() == 2) selectedDeckIndexes.Set(static_cast<size_t>(p), deck);
  // The countdown may already run when a player first reports, because AutoStartDeckSelection does
  // not wait for both. That player gets the offer with the time left.
  if (CheckAndReconnectDeckSelection(p)) return;
  // A bot partner does not report, so a bot match goes on with one player.
  if (!IsBotMatch() && readyPlayerIndexes.size() < 2) return;
  StartDeckSelectionTimer();
}

// Starts the countdown without waiting for the players' reports. A player with server data but no
// connection gets the default deck index, whatever was chosen before; connected players keep their
// entry.
void BaseCoOpGameManager::AutoStartDeckSelection() {
  if (!ServerOnly("AutoStartDeckSelection")) return;
  if (timerStarted) {
    core::KZEventLogger::EventLog(core::EventLogLevel::Important, core::EventLogType::None,
                                  "AutoStartDeckSelectionTimerStarted", "");
    return;
  }
  for (int p = 0; p < 2; ++p) {
    const bool connected = players_ && players_->ConnectionOfPlayer(p);
    if (connected || static_cast<size_t>(p) >= serverPlayers.size()) continue;
    const ServerPlayer& player = serverPlayers[static_cast<size_t>(p)];
    core::KZEventLogger::EventLog(core::EventLogLevel::Important, core::EventLogType::None,
                                  "AutoStartDeckSelectionWithNullConnection", "Player id : " + player.UserId);
    if (selectedDeckIndexes.size() == 2) selectedDeckIndexes.Set(static_cast<size_t>(p), player.DefaultDeckIndex);
  }
  StartDeckSelectionTimer();
}

// Begins the countdown once; the guard makes later calls do nothing. When the countdown ends, the
// end step follows one second later, and about 0.1 s after that the match starts or the session is
// terminated.
void BaseCoOpGameManager::StartDeckSelectionTimer() {
  if (timerStarted) return;
  timerStarted = true;
  // The countdown runs on the match server itself: it confirms the bot
  // partner, answers rejoins with the time left and ends the phase.
  deckSelectionTween_ = runtime().tweens().DelayedCall(DECK_SELECTION_SECONDS, [this] {
    // The chosen indexes are read only when this further second is over, so a change made to them
    // during it still counts.
    deckSelectionEndTween_ =
        runtime().tweens().DelayedCall(1.0f, [this] { ServerDisconnectedControlAndCheckIfGameStarted(); });
  });
  RpcStartDeckSelection();
  OnDeckSelectionStarted();
}

// Gives the seconds left for a rejoining client, and 0 when no countdown is active.
// OnDeckOfferReconnection drops an offer with 0 seconds, so a rejoin after the countdown does not
// reopen the panel.
float BaseCoOpGameManager::GetCounterValue() const {
  if (!deckSelectionTween_.IsActive()) return 0;
  return std::max(0.0f, DECK_SELECTION_SECONDS - deckSelectionTween_.Elapsed());
}

// True means that the countdown has begun and the caller has nothing more to start; it does not
// mean that an offer was sent. Once the match has started, or when the player has no connection,
// nothing goes out.
bool BaseCoOpGameManager::CheckAndReconnectDeckSelection(int p) {
  if (!timerStarted) return false;
  if (isGameStarted.Get() || coopGameStarted_) return true;
  if (platform::net::NetworkConnection* c = players_ ? players_->ConnectionOfPlayer(p) : nullptr)
    DeckSelectionReconnection(*c, p, GetCounterValue());
  return true;
}

void BaseCoOpGameManager::ServerDisconnectedControlAndCheckIfGameStarted() {
  if (!ServerOnly("ServerDisconnectedControlAndCheckIfGameStarted")) return;
  // Player 0 is handled first. In a bot match the confirm for player 1 can then find player 0
  // ready and start the match within this loop.
  for (int p = 0; p < 2; ++p) {
    if (isPlayersReady.size() == 2 && !isPlayersReady[static_cast<size_t>(p)]) ClientReadyByServer(p);
  }
  runtime().dispatcher().Post([this] {
    deckSelectionEndTween_ = runtime()
                                 .tweens()
                                 .DelayedCall(0.1f,
                                              [this] {
                                                // If the loop above has already started the match,
                                                // this check still returns true and CoopStartGame
                                                // ignores the second call. False means that a ready
                                                // flag is missing, for instance because a deck could
                                                // not be built, and the session ends instead of
                                                // waiting on.
                                                if (!CheckReadyAndStartGame() && terminateSession) terminateSession();
                                              })
                                 .SetUnscaled();
  });
}

// Confirms a deck for a player who has not done so, building it from the data the server holds.
// Player 0's deck goes to the user fields and player 1's to the opponent fields; the bot partner
// takes its own path, with deck 0 if its index is not valid.
void BaseCoOpGameManager::ClientReadyByServer(int p) {
  if (!ServerOnly("ClientReadyByServer") || !ValidPlayer(p) || isPlayersReady.size() != 2) return;
  const int selected = selectedDeckIndexes.size() == 2 ? selectedDeckIndexes[static_cast<size_t>(p)] : -1;
  if (p == 1 && IsBotMatch()) {
    UpdateBotDeckSelection(selected >= 0 && selected <= 4 ? selected : 0);
    return;
  }
  if (static_cast<size_t>(p) >= serverPlayers.size()) return;
  const ServerPlayer& player = serverPlayers[static_cast<size_t>(p)];
  // A choice outside the player's decks (none made) takes the default deck.
  const ServerPlayerDeck* deck = &player.Deck;
  auto inRange = [&](int i) { return i >= 0 && static_cast<size_t>(i) < player.Decks.size(); };
  // The order is chosen deck, default deck, then the single Deck. With three decks, a choice of 4
  // falls back to the default index, and a default of 5 then falls back to Deck.
  if (inRange(selected)) deck = &player.Decks[static_cast<size_t>(selected)];
  else if (inRange(player.DefaultDeckIndex)) deck = &player.Decks[static_cast<size_t>(player.DefaultDeckIndex)];
  bool ok = false;
  auto cards = BuildDeck(*deck, ok);
  // The ready flag stays false here, so the match cannot start with an incomplete deck and the end
  // of the phase terminates the session.
  if (!ok) {
    platform::log::Error("ClientReadyByServer: player {}'s deck is not five cards with levels", p);
    return;
  }
  BattleDeckElement hero{deck->HeroIndex, IdOf(options_.heroIds, deck->HeroIndex), deck->HeroLevel, 1};
  if (p == 0) {
    userBattleDeck = std::move(cards);
    userBattleHero = hero;
  } else {
    opponentBattleDeck = std::move(cards);
    opponentBattleHero = hero;
  }
  // The flag is set last, once the deck and hero are in place, since CheckReadyAndStartGame takes
  // it to mean that the player's cards can be used.
  isPlayersReady.Set(static_cast<size_t>(p), true);
}

// Returns true whenever both flags are set, also when the match had started before. The caller may
// terminate the session on false, so that difference matters.
bool BaseCoOpGameManager::CheckReadyAndStartGame() {
  if (isPlayersReady.size() != 2) return false;
  core::KZEventLogger::EventLog(core::EventLogLevel::Info, core::EventLogType::None, "CheckReadyAndStartGame",
                                std::string("First player ready: ") + (isPlayersReady[0] ? "True" : "False") +
                                    " Second player ready: " + (isPlayersReady[1] ? "True" : "False"));
  if (!isPlayersReady[0] || !isPlayersReady[1]) return false;
  CoopStartGame();
  return true;
}

void BaseCoOpGameManager::CoopStartGame() {
  // The start can be reached from the bot's confirm and from the check at the end of the phase;
  // the first one counts.
  if (coopGameStarted_) return;
  coopGameStarted_ = true;
  RpcStartCoopEvent();
  // This must be set before SetBattleData: CoOpGameManager's version sends the deck offers while
  // the flag is false, and would offer the decks again as the match begins.
  decksReadyToGenerate = true;
  SetBattleData(opponentName, opponentBattleDeck, opponentBattleHero, opponentAvatarID,
                opponentHeroSpellCooldownReduction);
  if (startBattle) startBattle();
  else StartMatch();
}

// Copies one of the five decks stored by CoopBattleData into the partner's battle deck. The match
// starts at once if player 0 is ready; otherwise the check at the end of the phase starts it. An
// index outside 0 to 4 is ignored, which also protects the array access.
void BaseCoOpGameManager::UpdateBotDeckSelection(int deckIndex) {
  if (deckIndex < 0 || deckIndex > 4 || isPlayersReady.size() != 2) return;
  opponentBattleDeck = opponentDecks[static_cast<size_t>(deckIndex)];
  opponentBattleHero = opponentHeroes[static_cast<size_t>(deckIndex)];
  selectedDeckIndexes.Set(1, deckIndex);
  isPlayersReady.Set(1, true);
  if (isPlayersReady[0]) CoopStartGame();
}

void BaseCoOpGameManager::CoopBattleData(const std::string& name,
                                         const std::array<std::vector<BattleDeckElement>, 5>& decks,
                                         const std::array<BattleDeckElement, 5>& heroes, int avatarIndex,
                                         int heroCooldownReduction) {
  // These fields must be filled before BotOffer or UpdateBotDeckSelection runs, as both read the
  // decks and heroes from here.
  opponentName = name;
  opponentDecks = decks;
  opponentHeroes = heroes;
  opponentAvatarID = avatarIndex;
  opponentHeroSpellCooldownReduction = heroCooldownReduction;
}

// ---------------------------------------------------------------- the phone's side

void BaseCoOpGameManager::OnStartClient() {
  BaseGameManager::OnStartClient();
  if (isServer()) return;
  // A client that joins a running match closes the panel and returns before the callbacks are set,
  // so changes to the two lists no longer reach the selection screen through them.
  if (isGameStarted.Get()) {
    deckSelectionClosed_ = true;
    if (auto* s = SelectionScreen()) s->DisableDeckSelectionPanel();
    return;
  }
  selectedDeckIndexes.SetCallback([this](platform::net::SyncListOp, size_t index, const int32_t&, const int32_t& now) {
    OnSelectedDeckChange(index, now);
  });
  isPlayersReady.SetCallback([this](platform::net::SyncListOp, size_t index, const bool&, const bool& now) {
    OnPlayerStatusChange(index, now);
  });
}

int BaseCoOpGameManager::LocalIndexForSelection() const {
  return networkLocalPlayerIndex ? networkLocalPlayerIndex() : localPlayerIndex();
}

void BaseCoOpGameManager::OnSelectedDeckChange(size_t index, int32_t now) {
  // Changes to the player's own entry are skipped because the client draws its own choice when it
  // sends it. On the screen, slot 0 is this player and slot 1 the partner, whichever index each
  // has in the match.
  if (deckSelectionClosed_ || static_cast<int>(index) == LocalIndexForSelection()) return;
  if (auto* s = SelectionScreen()) s->DeckUpdateClient(1, now);
}

void BaseCoOpGameManager::OnPlayerStatusChange(size_t index, bool now) {
  // Only a change to true is shown, so the entries a list gets at set-up, which are false, do not
  // mark the partner as ready.
  if (deckSelectionClosed_ || !now || static_cast<int>(index) == LocalIndexForSelection()) return;
  if (auto* s = SelectionScreen()) s->ClientSetReady(1);
}

void BaseCoOpGameManager::OnClientSendReadyForDeckSelection() {
  if (isGameStarted.Get()) return;
  const auto* user = core::User::Instance();
  // The clamp keeps the index in the range that ReadyForDeckSelection stores: a saved 7 is sent as
  // 4, and without a user deck 0 is sent.
  const int deck = user ? std::clamp(user->SelectedDeckIndex, 0, 4) : 0;
  Send(command::ReadyForDeckSelection{deck});
  if (auto* s = SelectionScreen()) s->DeckUpdateClient(0, deck);
}

void BaseCoOpGameManager::OnDeckOffer(const std::optional<CoopDeckLists>& decks,
                                      const std::vector<int32_t>& heroIndexes, int32_t botDeckIndex,
                                      int32_t opponentAvatarIndex, const std::string& botName) {
  if (isServer()) return;
  if (auto* s = SelectionScreen()) s->SubscribeToDeckSelectionEvent();
  auto* flow = core::Service<core::DeckSelectionFlow>::Get();
  if (!flow) return;
  // An offer without lists is passed on as five empty decks, so the flow gets five entries in
  // either case.
  flow->DeckSelection(decks ? decks->decks : std::array<std::vector<int32_t>, 5>{}, heroIndexes, botDeckIndex,
                      opponentAvatarIndex, botName);
}

void BaseCoOpGameManager::OnDeckOfferReconnection(float timerValue, const std::optional<CoopDeckLists>& decks,
                                                  const std::vector<int32_t>& heroIndexes, int32_t botDeckIndex,
                                                  int32_t opponentAvatarIndex, const std::string& botName) {
  // An offer with no time left would open a panel whose countdown is already over.
  if (isServer() || timerValue <= 0) return;
  OnDeckOffer(decks, heroIndexes, botDeckIndex, opponentAvatarIndex, botName);
  auto* s = SelectionScreen();
  if (!s) return;
  s->StartTimer(timerValue);
  const int own = LocalIndexForSelection();
  // The choices made before the rejoin are drawn from the synced list. For player 1, entry 1 goes
  // to slot 0 and entry 0 to slot 1.
  if (ValidPlayer(own) && selectedDeckIndexes.size() == 2) {
    s->DeckUpdateClient(0, selectedDeckIndexes[static_cast<size_t>(own)]);
    s->DeckUpdateClient(1, selectedDeckIndexes[static_cast<size_t>(1 - own)]);
  }
}

std::pair<CoopDeckLists, std::vector<int32_t>> BaseCoOpGameManager::OfferOf(const ServerPlayer& player) {
  std::pair<CoopDeckLists, std::vector<int32_t>> offer;
  for (size_t k = 0; k < 5; ++k) {
    // A player with fewer than five decks has the rest filled with the single Deck, so decks and
    // heroes both have five entries. With two decks, slots 2, 3 and 4 repeat Deck.
    const ServerPlayerDeck& deck = k < player.Decks.size() ? player.Decks[k] : player.Deck;
    offer.first.decks[k].assign(deck.UnitIndexes.begin(), deck.UnitIndexes.end());
    offer.second.push_back(deck.HeroIndex);
  }
  return offer;
}

// ---------------------------------------------------------------- the table

const core::lobby::CoopWaveData* BaseCoOpGameManager::CoopWave(int wave) const {
  // Waves count from 0. Outside the table the result is null, which callers read as no boss, no
  // monsters and no keys, so they may ask for a wave past the last one.
  if (wave < 0 || static_cast<size_t>(wave) >= options_.coopWaves.size()) return nullptr;
  return &options_.coopWaves[static_cast<size_t>(wave)];
}

bool BaseCoOpGameManager::BossWaveCheck(int wave) const {
  const auto* row = CoopWave(wave);
  return row && row->boss_count > 0;
}

bool BaseCoOpGameManager::CheckIfLastWaveWasBossWave() const {
  // The wave has already been raised when this is asked, so Wave - 1 is the one that just ended.
  // In wave 0 the clamp makes the check look at wave 0 itself.
  return BossWaveCheck(std::clamp(Wave.Get() - 1, 0, coOpmaxWaveNumber));
}

// Searches from the end of the table: with boss waves 4, 9 and 14 the result is 9. With fewer than
// two boss waves it is 0, and CoopDelayedNextWave then announces the final boss after any boss
// wave.
int BaseCoOpGameManager::SecondLastBossWave() const {
  int found = 0;
  for (int w = static_cast<int>(options_.coopWaves.size()) - 1; w >= 0; --w) {
    if (!BossWaveCheck(w)) continue;
    if (++found == 2) return w;
  }
  return 0;
}

bool BaseCoOpGameManager::CheckIfWaveContainsMiniBoss() const {
  const auto* row = CoopWave(Wave.Get());
  return row && row->miniboss_count > 0;
}
bool BaseCoOpGameManager::CheckIfWaveContainsFastMonster() const {
  const auto* row = CoopWave(Wave.Get());
  return row && row->fastmonster_count > 0;
}
bool BaseCoOpGameManager::CheckIfWaveContainsMonsters() const {
  const auto* row = CoopWave(Wave.Get());
  return row && row->monster_count > 0;
}

// Adds the keys of waves 0 to n - 1: with key counts 2, 0 and 5, n = 3 gives 7. The sum is kept in
// 64 bits and clamped, so a large table cannot overflow the result, and waves past the table add
// nothing.
int BaseCoOpGameManager::CalculateKeyRewardAmount(int n) const {
  int64_t sum = 0;
  for (int w = 0; w < n; ++w) {
    if (const auto* row = CoopWave(w)) sum += row->key_count;
  }
  return static_cast<int>(std::clamp<int64_t>(sum, 0, INT32_MAX));
}

UserGetCoopEndGameSerializable BaseCoOpGameManager::UserGetCoopResultByWave(int wave, int finalBossHealth,
                                                                            bool isAfk) const {
  UserGetCoopEndGameSerializable r;
  r.isAfk = isAfk;
  if (isAfk) return r;
  // The keys of the last wave count only if its boss is dead. With 30 waves, health 0 in wave 29
  // gives the keys of waves 0 to 29. An AFK player has already returned with the default result.
  r.key = finalBossHealth == 0 && wave == coOpmaxWaveNumber - 1 ? CalculateKeyRewardAmount(wave + 1)
                                                                : CalculateKeyRewardAmount();
  return r;
}

// Killing the final boss ends the match without raising the wave, so a full clear is told apart
// here: with 30 waves, wave 29 and health 0 are reported as 30, while a boss left alive is
// reported as 29.
int BaseCoOpGameManager::ReportedWave() const {
  return Wave.Get() == coOpmaxWaveNumber - 1 && finalBossHp == 0 ? coOpmaxWaveNumber : Wave.Get();
}

// ---------------------------------------------------------------- the cycle

void BaseCoOpGameManager::StartWave() {
  if (!ServerOnly("StartWave")) return;
  // No wave timer in co-op: the match clock counts the seconds up from the
  // first wave (what the players' clock shows, and where the checkpoints fall)
  // until the end stops every timer.
  if (!waveTimerTween_.IsActive()) {
    WaveTimer = 0;
    waveTimerTween_ = runtime()
                          .tweens()
                          .Value<float>(0.0f, COOP_CLOCK_LIMIT, COOP_CLOCK_LIMIT,
                                        [this](float v) {
                                          // The tween goes linearly from 0 to the limit in as many
                                          // seconds, so its value is the elapsed time. The synced
                                          // value is written only when the whole second changes,
                                          // not on each step.
                                          const int32_t seconds = static_cast<int32_t>(v);
                                          if (seconds != WaveTimer.Get()) WaveTimer = seconds;
                                        })
                          .SetEase(platform::tween::Ease::Linear);
  }
  ChangeIsPlaying(true, false);
  if (spawner_) spawner_->ActivateSpawner(true);
  ResetBossPhaseExtraChecks(false, CheckIfCurrentWaveIsBossWave() || CheckIfCurrentWaveIsFinalBoss());
  StartHeroSpellTimers();
}

void BaseCoOpGameManager::WaveEnd() {
  if (!isServer() || !IsPlaying.Get()) return;
  // The clear check and the boss-phase timer may both end one wave: the
  // first one counts.
  if (endedWave_ == Wave.Get()) return;
  endedWave_ = Wave.Get();
  ++waveEndCount_;
  // A boss step still pending from the old wave must not act once the wave is raised.
  bossKilledTween_.Kill();
  ResetBossPhaseExtraChecks(true, false);
  if (spawner_) spawner_->ActivateSpawner(false);
  // The raise comes before WaitForNewWave and the remote call: from here on Wave is the coming
  // wave and Wave - 1 the one that ended, as the wave-end display and the boss check expect.
  Wave = Wave.Get() + 1;
  WaitForNewWave();
  RpcCoopWaveEnd();
}

void BaseCoOpGameManager::NextWave() {
  ChangeIsPlaying(false, false);
  // Killing a pending delay first means that two calls in a row leave one wave start waiting, not
  // two.
  nextWaveTween_.Kill();
  nextWaveTween_ = runtime().tweens().DelayedCall(NEXT_WAVE_DELAY, [this] { CoopDelayedNextWave(); }).SetTarget(this);
}

void BaseCoOpGameManager::CoopAnnounceBoss(int givenBoss) {
  const bool ignore = modifierPool_.empty();
  const std::string id = random_.ArenaModifierRandomNext(modifierPool_, currentModifierId_, ignore);
  SelectArenaModifier(id);
  // An index of 0 or more fixes the boss and skips the ban check; a negative one leaves the choice
  // to that check.
  if (givenBoss >= 0) {
    currentBossIndex = givenBoss;
    finalBossRandomSpellIndexes = random_.FinalBossRandomSpellIndexes(numberOfBosses.Get());
    finalBossUserSpellIndexes = {0, 0};
  } else {
    CheckBossBansAndSetCurrentBoss();
  }
  BossPanelFunctionsAndStartWave(id, false);
}

void BaseCoOpGameManager::CoopDelayedNextWave() {
  // The match may have ended during the delay, and no further wave may start then.
  if (finished()) return;
  ResetBossPhaseExtraChecks(true, false);
  if (CheckIfLastWaveWasBossWave()) {
    // With boss waves 4, 9 and 14, the end of wave 4 makes Wave 5, which is below 9, so the ban
    // check picks the next boss. The end of wave 9 makes it 10, and the final boss is announced.
    CoopAnnounceBoss(Wave.Get() < SecondLastBossWave() ? -1 : COOP_FINAL_BOSS);
    return;
  }
  // The count is set before StartWave because that call turns the spawner on.
  if (CheckIfCurrentWaveIsFinalBoss() && spawner_) spawner_->SetFinalBossCount(true);
  StartWave();
}

void BaseCoOpGameManager::PuppeteerSpawnEnemyForOpponent(int, float healthFactorPercentage, float manaGainFactor) {
  if (!isServer() || isMobSpawnBlockedPhase.Get()) return;
  // Co-op puts one mob on each side, so two more kills are needed to clear the boss phase.
  // MobKilled passes these mobs to BossesKilledCheck; the number is raised before they spawn, so a
  // quick kill already meets the new total.
  if (isBossPhase.Get()) bossPhaseEnemyKillsNeeded += 2;
  if (!spawner_) return;
  spawner_->CoOpPuppeteerSpawnMobOnOneSide(0, healthFactorPercentage, manaGainFactor);
  spawner_->CoOpPuppeteerSpawnMobOnOneSide(1, healthFactorPercentage, manaGainFactor);
}

// The pay grows by one base reward every ten waves, using integer division: waves 0 to 8 pay once,
// waves 9 to 18 twice. A base of 20 in wave 12 with factor 0.5 gives 20 * 2 * 0.5 = 20. The
// fraction is cut, so 2.5 becomes 2.
int BaseCoOpGameManager::CoopKillPay(int baseReward, float manaGainFactor) const {
  const int64_t gain = static_cast<int64_t>(baseReward) * ((Wave.Get() + 1) / 10 + 1);
  return static_cast<int>(static_cast<float>(gain) * manaGainFactor);
}

// Shows the share of k's pay that the other player's steal percentage takes; no balance changes
// here, as the callers pass the mana on to UpdateBothUserMana.
void BaseCoOpGameManager::CoopSpawnStolenManaAmount(int k, platform::Vector3 position, int amount) {
  if (!ValidPlayer(k)) return;
  const float q = stealPercentage_[static_cast<size_t>(1 - k)];
  if (q <= 0) return;
  // In the default rounding mode halves go to the even number: 25 percent of 10 is 2.5 and shows
  // as 2. The double-mana event doubles after the rounding, giving 4 and not 5.
  int stolen = static_cast<int>(std::nearbyint(q * static_cast<float>(amount) / 100.0f));
  if (k == localPlayerIndex_) return;
  if (options_.eventModifier == EventModifierTypes::DoubleMana) stolen *= 2;
  if (manaDisplay_) manaDisplay_->SendSpawnManaValueOnEnemy(k, position, stolen, true);
}

void BaseCoOpGameManager::MobKilled(int p, float, bool, bool isPuppeteerEnemy, float manaGainFactor,
                                    bool isPomPomExplosion, platform::Vector3 position) {
  if (!ServerOnly("MobKilled") || !ValidPlayer(p)) return;
  ServerEnemiesDone[static_cast<size_t>(p)] += 1;
  int amount = CoopKillPay(mobKillManaReward, manaGainFactor);
  // The two doublings stack: a pay of 10 becomes 40 when an explosion kill falls under the
  // double-income modifier.
  if (isPomPomExplosion) amount *= 2;
  if (currentModifier_.Is(kDoubleIncome)) amount *= 2;
  CoopSpawnStolenManaAmount(p, position, amount);
  // The display for a puppeteer mob uses the returned gain, not the amount passed in, so the
  // payment has to come first.
  const int gain = UpdateBothUserMana(amount, p);
  if (isPuppeteerEnemy && manaDisplay_) manaDisplay_->SendSpawnManaValueOnEnemy(p, position, gain, false);
  if (isPuppeteerEnemy && isBossPhase.Get()) BossesKilledCheck(p);
}

void BaseCoOpGameManager::FastMonsterKilled(int p, float manaGainFactor, platform::Vector3 position) {
  if (!ServerOnly("FastMonsterKilled") || !ValidPlayer(p)) return;
  ServerEnemiesDone[static_cast<size_t>(p)] += 1;
  if (quests_) quests_->AddFastMonsterKill(p);
  // Neither doubling from MobKilled is applied to this amount.
  const int amount = CoopKillPay(smallMobKillManaReward, manaGainFactor);
  CoopSpawnStolenManaAmount(p, position, amount);
  UpdateBothUserMana(amount, p);
}

void BaseCoOpGameManager::MiniBossKilled(int p, bool isTrojanMiniBoss, float manaGainFactor,
                                         platform::Vector3 position) {
  if (!ServerOnly("MiniBossKilled") || !ValidPlayer(p)) return;
  ServerEnemiesDone[static_cast<size_t>(p)] += 1;
  const int amount = CoopKillPay(miniBossKillManaReward, manaGainFactor);
  CoopSpawnStolenManaAmount(p, position, amount);
  UpdateBothUserMana(amount, p);
  TrojanMiniBossKilledCheck(p, isTrojanMiniBoss);
}

void BaseCoOpGameManager::BossKilled(int p, float killPosition, float manaGainFactor, platform::Vector3 position) {
  if (!ServerOnly("BossKilled") || !ValidPlayer(p)) return;
  ServerEnemiesDone[static_cast<size_t>(p)] += 1;
  if (!isClient()) RpcBossKilled(static_cast<uint8_t>(p));
  CancelExecutionerSpell(p);
  // The final boss gives no mana.
  const int amount = CoopKillPay(bossKillManaReward, CheckIfCurrentWaveIsFinalBoss() ? 0.0f : manaGainFactor);
  CoopSpawnStolenManaAmount(p, position, amount);
  UpdateBothUserMana(amount, p);
  // A kill position of 0.6 differs from 1 by more than 0.001, so this boss splits into three and
  // the kill is not passed to BossesKilledCheck yet. At 1.0 it counts at once.
  if (currentBossIndex.Get() == kTrojanUnicorn && std::fabs(killPosition - 1.0f) >= 0.001f) {
    // The side's count of small kills restarts before the new enemies appear, so kills from an
    // earlier split do not count towards this one.
    trojanSmallSizedMiniBossKill[static_cast<size_t>(p)] = 0;
    if (spawner_) spawner_->TrojanSpawnThreeMediumSized(p, killPosition);
  } else {
    BossesKilledCheck(p);
  }
}

void BaseCoOpGameManager::BossesKilled() {
  if (CheckIfCurrentWaveIsFinalBoss()) CoopFinalBossKilled();
  else WaveEnd();
}

void BaseCoOpGameManager::CoopFinalBossKilled() {
  if (!isServer() || !IsPlaying.Get()) return;
  // The phase can end with the boss still alive, so the health left is read from the spawner and
  // goes into the results.
  finalBossHp = spawner_ ? spawner_->GetFinalBossHp() : 0;
  if (finalBossHp <= 0) {
    // The health is brought to exactly 0 because the key reward and the reported wave both compare
    // it with 0; a negative value would count as a boss left alive.
    finalBossHp = 0;
    SetIsFinalBossAndIsKilledFlag(true);
  }
  ClientFinish(true, false);
}

void BaseCoOpGameManager::EnemyFinished(int p, int) {
  if (!ServerOnly("EnemyFinished") || !ValidPlayer(p) || !IsPlaying.Get()) return;
  ServerLeaks[static_cast<size_t>(p)] += 1;
  // The leaking side's life goes as the match ends: its players see it.
  if (PlayerHealths.size() > static_cast<size_t>(p)) PlayerHealths.Set(static_cast<size_t>(p), 0);
  // The health is taken now so that the results carry it, and the lower bound keeps a negative
  // reading at 0.
  if (CheckIfCurrentWaveIsFinalBoss() && spawner_) finalBossHp = std::max(0, spawner_->GetFinalBossHp());
  RpcClientFinishCoop();
  // A leak also finishes with success set to true. How far the team came is carried by the wave
  // and the boss health, not by this flag.
  ClientFinish(true, false);
}

void BaseCoOpGameManager::OnCoopWaveEnd() {
  if (isServer()) {
    if (screen_) screen_->OnCoopWaveEnd(Wave.Get(), CalculateKeyRewardAmount(), 0);
    return;
  }
  // The server raises the wave before it sends the call, but the raise may
  // arrive after it: the display waits for the new wave.
  if (Wave.Get() <= shownWaveEnd_) {
    waveEndPending_ = true;
    return;
  }
  ShowCoopWaveEnd();
}

void BaseCoOpGameManager::ShowCoopWaveEnd() {
  waveEndPending_ = false;
  shownWaveEnd_ = Wave.Get();
  ResetBossPhaseExtraChecks(true, false);
  // The inner max keeps the upper bound of the clamp from falling below the lower one when the
  // table is empty. CoopWave then gives null and the display gets 0 keys.
  const auto* last = CoopWave(std::clamp(Wave.Get() - 1, 0, std::max(0, coOpmaxWaveNumber - 1)));
  if (screen_) screen_->OnCoopWaveEnd(Wave.Get(), CalculateKeyRewardAmount(), last ? last->key_count : 0);
}

// ---------------------------------------------------------------- the end

nlohmann::ordered_json BaseCoOpGameManager::GameResultProperties(const MatchResultValues& values) {
  nlohmann::ordered_json p = BaseGameManager::GameResultProperties(values);
  p["is_coop"] = "True";
  // Wave counts from 0, so a match that ends in its first wave reports 1.
  p["wave_count"] = Wave.Get() + 1;
  return p;
}

// Collects what both end flows send. Results are filled only for the listed players, and another
// slot keeps its default. Wave and finalBossHp must have their final values by now, which is why
// the callers of ClientFinish settle the boss health first.
BaseCoOpGameManager::EndData BaseCoOpGameManager::BuildEndData(const std::vector<int>& players) {
  EndData d;
  d.userStats = core::SerializeExtension::SerializeData(GetUserStats(0));
  d.opponentStats = core::SerializeExtension::SerializeData(GetUserStats(1));
  StoreEndGameQuestValues(players);
  for (int p : players) {
    if (ValidPlayer(p)) d.results[static_cast<size_t>(p)] = UserGetCoopResultByWave(Wave.Get(), finalBossHp, IsAfk(p));
  }
  return d;
}

void BaseCoOpGameManager::OnClientFinishCoopResult(int32_t winner, const std::string& endGameData,
                                                   const std::string& user0Stats, const std::string& user1Stats,
                                                   int64_t matchLength) {
  // Only the first result is shown; a repeat would run Finish again.
  if (isClientFinished) {
    platform::log::Warn("RpcClientFinish: this client has already finished; ignored");
    return;
  }
  isClientFinished = true;
  if (stopClientAtMatchEnd) stopClientAtMatchEnd();
  // A text that does not decode does not stop the end of the match: a missing result means 0 keys
  // and not AFK, and missing statistics are replaced by empty ones.
  auto result = core::SerializeExtension::DeserializeData<UserGetCoopEndGameSerializable>(endGameData);
  if (!result) platform::log::Error("RpcClientFinish: the co-op result did not decode; showing no keys");
  // The texts are ordered by match index, not by receiver, so player 1 has to swap them to get its
  // own first.
  const std::string& ownText = localPlayerIndex() == 1 ? user1Stats : user0Stats;
  const std::string& otherText = localPlayerIndex() == 1 ? user0Stats : user1Stats;
  auto own = core::SerializeExtension::DeserializeData<UserStatsSerializable>(ownText);
  auto other = core::SerializeExtension::DeserializeData<UserStatsSerializable>(otherText);
  if (own) ClientMapUserGameEndStats(own->match_end_logs);
  else platform::log::Warn("RpcClientFinish: the player's statistics did not decode");
  if (statistics_) statistics_->SetUserStats(own.value_or(UserStatsSerializable{}), other.value_or(UserStatsSerializable{}));
  serverMatchLength = matchLength;
  MatchResultValues v;
  v.isOnlineMatch = true;
  v.isCoopMatch = true;
  // The server sends each winner its own index and -1 otherwise, so both players of a team can see
  // a success.
  v.success = winner == localPlayerIndex();
  v.coopKeyReward = result ? result->key : 0;
  v.isAfk = result && result->isAfk;
  Finish(v, std::string(), 0, 0);
}

// ---------------------------------------------------------------- the variants' offers

CoOpGameManager::CoOpGameManager()
    : RpcStartDeckSelectionOffer(this, "CoOpGameManager.RpcStartDeckSelection",
                                 [this](const std::optional<CoopDeckLists>& decks, const std::vector<int32_t>& heroes,
                                        int32_t shown, int32_t avatar, const std::string& name) {
                                   OnDeckOffer(decks, heroes, shown, avatar, name);
                                 }) {}

void CoOpGameManager::SetBattleData(const std::string& name, const std::vector<BattleDeckElement>& deck,
                                    const BattleDeckElement& hero, int avatarIndex, int cooldownReduction) {
  BaseCoOpGameManager::SetBattleData(name, deck, hero, avatarIndex, cooldownReduction);
  // Offers go out only while the decks are still being chosen. CoopStartGame calls this method
  // again with the flag set, and that call just stores the data.
  if (!isServer() || decksReadyToGenerate || !players_ || serverPlayers.size() < 2) return;
  for (int p = 0; p < 2; ++p) {
    platform::net::NetworkConnection* c = players_->ConnectionOfPlayer(p);
    // A player who is away now gets the same offer later through DeckSelectionReconnection,
    // together with the time left.
    if (!c) continue;
    const ServerPlayer& partner = serverPlayers[static_cast<size_t>(1 - p)];
    auto [decks, heroes] = OfferOf(partner);
    RpcStartDeckSelectionOffer(*c, decks, heroes, partner.DefaultDeckIndex, partner.AvatarIndex, partner.Username);
  }
}

void CoOpGameManager::DeckSelectionReconnection(platform::net::NetworkConnection& conn, int playerIndex,
                                                float timerValue) {
  if (!ValidPlayer(playerIndex) || serverPlayers.size() < 2) return;
  const ServerPlayer& partner = serverPlayers[static_cast<size_t>(1 - playerIndex)];
  auto [decks, heroes] = OfferOf(partner);
  RpcStartDeckSelectionReconnection(conn, timerValue, decks, heroes, partner.DefaultDeckIndex, partner.AvatarIndex,
                                    partner.Username);
}

BotCoOpGameManager::BotCoOpGameManager()
    : RpcStartDeckSelectionOffer(this, "BotCoOpGameManager.RpcStartDeckSelection",
                                 [this](const std::optional<CoopDeckLists>& decks, const std::vector<int32_t>& heroes,
                                        int32_t shown, int32_t avatar, const std::string& name) {
                                   OnDeckOffer(decks, heroes, shown, avatar, name);
                                 }) {}

std::pair<CoopDeckLists, std::vector<int32_t>> BotCoOpGameManager::BotOffer() const {
  std::pair<CoopDeckLists, std::vector<int32_t>> offer;
  for (size_t k = 0; k < 5; ++k) {
    // Only the card indexes travel; the cards with their levels stay in opponentDecks until
    // UpdateBotDeckSelection copies the confirmed deck.
    for (const auto& card : opponentDecks[k]) offer.first.decks[k].push_back(card.index);
    offer.second.push_back(opponentHeroes[k].index);
  }
  return offer;
}

// The player index is not needed, as the partner on offer is the bot for whoever rejoins.
void BotCoOpGameManager::DeckSelectionReconnection(platform::net::NetworkConnection& conn, int, float timerValue) {
  auto [decks, heroes] = BotOffer();
  RpcStartDeckSelectionReconnection(conn, timerValue, decks, heroes, botSelectedDeckIndex, opponentAvatarID,
                                    opponentName);
}

void CoOpGameManager::ClientFinish(bool success, bool isBothUserWin) {
  if (!CommonClientFinish(success, isBothUserWin)) return;
  // The flow can still be waiting for the backend when this method returns, so its task is kept in
  // a member.
  endTask = EndFlow(success);
}

platform::task::Task<void> CoOpGameManager::EndFlow(bool success) {
  // The results are built first, whatever else the match carries.
  EndData d = BuildEndData({0, 1});
  std::vector<platform::task::Task<std::optional<UserGetCoopEndGameSerializable>>> reports;
  // A match under an event modifier makes no reports, and neither does one without a backend; the
  // clients get their results all the same.
  if (options_.eventModifier == EventModifierTypes::NoModifier && backend_) {
    for (int p = 0; p < 2 && static_cast<size_t>(p) < serverPlayers.size(); ++p) {
      reports.push_back(backend_->CheckCoopMatchResponseFromServer(ReportedWave(), finalBossHp,
                                                                   serverPlayers[static_cast<size_t>(p)].UserId, IsAfk(p)));
    }
  }
  SendResultsToClients(success, d.results, d.userStats, d.opponentStats);
  // The clients already have their results, so a slow backend does not hold them up. The ending
  // state and ServerFinish come after the reports, which keeps the server's match open until these
  // are answered.
  if (!reports.empty()) co_await platform::task::WhenAll(std::move(reports));
  SetGameState(GameState::Ending);
  ServerFinish();
}

void CoOpGameManager::SendResultsToClients(bool success, const std::array<UserGetCoopEndGameSerializable, 2>& results,
                                           const std::string& userStats, const std::string& opponentStats) {
  for (int i = 0; i < 2 && players_; ++i) {
    platform::net::NetworkConnection* c = players_->ConnectionOfPlayer(i);
    if (!c) continue;
    // The index is looked up from the connection and chooses both the winner value and the result,
    // so a client gets the data of the player it is registered as.
    const int index = players_->ServerGetPlayerIndexByConnectionId(c->connectionId());
    if (!ValidPlayer(index)) continue;
    RpcClientFinishCoopResult(*c, success ? index : -1,
                              core::SerializeExtension::SerializeData(results[static_cast<size_t>(index)]), userStats,
                              opponentStats, 0, 0, serverMatchLength);
  }
}

platform::task::Task<void> BotCoOpGameManager::StartInitializeGameManager(const ServerPlayer& player) {
  // The set-up runs for the first player only; a later call returns without sending the offer or
  // resetting the bot's choice.
  if (!gameManagerForBotInitialized_) {
    gameManagerForBotInitialized_ = true;
    // This callback runs before BotOffer, which reads the partner's decks and heroes from this
    // object.
    if (setBotMatchMakingData) setBotMatchMakingData(*this, player);
    // Every phone is shown the bot partner's decks, the chosen one first.
    auto [decks, heroes] = BotOffer();
    RpcStartDeckSelectionOffer(decks, heroes, botSelectedDeckIndex, opponentAvatarID, opponentName);
    if (selectedDeckIndexes.size() == 2) selectedDeckIndexes.Set(1, botSelectedDeckIndex);
  }
  // Nothing is awaited here; co_return is what makes the method a coroutine that returns a
  // finished task.
  co_return;
}

void BotCoOpGameManager::OnDeckSelectionStarted() {
  // The bot partner confirms the deck the clients were shown, 0.5 to 3 s in.
  const float delay = runtime().random().Range(0.5f, 3.0f);
  // If player 0 is ready by then, this confirm starts the match. Otherwise the end of the phase
  // finds the bot ready and only has to confirm player 0.
  botReadyTween_ = runtime().tweens().DelayedCall(delay, [this] { UpdateBotDeckSelection(botSelectedDeckIndex); });
}

void BotCoOpGameManager::StartWave() {
  // The bot's play starts once, just before the first wave, and the flag keeps another call in
  // wave 0 from starting it again.
  if (isServer() && Wave.Get() == 0 && !botStarted_) {
    botStarted_ = true;
    if (startBotGameplay) startBotGameplay();
  }
  BaseCoOpGameManager::StartWave();
}

void BotCoOpGameManager::ClientFinish(bool success, bool isBothUserWin) {
  if (!CommonClientFinish(success, isBothUserWin)) return;
  endTask = EndFlow(success);
}

platform::task::Task<void> BotCoOpGameManager::EndFlow(bool success) {
  EndData d = BuildEndData({0});
  // Only player 0 is a person here, so one result is sent and one report made. If that player is
  // away the result is skipped, but the report below still goes out.
  if (platform::net::NetworkConnection* c = players_ ? players_->ConnectionOfPlayer(0) : nullptr) {
    RpcClientFinishCoopResult(*c, success ? 0 : -1, core::SerializeExtension::SerializeData(d.results[0]), d.userStats,
                              d.opponentStats, UserGameModeScore, OpponentGameModeScore, serverMatchLength);
  }
  if (backend_ && !serverPlayers.empty()) {
    // Unlike the two-player flow, this report does not depend on the event modifier. The match
    // closes once it is answered.
    co_await backend_->CheckCoopMatchResponseFromServer(ReportedWave(), finalBossHp, serverPlayers[0].UserId, IsAfk(0));
  }
  SetGameState(GameState::Ending);
  ServerFinish();
}

}  // namespace battle::flow
