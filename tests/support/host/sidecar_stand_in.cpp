/*
 * Plays the sidecar as a small state machine behind loopback HTTP handlers: "Starting", then
 * "Ready", "Allocated" and "Shutdown". The constructor installs the handlers, binds a port and
 * starts the listening thread. Each handler logs its call first, then reads or changes the state,
 * while the test does the same from its own thread through the public methods. One mutex guards
 * what they share, and a condition variable lets a held /gameserver call answer early.
 */
#include "tests/support/host/sidecar_stand_in.h"

#include <httplib.h>

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <stdexcept>
#include <thread>

#include <nlohmann/json.hpp>

#include "platform/net/bounded_http_server.h"

namespace test_support {

using nlohmann::json;

struct SidecarStandIn::Impl {
  platform::net::BoundedServer<httplib::Server> server;
  std::thread thread;
  int port = 0;
  mutable std::mutex mutex;
  std::vector<SidecarCall> calls;
  std::string state = "Starting";
  // The port the match server reports in /ready, 0 until then; `port` is the one this server
  // listens on.
  int listenPort = 0;
  json annotations = json::object();
  std::string garbage;
  bool stopping = false;
  std::condition_variable changed;
};

SidecarStandIn::SidecarStandIn() : impl_(std::make_unique<Impl>()) {
  auto& im = *impl_;
  // Takes and releases the mutex itself, so a handler must call it before locking: std::mutex is
  // not recursive. Handlers hold it by copy because this local is gone once the constructor
  // returns.
  auto record = [&im](const httplib::Request& req) {
    std::lock_guard lock(im.mutex);
    im.calls.push_back({req.method, req.path, req.body, req.get_param_value("wait"), std::chrono::steady_clock::now()});
  };
  im.server.Post("/ready", [&im, record](const httplib::Request& req, httplib::Response& res) {
    record(req);
    std::lock_guard lock(im.mutex);
    // With exceptions off, a malformed body parses to a discarded value, which is no object, so
    // the call still succeeds and the port stays as it was.
    const json body = json::parse(req.body, nullptr, false);
    if (body.is_object() && body.contains("port") && body["port"].is_number_integer()) im.listenPort = body["port"];
    if (im.state == "Starting") im.state = "Ready";
    res.set_content("{}", "application/json");
  });
  im.server.Post("/health", [record](const httplib::Request& req, httplib::Response& res) {
    record(req);
    res.set_content("{}", "application/json");
  });
  im.server.Post("/allocate", [&im, record](const httplib::Request& req, httplib::Response& res) {
    record(req);
    std::lock_guard lock(im.mutex);
    const json body = json::parse(req.body, nullptr, false);
    if (!body.is_object()) {
      res.status = 400;
      return;
    }
    im.annotations = body;
    im.state = "Allocated";
    res.set_content("{}", "application/json");
  });
  im.server.Post("/accept", [record](const httplib::Request& req, httplib::Response& res) {
    record(req);
    res.set_content("{}", "application/json");
  });
  im.server.Post("/shutdown", [&im, record](const httplib::Request& req, httplib::Response& res) {
    record(req);
    std::lock_guard lock(im.mutex);
    im.state = "Shutdown";
    im.changed.notify_all();
    res.set_content("{}", "application/json");
  });
  im.server.Get("/gameserver", [&im, record](const httplib::Request& req, httplib::Response& res) {
    record(req);
    std::unique_lock lock(im.mutex);
    double hold = std::atof(req.get_param_value("wait").c_str());
    // An absent or unreadable wait gives 0 and an answer at once; wait=45 is held for 30 seconds
    // at most.
    hold = hold > 0 ? std::min(hold, 30.0) : 0;  // also for a NaN
    // The mutex is released while waiting, so other calls can change the state. After a timeout
    // the answer is the state as it stands.
    im.changed.wait_for(lock, std::chrono::duration<double>(hold), [&im] {
      return im.stopping || !im.garbage.empty() || (im.state != "Starting" && im.state != "Ready");
    });
    if (!im.garbage.empty()) {
      res.set_content(im.garbage, "application/json");
      return;
    }
    json doc{{"state", im.state}, {"address", "127.0.0.1"}, {"port", im.listenPort}};
    if (im.state == "Allocated") doc["annotations"] = im.annotations;
    res.set_content(doc.dump(), "application/json");
  });
  im.port = im.server.bind_to_any_port("127.0.0.1");
  // Checked before the thread starts, because destroying a joinable std::thread while unwinding
  // would end the program.
  if (im.port <= 0 || !im.server.DeepenBacklog()) throw std::runtime_error("the sidecar stand-in cannot listen");
  im.thread = std::thread([&im] { im.server.listen_after_bind(); });
  while (!im.server.is_running()) std::this_thread::yield();
}

SidecarStandIn::~SidecarStandIn() {
  {
    // Wakes held /gameserver calls, which could otherwise delay the join by up to 30 seconds. The
    // lock ends with this block, as those handlers need the mutex to finish.
    std::lock_guard lock(impl_->mutex);
    impl_->stopping = true;
    impl_->changed.notify_all();
  }
  impl_->server.stop();
  if (impl_->thread.joinable()) impl_->thread.join();
}

int SidecarStandIn::port() const { return impl_->port; }

void SidecarStandIn::Allocate(const std::string& sessionId, const std::string& matchmakerData,
                              const std::string& gameProperties, const std::string& playerSessions) {
  std::lock_guard lock(impl_->mutex);
  impl_->annotations = json{{"session.id", sessionId},
                            {"session.matchmaker_data", matchmakerData},
                            {"session.game_properties", gameProperties},
                            {"session.player_sessions", playerSessions}};
  impl_->state = "Allocated";
  impl_->changed.notify_all();
}

void SidecarStandIn::AnswerGarbage(std::string text) {
  std::lock_guard lock(impl_->mutex);
  impl_->garbage = std::move(text);
  impl_->changed.notify_all();
}

std::vector<SidecarCall> SidecarStandIn::Calls() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->calls;
}

size_t SidecarStandIn::Count(const std::string& path) const {
  std::lock_guard lock(impl_->mutex);
  size_t n = 0;
  for (const auto& c : impl_->calls) n += c.path == path;
  return n;
}

std::string SidecarStandIn::State() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->state;
}

}  // namespace test_support
