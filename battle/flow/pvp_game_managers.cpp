/*
 * Runs the player-against-player matches: wave ends, bot difficulty and above all the match end,
 * on the server and on the client. On the server, ClientFinish starts EndFlow, which serialises
 * both players' statistics, obtains each real player's result, sends it with RpcClientFinish,
 * waits for outstanding backend reports and then finishes the server. Results fetched earlier by
 * GetMockResultsFromServer let the clients be answered before those reports return. On the client,
 * OnClientFinish decodes that call once and turns it into the values for the end of the match.
 */
#include "battle/flow/pvp_game_managers.h"

#include "battle/flow/total_unit_damage_calculator.h"

#include "core/event_logger.h"
#include "platform/base/log.h"
#include "platform/net/connection.h"
#include "platform/task/awaitables.h"

namespace battle::flow {

// Setting the state already held does nothing, so whatever the base class does on a change is not
// repeated.
void BasePvPGameManager::SetGameState(GameState state) {
  if (state == currentGameState.Get()) return;
  BaseGameManager::SetGameState(state);
}

// Does nothing outside play. The health values for the boss come from the ActivateSpawner(false)
// call, index 0 for player 0 and index 1 for player 1, so it has to run before SpawnBoss; without
// a spawner both are 0. Clients are told of the wave end before the boss is spawned.
void BasePvPGameManager::WaveEnd() {
  if (!IsPlaying.Get()) return;
  ResetBossPhaseExtraChecks(false, true);
  const std::array<int, 2> health = spawner_ ? spawner_->ActivateSpawner(false) : std::array<int, 2>{0, 0};
  RpcWaveEnd();
  if (StoresBossHealth()) {
    userBossHealth = health[0];
    opponentBossHealth = health[1];
  }
  SpawnBoss(health[0], health[1]);
}

// Extends the base properties. The co-op mark is the text "False", not a JSON boolean, and a
// friendly match carries no win rate.
nlohmann::ordered_json BasePvPGameManager::GameResultProperties(const MatchResultValues& values) {
  nlohmann::ordered_json p = BaseGameManager::GameResultProperties(values);
  p["is_coop"] = "False";
  if (!options_.isFriendly) p["win_rate"] = values.winRate;
  return p;
}

// Arenas 0 to 3 set a minimum and maximum action time, for example Hard with 1 to 3 for arena 2.
// Any other index, such as 4, sets the single botActionTime instead and leaves the minimum and
// maximum as they were.
void PvPGameManager::SetCurrentDifficulty() {
  switch (options_.arenaIndex) {
    case 0: botDifficulty = BotDifficulty::Normal; botMinActionTime = 2; botMaxActionTime = 5; break;
    case 1: botDifficulty = BotDifficulty::Normal; botMinActionTime = 1; botMaxActionTime = 4; break;
    case 2: botDifficulty = BotDifficulty::Hard; botMinActionTime = 1; botMaxActionTime = 3; break;
    case 3: botDifficulty = BotDifficulty::Hard; botMinActionTime = 1; botMaxActionTime = 2; break;
    default: botDifficulty = BotDifficulty::Hard; botActionTime = 1; break;
  }
}


// ---------------------------------------------------------------- match end

BasePvPGameManager::BasePvPGameManager()
    : RpcClientFinish(this, "RpcClientFinish",
                      [this](int32_t w, const std::string& data, const std::string& s0, const std::string& s1,
                             int32_t us, int32_t os, int64_t length) { OnClientFinish(w, data, s0, s1, us, os, length); }) {}

// The winner and the two statistics texts use the server's player numbers, while the two scores
// arrive with the receiver's own first. With local index 1 and winner 1 this client has won, and
// its own statistics are user1Stats, but its own score is still userScore.
void BasePvPGameManager::OnClientFinish(int32_t winner, const std::string& endGameData, const std::string& user0Stats,
                                        const std::string& user1Stats, int32_t userScore, int32_t opponentScore,
                                        int64_t matchLength) {
  if (isClientFinished) {
    platform::log::Warn("RpcClientFinish: this client has already finished; ignored");
    return;
  }
  // Set before any other work, so a second call is dropped by the check above and cannot finish
  // the match twice.
  isClientFinished = true;
  if (stopClientAtMatchEnd) stopClientAtMatchEnd();
  std::optional<UserGetEndGameSerializable> result;
  // An empty text is valid and means there are no changes to show; only a text that is present but
  // fails to decode is logged as an error. In both cases the change fields below keep their
  // defaults.
  if (!endGameData.empty()) {
    result = core::SerializeExtension::DeserializeData<UserGetEndGameSerializable>(endGameData);
    if (!result) platform::log::Error("RpcClientFinish: the result record did not decode; showing no changes");
  }
  const bool won = winner == localPlayerIndex();
  const std::string& ownText = localPlayerIndex() == 0 ? user0Stats : user1Stats;
  const std::string& otherText = localPlayerIndex() == 0 ? user1Stats : user0Stats;
  auto own = core::SerializeExtension::DeserializeData<UserStatsSerializable>(ownText);
  auto other = core::SerializeExtension::DeserializeData<UserStatsSerializable>(otherText);
  if (own) {
    ClientMapUserGameEndStats(own->match_end_logs);
  } else {
    platform::log::Warn("RpcClientFinish: the player's statistics did not decode");
  }
  if (!other) platform::log::Warn("RpcClientFinish: the other player's statistics did not decode");
  // This client's own player at index 0; an undecodable record shows empty.
  if (statistics_) statistics_->SetUserStats(own.value_or(UserStatsSerializable{}), other.value_or(UserStatsSerializable{}));
  serverMatchLength = matchLength;
  MatchResultValues v;
  v.success = won;
  if (result) {
    v.firstCurrencyChange = result->gold;
    v.secondCurrencyChange = result->trophy;
    v.opponentTrophyChange = result->opponentTrophyChange;
    v.tokenChange = result->tokenChange;
    v.opponentTrophy = result->opponentTrophy;
    v.opponentWinrate = result->opponentWinRate;
    v.chestId = result->chest_id;
    v.winRate = result->win_rate;
  }
  v.isOnlineMatch = true;
  v.isCoopMatch = false;
  Finish(v, options_.gameModeId, userScore, opponentScore);
}

void PvPGameManager::ClientFinish(bool success, bool isBothUserWin) {
  if (!CommonClientFinish(success, isBothUserWin)) return;
  // EndFlow is a coroutine that works on this object, and its task is kept in the member because
  // the flow may still be waiting when ClientFinish returns.
  endTask = EndFlow(success, isBothUserWin);
}

namespace {
// Turns a failed backend call into an empty result after logging it, so one player's failure does
// not stop the other's result or the end of the match. The user id is taken by value because the
// coroutine needs it after the await.
platform::task::Task<std::optional<UserGetEndGameSerializable>> Report(
    platform::task::Task<platform::Result<UserGetEndGameSerializable>> call, std::string userId) {
  platform::Result<UserGetEndGameSerializable> r = co_await call;
  if (r.ok()) co_return r.value();
  // The backend client has already retried; the match goes on without it.
  core::KZEventLogger::EventLogServerWithUserID(core::EventLogLevel::Fatal, core::EventLogType::Error,
                                                "CheckBattleMatchResponseFromServer", userId, r.error().message);
  co_return std::nullopt;
}
}  // namespace

platform::task::Task<void> PvPGameManager::EndFlow(bool success, bool both) {
  // Both statistics are serialised before the first await, so the clients receive them as they
  // stood when the flow began.
  const std::string userStats = core::SerializeExtension::SerializeData(GetUserStats(0));
  const std::string opponentStats = core::SerializeExtension::SerializeData(GetUserStats(1));
  // Success is seen from player 0. With success false and both false, player 0 loses and player 1
  // wins; with both true, each is reported as a winner.
  const bool win0 = success || both;
  const bool win1 = !success || both;
  std::vector<std::optional<UserGetEndGameSerializable>> results;
  std::vector<platform::task::Task<std::optional<UserGetEndGameSerializable>>> queue;
  auto player = [this](int i) -> const ServerPlayer* {
    return static_cast<size_t>(i) < serverPlayers.size() ? &serverPlayers[static_cast<size_t>(i)] : nullptr;
  };
  // A friendly match makes no report and takes no quest snapshot.
  if (!options_.isFriendly) StoreEndGameQuestValues({0, 1});
  // Without a backend or without two players there is nobody to report, so the results are built
  // locally, as in a friendly match.
  if (options_.isFriendly || !backend_ || !player(0) || !player(1)) {
    results = {UserGetEndGameSerializable::FriendlyResultSerializable(win0),
               UserGetEndGameSerializable::FriendlyResultSerializable(win1)};
  } else if (options_.gameModeId.empty()) {
    const ServerPlayer& p0 = *player(0);
    const ServerPlayer& p1 = *player(1);
    // Each player is reported against the other's trophies. The calls are made in player order
    // because results is later indexed by player number.
    auto r0 = Report(backend_->CheckBattleMatchResponseFromServer(win0, p1.Trophy, 0, p0.UserId), p0.UserId);
    auto r1 = Report(backend_->CheckBattleMatchResponseFromServer(win1, p0.Trophy, 1, p1.UserId), p1.UserId);
    // With cached results the clients can be answered at once and the reports wait in the queue.
    // Otherwise the flow has to await the reports here, since they are the only source of the
    // results.
    if (cachedGameEndResults) {
      queue.push_back(std::move(r0));
      queue.push_back(std::move(r1));
      results = {(*cachedGameEndResults)[0].GetResult(win0), (*cachedGameEndResults)[1].GetResult(win1)};
    } else {
      std::vector<platform::task::Task<std::optional<UserGetEndGameSerializable>>> both2;
      both2.push_back(std::move(r0));
      both2.push_back(std::move(r1));
      results = co_await platform::task::WhenAll(std::move(both2));
    }
  } else {
    const ServerPlayer& p0 = *player(0);
    const ServerPlayer& p1 = *player(1);
    // Event matches report each player's own score. The clients do not wait for the answers: they
    // get the locally built win or loss, and the reports go into the queue.
    queue.push_back(Report(
        backend_->CheckEventMatchResponseFromServer(win0, options_.gameModeId, UserGameModeScore, p0.UserId, 0),
        p0.UserId));
    queue.push_back(Report(
        backend_->CheckEventMatchResponseFromServer(win1, options_.gameModeId, OpponentGameModeScore, p1.UserId, 1),
        p1.UserId));
    results = {UserGetEndGameSerializable::FriendlyResultSerializable(win0),
               UserGetEndGameSerializable::FriendlyResultSerializable(win1)};
  }
  SendResultsToClients(success, results, userStats, opponentStats, both);
  // Awaited only after the results went out, so a slow report does not delay the clients. The
  // Ending state and ServerFinish come last, so the server does not finish while a report is still
  // running.
  if (!queue.empty()) co_await platform::task::WhenAll(std::move(queue));
  SetGameState(GameState::Ending);
  ServerFinish();
}

void PvPGameManager::SendResultsToClients(bool isPlayer0Win,
                                          const std::vector<std::optional<UserGetEndGameSerializable>>& results,
                                          const std::string& userStats, const std::string& opponentStats,
                                          bool bothWin) {
  std::vector<platform::net::NetworkConnection*> connections;
  for (int i = 0; i < 2 && players_; ++i) {
    if (auto* c = players_->ConnectionOfPlayer(i)) connections.push_back(c);
  }
  // One remaining connection is logged but still gets its result; with none there is nothing to
  // send.
  if (connections.size() < 2) {
    core::KZEventLogger::EventLog(core::EventLogLevel::Warning, core::EventLogType::Warning, "SendResultsToClientsPvPgm",
                                  fmt::format("Player count to send is less than 2. Count = {}", connections.size()));
    if (connections.empty()) return;
  }
  for (platform::net::NetworkConnection* c : connections) {
    // The index is asked for again because a connection's place in the list is not its player
    // number: if player 0 has left, the first entry belongs to player 1.
    const int index = players_->ServerGetPlayerIndexByConnectionId(c->connectionId());
    if (index != 0 && index != 1) {
      core::KZEventLogger::EventLog(core::EventLogLevel::Fatal, core::EventLogType::Warning,
                                    "SendResultsToClientsPvPgm", "Player index not found for active connection");
      continue;
    }
    // The client wins when this equals its own index, so in a double win each receiver is sent its
    // own number: 0 to player 0 and 1 to player 1.
    const int32_t winner = bothWin ? index : (isPlayer0Win ? 0 : 1);
    // A player without a result, for example after a failed report, is sent an empty text, which
    // the client reads as no changes.
    const auto& entry = static_cast<size_t>(index) < results.size() ? results[static_cast<size_t>(index)] : std::nullopt;
    const std::string data = entry ? core::SerializeExtension::SerializeData(*entry) : std::string();
    // Own score first, swapped per receiver: with scores 30 and 20, player 1 is sent 20 and then
    // 30. The statistics texts are not swapped.
    const int32_t own = index == 0 ? UserGameModeScore : OpponentGameModeScore;
    const int32_t other = index == 0 ? OpponentGameModeScore : UserGameModeScore;
    RpcClientFinish(*c, winner, data, userStats, opponentStats, own, other, serverMatchLength);
  }
}

platform::task::Task<void> PvPGameManager::GetMockResultsFromServer() {
  // Cleared first, so an early return or a failed fetch cannot leave an earlier pair for EndFlow
  // to use.
  cachedGameEndResults.reset();
  if (!options_.gameModeId.empty() || !backend_ || serverPlayers.size() < 2) co_return;
  std::vector<platform::task::Task<platform::Result<std::optional<CachedUserGetEndGameSerializable>>>> calls;
  calls.push_back(backend_->GetCachedPvpEndgameResult(serverPlayers[0].UserId));
  calls.push_back(backend_->GetCachedPvpEndgameResult(serverPlayers[1].UserId));
  auto answers = co_await platform::task::WhenAll(std::move(calls));
  // A partial pair is never used: the end then waits for the real reports.
  if (answers.size() != 2 || !answers[0].ok() || !answers[1].ok() || !answers[0].value() || !answers[1].value()) {
    co_return;
  }
  cachedGameEndResults = std::array<CachedUserGetEndGameSerializable, 2>{*answers[0].value(), *answers[1].value()};
}

// ------------------------------------------------------------ bot match end

void BotPvPGameManager::ClientFinish(bool success, bool isBothUserWin) {
  if (!CommonClientFinish(success, isBothUserWin)) return;
  // A tutorial stops after the shared part: EndFlow does not run, so no report is made and no
  // result is sent from here.
  if (options_.isTutorial) return;
  endTask = EndFlow(success, isBothUserWin);
}

// Only player 0 has a backend account here, so there is one report, one quest snapshot and one
// receiver, though both sides' statistics are still sent.
platform::task::Task<void> BotPvPGameManager::EndFlow(bool success, bool both) {
  const std::string userStats = core::SerializeExtension::SerializeData(GetUserStats(0));
  const std::string opponentStats = core::SerializeExtension::SerializeData(GetUserStats(1));
  const bool win = success || both;
  StoreEndGameQuestValues({0});
  const ServerPlayer* player = serverPlayers.empty() ? nullptr : &serverPlayers[0];
  std::string endGameData;
  // Hold a report whose answer the client does not need, so that it can be awaited after the
  // result has been sent.
  std::optional<platform::task::Task<std::optional<UserGetEndGameSerializable>>> battleReport, eventReport;
  if (backend_ && player && options_.gameModeId.empty()) {
    // Without a pre-computed result the bot is reported at the player's own trophies.
    const int botTrophy = cachedGameEndResult ? cachedGameEndResult->win_result.opponentTrophy : player->Trophy;
    auto report = Report(
        backend_->CheckBattleMatchResponseFromServer(win, botTrophy, 0, player->UserId, syncBotDeckName.Get()),
        player->UserId);
    std::optional<UserGetEndGameSerializable> result;
    // A cached result is used at once and its report is awaited later. Without one the client
    // waits for the real answer, and if that fails the end data stays empty.
    if (cachedGameEndResult) {
      result = cachedGameEndResult->GetResult(win);
      battleReport = std::move(report);
    } else {
      result = co_await report;
    }
    if (result) endGameData = core::SerializeExtension::SerializeData(*result);
  } else if (backend_ && player) {
    // An event match changes nothing on the client: its end data stays empty.
    eventReport = Report(
        backend_->CheckEventMatchResponseFromServer(win, options_.gameModeId, UserGameModeScore, player->UserId, 0),
        player->UserId);
  }
  // The player may have disconnected; the send is then skipped, but the reports and the server's
  // finish still go ahead.
  if (platform::net::NetworkConnection* c = players_ ? players_->ConnectionOfPlayer(0) : nullptr) {
    RpcClientFinish(*c, success ? 0 : 1, endGameData, userStats, opponentStats, UserGameModeScore,
                    OpponentGameModeScore, serverMatchLength);
  }
  if (battleReport) co_await *battleReport;
  if (eventReport) co_await *eventReport;
  SetGameState(GameState::Ending);
  ServerFinish();
}

platform::task::Task<void> BotPvPGameManager::GetMockResultsFromServer() {
  // A match with an event modifier uses no cached result, so any held one is dropped.
  if (options_.eventModifier != EventModifierTypes::NoModifier) {
    cachedGameEndResult.reset();
    co_return;
  }
  if (!backend_ || serverPlayers.empty()) co_return;
  auto answer = co_await backend_->GetCachedPvpEndgameResult(serverPlayers[0].UserId);
  if (!answer.ok()) {
    // The end then waits for the real report.
    platform::log::Warn("GetCachedPvpEndgameResult failed: {}", answer.error().message);
    co_return;
  }
  // A successful answer may still hold no result; EndFlow then takes the path that waits for the
  // report.
  cachedGameEndResult = answer.value();
}

}  // namespace battle::flow
