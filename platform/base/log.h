// Local diagnostic log: a thin layer over spdlog writing to the console and,
// optionally, to a file. Safe to call from any thread; usable before Init()
// (console only, level Info).
//
// Listeners see every message that passes the level filter, on the thread that
// logged it, so they must be thread-safe themselves. After RemoveListener
// returns, that listener is never called again. A listener must not add or
// remove listeners; a message it logs itself goes to the sinks but not back to
// the listeners.
#pragma once

#include <fmt/format.h>

#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/base/result.h"

namespace platform::log {

enum class Level { Debug = 0, Info = 1, Warn = 2, Error = 3 };

std::string_view LevelName(Level level);

struct Options {
  Level level = Level::Info;  // messages below it are dropped
  bool console = true;
  std::string filePath;       // empty: no file; otherwise appended to
};

// Replaces the sinks and level. Fails (and keeps the previous set-up) when the
// file cannot be opened.
platform::Result<void> Init(const Options& options);

bool Enabled(Level level);
void Write(Level level, std::string_view message);

template <class... Args>
void Debug(fmt::format_string<Args...> f, Args&&... args) {
  if (Enabled(Level::Debug)) Write(Level::Debug, fmt::format(f, std::forward<Args>(args)...));
}
template <class... Args>
void Info(fmt::format_string<Args...> f, Args&&... args) {
  if (Enabled(Level::Info)) Write(Level::Info, fmt::format(f, std::forward<Args>(args)...));
}
template <class... Args>
void Warn(fmt::format_string<Args...> f, Args&&... args) {
  if (Enabled(Level::Warn)) Write(Level::Warn, fmt::format(f, std::forward<Args>(args)...));
}
template <class... Args>
void Error(fmt::format_string<Args...> f, Args&&... args) {
  if (Enabled(Level::Error)) Write(Level::Error, fmt::format(f, std::forward<Args>(args)...));
}

using Listener = std::function<void(Level, std::string_view)>;

// Returns an id for RemoveListener (ids are never reused).
int AddListener(Listener listener);
void RemoveListener(int id);

}  // namespace platform::log
