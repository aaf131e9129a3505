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

#include "apps/command_line.h"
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
  apps::CommandLine cl("mtd_backend", "[options]",
                       "The local backend alone: serves the backend's routes over HTTP (HTTPS with --cert and\n"
                       "--key) with its accounts in an SQLite file, until interrupted.");
  cl.Int("--port", "N", "the port to listen on (default 5000; 0: a free one)", options.port, 0, 65535)
      .Text("--host", "ADDR", "the address to listen on (default 127.0.0.1)", options.host)
      .Text("--db", "FILE", "the accounts' SQLite file (default backend.sqlite)", options.databasePath)
      .Text("--settings", "FILE", "the backend settings with the request keys", settingsFile)
      .Text("--cert", "PEM", "serve HTTPS with this certificate (with --key)", options.certFile)
      .Text("--key", "PEM", "the certificate's private key (with --cert)", options.keyFile);
  if (auto code = cl.Parse(argc, argv)) return *code;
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
