// The social screens over the social client: a pushed friend list drawn as
// rows whose buttons answer through the client, the list's popups, the
// incoming invitation popup, and the end screen's add-friend request.
#include "client/social_screens.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "client/client_screens.h"
#include "client/connection_manager.h"
#include "client/loading_manager.h"
#include "client/matchmaking_screens.h"
#include "gui/screen_parts.h"
#include "platform/ui/rect_transform.h"
#include "core/service.h"
#include "core/services/host_and_social.h"
#include "core/user.h"
#include "platform/ui/text.h"
#include "core/client_manager.h"
#include "platform/engine/runtime.h"
#include "platform/ui/widgets.h"

namespace client {
namespace {

using namespace network::social;
using nlohmann::json;
using gui::parts::Canvas;

// The test side of the client's connection: the events are called to play the service, and Send
// adds to a list the world owns. IsOpen is true from the start, so opening is told by on_open
// alone.
struct Socket : platform::ws::TextSocket {
  platform::ws::TextSocketEvents events;
  std::vector<std::string>* sent = nullptr;
  void Connect(const std::string&) override {}
  void Send(std::string text) override { sent->push_back(std::move(text)); }
  void Close() override {}
  bool IsOpen() const override { return true; }
};

// A phone on its main menu with the social client on a recorded socket and
// the social screens.
struct SocialWorld {
  // The order matters: the scenes are added before one is loaded, the client exists before its
  // host is read, and the screen is built last on that host.
  SocialWorld() {
    for (int i = 0; i <= kMainMenuScene; ++i)
      runtime.scenes().AddScene("scene" + std::to_string(i), [](platform::engine::Runtime&) {});
    runtime.scenes().LoadScene(kMainMenuScene);
    root = &core::ClientManager::Boot(runtime, core::AppRole::Client);
    SocialClientOptions o;
    o.endpoints.development = "ws://social.test/social";
    o.makeSocket = [this](platform::ws::TextSocketEvents e, platform::ws::TextSocketOptions) {
      auto s = std::make_unique<Socket>();
      s->events = std::move(e);
      s->sent = &sent;
      socket = s.get();
      return s;
    };
    auto token = []() -> platform::task::Task<std::optional<std::string>> { co_return std::string("t"); };
    client = MakeSocialClient(runtime, token, o);
    // The socket is made during this step; before it the pointer used on the next line is still
    // null.
    runtime.Step(0);
    socket->events.on_open();
    runtime.Step(0);
    host = dynamic_cast<ClientSocialHost*>(client->host());
    screen = runtime.CreateGameObject("SocialScreen")->AddComponent<SocialScreen>();
    screen->Build(*host, nullptr);
    runtime.Step(0);
  }
  // Runs two steps, both of zero time: the message reaches the client and then the screens get a
  // frame to draw it, while timed effects stand still.
  void Push(const std::string& text) {
    socket->events.on_message(text);
    runtime.Step(0);
    runtime.Step(0);
  }
  // Needs at least one sent message; back() on an empty list is undefined.
  json Last() const { return json::parse(sent.back()); }

  platform::engine::Runtime runtime;
  platform::engine::Runtime::Scope scope{runtime};
  core::ClientManager* root = nullptr;
  std::vector<std::string> sent;
  Socket* socket = nullptr;
  SocialClient* client = nullptr;
  ClientSocialHost* host = nullptr;
  SocialScreen* screen = nullptr;
};

// Returns JSON text to be joined into a pushed list. The name is "N" plus the id, so id "on" is
// drawn as "Non".
std::string Friend(const std::string& id, bool online, bool inMatch) {
  return json{{"is_online", online},
              {"is_in_match", inMatch},
              {"is_waiting_for_match", false},
              {"user_data", {{"id", id}, {"name", "N" + id}, {"trophy", 100}, {"avatar_index", 1}}}}
      .dump();
}
// Built like a friend entry, with avatar 2 to tell requests from friends. With sender true it is a
// request this player sent, which gets the cancel button; false is one to be answered.
std::string Request(const std::string& id, bool sender) {
  return json{{"is_sender", sender},
              {"expires_at", 1},
              {"user_data", {{"id", id}, {"name", "N" + id}, {"trophy", 5}, {"avatar_index", 2}}}}
      .dump();
}

// The pushed entries become rows in this order: Row0 on, Row1 busy, Row2 off, Row3 sent, Row4
// asks. The presses below count on that mapping when they check the id that was sent.
TEST(SocialScreensTest, TheFriendListDrawsEachRowsButtonsAndTheyAnswerThroughTheClient) {
  SocialWorld w;
  w.Push(R"({"type":4,"data":{"friends":[)" + Friend("on", true, false) + "," + Friend("busy", true, true) + "," +
         Friend("off", false, false) + R"(],"friend_requests":[)" + Request("sent", true) + "," +
         Request("asks", false) + "]}}");
  // Gives pictures readable names, so that a sprite check tells which avatar index reached the
  // row.
  w.screen->avatarPicture = [](int32_t avatar) { return "avatar" + std::to_string(avatar); };
  ASSERT_TRUE(PressButton("SocialCanvas/SocialButton"));
  w.runtime.Step(0);
  // Requests count too: 3 friends plus 2 requests give 5.
  EXPECT_EQ(TextAt("FriendList/AllFriends"), "All Friends 5/30");
  // Each row shows its player's avatar: the friends' 1, the requests' 2.
  EXPECT_EQ(SpriteAt("Rows/Row0/Avatar"), "avatar1");
  EXPECT_EQ(SpriteAt("Rows/Row4/Avatar"), "avatar2");
  EXPECT_TRUE(IsShown("Rows/Row4/Avatar"));
  EXPECT_FALSE(IsShown("FriendList/NoFriendsSection"));
  // Online first, then offline, sent and received requests.
  EXPECT_EQ(TextAt("Rows/Row0/UserName"), "Non");
  EXPECT_TRUE(IsShown("Rows/Row0/MatchButton"));
  EXPECT_FALSE(IsShown("Rows/Row1/MatchButton"));  // in a match: only remove
  EXPECT_TRUE(IsShown("Rows/Row1/RemoveButton"));
  EXPECT_TRUE(IsShown("Rows/Row3/CancelButton"));
  EXPECT_TRUE(IsShown("Rows/Row3/WaitingButton"));
  EXPECT_FALSE(IsShown("Rows/Row3/ProfileButton"));

  ASSERT_TRUE(PressButton("Rows/Row4/AcceptButton"));
  EXPECT_EQ(w.Last()["type"], "respond_friend_request");
  EXPECT_EQ(w.Last()["data"]["user_id"], "asks");
  ASSERT_TRUE(PressButton("Rows/Row3/CancelButton"));
  EXPECT_EQ(w.Last()["type"], "cancel_friend_request");

  ASSERT_TRUE(PressButton("Rows/Row2/RemoveButton"));
  // The row's button opens a question first, and the panel's button has to send the id of the row
  // that opened it.
  ASSERT_TRUE(IsShown("FriendList/DeleteFriendPanel"));
  ASSERT_TRUE(PressButton("DeleteFriendPanel/DeleteFriendButton"));
  EXPECT_EQ(w.Last()["type"], "remove_friend");
  EXPECT_EQ(w.Last()["data"]["user_id"], "off");
  EXPECT_FALSE(IsShown("FriendList/DeleteFriendPanel"));

  ASSERT_TRUE(PressButton("FriendList/AddFriendButton"));
  // The player is asked for by id: the typed text goes out as user_id unchanged.
  w.screen->addFriendInput()->SetText("new-friend");
  ASSERT_TRUE(PressButton("AddFriendPanel/ConfirmButton"));
  EXPECT_EQ(w.Last()["type"], "add_friend");
  EXPECT_EQ(w.Last()["data"]["user_id"], "new-friend");

  // A smaller update hides the rows it no longer holds.
  w.Push(R"({"type":4,"data":{"friends":[)" + Friend("on", true, false) + R"(],"friend_requests":[]}})");
  // A push replaces the whole list, so five rows shrink to one and the row objects left over must
  // be hidden.
  EXPECT_TRUE(IsShown("Rows/Row0"));
  EXPECT_FALSE(IsShown("Rows/Row1"));

  // A friend's profile: the avatar, then the deck's cards (hero first), a
  // card of an unknown kind its placeholder and no tile past the deck.
  w.screen->cardPicture = [](int32_t index, bool hero) { return (hero ? "hero" : "unit") + std::to_string(index); };
  FriendProfileTexts profile;
  profile.username = "Non";
  profile.avatarIndex = 4;
  profile.heroIndex = 2;
  // Card0 is the hero and the units follow, so two units fill Card1 and Card2 and Card3 stays
  // hidden. The -1 is passed on to cardPicture as it is, which gives "unit-1".
  profile.unitTiles = {7, -1};
  w.host->friends.shownProfile = profile;
  w.runtime.Step(0);
  EXPECT_EQ(SpriteAt("FriendProfilePanel/Avatar"), "avatar4");
  EXPECT_EQ(SpriteAt("FriendProfilePanel/Card0"), "hero2");
  EXPECT_EQ(SpriteAt("FriendProfilePanel/Card1"), "unit7");
  EXPECT_EQ(SpriteAt("FriendProfilePanel/Card2"), "unit-1");
  EXPECT_FALSE(IsShown("FriendProfilePanel/Card3"));
  w.screen->CloseFriendProfilePanel();

  ASSERT_TRUE(PressButton("FriendList/CloseButton"));
  EXPECT_EQ(w.client->currentPage, ClientPages::MAIN_MENU);
}

TEST(SocialScreensTest, APlayerWhoMayNotJoinCoopSeesWhyAndSendsNoInvitation) {
  SocialWorld w;
  auto* user = w.runtime.CreateGameObject("User")->AddComponent<core::User>();
  // With no matches left, the count of ads decides the message: 0 asks to wait, 3 offers an ad.
  user->CoopRemainingMatches = 0;
  ASSERT_TRUE(PressButton("SocialCanvas/SocialButton"));
  struct Case {
    int32_t adsLeft;
    std::string message;
  };
  for (const Case& c : {Case{0, "Wait until your Co-Op rights are filled."}, Case{3, "Watch an ad to play Co-Op."}}) {
    SCOPED_TRACE(c.adsLeft);
    user->CoopRemainingAdCount = c.adsLeft;
    // Taken after the world's start-up traffic, so an equal size later proves that the press sent
    // nothing.
    const size_t sent = w.sent.size();
    w.screen->OpenFriendlyMatchPopUp("friend");
    ASSERT_TRUE(PressButton("FriendlyMatchPanel/FriendlyCoopButton"));
    w.runtime.Step(0);
    EXPECT_EQ(w.sent.size(), sent);
    EXPECT_TRUE(IsShown("SocialCanvas/FloatingText"));
    EXPECT_EQ(w.screen->floatingText()->text(), c.message);
    // The text is still up after 1.9 s and gone after 1.9 + 0.2 = 2.1 s. The loop needs it gone,
    // as the next case has to show it anew.
    w.runtime.Step(1.9f);
    EXPECT_TRUE(IsShown("SocialCanvas/FloatingText"));
    w.runtime.Step(0.2f);
    EXPECT_FALSE(IsShown("SocialCanvas/FloatingText"));
  }
  // The service's error text is the same floating message.
  w.Push(R"({"type":-1,"data":{"error":"No such player"}})");
  EXPECT_TRUE(IsShown("SocialCanvas/FloatingText"));
  EXPECT_EQ(w.screen->floatingText()->text(), "No such player");
}

// The invitation starts in the client and must come up in the waiting view, so both the search
// panel and the menu's panel are built by hand before CreateMatch.
TEST(SocialScreensTest, ASentInvitationWaitsOnTheSearchingViewAndItsCancelWithdrawsItOnce) {
  SocialWorld w;
  auto* canvas = Canvas("LoadingOverlay", 100);
  auto* search = canvas->AddComponent<MatchMakingSearchPanel>();
  search->Build(platform::ui::Rt(*canvas));
  auto* menu = Canvas("MainMenuCanvas", 20);
  menu->AddComponent<MatchMakingPanel>()->Initialize(platform::ui::Rt(*menu), {});
  w.client->CreateMatch("pvp", "friend", {});
  w.runtime.Step(0);
  EXPECT_EQ(w.Last()["type"], "create_match");
  auto& loading = LoadingManager::Of(w.runtime);
  EXPECT_TRUE(loading.CheckIfMatchmakingPanelIsActive());
  EXPECT_EQ(search->statusText(), "Waiting for opponent");
  ASSERT_TRUE(PressButton("MatchmakingArea/CancelButton"));
  w.runtime.Step(0);
  EXPECT_EQ(w.Last()["type"], "cancel_match_request");
  // The button can still be pressed a second time; the equal size afterwards shows that the
  // invitation is withdrawn only once.
  const size_t sent = w.sent.size();
  ASSERT_TRUE(PressButton("MatchmakingArea/CancelButton"));
  w.runtime.Step(0);
  EXPECT_EQ(w.sent.size(), sent);
}

TEST(SocialScreensTest, ARefusedInvitationShowsTheCancelledPopupWhoseOkClosesTheWaitingView) {
  SocialWorld w;
  // The overlay asks for its connection manager through this function and gets null, so the popup
  // has to work without one.
  w.runtime.CreateGameObject("FlowOverlay")->AddComponent<FlowOverlay>()->Build([]() -> ConnectionManager* {
    return nullptr;
  });
  auto* menu = Canvas("MainMenuCanvas", 20);
  menu->AddComponent<MatchMakingPanel>()->Initialize(platform::ui::Rt(*menu), {});
  auto& loading = LoadingManager::Of(w.runtime);
  w.client->CreateMatch("pvp", "friend", {});
  w.runtime.Step(0);
  // The waiting view must be up before the refusal arrives, or the later checks that it stays and
  // then closes would prove nothing.
  ASSERT_TRUE(IsShown("LoadingCanvas/MatchmakingArea"));
  EXPECT_FALSE(IsShown("LoadingOverlay/FriendlyMatchCanceledPanel"));

  w.Push(R"({"type":6,"data":{"is_accepted":false}})");
  ASSERT_TRUE(IsShown("LoadingOverlay/FriendlyMatchCanceledPanel"));
  EXPECT_EQ(TextAt("FriendlyMatchCanceledPanel/PopUp/Text"), "Your friend has declined your invitation");
  // The box grows from 0.8 to full size in 0.2 s, over the waiting view.
  platform::ui::RectTransform* found = nullptr;
  for (auto* rt : platform::engine::Object::FindObjectsOfType<platform::ui::RectTransform>())
    if (ObjectPath(rt->gameObject()).ends_with("FriendlyMatchCanceledPanel/PopUp")) found = rt;
  ASSERT_NE(found, nullptr);
  auto& box = *found;
  // Push stepped with zero time, so the growth still stands at its first value.
  EXPECT_FLOAT_EQ(box.localScale().x, 0.8f);
  // 0.25 s is more than the 0.2 s the growth takes. Without a stop at the end, 0.8 + 0.2 * 1.25
  // would give 1.05.
  w.runtime.Step(0.25f);
  EXPECT_FLOAT_EQ(box.localScale().x, 1.0f);
  EXPECT_TRUE(IsShown("LoadingCanvas/MatchmakingArea"));

  ASSERT_TRUE(PressButton("FriendlyMatchCanceledPanel/PopUp/OkButton"));
  w.runtime.Step(0);
  EXPECT_FALSE(IsShown("LoadingOverlay/FriendlyMatchCanceledPanel"));
  EXPECT_FALSE(loading.CheckIfMatchmakingPanelIsActive());
  EXPECT_FALSE(IsShown("LoadingOverlay/LoadingCanvas"));

  // The answered invitation is not withdrawn by the next search's cancel.
  const size_t sent = w.sent.size();
  // Opens the view for an ordinary search. A refused invitation still held by the client would
  // make this cancel send cancel_match_request.
  loading.EnableMatchMakingPanel(true);
  w.runtime.Step(0);
  ASSERT_TRUE(PressButton("MatchmakingArea/CancelButton"));
  w.runtime.Step(0);
  EXPECT_EQ(w.sent.size(), sent);
}

TEST(SocialScreensTest, AnInvitationPopupShowsTheInvitersDeckAndItsAnswerReachesTheService) {
  SocialWorld w;
  w.Push(R"({"type":5,"data":{"room_code":77,"game_mode":"pvp","user":{"hero":{"id":"h","level":3},)"
         R"("deck":[{"id":"u1","level":2}],"user_basic_data":{"id":"inviter","name":"Bo","avatar_index":1,"trophy":1}}}})");
  w.screen->cardPicture = [](int32_t index, bool hero) { return (hero ? "hero" : "unit") + std::to_string(index); };
  w.runtime.Step(0);
  ASSERT_TRUE(IsShown("SocialCanvas/MatchRequestPopup"));
  EXPECT_EQ(TextAt("MatchRequestPopup/Text"), "Bo invites you to a friendly battle");
  // The deck as card pictures with their levels, not content indexes; cards
  // this phone does not know show their kind's placeholder.
  EXPECT_EQ(SpriteAt("MatchRequestPopup/Card0"), "hero-1");
  EXPECT_EQ(TextAt("MatchRequestPopup/Level0"), "LVL.3");
  EXPECT_EQ(SpriteAt("MatchRequestPopup/Card1"), "unit-1");
  EXPECT_EQ(TextAt("MatchRequestPopup/Level1"), "LVL.2");
  // Unlike a friend's profile, the popup keeps its slots: the deck has one unit, yet Card5 is
  // shown, with an empty level.
  EXPECT_TRUE(IsShown("MatchRequestPopup/Card5"));
  EXPECT_EQ(TextAt("MatchRequestPopup/Level5"), "");
  ASSERT_TRUE(PressButton("MatchRequestPopup/RejectButton"));
  EXPECT_EQ(w.Last()["type"], "respond_match_request");
  EXPECT_EQ(w.Last()["data"]["is_accepted"], false);
  w.runtime.Step(0);
  EXPECT_FALSE(IsShown("SocialCanvas/MatchRequestPopup"));
}

TEST(SocialScreensTest, TheEndScreenAsksForTheBotOrTheOpponentById) {
  SocialWorld w;
  // Looked up in the runtime by its interface, so the calls below name neither the client nor the
  // screen to send a request.
  auto* requests = core::Service<core::EndScreenFriendRequests>::Get(w.runtime);
  ASSERT_NE(requests, nullptr);
  // A bot goes out with its name and avatar in bot_data.
  requests->AddOpponentAsFriend(true, "Bot Bob", 3);
  EXPECT_EQ(w.Last()["type"], "add_friend");
  EXPECT_EQ(w.Last()["data"]["is_bot"], true);
  EXPECT_EQ(w.Last()["data"]["bot_data"]["name"], "Bot Bob");
  EXPECT_EQ(w.Last()["data"]["bot_data"]["avatar_index"], 3);

  // For a real opponent the id comes from the client manager, not from the arguments: "Rival" is
  // only the name.
  w.root->opponentId = "rival";
  EXPECT_FALSE(requests->CheckIfOpponentIsFriend());
  requests->AddOpponentAsFriend(false, "Rival", 0);
  EXPECT_EQ(w.Last()["data"]["user_id"], "rival");
  EXPECT_EQ(w.Last()["data"]["is_bot"], false);
  w.Push(R"({"type":4,"data":{"friends":[)" + Friend("rival", false, false) + R"(],"friend_requests":[]}})");
  // The answer follows the pushed friend list, where rival is offline and still counts.
  EXPECT_TRUE(requests->CheckIfOpponentIsFriend());
}

}  // namespace
}  // namespace client
