// A player's economy between matches over real HTTP on loopback, with the
// local backend's real SQLite file and the shipped lobby, starting player and
// daily quest pool, on the backend's settable clock. Every price, grant and
// chance is read from the shipped documents themselves (never from the code
// the backend prices with) and checked against the stored player, as the
// next login shows it: the shop's chests on a day of the chest sale and on a
// day without, every advert kind toward the advert chest, the double-gold
// claim after the first and the 21st match, the shop roulette's odds, every
// daily quest kind of the pool, and the daily deals' and the day's rules.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "backend/local/local_backend.h"
#include "backend/local/player_draws.h"
#include "tests/support/backend/backend_world.h"
#include "tests/support/backend/http_player.h"
#include "tests/support/backend/match_reports.h"
#include "tests/support/backend/stored_players.h"
#include "tests/support/source_files.h"

namespace backend::local {
namespace {

using nlohmann::json;

constexpr int64_t kHour = 3'600'000;
// 2027-01-15 12:00 UTC: no passive event runs; the treasure hunt and the
// themed event do.
constexpr int64_t kNoon = 1'800'014'400'000;

json ReadJson(const std::string& relative) {
  std::ifstream in(test_support::SourcePath(relative));
  return json::parse(in, nullptr, false);
}

class EconomyJourneyTest : public ::testing::Test {
 protected:
  EconomyJourneyTest()
      : folder_(test_support::TempFolder("economy_journey")),
        lobby_(ReadJson("data/lobby/lobby_config.json")),
        pool_(ReadJson("data/backend/daily_quests.json")) {
    LocalBackendOptions o;
    backend_ = test_support::ShippedBackend(folder_, now_, o);
    serverKeys_ = o.serverKeys;
    player_ = std::make_unique<test_support::HttpPlayer>(backend_->port(), o.phoneKeys, now_);
    account_ = player_->account();
    EXPECT_FALSE(account_.empty());
  }

  json Login() {
    json data = player_->Login({{"at", now_.load()}, {"login", ++logins_}});
    EXPECT_EQ(player_->lastStatus(), 200);
    return data;
  }
  // A player action's data; null for a refusal (always answered 200).
  json Act(const std::string& route, json body = json::object()) {
    json data = player_->Act(route, std::move(body));
    EXPECT_EQ(player_->lastStatus(), 200) << route;
    return data;
  }
  // A PvP match's end as the match server reports it; the answer's data.
  json Match(bool win, json questData = json::object()) {
    return test_support::ReportPvpMatch(backend_->port(), serverKeys_,
                                        {.userId = account_, .win = win, .questData = std::move(questData), .at = ++reports_},
                                        now_);
  }
  json Stored() { return test_support::StoredPlayer(folder_ + "/backend.sqlite", account_); }
  template <class Change>
  void Edit(Change change) {
    json player = Stored();
    change(player);
    ASSERT_TRUE(test_support::StorePlayer(folder_ + "/backend.sqlite", account_, player));
  }
  int64_t Field(const char* key) {
    const json player = Stored();
    return player.contains(key) && player[key].is_number_integer() ? player[key].get<int64_t>() : 0;
  }

  // The lobby's passive event of `type` running at `at`; null when none.
  json RunningPassiveEvent(int type, int64_t at) const {
    for (const auto& e : lobby_["passive_events"])
      if (e["passive_event_type"] == type && e["start_date"].get<int64_t>() <= at && at < e["end_date"].get<int64_t>())
        return e;
    return json();
  }

  std::string folder_;
  json lobby_, pool_;
  std::atomic<int64_t> now_{kNoon};
  int64_t reports_ = 0, logins_ = 0;
  http::SigningKeys serverKeys_;
  std::unique_ptr<LocalBackend> backend_;
  std::unique_ptr<test_support::HttpPlayer> player_;
  std::string account_;
};

// Each shop chest pack costs its lobby price, less the chest sale's percent
// on a day inside the sale, and a pack is sold only from its unlock arena.
TEST_F(EconomyJourneyTest, ShopChestsCostTheLobbysPriceLessARunningChestSale) {
  json sale;
  for (const auto& e : lobby_["passive_events"])
    if (e["passive_event_type"] == 1) sale = e;
  ASSERT_TRUE(sale.is_object()) << "the shipped lobby holds a chest sale";
  const json packs = lobby_["shop"]["chests"];
  ASSERT_FALSE(packs.empty());
  struct Day {
    const char* name;
    int64_t at;
    int64_t percent;
  };
  const int64_t saleDay = sale["start_date"].get<int64_t>() + 36 * kHour;
  ASSERT_TRUE(RunningPassiveEvent(0, saleDay).is_null()) << "no gold rush on the sale's day";
  for (const Day& day : {Day{"a day without events", kNoon, 0}, Day{"a day of the chest sale", saleDay, sale["threshold"]}}) {
    SCOPED_TRACE(day.name);
    now_ = day.at;
    Login();
    // An arena past every pack's lock.
    Edit([](json& p) { p["highest_trophy"] = 100'000; p["trophy"] = 100'000; });
    for (size_t k = 0; k < packs.size(); ++k) {
      SCOPED_TRACE("pack " + std::to_string(k));
      const int64_t price = packs[k]["price"];
      Edit([](json& p) { p["gem"] = 5'000; });
      ASSERT_FALSE(Act("/shop/chest/collect", {{"shop_index", k}}).is_null());
      EXPECT_EQ(Field("gem"), 5'000 - (price - price * day.percent / 100));
      EXPECT_EQ(Login()["gem"], 5'000 - (price - price * day.percent / 100)) << "the next login keeps the price";
    }
  }
  // At the first arena only the packs it has unlocked are sold; a locked
  // one spends nothing.
  Edit([](json& p) { p["highest_trophy"] = 0; p["trophy"] = 0; p["gem"] = 5'000; });
  const int64_t firstArena = 1;
  for (size_t k = 0; k < packs.size(); ++k) {
    SCOPED_TRACE("pack " + std::to_string(k) + " at arena 1");
    const int64_t gems = Field("gem");
    const bool open = packs[k]["unlock_arena"].get<int64_t>() <= firstArena;
    EXPECT_EQ(Act("/shop/chest/collect", {{"shop_index", k}}).is_null(), !open);
    if (!open) {
      EXPECT_EQ(Field("gem"), gems);
    }
  }
}

// Every rewarded advert the phone counts toward the advert chest is counted
// by the backend too: ten of them, one of each kind, make the chest claimable.
TEST_F(EconomyJourneyTest, EveryAdvertKindCountsTowardTheAdvertChest) {
  Login();
  std::string matchChest;
  struct Advert {
    const char* kind;
    const char* route;
    std::function<json()> body;
  };
  const Advert adverts[] = {
      {"the watch-ad quest", "/update/ads", [] { return json::object(); }},
      {"the quests' refill", "/quests/daily/refresh", [] { return json::object(); }},
      {"the daily deals' refresh", "/shop/daily-deals/refresh", [] { return json{{"arena_update", false}}; }},
      {"the treasure hunt's watch-ad quest", "/events/treasure-hunt/watch-ad", [] { return json::object(); }},
      {"the shop's free chest", "/reward/shopadchest", [] { return json::object(); }},
      {"the double gold", "/reward/matchendgold",
       [&] {
         matchChest = Match(true).value("chest_id", "");
         return json::object();
       }},
      {"the match's chest", "/reward/matchendchest", [&] { return json{{"chest_id", matchChest}}; }},
      {"the themed roulette's tokens", "/events/thematic-liveops/roulette/ad-currency", [] { return json::object(); }},
      {"the shop roulette's advert spin", "/shop/roulette/watch-ad-spin", [] { return json::object(); }},
      {"the co-op match", "/match/coop/ads", [] { return json::object(); }},
  };
  const int64_t needed = lobby_["resources"]["max_ad_count"];
  ASSERT_EQ(static_cast<int64_t>(std::size(adverts)), needed) << "one advert of each kind fills the advert chest";
  for (const Advert& advert : adverts) {
    SCOPED_TRACE(advert.kind);
    const int64_t count = Field("ad_chest_watch_count");
    EXPECT_TRUE(Act("/reward/watchadchest").is_null()) << "not yet";
    ASSERT_FALSE(Act(advert.route, advert.body()).is_null());
    EXPECT_EQ(Field("ad_chest_watch_count"), count + 1);
  }
  EXPECT_EQ(Login()["ad_chest_watch_count"], needed);
  ASSERT_FALSE(Act("/reward/watchadchest").is_null());
  EXPECT_EQ(Field("ad_chest_watch_count"), 0);
}

// The double-gold advert pays the match's gold once more, once per match,
// after the first match and after the 21st (past the 20 results kept).
TEST_F(EconomyJourneyTest, TheGoldAdvertPaysTheMatchsGoldTwiceMoreOncePerMatch) {
  Login();
  EXPECT_TRUE(Act("/reward/matchendgold").is_null()) << "no match yet";
  for (int match = 1; match <= 21; ++match) {
    const bool win = match == 1 || match == 21;
    const json result = Match(win);
    ASSERT_TRUE(result.is_object()) << match;
    if (!win) continue;
    SCOPED_TRACE("match " + std::to_string(match));
    const int64_t gold = result["gold"];
    ASSERT_GT(gold, 0);
    const int64_t before = Field("gold");
    const json claim = Act("/reward/matchendgold");
    ASSERT_FALSE(claim.is_null());
    // The panel's "x3 gold": the match's gold three times in all.
    EXPECT_EQ(claim["gold"], 2 * gold);
    EXPECT_EQ(Field("gold"), before + 2 * gold);
    EXPECT_TRUE(Act("/reward/matchendgold").is_null()) << "a second claim for the same match";
    EXPECT_EQ(Field("gold"), before + 2 * gold);
  }
  EXPECT_EQ(Stored()["results"].size(), 20u) << "the results kept are capped";
}

// The shop roulette's spins land on the lobby's rewards by its
// probabilities: each reward's count over the spins lies in its 99 % interval.
// The player's generator starts from a stored seed, so the spins are the same
// on every run (a new account's id, and with it its first draws, is not).
TEST_F(EconomyJourneyTest, TheShopRouletteLandsByTheLobbysOdds) {
  Login();
  const json slots = lobby_["shop"]["spin_rewards"];
  ASSERT_GT(slots.size(), 1u);
  double total = 0;
  for (const auto& s : slots) total += s["probability"].get<double>();
  constexpr int kSpins = 400;
  const int64_t cost = Stored()["shop_roulette"]["gem_cost"];
  Edit([&](json& p) {
    p["gem"] = cost * kSpins + 100'000;
    PlayerDraws::Seed(p, 0x5eed'2027'0104ull);
  });
  std::vector<int> counts(slots.size(), 0);
  for (int i = 0; i < kSpins; ++i) {
    const json spin = Act("/shop/roulette/spin");
    ASSERT_FALSE(spin.is_null()) << i;
    const size_t index = spin["index"];
    ASSERT_LT(index, slots.size());
    ++counts[index];
  }
  for (size_t k = 0; k < slots.size(); ++k) {
    const double p = slots[k]["probability"].get<double>() / total;
    const double mean = kSpins * p, half = 2.576 * std::sqrt(kSpins * p * (1 - p));
    EXPECT_NEAR(counts[k], mean, half) << "reward " << k << " of chance " << p;
  }
}

// Every kind of quest the backend's daily pool can draw is counted by the
// backend from the player's own play, so that the claim the phone offers is
// granted: refused before the quest is done, its pass tokens once after.
TEST_F(EconomyJourneyTest, EveryDailyQuestKindOfThePoolCanBeCompleted) {
  Login();
  // What completes a quest of each kind: a match report's counters, won
  // matches, or gold gained from the shop's gold packs.
  auto reported = [this](const char* counter) {
    return [this, counter](const json& quest) { Match(false, {{counter, quest["required_amount"]}}); };
  };
  const std::map<int, std::function<void(const json&)>> play = {
      {0, reported("mobKillCount")},
      {12, reported("totalSummonCount")},
      {14, reported("mergeCount")},
      {8, reported("spellUsed")},
      {6, reported("manaSpent")},
      {29, reported("emojiCount")},
      {4, [this](const json& quest) {
         for (int64_t i = 0; i < quest["required_amount"].get<int64_t>(); ++i) Match(true, json::object());
       }},
      {17, [this](const json& quest) {
         const json pack = lobby_["shop"]["exchange"]["gold_packs"][0];
         for (int64_t gained = 0; gained < quest["required_amount"].get<int64_t>(); gained += pack["amount"].get<int64_t>())
           ASSERT_FALSE(Act("/shop/gold/collect", {{"gold_amount", pack["amount"]}}).is_null());
       }},
  };
  // The co-op report counts the wave reached in co-op; its own tests play it.
  const std::set<int> countedByTheCoopReport = {5};
  ASSERT_TRUE(pool_.is_array() && !pool_.empty());
  for (const auto& record : pool_) {
    const int type = record["type"];
    SCOPED_TRACE(record["description"].get<std::string>());
    if (countedByTheCoopReport.contains(type)) continue;
    ASSERT_TRUE(play.contains(type)) << "a quest kind of the pool that nothing counts";
    Edit([&](json& p) {
      json quest = record;
      quest["amount"] = 0;
      quest["is_completed"] = false;
      p["daily_quests"] = json::array({quest});
      p["is_premium"] = true;
      p["gem"] = 10'000;
    });
    const json claim = {{"quest_type", "daily"}, {"is_premium_quest", false}, {"quest_index", 0}};
    EXPECT_TRUE(Act("/quests/collect", claim).is_null()) << "not done yet";
    play.at(type)(record);
    const int64_t tokens = Field("season_pass_token");
    ASSERT_FALSE(Act("/quests/collect", claim).is_null());
    EXPECT_EQ(Field("season_pass_token"), tokens + record["reward"].get<int64_t>());
    EXPECT_TRUE(Act("/quests/collect", claim).is_null()) << "claimed once";
  }
}

// A daily deal priced in both gold and gems costs its gold alone.
TEST_F(EconomyJourneyTest, ADealPricedInGoldAndGemsCostsItsGold) {
  Login();
  Edit([](json& p) {
    p["gold"] = 1'000;
    p["gem"] = 100;
    p["daily_shop"]["content"][0]["price"] = {{"gold", 200}, {"gem", 30}};
  });
  ASSERT_FALSE(Act("/shop/daily-deals/collect", {{"shop_index", 0}}).is_null());
  EXPECT_EQ(Field("gold"), 800);
  EXPECT_EQ(Field("gem"), 100);
}

// After the day's turn at 20:00 UTC, each of the day's syncs tells the next
// turn as the login does, never a time already past.
TEST_F(EconomyJourneyTest, TheDaysSyncsMoveTheDailyResetPastTheTurn) {
  int64_t reset = Login()["daily_reset_time"];
  EXPECT_GT(reset, now_.load());
  for (const char* sync : {"/sync/quests", "/sync/shop"}) {
    SCOPED_TRACE(sync);
    now_ = reset + kHour;
    ASSERT_FALSE(Act(sync).is_null());
    reset += 24 * kHour;
    EXPECT_EQ(Field("daily_reset_time"), reset);
  }
  EXPECT_EQ(Act("/sync/quests")["daily_reset_time"], reset);
}

}  // namespace
}  // namespace backend::local
