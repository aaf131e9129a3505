/*
 * Fixes the text format of the social messages in both directions. Outgoing messages are built by
 * the Make functions and compared with golden JSON character by character, including fields that a
 * message leaves empty. Incoming text goes through DecodeSocialMessage, which either fills the
 * part that belongs to its type or refuses the whole message with an error code. The remaining
 * tests cover the socket address, the endpoint per environment and the trophy bounds of bots.
 */
#include "network/social/social_messages.h"

#include <string>

#include <gtest/gtest.h>

namespace network::social {
namespace {

// The text is built when the table is filled; the name only labels a failure.
struct GoldenCase {
  const char* name;
  std::string text;
  std::string golden;
};

// Holds the closing brace of the whole message as well, so a golden text needs only the opening
// brace and its type in front.
constexpr const char* kEmptySocialData =
    R"("data":{"user_id":"","is_accepted":false,"page_number":0,"is_bot":false,)"
    R"("bot_data":{"id":"","name":"","avatar_index":0,"trophy":0}}})";
// Unlike the constant above this is a fragment from the middle of a message: the text after it
// must begin with a comma and close both outer objects.
constexpr const char* kEmptyPlayerData =
    R"("player_data":{"user_basic_data":{"id":"","name":"","avatar_index":0,"trophy":0},)"
    R"("hero":{"id":"","level":0},"deck":[],"latencyData":[]})";

TEST(SocialMessagesTest, EveryOutgoingTypeWritesEveryFieldInOrder) {
  // Values differ from field to field, so two swapped fields would show in the golden text.
  FriendlyMatchPlayerData me;
  me.user_basic_data = {"u1", "Ann", 3, 1250};
  me.hero = {"h2", 4};
  me.deck = {{"u10", 1}, {"u11", 2}, {"u12", 3}, {"u13", 4}, {"u14", 5}};
  me.latencyData = {{"eu-central-1", 42}};
  const GoldenCase cases[] = {
      {"ping", ToText(MakePing()), std::string(R"({"type":"__ping__",)") + kEmptySocialData},
      {"add friend", ToText(MakeAddFriend("u2")),
       R"({"type":"add_friend","data":{"user_id":"u2","is_accepted":false,"page_number":0,"is_bot":false,)"
       R"("bot_data":{"id":"","name":"","avatar_index":0,"trophy":0}}})"},
      {"add bot friend", ToText(MakeAddBotFriend("Rex", 7, 1100)),
       R"({"type":"add_friend","data":{"user_id":"","is_accepted":false,"page_number":0,"is_bot":true,)"
       R"("bot_data":{"id":"BotUserID","name":"Rex","avatar_index":7,"trophy":1100}}})"},
      {"respond friend request", ToText(MakeRespondFriendRequest("u3", true)),
       R"({"type":"respond_friend_request","data":{"user_id":"u3","is_accepted":true,"page_number":0,)"
       R"("is_bot":false,"bot_data":{"id":"","name":"","avatar_index":0,"trophy":0}}})"},
      {"cancel friend request", ToText(MakeCancelFriendRequest("u4")),
       R"({"type":"cancel_friend_request","data":{"user_id":"u4","is_accepted":false,"page_number":0,)"
       R"("is_bot":false,"bot_data":{"id":"","name":"","avatar_index":0,"trophy":0}}})"},
      {"remove friend", ToText(MakeRemoveFriend("u5")),
       R"({"type":"remove_friend","data":{"user_id":"u5","is_accepted":false,"page_number":0,)"
       R"("is_bot":false,"bot_data":{"id":"","name":"","avatar_index":0,"trophy":0}}})"},
      {"page update, match", ToText(MakePageUpdate(ClientPages::MATCH)),
       R"({"type":"page_update","data":{"user_id":"","is_accepted":false,"page_number":2,)"
       R"("is_bot":false,"bot_data":{"id":"","name":"","avatar_index":0,"trophy":0}}})"},
      {"online (never sent)", ToText(SocialSerializable{SocialSocketMessages::SET_ONLINE, {}}),
       std::string(R"({"type":"online",)") + kEmptySocialData},
      {"offline", ToText(MakeSetOffline()), std::string(R"({"type":"offline",)") + kEmptySocialData},
      {"create match", ToText(MakeCreateMatch("coop", "u6", me)),
       R"({"type":"create_match","data":{"game_mode":"coop","player_data":{"user_basic_data":)"
       R"({"id":"u1","name":"Ann","avatar_index":3,"trophy":1250},"hero":{"id":"h2","level":4},)"
       R"("deck":[{"id":"u10","level":1},{"id":"u11","level":2},{"id":"u12","level":3},)"
       R"({"id":"u13","level":4},{"id":"u14","level":5}],"latencyData":[{"region":"eu-central-1",)"
       R"("latencyInMs":42}]},"opponent_id":"u6","user_id":"","is_accepted":false}})"},
      {"respond match request", ToText(MakeRespondMatchRequest("u7", false)),
       std::string(R"({"type":"respond_match_request","data":{"game_mode":"",)") + kEmptyPlayerData +
        R"(,"opponent_id":"","user_id":"u7","is_accepted":false}})"},
      {"cancel match request", ToText(MakeCancelMatchRequest()),
       std::string(R"({"type":"cancel_match_request","data":{"game_mode":"",)") + kEmptyPlayerData +
        R"(,"opponent_id":"","user_id":"","is_accepted":false}})"},
      {"sync data", ToText(MakeSync({"u1", "Ann", 3, 1250})),
       R"({"type":"sync_data","data":{"user_data":{"id":"u1","name":"Ann","avatar_index":3,"trophy":1250}}})"},
  };
  // Strings are compared, not parsed JSON, so a changed field order or an added space fails as
  // well.
  for (const auto& c : cases) EXPECT_EQ(c.text, c.golden) << c.name;
}

// Unescaped, the & in "u 1&x" would start a new parameter, and a + in the token could be read as a
// space. They become %26 and %2B, and the space becomes %20.
TEST(SocialMessagesTest, AddressEncodesEveryValueAndEndpointsFollowTheEnvironment) {
  EXPECT_EQ(SocialAddress("wss://social.example", "u 1&x", ClientPages::FRIEND_LIST, "t+k/=="),
            "wss://social.example?user_id=u%201%26x&current_page=1&token=t%2Bk%2F%3D%3D");
  // In the order production, staging, development. The development address is plain ws, which is
  // accepted there, while the production check below refuses it.
  const SocialEndpoints eps{"wss://p.example", "wss://s.example", "ws://127.0.0.1:9/social"};
  using E = core::KZEnvironment;
  EXPECT_EQ(EndpointFor(E::PRODUCTION, eps).value(), "wss://p.example");
  EXPECT_EQ(EndpointFor(E::STAGING, eps).value(), "wss://s.example");
  // Three environments share the development address.
  for (E e : {E::DEVELOPMENT, E::SERVER_TEST, E::TEST}) EXPECT_EQ(EndpointFor(e, eps).value(), eps.development);
  EXPECT_EQ(EndpointFor(E::PRODUCTION, {"ws://p.example", "", ""}).error().code, kInsecureEndpoint);
  // 9 matches no environment in use here and must give an error, not fall back to some address.
  EXPECT_EQ(EndpointFor(static_cast<E>(9), eps).error().code, kBadEnvironment);
}

// The upper bound is exclusive, so the pair must never be equal or reversed. In the league rows
// the bounds start from 4030 and the highest score plus 30, with 5000 as the cap: 4010 gives 4030
// and 4040, while 3000 gives 3030, which is swapped to come first. Outside the league the highest
// score plays no part, and only the arena minimum is raised by 30.
TEST(SocialMessagesTest, BotTrophyBoundsKeepTheirValuesAndNeverReverse) {
  struct Case {
    bool league;
    int32_t highest, arenaMin, arenaMax;
    TrophyBounds expected;
  } cases[] = {
      {true, 4010, 0, 0, {4030, 4040}},   // 4030..4039
      {true, 5000, 0, 0, {4030, 5000}},   // 4030..4999
      {true, 3000, 0, 0, {3030, 4030}},   // reversed bounds: drawn between them
      {true, 4000, 0, 0, {4030, 4031}},   // equal bounds: that number
      {false, 9999, 1000, 1400, {1030, 1400}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(BotTrophyBounds(c.league, c.highest, c.arenaMin, c.arenaMax), c.expected)
        << c.league << " " << c.highest;
}

// A complete invitation with two cards in its deck, which the decoding test checks field by field.
constexpr const char* kInvitation =
    R"({"type":5,"data":{"room_code":4711,"game_mode":"coop","user":{"hero":{"id":"h1","level":3},)"
    R"("deck":[{"id":"u1","level":1},{"id":"u2","level":9}],)"
    R"("user_basic_data":{"id":"inviter","name":"Bo","avatar_index":2,"trophy":900}}}})";

TEST(SocialMessagesTest, IncomingMessagesReadTheirKeys) {
  auto pong = DecodeSocialMessage(R"({"type":-2})");
  ASSERT_TRUE(pong.ok());
  EXPECT_EQ(pong.value().type, SocialSocketResponse::PONG);

  // An error that is not a string is kept as its JSON text, while a string is taken without its
  // quotes, so the player can be shown something in both cases.
  auto error = DecodeSocialMessage(R"({"type":-1,"data":{"error":{"code":3}}})");
  ASSERT_TRUE(error.ok());
  EXPECT_EQ(error.value().errorText, R"({"code":3})");
  EXPECT_EQ(DecodeSocialMessage(R"({"type":-1,"data":{"error":"Not friends"}})").value().errorText, "Not friends");

  auto request = DecodeSocialMessage(R"({"type":0,"data":{"user":{"id":"x1","name":"Cy","avatar_index":4}}})");
  ASSERT_TRUE(request.ok());
  // The request carries no trophy, which reads as 0 and is no error.
  EXPECT_EQ(request.value().requester, (UserBasicData{"x1", "Cy", 4, 0}));
  // Data that is not an object counts as absent, so the message is accepted without a requester.
  // An object that lacks the user is refused instead, as the malformed cases show.
  auto previous = DecodeSocialMessage(R"({"type":0,"data":[]})");
  ASSERT_TRUE(previous.ok());  // opens with the previous content
  EXPECT_FALSE(previous.value().requester.has_value());

  auto list = DecodeSocialMessage(
      R"({"type":4,"data":{"friends":[{"is_online":true,"is_in_match":false,"is_waiting_for_match":true,)"
      R"("user_data":{"id":"f1","name":"Di","trophy":10,"avatar_index":1}}],)"
      R"("friend_requests":[{"is_sender":true,"expires_at":1767225600000,)"
      R"("user_data":{"id":"r1","name":"Ed","trophy":20,"avatar_index":2}}]}})");
  ASSERT_TRUE(list.ok());
  ASSERT_EQ(list.value().friendList.friends.size(), 1u);
  // The fields are positional: the first three belong to requests and stay at false, false and 0
  // for a friend, then come online, in match and waiting. In the user data the avatar stands
  // before the trophy, though the JSON has them the other way round.
  EXPECT_EQ(list.value().friendList.friends[0],
            (FriendEntry{false, false, 0, true, false, true, {"f1", "Di", 1, 10}}));
  ASSERT_EQ(list.value().friendList.requests.size(), 1u);
  // The expiry time needs more than 32 bits, so a narrower field would fail here. The three friend
  // flags stay false.
  EXPECT_EQ(list.value().friendList.requests[0],
            (FriendEntry{true, true, 1767225600000, false, false, false, {"r1", "Ed", 2, 20}}));
  // "friends" is an object and "friend_requests" is missing; neither counts as an error, and the
  // friend list is simply empty. A real array with a bad entry is refused.
  auto noArrays = DecodeSocialMessage(R"({"type":4,"data":{"friends":{}}})");
  ASSERT_TRUE(noArrays.ok());
  EXPECT_TRUE(noArrays.value().friendList.friends.empty());

  auto inv = DecodeSocialMessage(kInvitation);
  ASSERT_TRUE(inv.ok());
  ASSERT_TRUE(inv.value().invitation.has_value());
  EXPECT_EQ(inv.value().invitation->roomCode, 4711);
  EXPECT_EQ(inv.value().invitation->gameMode, "coop");
  EXPECT_EQ(inv.value().invitation->inviter.hero, (HeroDataForFriendlyMatch{"h1", 3}));
  EXPECT_EQ(inv.value().invitation->inviter.deck.size(), 2u);
  EXPECT_EQ(inv.value().invitation->inviter.user_basic_data, (UserBasicData{"inviter", "Bo", 2, 900}));

  EXPECT_TRUE(DecodeSocialMessage(R"({"type":6,"data":{"is_accepted":true}})").value().isAccepted);
  EXPECT_EQ(DecodeSocialMessage(R"({"type":8,"data":{"user_id":"u9"}})").value().sentToUserId, "u9");
  // Missing data, or data of the wrong kind, still decodes. Callers must look at hasData before
  // they use the other fields, since isAccepted would be read as a plain false.
  for (const char* ignored : {R"({"type":5})", R"({"type":6,"data":1})", R"({"type":8})"}) {
    auto m = DecodeSocialMessage(ignored);
    ASSERT_TRUE(m.ok()) << ignored;
    EXPECT_FALSE(m.value().hasData) << ignored;
  }
}

TEST(SocialMessagesTest, HostileOrMalformedMessagesAreRefusedWhole) {
  // One character over the limit, built from the constant so that the case follows if the limit
  // changes.
  const std::string longName(kMaxTextChars + 1, 'n');
  const std::string longId(kMaxIdChars + 1, 'i');
  // Pairs a text with the one error code it must give. A single bad field is enough to refuse a
  // message: a friend without is_waiting_for_match fails, although its other fields are fine. The
  // last text is too long and not JSON either, and kTooLong is expected, so the size must be
  // checked before parsing.
  struct Case {
    std::string text;
    const char* code;
  } cases[] = {
      {"[1,2]", kNotObject},
      {"not json", kNotObject},
      {R"({"data":{}})", kBadType},
      {R"({"type":"4"})", kBadType},
      {R"({"type":9})", kBadType},
      {R"({"type":-3})", kBadType},
      {R"({"type":2.5})", kBadType},
      {R"({"type":-1,"data":{"error":")" + longName + R"("}})", kTooLong},
      {R"({"type":0,"data":{"user":{"id":")" + longId + R"(","name":"a","avatar_index":1}}})", kBadId},
      {R"({"type":0,"data":{"user":{"id":"a b","name":"a","avatar_index":1}}})", kBadId},
      {R"({"type":0,"data":{"user":{"id":"a","name":"a"}}})", kBadField},
      {R"({"type":0,"data":{}})", kBadField},
      {R"({"type":4,"data":{"friends":[{"is_online":true,"is_in_match":false,)"
       R"("user_data":{"id":"f","name":"n","trophy":1,"avatar_index":1}}]}})",
       kBadField},
      {R"({"type":4,"data":{"friend_requests":[{"is_sender":"yes","expires_at":1,)"
       R"("user_data":{"id":"f","name":"n","trophy":1,"avatar_index":1}}]}})",
       kBadField},
      {R"({"type":4,"data":{"friends":[7]}})", kBadField},
      {R"({"type":5,"data":{"room_code":0,"game_mode":"pvp","user":{"hero":{"id":"h","level":1},"deck":[],)"
       R"("user_basic_data":{"id":"i","name":"n","avatar_index":1,"trophy":1}}}})",
       kBadRoomCode},
      {R"({"type":5,"data":{"room_code":"12","game_mode":"pvp","user":{"hero":{"id":"h","level":1},"deck":[],)"
       R"("user_basic_data":{"id":"i","name":"n","avatar_index":1,"trophy":1}}}})",
       kBadRoomCode},
      {R"({"type":5,"data":{"room_code":1,"user":{"hero":{"id":"h","level":1},)"
       R"("user_basic_data":{"id":"i","name":"n","avatar_index":1,"trophy":1}}}})",
       kBadField},
      {R"({"type":6,"data":{}})", kBadField},
      {std::string(kMaxMessageBytes + 1, ' '), kTooLong},
  };
  // Failure output is cut to 120 characters, because some of these texts are very long.
  for (const auto& c : cases) {
    auto m = DecodeSocialMessage(c.text);
    // Ends the test if a message was accepted, since there would be no error to read on the next
    // line.
    ASSERT_FALSE(m.ok()) << c.text.substr(0, 120);
    EXPECT_EQ(m.error().code, c.code) << c.text.substr(0, 120);
  }
}

}  // namespace
}  // namespace network::social
