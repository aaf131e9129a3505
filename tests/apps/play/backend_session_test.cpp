#include "apps/play/backend_session.h"

#include <gtest/gtest.h>

#include "backend/http/backend_settings.h"
#include "backend/local/local_backend.h"
#include "tests/support/http/test_server.h"
#include "tests/support/source_files.h"

namespace play {
namespace {

BackendSessionOptions Options(const std::string& folder, const std::string& url = {}) {
  BackendSessionOptions o;
  o.dataFolder = folder;
  o.settingsFile = test_support::SourcePath("data/backend/settings.json");
  o.backendUrl = url;
  o.playerFixture = test_support::SourcePath("data/backend/player.json");
  o.lobbyDocument = test_support::SourcePath("data/lobby/lobby_config.json");
  return o;
}

TEST(BackendSessionTest, SignsUpOnTheFirstRunAndRenewsOnTheNextWithARestartedBackend) {
  const auto folder = test_support::TempFolder("play");
  const auto first = RunBackendSession(Options(folder));
  ASSERT_TRUE(first.ok()) << first.error().message;
  EXPECT_TRUE(first.value().signedUp);
  EXPECT_TRUE(first.value().logged);
  // The embedded backend of the second run is a new process's: the account lives in its file.
  const auto second = RunBackendSession(Options(folder));
  ASSERT_TRUE(second.ok()) << second.error().message;
  EXPECT_FALSE(second.value().signedUp);
  EXPECT_EQ(second.value().userId, first.value().userId);
  // Both runs log in and read the player.
  for (const auto* run : {&first.value(), &second.value()}) {
    ASSERT_TRUE(run->player.has_value());
    EXPECT_EQ(run->player->name, "Player");
    EXPECT_EQ(run->player->gold, 500);
    EXPECT_EQ(run->player->hero, "hero_freezer");
    EXPECT_EQ(run->player->units[0], "unit_fire_dragon");
    // The configuration follows the login: downloaded first, then from the cache.
    ASSERT_TRUE(run->lobby.has_value());
    EXPECT_EQ(run->lobby->version, "1");
    EXPECT_EQ(run->lobby->tables->Units.size(), 64u);
  }
  EXPECT_FALSE(first.value().lobby->fromCache);
  EXPECT_TRUE(second.value().lobby->fromCache);
}

TEST(BackendSessionTest, TalksToAGivenBackend) {
  const auto folder = test_support::TempFolder("play-remote");
  auto settings = backend::http::BackendSettings::Load(test_support::SourcePath("data/backend/settings.json")).value();
  backend::local::LocalBackendOptions b;
  b.databasePath = folder + "/remote.sqlite";
  b.phoneKeys = settings.environments[3].phoneKeys;
  b.serverKeys = settings.environments[3].serverKeys;
  b.playerFixture = test_support::SourcePath("data/backend/player.json");
  backend::local::LocalBackend remote(b);
  remote.SetLobbyDocumentFile(test_support::SourcePath("data/lobby/lobby_config.json"));
  const auto run = RunBackendSession(Options(folder + "/player", remote.base()));
  ASSERT_TRUE(run.ok()) << run.error().message;
  EXPECT_TRUE(run.value().signedUp);
  EXPECT_EQ(remote.CountRequests("/api/auth/account/sign-up/anonymous"), 1u);
  // Every event record of the flow goes to that backend's "/api/log".
  EXPECT_FALSE(remote.EventLogs().empty());
  // The A/B categories come from the same local backend, not an outside service.
  EXPECT_EQ(remote.CountRequests("/config/android"), 1u);
  // A backend that is not there stops at the version gate's popup: a clear error.
  const auto none = RunBackendSession(Options(folder + "/other", "http://127.0.0.1:1"));
  ASSERT_FALSE(none.ok());
  EXPECT_NE(none.error().message.find("http://127.0.0.1:1"), std::string::npos) << none.error().message;
  EXPECT_NE(none.error().message.find("can not be reviewed"), std::string::npos) << none.error().message;
}

}  // namespace
}  // namespace play
