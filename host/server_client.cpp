/*
 * Prepares the match server's configuration and carries its match requests, results and logs to
 * the backend through http_. Initialize loads the lobby data and the bot name, copies the bot
 * decks out of the tables and announces readiness, starting itself over on failure until its retry
 * limit is passed. Most match calls wrap one http_ request in RetryRequest, which decides by a
 * missing value or false whether to try again. Event logs can be held back and released later, and
 * take the session id at the time they are sent.
 */
#include "host/server_client.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "core/event_logger.h"
#include "platform/task/awaitables.h"
#include "core/tween_manager.h"
#include "host/retry.h"
#include "platform/base/log.h"
#include "platform/engine/runtime.h"
#include "platform/task/awaitables.h"

namespace host {

using battle::flow::CachedUserGetEndGameSerializable;
using battle::flow::UserGetCoopEndGameSerializable;
using battle::flow::UserGetEndGameSerializable;
using core::EventLogLevel;
using core::EventLogType;
using core::KZEventLogger;
using platform::task::Task;

namespace {

// Gives 0 when no runtime is current, so the durations logged from it are only meaningful while
// one runs.
int64_t NowMs() {
  auto* runtime = platform::engine::Runtime::Current();
  return runtime ? runtime->EpochMilliseconds() : 0;
}

template <class T>
bool HasValue(const std::optional<T>& v) {
  return v.has_value();
}
// Takes a reference because RetryRequest expects a predicate over const T&; false counts as a
// failed attempt.
bool IsTrue(const bool& v) { return v; }

}  // namespace

ServerClient::ServerClient(ServerHTTPManager& http, std::filesystem::path cacheFolder)
    : http_(http), lobbyData_(std::move(cacheFolder)) {
  // appliedVersion_ is set only here, when the copy reports that its sections have been applied,
  // and before the outside callback runs. GetAllLobbyData relies on it to tell what the tables
  // hold.
  copy_.onApplied = [this](const nlohmann::ordered_json& document) {
    appliedVersion_ = copy_.lobbyDataVersion;
    if (onConfigurationApplied) onConfigurationApplied(document);
  };
}

// An empty version means none is stored and is turned into nullopt.
std::optional<std::string> ServerClient::StoredLobbyVersion() {
  if (copy_.lobbyDataVersion.empty()) return std::nullopt;
  return copy_.lobbyDataVersion;
}

// Each pass adds one to the retry count, which success does not reset. The pass that takes it past
// the limit still runs, but if it fails it calls onGaveUp instead of starting another; calls after
// that return at once.
Task<void> ServerClient::Initialize(std::string version) {
  if (initializeRetryAmount_ > initializeRetryAmountLimit) co_return;
  ++initializeRetryAmount_;
  const int64_t start = NowMs();
  bool restart = false;
  try {
    // The stored copy is read on the first pass even when a version is given, and again whenever
    // none is. A given version wins over the stored one.
    if (version.empty() || !versionRead_) {
      versionRead_ = true;
      auto read = copy_.Initialize();
      const std::string stored = co_await read;
      if (version.empty()) version = stored;
    }
    lobbyDataVersion = version;
    platform::log::Info("Getting Server Data from Server!");
    auto lobby = GetAllLobbyDataWithRetry(lobbyDataVersion);
    auto name = http_.GetBotNameWithRetry();
    const bool lobbyOk = co_await lobby;
    // The bot name is needed only when a bot match begins: the process
    // reports ready without waiting for it (its request may stand for the
    // stall watchdog's first sample, a second), and a bot match placed
    // meanwhile waits for it (botNamePending). A name that never comes
    // reinitializes, as a failed download does.
    std::optional<std::string> bot;
    // After a failed download the name is awaited too, so its request has ended before a restart
    // issues a new one. After a good download it is taken only if it is already there.
    if (!lobbyOk || name.IsCompleted()) bot = co_await name;
    if (!lobbyOk || (name.IsCompleted() && !bot)) {
      KZEventLogger::EventLog(EventLogLevel::Warning, EventLogType::Warning, "ServerClientInitialize",
                              "LobbyData&BotName fail, reinitializing!");
      restart = true;
    } else {
      if (bot) botName = *bot;
      // The decks are built from the tables the download has just filled, so this must follow it
      // and come before onReady.
      auto decks = SetBotDecks();
      co_await decks;
      platform::log::Info("ServerClient Initialized!");
      core::TweenManager::KillAllTweens();
#ifdef __GLIBC__
      // The configuration's reply, document and saved text are gone; hand
      // their pages back before the match runs for its whole length.
      malloc_trim(0);
#endif
      // Initialize can run again after a success, and onReady must fire only on the first.
      const bool first = !initialized_;
      initialized_ = true;
      KZEventLogger::EventLog(EventLogLevel::Info, EventLogType::None, "ServerClientInitialize",
                              "Scene loaded and Waiting for connection after " + std::to_string(NowMs() - start) +
                                  "ms (with load).");
      // Set before onReady, so that whatever it starts can already see that the name is still on
      // its way.
      botNamePending_ = !bot;
      if (first && onReady) onReady();
      if (!bot) {
        bot = co_await name;
        botNamePending_ = false;
        if (bot) {
          botName = *bot;
        } else {
          KZEventLogger::EventLog(EventLogLevel::Warning, EventLogType::Warning, "ServerClientInitialize",
                                  "LobbyData&BotName fail, reinitializing!");
          // The server has already reported ready at this point; the restart fetches everything
          // again, but onReady is not repeated because initialized_ stays set.
          restart = true;
        }
      }
    }
  } catch (const std::exception& e) {
    // The exception may come from the wait for the name, which would otherwise leave the pending
    // mark standing.
    botNamePending_ = false;
    KZEventLogger::EventLog(EventLogLevel::Fatal, EventLogType::Error, "ServerClientInitialize",
                            std::string("Error: ") + e.what());
    platform::log::Error("ServerInitialize Error! {}", e.what());
    restart = true;
  }
  if (restart && initializeRetryAmount_ > initializeRetryAmountLimit) {
    if (onGaveUp) onGaveUp();
  } else if (restart) {
    // The empty version makes the new pass read the stored copy again instead of reusing the
    // version that just failed.
    platform::task::Forget(Initialize(std::string()));
  }
}

// Makes up to five attempts, the first included. The pauses before the retries are 0, 50, 100 and
// 150 ms, so they add at most 0.3 s to the requests themselves.
Task<bool> ServerClient::GetAllLobbyDataWithRetry(std::string version) {
  const int64_t start = NowMs();
  auto download = [this](const std::string& v) { return lobbyDownload ? lobbyDownload(v) : GetAllLobbyData(v); };
  // A call that arrives while a download is in flight joins it, whatever version it asked for; a
  // finished task is replaced by a new download.
  if (!lobbyDataTaskLazy_ || lobbyDataTaskLazy_->IsCompleted()) lobbyDataTaskLazy_ = download(version);
  // The local copy keeps hold of the awaited task even if another call replaces the member
  // meanwhile.
  auto current = *lobbyDataTaskLazy_;
  bool result = co_await current;
  int retries = 0;
  for (int k = 1; !result && k <= 4; ++k) {
    auto pause = platform::task::Delay((k - 1) * 0.05, platform::task::DelayKind::Unscaled);
    co_await pause;
    lobbyDataTaskLazy_ = download(version);
    auto next = *lobbyDataTaskLazy_;
    result = co_await next;
    retries = k;
  }
  const std::string ms = std::to_string(NowMs() - start);
  if (result) {
    KZEventLogger::EventLog(retries > 0 ? EventLogLevel::Warning : EventLogLevel::Info, EventLogType::None,
                            "ServerClientInitialize",
                            "LobbyData ready after " + std::to_string(retries) + " retry & after " + ms + "ms.");
  } else {
    KZEventLogger::EventLog(EventLogLevel::Important, EventLogType::None, "ServerClientInitialize",
                            "LobbyData failed after " + ms + "ms.");
  }
  co_return result;
}

// Returns true when the tables hold the wanted data, either because they already did or because
// the answer was applied. False makes the caller try again.
Task<bool> ServerClient::GetAllLobbyData(std::string version) {
  const int64_t start = NowMs();
  copy_.lobbyDataVersion = version;
  // The reply's text is parsed straight into the copy's ordered tree, which
  // is moved on from here, so the document is held once.
  SortedReply reply = co_await http_.GetAllLobbyDataRequest(version);
  // A failed request leaves the tables and appliedVersion_ as they were.
  if (!reply.ok()) co_return false;
  // A reply with "units" is a full configuration. One without it counts as a confirmation only if
  // this very version was applied before: with "7" applied and "7" asked, the work ends here,
  // whereas a fresh process must still go through ApplyAnswer.
  const bool full = reply.value.is_object() && reply.value.contains("units");
  if (!full && !version.empty() && appliedVersion_ == version) {
    // The backend holds the version current and its sections are the tables
    // already: nothing to read again or write (a session start's check).
    KZEventLogger::EventLog(EventLogLevel::Info, EventLogType::None, "ServerClientLobbyData",
                            "Lobbydata current and applied already! Request time: " + std::to_string(NowMs() - start) +
                                "ms.");
    lobbyDataVersion = version;
    co_return true;
  }
  // Whatever applies now replaces the tables, wholly or in part.
  appliedVersion_.clear();
  auto settle = platform::task::NextFrame();
  co_await settle;
  bool applied = false;
  std::string error;
  // appliedVersion_ is empty during the apply. If it fails midway, the next call cannot take the
  // short way out above and has to apply an answer again.
  try {
    auto apply = copy_.ApplyAnswer(std::move(reply.value), NowMs() - start);
    applied = co_await apply;
  } catch (const std::exception& e) {
    error = e.what();
  }
  if (!error.empty()) {
    KZEventLogger::EventLog(EventLogLevel::Fatal, EventLogType::Error, "ServerClientLobbyData",
                            "Lobby data could not be saved to local! " + error);
  }
  // Read back from the copy, whose version may have changed while the answer was applied.
  lobbyDataVersion = copy_.lobbyDataVersion;
  co_return applied;
}

// Nine attempts with eight pauses of 0.3 s wait 2.4 s in all, besides the requests; nullopt means
// that none gave a value. The lambda captures copies because the retries go on after this function
// has returned.
Task<std::optional<PlayerMatchmakingData>> ServerClient::GetUserMatchData(std::string userId, std::string eventId,
                                                                          int playerIndex, int arena) {
  return RetryRequest<std::optional<PlayerMatchmakingData>>(
      [this, userId, eventId, playerIndex, arena] { return http_.GetUserMatchData(userId, eventId, playerIndex, arena); },
      HasValue<PlayerMatchmakingData>, FixedWait, kRequestAttempts);
}

// Rebuilds botDecks_ from the tables, clearing each list first so that a second run does not
// double the decks. Nothing in it waits.
Task<void> ServerClient::SetBotDecks() {
  // Gives the position of the first match, or -1 when the id is unknown: in {"a", "b"}, "b" gives
  // 1 and "c" gives -1.
  auto indexOf = [](const std::vector<std::string>& ids, const std::string& id) {
    for (size_t i = 0; i < ids.size(); ++i)
      if (ids[i] == id) return static_cast<int32_t>(i);
    return int32_t{-1};
  };
  auto copy = [&](const std::vector<std::shared_ptr<core::lobby::BotDeckSO>>& from,
                  std::vector<core::lobby::BotDeckSO>& to) {
    to.clear();
    for (const auto& d : from) {
      // Null entries are dropped, so a deck's position here can differ from its position in the
      // tables.
      if (!d) continue;
      // The indices are written through the shared pointer, so the table's own deck is updated as
      // well as the copy made from it.
      d->hero.index = indexOf(heroIds, d->hero.id);
      for (auto& u : d->units) u.index = indexOf(unitIds, u.id);
      to.push_back(*d);
    }
  };
  copy(tables_.BotDecks, botDecks_.BotDecks);
  copy(tables_.GameModeBotDecks, botDecks_.GameModeBotDecks);
  botDecks_.leaderBotMatchingConditions = tables_.leaderBotMatchingConditions;
  co_return;
}

// With GrowingWait the eight pauses run from 0.3 s to 2.4 s, 10.8 s in all besides the requests,
// before nullopt is returned. The reports below follow the same schedule.
Task<std::optional<battle::bot::LeaderBot>> ServerClient::GetLeaderBotOpponent(std::string userId,
                                                                               std::vector<std::string> unitsInDeck,
                                                                               bool isCounterDeck,
                                                                               std::string lastLeaderBotOpponentId) {
  return RetryRequest<std::optional<battle::bot::LeaderBot>>(
      [this, userId, unitsInDeck, isCounterDeck, lastLeaderBotOpponentId] {
        return http_.GetLeaderBotOpponent(userId, unitsInDeck, isCounterDeck, lastLeaderBotOpponentId);
      },
      HasValue<battle::bot::LeaderBot>, GrowingWait, kRequestAttempts);
}

Task<bool> ServerClient::CacheMatchOnServer(std::string userId) {
  return RetryRequest<bool>([this, userId] { return http_.CacheUserMatchOnServer(userId); }, IsTrue, GrowingWait,
                            kRequestAttempts);
}

Task<bool> ServerClient::DeleteCachedMatchOnServer(std::string userId) {
  return RetryRequest<bool>([this, userId] { return http_.DeleteCachedUserMatchOnServer(userId); }, IsTrue,
                            GrowingWait, kRequestAttempts);
}

// Unlike the look-ups above, a result still missing after the last attempt becomes an error, so
// the caller must check the Result before using its value.
Task<platform::Result<UserGetEndGameSerializable>> ServerClient::CheckBattleMatchResponseFromServer(
    bool isWin, int opponentTrophy, int playerIndex, std::string userId, std::string botDeckName) {
  auto call = RetryRequest<std::optional<UserGetEndGameSerializable>>(
      [=, this] { return http_.UserGetEndGameServer(isWin, opponentTrophy, playerIndex, userId, botDeckName); },
      HasValue<UserGetEndGameSerializable>, GrowingWait, kRequestAttempts);
  std::optional<UserGetEndGameSerializable> r = co_await call;
  if (!r) co_return platform::Fail("server_client", "no end-of-match result for the player");
  co_return std::move(*r);
}

Task<platform::Result<UserGetEndGameSerializable>> ServerClient::CheckEventMatchResponseFromServer(
    bool isWin, std::string gameModeId, int score, std::string userId, int playerIndex) {
  auto call = RetryRequest<bool>(
      [=, this] { return http_.UserEventEndGameServer(isWin, gameModeId, score, userId, playerIndex); }, IsTrue,
      GrowingWait, kRequestAttempts);
  const bool arrived = co_await call;
  if (!arrived) {
    KZEventLogger::EventLogServerWithUserID(EventLogLevel::Fatal, EventLogType::None, "CheckEventMatchResponseFromServer",
                                            userId, "The event result did not reach the backend");
    co_return platform::Fail("server_client", "the event result did not reach the backend");
  }
  // The backend only confirms that the event result arrived; what the player is shown is built
  // here from isWin alone.
  co_return UserGetEndGameSerializable::FriendlyResultSerializable(isWin);
}

// Finding nothing is not an error: after the last attempt the Result is still ok and holds
// nullopt, so a caller must test both layers.
Task<platform::Result<std::optional<CachedUserGetEndGameSerializable>>> ServerClient::GetCachedPvpEndgameResult(
    std::string userId) {
  auto call = RetryRequest<std::optional<CachedUserGetEndGameSerializable>>(
      [=, this] { return http_.CachedUserGetEndGameServer(userId); }, HasValue<CachedUserGetEndGameSerializable>,
      GrowingWait, kRequestAttempts);
  std::optional<CachedUserGetEndGameSerializable> r = co_await call;
  co_return r;
}

// No answer after all attempts comes back as nullopt, without an error or a log entry from here.
Task<std::optional<UserGetCoopEndGameSerializable>> ServerClient::CheckCoopMatchResponseFromServer(
    int wave, int finalBossHealth, std::string userId, bool isAfk) {
  return RetryRequest<std::optional<UserGetCoopEndGameSerializable>>(
      [=, this] { return http_.UserGetCoopEndGame(wave, finalBossHealth, userId, isAfk); },
      HasValue<UserGetCoopEndGameSerializable>, GrowingWait, kRequestAttempts);
}

void ServerClient::EventLogDontCall(const core::EventLogRecord& r) {
  // A held log waits; past a bound they go as they come.
  constexpr size_t kHeldLimit = 256;
  // The 257th log of a hold is sent at once and can therefore reach the backend ahead of the 256
  // older ones still waiting.
  if (holdLogs_ && heldLogs_.size() < kHeldLimit) {
    heldLogs_.push_back(r);
    return;
  }
  SendEventLog(r);
}

// Releasing sends the held logs in the order they came; calling it with false when nothing is held
// does nothing more.
void ServerClient::HoldEventLogs(bool hold) {
  holdLogs_ = hold;
  if (hold) return;
  // The list is moved out before sending, so a log raised during the loop cannot change the vector
  // being walked.
  auto held = std::move(heldLogs_);
  heldLogs_.clear();
  for (const auto& r : held) SendEventLog(r);
}

// The session id is asked for at sending, so a log held from before the session was known can
// still carry it. An empty user id is passed as no user.
void ServerClient::SendEventLog(const core::EventLogRecord& r) {
  std::optional<std::string> user;
  if (!r.userID.empty()) user = r.userID;
  platform::task::Forget(http_.EventLogDontCall(r.level, r.type, r.module, r.exceptionMessage, r.exceptionStackTrace,
                                                r.backendResponse, gameSessionId ? gameSessionId() : std::string(),
                                                std::move(user)));
}

// For a caller that must know the sending has finished before it goes on; it ignores any hold. The
// record is taken by value so that it lasts through the wait.
Task<void> ServerClient::EventLogDontCallAsync(core::EventLogRecord r) {
  std::optional<std::string> user;
  if (!r.userID.empty()) user = r.userID;
  auto send = http_.EventLogDontCall(r.level, r.type, r.module, r.exceptionMessage, r.exceptionStackTrace,
                                     r.backendResponse, gameSessionId ? gameSessionId() : std::string(), std::move(user));
  co_await send;
}

// The hooks may be unset: the session id is then empty and both flags are false.
void ServerClient::BackendOrvaneLog(const std::string& eventName, const std::string& userId,
                                    const std::string& accountId) {
  platform::task::Forget(http_.BackendOrvaneLog(eventName, userId, accountId,
                                                gameSessionId ? gameSessionId() : std::string(), isCoop && isCoop(),
                                                isBot && isBot()));
}

// The callback keeps a reference, so serverClient must live as long as root may run it. The stored
// version is looked up when the callback runs, and an empty one makes Initialize read it from the
// copy.
void InitializeServer(core::ClientManager& root, ServerClient& serverClient) {
  root.InitializeServer([&serverClient] {
    platform::task::Forget(serverClient.Initialize(serverClient.StoredLobbyVersion().value_or(std::string())));
  });
}

}  // namespace host
