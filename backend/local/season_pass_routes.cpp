#include "backend/local/season_pass_routes.h"

#include <algorithm>
#include <vector>

#include "backend/local/lobby_rules.h"
#include "backend/local/route_helpers.h"

namespace backend::local {

using nlohmann::json;
using namespace routes;

namespace {

// The most emoji positions an emoji reward may unlock.
constexpr int64_t kMaxEmojiIndex = 64;
constexpr int64_t kMaxCardCopies = 10'000;

struct Tier {
  int64_t tokens = 0;
  json reward;
};

struct Season {
  std::vector<Tier> free, premium;  // paired by position, lowest total first
  int64_t levelCap = 150, grindStep = 0, gemBoostCost = 100;
};

// One track of the record: token totals as property names, lowest first (the
// order the lobby document lists them in). Names that are not totals are left out.
std::vector<Tier> Track(const json& record, const char* key) {
  std::vector<Tier> tiers;
  const auto it = record.find(key);
  if (it == record.end() || !it->is_object()) return tiers;
  for (const auto& [name, reward] : it->items()) {
    const bool digits = !name.empty() && name.size() <= 9 &&
                        std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (digits && reward.is_object()) tiers.push_back({std::stoll(name), reward});
  }
  std::sort(tiers.begin(), tiers.end(), [](const Tier& a, const Tier& b) { return a.tokens < b.tokens; });
  return tiers;
}

std::optional<Season> ReadSeason(const json& lobby) {
  if (!lobby.is_object() || !lobby.contains("season_pass") || !lobby["season_pass"].is_object()) return std::nullopt;
  const json& record = lobby["season_pass"];
  Season s;
  s.free = Track(record, "sp_rewards");
  s.premium = Track(record, "spp_rewards");
  const size_t n = std::min(s.free.size(), s.premium.size());
  s.free.resize(n);
  s.premium.resize(n);
  s.levelCap = Number(record.value("level_cap", json(150)), 150);
  s.gemBoostCost = Number(record.value("gem_boost_cost", json(100)), 100);
  const json grind = record.value("grind", json::object());
  s.grindStep = grind.is_object() ? Number(grind.value("step", json(0))) : 0;
  return s;
}

json& ClaimFlags(json& player, bool premium) {
  json& road = player["season_pass_road"];
  if (!road.is_object()) road = json::object();
  json& flags = road[premium ? "spp_rewards" : "sp_rewards"];
  if (!flags.is_array()) flags = json::array();
  return flags;
}

// Read only: a missing or malformed record reads as nothing claimed.
bool Claimed(const json& player, bool premium, size_t i) {
  const auto road = player.find("season_pass_road");
  if (road == player.end() || !road->is_object()) return false;
  const auto flags = road->find(premium ? "spp_rewards" : "sp_rewards");
  return flags != road->end() && flags->is_array() && i < flags->size() && (*flags)[i] == true;
}

void MarkClaimed(json& flags, size_t i) {
  while (flags.size() <= i) flags.push_back(false);
  flags[i] = true;
}

// The lobby's card record of `id` ("units" or "heroes"), or null.
const json* Card(const json& lobby, const char* list, const std::string& id) {
  if (id.empty() || !lobby.is_object() || !lobby.contains(list) || !lobby[list].is_array()) return nullptr;
  for (const auto& c : lobby[list])
    if (c.is_object() && Text(c, "id") == id) return &c;
  return nullptr;
}

void AddTo(json& rewards, const char* key, int64_t amount) {
  rewards[key] = Number(rewards.value(key, json(0))) + amount;
}

void Append(json& rewards, const char* key, json entry) {
  json& list = rewards[key];
  if (!list.is_array()) list = json::array();
  list.push_back(std::move(entry));
}

// Grants one tier's reward into the player and adds it to `rewards`, the
// grant as the phone reads it. False (nothing changed) when the reward
// cannot be granted: a card the lobby does not hold, or a pick naming no
// card of the tier's kind and rarity.
bool Grant(json& player, const json& lobby, const json& reward, const std::string& picked, json& rewards) {
  const int64_t type = Number(reward.value("type", json(-1)), -1);
  const int64_t amount = std::clamp<int64_t>(Number(reward.value("amount", json(0))), 0, kMaxCardCopies);
  switch (type) {
    case 0:
      Add(player, "gold", amount);
      AddTo(rewards, "gold", amount);
      return true;
    case 1:
      Add(player, "gem", amount);
      AddTo(rewards, "gem", amount);
      return true;
    case 2: {
      // The chest opened by its lobby record for the player's arena.
      for (auto& chest : GrantLobbyChest(player, lobby, Text(reward, "id")).value("chests", json::array()))
        Append(rewards, "chests", std::move(chest));
      return true;
    }
    case 3:
    case 4: {
      const bool hero = type == 4;
      const std::string id = Text(reward, "id");
      const json* card = Card(lobby, hero ? "heroes" : "units", id);
      if (!card) return false;  // kept claimable until the lobby knows the card
      GrantCard(player, hero, id, Number(card->value("rarity", json(0))), amount);
      Append(rewards, hero ? "heroes" : "units", {{"id", id}, {"count", amount}});
      return true;
    }
    case 10:
    case 11: {
      const bool hero = type == 11;
      const json* card = Card(lobby, hero ? "heroes" : "units", picked);
      if (!card) return false;
      // The card of the tier's rarity; in the first arena the game offers its
      // two starter units beside them, whatever their rarity.
      const int64_t index = Number(card->value("index", json(-1)), -1);
      const bool starter = !hero && (index == 44 || index == 33) && HighestArena(player, lobby) <= 1;
      if (!starter && Number(card->value("rarity", json(-1)), -1) != Number(reward.value("rarity", json(0)))) return false;
      GrantCard(player, hero, picked, Number(card->value("rarity", json(0))), amount);
      Append(rewards, hero ? "heroes" : "units", {{"id", picked}, {"count", amount}});
      return true;
    }
    case 6: {
      const int64_t index = Number(reward.value("emoji_index", json(-1)), -1);
      if (index < 0 || index >= kMaxEmojiIndex) return true;  // no emoji at that position
      json& emojis = player["emojis"];
      if (!emojis.is_array()) emojis = json::array();
      while (emojis.size() <= static_cast<size_t>(index)) emojis.push_back(0);
      emojis[static_cast<size_t>(index)] = 1;
      Append(rewards, "emojis", index);
      return true;
    }
    case 14: {
      const int64_t index = Number(reward.value("avatar_index", json(-1)), -1);
      if (index < 0) return true;
      json& avatars = player["avatars"];
      if (!avatars.is_array()) avatars = json::array();
      if (std::find(avatars.begin(), avatars.end(), json(index)) == avatars.end()) avatars.push_back(index);
      Append(rewards, "avatars", index);
      return true;
    }
    default:
      return true;  // a kind the pass does not grant here
  }
}

ActionAnswer Collect(json& player, const json& body, const json& lobby, const Season& season) {
  const int64_t token = IntField(body, "token");
  const bool premium = FlagField(body, "is_premium_road");
  const std::string picked = TextField(body, "picked_card_id");
  if (premium && !Flag(player, "is_premium")) return Refusal("not premium");
  const auto& track = premium ? season.premium : season.free;
  const auto it = std::find_if(track.begin(), track.end(), [&](const Tier& t) { return t.tokens == token; });
  if (it == track.end()) return Refusal("unknown reward");
  if (Number(player.value("season_pass_token", json(0))) < token) return Refusal("not reached");
  const auto index = static_cast<size_t>(it - track.begin());
  if (Claimed(player, premium, index)) return Refusal("already claimed");
  json granted = player;  // changed only when the whole grant holds
  json rewards = json::object();
  if (!Grant(granted, lobby, it->reward, picked, rewards)) {
    const int64_t type = Number(it->reward.value("type", json(-1)), -1);
    return Refusal(type == 10 || type == 11 ? "unknown choice" : "unknown card");
  }
  MarkClaimed(ClaimFlags(granted, premium), index);
  player = std::move(granted);
  return Data({{"rewards", rewards}});
}

ActionAnswer CollectAll(json& player, const json& lobby, const Season& season) {
  const int64_t tokens = Number(player.value("season_pass_token", json(0)));
  const bool isPremium = Flag(player, "is_premium");
  json rewards = json::object(), freeIndexes = json::array(), premiumIndexes = json::array();
  for (const bool premium : {false, true}) {
    if (premium && !isPremium) continue;
    const auto& track = premium ? season.premium : season.free;
    for (size_t i = 0; i < track.size(); ++i) {
      const int64_t type = Number(track[i].reward.value("type", json(-1)), -1);
      // A pick waits for the player's choice.
      if (track[i].tokens > tokens || type == 10 || type == 11) continue;
      if (Claimed(player, premium, i)) continue;
      if (!Grant(player, lobby, track[i].reward, {}, rewards)) continue;
      MarkClaimed(ClaimFlags(player, premium), i);
      (premium ? premiumIndexes : freeIndexes).push_back(i);
    }
  }
  if (freeIndexes.empty() && premiumIndexes.empty()) return Refusal("nothing to claim");
  return Data({{"free_indexes", freeIndexes}, {"premium_indexes", premiumIndexes}, {"rewards", rewards}});
}

// The tokens of the next level: the next tier's total, then one grind step
// beyond the last level reached; none at the cap.
std::optional<int64_t> NextLevelTokens(const Season& season, int64_t tokens) {
  const auto n = static_cast<int64_t>(season.free.size());
  if (n == 0) return std::nullopt;
  int64_t level = 0;
  for (int64_t k = 1; k < n && season.free[static_cast<size_t>(k)].tokens <= tokens; ++k) ++level;
  const int64_t last = season.free.back().tokens;
  if (level < n - 1) return level + 1 > season.levelCap ? std::nullopt : std::optional(season.free[static_cast<size_t>(level) + 1].tokens);
  if (season.grindStep <= 0) return std::nullopt;
  const int64_t grind = tokens >= last ? (tokens - last) / season.grindStep : 0;
  if (level + grind >= season.levelCap) return std::nullopt;
  return last + (grind + 1) * season.grindStep;
}

ActionAnswer GemBoost(json& player, const Season& season) {
  const auto next = NextLevelTokens(season, Number(player.value("season_pass_token", json(0))));
  if (!next) return Refusal("no level to buy");
  // Short of gems: the answer says so and nothing is spent.
  if (!Spend(player, "gem", season.gemBoostCost)) return Data({{"season_pass_token", -1}});
  player["season_pass_token"] = *next;
  return Data({{"season_pass_token", *next}});
}

}  // namespace

std::optional<ActionAnswer> SeasonPassAction(json& player, const std::string& route, const json& body,
                                             const json& lobby) {
  if (route != Path(Action::UserSeasonPassRewardsCollect) && route != Path(Action::SeasonPassClaimAll) &&
      route != Path(Action::SeasonPassGemBoost))
    return std::nullopt;
  const auto season = ReadSeason(lobby);
  if (!season) return Refusal("no season");
  if (route == Path(Action::UserSeasonPassRewardsCollect)) return Collect(player, body, lobby, *season);
  if (route == Path(Action::SeasonPassClaimAll)) return CollectAll(player, lobby, *season);
  return GemBoost(player, *season);
}

}  // namespace backend::local
