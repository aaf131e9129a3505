#include "battle/flow/afk_detector.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <vector>

#include "battle/flow/game_manager.h"
#include "platform/engine/runtime.h"
#include "tests/support/flow/flow_match.h"

namespace {

using battle::flow::AfkDetector;
using battle::flow::AfkDetectorConfig;
using battle::flow::AfkDetectorHost;
using battle::flow::AfkMatchFlags;
using battle::flow::AfkWarnTypes;

struct Sent {
  int player;
  AfkWarnTypes type;
  bool teammate;
  bool operator==(const Sent&) const = default;
};

class FakeHost : public AfkDetectorHost {
 public:
  std::array<int, 2> summons{0, 0};
  std::array<bool, 2> connected{true, true};
  std::array<bool, 2> hasBattleObject{true, true};
  std::vector<Sent> sent;
  int SummonCount(int p) const override { return summons[static_cast<size_t>(p)]; }
  bool HasConnection(int p) const override { return connected[static_cast<size_t>(p)]; }
  bool SendWarning(int p, AfkWarnTypes t) override {
    if (!hasBattleObject[static_cast<size_t>(p)]) return false;
    sent.push_back({p, t, false});
    return true;
  }
  bool SendTeammateWarning(int p, AfkWarnTypes t) override {
    if (!hasBattleObject[static_cast<size_t>(p)]) return false;
    sent.push_back({p, t, true});
    return true;
  }
};

AfkDetectorConfig Defaults() {
  AfkDetectorConfig c;
  c.WriteConfig(nlohmann::json{{"is_enabled", true}, {"is_enabled_on_bot", true}});
  return c;
}

// A stepped Runtime whose UTC clock follows its frames.
class AfkDetectorTest : public ::testing::Test {
 protected:
  AfkDetectorTest() : runtime(Options(now)), scope(runtime) {}
  static platform::engine::RuntimeOptions Options(int64_t& now) {
    platform::engine::RuntimeOptions o;
    o.epochClock = [&now] { return now; };
    return o;
  }
  // Steps in frames of 0.5 s (exact in binary, so checks fall on whole seconds).
  void Advance(double seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 2 + 0.5); ++i) {
      now += 500;
      runtime.Step(0.5f);
    }
  }
  std::unique_ptr<AfkDetector> Start(AfkDetectorConfig c = Defaults(), AfkMatchFlags flags = {}) {
    return AfkDetector::Initialize(c, flags, runtime, host);
  }

  int64_t now = 1'700'000'000'000;
  platform::engine::Runtime runtime;
  platform::engine::Runtime::Scope scope;
  FakeHost host;
};

TEST(AfkDetectorConfigTest, ReadsTheSettingsWithTheirDefaults) {
  AfkDetectorConfig c;
  c.WriteConfig(nlohmann::json{{"is_enabled", true}, {"no_action_threshold", nullptr}});
  EXPECT_TRUE(c.IsEnabled);
  EXPECT_FALSE(c.IsEnabledOnBotMatches);
  EXPECT_EQ(c.NoSummonPenaltyTime, 15);
  EXPECT_EQ(c.NoActionThreshold, 60);

  c.WriteConfig(nlohmann::json{{"is_enabled", true}, {"is_enabled_on_bot", true},
                               {"no_summon_penalty_time", 0}, {"no_action_threshold", 30.5}});
  EXPECT_TRUE(c.IsEnabledOnBotMatches);
  EXPECT_EQ(c.NoSummonPenaltyTime, 0);
  EXPECT_EQ(c.NoActionThreshold, 30.5f);

  // Switched off: the other settings keep their values; a non-object changes nothing.
  c.WriteConfig(nlohmann::json{{"is_enabled", false}, {"no_action_threshold", 99}});
  EXPECT_FALSE(c.IsEnabled);
  EXPECT_EQ(c.NoActionThreshold, 30.5f);
  c.WriteConfig(nlohmann::json::array({1}));
  EXPECT_FALSE(c.IsEnabled);
}

TEST_F(AfkDetectorTest, IsCreatedOnlyWhenTheSettingsAndMatchKindAllow) {
  AfkDetectorConfig off;
  EXPECT_EQ(Start(off), nullptr);
  EXPECT_EQ(Start(Defaults(), {.isFriendly = true}), nullptr);
  AfkDetectorConfig notOnBots;
  notOnBots.WriteConfig(nlohmann::json{{"is_enabled", true}});
  EXPECT_EQ(Start(notOnBots, {.isBotMatch = true}), nullptr);
  EXPECT_NE(Start(notOnBots), nullptr);
}

// With the default settings a player who does nothing is warned at the 20 s
// check (the partner once) and marked away at the 30 s check.
TEST_F(AfkDetectorTest, AnIdlePlayerIsWarnedThenMarkedAwayForNotSummoning) {
  host.summons[1] = 1;  // player 1 plays
  auto d = Start();
  Advance(19.5);
  EXPECT_TRUE(host.sent.empty());
  Advance(0.5);
  EXPECT_EQ(host.sent, (std::vector<Sent>{{0, AfkWarnTypes::NoSummon, false}, {1, AfkWarnTypes::NoSummon, true}}));
  EXPECT_FALSE(d->IsAfk(0));
  Advance(10);
  EXPECT_TRUE(d->IsAfk(0));
  EXPECT_FALSE(d->IsAfk(1));
  // Away is final: no later check warns the player again.
  const auto warningsToPlayer0 = [&] {
    int n = 0;
    for (const Sent& s : host.sent) n += s.player == 0 && !s.teammate ? 1 : 0;
    return n;
  };
  Advance(200);
  EXPECT_EQ(warningsToPlayer0(), 1);
}

// Summons at once, then stops moving: warned at 60, 70, 80 s, away at 90 s.
// A tap on the panel (a move) restarts the idle count and the full wait.
TEST_F(AfkDetectorTest, IdleWarningsThenTheVerdictAndAMoveStartsThemOver) {
  host.summons = {1, 1};
  auto d = Start();
  d->PlayerAction(1);
  Advance(60);
  EXPECT_EQ(d->IdleWarnings(0), 1);
  EXPECT_EQ(d->IdleWarnings(1), 1);
  d->PlayerAction(1);  // the tap on the warning panel
  EXPECT_EQ(d->IdleWarnings(1), 0);
  Advance(20);
  EXPECT_EQ(d->IdleWarnings(0), 3);
  EXPECT_FALSE(d->IsAfk(0));
  Advance(10);
  EXPECT_TRUE(d->IsAfk(0));
  // Player 1 moved at 60 s: warned again only at the first check 60 s later.
  EXPECT_EQ(d->IdleWarnings(1), 0);
  Advance(20);
  EXPECT_EQ(d->IdleWarnings(1), 0);
  Advance(10);
  EXPECT_EQ(d->IdleWarnings(1), 1);
  EXPECT_FALSE(d->IsAfk(1));
  // The partner was told once in the whole match.
  int teammate = 0;
  for (const Sent& s : host.sent) teammate += s.teammate ? 1 : 0;
  EXPECT_EQ(teammate, 1);
}

// Elapsed times are whole seconds: with a threshold of 14.5, 14.9 s reads as
// 14 and does not count, 15.0 s does; the summon and idle warnings can share
// a check.
TEST_F(AfkDetectorTest, ElapsedTimesAreRoundedDownAndBothWarningsCanShareACheck) {
  AfkDetectorConfig c = Defaults();
  c.NoActionThreshold = 10;
  c.NoSummonPenaltyTime = 14.5f;
  host.summons[1] = 1;
  auto d = Start(c);
  now -= 4'900;  // player 0 joined 4.9 s before the detector: 14.9 s at the first check
  d->SetPlayerConnected(0);
  now += 4'900;
  Advance(10);
  EXPECT_FALSE(d->SummonWarningSent(0));
  EXPECT_EQ(d->IdleWarnings(0), 1);
  d->PlayerAction(0);
  now -= 5'000;
  d->SetPlayerConnected(0);  // 15.0 s at the next check
  now += 5'000;
  Advance(10);
  EXPECT_TRUE(d->SummonWarningSent(0));
  EXPECT_EQ(d->IdleWarnings(0), 1);
}

TEST_F(AfkDetectorTest, WithoutTheSummonCheckOnlyIdlenessCounts) {
  AfkDetectorConfig c = Defaults();
  c.NoSummonPenaltyTime = 0;
  auto d = Start(c);
  Advance(50);
  EXPECT_TRUE(host.sent.empty());
  EXPECT_FALSE(d->SummonWarningSent(0));
  Advance(40);
  EXPECT_EQ(d->IdleWarnings(0), 3);
  Advance(10);
  EXPECT_TRUE(d->IsAfk(0));
  EXPECT_TRUE(d->IsAfk(1));
}

// In a bot match only player 0 is watched and the partner is never told.
TEST_F(AfkDetectorTest, ABotMatchWatchesOnlyThePerson) {
  auto d = Start(Defaults(), {.isBotMatch = true});
  Advance(30);
  EXPECT_TRUE(d->IsAfk(0));
  EXPECT_FALSE(d->IsAfk(1));
  EXPECT_EQ(host.sent, (std::vector<Sent>{{0, AfkWarnTypes::NoSummon, false}}));
  EXPECT_FALSE(d->PartnerWarned());
}

// A disconnected player's warnings are counted, not delivered, and the
// verdict still comes; a player absent at the start is watched from the rejoin.
TEST_F(AfkDetectorTest, UndeliveredWarningsStillCountAndARejoinStartsTheWatch) {
  host.hasBattleObject[0] = false;
  host.connected[1] = false;
  auto d = Start();
  Advance(30);
  EXPECT_TRUE(d->IsAfk(0));
  EXPECT_TRUE(host.sent.empty());
  EXPECT_FALSE(d->PartnerWarned());
  EXPECT_FALSE(d->SummonWarningSent(1));
  d->SetPlayerConnected(1);
  host.connected[1] = true;
  Advance(20);
  EXPECT_TRUE(d->SummonWarningSent(1));
  EXPECT_FALSE(d->IsAfk(1));
  EXPECT_TRUE(d->PartnerWarned());
}

TEST_F(AfkDetectorTest, StopEndsTheChecks) {
  auto d = Start();
  Advance(10);
  d->Stop();
  Advance(100);
  EXPECT_TRUE(host.sent.empty());
  EXPECT_FALSE(d->IsAfk(0));
}

// On the match server: a co-op match starts the watch, the idle player's
// phone shows the warning panel and the partner's the partner notice, and the
// idle player ends marked away while the partner who summoned does not.
TEST(AfkMatchTest, ACoopServerWarnsThePhonesAndMarksTheIdlePlayer) {
  battle::flow::MatchOptions o;
  o.isCoOpGamePlay = true;
  o.afkDetector.WriteConfig(nlohmann::json{{"is_enabled", true}});
  flow_test::FlowMatch m(o);
  m.Start();
  m.SetUpPlayers();
  battle::flow::BaseGameManager* s = m.ServerManager();
  m.h.OnServer([&] { s->StartMatch(); });
  ASSERT_NE(s->afkDetector(), nullptr);
  m.SetPlaying(true);
  m.AsPlayer(1, [](flow_test::ScriptedPlayer& p) { p.CmdSummon(); });
  m.Settle();
  ASSERT_EQ(s->ServertotalSummonAmount[1], 1);

  m.h.StepFor(21);
  ASSERT_EQ(m.clients[0].screen.tapPanels.size(), 1u);
  EXPECT_TRUE(m.clients[0].screen.tapPanels[0].first);
  EXPECT_NE(m.clients[0].screen.tapPanels[0].second.find("rewards for this match will be canceled"), std::string::npos);
  ASSERT_EQ(m.clients[1].screen.tapPanels.size(), 1u);
  EXPECT_NE(m.clients[1].screen.tapPanels[0].second.find("Your companion is being warned"), std::string::npos);
  EXPECT_FALSE(s->IsAfk(0));

  m.h.StepFor(10);
  EXPECT_TRUE(s->IsAfk(0));
  EXPECT_FALSE(s->IsAfk(1));
  // The end of the match stops the checks; the verdict stays readable.
  m.h.OnServer([&] { s->ClientFinish(true, false); });
  m.h.StepFor(60);
  EXPECT_TRUE(s->IsAfk(0));
  EXPECT_FALSE(s->IsAfk(1));
  EXPECT_EQ(s->afkDetector()->IdleWarnings(1), 0);
}

TEST(AfkMatchTest, APvPMatchHasNoWatch) {
  battle::flow::MatchOptions o;
  o.afkDetector.WriteConfig(nlohmann::json{{"is_enabled", true}, {"is_enabled_on_bot", true}});
  flow_test::FlowMatch m(o);
  m.Start();
  m.SetUpPlayers();
  battle::flow::BaseGameManager* s = m.ServerManager();
  m.h.OnServer([&] { s->StartMatch(); });
  m.h.StepFor(40);
  EXPECT_EQ(s->afkDetector(), nullptr);
  EXPECT_FALSE(s->IsAfk(0));
  EXPECT_FALSE(s->IsAfk(1));
}

}  // namespace
