/*
 * Answers the phone's menu actions by editing the player's JSON in place: quests, career, beginner
 * quests, shop, co-op, match-end claims and the events. MenuHandlers maps each action to a small
 * adapter, which unpacks the ActionRequest and calls the function that does the work; that
 * function returns Data, a Refusal, or nothing for a route it does not serve. Career progress is
 * not taken from the phone: CountForCareer makes a snapshot of the player's totals, AdvanceCareer
 * turns the difference between two snapshots into progress on the current quest, and CareerAction
 * later pays the claim. Claims check first, then mark the claim as taken or move the position on,
 * so the same reward cannot be asked for twice. Rewards go through GrantReward or
 * GrantRouletteReward, whose result tells the phone what was added.
 */
#include "backend/local/menu_routes.h"

#include <algorithm>

#include "backend/local/account_routes.h"
#include "backend/local/action_handlers.h"
#include "backend/local/chest_cycle_routes.h"
#include "backend/local/faction_rotation.h"
#include "backend/local/lobby_rules.h"
#include "backend/local/player_draws.h"
#include "backend/local/event_routes.h"
#include "backend/local/random_deck_routes.h"
#include "backend/local/treasure_hunt_routes.h"
#include "backend/local/route_helpers.h"
#include "backend/local/season_pass_routes.h"
#include "backend/local/themed_event_routes.h"
#include "core/lobby/unit_records.h"

namespace backend::local {

using nlohmann::json;
using namespace routes;

namespace {

// One hour in milliseconds, the unit of nowMs. The ad waits below add 4 * kHour, which is
// 14,400,000, to the current time.
constexpr int64_t kHour = 3'600'000;

// Returns a reference into the player's own record, so writing through it is the save. The section
// is created from `fallback` on first use only; a section that already holds a value keeps it,
// whatever its type.
json& MenuState(json& player, const char* section, json fallback) {
  json& state = player[kMenuState];
  // A menu record that is missing or not an object is replaced, because indexing it by a section
  // name would throw on an array, a number or a string.
  if (!state.is_object()) state = json::object();
  json& s = state[section];
  if (s.is_null()) s = std::move(fallback);
  return s;
}

// Price of one co-op chest in "coop_key": three chests cost 120.
constexpr int64_t kCoopKeysPerChest = 40;

// Opens chest `id` for the player's arena; the chest entry of the grant.
json OpenPlayerChest(json& player, const LobbyRules& rules, const std::string& id) {
  // Every chest gets its own PlayerDraws over the player, so several chests opened in a row are
  // separate rolls.
  PlayerDraws draws(player);
  return OpenChest(player, rules, id, ChestArena(player, rules), draws);
}

// ---- Quests ----

// The quest list `quest_type` and `is_premium_quest` name (null when none).
json* QuestList(json& player, const std::string& type, bool premium) {
  // Indexing a mutable object adds a null entry for a missing key, so asking for an absent list
  // gives null here but leaves that key behind. `premium` has no say for daily quests; it only
  // picks the seasonal list.
  if (type == "daily") return player["daily_quests"].is_array() ? &player["daily_quests"] : nullptr;
  if (type == "seasonal") {
    json& seasonal = player["seasonal_quests"];
    if (!seasonal.is_object()) return nullptr;
    json& list = seasonal[premium ? "premium" : "free"];
    return list.is_array() ? &list : nullptr;
  }
  return nullptr;
}

// Serves two routes over the same list: a progress report raises the stored amounts, and a collect
// pays one finished quest. `quests` points into the player, so edits through it are kept.
std::optional<ActionAnswer> QuestAction(json& player, const std::string& route, const json& body) {
  const std::string type = TextField(body, "quest_type");
  const bool premium = FlagField(body, "is_premium_quest");
  json* quests = QuestList(player, type, premium);
  if (route == Path(Action::UserQuestProgress)) {
    const json list = ArrayField(body, "quests");
    if (!quests) return Refusal("unknown quests");
    for (const auto& q : list) {
      if (!q.is_object()) throw BadField("\"quests\" holds an entry that is not an object");
      const int64_t i = IntField(q, "index");
      // An index that names no quest is skipped and the rest of the report still counts, unlike an
      // entry of the wrong shape, which ends the request.
      if (i < 0 || i >= static_cast<int64_t>(quests->size()) || !(*quests)[static_cast<size_t>(i)].is_object()) continue;
      json& quest = (*quests)[static_cast<size_t>(i)];
      // The requirement comes from the stored quest, not from the body, so a report cannot lower
      // the bar.
      const int64_t required = Number(quest.value("required_amount", json(0)));
      // The larger of stored and reported wins, then it is held between 0 and the requirement.
      // With 3 stored and 5 required, a report of 7 gives 5 and a report of 2 leaves 3. The inner
      // max keeps the upper bound from going below 0, which std::clamp does not allow.
      quest["amount"] = std::clamp<int64_t>(std::max(Number(quest.value("amount", json(0))), IntField(q, "value")), 0,
                                            std::max<int64_t>(required, 0));
    }
    return Data(json::object());
  }
  // "/quests/collect"
  const int64_t i = IntField(body, "quest_index");
  // The order of the tests matters: the pointer is checked before its size is read, and the range
  // before the element is looked at.
  if (!quests || i < 0 || i >= static_cast<int64_t>(quests->size()) || !(*quests)[static_cast<size_t>(i)].is_object()) {
    return Refusal("unknown quest");
  }
  json& quest = (*quests)[static_cast<size_t>(i)];
  // "is_completed" means the reward was taken, not that the amount was reached; a full quest that
  // is still unclaimed has it false.
  if (quest.value("is_completed", false)) return Refusal("already claimed");
  // Whether the quest needs the pass is the stored quest's own word (a daily
  // quest's "is_premium", the seasonal premium list), never the body's flag.
  const bool premiumQuest = (type == "seasonal" && premium) || quest.value("is_premium", json(false)) == true;
  if (premiumQuest && player.value("is_premium", json(false)) != true) return Refusal("not premium");
  if (Number(quest.value("amount", json(0))) < Number(quest.value("required_amount", json(0)))) {
    return Refusal("quest not completed");
  }
  // Set only after every refusal above, and it is what makes a second collect answer "already
  // claimed".
  quest["is_completed"] = true;
  // The quest's "reward" is a plain number of season pass tokens. The reply carries the new
  // balance, not the amount added.
  Add(player, "season_pass_token", Number(quest.value("reward", json(0))));
  return Data({{"season_pass_token", player["season_pass_token"]}});
}

// ---- Career: the lobby's stages of quests, one quest at a time ----

const json& CareerStages(const json& lobby) {
  // Static, because the function returns a reference and the empty list must outlive the call.
  static const json kNone = json::array();
  if (!lobby.is_object() || !lobby.contains("career_quests") || !lobby["career_quests"].is_object()) return kNone;
  // value() returns a copy, which serves only for the type check. The return below goes back to
  // the lobby's own element, since a reference to this copy would dangle once the function ends.
  const json& stages = lobby["career_quests"].value("stages", kNone);
  return stages.is_array() ? lobby["career_quests"]["stages"] : kNone;
}

// The quests of stage `stage` (empty when there is no such stage).
const json& StageQuests(const json& lobby, int64_t stage) {
  static const json kNone = json::array();
  const json& stages = CareerStages(lobby);
  // Stage positions come from the player's record and may be one past the last stage once the
  // career is done; that case ends here with an empty list, so callers need no check of their own.
  if (stage < 0 || stage >= static_cast<int64_t>(stages.size()) || !stages[static_cast<size_t>(stage)].is_object())
    return kNone;
  const json& s = stages[static_cast<size_t>(stage)];
  return s.contains("quests") && s["quests"].is_array() ? s["quests"] : kNone;
}

// What a quest asks for: "required_amount", else "amount" (the quest format's rule).
int64_t RequiredAmount(const json& quest) {
  // An entry that is not an object asks for 0. "required_amount" wins whenever the key is present,
  // which lets a quest use "amount" for its progress: with "required_amount" 10 and "amount" 3 the
  // answer is 10, with "amount" 3 alone it is 3.
  if (!quest.is_object()) return 0;
  return Number(quest.contains("required_amount") ? quest["required_amount"] : quest.value("amount", json(0)));
}

// Gold, gems and tokens of a reward object into the player; each chest's
// gold too, the reply's chest entries carrying it.
json GrantReward(json& player, const LobbyRules& rules, const json& reward) {
  // Collects only what was really added; a kind that is missing, zero or negative has no key in
  // the result.
  json granted = json::object();
  if (!reward.is_object()) return granted;
  // Pairs the reward's key with the player's field. Tokens differ: they are stored as
  // "season_pass_token" but reported under the reward's own name, "token".
  for (const auto& [key, field] : {std::pair{"gold", "gold"}, {"gem", "gem"}, {"token", "season_pass_token"}}) {
    const int64_t amount = Number(reward.value(key, json(0)));
    if (amount <= 0) continue;
    Add(player, field, amount);
    granted[key] = amount;
  }
  const json chests = reward.value("chests", json::array());
  if (chests.is_array()) {
    json opened = json::array();
    for (const auto& c : chests) {
      const std::string id = Text(c, "id");
      // A chest id the rules do not know is passed over, and the other chests of the reward are
      // still opened.
      if (!rules.Chest(id)) continue;
      // A missing amount means one chest, and the clamp keeps the count from 1 to 10: an amount of
      // 0 opens one, 25 opens ten.
      const int64_t count = std::clamp<int64_t>(Number(c.value("amount", json(1)), 1), 1, 10);
      for (int64_t i = 0; i < count; ++i) opened.push_back(OpenPlayerChest(player, rules, id));
    }
    if (!opened.empty()) granted["chests"] = std::move(opened);
  }
  return granted;
}

// Gives the career record to work on, starting a player who has none at the first quest of the
// first stage. A value that is not an object is replaced by that start as well.
json& CareerOf(json& player) {
  json& career = player["career"];
  if (!career.is_object()) career = {{"stage_index", 0}, {"quest_index", 0}, {"current_quest_progress", 0}};
  return career;
}

// "current_quest": the lobby's quest at the position with the player's
// progress, absent when no quest is current (stage reward waiting, career done).
void SetCurrentQuest(json& career, const json& lobby) {
  // "current_quest" is derived from the position and the progress, so this must run after every
  // change of "stage_index", "quest_index" or "current_quest_progress"; otherwise the phone would
  // be shown the previous quest.
  const json& quests = StageQuests(lobby, Number(career.value("stage_index", json(0))));
  const int64_t q = Number(career.value("quest_index", json(0)));
  if (q < 0 || q >= static_cast<int64_t>(quests.size()) || !quests[static_cast<size_t>(q)].is_object()) {
    career.erase("current_quest");
    return;
  }
  json quest = quests[static_cast<size_t>(q)];
  // Must come before "amount" is overwritten, because RequiredAmount falls back to "amount". For a
  // lobby quest with only "amount" 10 and a progress of 3, this order gives 10 required and 3
  // done; the reverse would give 3 and 3, a finished quest.
  quest["required_amount"] = RequiredAmount(quest);
  quest["amount"] = Number(career.value("current_quest_progress", json(0)));
  // A career quest is never marked completed here, even at full progress: claiming moves the
  // position to the next quest instead of setting a flag.
  quest["is_completed"] = false;
  career["current_quest"] = std::move(quest);
}

}  // namespace

// A snapshot of running totals, changing nothing in the player. One taken before an action and one
// after it are what AdvanceCareer compares, so a total that is missing reads as 0 in both and
// yields no gain.
CareerCounts CountForCareer(const json& player, const LobbyRules& rules) {
  CareerCounts c;
  // Gold held plus gold spent, so a purchase recorded in "gold_spent" does not hide gold earned.
  // Holding 500 with 200 spent gives 700; after paying 100 it is 400 and 300, still 700.
  c.gold = Number(player.value("gold", json(0))) + Number(player.value("gold_spent", json(0)));
  if (const auto records = player.find(kMenuState); records != player.end() && records->is_object()) {
    c.chests = Number(records->value(kChestsOpened, json(0)));
    c.adverts = Number(records->value(kAdvertsWatched, json(0)));
    c.matches = Number(records->value(kMatchesPlayed, json(0)));
    c.pvpWins = Number(records->value(kPvpWins, json(0)));
  }
  // Units first, then heroes; both are summed by rarity, but only units enter the level counts.
  for (const bool hero : {false, true}) {
    const auto list = player.find(hero ? "heroes" : "units");
    if (list == player.end() || !list->is_object()) continue;
    for (const auto& [id, card] : list->items()) {
      const CardKind* kind = rules.Card(id, hero);
      // The rarity indexes a table of four, so anything outside 0 to 3 must be dropped before the
      // sum below, as are cards the rules do not know.
      if (!kind || !card.is_object() || kind->rarity < 0 || kind->rarity > 3) continue;
      const int64_t copies = std::max<int64_t>(0, Number(card.value("count", json(0))));
      (hero ? c.heroes : c.units)[static_cast<size_t>(kind->rarity)] += copies;
      // Owned, as the phone's collection counts a unit: copies held, or a
      // level other than its rarity's starting one.
      const int64_t level = Number(card.value("level", json(1)), 1);
      // The starting rank counts from 0 and the stored level from 1, hence the + 1. With a
      // starting rank of 2, a unit with no copies at level 3 is not owned, while the same unit at
      // level 4 is.
      if (!hero && (copies > 0 || level != core::lobby::GetStartingRank(kind->rarity).value() + 1))
        ++c.unitLevels[level];
    }
  }
  return c;
}

// Moves only the quest the player is on now; whatever is gained while a stage reward waits or the
// career is over is not kept for later quests.
void AdvanceCareer(json& player, const json& lobby, const CareerCounts& before, const CareerCounts& after) {
  const auto found = player.find("career");
  if (found == player.end() || !found->is_object()) return;
  json& career = *found;
  const json& quests = StageQuests(lobby, Number(career.value("stage_index", json(0))));
  const int64_t index = Number(career.value("quest_index", json(0)));
  if (index < 0 || index >= static_cast<int64_t>(quests.size()) || !quests[static_cast<size_t>(index)].is_object())
    return;
  const json& quest = quests[static_cast<size_t>(index)];
  const int64_t required = RequiredAmount(quest), progress = Number(career.value("current_quest_progress", json(0)));
  // A finished quest waits for its claim and stops counting, so further gains do not run over into
  // the next quest.
  if (progress >= required) return;
  const int64_t type = Number(quest.value("type", json(-1)), -1);
  // Copies gained of `rarity` (any when 4), the heroes' only for an obtain-cards quest.
  auto gained = [&](bool withHeroes) {
    // A quest without a rarity counts all four.
    const int64_t rarity = Number(quest.value("rarity", json(4)), 4);
    int64_t sum = 0;
    for (size_t r = 0; r < 4; ++r) {
      if (rarity != 4 && rarity != static_cast<int64_t>(r)) continue;
      // Each rarity is floored at 0 by itself, so copies used up in one do not cancel copies
      // gained in another: rarity 0 down by 10 and rarity 2 up by 4 counts as 4, not as -6.
      sum += std::max<int64_t>(0, after.units[r] - before.units[r]);
      if (withHeroes) sum += std::max<int64_t>(0, after.heroes[r] - before.heroes[r]);
    }
    return sum;
  };
  // The plain counters below may pass the requirement: at 8 of 10, a gain of 5 stores 13. The card
  // and level quests are cut at the requirement instead. Both satisfy the claim, which asks only
  // for progress not below it.
  int64_t next = progress;
  switch (type) {
    case 17: next += std::max<int64_t>(0, after.gold - before.gold); break;         // gain gold
    case 15: next += std::max<int64_t>(0, after.chests - before.chests); break;     // open chests
    case 38: next += std::max<int64_t>(0, after.adverts - before.adverts); break;   // watch adverts
    case 59: next += std::max<int64_t>(0, after.matches - before.matches); break;   // play matches
    case 4: next += std::max<int64_t>(0, after.pvpWins - before.pvpWins); break;    // win PvP matches
    case 32: next = std::min(required, next + gained(true)); break;                 // obtain cards
    case 33: next = std::min(required, next + gained(false)); break;                // obtain units
    case 36: {                                                                       // units at a level
      const auto level = quest.find("level");
      // No readable level (the phone builds no quest) or no owned unit: unchanged.
      if (level == quest.end() || !level->is_number_integer() || after.unitLevels.empty()) return;
      int64_t owned = 0;
      // unitLevels maps a level to how many owned units have it, so starting at lower_bound adds
      // up every unit at the wanted level or above. With 4 units at level 3, 2 at level 5 and 1 at
      // level 7, a quest for level 5 gets 3.
      for (auto it = after.unitLevels.lower_bound(Number(*level, INT64_MAX)); it != after.unitLevels.end(); ++it)
        owned += it->second;
      // This is the number owned now, not a gain, so it replaces the progress rather than adding
      // to it and does not look at `before`.
      next = std::min(required, owned);
      break;
    }
    default: return;
  }
  if (next == progress) return;
  career["current_quest_progress"] = next;
  SetCurrentQuest(career, lobby);
}

namespace {

// The position is read once at the top, and each claim is checked against it: quests of a stage
// are claimed in order, then the stage reward, then the next stage opens.
std::optional<ActionAnswer> CareerAction(json& player, const std::string& route, const json& body, const json& lobby,
                                         const LobbyRules& rules) {
  json& career = CareerOf(player);
  const int64_t stage = Number(career.value("stage_index", json(0)));
  const int64_t questIndex = Number(career.value("quest_index", json(0)));
  const int64_t progress = Number(career.value("current_quest_progress", json(0)));
  const json& quests = StageQuests(lobby, stage);
  const int64_t questCount = static_cast<int64_t>(quests.size());
  // The backend counts every quest from the player's own actions: a
  // progress the phone claims changes nothing (a malformed one is refused);
  // the answer is the count kept.
  if (route == Path(Action::CareerProgress)) {
    (void)IntField(body, "progress", 0);
    // Rebuilds the quest from the lobby and the kept count, so the answer is right even if the
    // stored "current_quest" was absent or out of date.
    SetCurrentQuest(career, lobby);
    return Data(career);
  }
  if (route == Path(Action::ClaimCareerQuest)) {
    // After the last quest of a stage the index equals the quest count, so this refuses until the
    // stage reward is claimed.
    if (questIndex < 0 || questIndex >= questCount) return Refusal("no career quest to claim");
    const json& quest = quests[static_cast<size_t>(questIndex)];
    if (progress < RequiredAmount(quest)) return Refusal("quest not completed");
    const json rewards = GrantReward(player, rules, quest.value("reward", json::object()));
    // Moving the index is what closes the claim. In a stage of three quests, claiming index 2
    // stores 3; SetCurrentQuest then finds no quest and erases "current_quest", and the stage
    // reward becomes claimable.
    career["quest_index"] = questIndex + 1;
    // The new quest starts from 0; progress beyond the old requirement is dropped.
    career["current_quest_progress"] = 0;
    SetCurrentQuest(career, lobby);
    return Data({{"career", career}, {"rewards", rewards}});
  }
  if (route == Path(Action::ClaimStageReward)) {
    const json& stages = CareerStages(lobby);
    if (stage < 0 || stage >= static_cast<int64_t>(stages.size())) return Refusal("career complete");
    // Equality means every quest of the stage was claimed, since only a quest claim raises the
    // index within a stage. A stage with no quests has a count of 0 and passes at once.
    if (questIndex != questCount) return Refusal("stage not complete");
    const json rewards = GrantReward(player, rules, stages[static_cast<size_t>(stage)].value("reward", json::object()));
    // After the last stage this stores the number of stages, for which StageQuests gives an empty
    // list; further claims then answer "career complete".
    career["stage_index"] = stage + 1;
    career["quest_index"] = 0;
    career["current_quest_progress"] = 0;
    SetCurrentQuest(career, lobby);
    return Data({{"career", career}, {"rewards", rewards}});
  }
  return std::nullopt;
}

// ---- Beginner quests: claimed in order, then the stage reward ----

// How many beginner quests lead the list claimed.
int64_t ClaimedBeginnerQuests(const json& quests) {
  // Counts from the front and stops at the first quest not claimed, so for claimed, claimed, open,
  // claimed the answer is 2. That number is also the index of the one quest that may be claimed
  // next.
  int64_t claimed = 0;
  while (claimed < static_cast<int64_t>(quests.size()) && quests[static_cast<size_t>(claimed)].is_object() &&
         quests[static_cast<size_t>(claimed)].value("is_completed", false))
    ++claimed;
  return claimed;
}

std::optional<ActionAnswer> BeginnerAction(json& player, const std::string& route, const json& body,
                                           const json& lobby, const LobbyRules& rules) {
  json& quests = player["beginner_quests"];
  // An absent or empty list means the beginner stage is over, and both routes refuse.
  const bool open = quests.is_array() && !quests.empty();
  if (route == Path(Action::ClaimBeginnerQuest)) {
    if (!open) return Refusal("no beginner quests");
    const int64_t index = IntField(body, "index");
    // Only the first unclaimed quest, and only once it is done.
    if (index != ClaimedBeginnerQuests(quests) || index >= static_cast<int64_t>(quests.size()))
      return Refusal("not the current beginner quest");
    json& quest = quests[static_cast<size_t>(index)];
    if (!quest.is_object()) return Refusal("unknown quest");
    // Progress is "current_amount" when the quest has it, else "amount". With "current_amount" 2
    // and "amount" 5 and no "required_amount", 2 is compared with 5 and the claim is refused.
    const int64_t amount = Number(quest.contains("current_amount") ? quest["current_amount"] : quest.value("amount", json(0)));
    if (amount < RequiredAmount(quest)) return Refusal("quest not completed");
    quest["is_completed"] = true;
    return Data({{"index", index}, {"rewards", GrantReward(player, rules, quest.value("reward", json::object()))}});
  }
  // "/quests/career/first-stage/claim": once every beginner quest is claimed,
  // the reward of the lobby's first career stage (its chests opened); the
  // beginner stage is then over (no "beginner_quests" in the player data).
  if (!open) return Refusal("already claimed");
  if (ClaimedBeginnerQuests(quests) != static_cast<int64_t>(quests.size())) return Refusal("beginner quests open");
  const json& stages = CareerStages(lobby);
  if (stages.empty() || !stages[0].is_object()) return Refusal("no beginner stage reward");
  // Erasing the list is the record that the stage reward was taken, so it waits until every
  // refusal is behind. `quests` refers to the erased value and must not be used after this.
  player.erase("beginner_quests");
  return Data({{"rewards", GrantReward(player, rules, stages[0].value("reward", json::object()))}});
}

// ---- Shop roulette, ad chests, co-op, promotions ----

// Grants a lobby reward ({"type", "amount", "id"}) into the player; the
// reward object the phone grants: gold, gems, the chest opened by its lobby
// record for the player's arena, or the named card. Another kind grants nothing.
json GrantRouletteReward(json& player, const json& lobby, const json& reward) {
  // Works on a single typed reward, unlike GrantReward, which reads several keys from one object.
  if (!reward.is_object()) return json::object();
  const int64_t type = Number(reward.value("type", json(-1)), -1);
  // Bounds what one spin can add: a negative amount becomes 0 and anything above a million is cut
  // to it.
  const int64_t amount = std::clamp<int64_t>(Number(reward.value("amount", json(0))), 0, 1'000'000);
  const std::string id = Text(reward, "id");
  switch (type) {
    case 0: Add(player, "gold", amount); return {{"gold", amount}};
    case 1: Add(player, "gem", amount); return {{"gem", amount}};
    // The amount is not passed on for a chest; only its id matters.
    case 2: return GrantLobbyChest(player, lobby, id);
    case 3:
    case 4: {
      const bool hero = type == 4;
      const json& cards = LobbyList(lobby, hero ? "heroes" : "units");
      const bool known = std::any_of(cards.begin(), cards.end(),
                                     [&](const json& c) { return c.is_object() && Text(c, "id") == id; });
      // The card must stand in the lobby's list of its kind before it is added, so an unknown id
      // or an amount of 0 leaves the player's collection as it was.
      if (!known || amount < 1) return json::object();
      GrantCard(player, hero, id, LobbyCardRarity(lobby, hero, id), amount);
      return {{hero ? "heroes" : "units", json::array({{{"id", id}, {"count", amount}}})}};
    }
    default: return json::object();
  }
}

// Serves both spins; they differ only in the price, a wait of four hours for the advert or gems
// for the other, and share the draw, the counter and the answer.
std::optional<ActionAnswer> ShopRoulette(json& player, const std::string& route, const json& lobby, int64_t nowMs) {
  const json shop = lobby.is_object() && lobby.contains("shop") ? lobby["shop"] : json::object();
  const json slots = shop.is_object() ? shop.value("spin_rewards", json::array()) : json::array();
  // The lobby's spin rewards carry their reward beside its probability, by
  // which the player's own generator draws the spin.
  std::optional<size_t> index;
  {
    // The inner block ends the life of `draws` before the roulette record is changed and before a
    // reward is granted.
    PlayerDraws draws(player);
    index = DrawWeighted(draws, slots);
  }
  if (!index) return Refusal("the roulette has no rewards");
  json& roulette = player["shop_roulette"];
  if (!roulette.is_object()) roulette = json::object();
  if (route == Path(Action::ShopRouletteAdSpin)) {
    // An expiry equal to the current time is already ready, and a player without one may spin at
    // once.
    if (Number(roulette.value("ad_refresh_expire_date", json(0))) > nowMs) return Refusal("ad spin not ready");
    roulette["ad_refresh_expire_date"] = nowMs + 4 * kHour;
    CountAdvert(player, nowMs);
  } else if (!Spend(player, "gem", Number(roulette.value("gem_cost", json(20)), 20))) {
    return Refusal("not enough gems");
  }
  // Reached only once the wait or the gems have been settled, so refused spins are not counted.
  roulette["spin_count"] = Number(roulette.value("spin_count", json(0))) + 1;
  const json& entry = slots[*index];
  // An entry without a "reward" key is taken as the reward itself.
  const json reward = entry.contains("reward") ? entry["reward"] : entry;
  const json granted = GrantRouletteReward(player, lobby, reward);
  // The spin's position among the lobby's rewards, and what it grants as a reward object.
  return Data({{"reward", reward},
               {"shop_roulette", roulette},
               {"index", *index},
               {"rewards", granted},
               {"gem_cost", roulette.value("gem_cost", json(20))},
               {"ad_refresh_expire_date", roulette.value("ad_refresh_expire_date", json(0))}});
}

// ---- Match-end claims ----

// Where the last PvP match's gold waits for its double-gold claim.
constexpr const char* kMatchEndGold = "gold", *kMatchEndGoldClaimed = "gold_claimed";

std::optional<ActionAnswer> MatchEnd(json& player, const std::string& route, const json& body, const LobbyRules& rules) {
  // The chest is the one the last won match put into a slot.
  if (route == Path(Action::BattleEndChestClaim)) return ClaimMatchEndChest(player, body, rules);
  // One claim per match: the report keeps its gold and clears the claim.
  json& last = MenuState(player, "match_end", json::object());
  const int64_t gold = Number(last.value(kMatchEndGold, json(0)));
  // A missing "gold_claimed" reads as true, so a player with no recorded match is refused; only an
  // explicit false, written by RecordMatchEndGold, opens the claim.
  if (gold <= 0 || last.value(kMatchEndGoldClaimed, json(true)) != false) return Refusal("no match to claim for");
  last[kMatchEndGoldClaimed] = true;
  // The result panel offers three times the match's gold for the advert: the
  // match paid it once, the claim pays the other two.
  const int64_t extra = 2 * gold;
  // For a match that paid 120, the claim adds 240, and the player has 360 in all.
  Add(player, "gold", extra);
  return Data({{"gold", extra}});
}

}  // namespace

// Also creates the career record when the player has none, through CareerOf.
void FillCareerQuest(json& player, const json& lobby) { SetCurrentQuest(CareerOf(player), lobby); }

// Adds earned gold to the daily quests and both seasonal lists. The career's gold quest is not
// touched here; it is counted from snapshots in AdvanceCareer.
void CountGoldForQuests(json& player, int64_t gained) {
  if (gained <= 0) return;
  // The same type number as the gold case in AdvanceCareer.
  constexpr int64_t kGainGold = 17;
  auto count = [gained](json& list) {
    if (!list.is_array()) return;
    for (json& quest : list) {
      if (!quest.is_object() || quest.value("is_completed", false) == true) continue;
      if (Number(quest.value("type", json(-1)), -1) != kGainGold) continue;
      const int64_t required = std::max<int64_t>(0, Number(quest.value("required_amount", json(0))));
      const int64_t amount = std::clamp<int64_t>(Number(quest.value("amount", json(0))), 0, required);
      // Only the part still missing is added: at 80 of 100, a gain of 50 gives 100. Taking the
      // minimum before adding also keeps a huge gain from overflowing the sum.
      quest["amount"] = amount + std::min(gained, required - amount);
    }
  };
  // Tests with contains first, so counting gold does not leave null entries in a player who lacks
  // these lists.
  if (player.contains("daily_quests")) count(player["daily_quests"]);
  if (player.contains("seasonal_quests") && player["seasonal_quests"].is_object())
    for (const char* road : {"free", "premium"})
      if (player["seasonal_quests"].contains(road)) count(player["seasonal_quests"][road]);
}

// Overwrites the previous match's record, so an unclaimed bonus is lost once the next match is
// recorded. A gold of 0 or less is stored as 0, which MatchEnd refuses.
void RecordMatchEndGold(json& player, int64_t gold) {
  json& last = MenuState(player, "match_end", json::object());
  last[kMatchEndGold] = std::max<int64_t>(0, gold);
  last[kMatchEndGoldClaimed] = false;
}

namespace {

using Request = ActionRequest;
using Answer = std::optional<ActionAnswer>;

// These adapters give every function the one signature the handler table needs. Those that pass
// the route on serve several actions and tell them apart by it.
Answer Account(const Request& r) { return AccountAction(r.player, r.route, r.body, r.lobby); }
Answer ChestCycle(const Request& r) { return ChestCycleAction(r.player, r.route, r.body, r.lobby, r.rules, r.nowMs); }
Answer UnitUpgrade(const Request& r) { return UpgradeUnit(r.player, r.rules, r.lobby, TextField(r.body, "item_id"), r.nowMs); }
Answer HeroUpgrade(const Request& r) { return UpgradeHero(r.player, r.rules, r.lobby, TextField(r.body, "item_id"), r.nowMs); }
Answer SeasonPass(const Request& r) { return SeasonPassAction(r.player, r.route, r.body, r.lobby); }
Answer Beginner(const Request& r) { return BeginnerAction(r.player, r.route, r.body, r.lobby, r.rules); }
Answer Career(const Request& r) { return CareerAction(r.player, r.route, r.body, r.lobby, r.rules); }
Answer Quest(const Request& r) { return QuestAction(r.player, r.route, r.body); }
Answer AdQuest(const Request& r) {
  // Two separate counts: the daily number the phone shows for the ad quest, and the general advert
  // record kept by CountAdvert.
  Add(r.player, "daily_watched_ad_count", 1);
  CountAdvert(r.player, r.nowMs);
  return Data({{"daily_watched_ad_count", r.player["daily_watched_ad_count"]}});
}
Answer MailPanelOpened(const Request& r) {
  MenuState(r.player, "mail", json::object())["last_seen"] = r.nowMs;
  return Data(json::object());
}
Answer Roulette(const Request& r) { return ShopRoulette(r.player, r.route, r.lobby, r.nowMs); }
Answer ShopAdChest(const Request& r) {
  json& player = r.player;
  if (Number(player.value("next_shop_ad_chest_time", json(0))) > r.nowMs) return Refusal("ad chest not ready");
  // The shop's free chest is its Gold chest kind, rolled for the player's arena.
  const core::ChestSO* free = r.rules.ChestOfKind(core::ChestName::Gold);
  // Checked before the timer is set, so a lobby without this chest does not cost the player the
  // four-hour wait.
  if (!free) return Refusal("no free chest");
  player["next_shop_ad_chest_time"] = r.nowMs + 4 * kHour;
  CountAdvert(player, r.nowMs);
  const json chest = OpenPlayerChest(player, r.rules, free->Id);
  // The same time is sent under two names, so both must be kept equal if one changes.
  return Data({{"reward", {{"chests", json::array({chest})}}},
               {"new_chest_time", player["next_shop_ad_chest_time"]},
               {"next_shop_ad_chest_time", player["next_shop_ad_chest_time"]}});
}
Answer AdWatchChest(const Request& r) { return ClaimAdChest(r.player, r.rules, r.nowMs); }
Answer CoopChests(const Request& r) {
  json& player = r.player;
  const int64_t count = IntField(r.body, "chest_count");
  // Checked before the price is worked out: a negative count would make the price negative and add
  // keys instead of taking them.
  if (count < 1 || count > 10) return Refusal("chest count out of range");
  // Each co-op chest costs kCoopKeysPerChest keys and holds the lobby's Coop chest.
  const core::ChestSO* coop = r.rules.ChestOfKind(core::ChestName::Coop);
  if (!coop) return Refusal("no co-op chest");
  if (Number(player.value("coop_key", json(0))) < count * kCoopKeysPerChest) return Refusal("not enough keys");
  // The whole price is taken before the first chest is opened; for 3 chests that is 120 keys.
  Add(player, "coop_key", -count * kCoopKeysPerChest);
  json chests = json::array();
  for (int64_t i = 0; i < count; ++i) chests.push_back(OpenPlayerChest(player, r.rules, coop->Id));
  return Data({{"reward", {{"chests", chests}}}, {"coop_key_count", player["coop_key"]}});
}
Answer CoopMatch(const Request& r) {
  // Trades one of the remaining adverts for one more match; both counters live in "coop", and the
  // whole record is the answer.
  json& coop = r.player["coop"];
  if (!coop.is_object() || Number(coop.value("remaining_ads", json(0))) <= 0) return Refusal("no ad matches left");
  coop["remaining_ads"] = Number(coop["remaining_ads"]) - 1;
  coop["remaining_matches"] = Number(coop.value("remaining_matches", json(0))) + 1;
  CountAdvert(r.player, r.nowMs);
  return Data(coop);
}
Answer MatchEndClaim(const Request& r) {
  // The advert is counted after the claim and only when the answer has no message, so a refused
  // claim leaves the advert total alone.
  auto answer = MatchEnd(r.player, r.route, r.body, r.rules);
  // Both match-end claims are paid by watching an advert.
  if (answer && answer->message.empty()) CountAdvert(r.player, r.nowMs);
  return answer;
}
Answer FactionConfig(const Request& r) {
  // Asked when the phone's period has ended: the period current now.
  const json config = CurrentFactionConfig(r.lobby, r.nowMs);
  // The config is sent only when it is an object marked enabled; otherwise the phone gets just the
  // false flag and no "faction_config_data".
  const bool changed = config.is_object() && config.value("enabled", false);
  json data = {{"faction_config_changed", changed}};
  if (changed) data["faction_config_data"] = config;
  return Data(std::move(data));
}
Answer Challenge(const Request& r) { return ChallengeEventAction(r.player, r.route, r.body, r.lobby, r.nowMs); }
Answer RandomDeck(const Request& r) { return RandomDeckAction(r.player, r.route, r.body, r.lobby, r.nowMs); }
Answer TreasureHunt(const Request& r) { return TreasureHuntAction(r.player, r.route, r.body, r.lobby, r.nowMs); }
Answer Themed(const Request& r) { return ThemedEventAction(r.player, r.route, r.body, r.lobby, r.rules, r.nowMs); }

}  // namespace

// A new action needs a row here to reach its handler. Where several rows name one adapter, the
// function behind it must recognise each of those routes. The BotMatchEnd row has no function and
// is set apart by its MatchReport kind, so the kind must be looked at before the pointer is
// called.
std::vector<HandlerRow> MenuHandlers() {
  return {
      {Action::UserSetUserName, Account},
      {Action::UserPromoCode, Account},
      {Action::ExperienceRoadClaim, Account},
      {Action::UserChestStart, ChestCycle},
      {Action::UserChestOpen, ChestCycle},
      {Action::UserChestGemData, ChestCycle},
      {Action::UserChestGemOpen, ChestCycle},
      {Action::UserChestAccelerate, ChestCycle},
      {Action::UserUnitUpgrade, UnitUpgrade},
      {Action::UserHeroUpgrade, HeroUpgrade},
      {Action::UserSeasonPassRewardsCollect, SeasonPass},
      {Action::SeasonPassClaimAll, SeasonPass},
      {Action::SeasonPassGemBoost, SeasonPass},
      {Action::ClaimBeginnerQuest, Beginner},
      {Action::ClaimBeginnerStageReward, Beginner},
      {Action::CareerProgress, Career},
      {Action::ClaimCareerQuest, Career},
      {Action::ClaimStageReward, Career},
      {Action::UserQuestProgress, Quest},
      {Action::UserQuestCollect, Quest},
      {Action::UpdateAdQuest, AdQuest},
      {Action::LastMailPanelOpened, MailPanelOpened},
      {Action::ShopRouletteSpin, Roulette},
      {Action::ShopRouletteAdSpin, Roulette},
      {Action::ShopAdChestClaim, ShopAdChest},
      {Action::ClaimAdWatchChest, AdWatchChest},
      {Action::ClaimCoopChests, CoopChests},
      {Action::CoopMatchJoin, CoopMatch},
      {Action::PvPDoubleGoldClaim, MatchEndClaim},
      {Action::BattleEndChestClaim, MatchEndClaim},
      {Action::GetNewFactionConfig, FactionConfig},
      {Action::BotMatchEnd, nullptr, HandlerKind::MatchReport},
      {Action::GameModeEventStartChallengeEvent, Challenge},
      {Action::GameModeEventUpdateChallengeDeckSelection, Challenge},
      {Action::GameModeEventCollectChallengeReward, Challenge},
      {Action::GameModeEventRandomKravoJoin, RandomDeck},
      {Action::GameModeEventRandomKravoDeckSelection, RandomDeck},
      {Action::GameModeEventRandomKravoClaimReward, RandomDeck},
      {Action::GameModeEventRandomKravoSurrender, RandomDeck},
      {Action::GetRouletteResult, TreasureHunt},
      {Action::GetSlotReward, TreasureHunt},
      {Action::ClaimRobustEventMilestone, TreasureHunt},
      {Action::UserRobustQuestCollect, TreasureHunt},
      {Action::UpdateRobustAdQuest, TreasureHunt},
      {Action::EventTutorialEndRequest, TreasureHunt},
      {Action::EventClosePopupEndRequest, TreasureHunt},
      {Action::LiveOpsEventClosePopupEndRequest, Themed},
      {Action::LiveOpsEventSetAnnouncementSeenPopupEndRequest, Themed},
      {Action::UserEventQuestCollect, Themed},
      {Action::EventPassCollect, Themed},
      {Action::EventPassGrindCollect, Themed},
      {Action::CurrencyOfferClaim, Themed},
      {Action::EventGemOfferClaim, Themed},
      {Action::ClaimCollectionCards, Themed},
      {Action::LiveOpsSpinRequest, Themed},
      {Action::ClaimLiveOpsRouletteMilestone, Themed},
      {Action::BuyRouletteTokenWithGem, Themed},
      {Action::GetTokenWitAds, Themed},
  };
}

}  // namespace backend::local
