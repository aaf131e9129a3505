/*
 * Logs the player in and copies the snapshot that the backend returns into the shared core::User.
 * UserLogin sends the request, sorts the answer into failure, version gate or snapshot, and gives
 * a snapshot to WriteUserData, which turns an exception into a false result. ReadSnapshot then
 * runs the part readers in turn over one SnapshotReader, and the order matters because a later
 * part can use a field that an earlier one wrote. Nothing is rolled back: a bad key stops the
 * parse and the fields already written stay.
 */
#include "backend/user/user_api_manager.h"

#include <algorithm>
#include <charconv>

#include "backend/user/snapshot_reader.h"
#include "core/constants.h"
#include "core/event_logger.h"
#include "core/service.h"
#include "core/services/backend_hooks.h"
#include "core/services/player_data.h"
#include "core/test_utility.h"
#include "core/user.h"
#include "platform/base/log.h"
#include "platform/base/settings_store.h"
#include "platform/engine/runtime.h"

namespace backend::user {

using json = nlohmann::ordered_json;
using platform::task::Task;
using Level = core::EventLogLevel;
using Type = core::EventLogType;

namespace {

// Does nothing when no funnel service is registered. A login sends 14 first, then either 15
// (failed call or version gate) or 16, which is followed by 17 when the snapshot could not be
// written or by 18 when it was.
void Funnel(int32_t step) {
  if (auto* funnel = core::Service<core::OnboardingFunnel>::Get()) funnel->UAEvent(step);
}

int64_t NowMs() { return platform::engine::Runtime::Current()->EpochMilliseconds(); }

// Fills `target` from a non-empty array, remade when its length differs.
template <class T>
void FillArray(const json& value, std::vector<T>& target, const std::string& what,
               T (*convert)(const json&, const std::string&)) {
  // Anything but a non-empty array leaves the target as it was, so an empty list does not clear
  // the values of an earlier login.
  if (!value.is_array() || value.empty()) return;
  // With an equal length the elements are overwritten in place. If the conversion of element 2
  // throws, elements 0 and 1 are new and the rest are still the old ones; after a change of length
  // the rest are defaults instead.
  if (target.size() != value.size()) target.assign(value.size(), T{});
  for (size_t i = 0; i < value.size(); ++i) target[i] = convert(value[i], what + "[" + std::to_string(i) + "]");
}

bool AsBool(const json& v, const std::string& what) { return SnapshotReader::ToBool(v, what); }
// AsInt and AsText have exactly the pointer type FillArray takes as its converter, so they can be
// passed by name.
int32_t AsInt(const json& v, const std::string& what) { return SnapshotReader::ToInt(v, what); }
std::string AsText(const json& v, const std::string& what) { return SnapshotReader::ToText(v, what); }

// A vector<bool> cannot take a function pointer template of its proxy; fill by hand.
void FillBools(const json& value, std::vector<bool>& target, const std::string& what) {
  // The same rule as in FillArray: an empty or non-array value keeps the old flags.
  if (!value.is_array() || value.empty()) return;
  if (target.size() != value.size()) target.assign(value.size(), false);
  for (size_t i = 0; i < value.size(); ++i) target[i] = AsBool(value[i], what + "[" + std::to_string(i) + "]");
}

// Stricter than FillBools: a value that is not an array throws, and an empty array gives an empty
// list. The result is a new vector, so the caller's old flags stay whole until it assigns.
std::vector<bool> Bools(const json& value, const std::string& what) {
  if (!value.is_array()) throw SnapshotError(what + " is " + value.type_name() + ", not an array");
  std::vector<bool> out;
  for (size_t i = 0; i < value.size(); ++i) out.push_back(AsBool(value[i], what + "[" + std::to_string(i) + "]"));
  return out;
}

// The four rarity lists "0" to "3" of an unlocked-collection object.
void Unlocked(const json& value, std::array<nlohmann::json*, 4> targets) {
  for (size_t i = 0; i < targets.size(); ++i) {
    // Key "0" goes to the first target and "3" to the last, so callers must pass the pointers in
    // rarity order. A missing key sets its target to null rather than keeping the list of an
    // earlier login.
    const std::string key = std::to_string(i);
    *targets[i] = value.is_object() && value.contains(key) ? value[key] : json();
  }
}

// ---- The snapshot's parts, in the order the login reads them ----

bool ReadAccount(const SnapshotReader& r, core::User& user, core::PlayerDataHooks* hooks) {
  auto& settings = platform::engine::Runtime::Current()->settings();
  // 1 to 7: the account.
  user.TestUser = r.Bool("is_test_user", false);
  // The hooks service may be absent, so each use of it in the readers is guarded. The latency
  // switch is set for false as well as true, which undoes the setting of an earlier test user.
  if (hooks) {
    hooks->SetShowLatencyOnMatch(user.TestUser);
    if (user.TestUser) hooks->CheckTestUser();
  }
  // Thrown here so that the logged message names the inner key as well as the missing object.
  if (!r.Has("account")) throw SnapshotError(r.PathOf("account") + " is missing, so is \"is_anonymous\"");
  const SnapshotReader account = r.Object("account");
  user.SetAnonymous(account.Bool("is_anonymous"));
  const json& providers = account.Get("linked_providers");
  if (providers.is_array() && !providers.empty()) {
    // Collected aside and moved in at the end, so a bad entry leaves the earlier provider list
    // whole. An empty list also keeps it.
    std::vector<std::string> list;
    for (size_t i = 0; i < providers.size(); ++i) list.push_back(AsText(providers[i], "\"linked_providers\""));
    user.Providers = std::move(list);
  }
  const std::string locale = r.Text("locale", "");
  // The comparison is made here but the setting is saved only after "last_opponent_id" has been
  // read, so a throw on that key leaves the stored language unchanged. An equal locale causes no
  // write.
  const bool localeChanged = settings.GetString(core::Constants::SYSTEM_LANGUAGE, "") != locale;
  user.LastOpponentId = r.Text("last_opponent_id", "");
  if (localeChanged) settings.SetString(core::Constants::SYSTEM_LANGUAGE, locale);
  // Only the presence of the key is tested. This is the one problem reported by a false return
  // instead of an exception; the account fields above are already written by then.
  if (!r.Has("orvane_id")) {
    core::KZEventLogger::EventLog(Level::Fatal, Type::Error, "UserData",
                                  "user data write error: null orvaneID from backend", "", "");
    return false;
  }
  return true;
}

void ReadIdentity(const SnapshotReader& r, core::User& user, core::PlayerDataHooks* hooks) {
  // 8 to 23: identity, currencies and limits.
  user.SetUserID(r.Text("id"));
  user.UserName = r.Text("name", "");
  user.Region = r.Text("region", "");
  user.DefaultAwsZone = r.Text("aws_zone", "");
  if (hooks) hooks->SetDefaultRegion(user.DefaultAwsZone);
  user.AvatarIndex = r.Int("avatar_index");
  user.CreateDate = r.Long("create_date");
  user.UpdateDate = r.Long("update_date");
  user.LastLogin = r.Long("last_login");
  user.Gold = r.Int("gold");
  user.CoopKey = r.Int("coop_key");
  user.WatchedAdCount = r.Int("daily_watched_ad_count", 0);
  user.Gem = r.Int("gem");
  user.Trophy = r.Int("trophy");
  user.HighestTrophy = r.Int("highest_trophy");
  // Without this object the tournament fields keep their earlier values; the same holds for "coop"
  // below.
  if (r.Get("mini_tournament_data").is_object()) {
    const SnapshotReader t = r.Object("mini_tournament_data");
    user.MiniTournamentID = t.Text("id", "");
    user.TournamentExpireDate = t.Long("expire_date", 0);
    user.isTournamentPopUpSeen = t.Bool("seen");
  }
  if (r.Get("coop").is_object()) {
    const SnapshotReader c = r.Object("coop");
    user.CoopRefreshTime = c.Long("refresh_time");
    user.CoopBanTime = c.Long("banned_until");
    user.CoopRemainingMatches = c.Int("remaining_matches");
    user.CoopMaxJoinCount = c.Int("max_matches");
    user.CoopRemainingAdCount = c.Int("remaining_ads");
  }
  // Must come after both trophy fields are read, or the snapshot would overwrite it. With
  // minTrophy 500, a player at 120 ends with Trophy and HighestTrophy both at 500, while a player
  // at 700 is left alone.
  if (auto* test = core::TestUtility::Instance(); test && test->TestUtilityEnabledCheck() && test->testVariables &&
                                                  test->testVariables->specificTrophyEnabled &&
                                                  user.Trophy < test->testVariables->minTrophy) {
    user.Trophy = user.HighestTrophy = test->testVariables->minTrophy;
  }
}

void ReadProgress(const SnapshotReader& r, core::User& user, UserAPIManager& api) {
  // 24 to 49: progress and flags.
  user.RawSeasonPassToken = r.Int("season_pass_token");
  user.CriticalDamage = r.Int("critical_damage", 200);
  user.Experience = r.Int("experience");
  user.Level = r.Int("level");
  // The player-level table: only the login answer carries it.
  if (const json& table = r.Get("experience_requirements"); table.is_array() && !table.empty()) {
    // The rows are appended, so without this clear a second login would double the table. An
    // answer without the table keeps the old one.
    user.ExperienceRequirements.clear();
    for (size_t i = 0; i < table.size(); ++i) {
      // Each row gets a reader with its own path, so an error points at, for example,
      // "experience_requirements"[2].
      const SnapshotReader range(table[i], "\"experience_requirements\"[" + std::to_string(i) + "]");
      user.ExperienceRequirements.push_back({range.Int("level"), range.Int("min_exp"), range.Int("max_exp")});
    }
  }
  user.SetSkillPoints(r.Int("skill_point"));
  user.DailyQuestRefreshUsed = r.Bool("daily_quest_refresh_used");
  user.NextDailyQuestADRefreshDate = r.Long("next_daily_quest_ad_refresh_date", 0);
  user.IsUsernameSet = r.Bool("is_username_set", false);
  const bool freeChangeUsed = r.Bool("is_username_set_no_tutorial", false);
  user.DailyShopExpireDate = r.Long("daily_shop_expire_date");
  user.IsFreeUsernameChangeUsed = freeChangeUsed;
  user.LastBotDeckName = r.Text("last_bot_deck", "");
  user.LastLeaderBotOpponentId = r.Text("last_leaderbot_opponent_id", "");
  if (!r.Has("profile")) throw SnapshotError(r.PathOf("profile") + " is missing, so is \"best_wave\"");
  const SnapshotReader profile = r.Object("profile");
  user.bestWave = profile.Int("best_wave");
  user.victoryCount = profile.Int("victories");
  user.maximumTrophies = profile.Int("maximum_trophies");
  user.defeatCount = profile.Int("defeats");
  user.winrate = profile.Int("winrate");
  const json& promotions = r.Get("available_promotions");
  // Anything but an array becomes null, so promotions from an earlier login do not linger.
  user.AvailablePromotions = promotions.is_array() ? promotions : json();
  user.arenaPackExpireTime = r.Long("arena_pack_expire_date");
  user.FacebookGemClaimed = r.Bool("is_facebook_login_reward_given", false);
  user.DiscordGemClaimed = r.Bool("is_discord_reward_given", false);
  user.IsNotificationRewardGiven = r.Bool("is_notification_reward_given");
  // Null leaves the stored state alone. A real 0 is passed on, because UserTutorialState has a
  // separate branch for it.
  if (!r.Get("tutorial_progress").is_null()) {
    user.TutorialProgressState = r.Int("tutorial_progress");
    api.UserTutorialState(user.TutorialProgressState);
  }
  user.IsRobustEventTutorialCompleted = r.Bool("event_tutorial_completed");
  user.DailyEventRefreshTime = r.Long("daily_reset_time");
}

void ReadResults(const SnapshotReader& r, core::User& user) {
  // 50 to 60: results, decks and the collection.
  if (const json& results = r.Get("results"); results.is_array() && !results.empty()) {
    int32_t wins = 0, losses = 0;
    for (const auto& v : results) {
      const int32_t n = AsInt(v, "\"results\"");
      // A comparison adds 1 or 0. Results of 1, 0, 1, 2 give two wins and one loss; the 2 counts
      // as neither.
      wins += n == 1;
      losses += n == 0;
    }
    // Assigned, not added, since the counters are made afresh from the whole list at each login.
    user.MatchWinCount = wins;
    user.MatchLoseCount = losses;
  }
  if (const json& coop = r.Get("coop_results"); coop.is_array() && !coop.empty()) {
    // The number of waves kept here is later used by ReadZeroToHero as the co-op mission count.
    std::vector<int32_t> waves;
    for (const auto& v : coop) waves.push_back(AsInt(v, "\"coop_results\""));
    user.CoopWaves = std::move(waves);
  }
}

void ReadDecks(const SnapshotReader& r, core::User& user) {
  user.SelectedDeckIndex = r.Int("selected_deck");
  if (const json& decks = r.Get("decks"); decks.is_array() && !decks.empty()) {
    // The loop runs over the client's deck slots, not the snapshot's list. Surplus decks are
    // ignored; too few throw, after the ones present have been written.
    for (size_t i = 0; i < user.ConnectionDecks.size(); ++i) {
      if (i >= decks.size()) throw SnapshotError("\"decks\" has " + std::to_string(decks.size()) + " decks, not 5");
      const json& deck = decks[i];
      if (!deck.is_object()) continue;
      const SnapshotReader d(deck, "\"decks\"[" + std::to_string(i) + "]");
      // The hero is stored before the units are looked at, so a deck without units still changes
      // its hero and keeps its old units.
      user.ConnectionDecks[i].hero = d.Text("hero", "");
      const json& units = d.Get("units");
      if (!units.is_array() || units.empty()) continue;
      // Checked before the copy, so a short list changes no unit of this deck. Entries after the
      // fifth are ignored.
      if (units.size() < 5) throw SnapshotError(d.PathOf("units") + " has fewer than 5 units");
      for (size_t j = 0; j < 5; ++j) user.ConnectionDecks[i].units[j] = AsText(units[j], d.PathOf("units"));
    }
  }
  if (const json& emoji = r.Get("emoji_deck"); emoji.is_array()) {
    // There is no test for an empty array here, so unlike "decks" an empty "emoji_deck" does empty
    // the stored deck.
    if (user.EmojiDeck.size() != emoji.size()) user.EmojiDeck.assign(emoji.size(), 0);
    for (size_t i = 0; i < emoji.size(); ++i) user.EmojiDeck[i] = AsInt(emoji[i], "\"emoji_deck\"");
  }
}

void ReadCards(const SnapshotReader& r, core::User& user) {
  if (const json& units = r.Get("units"); units.is_object()) {
    // Updates go by id and only for the cards the snapshot names; no call is made for a card it
    // leaves out.
    for (const auto& [id, v] : units.items()) {
      const SnapshotReader u(v, "\"units\".\"" + id + "\"");
      user.UpdateUnit(id, u.Int("level"), u.Int("count"));
    }
  }
  if (const json& heroes = r.Get("heroes"); heroes.is_object()) {
    for (const auto& [id, v] : heroes.items()) {
      const SnapshotReader h(v, "\"heroes\".\"" + id + "\"");
      user.UpdateHero(id, h.Int("level"), h.Int("count"), h.Bool("summoned") ? 1 : 0);
    }
  }
  Unlocked(r.Get("unlocked_units"), {&user.RawUnlockedCommonUnitData, &user.RawUnlockedRareUnitData,
                                     &user.RawUnlockedEpicUnitData, &user.RawUnlockedLegendaryUnitData});
  Unlocked(r.Get("unlocked_heroes"), {&user.RawUnlockedCommonHeroData, &user.RawUnlockedRareHeroData,
                                      &user.RawUnlockedEpicHeroData, &user.RawUnlockedLegendaryHeroData});
  if (const json& skills = r.Get("skills"); skills.is_object()) {
    for (const auto& [id, v] : skills.items()) {
      const int32_t level = SnapshotReader(v, "\"skills\".\"" + id + "\"").Int("level");
      // Updated by id, so a later login adds no second entry.
      auto it = std::find_if(user.ConnectionSkills.begin(), user.ConnectionSkills.end(),
                             [&](const auto& s) { return s.id == id; });
      if (it == user.ConnectionSkills.end()) {
        user.ConnectionSkills.push_back({id, level});
      } else {
        it->level = level;
      }
    }
  }
}

void ReadTrophyRoad(const SnapshotReader& r, core::User& user) {
  if (const json& road = r.Get("trophy_road"); road.is_object()) {
    // The map orders the steps by number, so "10" follows "9" whatever their order in the
    // snapshot. It replaces the old claims only after every entry has parsed, and an empty object
    // clears them.
    std::map<int32_t, bool> claims;
    for (const auto& [key, v] : road.items()) {
      int32_t n = 0;
      const auto [end, ec] = std::from_chars(key.data(), key.data() + key.size(), n);
      // Both tests are needed: "abc", an empty key or a number too large for int32_t sets ec,
      // while "12a" parses as 12 and shows only in the end pointer.
      if (ec != std::errc() || end != key.data() + key.size()) {
        throw SnapshotError("\"trophy_road\" key \"" + key + "\" is not a number");
      }
      // Keys that give the same number, such as "7" and "07", share one entry and the later one
      // wins.
      claims[n] = AsBool(v, "\"trophy_road\".\"" + key + "\"");
    }
    user.TrophyRoad = std::move(claims);
  }
}

void ReadSeasonPass(const SnapshotReader& r, core::User& user, UserAPIManager& api) {
  // 61 to 64: premium and the season pass.
  const bool premium = r.Bool("is_premium");
  // The lock is lowered only around SetUserPremium. The value is read beforehand, so a bad
  // "is_premium" throws while the lock is still as it was.
  user.premiumLock = false;
  user.SetUserPremium(premium);
  user.premiumLock = true;
  const SnapshotReader pass = r.Object("season_pass_road");
  FillBools(pass.Get("sp_rewards"), user.FreeSeasonPassState, pass.PathOf("sp_rewards"));
  FillBools(pass.Get("spp_rewards"), user.PremiumSeasonPassState, pass.PathOf("spp_rewards"));
  // Receives the whole snapshot, not the season pass object. An exception from it ends this parse
  // too.
  api.WriteQuest(r.node());
}

void ReadInbox(const SnapshotReader& r, core::User& user, UserAPIManager& api) {
  // 65 to 72: news, mail, knowledge, roads, emojis, avatars, login calendar.
  FillArray<std::string>(r.Get("read_news_ids"), user.ReadNewsIds, "\"read_news_ids\"", AsText);
  user.LastNewsPanelOpened = r.Long("last_news_panel_opening_time");
  api.MailDataWrite(r.node());
  FillArray<std::string>(r.Get("claimed_wiki_rewards"), user.ClaimedWikiIds, "\"claimed_wiki_rewards\"", AsText);
  api.ShopWrite(r.node());
  FillBools(r.Get("experience_road"), user.ExperienceRoad, "\"experience_road\"");
  FillArray<int32_t>(r.Get("emojis"), user.EmojiUnlockStatus, "\"emojis\"", AsInt);
  if (const json& avatars = r.Get("avatars"); avatars.is_array()) {
    for (const auto& v : avatars) {
      const int32_t id = AsInt(v, "\"avatars\"");
      // Owned avatars are only added to; one that the snapshot leaves out stays owned.
      if (!user.CheckIfAvatarExists(id)) user.OwnedAvatars.push_back(id);
    }
  }
}

void ReadChestSlots(const SnapshotReader& r, core::User& user) {
  // A snapshot without slots leaves none (nothing of an earlier login's).
  user.ChestSlots.clear();
  if (const json& slots = r.Get("chest_slots"); slots.is_array()) {
    // Sized before filling so that slots keep their positions: a null followed by a chest gives an
    // empty slot 0 and a filled slot 1.
    user.ChestSlots.assign(slots.size(), {});
    for (size_t i = 0; i < slots.size(); ++i) {
      if (slots[i].is_null()) continue;
      const SnapshotReader s(slots[i], "\"chest_slots\"[" + std::to_string(i) + "]");
      // Only the state "counting" makes the second member true; any other text, or none, gives
      // false.
      user.ChestSlots[i] = {s.Text("chest_id", ""), s.Text("state", "") == "counting", s.Long("unlock_time", 0),
                            s.Int("arena", 1)};
    }
  }
  // std::all_of is true for an empty range, so without the first test a player with no slots would
  // count as full. One slot without a chest id is enough to make this false.
  user.IsChestSlotsFull = !user.ChestSlots.empty() &&
                          std::all_of(user.ChestSlots.begin(), user.ChestSlots.end(),
                                      [](const core::UserChestSlot& c) { return !c.chestId.empty(); });
}

void ReadLoginCalendar(const SnapshotReader& r, core::User& user, UserAPIManager& api) {
  if (const json& days = r.Get("login_rewards"); days.is_array() && !days.empty()) {
    if (user.SevenDayLoginRewards.size() != days.size()) user.SevenDayLoginRewards.assign(days.size(), {});
    for (size_t i = 0; i < days.size(); ++i) {
      const SnapshotReader d(days[i], "\"login_rewards\"[" + std::to_string(i) + "]");
      user.SevenDayLoginRewards[i] = {d.Int("reward_id", 0), d.Text("name", ""), d.Bool("claimed", false)};
    }
  }
  // Runs even when "login_rewards" is missing or empty.
  api.DailyLoginWrite(r.node());
}

void ReadArenaPacks(const SnapshotReader& r, core::User& user) {
  // 73 to 81: arena packs and zero-to-hero.
  if (const json& packs = r.Get("purchased_arena_packs"); packs.is_array()) {
    // Each id is checked against the growing list, so 7 sent twice is added once.
    for (const auto& v : packs) {
      const int32_t id = AsInt(v, "\"purchased_arena_packs\"");
      // Appended only when absent, so a later login adds no duplicate.
      if (std::find(user.PurchasedArenaPack.begin(), user.PurchasedArenaPack.end(), id) == user.PurchasedArenaPack.end()) {
        user.PurchasedArenaPack.push_back(id);
      }
    }
  }
}

void ReadZeroToHero(const SnapshotReader& r, core::User& user, UserAPIManager& api) {
  // Read first but stored after WriteZeroToHeroData, so that call cannot overwrite the snapshot's
  // points.
  const int32_t points = r.Int("zero_to_hero_points", 0);
  if (const json& z = r.Get("zero_to_hero_mission_data"); z.is_object()) api.WriteZeroToHeroData(z);
  auto& hero = user.ZeroToHeroUserData;
  hero.zeroToHeroPoints = points;
  // Relies on ReadResults having run before: 12 co-op waves give a sum of 12.
  hero.playCoOpMissionSum = static_cast<int32_t>(user.CoopWaves.size());
  hero.zeroToHeroBeginDate = r.Long("zero_to_hero_begin_date", 0);
  hero.goldSpentMissionSum = r.Int("gold_spent", 0);
  hero.gemSpentMissionSum = r.Int("gem_spent", 0);
  hero.silverChestsOpenedMissionSum = r.Int("silver_chests_opened", 0);
  api.ZeroToHeroMissionDataWrite(r.node());
  const SnapshotReader missions = r.Object("zero_to_hero_mission_road");
  std::map<int32_t, std::vector<bool>> claims;
  // The claims are numbered by position and the snapshot's keys serve only for error paths. Keys
  // "1", "2", "10" become 0, 1, 2 because ordered_json keeps the order of insertion; plain json
  // would sort "10" before "2".
  int32_t position = 0;
  for (const auto& [key, v] : missions.node().items()) {
    claims[position++] = Bools(v, missions.PathOf(key.c_str()));
  }
  user.ZeroToHeroMissionsClaimStatus = std::move(claims);
  // This road is required, unlike the lists that keep their old values when absent. An empty array
  // is accepted and clears the claims.
  if (!r.Has("zero_to_hero_reward_road")) throw SnapshotError("\"zero_to_hero_reward_road\" is missing");
  user.ZeroToHeroRewardsClaimStatus = Bools(r.Get("zero_to_hero_reward_road"), "\"zero_to_hero_reward_road\"");
}

void ReadCareerAndMatch(const SnapshotReader& r, core::User& user, core::PlayerDataHooks* hooks, UserAPIManager& api) {
  // 82 to 92: career, beginner quests, connection and the running match.
  const SnapshotReader career = r.Object("career");
  user.currentCareerStageIndex = career.Int("stage_index");
  user.currentCareerQuestIndex = career.Int("quest_index");
  user.currentCareerQuestProgress = career.Int("current_quest_progress");
  const json& quest = career.Get("current_quest");
  // A null or missing quest clears the one cached by an earlier login.
  user.currentCachedQuest = quest.is_object() ? quest : json();
  const json& beginner = r.Get("beginner_quests");
  user.beginnerQuests = beginner.is_array() ? beginner : json();
  api.EventWriteData(r.node());
  const int32_t protocol = r.Int("connection_type", 0);
  // The range is checked before the cast, which would otherwise turn an unknown number into an
  // enum value that no code expects. A missing key counts as 0.
  if (protocol < 0 || protocol > 2) throw SnapshotError("\"connection_type\" " + std::to_string(protocol) + " is unknown");
  user.UserConnectionProtocol = static_cast<core::ClientTransportProtocol>(protocol);
  if (const json& match = r.Get("ongoing_match"); match.is_object()) {
    // The flag is read before the hooks test, so a malformed one is reported even when no hooks
    // service is registered.
    if (SnapshotReader(match, "\"ongoing_match\"").Bool("IsMatchFound", false) && hooks) {
      hooks->SetReconnectionMatchData(match);
    }
  }
  user.factionChanged = r.Bool("faction_changed");
  user.winStreak = r.Int("win_streak");
  user.loseStreak = r.Int("lose_streak");
}

}  // namespace

// Holds only a reference, so the HTTPManager must outlive this object.
UserAPIManager::UserAPIManager(http::HTTPManager& httpManager) : _httpManager(httpManager) { SetEnvironment(); }

// Takes a copy of the address, so a later change in the HTTPManager is not seen until this is
// called again.
void UserAPIManager::SetEnvironment() { endPoint = _httpManager.BaseAddress(); }

nlohmann::json UserAPIManager::ObjectOf(const http::Answer& answer) {
  // Failed comes first because it also covers an empty answer, which must not be dereferenced. An
  // empty object is still a success and differs from null.
  return !Failed(answer) && answer->value.is_object() ? nlohmann::json(answer->value) : nlohmann::json();
}

nlohmann::json UserAPIManager::ValueOf(const http::Answer& answer) {
  // A null result is ambiguous here: the call failed, or the value itself was null.
  return Failed(answer) ? nlohmann::json() : nlohmann::json(answer->value);
}

// ---- Login ----

Task<nlohmann::json> UserAPIManager::UserLogin(bool loadFromStart) {
  Funnel(14);
  int64_t start = NowMs();
  const http::Answer answer =
      co_await core::HandleException(_httpManager.UserLoginRequest(endPoint, "/api/login", loadFromStart));
  if (Failed(answer)) {
    Funnel(15);
    co_return json();
  }
  // The version gate ends the login before any player data is touched, and its value goes to the
  // caller unchanged.
  if (answer->name == "versioning") {
    Funnel(15);
    co_return answer->value;
  }
  Funnel(16);
  core::KZEventLogger::EventLog(Level::Info, Type::None, "UserData",
                                "user data ready in " + std::to_string(NowMs() - start));
  start = NowMs();
  json snapshot;  // a named value: temporaries inside co_await are not safe on every compiler
  // A value that is not an object leaves the snapshot null; WriteUserData then yields false and
  // the login ends at step 17.
  if (answer->value.is_object()) snapshot = answer->value;
  auto write = WriteUserData(std::move(snapshot));
  const bool written = co_await write;
  platform::log::Info("{}", written ? "User Data write success!" : "User Data write fail!");
  if (!written) {
    Funnel(17);
    co_return json();
  }
  Funnel(18);
  core::KZEventLogger::EventLog(Level::Info, Type::None, "UserData",
                                "user data write ready in " + std::to_string(NowMs() - start));
  // Reached only after a complete write. No null test is needed, since WriteUserData yields true
  // only when the instance exists.
  core::User::Instance()->SetRegisteredUser(true);
  co_return json(true);
}

// ---- Snapshot ----

Task<bool> UserAPIManager::WriteUserData(json data) {
  if (data.is_null()) co_return false;
  auto* user = core::User::Instance();
  if (!user) co_return false;
  try {
    // The reader functions signal a bad key by throwing, and this is where that ends: the handler
    // also takes the JSON library's own exceptions, logs the text and falls through to false.
    co_return ReadSnapshot(SnapshotReader(data), *user, core::Service<core::PlayerDataHooks>::Get());
  } catch (const std::exception& e) {
    core::KZEventLogger::EventLog(Level::Fatal, Type::Error, "WriteUserData", "Write user data error! " + std::string(e.what()),
                                  "WriteUserData", "");
  }
  co_return false;
}

bool UserAPIManager::ReadSnapshot(const SnapshotReader& r, core::User& user, core::PlayerDataHooks* hooks) {
  // Without the id none of the later readers runs.
  if (!ReadAccount(r, user, hooks)) return false;
  ReadIdentity(r, user, hooks);
  ReadProgress(r, user, *this);
  ReadResults(r, user);
  ReadDecks(r, user);
  ReadCards(r, user);
  ReadTrophyRoad(r, user);
  ReadSeasonPass(r, user, *this);
  ReadInbox(r, user, *this);
  ReadChestSlots(r, user);
  ReadLoginCalendar(r, user, *this);
  ReadArenaPacks(r, user);
  ReadZeroToHero(r, user, *this);
  ReadCareerAndMatch(r, user, hooks, *this);
  return true;
}

void UserAPIManager::UserTutorialState(int32_t p) {
  auto& settings = platform::engine::Runtime::Current()->settings();
  auto* hooks = core::Service<core::PlayerDataHooks>::Get();
  // With 0 the direction is reversed: the flags stored on the device are sent out instead of being
  // set from the backend.
  if (p == 0) {
    // The backend has nothing yet: report what this device knows.
    if (!hooks) return;
    if (settings.GetInt("firstTutorialMatchFinished", 0) == 1) hooks->TutorialProgressLog(403);
    if (settings.GetInt("isUserNameSet", 0) == 1) hooks->TutorialProgressLog(600);
    if (settings.GetInt("secondTutorialFinished", 0) == 1) hooks->TutorialProgressLog(508);
    return;
  }
  // From here the steps add up: each threshold passed sets its own flags and goes on to the next.
  // A value of 505 marks the first match, the archer claim, the chest cycle and the tutorial as
  // finished, then stops before the second tutorial. Flags are set but not cleared, so a lower
  // value later takes nothing back.
  if (p < 403) return;
  if (hooks) hooks->SetFirstTutorialMatchFinished();
  if (p < 503) return;
  settings.SetInt("tutorialArcherClaimed", 1);
  // Exactly 503 stops after the archer claim; 504 already completes the chest cycle.
  if (p == 503) return;
  settings.SetInt("tutorialChestCycleCompleted", 1);
  if (hooks) hooks->SetTutorialFinished();
  if (p < 508) return;
  settings.SetInt("secondTutorialFinished", 1);
  if (p < 600) return;
  if (hooks) hooks->SetUserNameSet();
  settings.SetInt("isUserNameSet", 1);
}

void UserAPIManager::MailDataWrite(const json& data) {
  auto* user = core::User::Instance();
  if (!user) return;
  // Data that is not an object, or has no "mails", gives null here and so an empty inner list
  // below. Two mails a and b are stored as [[a, b]], none as [[]], and the earlier mails are
  // replaced either way.
  const json& mails = data.is_object() && data.contains("mails") ? data["mails"] : json();
  // The mail screen reads the first element, so it always holds an array.
  user->Mails = json::array({mails.is_array() ? mails : json::array()});
}

}  // namespace backend::user
