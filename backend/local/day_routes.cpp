#include "backend/local/day_routes.h"

#include <algorithm>
#include <vector>

#include "backend/local/action_handlers.h"
#include "backend/local/lobby_rules.h"
#include "backend/local/player_draws.h"
#include "backend/local/route_helpers.h"
#include "backend/local/themed_event_routes.h"

namespace backend::local {

using nlohmann::json;
using namespace routes;

namespace {

// Where the end of the quests' day is kept (the shop's is its own
// "daily_shop_expire_date").
constexpr const char* kQuestDayEnd = "quest_day_end";

constexpr int kDailyQuestCount = 3;

int64_t QuestDayEnd(const json& player) {
  const json menu = player.value(kMenuState, json::object());
  return menu.is_object() ? Number(menu.value(kQuestDayEnd, json(0))) : 0;
}
void SetQuestDayEnd(json& player, int64_t end) {
  json& menu = player[kMenuState];
  if (!menu.is_object()) menu = json::object();
  menu[kQuestDayEnd] = end;
}

// Picks `count` different indexes below `n`, those not in `avoid` first.
std::vector<size_t> PickDifferent(PlayerDraws& draws, size_t n, size_t count, const std::vector<bool>& avoid) {
  std::vector<size_t> fresh, held;
  for (size_t i = 0; i < n; ++i) (i < avoid.size() && avoid[i] ? held : fresh).push_back(i);
  std::vector<size_t> picked;
  for (auto* from : {&fresh, &held}) {
    while (picked.size() < count && !from->empty()) {
      const auto at = static_cast<size_t>(draws.Below(static_cast<int64_t>(from->size())));
      picked.push_back((*from)[at]);
      from->erase(from->begin() + static_cast<std::ptrdiff_t>(at));
    }
  }
  return picked;
}

// The day's quests: as many as the player holds (three for none), each a
// record of the pool, none held today while the pool has others; every new
// quest starts at 0. An empty pool starts the held quests anew.
void DrawDailyQuests(json& player, const json& pool, PlayerDraws& draws) {
  json& quests = player["daily_quests"];
  if (!quests.is_array()) quests = json::array();
  std::vector<json> records;
  for (const auto& q : pool.is_array() ? pool : json::array())
    if (q.is_object()) records.push_back(q);
  if (records.empty()) {
    for (auto& q : quests) {
      if (!q.is_object()) continue;
      q["amount"] = 0;
      q["is_completed"] = false;
    }
    return;
  }
  std::vector<bool> held(records.size(), false);
  for (size_t i = 0; i < records.size(); ++i)
    for (const auto& q : quests)
      held[i] = held[i] || (q.is_object() && Text(q, "description") == Text(records[i], "description"));
  const size_t count = quests.empty() ? kDailyQuestCount : quests.size();
  json drawn = json::array();
  for (const size_t i : PickDifferent(draws, records.size(), count, held)) {
    json q = records[i];
    q["amount"] = 0;
    q["is_completed"] = false;
    drawn.push_back(std::move(q));
  }
  quests = std::move(drawn);
}

// The lobby's cards (units or heroes) of `rarity` that the player's arena has
// opened (a card's 0-based "arena" below the player's arena number) and that
// chests may give.
std::vector<std::string> OpenCards(const json& lobby, const char* list, int64_t rarity, int64_t arena) {
  std::vector<std::string> ids;
  for (const auto& card : LobbyList(lobby, list)) {
    if (!card.is_object() || Text(card, "id").empty() || card.value("excluded_from_chests", false)) continue;
    if (Int(card, "rarity") == rarity && Int(card, "arena") < std::max<int64_t>(arena, 1)) ids.push_back(Text(card, "id"));
  }
  return ids;
}

// The day's deals: every deal of the player's shop is offered anew; a card
// deal names another card of its rarity that the player's arena has opened
// (its amount and price stay with the deal), a gold, gem or chest deal stays
// as it is. The shop's arena becomes the player's.
void DrawDeals(json& player, const json& lobby, PlayerDraws& draws) {
  json& shop = player["daily_shop"];
  if (!shop.is_object()) shop = json::object();
  json& content = shop["content"];
  if (!content.is_array()) content = json::array();
  const int64_t arena = HighestArena(player, lobby);
  std::vector<std::string> taken;
  for (auto& deal : content) {
    if (!deal.is_object()) continue;
    deal["claimed"] = false;
    json& reward = deal["reward"];
    if (!reward.is_object()) continue;
    const int64_t type = Int(reward, "type");
    if (type != 3 && type != 4) continue;
    const std::string held = Text(reward, "card_id");
    const char* list = type == 3 ? "units" : "heroes";
    int64_t rarity = 0;
    for (const auto& card : LobbyList(lobby, list))
      if (card.is_object() && Text(card, "id") == held) rarity = Int(card, "rarity");
    std::vector<std::string> options = OpenCards(lobby, list, rarity, arena);
    std::vector<bool> avoid(options.size(), false);
    for (size_t i = 0; i < options.size(); ++i)
      avoid[i] = options[i] == held || std::find(taken.begin(), taken.end(), options[i]) != taken.end();
    const auto picked = PickDifferent(draws, options.size(), 1, avoid);
    if (picked.empty()) continue;
    reward["card_id"] = options[picked[0]];
    taken.push_back(options[picked[0]]);
  }
  shop["arena"] = std::max<int64_t>(arena, 1);
}

json DayQuestSection(const json& player) {
  json out = json::object();
  for (const char* k : {"daily_quest_refresh_used", "next_daily_quest_ad_refresh_date", "daily_quests",
                        "seasonal_quests", "ad_chest_watch_count", "daily_reset_time"})
    if (player.contains(k)) out[k] = player[k];
  return out;
}

json DayShopSection(const json& player) {
  json out = json::object();
  for (const char* k : {"daily_shop_expire_date", "gem_purchases", "daily_shop_last_refresh_date",
                        "next_shop_ad_chest_time", "daily_shop", "shop_roulette"})
    if (player.contains(k)) out[k] = player[k];
  return out;
}

}  // namespace

void TurnTheDay(json& player, const json& lobby, const json& questPool, int64_t nowMs) {
  if (!player.is_object()) return;
  PlayerDraws draws(player);
  const int64_t next = NextEventRefresh(nowMs);
  const int64_t questEnd = QuestDayEnd(player);
  if (questEnd != 0 && nowMs >= questEnd) {
    DrawDailyQuests(player, questPool, draws);
    player["daily_quest_refresh_used"] = false;
    player["next_daily_quest_ad_refresh_date"] = 0;
  }
  if (questEnd == 0 || nowMs >= questEnd) SetQuestDayEnd(player, next);
  const int64_t shopEnd = Number(player.value("daily_shop_expire_date", json(0)));
  if (shopEnd != 0 && nowMs >= shopEnd) {
    DrawDeals(player, lobby, draws);
    player["daily_shop_last_refresh_date"] = 0;
  }
  if (shopEnd == 0 || nowMs >= shopEnd) player["daily_shop_expire_date"] = next;
}

std::optional<ActionAnswer> DayAction(json& player, const std::string& route, const json& body, const json& lobby,
                                      const json& questPool, int64_t nowMs) {
  if (route != Path(Action::UserQuestsDayEndRefresh) && route != Path(Action::UserShopRefresh) && route != Path(Action::UserQuestRefresh) &&
      route != Path(Action::ShopRefresh))
    return std::nullopt;
  try {
    if (route == Path(Action::ShopRefresh)) FlagField(body, "arena_update");  // read for its kind only
  } catch (const BadField& e) {
    return Refusal(e.what());
  }
  TurnTheDay(player, lobby, questPool, nowMs);
  // The themed event's day turns with it, as at the login.
  RefreshThemedAdTokens(player, lobby, nowMs);
  if (route == Path(Action::UserQuestsDayEndRefresh)) return Data(DayQuestSection(player));
  if (route == Path(Action::UserShopRefresh)) return Data(DayShopSection(player));
  // Both refreshes are the rewards of a watched advert.
  CountAdvert(player, nowMs);
  PlayerDraws draws(player);
  if (route == Path(Action::ShopRefresh)) {
    DrawDeals(player, lobby, draws);
    player["daily_shop_last_refresh_date"] = nowMs;
    return Data({{"arena", player["daily_shop"]["arena"]}, {"content", player["daily_shop"]["content"]}});
  }
  // The advert's refill: a new list for the rest of the day. The answer also
  // names its first slot, for the phone's one-quest form of the same route.
  DrawDailyQuests(player, questPool, draws);
  player["daily_quest_refresh_used"] = true;
  player["next_daily_quest_ad_refresh_date"] = QuestDayEnd(player);
  const json& quests = player["daily_quests"];
  json data = {{"next_daily_quest_ad_refresh_date", player["next_daily_quest_ad_refresh_date"]}, {"daily_quests", quests}};
  if (!quests.empty()) {
    data["index"] = 0;
    data["quest"] = quests[0];
  }
  return Data(data);
}

namespace {
std::optional<ActionAnswer> Day(const ActionRequest& r) {
  return DayAction(r.player, r.route, r.body, r.lobby, r.questPool, r.nowMs);
}
}  // namespace

std::vector<HandlerRow> DayHandlers() {
  return {
      {Action::UserQuestsDayEndRefresh, Day, HandlerKind::Day},
      {Action::UserShopRefresh, Day, HandlerKind::Day},
      {Action::UserQuestRefresh, Day, HandlerKind::Day},  // the advert's refill shares its path
      {Action::ShopRefresh, Day, HandlerKind::Day},
  };
}

json QuestPoolOf(const std::optional<std::string>& text) {
  if (!text) return json::array();
  json pool = json::parse(*text, nullptr, false);
  return pool.is_array() ? pool : json::array();
}

}  // namespace backend::local
