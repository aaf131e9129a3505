// The match server's copy of the configuration on the real file store: the
// document and version files, and what an answer of "/all/server" does to
// them and to the tables.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "backend/local/lobby_routes.h"
#include "backend/lobby/server_lobby_copy.h"
#include "tests/support/backend/backend_world.h"
#include "tests/support/source_files.h"

namespace backend::lobby {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

json Document() { return json::parse(test_support::ReadSourceFile("data/lobby/lobby_config.json")); }

class ServerCopyTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(w.Await(copy.Initialize()), ""); }
  fs::path DocumentFile() { return fs::path(w.folder) / "server" / "serverlobbydata.txt"; }
  fs::path VersionFile() { return fs::path(w.folder) / "server" / "serverlobbyversion.txt"; }
  std::string StoredVersion() { return w.Await(data.ServerGetLobbyDataVersionAsync()); }
  bool Apply(const json& payload) {
    const bool applied = w.Await(copy.ApplyAnswer(payload, 12));
    if (copy.versionSave) w.Await(*copy.versionSave);
    return applied;
  }

  test_support::BackendWorld w;
  LobbyData data{fs::path(w.folder) / "server"};
  LobbyTables tables;
  LobbySectionWriters writers{tables, LobbyRole::MatchServer};
  ServerLobbyCopy copy{data, writers};
};

TEST_F(ServerCopyTest, TheFilesReadEmptyWhenMissingAndAnUnchangedVersionIsNotRewritten) {
  EXPECT_EQ(data.localLobbyDataPath, DocumentFile());
  EXPECT_EQ(copy.RequestPath(), "/api/lobby/all/server?version=&locale=en");
  EXPECT_EQ(w.Await(data.ServerLoadLobbyDataAsync()), "");
  EXPECT_TRUE(w.Await(data.ServerSaveLobbyDataVersionAsync("7")));
  EXPECT_EQ(ReadFile(VersionFile()), "7");  // the version alone, no line end
  const auto written = fs::last_write_time(VersionFile());
  fs::last_write_time(VersionFile(), written - std::chrono::hours(1));
  EXPECT_FALSE(w.Await(data.ServerSaveLobbyDataVersionAsync("7")));
  EXPECT_EQ(fs::last_write_time(VersionFile()), written - std::chrono::hours(1));
  w.Await(data.ServerSaveLobbyDataAsync("{}"));
  fs::remove(DocumentFile());  // the version file stays
  EXPECT_EQ(w.Await(data.ServerLoadLobbyDataAsync()), "");
  EXPECT_EQ(w.Await(data.ServerInitialize()), "7");
}

TEST_F(ServerCopyTest, AFullAnswerIsSavedAppliedAndItsVersionStoredThenTheCopyOnDiskServes) {
  const json doc = Document();
  ASSERT_TRUE(Apply(doc));
  EXPECT_EQ(ReadFile(DocumentFile()), doc.dump());  // the compact text, byte for byte
  EXPECT_EQ(copy.lobbyDataVersion, doc["version"].get<std::string>());
  EXPECT_EQ(StoredVersion(), copy.lobbyDataVersion);
  EXPECT_EQ(tables.Units.size(), doc["units"].size());
  EXPECT_EQ(copy.RequestPath(), "/api/lobby/all/server?version=" + copy.lobbyDataVersion + "&locale=en");

  // The backend finds the version current: the copy on disk is applied.
  LobbyTables fresh;
  LobbySectionWriters freshWriters(fresh, LobbyRole::MatchServer);
  ServerLobbyCopy restarted(data, freshWriters);
  EXPECT_EQ(w.Await(restarted.Initialize()), copy.lobbyDataVersion);
  json current = doc;
  current.erase("units");
  EXPECT_TRUE(w.Await(restarted.ApplyAnswer(current, 3)));
  EXPECT_EQ(fresh.Units.size(), doc["units"].size());
  EXPECT_EQ(restarted.lobbyDataVersion, copy.lobbyDataVersion);
}

TEST_F(ServerCopyTest, ACopyThatCannotServeClearsTheVersion) {
  json current = Document();
  current.erase("units");
  // No copy on disk: the version is forgotten so the next request asks for all.
  copy.lobbyDataVersion = "5";
  EXPECT_FALSE(Apply(current));
  EXPECT_EQ(copy.lobbyDataVersion, "");

  // A copy on disk that is not JSON: the stored version is cleared too.
  w.Await(data.ServerSaveLobbyDataVersionAsync("5"));
  w.Await(data.ServerSaveLobbyDataAsync("{\"units\": ["));
  copy.lobbyDataVersion = "5";
  EXPECT_FALSE(Apply(current));
  EXPECT_EQ(copy.lobbyDataVersion, "");
  EXPECT_EQ(StoredVersion(), "");
}

TEST_F(ServerCopyTest, AFullAnswerWithABadSectionIsSavedButItsVersionIsNotStored) {
  w.Await(data.ServerSaveLobbyDataVersionAsync("4"));
  json doc = Document();
  doc["version"] = "5";
  doc["events"] = json{{{"id", "a"}}, {{"id", "a"}}};
  EXPECT_FALSE(Apply(doc));
  EXPECT_EQ(json::parse(ReadFile(DocumentFile())), doc);  // written before any section
  EXPECT_EQ(tables.Units.size(), doc["units"].size());     // sections before the bad one stay
  EXPECT_EQ(copy.lobbyDataVersion, "");
  EXPECT_EQ(StoredVersion(), "");
}

TEST_F(ServerCopyTest, AFailedDocumentWriteAppliesNothing) {
  fs::create_directories(DocumentFile());  // a folder where the file should go
  json doc = Document();
  EXPECT_THROW(w.Await(copy.ApplyAnswer(doc, 1)), std::exception);
  EXPECT_TRUE(tables.Units.empty());
  EXPECT_EQ(copy.lobbyDataVersion, "");
}

// Servers under one supervisor share the cache folder: saves made at once,
// by two of them or twice by one, each land whole and none fails.
TEST_F(ServerCopyTest, SavesMadeAtOnceIntoOneFolderEachLandWhole) {
  LobbyData other{fs::path(w.folder) / "server"};
  const std::string a(256 * 1024, 'a'), b(256 * 1024, 'b');
  for (int round = 0; round < 40; ++round) {
    auto first = data.ServerSaveLobbyDataAsync(a);
    auto second = other.ServerSaveLobbyDataAsync(b);
    auto third = data.ServerSaveLobbyDataAsync(b);
    EXPECT_NO_THROW(w.Await(std::move(first)));
    EXPECT_NO_THROW(w.Await(std::move(second)));
    EXPECT_NO_THROW(w.Await(std::move(third)));
    const std::string saved = ReadFile(DocumentFile());
    ASSERT_TRUE(saved == a || saved == b) << "round " << round << ": " << saved.size() << " bytes, mixed";
  }
  size_t files = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(DocumentFile().parent_path())) ++files;
  EXPECT_EQ(files, 1u);  // no temporary left behind
}

TEST(LobbyServerRouteTest, TheServerGetsTheFullDocumentOnlyForAnotherVersion) {
  const std::string file = test_support::SourcePath("data/lobby/lobby_config.json");
  const json doc = Document();
  const std::string version = doc["version"].get<std::string>();
  auto stale = local::LobbyRoute(file, "/all/server", {{"version", ""}, {"locale", "en"}});
  ASSERT_TRUE(stale);
  EXPECT_TRUE(stale->contains("units"));
  auto current = local::LobbyRoute(file, "/all/server", {{"version", version}, {"locale", "en"}});
  ASSERT_TRUE(current);
  EXPECT_FALSE(current->contains("units"));
  EXPECT_TRUE(current->contains("heroes"));
  // In the document's order, the same as the stale answer but for "units".
  nlohmann::ordered_json withoutUnits = *stale;
  withoutUnits.erase("units");
  EXPECT_EQ(current->dump(), withoutUnits.dump());
}

// The answers put together from the members' texts are byte for byte the
// answers written from the document, and follow a changed file.
TEST(LobbyServerRouteTest, TheCachedAnswerTextIsTheWrittenAnswer) {
  test_support::BackendWorld w;
  const std::string real = test_support::SourcePath("data/lobby/lobby_config.json");
  const std::string version = Document()["version"].get<std::string>();
  const std::string small = (fs::path(w.folder) / "lobby.json").string();
  auto write = [&](const std::string& text) { std::ofstream(small, std::ios::binary | std::ios::trunc) << text; };
  write(R"({"version": "1", "locale": "en", "units": [1], "n\"ote": {"b": 1.5, "a": "\u00e9"}})");
  struct Case {
    std::string file, route;
    std::multimap<std::string, std::string> query;
    std::optional<int64_t> nowMs;
  };
  const std::vector<Case> cases = {
      {real, "/all/server", {{"version", ""}, {"locale", "en"}}, std::nullopt},
      {real, "/all/server", {{"version", version}, {"locale", "en"}}, 1767225600000},
      {real, "/all", {{"version", version}, {"locale", "fr"}}, 1900000000000},
      {real, "/all", {}, std::nullopt},
      {real, "/config", {}, 1767225600000},
      {small, "/all/server", {{"version", "1"}, {"locale", "en"}}, 1767225600000},
      {small, "/all", {{"version", "0"}, {"locale", "en"}}, std::nullopt},
  };
  local::LobbyDocumentCache cache;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file + " " + c.route);
    const auto written = local::LobbyRoute(c.file, c.route, c.query, c.nowMs);
    const auto text = cache.RouteText(c.file, c.route, c.query, c.nowMs);
    ASSERT_TRUE(written && text);
    EXPECT_EQ(*text, written->dump());
  }
  EXPECT_FALSE(cache.RouteText(real, "/elsewhere", {}));
  write(R"({"version": "2", "locale": "en", "units": [2]})");
  EXPECT_EQ(cache.RouteText(small, "/all", {}), R"({"version":"2","locale":"en","units":[2]})");
  write("[1]");
  EXPECT_THROW(cache.RouteText(small, "/all", {}), std::runtime_error);
}

TEST(LobbyServerRouteTest, TheCachedDocumentFollowsTheFilesText) {
  test_support::BackendWorld w;
  const std::string file = (fs::path(w.folder) / "lobby.json").string();
  auto write = [&](const std::string& text) { std::ofstream(file, std::ios::binary | std::ios::trunc) << text; };
  local::LobbyDocumentCache cache;
  write(R"({"version": "1", "units": []})");
  const auto first = cache.Get(file);
  EXPECT_EQ(cache.Get(file), first);  // the same text: parsed once
  write(R"({"version": "2", "units": []})");  // the same length, another text
  const auto second = cache.Get(file);
  EXPECT_NE(second, first);
  EXPECT_EQ((*second)["version"], "2");
  EXPECT_EQ((*first)["version"], "1");  // a holder keeps what it was given
  write("[1, 2]");
  EXPECT_THROW(cache.Get(file), std::runtime_error);
  fs::remove(file);
  EXPECT_THROW(cache.Get(file), std::runtime_error);
  write(R"({"version": "2", "units": []})");
  EXPECT_EQ((*cache.Get(file))["version"], "2");
}

}  // namespace
}  // namespace backend::lobby
