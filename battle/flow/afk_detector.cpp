/*
 * Builds the detector from the lobby settings, then lets a repeating timer compare each watched
 * player's join time and last move with the clock. Moves and rejoins reported from outside only
 * reset those times, and the timer's next round acts on them. A round either warns through the
 * host or sets a mark that nothing here clears. The runtime and the host are held by reference and
 * must outlive the detector.
 */
#include "battle/flow/afk_detector.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "platform/base/log.h"
#include "platform/engine/runtime.h"
#include "platform/tween/runner.h"

namespace battle::flow {

namespace {

// A time setting: its default when missing, null or not a number.
float TimeSetting(const nlohmann::json& config, const char* key, float fallback) {
  // An explicit 0 is a number and is kept, not replaced by the default; that is how the summon
  // check can be switched off.
  auto it = config.find(key);
  if (it == config.end() || it->is_null()) return fallback;
  if (!it->is_number()) {
    platform::log::Warn("afk_detector_config: \"{}\" is not a number; {} s is used", key, fallback);
    return fallback;
  }
  return it->get<float>();
}

bool Flag(const nlohmann::json& config, const char* key) {
  auto it = config.find(key);
  if (it == config.end() || it->is_null()) return false;
  if (!it->is_boolean()) {
    platform::log::Warn("afk_detector_config: \"{}\" is not a bool; false is used", key);
    return false;
  }
  return it->get<bool>();
}

// Whole seconds between two epoch-millisecond times, rounded down.
float ElapsedSeconds(int64_t now, int64_t since) {
  // The subtraction is done in 64-bit integers first, because a float cannot hold an epoch time to
  // the millisecond. 14999 ms gives 14, still below a limit of 15.
  return std::floor(static_cast<float>(now - since) / 1000.0f);
}

}  // namespace

void AfkDetectorConfig::WriteConfig(const nlohmann::json& config) {
  if (!config.is_object()) return;
  IsEnabled = Flag(config, "is_enabled");
  if (!IsEnabled) return;
  IsEnabledOnBotMatches = Flag(config, "is_enabled_on_bot");
  NoSummonPenaltyTime = TimeSetting(config, "no_summon_penalty_time", 15);
  NoActionThreshold = TimeSetting(config, "no_action_threshold", 60);
}

std::unique_ptr<AfkDetector> AfkDetector::Initialize(const AfkDetectorConfig& config, AfkMatchFlags flags,
                                                     platform::engine::Runtime& runtime, AfkDetectorHost& host) {
  if (flags.isFriendly || !config.IsEnabled) return nullptr;
  if (flags.isBotMatch && !config.IsEnabledOnBotMatches) return nullptr;
  // The constructor is private, so std::make_unique cannot reach it.
  std::unique_ptr<AfkDetector> d(new AfkDetector(config, flags, runtime, host));
  d->DebugLog("AFK_DETECTOR: Init");
  return d;
}

AfkDetector::AfkDetector(const AfkDetectorConfig& config, AfkMatchFlags flags, platform::engine::Runtime& runtime,
                         AfkDetectorHost& host)
    : config_(config), flags_(flags), runtime_(runtime), host_(host) {
  const int64_t now = Now();
  matchStartedTime_ = now;
  // Both clocks start at the present; left at 0, they would count as idle since 1970.
  lastActionTime_ = {now, now};
  playerConnectedTime_ = {now, now};
  // Connections are read once here; a player who joins later is watched only after
  // SetPlayerConnected.
  playerConnected_[0] = host_.HasConnection(0);
  if (!flags_.isBotMatch) playerConnected_[1] = host_.HasConnection(1);
  // The callback captures this, so the destructor has to kill the loop.
  checkLoop_ = runtime_.tweens().DelayedCall(CheckerInterval, [this] { CheckAfk(); }).SetUnscaled().SetLoops(-1);
}

AfkDetector::~AfkDetector() { Stop(); }

void AfkDetector::Stop() { checkLoop_.Kill(); }

int64_t AfkDetector::Now() const { return runtime_.EpochMilliseconds(); }

bool AfkDetector::IsAfk(int i) const { return Valid(i) && afkPenalty_[static_cast<size_t>(i)]; }
int AfkDetector::IdleWarnings(int i) const { return Valid(i) ? currentWarnCount_[static_cast<size_t>(i)] : 0; }
bool AfkDetector::SummonWarningSent(int i) const { return Valid(i) && summonWarnSent_[static_cast<size_t>(i)]; }

// Resets the idle count only: a sent summon warning and a mark already set both stay.
void AfkDetector::PlayerAction(int i) {
  if (!Valid(i)) return;
  lastActionTime_[static_cast<size_t>(i)] = Now();
  currentWarnCount_[static_cast<size_t>(i)] = 0;
}

// Restarts the summon clock but not the idle clock, which still runs from the last move.
void AfkDetector::SetPlayerConnected(int i) {
  if (!Valid(i)) return;
  playerConnected_[static_cast<size_t>(i)] = true;
  playerConnectedTime_[static_cast<size_t>(i)] = Now();
}

void AfkDetector::CheckAfk() {
  DebugLog("AFK_DETECTOR: CheckAfk");
  CheckAfkForPlayer(0);
  if (!flags_.isBotMatch) CheckAfkForPlayer(1);
}

void AfkDetector::CheckAfkForPlayer(int i) {
  const auto k = static_cast<size_t>(i);
  if (afkPenalty_[k] || !playerConnected_[k]) return;
  const int64_t now = Now();
  if (host_.SummonCount(i) == 0 && config_.NoSummonPenaltyTime != 0 &&
      ElapsedSeconds(now, playerConnectedTime_[k]) >= config_.NoSummonPenaltyTime) {
    if (summonWarnSent_[k]) {
      SetAfk(i, AfkWarnTypes::NoSummon);
      return;
    }
    // No return here, so the idle check below can warn in the same round. With a limit of 15 s and
    // checks at 10, 20 and 30 s, the warning falls at 20 and the mark at 30.
    SendWarning(i, AfkWarnTypes::NoSummon);
  }
  // A warning leaves lastActionTime_ alone, so each later round counts again: with 60 s, warnings
  // at about 60, 70 and 80 s, then the mark at 90.
  if (ElapsedSeconds(now, lastActionTime_[k]) >= config_.NoActionThreshold) {
    if (currentWarnCount_[k] < MaxIdleWarnings) {
      SendWarning(i, AfkWarnTypes::NoAction);
    } else {
      SetAfk(i, AfkWarnTypes::NoAction);
    }
  }
}

void AfkDetector::SendWarning(int i, AfkWarnTypes type) {
  const auto k = static_cast<size_t>(i);
  if (type == AfkWarnTypes::NoSummon) {
    DebugLog("AFK_DETECTOR: Warn No Summon");
    summonWarnSent_[k] = true;
  } else {
    DebugLog("AFK_DETECTOR: Warn No Action");
    ++currentWarnCount_[k];
  }
  // A player without a battle object is counted but not told, so a
  // disconnected player still reaches the verdict.
  if (!host_.SendWarning(i, type)) return;
  if (flags_.isBotMatch || otherUserWarned_) return;
  // Shared by both players and both warning types, and set only after a delivered warning, so an
  // undelivered one does not use up the partner's single notice.
  otherUserWarned_ = true;
  host_.SendTeammateWarning(1 - i, type);
}

void AfkDetector::SetAfk(int i, AfkWarnTypes type) {
  DebugLog(type == AfkWarnTypes::NoAction ? "AFK_DETECTOR: Afk Detected No Action" : "AFK_DETECTOR: Afk No Summon");
  afkPenalty_[static_cast<size_t>(i)] = true;
}

void AfkDetector::DebugLog(const std::string& message) const {
  if (flags_.logsEnabled) platform::log::Debug("{}", message);
}

}  // namespace battle::flow
