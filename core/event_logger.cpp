/*
 * Masks credentials in text and applies that masking to diagnostic records and to the log file.
 * RedactSecrets chains four scanners, each reading the output of the one before. The KZEventLogger
 * methods build a masked record with MakeRecord, write it with WriteLocal and then offer the same
 * record to a backend service. FileLogger is found through a slot of its Runtime: Awake claims the
 * slot, InitLogger opens the file and registers a log listener, and OnDestroy removes the listener
 * and closes the file. A mutex guards the writer, since messages can arrive from several threads.
 */
#include "core/event_logger.h"

#include <fmt/chrono.h>
#include <fmt/format.h>

#include <chrono>
#include <typeindex>

#include "core/runtime_slots.h"
#include "core/service.h"
#include "core/services/client_flow.h"
#include "core/services/host_and_social.h"
#include "platform/engine/runtime.h"

namespace core {

namespace {

// Redaction is a few single passes over the text: a reply or a log line may be
// megabytes long, and a backtracking matcher recurses once per character.

bool NameChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == '-';
}
// Covers the base64url alphabet of JWT parts; the dots between parts are left out so that TokenEnd
// stops at them.
bool TokenChar(char c) { return NameChar(c) || (c >= '0' && c <= '9'); }
bool Space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Lower(a[i]) != Lower(b[i])) return false;
  return true;
}
bool EndsWithNoCase(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && EqualsNoCase(text.substr(text.size() - suffix.size()), suffix);
}

// The end of the run of name characters from `i`.
size_t NameEnd(std::string_view s, size_t i) {
  while (i < s.size() && NameChar(s[i])) ++i;
  return i;
}
size_t TokenEnd(std::string_view s, size_t i) {
  while (i < s.size() && TokenChar(s[i])) ++i;
  return i;
}

// "...token": "value" (and the other credential names) in JSON text.
std::string RedactJsonFields(std::string_view s) {
  // Compared as case-insensitive endings, so "token" also covers a field called "accessToken".
  // Entries must be lower or upper case letters, "-" or "_", because NameEnd stops at other
  // characters.
  static constexpr std::string_view kNames[] = {"token", "authorization", "password", "secret", "api-key", "apikey"};
  std::string out;
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    if (s[i] == '"') {
      const size_t nameEnd = NameEnd(s, i + 1);
      const std::string_view name = s.substr(i + 1, nameEnd - i - 1);
      bool secret = false;
      for (auto n : kNames) secret = secret || EndsWithNoCase(name, n);
      if (secret && nameEnd < s.size() && s[nameEnd] == '"') {
        size_t j = nameEnd + 1;
        while (j < s.size() && Space(s[j])) ++j;
        if (j < s.size() && s[j] == ':') {
          ++j;
          while (j < s.size() && Space(s[j])) ++j;
          if (j < s.size() && s[j] == '"') {
            const size_t close = s.find('"', j + 1);
            if (close != std::string_view::npos) {
              // Copies from the name's opening quote through the value's opening quote, which
              // keeps the original spacing: "token": "abc" becomes "token": "***". Scanning
              // resumes after the closing quote, so the value is never looked at again.
              out.append(s.substr(i, j + 1 - i));
              out += "***\"";
              i = close + 1;
              continue;
            }
          }
        }
      }
    }
    out += s[i++];
  }
  return out;
}

// ?access_token=value, &password=value and the like.
std::string RedactQuery(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    // A name may start only at the beginning of the text or after a separator, so a parameter name
    // is compared whole and not from its middle.
    const bool boundary = i == 0 || s[i - 1] == '?' || s[i - 1] == '&' || s[i - 1] == ';' || Space(s[i - 1]);
    if (boundary && NameChar(s[i])) {
      const size_t nameEnd = NameEnd(s, i);
      const std::string_view name = s.substr(i, nameEnd - i);
      const bool secret = EndsWithNoCase(name, "token") || EqualsNoCase(name, "password") ||
                          EqualsNoCase(name, "api-key") || EqualsNoCase(name, "secret");
      out.append(name);
      i = nameEnd;
      if (secret && i < s.size() && s[i] == '=') {
        out += "=***";
        // Stops on the delimiter without consuming it: the main loop copies it, and it then serves
        // as the boundary of the next name. "?access_token=abc&x=1" becomes
        // "?access_token=***&x=1".
        ++i;
        while (i < s.size() && s[i] != '&' && s[i] != ';' && !Space(s[i])) ++i;
      }
      continue;
    }
    out += s[i++];
  }
  return out;
}

// "Bearer <credential>".
std::string RedactBearer(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    // The size test must come first: it guarantees that s[i + 6], the character after the word,
    // exists.
    if (s.size() - i > 6 && EqualsNoCase(s.substr(i, 6), "bearer") && Space(s[i + 6])) {
      size_t j = i + 6;
      while (j < s.size() && Space(s[j])) ++j;
      size_t k = j;
      while (k < s.size() && !Space(s[k]) && s[k] != '"' && s[k] != ',') ++k;
      // With no credential after the spaces, the word is copied as ordinary text. Otherwise the
      // ending space, quote or comma survives: "Bearer abc, x" becomes "Bearer ***, x".
      if (k > j) {
        out.append(s.substr(i, j - i));
        out += "***";
        i = k;
        continue;
      }
    }
    out += s[i++];
  }
  return out;
}

// A JWT (an access token) wherever it stands: eyJ... "." ... "." ...
std::string RedactJwts(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    if (s.compare(i, 3, "eyJ") == 0) {
      // A failed start fails for every later start inside its first part too.
      const size_t head = TokenEnd(s, i + 3);
      size_t end = std::string_view::npos;
      // Each of the three parts needs at least one character after its start, and end stays npos
      // unless all are found. "eyJa.b.c" is masked, while "eyJa.b" is not.
      if (head > i + 3 && head < s.size() && s[head] == '.') {
        const size_t body = TokenEnd(s, head + 1);
        if (body > head + 1 && body < s.size() && s[body] == '.') {
          const size_t sig = TokenEnd(s, body + 1);
          if (sig > body + 1) end = sig;
        }
      }
      if (end != std::string_view::npos) {
        out += "***";
        i = end;
      } else {
        // head is at least i + 3, so the scan always moves forward even when nothing is masked.
        out.append(s.substr(i, head - i));
        i = head;
      }
      continue;
    }
    out += s[i++];
  }
  return out;
}

}  // namespace

std::string RedactSecrets(std::string_view text) {
  // JSON fields go first, so a quoted value is masked whole, including one holding "Bearer" and a
  // credential. The JWT pass goes last and catches tokens that no field name or prefix marked. The
  // temporary strings live until the full expression ends, so the views into them stay valid.
  return RedactJwts(RedactBearer(RedactQuery(RedactJsonFields(text))));
}

namespace {

// Copies the views into owned strings, so the record does not depend on the caller's buffers. Only
// message, stack and response are masked; module and userID are stored as given and must not carry
// credentials.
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
  // Fatal maps to the local Error level, and each level other than Info and Fatal becomes Warn.
  // The stack trace and user ID are kept in the record but not put in this line.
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
  // Without a ServerBackendClient the record ends at the local log; the client flow is not tried
  // here.
  if (auto* server = Service<ServerBackendClient>::Get()) server->EventLogDontCall(record);
}

// Takes strings by value because a coroutine can outlive the caller's buffers: the parameters and
// the record live in its frame across the co_await.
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
// Instance and Awake both look the slot up here, so they agree on its index and type key.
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
  // The first logger to wake in a Runtime keeps the slot; a later one leaves it alone and is not
  // returned by Instance.
  if (!slot.get()) slot.SetOwned(this, this);
}

bool FileLogger::InitLogger(int port) {
  auto* role = Service<AppRoleServices>::Get(runtime());
  // A second call while the file is open also returns false, which keeps a single listener
  // registered.
  if (!role || !role->IsServerClient() || isOpen()) return false;
  path = pathTemplate;
  // Replaces the first "{0}" only, 3 being its length: port 7777 turns the default into
  // "/local/game/serverlog-7777.txt". A template without it is used unchanged.
  if (auto at = path.find("{0}"); at != std::string::npos) path.replace(at, 3, std::to_string(port));
  writer_.open(path, std::ios::app);
  if (!writer_) {
    platform::log::Warn("FileLogger: cannot open {}", path);
    return false;
  }
  // Registered only after the file has opened, so a failed open leaves listener_ at 0 and isOpen()
  // false. The callback captures this, so it has to be removed before the object goes away.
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
  // A message that gets the mutex after OnDestroy has closed the file is dropped here.
  if (!writer_.is_open()) return;
  // Masks again because the listener receives every log message, not just those built by
  // MakeRecord. Flooring to seconds keeps fractions out of the stamp.
  writer_ << fmt::format("[{:%Y-%m-%d %H:%M:%S}] {}\n{}\n", floor<seconds>(now), RedactSecrets(logContent),
                         RedactSecrets(stackTrace));
  // Flushing per message keeps lines from being lost in the stream's buffer if the process dies.
  writer_.flush();
}

void FileLogger::OnDestroy() {
  // listener_ is 0 when InitLogger never succeeded, and then there is nothing to undo. Resetting
  // it makes a repeated call harmless.
  if (listener_ != 0) {
    platform::log::RemoveListener(listener_);
    listener_ = 0;
    std::lock_guard lock(mutex_);
    writer_.close();
  }
}

}  // namespace core
