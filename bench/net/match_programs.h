// What the process benchmarks of the match server share: the programs they
// start (MTD_BENCH_SERVER / MTD_BENCH_CLIENT run other builds of them, to
// compare two builds in one run, alternating) and whole-file reads of their
// logs and of /proc; the two-player match they play is the process tests'
// (process_test::PvPMatchDocument).
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace bench_net {

inline std::string Program(const char* variable, const char* built) {
  const char* other = std::getenv(variable);
  return other && *other ? other : built;
}

// The arguments MTD_BENCH_SERVER_ARGS gives (split at spaces), for the
// servers of this build only (MTD_BENCH_SERVER_BEFORE's get none): a
// switch the build before does not know, such as --reads-on-arrival.
inline std::vector<std::string> ServerArgs() {
  std::vector<std::string> out;
  const char* args = std::getenv("MTD_BENCH_SERVER_ARGS");
  std::istringstream in(args ? args : "");
  for (std::string a; in >> a;) out.push_back(a);
  return out;
}

inline std::string Read(const std::filesystem::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// What a process's private pages (clean and dirty, kB) hold, by mapping,
// from /proc/PID/smaps: "heap", "stack" (the main thread's), "anonymous"
// (the other threads' stacks and malloc's own maps), "program relro" (the
// program's pages written by its relocations and then made read-only:
// .data.rel.ro and the GOT), "program data" (.data and .bss), "program
// text", "libraries" (libc, libm and the loader, any mapping) and "other";
// "shared" is the proportional share of the pages it shares with other
// processes (so the values sum to its PSS).
inline std::map<std::string, double> PrivateByMapping(int pid) {
  std::map<std::string, double> out;
  const std::string exe = std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/exe").string();
  std::istringstream in(Read("/proc/" + std::to_string(pid) + "/smaps"));
  std::string kind;
  double pss = 0, privateKb = 0;
  auto close = [&] {
    if (!kind.empty()) {
      out[kind] += privateKb;
      out["shared"] += pss - privateKb;
    }
    pss = privateKb = 0;
  };
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::string first;
    words >> first;
    if (first.find('-') != std::string::npos && first.back() != ':') {
      close();
      std::string perms, offset, device, inode, path;
      words >> perms >> offset >> device >> inode;
      std::getline(words >> std::ws, path);
      if (path == "[heap]") kind = "heap";
      else if (path == "[stack]") kind = "stack";
      else if (path.empty()) kind = "anonymous";
      else if (path == exe) kind = perms[2] == 'x' ? "program text" : perms[1] == 'w' ? "program data" : "program relro";
      else if (path.find(".so") != std::string::npos) kind = "libraries";
      else kind = "other";
    } else if (first == "Pss:") {
      double kb = 0;
      words >> kb;
      pss = kb;
    } else if (first == "Private_Clean:" || first == "Private_Dirty:") {
      double kb = 0;
      words >> kb;
      privateKb += kb;
    }
  }
  close();
  return out;
}

}  // namespace bench_net
