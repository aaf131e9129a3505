/*
 * Checks the path of an incoming message from raw text to handler call. `Route` decodes a text,
 * dispatches it to a recording handler and returns one line naming either the call or the reason
 * for dropping, which the transcript and the size limit tests compare. The remaining tests look at
 * the decoded values directly: the player list of a completion and the fields of an ongoing match.
 * The transcript is read from the source tree, so its lines must match the wording the recorder
 * writes.
 */
#include "network/matchmaking/matchmaking_response.h"

#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/source_files.h"

namespace network::matchmaking {
namespace {

// Writes each handler call as one line.
class RecordingHandlers : public MatchmakingHandlers {
 public:
  std::vector<std::string> calls;

  void MatchCreatedResponse(bool required) override { Add("MatchCreatedResponse(" + B(required) + ")"); }
  void AcceptanceCompletedResponse(bool accepted) override {
    Add("AcceptanceCompletedResponse(" + B(accepted) + ")");
  }
  void MatchmakingCompletedResponse(bool success,
                                    const std::optional<MatchmakingCompletedData>& d) override {
    // Data can be absent even when `success` is true, so this must return before `d` is
    // dereferenced below.
    if (!d) return Add("MatchmakingCompletedResponse(" + B(success) + ", unusable)");
    Add("MatchmakingCompletedResponse(" + B(success) + ", players " + std::to_string(d->players.size()) +
        ", " + d->ipAddress + ":" + std::to_string(d->port) + ", " + d->gameSessionArn + ", arena " +
        std::to_string(d->arena) + ")");
  }
  void MatchmakingFailedResponse() override { Add("MatchmakingFailedResponse"); }
  void MatchmakingTimedOutResponse() override { Add("MatchmakingTimedOutResponse"); }
  void MatchmakingCancelledResponse() override { Add("MatchmakingCancelledResponse"); }
  // The code is optional: a missing one is written as "none", which keeps it apart from a code of
  // 0.
  void ProcessRoomCreatedResponse(bool success, std::optional<int32_t> code) override {
    Add("ProcessRoomCreatedResponse(" + B(success) + ", " + (code ? std::to_string(*code) : "none") + ")");
  }
  void InvalidRoomCodeResponse() override { Add("InvalidRoomCodeResponse"); }
  void MatchmakingVersionCheckFailResponse(bool f, bool m, bool x) override {
    Add("MatchmakingVersionCheckFailResponse(" + B(f) + ", " + B(m) + ", " + B(x) + ")");
  }
  // The friendly and bot marks appear only when set, while coop or pvp is written in either case,
  // so a transcript line must leave out the unset marks.
  void AlreadyHasMatchResponse(const std::optional<OngoingMatch>& o) override {
    if (!o) return Add("AlreadyHasMatchResponse(none)");
    Add("AlreadyHasMatchResponse(" + o->MatchId + (o->IsCoOp ? " coop" : " pvp") +
        (o->IsFriendly ? " friendly" : "") + (o->IsBotMatch ? " bot" : "") + " arena " +
        std::to_string(o->Arena) + " event \"" + o->EventId + "\" " + o->Host + ":" +
        std::to_string(o->Port) + ")");
  }

 private:
  static std::string B(bool b) { return b ? "true" : "false"; }
  void Add(std::string s) { calls.push_back(std::move(s)); }
};

// Gives "dropped " and the error code for a refused text, "(none)" for one that decodes but
// reaches no handler, and otherwise the recorded call.
std::string Route(std::string_view text) {
  auto m = DecodeMatchmakingMessage(text);
  if (!m.ok()) return "dropped " + m.error().code;
  RecordingHandlers h;
  Dispatch(m.value(), h);
  if (h.calls.empty()) return "(none)";
  // One message may cause one call only. A second call fails the test here, although the first is
  // still returned for the comparison.
  EXPECT_EQ(h.calls.size(), 1u) << text;
  return h.calls.front();
}

TEST(MatchmakingResponseTest, TranscriptReachesTheHandlerOfEachCode) {
  std::istringstream in(test_support::ReadSourceFile("tests/network/matchmaking/transcripts/dispatch.txt"));
  std::string line, text;
  int pairs = 0;
  while (std::getline(in, line)) {
    // Finding the prefix at position 0 means the line starts with it. "< " holds a message and "=
    // " the expected result. The message stays in `text` until the next "< " line, so it must come
    // before its result; other lines are skipped.
    if (line.rfind("< ", 0) == 0) text = line.substr(2);
    if (line.rfind("= ", 0) != 0) continue;
    EXPECT_EQ(Route(text), line.substr(2)) << text;
    ++pairs;
  }
  // A missing or empty transcript would run no comparison and pass unnoticed; the count turns that
  // into a failure.
  EXPECT_GT(pairs, 0) << "transcript not found";
}

TEST(MatchmakingResponseTest, CompletionKeepsEveryPlayerWithSessions) {
  auto m = DecodeMatchmakingMessage(
      R"({"type":2,"success":true,"data":{"players":[{"playerId":"u2","playerSessionId":"ps-2"},)"
      R"({"playerId":"u1","playerSessionId":"ps-1"}],"ipAddress":"127.0.0.1","port":7777,"gameSessionArn":"m"}})");
  ASSERT_TRUE(m.ok());
  ASSERT_TRUE(m.value().completed);
  // u2 is listed before u1 in the message and must stay first, as vector comparison also checks
  // order.
  std::vector<MatchedPlayer> want{{"u2", "ps-2"}, {"u1", "ps-1"}};
  EXPECT_EQ(m.value().completed->players, want);
}

// A flag is set only by the number 1 or the text "1"; 2 and "true" both read as false. The arena
// may also be a number or text, and a missing one reads as 0.
TEST(MatchmakingResponseTest, OngoingMatchReadsFlagsAsNumberOrText) {
  struct Case {
    const char* info;
    bool friendly;
    int32_t arena;
  } cases[] = {
      {R"({"MatchId":"m","IsFriendly":1,"Arena":2})", true, 2},
      {R"({"MatchId":"m","IsFriendly":"1","Arena":"2"})", true, 2},
      {R"({"MatchId":"m","IsFriendly":0})", false, 0},
      {R"({"MatchId":"m","IsFriendly":"true"})", false, 0},
      {R"({"MatchId":"m","IsFriendly":2})", false, 0},
      {R"({"MatchId":"m"})", false, 0},
  };
  for (const auto& c : cases) {
    auto doc = nlohmann::json::parse(std::string(R"({"IsMatchFound":true,"Host":"h","Port":7000,"GameSessionInfo":)") +
                                     c.info + "}");
    auto o = ReadOngoingMatch(doc);
    // Two separate things are needed: reading succeeded, and it found a match. Stopping here keeps
    // the lines below from dereferencing an empty result.
    ASSERT_TRUE(o.ok() && o.value()) << c.info;
    EXPECT_EQ(o.value()->IsFriendly, c.friendly) << c.info;
    EXPECT_EQ(o.value()->Arena, c.arena) << c.info;
    EXPECT_EQ(o.value()->EventId, "") << c.info;
  }
  // A describing object without a usable "GameSessionInfo" is no match.
  EXPECT_FALSE(ReadOngoingMatch(nlohmann::json::parse(R"({"IsMatchFound":true,"GameSessionInfo":3})")).value());
}

TEST(MatchmakingResponseTest, OverLongTextIsRefusedWhole) {
  // One character over the field limit. The whole message is dropped, not shortened, so no handler
  // sees a cut-off player id.
  std::string longId(kMaxFieldChars + 1, 'x');
  EXPECT_EQ(Route(R"({"type":2,"success":true,"data":{"players":[{"playerId":")" + longId +
                  R"("}],"ipAddress":"h","port":7000,"gameSessionArn":"m"}})"),
            "dropped matchmaking.too_long");
  // The padding alone fills the message limit, so the surrounding JSON pushes the total over it.
  std::string huge = R"({"type":3,"pad":")" + std::string(kMaxMessageBytes, 'x') + "\"}";
  EXPECT_EQ(Route(huge), "dropped matchmaking.too_long");
  // 200 arrays opened and never closed must end in an ordinary refusal, reported as not being an
  // object.
  std::string deep(200, '[');
  EXPECT_EQ(Route(deep), "dropped matchmaking.not_object");
}

}  // namespace
}  // namespace network::matchmaking
