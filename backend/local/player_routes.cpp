#include "backend/local/player_routes.h"

#include "backend/local/action_handlers.h"
#include "backend/local/chest_cycle_routes.h"
#include "backend/local/lobby_rules.h"
#include "backend/local/login_reward_routes.h"
#include "backend/local/menu_routes.h"
#include "backend/local/passive_event_routes.h"
#include "backend/local/player_draws.h"
#include "backend/local/route_helpers.h"
#include "backend/local/themed_event_routes.h"
#include "backend/local/shop_routes.h"
#include "backend/local/treasure_hunt_routes.h"
#include "backend/local/zero_to_hero_routes.h"

#include <algorithm>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace backend::local {

using nlohmann::json;

using namespace routes;

namespace {

// The most decks a player keeps, and the highest avatar index.
constexpr size_t kMaxDecks = 10;
constexpr int64_t kMaxAvatarIndex = 999;

json ShopSection(const json& lobby) {
  return lobby.is_object() && lobby.contains("shop") && lobby["shop"].is_object() ? lobby["shop"] : json::object();
}

// The knowledge entry `id` of the lobby document's "wiki" sections, or null.
const json* WikiEntry(const json& lobby, const std::string& id) {
  if (id.empty() || !lobby.is_object() || !lobby.contains("wiki") || !lobby["wiki"].is_array()) return nullptr;
  for (const auto& section : lobby["wiki"]) {
    if (!section.is_object() || !section.contains("data") || !section["data"].is_array()) continue;
    for (const auto& entry : section["data"])
      if (entry.is_object() && entry.value("id", json()).is_string() && entry["id"].get<std::string>() == id) return &entry;
  }
  return nullptr;
}

// Credits a mail's reward entries (the display form: {"type", "amount",
// "chest_id"}) and returns them as the grant the client writes: gold, gems,
// pass tokens and the chests the lobby knows. Other kinds are left out.
json MailGrant(json& player, const json& entries, const LobbyRules& rules) {
  json grant = {{"gold", 0}, {"gem", 0}, {"token", 0}, {"chests", json::array()}};
  std::vector<const json*> list;
  if (entries.is_array()) {
    for (const auto& e : entries) list.push_back(&e);
  } else if (entries.is_object()) {
    for (const auto& e : entries) list.push_back(&e);
  }
  for (const json* e : list) {
    if (!e->is_object()) continue;
    const int64_t amount = std::clamp<int64_t>(Number(e->value("amount", json(0))), 0, 1'000'000);
    switch (Number(e->value("type", json(-1)))) {
      case 0: grant["gold"] = grant["gold"].get<int64_t>() + amount; break;
      case 1: grant["gem"] = grant["gem"].get<int64_t>() + amount; break;
      case 7: grant["token"] = grant["token"].get<int64_t>() + amount; break;
      case 2: {
        const std::string id = e->value("chest_id", json("")).is_string() ? e->value("chest_id", std::string()) : "";
        if (!rules.Chest(id)) break;
        PlayerDraws draws(player);
        for (int64_t n = 0; n < std::min<int64_t>(amount, 10); ++n)
          grant["chests"].push_back(OpenChest(player, rules, id, ChestArena(player, rules), draws));
        break;
      }
      default: break;
    }
  }
  Add(player, "gold", grant["gold"].get<int64_t>());
  Add(player, "gem", grant["gem"].get<int64_t>());
  Add(player, "season_pass_token", grant["token"].get<int64_t>());
  return grant;
}

json Section(const json& player, std::initializer_list<const char*> keys) {
  json out = json::object();
  for (const char* k : keys) {
    if (player.contains(k)) out[k] = player[k];
  }
  return out;
}

// One-time currency rewards: route -> (flag key, currency, amount).
struct OneTime {
  const char* flag;
  const char* currency;
  int64_t amount;
};
const std::map<std::string, OneTime>& OneTimeRewards() {
  static const std::map<std::string, OneTime> table = {
      {std::string(Path(Action::UserNotificationApprovalRewardClaim)), {"is_notification_reward_given", "gold", 50}},
      {std::string(Path(Action::FacebookGemClaim)), {"is_facebook_login_reward_given", "gem", 20}},
      {std::string(Path(Action::DiscordGemClaim)), {"is_discord_reward_given", "gem", 20}},
  };
  return table;
}

}  // namespace

json ExperienceRequirements(const json& lobby) {
  json table = json::array();
  const json* section = lobby.is_object() && lobby.contains("experience") ? &lobby["experience"] : nullptr;
  if (!section || !section->is_object()) return table;
  // Its entries "level_1", "level_2" ... in level order, as the road's claims read them.
  std::vector<int64_t> starts;
  for (size_t n = 1; section->contains("level_" + std::to_string(n)); ++n) {
    const json& level = (*section)["level_" + std::to_string(n)];
    if (!level.is_object() || !level.contains("min_exp") || !level["min_exp"].is_number_integer()) return json::array();
    starts.push_back(level["min_exp"].get<int64_t>());
  }
  for (size_t i = 0; i < starts.size(); ++i) {
    const int64_t last = i + 1 < starts.size() ? starts[i + 1] - 1 : starts[i];
    table.push_back({{"level", i + 1}, {"min_exp", starts[i]}, {"max_exp", last}});
  }
  return table;
}

json LoginView(const json& player) { return LoginView(json(player)); }

json LoginView(json&& player) {
  json slots = ChestSlotsView(player);
  json view = std::move(player);
  view.erase(kClaims);
  view.erase(kMenuState);
  view["chest_slots"] = std::move(slots);
  return view;
}

namespace {

using Request = ActionRequest;
using Answer = std::optional<ActionAnswer>;

// ---- Profile ----

Answer SaveProfile(const Request& r) {
  const json& body = r.body;
  json& player = r.player;
  // The fields present tell what is saved, each read by its own form.
  if (body.contains("avatar_index")) player["avatar_index"] = IntField(body, "avatar_index", 0, kMaxAvatarIndex);
  if (body.contains("decks")) {
    json decks = json::array();
    for (const auto& deck : ArrayField(body, "decks", kMaxDecks)) decks.push_back(deck.is_null() ? deck : DeckField(deck, "decks"));
    player["decks"] = std::move(decks);
  }
  if (body.contains("selected_deck")) player["selected_deck"] = IntField(body, "selected_deck", 0, kMaxDecks - 1);
  if (body.contains("emoji_deck")) {
    const json* sent = FieldOf(body, "emoji_deck");
    json emojis = sent ? json::array() : json();
    for (const auto& emoji : sent ? ArrayField(body, "emoji_deck", 16) : json::array()) {
      if (!emoji.is_null() && !(emoji.is_number_integer() && Number(emoji, -1) >= 0 && Number(emoji, -1) <= 9999))
        throw BadField("\"emoji_deck\" holds an entry that is not an emoji index");
      emojis.push_back(emoji);
    }
    player["emoji_deck"] = std::move(emojis);
  }
  return Data(json::object());
}
Answer ServerZone(const Request& r) { return Data({{"server_region", r.player.value("aws_zone", "eu-central-1")}}); }
Answer TutorialProgress(const Request& r) {
  r.player["tutorial_progress"] = IntField(r.body, "phase");
  return Data(json::object());
}

// ---- One-time rewards ----

Answer TutorialChest(const Request& r) {
  // The tutorial chest once; later calls answer the same chest.
  if (!r.player.contains("tutorial_chest")) {
    r.player["tutorial_chest"] = {{"id", "chest_tutorial"}, {"opening_time", r.nowMs + 3'600'000}, {"arena", 1}};
  }
  return Data(r.player["tutorial_chest"]);
}
Answer OneTimeReward(const Request& r) {
  const auto it = OneTimeRewards().find(r.route);
  if (it == OneTimeRewards().end()) return std::nullopt;
  const OneTime& reward = it->second;
  if (r.player.value(reward.flag, false) || !FirstClaim(r.player, r.route)) return Refusal("already claimed");
  r.player[reward.flag] = true;
  Add(r.player, reward.currency, reward.amount);
  return Data({{"rewards", {{reward.currency, reward.amount}}}});
}
Answer LoginReward(const Request& r) { return LoginRewardAction(r.player, r.route, r.body, r.lobby); }
Answer ZeroToHero(const Request& r) { return ZeroToHeroAction(r.player, r.route, r.body, r.lobby, r.nowMs); }

// ---- Roads, news, knowledge, mail ----

Answer TrophyRoad(const Request& r) { return CollectTrophyLevel(r.player, r.rules, r.body); }
Answer ReadNews(const Request& r) {
  json& read = r.player["read_news_ids"];
  if (!read.is_array()) read = json::array();
  const std::string id = TextField(r.body, "news_id");
  if (std::find(read.begin(), read.end(), id) == read.end()) read.push_back(id);
  return Data(json::object());
}
Answer NewsPanelOpened(const Request& r) {
  r.player["last_news_panel_opening_time"] = r.nowMs;
  return Data(json::object());
}
Answer WikiReward(const Request& r) {
  json& player = r.player;
  const std::string id = TextField(r.body, "item_id");
  const json* entry = WikiEntry(r.lobby, id);
  if (!entry) return Refusal("unknown wiki entry");
  json& claimed = player["claimed_wiki_rewards"];
  if (!claimed.is_array()) claimed = json::array();
  if (std::find(claimed.begin(), claimed.end(), id) != claimed.end()) return Refusal("already claimed");
  claimed.push_back(id);
  // The entry's own reward: type 0 is gold, 1 gems.
  int64_t gold = 0, gem = 0;
  if (const auto rewards = entry->find("rewards"); rewards != entry->end() && rewards->is_array()) {
    for (const auto& reward : *rewards) {
      if (!reward.is_object()) continue;
      const int64_t amount = std::clamp<int64_t>(Number(reward.value("amount", json(0))), 0, 1'000'000);
      const int64_t type = Number(reward.value("type", json(-1)));
      if (type == 0) gold += amount;
      if (type == 1) gem += amount;
    }
  }
  Add(player, "gold", gold);
  Add(player, "gem", gem);
  return Data({{"rewards", {{"gold", gold}, {"gem", gem}}}});
}
Answer Mail(const Request& r) {
  json& mails = r.player["mails"];
  if (!mails.is_array()) mails = json::array();
  const std::string id = TextField(r.body, "mail_id");
  const auto it = std::find_if(mails.begin(), mails.end(), [&](const json& m) { return m.is_object() && Text(m, "id") == id; });
  if (it == mails.end()) return Refusal("unknown mail");
  if (r.route == Path(Action::DeleteMail)) {
    mails.erase(it);
    return Data(json::object());
  }
  if (r.route == Path(Action::ReadMail)) {
    (*it)["read"] = true;  // the key the player data's mails carry
    return Data(json::object());
  }
  if (it->value("claimed", false)) return Refusal("already claimed");
  (*it)["claimed"] = true;
  return Data({{"rewards", MailGrant(r.player, it->value("rewards", json::array()), r.rules)}});
}

// ---- Shop ----

Answer Purchase(const Request& r) { return ShopPurchase(r.player, r.route, r.body, r.lobby, r.nowMs); }
Answer ShopChest(const Request& r) {
  json& player = r.player;
  const int64_t index = IntField(r.body, "shop_index");
  const json chests = ShopSection(r.lobby).value("chests", json::array());
  if (!chests.is_array() || index < 0 || index >= static_cast<int64_t>(chests.size()) || !chests[index].is_object()) {
    return Refusal("unknown chest");
  }
  const json& chest = chests[static_cast<size_t>(index)];
  const std::string id = Text(chest, "chest_id");
  if (!r.rules.Chest(id)) return Refusal("unknown chest");
  // Locked below its arena, as the shop's tile shows it.
  if (const int64_t arena = Number(chest.value("unlock_arena", json(0))); HighestArena(player, r.lobby) < arena)
    return Refusal("chest locked until arena " + std::to_string(arena));
  // The price the shop shows: a running chest sale's discount taken off.
  if (!Spend(player, "gem", ShopChestPrice(player, r.lobby, r.nowMs, Number(chest.value("price", json(0))))))
    return Refusal("not enough gems");
  // The offer's chest rolled for the player's arena, as its information popup shows it.
  PlayerDraws draws(player);
  json opened = OpenChest(player, r.rules, id, ChestArena(player, r.rules), draws);
  return Data({{"chest_id", id}, {"rewards", {{"chests", json::array({std::move(opened)})}}}});
}

// ---- Syncs: the matching sections of the snapshot ----

Answer SyncEvents(const Request& r) { return Data(Section(r.player, {"event_data"})); }
Answer SyncRewards(const Request& r) {
  AdvanceLoginRewards(r.player, r.lobby, r.nowMs);
  AdvanceZeroToHero(r.player, r.nowMs);
  return Data(Section(r.player, {"login_rewards", "daily_login_rewards", "mission_data"}));
}
Answer SyncPromotions(const Request& r) { return Data(Section(r.player, {"available_promotions"})); }
Answer SyncMails(const Request& r) { return Data(Section(r.player, {"mails"})); }

// The card copies the player holds, units and heroes; no action both grants
// and uses copies, so a rise is what an action granted.
int64_t CardCopies(const json& player) {
  int64_t n = 0;
  for (const char* key : {"units", "heroes"}) {
    const auto it = player.find(key);
    if (it == player.end() || !it->is_object()) continue;
    for (const auto& [id, card] : it->items())
      if (card.is_object()) n += std::max<int64_t>(0, Number(card.value("count", json(0))));
  }
  return n;
}

}  // namespace

std::vector<HandlerRow> PlayerHandlers() {
  return {
      {Action::UserDeckUpdate, SaveProfile},  // the avatar and emoji saves share its path
      {Action::UserGetAwsZone, ServerZone},
      {Action::TutorialProgressLog, TutorialProgress},
      {Action::UserGetTutorialEnd, TutorialChest, HandlerKind::Counted, true},
      {Action::UserNotificationApprovalRewardClaim, OneTimeReward},
      {Action::FacebookGemClaim, OneTimeReward},
      {Action::DiscordGemClaim, OneTimeReward},
      {Action::UserSevenDayLoginRewardClaim, LoginReward},
      {Action::UserDailyLoginRewardClaim, LoginReward},
      {Action::CollectZeroToHeroMission, ZeroToHero},
      {Action::CollectZeroToHeroReward, ZeroToHero},
      {Action::UserTrophyRoadCollect, TrophyRoad},  // the picked-card claim shares its path
      {Action::ReadNews, ReadNews},
      {Action::UpdateLastNewsPanelOpened, NewsPanelOpened},
      {Action::ClaimWikiReward, WikiReward},
      {Action::ReadMail, Mail},
      {Action::ClaimMailRewards, Mail},
      {Action::DeleteMail, Mail},
      {Action::ShopExchange, Purchase},
      {Action::ShopClaim, Purchase},
      {Action::UserGemPromotionClaim, Purchase},
      {Action::ShopChestClaim, ShopChest},
      {Action::UserGameModeEventDayEndRefresh, SyncEvents},
      {Action::UserDayBasedRewardsDayEndRefresh, SyncRewards},
      {Action::UserPromotionsDayEndRefresh, SyncPromotions},
      {Action::UserMailRefresh, SyncMails},
  };
}

std::optional<ActionAnswer> PlayerAction(json& player, const std::string& route, const json& body, const json& lobby,
                                         int64_t nowMs) {
  // The records read from this document's own text order where it has one.
  return PlayerAction(player, route, body, lobby, *LobbyRules::Read(nlohmann::ordered_json(lobby)), nowMs);
}

namespace {

// A counted row's handler on the player. With `inPlace` it runs on `player`
// itself, which a refusal leaves changed in part (a caller that drops it
// saves a copy of the whole record); otherwise on a working copy, kept only
// when accepted.
std::optional<ActionAnswer> Counted(const HandlerRow& row, json& player, const std::string& route, const json& body,
                                    const json& lobby, const LobbyRules& rules, const json& questPool, int64_t nowMs,
                                    bool inPlace) {
  // A refused field refuses the whole action; the caller stores nothing.
  try {
    // The action runs on the player with the event's quests refreshed.
    json copy;
    if (!inPlace) copy = player;
    json& working = inPlace ? player : copy;
    RefreshTreasureHuntQuests(working, nowMs);
    const int64_t goldSpent = Number(working.value("gold_spent", json(0))), cards = CardCopies(working);
    const CareerCounts career = CountForCareer(working, rules);
    auto answer = row.handler(ActionRequest{working, route, body, lobby, rules, questPool, nowMs});
    if (!answer || !answer->message.empty()) return answer;
    // A career claim's own grants belong to the claimed quest, as the phone
    // counts them: nothing counts for the next one, which only measures what
    // the player holds. Whatever else the action did counts for the current one.
    const CareerCounts after = CountForCareer(working, rules);
    const bool claim = row.action == Action::ClaimCareerQuest || row.action == Action::ClaimStageReward;
    AdvanceCareer(working, lobby, claim ? after : career, after);
    // The gold the action granted counts for the "gain gold" quests, each
    // claim's too, as the phone tallies every gold gain.
    CountGoldForQuests(working, after.gold - career.gold);
    // Whatever the action spent or granted counts for the event's quests.
    AdvanceTreasureHuntQuests(working, Number(working.value("gold_spent", json(0))) - goldSpent,
                              CardCopies(working) - cards);
    ThemedQuestProgress themed;
    themed.goldSpent = Number(working.value("gold_spent", json(0))) - goldSpent;
    for (size_t r = 0; r < themed.units.size(); ++r) {
      themed.units[r] = std::max<int64_t>(0, after.units[r] - career.units[r]);
      themed.heroes[r] = std::max<int64_t>(0, after.heroes[r] - career.heroes[r]);
    }
    AdvanceThemedQuests(working, lobby, nowMs, themed);
    if (!inPlace) player = std::move(copy);
    return answer;
  } catch (const BadField& e) {
    return Refusal(e.what());
  }
}

}  // namespace

std::optional<ActionAnswer> PlayerAction(json& player, const std::string& route, const json& body, const json& lobby,
                                         const LobbyRules& rules, int64_t nowMs) {
  const HandlerRow* row = HandlerOf(route);
  if (!row || row->kind != HandlerKind::Counted) return std::nullopt;
  static const json kNoPool = json::array();
  return Counted(*row, player, route, body, lobby, rules, kNoPool, nowMs, false);
}

std::optional<ActionAnswer> ServeAction(const HandlerRow& row, json& player, const std::string& route, const json& body,
                                        const json& lobby, const LobbyRules& rules, const json& questPool,
                                        int64_t nowMs) {
  switch (row.kind) {
    case HandlerKind::Counted: return Counted(row, player, route, body, lobby, rules, questPool, nowMs, true);
    case HandlerKind::Day: return row.handler(ActionRequest{player, route, body, lobby, rules, questPool, nowMs});
    case HandlerKind::MatchReport: break;
  }
  return std::nullopt;
}

}  // namespace backend::local
