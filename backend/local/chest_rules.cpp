// The chest and trophy-road rules of lobby_rules.h.
#include <algorithm>
#include <charconv>
#include <utility>

#include "backend/local/lobby_rules.h"
#include "backend/local/player_draws.h"
#include "backend/local/route_helpers.h"
#include "core/lobby/chest_odds.h"

namespace backend::local {

using nlohmann::json;
using namespace routes;

namespace {

// The kinds of `rarity` a chest rolled for `arena` draws from: those that
// unlock before the arena ends; when none does yet, the earliest of the rarity.
std::vector<const CardKind*> Pool(const LobbyRules& rules, bool hero, int32_t rarity, int64_t arena) {
  const auto end = rules.ArenaEnd(static_cast<int32_t>(arena));
  std::vector<const CardKind*> pool, earliest;
  for (const auto& c : rules.Cards()) {
    if (c.hero != hero || c.rarity != rarity) continue;
    if (!end || c.trophyLevel < *end) pool.push_back(&c);
    if (earliest.empty() || c.trophyLevel < earliest.front()->trophyLevel) earliest.assign(1, &c);
    else if (c.trophyLevel == earliest.front()->trophyLevel) earliest.push_back(&c);
  }
  return pool.empty() ? earliest : pool;
}

// One kind of the pool, or null for an empty one.
const CardKind* DrawKind(const LobbyRules& rules, bool hero, int32_t rarity, int64_t arena, PlayerDraws& draws) {
  const auto pool = Pool(rules, hero, rarity, arena);
  return pool.empty() ? nullptr : pool[static_cast<size_t>(draws.Below(static_cast<int64_t>(pool.size())))];
}

// `count` cards of `rarity`, each drawn from the pool on its own, granted and
// listed as the grant's {"id", "count"} entries (in order of first draw).
void DrawCards(json& player, const LobbyRules& rules, bool hero, int32_t rarity, int64_t count, int64_t arena,
               PlayerDraws& draws, json& list) {
  std::vector<std::pair<const CardKind*, int64_t>> drawn;
  for (int64_t i = 0; i < count; ++i) {
    const CardKind* kind = DrawKind(rules, hero, rarity, arena, draws);
    if (!kind) return;
    auto it = std::find_if(drawn.begin(), drawn.end(), [&](const auto& d) { return d.first == kind; });
    if (it == drawn.end()) drawn.emplace_back(kind, 1);
    else ++it->second;
  }
  for (const auto& [kind, n] : drawn) {
    GrantCard(player, hero, kind->id, kind->rarity, n);
    list.push_back({{"id", kind->id}, {"count", n}});
  }
}

// Grants `amount` of card `id` (a unit or a hero the lobby knows); its
// grant object, null for an unknown card.
json GrantNamedCard(json& player, const LobbyRules& rules, const std::string& id, bool hero, int64_t amount) {
  const CardKind* kind = rules.Card(id, hero);
  if (!kind || amount < 1) return json();
  GrantCard(player, hero, id, kind->rarity, amount);
  return {{hero ? "heroes" : "units", json::array({{{"id", id}, {"count", amount}}})}};
}

}  // namespace

int64_t ChestArena(const json& player, const LobbyRules& rules) {
  return std::max<int64_t>(1, rules.ArenaOf(Number(player.value("highest_trophy", json(0)))));
}

json OpenChest(json& player, const LobbyRules& rules, const std::string& id, int64_t arena, PlayerDraws& draws) {
  const core::ChestSO* chest = rules.Chest(id);
  if (!chest) return json();
  arena = std::max<int64_t>(1, arena);
  CountRecord(player, kChestsOpened);
  const core::lobby::ChestOdds odds = core::lobby::ChestOddsAt(*chest, static_cast<int32_t>(arena), rules.LeagueArena());
  const int64_t gold = std::max(0, odds.gold);
  Add(player, "gold", gold);
  json units = json::array(), heroes = json::array();
  for (int32_t r = 0; r < 4; ++r) {
    int64_t count = odds.units[static_cast<size_t>(r)];
    // The legendary chance: one more legendary unit, the "0-1" the popup shows.
    if (r == 3 && draws.Chance(odds.legendaryUnitChance)) ++count;
    DrawCards(player, rules, false, r, count, arena, draws, units);
  }
  for (int32_t r = 0; r < 4; ++r) {
    int64_t count = odds.heroes[static_cast<size_t>(r)];
    // Legendary heroes: from the count up to the most, when the chest gives one.
    if (r == 3 && count >= 1 && odds.legendaryHeroMax > count) count += draws.Below(odds.legendaryHeroMax - count + 1);
    // The legendary hero chance (a shop offer's): one more legendary hero.
    if (r == 3 && draws.Chance(odds.legendaryHeroChance)) ++count;
    DrawCards(player, rules, true, r, count, arena, draws, heroes);
  }
  return {{"id", id}, {"gold", gold}, {"units", std::move(units)}, {"heroes", std::move(heroes)}};
}

json GrantLobbyChest(json& player, const json& lobby, const std::string& id) {
  const auto rules = LobbyRules::Read(nlohmann::ordered_json(lobby));
  PlayerDraws draws(player);
  json chest = OpenChest(player, *rules, id, ChestArena(player, *rules), draws);
  if (chest.is_null()) return json::object();
  return {{"chests", json::array({std::move(chest)})}};
}

ActionAnswer CollectTrophyLevel(json& player, const LobbyRules& rules, const json& body) {
  const std::string id = TextField(body, "item_id");
  int32_t trophies = 0;
  const auto parsed = std::from_chars(id.data(), id.data() + id.size(), trophies);
  const auto& levels = rules.tables().TrophyLevels;
  const auto level = levels.find(trophies);
  if (id.empty() || parsed.ec != std::errc() || parsed.ptr != id.data() + id.size() || level == levels.end() ||
      level->second.trophyRewards.empty())
    return Refusal("unknown level");
  if (Number(player.value("highest_trophy", json(0))) < trophies) return Refusal("not reached");
  json& claimed = player["trophy_road"];
  if (!claimed.is_object()) claimed = json::object();
  if (claimed.value(id, false)) return Refusal("already claimed");
  const core::TrophyReward& r = level->second.trophyRewards[0];
  using Type = core::TrophyRewardType;
  json rewards = json::object();
  PlayerDraws draws(player);
  switch (r.TrophyRewardType) {
    case Type::Gold:
      Add(player, "gold", r.GoldReward);
      rewards["gold"] = r.GoldReward;
      break;
    case Type::Gem:
      Add(player, "gem", r.GemReward);
      rewards["gem"] = r.GemReward;
      break;
    case Type::Chest: {
      const int64_t arena = r.ChestArena > 0 ? r.ChestArena : ChestArena(player, rules);
      json chest = OpenChest(player, rules, r.ChestID, arena, draws);
      if (chest.is_null()) return Refusal("unknown chest");
      rewards["chests"] = json::array({std::move(chest)});
      break;
    }
    case Type::Unit:
    case Type::Hero: {
      const bool hero = r.TrophyRewardType == Type::Hero;
      if (!r.PickOneID.empty()) {
        rewards = GrantNamedCard(player, rules, r.PickOneID, hero, r.CardRewardAmount);
        if (rewards.is_null()) return Refusal("unknown card");
        break;
      }
      // A card of the level's rarity, drawn among those of the player's arena.
      const CardKind* kind = DrawKind(rules, hero, static_cast<int32_t>(r.CardRarity), ChestArena(player, rules), draws);
      rewards = kind ? GrantNamedCard(player, rules, kind->id, hero, r.CardRewardAmount) : json();
      if (rewards.is_null()) return Refusal("no card of that rarity");
      break;
    }
    case Type::PickOneOfTwo: {
      const std::string picked = TextField(body, "picked_card_id");
      if (picked.empty() || (picked != r.FirstChoiceID && picked != r.SecondChoiceID)) return Refusal("unknown choice");
      // The choices name units (the phone's pick popup), else heroes.
      rewards = GrantNamedCard(player, rules, picked, !rules.Card(picked, false), r.CardRewardAmount);
      if (rewards.is_null()) return Refusal("unknown card");
      break;
    }
    default: break;  // an arena's start grants nothing of its own
  }
  claimed[id] = true;
  return Data({{"rewards", std::move(rewards)}});
}

}  // namespace backend::local
