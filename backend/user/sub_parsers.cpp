// The snapshot's sub-parsers: quests, the shop, the daily login rewards, the
// zero-to-hero event and the live-operations event standings. Each rebuilds
// its lists from scratch; a bad value throws SnapshotError naming its path,
// which ends the calling parse with what was written before it kept.
#include <charconv>

#include "backend/user/snapshot_reader.h"
#include "backend/user/user_api_manager.h"
#include "core/player_records.h"
#include "core/user.h"
#include "platform/base/json.h"
#include "platform/base/log.h"

namespace backend::user {

using json = nlohmann::ordered_json;

namespace {

// Adds an array position to an error path: "free" and 2 give "free"[2].
std::string At(const std::string& path, size_t i) { return path + "[" + std::to_string(i) + "]"; }

// Reads an object key as a number. The whole name must be consumed, so "50" gives 50, while "50a",
// "+50", an empty name and a number too big for int32_t throw.
int32_t DecimalName(const std::string& name, const std::string& what) {
  int32_t n = 0;
  const auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), n);
  if (name.empty() || ec != std::errc() || end != name.data() + name.size()) {
    throw SnapshotError(what + " key \"" + name + "\" is not a number");
  }
  return n;
}

// Strict form: null throws here too, so callers that accept a missing list have to test for it
// first. One element that is not a boolean rejects the whole list.
std::vector<bool> BoolList(const json& v, const std::string& what) {
  if (!v.is_array()) throw SnapshotError(what + " is " + v.type_name() + ", not an array");
  std::vector<bool> out;
  for (size_t i = 0; i < v.size(); ++i) out.push_back(SnapshotReader::ToBool(v[i], At(what, i)));
  return out;
}

// The texts of an array; none when the value is missing or null.
std::optional<std::vector<std::string>> Texts(const json& v, const std::string& what) {
  // No value stays distinct from an empty array, which gives an engaged optional holding an empty
  // list.
  if (v.is_null()) return std::nullopt;
  if (!v.is_array()) throw SnapshotError(what + " is " + v.type_name() + ", not an array");
  std::vector<std::string> out;
  for (size_t i = 0; i < v.size(); ++i) out.push_back(SnapshotReader::ToText(v[i], At(what, i)));
  return out;
}

// The list a quest belongs to decides which extra keys are read and where its premium state comes
// from.
enum class QuestList { Daily, Free, Premium };

// Builds one quest from its node, with its position in the array as the index. Keys fall back to
// defaults when missing, and a node that is not an object reads as if it had no keys, giving a
// default quest rather than an error. A present key of the wrong kind throws with the quest's
// path.
core::QuestSO BuildQuest(const json& node, int32_t index, QuestList list, const std::string& path) {
  const SnapshotReader q(node, path);
  core::QuestSO quest;
  quest.questType = static_cast<core::QuestTypes>(q.Int("type", 0));
  quest.questIndex = index;
  quest.questDescription = q.Text("category", "");
  quest.description = q.Text("description", "");
  if (list == QuestList::Free) quest.classification = q.Text("classification", "");
  quest.isCompleted = q.Bool("is_completed", false);
  quest.questReward = q.Int("reward", 0);
  quest.amount = q.Int("amount", 0);
  quest.requiredAmount = q.Int("required_amount", 0);
  quest.questModificationType = q.Int("condition", 0);
  quest.killType = q.Int("enemy_type", 0);
  quest.gameType = q.Int("game_type", 0);
  quest.unitID = q.Text("unit_id", "");
  quest.heroID = q.Text("hero_id", "");
  quest.chestID = q.Text("chest_id", "");
  quest.targetType = q.Int("targeting", 0);
  quest.unitType = q.Int("unit_type", 0);
  quest.requiredUnitCount = q.Int("unit_count", 0);
  quest.rarityType = q.Int("rarity", 0);
  quest.requiredMergeLevel = q.Int("merge_level", 0);
  // Seasonal quests take their road's premium state whatever the key says.
  quest.isPremium = list == QuestList::Daily ? q.Bool("is_premium", false) : list == QuestList::Premium;
  // Daily quests do not read the lock keys and keep the record's own initial values.
  if (list != QuestList::Daily) {
    quest.isLocked = q.Bool("is_locked", false);
    quest.remainingDayToUnlock = q.Int("unlockDay", 0);
  }
  return quest;
}

// Replaces the target list. It is cleared before the kind test, so a missing or non-array value
// empties it. Quests are appended as they are built, so a bad one at position 2 leaves quests 0
// and 1 in place.
void BuildQuests(const json& array, QuestList list, std::vector<core::QuestSO>& target, const std::string& path) {
  target.clear();
  if (!array.is_array()) return;
  for (size_t i = 0; i < array.size(); ++i) {
    target.push_back(BuildQuest(array[i], static_cast<int32_t>(i), list, At(path, i)));
  }
}

// The dates come from the entry, but the id is the key the entry was stored under.
core::GameModeEventBaseUserData BaseRecord(const SnapshotReader& e, const std::string& id) {
  core::GameModeEventBaseUserData base;
  base.EndDate = e.Long("end_date", 0);
  base.StartDate = e.Long("start_date", 0);
  base.EventId = id;
  return base;
}

// A value that is not an array gives no states instead of an error; an array with a non-boolean
// element still throws.
std::optional<std::vector<bool>> ClaimStates(const SnapshotReader& e) {
  const json& v = e.Get("claimed_rewards");
  if (!v.is_array()) return std::nullopt;
  return BoolList(v, e.PathOf("claimed_rewards"));
}

void WinsAndLosses(const SnapshotReader& e, int32_t& wins, int32_t& losses) {
  // Zeroed before the test, so an event without a record reports 0 wins and 0 losses.
  wins = losses = 0;
  if (!e.Get("current_record").is_object()) return;
  const SnapshotReader record = e.Object("current_record");
  wins = record.Int("win", 0);
  losses = record.Int("loss", 0);
}

core::EventDeck Deck(const SnapshotReader& e) {
  core::EventDeck deck;
  // Without a deck object the default deck is returned. With one, a missing units list stays
  // unset, apart from a list that is present and empty.
  if (!e.Get("deck").is_object()) return deck;
  const SnapshotReader d = e.Object("deck");
  deck.hero = d.Text("hero", "");
  deck.units = Texts(d.Get("units"), d.PathOf("units"));
  return deck;
}

// Flattens the rewards object into a list and has ParseEventRewards fill it. The names are dropped
// and ordered_json keeps document order, so {"3": [...], "7": [...]} becomes slots 0 and 1.
// Missing or null rewards give an empty list.
std::vector<core::GameModeEventReward> Rewards(const SnapshotReader& e) {
  const json& rewards = e.Get("rewards");
  std::vector<json> values;
  if (rewards.is_object()) {
    for (const auto& [name, value] : rewards.items()) values.push_back(value);
  } else if (!rewards.is_null()) {
    throw SnapshotError(e.PathOf("rewards") + " is " + rewards.type_name() + ", not an object");
  }
  // Sized up front because ParseEventRewards fills existing slots and does not grow the target.
  std::vector<core::GameModeEventReward> target(values.size());
  UserAPIManager::ParseEventRewards(values, target);
  return target;
}

}  // namespace

// ---- Quests ----

void UserAPIManager::WriteQuest(const json& data) {
  // The three quest lists are replaced first and the counters read last, so a missing counter
  // throws after the new quests are already in place.
  auto& lists = core::PlayerLists();
  const SnapshotReader r(data);
  BuildQuests(r.Get("daily_quests"), QuestList::Daily, lists.DailyQuests, r.PathOf("daily_quests"));
  const json& seasonal = r.Get("seasonal_quests");
  // A missing or non-object value becomes a null node, whose "free" and "premium" lookups both
  // give null, so the two seasonal lists end up empty.
  const SnapshotReader s(SnapshotReader::ObjectOrNull(seasonal), r.PathOf("seasonal_quests"));
  BuildQuests(s.Get("free"), QuestList::Free, lists.FreeSeasonalQuests, s.PathOf("free"));
  BuildQuests(s.Get("premium"), QuestList::Premium, lists.PremiumSeasonalQuests, s.PathOf("premium"));
  auto* user = core::User::Instance();
  // Both keys are required: missing or null ends the parse here.
  user->DailyQuestWatchedADCount = r.Int("ad_chest_watch_count");
  user->AdRefreshTime = r.Long("daily_reset_time");
}

// Takes the bare array, so there is no enclosing reader to build the path; the literal matches the
// path WriteQuest gives for the same list. The seasonal lists and the counters are left alone.
void UserAPIManager::WriteDailyQuest(const json& data) {
  BuildQuests(data, QuestList::Daily, core::PlayerLists().DailyQuests, "\"daily_quests\"");
}

// ---- Shop, login rewards, zero-to-hero ----

core::ItemData UserAPIManager::ReadDeal(const json& offer, int32_t arena, const std::string& path) {
  if (!offer.is_object()) throw SnapshotError(path + " is " + offer.type_name() + ", not an object");
  const SnapshotReader o(offer, path);
  // An offer may lack its reward or price: a null node then makes the reads below fall back to 0
  // and "". The offer itself must be an object.
  const SnapshotReader reward(SnapshotReader::ObjectOrNull(o.Get("reward")), o.PathOf("reward"));
  const SnapshotReader price(SnapshotReader::ObjectOrNull(o.Get("price")), o.PathOf("price"));
  core::ItemData item;
  item.ArenaNumber = arena;
  item.RewardType = reward.Int("type", 0);
  item.RewardAmount = reward.Int("amount", 0);
  // Both ids are read whatever the type, so an id of the wrong kind throws even if the offer would
  // not use it.
  const std::string card = reward.Text("card_id", ""), chest = reward.Text("chest_id", "");
  // The type decides which id is kept. Units and heroes share the card_id key but go to separate
  // fields, and for other types the three id fields keep their initial values.
  if (item.RewardType == static_cast<int32_t>(core::GenericRewardType::Chest)) item.ChestID = chest;
  if (item.RewardType == static_cast<int32_t>(core::GenericRewardType::Unit)) item.UnitCardID = card;
  if (item.RewardType == static_cast<int32_t>(core::GenericRewardType::Hero)) item.HeroCardID = card;
  item.GoldPrice = price.Int("gold", 0);
  item.GemPrice = price.Int("gem", 0);
  item.isClaimed = o.Bool("claimed", false);
  return item;
}

// Writes straight into the user in a fixed order: gem packs, refresh times, offers, roulette. An
// error keeps the parts already written, and an early return on a missing shop skips the roulette
// as well.
void UserAPIManager::ShopWrite(const json& data) {
  auto& user = *core::User::Instance();
  const SnapshotReader r(data);
  if (const json& bought = r.Get("gem_purchases"); bought.is_array()) {
    // The list is rebuilt only when the pack count changes; otherwise its entries are overwritten
    // in place. Purchases of [true, false] give availability [false, true].
    if (user.ShopDoubleGemAvailability.size() != bought.size()) user.ShopDoubleGemAvailability.assign(bought.size(), false);
    for (size_t i = 0; i < bought.size(); ++i) {
      // A pack already bought no longer offers double gems.
      user.ShopDoubleGemAvailability[i] = !SnapshotReader::ToBool(bought[i], At(r.PathOf("gem_purchases"), i));
    }
  }
  // Required, and read before the offers are cleared, so a missing date leaves the previous offers
  // standing.
  user.dailyShopLastRefreshDate = r.Long("daily_shop_last_refresh_date");
  user.dailyShopChestRefreshTime = r.Long("next_shop_ad_chest_time", 0);
  user.UserDailyShopData.clear();
  const json& shop = r.Get("daily_shop");
  // The offers are already cleared at this point, so a snapshot without a daily shop leaves none,
  // while the roulette keeps its earlier values.
  if (!shop.is_object()) return;
  const SnapshotReader daily(shop, r.PathOf("daily_shop"));
  const json& content = daily.Get("content");
  if (!content.is_array()) return;
  // One arena number is read for the shop and stamped on each offer by ReadDeal.
  const int32_t arena = daily.Int("arena", 0);
  // Appended one by one: a bad offer leaves the ones before it.
  for (size_t i = 0; i < content.size(); ++i) {
    user.UserDailyShopData.push_back(ReadDeal(content[i], arena, At(daily.PathOf("content"), i)));
  }
  if (!r.Has("shop_roulette")) throw SnapshotError(r.PathOf("shop_roulette") + " is missing");
  const SnapshotReader roulette = r.Object("shop_roulette");
  // Filled as a local and assigned at the end, so a missing key leaves the user's previous
  // roulette data whole instead of half updated.
  core::ShopRouletteData spin;
  spin.gemScaleGroup = roulette.Int("gem_cost_scale_group");
  spin.gemCost = roulette.Int("gem_cost");
  spin.adRefreshGroup = roulette.Int("ad_refresh_group");
  spin.spinCount = roulette.Int("spin_count");
  spin.adRefreshDate = roulette.Long("ad_refresh_expire_date");
  user.ShopRouletteData = spin;
}

void UserAPIManager::DailyLoginWrite(const json& data) {
  auto& user = *core::User::Instance();
  const SnapshotReader r(data);
  const json& days = r.Get("daily_login_rewards");
  // No days, whether missing, null or an empty array, means no change: the rewards loaded earlier
  // stay.
  if (days.is_null() || (days.is_array() && days.empty())) return;
  if (!days.is_array()) throw SnapshotError(r.PathOf("daily_login_rewards") + " is " + days.type_name() + ", not an array");
  // The list is reset only when the number of days differs. Otherwise the loop overwrites the same
  // records, so a bad day throws with the days before it updated and those after it still holding
  // their old values.
  if (user.DailyLoginRewards.size() != days.size()) user.DailyLoginRewards.assign(days.size(), {});
  for (size_t i = 0; i < days.size(); ++i) {
    auto& day = user.DailyLoginRewards[i];
    const SnapshotReader d(days[i], At(r.PathOf("daily_login_rewards"), i));
    const SnapshotReader reward(SnapshotReader::ObjectOrNull(d.Get("reward")), d.PathOf("reward"));
    // The id is the day's position in the array, counted from 0, not a value from the snapshot.
    day.item_id = static_cast<int32_t>(i);
    day.type = reward.Int("type", 0);
    day.amount = reward.Int("amount", 0);
    day.rarity = reward.Int("rarity", 0);
    day.emoji_index = reward.Int("emoji_index", 0);
    day.chest_id = reward.Text("chest_id", "");
    day.isClaimable = d.Bool("is_claimable", false);
    day.isClaimed = d.Bool("claimed", false);
  }
}

// Rebuilds the reward and mission lists from the mission data node itself, hence the literal path.
// Both lists are cleared first, so a part that is missing or not an object leaves its list empty.
void UserAPIManager::WriteZeroToHeroData(const json& zeroToHeroData) {
  const SnapshotReader z(zeroToHeroData, "\"zero_to_hero_mission_data\"");
  const json& rewards = z.Get("rewards");
  const json& missions = z.Get("missions");
  auto& lists = core::PlayerLists();
  lists.ZeroToHeroMissions.clear();
  lists.ZeroToHeroRewards.clear();
  if (rewards.is_object()) {
    for (const auto& [name, value] : rewards.items()) {
      const std::string path = z.PathOf("rewards") + ".\"" + name + "\"";
      const SnapshotReader v(value, path);
      core::ZeroToHeroReward reward;
      // The key carries the points needed: "50": {...} gives requiredPoint 50. A key that is not a
      // decimal number throws.
      reward.requiredPoint = DecimalName(name, z.PathOf("rewards"));
      reward.rewardType = v.Int("type", 0);
      reward.rewardAmount = v.Int("amount", 0);
      reward.chestId = v.Text("chest_id", "");
      lists.ZeroToHeroRewards.push_back(std::move(reward));
    }
  }
  if (!missions.is_object()) return;
  // Days are numbered by their order in the document. The key names serve only in error paths, so
  // keys "3" and "5" give days 0 and 1.
  int32_t day = 0;
  for (const auto& [name, value] : missions.items()) {
    const std::string path = z.PathOf("missions") + ".\"" + name + "\"";
    // Added before the missions are read, so a day with an empty array still takes its place and
    // the list position keeps matching missionDay. The missions below go into this last element.
    lists.ZeroToHeroMissions.emplace_back();
    if (!value.is_array()) throw SnapshotError(path + " is " + value.type_name() + ", not an array");
    for (size_t m = 0; m < value.size(); ++m) {
      if (!value[m].is_object()) throw SnapshotError(At(path, m) + " is " + value[m].type_name() + ", not an object");
      const SnapshotReader e(value[m], At(path, m));
      core::ZeroToHeroMission mission;
      mission.missionDay = day;
      mission.missionIndex = static_cast<int32_t>(m);
      mission.missionType = e.Int("type", 0);
      mission.missionDescription = e.Text("description", "");
      mission.missionAmount = e.Int("amount", 0);
      mission.targetCardLevel = e.Int("level", 0);
      mission.targetCardRarity = e.Int("rarity", 0);
      mission.targetCardId = e.Text("card_id", "");
      mission.targetCardType = e.Int("card_type", 0);
      // Unlike the descriptive keys above, the reward list has no default: missing, null or
      // another kind ends the parse. An empty array is accepted and leaves the mission's reward
      // fields at their initial values.
      if (!e.Has("reward")) throw SnapshotError(e.PathOf("reward") + " is missing");
      const json& list = e.Get("reward");
      if (!list.is_array()) throw SnapshotError(e.PathOf("reward") + " is " + list.type_name() + ", not an array");
      for (size_t k = 0; k < list.size(); ++k) {
        const SnapshotReader g(list[k], At(e.PathOf("reward"), k));
        const int32_t type = g.Int("type", 0);
        const int32_t amount = g.Int("amount");
        // Splits the list into a points part and one other reward. A points entry of 20 and
        // another type's entry of 100 give pointRewardAmount 20 and currencyRewardAmount 100. With
        // two entries for the same part, the later one replaces the earlier.
        if (type == static_cast<int32_t>(core::GenericRewardType::ZeroToHeroPoints)) {
          mission.pointRewardAmount = amount;
        } else {
          mission.currencyRewardType = type;
          mission.currencyRewardAmount = amount;
        }
      }
      lists.ZeroToHeroMissions.back().dayMissions.push_back(std::move(mission));
    }
    ++day;
  }
}

// Without a mission_data object nothing changes. With one, a counter missing from it is set to 0,
// while the claimable login list is replaced only when its key is present.
void UserAPIManager::ZeroToHeroMissionDataWrite(const json& data) {
  const SnapshotReader r(data);
  if (!r.Get("mission_data").is_object()) return;
  const SnapshotReader m = r.Object("mission_data");
  auto& z = core::User::Instance()->ZeroToHeroUserData;
  z.pvpMobsKilledMissionSum = m.Int("pvp_mobs_killed", 0);
  z.pvpMiniBossesKilledMissionSum = m.Int("pvp_mini_bosses_killed", 0);
  z.pvpFastMobsKilledMissiunSum = m.Int("pvp_fast_monster_killed", 0);
  z.pvpHeroSpellUsedCount = m.Int("pvp_hero_spell_used", 0);
  z.pvpBossesKilledMissionSum = m.Int("pvp_bosses_killed", 0);
  // A present null passes this test and makes BoolList throw; the counters above are already
  // written by then.
  if (m.Has("claimable_login_missions")) {
    z.claimableLoginMissions = BoolList(m.Get("claimable_login_missions"), m.PathOf("claimable_login_missions"));
  }
}

// ---- Live-operations events ----

void UserAPIManager::EventWriteData(const json& data) {
  auto& user = *core::User::Instance();
  auto& lists = core::PlayerLists();
  // The four event maps and the live-ops flag are reset before the snapshot is looked at, so one
  // without event_data leaves no events active. The thematic event's own data is not cleared here,
  // so IsLiveOpsActive tells whether it belongs to the latest snapshot.
  user.ChallengeGameModeEvents.clear();
  user.RandomKravoGameModeEvents.clear();
  user.passiveEventUserData.clear();
  user.RobustEvents.clear();
  lists.IsLiveOpsActive = false;
  const SnapshotReader r(data);
  const json& events = r.Get("event_data");
  if (!events.is_object()) return;
  for (const auto& [id, value] : events.items()) {
    const std::string path = r.PathOf("event_data") + ".\"" + id + "\"";
    // A malformed entry is skipped on its own: the other events still load.
    try {
      // The typed parsers store their record as their last step, so an entry that throws leaves no
      // half-filled event in the maps.
      EventEntryWrite(id, value, path);
    } catch (const std::exception& e) {
      platform::log::Warn("player data: the event \"{}\" is skipped: {}", id, e.what());
    }
  }
}

// Brings one entry to object form, reads the dates common to the kinds, then hands it to the
// parser for its kind. Errors go up to EventWriteData, which skips this entry alone.
void UserAPIManager::EventEntryWrite(const std::string& id, const json& value, const std::string& path) {
  {
    // An entry is an object or the JSON text of one; both read the same.
    json entry;
    if (value.is_object()) {
      entry = value;
    } else {
      // Null becomes empty text and is passed over silently below. A number such as 5 becomes "5",
      // which parses but is not an object and so throws; an array already throws in ToText.
      const std::string text = SnapshotReader::ToText(value, path);
      if (text.empty()) return;
      auto parsed = platform::json::Parse<json>(text);
      if (!parsed.ok() || !parsed.value().is_object()) throw SnapshotError(path + " is not the text of a JSON object");
      entry = std::move(parsed.value());
    }
    const SnapshotReader e(entry, path);
    // This id settles the kind by itself, so its "type" key is not read. For other ids a missing
    // type gives 0, which matches no case and is ignored.
    const int32_t kind = id == "random_kravo" ? 2 : e.Int("type", 0);
    // Read before the kind is examined, so a malformed date throws even for an entry of an unknown
    // kind.
    const auto base = BaseRecord(e, id);
    switch (kind) {
      case 1: ParseChallengeModeUserData(entry, id, base, path); break;
      case 2: ParseRandomKravoUserData(entry, id, base, path); break;
      case 3: ParsePassiveEventUserData(entry, id, base, path); break;
      case 4: ParseRobustGameModeUserData(entry, id, base, path); break;
      case 5: ParseThematicLiveOpsUserData(entry, id, base, path); break;
      default: break;  // a kind this client does not know
    }
  }
}

// Collects a challenge event in a local record and stores it under its id at the end. A reward or
// deck that fails to parse therefore drops the whole event.
void UserAPIManager::ParseChallengeModeUserData(const json& entry, const std::string& id,
                                                const core::GameModeEventBaseUserData& base, const std::string& path) {
  const SnapshotReader e(entry, path);
  core::GameModeChallengeEventUserData d;
  d.BaseData = base;
  WinsAndLosses(e, d.winCount, d.lossCount);
  d.currentState = e.Int("state", 0);
  d.highestWinCount = e.Int("highest_win", 0);
  d.currentGameScore = e.Int("game_score", 0);
  d.highestGameScore = e.Int("highest_game_score", 0);
  d.entryType = e.Int("entry_type", 0);
  d.isFreeTicketUsed = e.Bool("free_ticket_used", false);
  d.eventRewardsClaimStates = ClaimStates(e);
  d.eventDeck = Deck(e);
  d.rewards = Rewards(e);
  core::User::Instance()->ChallengeGameModeEvents[id] = std::move(d);
}

// Like the challenge parser, with a pool of heroes and units to draw from in place of the scores
// and entry fields.
void UserAPIManager::ParseRandomKravoUserData(const json& entry, const std::string& id,
                                              const core::GameModeEventBaseUserData& base, const std::string& path) {
  const SnapshotReader e(entry, path);
  core::RandomKravoEventUserData d;
  d.BaseData = base;
  d.currentState = e.Int("state", 0);
  d.eventRewardsClaimStates = ClaimStates(e);
  WinsAndLosses(e, d.winCount, d.lossCount);
  d.eventDeck = Deck(e);
  d.rewards = Rewards(e);
  if (e.Get("pool").is_object()) {
    const SnapshotReader pool = e.Object("pool");
    d.randomKravoPool.heroPool = Texts(pool.Get("hero"), pool.PathOf("hero"));
    const json& units = pool.Get("units");
    if (units.is_object()) {
      // The pool's fixed slots drive the loop, not the document: slot 0 takes the list under key
      // "0", slot 1 the one under "1". A slot without a key keeps its initial value, and keys
      // beyond the last slot are ignored.
      for (size_t i = 0; i < d.randomKravoPool.unitPool.size(); ++i) {
        const std::string key = std::to_string(i);
        const auto it = units.find(key);
        if (it != units.end()) d.randomKravoPool.unitPool[i] = Texts(*it, pool.PathOf("units") + ".\"" + key + "\"");
      }
    }
  }
  core::User::Instance()->RandomKravoGameModeEvents[id] = std::move(d);
}

// Stores the event type and the user's progress; both default to 0.
void UserAPIManager::ParsePassiveEventUserData(const json& entry, const std::string& id,
                                               const core::GameModeEventBaseUserData& base, const std::string& path) {
  const SnapshotReader e(entry, path);
  core::GameModePassiveEventUserData d;
  d.BaseData = base;
  d.eventType = e.Int("passive_event_type", 0);
  d.eventCurrentAmount = e.Int("user_threshold", 0);
  core::User::Instance()->passiveEventUserData[id] = std::move(d);
}

void UserAPIManager::ParseRobustGameModeUserData(const json& entry, const std::string& id,
                                                 const core::GameModeEventBaseUserData& base, const std::string& path) {
  const SnapshotReader e(entry, path);
  core::GameModeRobustEventUserData d;
  d.BaseData = base;
  d.SoftCurrency = e.Int("soft_currency", 0);
  d.HardCurrency = e.Int("hard_currency", 0);
  d.IsPremium = e.Bool("is_premium", false);
  d.CurrentSpinCount = e.Int("current_spin_count", 0);
  d.OpenedTreasureCount = e.Int("opened_treasure_count", 0);
  d.QuestRefreshDate = e.Long("quest_refresh_date", 0);
  d.shownPopup = e.Bool("popup_shown", false);
  // A value that is not an array is ignored here, whereas the quests and treasure states below
  // accept only an array, null or a missing key.
  if (const json& road = e.Get("road_rewards_claimed"); road.is_array()) {
    d.RoadRewardStates = BoolList(road, e.PathOf("road_rewards_claimed"));
  }
  if (const json& quests = e.Get("quests"); !quests.is_null()) {
    if (!quests.is_array()) throw SnapshotError(e.PathOf("quests") + " is " + quests.type_name() + ", not an array");
    // The quests stay as JSON but change from ordered_json to json, which sorts object keys, so
    // their document order is not kept.
    d.robustEventQuests = std::vector<nlohmann::json>(quests.begin(), quests.end());
  }
  if (const json& states = e.Get("treasure_states"); !states.is_null()) {
    if (!states.is_array()) {
      throw SnapshotError(e.PathOf("treasure_states") + " is " + states.type_name() + ", not an array");
    }
    // The target gets one slot per state, since ParseChestStates stops at the shorter of the two
    // lists.
    std::vector<core::CanonBallGameRewardState> target(states.size());
    ParseChestStates(std::vector<json>(states.begin(), states.end()), target);
    d.canonBallGameRewardStates = std::move(target);
  }
  core::User::Instance()->RobustEvents[id] = std::move(d);
}

// Keeps the entry whole instead of reading it into typed fields. There is a single slot for this
// kind, not a map, so with two such events the later one in the document wins.
void UserAPIManager::ParseThematicLiveOpsUserData(const json& entry, const std::string& id,
                                                  const core::GameModeEventBaseUserData& base, const std::string&) {
  core::PlayerLists().IsLiveOpsActive = true;
  auto& user = *core::User::Instance();
  user.ThematicLiveOpsUserData = entry;
  user.ThematicLiveOpsId = id;
  user.ThematicLiveOpsBaseUserData = base;
}

// Fills target slot by slot up to the shorter list. Each reward is itself a list, of which only
// the first element is read. The error path starts at "rewards" without the event's id, which
// EventWriteData adds in its log line.
void UserAPIManager::ParseEventRewards(const std::vector<json>& rewards, std::vector<core::GameModeEventReward>& target) {
  using core::GenericRewardType;
  for (size_t i = 0; i < rewards.size() && i < target.size(); ++i) {
    // Reset first, so a slot skipped below holds a default reward instead of what the caller left
    // in it.
    target[i] = {};
    const std::string path = "\"rewards\"[" + std::to_string(i) + "]";
    const json& value = rewards[i];
    if (!value.is_array()) throw SnapshotError(path + " is " + value.type_name() + ", not a list");
    if (value.empty()) throw SnapshotError(path + " is an empty list");
    // An empty list throws, but one whose first element is not an object, such as [null], leaves a
    // default reward and the loop goes on.
    if (!value[0].is_object()) continue;
    const SnapshotReader g(value[0], path + "[0]");
    auto& reward = target[i];
    reward.rewardType = g.Int("type", 0);
    // The type decides which keys are required. A missing amount throws for gold, gems, units and
    // heroes, but is not looked at for a chest, an emoji or an avatar.
    switch (static_cast<GenericRewardType>(reward.rewardType)) {
      case GenericRewardType::Gold:
      case GenericRewardType::Gem: reward.amount = g.Int("amount"); break;
      case GenericRewardType::Chest:
        // The id is optional, and the null test keeps chestId at its initial value where Text
        // would give "".
        if (g.Has("id") && !g.Get("id").is_null()) reward.chestId = g.Text("id");
        break;
      case GenericRewardType::Unit:
      case GenericRewardType::Hero:
        reward.cardRarity = g.Int("rarity");
        reward.amount = g.Int("amount");
        break;
      case GenericRewardType::Emoji: reward.emojiIndex = g.Int("emoji_index"); break;
      case GenericRewardType::Avatar: reward.avatarIndex = g.Int("avatar_index"); break;
      // During an event load this reaches EventWriteData's catch, so one unknown reward type skips
      // the whole event, not just that reward.
      default: throw SnapshotError(path + " has the reward type " + std::to_string(reward.rewardType) + ", out of range");
    }
  }
}

// Fills target up to the shorter list. Both keys have defaults, so a state that is null or not an
// object gives index 0, unclaimed.
void UserAPIManager::ParseChestStates(const std::vector<json>& chestStates,
                                      std::vector<core::CanonBallGameRewardState>& target) {
  for (size_t i = 0; i < chestStates.size() && i < target.size(); ++i) {
    const SnapshotReader s(chestStates[i], "\"treasure_states\"[" + std::to_string(i) + "]");
    target[i] = {s.Int("reward_index", 0), s.Bool("claimed", false)};
  }
}

}  // namespace backend::user
