#include "core/client_manager.h"

#include <memory>

#include "core/event_logger.h"
#include "core/runtime_slots.h"
#include "core/service.h"
#include "core/services/analytics.h"
#include "core/services/backend_hooks.h"
#include "platform/engine/runtime.h"
#include "platform/task/awaitables.h"

namespace core {

namespace {

struct RootHolder {
  std::shared_ptr<ClientManager> root;
};

bool IsEventLoggerLine(std::string_view text) {
  for (std::string_view p : {"[Info/", "[Warning/", "[Important/", "[Fatal/"})
    if (text.starts_with(p)) return true;
  return false;
}

}  // namespace

std::string_view LogKindName(LogKind kind) {
  switch (kind) {
    case LogKind::Error: return "Error";
    case LogKind::Assert: return "Assert";
    case LogKind::Warning: return "Warning";
    case LogKind::Log: return "Log";
    case LogKind::Exception: return "Exception";
  }
  return "Log";
}

ClientManager& ClientManager::Boot(platform::engine::Runtime& runtime, AppRole role) {
  auto& holder = core::GetRuntimeState<RootHolder>(runtime);
  if (holder.root) return *holder.root;
  holder.root = std::shared_ptr<ClientManager>(new ClientManager(runtime, role));
  ClientManager* self = holder.root.get();
  core::Service<core::AppRoleServices>::Provide(runtime, std::shared_ptr<core::AppRoleServices>(holder.root, self));
  core::Service<core::BackendRootHooks>::Provide(runtime, std::shared_ptr<core::BackendRootHooks>(holder.root, self));
  return *self;
}

ClientManager* ClientManager::Instance() {
  auto* runtime = platform::engine::Runtime::Current();
  if (!runtime) return nullptr;
  return core::GetRuntimeState<RootHolder>(*runtime).root.get();
}

ClientManager::ClientManager(platform::engine::Runtime& runtime, AppRole role)
    : runtime_(runtime), role_(role), dispatcher_(runtime.dispatcher()) {
  logListener_ = platform::log::AddListener([this](platform::log::Level level, std::string_view text) {
    if (level == platform::log::Level::Error) Log(std::string(text), std::string(), LogKind::Error);
  });
  appEvents_ = runtime.appEvents().Subscribe([this](const platform::engine::AppEvent& e) {
    if (e.kind == platform::engine::AppEventKind::LowMemory) LowMemoryEvent();
  });
}

ClientManager::~ClientManager() {
  platform::log::RemoveListener(logListener_);
  runtime_.appEvents().Unsubscribe(appEvents_);
}

void ClientManager::InitializeServer(const std::function<void()>& prepareServer) {
  if (initialized_ || role_ != AppRole::Server) return;
  initialized_ = true;
  runtime_.SetTargetFrameRate(30);
  if (prepareServer) prepareServer();
}

void ClientManager::InitializeClient(const std::function<void()>& startLobbyRead,
                                     const std::function<void()>& loadLoginScene) {
  if (initialized_ || role_ != AppRole::Client) return;
  initialized_ = true;
  // The onboarding funnel's first step: the boot scene initialises the client.
  if (auto* funnel = core::Service<core::OnboardingFunnel>::Get(runtime_)) funnel->UAEvent(0);
  if (startLobbyRead) startLobbyRead();
  if (loadLoginScene) loadLoginScene();
}

std::string ClientManager::GetVersion() const {
  if (version_.empty()) version_ = applicationVersion + GetBuildNumber();
  return version_;
}

void ClientManager::SetAlternativeDomain(int32_t currentDomainIndex, const std::string& endpoint) {
  // Reported at once, whichever request saw it first.
  if (auto* analytics = core::Service<core::AnalyticsClient>::Get(runtime_)) analytics->LogCertificateIssue(endpoint);
  if (currentDomainIndex != domainIndex_) return;
  const int32_t next = domainIndex_ == 1 ? 0 : domainIndex_ + 1;
  // Only to an index the environment's list holds.
  if (next < 0 || next >= domainCount) return;
  domainIndex_ = next;
  if (onDomainChanged) onDomainChanged();
}

void ClientManager::LowMemoryEvent() {
  const double now = runtime_.time().unscaledTime();
  if (now - lastMemoryLogTime_ < 30) return;
  lastMemoryLogTime_ = now;
  core::KZEventLogger::EventLog(core::EventLogLevel::Important, core::EventLogType::Warning, "LowMemory", "",
                                "Memory size: 0 Gpu size: 0");
}

void ClientManager::Log(const std::string& condition, const std::string& stackTrace, LogKind type) {
  // Our own records are already on their way.
  if (IsEventLoggerLine(condition)) return;
  if (serverEnvironment != core::KZEnvironment::PRODUCTION &&
      (condition.find(clientUselessLog) != std::string::npos || condition.find(clientUselessLog2) != std::string::npos))
    return;
  for (const char* noise : {"Curl error 28", "EGL_BAD_NATIVE_WINDOW", "EGL_BAD_MATCH", "Curl error 52"})
    if (condition.find(noise) != std::string::npos) return;
  if (condition.find(clientInfoLog) != std::string::npos) {
    Forward(core::EventLogLevel::Info, condition, stackTrace, LogKind::Log);
    return;
  }
  if (type != LogKind::Error && type != LogKind::Assert && type != LogKind::Exception) return;
  {
    std::lock_guard lock(ringMutex_);
    for (int i = 0; i < 4; ++i)
      if (lastLogType_[i] == type && lastLogCondition_[i] == condition && lastLogStackTrace_[i] == stackTrace) return;
    lastLogType_[currentIndex_] = type;
    lastLogCondition_[currentIndex_] = condition;
    lastLogStackTrace_[currentIndex_] = stackTrace;
    currentIndex_ = (currentIndex_ + 1) % 4;
  }
  Forward(core::EventLogLevel::Fatal, condition, stackTrace, type);
}

void ClientManager::Forward(core::EventLogLevel level, const std::string& condition, const std::string& stackTrace,
                            LogKind kind) {
  const auto blank = stackTrace.find(' ', 1);
  const std::string module = "'" + (blank == std::string::npos ? condition : stackTrace.substr(0, blank));
  const std::string message = "Condition: " + condition;
  const std::string last = "LogType: " + std::string(LogKindName(kind));
  // The record goes out from the main thread, whichever thread logged.
  dispatcher_.Post([level, module, message, stackTrace, last] {
    core::KZEventLogger::EventLog(level, core::EventLogType::Error, module, message, stackTrace, last);
  });
}

}  // namespace core
