// Quest objects built from quest JSON: amounts, each type's own key and class,
// analytics properties, composites, and the records the builder refuses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "meta/progression/quest_records.h"
#include "platform/base/log.h"

namespace meta::progression {
namespace {

using nlohmann::json;

// Collects the text of each log message sent while the object lives. The listener captures this,
// so the object must stay where it was built, and the destructor removes the listener before the
// vector is destroyed.
struct LogLines {
  LogLines() : id(platform::log::AddListener([this](platform::log::Level, std::string_view m) { lines.emplace_back(m); })) {}
  ~LogLines() { platform::log::RemoveListener(id); }
  // Declared ahead of id because members are built in this order: the vector must exist before
  // AddListener can deliver a first message.
  std::vector<std::string> lines;
  int id;
};

// The amount key fills each of the two amounts whose own key is missing, one by one. With
// required_amount 10 and amount 7 the quest needs 10 and starts at 7; with both own keys present,
// as in the second row, the 7 is ignored.
TEST(QuestBuilderTest, AmountStandsInOnlyForTheMissingAmountKeys) {
  struct Case {
    json record;
    int required, current;
  } cases[] = {
      {{{"type", 17}, {"amount", 5}}, 5, 5},
      {{{"type", 17}, {"required_amount", 10}, {"current_amount", 3}, {"amount", 7}}, 10, 3},
      {{{"type", 17}, {"required_amount", 10}, {"amount", 7}}, 10, 7},
      {{{"type", 17}, {"current_amount", 2}, {"amount", 9}}, 9, 2},
  };
  for (const Case& c : cases) {
    auto q = QuestBuilder::BuildQuest(c.record, QuestBuilder::kCareer);
    ASSERT_NE(q, nullptr) << c.record.dump();
    EXPECT_EQ(q->requiredAmount, c.required) << c.record.dump();
    EXPECT_EQ(q->amount, c.current) << c.record.dump();
  }
}

TEST(QuestBuilderTest, EachTypeReadsItsOwnKeyIntoItsOwnClass) {
  // Both rarity keys are present with different values, so the 3 expected below can come only from
  // hero_rarity; reading rarity would give 1.
  auto hero = QuestBuilder::BuildQuest({{"type", 65}, {"amount", 1}, {"hero_rarity", 3}, {"rarity", 1}}, "Beginner");
  auto* h = dynamic_cast<ObtainHeroQuest*>(hero.get());
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(h->rarity, 3);
  EXPECT_EQ(h->GetQuestEventProperties()["quest_type"], "ObtainHero");

  auto unit = QuestBuilder::BuildQuest({{"type", 33}, {"amount", 1}, {"rarity", 2}}, "Career");
  auto* u = dynamic_cast<ObtainUnitQuest*>(unit.get());
  ASSERT_NE(u, nullptr);
  EXPECT_EQ(u->rarity, 2);
  EXPECT_EQ(u->GetQuestEventProperties()["quest_type"], "ObtainUnit");

  auto level = QuestBuilder::BuildQuest({{"type", 36}, {"amount", 1}, {"level", 7}}, "Career");
  ASSERT_NE(dynamic_cast<UpgradeUnitsToLevelQuest*>(level.get()), nullptr);
  EXPECT_EQ(dynamic_cast<UpgradeUnitsToLevelQuest*>(level.get())->level, 7);

  auto collection = QuestBuilder::BuildQuest({{"type", 61}, {"amount", 1}, {"collection_rarity", 2}}, "Career");
  ASSERT_NE(dynamic_cast<CompleteEventCollectionQuest*>(collection.get()), nullptr);
  EXPECT_EQ(dynamic_cast<CompleteEventCollectionQuest*>(collection.get())->rarity, 2);

  auto faction = QuestBuilder::BuildQuest({{"type", 60}, {"amount", 1}}, "Career");
  ASSERT_NE(dynamic_cast<ObtainCardFromFaction*>(faction.get()), nullptr);
  EXPECT_EQ(dynamic_cast<ObtainCardFromFaction*>(faction.get())->factionId, "");

  auto gold = QuestBuilder::BuildQuest({{"type", 17}, {"amount", 1}}, "Career");
  ASSERT_NE(gold, nullptr);
  EXPECT_EQ(gold->type, core::QuestTypes::GainGold);
  // typeid of the dereferenced pointer names the object's real class. A dynamic_cast to BaseQuest
  // would succeed for a derived quest too and prove nothing.
  EXPECT_EQ(typeid(*gold), typeid(BaseQuest));
}

TEST(QuestBuilderTest, FillsFieldsAndPropertiesInOrder) {
  const json record = {{"type", 0},           {"required_amount", 4}, {"current_amount", 1},
                       {"enemy_type", 12},    {"description", "Kill"}, {"is_premium", true},
                       {"reward", {{"gold", 50}}}};
  auto q = QuestBuilder::BuildQuest(record, "Career");
  auto* kill = dynamic_cast<KillQuest*>(q.get());
  ASSERT_NE(kill, nullptr);
  EXPECT_EQ(kill->enemy_type, 12);
  EXPECT_EQ(kill->game_type, 0);
  EXPECT_TRUE(kill->isPremium);
  EXPECT_FALSE(kill->isCompleted);
  ASSERT_TRUE(kill->reward.has_value());
  EXPECT_EQ((*kill->reward)["gold"], 50);
  // Comparing the dumped text pins the order of the keys as well as their values, and also shows
  // that current_amount, is_premium and reward stay out of the properties.
  EXPECT_EQ(kill->GetQuestEventProperties().dump(),
            R"({"quest_version":"Career","quest_type":"Kill","required_amount":4,"game_type":0,"enemy_type":12,)"
            R"("description":"Kill"})");
  // quest_type was set during the build, and a key already present is refused.
  EXPECT_FALSE(kill->AddEventProperties("quest_type", "again"));
  // The text uses the progress passed in, not the stored amount of 1, which would give 1/4.
  EXPECT_EQ(kill->GetProgressText(0), "0/4");

  auto nullReward = QuestBuilder::BuildQuest({{"type", 17}, {"amount", 1}, {"reward", nullptr}}, "Career");
  EXPECT_FALSE(nullReward->reward.has_value());
  EXPECT_EQ(nullReward->GetProgressText(0), "0/1");
  EXPECT_EQ(QuestBuilder::BuildQuest(nullptr, "Career"), nullptr);
}

TEST(QuestBuilderTest, RecordsMissingWhatTheyNeedAreRejectedWithALogLine) {
  // 5000000000 is above 2147483647, the largest signed 32-bit value; cut down to 32 bits it would
  // become 705032704, so the range has to be checked before the value is stored.
  const json bad[] = {
      {{"amount", 3}},                                       // no type
      {{"type", "17"}, {"amount", 3}},                       // type of the wrong kind
      {{"type", 17}},                                        // no amounts
      {{"type", 17}, {"required_amount", 3}},                // no current amount
      {{"type", 0}, {"amount", 3}},                          // a kill without its target
      {{"type", 65}, {"amount", 1}, {"rarity", 2}},          // hero rarity is its own key
      {{"type", 35}, {"amount", 1}, {"level", "high"}},      // level of the wrong kind
      {{"type", 17}, {"amount", 5000000000LL}},              // does not fit
      json::array({1, 2}),
  };
  for (const json& record : bad) {
    // Built anew for each record, so the count of one below belongs to this record alone.
    LogLines log;
    EXPECT_EQ(QuestBuilder::BuildQuest(record, "Career"), nullptr) << record.dump();
    ASSERT_EQ(log.lines.size(), 1u) << record.dump();
    EXPECT_NE(log.lines[0].find("quest record rejected"), std::string::npos);
  }
}

TEST(QuestBuilderTest, CompositeKeepsQuestsAndIdsTogetherAndSkipsBadSubQuests) {
  // The second sub-quest is a kill without enemy_type and gets dropped; the third has no id but is
  // otherwise complete and is kept.
  const json composite = {{"amount", 1},
                          {"description", "Chapter"},
                          {"is_completed", true},
                          {"subquests", json::array({{{"id", "a"}, {"type", 17}, {"amount", 3}},
                                                     {{"id", "bad"}, {"type", 0}, {"amount", 1}},
                                                     {{"type", 33}, {"amount", 2}, {"rarity", 1}}})}};
  LogLines log;
  std::optional<CompositeQuest> c = QuestBuilder::BuildCompositeQuest(composite, "Career");
  ASSERT_TRUE(c.has_value());
  EXPECT_EQ(log.lines.size(), 1u);
  EXPECT_EQ(c->amount, 1);
  // The required amount is the number of sub-quests kept: three listed, one dropped, leaves 2. The
  // composite's own amount of 1 does not set it.
  EXPECT_EQ(c->requiredAmount, 2);
  EXPECT_TRUE(c->isCompleted);
  EXPECT_FALSE(c->isLock);
  EXPECT_FALSE(c->reward.has_value());
  ASSERT_EQ(c->quests.size(), 2u);
  // ids runs parallel to quests, so index 1 is the unit quest in both. A missing id holds its
  // place as nullopt; leaving it out would shift later ids onto the wrong quests.
  EXPECT_EQ(c->ids, (std::vector<std::optional<std::string>>{"a", std::nullopt}));
  EXPECT_EQ(c->quests[1]->type, core::QuestTypes::ObtainUnit);
  EXPECT_EQ(c->GetProgressText(c->GetProgressAmount()), "1/2");

  // An empty list is still a valid composite, even without an amount, whereas a record with no
  // subquests key at all gives no value.
  std::optional<CompositeQuest> empty = QuestBuilder::BuildCompositeQuest({{"subquests", json::array()}}, "Career");
  ASSERT_TRUE(empty.has_value());
  EXPECT_EQ(empty->requiredAmount, 0);
  EXPECT_TRUE(empty->quests.empty());
  EXPECT_TRUE(empty->ids.empty());

  EXPECT_FALSE(QuestBuilder::BuildCompositeQuest({{"amount", 1}}, "Career").has_value());
}

}  // namespace
}  // namespace meta::progression
