// The social stand-in under hostile messages, over a real websocket on
// loopback: each is answered with an error naming what was wrong, nothing
// of it is stored, and the same connection is still served afterwards.
#include "network/social/local/social_stand_in.h"

#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "tests/support/ws/recording_socket.h"

namespace network::social::local {
namespace {

using nlohmann::json;
using test_support::RecordingSocket;

TEST(SocialStandInTest, AHostileMessageIsAnsweredWithAnErrorAndTheServiceGoesOn) {
  SocialStandInOptions options;
  options.tokenAccount = [](const std::string& token) { return token; };
  SocialStandIn social(options);
  social.AddUser("u1", "Ann", 1, 5);
  social.AddFriendship("u1", "u2");
  ASSERT_TRUE(social.Start().ok());
  RecordingSocket phone(social.Endpoint() + "?user_id=u1&token=u1&current_page=0");
  ASSERT_EQ(phone.Next(), "open");
  ASSERT_NE(phone.Next().find(R"("type":4)"), std::string::npos) << "the friend list on opening";
  const std::string deep = R"({"type":"sync_data","data":)" + std::string(300, '[') + std::string(300, ']') + "}";
  const std::string cases[] = {
      R"({"type":1,"data":{}})",
      R"({"type":"page_update","data":{"page_number":"2"}})",
      R"({"type":"page_update","data":{"page_number":1e30}})",
      R"({"type":"sync_data","data":{"user_data":{"name":"x","trophy":1e30}}})",
      R"({"type":"sync_data","data":{"user_data":{"name":7}}})",
      R"({"type":"create_match","data":{"opponent_id":5,"game_mode":"pvp"}})",
      std::string(R"({"type":"offline","data":{}})") + '\0' + "garbage",
      deep,
  };
  for (const std::string& text : cases) {
    SCOPED_TRACE(text);
    phone.Send(text);
    const json answer = json::parse(phone.Next(), nullptr, false);
    ASSERT_TRUE(answer.is_object()) << "no answer: the service stopped";
    EXPECT_EQ(answer.value("type", json()), -1) << answer;
    EXPECT_NE(answer["data"].value("error", std::string()).find("Malformed message"), std::string::npos) << answer;
  }
  // The connection still answers, and the friend sees u1 as it was stored.
  phone.Send(R"({"type":"__ping__","data":{}})");
  EXPECT_EQ(phone.Next(), R"({"type":-2})");
  RecordingSocket friendOf(social.Endpoint() + "?user_id=u2&token=u2");
  ASSERT_EQ(friendOf.Next(), "open");
  const json list = json::parse(friendOf.Next(), nullptr, false);
  ASSERT_EQ(list.value("type", json()), 4) << list;
  EXPECT_EQ(list["data"]["friends"][0]["user_data"], json({{"id", "u1"}, {"name", "Ann"}, {"trophy", 5}, {"avatar_index", 1}}));
}

}  // namespace
}  // namespace network::social::local
