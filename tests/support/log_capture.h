// The log lines written while a test's capture lives, to count the ones
// holding a text.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/log.h"

namespace test_support {

struct LogCapture {
  LogCapture() {
    id = platform::log::AddListener([this](platform::log::Level, std::string_view m) { lines.emplace_back(m); });
  }
  ~LogCapture() { platform::log::RemoveListener(id); }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;
  int Count(const std::string& part) const {
    return static_cast<int>(std::count_if(lines.begin(), lines.end(),
                                           [&](const std::string& l) { return l.find(part) != std::string::npos; }));
  }
  std::vector<std::string> lines;
  int id = 0;
};

}  // namespace test_support
