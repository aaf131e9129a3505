// The programs' command lines: each option is declared once with one line of
// help, so that --help lists every option and anything else on the command
// line is refused by name with the usage.
//
//   apps::CommandLine cl("mtd_x", "[options]", "What the program does.");
//   cl.Int("--port", "N", "the port to listen on", port, 1, 65535);
//   if (auto code = cl.Parse(argc, argv)) return *code;
//
// Parse answers 0 after printing the help to stdout, 2 after printing the
// error and the help to stderr, and nothing when the program goes on.
#pragma once

#include <fmt/format.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace apps {

class CommandLine {
 public:
  // Reads one option's value; answers an error text, or nothing when taken.
  using Reader = std::function<std::optional<std::string>(const std::string&)>;

  CommandLine(std::string program, std::string synopsis, std::string about)
      : program_(std::move(program)), synopsis_({std::move(synopsis)}), about_(std::move(about)) {}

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
    if (v.empty() || *end != '\0' || errno == ERANGE) return "wants a whole number, got '" + v + "'";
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
                 if (!n) return "wants a number, got '" + v + "'";
                 if (*n < low) return fmt::format("wants a number of at least {:g}, got {:g}", low, *n);
                 out = static_cast<T>(*n);
                 return std::nullopt;
               });
  }

  // A finite number above 0.
  template <typename T>
  CommandLine& Positive(std::string name, std::string value, std::string help, T& out) {
    return Add(std::move(name), std::move(value), std::move(help),
               [&out](const std::string& v) -> std::optional<std::string> {
                 const auto n = ReadNumber(v);
                 if (!n) return "wants a number, got '" + v + "'";
                 if (!(*n > 0)) return fmt::format("wants a number above 0, got {:g}", *n);
                 out = static_cast<T>(*n);
                 return std::nullopt;
               });
  }

  // Any other kind of value; `value` empty makes it a flag.
  CommandLine& Add(std::string name, std::string value, std::string help, Reader read) {
    options_.push_back({std::move(name), std::move(value), std::move(help), std::move(read)});
    return *this;
  }

  // Everything after "--" goes to `out` (the words of another program).
  CommandLine& Rest(std::string help, std::vector<std::string>& out) {
    rest_ = &out;
    restHelp_ = std::move(help);
    return *this;
  }

  std::optional<int> Parse(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
      const std::string arg = argv[i];
      if (arg == "--help" || arg == "-h") {
        std::fputs(Help().c_str(), stdout);
        return 0;
      }
      if (arg == "--" && rest_) {
        rest_->assign(argv + i + 1, argv + argc);
        return std::nullopt;
      }
      // "--name=value" is "--name value".
      const size_t equals = arg.starts_with("--") ? arg.find('=') : std::string::npos;
      const std::string name = arg.substr(0, equals);
      const auto* option = Find(name);
      if (!option) return Fail(arg.starts_with("-") ? "unknown option " + name : "unexpected argument " + arg);
      std::string value;
      if (option->value.empty()) {
        if (equals != std::string::npos) return Fail(name + " takes no value");
      } else if (equals != std::string::npos) {
        value = arg.substr(equals + 1);
      } else {
        if (i + 1 >= argc) return Fail(fmt::format("{} wants a value ({})", name, option->value));
        value = argv[++i];
      }
      if (auto error = option->read(value)) return Fail(name + " " + *error);
    }
    return std::nullopt;
  }

  // Prints "program: message" and the help to stderr; answers 2, the exit
  // code of a command line the program cannot run.
  int Fail(const std::string& message) const {
    std::fputs(fmt::format("{}: {}\n{}", program_, message, Help()).c_str(), stderr);
    return 2;
  }

  std::string Help() const {
    std::string text;
    for (size_t i = 0; i < synopsis_.size(); ++i)
      text += fmt::format("{} {} {}\n", i == 0 ? "usage:" : "      ", program_, synopsis_[i]);
    if (!about_.empty()) text += "\n" + about_ + "\n";
    text += "\noptions:\n";
    std::vector<std::pair<std::string, std::string>> rows;
    for (const auto& o : options_) rows.emplace_back(o.value.empty() ? o.name : o.name + " " + o.value, o.help);
    if (rest_) rows.emplace_back("-- ARGS...", restHelp_);
    rows.emplace_back("-h, --help", "show this help and exit");
    size_t width = 0;
    for (const auto& r : rows) width = std::max(width, r.first.size());
    for (const auto& r : rows) text += fmt::format("  {:<{}}  {}\n", r.first, width, r.second);
    return text;
  }

 private:
  struct Option {
    std::string name, value, help;
    Reader read;
  };

  static std::optional<double> ReadNumber(const std::string& v) {
    char* end = nullptr;
    const double n = std::strtod(v.c_str(), &end);
    if (v.empty() || *end != '\0' || !std::isfinite(n)) return std::nullopt;
    return n;
  }

  const Option* Find(const std::string& name) const {
    for (const auto& o : options_)
      if (o.name == name) return &o;
    return nullptr;
  }

  std::string program_;
  std::vector<std::string> synopsis_;
  std::string about_;
  std::vector<Option> options_;
  std::vector<std::string>* rest_ = nullptr;
  std::string restHelp_;
};

}  // namespace apps
