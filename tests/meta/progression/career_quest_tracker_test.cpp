// The career quest tracker against quests built from quest JSON: event kinds,
// the uncapped gold sum, card gains by rarity, level counts by rank, and who
// is told.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/service.h"
#include "core/user.h"
#include "meta/progression/career_quest_tracker.h"
#include "platform/engine/runtime.h"

namespace meta::progression {
namespace {

using nlohmann::json;
using core::QuestTypes;

// The test player's career fields as the tracker's record.
struct UserCareer : core::CareerRecord {
  // Not owned. TrackerWorld fills it in before any test can reach the tracker, and the overrides
  // below use it without a null check.
  core::User* user = nullptr;
  core::CareerPosition careerPosition() const override {
    return {user->currentCareerStageIndex, user->currentCareerQuestIndex, user->currentCareerQuestProgress};
  }
  // Writes straight into the user's fields, which is why the tests read the tracker's result from
  // user->currentCareerQuestProgress and not from the tracker.
  void SetCareerPosition(const core::CareerPosition& p) override {
    user->currentCareerStageIndex = p.stage;
    user->currentCareerQuestIndex = p.quest;
    user->currentCareerQuestProgress = p.progress;
  }
  const json& cachedCareerQuest() const override { return user->currentCachedQuest; }
  void SetCachedCareerQuest(json record) override { user->currentCachedQuest = std::move(record); }
};

// Joins the runtime's own tracker to a test player through its three callbacks: where the position
// is stored, who hears about the pin and who hears about progress. The callbacks capture this, so
// a world has to stay where it was built.
struct TrackerWorld {
  TrackerWorld() {
    user = runtime.CreateGameObject("User")->AddComponent<core::User>();
    career.user = user;
    tracker.record = [this] { return &career; };
    tracker.pinUpdate = [this](bool on) { pins.push_back(on); };
    tracker.questProgress = [this](const BaseQuest&, int32_t p) { shown.push_back(p); };
  }
  // Puts a quest in place without a login, by the same QuestBuilder path the career uses, then
  // sets the starting progress. The recordings are emptied last, so a test sees just what happens
  // after the install. A failed ASSERT leaves this function but not the calling test, which then
  // goes on with the old progress and recordings.
  void Install(const json& record, int32_t progress) {
    tracker.currentQuest = std::shared_ptr<BaseQuest>(QuestBuilder::BuildQuest(record, QuestBuilder::kCareer));
    ASSERT_NE(tracker.currentQuest, nullptr) << record.dump();
    user->currentCareerQuestProgress = progress;
    pins.clear();
    shown.clear();
  }
  // The order of these members matters: the scope and the tracker reference are both initialised
  // from the runtime, so it has to be declared first, and it is then also destroyed after them.
  platform::engine::Runtime runtime;
  platform::engine::Runtime::Scope scope{runtime};
  core::User* user = nullptr;
  UserCareer career;
  CareerQuestTracker& tracker = CareerQuestTracker::Of(runtime);
  std::vector<bool> pins;
  std::vector<int32_t> shown;
};

TEST(CareerQuestTrackerTest, IsTheRuntimesCareerTrackerService) {
  TrackerWorld w;
  // The service hands out the core interface and Of() the concrete class; both must lead to one
  // object, or progress sent through core would miss the quest installed here.
  EXPECT_EQ(core::Service<core::CareerQuestTracker>::Get(w.runtime), &w.tracker);
  EXPECT_EQ(&CareerQuestTracker::Of(w.runtime), &w.tracker);
}

TEST(CareerQuestTrackerTest, GoldCarriesPastTheTargetOnceThenNothing) {
  TrackerWorld w;
  // Starts 50 short of the target. The gain of 500 is added whole, 250 + 500 = 750, and is not cut
  // to 300.
  w.Install({{"type", 17}, {"amount", 0}, {"required_amount", 300}}, 250);
  w.tracker.ProgressQuest(QuestTypes::GainGold, 500);
  EXPECT_EQ(w.user->currentCareerQuestProgress, 750);
  EXPECT_EQ(w.pins, std::vector<bool>{true});
  EXPECT_EQ(w.shown, std::vector<int32_t>{750});
  // 750 is already past 300, so this second gain is dropped, and the chest event is of another
  // kind. Neither may call the progress callback again, hence the single entry in shown.
  w.tracker.ProgressQuest(QuestTypes::GainGold, 500);
  w.tracker.ProgressQuest(QuestTypes::OpenChest, 1);
  EXPECT_EQ(w.user->currentCareerQuestProgress, 750);
  EXPECT_EQ(w.shown.size(), 1u);
  // Another kind, or no quest at all, changes nothing.
  w.Install({{"type", 15}, {"amount", 0}, {"required_amount", 3}}, 0);
  w.tracker.ProgressQuest(QuestTypes::GainGold, 10);
  // With the quest gone the tracker has to accept an event of the very kind it was waiting for and
  // do nothing.
  w.tracker.currentQuest.reset();
  w.tracker.ProgressQuest(QuestTypes::OpenChest, 1);
  EXPECT_EQ(w.user->currentCareerQuestProgress, 0);
  EXPECT_TRUE(w.shown.empty());
}

TEST(CareerQuestTrackerTest, CardGainsCountByKindAndRarity) {
  constexpr int32_t kRare = 1, kEpic = 2;
  // Keys are rarities and values are cards gained. Type 32 adds both tables, 3 + 2 = 5, while type
  // 33 takes the units' 3 alone. Rarity 4 lets the rare cards through just as kRare does, and
  // kEpic matches none of them.
  const CareerQuestTracker::CardGains units{{kRare, 3}}, heroes{{kRare, 2}};
  struct Case {
    json quest;
    int32_t progress;
  } cases[] = {
      {{{"type", 32}, {"rarity", 4}, {"amount", 0}, {"required_amount", 10}}, 5},
      {{{"type", 32}, {"rarity", kRare}, {"amount", 0}, {"required_amount", 10}}, 5},
      {{{"type", 32}, {"rarity", kEpic}, {"amount", 0}, {"required_amount", 10}}, 0},
      {{{"type", 33}, {"rarity", 4}, {"amount", 0}, {"required_amount", 10}}, 3},  // heroes are not units
      {{{"type", 32}, {"rarity", 4}, {"amount", 0}, {"required_amount", 4}}, 4},   // capped at the target
      {{{"type", 65}, {"hero_rarity", kRare}, {"amount", 0}, {"required_amount", 10}}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.quest.dump());
    // A new world per case, so progress and recordings cannot leak from one row of the table into
    // the next.
    TrackerWorld w;
    w.Install(c.quest, 0);
    w.tracker.ProgressCardGainQuests(units, heroes);
    EXPECT_EQ(w.user->currentCareerQuestProgress, c.progress);
    // A gain that matches nothing must not reach the screen at all, not even as a progress of
    // zero.
    EXPECT_EQ(w.shown.size(), c.progress > 0 ? 1u : 0u);
  }
}

TEST(CareerQuestTrackerTest, LevelQuestsCountRanksAtOrAboveTheLevel) {
  TrackerWorld w;
  // Keys are ranks and values are how many cards stand at that rank. A rank is one below its
  // level, so level 5 asks for rank 4 or more: one hero at 4 and one at 6 make 2, and the two at
  // rank 3 stay out.
  const CareerQuestTracker::LevelCounts heroes{{3, 2}, {4, 1}, {6, 1}}, units{{1, 4}, {2, 3}};
  // Ranks 4 and 6 are levels 5 and 7.
  w.Install({{"type", 35}, {"level", 5}, {"amount", 0}, {"required_amount", 3}}, 0);
  w.tracker.EvaluateCardQuests(units, heroes);
  EXPECT_EQ(w.user->currentCareerQuestProgress, 2);
  EXPECT_TRUE(w.pins.empty());
  // Replaced, not added: a second look with fewer cards goes down; at the
  // target the pin turns on and the screen gets the uncapped count.
  w.tracker.EvaluateCardQuests(units, {{4, 1}});
  EXPECT_EQ(w.user->currentCareerQuestProgress, 1);
  // Type 36 looks at the units. Level 3 means rank 2, which three units have: the stored progress
  // stops at the target of 2 while the callback gets 3.
  w.Install({{"type", 36}, {"level", 3}, {"amount", 0}, {"required_amount", 2}}, 0);
  w.tracker.EvaluateCardQuests(units, heroes);
  EXPECT_EQ(w.user->currentCareerQuestProgress, 2);
  EXPECT_EQ(w.pins, std::vector<bool>{true});
  EXPECT_EQ(w.shown, std::vector<int32_t>{3});
}

TEST(CareerQuestTrackerTest, OnlyTheQuestsOwnTableBeingEmptyStopsTheLook) {
  TrackerWorld w;
  // A player without heroes still has a unit-level quest counted.
  w.Install({{"type", 36}, {"level", 2}, {"amount", 0}, {"required_amount", 5}}, 0);
  // Rank 1 is level 2, so all four units count although the hero table is empty.
  w.tracker.EvaluateCardQuests({{1, 4}}, {});
  EXPECT_EQ(w.user->currentCareerQuestProgress, 4);
  // Starts at 1 so that a skipped look can be told from a count of zero: the empty hero table must
  // leave the 1 alone, not replace it with 0.
  w.Install({{"type", 35}, {"level", 2}, {"amount", 0}, {"required_amount", 5}}, 1);
  w.tracker.EvaluateCardQuests({{1, 4}}, {});
  EXPECT_EQ(w.user->currentCareerQuestProgress, 1);
  EXPECT_TRUE(w.shown.empty());
  // Kinds the tracker does not know are never advanced.
  w.Install({{"type", 34}, {"level", 2}, {"amount", 0}, {"required_amount", 5}}, 0);
  // Both tables hold matching cards here, so it is the quest's kind, and not an empty table, that
  // stops the count.
  w.tracker.EvaluateCardQuests({{1, 4}}, {{1, 4}});
  EXPECT_TRUE(w.shown.empty());
}

}  // namespace
}  // namespace meta::progression
