// The version gate and the configuration download with its disk cache,
// against the local backend on loopback.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "backend/lobby/lobby_api_manager.h"
#include "core/constants.h"
#include "platform/base/settings_store.h"
#include "tests/support/backend/backend_world.h"
#include "tests/support/source_files.h"

namespace backend::lobby {
namespace {

using backend::local::TestMode;
using nlohmann::json;

// Drives LobbyAPIManager through real requests to a local backend and checks three things
// together: the returned value, the calls made on the flow hooks, and what is left in the settings
// and the cache file. Flow stands for the controller that the manager reports to and writes down
// each call as text. A download goes through a fixed order that the tests pin down: the answer is
// cached, then applied to the tables, and only then is its version stored. Several tests replace
// the manager to imitate a restart, since the settings, the folder and the backend outlive it.
struct Flow : LobbyFlowHooks {
  std::vector<std::string> calls;
  std::function<void()> onTestServer;
  void SetTestServerEnvironment() override {
    calls.push_back("SetTestServerEnvironment");
    // Runs after the call is recorded, so a test can change the environment from inside the hook,
    // while the version check is still under way.
    if (onTestServer) onTestServer();
  }
  void CheckAppAndServerEnvironment() override { calls.push_back("CheckAppAndServerEnvironment"); }
  void SetLobbyDataVersion(const std::string& v) override { calls.push_back("SetLobbyDataVersion " + v); }
};

// A file that cannot be opened reads as empty text, so tests that care whether it is there ask the
// file system. Binary mode keeps the bytes as written.
std::string ReadFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

class LobbyApiTest : public ::testing::Test {
 protected:
  LobbyApiTest() {
    w.backend->SetLobbyDocumentFile(test_support::SourcePath("data/lobby/lobby_config.json"));
    lobby = std::make_unique<LobbyAPIManager>(*w.http, settings(), w.folder, &flow);
    // The default reaction to a test-environment answer: the HTTP settings change first, then the
    // manager is told to take the new environment over. Tests that need to time the switch replace
    // this hook.
    flow.onTestServer = [this] {
      w.http->settings.environment = core::KZEnvironment::STAGING;
      lobby->SetEnvironment();
    };
  }
  // The sign-up is done before each test body; if it fails, the test stops here rather than
  // failing later on a refused request.
  void SetUp() override { ASSERT_TRUE(w.Await(w.auth->SignUpAnonymously())); }
  platform::SettingsStore& settings() { return w.runtime.settings(); }
  // The fallback tells a key that was not written from one stored as an empty string; clearing the
  // cache leaves the version in the second state.
  std::string Stored(std::string_view key) { return settings().GetString(key, "(unset)"); }
  size_t Checks() { return w.backend->CountRequests("/api/lobby/version/check"); }
  size_t Downloads() { return w.backend->CountRequests("/api/lobby/all"); }
  std::optional<json> Gate() { return w.Await(lobby->VersionCheck()); }
  bool Download(const std::string& version) { return w.Await(lobby->GetAllLobbyData(version)); }
  // Asked of the current manager each time, because tests replace it.
  std::filesystem::path CacheFile() { return lobby->lobbyData.localLobbyDataPath; }

  test_support::BackendWorld w;
  Flow flow;
  // Declared last so that it is destroyed first: it is built on the world's HTTP client and
  // settings and on the address of flow.
  std::unique_ptr<LobbyAPIManager> lobby;
};

TEST_F(LobbyApiTest, VersionGateAnswers) {
  struct Case {
    const char* name;
    std::optional<TestMode> mode;
    std::optional<std::string> canned;
    // Three kinds of outcome: true to go on, a string naming the reason to stop, or no value when
    // the check itself failed.
    std::optional<json> expected;
  };
  const std::vector<Case> cases = {
      {"production backend", std::nullopt, std::nullopt, json(true)},
      {"426", TestMode::Status426, std::nullopt, json("forceUpdate")},
      {"428", TestMode::Status428, std::nullopt, json("maintenance")},
      {"no answer", TestMode::Status500, std::nullopt, std::nullopt},
      {"backend message", std::nullopt, R"({"success":false,"message":"nope"})", std::nullopt},
      {"is_test_env missing", std::nullopt, R"({"success":true,"data":{}})", json(true)},
      {"is_test_env null", std::nullopt, R"({"success":true,"data":{"is_test_env":null}})", json(true)},
  };
  for (const auto& c : cases) {
    // One backend serves all the cases, so the mode is set back first; otherwise the 500 of one
    // case would still answer the next.
    w.backend->SetMode("/api/lobby/version/check", TestMode::Normal);
    if (c.mode) w.backend->SetMode("/api/lobby/version/check", *c.mode);
    if (c.canned) w.backend->SetCannedReply("/api/lobby/version/check", *c.canned);
    flow.calls.clear();
    EXPECT_EQ(Gate(), c.expected) << c.name;
    // An optional without a value is not equal to true, so failed checks count as stopped, just
    // like the two strings.
    const bool wentOn = c.expected == json(true);
    EXPECT_EQ(flow.calls, wentOn ? std::vector<std::string>{"CheckAppAndServerEnvironment"} : std::vector<std::string>{})
        << c.name;
  }
}

TEST_F(LobbyApiTest, ATestEnvironmentAnswerSwitchesToStagingWaitsAndChecksOnceMore) {
  // Both answers say test environment: the second check never switches again.
  w.backend->SetCannedReply("/api/lobby/version/check", R"({"success":true,"data":{"is_test_env":true}})");
  // Negative means not yet happened. The observer uses this to ignore requests sent before the
  // switch, the first check among them.
  double switchedAt = -1, secondCheckAt = -1;
  flow.onTestServer = [&] {
    w.http->settings.environment = core::KZEnvironment::STAGING;
    lobby->SetEnvironment();
    switchedAt = w.runtime.time().unscaledTime();
  };
  w.http->requestObserver = [&](const platform::http::WebRequest&) {
    if (switchedAt >= 0) secondCheckAt = w.runtime.time().unscaledTime();
  };
  EXPECT_EQ(w.Await(lobby->VersionCheck(), 0.01f), json(true));
  // CheckAppAndServerEnvironment is absent here although the result is true: after a switch the
  // gate passes without that call.
  EXPECT_EQ(flow.calls, std::vector<std::string>{"SetTestServerEnvironment"});
  EXPECT_EQ(w.http->settings.environment, core::KZEnvironment::STAGING);
  EXPECT_EQ(Checks(), 2u);
  // The second check must come at least 0.05 seconds after the switch; the small margin absorbs
  // rounding in the clock values.
  EXPECT_GE(secondCheckAt - switchedAt, 0.05 - 1e-6);
}

TEST_F(LobbyApiTest, AddressableVersionTakesOnlyAnObject) {
  const std::vector<std::pair<std::string, std::optional<json>>> cases = {
      {R"({"success":true,"data":{"version":"7"}})", json{{"version", "7"}}},
      {R"({"success":true,"data":[1,2]})", std::nullopt},
      {R"({"success":true,"data":"7"})", std::nullopt},
  };
  // A successful reply is not enough: an array or a bare string as data gives no value, so callers
  // can rely on finding an object.
  for (const auto& [reply, expected] : cases) {
    w.backend->SetCannedReply("/api/lobby/addressable/version", reply);
    EXPECT_EQ(w.Await(lobby->GetAddressableVersion()), expected) << reply;
  }
}

TEST_F(LobbyApiTest, AFullAnswerIsCachedBeforeItAppliesAndItsVersionStoredAfter) {
  std::string cachedWhenApplied;
  std::string versionWhenApplied;
  // The hook runs between caching and applying, the one moment at which the file must be complete
  // while the version is still unset. If the version were stored first, a stop in between would
  // leave a version with no matching copy.
  lobby->beforeApply = [&](const json&) {
    cachedWhenApplied = ReadFile(CacheFile());
    versionWhenApplied = Stored(core::Constants::LOBBY_DATA_VERSION);
  };
  ASSERT_TRUE(Download(""));
  const json cached = json::parse(cachedWhenApplied);
  EXPECT_TRUE(cached.contains("units"));
  EXPECT_EQ(versionWhenApplied, "(unset)");
  EXPECT_EQ(Stored(core::Constants::LOBBY_DATA_VERSION), "1");
  EXPECT_EQ(Stored(core::Constants::LOBBY_DATA_LOCAL_LANGUAGE), "en");
  EXPECT_EQ(flow.calls, std::vector<std::string>{"SetLobbyDataVersion 1"});
  EXPECT_EQ(lobby->tables.UnitData.size(), cached["units"].size());
  EXPECT_FALSE(std::filesystem::exists(CacheFile().string() + ".tmp"));

  // The backend now finds the copy current and sends no units: the cache serves.
  lobby = std::make_unique<LobbyAPIManager>(*w.http, settings(), w.folder, &flow);
  ASSERT_TRUE(Download("1"));
  EXPECT_EQ(w.backend->RequestLog().back().target.find("version=1&locale=en&editor=false") != std::string::npos, true);
  EXPECT_EQ(lobby->tables.UnitData.size(), cached["units"].size());
}

TEST_F(LobbyApiTest, ALocaleMismatchAppliesButKeepsTheVersion) {
  // The request is made for "de" while the document is in "en". Storing the version here would
  // mark a copy in the wrong language as current.
  settings().SetString(core::Constants::SYSTEM_LANGUAGE, "de");
  ASSERT_TRUE(Download(""));
  EXPECT_NE(lobby->document(), nullptr);
  EXPECT_EQ(Stored(core::Constants::SYSTEM_LANGUAGE), "en");  // the answer's language
  EXPECT_EQ(Stored(core::Constants::LOBBY_DATA_VERSION), "(unset)");
  EXPECT_TRUE(flow.calls.empty());
  EXPECT_TRUE(std::filesystem::exists(CacheFile()));
}

TEST_F(LobbyApiTest, ACurrentCopyReusesTheBootReadWithoutTheDisk) {
  ASSERT_TRUE(Download(""));
  lobby = std::make_unique<LobbyAPIManager>(*w.http, settings(), w.folder, &flow);
  lobby->lobbyData.LobbyDataLoadTask = lobby->lobbyData.LoadLobbyDataAsync();
  // The read must be finished before the file is removed below, or it could find nothing.
  w.Await(*lobby->lobbyData.LobbyDataLoadTask);
  std::filesystem::remove(CacheFile());
  ASSERT_TRUE(Download("1"));
  EXPECT_NE(lobby->document(), nullptr);
  ASSERT_TRUE(lobby->lobbyData.LobbyDataLoadTask);  // kept for the next download
  // The file is still gone, so this second success also rests on the task kept in memory.
  EXPECT_TRUE(Download("1"));
}

TEST_F(LobbyApiTest, ACurrentCopyWithoutAFileFails) {
  // Version "1" tells the backend the copy is current, so it sends no units, and there is no file
  // to take them from. One request is made and not repeated, unlike with a corrupt file, which
  // leads to a second one.
  EXPECT_FALSE(Download("1"));
  EXPECT_EQ(lobby->document(), nullptr);
  EXPECT_EQ(Downloads(), 1u);
}

TEST_F(LobbyApiTest, AnotherLanguageClearsTheCache) {
  ASSERT_TRUE(Download(""));
  settings().SetString(core::Constants::SYSTEM_LANGUAGE, "de");
  // The copy was stored for "en" and the system language is now "de". The load gives no value,
  // deletes the file and empties the version, but leaves the recorded copy language alone.
  EXPECT_EQ(w.Await(lobby->lobbyData.LoadLobbyDataAsync()), std::nullopt);
  EXPECT_FALSE(std::filesystem::exists(CacheFile()));
  EXPECT_EQ(Stored(core::Constants::LOBBY_DATA_VERSION), "");
  EXPECT_EQ(Stored(core::Constants::LOBBY_DATA_LOCAL_LANGUAGE), "en");
}

TEST_F(LobbyApiTest, ACorruptCacheIsClearedAndTheDocumentAskedForOnceMore) {
  // Two kinds of damage: text that breaks off, and valid JSON that is not an object. The second
  // pass overwrites the good file the first one left behind.
  for (const std::string corrupt : {"{\"units\": [", "[1, 2]"}) {
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the manager reads the file.
    std::ofstream(CacheFile(), std::ios::binary | std::ios::trunc) << corrupt;
    settings().SetString(core::Constants::LOBBY_DATA_VERSION, "1");
    lobby = std::make_unique<LobbyAPIManager>(*w.http, settings(), w.folder, &flow);
    const size_t before = Downloads();
    ASSERT_TRUE(Download("1")) << corrupt;
    // The first request names version 1 and leads to the damaged file; the second sends an empty
    // version, which makes the backend answer in full.
    EXPECT_EQ(Downloads() - before, 2u) << corrupt;
    EXPECT_NE(w.backend->RequestLog().back().target.find("version=&locale="), std::string::npos);
    EXPECT_TRUE(json::parse(ReadFile(CacheFile())).contains("units"));
    EXPECT_EQ(Stored(core::Constants::LOBBY_DATA_VERSION), "1");
  }
}

TEST_F(LobbyApiTest, AFailedCacheWriteKeepsTheOldCopyAndAppliesNothing) {
  std::ofstream(CacheFile(), std::ios::binary) << "old";
  // A directory with something in it takes the name of the temporary file, process id and counter
  // included, so the file cannot be opened for writing. The name must match the one the cache
  // writer builds.
  std::filesystem::create_directories(CacheFile().string() + ".tmp." + std::to_string(::getpid()) + ".0/blocker");
  auto task = lobby->GetAllLobbyData("");
  // Waits for completion only, so that the failure can be checked on the task itself. A failed
  // write faults the task instead of giving false.
  w.Wait([&] { return task.IsCompleted(); });
  EXPECT_TRUE(task.IsFaulted());
  EXPECT_EQ(ReadFile(CacheFile()), "old");
  EXPECT_EQ(lobby->document(), nullptr);
  EXPECT_EQ(Stored(core::Constants::LOBBY_DATA_VERSION), "(unset)");
}

TEST_F(LobbyApiTest, LookUpsHandBackTheirAnswers) {
  w.backend->SetCannedReply("/api/lobby/leaderboard/trophy/get", R"({"success":true,"data":[{"rank":1}]})");
  EXPECT_EQ(w.Await(lobby->GetLeaderboardData()), json::parse(R"([{"rank":1}])"));
  w.backend->SetCannedReply("/api/lobby/profile/get", R"({"success":true,"data":[1]})");
  EXPECT_EQ(w.Await(lobby->GetLeaderboardProfileData("p 1")), std::nullopt);  // a profile must be an object
  // The blank in the id is sent as %20.
  EXPECT_NE(w.backend->RequestLog().back().target.find("/profile/get?id=p%201"), std::string::npos);
  w.backend->SetCannedReply("/api/lobby/profile/get", R"({"success":false,"message":"no such player"})");
  EXPECT_EQ(w.Await(lobby->GetLeaderboardProfileData("p")), std::nullopt);
  // An event without players answers an empty board; unknown tournaments are refused.
  EXPECT_EQ(w.Await(lobby->GetGameModeEventLeaderboardData("")), json::parse(R"({"leaderboard":[],"rewards":[]})"));
  EXPECT_TRUE(w.backend->RequestLog().back().target.ends_with("/event/get-leaderboard?event_id="));
  // The "&" inside the id becomes %26, so it does not start another parameter.
  EXPECT_EQ(w.Await(lobby->GetMiniTournamentProfileData("t&1", "p")), std::nullopt);
  EXPECT_TRUE(w.backend->RequestLog().back().target.ends_with("?tournament_id=t%261&player_id=p"));
  EXPECT_EQ(w.Await(lobby->GetTournamentData("t")), std::nullopt);
  // The content query: signed, good for a while.
  const auto content = w.Await(lobby->GetContentObject());
  ASSERT_TRUE(content && content->contains("query"));
  EXPECT_TRUE((*content)["query"].get<std::string>().starts_with("?expires=")) << content->dump();
}

TEST_F(LobbyApiTest, TheLightRefreshAppliesConfigNewsAndMailsOnly) {
  ASSERT_TRUE(w.Await(lobby->CheckConfigDataWithoutChangingVersion("1")));
  EXPECT_FALSE(lobby->tables.NewsObjects.empty());
  EXPECT_FALSE(lobby->tables.MailObjects.empty());
  // Units belong to the full document, so a refresh must leave them untouched, and the version
  // with them.
  EXPECT_TRUE(lobby->tables.Units.empty());
  EXPECT_EQ(Stored(core::Constants::LOBBY_DATA_VERSION), "(unset)");
  EXPECT_TRUE(w.backend->RequestLog().back().target.ends_with("/api/lobby/config?version=1&locale=en"));
  // Without "config" the news stay as they were.
  lobby->tables.NewsObjects.clear();
  w.backend->SetCannedReply("/api/lobby/config", R"({"success":true,"data":{"news":[]}})");
  EXPECT_TRUE(w.Await(lobby->CheckConfigDataWithoutChangingVersion("1")));
  EXPECT_TRUE(lobby->tables.NewsObjects.empty());
  w.backend->SetCannedReply("/api/lobby/config", R"({"success":true,"data":{"config":{},"news":[{"type":"x"}]}})");
  // With "config" present the news are read, and an entry they cannot accept makes the whole
  // refresh report false.
  EXPECT_FALSE(w.Await(lobby->CheckConfigDataWithoutChangingVersion("1")));
}

TEST_F(LobbyApiTest, ADocumentWithABadSectionIsNotStoredAsCurrent) {
  json doc = json::parse(test_support::ReadSourceFile("data/lobby/lobby_config.json"));
  // The shop needs "exchange", so its writer fails. Units come before the shop in the section
  // order and bot decks after it, which makes them the two witnesses below.
  doc["shop"].erase("exchange");
  const std::string file = (std::filesystem::path(w.folder) / "bad_lobby.json").string();
  std::ofstream(file) << doc.dump();
  w.backend->SetLobbyDocumentFile(file);
  EXPECT_FALSE(Download(""));
  EXPECT_EQ(Stored(core::Constants::LOBBY_DATA_VERSION), "(unset)");
  EXPECT_FALSE(lobby->tables.Units.empty());     // sections before the bad one stay
  EXPECT_TRUE(lobby->tables.BotDecks.empty());   // and none after it was written
}

// A full answer without "locale" or "version" applies as it came: nothing
// is read past the document's members, and no member is added to it.
TEST_F(LobbyApiTest, AnAnswerWithoutLocaleOrVersionAppliesAsItCame) {
  nlohmann::ordered_json doc = nlohmann::ordered_json::parse(test_support::ReadSourceFile("data/lobby/lobby_config.json"));
  doc.erase("locale");
  doc.erase("version");
  const std::string file = (std::filesystem::path(w.folder) / "bare_lobby.json").string();
  std::ofstream(file) << doc.dump();
  w.backend->SetLobbyDocumentFile(file);
  ASSERT_TRUE(Download(""));
  ASSERT_NE(lobby->document(), nullptr);
  EXPECT_FALSE(lobby->document()->contains("locale"));
  EXPECT_FALSE(lobby->document()->contains("version"));
  // The same members; the backend serves the faction period current now.
  json served = json::parse(lobby->document()->dump()), sent = json::parse(doc.dump());
  EXPECT_TRUE(served.contains("faction_config"));
  served.erase("faction_config");
  sent.erase("faction_config");
  EXPECT_TRUE(served == sent);
  EXPECT_FALSE(lobby->tables.BotDecks.empty());
  EXPECT_EQ(Stored(core::Constants::LOBBY_DATA_VERSION), "(unset)");  // no language: the version is not kept
}

TEST_F(LobbyApiTest, QueryValuesArePercentEncoded) {
  // Blank, "&" and "=" become %20, %26 and %3D, so the text stays one value and adds no parameter
  // x. Only the request matters here, so the result is not looked at.
  Download("1 &x=2");
  EXPECT_NE(w.backend->RequestLog().back().target.find("version=1%20%26x%3D2&locale=en&editor=false"),
            std::string::npos);
}

}  // namespace
}  // namespace backend::lobby
