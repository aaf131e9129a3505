// The leaderboard screen against the local backend over HTTP: two stored
// players ranked by trophies with the season's bands, the player's own row
// by id (both are named alike), an event board and a profile reached with
// ids that hold "&", "#" and "?", the profile card and its guard, and the
// scene's rows and prize rows as the limit of what is shown.
#include "menu/liveops/leaderboard_panel.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>

#include "backend/local/sqlite_db.h"
#include "battle/screen/battle_art.h"
#include "core/user.h"
#include "platform/render/atlas_file.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/material.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/rich_text.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_system.h"
#include "platform/ui/widgets.h"
#include "tests/support/source_files.h"
#include "tests/backend/user/player_data_world.h"
#include "tests/client/flow_world.h"
#include "tests/support/ui/ui_driver.h"
#include "tests/support/ui/ui_world.h"

namespace meta::liveops {

using menu::liveops::FlowLookUps;
using menu::liveops::LeaderBoardManager;
using menu::liveops::LeaderBoardPrizesPanel;
namespace {

namespace ui = platform::ui;
using nlohmann::json;

struct BoardWorld {
  // Two players signed up one after the other; the second is the one playing.
  BoardWorld() {
    f.SignUp();
    ownId = f.world.user->UserID();
    // The other player, stored as a sign-up leaves one, under an id that a
    // query would cut at "&", "#" or "?".
    backend::local::SqliteDb db(f.world.folder + "/backend.sqlite");
    db.Query("INSERT INTO accounts(id, anonymous, created, player) VALUES(?, 1, 0, ?)",
             {rivalId, json{{"name", "Player"}, {"level", 1}, {"trophy", 0}, {"gold", 0}, {"gem", 0}}.dump()});
    auto* canvas = ui::CreateUiObject("Canvas");
    canvas->AddComponent<ui::Canvas>();
    canvas->AddComponent<ui::CanvasScaler>();
    overlay = &ui::Rt(*ui::CreateUiObject("Overlay", &ui::Rt(*canvas)));
    overlay->Stretch();
  }
  // Changes one stored player's snapshot, as matches would have.
  void Store(const std::string& id, const std::function<void(json&)>& change) {
    backend::local::SqliteDb db(f.world.folder + "/backend.sqlite");
    const auto rows = db.Query("SELECT player FROM accounts WHERE id=?", {id});
    ASSERT_EQ(rows.size(), 1u);
    json player = json::parse(rows[0][0]);
    change(player);
    db.Query("UPDATE accounts SET player=? WHERE id=?", {player.dump(), id});
  }
  LeaderBoardManager& Build(int rows = 50, int prizeRows = 10) {
    auto* object = f.world.runtime.CreateGameObject("LeaderBoardManager");
    manager = object->AddComponent<LeaderBoardManager>();
    auto flow = [this] { return f.flow.get(); };
    LeaderBoardManager::Hooks hooks = FlowLookUps(flow);
    hooks.enableMainMenuSwipe = [this](bool on) { swipes += on ? "+" : "-"; };
    manager->Build(*overlay, flow, hooks, rows, prizeRows);
    return *manager;
  }
  // Opens a board and steps until its reply is shown.
  // Opens a board and steps until its reply is shown (the loading sign goes).
  void Open(const std::string& eventId) {
    manager->OpenLeaderboardPanel(eventId);
    f.Run(0.3);  // the slide, then the request
    f.Wait([&] { return !Shown("Panel/Processing"); });
    f.Run(0.1);
  }
  std::string Text(const std::string& path) const {
    auto s = driver.State("Canvas/Overlay/LeaderBoardCanvas/" + Within(path));
    EXPECT_TRUE(s) << path;
    return s ? ui::StripRichText(s->text) : "";
  }
  bool Shown(const std::string& path) const {
    auto s = driver.State("Canvas/Overlay/LeaderBoardCanvas/" + Within(path));
    return s && s->active;
  }
  // The popups sit under their own holders.
  static std::string Within(const std::string& path) {
    if (path.starts_with("PrizesPopUp")) return "Prizes/" + path;
    if (path.starts_with("ProfileCard")) return "Profile/" + path;
    return path;
  }
  std::string RowText(int i, const char* part) const {
    const auto& r = manager->row(i);
    const ui::Text* t = std::string(part) == "rank" ? r.rank : std::string(part) == "name" ? r.name : r.score;
    return t->text();
  }

  client::FlowWorld f;
  std::string rivalId = "rival&1#?", ownId, swipes;
  ui::RectTransform* overlay = nullptr;
  LeaderBoardManager* manager = nullptr;
  mtd::test::UiDriver driver{f.world.runtime};
};

TEST(LeaderboardPanel, TheTrophyBoardRanksTheStoredPlayersAndMarksTheOwnRowById) {
  BoardWorld w;
  w.Store(w.rivalId, [](json& p) { p["trophy"] = 420; });
  w.Store(w.ownId, [](json& p) { p["trophy"] = 130; });
  w.f.world.user->Trophy = 130;
  auto& board = w.Build();
  w.Open("");
  ASSERT_EQ(board.LeaderBoardData.size(), 2u);
  EXPECT_EQ(board.LeaderBoardData[0].userId, w.rivalId);
  EXPECT_EQ(w.RowText(0, "score"), "420");
  EXPECT_EQ(w.RowText(1, "rank"), "2");
  EXPECT_TRUE(board.row(1).root->activeSelf());
  EXPECT_FALSE(board.row(2).root->activeSelf());
  EXPECT_EQ(w.Text("Panel/Title"), "TOTAL TROPHIES");
  EXPECT_EQ(w.Text("Panel/CurrentFrame/Amount"), "130");
  // Both are named "Player": only the row with the player's id is marked.
  EXPECT_EQ(w.RowText(0, "name"), w.RowText(1, "name"));
  // The first place's medal carries the shine; the second's none (no band
  // drawn on it).
  w.f.Run(0.5);
  EXPECT_TRUE(board.row(0).medal->sharedMaterial() &&
              board.row(0).medal->sharedMaterial()->HasProperty(ui::Image::kShineProperty));
  EXPECT_EQ(board.row(1).medal->sharedMaterial(), nullptr);
  const platform::Color ownColor = board.row(1).background->color();
  EXPECT_NE(board.row(0).background->color(), ownColor);
  // The season's bands, labelled from where the previous one ended; the
  // places that exist take their band's chest.
  board.prizes().OpenPrizesPopUp();
  const char* labels[] = {"1", "2-3", "4-10", "11-50", "51-100"};
  for (int b = 0; b < 5; ++b) EXPECT_EQ(w.Text("PrizesPopUp/Popup/Reward" + std::to_string(b) + "/Ranking"), labels[b]);
  EXPECT_FALSE(w.Shown("PrizesPopUp/Popup/Reward5"));
  EXPECT_TRUE(w.Shown("PrizesPopUp/Popup/Reward0/Chest"));
  EXPECT_FALSE(w.Shown("PrizesPopUp/Popup/Reward4/Chest"));  // gold only
  EXPECT_EQ(board.LeaderBoardData[1].rewardInfo.chestId, "chest_mega");
  EXPECT_TRUE(board.row(0).chestIcon->gameObject().activeSelf());
  board.prizes().ClosePrizesPopUp(true);
  EXPECT_EQ(w.swipes, "-");
  board.CloseLeaderBoardPanel();
  w.f.Run(0.5);
  EXPECT_FALSE(board.isOpen());
  EXPECT_EQ(w.swipes, "-+");

  // Matches the backend's list does not show yet: with the lobby's switch
  // on, the own row takes the player's 500 and passes the rival.
  ASSERT_TRUE(w.f.flow->signInFlow().clientTrophyManipulatorOn);
  w.f.world.user->Trophy = 500;
  w.Open("");
  EXPECT_EQ(board.LeaderBoardData[0].userId, w.ownId);
  EXPECT_EQ(w.RowText(0, "score"), "500");
  EXPECT_EQ(w.RowText(1, "score"), "420");
  EXPECT_EQ(board.row(0).background->color(), ownColor);
  EXPECT_NE(board.row(1).background->color(), ownColor);
}

// The first places show the drawn medal, tinted by place, with the place
// written dark on it.
TEST(LeaderboardPanel, TheFirstPlacesShowTheDrawnMedalTintedByPlace) {
  BoardWorld w;
  w.Store(w.rivalId, [](json& p) { p["trophy"] = 420; });
  auto& board = w.Build();
  w.Open("");
  auto& sprites = ui::UiSystem::Of(w.f.world.runtime).sprites();
  const std::string medal = battle::screen::MenuMarkSprite(sprites, battle::screen::MenuMark::Medal);
  for (int i = 0; i < 2; ++i) {
    const auto& row = board.row(i);
    ASSERT_TRUE(row.root->activeSelf()) << i;
    EXPECT_TRUE(row.medal->gameObject().activeSelf()) << i;
    EXPECT_EQ(row.medal->sprite(), medal) << i;
    EXPECT_LT(row.rank->color().r, 0.5f) << i << ": the place reads dark on its medal";
  }
  EXPECT_NE(board.row(0).medal->color().b, board.row(1).medal->color().b) << "gold and silver";
}

TEST(LeaderboardPanel, AnEventBoardIsReachedWithAnIdHoldingQueryCharacters) {
  BoardWorld w;
  const std::string event = "c&1#?x";
  w.Store(w.ownId, [&](json& p) { p["event_data"][event] = {{"type", 1}, {"game_score", 7}}; });
  // The other record kept as a JSON text, as the player data holds them.
  w.Store(w.rivalId, [&](json& p) { p["event_data"][event] = R"({"type": 1, "game_score": 3})"; });
  auto& board = w.Build();
  w.Open(event);
  // (Other requests of the menu may land after it: any of them.)
  const auto log = w.f.world.backend->RequestLog();
  EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](const auto& r) {
    return r.target.find("event_id=c%261%23%3Fx") != std::string::npos;
  }));
  ASSERT_EQ(board.LeaderBoardData.size(), 2u);
  EXPECT_EQ(board.LeaderBoardData[0].userId, w.ownId);
  EXPECT_EQ(w.RowText(0, "score"), "7");
  EXPECT_EQ(w.RowText(1, "score"), "3");
  EXPECT_TRUE(board.isOpenedThroughEventPage);
  // No bands for an event; the panel below keeps the menu covered, so closing leaves the swipe off.
  EXPECT_FALSE(w.Shown("PrizesPopUp/Popup/Reward0"));
  board.CloseLeaderBoardPanel();
  w.f.Run(0.5);
  EXPECT_EQ(w.swipes, "-");
  // An id nobody has a record of lists nobody.
  w.Open("c&1");
  EXPECT_TRUE(board.LeaderBoardData.empty());
  EXPECT_FALSE(board.row(0).root->activeSelf());
}

// With the art the score's marks (the header's, the two frames' and each
// row's) are pictures the atlas holds, one for trophies and another for an
// event's points; an unknown sprite would draw a tinted square.
TEST(LeaderboardPanel, TheScoreMarksArePicturesOfTheShippedArt) {
  BoardWorld w;
  auto& sprites = ui::UiSystem::Of(w.f.world.runtime).sprites();
  ASSERT_TRUE(platform::render::LoadAtlasFile(
      sprites, test_support::SourcePath(std::string("data/") + battle::screen::kArtCatalogue), "art"));
  const std::string event = "e1";
  w.Store(w.ownId, [&](json& p) { p["event_data"][event] = {{"type", 1}, {"game_score", 7}}; });
  auto& board = w.Build();
  std::string pictures[2];
  for (const bool onEvent : {false, true}) {
    SCOPED_TRACE(onEvent ? "event board" : "trophy board");
    w.Open(onEvent ? event : "");
    ASSERT_TRUE(board.row(0).root->activeSelf());
    const std::string mark = board.row(0).scoreIcon->sprite();
    EXPECT_TRUE(sprites.Has(mark)) << mark;
    for (const char* path : {"Panel/HeaderIcon", "Panel/CurrentFrame/Icon", "Panel/HighestFrame/Icon"}) {
      auto s = w.driver.State("Canvas/Overlay/LeaderBoardCanvas/" + std::string(path));
      ASSERT_TRUE(s) << path;
      EXPECT_EQ(s->sprite, mark) << path;
    }
    pictures[onEvent ? 1 : 0] = mark;
    board.CloseLeaderBoardPanel();
    w.f.Run(0.5);
  }
  EXPECT_NE(pictures[0], pictures[1]);
}

TEST(LeaderboardPanel, ASecondTapWhileAProfileLoadsIsIgnored) {
  BoardWorld w;
  w.Store(w.rivalId, [](json& p) {
    p["trophy"] = 420;
    p["name"] = "Rival";
    p["profile"] = {{"victories", 4}, {"defeats", 3}, {"winrate", 57}, {"best_wave", 9}, {"maximum_trophies", 450}};
  });
  auto& board = w.Build();
  w.Open("");
  ASSERT_EQ(board.LeaderBoardData.size(), 2u);
  // The first tap's request waits; the second row's tap meanwhile asks nothing.
  w.f.world.backend->SetMode("/api/lobby/profile/get", backend::local::TestMode::Hold);
  board.row(0).profileButton->Press();
  w.f.Run(0.3);
  board.row(1).profileButton->Press();
  w.f.Run(0.3);
  EXPECT_TRUE(board.isLeaderBoardProfileOpen);
  w.f.world.backend->ReleaseHeld();
  w.f.Wait([&] { return !board.isLeaderBoardProfileOpen; });
  w.f.Run(0.5);
  EXPECT_EQ(w.f.world.backend->CountRequests("/api/lobby/profile/get"), 1u);
  EXPECT_TRUE(board.profileCard().isOpen());
  EXPECT_EQ(w.Text("ProfileCard/Card/Username"), "Rival");
  board.profileCard().CloseLeaderBoardProfilePanel();
  w.f.Run(0.5);
  // The stored profile, read through the real route.
  w.f.world.backend->SetMode("/api/lobby/profile/get", backend::local::TestMode::Normal);
  board.row(0).profileButton->Press();
  w.f.Wait([&] { return !board.isLeaderBoardProfileOpen; });
  w.f.Run(0.5);
  EXPECT_EQ(w.Text("ProfileCard/Card/WinRate"), "57%");
  EXPECT_EQ(w.Text("ProfileCard/Card/TrophyCount"), "420");
  EXPECT_EQ(w.Text("ProfileCard/Card/MaxTrophy"), "450");
  EXPECT_EQ(board.LeaderBoardData[0].userInfo.victories, 4);
}

TEST(LeaderboardPanel, AProfileWithoutStatisticsShowsZerosAndItsOtherKeys) {
  BoardWorld w;
  w.Store(w.rivalId, [](json& p) { p["trophy"] = 420; });
  auto& board = w.Build();
  w.Open("");
  w.f.world.backend->SetCannedReply("/api/lobby/profile/get", R"({"success": true, "data": {"trophy": 640,
      "unlocked_unit_count": 12, "deck": {"hero": "hero_freezer", "units": ["unit_archer", "unit_nobody"]}}})");
  board.row(0).profileButton->Press();
  w.f.Wait([&] { return !board.isLeaderBoardProfileOpen; });
  w.f.Run(0.5);
  ASSERT_TRUE(board.profileCard().isOpen());
  for (const char* zero : {"Victories", "Defeats", "BestWave", "MaxTrophy"})
    EXPECT_EQ(w.Text(std::string("ProfileCard/Card/") + zero), "0") << zero;
  EXPECT_EQ(w.Text("ProfileCard/Card/WinRate"), "0%");
  EXPECT_EQ(w.Text("ProfileCard/Card/TrophyCount"), "640");
  EXPECT_TRUE(w.Text("ProfileCard/Card/UnitsUnlocked").starts_with("12 / "));
  // The unknown unit shows the empty card; the deck's two units fill two slots.
  EXPECT_EQ(w.Text("ProfileCard/Card/Deck/Card2/Label"), "?");
  // Known cards by the name a player reads, not their ids.
  EXPECT_EQ(w.Text("ProfileCard/Card/Deck/Card1/Label"), "Archer");
  EXPECT_EQ(w.Text("ProfileCard/Card/Deck/Card0/Label"), "Freezer");
  EXPECT_TRUE(w.Shown("ProfileCard/Card/Deck/Card2"));
  EXPECT_FALSE(w.Shown("ProfileCard/Card/Deck/Card3"));
  // No reply: no card, and the next tap may try again.
  board.profileCard().CloseLeaderBoardProfilePanel();
  w.f.Run(0.5);
  w.f.world.backend->SetCannedReply("/api/lobby/profile/get", R"({"success": false, "message": "user_not_found"})");
  board.row(0).profileButton->Press();
  w.f.Wait([&] { return !board.isLeaderBoardProfileOpen; });
  w.f.Run(0.5);
  EXPECT_FALSE(board.profileCard().isOpen());
}

TEST(LeaderboardPanel, OnlyTheFirstPlacesPrizeFrameShinesAndARelabelledRowStops) {
  mtd::test::UiWorld w;
  auto* panel = w.Add("Prizes", {1080, 1920})->AddComponent<LeaderBoardPrizesPanel>();
  panel->Build(ui::Rt(panel->gameObject()), 4);
  const char* labels[] = {"1", "2", "3", "4-10"};
  for (int b = 0; b < 4; ++b) panel->SetPrizes(100, 0, 0, 0, "", labels[b], b, false);
  panel->OpenPrizesPopUp();
  auto band = [&](int b) {
    const auto& m = panel->RowFrame(b)->sharedMaterial();
    return m && m->HasProperty(ui::Image::kShineProperty) ? m->GetFloat(ui::Image::kShineProperty) : -9.0f;
  };
  w.driver->Step(30);
  const float half = band(0);
  w.driver->Step(30);
  // The band crosses the gold frame, -1 to 1.7 in 2 s: 0.675 a half second.
  EXPECT_NEAR(band(0) - half, 0.675f, 0.05f);
  for (int b = 1; b < 4; ++b) EXPECT_EQ(band(b), -9.0f) << labels[b];
  // Relabelled, the row loses its shine; labelled "1" again, it shines again.
  panel->SetPrizes(100, 0, 0, 0, "", "2-3", 0, false);
  EXPECT_EQ(band(0), -9.0f);
  panel->SetPrizes(100, 0, 0, 0, "", "1", 0, false);
  w.driver->Step(30);
  EXPECT_GT(band(0), -1);
}

TEST(LeaderboardPanel, EntriesAndBandsBeyondTheScenesRowsAreDroppedWithALogLine) {
  BoardWorld w;
  backend::user::LogLines log;
  auto& board = w.Build(1, 2);
  w.Open("");
  EXPECT_EQ(board.LeaderBoardData.size(), 1u);
  EXPECT_TRUE(board.row(0).root->activeSelf());
  EXPECT_EQ(log.Count("2 entries, 1 rows"), 1u);
  EXPECT_EQ(w.Text("PrizesPopUp/Popup/Reward1/Ranking"), "2-3");
  EXPECT_EQ(log.Count("has no prize row"), 3u);
  // No reply: the loading sign stays and nothing is listed.
  w.f.world.backend->SetCannedReply("/api/lobby/leaderboard/trophy/get", R"({"success": false, "message": "down"})");
  const size_t asked = w.f.world.backend->CountRequests("/api/lobby/leaderboard/trophy/get");
  board.OpenLeaderboardPanel("");
  w.f.Wait([&] { return w.f.world.backend->CountRequests("/api/lobby/leaderboard/trophy/get") > asked; });
  w.f.Run(1);
  EXPECT_TRUE(w.Shown("Panel/Processing"));
  EXPECT_FALSE(board.row(0).root->activeSelf());
}

}  // namespace
}  // namespace meta::liveops
