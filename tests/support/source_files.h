// The project's own files (data/, fixtures) for tests and benchmarks, found
// from MTD_SOURCE_DIR (CTest sets it) or else from the source folder the
// binary was built from, so a test binary also runs from any folder.
#pragma once

#include <cstdlib>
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

}  // namespace test_support
