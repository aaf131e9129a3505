// Any request to the local backend over loopback HTTP: the first byte picks
// the route, the second the credentials (its low three bits: none, a forged
// or a valid token, a phone or a match-server signature, one dated outside
// the window) and whether signed bytes are sent twice (bit 8), the rest is
// the body. The backend must answer every one and
// keep serving; a request without valid credentials, a body with bytes
// after its document (a NUL byte included), or a second copy of the same
// signed bytes, changes nothing stored.
#include <sqlite3.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include "backend/http/backend_settings.h"
#include "backend/http/key_generator.h"
#include "backend/local/local_backend.h"
#include "fuzz/fuzz_support.h"
#include "tests/support/source_files.h"

MTD_FUZZ_QUIET_LOG

namespace {

using nlohmann::json;

constexpr int64_t kNow = 1'800'000'000'000;

const char* const kRoutes[] = {
    "/api/user/update", "/api/login", "/api/user/set-username", "/api/user/tutorial/progress",
    "/api/user/quests/progress", "/api/user/events/challenge/deck-selection", "/api/user/road/season-pass/collect",
    "/api/auth/account/sign-up/anonymous", "/api/auth/account/sign-up/google", "/api/auth/account/link/google",
    "/api/auth/token/refresh", "/api/log", "/api/lobby/version/check", "/api/user/server/endgame/pvp",
    "/api/matchmaking/matches/cache/save", "/api/user/match/userdata", "/api/matchmaking/lbmatchmaking/match/deck",
    "/api/user/server/get-opponent-name",
};
constexpr size_t kRouteCount = sizeof(kRoutes) / sizeof(kRoutes[0]);

struct World {
  std::unique_ptr<backend::local::LocalBackend> backend;
  std::unique_ptr<httplib::Client> client;
  backend::http::SigningKeys phone, server;
  std::string account, token;
  sqlite3* peer = nullptr;  // reads the store as another process would

  World() {
    auto settings = backend::http::BackendSettings::Load(test_support::SourcePath("data/backend/settings.json"));
    if (!settings.ok()) throw std::runtime_error(settings.error().message);
    auto options = backend::local::ProgramOptions(settings.value(), test_support::SourcePath("data"));
    phone = options.phoneKeys;
    server = options.serverKeys;
    const auto folder = std::filesystem::temp_directory_path() / ("fuzz_local_requests_" + std::to_string(getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    options.databasePath = (folder / "backend.sqlite").string();
    backend = std::make_unique<backend::local::LocalBackend>(options);
    sqlite3_open(options.databasePath.c_str(), &peer);
    backend->SetClock([] { return kNow; });
    client = std::make_unique<httplib::Client>("127.0.0.1", backend->port());
    auto r = client->Post("/api/auth/account/sign-up/anonymous", Signed(phone, "/api/auth/account/sign-up/anonymous", "{}", kNow),
                          "{}", "application/json");
    const json data = r ? json::parse(r->body, nullptr, false) : json();
    if (!data.is_object() || !data["data"].is_object()) throw std::runtime_error("no account");
    account = data["data"].value("id", "");
    token = data["data"].value("access_token", "");
  }

  static httplib::Headers Signed(const backend::http::SigningKeys& keys, const std::string& path, const std::string& body,
                                 int64_t date) {
    backend::http::KeyGenerator signer;
    signer.SetKeys(keys);
    const auto& h = signer.GenerateHTTPKeys(path, body, date);
    return {{"authorization", h[0]}, {"api-key", h[1]}, {"req-date", h[2]}};
  }

  // Everything stored, as one text; and the backend still answers.
  std::string Stored() {
    if (auto r = client->Get("/health"); !r || r->status != 200) throw std::logic_error("the backend stopped serving");
    std::string all;
    for (const char* sql : {"SELECT id || anonymous || player FROM accounts ORDER BY id",
                            "SELECT provider || identity || account FROM providers ORDER BY 1",
                            "SELECT hash FROM refresh_tokens ORDER BY 1", "SELECT hash FROM social_tokens ORDER BY 1"}) {
      sqlite3_stmt* st = nullptr;
      sqlite3_prepare_v2(peer, sql, -1, &st, nullptr);
      while (sqlite3_step(st) == SQLITE_ROW) {
        const auto* t = sqlite3_column_text(st, 0);
        all += t ? reinterpret_cast<const char*>(t) : "";
        all += '\n';
      }
      sqlite3_finalize(st);
    }
    return all;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static World world;
  if (size < 2) return 0;
  const std::string path = kRoutes[data[0] % kRouteCount];
  const std::string body(reinterpret_cast<const char*>(data + 2), size - 2);
  const uint8_t how = data[1];
  httplib::Headers headers;
  bool admitted = false;
  const int credentials = (how & 7) % 6;
  switch (credentials) {
    case 0: break;
    case 1: headers = {{"authorization", world.token + "x"}}; break;
    case 2: headers = {{"authorization", world.token}}, admitted = true; break;
    case 3: headers = World::Signed(world.phone, path, body, kNow), admitted = true; break;
    case 4: headers = World::Signed(world.server, path, body, kNow), admitted = true; break;
    case 5: headers = World::Signed(world.server, path, body, kNow - 3'600'000); break;  // stale
  }
  const bool twice = how & 8;
  const std::string before = world.Stored();
  auto first = world.client->Post(path.c_str(), headers, body, "application/json");
  if (!first) throw std::logic_error("no answer");
  const std::string after = world.Stored();
  if (!admitted && after != before) throw std::logic_error("a request without credentials changed the store");
  if (body.find('\0') != std::string::npos && (first->status == 200 || after != before))
    throw std::logic_error("a body with bytes after its document was taken");
  if (twice && credentials >= 3) {
    (void)world.client->Post(path.c_str(), headers, body, "application/json");
    if (world.Stored() != after) throw std::logic_error("the same signed bytes applied twice");
  }
  return 0;
}
