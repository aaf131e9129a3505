// What the process benchmarks of the match server share: the programs they
// start (MTD_BENCH_SERVER / MTD_BENCH_CLIENT run other builds of them, to
// compare two builds in one run, alternating) and whole-file reads of their
// logs and of /proc; the two-player match they play is the process tests'
// (process_test::PvPMatchDocument).
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace bench_net {

inline std::string Program(const char* variable, const char* built) {
  const char* other = std::getenv(variable);
  return other && *other ? other : built;
}

inline std::string Read(const std::filesystem::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace bench_net
