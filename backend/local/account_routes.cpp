/*
 * Serves the account routes by checking a request against the player snapshot and lobby document,
 * then editing the snapshot in place. AccountAction picks the branch by route and hands level
 * claims to ClaimLevel, which prices them through RewardOfLevel. Checks and payment come before
 * the grants, so the order inside each branch matters.
 */
#include "backend/local/account_routes.h"

#include <algorithm>
#include <map>

#include "backend/local/route_helpers.h"

namespace backend::local {

using nlohmann::json;
using namespace routes;

namespace {

// Redemption codes the local backend knows: code -> gems.
const std::map<std::string, int64_t>& PromoCodes() {
  static const std::map<std::string, int64_t> codes = {{"WELCOME", 100}, {"LOCAL-TEST", 10}};
  return codes;
}

// The gold and gems of a level in the lobby's "experience" section (its
// entries "level_1", "level_2" ...); none for a level it does not hold.
struct LevelReward {
  int64_t gold = 0, gem = 0;
};
// Sums the level's reward entries: type 0, also the default for a missing type, goes to gold and
// other types go to gem. Two gold entries of 50 and 30 give 80, and a negative amount counts as 0.
// A level whose entry lists no rewards still returns zeros and can be claimed; nullopt means the
// level has no entry.
std::optional<LevelReward> RewardOfLevel(const json& lobby, int64_t level) {
  const json* section = lobby.is_object() && lobby.contains("experience") ? &lobby["experience"] : nullptr;
  const std::string key = "level_" + std::to_string(level);
  if (!section || !section->is_object() || !section->contains(key) || !(*section)[key].is_object()) return std::nullopt;
  LevelReward r;
  const json rewards = (*section)[key].value("rewards", json::array());
  for (const auto& reward : rewards.is_array() ? rewards : json::array()) {
    if (!reward.is_object()) continue;
    const int64_t amount = std::max<int64_t>(0, Number(reward.value("amount", json(0))));
    (Number(reward.value("type", json(0))) == 0 ? r.gold : r.gem) += amount;
  }
  return r;
}

std::optional<ActionAnswer> ClaimLevel(json& player, const json& body, const json& lobby) {
  const std::string text = TextField(body, "item_id");
  // Four digits cap the level at 9999, so stoll cannot overflow and the road never needs more than
  // 9998 entries. Other text becomes -1 and is refused as an unknown level.
  const bool digits = !text.empty() && text.size() <= 4 && std::all_of(text.begin(), text.end(), [](char c) {
    return c >= '0' && c <= '9';
  });
  const int64_t level = digits ? std::stoll(text) : -1;
  const auto reward = level >= 2 ? RewardOfLevel(lobby, level) : std::nullopt;
  // Level 1 has no reward; the road holds the claims of levels 2 onward at level - 2.
  if (!reward) return Refusal("unknown level");
  if (Number(player.value("level", json(1)), 1) < level) return Refusal("level not reached");
  json& road = player["experience_road"];
  if (!road.is_array()) road = json::array();
  // Level 5 lands at index 3; the padding loop below fills skipped levels with false, leaving them
  // claimable.
  const size_t at = static_cast<size_t>(level - 2);
  if (at < road.size() && road[at].is_boolean() && road[at].get<bool>()) return Refusal("already claimed");
  // The key is built from the parsed number, so "5" and "05" count as the same claim.
  if (!FirstClaim(player, "/road/experience/collect:" + std::to_string(level))) return Refusal("already claimed");
  while (road.size() <= at) road.push_back(false);
  road[at] = true;
  const LevelReward& r = *reward;
  Add(player, "gold", r.gold);
  Add(player, "gem", r.gem);
  return Data({{"rewards", {{"gem", r.gem}, {"gold", r.gold}}}});
}

}  // namespace

std::optional<ActionAnswer> AccountAction(json& player, const std::string& route, const json& body, const json& lobby) {
  if (route == Path(Action::UserSetUserName)) {
    const std::string name = TextField(body, "username");
    if (name.empty() || name.size() > 24) return Refusal("invalid username");
    const bool free = !player.value("is_username_set_no_tutorial", false);
    const int64_t cost = free ? 0 : kNameChangeGems;
    // Payment comes before the name is written, so a refusal leaves the old name and the
    // free-change flag as they were.
    if (!Spend(player, "gem", cost)) return Refusal("not enough gems");
    player["name"] = name;
    player["is_username_set"] = true;
    player["is_username_set_no_tutorial"] = true;
    return Data({{"username", name}, {"cost", cost}});
  }
  if (route == Path(Action::UserPromoCode)) {
    const std::string code = TextField(body, "promo_code");
    const auto it = PromoCodes().find(code);
    if (it == PromoCodes().end()) return Refusal("invalid promo code");
    if (!FirstClaim(player, "promo:" + code)) return Refusal("promo code already used");
    Add(player, "gem", it->second);
    // The grant as the menu's reward popups read it.
    return Data({{"rewards", {{"gem", it->second}}}});
  }
  if (route == Path(Action::ExperienceRoadClaim)) return ClaimLevel(player, body, lobby);
  // An empty result means the route belongs to none of these actions, which differs from a
  // Refusal, where the route matched but the request was denied.
  return std::nullopt;
}

}  // namespace backend::local
