// The programs' command lines, read by CLI11 with one help style and one way
// of refusing: each option is declared once with one line of help, so that
// --help lists every option, and a word or a value the program does not take
// is refused on one line that names it and what is allowed. --check-args
// reads the command line and exits 0 without running anything (scripts/play
// checks each mode's words so before it starts a service).
//
//   apps::CommandLine cl("mtd_x", "[options]", "What the program does.");
//   cl.Int("--port", "N", "the port to listen on", port, 1, 65535);
//   if (auto code = cl.Parse(argc, argv)) return *code;
//
// Parse answers 0 after printing the help to stdout (or after --check-args),
// 2 after printing the refusal and the usage to stderr, and nothing when the
// program goes on. A program that builds its own CLI::App (mtd_client) reads
// it with ParseApp, for the same help and the same refusals.
#pragma once

#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include "platform/base/log.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace apps {

// The help's look: every option on one line, the program's own usage lines
// first, and an option CLI11 holds as "--port" shown as the program spells it
// ("-port": CLI11 takes long names after "--" only).
class HelpFormatter final : public CLI::Formatter {
 public:
  HelpFormatter(std::vector<std::string> usage, std::map<std::string, std::string> shownAs)
      : usage_(std::move(usage)), shownAs_(std::move(shownAs)) {
    column_width(40);
  }

  std::string make_usage(const CLI::App* app, std::string name) const override {
    if (usage_.empty()) return CLI::Formatter::make_usage(app, std::move(name));
    std::string text;
    for (size_t i = 0; i < usage_.size(); ++i) text += fmt::format("{} {} {}\n", i == 0 ? "usage:" : "      ", name, usage_[i]);
    return text;
  }

  std::string make_option_name(const CLI::Option* option, bool positional) const override {
    std::string name = CLI::Formatter::make_option_name(option, positional);
    for (const auto& [held, shown] : shownAs_)
      if (name == held) return shown;
    return name;
  }

 private:
  std::vector<std::string> usage_;
  std::map<std::string, std::string> shownAs_;
};

// Prints "program: message" and the usage line to stderr; answers 2, the
// exit code of a command line the program cannot run.
inline int Refuse(const std::string& program, const std::string& message) {
  std::fputs(fmt::format("{}: {}\nusage: {} [options]; {} --help lists them\n", program, message, program, program).c_str(),
             stderr);
  return 2;
}

// The log level the command line's --log-level (else the environment's
// MTD_LOG_LEVEL) asked for; none when neither did.
inline std::optional<platform::log::Level>& AskedLogLevel() {
  static std::optional<platform::log::Level> level;
  return level;
}
inline platform::log::Level LogLevel(platform::log::Level fallback) { return AskedLogLevel().value_or(fallback); }
// For a program that keeps the log's defaults: the level asked for, if any.
inline void InitAskedLogLevel() {
  if (!AskedLogLevel()) return;
  platform::log::Options options;
  options.level = *AskedLogLevel();
  (void)platform::log::Init(options);
}

inline std::optional<platform::log::Level> ReadLogLevel(const std::string& name) {
  for (auto level : {platform::log::Level::Debug, platform::log::Level::Info, platform::log::Level::Warn,
                     platform::log::Level::Error})
    if (name == platform::log::LevelName(level)) return level;
  return std::nullopt;
}

// Reads argv[1..] (the words before "--" when `rest` is given; those after
// go to it) into `app`, which `program` names in its messages. Every program
// takes --log-level too.
inline std::optional<int> ParseApp(CLI::App& app, const std::string& program, int argc, char** argv,
                                   std::vector<std::string>* rest = nullptr,
                                   const std::map<std::string, std::string>& shownAs = {}) {
  bool checkOnly = false;
  if (!app.get_option_no_throw("--check-args"))
    app.add_flag("--check-args", checkOnly, "read the command line, refuse what it cannot run, and exit");
  std::string logLevel;
  if (!app.get_option_no_throw("--log-level"))
    app.add_option("--log-level", logLevel, "the least log level shown: debug, info, warn or error (default: "
                                            "MTD_LOG_LEVEL, else the program's own)")
        ->type_name("LEVEL")
        ->check(CLI::IsMember({"debug", "info", "warn", "error"}));
  std::vector<std::string> words;
  int i = 1;
  for (; i < argc; ++i) {
    std::string word = argv[i];
    if (rest && word == "--") {
      rest->assign(argv + i + 1, argv + argc);
      break;
    }
    // A single-dash name ("-port") as CLI11 holds it ("--port").
    for (const auto& [held, shown] : shownAs) {
      if (word == shown || word.starts_with(shown + "=")) word = held + word.substr(shown.size());
    }
    words.push_back(std::move(word));
  }
  std::reverse(words.begin(), words.end());
  try {
    app.parse(words);
  } catch (const CLI::CallForHelp&) {
    std::fputs(app.help().c_str(), stdout);
    return 0;
  } catch (const CLI::ParseError& e) {
    std::string why = e.what();
    for (const auto& [held, shown] : shownAs) {
      for (size_t at = why.find(held); at != std::string::npos; at = why.find(held, at + shown.size()))
        why.replace(at, held.size(), shown);
    }
    return Refuse(program, why);
  }
  if (logLevel.empty()) {
    if (const char* fromEnvironment = std::getenv("MTD_LOG_LEVEL"); fromEnvironment && *fromEnvironment) {
      if (!ReadLogLevel(fromEnvironment)) {
        return Refuse(program, fmt::format("MTD_LOG_LEVEL is debug, info, warn or error, not '{}'", fromEnvironment));
      }
      logLevel = fromEnvironment;
    }
  }
  if (!logLevel.empty()) AskedLogLevel() = ReadLogLevel(logLevel);
  if (app.get_option("--check-args")->count() > 0) return 0;
  return std::nullopt;
}

class CommandLine {
 public:
  // Reads one option's value; answers an error text, or nothing when taken.
  using Reader = std::function<std::optional<std::string>(const std::string&)>;

  CommandLine(std::string program, std::string synopsis, std::string about)
      : program_(std::move(program)), synopsis_({std::move(synopsis)}), app_(std::move(about), program_) {}

  // A further form of the command line, shown under the first.
  CommandLine& Synopsis(std::string line) {
    synopsis_.push_back(std::move(line));
    return *this;
  }

  CommandLine& Flag(std::string name, std::string help, bool& out) {
    return Add(std::move(name), "", std::move(help), [&out](const std::string&) -> std::optional<std::string> {
      out = true;
      return std::nullopt;
    });
  }

  CommandLine& Text(std::string name, std::string value, std::string help, std::string& out) {
    return Add(std::move(name), std::move(value), std::move(help),
               [&out](const std::string& v) -> std::optional<std::string> {
                 out = v;
                 return std::nullopt;
               });
  }

  // Why `v` is not a whole number within [low, high], or none (and `n` holds it).
  static std::optional<std::string> ReadWhole(const std::string& v, long long low, long long high, long long& n) {
    errno = 0;
    char* end = nullptr;
    n = std::strtoll(v.c_str(), &end, 10);
    if (v.empty() || *end != '\0' || errno == ERANGE)
      return fmt::format("wants a whole number from {} to {}, got '{}'", low, high, v);
    if (n < low || n > high) return fmt::format("wants a number from {} to {}, got {}", low, high, n);
    return std::nullopt;
  }

  // A whole number within [low, high].
  template <typename T>
  CommandLine& Int(std::string name, std::string value, std::string help, T& out,
                   long long low = std::numeric_limits<T>::min(), long long high = std::numeric_limits<T>::max()) {
    return Add(std::move(name), std::move(value), std::move(help),
               [&out, low, high](const std::string& v) -> std::optional<std::string> {
                 long long n = 0;
                 if (auto why = ReadWhole(v, low, high, n)) return why;
                 out = static_cast<T>(n);
                 return std::nullopt;
               });
  }

  // The same, for a value that stays unset unless the option is given.
  template <typename T>
  CommandLine& Int(std::string name, std::string value, std::string help, std::optional<T>& out, long long low,
                   long long high) {
    return Add(std::move(name), std::move(value), std::move(help),
               [&out, low, high](const std::string& v) -> std::optional<std::string> {
                 long long n = 0;
                 if (auto why = ReadWhole(v, low, high, n)) return why;
                 out = static_cast<T>(n);
                 return std::nullopt;
               });
  }

  // A finite number of at least `low`.
  template <typename T>
  CommandLine& Number(std::string name, std::string value, std::string help, T& out,
                      double low = -std::numeric_limits<double>::max()) {
    return Add(std::move(name), std::move(value), std::move(help),
               [&out, low](const std::string& v) -> std::optional<std::string> {
                 const auto n = ReadNumber(v);
                 if (!n) return fmt::format("wants a number of at least {:g}, got '{}'", low, v);
                 if (*n < low) return fmt::format("wants a number of at least {:g}, got {:g}", low, *n);
                 out = static_cast<T>(*n);
                 return std::nullopt;
               });
  }

  // A finite number above 0 and at most `high`.
  template <typename T>
  CommandLine& Positive(std::string name, std::string value, std::string help, T& out,
                        double high = std::numeric_limits<double>::max()) {
    return Add(std::move(name), std::move(value), std::move(help),
               [&out, high](const std::string& v) -> std::optional<std::string> {
                 const auto n = ReadNumber(v);
                 const std::string allowed =
                     high < std::numeric_limits<double>::max() ? fmt::format("above 0, at most {:g}", high) : "above 0";
                 if (!n) return fmt::format("wants a number {}, got '{}'", allowed, v);
                 if (!(*n > 0) || *n > high) return fmt::format("wants a number {}, got {:g}", allowed, *n);
                 out = static_cast<T>(*n);
                 return std::nullopt;
               });
  }

  // Any other kind of value; `value` empty makes it a flag.
  CommandLine& Add(std::string name, std::string value, std::string help, Reader read) {
    // CLI11 holds a long name after "--" only: "-port" is held as "--port" and shown as it is spelt.
    std::string held = name;
    if (name.size() > 2 && name[0] == '-' && name[1] != '-') {
      held = "-" + name;
      shownAs_[held] = name;
    }
    if (value.empty()) {
      app_.add_flag_callback(held, [read] { read(""); }, std::move(help));
      return *this;
    }
    app_.add_option(held)
        ->description(std::move(help))
        ->type_name(std::move(value))
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
        ->check(CLI::Validator(
            [read](std::string& v) -> std::string {
              auto why = read(v);
              return why ? *why : std::string();
            },
            ""));
    return *this;
  }

  // Everything after "--" goes to `out` (the words of another program).
  CommandLine& Rest(std::string help, std::vector<std::string>& out) {
    rest_ = &out;
    app_.footer(fmt::format("Rest:\n  {:<38}{}", "-- ARGS...", help));
    return *this;
  }

  std::optional<int> Parse(int argc, char** argv) {
    app_.formatter(std::make_shared<HelpFormatter>(synopsis_, shownAs_));
    return ParseApp(app_, program_, argc, argv, rest_, shownAs_);
  }

  // Prints "program: message" and the usage to stderr; answers 2, the exit
  // code of a command line the program cannot run.
  int Fail(const std::string& message) const { return Refuse(program_, message); }

 private:
  static std::optional<double> ReadNumber(const std::string& v) {
    char* end = nullptr;
    const double n = std::strtod(v.c_str(), &end);
    if (v.empty() || *end != '\0' || !std::isfinite(n)) return std::nullopt;
    return n;
  }

  std::string program_;
  std::vector<std::string> synopsis_;
  CLI::App app_;
  std::map<std::string, std::string> shownAs_;
  std::vector<std::string>* rest_ = nullptr;
};

}  // namespace apps
