// A player of a local backend over HTTP on loopback, as the phone speaks to
// it: an anonymous sign-up signed with the phone's keys, then logins and
// player actions with the access token it was given.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include "backend/http/key_generator.h"
#include "backend/local/local_backend.h"

namespace test_support {

// A local backend on the shipped data folder with the test settings, its
// SQLite file "backend.sqlite" in `folder`, on the clock `nowMs`; access
// tokens live 30 days, as tests move the clock by days. `options` receives
// the options it runs with (its keys).
std::unique_ptr<backend::local::LocalBackend> ShippedBackend(const std::string& folder,
                                                             const std::atomic<int64_t>& nowMs,
                                                             backend::local::LocalBackendOptions& options);

class HttpPlayer {
 public:
  // Signs up a new anonymous player on the backend at `port`, signed at `nowMs`.
  HttpPlayer(int port, const backend::http::SigningKeys& phoneKeys, int64_t nowMs);

  // The login's data; `body` is sent with the player's id (make each login's
  // body its own: a resent body is answered once).
  nlohmann::json Login(nlohmann::json body);
  // A player action's data ("/api/user" + `route`); null for a refusal.
  nlohmann::json Act(const std::string& route, nlohmann::json body = nlohmann::json::object());

  const std::string& account() const { return account_; }
  // The HTTP status of the last login or action (0 when unanswered).
  int lastStatus() const { return lastStatus_; }

 private:
  // The answer's envelope; null when the backend did not answer 200.
  nlohmann::json Post(const std::string& path, nlohmann::json body);

  httplib::Client client_;
  std::string account_, token_;
  int lastStatus_ = 0;
};

}  // namespace test_support
