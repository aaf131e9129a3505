/*
 * Sets up a local backend on the project's data folder and plays one anonymous account against it.
 * The constructor signs up and keeps the account id and access token; Login and Act both go
 * through Post, which puts that id into the body and sends the token. A reply other than 200 is
 * read as null, so a refused sign-up leaves both id and token empty.
 */
#include "tests/support/backend/http_player.h"

#include "tests/support/backend/backend_world.h"
#include "tests/support/source_files.h"

namespace test_support {

using nlohmann::json;

std::unique_ptr<backend::local::LocalBackend> ShippedBackend(const std::string& folder, const std::atomic<int64_t>& nowMs,
                                                             backend::local::LocalBackendOptions& options) {
  options = backend::local::ProgramOptions(TestBackendSettings(), SourcePath("data"));
  options.databasePath = folder + "/backend.sqlite";
  options.accessTokenSeconds = 30 * 86'400;
  auto backend = std::make_unique<backend::local::LocalBackend>(options);
  // The clock is captured by reference, so nowMs must outlive the backend.
  backend->SetClock([&nowMs] { return nowMs.load(); });
  return backend;
}

HttpPlayer::HttpPlayer(int port, const backend::http::SigningKeys& phoneKeys, int64_t nowMs)
    : client_("127.0.0.1", port) {
  backend::http::KeyGenerator signer;
  signer.SetKeys(phoneKeys);
  const std::string path = "/api/auth/account/sign-up/anonymous";
  // The keys are made from this path, body and time, so the post below must send the same path and
  // "{}".
  const auto& h = signer.GenerateHTTPKeys(path, "{}", nowMs);
  auto r = client_.Post(path.c_str(), {{"authorization", h[0]}, {"api-key", h[1]}, {"req-date", h[2]}}, "{}",
                        "application/json");
  const json envelope = r && r->status == 200 ? json::parse(r->body, nullptr, false) : json();
  const json data = envelope.is_object() ? envelope.value("data", json::object()) : json::object();
  account_ = data.value("id", "");
  token_ = data.value("access_token", "");
}

json HttpPlayer::Post(const std::string& path, json body) {
  body["user_id"] = account_;
  auto r = client_.Post(path.c_str(), {{"authorization", token_}}, body.dump(), "application/json");
  lastStatus_ = r ? r->status : 0;
  return r && r->status == 200 ? json::parse(r->body, nullptr, false) : json();
}

json HttpPlayer::Login(json body) {
  const json envelope = Post("/api/login", std::move(body));
  return envelope.is_object() ? envelope.value("data", json()) : json();
}

json HttpPlayer::Act(const std::string& route, json body) {
  const json envelope = Post("/api/user" + route, std::move(body));
  // A "message" in the envelope marks a refusal even when the status is 200.
  return envelope.is_object() && !envelope.contains("message") ? envelope.value("data", json()) : json();
}

}  // namespace test_support
