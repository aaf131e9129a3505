// ClientManager: the root object of a Runtime. It is the one place where the
// process takes its role (phone client or match server) — from the program
// that boots it, never from a scene flag — knows its version, holds the
// backend environment and domain index, and carries the match flags that the
// match server and the match code read and write. It installs two
// process-wide hooks once: the low-memory warning and the log stream, whose
// errors it forwards to KZEventLogger on the main thread.
#pragma once

#include <array>
#include <functional>
#include <mutex>
#include <string>

#include "core/enums.h"
#include "core/services/backend_hooks.h"
#include "core/services/host_and_social.h"
#include "platform/base/log.h"
#include "platform/engine/dispatcher.h"

namespace platform::engine {
class Runtime;
}

namespace core {

enum class AppRole { Client, Server };

// What the log stream's forwarder sees of one message.
enum class LogKind { Error = 0, Assert = 1, Warning = 2, Log = 3, Exception = 4 };
std::string_view LogKindName(LogKind kind);

class ClientManager final : public core::AppRoleServices, public core::BackendRootHooks {
 public:
  // Makes the Runtime's root object on the first call and installs its
  // hooks; a second boot returns the first object unchanged.
  static ClientManager& Boot(platform::engine::Runtime& runtime, AppRole role);
  static ClientManager* Instance();
  ~ClientManager() override;

  // ---- role and set-up ----
  bool IsServerClient() const override { return role_ == AppRole::Server; }
  core::KZEnvironment ServerEnvironment() const override { return serverEnvironment; }
  // The server branch: 30 frames a second, then the server's preparation
  // (the host's InitializeServer passes it).
  void InitializeServer(const std::function<void()>& prepareServer);
  // The client branch: the lobby cache read is started and the login scene loaded.
  void InitializeClient(const std::function<void()>& startLobbyRead, const std::function<void()>& loadLoginScene);
  bool initialized() const { return initialized_; }

  core::KZEnvironment serverEnvironment = core::KZEnvironment::TEST;
  bool IsGamelift = true;
  std::string applicationVersion = "1.0.0";
  std::string AndroidBuildNumber;

  // ---- version and domain ----
  std::string GetVersion() const override;
  std::string GetBuildNumber() const { return AndroidBuildNumber.empty() ? std::string() : "." + AndroidBuildNumber; }
  int32_t DomainIndex() const override { return domainIndex_; }
  // Moves to the other domain when `currentDomainIndex` is still the one in
  // use and `domainCount` holds it; a second report for the old index does nothing.
  void SetAlternativeDomain(int32_t currentDomainIndex, const std::string& endpoint) override;
  int domainCount = 2;
  std::function<void()> onDomainChanged;
  std::string GameSessionId() const override { return gameSessionId ? gameSessionId() : std::string(); }
  std::function<std::string()> gameSessionId;

  // ---- match flags ----
  std::string MatchID() const override { return matchID; }
  bool IsCoOpGamePlay() const override { return isCoOpGamePlay; }
  bool IsTutorialGameplay() const override { return isTutorialGameplay; }
  bool IsBotGamePlay() const override { return isBotGamePlay; }
  bool IsFriendlyGamePlay() const override { return isFriendlyGamePlay; }
  std::string GameModeId() const override { return gameModeId; }
  std::string matchID;
  std::string gameModeId;
  bool isCoOpGamePlay = false;
  bool isBotGamePlay = false;
  bool isFriendlyGamePlay = false;
  bool isTutorialGameplay = false;
  // The tutorial switch: a new player plays the first tutorial match before
  // the menu. Off: no tutorial match runs.
  bool tutorialEnabled = true;
  bool isArenaShuffled = false;
  int serverWinCount = 0;
  int eventModifierType = 0;
  std::string botName;
  // The current match's opponent (OpponentId).
  std::string opponentId;

  // ---- hooks ----
  // At most one report per 30 s of engine time; the first is always reported.
  void LowMemoryEvent();
  // The log stream's forwarder (any thread): drops noise and repeats of the
  // last four errors, forwards errors at Fatal through the main thread.
  void Log(const std::string& condition, const std::string& stackTrace, LogKind type);
  // Production drops two more start-up texts.
  static constexpr const char* clientUselessLog = "Unable to find libfmod";
  static constexpr const char* clientUselessLog2 = "Audio device initialisation delayed";
  static constexpr const char* clientInfoLog = "Skipped Data message handling";

 private:
  ClientManager(platform::engine::Runtime& runtime, AppRole role);
  void Forward(core::EventLogLevel level, const std::string& condition, const std::string& stackTrace, LogKind kind);

  platform::engine::Runtime& runtime_;
  AppRole role_;
  bool initialized_ = false;
  mutable std::string version_;
  int32_t domainIndex_ = 0;
  double lastMemoryLogTime_ = -30;
  platform::engine::Dispatcher dispatcher_;
  int logListener_ = 0;
  int appEvents_ = 0;
  std::mutex ringMutex_;
  std::array<LogKind, 4> lastLogType_{LogKind::Log, LogKind::Log, LogKind::Log, LogKind::Log};
  std::array<std::string, 4> lastLogCondition_, lastLogStackTrace_;
  int currentIndex_ = 0;
};

}  // namespace core
