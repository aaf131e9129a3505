// The local backend's shop purchases: each refused purchase changes nothing,
// a granted one spends once and credits exactly what its answer grants, and
// a second purchase of the same stock is refused.
#include "backend/local/shop_routes.h"

#include "backend/local/passive_event_routes.h"

#include <gtest/gtest.h>

#include <string>

namespace backend::local {
namespace {

using nlohmann::json;

const json kLobby = json::parse(R"({
  "units": [{"id": "unit_archer", "rarity": 0}, {"id": "unit_dragon", "rarity": 3}],
  "heroes": [{"id": "hero_freezer", "rarity": 1}],
  "chests": [{"id": "chest_silver", "name": "Silver Chest", "time": 10800, "chest": 1, "golds": [60]}],
  "shop": {"exchange": {"gold_packs": [{"amount": 150, "price": 10}]}}})");

constexpr int64_t kNow = 1'800'000'000'000;

json Player() {
  return json::parse(R"({"gold": 500, "gem": 50, "daily_shop": {"content": [
      {"reward": {"type": 3, "amount": 10, "card_id": "unit_archer"}, "price": {"gold": 200}},
      {"reward": {"type": 2, "amount": 2, "chest_id": "chest_silver"}, "price": {"gem": 30}},
      {"reward": {"type": 9, "amount": 1}, "price": {"gold": 10}},
      {"reward": {"type": 4, "amount": 3, "card_id": "hero_freezer"}, "price": {"gem": 60}}]},
    "available_promotions": [
      {"id": "gems", "type": 2, "price": 49.9, "expire_date": 1900000000000,
       "reward": {"gold": 300, "units": [{"rarity": 3, "amount": 2}], "random_units": [{"pool": ["unit_gone", "unit_archer"], "amount": 1}]}},
      {"id": "old", "type": 2, "price": 5, "expire_date": 1000, "reward": {"gold": 1}},
      {"id": "plain", "type": 0, "price": 0, "expire_date": 1900000000000, "reward": {"gold": 1}},
      {"id": "empty", "type": 2, "price": 5, "expire_date": 1900000000000, "reward": {}}]})");
}

TEST(ShopRoutes, RefusedPurchasesChangeNothing) {
  struct Case {
    const char* name;
    const char* route;
    json body;
  };
  const Case cases[] = {
      {"unknown gold pack", "/shop/gold/collect", {{"gold_amount", 151}}},
      {"deal out of range", "/shop/daily-deals/collect", {{"shop_index", 4}}},
      {"deal of an unknown reward kind", "/shop/daily-deals/collect", {{"shop_index", 2}}},
      {"deal the gems do not cover", "/shop/daily-deals/collect", {{"shop_index", 3}}},
      {"expired promotion", "/shop/purchase/gem-promotion", {{"item_id", "old"}}},
      {"promotion not sold for gems", "/shop/purchase/gem-promotion", {{"item_id", "plain"}}},
      {"promotion without a reward", "/shop/purchase/gem-promotion", {{"item_id", "empty"}}},
      {"unknown promotion", "/shop/purchase/gem-promotion", {{"item_id", "none"}}},
  };
  for (const auto& c : cases) {
    json player = Player();
    const json before = player;
    const auto answer = ShopPurchase(player, c.route, c.body, kLobby, kNow);
    ASSERT_TRUE(answer) << c.name;
    EXPECT_FALSE(answer->message.empty()) << c.name;
    EXPECT_EQ(player, before) << c.name;
  }
}

TEST(ShopRoutes, APurchaseSpendsOnceAndGrantsWhatItsAnswerSays) {
  json player = Player();
  // A gold pack: 10 gems for 150 gold.
  auto pack = ShopPurchase(player, "/shop/gold/collect", {{"gold_amount", 150}}, kLobby, kNow);
  ASSERT_TRUE(pack && pack->message.empty());
  EXPECT_EQ(pack->data["rewards"], (json{{"gold", 150}}));
  EXPECT_EQ(player["gem"], 40);
  EXPECT_EQ(player["gold"], 650);
  // A card deal for gold, once.
  auto deal = ShopPurchase(player, "/shop/daily-deals/collect", {{"shop_index", 0}}, kLobby, kNow);
  ASSERT_TRUE(deal && deal->message.empty());
  EXPECT_EQ(deal->data["rewards"], (json{{"units", {{{"id", "unit_archer"}, {"count", 10}}}}}));
  EXPECT_EQ(player["gold"], 450);
  EXPECT_EQ(player["units"]["unit_archer"]["count"], 10);
  EXPECT_EQ(player["unlocked_units"]["0"], json::array({"unit_archer"}));
  EXPECT_EQ(ShopPurchase(player, "/shop/daily-deals/collect", {{"shop_index", 0}}, kLobby, kNow)->message,
            "already claimed");
  EXPECT_EQ(player["gold"], 450);
  // Two chests for 30 gems, each opened by its record for the player's
  // arena: their gold travels with each chest entry.
  auto chests = ShopPurchase(player, "/shop/daily-deals/collect", {{"shop_index", 1}}, kLobby, kNow);
  ASSERT_TRUE(chests && chests->message.empty());
  EXPECT_EQ(chests->data["rewards"]["chests"].size(), 2u);
  EXPECT_FALSE(chests->data["rewards"].contains("gold"));
  EXPECT_EQ(player["gem"], 10);
  EXPECT_EQ(player["gold"], 570);
  // A gem promotion priced 49.9 costs 49 whole gems, as the phone shows it.
  player["gem"] = 49;
  auto offer = ShopPurchase(player, "/shop/purchase/gem-promotion", {{"item_id", "gems"}}, kLobby, kNow);
  ASSERT_TRUE(offer && offer->message.empty()) << offer->message;
  EXPECT_EQ(player["gem"], 0);
  EXPECT_EQ(offer->data["rewards"]["gold"], 300);
  // The legendary of the rarity and the first pool card the lobby knows.
  EXPECT_EQ(offer->data["rewards"]["units"],
            (json{{{"id", "unit_dragon"}, {"count", 2}}, {{"id", "unit_archer"}, {"count", 1}}}));
  EXPECT_EQ(player["units"]["unit_archer"]["count"], 11);
  EXPECT_TRUE(player["available_promotions"][0]["claimed"]);
  player["gem"] = 100;
  EXPECT_EQ(ShopPurchase(player, "/shop/purchase/gem-promotion", {{"item_id", "gems"}}, kLobby, kNow)->message,
            "already purchased");
  EXPECT_EQ(player["gem"], 100);
}

// A shop chest's price during chest sales: each running sale takes its
// percent off the price before it, the product truncated to whole gems.
TEST(ShopRoutes, AChestSaleTakesItsPercentOffInWholeGemsAndSalesStack) {
  auto sale = [](const char* id, int64_t percent, int64_t end) {
    return json{{"id", id}, {"passive_event_type", 1}, {"threshold", percent}, {"start_date", 0}, {"end_date", end}};
  };
  struct Case {
    const char* name;
    json events;
    int64_t price, paid;
  };
  const Case cases[] = {
      {"no event", json::array(), 150, 150},
      {"20 % of 100", {sale("a", 20, kNow + 1)}, 100, 80},
      {"15 % of 47 truncated", {sale("a", 15, kNow + 1)}, 47, 39},
      {"20 % then 10 %", {sale("a", 20, kNow + 1), sale("b", 10, kNow + 1)}, 100, 72},
      {"an ended sale", {sale("a", 20, kNow)}, 100, 100},
      {"a gold rush is no sale",
       {{{"id", "rush"}, {"passive_event_type", 0}, {"threshold", 50}, {"start_date", 0}, {"end_date", kNow + 1}}}, 100, 100},
  };
  for (const auto& c : cases) {
    json player = Player();
    EXPECT_EQ(ShopChestPrice(player, {{"passive_events", c.events}}, kNow, c.price), c.paid) << c.name;
  }
}

}  // namespace
}  // namespace backend::local
