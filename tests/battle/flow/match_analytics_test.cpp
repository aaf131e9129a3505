#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "battle/flow/pvp_game_managers.h"
#include "core/service.h"
#include "core/services/analytics.h"
#include "core/user.h"
#include "platform/base/settings_store.h"
#include "platform/engine/runtime.h"

namespace battle::flow {
namespace {

struct Events : core::AnalyticsServices {
  std::vector<std::pair<std::string, nlohmann::json>> logged;
  void LogEvent(const std::string& name, const std::optional<std::string>&, const nlohmann::json& p,
                const std::optional<std::string>&, const std::optional<std::map<std::string, std::string>>&) override {
    logged.emplace_back(name, p);
  }
  std::string GetCurrentPageString() const override { return ""; }
};

// A manager of its own Runtime (not spawned) beside the player's record.
struct Phone {
  platform::engine::Runtime rt;
  platform::engine::Runtime::Scope scope{rt};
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
  for (const Case& c : {Case{"random_kravo", EventModifierTypes::SuddenDeath, 3, 1, "Random Kravo"},
                        Case{"challenge", EventModifierTypes::SuddenDeath, 0, 0, "Sudden Death"},
                        Case{"challenge", EventModifierTypes::SnowballFight, 2, 5, "Snowball"},
                        Case{"challenge", EventModifierTypes::NoModifier, 1, 0, ""},
                        Case{"unknown", EventModifierTypes::DoubleMana, -1, -1, "Double Mana"}}) {
    SCOPED_TRACE(c.id + " " + c.name);
    Phone phone;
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
    EXPECT_EQ(p["game_mode_match_count "], wins + losses + 1);
    EXPECT_EQ(p["game_mode_match_order"], wins + 1);
  }
  Phone plain;
  const auto p = plain.g.GameResultProperties(MatchResultValues{});
  EXPECT_FALSE(p.contains("game_mode_name"));
  EXPECT_FALSE(p.contains("game_mode_score"));
}

TEST(MatchAnalytics, TheFirstTutorialMatchSendsItsCompletionInsteadOfTheResult) {
  Phone phone;
  auto events = std::make_shared<Events>();
  core::Service<core::AnalyticsServices>::Provide(phone.rt, events);
  MatchOptions o;
  o.isTutorial = true;
  phone.g.SetOptions(o);
  const int count = phone.rt.settings().GetInt("Match_count", 0);
  phone.g.LogMatchEnd(MatchResultValues{});
  ASSERT_EQ(events->logged.size(), 2u);
  EXPECT_EQ(events->logged[0].first, "tutorial_1_match_completed");
  EXPECT_EQ(events->logged[0].second["TutorialMatchEnded"], "Tutorial Match Ended");
  EXPECT_EQ(events->logged[1].first, "tutorial_completed");
  EXPECT_EQ(events->logged[1].second["af_content"], "Tutorial Match Ended");
  EXPECT_EQ(phone.rt.settings().GetInt("Match_count", 0), count);  // the tutorial match is not counted
}

}  // namespace
}  // namespace battle::flow
