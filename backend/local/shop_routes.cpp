/*
 * Sells the shop's goods: gold packs for gems, daily deals and gem promotions. The phone names
 * only the item it wants; price and reward come from the lobby document or from the deals and
 * promotions stored in the player. For a deal or promotion the stored reward is first collected
 * into a Grant, which touches nothing, and an empty one is refused. Only then is the price spent,
 * the item marked as sold and the grant credited. The player is changed in place with no copy to
 * fall back on, so new checks belong before the spending.
 */
#include "backend/local/shop_routes.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "backend/local/lobby_rules.h"
#include "backend/local/route_helpers.h"

namespace backend::local {

using nlohmann::json;
using namespace routes;

namespace {

// Deals count from 0, so indexes 0 to 2 skip the arena check; index 3 needs arena 2 and index 5
// needs arena 4.
constexpr int64_t kAlwaysOpenDeals = 3;

json ShopOf(const json& lobby) {
  return lobby.is_object() && lobby.contains("shop") && lobby["shop"].is_object() ? lobby["shop"] : json::object();
}

// The pointer leads into `list`, so the list must outlive it; null when no entry has the id.
const json* LobbyEntry(const json& list, const std::string& id) {
  for (const auto& e : list)
    if (e.is_object() && Text(e, "id") == id) return &e;
  return nullptr;
}

// A card id the lobby knows, for a named card or the first of a rarity.
std::string CardId(const json& lobby, bool hero, const std::string& id, int64_t rarity) {
  // A named card the lobby lacks gives an empty id and never falls back to the rarity search,
  // which serves only an empty `id`.
  const json list = LobbyList(lobby, hero ? "heroes" : "units");
  if (!id.empty()) return LobbyEntry(list, id) ? id : std::string();
  for (const auto& e : list)
    if (e.is_object() && Number(e.value("rarity", json(-1)), -1) == rarity) return Text(e, "id");
  return {};
}

// What one purchase grants, collected first and credited only when all of it is known.
struct Grant {
  int64_t gold = 0, gem = 0, token = 0;
  json chests = json::array(), units = json::array(), heroes = json::array();

  // Chest and Card leave out ids the lobby lacks, so a reward made only of those ends up empty
  // here and is refused before anything is paid.
  bool Empty() const { return gold <= 0 && gem <= 0 && token <= 0 && chests.empty() && units.empty() && heroes.empty(); }

  // Chests are opened when credited, each by its lobby record for the
  // player's arena.
  void Chest(const json& lobby, const std::string& id, int64_t count) {
    const json list = LobbyList(lobby, "chests");
    if (!LobbyEntry(list, id)) return;
    // One id is stored per chest, at least 1 and at most 10: a count of 0 still gives one chest,
    // 25 gives ten.
    for (int64_t i = 0; i < std::clamp<int64_t>(count, 1, 10); ++i) chests.push_back(id);
  }
  void Card(const json& lobby, bool hero, const std::string& named, int64_t rarity, int64_t count) {
    const std::string id = CardId(lobby, hero, named, rarity);
    if (id.empty() || count <= 0) return;
    (hero ? heroes : units).push_back({{"id", id}, {"count", std::min<int64_t>(count, 100'000)}});
  }

  // Credits the grant to the player; the answer's reward object.
  json Credit(json& player, const json& lobby) const {
    // An amount of 0 leaves the balance as it was, so these need no test.
    Add(player, "gold", gold);
    Add(player, "gem", gem);
    Add(player, "season_pass_token", token);
    for (const auto* list : {&units, &heroes}) {
      const bool hero = list == &heroes;
      for (const auto& c : *list) {
        const std::string id = c["id"].get<std::string>();
        // The collected entry holds only id and count; the rarity is looked up again because
        // GrantCard sets a new card's starting level from it.
        GrantCard(player, hero, id, LobbyCardRarity(lobby, hero, id), Number(c["count"]));
      }
    }
    json out = json::object();
    // Chest gold travels with its chest entry; the loose gold is the rest.
    json opened = json::array();
    // value() returns its own list, which lives for the whole inner loop, so its entries can be
    // moved out.
    for (const auto& id : chests)
      for (auto& entry : GrantLobbyChest(player, lobby, id.get<std::string>()).value("chests", json::array()))
        opened.push_back(std::move(entry));
    if (gold > 0) out["gold"] = gold;
    if (gem > 0) out["gem"] = gem;
    if (token > 0) out["token"] = token;
    if (!opened.empty()) out["chests"] = std::move(opened);
    if (!units.empty()) out["units"] = units;
    if (!heroes.empty()) out["heroes"] = heroes;
    return out;
  }
};

// A deal's reward ({"type", "amount", "card_id" / "chest_id"}).
Grant DealGrant(const json& lobby, const json& reward) {
  Grant g;
  if (!reward.is_object()) return g;
  // A negative amount reads as 0, which leaves gold, gems and cards empty; a chest deal still
  // gives one chest.
  const int64_t amount = std::clamp<int64_t>(Number(reward.value("amount", json(0))), 0, 1'000'000);
  switch (Number(reward.value("type", json(-1)), -1)) {
    case 0: g.gold = amount; break;
    case 1: g.gem = amount; break;
    case 2: g.Chest(lobby, Text(reward, "chest_id"), amount); break;
    case 3: g.Card(lobby, false, Text(reward, "card_id"), -1, amount); break;
    case 4: g.Card(lobby, true, Text(reward, "card_id"), -1, amount); break;
    default: break;
  }
  return g;
}

// A promotion's reward object ({"gold", "gem", "token", "chests", "units",
// "heroes", "random_units"}); a random pool gives its first card the lobby knows.
Grant PromotionGrant(const json& lobby, const json& reward) {
  Grant g;
  if (!reward.is_object()) return g;
  g.gold = std::clamp<int64_t>(Number(reward.value("gold", json(0))), 0, 1'000'000);
  g.gem = std::clamp<int64_t>(Number(reward.value("gem", json(0))), 0, 1'000'000);
  g.token = std::clamp<int64_t>(Number(reward.value("token", json(0))), 0, 1'000'000);
  auto list = [&reward](const char* key) { return reward.contains(key) && reward[key].is_array() ? reward[key] : json::array(); };
  // A missing amount means one chest here, while a unit or hero below without an amount counts 0
  // and is left out.
  for (const auto& c : list("chests"))
    if (c.is_object()) g.Chest(lobby, Text(c, "id"), Number(c.value("amount", json(1)), 1));
  for (const char* key : {"units", "heroes"})
    for (const auto& c : list(key))
      if (c.is_object())
        g.Card(lobby, std::string(key) == "heroes", Text(c, "id"), Number(c.value("rarity", json(-1)), -1),
               Number(c.value("amount", json(0))));
  for (const auto& r : list("random_units")) {
    if (!r.is_object() || !r.contains("pool") || !r["pool"].is_array()) continue;
    // The pool's order decides, with no chance involved: if the lobby lacks the first id and knows
    // the second and third, the second is granted.
    for (const auto& id : r["pool"]) {
      if (!id.is_string() || CardId(lobby, false, id.get<std::string>(), -1).empty()) continue;
      g.Card(lobby, false, id.get<std::string>(), -1, Number(r.value("amount", json(1)), 1));
      break;
    }
  }
  return g;
}

// A gem price as whole gems (the phone shows and checks the same): 49.9 is 49.
int64_t WholeGems(const json& price) {
  if (price.is_number_integer()) return Number(price);
  // Number would read 49.9 as its fallback 0, so fractions are rounded down here. The bounds keep
  // the cast defined, and -1 tells the caller there is no usable price.
  if (price.is_number_float()) {
    const double d = price.get<double>();
    if (std::isfinite(d) && d >= 0 && d < 1e9) return static_cast<int64_t>(std::floor(d));
  }
  return -1;
}

}  // namespace

// Returns nothing for a route that is not the shop's, and a refusal when a check fails. A
// malformed body field throws BadField before the player is touched.
std::optional<ActionAnswer> ShopPurchase(json& player, const std::string& route, const json& body, const json& lobby,
                                         int64_t nowMs) {
  if (route == Path(Action::ShopExchange)) {
    const int64_t amount = IntField(body, "gold_amount");
    const json shop = ShopOf(lobby);
    const json packs = shop.contains("exchange") && shop["exchange"].is_object()
                           ? shop["exchange"].value("gold_packs", json::array())
                           : json::array();
    // The first pack of the asked amount decides, at the lobby's price; a missing or negative
    // `gold_amount` matches none.
    for (const auto& pack : packs) {
      if (!pack.is_object() || Number(pack.value("amount", json(0))) != amount || amount <= 0) continue;
      if (!Spend(player, "gem", Number(pack.value("price", json(0))))) return Refusal("not enough gems");
      Add(player, "gold", amount);
      return Data({{"type", 0}, {"amount", amount}, {"rewards", {{"gold", amount}}}});
    }
    return Refusal("unknown gold pack");
  }
  if (route == Path(Action::ShopClaim)) {
    const int64_t index = IntField(body, "shop_index");
    json& content = player["daily_shop"]["content"];
    if (!content.is_array() || index < 0 || index >= static_cast<int64_t>(content.size()) ||
        !content[static_cast<size_t>(index)].is_object())
      return Refusal("unknown deal");
    // A reference into the stored player, so the claimed flag set below is kept.
    json& deal = content[static_cast<size_t>(index)];
    // The first deals are always open; deal i from the fourth on opens at
    // arena i - 1, as the shop page locks it.
    if (const int64_t unlockArena = index - 1; index >= kAlwaysOpenDeals && HighestArena(player, lobby) < unlockArena)
      return Refusal("deal locked until arena " + std::to_string(unlockArena));
    if (deal.value("claimed", false)) return Refusal("already claimed");
    const json price = deal.value("price", json::object());
    const int64_t gold = Number(price.value("gold", json(0)));
    // A deal priced in both is sold for its gold, as the shop shows it.
    const int64_t gem = gold > 0 ? 0 : Number(price.value("gem", json(0)));
    // A negative price would pass the balance check below, and Spend would then refuse it
    // unnoticed, so it has to stop here.
    if (gold < 0 || gem < 0) return Refusal("a deal with a negative price");
    const Grant grant = DealGrant(lobby, deal.value("reward", json::object()));
    if (grant.Empty()) return Refusal("a deal without a known reward");
    // The results of the two Spend calls are not looked at, so this check must come first; at
    // least one of the prices is 0.
    if (Number(player.value("gold", json(0))) < gold || Number(player.value("gem", json(0))) < gem)
      return Refusal("not enough currency");
    Spend(player, "gold", gold);
    Spend(player, "gem", gem);
    deal["claimed"] = true;
    return Data({{"rewards", grant.Credit(player, lobby)}});
  }
  if (route == Path(Action::UserGemPromotionClaim)) {
    const std::string id = TextField(body, "item_id");
    json& promotions = player["available_promotions"];
    if (!promotions.is_array()) return Refusal("unknown promotion");
    for (auto& p : promotions) {
      // Text turns a stored number into its digits, so a promotion with id 12 matches the text
      // "12".
      if (!p.is_object() || Text(p, "id") != id) continue;
      if (Number(p.value("type", json(-1)), -1) != 2) return Refusal("not a gem promotion");
      if (p.value("purchased", false) || p.value("claimed", false)) return Refusal("already purchased");
      // A promotion ends at the very millisecond of its date, and one without a date reads as 0,
      // long expired.
      if (Number(p.value("expire_date", json(0))) <= nowMs) return Refusal("promotion expired");
      const int64_t gems = WholeGems(p.value("price", json(0)));
      if (gems < 0) return Refusal("a promotion without a gem price");
      const Grant grant = PromotionGrant(lobby, p.value("reward", json::object()));
      if (grant.Empty()) return Refusal("a promotion without a known reward");
      // Spend both checks and takes the gems, so it stays the last check: a refusal after it would
      // cost the player gems.
      if (!Spend(player, "gem", gems)) return Refusal("not enough gems");
      p["purchased"] = true;
      p["claimed"] = true;
      return Data({{"item_id", id}, {"rewards", grant.Credit(player, lobby)}});
    }
    return Refusal("unknown promotion");
  }
  return std::nullopt;
}

}  // namespace backend::local
