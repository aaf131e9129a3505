// The project's own files (data/, fixtures) for tests and benchmarks, found
// from MTD_SOURCE_DIR (CTest sets it) or else from the source folder the
// binary was built from, so a test binary also runs from any folder.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

namespace test_support {

inline std::string SourceRoot() {
  if (const char* root = std::getenv("MTD_SOURCE_DIR")) return root;
  return MTD_DEFAULT_SOURCE_DIR;
}

// <project root>/<relative>.
inline std::string SourcePath(std::string_view relative) {
  return SourceRoot() + "/" + std::string(relative);
}

// The whole file; empty when it cannot be read (the caller's parse reports it).
inline std::string ReadSourceFile(std::string_view relative) {
  std::ifstream in(SourcePath(relative), std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Where a test writes the screenshots it takes: MTD_SHOTS_DIR when set (to
// refresh the project's pictures, point it at docs/screens), else a folder
// under the system's temporary folder, so a test run leaves the source tree
// as it found it.
inline std::string ShotPath(std::string_view name) {
  std::filesystem::path dir;
  if (const char* shots = std::getenv("MTD_SHOTS_DIR")) dir = shots;
  else dir = std::filesystem::temp_directory_path() / "mtd-shots";
  std::error_code ignored;
  std::filesystem::create_directories(dir, ignored);
  return (dir / std::string(name)).string();
}

}  // namespace test_support
