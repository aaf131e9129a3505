// The game's rules held by the local backend over real HTTP on loopback, with
// its real SQLite file and the shipped lobby and starting player: card and
// hero upgrades spend the upgrade table, the trophy road grants each level's
// reward, chests grant their lobby record for the player's arena, and the
// advert chest takes ten adverts of the day. Every case reads the stored
// player after the action, as the next login shows it.
#include <gtest/gtest.h>


#include <algorithm>
#include <atomic>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include "backend/http/key_generator.h"
#include "backend/local/local_backend.h"
#include "backend/local/player_routes.h"
#include "core/enums.h"
#include "tests/support/backend/backend_world.h"
#include "tests/support/backend/match_reports.h"
#include "tests/support/backend/stored_players.h"
#include "tests/support/source_files.h"

namespace backend::local {
namespace {

using nlohmann::json;

constexpr int64_t kHour = 3'600'000;
// 2027-01-15 12:00 UTC: no passive event of the shipped lobby runs.
constexpr int64_t kNoon = 1'800'014'400'000;

class GameRulesHttpTest : public ::testing::Test {
 protected:
  GameRulesHttpTest() : folder_(test_support::TempFolder("game_rules_http")) {
    auto o = ProgramOptions(test_support::TestBackendSettings(), test_support::SourcePath("data"));
    o.databasePath = folder_ + "/backend.sqlite";
    o.accessTokenSeconds = 30 * 86'400;
    serverKeys_ = o.serverKeys;
    backend_ = std::make_unique<LocalBackend>(o);
    backend_->SetClock([this] { return now_.load(); });
    client_ = std::make_unique<httplib::Client>("127.0.0.1", backend_->port());
    http::KeyGenerator signer;
    signer.SetKeys(o.phoneKeys);
    const std::string path = "/api/auth/account/sign-up/anonymous";
    const auto& h = signer.GenerateHTTPKeys(path, "{}", now_);
    auto r = client_->Post(path.c_str(), {{"authorization", h[0]}, {"api-key", h[1]}, {"req-date", h[2]}}, "{}",
                           "application/json");
    const json data = r ? json::parse(r->body, nullptr, false).value("data", json::object()) : json::object();
    account_ = data.value("id", "");
    token_ = data.value("access_token", "");
    Post("/api/login", json::object());
    std::ifstream in(test_support::SourcePath("data") + "/lobby/lobby_config.json");
    lobby_ = json::parse(in, nullptr, false);
  }

  json Post(const std::string& path, json body) {
    body["user_id"] = account_;
    auto r = client_->Post(path.c_str(), {{"authorization", token_}}, body.dump(), "application/json");
    EXPECT_TRUE(r && r->status == 200) << path;
    return r ? json::parse(r->body, nullptr, false) : json();
  }
  // A player action's data; null for a refusal.
  json Act(const std::string& route, json body = json::object()) {
    const json envelope = Post("/api/user" + route, std::move(body));
    return envelope.is_object() && !envelope.contains("message") ? envelope.value("data", json()) : json();
  }
  json Stored() { return test_support::StoredPlayer(folder_ + "/backend.sqlite", account_); }
  void Store(const json& player) { ASSERT_TRUE(test_support::StorePlayer(folder_ + "/backend.sqlite", account_, player)); }
  std::string Sql(const std::string& sql) { return test_support::StoreQuery(folder_ + "/backend.sqlite", sql); }
  // The stored player with `change` applied.
  template <class Change>
  void Edit(Change change) {
    json player = Stored();
    change(player);
    Store(player);
  }

  // The lobby's record of a card kind.
  json Kind(const std::string& id) const {
    for (const char* list : {"units", "heroes"})
      for (const auto& c : lobby_[list])
        if (c["id"] == id) return c;
    return json();
  }
  json Chest(const std::string& id) const {
    for (const auto& c : lobby_["chests"])
      if (c["id"] == id) return c;
    return json();
  }

  // A chance list of the shop's offer of chest `id` at column `a`; 0 when none.
  double ShopChance(const std::string& id, const char* key, size_t a) const {
    for (const auto& offer : lobby_["shop"]["chests"])
      if (offer["chest_id"] == id && offer.contains(key)) return offer[key][a].get<double>();
    return 0;
  }

  // Checks that `entry` (a granted chest) holds what its lobby record gives
  // at `arena` and that the stored player gained exactly it since `before`.
  void ExpectChest(const json& entry, const std::string& id, int arena, const json& before, int64_t otherGold = 0) {
    SCOPED_TRACE(id + " at arena " + std::to_string(arena));
    ASSERT_TRUE(entry.is_object());
    const json chest = Chest(id);
    const size_t a = static_cast<size_t>(arena - 1);
    EXPECT_EQ(entry["id"], id);
    EXPECT_EQ(entry["gold"], chest["golds"][a]);
    const json after = Stored();
    EXPECT_EQ(after["gold"].get<int64_t>() - before["gold"].get<int64_t>(), entry["gold"].get<int64_t>() + otherGold);
    std::map<int, int64_t> unitRarities, heroRarities;
    for (const char* list : {"units", "heroes"}) {
      for (const auto& card : entry[list]) {
        const std::string cid = card["id"];
        const json kind = Kind(cid);
        ASSERT_TRUE(kind.is_object()) << cid;
        EXPECT_FALSE(kind.value("excluded_from_chests", false)) << cid;
        (list == std::string("units") ? unitRarities : heroRarities)[kind["rarity"].get<int>()] += card["count"].get<int64_t>();
        const int64_t had = before[list].contains(cid) ? before[list][cid]["count"].get<int64_t>() : 0;
        EXPECT_EQ(after[list][cid]["count"].get<int64_t>() - had, card["count"].get<int64_t>()) << cid;
      }
    }
    const char* units[] = {"common_units", "rare_units", "epic_units", "legendary_units"};
    const char* heroes[] = {"common_heroes", "rare_heroes", "epic_heroes", "legendary_heroes"};
    for (int r = 0; r < 4; ++r) {
      const int64_t want = chest[units[r]][a];
      if (r == 3) {  // the legendary chance adds at most one
        EXPECT_GE(unitRarities[r], want);
        EXPECT_LE(unitRarities[r], want + (chest["legendary_unit_chance"][a].get<double>() > 0 ? 1 : 0));
      } else {
        EXPECT_EQ(unitRarities[r], want) << units[r];
      }
      if (r == 3) {  // a shop offer's legendary hero chance adds at most one
        EXPECT_GE(heroRarities[r], chest[heroes[r]][a].get<int64_t>());
        EXPECT_LE(heroRarities[r], chest[heroes[r]][a].get<int64_t>() + (ShopChance(id, "legendary_hero_chance", a) > 0 ? 1 : 0));
      } else {
        EXPECT_EQ(heroRarities[r], chest[heroes[r]][a].get<int64_t>()) << heroes[r];
      }
    }
  }

  // The match server's report of one PvP match of this player; its data, null when refused.
  json ReportMatch(bool win) {
    return test_support::ReportPvpMatch(backend_->port(), serverKeys_, {.userId = account_, .win = win, .at = ++reports_},
                                        now_);
  }

  std::string folder_;
  std::atomic<int64_t> now_{kNoon};
  http::SigningKeys serverKeys_;
  int64_t reports_ = 0;
  std::unique_ptr<LocalBackend> backend_;
  std::unique_ptr<httplib::Client> client_;
  std::string account_, token_;
  json lobby_;
};

TEST_F(GameRulesHttpTest, AUnitUpgradeSpendsTheTablesGoldAndCopiesAndARefusalChangesNothing) {
  // The archer is common; the shipped table's step from level 1 costs 50
  // gold and 16 copies, from level 2 125 gold and 24 copies; 13 is the top.
  struct Case {
    int level, count, gold;
    bool accepted;
    int goldAfter, countAfter;
  } cases[] = {
      {1, 16, 500, true, 450, 0},      {1, 20, 50, true, 0, 4},   {1, 15, 500, false, 500, 15},
      {1, 16, 49, false, 49, 16},      {1, 1, 500, false, 500, 1}, {2, 24, 125, true, 0, 0},
      {12, 9999, 99999, true, -1, -1}, {13, 9999, 99999, false, 99999, 9999},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("level " + std::to_string(c.level) + ", " + std::to_string(c.count) + " copies, " +
                 std::to_string(c.gold) + " gold");
    Edit([&](json& p) {
      p["units"]["unit_archer"] = {{"level", c.level}, {"count", c.count}};
      p["gold"] = c.gold;
    });
    const json before = Stored();
    const json answer = Act("/card/unit/upgrade", {{"item_id", "unit_archer"}});
    const json after = Stored();
    EXPECT_EQ(!answer.is_null(), c.accepted);
    EXPECT_EQ(after["units"]["unit_archer"]["level"], c.level + (c.accepted ? 1 : 0));
    if (c.goldAfter >= 0) {
      EXPECT_EQ(after["gold"], c.goldAfter);
      EXPECT_EQ(after["units"]["unit_archer"]["count"], c.countAfter);
    }
    if (!c.accepted) {
      EXPECT_EQ(after, before);
      continue;
    }
    EXPECT_EQ(answer["level"], c.level + 1);
    EXPECT_EQ(answer["user_critical_damage"], after["critical_damage"]);
    EXPECT_GT(after["critical_damage"].get<int>(), before["critical_damage"].get<int>());
    EXPECT_GT(after["experience"].get<int>(), before["experience"].get<int>());
  }
}

// While the player's slash-cash event runs, an upgrade's gold is the table's
// less its discount, the product taken before the division.
TEST(GameRules, ASlashCashEventTakesItsDiscountOffTheUpgradesGold) {
  const json lobby = json::parse(R"({
    "units": [{"id": "unit_archer", "rarity": 0}],
    "resources": {"card_upgrade_map": {"r1": {"common": {}}, "r2": {"common": {"gold": 999, "count": 2}}}},
    "passive_events": [{"id": "slash", "passive_event_type": 2, "start_date": 0, "end_date": 2000000000000}]})");
  for (const int64_t now : {int64_t{1'000}, int64_t{2'100'000'000'000}}) {
    json player = {{"id", "p"}, {"gold", 1000}, {"units", {{"unit_archer", {{"level", 1}, {"count", 2}}}}}};
    const auto answer = PlayerAction(player, "/card/unit/upgrade", {{"item_id", "unit_archer"}}, lobby, now);
    ASSERT_TRUE(answer && answer->message.empty()) << (answer ? answer->message : "");
    EXPECT_EQ(player["gold"], now < 2'000'000'000'000 ? 1000 - 799 : 1000 - 999) << now;
    EXPECT_EQ(player["units"]["unit_archer"], json({{"level", 2}, {"count", 0}}));
  }
}

TEST_F(GameRulesHttpTest, AHeroIsSummonedForItsFragmentsAloneAndOnlyASummonedHeroIsLevelled) {
  // The summoner (common): 10 fragments summon it at level 1; its step to
  // level 2 then takes 20 fragments and 50 gold.
  Edit([](json& p) {
    p["heroes"]["hero_summoner"] = {{"level", 1}, {"count", 9}, {"summoned", false}};
    p["gold"] = 500;
  });
  json before = Stored();
  EXPECT_TRUE(Act("/card/hero/upgrade", {{"item_id", "hero_summoner"}}).is_null()) << "9 of 10 fragments";
  EXPECT_EQ(Stored(), before);

  Edit([](json& p) { p["heroes"]["hero_summoner"]["count"] = 30; });
  const json summon = Act("/card/hero/upgrade", {{"item_id", "hero_summoner"}});
  ASSERT_FALSE(summon.is_null());
  json hero = Stored()["heroes"]["hero_summoner"];
  EXPECT_EQ(hero, json({{"level", 1}, {"count", 20}, {"summoned", true}})) << "a summon is no level";
  EXPECT_EQ(Stored()["gold"], 500);

  ASSERT_FALSE(Act("/card/hero/upgrade", {{"item_id", "hero_summoner"}}).is_null());
  hero = Stored()["heroes"]["hero_summoner"];
  EXPECT_EQ(hero, json({{"level", 2}, {"count", 0}, {"summoned", true}}));
  EXPECT_EQ(Stored()["gold"], 450);
  before = Stored();
  EXPECT_TRUE(Act("/card/hero/upgrade", {{"item_id", "hero_summoner"}}).is_null()) << "no fragments left";
  EXPECT_EQ(Stored(), before);
  EXPECT_TRUE(Act("/card/hero/upgrade", {{"item_id", "hero_medusa"}}).is_null()) << "a hero not owned";
}

TEST_F(GameRulesHttpTest, EveryTrophyRoadLevelKindGrantsWhatTheRoadShowsOnce) {
  Edit([](json& p) { p["highest_trophy"] = 1000; });
  EXPECT_TRUE(Act("/road/trophy/collect", {{"item_id", "1100"}}).is_null()) << "not reached";
  EXPECT_TRUE(Act("/road/trophy/collect", {{"item_id", "150"}}).is_null()) << "no such level";
  EXPECT_TRUE(Act("/road/trophy/collect", {{"item_id", "400"}, {"picked_card_id", "unit_archer"}}).is_null())
      << "not one of the two";

  struct Case {
    std::string level, picked;
    const char* kind;
  } cases[] = {{"100", "", "gold"},       {"600", "", "gem"},           {"200", "", "chest"}, {"800", "", "chest"},
               {"300", "", "units"},      {"400", "unit_plaguedentist", "units"}, {"500", "", "heroes"}};
  for (const auto& c : cases) {
    SCOPED_TRACE("level " + c.level);
    const json before = Stored();
    json body = {{"item_id", c.level}};
    if (!c.picked.empty()) body["picked_card_id"] = c.picked;
    const json answer = Act("/road/trophy/collect", body);
    ASSERT_FALSE(answer.is_null());
    const json rewards = answer["rewards"];
    const json after = Stored();
    const json level = lobby_["trophy"][c.level][0];
    EXPECT_EQ(after["trophy_road"][c.level], true);
    const std::string kind = c.kind;
    if (kind == "gold" || kind == "gem") {
      EXPECT_EQ(rewards[kind], level["amount"]);
      EXPECT_EQ(after[kind].get<int64_t>() - before[kind].get<int64_t>(), level["amount"].get<int64_t>());
    } else if (kind == "chest") {
      ASSERT_EQ(rewards["chests"].size(), 1u);
      ExpectChest(rewards["chests"][0], level["id"], level["arena"], before);
    } else {
      // One card: the level's own, the picked one or one of its rarity.
      ASSERT_EQ(rewards[kind].size(), 1u);
      const std::string id = rewards[kind][0]["id"];
      if (!c.picked.empty()) {
        EXPECT_EQ(id, c.picked);
      }
      if (!level.value("card_id", std::string()).empty()) {
        EXPECT_EQ(id, level["card_id"]);
      }
      if (level.contains("rarity")) {
        EXPECT_EQ(Kind(id)["rarity"], level["rarity"]);
      }
      EXPECT_EQ(rewards[kind][0]["count"], level["amount"]);
      const int64_t had = before[kind].contains(id) ? before[kind][id]["count"].get<int64_t>() : 0;
      EXPECT_EQ(after[kind][id]["count"].get<int64_t>() - had, level["amount"].get<int64_t>());
      if (kind == "heroes" && had == 0) {
        EXPECT_EQ(after[kind][id]["summoned"], false);
      }
    }
    const json again = Stored();
    EXPECT_TRUE(Act("/road/trophy/collect", body).is_null()) << "claimed once";
    EXPECT_EQ(Stored(), again);
  }
}

TEST_F(GameRulesHttpTest, EachChestKindGrantsItsLobbyRecordForThePlayersArenaAndStoresIt) {
  struct Arena {
    int trophies, arena;
  } arenas[] = {{0, 1}, {1000, 4}};
  for (const auto& a : arenas) {
    SCOPED_TRACE("arena " + std::to_string(a.arena));
    Edit([&](json& p) {
      p["highest_trophy"] = a.trophies;
      p["gem"] = 1000;
      p["coop_key"] = 40;
      p["next_shop_ad_chest_time"] = 0;
      p["daily_shop"]["content"][1]["claimed"] = false;
      p["mails"] = json::array({{{"id", std::string("m").append(std::to_string(a.arena))}, {"type", 1},
                                 {"rewards", json::array({{{"type", 2}, {"chest_id", "chest_silver"}, {"amount", 1}}})}}});
    });
    json before = Stored();
    json answer = Act("/shop/chest/collect", {{"shop_index", 0}});  // the gold chest for 150 gems
    ASSERT_FALSE(answer.is_null());
    ExpectChest(answer["rewards"]["chests"][0], "chest_gold", a.arena, before);
    EXPECT_EQ(Stored()["gem"], 850);

    before = Stored();
    answer = Act("/shop/daily-deals/collect", {{"shop_index", 1}});  // the day's silver chest for 30 gems
    ASSERT_FALSE(answer.is_null());
    ExpectChest(answer["rewards"]["chests"][0], "chest_silver", a.arena, before);
    EXPECT_EQ(Stored()["gem"], 820);

    before = Stored();
    answer = Act("/reward/shopadchest");
    ASSERT_FALSE(answer.is_null());
    ExpectChest(answer["reward"]["chests"][0], "chest_gold", a.arena, before);

    before = Stored();
    answer = Act("/reward/coop-chest", {{"chest_count", 1}});
    ASSERT_FALSE(answer.is_null());
    ExpectChest(answer["reward"]["chests"][0], "chest_coop", a.arena, before);
    EXPECT_EQ(Stored()["coop_key"], 0);

    before = Stored();
    answer = Act("/info/mails/collect", {{"mail_id", std::string("m").append(std::to_string(a.arena))}});
    ASSERT_FALSE(answer.is_null());
    ExpectChest(answer["rewards"]["chests"][0], "chest_silver", a.arena, before);
  }
  // The beginner stage's reward, once its quests are claimed: the first
  // career stage's silver chest.
  Edit([](json& p) { p["beginner_quests"] = json::array({{{"type", 17}, {"required_amount", 1}, {"is_completed", true}}}); });
  json beginnerBefore = Stored();
  const json beginner = Act("/quests/career/first-stage/claim");
  ASSERT_FALSE(beginner.is_null());
  ExpectChest(beginner["rewards"]["chests"][0], "chest_silver", 4, beginnerBefore);
  EXPECT_FALSE(Stored().contains("beginner_quests"));
  // A career stage's chest: the first stage's three quests, then its silver chest.
  for (int progress : {100, 1, 1}) {
    Edit([&](json& p) { p["career"]["current_quest_progress"] = progress; });
    ASSERT_FALSE(Act("/quests/career/claim").is_null());
  }
  const json before = Stored();
  const json stage = Act("/quests/career/stage/claim");
  ASSERT_FALSE(stage.is_null());
  ExpectChest(stage["rewards"]["chests"][0], "chest_silver", 4, before);
}

// The shop's offer carries its own legendary hero chance: a chest bought
// there grants one legendary hero with that chance at the player's arena.
TEST_F(GameRulesHttpTest, TheShopsChestGrantsALegendaryHeroByTheOffersChance) {
  json lobby = lobby_;
  ASSERT_EQ(lobby["shop"]["chests"][0]["chest_id"], "chest_gold");
  json chance = json::array({100.0});  // sure in arena 1, never after it
  for (int a = 1; a < 12; ++a) chance.push_back(0.0);
  lobby["shop"]["chests"][0]["legendary_hero_chance"] = chance;
  lobby["shop"]["chests"][0]["legendary_unit_chance"] = json::array();  // a list that leaves the chest's own
  std::ofstream(folder_ + "/lobby.json") << lobby.dump();
  backend_->SetLobbyDocumentFile(folder_ + "/lobby.json");
  for (const int trophies : {0, 1000}) {
    SCOPED_TRACE(std::to_string(trophies) + " trophies");
    Edit([&](json& p) {
      p["highest_trophy"] = trophies;
      p["gem"] = 150;
      p["heroes"].erase("hero_arcangel");
    });
    const json answer = Act("/shop/chest/collect", {{"shop_index", 0}});
    ASSERT_FALSE(answer.is_null());
    int64_t legendary = 0;
    for (const auto& hero : answer["rewards"]["chests"][0]["heroes"])
      if (Kind(hero["id"])["rarity"] == 3) legendary += hero["count"].get<int64_t>();
    const json stored = Stored();
    EXPECT_EQ(stored["gem"], 0);
    if (trophies == 0) {
      // Arena 1 opens no legendary hero yet: the earliest is drawn.
      EXPECT_EQ(legendary, 1);
      EXPECT_EQ(stored["heroes"]["hero_arcangel"]["count"], 1);
      EXPECT_EQ(stored["heroes"]["hero_arcangel"]["summoned"], false);
    } else {
      EXPECT_EQ(legendary, 0);
      EXPECT_FALSE(stored["heroes"].contains("hero_arcangel"));
    }
  }
}

// A chest slot of the themed event's roulette is opened into the player in
// the spin's own transaction: the next login owns the cards and gold shown.
TEST_F(GameRulesHttpTest, AThemedRouletteChestIsOpenedIntoThePlayerAndTheNextLoginOwnsIt) {
  json lobby = lobby_;
  bool themed = false;
  for (auto& e : lobby["events"]) {
    if (e["id"] != "winter_festival") continue;
    e["spin_rewards"] = json::array({{{"probability", 100}, {"reward", {{"type", 2}, {"id", "chest_silver"}}}}});
    themed = true;
  }
  ASSERT_TRUE(themed);
  std::ofstream(folder_ + "/lobby.json") << lobby.dump();
  backend_->SetLobbyDocumentFile(folder_ + "/lobby.json");
  ASSERT_FALSE(Act("/events/thematic-liveops/roulette/buy-currency", {{"item_index", 0}}).is_null());  // 5 tokens
  for (int spin = 0; spin < 2; ++spin) {
    SCOPED_TRACE("spin " + std::to_string(spin));
    const json before = Stored();
    const json results = Act("/events/thematic-liveops/roulette/spin", {{"spin_count", 1}});
    ASSERT_TRUE(results.is_array() && results.size() == 1u) << results;
    EXPECT_EQ(results[0]["index"], 0);
    const json chest = results[0]["rewards"]["chests"][0];
    ExpectChest(chest, "chest_silver", 1, before);
    EXPECT_FALSE(chest["units"].empty());
    EXPECT_EQ(Stored()["event_data"]["winter_festival"]["soft_currency"],
              before["event_data"]["winter_festival"]["soft_currency"].get<int64_t>() - 1);
    now_ += 61'000;  // a login a minute on is answered afresh
    const json login = Post("/api/login", json::object())["data"];
    EXPECT_EQ(login["gold"], before["gold"].get<int64_t>() + chest["gold"].get<int64_t>());
    for (const auto& card : chest["units"]) {
      const std::string id = card["id"];
      const int64_t had = before["units"].contains(id) ? before["units"][id]["count"].get<int64_t>() : 0;
      EXPECT_EQ(login["units"][id]["count"], had + card["count"].get<int64_t>()) << id;
    }
  }
}

// The career's current quest is counted from what the player's own actions
// do, as the phone's tracker counts it: gold earned (past the target), a
// chest opened, an advert watched, cards gained (up to the target), PvP
// matches played and won (the match server's reports), units upgraded to a
// level (measured, up to the target). A refused action counts nothing, nor
// does a claim's own reward, nor a progress the phone claims; the login's
// current quest carries the count.
TEST_F(GameRulesHttpTest, TheCareersQuestIsCountedFromThePlayersOwnActions) {
  auto progress = [&] {
    const json career = Stored()["career"];
    EXPECT_EQ(career["current_quest"]["amount"], career["current_quest_progress"]);
    return career["current_quest_progress"].get<int64_t>();
  };
  Edit([](json& p) {
    p["highest_trophy"] = 100;
    p["gem"] = 300;
  });
  ASSERT_EQ(Stored()["career"]["current_quest"]["description"], "Gain 100 gold");
  ASSERT_FALSE(Act("/road/trophy/collect", {{"item_id", "100"}}).is_null());  // 120 gold
  EXPECT_EQ(progress(), 120);
  ASSERT_FALSE(Act("/quests/career/claim").is_null());  // its 50 gold counts for no quest
  ASSERT_EQ(Stored()["career"]["current_quest"]["description"], "Open a chest");
  EXPECT_EQ(progress(), 0);
  EXPECT_TRUE(Act("/shop/chest/collect", {{"shop_index", 2}}).is_null()) << "900 gems";
  EXPECT_EQ(progress(), 0);
  ASSERT_FALSE(Act("/shop/chest/collect", {{"shop_index", 0}}).is_null());
  EXPECT_EQ(progress(), 1);
  ASSERT_FALSE(Act("/quests/career/claim").is_null());
  ASSERT_EQ(Stored()["career"]["current_quest"]["description"], "Watch an advert");
  ASSERT_FALSE(Act("/update/ads").is_null());
  EXPECT_EQ(progress(), 1);
  ASSERT_FALSE(Act("/quests/career/claim").is_null());
  const json stage = Act("/quests/career/stage/claim");
  ASSERT_FALSE(stage.is_null());
  EXPECT_EQ(stage["career"]["stage_index"], 1);
  auto at = [&](int stage, int quest, const char* description) {
    Edit([&](json& p) { p["career"] = {{"stage_index", stage}, {"quest_index", quest}, {"current_quest_progress", 0}}; });
    ASSERT_EQ(Post("/api/login", json::object())["data"]["career"]["current_quest"]["description"], description);
  };
  // "Obtain 5 cards" of any rarity: a chest's cards, up to the target.
  at(1, 1, "Obtain 5 cards");
  ASSERT_FALSE(Act("/shop/chest/collect", {{"shop_index", 0}}).is_null());
  EXPECT_EQ(progress(), 5);

  // "Play 3 matches": a loss and a win count; a resent report counts once;
  // past the target nothing more.
  at(1, 0, "Play 3 matches");
  ASSERT_FALSE(ReportMatch(false).is_null());
  ASSERT_FALSE(ReportMatch(true).is_null());
  EXPECT_EQ(progress(), 2);
  --reports_;
  ASSERT_FALSE(ReportMatch(true).is_null());
  EXPECT_EQ(progress(), 2) << "the same report again";
  ReportMatch(true);
  ReportMatch(true);
  EXPECT_EQ(progress(), 3);
  // A progress the phone claims changes nothing; a malformed one is refused.
  Edit([](json& p) { p["career"]["current_quest_progress"] = 1; });
  const json claimed = Act("/quests/career/progress", {{"progress", 3}});
  EXPECT_EQ(claimed["current_quest_progress"], 1);
  EXPECT_EQ(claimed["current_quest"]["amount"], 1);
  EXPECT_TRUE(Act("/quests/career/progress", {{"progress", "3"}}).is_null());
  EXPECT_EQ(progress(), 1);
  EXPECT_TRUE(Act("/quests/career/claim").is_null()) << "1 of 3";

  // "Win 2 battles": only wins. A match's gold counts for no gold quest:
  // the phone takes it from the next login, never as a gain.
  at(2, 0, "Win 2 battles");
  ReportMatch(false);
  EXPECT_EQ(progress(), 0);
  ReportMatch(true);
  ReportMatch(true);
  EXPECT_EQ(progress(), 2);
  at(3, 0, "Gain 1000 gold");
  const int64_t gold = Stored()["gold"];
  ReportMatch(true);
  EXPECT_EQ(Stored()["gold"], gold + 50);
  EXPECT_EQ(progress(), 0);

  // "Upgrade 2 units to level 3": the owned units at level 3 or above,
  // measured from the claim that makes it current (one already is; a rare
  // unit at its starting level 3 without copies is not owned) and again at
  // each upgrade; a refused upgrade changes nothing.
  at(2, 0, "Win 2 battles");
  Edit([](json& p) {
    p["career"]["current_quest_progress"] = 2;
    p["units"] = {{"unit_bolt", {{"level", 3}, {"count", 0}}},
                  {"unit_archer", {{"level", 1}, {"count", 100}}},
                  {"unit_cobra", {{"level", 2}, {"count", 0}}},
                  {"unit_rage", {{"level", 3}, {"count", 0}}}};
    p["gold"] = 0;
  });
  ASSERT_FALSE(Act("/quests/career/claim").is_null());  // its 200 gold
  ASSERT_EQ(Stored()["career"]["current_quest"]["description"], "Upgrade 2 units to level 3");
  EXPECT_EQ(progress(), 1);
  EXPECT_TRUE(Act("/card/unit/upgrade", {{"item_id", "unit_cobra"}}).is_null()) << "no copies";
  ASSERT_FALSE(Act("/card/unit/upgrade", {{"item_id", "unit_archer"}}).is_null());  // to level 2
  EXPECT_EQ(progress(), 1);
  Edit([](json& p) { p["gold"] = 100'000; });
  ASSERT_FALSE(Act("/card/unit/upgrade", {{"item_id", "unit_archer"}}).is_null());  // to level 3
  EXPECT_EQ(progress(), 2);
  ASSERT_FALSE(Act("/quests/career/claim").is_null());
}

// The shop roulette's spins land on the lobby's rewards (gold, gems, a
// silver chest, a unit): each is granted into the player as its answer shows
// it, the chest opened by its record for the player's arena.
TEST_F(GameRulesHttpTest, TheShopRoulettesSpinsGrantWhatTheyShow) {
  const json slots = lobby_["shop"]["spin_rewards"];
  std::map<size_t, int> seen;
  for (int i = 0; i < 200 && seen.size() < slots.size(); ++i) {
    Edit([](json& p) { p["gem"] = 100; });
    const json before = Stored();
    const json spin = Act("/shop/roulette/spin");
    ASSERT_FALSE(spin.is_null());
    const size_t index = spin["index"];
    ASSERT_LT(index, slots.size());
    ++seen[index];
    const json reward = slots[index]["reward"];
    EXPECT_EQ(spin["reward"], reward);
    const json after = Stored();
    switch (reward["type"].get<int>()) {
      case 0:
        EXPECT_EQ(spin["rewards"], json({{"gold", reward["amount"]}}));
        EXPECT_EQ(after["gold"], before["gold"].get<int64_t>() + reward["amount"].get<int64_t>());
        break;
      case 1:
        EXPECT_EQ(spin["rewards"], json({{"gem", reward["amount"]}}));
        EXPECT_EQ(after["gem"], 100 - 20 + reward["amount"].get<int64_t>());
        break;
      case 2: ExpectChest(spin["rewards"]["chests"][0], reward["id"], 1, before); break;
      case 3: {
        const std::string id = reward["id"];
        EXPECT_EQ(spin["rewards"], json({{"units", {{{"id", id}, {"count", reward["amount"]}}}}}));
        const int64_t had = before["units"].contains(id) ? before["units"][id]["count"].get<int64_t>() : 0;
        EXPECT_EQ(after["units"][id]["count"], had + reward["amount"].get<int64_t>());
        break;
      }
      default: ADD_FAILURE() << "a roulette reward of an unknown kind";
    }
  }
  EXPECT_EQ(seen.size(), slots.size()) << "every reward comes up within 200 spins";
}

TEST_F(GameRulesHttpTest, TheAdvertChestTakesTenAdvertsOfTheDayAndStartsItsCountAgain) {
  const int64_t gold = Stored()["gold"];
  for (int i = 0; i < 12; ++i) EXPECT_TRUE(Act("/reward/watchadchest").is_null()) << "no advert yet";
  for (int i = 0; i < 9; ++i) Act("/update/ads");
  EXPECT_EQ(Stored()["ad_chest_watch_count"], 9);
  EXPECT_TRUE(Act("/reward/watchadchest").is_null()) << "9 of 10";
  Act("/update/ads");
  const json before = Stored();
  const json claim = Act("/reward/watchadchest");
  ASSERT_FALSE(claim.is_null());
  ASSERT_TRUE(claim["reward"]["chests"].is_array());
  // The lobby's chest of the advert kind, the one the quest screen previews.
  const auto& chests = lobby_["chests"];
  const auto questAd = std::find_if(chests.begin(), chests.end(), [](const json& c) {
    return c.value("chest", -1) == static_cast<int>(core::ChestName::QuestAd);
  });
  ASSERT_NE(questAd, chests.end()) << "the lobby ships no advert chest";
  ExpectChest(claim["reward"]["chests"][0], (*questAd)["id"], 1, before);
  EXPECT_EQ(Stored()["ad_chest_watch_count"], 0);
  EXPECT_TRUE(Act("/reward/watchadchest").is_null()) << "the count starts again";
  EXPECT_GT(Stored()["gold"].get<int64_t>(), gold);

  // Adverts that pay other rewards count too: the co-op match's.
  Edit([](json& p) { p["coop"]["remaining_ads"] = 1; });
  ASSERT_FALSE(Act("/match/coop/ads").is_null());
  EXPECT_EQ(Stored()["ad_chest_watch_count"], 1);
  // Eight more, then the day turns at 20:00 UTC: the count starts again.
  for (int i = 0; i < 8; ++i) Act("/update/ads");
  EXPECT_EQ(Stored()["ad_chest_watch_count"], 9);
  now_ += 8 * kHour - 1;
  EXPECT_EQ(Post("/api/login", {{"at", now_.load()}})["data"]["ad_chest_watch_count"], 9) << "19:59:59.999 keeps it";
  now_ += 1;
  EXPECT_EQ(Post("/api/login", {{"at", now_.load()}})["data"]["ad_chest_watch_count"], 0) << "the login shows the new day's";
  Act("/update/ads");
  EXPECT_EQ(Stored()["ad_chest_watch_count"], 1);
  EXPECT_TRUE(Act("/reward/watchadchest").is_null());
}

}  // namespace
}  // namespace backend::local
