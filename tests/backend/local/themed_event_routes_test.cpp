// The local backend's themed event on a stored player: spins, pass and grind
// claims, milestones, token offers, the advert's tokens, the collection
// exchange, shop offers and quest claims each checked against the player's
// own state, charged and granted once; refusals and malformed bodies change
// nothing.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "backend/local/lobby_rules.h"
#include "backend/local/route_helpers.h"
#include "backend/local/themed_event_routes.h"

namespace backend::local {
namespace {

using nlohmann::json;

// Lies inside the event's window of 1.7e12 to 1.9e12 ms, so a refusal at this time has another
// cause than the dates.
constexpr int64_t kNow = 1'800'000'000'000;

// One running event whose numbers are matched to Player() below. The first spin slot holds the
// whole chance and the second holds 0, so the random draw has one possible result and the tests
// can state exact rewards; a wrongly drawn second slot would show up as 999 gems. Pass tiers are
// keyed by the tokens they need (0 and 40), and milestones by the spins they need (10, 30 and 60).
json Lobby() {
  return json::parse(R"({
    "units": [{"id": "unit_ice", "rarity": 1, "status": 1}],
    "chests": [{"id": "chest_gold", "gold": 300}],
    "events": [{"id": "fest", "type": 5, "start_date": 1700000000000, "end_date": 1900000000000,
      "event_pass_road": {"ep_rewards": {"0": {"type": 0, "amount": 80}, "40": {"type": 18, "amount": 10}},
                          "epp_rewards": {"0": {"type": 1, "amount": 5}, "40": {"type": 17, "amount": 2}},
                          "grind": {"step": 100, "type": 0, "token_required": 100, "amount": 200}},
      "spin_rewards": [{"probability": 100, "reward": {"type": 0, "amount": 50}},
                       {"probability": 0, "reward": {"type": 1, "amount": 999}}],
      "spin_milestone_rewards": [{"spin_amount": 10, "reward": {"type": 1, "amount": 20}},
                                 {"spin_amount": 30, "reward": {"type": 18, "amount": 60}},
                                 {"spin_amount": 60, "reward": {"type": 2, "id": "chest_gold"}}],
      "spin_currency_offers": [{"reward": {"amount": 5}, "price": 20}],
      "ad_currency_amount": 3,
      "shop": {"currency_offers": [{"limit": 1, "price": 60, "reward": {"type": 3, "id": "unit_ice", "rarity": 1, "amount": 5}},
                                   {"limit": 0, "price": 10, "reward": {"type": 0, "amount": 500}}],
               "gem_offers": [{"limit": 0, "price": 30, "rewards": [{"type": 20, "rarity": 2, "amount": 1},
                                                                    {"type": 20, "rarity": 2, "amount": 2}]}]},
      "collections": {"0_silver": {"exchange_token_count": 40}, "1_golden": {"exchange_token_count": 100},
                      "2_diamond": {"exchange_token_count": 250}}}]})");
}

// The stored balances sit on or beside the lobby's limits: 40 pass tokens reach the 40 tier
// exactly, 25 spins fall between the milestones at 10 and 30, and 60 hard currency and 30 gems
// equal the prices of the first currency offer and the gem offer. The flag and offer lists run
// parallel to the lobby's lists by index, so adding a tier, milestone or offer there needs an
// entry here too.
json Player() {
  json p = {{"id", "p1"}, {"gem", 30}, {"gold", 0}};
  p["event_data"]["fest"] = json::parse(R"({"type": 5, "start_date": 1700000000000, "end_date": 1900000000000,
    "announcement_shown": false, "popup_shown": false, "is_premium": false,
    "event_pass": {"token": 40, "collected_grind_reward_count": 0, "ep_rewards": [false, false], "epp_rewards": [false, false]},
    "soft_currency": 9, "current_spin_count": 25, "spin_milestone_reward_road": [true, false, false],
    "is_currency_ad_watched": false, "hard_currency": 60,
    "shop": {"currency_offers": [{"claim_count": 0, "unlocked": true}, {"claim_count": 0, "unlocked": false}],
             "gem_offers": [{"claim_count": 0, "unlocked": true}]},
    "collection": {"0_silver": {"count": 12, "completed": false}, "1_golden": {"count": 5, "completed": false},
                   "2_diamond": {"count": 0, "completed": false}},
    "quests": [{"id": "q1", "quest_type": 0, "is_locked": false, "type": 62, "required_amount": 5, "amount": 5,
                "reward": {"gold": 100}},
               {"id": "q2", "quest_type": 0, "is_locked": false, "type": 62, "required_amount": 5, "amount": 4,
                "reward": {"gold": 100}}]})");
  return p;
}

// Holds a fresh lobby and player for a test, which may edit either one between actions to set up
// the next case.
struct Backend {
  json lobby = Lobby();
  json player = Player();
  int64_t now = kNow;
  // Gives a reference into the player, so an assignment through it changes what the next action
  // reads.
  json& State() { return player["event_data"]["fest"]; }
  // The answer's data, or null for a refusal (which must leave the player as it was).
  json Act(const std::string& route, const json& body = json::object()) {
    // A deep copy, taken before the action runs, so that even a nested change made ahead of a
    // refusal is found by the comparison below.
    const json before = player;
    std::optional<ActionAnswer> answer;
    try {
      // The rules are read again from the lobby on each call, so a test's edit to the lobby counts
      // from the next action on.
      answer = ThemedEventAction(player, "/events/thematic-liveops/" + route, body, lobby,
                                 *LobbyRules::Read(nlohmann::ordered_json(lobby)), now);
    } catch (const routes::BadField&) {
      // Takes the same path as a refusal with a message, so a body that fails halfway through
      // being read must also leave the player unchanged.
      answer = ActionAnswer{json(), "bad field"};  // the backend answers it as a refusal
    }
    // An answer without a value fails the test instead of passing as a refusal; otherwise a
    // misspelled route would satisfy the tests that expect null.
    EXPECT_TRUE(answer.has_value()) << route;
    if (!answer || !answer->message.empty()) {
      EXPECT_EQ(player, before) << route << " was refused but changed the player";
      return json();
    }
    return answer->data;
  }
};

// With 9 tokens stored, 10 spins are refused as a whole instead of being cut down to 9. The 9
// spins then pay 9 × 50 = 450 gold and raise the count from 25 to 34.
TEST(ThemedEventRoutes, SpinsChargeTokensAndGrantTheDrawnSlotsOnce) {
  Backend b;
  EXPECT_TRUE(b.Act("roulette/spin", {{"spin_count", 10}}).is_null());  // 9 tokens
  const json results = b.Act("roulette/spin", {{"spin_count", 9}});
  ASSERT_EQ(results.size(), 9u);
  // The ninth result is the last one; its index is the slot's place in the lobby's list, and the
  // slot with chance 0 is at index 1.
  EXPECT_EQ(results[8], json({{"index", 0}, {"rewards", {{"gold", 50}}}}));
  EXPECT_EQ(b.State()["soft_currency"], 0);
  EXPECT_EQ(b.State()["current_spin_count"], 34);
  EXPECT_EQ(b.player["gold"], 450);
  // One token per spin was charged, so nothing is left for even a single spin.
  EXPECT_TRUE(b.Act("roulette/spin", {{"spin_count", 1}}).is_null());
}

// A claim names its tier by the tokens it needs, not by its place in the road. Grind levels start
// above the last tier: the first needs 40 + 100 = 140 tokens.
TEST(ThemedEventRoutes, PassAndGrindClaimsFollowTheStoredTokens) {
  Backend b;
  // The standing of 40 meets the tier of 40 exactly. Its reward of type 18 goes to the event's
  // hard currency, 60 + 10 = 70, and is answered under the event's own rewards.
  EXPECT_EQ(b.Act("pass-collect", {{"token", 40}, {"is_premium_road", false}})["rewards"],
            json({{"thematic_event_rewards", {{"hard_currency", 10}}}}));
  EXPECT_EQ(b.State()["hard_currency"], 70);
  EXPECT_TRUE(b.Act("pass-collect", {{"token", 40}, {"is_premium_road", false}}).is_null());  // once
  EXPECT_TRUE(b.Act("pass-collect", {{"token", 0}, {"is_premium_road", true}}).is_null());   // not premium
  EXPECT_TRUE(b.Act("pass-collect", {{"token", 7}}).is_null());                              // no such tier
  EXPECT_TRUE(b.Act("grind-collect").is_null());                                             // 40 < the last tier + 100
  // (250 - 40) / 100 gives two whole levels, and the remaining 10 tokens earn nothing.
  b.State()["event_pass"]["token"] = 250;  // two grind levels, none claimed
  // One call pays one level and answers the running total of claimed levels, so the second call
  // answers 2 and the third is refused.
  EXPECT_EQ(b.Act("grind-collect")["claimed_grind_reward_count"], 1);
  EXPECT_EQ(b.Act("grind-collect")["claimed_grind_reward_count"], 2);
  EXPECT_TRUE(b.Act("grind-collect").is_null());
  // Two levels of 200 gold; the refused third claim added nothing.
  EXPECT_EQ(b.player["gold"], 400);
}

TEST(ThemedEventRoutes, MilestonesAreClaimedInRoadOrderOnceReached) {
  Backend b;
  EXPECT_TRUE(b.Act("roulette/milestone-reward", {{"item_index", 1}}).is_null());  // 25 of 30 spins
  // 35 spins reach the milestone at 30 but not the one at 60.
  b.State()["current_spin_count"] = 35;
  EXPECT_TRUE(b.Act("roulette/milestone-reward", {{"item_index", 2}}).is_null());  // the second is open
  EXPECT_TRUE(b.Act("roulette/milestone-reward", {{"item_index", 0}}).is_null());  // already claimed
  EXPECT_EQ(b.Act("roulette/milestone-reward", {{"item_index", 1}})["rewards"],
            json({{"thematic_event_rewards", {{"hard_currency", 60}}}}));
  // Just the claimed milestone's flag has changed.
  EXPECT_EQ(b.State()["spin_milestone_reward_road"], json({true, true, false}));
}

// Three ways to gain tokens. The offer takes 20 of 30 gems for 5 tokens (9 + 5 = 14), and the
// advert adds 3 once (17). The exchange pays into the pass tokens instead of the spin tokens: 40 +
// 40 = 80.
TEST(ThemedEventRoutes, TokenOffersTheAdvertAndTheExchangeChargeTheirPrice) {
  Backend b;
  EXPECT_FALSE(b.Act("roulette/buy-currency", {{"item_index", 0}}).is_null());  // exactly 30 >= 20
  EXPECT_EQ(b.player["gem"], 10);
  EXPECT_EQ(b.State()["soft_currency"], 14);
  EXPECT_TRUE(b.Act("roulette/buy-currency", {{"item_index", 0}}).is_null());  // 10 gems left
  EXPECT_FALSE(b.Act("roulette/ad-currency").is_null());
  EXPECT_TRUE(b.Act("roulette/ad-currency").is_null());
  EXPECT_EQ(b.State()["soft_currency"], 17);
  // Twelve items: one set goes, six stay; five are no set.
  EXPECT_EQ(b.Act("collection/exchange", {{"rarity", 0}})["rewards"], json({{"thematic_event_rewards", {{"token", 40}}}}));
  // The rarity in the body picks the collection whose key starts with that number, so 0 is the
  // silver one. A set is six items: 12 - 6 = 6.
  EXPECT_EQ(b.State()["collection"]["0_silver"]["count"], 6);
  EXPECT_EQ(b.State()["event_pass"]["token"], 80);
  EXPECT_TRUE(b.Act("collection/exchange", {{"rarity", 1}}).is_null());
}

TEST(ThemedEventRoutes, ShopOffersAndQuestClaimsCheckThePlayersOwnState) {
  Backend b;
  // This route answers the rewards directly as its data, without the "rewards" key that the gem
  // offer's answer has. The price of 60 uses up the hard currency exactly.
  EXPECT_EQ(b.Act("shop/currency-offer", {{"item_index", 0}}), json({{"units", {{{"id", "unit_ice"}, {"count", 5}}}}}));
  EXPECT_EQ(b.State()["hard_currency"], 0);
  EXPECT_TRUE(b.Act("shop/currency-offer", {{"item_index", 0}}).is_null());  // limit 1
  EXPECT_TRUE(b.Act("shop/currency-offer", {{"item_index", 1}}).is_null());  // locked
  // The offer lists rarity 2 twice, with amounts 1 and 2; the answer joins them into one entry of
  // 3, and the same 3 are added to the diamond collection.
  EXPECT_EQ(b.Act("shop/gem-offer", {{"item_index", 0}})["rewards"],
            json({{"thematic_event_rewards", {{"collection_cards", {{{"rarity", 2}, {"amount", 3}}}}}}}));
  EXPECT_EQ(b.State()["collection"]["2_diamond"]["count"], 3);
  EXPECT_EQ(b.player["gem"], 0);
  // Progress of 5 out of 5 is enough, and the 100 gold comes from the reward stored with the
  // player's quest.
  EXPECT_FALSE(b.Act("quests/claim", {{"quest_id", "q1"}, {"subquest_id", ""}}).is_null());
  EXPECT_EQ(b.player["gold"], 100);
  EXPECT_TRUE(b.Act("quests/claim", {{"quest_id", "q1"}, {"subquest_id", ""}}).is_null());  // once
  EXPECT_TRUE(b.Act("quests/claim", {{"quest_id", "q2"}, {"subquest_id", ""}}).is_null());  // 4 of 5
}

// The lobby's quests count as the phone's tracker counts: a plain card
// quest takes every unit copy, a sub-quest only at its own rarity 4; a unit
// quest also the copies of its rarity; a hero quest only those. A claimed
// sub-quest advances its composite by one; a locked quest never moves.
TEST(ThemedEventRoutes, TheLobbysQuestsCountByTheTrackersRulesAndASubQuestClaimAdvancesItsComposite) {
  Backend b;
  // Replaces the quest list in the lobby while the player still stores q1 and q2. The advance
  // below has to bring these quests into the player's state, since the amounts are read from
  // there.
  b.lobby["events"][0]["quests"] = json::parse(R"([
    {"id": "card2", "quest_type": 0, "type": 32, "rarity": 2, "required_amount": 10, "reward": {"gold": 5}},
    {"id": "unit1", "quest_type": 0, "type": 33, "rarity": 1, "required_amount": 10, "reward": {"gold": 5}},
    {"id": "hero0", "quest_type": 0, "type": 65, "rarity": 0, "required_amount": 10, "reward": {"gold": 5}},
    {"id": "locked", "quest_type": 0, "is_locked": true, "type": 32, "rarity": 4, "required_amount": 1, "reward": {"gold": 5}},
    {"id": "combo", "quest_type": 1, "type": 32, "required_amount": 2, "reward": {"gem": 7},
     "subquests": [{"id": "s2", "type": 32, "rarity": 2, "required_amount": 1, "reward": {"gold": 1}},
                   {"id": "s4", "type": 32, "rarity": 4, "required_amount": 3, "reward": {"gold": 3}}]}])");
  ThemedQuestProgress gained;
  // The index in these arrays is the rarity, starting at 0 for common.
  gained.units = {3, 2, 0, 0};  // 3 common and 2 rare unit copies
  gained.heroes = {1, 0, 0, 0};
  AdvanceThemedQuests(b.player, b.lobby, kNow, gained);
  // Reads a quest's progress, or that of its sub-quest when one is named. A missing id gives -1
  // and not 0, because several cases expect 0 and would otherwise pass for a quest that is not
  // there.
  auto amount = [&](const std::string& id, const std::string& sub = "") {
    for (const auto& q : b.State()["quests"]) {
      if (q["id"] != id) continue;
      if (sub.empty()) return q["amount"].get<int64_t>();
      for (const auto& s : q["subquests"])
        if (s["id"] == sub) return s["amount"].get<int64_t>();
    }
    return int64_t{-1};
  };
  // The five unit copies give card2 all 5 despite its rarity 2. Unit1 counts those 5 plus the 2
  // copies of its rarity 1, which makes 7. Sub-quest s4 reaches 5 although it requires 3, so
  // progress is not capped at the target. The composite stays at 0, as cards do not move it
  // directly.
  const struct {
    const char *id, *sub;
    int64_t amount;
  } cases[] = {{"card2", "", 5}, {"unit1", "", 7}, {"hero0", "", 1}, {"locked", "", 0},
               {"combo", "s2", 0}, {"combo", "s4", 5}, {"combo", "", 0}};
  for (const auto& c : cases) EXPECT_EQ(amount(c.id, c.sub), c.amount) << c.id << " " << c.sub;
  // The stored 5 exceeds the required 3, and a claim accepts that.
  EXPECT_FALSE(b.Act("quests/claim", {{"quest_id", "combo"}, {"subquest_id", "s4"}}).is_null());
  EXPECT_EQ(amount("combo"), 1);
  EXPECT_EQ(b.player["gold"], 3) << "the lobby's reward of the sub-quest";
  EXPECT_TRUE(b.Act("quests/claim", {{"quest_id", "combo"}, {"subquest_id", "s2"}}).is_null()) << "0 of 1";
}

TEST(ThemedEventRoutes, MalformedBodiesAndAnEventNotRunningChangeNothing) {
  Backend b;
  // Mixes wrong types, indexes outside their lists and a spin count above the stored tokens. The
  // largest unsigned 64-bit value is included because a plain conversion to a signed index would
  // turn it into -1.
  const struct {
    const char* route;
    json body;
  } cases[] = {
      {"roulette/spin", {{"spin_count", 2.5}}},     {"roulette/spin", {{"spin_count", 11}}},
      {"roulette/spin", {{"spin_count", "1"}}},     {"roulette/milestone-reward", {{"item_index", -1}}},
      {"roulette/buy-currency", {{"item_index", 9}}}, {"collection/exchange", {{"rarity", 3}}},
      {"pass-collect", {{"token", "40"}}},          {"shop/gem-offer", {{"item_index", 18446744073709551615u}}},
      {"quests/claim", {{"quest_id", 7}}},
  };
  // One player serves all the cases, which works because Act checks after each refusal that
  // nothing changed.
  for (const auto& c : cases) EXPECT_TRUE(b.Act(c.route, c.body).is_null()) << c.route << " " << c.body.dump();
  b.now = 1'950'000'000'000;  // after the end
  EXPECT_TRUE(b.Act("roulette/spin", {{"spin_count", 1}}).is_null());
  // Act compares the whole player, so the refused spin must leave this text in place and not
  // replace it with a new event state. The clock is set back first, so that the dates are not the
  // cause of the refusal.
  b.State() = "not an object";
  b.now = kNow;
  EXPECT_TRUE(b.Act("roulette/spin", {{"spin_count", 1}}).is_null());
}

}  // namespace
}  // namespace backend::local
