// SocialClient against the social stand-in over real loopback websockets on
// the stepped clock, and its dispatch against an in-memory socket.
#include "network/social/social_client.h"

#include <map>
#include <mutex>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "tests/network/social/social_world.h"

namespace network::social::testing {
namespace {

using network::social::local::SocialStandIn;
using network::social::local::SocialStandInOptions;

// Keeps the order of the texts, so tests can compare whole sequences. A message without "type"
// yields an empty string; text that is not JSON throws and fails the test.
std::vector<std::string> Types(const std::vector<std::string>& texts) {
  std::vector<std::string> out;
  for (const auto& t : texts) out.push_back(nlohmann::json::parse(t).value("type", ""));
  return out;
}
size_t CountType(const std::vector<std::string>& texts, const std::string& type) {
  size_t n = 0;
  for (const auto& t : Types(texts)) n += t == type ? 1 : 0;
  return n;
}
// Counts entries by module name alone, whatever their message says.
size_t CountLogs(const core::testing::RecordingClientFlow& flow, const std::string& module) {
  size_t n = 0;
  for (const auto& r : flow.eventLogs) n += r.module == module ? 1 : 0;
  return n;
}

class SocialClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SocialStandInOptions o;
    // The service asks here whose token it was given. The first backend that knows the token names
    // the account, and an empty string means that none does. The lock keeps AddPhone and StopAll
    // from changing the list during the walk.
    o.tokenAccount = [this](const std::string& token) {
      std::lock_guard g(backendsLock);
      for (auto* b : backends)
        if (auto account = b->SocialTokenAccount(token); !account.empty()) return account;
      return std::string();
    };
    standIn = std::make_unique<SocialStandIn>(std::move(o));
    ASSERT_TRUE(standIn->Start().ok());
  }
  void TearDown() override { StopAll(); }
  // Phones first: their sockets close before the service stops.
  void StopAll() {
    {
      std::lock_guard g(backendsLock);
      // The list holds raw pointers into the phones, so it is emptied before they are destroyed.
      // The lock is released first, so a lookup arriving during the shutdown finds an empty list
      // and does not wait.
      backends.clear();
    }
    phones.clear();
    standIn->Stop();
  }
  // Adds the phone without a client, so a test can still change the host or the service first. The
  // backend is registered here because the service could not match the phone's token to an account
  // without it.
  Phone& AddPhone() {
    phones.push_back(std::make_unique<Phone>(*standIn));
    std::lock_guard g(backendsLock);
    backends.push_back(phones.back()->world.backend.get());
    return *phones.back();
  }
  // Runs `fn` on `p`'s client with its Runtime bound, then lets every phone settle.
  void Do(Phone& p, const std::function<void(SocialClient&)>& fn) {
    {
      // The scope ends before SettleAll, so this phone's Runtime is not left bound while the
      // others are settled.
      platform::engine::Runtime::Scope scope(p.world.runtime);
      fn(*p.client());
    }
    SettleAll();
  }
  void SettleAll() {
    // One round is not enough when a later phone's step causes a message for an earlier one: a
    // sends, b handles it and answers, and a sees the answer in the second round.
    for (int round = 0; round < 2; ++round)
      for (auto& p : phones) p->Settle();
  }
  Phone& Connected() {
    Phone& p = AddPhone();
    p.CreateClient();
    // EXPECT and not ASSERT, because ASSERT returns without a value and this function returns a
    // reference. The client is tested for null before its flag is read.
    EXPECT_TRUE(p.WaitFor([&] { return p.client() && p.client()->isSocialSocketAlive; }));
    p.Settle();
    return p;
  }

  // Guards backends only; phones is used by the test itself without it.
  std::mutex backendsLock;
  std::vector<backend::local::LocalBackend*> backends;
  std::unique_ptr<SocialStandIn> standIn;
  std::vector<std::unique_ptr<Phone>> phones;
};

TEST_F(SocialClientTest, PingsEveryFifteenSecondsAndAMissedPongReopensWithANewToken) {
  Phone& a = Connected();
  // Opening already reports the page and sends a first ping, so the ping counts below start at 1.
  EXPECT_EQ(Types(standIn->Received(a.id())), (std::vector<std::string>{"page_update", "__ping__"}));
  EXPECT_TRUE(a.client()->isPongReceived);
  ASSERT_EQ(standIn->LastTargets().size(), 1u);
  EXPECT_EQ(standIn->LastTargets()[0], "/social?user_id=" + a.id() + "&current_page=0&token=***");

  // Just short of the 15 s interval no second ping may go out; one more second, 15.5 in all,
  // crosses it.
  a.Advance(14.5);
  EXPECT_EQ(CountType(standIn->Received(a.id()), "__ping__"), 1u);
  a.Advance(1.0);
  EXPECT_EQ(CountType(standIn->Received(a.id()), "__ping__"), 2u);
  EXPECT_TRUE(a.client()->isPongReceived);

  standIn->SetAnswerPings(false);
  // The third ping goes out about 30 s after the opening and stays unanswered. The client waits 7
  // s for a pong, so at 36.5 s the first connection must still stand, and the next second takes it
  // past the limit.
  a.Advance(15.0);
  EXPECT_EQ(CountType(standIn->Received(a.id()), "__ping__"), 3u);
  EXPECT_FALSE(a.client()->isPongReceived);
  a.Advance(6.0);
  EXPECT_EQ(standIn->Openings(a.id()), 1u);
  a.Advance(1.0);
  ASSERT_TRUE(a.WaitFor([&] { return standIn->Openings(a.id()) == 2 && standIn->OpenConnections(a.id()) == 1; }));
  ASSERT_EQ(a.host.tokens.size(), 2u);
  // A new opening must fetch its own token and not reuse the earlier one.
  EXPECT_NE(a.host.tokens[0], a.host.tokens[1]);
  EXPECT_EQ(a.host.tokenRequests, 2);
}

TEST_F(SocialClientTest, TenOpeningsWithoutAnyMessageDestroyTheClient) {
  standIn->SetSilent(true);
  Phone& a = AddPhone();
  a.CreateClient();
  ASSERT_TRUE(a.WaitFor([&] { return a.client() && a.client()->isSocialSocketAlive; }));
  // Steps of 8 s outlast the 7 s pong wait, so the openings follow one another. The loop ends once
  // the client is gone, and 30 rounds bound it if that never happens.
  for (int i = 0; i < 30 && a.client(); ++i) a.Advance(8.0);
  EXPECT_EQ(a.client(), nullptr);
  EXPECT_EQ(a.host.tokenRequests, 10);
  // One less than the token requests: the tenth fetch is counted, but the client is destroyed
  // before that opening reaches the service.
  EXPECT_EQ(standIn->Openings(a.id()), 9u);
  EXPECT_EQ(CountLogs(*a.flow, "SocialClientClearAndDestroy"), 1u);
  EXPECT_TRUE(a.WaitFor([&] { return standIn->OpenConnections(a.id()) == 0; }));
}

TEST_F(SocialClientTest, TenFailedTokenFetchesMakeTenRequestsAndOneFatalEntry) {
  Phone& a = AddPhone();
  a.host.tokenFails = true;
  a.CreateClient();
  // A single Pump is enough for all ten attempts, so the retries do not wait for stepped time to
  // pass.
  a.Pump();
  EXPECT_EQ(a.host.tokenRequests, 10);
  EXPECT_EQ(CountLogs(*a.flow, "SocialClientInitializeSocket"), 1u);
  // A resume starts one more opening; the count is not reset by it.
  Do(a, [](SocialClient& c) { c.SocialClientOnApplicationPause(false); });
  // The count is already at its limit, so this one failure brings its own log entry at once and no
  // new series of ten.
  EXPECT_EQ(a.host.tokenRequests, 11);
  EXPECT_EQ(CountLogs(*a.flow, "SocialClientInitializeSocket"), 2u);
  // With the token back, the next opening succeeds.
  a.host.tokenFails = false;
  Do(a, [](SocialClient& c) { c.SocialClientOnApplicationPause(false); });
  ASSERT_TRUE(a.WaitFor([&] { return a.client()->isSocialSocketAlive; }));
  // Only a successful opening clears the count, which gives later failures their full number of
  // attempts again.
  EXPECT_EQ(a.client()->initializeSocketRetryCount, 0);
}

TEST_F(SocialClientTest, PauseSendsOfflineAndSuppressesThePongCheckResumeReportsThePageAgain) {
  Phone& a = Connected();
  standIn->SetAnswerPings(false);
  a.Advance(15.25);  // a ping now waits for its pong
  Do(a, [](SocialClient& c) { c.SocialClientOnApplicationPause(true); });
  EXPECT_TRUE(standIn->Offline(a.id()));
  // Well past the 7 s pong wait and past a ping interval, yet a paused client neither reopens nor
  // pings.
  a.Advance(20.0);
  EXPECT_EQ(standIn->Openings(a.id()), 1u);
  EXPECT_EQ(CountType(standIn->Received(a.id()), "__ping__"), 2u);
  // Answers are switched on before the resume, so the ping it sends gets its pong.
  standIn->SetAnswerPings(true);
  Do(a, [](SocialClient& c) { c.SocialClientOnApplicationPause(false); });
  // The resume reuses the open connection: the page report and ping follow "offline" in the same
  // record, and the number of openings stays 1.
  EXPECT_EQ(Types(standIn->Received(a.id())),
            (std::vector<std::string>{"page_update", "__ping__", "__ping__", "offline", "page_update", "__ping__"}));
  EXPECT_FALSE(standIn->Offline(a.id()));
  EXPECT_EQ(standIn->Openings(a.id()), 1u);
}

TEST_F(SocialClientTest, AFriendRequestTravelsBetweenTwoPhonesAndBecomesAFriendship) {
  Phone& a = Connected();
  Phone& b = Connected();
  Do(a, [&](SocialClient& c) { c.AddFriend(b.id()); });
  EXPECT_EQ(b.host.Count("FillFriendRequestPanelData " + a.id()), 1u);
  // Both lists are dereferenced below, so a missing one must end the test here.
  ASSERT_TRUE(a.host.lastList && b.host.lastList);
  ASSERT_EQ(a.host.lastList->requests.size(), 1u);
  // The same request appears in both lists and differs by side: the sender's entry names the
  // receiver with isSender set, the receiver's entry names the sender without it.
  EXPECT_TRUE(a.host.lastList->requests[0].isSender);
  EXPECT_EQ(a.host.lastList->requests[0].user.id, b.id());
  ASSERT_EQ(b.host.lastList->requests.size(), 1u);
  EXPECT_FALSE(b.host.lastList->requests[0].isSender);

  Do(b, [&](SocialClient& c) { c.RespondFriendRequest(a.id(), true); });
  EXPECT_EQ(b.host.Count("CloseRequest"), 1u);
  EXPECT_EQ(standIn->Friends(a.id()), (std::vector<std::string>{b.id()}));
  // Phone a did nothing in this step; its list changed because the service told it of b's answer.
  ASSERT_EQ(a.host.lastList->friends.size(), 1u);
  EXPECT_TRUE(a.host.lastList->requests.empty());
  EXPECT_EQ(a.host.lastList->friends[0].user.id, b.id());
  EXPECT_TRUE(a.host.lastList->friends[0].isOnline);
  ASSERT_EQ(b.host.lastList->friends.size(), 1u);

  // A second request to a friend is refused with the service's error text.
  Do(a, [&](SocialClient& c) { c.AddFriend(b.id()); });
  EXPECT_EQ(a.host.Count("FadingText Already friends"), 1u);
}

TEST_F(SocialClientTest, InvitationsAreAcceptedDeclinedOrWithdrawn) {
  enum class Answer { Accept, Decline, Withdraw };
  for (Answer answer : {Answer::Accept, Answer::Decline, Answer::Withdraw}) {
    SCOPED_TRACE(static_cast<int>(answer));
    // gtest calls SetUp once per test, so the loop rebuilds service and phones itself. Otherwise
    // calls counted for one answer would add to the next.
    StopAll();
    SetUp();
    Phone& a = AddPhone();
    Phone& b = AddPhone();
    // Stored directly in the service before either client connects, which spares the test a friend
    // request round.
    standIn->AddFriendship(a.id(), b.id());
    for (Phone* p : {&a, &b}) {
      p->CreateClient();
      ASSERT_TRUE(p->WaitFor([&] { return p->client() && p->client()->isSocialSocketAlive; }));
    }
    SettleAll();
    FriendlyMatchPlayerData me;
    me.user_basic_data = a.host.CurrentUser();
    me.hero = {"h1", 2};
    Do(a, [&](SocialClient& c) { c.CreateMatch("pvp", b.id(), me); });
    EXPECT_EQ(a.host.Count("ShowWaitingForOpponent cancellable"), 1u);
    ASSERT_EQ(b.host.Count("FillMatchRequestPanelData " + a.id() + " pvp"), 1u);
    // The invitation is read from the last message b's host received. The ASSERT above makes sure
    // one arrived, and the code is kept because b must use it to accept.
    const int32_t room = b.host.messages.back().invitation->roomCode;
    EXPECT_GT(room, 0);
    ASSERT_TRUE(a.host.lastList);
    EXPECT_EQ(b.host.lastList->friends.at(0).isWaitingForMatch, true);

    switch (answer) {
      case Answer::Accept:
        Do(b, [&](SocialClient& c) {
          c.roomCodeForFriendlyMatch = room;  // as the invitation popup stores it
          c.RespondMatchRequest(a.id(), true, "pvp");
        });
        // The two sides connect differently: the invited phone passes the room code it stored, the
        // inviter passes 0.
        EXPECT_EQ(b.host.Count("FriendlyMatchmakingConnect " + std::to_string(room)), 1u);
        EXPECT_EQ(a.host.Count("FriendlyMatchmakingConnect 0"), 1u);
        EXPECT_EQ(a.host.Count("SetMatchmakingCancelButtonActive 0"), 1u);
        break;
      case Answer::Decline:
        // A decline must reach the inviter as a cancelled match, and neither phone may go on to
        // matchmaking.
        Do(b, [&](SocialClient& c) { c.RespondMatchRequest(a.id(), false, "pvp"); });
        EXPECT_EQ(a.host.Count("ToggleFriendlyMatchCanceledPanel 1"), 1u);
        EXPECT_EQ(a.host.Count("FriendlyMatchmakingConnect"), 0u);
        EXPECT_EQ(b.host.Count("FriendlyMatchmakingConnect"), 0u);
        break;
      case Answer::Withdraw:
        {
          // The cancel action is a callback that the host was given, not a client method, so Do()
          // does not fit. The Runtime is bound and the phones are settled by hand.
          platform::engine::Runtime::Scope scope(a.world.runtime);
          a.host.cancelWaiting();
        }
        SettleAll();
        EXPECT_EQ(a.host.Count("CloseMatchMakingSearchPanel"), 1u);
        EXPECT_EQ(b.host.Count("CloseRequest"), 1u);
        break;
    }
  }
}

// ---- dispatch against an in-memory socket ----

struct FakeSocket : platform::ws::TextSocket {
  // Kept so that a test can raise open, message and close events itself, as a socket would.
  platform::ws::TextSocketEvents events;
  std::string url;
  std::vector<std::string> sent;
  bool open = false;
  // Only records the address. The socket stays in its connecting state until a test opens it.
  void Connect(const std::string& u) override { url = u; }
  void Send(std::string text) override { sent.push_back(std::move(text)); }
  // Raises no close event; a test that needs one calls on_close itself.
  void Close() override { open = false; }
  bool IsOpen() const override { return open; }
};

// A client on its own Runtime with fake sockets and a recording host. The scope is a member, so
// the Runtime stays bound for the object's whole life and tests can call the client directly.
struct FakeWorld {
  platform::engine::Runtime runtime;
  platform::engine::Runtime::Scope scope{runtime};
  RecordingHost host;
  std::vector<FakeSocket*> sockets;  // owned by the client while current
  SocialClient* client = nullptr;

  FakeWorld() {
    client = runtime.CreateGameObject("SocialClient")->AddComponent<SocialClient>();
    SocialClientOptions o;
    o.endpoints.development = "ws://social.test/social";
    // The client gets ownership and the test keeps a raw pointer. An earlier entry may point to a
    // socket already dropped, so only the last one is dereferenced and the vector's size serves as
    // the count of openings.
    o.makeSocket = [this](platform::ws::TextSocketEvents e, platform::ws::TextSocketOptions) {
      auto s = std::make_unique<FakeSocket>();
      s->events = std::move(e);
      sockets.push_back(s.get());
      return s;
    };
    client->Configure(&host, std::move(o));
    // A step of 0 runs a frame without moving the clock, so the ping and pong times are untouched.
    runtime.Step(0);  // Start: the first opening
  }
  FakeSocket& last() { return *sockets.back(); }
  void Open() {
    // Set before the event, so that the client finds IsOpen() true when it reacts and can send.
    last().open = true;
    last().events.on_open();
    runtime.Step(0);
  }
  // The message is only queued here; the client acts on it in a later step.
  void Receive(const std::string& text) { last().events.on_message(text); }
};

TEST(SocialClientDispatchTest, PopupsAndTextsOnlyOnMenuPagesTheFriendListOnEvery) {
  const std::string inv =
      R"({"type":5,"data":{"room_code":77,"game_mode":"pvp","user":{"hero":{"id":"h","level":1},"deck":[],)"
      R"("user_basic_data":{"id":"inviter","name":"n","avatar_index":1,"trophy":1}}}})";
  // Gives one incoming text and the exact host calls it must cause, in order. An empty list means
  // that the message must leave the host alone.
  struct Case {
    std::string text;
    std::vector<std::string> onMenu;  // on MAIN_MENU and FRIEND_LIST; nothing on MATCH unless `everyPage`
    bool everyPage = false;
  } cases[] = {
      {R"({"type":-1,"data":{"error":"Not friends"}})", {"FadingText Not friends"}},
      {R"({"type":0,"data":{"user":{"id":"x1","name":"Cy","avatar_index":4}}})", {"FillFriendRequestPanelData x1"}},
      {R"({"type":0})", {"FillFriendRequestPanelData (previous)"}},
      {R"({"type":4,"data":{"friends":[],"friend_requests":[]}})", {"UpdateFriendData"}, true},
      {inv, {"FillMatchRequestPanelData inviter pvp"}},
      {R"({"type":6,"data":{"is_accepted":true}})",
       {"SetMatchmakingCancelButtonActive 0", "FriendlyMatchmakingConnect 0"}},
      {R"({"type":6,"data":{"is_accepted":false}})", {"ToggleFriendlyMatchCanceledPanel 1"}},
      {R"({"type":7})", {"CloseRequest"}},
      {R"({"type":1})", {}},
      {R"({"type":8,"data":{"user_id":"u9"}})", {}},
      // Refused whole: nothing happens and the block count stays.
      {R"({"type":12})", {}},
      {R"([4])", {}},
      // A request or invitation from the player's own id is not for this player.
      {R"({"type":0,"data":{"user":{"id":"me","name":"Me","avatar_index":1}}})", {}},
  };
  for (ClientPages page : {ClientPages::MAIN_MENU, ClientPages::FRIEND_LIST, ClientPages::MATCH}) {
    for (const auto& c : cases) {
      // A new world per case, so that no queued message or stored content carries over to the
      // next.
      FakeWorld w;
      w.Open();
      w.client->SetPage(page);
      // Opening and changing the page may call the host too. Those calls are dropped so that only
      // the message's effects are compared.
      w.host.calls.clear();
      w.Receive(c.text);
      w.runtime.Step(0);
      // On MATCH the friend list message still gives UpdateFriendData, while type 7 must give
      // nothing.
      const bool acts = page != ClientPages::MATCH || c.everyPage;
      EXPECT_EQ(w.host.calls, acts ? c.onMenu : std::vector<std::string>{})
          << c.text << " page " << static_cast<int>(page);
    }
  }
}

TEST(SocialClientDispatchTest, OneMessagePerFrameAndAnyMessageResetsTheOpeningCount) {
  FakeWorld w;
  w.Open();
  EXPECT_EQ(w.client->initializeSocketBlockCount, 1);
  for (int i = 0; i < 3; ++i) w.Receive(R"({"type":7})");
  w.Receive(R"({"type":"bad"})");
  // The malformed text is queued like the others: decoding happens when its turn comes, not on
  // arrival.
  EXPECT_EQ(w.client->QueuedMessages(), 4u);
  w.runtime.Step(0);
  EXPECT_EQ(w.host.Count("CloseRequest"), 1u);
  EXPECT_EQ(w.client->initializeSocketBlockCount, 0);
  // Three more frames: two take the remaining valid messages, making three calls, and the last one
  // uses up the malformed text without a call.
  w.runtime.Step(0);
  w.runtime.Step(0);
  w.runtime.Step(0);
  EXPECT_EQ(w.host.Count("CloseRequest"), 3u);
  EXPECT_EQ(w.client->QueuedMessages(), 0u);
}

TEST(SocialClientDispatchTest, ConnectingSocketsAreLeftAloneAndTheNextOpeningCarriesThePage) {
  FakeWorld w;
  w.Open();
  ASSERT_EQ(w.sockets.size(), 1u);
  EXPECT_EQ(w.last().url, "ws://social.test/social?user_id=me&current_page=0&token=token-1");
  // No pong: after 7 s the client drops the socket and opens a new one.
  w.runtime.Step(7.1f);
  // The second socket is never opened in this test, so it stays connecting through the steps that
  // follow.
  ASSERT_EQ(w.sockets.size(), 2u);
  // The page set while the new socket connects goes into nothing now...
  w.client->SetPage(ClientPages::FRIEND_LIST);
  // ...and the ping ticks at 15 s and 30 s leave the connecting socket alone.
  for (int i = 0; i < 100; ++i) w.runtime.Step(0.25f);
  EXPECT_EQ(w.sockets.size(), 2u);
  EXPECT_TRUE(w.last().sent.empty());
  // A fresh opening reports the page in its address and, once open, by page_update.
  w.client->ReconnectToWebSocket();
  // An explicit reconnect does replace a connecting socket, unlike the ping ticks. It is the third
  // opening, hence token-3.
  ASSERT_EQ(w.sockets.size(), 3u);
  EXPECT_EQ(w.last().url, "ws://social.test/social?user_id=me&current_page=1&token=token-3");
  w.Open();
  ASSERT_FALSE(w.last().sent.empty());
  EXPECT_EQ(w.last().sent[0], ToText(MakePageUpdate(ClientPages::FRIEND_LIST)));
}

TEST(SocialClientDispatchTest, EventsOfADroppedSocketNeverReachTheClient) {
  FakeWorld w;
  w.Open();
  // Copied before the reconnect, because the socket that holds these callbacks is dropped by it.
  auto oldEvents = w.last().events;  // what a socket thread may still hold
  w.client->ReconnectToWebSocket();
  oldEvents.on_message(R"({"type":7})");
  oldEvents.on_close(1006, "");
  // Two frames, so that anything wrongly queued by the old callbacks would have been handled and
  // seen.
  w.runtime.Step(0);
  w.runtime.Step(0);
  EXPECT_EQ(w.host.Count("CloseRequest"), 0u);
  EXPECT_EQ(w.client->QueuedMessages(), 0u);
  // And once the client is gone, a late open or close is dropped.
  auto current = w.last().events;
  platform::engine::Object::Destroy(&w.client->gameObject());
  // The step lets the destruction take effect. After it w.client is not touched; the test passes
  // if the late callbacks do no harm to a client that no longer exists.
  w.runtime.Step(0);
  current.on_open();
  current.on_close(1000, "");
  w.runtime.Step(0);
}

}  // namespace
}  // namespace network::social::testing
