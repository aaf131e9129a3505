// A local content server (the stand-in for the content delivery network):
// serves the files of one folder over HTTP, or HTTPS with a given key and
// certificate, on 127.0.0.1 at a free port, on its own thread. It records
// every request's path and query so a test can see what was asked for.
#pragma once

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace platform::assets {

class ContentServer {
 public:
  struct Options {
    std::filesystem::path folder;
    std::string certFile, keyFile;  // both set: HTTPS
  };
  explicit ContentServer(Options options);
  ~ContentServer();
  ContentServer(const ContentServer&) = delete;
  ContentServer& operator=(const ContentServer&) = delete;

  bool ok() const { return port_ > 0; }
  int port() const { return port_; }
  // "127.0.0.1:<port>"
  std::string host() const;
  // The catalogue's URL.
  std::string CatalogUrl() const;

  struct Request {
    std::string path, query;
  };
  std::vector<Request> requests() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  int port_ = 0;
};

}  // namespace platform::assets
