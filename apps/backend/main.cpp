// The local backend alone: serves the backend's routes on this machine over
// HTTP (or HTTPS with --cert and --key) with its accounts in an SQLite file,
// until interrupted.
//
//   mtd_backend [--port N] [--host ADDR] [--db FILE] [--settings FILE] [--cert PEM --key PEM]
#include <fmt/format.h>

#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <string>

#include "backend/http/backend_settings.h"
#include "backend/local/local_backend.h"

#ifndef MTD_DATA_DIR
#define MTD_DATA_DIR "data"
#endif

namespace {
volatile std::sig_atomic_t stop = 0;
void OnSignal(int) { stop = 1; }
}  // namespace

int main(int argc, char** argv) {
  backend::local::LocalBackendOptions options;
  options.port = 5000;
  options.databasePath = "backend.sqlite";
  std::string settingsFile = std::string(MTD_DATA_DIR) + "/backend/settings.json";
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const char* v = i + 1 < argc ? argv[i + 1] : nullptr;
    if (!v) {
      fmt::print(stderr, "usage: mtd_backend [--port N] [--host ADDR] [--db FILE] [--settings FILE] [--cert PEM --key PEM]\n");
      return 2;
    }
    ++i;
    if (arg == "--port") options.port = std::atoi(v);
    else if (arg == "--host") options.host = v;
    else if (arg == "--db") options.databasePath = v;
    else if (arg == "--settings") settingsFile = v;
    else if (arg == "--cert") options.certFile = v;
    else if (arg == "--key") options.keyFile = v;
    else {
      fmt::print(stderr, "mtd_backend: unknown option {}\n", arg);
      return 2;
    }
  }
  auto settings = backend::http::BackendSettings::Load(settingsFile);
  if (!settings.ok()) {
    fmt::print(stderr, "mtd_backend: {}\n", settings.error().message);
    return 1;
  }
  options.phoneKeys = settings.value().environments[3].phoneKeys;
  options.serverKeys = settings.value().environments[3].serverKeys;
  try {
    backend::local::LocalBackend server(options);
    fmt::print("mtd_backend: serving {} (accounts in {})\n", server.base(), options.databasePath);
    std::fflush(stdout);
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    while (!stop) pause();
  } catch (const std::exception& e) {
    fmt::print(stderr, "mtd_backend: {}\n", e.what());
    return 1;
  }
  return 0;
}
