/*
 * Reports a bot match to the backend and hands the answer back as the match server's result. The
 * call crosses two Runtimes: the request runs as a detached task on the client's, and a completion
 * source carries its outcome to the task the caller awaits.
 */
#include "apps/client/flow_bot_report.h"

#include <exception>
#include <utility>

#include "backend/actions/menu_actions.h"
#include "client/connection_manager.h"
#include "core/match_end_records.h"
#include "platform/base/log.h"
#include "platform/engine/runtime.h"
#include "platform/task/awaitables.h"
#include "platform/task/completion_source.h"

namespace apps::client {

using battle::flow::UserGetEndGameSerializable;
using Outcome = platform::Result<UserGetEndGameSerializable>;

namespace {

// Runs on the client's Runtime; `done` completes on the match server's.
platform::task::Task<void> Report(std::function<::client::ConnectionManager*()> flow,
                                  platform::task::TaskCompletionSource<Outcome> done, bool win, int opponentTrophy,
                                  std::string botDeckName) {
  // Each way out of this coroutine sets a result on `done`, failures included; a path that skipped
  // it would leave the caller waiting for good.
  auto* f = flow ? flow() : nullptr;
  if (!f) {
    done.SetResult(Outcome(platform::Fail("bot_match", "no flow controller for the report")));
    co_return;
  }
  auto call = f->actions().BotMatchEnd(win, opponentTrophy, std::move(botDeckName));
  const auto answer = co_await call;
  if (!answer || !answer->value.is_object()) {
    done.SetResult(Outcome(platform::Fail("bot_match", "no end-of-match result for the player")));
    co_return;
  }
  UserGetEndGameSerializable r;
  // The readers may throw on values they cannot read. In a detached task nobody would receive the
  // exception, so it becomes a failed outcome with its text.
  try {
    core::ReadResultValues(answer->value, r);
    core::UserEndGameChestSerializable chest;
    core::ReadChest(answer->value, chest);
    r.userEndGameChestSerializable = chest;
  } catch (const std::exception& e) {
    done.SetResult(Outcome(platform::Fail("bot_match", e.what())));
    co_return;
  }
  done.SetResult(Outcome(std::move(r)));
}

}  // namespace

platform::task::Task<Outcome> PhoneBotMatchBackend::CheckBattleMatchResponseFromServer(bool isWin, int opponentTrophy,
                                                                                       int, std::string,
                                                                                       std::string botDeckName) {
  platform::task::TaskCompletionSource<Outcome> done;
  auto result = done.GetTask();
  {
    // The scope covers just the start of the report, so its request belongs to the client's
    // Runtime and the caller's is current again on return.
    platform::engine::Runtime::Scope scope(client_);
    platform::task::Forget(Report(flow_, done, isWin, opponentTrophy, std::move(botDeckName)));
  }
  return result;
}

platform::task::Task<Outcome> PhoneBotMatchBackend::CheckEventMatchResponseFromServer(bool, std::string, int,
                                                                                      std::string, int) {
  platform::log::Warn("bot match: an event match has no report on the phone");
  co_return Outcome(platform::Fail("bot_match", "no event report on the phone"));
}

platform::task::Task<platform::Result<std::optional<battle::flow::CachedUserGetEndGameSerializable>>>
PhoneBotMatchBackend::GetCachedPvpEndgameResult(std::string) {
  // An empty optional is a successful answer meaning no result is cached, which differs from a
  // failure.
  co_return std::optional<battle::flow::CachedUserGetEndGameSerializable>();
}

}  // namespace apps::client
