#include "core/event_logger.h"

#include <fmt/chrono.h>
#include <fmt/format.h>

#include <chrono>
#include <regex>
#include <typeindex>

#include "core/runtime_slots.h"
#include "core/service.h"
#include "core/services/client_flow.h"
#include "core/services/host_and_social.h"
#include "platform/engine/runtime.h"

namespace core {

std::string RedactSecrets(std::string_view text) {
  static const std::regex jsonField(
      R"re(("[A-Za-z_\-]*(?:token|authorization|password|secret|api-key|apikey)"\s*:\s*")[^"]*")re",
      std::regex::icase);
  static const std::regex query(R"re(((?:^|[?&;\s])(?:[A-Za-z_\-]*token|password|api-key|secret)=)[^&\s;]*)re",
                                std::regex::icase);
  // A JWT (an access token) wherever it stands.
  static const std::regex jwt(R"re(eyJ[A-Za-z0-9_\-]+\.[A-Za-z0-9_\-]+\.[A-Za-z0-9_\-]+)re");
  static const std::regex bearer(R"re((Bearer\s+)[^\s",]+)re", std::regex::icase);
  std::string s(text);
  s = std::regex_replace(s, jsonField, "$1***\"");
  s = std::regex_replace(s, query, "$1***");
  s = std::regex_replace(s, bearer, "$1***");
  s = std::regex_replace(s, jwt, "***");
  return s;
}

namespace {

EventLogRecord MakeRecord(EventLogLevel level, EventLogType type, std::string_view module, std::string_view userID,
                          std::string_view message, std::string_view stack, std::string_view response) {
  EventLogRecord r;
  r.level = level;
  r.type = type;
  r.module = std::string(module);
  r.userID = std::string(userID);
  r.exceptionMessage = RedactSecrets(message);
  r.exceptionStackTrace = RedactSecrets(stack);
  r.backendResponse = RedactSecrets(response);
  return r;
}

void WriteLocal(const EventLogRecord& r) {
  const auto level = r.level == EventLogLevel::Info      ? platform::log::Level::Info
                     : r.level == EventLogLevel::Fatal   ? platform::log::Level::Error
                                                         : platform::log::Level::Warn;
  std::string line = fmt::format("[{}/{}] {}", EnumToText(r.level), EnumToText(r.type), r.module);
  if (!r.exceptionMessage.empty()) line += ": " + r.exceptionMessage;
  if (!r.backendResponse.empty()) line += " | response: " + r.backendResponse;
  platform::log::Write(level, line);
}

}  // namespace

void KZEventLogger::EventLog(EventLogLevel level, EventLogType type, std::string_view module,
                             std::string_view message, std::string_view stack, std::string_view response) {
  const auto record = MakeRecord(level, type, module, {}, message, stack, response);
  WriteLocal(record);
  if (auto* flow = Service<ClientFlowServices>::Get()) {
    flow->EventLogDontCall(record);
  } else if (auto* server = Service<ServerBackendClient>::Get()) {
    server->EventLogDontCall(record);
  }
}

void KZEventLogger::EventLogServerWithUserID(EventLogLevel level, EventLogType type, std::string_view module,
                                             std::string_view userID, std::string_view message,
                                             std::string_view stack, std::string_view response) {
  const auto record = MakeRecord(level, type, module, userID, message, stack, response);
  WriteLocal(record);
  if (auto* server = Service<ServerBackendClient>::Get()) server->EventLogDontCall(record);
}

platform::task::Task<void> KZEventLogger::EventLogAsync(EventLogLevel level, EventLogType type, std::string module,
                                                        std::string message, std::string stack,
                                                        std::string response) {
  const auto record = MakeRecord(level, type, module, {}, message, stack, response);
  WriteLocal(record);
  if (auto* server = Service<ServerBackendClient>::Get()) co_await server->EventLogDontCallAsync(record);
}

void KZEventLogger::LogCertificateIssue(std::string_view endpoint) {
  platform::log::Info("Orvane Certificate Issue!");
  EventLog(EventLogLevel::Fatal, EventLogType::Error, "Certificate Issue", std::string("Endpoint: ") + std::string(endpoint));
}

// ---- FileLogger ----

namespace {
constexpr int kFileLoggerSlots = 3;
RuntimeSlot& FileLoggerSlot(const platform::engine::Runtime& runtime) {
  return GetRuntimeSlot(runtime, kFileLoggerSlots, std::type_index(typeid(FileLogger)));
}
}  // namespace

FileLogger* FileLogger::Instance() {
  auto* runtime = platform::engine::Runtime::Current();
  return runtime ? static_cast<FileLogger*>(FileLoggerSlot(*runtime).get()) : nullptr;
}

void FileLogger::Awake() {
  auto& slot = FileLoggerSlot(runtime());
  if (!slot.get()) slot.SetOwned(this, this);
}

bool FileLogger::InitLogger(int port) {
  auto* role = Service<AppRoleServices>::Get(runtime());
  if (!role || !role->IsServerClient() || isOpen()) return false;
  path = pathTemplate;
  if (auto at = path.find("{0}"); at != std::string::npos) path.replace(at, 3, std::to_string(port));
  writer_.open(path, std::ios::app);
  if (!writer_) {
    platform::log::Warn("FileLogger: cannot open {}", path);
    return false;
  }
  listener_ = platform::log::AddListener([this](platform::log::Level level, std::string_view message) {
    PrintLogToFile(message, "", level);
  });
  return true;
}

void FileLogger::PrintLogToFile(std::string_view logContent, std::string_view stackTrace, platform::log::Level) {
  // Listeners run on whichever thread logged; the stamp comes from the
  // Runtime's epoch clock.
  using namespace std::chrono;
  const sys_time<milliseconds> now{milliseconds(runtime().EpochMilliseconds())};
  std::lock_guard lock(mutex_);
  if (!writer_.is_open()) return;
  writer_ << fmt::format("[{:%Y-%m-%d %H:%M:%S}] {}\n{}\n", floor<seconds>(now), RedactSecrets(logContent),
                         RedactSecrets(stackTrace));
  writer_.flush();
}

void FileLogger::OnDestroy() {
  if (listener_ != 0) {
    platform::log::RemoveListener(listener_);
    listener_ = 0;
    std::lock_guard lock(mutex_);
    writer_.close();
  }
}

}  // namespace core
