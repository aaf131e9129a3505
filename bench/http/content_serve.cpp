// The phone's local content server alone, for bench/http/flood.py: serves
// the folder given (a catalogue written into it) on a free loopback port,
// prints the port, and runs until its standard input closes.
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "platform/assets/content_server.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
    return 2;
  }
  std::filesystem::create_directories(argv[1]);
  std::ofstream(std::filesystem::path(argv[1]) / "catalog.json") << "{}";
  platform::assets::ContentServer server(platform::assets::ContentServer::Options{argv[1], "", ""});
  if (!server.ok()) return 1;
  std::printf("content server on port %d\n", server.port());
  std::fflush(stdout);
  while (std::getchar() != EOF) {
  }
  return 0;
}
