/*
 * Turns a lobby document into lookup tables, then prices and applies card upgrades and
 * advert-chest claims on a player's JSON record. LobbyRules::Read fills the tables once and hands
 * them out as const, so the actions only read them. An action looks up its card or chest, tests
 * its refusals, then edits `player` in place; storing the record is left to the caller. Levels are
 * 1-based in the record but 0-based as table ranks, and advert counts pass through DayAdverts
 * first, so a new game day clears the old count.
 */
#include "backend/local/lobby_rules.h"

#include <algorithm>

#include "backend/lobby/section_writers.h"
#include "backend/local/passive_event_routes.h"
#include "backend/local/player_draws.h"
#include "backend/local/route_helpers.h"
#include "core/lobby/unit_records.h"
#include "core/user.h"
#include "platform/base/log.h"

namespace backend::local {

using nlohmann::json;
using nlohmann::ordered_json;
using namespace routes;

namespace {

// The section `key` of `document` given to `write`; a failed write is logged
// and leaves its records as the writer left them.
template <class Write>
void Section(const ordered_json& document, const char* key, Write write) {
  const auto it = document.find(key);
  // A missing or null section is skipped without a warning; only a throw from the writer is
  // logged.
  if (it == document.end() || it->is_null()) return;
  try {
    write(*it);
  } catch (const std::exception& e) {
    platform::log::Warn("local backend rules: the lobby's \"{}\" is not read: {}", key, e.what());
  }
}

void ReadCards(const ordered_json& document, const char* key, bool hero, std::vector<CardKind>& into) {
  const auto it = document.find(key);
  if (it == document.end() || !it->is_array()) return;
  for (const auto& c : *it) {
    // Checked outside the try because the handler below prints the id, and because operator[] on a
    // const object requires the key to exist.
    if (!c.is_object() || !c.contains("id") || !c["id"].is_string()) continue;
    try {
      // Only active kinds that chests may give (an event's special units stay out).
      if (c.value("status", 1) != 1 || c.value("excluded_from_chests", false)) continue;
      // value() falls back to 0 only when the member is missing; a member of the wrong type
      // throws, which drops this one card and lets the loop go on.
      const int32_t rarity = c.value("rarity", 0);
      // Used purely as a filter: a rarity without a starting rank keeps the card out of the rules,
      // so Card() later returns null for it.
      if (!core::lobby::GetStartingRank(rarity).ok()) continue;
      into.push_back({c["id"].get<std::string>(), rarity, c.value("trophy_level", 0), hero});
    } catch (const nlohmann::json::exception&) {
      platform::log::Warn("local backend rules: the lobby's {} \"{}\" is not read", key, c["id"].get<std::string>());
    }
  }
}

}  // namespace

std::shared_ptr<const LobbyRules> LobbyRules::Read(const ordered_json& document) {
  auto rules = std::make_shared<LobbyRules>();
  // A document that is not an object yields empty rules rather than null: lookups then find
  // nothing and the actions refuse.
  if (!document.is_object()) return rules;
  backend::lobby::LobbySectionWriters writers(rules->tables_);
  Section(document, "chests", [&](const ordered_json& s) { writers.WriteChestData(s); });
  Section(document, "trophy", [&](const ordered_json& s) { writers.WriteTrophyData(s); });
  Section(document, "shop", [&](const ordered_json& s) { writers.WriteShopData(s); });
  Section(document, "resources", [&](const ordered_json& s) {
    // Both writers share one Section call, so a throw from the first also skips the second.
    writers.WriteCardUpgradeMapData(s);
    writers.WriteArenaMileStoneData(s);
  });
  // The shop's chances replace the chest's own, as the phone applies them.
  auto& t = rules->tables_;
  // Has to follow the "chests" and "shop" sections, since it combines the records of both.
  core::lobby::ApplyChestCardProbabilities(t);
  // Entries that are not integers are dropped, so a threshold's index counts the kept entries
  // only.
  if (t.MileStoneData && t.MileStoneData->is_array())
    for (const auto& v : *t.MileStoneData)
      if (v.is_number_integer()) rules->thresholds_.push_back(v.get<int64_t>());
  // The first arena starting at or above the league's threshold.
  for (size_t i = 0; i + 1 < rules->thresholds_.size() && rules->leagueArena_ == 0; ++i)
    if (rules->thresholds_[i] >= t.LeagueTrophyThreshold && t.LeagueTrophyThreshold > 0)
      rules->leagueArena_ = static_cast<int32_t>(i) + 1;
  ReadCards(document, "units", false, rules->cards_);
  ReadCards(document, "heroes", true, rules->cards_);
  return rules;
}

const core::ChestSO* LobbyRules::Chest(const std::string& id) const {
  const auto it = tables_.Chests.find(id);
  return it == tables_.Chests.end() ? nullptr : &it->second;
}

const core::ChestSO* LobbyRules::ChestOfKind(core::ChestName kind) const {
  for (const auto& [id, chest] : tables_.Chests)
    if (chest.ChestName == static_cast<int32_t>(kind)) return &chest;
  return nullptr;
}

int32_t LobbyRules::ArenaOf(int64_t trophies) const {
  // With thresholds 0, 300, 600: 299 trophies give arena 1, 300 give arena 2, and a negative count
  // gives 0.
  return static_cast<int32_t>(std::count_if(thresholds_.begin(), thresholds_.end(),
                                            [&](int64_t t) { return t <= trophies; }));
}

std::optional<int64_t> LobbyRules::ArenaEnd(int32_t arena) const {
  // An arena ends where the next one starts, and the 1-based number is already the 0-based index
  // of that next threshold. With 0, 300, 600, arena 1 ends at 300 and arena 3 has no end. This
  // relies on the thresholds ascending.
  if (arena < 1 || static_cast<size_t>(arena) >= thresholds_.size()) return std::nullopt;
  return thresholds_[static_cast<size_t>(arena)];
}

const CardKind* LobbyRules::Card(const std::string& id, bool hero) const {
  for (const auto& c : cards_)
    if (c.hero == hero && c.id == id) return &c;
  return nullptr;
}

// ---- Cards ----

namespace {

// The slash-cash discount while the player has a running slash-cash event,
// as the phone prices it from the same event list.
int32_t UpgradeDiscount(json& player, const json& lobby, int64_t nowMs) {
  // Refreshed before the list is read, so that the price follows the events as they stand at
  // `nowMs`.
  RefreshPassiveEvents(player, lobby, nowMs);
  const json& events = player["event_data"];
  for (const auto& [id, e] : events.items())
    if (e.is_object() && Number(e.value("passive_event_type", json(-1)), -1) ==
                             core::lobby::PassiveEventLobbyData::SlashCash)
      return core::lobby::PassiveEventLobbyData::kSlashCashDiscount;
  return 0;
}

// One rank up for `gold` and `pieces`: the experience of the new rank and
// the table's critical damage of the step; the answer the phone reads.
ActionAnswer RankUp(json& player, json& card, const std::string& id, const CardKind& kind, const LobbyRules& rules,
                    int64_t gold, int32_t pieces) {
  // The 0-based rank before the step, which is also the step's table row. From level 3, rank is 2:
  // the card becomes level 4, experience is that of rank 3, and critical damage comes from row 2.
  // Costs and limits are not tested here; the callers do that first.
  const int32_t rank = static_cast<int32_t>(Number(card.value("level", json(1)), 1)) - 1;
  const auto& t = rules.tables().CardManager;
  Spend(player, "gold", gold);
  card["count"] = Number(card.value("count", json(0))) - pieces;
  card["level"] = rank + 2;
  Add(player, "experience", core::User::ExperienceForCardRank(rank + 1));
  Add(player, "critical_damage", t.Cell(t.CardRankCriticalDamageRewards, rank, kind.rarity));
  // Built after the Add above, so the answer carries the player's new critical damage total, not
  // the step's gain.
  json data = {{"item_id", id}, {"level", rank + 2}, {"user_critical_damage", player["critical_damage"]}};
  if (!kind.hero) data["triggered_promotions"] = json::array();
  return Data(std::move(data));
}

// The player's card `id` of a kind the lobby knows (its kind into `kind`); null otherwise.
json* OwnedCard(json& player, const LobbyRules& rules, const std::string& id, bool hero, const CardKind** kind) {
  json& cards = player[hero ? "heroes" : "units"];
  *kind = rules.Card(id, hero);
  if (!*kind || !cards.is_object() || !cards.contains(id) || !cards[id].is_object()) return nullptr;
  // Points into `player`, so edits through it change the record. json keeps object members in a
  // std::map, so adding other keys to `player` does not move the card, but replacing the units or
  // heroes object would leave the pointer dangling.
  return &cards[id];
}

}  // namespace

ActionAnswer UpgradeUnit(json& player, const LobbyRules& rules, const json& lobby, const std::string& id,
                         int64_t nowMs) {
  const CardKind* kind = nullptr;
  json* card = OwnedCard(player, rules, id, false, &kind);
  if (!card) return Refusal("unknown card");
  const auto& t = rules.tables().CardManager;
  const int32_t rank = static_cast<int32_t>(Number(card->value("level", json(1)), 1)) - 1;
  // MaxRank() is the number of steps: if it were 9, level 9 (rank 8) could still rise and level 10
  // (rank 9) is refused. The test comes before the table lookups, so they never see a rank outside
  // the steps.
  if (rank < 0 || rank >= t.MaxRank()) return Refusal("card at its highest level");
  // The event discount lowers the gold only; the pieces below are charged in full.
  const int64_t gold = t.GoldCost(rank, kind->rarity, UpgradeDiscount(player, lobby, nowMs));
  const int32_t pieces = t.PieceCost(rank, kind->rarity);
  if (Number(card->value("count", json(0))) < pieces) return Refusal("not enough cards");
  if (Number(player.value("gold", json(0))) < gold) return Refusal("not enough gold");
  return RankUp(player, *card, id, *kind, rules, gold, pieces);
}

ActionAnswer UpgradeHero(json& player, const LobbyRules& rules, const json& lobby, const std::string& id,
                         int64_t nowMs) {
  const CardKind* kind = nullptr;
  json* card = OwnedCard(player, rules, id, true, &kind);
  if (!card) return Refusal("unknown card");
  const auto& t = rules.tables().CardManager;
  const int32_t rank = static_cast<int32_t>(Number(card->value("level", json(1)), 1)) - 1;
  const int64_t count = Number(card->value("count", json(0)));
  // A hero without the "summoned" flag counts as not summoned, so its first accepted call takes
  // this branch and later ones rank it up.
  if (!card->value("summoned", false)) {
    // The summon: the fragments of the hero's rank, no gold, no level.
    const int32_t fragments = t.FragmentCost(rank, kind->rarity, false);
    if (count < fragments) return Refusal("not enough fragments");
    (*card)["count"] = count - fragments;
    (*card)["summoned"] = true;
    // The level is unchanged by a summon: rank + 1 is the level read above.
    return Data({{"item_id", id},
                 {"level", rank + 1},
                 {"summoned", true},
                 {"user_critical_damage", player.value("critical_damage", json(0))}});
  }
  if (rank < 0 || rank >= t.MaxRank()) return Refusal("card at its highest level");
  const int64_t gold = t.GoldCost(rank, kind->rarity, UpgradeDiscount(player, lobby, nowMs));
  const int32_t fragments = t.FragmentCost(rank, kind->rarity, true);
  if (count < fragments) return Refusal("not enough fragments");
  if (Number(player.value("gold", json(0))) < gold) return Refusal("not enough gold");
  return RankUp(player, *card, id, *kind, rules, gold, fragments);
}

// ---- The advert chest ----

namespace {

// The day's count, 0 once the day the count was made in has turned.
int64_t DayAdverts(json& player, int64_t nowMs) {
  json& records = player[kMenuState];
  if (!records.is_object()) records = json::object();
  const int64_t day = GameDay(nowMs);
  // A record without a day is taken as today's, so an existing count survives. Otherwise any
  // different day, earlier or later, clears it.
  if (Number(records.value("ad_chest_day", json(day))) != day) player[kAdChestCount] = 0;
  records["ad_chest_day"] = day;
  return std::max<int64_t>(0, Number(player.value(kAdChestCount, json(0))));
}

}  // namespace

void CountAdvert(json& player, int64_t nowMs) {
  // The right side of an assignment is evaluated first, so a day's turn resets the count before
  // the new one is stored: 4 from yesterday becomes 1, not 5.
  player[kAdChestCount] = DayAdverts(player, nowMs) + 1;
  CountRecord(player, kAdvertsWatched);
}

void RefreshAdvertDay(json& player, int64_t nowMs) { DayAdverts(player, nowMs); }

ActionAnswer ClaimAdChest(json& player, const LobbyRules& rules, int64_t nowMs) {
  // Going through DayAdverts means that adverts watched on an earlier game day cannot pay for a
  // chest.
  if (DayAdverts(player, nowMs) < core::lobby::kAdsPerQuestChest) return Refusal("not enough adverts watched");
  // The quest screen's advert chest, the record its preview shows; a lobby
  // without one has no chest to give (the adverts stay counted).
  const core::ChestSO* chest = rules.ChestOfKind(core::ChestName::QuestAd);
  if (!chest) return Refusal("no advert chest");
  PlayerDraws draws(player);
  const json opened = OpenChest(player, rules, chest->Id, ChestArena(player, rules), draws);
  // Cleared to 0 rather than reduced by the price, so adverts beyond the required number do not
  // carry over to the next chest.
  player[kAdChestCount] = 0;
  return Data({{kAdChestCount, 0}, {"reward", {{"chests", json::array({opened})}}}});
}

}  // namespace backend::local
