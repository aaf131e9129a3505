// The match server's backend client against the local backend over real
// HTTP: the server's own credential, a GET signed over its path only, the
// envelope's outcomes and the configuration copy's disk cache.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "backend/local/local_backend.h"
#include "core/service.h"
#include "host/server_client.h"
#include "host/server_http_manager.h"
#include "platform/engine/runtime.h"
#include "platform/task/awaitables.h"
#include "tests/support/core/doubles.h"
#include "tests/support/source_files.h"

namespace host {
namespace {

using platform::engine::Runtime;

struct World {
  std::filesystem::path dir = std::filesystem::temp_directory_path() /
                              ("mtd-host-http-" + std::to_string(getpid()) + "-" +
                               ::testing::UnitTest::GetInstance()->current_test_info()->name());
  backend::http::SigningKeys phone{"e623cea3f2470173", "SiMHslVA3ULURAoYQKX0", "", ""};
  backend::http::SigningKeys server{"21f608707b3433b8", "LyCmFVgt8eDMDqNlhb61", "", ""};
  std::unique_ptr<backend::local::LocalBackend> backend;
  Runtime runtime;
  Runtime::Scope scope{runtime};
  std::unique_ptr<backend::http::HTTPManager> http;
  std::unique_ptr<ServerHTTPManager> client;

  World() {
    std::filesystem::create_directories(dir);
    backend::local::LocalBackendOptions o;
    o.databasePath = (dir / "db.sqlite").string();
    o.phoneKeys = phone;
    o.serverKeys = server;
    backend = std::make_unique<backend::local::LocalBackend>(o);
    backend->SetLobbyDocumentFile(test_support::SourcePath("data/lobby/lobby_config.json"));
    backend::http::BackendSettings s;
    s.environment = core::KZEnvironment::TEST;
    s.environments[3].endpoints = {backend->base()};
    s.environments[3].phoneKeys = phone;
    s.environments[3].serverKeys = server;
    s.IsLocalHost = true;
    s.LOCAL_TEST_ENDPOINT = backend->base();
    s.isServer = true;
    http = std::make_unique<backend::http::HTTPManager>(runtime, s);
    client = std::make_unique<ServerHTTPManager>(runtime, *http);
    EXPECT_TRUE(client->SetEnvironment(0).ok());
  }
  ~World() {
    client.reset();
    http.reset();
    backend.reset();
    std::filesystem::remove_all(dir);
  }
  // Real I/O: frames of 1 ms of stepped time until the task ends, at most 20 s of wall time.
  template <class T>
  void Finish(const platform::task::Task<T>& task) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!task.IsCompleted() && std::chrono::steady_clock::now() < end) {
      runtime.Step(0.001f);
      std::this_thread::yield();
    }
    EXPECT_TRUE(task.IsCompleted());
  }
  template <class T>
  T Await(platform::task::Task<T> task) {
    Finish(task);
    return task.Result();
  }
};

TEST(ServerHttp, AGetSignsItsPathOnlyWithTheServersCredential) {
  World w;
  std::vector<std::pair<std::string, std::string>> seen;  // url, signature
  w.client->requestObserver = [&](const platform::http::WebRequest& r) {
    seen.emplace_back(r.url(), r.GetRequestHeader("Authorization"));
  };
  SortedReply reply = w.Await(w.client->GetAllLobbyDataRequest("old version"));
  ASSERT_TRUE(reply.ok());  // the backend checked the signature over the path alone
  EXPECT_TRUE(reply.value.contains("units"));
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_NE(seen[0].first.find("/api/lobby/all/server?version=old%20version&locale=en"), std::string::npos);
  const auto requests = w.backend->RequestLog();
  ASSERT_FALSE(requests.empty());
  const auto& sent = requests.back();
  EXPECT_EQ(sent.headers.at("api-key"), w.server.apiKey);
  const std::string expected = backend::http::HmacSha256Hex(
      w.server.hmacsha256Key, w.server.apiKey + "_" + sent.headers.at("req-date") + "_/api/lobby/all/server");
  EXPECT_EQ(seen[0].second, expected);
}

// The backend applies a player's report once per game session, whatever its
// bytes: every request of the match server names the match it plays.
TEST(ServerHttp, ARequestNamesTheGameSessionOfTheMatch) {
  World w;
  auto role = std::make_shared<core::testing::FakeAppRole>();
  core::Service<core::AppRoleServices>::Provide(w.runtime, role);
  role->matchID = "gs-7";
  (void)w.Await(w.client->GetUserMatchData("u1", "", 0, -1));
  const auto requests = w.backend->RequestLog();
  ASSERT_FALSE(requests.empty());
  EXPECT_EQ(requests.back().target, "/api/user/match/userdata");
  EXPECT_EQ(requests.back().headers.count("game-session-id") ? requests.back().headers.at("game-session-id") : "", "gs-7");
}

TEST(ServerHttp, MatchDataRefusalAndBadPayloadOutcomes) {
  World w;
  // Unknown user: a refusal, so none.
  EXPECT_FALSE(w.Await(w.client->GetUserMatchData("nobody", "", 0, -1)).has_value());
  w.backend->SetUserMatchData("u1", R"({"avatar_index": 1, "trophy": 2, "arena_index": 0, "winrate": 4,
    "critical_damage": 5, "bot_critical_damage": 6, "default_deck_index": 0, "win_streak": 0, "segment": 0,
    "deck": {"hero": {"id": "h", "level": 1}, "units": []}})");
  auto got = w.Await(w.client->GetUserMatchData("u1", "", 0, -1));
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ(got->Trophy, 2);
  w.backend->SetUserMatchData("u2", R"({"avatar_index": 1})");
  auto bad = w.client->GetUserMatchData("u2", "", 1, -1);
  w.Finish(bad);
  EXPECT_TRUE(bad.IsFaulted());  // an error, never a half record
  // A failing backend: no answer.
  w.backend->SetMode("/api/user/match", backend::local::TestMode::Status500);
  EXPECT_FALSE(w.Await(w.client->GetUserMatchData("u1", "", 0, -1)).has_value());
}

TEST(ConfigurationCopy, FreshCopyIsCachedAndAFailureClearsTheVersion) {
  World w;
  ServerClient sc(*w.client, w.dir);
  const auto document = w.dir / "serverlobbydata.txt";
  EXPECT_TRUE(w.Await(sc.GetAllLobbyData("")));
  EXPECT_EQ(sc.StoredLobbyVersion(), std::optional<std::string>("1"));
  EXPECT_TRUE(std::filesystem::exists(document));
  EXPECT_FALSE(sc.tables().UnitCardData.empty());  // the sections were written
  int applied = 0;
  sc.onConfigurationApplied = [&](const nlohmann::ordered_json&) { ++applied; };
  // Current version: the backend leaves out "units". This process applied
  // that version already, so nothing is read or written again (not even
  // the disk copy, moved away here).
  std::filesystem::rename(document, w.dir / "moved.txt");
  EXPECT_TRUE(w.Await(sc.GetAllLobbyData("1")));
  EXPECT_EQ(applied, 0);
  EXPECT_EQ(sc.lobbyDataVersion, "1");
  // Another process (a new client over the same folder) applies the disk copy.
  std::filesystem::rename(w.dir / "moved.txt", document);
  ServerClient next(*w.client, w.dir);
  int nextApplied = 0;
  next.onConfigurationApplied = [&](const nlohmann::ordered_json&) { ++nextApplied; };
  EXPECT_TRUE(w.Await(next.GetAllLobbyData("1")));
  EXPECT_EQ(nextApplied, 1);
  EXPECT_FALSE(next.tables().UnitCardData.empty());
  EXPECT_TRUE(w.Await(next.GetAllLobbyData("1")));
  EXPECT_EQ(nextApplied, 1);
  // A section that cannot be written clears the version, so the next request asks for a full copy.
  std::ofstream(w.dir / "bad.json") << R"({"version": "2", "locale": "en", "units": [], "events": [{"id": "e"}, {"id": "e"}]})";
  w.backend->SetLobbyDocumentFile((w.dir / "bad.json").string());
  EXPECT_FALSE(w.Await(sc.GetAllLobbyData("1")));
  EXPECT_EQ(sc.StoredLobbyVersion(), std::nullopt);
  EXPECT_TRUE(sc.lobbyDataVersion.empty());
  // An empty disk copy while the backend holds the version current: false,
  // version cleared (the failed application above left no version applied).
  w.backend->SetLobbyDocumentFile(test_support::SourcePath("data/lobby/lobby_config.json"));
  std::filesystem::remove(document);
  EXPECT_FALSE(w.Await(sc.GetAllLobbyData("1")));
  EXPECT_TRUE(sc.lobbyDataVersion.empty());
  EXPECT_EQ(applied, 0);
}

TEST(ConfigurationCopy, RetriesWaitZeroFiftyHundredAndHundredFiftyMs) {
  World w;
  ServerClient sc(*w.client, w.dir);
  std::vector<double> at;
  sc.lobbyDownload = [&](std::string) -> platform::task::Task<bool> {
    at.push_back(w.runtime.time().unscaledTime());
    co_return at.size() == 5;
  };
  EXPECT_TRUE(w.Await(sc.GetAllLobbyDataWithRetry("")));
  ASSERT_EQ(at.size(), 5u);
  const double gaps[] = {0, 0.05, 0.1, 0.15};
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(at[i + 1] - at[i], gaps[i], 0.003) << i;
}

TEST(BotDecks, TakenFromTheConfigurationWithIndexesFromTheIds) {
  World w;
  ServerClient sc(*w.client, w.dir);
  sc.unitIds = {"unit_archer", "unit_fire_dragon", "unit_bolt", "unit_cobra"};  // no "unit_ice"
  sc.heroIds = {"hero_other", "hero_freezer"};
  ASSERT_TRUE(w.Await(sc.GetAllLobbyData("")));
  EXPECT_TRUE(sc.botDecks().BotDecks.empty());  // nothing until taken
  auto set = sc.SetBotDecks();
  w.Finish(set);
  const auto& decks = sc.botDecks();
  ASSERT_FALSE(decks.BotDecks.empty());
  EXPECT_EQ(decks.BotDecks.size(), sc.tables().BotDecks.size());
  EXPECT_EQ(decks.GameModeBotDecks.size(), sc.tables().GameModeBotDecks.size());
  EXPECT_FALSE(decks.GameModeBotDecks.empty());
  EXPECT_EQ(decks.leaderBotMatchingConditions, sc.tables().leaderBotMatchingConditions);
  const auto& forest = decks.BotDecks.front();
  ASSERT_EQ(forest.name, "Forest Starter");
  EXPECT_EQ(forest.hero.index, 1);
  std::vector<int> indexes;
  for (const auto& u : forest.units) indexes.push_back(u.index);
  // fire dragon, archer, bolt, cobra, ice (unknown)
  EXPECT_EQ(indexes, (std::vector<int>{1, 0, 2, 3, -1}));
}

TEST(LeaderBot, RequestAnswersAndFailures) {
  World w;
  using battle::bot::LeaderBot;
  w.backend->SetLeaderBots(R"([{"id": "lb-1", "name": "Vera", "trophy": 1300, "avatar_index": 2,
      "attacker_deck_ref": {"name": "Leader Vanguard"}, "counter_deck_ref": {"name": "Leader Bulwark"}},
    {"id": "lb-2", "trophy": 900, "avatar_index": 4, "counter_deck_ref": {"name": "Leader Bulwark"}}])");
  auto first = w.Await(w.client->GetLeaderBotOpponent("u1", {"unit_a", "unit_b"}, true, ""));
  ASSERT_TRUE(first.has_value());
  EXPECT_EQ(*first, (LeaderBot{"lb-1", "Vera", 1300, 2, "Leader Vanguard", "Leader Bulwark", true}));
  const auto sent = w.backend->RequestLog().back();
  EXPECT_NE(sent.target.find("/api/matchmaking/lbmatchmaking/match/deck"), std::string::npos);
  EXPECT_EQ(nlohmann::json::parse(sent.body),
            nlohmann::json::parse(R"({"user_id": "u1", "deck": ["unit_a", "unit_b"], "prioritize_counter_deck": true,
                                      "last_leaderbot_opponent_id": null})"));
  // The last opponent is not offered again; a missing deck reference reads empty.
  auto second = w.Await(w.client->GetLeaderBotOpponent("u1", {}, false, "lb-1"));
  ASSERT_TRUE(second.has_value());
  EXPECT_EQ(*second, (LeaderBot{"lb-2", "", 900, 4, "", "Leader Bulwark", false}));
  // None to offer: the empty profile, which is a result.
  w.backend->SetLeaderBots("[]");
  auto empty = w.Await(w.client->GetLeaderBotOpponent("u1", {}, false, ""));
  ASSERT_TRUE(empty.has_value());
  EXPECT_EQ(*empty, LeaderBot::EmptyLeaderBot());
  // A profile without its trophies is an error, never half a profile.
  w.backend->SetLeaderBots(R"([{"id": "lb-3", "avatar_index": 1, "is_counter_deck": false}])");
  auto bad = w.client->GetLeaderBotOpponent("u1", {}, false, "");
  w.Finish(bad);
  EXPECT_TRUE(bad.IsFaulted());
  // A failing backend: none after the retry rule's nine requests.
  w.backend->SetMode("/api/matchmaking/lbmatchmaking", backend::local::TestMode::Status500);
  const size_t before = w.backend->CountRequests("/api/matchmaking/lbmatchmaking");
  ServerClient sc(*w.client, w.dir);
  EXPECT_FALSE(w.Await(sc.GetLeaderBotOpponent("u1", {}, false, "")).has_value());
  EXPECT_EQ(w.backend->CountRequests("/api/matchmaking/lbmatchmaking") - before, 9u);
}

TEST(BotName, FiveRequestsAtMostAndOneSharedWhileRunning) {
  World w;
  int requests = 0;
  w.client->botNameRequest = [&]() -> platform::task::Task<std::optional<std::string>> {
    ++requests;
    co_return requests == 3 ? std::optional<std::string>("Zed") : std::nullopt;
  };
  EXPECT_EQ(w.Await(w.client->GetBotNameWithRetry()), std::optional<std::string>("Zed"));
  EXPECT_EQ(requests, 3);
  requests = -10;
  EXPECT_EQ(w.Await(w.client->GetBotNameWithRetry()), std::nullopt);
  EXPECT_EQ(requests, -5);
}

// The process reports ready once the configuration and the bot decks are
// in, while the bot name's request still stands (and says so, for a bot
// match to wait); the name is taken when it comes. A name that never comes
// starts another run.
TEST(Initialize, ReadyBeforeTheBotNameComes) {
  for (const bool nameComes : {true, false}) {
    SCOPED_TRACE(nameComes);
    World w;
    ServerClient sc(*w.client, w.dir);
    sc.lobbyDownload = [](std::string) -> platform::task::Task<bool> { co_return true; };
    int requests = 0;
    w.client->botNameRequest = [&]() -> platform::task::Task<std::optional<std::string>> {
      ++requests;
      co_await platform::task::Delay(1.0, platform::task::DelayKind::Unscaled);
      co_return nameComes ? std::optional<std::string>("Zed") : std::nullopt;
    };
    int ready = 0;
    sc.onReady = [&] { ++ready; };
    platform::task::Forget(sc.Initialize(""));
    // The stored version is read from disk on its own thread: real time, bounded.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (ready == 0 && std::chrono::steady_clock::now() < end) {
      w.runtime.Step(0.0f);
      std::this_thread::yield();
    }
    EXPECT_EQ(ready, 1);
    EXPECT_EQ(requests, 1);
    EXPECT_EQ(sc.botName, "");
    EXPECT_TRUE(sc.botNamePending()) << "a bot match placed now waits for the name";
    // Five requests of 1 s each and the waits between them, when none answers.
    for (int i = 0; i < 600; ++i) w.runtime.Step(0.01f);
    EXPECT_EQ(sc.botName, nameComes ? "Zed" : "");
    EXPECT_FALSE(sc.botNamePending());
    EXPECT_EQ(sc.initializeRetryAmount(), nameComes ? 1 : 2);
    EXPECT_EQ(ready, 1);  // a later run reports nothing again
  }
}

TEST(Initialize, SixRunsAtMost) {
  World w;
  ServerClient sc(*w.client, w.dir);
  int downloads = 0;
  sc.lobbyDownload = [&](std::string) -> platform::task::Task<bool> {
    ++downloads;
    co_return false;
  };
  w.client->botNameRequest = []() -> platform::task::Task<std::optional<std::string>> { co_return "Bot"; };
  platform::task::Forget(sc.Initialize(""));
  // The stored version is read from disk on its own thread: real time, bounded.
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (downloads < 30 && std::chrono::steady_clock::now() < end) {
    w.runtime.Step(0.01f);
    std::this_thread::yield();
  }
  for (int i = 0; i < 300; ++i) w.runtime.Step(0.01f);  // no seventh run follows
  EXPECT_EQ(sc.initializeRetryAmount(), 6);
  EXPECT_EQ(downloads, 30);  // five downloads a run
  EXPECT_FALSE(sc.initialized());
}

}  // namespace
}  // namespace host

namespace host {
namespace {

TEST(ServerHttp, EnvironmentTable) {
  struct Case {
    const char* name;
    core::KZEnvironment env;
    bool localHost, isServer, serverKeys;
    int domain;
    bool ok;
  };
  const Case cases[] = {
      {"test, domain 1", core::KZEnvironment::TEST, false, true, true, 1, true},
      {"domain beyond the list", core::KZEnvironment::DEVELOPMENT, false, true, true, 1, false},
      {"plain HTTP outside production", core::KZEnvironment::STAGING, true, true, true, 0, true},
      {"plain HTTP in production", core::KZEnvironment::PRODUCTION, true, true, true, 0, false},
      {"the phone's credential", core::KZEnvironment::TEST, false, false, true, 0, false},
      {"no server credential", core::KZEnvironment::TEST, false, true, false, 0, false},
      {"server test", core::KZEnvironment::SERVER_TEST, false, true, true, 0, false},
  };
  for (const auto& c : cases) {
    Runtime runtime;
    Runtime::Scope scope(runtime);
    backend::http::BackendSettings s;
    for (auto& e : s.environments) {
      e.endpoints = {"https://one.example", "https://two.example"};
      e.phoneKeys = {"p", "pk", "", ""};
      if (c.serverKeys) e.serverKeys = {"s", "sk", "", ""};
    }
    s.environments[2].endpoints = {"https://dev.example"};
    s.environment = c.env;
    s.IsLocalHost = c.localHost;
    s.isServer = c.isServer;
    backend::http::HTTPManager http(runtime, s);
    ServerHTTPManager client(runtime, http);
    EXPECT_EQ(client.SetEnvironment(c.domain).ok(), c.ok) << c.name;
  }
}

}  // namespace
}  // namespace host
