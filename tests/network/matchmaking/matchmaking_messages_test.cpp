/*
 * Pins the exact text the matchmaking client puts on the wire and the address it connects to.
 * Records are built by the `Make...` functions, turned into text by `ToText` and compared
 * character by character with literals, so a renamed, reordered or omitted field fails. The other
 * tests cover escaping of ids in JSON and in the query, and the choice of endpoint by environment.
 */
#include "network/matchmaking/matchmaking_messages.h"

#include <string>

#include <gtest/gtest.h>

namespace network::matchmaking {
namespace {

// Two entries make the expected text show the separator and that the given order is kept.
const std::vector<LatencyItem> kRegions{{"eu-central-1", 42}, {"us-east-1", 120}};

// `text` owns its characters because it is built at run time, while the other two point at
// literals.
struct GoldenCase {
  const char* name;
  std::string text;
  const char* golden;
};

TEST(MatchmakingMessagesTest, EveryOutgoingRecordWritesEveryFieldInOrder) {
  // The inputs differ so that swapped arguments show: the first start passes 3 and 5, which must
  // land in Arena and RandomArena. A co-op start writes RandomArena -1. A room join puts its 6 in
  // RandomArena, leaves Arena 0 and writes the code 123456 as text. The event record has its own
  // layout, with RecentOpponents after latencyData.
  const GoldenCase cases[] = {
      {"pvp start, no last opponent", ToText(MakePvpStart("u1", 3, 5, "", kRegions)),
       R"({"type":"start_matchmaking","PlayerData":{"PlayerId":"u1","Arena":3,"RandomArena":5,)"
       R"("RecentOpponents":[],"latencyData":[{"region":"eu-central-1","latencyInMs":42},)"
       R"({"region":"us-east-1","latencyInMs":120}]},"roomCode":""})"},
      {"pvp start, known last opponent", ToText(MakePvpStart("u1", 0, 0, "u9", {})),
       R"({"type":"start_matchmaking","PlayerData":{"PlayerId":"u1","Arena":0,"RandomArena":0,)"
       R"("RecentOpponents":["u9"],"latencyData":[]},"roomCode":""})"},
      {"co-op start", ToText(MakeCoopStart("u1", 4, "u9", {{"eu-central-1", 50}})),
       R"({"type":"start_coop_matchmaking","PlayerData":{"PlayerId":"u1","Arena":4,"RandomArena":-1,)"
       R"("RecentOpponents":["u9"],"latencyData":[{"region":"eu-central-1","latencyInMs":50}]},"roomCode":""})"},
      {"event start", ToText(MakeEventStart("u1", "random_kravo", 7, "", {{"eu-central-1", 50}})),
       R"({"type":"start_event_matchmaking","eventId":"random_kravo","PlayerData":{"PlayerId":"u1",)"
       R"("WinCount":7,"latencyData":[{"region":"eu-central-1","latencyInMs":50}],"RecentOpponents":[]}})"},
      {"room join", ToText(MakeRoomJoin("u1", false, 6, 123456, {})),
       R"({"type":"connect_room","PlayerData":{"PlayerId":"u1","Arena":0,"RandomArena":6,)"
       R"("RecentOpponents":[],"latencyData":[]},"roomCode":"123456"})"},
      {"co-op room join", ToText(MakeRoomJoin("u1", true, 2, 42, {})),
       R"({"type":"connect_room_coop","PlayerData":{"PlayerId":"u1","Arena":0,"RandomArena":2,)"
       R"("RecentOpponents":[],"latencyData":[]},"roomCode":"42"})"},
      {"cancel", ToText(MakeCancel("u1")), R"({"type":"cancel_matchmaking","PlayerId":"u1"})"},
      {"accept", ToText(MakeAccept("u1")), R"({"type":"accept_match","PlayerId":"u1"})"},
      {"empty cancel record", ToText(MatchmakingMessageSerializable{}),
       R"({"type":"cancel_matchmaking","PlayerId":""})"},
      {"keep-alive", ToText(OnlineSerializable{}), R"({"online":1})"},
      {"empty pvp record", ToText(PvpMatchmakingSerializable{}),
       R"({"type":"","PlayerData":{"PlayerId":"","Arena":0,"RandomArena":0,"RecentOpponents":[],)"
       R"("latencyData":[]},"roomCode":""})"},
  };
  // A mismatch is reported with the case's name and the loop goes on, so one run shows all
  // differing records.
  for (const auto& c : cases) EXPECT_EQ(c.text, c.golden) << c.name;
}

TEST(MatchmakingMessagesTest, ValuesOutsidePlainTextAreEscapedNotSpliced) {
  // A hostile id stays one JSON text value.
  std::string t = ToText(MakeCancel("a\",\"type\":\"accept_match"));
  // The id's own quotes come out as `\"`, so the record still has a single "type", the cancel one.
  EXPECT_EQ(t, R"({"type":"cancel_matchmaking","PlayerId":"a\",\"type\":\"accept_match"})");
}

TEST(MatchmakingMessagesTest, AddressPercentEncodesEveryQueryValue) {
  // The space, `&` and `=` in the id become %20, %26 and %3D. Left raw, the id would end at `&`
  // and add a parameter `x` of its own.
  EXPECT_EQ(MatchmakingAddress("wss://mm.example/matchmaking", "u 1&x=2", "1.4.0.77", "android"),
            "wss://mm.example/matchmaking?user_id=u%201%26x%3D2&version=1.4.0.77&operating_system=android");
  // Letters, digits and `-_.~` pass unchanged. Encoding works byte by byte, so the two UTF-8 bytes
  // of é become %C3%A9.
  EXPECT_EQ(PercentEncode("A-z_0.~/?#%\xC3\xA9"), "A-z_0.~%2F%3F%23%25%C3%A9");
}

TEST(MatchmakingMessagesTest, EndpointByEnvironmentRefusesPlainSocketsInProduction) {
  MatchmakingEndpoints e{"wss://prod/matchmaking", "wss://stage/matchmaking",
                         "ws://127.0.0.1:9000/matchmaking", "ws://test/matchmaking"};
  using core::KZEnvironment;
  EXPECT_EQ(EndpointFor(KZEnvironment::PRODUCTION, e).value(), e.production);
  EXPECT_EQ(EndpointFor(KZEnvironment::STAGING, e).value(), e.staging);
  EXPECT_EQ(EndpointFor(KZEnvironment::DEVELOPMENT, e).value(), e.development);
  // The server test environment has no address of its own and shares the development one.
  EXPECT_EQ(EndpointFor(KZEnvironment::SERVER_TEST, e).value(), e.development);
  EXPECT_EQ(EndpointFor(KZEnvironment::TEST, e).value(), e.test);
  // Just the scheme changes from wss to ws, so the refusal below can only come from that. The
  // development and test addresses above are plain ws and are accepted.
  e.production = "ws://prod/matchmaking";
  auto r = EndpointFor(KZEnvironment::PRODUCTION, e);
  // Stops the test here on a wrongly accepted address, since the next line reads the error, which
  // exists only on failure.
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().code, kInsecureEndpoint);
  // 17 is cast in to stand for a value outside the known environments; it must give an error and
  // not fall back to some endpoint.
  EXPECT_EQ(EndpointFor(static_cast<KZEnvironment>(17), e).error().code, kBadEnvironment);
}

}  // namespace
}  // namespace network::matchmaking
