// The economy's currency changes: what each one fans out to, in order, the
// gem milestones of the attribution and mobile SDKs, and the fly-ins.
#include "meta/economy/economy_manager.h"

#include <gtest/gtest.h>

#include "tests/meta/economy/economy_world.h"

namespace meta::economy {
namespace {

using testing::EconomyWorld;
using Calls = std::vector<std::string>;

// Holds back each end callback instead of running it, so a test decides when a fly-in finishes.
// The three lists grow together: the same index in each belongs to the same call.
struct RecordingFlyIn : CurrencyFlyIn {
  std::vector<std::array<int32_t, 4>> gains;
  std::vector<bool> instant;
  std::vector<std::function<void()>> ends;
  void AnimateGoldAndTrophy(int32_t gold, int32_t trophy, int32_t gem, int32_t key, std::function<void()> onEnd,
                            bool isInstant) override {
    // The order is gold, trophy, gem, key, which the tests' four-number arrays follow.
    gains.push_back({gold, trophy, gem, key});
    instant.push_back(isInstant);
    ends.push_back(std::move(onEnd));
  }
};

TEST(EconomyManagerTest, AGoldSpendReachesEveryListenerAndAGemSpendOnlyTheDailyQuests) {
  EconomyWorld w;
  w.user->Gold = 1000;
  w.user->Gem = 30;
  w.economy->SpendGold(300, "Shop", "Daily Deals Gold Spent");
  EXPECT_EQ(w.user->Gold, 700);
  EXPECT_EQ(w.user->ZeroToHeroUserData.goldSpentMissionSum, 300);
  // All listeners write to one list, so this checks the order across them as well as the calls.
  // The gem spend below lacks the robust, themed and deck lines.
  EXPECT_EQ(w.listeners->calls, (Calls{"robust SpendGold 300", "tally SpendGold 300", "pass", "quest SpendGold",
                                       "themed SpendGold 300", "panel", "deck", "currency Gold 700"}));
  const auto spent = w.reporting->Of("analytics").back();
  EXPECT_EQ(spent.name, "gold_spent");
  EXPECT_EQ(spent.values["page"], "Shop");
  EXPECT_EQ(spent.values["custom"], (nlohmann::json{{"amount", 300}, {"sub_source", "Daily Deals Gold Spent"}}));

  w.listeners->calls.clear();
  int gemListened = 0;
  // A plain callback beside the listener services; it must run once for the spend.
  w.economy->OnGemChanged = [&] { ++gemListened; };
  w.economy->SpendGem(5, "Shop", "Roulette");
  EXPECT_EQ(w.user->Gem, 25);
  EXPECT_EQ(w.listeners->calls, (Calls{"tally SpendGem 5", "pass", "quest SpendGem", "panel", "currency Gem 25"}));
  EXPECT_EQ(gemListened, 1);
  // The mission sum counts gold alone, so it still stands at 300 after the gem spend.
  EXPECT_EQ(w.user->ZeroToHeroUserData.goldSpentMissionSum, 300);
}

TEST(EconomyManagerTest, AGoldSpendBeyondTheBalanceGoesNegativeWithoutWrapping) {
  EconomyWorld w;
  w.user->Gold = 10;
  // 10 - 3,000,000,000 lies below the 32-bit minimum of -2,147,483,648, so the balance stops
  // there. Wrapping round would have given the player 1,294,967,306 gold.
  w.economy->SpendGold(int64_t{3'000'000'000}, "Deck", "Upgrade");
  EXPECT_EQ(w.user->Gold, std::numeric_limits<int32_t>::min());
}

// Spending is judged by the amount, earning by the balance after the gain.
TEST(EconomyManagerTest, WithoutAPlayerAChangeOnlyLogsItsEvent) {
  EconomyWorld w;
  w.user->Gold = 1000;
  w.user->Gem = 30;
  // An empty function stands for having no player. The world's user still exists, which is how the
  // test can see that its balances stay put.
  w.economy->Bind({});
  w.economy->SpendGold(300, "Shop", "");
  w.economy->SpendGem(10, "Shop", "");
  w.economy->GainGold(50, "Shop", "", false);
  w.economy->GainGem(5, "Shop", "", false);
  EXPECT_EQ(w.user->Gold, 1000);
  EXPECT_EQ(w.user->Gem, 30);
  EXPECT_TRUE(w.listeners->calls.empty());
  EXPECT_EQ(w.Names("analytics"), (std::vector<std::string>{"gold_spent", "gem_spent", "gold_gained", "gem_gained"}));
}

// Each case runs one change and checks which milestone, if any, reaches the attribution and mobile
// sinks. The analytics event is expected in every case.
TEST(EconomyManagerTest, GemMilestones) {
  struct Case {
    bool spend;
    int32_t balance, amount;
    const char* milestone;  // null: none
    // Differs from the milestone name only for 250 earned, where the attribution sink gets spaces;
    // the mobile sink keeps the underscores there too.
    const char* afPrice;
  };
  // Spending 9 stays under the lowest step of 10, though the balance is 100. Earning 5 on top of
  // 245 reaches 250, while 4 + 5 = 9 reaches none. A gain of 1 at 500 still reports 250, the
  // highest step passed.
  const Case cases[] = {
      {true, 100, 9, nullptr, nullptr},
      {true, 100, 10, "gem_spent_10", "gem_spent_10"},
      {true, 100, 40, "gem_spent_40", "gem_spent_40"},
      {true, 300, 250, "gem_spent_250", "gem_spent_250"},
      {false, 245, 5, "gem_earned_250", "gem earned 250"},
      {false, 4, 5, nullptr, nullptr},
      {false, 0, 10, "gem_earned_10", "gem_earned_10"},
      {false, 500, 1, "gem_earned_250", "gem earned 250"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.spend ? "spend " : "gain ") + std::to_string(c.amount) + " at " + std::to_string(c.balance));
    // A new world for each case, so no records carry over from the one before.
    EconomyWorld w;
    w.user->Gem = c.balance;
    if (c.spend) w.economy->SpendGem(c.amount, "Shop", "x");
    else w.economy->GainGem(c.amount, "Shop", "x", true);
    EXPECT_EQ(w.Names("analytics"), (Calls{c.spend ? "gem_spent" : "gem_gained"}));
    if (!c.milestone) {
      EXPECT_TRUE(w.reporting->Of("attribution").empty());
      EXPECT_TRUE(w.reporting->Of("mobile").empty());
      continue;
    }
    // Analytics calls a gain "gem_gained", the other two sinks "gem_earned".
    const std::string summary = c.spend ? "gem_spent" : "gem_earned";
    const auto attribution = w.reporting->Of("attribution");
    // The milestone comes first and the summary carrying af_price second; the checks below rely on
    // that order.
    ASSERT_EQ(attribution.size(), 2u);
    EXPECT_EQ(attribution[0].name, c.milestone);
    EXPECT_EQ(attribution[0].values.size(), 1u);
    EXPECT_TRUE(attribution[0].values.contains(c.spend ? "Gem Spent" : "Gem earned"));
    EXPECT_EQ(attribution[1].name, summary);
    EXPECT_EQ(attribution[1].values, (nlohmann::json{{"af_price", c.afPrice}}));
    const auto mobile = w.reporting->Of("mobile");
    ASSERT_EQ(mobile.size(), 2u);
    EXPECT_EQ(mobile[0].name, c.milestone);
    EXPECT_EQ(mobile[0].values[0][0], c.spend ? "GemSpent" : "Gemearned");
    // The mobile sink keeps its values as a list of name and value pairs, here [["af_price",
    // "gem_spent_10"]] for a spend of 10, where attribution has an object.
    EXPECT_EQ(mobile[1].values, nlohmann::json::parse(R"([["af_price", ")" + std::string(c.milestone) + "\"]]"));
  }
}

TEST(EconomyManagerTest, AGainFliesInAndRefreshesTheBarAtItsEndUnlessTheCallerShowedIt) {
  EconomyWorld w;
  RecordingFlyIn gold, gem, token;
  w.economy->goldTrophyGainEffect = &gold;
  w.economy->GemTrophyGainEffect = &gem;
  w.economy->TokenGainEffect = &token;

  // The last argument says the caller has already shown the gain: there is no fly-in and no panel
  // refresh, but the balance and the quest listeners still move.
  w.economy->GainGold(120, "Shop", "Daily Deals Gold Direct", true);
  EXPECT_TRUE(gold.gains.empty());
  EXPECT_EQ(w.listeners->calls, (Calls{"tally GainGold 120", "pass", "quest GainGold", "career GainGold 120",
                                       "currency Gold 120"}));

  w.listeners->calls.clear();
  w.economy->GainGold(80, "Shop", "Daily Deals Gold Direct", false);
  ASSERT_EQ(gold.gains.size(), 1u);
  EXPECT_EQ(gold.gains[0], (std::array<int32_t, 4>{80, 0, 0, 0}));
  EXPECT_FALSE(gold.instant[0]);
  // The bar must not jump ahead of the flying coins; the refresh waits in the end callback run on
  // the next line.
  EXPECT_EQ(std::count(w.listeners->calls.begin(), w.listeners->calls.end(), "panel"), 0);
  gold.ends[0]();
  EXPECT_EQ(w.listeners->calls.back(), "panel");
  EXPECT_EQ(w.user->Gold, 200);

  w.economy->GainGem(7, "Shop", "x", false);
  ASSERT_EQ(gem.gains.size(), 1u);
  EXPECT_EQ(gem.gains[0], (std::array<int32_t, 4>{0, 0, 7, 0}));

  // Tokens only fly: no balance moves and nothing is logged.
  const int32_t gems = w.user->Gem, golds = w.user->Gold;
  const size_t logged = w.reporting->records.size();
  w.economy->GainToken(15);
  EXPECT_EQ(token.gains.size(), 1u);
  EXPECT_EQ(w.user->Gem, gems);
  EXPECT_EQ(w.user->Gold, golds);
  EXPECT_EQ(w.reporting->records.size(), logged);

  // One call feeds two effects, each given only its own currency, and both marked instant.
  w.economy->AnimateGoldAndGem(30, 4);
  EXPECT_EQ(gold.gains.back(), (std::array<int32_t, 4>{30, 0, 0, 0}));
  EXPECT_TRUE(gold.instant.back());
  EXPECT_EQ(gem.gains.back(), (std::array<int32_t, 4>{0, 0, 4, 0}));
}

// The first manager keeps the registration while a second one comes and goes, and the service is
// empty once the first is destroyed.
TEST(EconomyManagerTest, ASecondManagerLeavesTheRegisteredOneInPlace) {
  EconomyWorld w;
  auto* second = w.runtime->CreateGameObject("Another")->AddComponent<EconomyManager>();
  second->Bind(&core::User::Instance);
  EXPECT_EQ(EconomyManager::Instance(), w.economy);
  EXPECT_EQ(core::Service<core::EconomyServices>::Get(), w.economy);
  platform::engine::Object::Destroy(&second->gameObject());
  // The step lets the destruction go through before the registration is looked at.
  w.Step();
  EXPECT_EQ(EconomyManager::Instance(), w.economy);
  platform::engine::Object::Destroy(&w.economy->gameObject());
  w.Step();
  EXPECT_EQ(core::Service<core::EconomyServices>::Get(), nullptr);
}

}  // namespace
}  // namespace meta::economy
