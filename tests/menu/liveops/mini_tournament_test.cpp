// The mini tournament against the local backend's replies: the icon's
// start and end at the menu's arrival, the participants with the player's
// place, places without a reward, the scene's rows as the limit, and the
// profile card of a participant.
#include "menu/liveops/mini_tournament_panel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/user.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/rich_text.h"
#include "platform/ui/text.h"
#include "platform/ui/widgets.h"
#include "tests/backend/user/player_data_world.h"
#include "tests/client/flow_world.h"
#include "tests/support/ui/ui_driver.h"

namespace meta::liveops {

using menu::liveops::MiniIconHooks;
using menu::liveops::MiniTournamentManager;
namespace {

namespace ui = platform::ui;

// The trailing question mark keeps this string from being a prefix of kPlayerRoute, so the two
// requests stay distinct when they are counted or given a canned reply.
constexpr const char* kTournamentRoute = "/api/lobby/tournament/get-mini-tournament?";
constexpr const char* kPlayerRoute = "/api/lobby/tournament/get-mini-tournament-player";

// Builds the manager on a bare canvas and stands in for the menu around it. The icon hooks write
// into calls, timeText and ranking, so a test checks what the manager told the icon and in which
// order, while the two data hooks go through the real flow to the local backend. The hooks capture
// this, so a world must stay where it was constructed.
struct TournamentWorld {
  // rows is the number of row objects the panel gets, and so the most participants it can show.
  explicit TournamentWorld(int rows = 20) {
    f.SignUp();
    // The names Canvas and Overlay are the start of the paths that Shown looks up; renaming either
    // breaks those lookups.
    auto* canvas = ui::CreateUiObject("Canvas");
    canvas->AddComponent<ui::Canvas>();
    canvas->AddComponent<ui::CanvasScaler>();
    auto* overlay = ui::CreateUiObject("Overlay", &ui::Rt(*canvas));
    ui::Rt(*overlay).Stretch();
    MiniIconHooks icon;
    icon.setIconActive = [this](bool on) { calls.push_back(on ? "shown" : "hidden"); };
    icon.setOnClick = [this](std::function<void()> tap) { iconTap = std::move(tap); };
    icon.setTimeText = [this](const std::string& t) { timeText = t; };
    icon.setRankingText = [this](const std::string& t) { ranking = t; };
    icon.releaseIcon = [this] { calls.push_back("released"); };
    MiniTournamentManager::Hooks hooks;
    // The id is taken by value so that it lives in the coroutine's own frame. The captured this is
    // not copied there: it is read through the closure, which must still exist while the body
    // runs.
    hooks.tournament = [this](std::string id) -> platform::task::Task<std::optional<nlohmann::json>> {
      co_return co_await f.flow->actions().GetMiniTournamentData(std::move(id));
    };
    hooks.participantProfile = [this](std::string t, std::string p) -> platform::task::Task<std::optional<nlohmann::json>> {
      co_return co_await f.flow->actions().GetMiniTournamentProfileData(std::move(t), std::move(p));
    };
    hooks.openOwnProfile = [this] { calls.push_back("own profile"); };
    manager = f.world.runtime.CreateGameObject("MiniTournamentManager")->AddComponent<MiniTournamentManager>();
    manager->Build(ui::Rt(*overlay), std::move(hooks), std::move(icon), rows);
    // Drops whatever Build reported to the icon, so the expected lists hold only what the test
    // itself causes.
    calls.clear();
    // The ampersand is deliberate: it shows whether the id is escaped when it goes into a query
    // string.
    user().MiniTournamentID = "t&1";
  }
  core::User& user() { return *f.world.user; }
  int64_t Now() const { return f.world.nowMs.load(); }
  size_t Loads() const { return f.world.backend->CountRequests(kTournamentRoute); }
  // playerAt counts from zero while the shown ranking counts from one, so playerAt 2 gives the
  // ranking "3". Scores fall from 100 in list order. With fewer rewards than participants, the
  // last places have no reward entry.
  void Reply(int participants, int rewards, int playerAt) {
    nlohmann::json p = nlohmann::json::array(), r = nlohmann::json::array();
    for (int i = 0; i < participants; ++i)
      p.push_back({{"is_player", i == playerAt}, {"id", "p" + std::to_string(i)}, {"name", "N" + std::to_string(i)},
                   {"avatar_index", 1}, {"score", 100 - i}});
    // The first place gets two chests and the later rewards are 500 gold, so one reply covers a
    // row with a chest icon and a row without.
    for (int i = 0; i < rewards; ++i)
      r.push_back(i == 0 ? nlohmann::json{{"type", 2}, {"chest_id", "chest_gold"}, {"amount", 2}}
                         : nlohmann::json{{"type", 0}, {"amount", 500}});
    f.world.backend->SetCannedReply(kTournamentRoute,
                                    nlohmann::json{{"success", true}, {"data", {{"participants", p}, {"rewards", r}}}}.dump());
  }
  // Opens the panel and steps until its reply is shown (the loading sign goes) and the rows slid in.
  void OpenPanel() {
    manager->OpenTournamentPanel();
    // Shown is also false before the loading sign has appeared, so these steps come first;
    // otherwise the wait below could end before the load began.
    f.Run(0.3);
    f.Wait([&] { return !Shown("Canvas/Overlay/MiniTournamentCanvas/Panel/Loading"); });
    f.Run(0.8);
  }
  // False for a path that does not exist as well as for an inactive object, so a mistyped path
  // reads as hidden.
  bool Shown(const std::string& path) const {
    auto s = driver.State(path);
    return s && s->active;
  }

  // Must stand before driver, whose initialiser reads f.world.runtime: members are constructed in
  // declaration order.
  client::FlowWorld f;
  MiniTournamentManager* manager = nullptr;
  std::vector<std::string> calls;
  std::function<void()> iconTap;
  std::string timeText, ranking;
  mtd::test::UiDriver driver{f.world.runtime};
};

TEST(MiniTournament, ATournamentEndingAtTheArrivalStartsAndItsFirstTickHidesTheIcon) {
  TournamentWorld w;
  w.Reply(3, 3, 2);
  // The boundary case: an end equal to the current time still counts as a start, and the icon goes
  // at the first tick, before any countdown text is written.
  w.user().TournamentExpireDate = w.Now();
  w.manager->InitializeMiniTournament();
  w.f.Wait([&] { return w.Loads() == 1 && !w.f.flow->busy(); });
  EXPECT_EQ(w.calls, (std::vector<std::string>{"shown", "hidden", "released"}));
  EXPECT_EQ(w.timeText, "");
  // One that runs on: shown with its countdown until its end passes.
  w.calls.clear();
  w.user().TournamentExpireDate = w.Now() + 90'000;
  w.manager->InitializeMiniTournament();
  // The first load left three entries here. Clearing them makes the wait below end on the second
  // load's reply and not at once.
  w.manager->participantData.clear();
  w.f.Wait([&] { return !w.manager->participantData.empty(); });
  w.f.Run(1.2);
  EXPECT_EQ(w.calls, (std::vector<std::string>{"shown"}));
  EXPECT_FALSE(w.timeText.empty());
  EXPECT_EQ(w.ranking, "3");  // the menu-time load sets the player's place
  // Moves the clock by the full 90 seconds, so the end set above is reached and the next tick
  // hides and releases the icon.
  w.f.world.nowMs += 90'000;
  w.f.Run(1.2);
  EXPECT_EQ(w.calls, (std::vector<std::string>{"shown", "hidden", "released"}));
  // Without a tournament nothing is asked and the icon stays hidden.
  w.calls.clear();
  w.user().MiniTournamentID.clear();
  // The backend's count runs on through the test, so the check compares against this value and not
  // against zero.
  const size_t loads = w.Loads();
  w.manager->InitializeMiniTournament();
  w.f.Run(1.2);
  EXPECT_EQ(w.calls, (std::vector<std::string>{"hidden"}));
  EXPECT_EQ(w.Loads(), loads);
}

TEST(MiniTournament, ThePanelListsTheParticipantsAndPlacesWithoutARewardEarnNothing) {
  TournamentWorld w;
  // Four participants, two rewards and the player at index 2: places three and four lie past the
  // end of the reward list.
  w.Reply(4, 2, 2);
  w.user().TournamentExpireDate = w.Now() + 3'600'000;
  w.manager->InitializeMiniTournament();
  w.f.Wait([&] { return !w.manager->participantData.empty(); });  // the arrival's load
  // Starting the tournament hands over the tap handler; calling an empty std::function would
  // throw.
  ASSERT_TRUE(w.iconTap);
  w.iconTap();
  w.f.Run(0.3);
  w.f.Wait([&] { return !w.Shown("Canvas/Overlay/MiniTournamentCanvas/Panel/Loading"); });
  w.f.Run(0.8);
  EXPECT_EQ(w.Loads(), 2u);  // the arrival's load and the panel's
  auto& m = *w.manager;
  ASSERT_EQ(m.participantData.size(), 4u);
  // The player's entry takes the player's own name and id.
  EXPECT_EQ(m.participantData[2].userId, w.user().UserID());
  // Rows hold names as NoParse returns them, so the expected text goes through the same call.
  EXPECT_EQ(m.row(2).name->text(), ui::NoParse(w.user().UserName));
  EXPECT_EQ(m.row(1).name->text(), ui::NoParse("N1"));
  EXPECT_EQ(m.row(3).rank->text(), "4");
  EXPECT_EQ(w.ranking, "3");
  EXPECT_EQ(m.participantData[0].rewardInfo.chestId, "chest_gold");
  EXPECT_EQ(m.participantData[0].rewardInfo.rewardAmount, 2);
  EXPECT_TRUE(m.row(0).chestIcon->gameObject().activeSelf());
  EXPECT_FALSE(m.row(1).chestIcon->gameObject().activeSelf());  // gold only
  EXPECT_EQ(m.participantData[3].rewardInfo.goldAmount, 0);
  EXPECT_FALSE(m.row(3).chestIcon->gameObject().activeSelf());
  // The rows slid in; closing moves them out again and a reopening loads anew.
  EXPECT_EQ(ui::Rt(*m.row(0).root).anchoredPosition().x, 0);
  m.CloseTournamentPanel();
  w.f.Run(0.5);
  EXPECT_FALSE(m.isOpen());
  // A closed panel leaves its rows far to the right, from where the next opening slides them in.
  EXPECT_GT(ui::Rt(*m.row(0).root).anchoredPosition().x, 1000);
  w.Reply(2, 2, 0);
  w.OpenPanel();
  EXPECT_EQ(m.participantData.size(), 2u);
  EXPECT_EQ(w.ranking, "1");
}

TEST(MiniTournament, ParticipantsBeyondTheScenesRowsAreDroppedWithALogLine) {
  TournamentWorld w(2);
  backend::user::LogLines log;
  w.Reply(3, 1, 2);
  w.OpenPanel();
  // The limit applies to the rows alone: all three entries are kept, and the player's place is
  // still known although the third has no row.
  EXPECT_EQ(w.manager->participantData.size(), 3u);
  EXPECT_EQ(w.ranking, "3");
  EXPECT_EQ(log.Count("3 participants, 2 rows"), 1u);
  EXPECT_EQ(log.Count("3 participants, 1 rewards"), 1u);
  EXPECT_EQ(w.manager->row(1).name->text(), ui::NoParse("N1"));
}

TEST(MiniTournament, TheOwnRowOpensTheOwnProfileAndTheCardOnceItsReplyArrives) {
  TournamentWorld w;
  w.Reply(3, 3, 1);
  w.OpenPanel();
  w.f.world.backend->SetCannedReply(kPlayerRoute, R"({"success": true, "data": {"trophy": 75,
      "profile": {"victories": 2, "winrate": 40}, "deck": {"hero": "hero_freezer", "units": []}}})");
  w.manager->row(1).profileButton->Press();
  // The flag stays set while the profile request runs, so its clearing marks the end of the press;
  // the half second after it gives the card time to open.
  w.f.Wait([&] { return !w.manager->isParticipantProfileOpen; });
  w.f.Run(0.5);
  EXPECT_EQ(w.calls, (std::vector<std::string>{"own profile"}));
  ASSERT_TRUE(w.manager->profileCard().isOpen());
  EXPECT_EQ(w.manager->participantData[1].userInfo.victories, 2);
  // The profile's request, wherever it stands among the menu's own
  // requests of the same half second.
  const auto& requests = w.f.world.backend->RequestLog();
  // The id "t&1" has to arrive as t%261, that is %26 for the ampersand followed by the 1.
  // Unescaped, the query would split there and the id would be cut to "t".
  EXPECT_TRUE(std::any_of(requests.begin(), requests.end(), [](const auto& r) {
    return r.target.find("tournament_id=t%261&player_id=") != std::string::npos;
  }));
  // The tournament's profile must carry "profile": without it no card opens.
  w.manager->profileCard().CloseLeaderBoardProfilePanel();
  // The first card has to be closed by now, or the last check would see it still open and say
  // nothing about the second reply.
  w.f.Run(0.5);
  w.f.world.backend->SetCannedReply(kPlayerRoute, R"({"success": true, "data": {"trophy": 75}})");
  w.manager->row(0).profileButton->Press();
  w.f.Wait([&] { return !w.manager->isParticipantProfileOpen; });
  w.f.Run(0.5);
  EXPECT_FALSE(w.manager->profileCard().isOpen());
}

}  // namespace
}  // namespace meta::liveops
