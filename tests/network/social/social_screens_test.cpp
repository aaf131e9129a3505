// The friend list, its rows and the profile, and the request and invitation
// popups, from decoded service messages.
#include <gtest/gtest.h>

#include "network/social/social_popups_panel.h"
#include "network/social/social_system_manager.h"
#include "platform/engine/runtime.h"
#include "platform/task/awaitables.h"
#include "platform/task/completion_source.h"

namespace network::social {
namespace {

// The display name is derived from the id, so "on" is shown as "n-on". The last two values of the
// user are the avatar index and the trophies.
FriendEntry Friend(const std::string& id, bool online, bool inMatch = false) {
  FriendEntry e;
  e.isOnline = online;
  e.isInMatch = inMatch;
  e.user = {id, "n-" + id, 1, 100};
  return e;
}
// The direction of the request decides its row: sender true gives SenderPending, false gives
// ReceiverPending.
FriendEntry Request(const std::string& id, bool sender) {
  FriendEntry e;
  e.isPending = true;
  e.isSender = sender;
  e.expirationDate = 1767225600000;
  e.user = {id, "n-" + id, 2, 200};
  return e;
}
// Friends and requests travel as two separate lists, and the manager stores the friends first.
// With three friends, the first request therefore sits at index 3.
SocialMessage List(std::vector<FriendEntry> friends, std::vector<FriendEntry> requests) {
  SocialMessage m;
  m.type = SocialSocketResponse::FRIEND_LIST_UPDATE;
  m.hasData = true;
  m.friendList = {std::move(friends), std::move(requests)};
  return m;
}
SocialMessage Invitation(const std::string& mode, size_t deckSize) {
  SocialMessage m;
  m.type = SocialSocketResponse::MATCH_REQUEST_SENT;
  MatchInvitation inv;
  inv.roomCode = 4711;
  inv.gameMode = mode;
  inv.inviter.user_basic_data = {"inviter", "Bo", 2, 900};
  inv.inviter.hero = {"h3", 4};
  // Unit i has the id "u" plus i and level i + 1, except that the second is the unknown id "nope".
  // A deck of 3 is u0, nope, u2 at levels 1, 2, 3.
  for (size_t i = 0; i < deckSize; ++i) inv.inviter.deck.push_back({i == 1 ? "nope" : std::string("u").append(std::to_string(i)), int(i + 1)});
  m.invitation = inv;
  return m;
}
// Maps "u3" or "h3" to 3, and anything else to -1, such as "nope", "zzz", "u" or an empty id. The
// digits are checked before stoi, which would throw on text without a leading number and would
// accept "3x" as 3.
int32_t IndexOf(const std::string& id) {
  if (id.size() < 2 || (id[0] != 'u' && id[0] != 'h') || id.find_first_not_of("0123456789", 1) != std::string::npos)
    return -1;
  return std::stoi(id.substr(1));
}

// Wires a manager to a list and a popups panel through plain pointers and lambdas that hold this,
// so an instance has to stay where it was built: a copy would still point into the original.
struct ListWorld {
  SocialSystemManager manager;
  FriendListPanel list;
  SocialPopupsPanel popups;
  ClientPages page = ClientPages::FRIEND_LIST;
  std::vector<int32_t> pins;
  ListWorld() {
    manager.menuShellExists = true;
    // Read through this at each call, so a test that assigns page in mid-run changes what the
    // manager sees on its next update.
    manager.page = [this] { return page; };
    manager.popups = &popups;
    manager.friendList = &list;
    list.hooks.allFriendsText = "All Friends";
    list.hooks.setSocialPinActive = [this](bool, int32_t n) { pins.push_back(n); };
    popups.hooks.heroIndex = popups.hooks.unitIndex = IndexOf;
  }
};

TEST(FriendListTest, FriendsAndRequestsFillTheEntriesAndTheRowsInSectionOrder) {
  ListWorld w;
  w.manager.UpdateFriendData(List({Friend("off", false), Friend("busy", true, true), Friend("on", true)},
                                  {Request("recv", false), Request("sent", true)}));
  EXPECT_EQ(w.manager.FriendCount, 3);
  EXPECT_EQ(w.manager.totalFriendCount, 5);
  // The vector may be longer than the occupied part, hence "at least". The assertion also stops
  // the test before index 3 is read from a shorter one.
  ASSERT_GE(w.manager.dynamicFriendData.size(), 5u);
  // The data keeps the order of the message, three friends and then the requests, while the rows
  // below are regrouped by section.
  EXPECT_EQ(w.manager.dynamicFriendData[3].userID, "recv");
  EXPECT_TRUE(w.manager.dynamicFriendData[3].isPending);
  // The label counts requests as well: 3 friends + 2 requests = 5.
  EXPECT_EQ(w.list.allFriendsLabel, "All Friends 5/30");
  EXPECT_FALSE(w.list.noFriendsSectionShown);

  using S = FriendObject::State;
  std::vector<std::pair<std::string, S>> rows;
  for (const auto& r : w.list.FriendItems)
    if (r.shown) rows.emplace_back(r.userID, r.state);
  // Online first (one busy: remove only, still in the online section), then
  // offline, sent and received requests.
  EXPECT_EQ(rows, (std::vector<std::pair<std::string, S>>{{"busy", S::OfflineAndOnlineUnavailable},
                                                          {"on", S::OnlineAndAvailable},
                                                          {"off", S::OfflineAndOnlineUnavailable},
                                                          {"sent", S::SenderPending},
                                                          {"recv", S::ReceiverPending}}));
  EXPECT_TRUE(w.list.onlineHeaderShown);
  // The online header and the two online rows come first, at 0 to 2, which leaves 3 for this
  // header.
  EXPECT_EQ(w.list.allFriendsHeaderSibling, 3);
  EXPECT_EQ(w.pins, (std::vector<int32_t>{1}));
  // The items follow the row order checked above: 0 is "busy", 1 "on", 2 "off" and 3 "sent".
  EXPECT_FALSE(w.list.FriendItems[0].match);
  EXPECT_TRUE(w.list.FriendItems[1].match && w.list.FriendItems[1].remove);
  EXPECT_EQ(w.list.FriendItems[2].stripSpacing, -100);
  EXPECT_FALSE(w.list.FriendItems[3].profile);

  // The received row answers through the social client.
  std::vector<std::string> answers;
  w.list.hooks.respondFriendRequest = [&](const std::string& id, bool ok) { answers.push_back(id + (ok ? " yes" : " no")); };
  // The first item belonged to "busy" before this update, so its accept action has to carry the
  // new id and not the one it was filled with earlier.
  w.manager.UpdateFriendData(List({}, {Request("recv", false)}));
  w.list.FriendItems[0].accept();
  EXPECT_EQ(answers, (std::vector<std::string>{"recv yes"}));
  EXPECT_EQ(w.list.allFriendsLabel, "All Friends 1/30");

  w.manager.UpdateFriendData(List({}, {}));
  EXPECT_TRUE(w.list.noFriendsSectionShown);
  EXPECT_FALSE(w.list.allFriendsHeaderShown);
}

// The cap is 200 entries: f199 is the last friend kept, f200 is cut, and the request behind the
// 250 friends does not raise the total.
TEST(FriendListTest, AnOversizeUpdateIsCutAndStaleEntriesAreNotFriends) {
  ListWorld w;
  std::vector<FriendEntry> many;
  for (int i = 0; i < 250; ++i) many.push_back(Friend(std::string("f").append(std::to_string(i)), i % 2 == 0));
  w.manager.UpdateFriendData(List(many, {Request("r", false)}));
  EXPECT_EQ(w.manager.dynamicFriendData.size(), SocialSystemManager::kMaxFriendEntries);
  EXPECT_EQ(w.manager.totalFriendCount, static_cast<int32_t>(SocialSystemManager::kMaxFriendEntries));
  EXPECT_TRUE(w.manager.CheckIfOpponentIsFriend("f199"));
  EXPECT_FALSE(w.manager.CheckIfOpponentIsFriend("f200"));

  // A shorter update does not erase the old tail. Entry 5 still reads "f5", so an id found in the
  // vector proves nothing unless the entry is occupied by the current list.
  w.manager.UpdateFriendData(List({Friend("f0", true)}, {}));
  EXPECT_TRUE(w.manager.CheckIfOpponentIsFriend("f0"));
  EXPECT_EQ(w.manager.dynamicFriendData[5].userID, "f5");  // kept, unoccupied
  EXPECT_FALSE(w.manager.CheckIfOpponentIsFriend("f5"));
  EXPECT_FALSE(w.manager.CheckIfOpponentIsFriend(""));
  // Without a social client the check answers true even for an id that was never listed.
  w.manager.socialClientExists = false;
  EXPECT_TRUE(w.manager.CheckIfOpponentIsFriend("anyone"));
}

TEST(FriendListTest, AFriendRequestPopupStaysWhileItsRequestIsListedAnInvitationAlways) {
  ListWorld w;
  SocialMessage request;
  request.type = SocialSocketResponse::FRIEND_REQUEST_RECEIVED;
  request.requester = UserBasicData{"x", "Xi", 3, 0};
  w.popups.FillFriendRequestPanelData(request);
  ASSERT_TRUE(w.popups.isPopUpActive);
  EXPECT_EQ(w.popups.FriendUserName, "Xi");
  w.manager.UpdateFriendData(List({}, {Request("x", false)}));
  EXPECT_TRUE(w.popups.isPopUpActive);
  // "x" is still in the message, but as a friend. Only a pending request with the requester's id
  // keeps the popup open.
  w.manager.UpdateFriendData(List({Friend("x", true)}, {}));
  EXPECT_FALSE(w.popups.isPopUpActive);

  w.popups.FillMatchRequestPanelData(Invitation("pvp", 5));
  ASSERT_TRUE(w.popups.isMatchRequestPopupActive);
  w.manager.UpdateFriendData(List({}, {}));
  EXPECT_TRUE(w.popups.isPopUpActive);
  // On the match page no update closes anything.
  w.popups.CloseRequest();
  w.popups.FillFriendRequestPanelData(request);
  // The page changes after the popup opened. The empty list that follows would have closed it on
  // the friend list page.
  w.page = ClientPages::MATCH;
  w.manager.UpdateFriendData(List({}, {}));
  EXPECT_TRUE(w.popups.isPopUpActive);
}

// An invitation is refused only when all three hold: the mode is coop, the ban system is active
// and the player may not join. Each further row changes one of them and expects the popup to open.
TEST(SocialPopupsTest, CoopInvitationsThePlayerMayNotTakeAreRefusedAtOnce) {
  struct Case {
    std::string mode;
    bool banSystem, canJoin, refused;
  } cases[] = {
      {"coop", true, false, true},
      {"coop", false, false, false},
      {"coop", true, true, false},
      {"pvp", true, false, false},
  };
  for (const auto& c : cases) {
    SocialPopupsPanel p;
    std::vector<std::string> answers;
    int32_t stored = 0;
    p.hooks.isCoopBanSystemActive = [&] { return c.banSystem; };
    p.hooks.canJoinCoop = [&] { return c.canJoin; };
    p.hooks.storeInvitation = [&](int32_t room, const std::string&) { stored = room; };
    p.hooks.respondMatchRequest = [&](const std::string& id, bool ok, const std::string& mode) {
      answers.push_back(id + (ok ? " yes " : " no ") + mode);
    };
    p.FillMatchRequestPanelData(Invitation(c.mode, 5));
    SCOPED_TRACE(c.mode + " " + std::to_string(c.banSystem) + std::to_string(c.canJoin));
    // The room is stored in every case, including the refused one.
    EXPECT_EQ(stored, 4711);
    EXPECT_EQ(p.isPopUpActive, !c.refused);
    // A refusal sends a single "no" with the inviter's id and mode. Otherwise nothing is sent
    // until the accept button is pressed.
    EXPECT_EQ(answers, c.refused ? std::vector<std::string>{"inviter no coop"} : std::vector<std::string>{});
    if (!c.refused) {
      EXPECT_EQ(p.acceptShowsPvpIcon, c.mode == "pvp");
      p.AcceptMatchButton();
      EXPECT_EQ(answers, (std::vector<std::string>{"inviter yes " + c.mode}));
    }
  }
}

TEST(SocialPopupsTest, InvitationCardsShowAtMostFiveUnitsAndAPlaceholderForUnknownIds) {
  SocialPopupsPanel p;
  p.hooks.heroIndex = p.hooks.unitIndex = IndexOf;
  p.FillMatchRequestPanelData(Invitation("pvp", 7));
  EXPECT_EQ(p.MatchRequestHeroImage, 3);
  EXPECT_EQ(p.HeroLevel, "LVL.4");
  // Of seven units the first five are shown. "nope" keeps its slot as -1 rather than moving the
  // later units up, and u5 and u6 are dropped.
  EXPECT_EQ(p.MatchRequestUnitImages, (std::array<int32_t, 5>{0, -1, 2, 3, 4}));
  EXPECT_EQ(p.UnitLevels[4], "LVL.5");
  // The same panel is filled again with a shorter deck, so slots 2 to 4 must lose the images and
  // levels of the first invitation.
  p.FillMatchRequestPanelData(Invitation("pvp", 2));
  EXPECT_EQ(p.MatchRequestUnitImages, (std::array<int32_t, 5>{0, -1, -1, -1, -1}));
  EXPECT_EQ(p.UnitLevels[2], "");

  std::vector<std::string> sounds;
  SocialPopupsPanel quiet;
  quiet.hooks.playSound = [&](const std::string& s) { sounds.push_back(s); };
  // Closing a panel that never opened must stay silent.
  quiet.CloseRequest();
  EXPECT_TRUE(sounds.empty());
}

TEST(FriendProfileTest, DefaultsTextsAndAFailedFetchLetsAnotherProfileOpen) {
  FriendProfileData d = ReadFriendProfile(
      nlohmann::json::parse(R"({"trophy":1500,"profile":{"winrate":55,"victories":11},"deck":{"hero":"h2",)"
                            R"("units":["u1","zzz","u3","u4","u5","u6"]}})"),
      IndexOf, IndexOf);
  // The document has no user name and no unlocked count, so "Unerror" and 0 are the defaults,
  // while 40 is the total passed in. Six deck units are cut to five, with -1 in the place of
  // "zzz".
  FriendProfileTexts t = FillFriendProfile(d, 40);
  EXPECT_EQ(t.username, "Unerror");
  EXPECT_EQ(t.winRate, "55%");
  EXPECT_EQ(t.trophyCount, "1500");
  EXPECT_EQ(t.unitsUnlocked, "0 / 40");
  EXPECT_EQ(t.heroIndex, 2);
  EXPECT_EQ(t.unitTiles, (std::vector<int32_t>{1, -1, 3, 4, 5}));

  platform::engine::Runtime runtime;
  // Makes the runtime current for the profile coroutine, which is resumed by the Step further
  // down.
  platform::engine::Runtime::Scope scope(runtime);
  ListWorld w;
  w.manager.UpdateFriendData(List({Friend("a", true), Friend("b", true)}, {}));
  // Completed by hand, which keeps the first fetch pending while the second row is pressed.
  platform::task::TaskCompletionSource<std::optional<nlohmann::json>> answer;
  int fetches = 0;
  w.list.hooks.openProfile = [&](const std::string& id) {
    platform::task::Forget(w.manager.GetFriendProfileData(id, [&](std::string) {
      ++fetches;
      return answer.GetTask();
    }));
  };
  w.list.FriendItems[0].profile();
  w.list.FriendItems[1].profile();  // ignored while the first is under way
  EXPECT_EQ(fetches, 1);
  // An empty optional is a failed fetch. After the step the guard that ignored the second press
  // must be released, with no profile shown.
  answer.SetResult(std::optional<nlohmann::json>());
  runtime.Step(0);
  EXPECT_FALSE(w.list.isAnotherProfileOpen);
  EXPECT_FALSE(w.manager.shownProfile.has_value());
}

}  // namespace
}  // namespace network::social
