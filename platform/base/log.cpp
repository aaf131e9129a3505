/*
 * Passes each message that clears the level filter first to the spdlog sinks and then to the
 * registered listeners. One process-wide State holds everything shared: the level is an atomic
 * read without a lock, the logger pointer has its own mutex, and the listener list a shared one.
 * Init builds a complete logger before swapping it in, so writers see either the old or the new
 * one.
 */
#include "platform/base/log.h"

#include <spdlog/logger.h>
#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <vector>

namespace platform::log {
namespace {

spdlog::level::level_enum ToSpd(Level level) {
  switch (level) {
    case Level::Debug: return spdlog::level::debug;
    case Level::Info: return spdlog::level::info;
    case Level::Warn: return spdlog::level::warn;
    case Level::Error: return spdlog::level::err;
  }
  return spdlog::level::err;
}

std::shared_ptr<spdlog::logger> MakeLogger(std::vector<spdlog::sink_ptr> sinks, Level level) {
  auto logger = std::make_shared<spdlog::logger>("mtd", sinks.begin(), sinks.end());
  logger->set_pattern("[%Y-%m-%d %H:%M:%S.%e] [%l] %v");
  // spdlog filters by this level as well, so during Init, between the logger swap and the level
  // store, a line must pass both the old and the new level to reach the sinks.
  logger->set_level(ToSpd(level));
  // Each line reaches the file at once, so a crash keeps what led up to it.
  logger->flush_on(spdlog::level::info);
  return logger;
}

struct State {
  std::atomic<int> level{static_cast<int>(Level::Info)};

  std::mutex loggerMutex;
  std::shared_ptr<spdlog::logger> logger =
      MakeLogger({std::make_shared<spdlog::sinks::stdout_color_sink_mt>()}, Level::Info);

  // Readers (loggers) hold it shared while calling listeners, so a removal
  // waits for calls in flight.
  std::shared_mutex listenersMutex;
  std::vector<std::pair<int, Listener>> listeners;
  int nextId = 1;
};

State& GetState() {
  // Leaked on purpose: threads may still log while statics are destroyed.
  static State* state = new State();
  return *state;
}

// Set while this thread runs listeners, so that a message logged by one of them stops after the
// sinks.
thread_local bool insideListener = false;

}  // namespace

std::string_view LevelName(Level level) {
  switch (level) {
    case Level::Debug: return "debug";
    case Level::Info: return "info";
    case Level::Warn: return "warn";
    case Level::Error: return "error";
  }
  return "?";
}

platform::Result<void> Init(const Options& options) {
  std::vector<spdlog::sink_ptr> sinks;
  if (options.console) sinks.push_back(std::make_shared<spdlog::sinks::stdout_color_sink_mt>());
  if (!options.filePath.empty()) {
    try {
      sinks.push_back(std::make_shared<spdlog::sinks::basic_file_sink_mt>(options.filePath, false));
    } catch (const std::exception& e) {
      return platform::Fail("log.file", e.what());
    }
  }
  auto logger = MakeLogger(std::move(sinks), options.level);
  State& s = GetState();
  {
    std::lock_guard lock(s.loggerMutex);
    s.logger = std::move(logger);
  }
  s.level.store(static_cast<int>(options.level));
  return platform::Ok();
}

bool Enabled(Level level) {
  // Relies on the enumerators rising with severity. The relaxed read means another thread may
  // briefly still use the old level after Init.
  return static_cast<int>(level) >= GetState().level.load(std::memory_order_relaxed);
}

void Write(Level level, std::string_view message) {
  if (!Enabled(level)) return;
  State& s = GetState();
  // Copied under the lock and used outside it: Init can replace the logger meanwhile, and the old
  // one lives until the last copy is gone.
  std::shared_ptr<spdlog::logger> logger;
  {
    std::lock_guard lock(s.loggerMutex);
    logger = s.logger;
  }
  try {
    // Passed as an argument, not as the format, so braces in the message are printed as they are.
    logger->log(ToSpd(level), "{}", message);
  } catch (...) {
    // A failing sink must not take the caller down.
  }

  // Must come before the lock: taking a shared_mutex again on a thread that already holds it is
  // undefined.
  if (insideListener) return;
  std::shared_lock lock(s.listenersMutex);
  insideListener = true;
  for (auto& [id, listener] : s.listeners) {
    try {
      listener(level, message);
    } catch (...) {
    }
  }
  insideListener = false;
}

int AddListener(Listener listener) {
  State& s = GetState();
  std::unique_lock lock(s.listenersMutex);
  int id = s.nextId++;
  s.listeners.emplace_back(id, std::move(listener));
  return id;
}

void RemoveListener(int id) {
  State& s = GetState();
  std::unique_lock lock(s.listenersMutex);
  std::erase_if(s.listeners, [id](const auto& entry) { return entry.first == id; });
}

}  // namespace platform::log
