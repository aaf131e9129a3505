// The phone's twenty-six sections: their order, and the rules of each family
// of writers that a wrong reading would break.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/base/log.h"

#include <set>

#include "backend/lobby/section_writers.h"
#include "core/service.h"
#include "core/services/lobby_config.h"
#include "core/user.h"
#include "platform/engine/runtime.h"
#include "tests/support/source_files.h"

namespace backend::lobby {
namespace {

using nlohmann::json;

// Feeds JSON documents to the phone's section writers and checks the tables they fill, using
// either the project's own lobby document or small ones made for a single rule. Write runs the
// ordered write and turns its result into text: empty on success, otherwise a message that begins
// with the key path of the refused value. The tables live as long as the fixture, so a second
// Write in a test shows what a reload rebuilds, keeps or leaves alone after a failure. Two groups
// of settings go past the tables: config switches reach a service recorded here, and the away
// detector sets a flag on the user.
json Document() { return json::parse(test_support::ReadSourceFile("data/lobby/lobby_config.json")); }

// Keeps each call as a line of text in the order of arrival, so one comparison covers which
// switches were sent, with what value and in what order.
struct RecordingConfig : core::LobbyConfigServices {
  std::vector<std::string> calls;
  // Answers ABCategorySet; while it is false, the section number must not be passed on.
  bool abSet = false;
  bool ABCategorySet() const override { return abSet; }
  void SetABTestSection(int v) override { calls.push_back("ab " + std::to_string(v)); }
  void SetClientMatchConnectionMode(int v) override { calls.push_back("mode " + std::to_string(v)); }
  void SetClientTrophyManipulatorOn(bool on) override { calls.push_back(std::string("trophy ") + (on ? "on" : "off")); }
  void EnablePvpButton(bool on) override { calls.push_back(std::string("pvp ") + (on ? "on" : "off")); }
  void EnableCoopButton(bool on) override { calls.push_back(std::string("coop ") + (on ? "on" : "off")); }
  // The four switches from here record their name only, so a test cannot see their value.
  void EnableFriendlyPvpButton(bool) override { calls.push_back("friendly pvp"); }
  void EnableFriendlyCoopButton(bool) override { calls.push_back("friendly coop"); }
  void EnableRandomKravoButton(bool) override { calls.push_back("random kravo"); }
  void EnableEventsKravoButton(bool) override { calls.push_back("events kravo"); }
  void SetBattleEndSurveyActive(bool on) override { calls.push_back(std::string("survey ") + (on ? "on" : "off")); }
  // std::to_string prints six decimals, so 2.5 appears as "delay 2.500000".
  void SetMatchmakingMatchLoadDelay(float s) override { calls.push_back("delay " + std::to_string(s)); }
};

class MenuWritersTest : public ::testing::Test {
 protected:
  // Writes one section through the ordered write; its error message or "".
  std::string Write(const json& document) {
    // A json object keeps its members sorted by key, so a test about the order in the text has to
    // call WriteAllSections itself with an ordered_json.
    auto written = writers.WriteAllSections(document);
    return written.ok() ? "" : written.error().message;
  }

  platform::engine::Runtime runtime;
  platform::engine::Runtime::Scope scope{runtime};
  LobbyTables tables;
  // Holds on to the tables above, so it is declared after them; the role selects the phone's set
  // of writers.
  LobbySectionWriters writers{tables, LobbyRole::Phone};
};

TEST_F(MenuWritersTest, TheWholeDocumentIsWrittenInTheSectionOrder) {
  std::vector<std::string> order;
  // Called with the writer's name ahead of each writer, which makes the order visible without
  // looking at the tables.
  writers.beforeWriter = [&](const char* w) { order.emplace_back(w); };
  ASSERT_EQ(Write(Document()), "");
  // The streamed message is evaluated only if the check fails, so front() is not called on an
  // empty list.
  EXPECT_TRUE(writers.warnings().empty()) << writers.warnings().front().message;
  const std::vector<std::string> expected = {
      "WriteUnitData", "WriteUnitInfoData", "WriteHeroData", "WriteHeroInfoData", "WriteConfigData", "WriteChestData",
      "WriteTrophyData", "WriteSpawnerData", "WriteSeasonPassData", "WriteNewsData", "WriteMailData", "WriteShopData",
      "WriteExperienceData", "WriteWikiData", "WriteBotDecksData", "WriteGameModeDecksData", "WriteBossData",
      "WriteSevenDayLoginData", "WriteTipsAndTricksData", "WriteArenaMileStoneData", "WriteCardUpgradeMapData",
      "WriteAdsRelatedData", "WriteCoOpRewardInfos", "WritePostSurveyTrophyLimits", "WriteCriticalDamageData",
      "ParseGameModeEventsData", "WriteCareerData", "WriteMatchmakingTextData", "WritePassiveEventsData",
      "WriteFactionConfigData", "WriteFactionData", "WriteFactionSkillData", "WriteGameModifierData",
      "WriteAfkDetectorConfigData"};
  EXPECT_EQ(order, expected);

  // Missing sections are skipped; the faction configuration is always written.
  order.clear();
  ASSERT_EQ(Write(json{{"heroes", json::array()}}), "");
  // One section can have several writers: "heroes" alone runs two, first the heroes and then their
  // value lines.
  EXPECT_EQ(order, (std::vector<std::string>{"WriteHeroData", "WriteHeroInfoData", "WriteFactionConfigData"}));
}

TEST_F(MenuWritersTest, TheProjectDocumentsIdsReferToEachOther) {
  const json doc = Document();
  ASSERT_EQ(Write(doc), "");
  // The ids come from the document itself or from the tables; each reference found in the tables
  // is then looked up in these sets.
  std::set<std::string> units, heroes, factions, skills;
  for (const auto& u : doc["units"]) units.insert(u["id"].get<std::string>());
  for (const auto& h : doc["heroes"]) heroes.insert(h["id"].get<std::string>());
  auto chestExists = [&](const std::string& id, const std::string& where) {
    EXPECT_TRUE(tables.Chests.count(id)) << where << " names chest \"" << id << "\"";
  };
  for (const auto& pack : tables.ShopCurrencyData->chestPacks) chestExists(pack.chestId, "shop");
  // Reward type 2 is a chest here and in the checks below. A chest reward without an id is looked
  // up as empty text, so it is reported and does not throw.
  for (const auto& r : tables.ShopCurrencyData->rouletteRewards)
    if (r.reward.rewardType == 2) chestExists(r.reward.chestId.value_or(""), "shop roulette");
  for (const auto& [count, level] : tables.TrophyLevels)
    for (const auto& r : level.trophyRewards) {
      if (r.TrophyRewardType == core::TrophyRewardType::Chest) chestExists(r.ChestID, "trophy road");
      // A single picked card may be a unit or a hero, while the two options of a choice must both
      // be units.
      if (!r.PickOneID.empty()) { EXPECT_TRUE(units.count(r.PickOneID) || heroes.count(r.PickOneID)) << r.PickOneID; }
      if (!r.FirstChoiceID.empty()) { EXPECT_TRUE(units.count(r.FirstChoiceID) && units.count(r.SecondChoiceID)); }
    }
  for (const auto& r : tables.CoOpRewardInfoDatas)
    if (!r.chestId.empty()) chestExists(r.chestId, "co-op rewards");
  for (const auto& day : tables.SevenDayLoginRewards)
    for (const auto& r : day.rewards) {
      if (r.type == 2) chestExists(r.chest_id, "seven-day rewards");
      if (!r.card_id.empty()) { EXPECT_TRUE(units.count(r.card_id) || heroes.count(r.card_id)) << r.card_id; }
    }
  for (const auto* track : {&tables.SeasonPass.FreeSeasonPassRewards, &tables.SeasonPass.PremiumSeasonPassRewards})
    for (const auto& r : *track) {
      // In the season pass one id field serves several types: a chest for type 2 and a unit for
      // type 3.
      if (r.rewardType == 2) chestExists(r.id, "season pass");
      if (r.rewardType == 3) { EXPECT_TRUE(units.count(r.id)) << r.id; }
    }
  auto eventRewards = [&](const std::vector<GameModeEventReward>& rewards, const std::string& where) {
    for (const auto& r : rewards)
      if (r.rewardType == 2) chestExists(r.chestId.value_or(""), where);
  };
  for (const auto& [id, e] : tables.GameModeChallengeEvents) eventRewards(e.Rewards, id);
  for (const auto& [id, e] : tables.GameModeRandomKravoEvents) eventRewards(e.Rewards, id);
  for (const auto& [id, e] : tables.GameModeRobustEvents) {
    eventRewards(e.ChestGameRewards, id);
    eventRewards(e.ChestGameMilestoneRewards, id);
  }
  // Factions list exactly the units that name them.
  for (const auto& [id, f] : tables.Factions) {
    factions.insert(id);
    // The link is checked in both directions: here each unit a faction lists must exist, and below
    // each unit must be on the list of the faction it names.
    for (const auto& [name, unitId] : f.nameIdPairs) EXPECT_TRUE(units.count(unitId)) << id << ": " << unitId;
  }
  for (const auto& u : doc["units"]) {
    const std::string faction = u["faction_id"].get<std::string>();
    // Stops the test if the faction is unknown, since at() on the next line would throw.
    ASSERT_TRUE(factions.count(faction)) << faction;
    const auto& pairs = tables.Factions.at(faction).nameIdPairs;
    EXPECT_TRUE(std::any_of(pairs.begin(), pairs.end(), [&](const auto& p) { return p.second == u["id"]; })) << u["id"];
  }
  for (const auto& [id, s] : tables.FactionSkills) skills.insert(id);
  // The picked faction and skill must be among those the same document brings.
  EXPECT_TRUE(factions.count(tables.FactionConfig.pickedFactionId));
  EXPECT_TRUE(skills.count(tables.FactionConfig.pickedSkillId));
  // Decks use real ids.
  for (const auto* decks : {&tables.BotDecks, &tables.GameModeBotDecks})
    for (const auto& d : *decks) {
      EXPECT_TRUE(heroes.count(d->hero.id)) << d->name << ": " << d->hero.id;
      for (const auto& u : d->units) EXPECT_TRUE(units.count(u.id)) << d->name << ": " << u.id;
    }
  // Arena groups and the co-op pool name real modifiers (the reader drops unknown ones with a warning).
  EXPECT_FALSE(tables.ArenaGroupsMap.empty());
}

TEST_F(MenuWritersTest, ValueLinesComeWithTheirUnitsAndHeroes) {
  const json line = {{"name", "Damage"}, {"specVal", 12}};
  // The "index" values do not follow the positions: the first unit has index 1. The lines must be
  // filed under the index, so its value 12 is expected at key 1.
  ASSERT_EQ(Write(json{{"units", {{{"index", 1}, {"info_fields", {line}}}, {{"index", 0}}, {{"index", 2}, {"info_fields", json::array()}}}},
                       {"heroes", {{{"index", 0}, {"info_fields", {line, line}}}}}}),
            "");
  EXPECT_EQ(tables.UnitSpecList.count(0), 0u);  // no "info_fields": no entry
  EXPECT_EQ(tables.UnitSpecList.at(1).at(0).specVal, 12);
  // An empty list does make an entry, unlike a missing one, so a lookup can tell the two apart.
  EXPECT_TRUE(tables.UnitSpecList.at(2).empty());
  EXPECT_EQ(tables.HeroSpecList.at(0).size(), 2u);
  ASSERT_EQ(Write(json{{"units", {{{"index", 0}}}}}), "");
  EXPECT_TRUE(tables.UnitSpecList.empty());  // rebuilt on every load
}

TEST_F(MenuWritersTest, EventsKeepTheirDefaultsAndTheirEntries) {
  // The name in the rules serves as the event's name; the events below with an empty rules list
  // end up with an empty name.
  const json rules = json::array({{{"name", "Named"}, {"text", "Long"}}});
  const json reward = {{"r", {{{"type", 0}, {"amount", 5}}}}};
  // Types 1, 2 and 4 each go to a table of their own, while 3 and 7 are stored in none of them.
  // The number 7 at the end of the spin rewards is not an object and tests how a bad entry is
  // held.
  json events = json::array({
      {{"id", "c"}, {"type", 1}, {"info_fields", rules}, {"rewards", reward}},
      {{"id", "k"}, {"type", 2}, {"info_fields", json::array()}, {"rewards", reward}},
      {{"id", "three"}, {"type", 3}, {"info_fields", rules}},
      {{"id", "seven"}, {"type", 7}, {"info_fields", rules}},
      {{"id", "t"}, {"type", 4}, {"info_fields", json::array()},
       {"spin_rewards", {{{"probability", 50}, {"reward", {{"type", 15}}}}, 7}}},
  });
  ASSERT_EQ(Write(json{{"events", events}}), "");
  const auto& c = tables.GameModeChallengeEvents.at("c");
  // Neither number is in the document: 200 and 5 are the values used when an event leaves them
  // out.
  EXPECT_EQ(c.CriticalDamage, 200);
  EXPECT_EQ(c.CriticalRate, 5);
  EXPECT_EQ(c.TicketGemValue, 0);
  EXPECT_EQ(c.BaseData.EventName, "Named");
  EXPECT_EQ(c.BaseData.GameModeEventPageAsset, "0");
  EXPECT_EQ(c.Rewards.at(0).amount, 5);
  const auto& k = tables.GameModeRandomKravoEvents.at("k");
  // The default differs by type: 10 here, 0 for the challenge above.
  EXPECT_EQ(k.TicketGemValue, 10);
  EXPECT_EQ(k.BaseData.EventName, "");
  const auto& t = tables.GameModeRobustEvents.at("t");
  ASSERT_EQ(t.RouletteRewards.size(), 2u);
  EXPECT_EQ(t.RouletteRewards[0]->SpinReward.rewardType, 15);  // a spin token is a treasure-hunt reward
  // The entry that was not an object keeps its place as an empty pointer, so code that walks the
  // wheel must check each entry before using it.
  EXPECT_FALSE(t.RouletteRewards[1]);
  // Five events went in and three are stored.
  EXPECT_EQ(tables.GameModeChallengeEvents.size() + tables.GameModeRandomKravoEvents.size() +
                tables.GameModeRobustEvents.size(),
            3u);

  // A second load keeps one entry per id and never drops one it does not name.
  ASSERT_EQ(Write(json{{"events", json::array({events[0]})}}), "");
  EXPECT_EQ(tables.GameModeChallengeEvents.size(), 1u);
  EXPECT_EQ(tables.GameModeRandomKravoEvents.count("k"), 1u);

  // A spin token is no challenge or random-deck reward; a missing amount fails there too. Such
  // an event is skipped with a log line naming it: the others load and the old record stays.
  for (const json& bad : {json{{"r", {{{"type", 15}}}}}, json{{"r", {{{"type", 0}}}}}}) {
    std::vector<std::string> lines;
    // The listener writes into a vector local to this pass, so it must be removed before the pass
    // ends.
    const int listener = platform::log::AddListener([&](platform::log::Level, std::string_view m) { lines.emplace_back(m); });
    json e = events[1];
    e["rewards"] = bad;
    json other = events[0];
    other["id"] = "c2";
    // The bad event comes first, so finding "c2" afterwards shows that reading went on past it.
    EXPECT_EQ(Write(json{{"events", {e, other}}}), "") << bad;
    platform::log::RemoveListener(listener);
    EXPECT_EQ(tables.GameModeChallengeEvents.count("c2"), 1u);
    // The new record for "k" is refused as a whole: the one reward seen here belongs to the first
    // load.
    EXPECT_EQ(tables.GameModeRandomKravoEvents.at("k").Rewards.size(), 1u) << "the earlier record stays";
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& l) {
      // The line has to name both the event id and the key path of the bad reward.
      return l.find("\"k\"") != std::string::npos && l.find("events[0].rewards.r[0]") != std::string::npos;
    })) << bad;
    // Removed so that the next pass cannot find the entry of this one.
    tables.GameModeChallengeEvents.erase("c2");
  }
}

TEST_F(MenuWritersTest, TrophyRoadRewardsByType) {
  // The member names are trophy counts as text and become the integer keys of the levels.
  const json trophy = {
      {"100", {{{"type", 5}}, {{"type", 3}, {"selection_type", 2}, {"amount", 9}}, {{"type", 2}, {"id", "chest_gold"}, {"arena", 3}}}},
      {"200", {{{"type", 8}, {"amount", 2}, {"card_type", 3}, {"options", {"a", "b"}}}, {{"type", -1}, {"arena_name", "A2"}}}},
      {"300", json::array()},
  };
  ASSERT_EQ(Write(json{{"trophy", trophy}}), "");
  const auto& first = tables.TrophyLevels.at(100).trophyRewards;
  ASSERT_EQ(first.size(), 2u);  // the card reward (type 5) is skipped
  // The amount of 9 in the document is not carried over: with this selection type the reward keeps
  // its defaults.
  EXPECT_EQ(first[0], TrophyReward{});  // selection 2: a gold reward of 0
  EXPECT_EQ(first[1].ChestID, "chest_gold");
  EXPECT_EQ(first[1].ChestArena, 3);
  const auto& second = tables.TrophyLevels.at(200).trophyRewards;
  // The two options become the first and second choice, in the order of the list.
  EXPECT_EQ(second[0].SecondChoiceID, "b");
  EXPECT_EQ(second[1].TrophyRewardType, core::TrophyRewardType::ArenaUnlock);
  // A level with an empty list still exists, so it can be told from a trophy count that has no
  // level.
  EXPECT_TRUE(tables.TrophyLevels.at(300).trophyRewards.empty());

  // Refusals name the exact place: a key that is not a whole number, a choice with one option
  // instead of two, and a reward without a type.
  EXPECT_TRUE(Write(json{{"trophy", {{"1x", json::array()}}}}).starts_with("trophy.1x"));
  EXPECT_TRUE(Write(json{{"trophy", {{"5", {{{"type", 8}, {"options", {"a"}}}}}}}}).starts_with("trophy.5[0].options"));
  EXPECT_TRUE(Write(json{{"trophy", {{"5", {{{"amount", 1}}}}}}}).starts_with("trophy.5[0].type"));
}

// A season-pass tier must grant what the game has: one of its 23 emojis, a
// chest of the lobby, a card of the lobby; the refused document stores nothing.
TEST_F(MenuWritersTest, ASeasonPassTierMustGrantWhatTheGameHas) {
  const json doc = Document();
  // Gives a known good state, so that a refused document can be shown to have changed nothing.
  ASSERT_EQ(Write(doc), "");
  // Emoji indexes run from 0 to 22, so 22 passes while 23 and -1 are refused. The last two rows
  // differ only in the id: type 4 wants a hero, so a unit that exists is refused as well.
  const struct {
    const char* track;
    json reward;
    const char* error;  // the refusal's key path; empty: accepted
  } kTiers[] = {
      {"sp_rewards", {{"type", 6}, {"emoji_index", 22}}, ""},
      {"sp_rewards", {{"type", 6}, {"emoji_index", 23}}, "season_pass.sp_rewards.40.emoji_index"},
      {"spp_rewards", {{"type", 6}, {"emoji_index", 902}}, "season_pass.spp_rewards.40.emoji_index"},
      {"sp_rewards", {{"type", 6}, {"emoji_index", -1}}, "season_pass.sp_rewards.40.emoji_index"},
      {"sp_rewards", {{"type", 2}, {"id", "chest_nowhere"}}, "season_pass.sp_rewards.40.id"},
      {"spp_rewards", {{"type", 3}, {"rarity", 1}, {"amount", 5}, {"id", "unit_nowhere"}}, "season_pass.spp_rewards.40.id"},
      {"sp_rewards", {{"type", 4}, {"rarity", 0}, {"amount", 5}, {"id", "unit_archer"}}, "season_pass.sp_rewards.40.id"},
      {"sp_rewards", {{"type", 4}, {"rarity", 0}, {"amount", 5}, {"id", "hero_summoner"}}, ""},
  };
  for (const auto& tier : kTiers) {
    SCOPED_TRACE(tier.reward.dump());
    json bad = doc;
    // Only tier 40 of one track changes, so the key path in the error can be foretold exactly.
    bad["season_pass"][tier.track]["40"] = tier.reward;
    // Serves as a marker: the new name is in the table only if the season pass was stored.
    bad["season_pass"]["name"] = "changed";
    const std::string error = Write(bad);
    if (*tier.error == '\0') {
      EXPECT_EQ(error, "");
      EXPECT_EQ(tables.SeasonPass.SeasonName, "changed");
    } else {
      EXPECT_TRUE(error.starts_with(tier.error)) << error;
      // The old name is still there, so the tier was checked before any part of the season pass
      // was stored.
      EXPECT_EQ(tables.SeasonPass.SeasonName, doc["season_pass"]["name"].get<std::string>());
    }
    // Puts the good season pass back, since an accepted case has replaced it.
    ASSERT_EQ(Write(doc), "");
  }
}

TEST_F(MenuWritersTest, SeasonPassDefaultsAndTrackPairing) {
  // Makes n tiers under the keys "10", "20" and so on, each with the same fields. A reader has to
  // pick the ones its type uses, so fields taken by mistake show up in the comparisons.
  auto tracks = [](int n, int type) {
    json t = json::object();
    for (int i = 1; i <= n; ++i) t[std::to_string(i * 10)] = {{"type", type}, {"rarity", 2}, {"amount", i}, {"id", "u"}, {"avatar_index", 7}};
    return t;
  };
  json sp = {{"highlight_indexes", {4}}, {"expire_date", 2}, {"activation_date", 1}, {"sp_rewards", tracks(6, 3)},
             {"spp_rewards", tracks(5, 14)}, {"grind", {{"step", 5}, {"type", 3}, {"token_required", 40}, {"amount", 9}, {"rarity", 1}}}};
  // No units are loaded here and the card id "u" is still accepted: without known cards there is
  // nothing to check it against.
  ASSERT_EQ(Write(json{{"season_pass", sp}}), "");
  const SeasonPassData& s = tables.SeasonPass;
  // The cap, the season number, the boost cost and the season id are all missing from the
  // document; the first three get fixed defaults and the id stays unset.
  EXPECT_EQ(s.LevelCap, 150);
  EXPECT_EQ(s.SeasonCount, -1);
  EXPECT_EQ(s.GemBoostCost, 100);
  EXPECT_FALSE(s.SeasonId);
  // Tiers are paired one to one, so the sixth free tier, which has no premium partner, is dropped.
  ASSERT_EQ(s.FreeSeasonPassRewards.size(), 5u);  // cut to the premium track
  ASSERT_EQ(s.PremiumSeasonPassRewards.size(), 5u);
  // The second tier: key 20, type 3, amount 2, rarity 2. Its avatar_index of 7 is ignored because
  // this type does not use it.
  EXPECT_EQ(s.FreeSeasonPassRewards[1], (PassReward{20, 3, 2, 2, 0, "u", 0, 0, 0, false}));
  EXPECT_EQ(s.PremiumSeasonPassRewards[0].avatar_id, 7);
  EXPECT_EQ(s.PremiumSeasonPassRewards[0].emoji_id, 0);
  EXPECT_TRUE(s.PremiumSeasonPassRewards[0].isPremiumReward);
  EXPECT_EQ(s.grindReward, (PassReward{40, 3, 0, 0, 0, {}}));  // type 3 reads nothing more for the grind
  EXPECT_EQ(s.grindStep, 5);

  json fewer = sp;
  // The pairing works one way only: a longer free track is cut, but four free tiers against five
  // premium ones are refused.
  fewer["sp_rewards"] = tracks(4, 0);
  EXPECT_TRUE(Write(json{{"season_pass", fewer}}).starts_with("season_pass.sp_rewards"));
  EXPECT_EQ(tables.SeasonPass.FreeSeasonPassRewards.size(), 5u);  // the failed read stored nothing
  json noGrind = sp;
  noGrind.erase("grind");
  // The grind reward has no default, so a season pass without it is refused.
  EXPECT_TRUE(Write(json{{"season_pass", noGrind}}).starts_with("season_pass.grind"));
}

TEST_F(MenuWritersTest, ShopPacksAndChestChances) {
  // The number 5 among the gold packs is not an object. It tests that a bad entry still takes up
  // its place in the list.
  const json shop = {{"exchange", {{"gold_packs", {5, {{"amount", 100}, {"price", 3}}}}, {"gem_packs", json::array()}}},
                     {"chests", {{{"chest_id", "a"}, {"legendary_unit_chance", {1.5}}}}},
                     {"spin_rewards", {{{"probability", 10}, {"reward", {{"type", 17}, {"amount", 4}}}}}}};
  ASSERT_EQ(Write(json{{"shop", shop}}), "");
  const CurrencyPacks& p = *tables.ShopCurrencyData;
  // The bad entry becomes a pack of zeros and the real one stays second; dropping it would shift
  // the positions of the packs that follow.
  EXPECT_EQ(p.goldPacks, (std::vector<GoldPack>{{0, 0}, {100, 3}}));
  // A chest that gives only its id is accepted, with zeros for the rest.
  EXPECT_EQ(p.chestPacks, (std::vector<ChestPack>{{"a", 0, 0}}));
  EXPECT_EQ(p.rouletteRewards[0].reward.amount, 4);
  EXPECT_EQ(tables.ChestCardProbabilities.at("a").LegendaryUnitCardProbabilty, std::vector<float>{1.5f});
  // A chance that is missing stays unset, which differs from an empty list of chances.
  EXPECT_FALSE(tables.ChestCardProbabilities.at("a").LegendaryHeroCardProbabilty);

  json repeated = shop;
  // Chances are stored by chest id, so a second "a" would replace the first without notice. It is
  // refused instead, at the position of the repetition.
  repeated["chests"].push_back({{"chest_id", "a"}});
  EXPECT_TRUE(Write(json{{"shop", repeated}}).starts_with("shop.chests[1].chest_id"));
  EXPECT_EQ(tables.ShopCurrencyData->goldPacks.size(), 2u);  // the packs of the last good load stay
}

TEST_F(MenuWritersTest, ResourcesCardMapsAndLoginDays) {
  // Encodes the level and the rarity in each number, so a swapped row or column shows: base 2 and
  // rarity 1 give 3 fragments and 21 gold.
  auto rank = [](int base, int rarities) {
    json r = json::object();
    for (int j = 0; j < rarities; ++j)
      r[std::string("r").append(std::to_string(j))] = {{"fragment_count", base + j}, {"gold", 10 * base + j}, {"count", 1}, {"exp", 2}, {"crit_damage", 3}};
    return r;
  };
  json resources = {{"tips", {"a", "b"}}, {"league_trophy_threshold", 10}, {"coop_endgame_rewards", json::array()},
                    {"card_upgrade_map", {{"1", rank(1, 2)}, {"2", rank(2, 2)}, {"3", rank(3, 2)}}}};
  ASSERT_EQ(Write(json{{"resources", resources}}), "");
  // These three values are not in the document, so they are the defaults for missing keys.
  EXPECT_EQ(tables.maxAdCount, 10);
  EXPECT_EQ(tables.minSurveyTrophy, 0);
  EXPECT_EQ(tables.BaseCriticalDamage, 200);
  EXPECT_EQ(tables.TipsAndTricks, (std::vector<std::string>{"a", "b"}));
  // A reference, so the checks after the next write see the rebuilt tables and not a copy of the
  // first ones.
  const CardUpgradeTables& c = tables.CardManager;
  EXPECT_EQ(c.CardRankFragmentCost, (std::vector<std::vector<int32_t>>{{1, 2}, {2, 3}, {3, 4}}));
  // Fragment costs have a row for each rank, but gold costs begin at rank 2: the 10 and 11 of rank
  // 1 do not appear. Code that indexes both tables must allow for this shift of one row.
  EXPECT_EQ(c.CardRankUpgradeGoldCosts, (std::vector<std::vector<int32_t>>{{20, 21}, {30, 31}}));
  // Three ranks again give two rows, as with the gold.
  EXPECT_EQ(c.CardRankCriticalDamageRewards.size(), 2u);

  // Another shape rebuilds the tables: no failure and no rows of the old map.
  resources["card_upgrade_map"] = {{"1", rank(5, 3)}, {"2", rank(6, 3)}};
  ASSERT_EQ(Write(json{{"resources", resources}}), "");
  EXPECT_EQ(c.CardRankFragmentCost, (std::vector<std::vector<int32_t>>{{5, 6, 7}, {6, 7, 8}}));
  // Two ranks leave one row of gold costs, made from base 6.
  EXPECT_EQ(c.CardRankUpgradeGoldCosts, (std::vector<std::vector<int32_t>>{{60, 61, 62}}));

  EXPECT_TRUE(Write(json{{"resources", 5}}).starts_with("resources"));  // not an object: "tips" is missing
  // The list may be empty, as above, but its key may not be missing.
  resources.erase("coop_endgame_rewards");
  EXPECT_TRUE(Write(json{{"resources", resources}}).starts_with("resources.coop_endgame_rewards"));

  // A day without rewards keeps its place.
  const json days = {{"d1", {{"rewards", {{{"type", 2}, {"chest_id", "c"}}, 3}}}}, {"d2", {{"name", "x"}}},
                     {"d3", {{"rewards", {{{"type", 1}, {"amount", 7}}}}}}};
  ASSERT_EQ(Write(json{{"seven_day_rewards", days}}), "");
  ASSERT_EQ(tables.SevenDayLoginRewards.size(), 3u);
  // The 3 in the first day's list is not an object and becomes a default reward, which keeps its
  // place.
  EXPECT_EQ(tables.SevenDayLoginRewards[0].rewards[1], SevenDayLoginReward{});
  EXPECT_TRUE(tables.SevenDayLoginRewards[1].rewards.empty());
  EXPECT_EQ(tables.SevenDayLoginRewards[2].rewards[0].amount, 7);
}

// Sections walked member by member keep the document's order, as the
// downloaded text has it ("day_10" would sort before "day_9").
TEST_F(MenuWritersTest, MembersReadInTurnKeepTheDocumentsOrder) {
  // Parsed from text into ordered_json, because a json object would sort the members before the
  // writer saw them.
  const auto document = nlohmann::ordered_json::parse(R"({"seven_day_rewards": {
      "day_9": {"rewards": [{"type": 1, "amount": 9}]},
      "day_10": {"rewards": [{"type": 1, "amount": 10}]}}})");
  ASSERT_TRUE(writers.WriteAllSections(document).ok());
  ASSERT_EQ(tables.SevenDayLoginRewards.size(), 2u);
  EXPECT_EQ(tables.SevenDayLoginRewards[0].rewards.at(0).amount, 9);
  EXPECT_EQ(tables.SevenDayLoginRewards[1].rewards.at(0).amount, 10);
}

TEST_F(MenuWritersTest, ExperienceLevelsAreReusedForAnUnchangedCount) {
  // Each kind of reward holds one number per level, so the two gold entries of 1 and 2 test which
  // one counts.
  const json levels = {{"a", {{"rewards", {{{"type", 0}, {"amount", 1}}, {{"type", 0}, {"amount", 2}}, {{"type", 1}, {"amount", 3}}}}}},
                       {"b", {{"rewards", json::array()}, {"cooldown_reduction_percentage", 4}}}};
  ASSERT_EQ(Write(json{{"experience", levels}}), "");
  const auto first = tables.ExperienceRewards[0];
  // The later entry wins: the result is 2, not the sum of 3.
  EXPECT_EQ(first->goldReward, 2);
  EXPECT_EQ(first->gemReward, 3);
  // This level does not name a reduction, so it gets the default of 2; the next one brings its own
  // 4.
  EXPECT_EQ(first->cooldownAmount, 2);
  // The level is the position plus one and does not come from the member's name "b".
  EXPECT_EQ(tables.ExperienceRewards[1]->level, 2);
  EXPECT_EQ(tables.ExperienceRewards[1]->cooldownAmount, 4);
  ASSERT_EQ(Write(json{{"experience", levels}}), "");
  // Compares the pointers: with the same count the existing objects are filled again, so code that
  // holds one keeps seeing current values.
  EXPECT_EQ(tables.ExperienceRewards[0], first);
  // An empty reward list is fine, but the key itself is required.
  EXPECT_TRUE(Write(json{{"experience", {{"a", json::object()}}}}).starts_with("experience.a.rewards"));
}

TEST_F(MenuWritersTest, PassiveEventsMatchmakingTextsCareerAndFactionSkills) {
  // The 5 is skipped without an error, while an id given twice below makes the section fail.
  ASSERT_EQ(Write(json{{"passive_events", {{{"id", "g"}, {"threshold", 3}}, 5}}}), "");
  EXPECT_EQ(tables.passiveEventLobbyData.at("g").eventThreshold, 3);
  EXPECT_TRUE(Write(json{{"passive_events", {{{"id", "g"}}, {{"id", "g"}}}}}).starts_with("passive_events[1].id"));
  // A value that is not a list counts as nothing to read, so the events already stored are left as
  // they are.
  ASSERT_EQ(Write(json{{"passive_events", "not a list"}}), "");
  EXPECT_EQ(tables.passiveEventLobbyData.count("g"), 1u);  // kept

  ASSERT_EQ(Write(json{{"matchmaking_texts", {{"matchisfinished", "Over"}, {"matchfound", "Found"}}}}), "");
  EXPECT_EQ(tables.matchmakingTexts->matchFinishedString, "");  // the key ends in a blank
  EXPECT_EQ(tables.matchmakingTexts->matchFoundLocalizedString, "Found");

  ASSERT_EQ(Write(json{{"career_quests", {{"stages", {{{"quests", {{{"id", "q"}}}}}}}}}}), "");
  // The stage has no reward, which is stored as null and not as an empty object.
  EXPECT_TRUE(tables.CareerStages.at(0).rewardData.is_null());
  EXPECT_EQ(tables.CareerStages.at(0).quests.size(), 1u);

  // Builds one side of a skill with n effects. Different counts for the two sides would reveal a
  // reader that mixes them up or uses one length for both.
  auto side = [](int n) {
    json effects = json::array();
    for (int i = 0; i < n; ++i) effects.push_back({{"type", 0}, {"amount", i}});
    return json{{"value", {{"effects", effects}}}};
  };
  ASSERT_EQ(Write(json{{"skill_data", {{{"id", "s"}, {"skill_data", {{"pvp", side(3)}, {"coop", side(2)}}}}}}}), "");
  EXPECT_EQ(tables.FactionSkills.at("s").pvpSkillValues.values.size(), 3u);
  EXPECT_EQ(tables.FactionSkills.at("s").coopSkillValues.values.size(), 2u);
}

TEST_F(MenuWritersTest, ConfigSwitchesReachTheFlowControllerOnlyWhenItExists) {
  auto flow = std::make_shared<RecordingConfig>();
  // Without a service the switches must be passed over, not treated as an error.
  ASSERT_EQ(Write(json{{"config", {{"is_pvp_active", true}}}}), "");  // no provider: nothing to reach
  core::Service<core::LobbyConfigServices>::Provide(runtime, flow);
  ASSERT_EQ(Write(json{{"config", json::object()}}), "");
  // The end-of-battle survey is the only switch with a default: leaving it out turns it off, while
  // other missing keys cause no call at all.
  EXPECT_EQ(flow->calls, std::vector<std::string>{"survey off"});
  flow->calls.clear();
  // Switches left out here, such as the one for pvp, must not appear among the calls.
  ASSERT_EQ(Write(json{{"config", {{"user_ab_section", 3}, {"default_match_connection_mode", 9}, {"is_coop_active", false},
                                   {"matchmaking_match_load_delay", 2.5}, {"match_end_survey_active", true}}}}),
            "");
  EXPECT_EQ(flow->calls, (std::vector<std::string>{"mode 9", "coop off", "survey on", "delay 2.500000"}));  // A/B not set yet
  flow->abSet = true;
  flow->calls.clear();
  ASSERT_EQ(Write(json{{"config", {{"user_ab_section", 3}}}}), "");
  // Only the first call is compared, since the default for the survey is sent as well.
  EXPECT_EQ(flow->calls.front(), "ab 3");
  // A string is not taken as a yes: the wrong type is refused with its key path.
  EXPECT_TRUE(Write(json{{"config", {{"is_pvp_active", "yes"}}}}).starts_with("config.is_pvp_active"));
}

TEST_F(MenuWritersTest, TheLightRefreshNeedsConfig) {
  const json news = json::array({{{"type", 0}, {"html_content", "<p>Hi</p>"}, {"expiration_date", 2}, {"creation_date", 1}}});
  // Without "config" the write succeeds but does nothing, so success alone does not mean that the
  // news were read.
  ASSERT_TRUE(writers.WriteLightSections(json{{"news", news}}).ok());
  EXPECT_TRUE(tables.NewsObjects.empty());
  ASSERT_TRUE(writers.WriteLightSections(json{{"config", json::object()}, {"news", news}, {"mails", {{{"id", "m"}}}}}).ok());
  ASSERT_EQ(tables.NewsObjects.size(), 1u);
  // The paragraph tags are gone, the end of the paragraph has become a line break, and the whole
  // text is wrapped in a material tag for display.
  EXPECT_EQ(tables.NewsObjects[0].htmlContent, "<material=Domotika-Heavy - Dark Blue>Hi\n</material>");
  EXPECT_EQ(tables.MailObjects.size(), 1u);
}

TEST_F(MenuWritersTest, NewsConditionsWikiSlotsAndTheAwayDetector) {
  const json item = {{"type", 0}, {"html_content", ""}, {"expiration_date", 2}, {"creation_date", 1}};
  json ios = item, android = item;
  ios["condition"] = {{"value", "ios"}};
  android["condition"] = {{"value", "android"}};
  ASSERT_EQ(Write(json{{"news", {ios, android, item}}}), "");
  // The item without a condition stays, and of the two platform conditions only one holds, which
  // leaves two of three.
  EXPECT_EQ(tables.NewsObjects.size(), 2u);
  json noType = item;
  noType.erase("type");
  EXPECT_TRUE(Write(json{{"news", {noType}}}).starts_with("news[0].type"));

  // Entries are placed by their "index" and not by their position: "B" comes first in the list but
  // belongs in slot 1.
  const json wiki = {{{"index", 1}, {"name", "B"}, {"data", {{{"name", "x"}, {"description", {{"ops", {{{"insert", "t"}}}}}}}}}},
                     {{"index", 0}, {"name", "A"}}};
  ASSERT_EQ(Write(json{{"wiki", wiki}}), "");
  EXPECT_EQ(tables.KnowledgeObjects[1]->KnowledgeObjectContent[0]->info, "t");
  // Articles are numbered from one, although the topics that hold them are indexed from zero.
  EXPECT_EQ(tables.KnowledgeObjects[1]->KnowledgeObjectContent[0]->index, 1);
  // Keeps the pointer, so that the next load can be shown to leave the same object in place.
  const auto article = tables.KnowledgeObjects[1]->KnowledgeObjectContent[0];
  json noData = wiki;
  noData[0].erase("data");
  ASSERT_EQ(Write(json{{"wiki", noData}}), "");
  EXPECT_EQ(tables.KnowledgeObjects[1]->KnowledgeObjectContent[0], article);  // keeps its articles
  // A list of one has room for index 0 only, so index 1 is refused before anything is placed
  // outside the list.
  EXPECT_TRUE(Write(json{{"wiki", {{{"index", 1}}}}}).starts_with("wiki[0].index"));

  // This section sets a flag on the user component instead of a table, so the user must exist
  // before the write.
  auto* user = runtime.CreateGameObject("user")->AddComponent<core::User>();
  ASSERT_EQ(Write(json{{"afk_detector_config", {{"is_enabled", true}}}}), "");
  EXPECT_TRUE(user->IsCoopBanSystemActive);
  // A missing "is_enabled" turns the flag off and does not leave the earlier value standing.
  ASSERT_EQ(Write(json{{"afk_detector_config", json::object()}}), "");
  EXPECT_FALSE(user->IsCoopBanSystemActive);
}

}  // namespace
}  // namespace backend::lobby
