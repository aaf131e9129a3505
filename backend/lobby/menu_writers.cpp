// The phone's writers of the menu, economy and live-operation sections, and
// the order of all twenty-six sections.
#include <algorithm>
#include <charconv>
#include <set>

#include "backend/lobby/section_reads.h"
#include "backend/lobby/section_writers.h"
#include "core/assets/localization.h"
#include "core/emoji_list.h"
#include "core/lobby/content_text.h"
#include "core/service.h"
#include "core/services/lobby_config.h"
#include "core/user.h"
#include "platform/base/log.h"

namespace backend::lobby {
namespace {

using namespace section_reads;

// A property name that must be a decimal integer (a trophy count, a token
// requirement).
int32_t DecimalName(const std::string& name, const std::string& path) {
  int32_t v = 0;
  // from_chars takes an optional minus sign and digits, and no leading blank or plus sign. "120"
  // gives 120; "12a" stops at the "a", so ptr falls short of the end; a number too large for
  // int32_t sets ec. All three tests below are needed to refuse such names, including the empty
  // one.
  auto [ptr, ec] = std::from_chars(name.data(), name.data() + name.size(), v);
  if (name.empty() || ec != std::errc() || ptr != name.data() + name.size())
    Fail(path, "\"" + name + "\" is not a decimal integer");
  return v;
}

// A missing or null key reads as an empty list, so a caller that must insist on the key has to
// check for it first, as WriteSeasonPassData does for "highlight_indexes". One element that does
// not convert fails the whole list, with its index in the error path.
std::vector<int32_t> Ints(const Json& obj, const char* key, const std::string& path) {
  std::vector<int32_t> out;
  auto it = obj.find(key);
  if (it == obj.end() || it->is_null()) return out;
  const Json& list = Array(*it, At(path, key));
  for (size_t i = 0; i < list.size(); ++i) {
    auto r = pj::As<int32_t>(list[i]);
    if (!r.ok()) Fail(At(At(path, key), i), r.error().message);
    out.push_back(r.value());
  }
  return out;
}

// Unlike Ints, this needs the key to exist: at() throws on a missing one. Callers test for the key
// first, either themselves or through OptionalFloats.
std::vector<float> Floats(const Json& obj, const char* key, const std::string& path) {
  std::vector<float> out;
  const Json& list = Array(obj.at(key), At(path, key));
  for (size_t i = 0; i < list.size(); ++i) {
    auto r = pj::As<float>(list[i]);
    if (!r.ok()) Fail(At(At(path, key), i), r.error().message);
    out.push_back(r.value());
  }
  return out;
}

// Keeps "not given" apart from "given but empty": a missing or null key yields nullopt, while []
// yields an empty list.
std::optional<std::vector<float>> OptionalFloats(const Json& obj, const char* key, const std::string& path) {
  auto it = obj.find(key);
  if (it == obj.end() || it->is_null()) return std::nullopt;
  return Floats(obj, key, path);
}

std::string OptionalText(const Json& obj, const char* key, const std::string& path) {
  return Optional<std::string>(obj, key, "", path);
}

// The event rules of "info_fields": one slot per element; an element that is
// not an object leaves its slot empty.
std::vector<std::optional<EventRule>> Rules(const Json& event, const std::string& path) {
  // The array itself is required, though it may be empty. The result is sized up front so that
  // rule i always matches element i, even when some elements are not objects.
  const Json& fields = *Required<pj::Array>(event, "info_fields", path);
  std::vector<std::optional<EventRule>> rules(fields.size());
  for (size_t i = 0; i < fields.size(); ++i) {
    if (!fields[i].is_object()) continue;
    const std::string at = At(At(path, "info_fields"), i);
    rules[i] = EventRule{Optional<int32_t>(fields[i], "icon", 0, at), OptionalText(fields[i], "name", at),
                         OptionalText(fields[i], "text", at)};
  }
  return rules;
}

// A challenge or random-deck reward: the entry's first child; its integer
// keys are required and only the listed types exist.
GameModeEventReward EventReward(const Json& entry, const std::string& path) {
  GameModeEventReward r;
  // Only element 0 of the entry is read. An entry that is not an array, is empty or starts with
  // something other than an object leaves the type at 0, and the switch then fails on the missing
  // "amount". For example, [{"type":3,"rarity":2,"amount":5}] gives cardRarity 2 and amount 5,
  // while [] is refused.
  const Json* first = entry.is_array() && !entry.empty() ? &entry[0] : nullptr;
  const bool object = first && first->is_object();
  const std::string at = At(path, size_t{0});
  r.rewardType = object ? Optional<int32_t>(*first, "type", 0, at) : 0;
  // Checks `object` before following `first`, which is null for an empty or non-array entry.
  auto required = [&](const char* key) {
    if (!object) Fail(At(at, key), "missing");
    return Required<int32_t>(*first, key, at);
  };
  switch (r.rewardType) {
    case 0: case 1: r.amount = required("amount"); break;
    case 2: if (object) r.chestId = Text(*first, "id"); break;
    case 3: case 4: r.cardRarity = required("rarity"); r.amount = required("amount"); break;
    case 6: r.emojiIndex = required("emoji_index"); break;
    case 14: r.avatarIndex = required("avatar_index"); break;
    // The failure travels up through EventRewards and ParseGameModeEvent to
    // ParseGameModeEventsData, which then skips this one event.
    default: Fail(At(at, "type"), std::to_string(r.rewardType) + " is not an event reward type");
  }
  return r;
}

// A treasure-hunt reward: missing keys read 0; spin tokens and cannon balls
// exist here.
GameModeEventReward GetGameModeEventReward(const Json& data, const std::string& path) {
  GameModeEventReward r;
  const Json& d = Object(data, path);
  // Every number here is optional, so {"type":3} is accepted as a card reward with rarity 0 and
  // amount 0, where EventReward would refuse it.
  auto num = [&](const char* key) { return Optional<int32_t>(d, key, 0, path); };
  r.rewardType = num("type");
  switch (r.rewardType) {
    case 0: case 1: case 15: case 16: r.amount = num("amount"); break;
    case 2: r.chestId = Text(d, "id"); break;
    case 3: case 4: r.cardRarity = num("rarity"); r.amount = num("amount"); break;
    case 6: r.emojiIndex = num("emoji_index"); break;
    case 14: r.avatarIndex = num("avatar_index"); break;
    // An unlisted type still fails, which drops the whole event that holds this reward.
    default: Fail(At(path, "type"), std::to_string(r.rewardType) + " is not a reward type here");
  }
  return r;
}

// "rewards" is an object whose names serve only in error paths. The rewards come out in the
// object's iteration order, and the names themselves are not kept.
std::vector<GameModeEventReward> EventRewards(const Json& event, const std::string& path) {
  const Json& rewards = *Required<pj::Object>(event, "rewards", path);
  std::vector<GameModeEventReward> out;
  for (const auto& [name, entry] : rewards.items()) out.push_back(EventReward(entry, At(At(path, "rewards"), name)));
  return out;
}

// Reads an optional reward list: a missing or null key means no rewards, but a value of another
// kind, or one bad element, is an error.
std::vector<GameModeEventReward> RobustRewards(const Json& event, const char* key, const std::string& path) {
  std::vector<GameModeEventReward> out;
  auto it = event.find(key);
  if (it == event.end() || it->is_null()) return out;
  const Json& list = Array(*it, At(path, key));
  for (size_t i = 0; i < list.size(); ++i) out.push_back(GetGameModeEventReward(list[i], At(At(path, key), i)));
  return out;
}

// The shop roulette's reward reader.
GameModeEventReward RouletteSetReward(const Json& data, const std::string& path) {
  GameModeEventReward r;
  const Json& d = Object(data, path);
  auto num = [&](const char* key) { return Optional<int32_t>(d, key, 0, path); };
  r.rewardType = num("type");
  switch (r.rewardType) {
    case 0: case 1: case 17: case 18: r.amount = num("amount"); break;
    case 2: r.chestId = Text(d, "id"); break;
    // A card reward here keeps both a card id and a rarity, while the event readers above keep the
    // rarity alone.
    case 3: case 4: r.cardId = Text(d, "id"); r.cardRarity = num("rarity"); r.amount = num("amount"); break;
    case 6: r.emojiIndex = num("emoji_index"); break;
    case 14: r.avatarIndex = num("avatar_index"); break;
    // An unlisted type is kept with its type number and no other field filled, so the roulette
    // keeps its number of slots. The event readers fail here instead.
    default: break;
  }
  return r;
}

}  // namespace

void LobbySectionWriters::WriteConfigData(const Json& configData) {
  const std::string path = "config";
  const Json& c = Object(configData, path);
  // The contains() test must come first: operator[] on a const JSON object has no defined result
  // for a missing key. A null value counts as absent, and an absent key leaves the setting as it
  // was.
  auto present = [&](const char* key) { return c.contains(key) && !c[key].is_null(); };
  if (present("is_helpshift_loading_active")) {
    const bool on = Required<bool>(c, "is_helpshift_loading_active", path);
    if (auto* loading = core::Service<core::LoadingScreenServices>::Get()) loading->EnableSupportButton(on);
  }
  // The support button above needs only the loading screen service, so it is handled before this
  // early return. Everything below goes to the lobby configuration service and is dropped when
  // none is registered.
  auto* flow = core::Service<core::LobbyConfigServices>::Get();
  if (!flow) return;
  // The section is passed on only while ABCategorySet() reports true; otherwise the key is
  // ignored, even if its value is malformed.
  if (present("user_ab_section") && flow->ABCategorySet()) {
    const int32_t section = Required<int32_t>(c, "user_ab_section", path);
    // An out-of-range number is logged and still passed on, so the receiver must cope with values
    // outside the ABTestSection enum.
    if (section < 0 || section > static_cast<int32_t>(core::ABTestSection::EVENTS))
      platform::log::Warn("config.user_ab_section: {} is not an A/B section; stored as it is", section);
    flow->SetABTestSection(section);
  }
  if (present("default_match_connection_mode")) {
    const int32_t mode = Required<int32_t>(c, "default_match_connection_mode", path);
    // The accepted range is -1 to 2. As with the A/B section, a number outside it only causes a
    // warning.
    if (mode < -1 || mode > 2)
      platform::log::Warn("config.default_match_connection_mode: {} is not a connection mode; stored as it is", mode);
    flow->SetClientMatchConnectionMode(mode);
  }
  if (present("client_side_leaderboard_update"))
    flow->SetClientTrophyManipulatorOn(Required<bool>(c, "client_side_leaderboard_update", path));
  // Pairs each key with the setter it drives, so a new button needs one more row here and no new
  // branch. With "is_coop_active": false, the loop calls EnableCoopButton(false); a button whose
  // key is absent is not touched.
  const std::pair<const char*, void (core::LobbyConfigServices::*)(bool)> buttons[] = {
      {"is_pvp_active", &core::LobbyConfigServices::EnablePvpButton},
      {"is_coop_active", &core::LobbyConfigServices::EnableCoopButton},
      {"is_friendly_pvp_active", &core::LobbyConfigServices::EnableFriendlyPvpButton},
      {"is_friendly_coop_active", &core::LobbyConfigServices::EnableFriendlyCoopButton},
      {"is_random_kravo_active", &core::LobbyConfigServices::EnableRandomKravoButton},
      {"is_events_kravo_active", &core::LobbyConfigServices::EnableEventsKravoButton},
  };
  for (const auto& [key, enable] : buttons)
    if (present(key)) (flow->*enable)(Required<bool>(c, key, path));
  // Unlike the buttons, the survey is set on each call: a configuration without this key turns it
  // off.
  flow->SetBattleEndSurveyActive(Optional<bool>(c, "match_end_survey_active", false, path));
  if (present("matchmaking_match_load_delay"))
    flow->SetMatchmakingMatchLoadDelay(Required<float>(c, "matchmaking_match_load_delay", path));
}

// The table is cleared and refilled in place, so after a failure it holds the chests that came
// before the bad one. CheckGrantable looks up chest ids in this table, so it has to be written
// before the season pass for that check to see the current chests.
void LobbySectionWriters::WriteChestData(const Json& chestData) {
  Array(chestData, "chests");
  tables_.Chests.clear();
  for (size_t i = 0; i < chestData.size(); ++i) {
    const std::string path = At(std::string("chests"), i);
    const Json& e = Object(chestData[i], path);
    core::ChestSO c;
    c.Id = Required<std::string>(e, "id", path);
    c.Name = OptionalText(e, "name", path);
    c.Time = Required<float>(e, "time", path);
    c.ChestName = Required<int32_t>(e, "chest", path);  // a ChestName value
    c.GoldReward = Ints(e, "golds", path);
    c.CommonUnitCardRewardCount = Ints(e, "common_units", path);
    // Floats would throw on a missing key, hence the test. Without the key the field keeps its
    // default.
    if (e.contains("legendary_unit_chance") && !e["legendary_unit_chance"].is_null())
      c.LegendaryUnitCardProbabilty = Floats(e, "legendary_unit_chance", path);
    c.RareUnitCardRewardCount = Ints(e, "rare_units", path);
    c.EpicUnitCardRewardCount = Ints(e, "epic_units", path);
    c.LegendaryUnitCardRewardCount = Ints(e, "legendary_units", path);
    c.CommonHeroCardRewardCount = Ints(e, "common_heroes", path);
    c.RareHeroCardRewardCount = Ints(e, "rare_heroes", path);
    c.EpicHeroCardRewardCount = Ints(e, "epic_heroes", path);
    c.LegendaryHeroCardRewardCount = Ints(e, "legendary_heroes", path);
    c.LegendarHeroCardMaxRewardCount = Ints(e, "legendary_max_hero_count", path);
    // The id is copied because the next line moves the record away, while the id is still needed
    // as the map key and in the error text. emplace does not overwrite, so a repeated id is caught
    // as an error and the first chest stays.
    const std::string id = c.Id;
    if (!tables_.Chests.emplace(id, std::move(c)).second) Fail(At(path, "id"), "\"" + id + "\" repeats an earlier chest");
  }
}

// Reads the rewards of one trophy level. Inside the switch, `break` keeps the reward and
// `continue` drops it. For example,
// [{"type":0,"amount":100},{"type":5},{"type":3,"selection_type":7}] yields two rewards: gold 100,
// and an empty one for the third entry.
std::vector<TrophyReward> LobbySectionWriters::ParseTrophyReward(const Json& rewardArrayObj, const std::string& path) {
  std::vector<TrophyReward> out;
  const Json& list = Array(rewardArrayObj, path);
  for (size_t i = 0; i < list.size(); ++i) {
    const std::string at = At(path, i);
    const Json& e = Object(list[i], at);
    // The type is the one key each entry must have; most others read 0 or empty text when missing.
    const int32_t type = Required<int32_t>(e, "type", at);
    auto num = [&](const char* key) { return Optional<int32_t>(e, key, 0, at); };
    TrophyReward r;
    switch (type) {
      // Gold sets no TrophyRewardType: it relies on the default of a fresh TrophyReward.
      case 0: r.GoldReward = num("amount"); break;
      case 1: r.TrophyRewardType = core::TrophyRewardType::Gem; r.GemReward = num("amount"); break;
      case 2:
        r.TrophyRewardType = core::TrophyRewardType::Chest;
        r.ChestID = OptionalText(e, "id", at);
        r.ChestArena = num("arena");
        break;
      case 3: case 4: {
        // A missing "selection_type" reads 0, which is valid: the reward then has a rarity and an
        // amount but no named card. Only 1 names a card, through "card_id".
        const int32_t selection = num("selection_type");
        if (selection != 0 && selection != 1) break;  // an empty reward: gold 0
        // The JSON number is cast directly, so the enum values 3 and 4 must stay in step with the
        // configuration's numbers for the two card types.
        r.TrophyRewardType = static_cast<core::TrophyRewardType>(type);
        r.CardRewardAmount = num("amount");
        // The number is cast without a range check, so code that indexes by rarity must not assume
        // a listed value.
        r.CardRarity = static_cast<core::Rarity>(num("rarity"));
        if (selection == 1) r.PickOneID = OptionalText(e, "card_id", at);
        break;
      }
      case 8: {
        r.TrophyRewardType = core::TrophyRewardType::PickOneOfTwo;
        r.CardRewardAmount = num("amount");
        r.PickOneOfTwoType = num("card_type");
        const Json& options = *Required<pj::Array>(e, "options", at);
        // Both choices are read by position below, so a shorter array has to be refused here.
        // Options after the second are ignored.
        if (options.size() < 2) Fail(At(at, "options"), "fewer than two choices");
        // An id written as a number is accepted through its JSON text: 12 becomes "12". A string
        // is taken without its quotes, which dump() would have added.
        r.FirstChoiceID = options[0].is_string() ? options[0].get<std::string>() : options[0].dump();
        r.SecondChoiceID = options[1].is_string() ? options[1].get<std::string>() : options[1].dump();
        break;
      }
      case -1:
        r.TrophyRewardType = core::TrophyRewardType::ArenaUnlock;
        r.ArenaName = OptionalText(e, "arena_name", at);
        r.ArenaType = num("arena_type");
        break;
      // This continues the for loop, not the switch, so the push_back below is skipped and the
      // entry leaves no gap in the list.
      default: continue;  // no reward of this type on the road
    }
    out.push_back(std::move(r));
  }
  return out;
}

void LobbySectionWriters::WriteTrophyData(const Json& trophyData) {
  const Json& t = Object(trophyData, "trophy");
  // Built aside and moved in at the end, so a bad level leaves the previous road whole. The
  // integer key also puts the levels in numeric order: "100" and "20" come out as 20, then 100,
  // where text keys would sort the other way.
  std::map<int32_t, TrophyLevel> levels;
  for (const auto& [name, value] : t.items()) {
    const std::string path = At(std::string("trophy"), name);
    const int32_t count = DecimalName(name, path);
    // Names that read as the same number, such as "10" and "010", share one level, and the later
    // one replaces the earlier.
    levels[count] = TrophyLevel{count, ParseTrophyReward(value, path), false};
  }
  tables_.TrophyLevels = std::move(levels);
}

PassReward LobbySectionWriters::ParseSeasonPassReward(const std::string& name, const Json& value,
                                                      const std::string& path) {
  PassReward r;
  // The property name is the token requirement, so "250": {"type":0,"amount":500} becomes 500 of
  // reward type 0 at 250 tokens.
  r.tokenCount = DecimalName(name, path);
  r.rewardType = Required<int32_t>(value, "type", path);
  auto num = [&](const char* key) { return Optional<int32_t>(value, key, 0, path); };
  switch (r.rewardType) {
    case 0: case 1: r.amount = num("amount"); break;
    case 2: r.id = OptionalText(value, "id", path); break;
    case 3: case 4: r.card_rarity = num("rarity"); r.amount = num("amount"); r.id = OptionalText(value, "id", path); break;
    case 6: r.emoji_id = num("emoji_index"); break;
    case 10: case 11: r.card_rarity = num("rarity"); r.amount = num("amount"); break;
    case 14: r.avatar_id = num("avatar_index"); break;
    // An unlisted type is not an error: the level stays on the track with just its type and token
    // count.
    default: break;
  }
  return r;
}

// Makes sure that a pass reward points at something that exists, and changes nothing itself. With
// chests "wood" and "iron" loaded, a type 2 reward with id "gold" fails, while with an empty chest
// table any id passes. Its result depends on which sections were written earlier, so moving the
// season pass ahead of chests, units or heroes would weaken or mislead the check.
void LobbySectionWriters::CheckGrantable(int32_t type, const std::string& id, int32_t emoji,
                                         const std::string& path) const {
  // Checked against a table once it is written (a document may carry no cards).
  auto lacksCard = [&](const auto& records) {
    // Slots of the card tables can be null, so each pointer is tested before its id is read.
    return !records.empty() &&
           std::none_of(records.begin(), records.end(), [&](const auto& r) { return r && r->id == id; });
  };
  switch (type) {
    case 2:
      if (!tables_.Chests.empty() && !tables_.Chests.count(id))
        Fail(At(path, "id"), "\"" + id + "\" is no chest of the lobby's chest table");
      break;
    case 3:
    case 4:
      // An empty card id is allowed: the reward then stands for no particular card. Type 3 is
      // looked up among the units and type 4 among the heroes.
      if (!id.empty() && (type == 3 ? lacksCard(tables_.UnitData) : lacksCard(tables_.HeroData)))
        Fail(At(path, "id"), "\"" + id + "\" is no " + (type == 3 ? "unit" : "hero") + " of the lobby");
      break;
    case 6:
      // The sign is tested first because a negative index cast to size_t would turn into a huge
      // number. The valid range follows the size of kEmojiCards, so a longer list widens it by
      // itself.
      if (emoji < 0 || static_cast<size_t>(emoji) >= core::kEmojiCards.size())
        Fail(At(path, "emoji_index"), std::to_string(emoji) + " is no emoji of the game (0 to " +
                                          std::to_string(core::kEmojiCards.size() - 1) + ")");
      break;
    default:
      break;
  }
}

void LobbySectionWriters::WriteSeasonPassData(const Json& data) {
  const std::string path = "season_pass";
  const Json& d = Object(data, path);
  SeasonPassData& sp = tables_.SeasonPass;
  // This one value goes straight into the live table, so it takes effect even when a later key of
  // the section fails. The copy taken below already contains it, and the final move therefore
  // keeps it.
  sp.PremiumChestDurationModifier = Optional<float>(d, "premium_chest_duration_modifier", 0.9f, path);

  // Everything is read before anything else is stored.
  SeasonPassData next = sp;
  // A missing or null key yields nullopt, so a season without an id stays distinct from one whose
  // id is the empty text.
  auto optionalText = [&](const char* key) -> std::optional<std::string> {
    auto it = d.find(key);
    if (it == d.end() || it->is_null()) return std::nullopt;
    return Required<std::string>(d, key, path);
  };
  next.SeasonId = optionalText("id");
  next.SeasonName = optionalText("name");
  next.SeasonCount = Optional<int32_t>(d, "season_number", -1, path);
  next.LevelCap = Optional<int32_t>(d, "level_cap", 150, path);
  // The result is unused on purpose: the call only insists that the array is there, since Ints
  // would take a missing key as an empty list.
  Required<pj::Array>(d, "highlight_indexes", path);
  next.HighlightIndexes = Ints(d, "highlight_indexes", path);
  next.SeasonPassExiprationDate = Required<int64_t>(d, "expire_date", path);
  next.SeasonPassActivationDate = Required<int64_t>(d, "activation_date", path);
  next.MainMenuBannerAssetReference = OptionalText(d, "main_menu_banner_asset", path);
  next.InnerBannerAssetReference = OptionalText(d, "inside_banner_asset", path);
  next.CharacterBannerAssetReference = OptionalText(d, "character_asset", path);
  next.SeasonPassTopPanelBackgroundAssetReference = OptionalText(d, "top_panel_background_asset", path);
  next.SeasonPassTopPanelSliderBackgroundAssetReference = OptionalText(d, "top_panel_slider_asset", path);
  next.SeasonPassQuestPanelAsset = OptionalText(d, "quests_panel_asset", path);
  next.SeasonPassMainMenuBackgroundAssetReference = OptionalText(d, "main_menu_background_asset", path);
  next.isLeaderBoardActive = Optional<bool>(d, "is_leaderboard_active", false, path);
  next.GemBoostCost = Optional<int32_t>(d, "gem_boost_cost", 100, path);
  const Json& premium = *Required<pj::Object>(d, "spp_rewards", path);
  const Json& free = *Required<pj::Object>(d, "sp_rewards", path);
  // The grind reward is a single object with its own "token_required" and "step", so its token
  // count comes from a key and not from a property name as on the two tracks.
  const Json& grind = *Required<pj::Object>(d, "grind", path);
  const std::string gp = At(path, "grind");
  next.grindStep = Required<int32_t>(grind, "step", gp);
  PassReward g;
  g.rewardType = Required<int32_t>(grind, "type", gp);
  g.tokenCount = Required<int32_t>(grind, "token_required", gp);
  auto gnum = [&](const char* key) { return Optional<int32_t>(grind, key, 0, gp); };
  switch (g.rewardType) {
    case 2: g.id = OptionalText(grind, "id", gp); break;
    case 6: g.emoji_id = gnum("emoji_index"); break;
    case 10: case 11: g.card_rarity = gnum("rarity"); g.amount = gnum("amount"); break;
    case 0: case 1: g.amount = gnum("amount"); break;
    case 14: g.avatar_id = gnum("avatar_index"); break;
    default: break;
  }
  // Runs before anything of the new season is stored, so an ungrantable grind reward leaves the
  // current season in place.
  CheckGrantable(g.rewardType, g.id, g.emoji_id, gp);
  next.grindReward = g;
  // The loop below advances the free iterator once per premium level, so with fewer free levels it
  // would run past the end. Extra free levels are allowed but unused: 3 premium and 5 free levels
  // give 3 pairs.
  if (free.size() < premium.size())
    Fail(At(path, "sp_rewards"), "fewer free levels (" + std::to_string(free.size()) + ") than premium levels (" +
                                     std::to_string(premium.size()) + ")");
  // The tracks pair by position; the premium track sets the level count.
  next.FreeSeasonPassRewards.clear();
  // `next` began as a copy of the current season, so both lists still hold its rewards and must be
  // emptied before the new ones are added.
  next.PremiumSeasonPassRewards.clear();
  auto f = free.items().begin();
  for (const auto& [name, value] : premium.items()) {
    // Each half of a pair takes its token count from its own property name. The two names are not
    // compared, so the tracks must list their levels in the same order.
    PassReward freeReward = ParseSeasonPassReward(f.key(), f.value(), At(At(path, "sp_rewards"), f.key()));
    PassReward premiumReward = ParseSeasonPassReward(name, value, At(At(path, "spp_rewards"), name));
    CheckGrantable(freeReward.rewardType, freeReward.id, freeReward.emoji_id, At(At(path, "sp_rewards"), f.key()));
    CheckGrantable(premiumReward.rewardType, premiumReward.id, premiumReward.emoji_id,
                   At(At(path, "spp_rewards"), name));
    // ParseSeasonPassReward serves both tracks and does not know which one it reads, so the
    // premium mark is set here.
    premiumReward.isPremiumReward = true;
    next.PremiumSeasonPassRewards.push_back(premiumReward);
    next.FreeSeasonPassRewards.push_back(freeReward);
    ++f;
  }
  // The only point where the new season becomes visible; any failure above leaves the old one,
  // apart from the chest duration modifier.
  sp = std::move(next);
}

void LobbySectionWriters::WriteNewsData(const Json& newsData) {
  Array(newsData, "news");
  std::vector<NewsObject> news;
  for (size_t i = 0; i < newsData.size(); ++i) {
    const std::string path = At(std::string("news"), i);
    const Json& e = Object(newsData[i], path);
    // An item without a condition is shown to everyone. With one, it is kept only if "value" is
    // exactly the text "android"; another platform's name, a missing value or a non-text value
    // drops the item without an error.
    if (auto it = e.find("condition"); it != e.end() && !it->is_null()) {
      const Json& condition = Object(*it, At(path, "condition"));
      auto value = condition.find("value");
      if (value == condition.end() || !value->is_string() || value->get<std::string>() != "android") continue;
    }
    NewsObject n;
    n.id = OptionalText(e, "id", path);
    n.title = OptionalText(e, "title", path);
    n.type = Required<int32_t>(e, "type", path);
    n.htmlContent = core::lobby::ParseNewsHTMLContent(Required<std::string>(e, "html_content", path));
    n.expiration_date = Required<int64_t>(e, "expiration_date", path);
    n.creation_date = Required<int64_t>(e, "creation_date", path);
    n.bannerReference = OptionalText(e, "banner_asset", path);
    // Buttons are optional, and a value that is not an array is treated as none. An element that
    // is not an object, however, fails the whole section.
    if (auto it = e.find("action_buttons"); it != e.end() && it->is_array()) {
      for (size_t k = 0; k < it->size(); ++k) {
        const std::string bp = At(At(path, "action_buttons"), k);
        const Json& b = Object((*it)[k], bp);
        n.action_buttons.push_back({OptionalText(b, "link", bp), OptionalText(b, "text", bp), Optional<int32_t>(b, "type", 0, bp)});
      }
    }
    news.push_back(std::move(n));
  }
  // Replaces the list as a whole, so an error in any item kept above leaves the earlier news in
  // place.
  tables_.NewsObjects = std::move(news);
}

void LobbySectionWriters::WriteMailData(const Json& mailData) {
  // Only the outer array is checked. The mails are stored as raw JSON, so whoever reads
  // MailObjects has to check the fields of each mail.
  Array(mailData, "mails");
  tables_.MailObjects.assign(mailData.begin(), mailData.end());
}

void LobbySectionWriters::WriteShopData(const Json& shopData) {
  const std::string path = "shop";
  // The five containers are looked up before any table changes, so a section that lacks one of
  // them leaves the shop as it was.
  const Json& exchange = *Required<pj::Object>(shopData, "exchange", path);
  const Json& goldPacks = *Required<pj::Array>(exchange, "gold_packs", At(path, "exchange"));
  const Json& gemPacks = *Required<pj::Array>(exchange, "gem_packs", At(path, "exchange"));
  const Json& chests = *Required<pj::Array>(shopData, "chests", path);
  const Json& spins = *Required<pj::Array>(shopData, "spin_rewards", path);
  CurrencyPacks packs;
  for (size_t i = 0; i < goldPacks.size(); ++i) {
    const std::string at = At(At(path, "exchange.gold_packs"), i);
    const Json& e = goldPacks[i];
    // A pack that is not an object becomes a default pack instead of being dropped, so later packs
    // keep their positions.
    packs.goldPacks.push_back(e.is_object() ? GoldPack{Optional<int32_t>(e, "amount", 0, at), Optional<int32_t>(e, "price", 0, at)}
                                            : GoldPack{});
  }
  for (size_t i = 0; i < gemPacks.size(); ++i) {
    const std::string at = At(At(path, "exchange.gem_packs"), i);
    const Json& e = gemPacks[i];
    packs.gemPacks.push_back(e.is_object() ? GemPack{Optional<int32_t>(e, "amount", 0, at), Optional<float>(e, "price", 0, at)}
                                           : GemPack{});
  }
  // The chances are written straight into the live table, while the packs gather in a local object
  // until the end. The two are tied by chest id: each chest offer adds one entry here and one
  // ChestPack.
  tables_.ChestCardProbabilities.clear();
  for (size_t i = 0; i < chests.size(); ++i) {
    const std::string at = At(At(path, "chests"), i);
    const Json& e = Object(chests[i], at);
    ChestPack pack{Required<std::string>(e, "chest_id", at), Optional<int32_t>(e, "price", 0, at),
                   Optional<int32_t>(e, "unlock_arena", 0, at)};
    ChestCardProbabilitiesSerializable chances;
    // Left as nullopt when the offer gives no chances, which a reader can tell apart from an empty
    // list.
    chances.LegendaryUnitCardProbabilty = OptionalFloats(e, "legendary_unit_chance", at);
    chances.LegendaryHeroCardProbabilty = OptionalFloats(e, "legendary_hero_chance", at);
    if (!tables_.ChestCardProbabilities.emplace(pack.chestId, std::move(chances)).second)
      Fail(At(at, "chest_id"), "\"" + pack.chestId + "\" repeats an earlier chest offer");
    // The pack is moved only after its chestId has served as the key and in the error text.
    packs.chestPacks.push_back(std::move(pack));
  }
  for (size_t i = 0; i < spins.size(); ++i) {
    const std::string at = At(At(path, "spin_rewards"), i);
    const Json& e = Object(spins[i], at);
    RouletteReward r;
    r.reward = RouletteSetReward(*Required<pj::Object>(e, "reward", at), At(at, "reward"));
    r.probabilty = Optional<float>(e, "probability", 0, at);
    packs.rouletteRewards.push_back(std::move(r));
  }
  tables_.ShopCurrencyData = std::move(packs);
}

void LobbySectionWriters::WriteExperienceData(const Json& data) {
  const Json& levels = Object(data, "experience");
  auto& table = tables_.ExperienceRewards;
  // Records are rebuilt only when the number of levels changes. Otherwise the same shared objects
  // are updated in place, so code that holds a pointer to one sees the new values.
  if (table.size() != levels.size()) table.assign(levels.size(), nullptr);
  size_t i = 0;
  for (const auto& [name, value] : levels.items()) {
    const std::string path = At(std::string("experience"), name);
    if (!table[i]) table[i] = std::make_shared<core::UserLevelReward>();
    const Json& level = Object(value, path);
    const Json& rewards = *Required<pj::Array>(level, "rewards", path);
    // Type 0 sets the gold and any other type sets the gem amount.
    // [{"type":0,"amount":500},{"type":1,"amount":10}] gives gold 500 and gem 10. Amounts are
    // assigned, not summed, so the last entry of a kind counts; a level without entries gets 0 for
    // both, which clears an earlier load's values.
    int32_t gold = 0, gem = 0;
    for (size_t k = 0; k < rewards.size(); ++k) {
      const std::string at = At(At(path, "rewards"), k);
      const int32_t amount = Optional<int32_t>(rewards[k], "amount", 0, at);
      (Optional<int32_t>(rewards[k], "type", 0, at) == 0 ? gold : gem) = amount;
    }
    const int32_t cooldown = Optional<int32_t>(level, "cooldown_reduction_percentage", 2, path);
    // All of the level's JSON has been read by now, so a bad level does not leave its record half
    // updated. Levels before it already have their new values.
    core::UserLevelReward& r = *table[i];
    r.gemReward = gem;
    r.goldReward = gold;
    // The level number comes from the position, starting at 1; the property name is used only in
    // error paths.
    r.level = static_cast<int32_t>(i) + 1;
    r.cooldownAmount = cooldown;
    ++i;
  }
}

void LobbySectionWriters::WriteWikiData(const Json& wikiData) {
  Array(wikiData, "wiki");
  auto& table = tables_.KnowledgeObjects;
  // As with the experience levels, an unchanged count keeps the existing objects and refreshes
  // them in place.
  if (table.size() != wikiData.size()) table.assign(wikiData.size(), nullptr);
  for (size_t w = 0; w < wikiData.size(); ++w) {
    const std::string path = At(std::string("wiki"), w);
    const Json& e = Object(wikiData[w], path);
    // The category's slot is chosen by its "index", not by its place in the array, so categories
    // may arrive in any order. A repeated index rewrites the same category.
    const int32_t i = Required<int32_t>(e, "index", path);
    // Must precede the access to table[i]. With 3 categories, 0 to 2 pass and 3 fails. The table
    // cannot be empty inside this loop, so size() - 1 in the message does not wrap.
    if (i < 0 || i >= static_cast<int32_t>(table.size()))
      Fail(At(path, "index"), std::to_string(i) + " is outside 0 to " + std::to_string(table.size() - 1));
    if (!table[i]) table[i] = std::make_shared<KnowledgeObject>();
    KnowledgeObject& category = *table[i];
    category.index = i;
    category.title = OptionalText(e, "name", path);
    auto data = e.find("data");
    if (data == e.end() || !data->is_array()) continue;  // keeps its articles
    auto& articles = category.KnowledgeObjectContent;
    if (articles.size() != data->size()) articles.assign(data->size(), nullptr);
    for (size_t j = 0; j < data->size(); ++j) {
      const std::string ap = At(At(path, "data"), j);
      const Json& a = Object((*data)[j], ap);
      if (!articles[j]) articles[j] = std::make_shared<KnowledgeObjectContent>();
      KnowledgeObjectContent& article = *articles[j];
      article.title = OptionalText(a, "name", ap);
      article.id = OptionalText(a, "id", ap);
      article.info = core::lobby::ParseContent(*Required<pj::Object>(a, "description", ap));
      // This is the index of the category, not the article's own position, which would be j.
      article.index = i;
      article.assetID = OptionalText(a, "banner_asset", ap);
      // Without a "rewards" key the article keeps the rewards it already had; an empty array is
      // what clears them.
      if (auto rewards = a.find("rewards"); rewards != a.end() && !rewards->is_null()) {
        const Json& list = Array(*rewards, At(ap, "rewards"));
        auto& out = article.KnowledgeObjectReward;
        if (out.size() != list.size()) out.assign(list.size(), nullptr);
        for (size_t k = 0; k < list.size(); ++k) {
          const std::string rp = At(At(ap, "rewards"), k);
          if (!out[k]) out[k] = std::make_shared<KnowledgeObjectReward>();
          out[k]->amount = Optional<int32_t>(list[k], "amount", 0, rp);
          out[k]->type = Optional<int32_t>(list[k], "type", 0, rp);
        }
      }
    }
  }
}

void LobbySectionWriters::WriteSevenDayLoginData(const Json& rewardsData) {
  const Json& days = Object(rewardsData, "seven_day_rewards");
  std::vector<SevenDayLoginRewards> out;
  out.reserve(days.size());
  for (const auto& [name, value] : days.items()) {
    const std::string path = At(std::string("seven_day_rewards"), name);
    // A day without rewards keeps its place as an empty day, so later days
    // stay on their own dates.
    SevenDayLoginRewards day;
    // find() is meaningful only on an object, so any other value gets end() and takes the warning
    // branch below.
    auto rewards = value.is_object() ? value.find("rewards") : value.end();
    if (value.is_object() && rewards != value.end() && rewards->is_array()) {
      for (size_t k = 0; k < rewards->size(); ++k) {
        const std::string at = At(At(path, "rewards"), k);
        const Json& r = (*rewards)[k];
        SevenDayLoginReward reward;
        // An entry that is not an object is kept as a default reward, so the number and order of
        // the day's rewards stay as sent.
        if (r.is_object()) {
          reward.type = Optional<int32_t>(r, "type", 0, at);
          reward.amount = Optional<int32_t>(r, "amount", 0, at);
          reward.rarity = Optional<int32_t>(r, "rarity", 0, at);
          reward.emoji_index = Optional<int32_t>(r, "emoji_index", 0, at);
          reward.cardSelectionType = Optional<int32_t>(r, "selection_type", 0, at);
          reward.chest_id = OptionalText(r, "chest_id", at);
          reward.card_id = OptionalText(r, "id", at);
        }
        day.rewards.push_back(std::move(reward));
      }
    } else {
      platform::log::Warn("{}: no \"rewards\" array; the day is kept empty", path);
    }
    out.push_back(std::move(day));
  }
  // Stored as one piece once each day has been read, so a bad field leaves the previous calendar.
  tables_.SevenDayLoginRewards = std::move(out);
}

void LobbySectionWriters::WriteTipsAndTricksData(const Json& resourcesData) {
  const Json& tips = *Required<pj::Array>(resourcesData, "tips", "resources");
  std::vector<std::string> out(tips.size());
  // A tip that is not a string is shown as its JSON text, so 5 becomes "5", and each tip keeps its
  // index.
  for (size_t i = 0; i < tips.size(); ++i) out[i] = tips[i].is_string() ? tips[i].get<std::string>() : tips[i].dump();
  tables_.TipsAndTricks = std::move(out);
}

void LobbySectionWriters::WriteCardUpgradeMapData(const Json& data) {
  // The map is optional: when it is absent or of the wrong kind, the present tables stay and no
  // error is raised. Errors inside the map do fail.
  if (!data.is_object()) return;
  auto map = data.find("card_upgrade_map");
  if (map == data.end() || !map->is_object()) return;
  const std::string path = "resources.card_upgrade_map";
  // Read whole first: a bad rank leaves the tables as they were.
  std::vector<std::vector<std::array<int32_t, 5>>> ranks;  // [rank][rarity] = fragment, gold, count, exp, crit
  // Ranks and rarities are numbered by their position in the object, not by their names, so the
  // order in which they are iterated decides which row and column each cell lands in.
  for (const auto& [name, rank] : map->items()) {
    const std::string rp = At(path, name);
    const Json& rarities = Object(rank, rp);
    std::vector<std::array<int32_t, 5>> row;
    for (const auto& [rarity, cell] : rarities.items()) {
      const std::string cp = At(rp, rarity);
      // A cell that is not an object gives five zeros, so the rarities after it keep their
      // columns.
      auto num = [&](const char* key) { return cell.is_object() ? Optional<int32_t>(cell, key, 0, cp) : 0; };
      // The order here is fixed by the column numbers passed to steps() below; changing one
      // without the other would mix up the costs.
      row.push_back({num("fragment_count"), num("gold"), num("count"), num("exp"), num("crit_damage")});
    }
    ranks.push_back(std::move(row));
  }
  // Tables of the size of this map: a rank or rarity count that changed
  // rebuilds them, so no row of an earlier map stays behind.
  CardUpgradeTables t;
  const size_t n = ranks.size();
  // Fragment costs have one row per rank, the first included. The other four tables have one row
  // per step between ranks. With 3 ranks this table has 3 rows and the gold table 2.
  t.CardRankFragmentCost.resize(n);
  for (size_t i = 0; i < n; ++i)
    for (const auto& cell : ranks[i]) t.CardRankFragmentCost[i].push_back(cell[0]);
  auto steps = [&](std::vector<std::vector<int32_t>>& table, int column) {
    // The test for 0 is needed because n is unsigned: n - 1 would wrap to a huge size for an empty
    // map.
    table.assign(n == 0 ? 0 : n - 1, {});
    // Starts at 1, so the first rank's gold, count, exp and crit values are not used. Row 0 comes
    // from the second rank, which makes row i - 1 the step that leads up to rank i.
    for (size_t i = 1; i < n; ++i)
      for (const auto& cell : ranks[i]) table[i - 1].push_back(cell[column]);
  };
  steps(t.CardRankUpgradeGoldCosts, 1);
  steps(t.CardRankUpgradePieceCosts, 2);
  steps(t.CardUpgradeExpRewards, 3);
  steps(t.CardRankCriticalDamageRewards, 4);
  tables_.CardManager = std::move(t);
}

void LobbySectionWriters::WriteAdsRelatedData(const Json& data) {
  // Falls back to 10 ads when the key is missing. Here a section that is not an object is an
  // error, whereas the survey limits below simply stay unchanged.
  tables_.maxAdCount = Optional<int32_t>(Object(data, "resources"), "max_ad_count", 10, "resources");
}

void LobbySectionWriters::WritePostSurveyTrophyLimits(const Json& resourcesData) {
  if (!resourcesData.is_object()) return;
  // A missing limit reads 0 and overwrites the earlier one, so limits from a previous load do not
  // linger.
  tables_.minSurveyTrophy = Optional<int32_t>(resourcesData, "survey_min_trophy", 0, "resources");
  tables_.maxSurveyTrophy = Optional<int32_t>(resourcesData, "survey_max_trophy", 0, "resources");
}

// Adds to or replaces entries in the event tables but does not empty them: an event stored earlier
// under an id that this list lacks stays. A list that is not an array changes nothing.
void LobbySectionWriters::ParseGameModeEventsData(const Json& eventTokens) {
  if (!eventTokens.is_array()) return;
  for (size_t i = 0; i < eventTokens.size(); ++i) {
    // A malformed event is skipped on its own: the others still load.
    try {
      ParseGameModeEvent(eventTokens[i], i);
    } catch (const std::exception& ex) {
      const Json& e = eventTokens[i];
      // The id is looked up with full checks because the event is already known to be malformed,
      // and a second exception inside this handler would stop the remaining events.
      const std::string id = e.is_object() && e.contains("id") && e["id"].is_string() ? e["id"].get<std::string>() : "";
      platform::log::Warn("lobby configuration: the event \"{}\" (events[{}]) is skipped: {}", id, i, ex.what());
    }
  }
}

void LobbySectionWriters::ParseGameModeEvent(const Json& e, size_t i) {
  {
    // An element that is not an object is passed over without the warning that a malformed event
    // gets.
    if (!e.is_object()) return;
    const std::string path = At(std::string("events"), i);
    GameModeEventBaseData base;
    base.GameModeEventID = OptionalText(e, "id", path);
    base.GameModeEventType = Optional<int32_t>(e, "type", 0, path);
    base.EndDate = Optional<int64_t>(e, "end_date", 0, path);
    base.StartDate = Optional<int64_t>(e, "start_date", 0, path);
    base.GameModeEventPageAsset = Optional<std::string>(e, "event_page_asset", "0", path);
    base.GameModeInsideAsset = Optional<std::string>(e, "inside_asset", "0", path);
    auto rules = Rules(e, path);
    // The first rule supplies the event's name and long description and is dereferenced below, so
    // it must be an object. Later slots may be empty, and so may the whole list, which leaves both
    // texts at their defaults.
    if (!rules.empty() && !rules[0]) Fail(At(At(path, "info_fields"), size_t{0}), "expected object");
    if (auto it = e.find("short_description"); it != e.end() && !it->is_null())
      base.EventShortDescription = Required<std::string>(e, "short_description", path);
    if (!rules.empty()) {
      base.EventName = rules[0]->ruleName;
      base.EventLongDescription = rules[0]->ruleDescription;
    }
    // A copy, because `base` is moved into the event record before the id is used as the table
    // key.
    const std::string id = base.GameModeEventID;
    auto num = [&](const char* key, int32_t fallback) { return Optional<int32_t>(e, key, fallback, path); };
    switch (base.GameModeEventType) {
      case 1: {
        GameModeEventChallengeModeData d;
        // The fallbacks belong to each event type: a missing "ticket_gem_value" reads 0 for this
        // type but 10 for type 2 below.
        d.CriticalDamage = num("critical_damage", 200);
        d.CriticalRate = num("critical_rate", 5);
        d.GameModeEventModifierType = num("modifier_type", 0);
        d.GameModeEventCardLevelCap = num("card_level", 0);
        d.TicketGemValue = num("ticket_gem_value", 0);
        d.GameModeArenaIndex = num("arena", 0);
        d.Rewards = EventRewards(e, path);
        d.Rules = std::move(rules);
        d.BaseData = std::move(base);
        // Reached only after the whole event has been read, so a bad one does not disturb an event
        // already stored under this id. An event with the same id is replaced.
        tables_.GameModeChallengeEvents.insert_or_assign(id, std::move(d));
        break;
      }
      case 2: {
        GameModeEventRandomKravoData d;
        d.CriticalDamage = num("critical_damage", 200);
        d.CriticalRate = num("critical_rate", 5);
        d.GameModeEventCardLevelCap = num("card_level", 0);
        d.TicketGemValue = num("ticket_gem_value", 10);
        d.GameModeArenaIndex = num("arena", 0);
        d.UnlockedArena = num("unlocked_arena", 0);
        d.Rewards = EventRewards(e, path);
        d.Rules = std::move(rules);
        d.BaseData = std::move(base);
        tables_.GameModeRandomKravoEvents.insert_or_assign(id, std::move(d));
        break;
      }
      case 4: {
        GameModeRobustEventData d;
        d.SpinPrice = num("spin_price", 0);
        d.UnlockedArena = num("unlocked_arena", 0);
        d.ChestGameRewards = RobustRewards(e, "cb_rewards", path);
        d.ChestGameMilestoneRewards = RobustRewards(e, "road_rewards", path);
        // Required here, whereas "cb_rewards" and "road_rewards" may be missing and then give
        // empty lists.
        const Json& spins = *Required<pj::Array>(e, "spin_rewards", path);
        d.RouletteRewards.resize(spins.size());
        for (size_t k = 0; k < spins.size(); ++k) {
          // The slot stays empty but keeps its place, so the roulette's positions match the
          // configuration.
          if (!spins[k].is_object()) continue;
          const std::string sp = At(At(path, "spin_rewards"), k);
          RobustEventRouletteReward r;
          r.RewardProbability = Optional<float>(spins[k], "probability", 0, sp);
          r.SpinReward = GetGameModeEventReward(*Required<pj::Object>(spins[k], "reward", sp), At(sp, "reward"));
          d.RouletteRewards[k] = std::move(r);
        }
        d.Rules = std::move(rules);
        d.BaseData = std::move(base);
        tables_.GameModeRobustEvents.insert_or_assign(id, std::move(d));
        break;
      }
      // There is room for one event of this type: a later one in the list replaces all four
      // values. The full JSON is kept as well, because only the common fields and the rules are
      // parsed here.
      case 5:
        tables_.LiveOpsEventId = id;
        tables_.LiveOpsBaseData = std::move(base);
        tables_.LiveOpsEventObject = e;
        tables_.LiveOpsEventRuleFields = std::move(rules);
        break;
      default:
        break;  // not an event this app shows
    }
  }
}

void LobbySectionWriters::WriteCareerData(const Json& carerData) {
  const std::string path = "career_quests";
  const Json& stages = *Required<pj::Array>(carerData, "stages", path);
  std::vector<CareerStage> out(stages.size());
  for (size_t i = 0; i < stages.size(); ++i) {
    const std::string sp = At(At(path, "stages"), i);
    const Json& quests = *Required<pj::Array>(stages[i], "quests", sp);
    // A quest that is not an object is stored as null, so quest positions within the stage stay
    // stable. Quests and rewards are kept as raw JSON for their readers to interpret.
    for (const auto& q : quests) out[i].quests.push_back(q.is_object() ? q : Json());
    auto reward = stages[i].find("reward");
    // A stage without a reward holds a null value, which readers must test for.
    out[i].rewardData = reward == stages[i].end() ? Json() : *reward;
  }
  // A stage without a "quests" array fails before this point, and the earlier stages then remain.
  tables_.CareerStages = std::move(out);
}

void LobbySectionWriters::WriteMatchmakingTextData(const Json& data) {
  // A null section keeps the current texts. Otherwise all six are replaced, and a missing one
  // becomes empty.
  if (data.is_null()) return;
  const std::string path = "matchmaking_texts";
  MatchmakingTexts t;
  t.reconnectingLocalizedString = OptionalText(data, "reconnecting", path);
  t.lookingForBattleLocalizedString = OptionalText(data, "lookingbattle", path);
  t.lookingCoopLocalizedString = OptionalText(data, "lookingcoop", path);
  t.waitingForOpponentLocalizedString = OptionalText(data, "waitingforopponent", path);
  t.matchFoundLocalizedString = OptionalText(data, "matchfound", path);
  t.matchFinishedString = OptionalText(data, "matchisfinished ", path);  // the key ends in a blank
  tables_.matchmakingTexts = std::move(t);
  // The tip and cancel captions come from the localization tables, not from this section, with the
  // English words as fallback. They are refreshed only when a loading screen service is
  // registered.
  if (auto* loading = core::Service<core::LoadingScreenServices>::Get()) {
    loading->SetTexts(core::LocalizationManager::GetTextWithKeyWithDefault(core::LocalizedStringEnum::TIP, "TIP"),
                      core::LocalizationManager::GetTextWithKeyWithDefault(core::LocalizedStringEnum::CANCEL, "CANCEL"));
  }
}

void LobbySectionWriters::WritePassiveEventsData(const Json& data) {
  // A value that is not an array keeps the events of the last load, while an empty array clears
  // them.
  if (!data.is_array()) return;
  std::map<std::string, PassiveEventLobbyData> events;
  for (size_t i = 0; i < data.size(); ++i) {
    const Json& e = data[i];
    if (!e.is_object()) continue;
    const std::string path = At(std::string("passive_events"), i);
    PassiveEventLobbyData d;
    // The id is both the map key and part of the error text, so it is held apart from the record
    // that is moved. Events without an id share the empty key, so a second one counts as a repeat.
    const std::string id = OptionalText(e, "id", path);
    d.eventType = Optional<int32_t>(e, "passive_event_type", 0, path);
    d.eventStartDate = Optional<int64_t>(e, "start_date", 0, path);
    d.eventEndDate = Optional<int64_t>(e, "end_date", 0, path);
    d.eventThreshold = Optional<int32_t>(e, "threshold", 0, path);
    d.eventIcon = Optional<int32_t>(e, "event_icon", 0, path);
    d.eventPopUpHeader = OptionalText(e, "popup_header", path);
    d.eventPopUpSubHeader = OptionalText(e, "popup_subheader", path);
    d.eventPopUpInfo = OptionalText(e, "popup_info", path);
    d.eventAssetId = OptionalText(e, "event_asset", path);
    if (!events.emplace(id, std::move(d)).second) Fail(At(path, "id"), "\"" + id + "\" repeats an earlier passive event");
  }
  // A repeated id fails before this line, so the previous events stay as a whole.
  tables_.passiveEventLobbyData = std::move(events);
}

void LobbySectionWriters::WriteAfkDetectorConfigData(const Json& data) {
  // Anything but an object turns the system off, so a missing configuration does not leave an
  // earlier "on" in force.
  const bool enabled = data.is_object() ? Optional<bool>(data, "is_enabled", false, "afk_detector_config") : false;
  // With no user present the setting is dropped, not kept for later.
  if (auto* user = core::User::Instance()) user->IsCoopBanSystemActive = enabled;
}

}  // namespace backend::lobby
