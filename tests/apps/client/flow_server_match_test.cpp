// The phone's flow against the services a player meets, as real processes
// on loopback: the local backend and the matchmaking stand-in in this
// process, a supervisor with its match servers, and the client program. The
// menu's battle button searches, the lone player is given the bot match on
// a match server, the result goes to the backend and the menu shows it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <thread>

#include <nlohmann/json.hpp>

#include "backend/local/local_backend.h"
#include "backend/local/sqlite_db.h"
#include "tests/network/match/process_support.h"
#include "tests/support/backend/backend_world.h"
#include "network/matchmaking/local/matchmaking_stand_in.h"
#include "tests/support/source_files.h"

namespace {

using process_test::Child;

class FlowServerMatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = test_support::TempFolder("flow_server_match");
    // New players start with 200 trophies, so that a loss shows too.
    nlohmann::json fixture;
    std::ifstream(test_support::SourcePath("data/backend/player.json")) >> fixture;
    fixture["trophy"] = 200;
    fixture["highest_trophy"] = 200;
    EditPlayer(fixture);
    std::ofstream(folder_ + "/player.json") << fixture.dump();
    auto settings = test_support::TestBackendSettings();
    backend::local::LocalBackendOptions b;
    b.databasePath = folder_ + "/backend.sqlite";
    b.phoneKeys = settings.environments[3].phoneKeys;
    b.serverKeys = settings.environments[3].serverKeys;
    b.playerFixture = folder_ + "/player.json";
    backend_ = std::make_unique<backend::local::LocalBackend>(b);
    backend_->SetLobbyDocumentFile(test_support::SourcePath("data/lobby/lobby_config.json"));

    const int control = process_test::FreeBasePort();
    const int base = process_test::FreeBasePort();
    supervisor_ = std::make_unique<Child>(
        std::vector<std::string>{MTD_SUPERVISOR_PATH, "--warm", "1", "--max", "3", "--control-port",
                                 std::to_string(control), "--base-port", std::to_string(base), "--logs", folder_, "--",
                                 "--backend", backend_->base(), "--cache", folder_, "--data",
                                 test_support::SourcePath("data"), "--speed", ServerSpeed()},
        folder_ + "/supervisor.out");
    ASSERT_TRUE(process_test::WaitForText(folder_ + "/supervisor.out", "supervisor listening", 60));

    network::matchmaking::local::MatchmakingStandInOptions mm;
    mm.allocatorUrl = "http://127.0.0.1:" + std::to_string(control);
    mm.botWaitSeconds = BotWaitSeconds();
    mm.runningMatch = [this](const std::string& user) {
      return network::matchmaking::local::OngoingMatchFromRecords(backend_->RunningMatches(), user);
    };
    matchmaking_ = std::make_unique<network::matchmaking::local::MatchmakingStandIn>(mm);
    ASSERT_TRUE(matchmaking_->Start().ok());
    ticker_ = std::thread([this] {
      const auto start = std::chrono::steady_clock::now();
      while (!stop_) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        matchmaking_->Tick(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
      }
    });
  }

  void TearDown() override {
    stop_ = true;
    if (ticker_.joinable()) ticker_.join();
    if (supervisor_) {
      supervisor_->Signal(SIGTERM);
      EXPECT_EQ(supervisor_->Wait(60), 0) << supervisor_->Output();
    }
    if (matchmaking_) matchmaking_->Stop();
  }

  // Changes the new players' snapshot.
  virtual void EditPlayer(nlohmann::json&) const {}
  // How long a lone search waits for a person before the bot match.
  virtual double BotWaitSeconds() const { return 1; }
  // How many times faster than real time the match servers run.
  virtual std::string ServerSpeed() const { return "8"; }

  std::unique_ptr<Child> Client(const std::string& name, const std::vector<std::string>& extra = {}) {
    std::vector<std::string> argv{MTD_CLIENT_PATH,
                                  "--flow",
                                  "--headless",
                                  "--autoplay",
                                  "--no-tutorial",
                                  "--timeout",
                                  "600",
                                  "--backend",
                                  backend_->base(),
                                  "--matchmaking",
                                  matchmaking_->Endpoint(),
                                  "--player-data",
                                  folder_ + "/" + name,
                                  "--data",
                                  test_support::SourcePath("data")};
    argv.insert(argv.end(), extra.begin(), extra.end());
    return std::make_unique<Child>(argv, folder_ + "/" + name + ".out");
  }

  // The trophies of the menu lines, in order.
  static std::vector<int> MenuTrophies(const std::string& out) {
    std::vector<int> trophies;
    static const std::regex line(R"(step: main menu[^\n]*?, (-?\d+) trophies)");
    for (auto it = std::sregex_iterator(out.begin(), out.end(), line); it != std::sregex_iterator(); ++it)
      trophies.push_back(std::stoi((*it)[1]));
    return trophies;
  }

  std::string folder_;
  std::unique_ptr<backend::local::LocalBackend> backend_;
  std::unique_ptr<Child> supervisor_;
  std::unique_ptr<network::matchmaking::local::MatchmakingStandIn> matchmaking_;
  std::thread ticker_;
  std::atomic<bool> stop_{false};
};

TEST_F(FlowServerMatchTest, TheBattleButtonPlaysOnAMatchServerAndTheMenuShowsTheNewTrophies) {
  auto client = Client("phone");
  ASSERT_EQ(client->Wait(600), 0) << client->Output() << supervisor_->Output();
  const std::string out = client->Output();
  size_t at = 0;
  for (const char* step : {"step: main menu after", "step: battle button", "step: result closed",
                           "step: main menu again"}) {
    at = out.find(step, at);
    ASSERT_NE(at, std::string::npos) << "missing, or out of order: " << step << "\n" << out;
  }
  EXPECT_EQ(out.find("error popup"), std::string::npos) << out;
  // The match server reported the result, and the reload shows it.
  size_t endings = 0;
  for (const auto& r : backend_->ServerReports()) endings += r.find("/server/endgame/pvp") != std::string::npos;
  EXPECT_EQ(endings, 1u);
  const auto trophies = MenuTrophies(out);
  ASSERT_EQ(trophies.size(), 2u) << out;
  EXPECT_EQ(trophies[0], 200);
  EXPECT_TRUE(trophies[1] == 230 || trophies[1] == 180) << out;
  // Each menu load's collection set-up agrees with the player data the
  // backend sent: every card as stored, the arena of the trophies.
  static const std::regex data(R"(step: menu data: arena (\d+)[^\n]*?, (\d+) cards as the player data has them, (\d+) not)");
  int loads = 0;
  for (auto it = std::sregex_iterator(out.begin(), out.end(), data); it != std::sregex_iterator(); ++it, ++loads) {
    EXPECT_EQ((*it)[1], "1") << it->str();
    EXPECT_NE((*it)[2], "0") << it->str();
    EXPECT_EQ((*it)[3], "0") << it->str();
  }
  EXPECT_EQ(loads, 2) << out;
  // The match's chest: the result names it and it waits in the first free
  // slot with its unlock time; back in the menu it is started and opened
  // at once for the gems the backend names, its chest popup tapped through
  // and its gold granted.
  at = 0;
  for (const char* step : {"step: chest slots: 0 Silver Chest, LOCKED ", "; 1 EMPTY", "step: battle button",
                           "step: match-end chest: Wooden Chest, continue", "step: main menu again",
                           "step: chest slots: 0 Silver Chest, LOCKED ", "; 1 Wooden Chest, LOCKED 15",
                           "step: chest slot 1: chest_wooden from the match", "step: chest slot 1: countdown started",
                           "step: chest slot 1: ", "opens at once for 2 gems (",
                           "step: chest: chest_wooden from slot 1 granted 20 gold, gold ", "; slot now EMPTY"}) {
    at = out.find(step, at);
    ASSERT_NE(at, std::string::npos) << "missing, or out of order: " << step << "\n" << out;
  }
  EXPECT_EQ(backend_->CountRequests("/api/user/chest-cycle/open/gem"), 1u);
  const auto gold = [&](const char* prefix) {
    const size_t from = out.find(prefix);
    return from == std::string::npos ? -1 : std::stoi(out.substr(from + std::strlen(prefix)));
  };
  const int before = gold("granted 20 gold, gold "), gems = gold("opens at once for 2 gems (");
  EXPECT_EQ(gold((std::to_string(before) + " -> ").c_str()), before + 20) << out;
  EXPECT_NE(out.find(", gems " + std::to_string(gems) + " -> " + std::to_string(gems - 2) + "; slot now EMPTY"),
            std::string::npos)
      << out;
}

// The random-deck event's match on the real path: the run drafted from the
// panel, its battle button's event search, the match server playing the
// drafted deck at the event's card level, the surrender, and the server's
// event report recorded on the run (no trophies change).
TEST_F(FlowServerMatchTest, TheRandomDeckMatchPlaysTheDraftedDeckAndTheBackendRecordsTheRun) {
  auto client = Client("phone", {"--event-match", "random-deck"});
  ASSERT_EQ(client->Wait(600), 0) << client->Output() << supervisor_->Output();
  const std::string out = client->Output();
  size_t at = 0;
  for (const char* step : {"step: random deck: joined, 6 picks; state 2", "step: random-deck match: battle button",
                           "step: random-deck match: playing deck ", "step: random-deck match: surrendered",
                           "step: result closed", "step: main menu again",
                           "step: random-deck match: recorded, wins 0 -> 0, losses 0 -> 1; state 2"}) {
    at = out.find(step, at);
    ASSERT_NE(at, std::string::npos) << "missing, or out of order: " << step << "\n" << out;
  }
  EXPECT_EQ(out.find("step: battle button"), std::string::npos) << out;
  EXPECT_EQ(out.find("error popup"), std::string::npos) << out;
  // The server played the drafted deck (hero first) at the event's card level 8.
  static const std::regex drafted(R"(step: random deck: joined, 6 picks; state 2, deck ([^,]+),)");
  static const std::regex played(R"(step: random-deck match: playing deck ([^\n]+) at level (\d+))");
  std::smatch d, p;
  ASSERT_TRUE(std::regex_search(out, d, drafted)) << out;
  ASSERT_TRUE(std::regex_search(out, p, played)) << out;
  EXPECT_EQ(d[1], p[1]);
  EXPECT_EQ(p[2], "8");
  // One event report, none for PvP, and the trophies stay.
  size_t events = 0, pvp = 0;
  for (const auto& r : backend_->ServerReports()) {
    const auto report = nlohmann::json::parse(r, nullptr, false);
    const std::string route = report.value("route", "");
    events += route == "/api/user/server/events/random-kravo/endgame";
    pvp += route == "/api/user/server/endgame/pvp";
    if (route == "/api/user/server/events/random-kravo/endgame") {
      EXPECT_FALSE(report["body"].value("is_win", true));
    }
  }
  EXPECT_EQ(events, 1u);
  EXPECT_EQ(pvp, 0u);
  EXPECT_EQ(MenuTrophies(out), (std::vector<int>{200, 200})) << out;
}

// Two players in arena 5, where the challenges open: each enters the
// fixture's finished Valentines run again for gems on the events page with a
// new deck, and their challenge searches meet on one match server (no bot
// match within the minute), which plays each run's deck at the challenge's
// card level. One surrenders; the other plays on and wins, and the backend
// records both on their runs. The winner's reloaded menu shows the win, and
// so does the run's panel once its phone is started again.
class ChallengePlayersTest : public FlowServerMatchTest {
  void EditPlayer(nlohmann::json& player) const override {
    player["trophy"] = 1400;
    player["highest_trophy"] = 1400;
  }
  double BotWaitSeconds() const override { return 60; }
};

TEST_F(ChallengePlayersTest, TheChallengeMatchPlaysEachRunsDeckAndTheWinShowsAfterTheReloadAndARestart) {
  auto loser = Client("phone-a", {"--event-match", "challenge"});
  auto winner = Client("phone-b", {"--event-match", "challenge", "--no-surrender"});
  ASSERT_EQ(loser->Wait(600), 0) << loser->Output() << supervisor_->Output();
  ASSERT_EQ(winner->Wait(600), 0) << winner->Output() << supervisor_->Output();
  // By user id, as the menus name them: whether the player won, and the
  // score its reloaded menu shows.
  std::map<std::string, std::pair<bool, int>> menus;
  std::string winnerId;
  for (const auto* phone : {loser.get(), winner.get()}) {
    const std::string out = phone->Output();
    const bool wins = phone == winner.get();
    // The loser surrenders once the match plays; the winner never does.
    const char* surrender = wins ? "step: challenge match: playing deck " : "step: challenge match: surrendered";
    size_t at = 0;
    for (const char* step : {"step: challenge entered with gem", "step: challenge deck saved, panel playing",
                             "step: challenge match: battle button, valentines_challenge",
                             "step: challenge match: playing deck ", surrender, "step: result closed",
                             "step: main menu again",
                             wins ? "step: challenge match: recorded, wins 0 -> 1, losses 0 -> 0, score "
                                  : "step: challenge match: recorded, wins 0 -> 0, losses 0 -> 1, score "}) {
      at = out.find(step, at);
      ASSERT_NE(at, std::string::npos) << "missing, or out of order: " << step << "\n" << out;
    }
    if (wins) {
      EXPECT_EQ(out.find("step: challenge match: surrendered"), std::string::npos) << out;
    }
    EXPECT_EQ(out.find("step: battle button"), std::string::npos) << out;
    EXPECT_EQ(out.find("error popup"), std::string::npos) << out;
    static const std::regex played(R"(step: challenge match: playing deck [^\n]+ at level (\d+))");
    std::smatch p;
    ASSERT_TRUE(std::regex_search(out, p, played)) << out;
    EXPECT_EQ(p[1], "7");
    EXPECT_EQ(MenuTrophies(out), (std::vector<int>{1400, 1400})) << out;
    static const std::regex user(R"(step: main menu after [^\n]*\(([^)\n]+)\))");
    std::smatch u;
    ASSERT_TRUE(std::regex_search(out, u, user)) << out;
    static const std::regex record(R"(step: challenge match: recorded, wins \d+ -> \d+, losses \d+ -> \d+, score (\d+); state 2\n)");
    std::smatch r;
    ASSERT_TRUE(std::regex_search(out, r, record)) << out;
    menus[u[1]] = {wins, std::stoi(r[1])};
    if (wins) winnerId = u[1];
  }
  ASSERT_EQ(menus.size(), 2u);
  EXPECT_GT(menus[winnerId].second, 0);
  // One report for each player on its run, the winner's a win with its
  // score; none for PvP.
  std::map<std::string, std::pair<bool, int>> reported;
  size_t pvp = 0;
  for (const auto& r : backend_->ServerReports()) {
    const auto report = nlohmann::json::parse(r, nullptr, false);
    const std::string route = report.value("route", "");
    pvp += route == "/api/user/server/endgame/pvp";
    if (route != "/api/user/server/event/update-record") continue;
    EXPECT_EQ(report["body"].value("event_id", ""), "valentines_challenge");
    const auto& body = report["body"];
    EXPECT_TRUE(
        reported.emplace(body.value("user_id", ""), std::pair{body.value("is_win", false), body.value("game_score", -1)})
            .second)
        << r;
  }
  EXPECT_EQ(reported, menus);
  EXPECT_EQ(pvp, 0u);
  // The stored runs.
  {
    backend::local::SqliteDb db(folder_ + "/backend.sqlite");
    for (const auto& [id, menu] : menus) {
      const auto& [wins, score] = menu;
      const auto rows = db.Query("SELECT player FROM accounts WHERE id=?", {id});
      ASSERT_EQ(rows.size(), 1u) << id;
      const auto run = nlohmann::json::parse(rows[0][0])["event_data"]["valentines_challenge"];
      EXPECT_EQ(run["state"], 2) << run;
      EXPECT_EQ(run["current_record"], (nlohmann::json{{"win", wins ? 1 : 0}, {"loss", wins ? 0 : 1}})) << run;
      EXPECT_EQ(run["game_score"], score) << run;
    }
  }
  // Started again on its stored session, the winner's phone opens the run's
  // panel on the events page: one win of its rewards, the bar that far.
  auto again = Client("phone-b", {"--event-match", "challenge", "--matches", "0"});
  ASSERT_EQ(again->Wait(600), 0) << again->Output() << supervisor_->Output();
  const std::string out = again->Output();
  EXPECT_NE(out.find("step: main menu after "), std::string::npos) << out;
  EXPECT_NE(out.find("(" + winnerId + ")"), std::string::npos) << out;
  EXPECT_EQ(out.find("step: challenge entered"), std::string::npos) << out;
  EXPECT_EQ(out.find("step: challenge match: battle button"), std::string::npos) << out;
  static const std::regex panel(R"(step: challenge panel: valentines_challenge, playing, [^\n]*, WINS:1/(\d+), reward bar ([0-9.]+))");
  std::smatch m;
  ASSERT_TRUE(std::regex_search(out, m, panel)) << out;
  EXPECT_NEAR(std::stod(m[2]), 1.0 / std::stoi(m[1]), 0.01) << m[0];
}

// The match-end advert on the phone's real path, for a player past the
// tutorial (adverts load from progress 199): the local ad SDK shows it
// once (after the themed roulette's advert of the menu), and its reward
// claims the double gold once before the menu.
class MatchEndAdvertTest : public FlowServerMatchTest {
  void EditPlayer(nlohmann::json& player) const override { player["tutorial_progress"] = 199; }
};

TEST_F(MatchEndAdvertTest, TheMatchEndAdvertPlaysOnceAndClaimsTheDoubleGoldOnce) {
  auto client = Client("phone", {"--watch-ads"});
  ASSERT_EQ(client->Wait(600), 0) << client->Output() << supervisor_->Output();
  const std::string out = client->Output();
  size_t at = 0;
  for (const char* step : {"step: advert shown (1 in all)", "step: themed event: advert tokens: ", "step: battle button",
                           "step: match-end ad: watch-ad button", "step: advert shown (2 in all)",
                           "step: main menu again"}) {
    at = out.find(step, at);
    ASSERT_NE(at, std::string::npos) << "missing, or out of order: " << step << "\n" << out;
  }
  EXPECT_EQ(out.find("advert shown (3"), std::string::npos) << out;
  EXPECT_EQ(out.find("error popup"), std::string::npos) << out;
  EXPECT_EQ(backend_->CountRequests("/api/user/reward/matchendgold"), 1u);
}

// The match server ends its session 4 s of its time after the match's end,
// then gives a player still connected 2 real seconds before its process
// goes. A player who stays on the result panel keeps it: no rejoin of a
// finished match, no connection-error popup, and closing it leads to the
// menu with the new trophies. The phone holds the panel 11 s after the
// server has gone, past the whole rejoin timeline (7.5 s). At full test
// speed the server goes 2.5 s after the end, after the panel has opened (1 s
// after the end), and the scripted phone's match is over soonest.
class ResultPanelTest : public FlowServerMatchTest {};

TEST_F(ResultPanelTest, TheResultPanelStaysAfterTheMatchServerHasGone) {
  auto client = Client("phone", {"--hold-result", "11"});
  ASSERT_EQ(client->Wait(600), 0) << client->Output() << supervisor_->Output();
  const std::string out = client->Output();
  size_t at = 0;
  for (const char* step : {"step: battle button", "step: result shown", "step: match server gone",
                           "step: result closed", "step: main menu again"}) {
    at = out.find(step, at);
    ASSERT_NE(at, std::string::npos) << "missing, or out of order: " << step << "\n" << out;
  }
  EXPECT_EQ(out.find("error popup"), std::string::npos) << out;
  EXPECT_EQ(out.find("step: restart"), std::string::npos) << out;
  const auto trophies = MenuTrophies(out);
  ASSERT_EQ(trophies.size(), 2u) << out;
  EXPECT_TRUE(trophies[1] == 230 || trophies[1] == 180) << out;
}

// The menu's CO-OP search: the lone player is given the server's bot
// partner, chooses a deck on the selection screen, readies, plays the co-op
// match to its end and is back in the menu; the server reported the co-op end.
// At full test speed the scripted phone (a move a second) leaks in the
// first wave; at three times real time the match sees the next wave's banner.
class CoopJourneyTest : public FlowServerMatchTest {
  std::string ServerSpeed() const override { return "3"; }
};

TEST_F(CoopJourneyTest, TheCoopButtonChoosesADeckAndPlaysWithTheServersBotPartner) {
  auto client = Client("phone", {"--coop"});
  ASSERT_EQ(client->Wait(600), 0) << client->Output() << supervisor_->Output();
  const std::string out = client->Output();
  size_t at = 0;
  for (const char* step : {"step: main menu after", "step: co-op button", "step: deck selection with",
                           "step: deck 2 chosen", "step: ready, timer", "step: result closed",
                           "step: main menu again"}) {
    at = out.find(step, at);
    ASSERT_NE(at, std::string::npos) << "missing, or out of order: " << step << "\n" << out;
  }
  EXPECT_EQ(out.find("error popup"), std::string::npos) << out;
  EXPECT_EQ(out.find("is not in this build"), std::string::npos) << out;
  std::vector<nlohmann::json> coop;
  for (const auto& r : backend_->ServerReports()) {
    const auto report = nlohmann::json::parse(r, nullptr, false);
    if (report.value("route", "").ends_with("/server/endgame/coop")) coop.push_back(report["body"]);
  }
  ASSERT_EQ(coop.size(), 1u);
  // A match that got past its first wave showed the next wave's banner
  // during the match (a starved machine can lose the first wave, which
  // then shows none).
  if (coop[0].value("wave_number", 0) >= 1) {
    const size_t banner = out.find("step: co-op banner: Wave 2", out.find("step: ready, timer"));
    EXPECT_NE(banner, std::string::npos) << out;
    EXPECT_LT(banner, out.find("step: result closed")) << out;
  }
}

// The killed phone's board stands empty until it is back, so at full test
// speed the server's bot could end the match before the restarted phone signs
// in (and a match that has ended offers no rejoin).
class RejoinTest : public FlowServerMatchTest {
  std::string ServerSpeed() const override { return "3"; }
};

TEST_F(RejoinTest, APhoneKilledMidMatchAndStartedAgainRejoinsAndFinishesItsMatch) {
  {
    auto first = Client("phone");
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (backend_->RunningMatches().empty() && std::chrono::steady_clock::now() < end)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_FALSE(backend_->RunningMatches().empty()) << first->Output() << supervisor_->Output();
    // Well into the match.
    std::this_thread::sleep_for(std::chrono::seconds(2));
    first->Kill();
    EXPECT_NE(first->Output().find("step: battle button"), std::string::npos) << first->Output();
  }
  auto again = Client("phone");
  ASSERT_EQ(again->Wait(600), 0) << again->Output() << supervisor_->Output();
  const std::string out = again->Output();
  // Signed in, straight into the running match, then the menu with its result.
  EXPECT_EQ(out.find("step: main menu after"), std::string::npos) << out;
  EXPECT_EQ(out.find("step: battle button"), std::string::npos) << out;
  const size_t result = out.find("step: result closed");
  ASSERT_NE(result, std::string::npos) << out;
  EXPECT_NE(out.find("step: main menu again", result), std::string::npos) << out;
  size_t endings = 0;
  for (const auto& r : backend_->ServerReports()) endings += r.find("/server/endgame/pvp") != std::string::npos;
  EXPECT_EQ(endings, 1u);
  const auto trophies = MenuTrophies(out);
  ASSERT_EQ(trophies.size(), 1u) << out;
  EXPECT_TRUE(trophies[0] == 230 || trophies[0] == 180) << out;
}

// Two phones searching together are matched with each other (no bot
// match within the minute), play it out, and each menu shows its result.
class TwoPhonesTest : public FlowServerMatchTest {
  double BotWaitSeconds() const override { return 60; }
};

TEST_F(TwoPhonesTest, TwoSearchesMeetOnOneServerAndBothMenusShowTheirResult) {
  auto a = Client("phone-a");
  auto b = Client("phone-b");
  ASSERT_EQ(a->Wait(600), 0) << a->Output() << supervisor_->Output();
  ASSERT_EQ(b->Wait(600), 0) << b->Output() << supervisor_->Output();
  std::vector<std::string> reported;
  for (const auto& r : backend_->ServerReports()) {
    const auto report = nlohmann::json::parse(r, nullptr, false);
    if (report.value("route", "") == "/api/user/server/endgame/pvp") reported.push_back(report["body"].dump());
  }
  ASSERT_EQ(reported.size(), 2u);
  const auto ta = MenuTrophies(a->Output()), tb = MenuTrophies(b->Output());
  ASSERT_EQ(ta.size(), 2u) << a->Output();
  ASSERT_EQ(tb.size(), 2u) << b->Output();
  // One won and one lost the same match.
  EXPECT_EQ(std::min(ta[1], tb[1]), 180);
  EXPECT_EQ(std::max(ta[1], tb[1]), 230);
}

// Two CO-OP searches together are partners on one server: each phone is
// offered the other's decks, both choose and ready, and both menus come back;
// the server reported both players' co-op end.
TEST_F(TwoPhonesTest, TwoCoopSearchesArePartnersAndBothChooseTheirDecks) {
  auto a = Client("phone-a", {"--coop"});
  auto b = Client("phone-b", {"--coop"});
  ASSERT_EQ(a->Wait(600), 0) << a->Output() << supervisor_->Output();
  ASSERT_EQ(b->Wait(600), 0) << b->Output() << supervisor_->Output();
  for (const auto* phone : {a.get(), b.get()}) {
    const std::string out = phone->Output();
    size_t at = 0;
    for (const char* step : {"step: co-op button", "step: deck selection with ", "step: deck 2 chosen",
                             "step: ready, timer", "step: result closed", "step: main menu again"}) {
      at = out.find(step, at);
      ASSERT_NE(at, std::string::npos) << "missing, or out of order: " << step << "\n" << out;
    }
  }
  size_t coop = 0;
  for (const auto& r : backend_->ServerReports())
    coop += nlohmann::json::parse(r, nullptr, false).value("route", "").ends_with("/server/endgame/coop");
  EXPECT_EQ(coop, 2u);
}

}  // namespace

// The seasoned player's journey (data/backend/seasoned_player.json, as
// `scripts/play --player seasoned` seeds it): from the events page the
// challenge run is entered and its match played on a match server, then the
// battle button's match, then the random deck is drafted and its match
// played there too (the event matches surrendered). Each event match's
// report reaches the backend and the run it records shows in the next menu.
class SeasonedPlayerTest : public FlowServerMatchTest {
  void EditPlayer(nlohmann::json& player) const override {
    std::ifstream(test_support::SourcePath("data/backend/seasoned_player.json")) >> player;
  }
};

TEST_F(SeasonedPlayerTest, TheJourneyPlaysTheChallengeTheBattleButtonsAndTheRandomDeckMatchesOnAMatchServer) {
  auto client = Client("phone", {"--player", "seasoned"});
  ASSERT_EQ(client->Wait(600), 0) << client->Output() << supervisor_->Output();
  const std::string out = client->Output();
  size_t at = 0;
  for (const char* step : {"step: main menu after", ", 1400 trophies", "step: menu data: arena 5",
                           "step: challenge entered with gem", "step: challenge match: battle button, valentines_challenge",
                           "step: challenge match: playing deck ", "step: challenge match: surrendered",
                           "step: result closed", "step: main menu again",
                           "step: challenge match: recorded, wins 0 -> 0, losses 0 -> 1, score 0; state 2",
                           "step: battle button", "step: result closed", "step: main menu again",
                           "step: random deck: joined, 6 picks; state 2", "step: random-deck match: battle button",
                           "step: random-deck match: playing deck ", "step: random-deck match: surrendered",
                           "step: result closed", "step: main menu again",
                           "step: random-deck match: recorded, wins 0 -> 0, losses 0 -> 1; state 2"}) {
    at = out.find(step, at);
    ASSERT_NE(at, std::string::npos) << "missing, or out of order: " << step << "\n" << out;
  }
  EXPECT_EQ(out.find("error popup"), std::string::npos) << out;
  EXPECT_EQ(out.find("locked below arena 5"), std::string::npos) << out;
  // One report of each kind, in the journey's order.
  std::vector<std::string> routes;
  for (const auto& r : backend_->ServerReports()) {
    const std::string route = nlohmann::json::parse(r, nullptr, false).value("route", "");
    if (route.ends_with("endgame") || route.ends_with("/endgame/pvp") || route == "/api/user/server/event/update-record")
      routes.push_back(route);
  }
  EXPECT_EQ(routes, (std::vector<std::string>{"/api/user/server/event/update-record", "/api/user/server/endgame/pvp",
                                              "/api/user/server/events/random-kravo/endgame"}));
}
