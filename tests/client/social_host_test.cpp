// The phone's social wiring: what the service pushes reaches the friend list
// and the popups, and their buttons answer through the social client.
#include "client/social_host.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "client/connection_manager.h"
#include "platform/engine/runtime.h"

namespace client {
namespace {

using namespace network::social;

// Stands in for the connection: a test plays the service by calling the stored events, and Send
// records what the client wrote. sent starts null and belongs to the test, so it must be set
// before the first Send.
struct Socket : platform::ws::TextSocket {
  platform::ws::TextSocketEvents events;
  std::vector<std::string>* sent = nullptr;
  void Connect(const std::string&) override {}
  void Send(std::string text) override { sent->push_back(std::move(text)); }
  void Close() override {}
  bool IsOpen() const override { return true; }
};

// An object without a type gives an empty string; text that is not JSON throws.
std::string TypeOf(const std::string& text) { return nlohmann::json::parse(text).value("type", ""); }

TEST(ClientSocialHostTest, PushedRequestsAndInvitationsAreAnsweredThroughTheClient) {
  platform::engine::Runtime runtime;
  platform::engine::Runtime::Scope scope(runtime);
  // Popups show on the main menu only.
  for (int i = 0; i <= kMainMenuScene; ++i) runtime.scenes().AddScene("scene" + std::to_string(i), [](platform::engine::Runtime&) {});
  runtime.scenes().LoadScene(kMainMenuScene);
  std::vector<std::string> sent;
  Socket* socket = nullptr;
  SocialClientOptions o;
  o.endpoints.development = "ws://social.test/social";
  // The client owns the socket; the test keeps a bare pointer that is good only as long as the
  // client holds that socket.
  o.makeSocket = [&](platform::ws::TextSocketEvents e, platform::ws::TextSocketOptions) {
    auto s = std::make_unique<Socket>();
    s->events = std::move(e);
    s->sent = &sent;
    socket = s.get();
    return s;
  };
  auto token = []() -> platform::task::Task<std::optional<std::string>> { co_return std::string("t"); };
  SocialClient* client = MakeSocialClient(runtime, token, o);
  EXPECT_EQ(MakeSocialClient(runtime, token, o), client);  // one client per Runtime
  // The token comes from a coroutine and the socket is made inside the client, so it is looked for
  // only after a step.
  runtime.Step(0);
  ASSERT_NE(socket, nullptr);
  socket->events.on_open();
  runtime.Step(0);
  auto* host = dynamic_cast<ClientSocialHost*>(client->host());
  ASSERT_NE(host, nullptr);

  socket->events.on_message(R"({"type":0,"data":{"user":{"id":"x1","name":"Cy","avatar_index":4}}})");
  runtime.Step(0);
  ASSERT_TRUE(host->popups.isPopUpActive);
  // The answer and the closing are both checked without a step in between, so they have to happen
  // inside the button call.
  host->popups.AcceptButton();
  EXPECT_EQ(TypeOf(sent.back()), "respond_friend_request");
  EXPECT_FALSE(host->popups.isPopUpActive);

  socket->events.on_message(
      R"({"type":5,"data":{"room_code":77,"game_mode":"pvp","user":{"hero":{"id":"h","level":1},"deck":[],)"
      R"("user_basic_data":{"id":"inviter","name":"Bo","avatar_index":1,"trophy":1}}}})");
  runtime.Step(0);
  ASSERT_TRUE(host->popups.isMatchRequestPopupActive);
  EXPECT_EQ(client->roomCodeForFriendlyMatch, 77);
  host->popups.RejectMatchButton();
  // Parsed whole, because the inviter's id has to come back from the pushed user_basic_data and
  // not only the type.
  const auto answer = nlohmann::json::parse(sent.back());
  EXPECT_EQ(answer["type"], "respond_match_request");
  EXPECT_EQ(answer["data"]["user_id"], "inviter");
  EXPECT_EQ(answer["data"]["is_accepted"], false);

  socket->events.on_message(
      R"({"type":4,"data":{"friends":[{"is_online":true,"is_in_match":false,"is_waiting_for_match":false,)"
      R"("user_data":{"id":"f1","name":"Di","trophy":10,"avatar_index":1}}],"friend_requests":[]}})");
  runtime.Step(0);
  EXPECT_EQ(host->FriendCount(), 1);
  // Accepting x1 earlier did not make a friend of it by itself; the pushed list decides, and it
  // holds f1 alone.
  EXPECT_FALSE(host->friends.CheckIfOpponentIsFriend("x1"));
  EXPECT_TRUE(host->friends.CheckIfOpponentIsFriend("f1"));
}

}  // namespace
}  // namespace client
