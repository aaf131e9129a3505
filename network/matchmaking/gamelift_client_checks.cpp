// The matchmaking client's stuck-search checks and its app pause handling.
#include "core/event_logger.h"
#include "network/matchmaking/gamelift_client.h"
#include "platform/base/settings_store.h"
#include "platform/task/awaitables.h"
#include "platform/tween/runner.h"

namespace network::matchmaking {

using core::EventLogLevel;
using platform::task::Task;

// CloseSocketForEdgeCases and the pause handler call this before arming a check, so a stale timer
// does not fire beside the new one.
void GameliftClient::StopCheckTimers() {
  checkIfUserBuggedAfterMatchedTween_.Kill();
  checkIfUserBuggedOnMatchmakingDisconnect_.Kill();
}

void GameliftClient::OpenRelogPopup() {
  port_.OpenErrorPopUpWithPredefinedAction(core::ErrorTypes::ConnectionError, core::PredefinedActionTypes::Relog, true,
                                           false);
}

// Callers take true as a reason to skip their check. In the main menu it is false; on a match
// scene it is false only while matchLoadedWaitingMatchmaking is set; on other scenes it is true.
bool GameliftClient::CheckIfUserBuggedOnMatchSceneLoadedButNotMatchmaking() const {
  const int scene = port_.ActiveSceneIndex();
  if (scene == kPvpMatchSceneIndex || scene == kCoopMatchSceneIndex) return !matchLoadedWaitingMatchmaking;
  return scene != kMainMenuSceneIndex;
}

// Closes nothing itself. It arms a check that runs after checkTimer, on unscaled time so that a
// changed game time scale does not stretch the wait.
void GameliftClient::CloseSocketForEdgeCases(bool sent) {
  if (sent || port_.IsFriendlyGamePlay() || newMatchmakingAvailable) return;
  if (CheckIfUserBuggedOnMatchSceneLoadedButNotMatchmaking()) return;
  StopCheckTimers();
  Log(EventLogLevel::Info, "CloseSocketForEdgeCasesMainthread");
  checkIfUserBuggedOnMatchmakingDisconnect_ =
      runtime_.tweens().DelayedCall(checkTimer, [this] { CheckIfUserBuggedOnMatchmakingDisconnect(); }).SetUnscaled();
}

void GameliftClient::CheckIfUserBuggedOnMatchmakingDisconnect() {
  Log(EventLogLevel::Info, "CheckIfUserBuggedOnMatchmakingDisconnect");
  if (CheckIfUserBuggedOnMatchSceneLoadedButNotMatchmaking()) return;
  // State is read again because it may have changed while the timer ran: an accepted or loading
  // match, or a search already over, needs no relog.
  if (!websocketConnected || newMatchmakingAvailable || loadingMatch || matchIsAccepted) return;
  // Unsubscribing comes before CloseMatchmakingSearchPanelOnBugged, which drops the socket.
  SocketUnsubscribe();
  CloseMatchmakingSearchPanelOnBugged();
  Clear();
  Log(EventLogLevel::Fatal, "CheckIfUserBuggedOnMatchmakingDisconnect", "User bugged, relog popup!");
  OpenRelogPopup();
}

void GameliftClient::CloseMatchmakingSearchPanelOnBugged() {
  DropSocket();
  if (!loadingMatch) port_.CloseMatchMakingSearchPanel();
  SetNewMatchmakingAvailableAfterCooldown();
  CheckIfUserIsBuggedOnMatchSceneThenRelog();
}

void GameliftClient::CheckIfUserIsBuggedOnMatchSceneThenRelog() {
  const int scene = port_.ActiveSceneIndex();
  if ((scene == kPvpMatchSceneIndex || scene == kCoopMatchSceneIndex) && port_.MatchID().empty()) {
    Log(EventLogLevel::Fatal, "CheckIfUserIsBuggedOnMatchSceneThenRelog");
    OpenRelogPopup();
  }
}

void GameliftClient::GameliftClientOnApplicationPause(bool paused) {
  StopCheckTimers();
  if (gameliftClientWillBeCleared || port_.IsFriendlyGamePlay() || CheckIfUserBuggedOnMatchSceneLoadedButNotMatchmaking() ||
      loadingMatch)
    return;
  const bool searching = !NewMatchmakingAvailable();
  const double now = runtime_.time().unscaledTime();
  if (paused) {
    // A second pause notice within kDoubleNoticeSeconds is ignored, so the stored time stays that
    // of the first one.
    if (searching && now - lastPauseTime_ > kDoubleNoticeSeconds) {
      lastPauseTime_ = now;
      runtime_.settings().SetInt(APP_PAUSE_TIME_MATCHMAKING, static_cast<int32_t>(runtime_.EpochMilliseconds() / 1000));
    }
    return;
  }
  if (!searching) {
    if (port_.CheckIfMatchmakingPanelIsActive() && !matchIsAccepted) port_.CloseMatchMakingSearchPanel();
    return;
  }
  // An accepted match is not reconnected or cancelled here. It gets checkTimer to load, then
  // CheckIfUserBuggedAfterMatched decides.
  if (matchIsAccepted) {
    Log(EventLogLevel::Info, "CheckIfUserBuggedAfterMatchedOnForeground");
    checkIfUserBuggedAfterMatchedTween_ =
        runtime_.tweens()
            .DelayedCall(checkTimer, [this] { platform::task::Forget(CheckIfUserBuggedAfterMatched(alive_)); })
            .SetUnscaled();
    return;
  }
  if (cancelClickedBeforeConnection || cancelClickedBeforeAccept) return;
  if (now - lastResumeTime_ <= kDoubleNoticeSeconds) return;
  lastResumeTime_ = now;
  const int64_t nowSeconds = runtime_.EpochMilliseconds() / 1000;
  // With no stored pause time the default is the current second, so the time away counts as 0 and
  // the search reconnects.
  const int64_t pausedAt = runtime_.settings().GetInt(APP_PAUSE_TIME_MATCHMAKING, static_cast<int32_t>(nowSeconds));
  if (!port_.CheckIfMatchmakingPanelIsActive()) return;
  // The limit itself still reconnects; one second more cancels the search.
  if (nowSeconds - pausedAt <= BACKGROUND_MATCHMAKING_RECONNECT_TIMER)
    MatchmakingConnectMainThread();
  else
    MatchmakingCancel();
}

// The flag is passed by value, so the coroutine keeps it even if the client is destroyed during
// the await.
Task<void> GameliftClient::CheckIfUserBuggedAfterMatched(std::shared_ptr<bool> alive) {
  Log(EventLogLevel::Info, "CheckIfUserBuggedAfterMatched");
  if (CheckIfUserBuggedOnMatchSceneLoadedButNotMatchmaking()) co_return;
  if (!newMatchmakingAvailable && matchIsAccepted && !loadingMatch) {
    Log(EventLogLevel::Warning, "CheckIfUserBuggedAfterMatched", "Checking ongoing match!");
    const bool running = co_await port_.CheckOngoingMatchAndReconnect();
    // After the await, *alive must be tested before any member is touched.
    if (!*alive || running) co_return;
  }
  // Reached when no ongoing match was found, or when the query was skipped, for example because
  // loadingMatch was set. The flags are read afresh, since the await may have let them change.
  if (loadingMatch || matchIsAccepted) {
    Log(EventLogLevel::Fatal, "CheckIfUserBuggedAfterMatched", "User bugged, relog popup!");
    OpenRelogPopup();
  }
}

}  // namespace network::matchmaking
