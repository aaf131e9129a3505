// The phone's battles play the configuration it downloaded: a served document
// whose units hit harder than the data folder's reaches the phone's board and
// the local match server alike; without an applied document the data
// folder's content plays, said once in the log.
#include <gtest/gtest.h>

#include <fstream>

#include "apps/client/battle_content.h"
#include "battle/flow/base_game_manager.h"
#include "battle/screen/battle_session.h"
#include "battle/units/unit.h"
#include "battle/units/unit_manager.h"
#include "platform/base/log.h"
#include "platform/render/renderer.h"
#include "tests/client/flow_world.h"
#include "tests/support/source_files.h"

namespace client {
namespace {

constexpr float kFrame = 1.0f / 30.0f;

const battle::bot::BotMatchContent& DataFolder() {
  static const battle::bot::BotMatchContent content = [] {
    auto loaded = battle::bot::BotMatchContent::Load(test_support::SourcePath("data"));
    EXPECT_TRUE(loaded.ok());
    return loaded.ok() ? std::move(loaded.value()) : battle::bot::BotMatchContent{};
  }();
  return content;
}

// The data folder's document with every unit's damage ten times as high.
std::string ServedDocument(const std::string& folder) {
  auto document = nlohmann::ordered_json::parse(test_support::ReadSourceFile("data/lobby/lobby_config.json"));
  for (auto& unit : document["units"]) {
    auto& damage = unit["base_action"]["single_value"];
    damage = damage.get<double>() * 10;
  }
  const std::string path = folder + "/served_lobby_config.json";
  std::ofstream(path) << document.dump();
  return path;
}

// The first unit the player summons in a local bot match of `content`, on a
// phone of its own: its kind on the phone's board and on the match server,
// the base damage the phone's record of that kind shows, and the damage the
// server's unit deals.
struct FirstSummon {
  int phoneKind = -1, serverKind = -1;
  float phoneDamage = -1;
  int serverDamage = -1;
};

FirstSummon PlayFirstSummon(const battle::bot::BotMatchContent& content) {
  platform::engine::Runtime runtime;
  platform::engine::Runtime::Scope scope(runtime);
  platform::render::HeadlessRenderer renderer(runtime, 540, 960);
  battle::screen::LocalMatchOptions options;
  options.seed = 7;
  battle::screen::BattleSession session(runtime, content, options);
  auto frames = [&](const std::function<bool()>& done) {
    for (int i = 0; i < 900 && !done(); ++i) {
      session.Frame(kFrame);
      runtime.Step(kFrame);
    }
    return done();
  };
  auto& match = session.match();
  EXPECT_TRUE(frames([&] {
    return match.stage() == battle::screen::LocalBotMatch::Stage::Playing && match.serverManager()->IsPlaying.Get();
  })) << match.failure();
  match.Post<battle::flow::command::Summon>();
  auto firstUnit = [](battle::flow::MatchScene& scene) -> const battle::units::Unit* {
    const auto& units = scene.unitManager(0).board().ActiveUnits();
    return units.empty() ? nullptr : units.front();
  };
  EXPECT_TRUE(frames([&] { return firstUnit(match.serverScene()) && firstUnit(match.clientScene()); }));
  FirstSummon seen;
  if (const auto* phone = firstUnit(match.clientScene())) {
    seen.phoneKind = phone->Index();
    if (const auto* record = match.content().match.lobby.Unit(phone->Index())) seen.phoneDamage = record->base_action->single_value;
  }
  if (const auto* server = firstUnit(match.serverScene())) {
    seen.serverKind = server->Index();
    if (server->model.attack) seen.serverDamage = server->model.attack->currentDamage;
  }
  session.Leave();
  runtime.Step(kFrame);
  return seen;
}

TEST(BattleContentTest, ThePhonesBattlePlaysTheServedDocument) {
  FlowWorld w;
  w.world.backend->SetLobbyDocumentFile(ServedDocument(w.world.folder));
  w.SignUp();
  ASSERT_EQ(w.flow->menuFlow().menuLoads, 1);
  apps::client::BattleContent content(DataFolder());
  const auto& played = content.ForMatch(&w.flow->lobbyApi());
  ASSERT_TRUE(content.applied());
  EXPECT_EQ(&content.ForMatch(&w.flow->lobbyApi()), &played) << "an unchanged document is not copied again";

  const FirstSummon served = PlayFirstSummon(played);
  const FirstSummon data = PlayFirstSummon(DataFolder());
  // The same seed summons the same kind on both sides, in both matches.
  ASSERT_GE(data.phoneKind, 0);
  EXPECT_EQ(data.serverKind, data.phoneKind);
  EXPECT_EQ(served.phoneKind, data.phoneKind);
  EXPECT_EQ(served.serverKind, data.phoneKind);
  ASSERT_GT(data.serverDamage, 0);
  EXPECT_FLOAT_EQ(served.phoneDamage, 10 * data.phoneDamage);
  EXPECT_GE(served.serverDamage, 9 * data.serverDamage);
}

TEST(BattleContentTest, WithoutAnAppliedDocumentTheDataFolderPlaysAndTheLogSaysSoOnce) {
  std::vector<std::string> lines;
  const int listener = platform::log::AddListener([&](platform::log::Level, std::string_view t) {
    if (t.find("no applied configuration") != std::string_view::npos) lines.emplace_back(t);
  });
  apps::client::BattleContent content(DataFolder());
  EXPECT_EQ(&content.ForMatch(nullptr), &DataFolder());
  EXPECT_EQ(&content.ForMatch(nullptr), &DataFolder());
  EXPECT_FALSE(content.applied());
  platform::log::RemoveListener(listener);
  EXPECT_EQ(lines.size(), 1u);
}

}  // namespace
}  // namespace client
