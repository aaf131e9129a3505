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
  int port = 5000;
  std::string host = "127.0.0.1", databasePath = "backend.sqlite", certFile, keyFile;
  std::string settingsFile = std::string(MTD_DATA_DIR) + "/backend/settings.json";
  apps::CommandLine cl("mtd_backend", "[options]",
                       "The local backend alone: serves the backend's routes over HTTP (HTTPS with --cert and\n"
                       "--key) with its accounts in an SQLite file, until interrupted.");
  cl.Int("--port", "N", "the port to listen on (default 5000; 0: a free one)", port, 0, 65535)
      .Text("--host", "ADDR", "the address to listen on (default 127.0.0.1)", host)
      .Text("--db", "FILE", "the accounts' SQLite file (default backend.sqlite)", databasePath)
      .Text("--settings", "FILE", "the backend settings with the request keys", settingsFile)
      .Text("--cert", "PEM", "serve HTTPS with this certificate (with --key)", certFile)
      .Text("--key", "PEM", "the certificate's private key (with --cert)", keyFile);
  if (auto code = cl.Parse(argc, argv)) return *code;
  apps::InitAskedLogLevel();
  auto settings = backend::http::BackendSettings::Load(settingsFile);
  if (!settings.ok()) {
    fmt::print(stderr, "mtd_backend: {}\n", settings.error().message);
    return 1;
  }
  // The keys, the new player's record and the lobby document, as every program's backend has them.
  auto options = backend::local::ProgramOptions(settings.value(), MTD_DATA_DIR);
  options.port = port;
  options.host = host;
  options.databasePath = databasePath;
  options.certFile = certFile;
  options.keyFile = keyFile;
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
