#pragma once

#include <filesystem>
#include <string>
#include <system_error>
#include <utility>

namespace test_support {

// A fresh empty folder for a test's files, removed with everything in it
// when the object goes. Declared before the objects that write into it (a
// Runtime saving its settings as it closes), it goes after them.
class ScratchFolder {
 public:
  explicit ScratchFolder(std::filesystem::path path) : path_(std::move(path)) {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
    std::filesystem::create_directories(path_);
  }
  ~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace test_support
