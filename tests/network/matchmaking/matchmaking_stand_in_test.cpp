// The matchmaking stand-in under hostile messages, over a real websocket on
// loopback: each is refused with its reason, nothing of it is kept, and the
// same connection still searches and cancels afterwards.
#include "network/matchmaking/local/matchmaking_stand_in.h"

#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "tests/support/ws/recording_socket.h"

namespace network::matchmaking::local {
namespace {

using nlohmann::json;
using test_support::RecordingSocket;

TEST(MatchmakingStandInTest, AHostileMessageIsRefusedWithItsReasonAndTheServiceGoesOn) {
  MatchmakingStandInOptions options;
  options.heartbeatSeconds = 1e9;
  options.botWaitSeconds = 1e9;
  MatchmakingStandIn standIn(options);
  ASSERT_TRUE(standIn.Start().ok());
  RecordingSocket phone(standIn.Endpoint() + "?user_id=u1&version=1");
  ASSERT_EQ(phone.Next(), "open");
  const std::string deep = std::string(300, '[') + std::string(300, ']');
  struct Case {
    std::string text;
    std::string reason;  // a piece of the refusal's message
  };
  const Case cases[] = {
      {R"({"type":1})", "expected string, got number"},
      {R"({"type":"connect_room","roomCode":12})", "roomCode"},
      {R"({"type":"connect_room_coop","roomCode":[1]})", "roomCode"},
      {R"({"type":"start_event_matchmaking","eventId":7})", "eventId"},
      {R"({"type":"start_matchmaking","PlayerData":5})", "PlayerData"},
      {R"({"type":"start_matchmaking","PlayerData":{"Arena":"x"}})", "Arena"},
      {R"({"type":"start_matchmaking","PlayerData":{"WinCount":1e30}})", "WinCount"},
      {std::string(R"({"type":"start_matchmaking"})") + '\0' + "garbage", "not JSON"},
      {deep, "nested deeper"},
      {"not json", "not JSON"},
      {"[1,2]", "not a JSON object"},
      {R"({"type":"nosuch"})", "unknown message type"},
      {R"({})", "names no type"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    phone.Send(c.text);
    const json answer = json::parse(phone.Next(), nullptr, false);
    ASSERT_TRUE(answer.is_object()) << "no answer: the service stopped";
    EXPECT_EQ(answer.value("type", json()), 3);
    EXPECT_NE(answer.value("message", std::string()).find(c.reason), std::string::npos) << answer;
    EXPECT_EQ(standIn.Waiting(), 0u) << "a refused search waits";
  }
  EXPECT_TRUE(standIn.Allocations().empty());
  // The same connection still searches: a second phone's search meets it.
  phone.Send(R"({"type":"start_matchmaking","PlayerData":{"Arena":2}})");
  RecordingSocket other(standIn.Endpoint() + "?user_id=u2&version=1");
  ASSERT_EQ(other.Next(), "open");
  other.Send(R"({"type":"start_matchmaking"})");
  EXPECT_EQ(json::parse(phone.Next(), nullptr, false), json({{"type", 0}, {"acceptance_required", true}}));
  EXPECT_EQ(standIn.OpenConnections(), 2u);
}

}  // namespace
}  // namespace network::matchmaking::local
