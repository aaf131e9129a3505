/*
 * Checks what a match manager reports to analytics, using a single manager on its own Runtime with
 * no server or clients. Recording services are provided to that Runtime, the match options and the
 * player's record are filled in, and then the manager is asked for its result properties or told
 * to log an event. The tests read back what the recorders collected, in call order. Services and
 * options have to be in place before the logging call. The match count is kept in a settings store
 * that other tests share, so a test reads or resets it before relying on it.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "battle/flow/pvp_game_managers.h"
#include "core/service.h"
#include "core/services/analytics.h"
#include "core/services/client_reporting.h"
#include "core/user.h"
#include "platform/base/settings_store.h"
#include "platform/engine/runtime.h"

namespace battle::flow {
namespace {

// Keeps the name and properties of each event in call order and drops the optional arguments,
// which no test here looks at.
struct Events : core::AnalyticsServices {
  std::vector<std::pair<std::string, nlohmann::json>> logged;
  void LogEvent(const std::string& name, const std::optional<std::string>&, const nlohmann::json& p,
                const std::optional<std::string>&, const std::optional<std::map<std::string, std::string>>&) override {
    logged.emplace_back(name, p);
  }
  std::string GetCurrentPageString() const override { return ""; }
};

// The phone SDKs: every call as (event or token, its values).
struct Sdks : core::AttributionSdk, core::MilestoneSdk, core::MobileAnalyticsSdk {
  std::vector<std::pair<std::string, std::map<std::string, std::string>>> attribution;
  std::vector<std::string> milestones;
  std::vector<std::pair<std::string, nlohmann::json>> mobile;
  void LogEvent(const std::string& name, const std::map<std::string, std::string>& values) override {
    attribution.emplace_back(name, values);
  }
  // The setters do nothing and leave no trace, so the recorded lists hold only events and tokens.
  void SetDebugMode(bool) override {}
  void SetCustomerUserId(const std::string&) override {}
  void SetDeviceToken(const std::string&) override {}
  void SetUserId(const std::string&) override {}
  void TrackEvent(const std::string& token) override { milestones.push_back(token); }
  void SetEnabled(bool) override {}
  void SendLog(const std::string& name, const std::vector<std::pair<std::string, nlohmann::json>>& p) override {
    // Starting from an empty object makes a call without values record {} instead of null. If a
    // key came twice, the later value would replace the earlier one.
    nlohmann::json values = nlohmann::json::object();
    for (const auto& [k, v] : p) values[k] = v;
    mobile.emplace_back(name, values);
  }
  void SetCollectionEnabled(bool) override {}
  // Provides one recorder under all three service types. Each shared_ptr points at a different
  // base of the same object but shares its ownership, so the object lives as long as any of them
  // or the returned pointer does.
  static std::shared_ptr<Sdks> On(platform::engine::Runtime& rt) {
    auto sdks = std::make_shared<Sdks>();
    core::Service<core::AttributionSdk>::Provide(rt, std::shared_ptr<core::AttributionSdk>(sdks, sdks.get()));
    core::Service<core::MilestoneSdk>::Provide(rt, std::shared_ptr<core::MilestoneSdk>(sdks, sdks.get()));
    core::Service<core::MobileAnalyticsSdk>::Provide(rt, std::shared_ptr<core::MobileAnalyticsSdk>(sdks, sdks.get()));
    return sdks;
  }
};

// A manager of its own Runtime (not spawned) beside the player's record.
struct Phone {
  platform::engine::Runtime rt;
  // Members are initialised in declaration order, so rt and its scope must stay above the two
  // references, whose objects are created from rt.
  platform::engine::Runtime::Scope scope{rt};
  // The manager is never handed this record; it has to find it through the Runtime they share.
  core::User& user = *rt.CreateGameObject("user")->AddComponent<core::User>();
  BotPvPGameManager& g = *rt.CreateGameObject("m")->AddComponent<BotPvPGameManager>();
};

TEST(MatchAnalytics, AnEventMatchNamesItsModeAndCountsThePlayersEarlierMatches) {
  struct Case {
    std::string id;
    EventModifierTypes type;
    int wins, losses;
    const char* name;
  };
  // The random_kravo row is named after its id although its modifier is SuddenDeath, while the
  // other rows are named after the modifier, even the one with an unknown id. NoModifier gives an
  // empty name, but the key is still present.
  for (const Case& c : {Case{"random_kravo", EventModifierTypes::SuddenDeath, 3, 1, "Random Kravo"},
                        Case{"challenge", EventModifierTypes::SuddenDeath, 0, 0, "Sudden Death"},
                        Case{"challenge", EventModifierTypes::SnowballFight, 2, 5, "Snowball"},
                        Case{"challenge", EventModifierTypes::NoModifier, 1, 0, ""},
                        Case{"unknown", EventModifierTypes::DoubleMana, -1, -1, "Double Mana"}}) {
    SCOPED_TRACE(c.id + " " + c.name);
    Phone phone;
    // Negative wins mean that no record exists. The map's operator[] creates an entry on access,
    // so this case must not touch either map.
    if (c.wins >= 0 && c.id == "random_kravo") {
      phone.user.RandomKravoGameModeEvents[c.id].winCount = c.wins;
      phone.user.RandomKravoGameModeEvents[c.id].lossCount = c.losses;
    } else if (c.wins >= 0) {
      phone.user.ChallengeGameModeEvents[c.id].winCount = c.wins;
      phone.user.ChallengeGameModeEvents[c.id].lossCount = c.losses;
    }
    MatchOptions o;
    o.gameModeId = c.id;
    o.eventModifier = c.type;
    phone.g.SetOptions(o);
    phone.g.UserGameModeScore = 1150;
    const auto p = phone.g.GameResultProperties(MatchResultValues{});
    const int wins = std::max(c.wins, 0), losses = std::max(c.losses, 0);  // no record: a first match
    EXPECT_EQ(p["game_mode_name"], c.name);
    EXPECT_EQ(p["game_mode_score"], 1150);
    // The count covers all earlier matches and this one, while the order below counts only wins: 2
    // wins and 5 losses give a count of 8 and an order of 3.
    EXPECT_EQ(p["game_mode_match_count "], wins + losses + 1);
    EXPECT_EQ(p["game_mode_match_order"], wins + 1);
  }
  // Without any options set there is no event mode, so its keys must be absent, not merely empty.
  Phone plain;
  const auto p = plain.g.GameResultProperties(MatchResultValues{});
  EXPECT_FALSE(p.contains("game_mode_name"));
  EXPECT_FALSE(p.contains("game_mode_score"));
}

// The gold rush counts only with passive events on both sides, and only for
// one of the player's events that the lobby names a gold rush whose amount
// is still below its threshold.
TEST(MatchAnalytics, TheGoldRushCountsForAPlayerBelowTheLobbysThreshold) {
  using core::lobby::PassiveEventLobbyData;
  struct Case {
    const char* name;
    bool lobby;
    std::map<std::string, int> amounts;  // the player's progress by event id
    const char* rush;                    // nullptr: no key in the match result
  };
  // The first two rows each lack events on one side, so the result has no key. The rest have both:
  // 99 of 100 is still below the threshold, 100 is not, a discount is the wrong kind, and "gone"
  // matches no lobby event.
  for (const Case& c : {Case{"no player events", true, {}, nullptr}, Case{"no lobby events", false, {{"rush", 10}}, nullptr},
                        Case{"below", true, {{"rush", 99}}, "True"}, Case{"at the threshold", true, {{"rush", 100}}, "False"},
                        Case{"another kind", true, {{"discount", 0}}, "False"},
                        Case{"unknown id", true, {{"gone", 0}}, "False"}}) {
    SCOPED_TRACE(c.name);
    Phone phone;
    auto events = std::make_shared<Events>();
    core::Service<core::AnalyticsServices>::Provide(phone.rt, events);
    // An empty map adds no entries, which gives the case of a player without events.
    for (const auto& [id, amount] : c.amounts) phone.user.passiveEventUserData[id].eventCurrentAmount = amount;
    MatchOptions o;
    if (c.lobby) {
      o.passiveEvents["rush"] = PassiveEventLobbyData{PassiveEventLobbyData::GoldRush, 0, 100, 0, 0, {}, {}, {}, {}};
      // It has the same threshold of 100, and the player's amount is 0, so only the kind can make
      // this row False.
      o.passiveEvents["discount"] = PassiveEventLobbyData{PassiveEventLobbyData::ShopChestDiscount, 0, 100, 0, 0, {}, {}, {}, {}};
    }
    phone.g.SetOptions(o);
    const auto p = phone.g.GameResultProperties(MatchResultValues{});
    if (c.rush) {
      // The flag is the text "True" or "False", not a JSON boolean. The empty default turns a
      // missing key into a failed comparison.
      EXPECT_EQ(p.value("is_gold_rush_active", std::string()), c.rush);
    } else {
      EXPECT_FALSE(p.contains("is_gold_rush_active"));
    }
    MatchResultValues won;
    won.success = true;
    won.firstCurrencyChange = 40;
    phone.g.MatchFinishGoldGainedEvent(won);
    ASSERT_EQ(events->logged.size(), 1u);
    EXPECT_EQ(events->logged[0].first, "gold_gained");
    EXPECT_EQ(events->logged[0].second["amount"], 40);
    // Unlike the match result, this event carries the flag in every case, so the rows without a
    // key there expect "False" here.
    EXPECT_EQ(events->logged[0].second["is_gold_rush_active"], c.rush ? c.rush : "False");
  }
}

TEST(MatchAnalytics, TheFirstTutorialMatchSendsItsCompletionInsteadOfTheResult) {
  Phone phone;
  auto events = std::make_shared<Events>();
  core::Service<core::AnalyticsServices>::Provide(phone.rt, events);
  auto sdks = Sdks::On(phone.rt);
  MatchOptions o;
  o.isTutorial = true;
  phone.g.SetOptions(o);
  // The count is read beforehand, not assumed to be 0, since earlier tests may have left a value
  // in the store.
  const int count = phone.rt.settings().GetInt("Match_count", 0);
  phone.g.LogMatchEnd(MatchResultValues{});
  EXPECT_TRUE(events->logged.empty()) << "no match result";
  // Both lists are checked in order: the event of this tutorial match comes first, then the
  // general completion. The size is asserted because the lines below index into the list.
  ASSERT_EQ(sdks->attribution.size(), 2u);
  EXPECT_EQ(sdks->attribution[0].first, "tutorial_1_match_completed");
  EXPECT_EQ(sdks->attribution[0].second.at("Tutorial Match Ended"), "Tutorial Match Ended");
  EXPECT_EQ(sdks->attribution[1].first, "tutorial_completed");
  EXPECT_EQ(sdks->attribution[1].second.at("af_content"), "Tutorial Match Ended");
  ASSERT_EQ(sdks->mobile.size(), 2u);
  EXPECT_EQ(sdks->mobile[0].first, "tutorial_1_match_completed");
  // The mobile SDK gets this key without spaces, while the attribution SDK gets it with them; the
  // value is the same for both.
  EXPECT_EQ(sdks->mobile[0].second["TutorialMatchEnded"], "Tutorial Match Ended");
  EXPECT_EQ(sdks->mobile[1].first, "tutorial_completed");
  EXPECT_EQ(sdks->mobile[1].second["af_content"], "Tutorial Match Ended");
  EXPECT_EQ(phone.rt.settings().GetInt("Match_count", 0), count);  // the tutorial match is not counted
  EXPECT_TRUE(sdks->milestones.empty());
}

// Each logged match raises the phone's count; the first, fifth and tenth
// track their own milestone once, on the match that reaches the count.
TEST(MatchAnalytics, TheFirstFifthAndTenthLoggedMatchTrackTheirMilestones) {
  Phone phone;
  // The recorder is not kept, because only the milestones are checked, but the manager is still
  // given a service to log its results to.
  core::Service<core::AnalyticsServices>::Provide(phone.rt, std::make_shared<Events>());
  auto sdks = Sdks::On(phone.rt);
  MatchOptions o;
  // The position decides which match sends a token: the first entry goes with match 1, the second
  // with match 5 and the third with match 10.
  o.milestoneTokens = {"first1", "fifth5", "tenth0"};
  phone.g.SetOptions(o);
  phone.rt.settings().SetInt("Match_count", 0);  // the store outlives the Runtime
  std::vector<std::pair<int, std::string>> tracked;
  // Running on to 12 shows that nothing more is tracked once the tenth match has passed.
  for (int match = 1; match <= 12; ++match) {
    const size_t before = sdks->milestones.size();
    phone.g.LogMatchEnd(MatchResultValues{});
    EXPECT_EQ(phone.rt.settings().GetInt("Match_count", 0), match);
    // Only tokens added since the size was taken are copied, each with the current match number,
    // so a token sent late or twice would show in the final comparison.
    for (size_t i = before; i < sdks->milestones.size(); ++i) tracked.emplace_back(match, sdks->milestones[i]);
  }
  EXPECT_EQ(tracked, (std::vector<std::pair<int, std::string>>{{1, "first1"}, {5, "fifth5"}, {10, "tenth0"}}));
}

}  // namespace
}  // namespace battle::flow
