// The client's end-of-match analytics (declared in base_game_manager.h): the
// "match_result" event with its properties, the currency-gain event and the
// phone's match counter.
#include <algorithm>
#include <cmath>

#include "battle/flow/base_game_manager.h"
#include "battle/flow/total_unit_damage_calculator.h"
#include "battle/units/faction_skills.h"
#include "core/constants.h"
#include "core/service.h"
#include "core/services/analytics.h"
#include "core/services/client_reporting.h"
#include "core/user.h"
#include "platform/base/log.h"
#include "platform/base/settings_store.h"
#include "platform/engine/runtime.h"

namespace battle::flow {

namespace {

using Json = nlohmann::ordered_json;

// The negative test has to come before the cast, since a negative index turned into size_t would
// become a huge number. With three names, index 3 and index -1 both give an empty string.
std::string NameAt(const std::vector<std::string>& names, int index) {
  return index >= 0 && static_cast<size_t>(index) < names.size() ? names[static_cast<size_t>(index)] : std::string();
}

// These properties are sent as capitalised text and not as JSON booleans. The bot_game property
// uses lower case, so it is written out by hand below.
const char* TrueFalse(bool v) { return v ? "True" : "False"; }

// Whether the gold rush counts for the analytics: with passive events on
// both sides, one of the player's events is a gold rush in the lobby whose
// amount is still below its threshold. Nullopt when either side has none.
std::optional<bool> GoldRushActive(const std::map<std::string, core::lobby::PassiveEventLobbyData>& lobby,
                                   const core::User* user) {
  // Nullopt is a third answer, distinct from false: GameResultProperties then leaves the property
  // out, while MatchFinishGoldGainedEvent treats it as false.
  if (lobby.empty() || !user || user->passiveEventUserData.empty()) return std::nullopt;
  for (const auto& [id, progress] : user->passiveEventUserData) {
    auto it = lobby.find(id);
    // The player's events are matched to the lobby by id, and an id the lobby does not list is
    // skipped. The comparison is strict: with a threshold of 100, an amount of 99 still counts and
    // 100 does not.
    if (it != lobby.end() && it->second.eventType == core::lobby::PassiveEventLobbyData::GoldRush &&
        progress.eventCurrentAmount < it->second.eventThreshold)
      return true;
  }
  return false;
}

std::string GameModeName(EventModifierTypes type) {
  switch (type) {
    case EventModifierTypes::DoubleMana: return "Double Mana";
    case EventModifierTypes::SuddenDeath: return "Sudden Death";
    case EventModifierTypes::MonsterRush: return "Monster Rush";
    case EventModifierTypes::SnowballFight: return "Snowball";
    case EventModifierTypes::Valentines: return "Valentines";
    default: return "";
  }
}

}  // namespace

// Gathers the properties from the server counters, the match options and the statistics collector
// without changing any of them. In the two-sided data, index 0 is the user and index 1 the other
// side. The ordered JSON type keeps keys in the order they are written here.
Json BaseGameManager::GameResultProperties(const MatchResultValues& v) {
  Json p = Json::object();
  const core::User* user = core::User::Instance();
  const int trophy = user ? user->Trophy : 0;
  p["total_mana_gained"] = ServertotalManaGained[0];
  p["total_summon"] = ServertotalSummonAmount[0];
  p["total_merge"] = ServertotalMergeAmount[0];
  p["total_powerup"] = ServertotalPowerUp[0];
  p["total_summon_spent"] = ServertotalSummonSpent[0];
  p["total_powerup_spent"] = ServertotalPowerupSpent[0];
  p["total_spell_spent"] = 0;
  p["total_spell"] = ServertotalHeroSpellAmount[0];
  p["mana_spent"] = ServermanaSpent[0];
  p["match_length"] = serverMatchLength;
  p["result"] = v.success ? "win" : "lose";
  p["gold_gained"] = v.firstCurrencyChange;
  p["trophy_amount"] = trophy;
  p["trophy_change"] = v.secondCurrencyChange;
  p["is_leaderbot_match"] = LeaderBotId.Get().empty() ? "False" : "True";
  p["leaderbot_id"] = LeaderBotId.Get();
  const auto* factions = factionSkills();
  // Without a user the trophy count is 0, which also lands below the limit. A count of 200 gives
  // empty faction ids and 201 gives the picked ones, provided the faction skills exist.
  p["faction_id"] = trophy < 201 || !factions ? std::string() : factions->config().pickedFactionId;
  p["faction_skill_id"] = trophy < 201 || !factions ? std::string() : factions->config().pickedSkillId;
  p["critical_rate"] = CriticalRate.Get();

  // The arena modifier list decides how many waves are reported. Wave suffixes start at 0, whereas
  // the deck slot suffixes further down start at 1.
  for (size_t w = 0; w < ServerArenaModifierByWaves.size(); ++w) {
    const std::string n = std::to_string(w);
    // The counter lists may be shorter than the modifier list, and a missing wave reads as 0. With
    // five modifiers and a list of three entries, waves 3 and 4 report 0.
    auto at = [&](size_t k) {
      const auto& list = ServerAmountsByWaves[0][k];
      return w < list.size() ? list[w] : 0;
    };
    p["arena_modifier_" + n] = ServerArenaModifierByWaves[w];
    // The argument picks the counter list by position, and the order of the keys here is not the
    // order of the lists. These numbers must stay in step with the code that fills
    // ServerAmountsByWaves.
    p["total_mana_gained_" + n] = at(1);
    p["total_powerup_" + n] = at(0);
    p["total_merge_" + n] = at(2);
    p["total_summon_" + n] = at(3);
    p["mana_spent_" + n] = at(4);
  }

  // The second side's key prefix depends on the kind of match, so the same figure is reported as
  // bot_total_kill in one match and opponent_total_kill in another.
  const std::string other = options_.isBotGamePlay ? "bot_" : "opponent_";
  p["bot_game"] = options_.isBotGamePlay ? "true" : "false";
  if (options_.isBotGamePlay) p["bot_deck_name"] = syncBotDeckName.Get();
  p["match_id"] = options_.matchId;

  // An entry missing from the statistics reads as zero (and is logged):
  // analytics never stops the end of a match.
  TotalUnitDamageCalculator empty;
  // The empty collector is a named local because s refers to it until the function returns. Both
  // branches name existing objects, so the real collector is not copied.
  const TotalUnitDamageCalculator& s = statistics_ ? *statistics_ : empty;
  std::array<int, 2> totalKills{0, 0};
  for (int side = 0; side < 2; ++side) {
    const std::string pre = side == 0 ? "user_" : other;
    const auto& deck = side == 0 ? userBattleDeck : opponentBattleDeck;
    const auto& hero = side == 0 ? userBattleHero : opponentBattleHero;
    const size_t i = static_cast<size_t>(side);
    std::vector<std::string> names;
    for (size_t slot = 0; slot < 5; ++slot) {
      const std::string n = std::to_string(slot + 1);
      // A slot beyond the deck's end still adds an empty name. That keeps names at five entries,
      // which the kill and unit value loops below rely on when they index it without a check.
      const std::string name = slot < deck.size() ? NameAt(options_.unitNames, deck[slot].index) : std::string();
      names.push_back(name);
      const int* damage = s.GetDamageValues()[i].Find(name);
      const float* dps = s.GetDPSValues()[i].Find(name);
      if (damage) p[pre + "deck_" + n] = Json::array({name, *damage, dps ? *dps : 0.0f});
      else p[pre + "deck_" + n] = Json::array({name, 0, 0.0});
      // Whether the unit has a damage entry decides if the detailed levels are reported. A
      // power-up level under 1 is sent as the text 1, and others as six-decimal text, so 2.5
      // becomes 2.500000. The merge level stays a number and is raised to at least 1.
      if (damage) {
        const float* power = s.GetAveragePowerUpLevelValues()[i].Find(name);
        const float* merge = s.GetAverageMergeLevelValues()[i].Find(name);
        const float powerUp = power ? *power : 0.0f;
        const float mergeLevel = merge ? *merge : 0.0f;
        p[pre + "deck_detailed_" + n] =
            Json::array({powerUp < 1 ? std::string("1") : std::to_string(powerUp), slot < deck.size() ? deck[slot].rankLevel : 0,
                         mergeLevel < 1 ? 1.0f : mergeLevel});
      } else {
        p[pre + "deck_detailed_" + n] = Json::array({"1", 0, 0.0});
      }
      const int* expected = s.GetExpectedDamageValues()[i].Find(name);
      const float* expectedDps = s.GetExpectedDPSValues()[i].Find(name);
      if (expected) p[pre + "deck_expected_" + n] = Json::array({name, *expected, expectedDps ? *expectedDps : 0.0f});
      else p[pre + "deck_expected_" + n] = Json::array({name, 0, 0.0});
      const int* critical = s.GetCriticalDamageValues()[i].Find(name);
      if (critical) p[pre + "deck_critical_" + n] = Json::array({name, *critical});
      else p[pre + "deck_critical_" + n] = Json::array({name, 0, 0.0});
      const int* heal = s.GetCriticalDamageHealValues()[i].Find(name);
      if (heal) p[pre + "deck_critical_heal_" + n] = Json::array({name, *heal});
      else p[pre + "deck_critical_heal_" + n] = Json::array({name, 0, 0.0});
    }
    if (side == 0) {
      // Sorting works on a copy, because names must keep its slot order for the loops below. The
      // same five units in a different slot order give the same joined string.
      std::vector<std::string> sorted = names;
      std::sort(sorted.begin(), sorted.end());
      std::string joined;
      for (size_t k = 0; k < sorted.size(); ++k) joined += (k ? "," : "") + sorted[k];
      p["sorted_user_deck"] = joined;
    }
    const std::string heroName = NameAt(options_.heroNames, hero.index);
    auto extra = [&](const std::string& name) {
      const UnitHeroExtraValues* e = s.GetExtraValues()[i].Find(name);
      if (!e) platform::log::Warn("match_result: no statistics entry for {}; counted as zero", name);
      return e ? *e : UnitHeroExtraValues{};
    };
    // Besides writing its property, each call adds to the side's kill total, so it must run once
    // per unit and once for the hero. Twelve mobs, three small mobs and one miniboss read as
    // "Mob:12 Small Mob:3 Miniboss:1 Boss:0".
    auto kills = [&](const std::string& key, const std::string& name) {
      const UnitHeroExtraValues e = extra(name);
      const int total = e.Kills();
      p[key] = Json::array({"Mob:" + std::to_string(e.mob_kill_value) + " Small Mob:" +
                                std::to_string(e.small_mob_kill_value) + " Miniboss:" +
                                std::to_string(e.miniboss_kill_value) + " Boss:" + std::to_string(e.boss_kill_value),
                            total, 0.0});
      totalKills[i] += total;
    };
    for (size_t slot = 0; slot < 5; ++slot) kills(pre + "kill_" + std::to_string(slot + 1), names[slot]);
    kills(pre + "kill_" + heroName, heroName);
    for (size_t slot = 0; slot < 5; ++slot) {
      const UnitHeroExtraValues e = extra(names[slot]);
      // The cast cuts the first value towards zero, so 7.9 is sent as 7, while the second keeps
      // its fraction.
      p[pre + "unit_value_" + std::to_string(slot + 1)] =
          Json::array({"", static_cast<int>(e.first_value), e.second_value});
    }
    const UnitHeroExtraValues h = extra(heroName);
    p[pre + "hero"] = Json::array({heroName, static_cast<int>(h.first_value), h.second_value});
  }
  p["user_critical_damage"] = CriticalDamages[0];
  p[other + "critical_damage"] = CriticalDamages[1];
  p["user_total_damage"] = s.TotalDamageOf(0);
  p[other + "total_damage"] = s.TotalDamageOf(1);
  p["user_total_expected_damage"] = s.TotalExpectedDamageOf(0);
  p[other + "total_expected_damage"] = s.TotalExpectedDamageOf(1);
  p["user_total_critical_damage"] = s.TotalCriticalDamageOf(0);
  p[other + "total_critical_damage"] = s.TotalCriticalDamageOf(1);
  p["user_total_kill"] = totalKills[0];
  p[other + "total_kill"] = totalKills[1];
  p["is_friendly"] = TrueFalse(options_.isFriendly);
  if (const auto rush = GoldRushActive(options_.passiveEvents, user)) p["is_gold_rush_active"] = TrueFalse(*rush);
  if (!options_.gameModeId.empty()) {
    // The player's event record from before this match.
    int wins = 0, losses = 0;
    // Random deck events keep their records in a map of their own. Both lookups use find, so a
    // player without a record adds nothing to the map and keeps zero wins and losses.
    const bool randomDeck = options_.gameModeId == core::Constants::RANDOM_KRAVO_EVENT_ID;
    if (user && randomDeck) {
      if (auto it = user->RandomKravoGameModeEvents.find(options_.gameModeId); it != user->RandomKravoGameModeEvents.end())
        wins = it->second.winCount, losses = it->second.lossCount;
    } else if (user) {
      if (auto it = user->ChallengeGameModeEvents.find(options_.gameModeId); it != user->ChallengeGameModeEvents.end())
        wins = it->second.winCount, losses = it->second.lossCount;
    }
    p["game_mode_name"] = randomDeck ? std::string("Random Kravo") : GameModeName(options_.eventModifier);
    p["game_mode_score"] = UserGameModeScore;
    p["game_mode_match_count "] = wins + losses + 1;
    // The order depends on earlier wins alone: after four wins it is 5, however many losses lie
    // between.
    p["game_mode_match_order"] = wins + 1;
  }
  return p;
}

void BaseGameManager::LogMatchEnd(const MatchResultValues& values) {
  auto* analytics = core::Service<core::AnalyticsServices>::Get();
  // The first tutorial match sends its completion events instead.
  if (options_.isTutorial) {
    AFTutorialMatchCompletedEvent();
    return;
  }
  if (analytics) {
    Json properties = GameResultProperties(values);
    const std::string result = properties.value("result", std::string());
    // A match length of zero selects a separate event name, keeping matches that never ran out of
    // the normal results. Converting to the plain JSON type gives up the insertion order, since
    // that type sorts its keys.
    analytics->LogEvent(serverMatchLength == 0 ? "match_result_for_not_started_match" : "match_result", std::nullopt,
                        nlohmann::json(properties), result, std::nullopt);
  }
  AdjustMatchEvents();
}

void BaseGameManager::MatchFinishGoldGainedEvent(const MatchResultValues& values) {
  if (!values.success) return;
  auto* analytics = core::Service<core::AnalyticsServices>::Get();
  if (!analytics) return;
  nlohmann::json p;
  p["amount"] = values.firstCurrencyChange;
  p["is_gold_rush_active"] = "False";
  // Co-op replaces the amount with the key reward and returns early, so a win sends either the key
  // event or the gold event. The gold rush property stays False in co-op because it is looked up
  // only after this branch.
  if (IsCoop()) {
    p["amount"] = values.coopKeyReward;
    p["sub_source"] = "Coop";
    analytics->LogEvent("key_gained", std::string("Coop"), p, std::nullopt, std::nullopt);
    return;
  }
  if (GoldRushActive(options_.passiveEvents, core::User::Instance()).value_or(false)) p["is_gold_rush_active"] = "True";
  p["sub_source"] = "PvP Gold Direct";
  analytics->LogEvent("gold_gained", std::string("Pvp"), p, std::nullopt, std::nullopt);
}

void BaseGameManager::AFTutorialMatchCompletedEvent() {
  const std::string ended = "Tutorial Match Ended";
  // The two SDKs are looked up independently, so either can be missing without stopping the other.
  // Each present one gets one event for the match and one for the tutorial as a whole.
  if (auto* attribution = core::Service<core::AttributionSdk>::Get(runtime())) {
    attribution->LogEvent("tutorial_1_match_completed", {{ended, ended}});
    attribution->LogEvent("tutorial_completed", {{"af_content", ended}});
  }
  if (auto* mobile = core::Service<core::MobileAnalyticsSdk>::Get(runtime())) {
    mobile->SendLog("tutorial_1_match_completed", {{"TutorialMatchEnded", ended}});
    mobile->SendLog("tutorial_completed", {{"af_content", ended}});
  }
}

int BaseGameManager::AdjustMatchEvents() {
  auto& settings = runtime().settings();
  // A phone with no stored count starts from 0, so its first logged match yields 1. The new count
  // is stored before the milestones are checked, because the loop reads it back from the settings.
  const int count = settings.GetInt("Match_count", 0) + 1;
  settings.SetInt("Match_count", count);
  // The first, fifth and tenth logged match each track their milestone once.
  const MatchMilestoneTokens& tokens = options_.milestoneTokens;
  const std::pair<int, const std::string*> milestones[] = {
      {1, &tokens.firstMatch}, {5, &tokens.fifthMatch}, {10, &tokens.tenthMatch}};
  for (const auto& [at, token] : milestones) {
    // The test is for equality, so a milestone is passed once as the count climbs: 4 and 6 track
    // nothing, and 5 tracks the fifth match.
    if (settings.GetInt("Match_count", 0) != at) continue;
    if (auto* sdk = core::Service<core::MilestoneSdk>::Get(runtime())) sdk->TrackEvent(*token);
  }
  return count;
}

}  // namespace battle::flow
