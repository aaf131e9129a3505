#include "platform/assets/content_server.h"

#include <httplib.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <thread>

#include "platform/net/bounded_http_server.h"

namespace platform::assets {

struct ContentServer::Impl {
  std::unique_ptr<httplib::Server> server;
  std::function<bool()> deepenBacklog;
  std::thread thread;
  bool https = false;
  mutable std::mutex mutex;
  std::vector<Request> requests;
};

ContentServer::ContentServer(Options options) : impl_(std::make_unique<Impl>()) {
  impl_->https = !options.certFile.empty() && !options.keyFile.empty();
  // Each request read within the bounds of every HTTP server of the programs.
  if (impl_->https) {
    auto tls = std::make_unique<net::BoundedServer<httplib::SSLServer>>(net::RequestBounds{}, options.certFile.c_str(),
                                                                        options.keyFile.c_str());
    impl_->deepenBacklog = [s = tls.get()] { return s->DeepenBacklog(); };
    impl_->server = std::move(tls);
  } else {
    auto plain = std::make_unique<net::BoundedServer<httplib::Server>>();
    impl_->deepenBacklog = [s = plain.get()] { return s->DeepenBacklog(); };
    impl_->server = std::move(plain);
  }
  if (!impl_->server->is_valid()) return;
  const std::filesystem::path folder = options.folder;
  Impl* impl = impl_.get();
  impl_->server->Get(R"(/(.*))", [folder, impl](const httplib::Request& req, httplib::Response& res) {
    std::string query;
    for (const auto& [k, v] : req.params) query += (query.empty() ? "" : "&") + k + "=" + v;
    {
      std::lock_guard lock(impl->mutex);
      impl->requests.push_back({req.path, query});
    }
    // Plain relative names of files inside the folder only. A name with a
    // NUL byte (%00) is refused: the file system would read it up to the
    // NUL ("catalog.json%00.png" opened catalog.json).
    const std::string name = req.matches[1];
    if (name.find('\0') != std::string::npos) {
      res.status = 400;
      return;
    }
    const std::filesystem::path rel(name);
    bool plain = !name.empty() && !rel.is_absolute();
    for (const auto& part : rel)
      if (part == ".." || part == ".") plain = false;
    std::error_code error;
    plain = plain && std::filesystem::is_regular_file(folder / rel, error);
    std::ifstream in(folder / rel, std::ios::binary);
    if (!plain || !in) {
      res.status = 404;
      return;
    }
    std::string body((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    res.set_content(body, name.ends_with(".json") ? "application/json" : "application/octet-stream");
  });
  port_ = impl_->server->bind_to_any_port("127.0.0.1");
  // A burst of connects is queued, not dropped until the SYN is sent again.
  if (port_ <= 0 || !impl_->deepenBacklog()) {
    port_ = 0;
    return;
  }
  impl_->thread = std::thread([impl] { impl->server->listen_after_bind(); });
  // Ready within a moment; the bound socket already queues connections.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!impl_->server->is_running() && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
}

ContentServer::~ContentServer() {
  if (impl_->server) impl_->server->stop();
  if (impl_->thread.joinable()) impl_->thread.join();
}

std::string ContentServer::host() const { return "127.0.0.1:" + std::to_string(port_); }

std::string ContentServer::CatalogUrl() const {
  return std::string(impl_->https ? "https://" : "http://") + host() + "/catalog.json";
}

std::vector<ContentServer::Request> ContentServer::requests() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->requests;
}

}  // namespace platform::assets
