// Beginner quests against the local backend over real HTTP: claims one after
// another with the badge count, the stage reward after the last one, and the
// quest screen's beginner section (rows, reward pictures, locked lists).
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "backend/local/sqlite_db.h"
#include "gui/screen_parts.h"
#include "core/service.h"
#include "core/services/rewards.h"
#include "menu/progression/career_screens.h"
#include "meta/progression/beginner_quest_manager.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"
#include "tests/client/flow_world.h"
#include "tests/meta/economy/economy_world.h"

namespace meta::progression {

using menu::progression::BeginnerQuestSection;
using menu::progression::BuildBeginnerQuests;
using menu::progression::CareerPanel;
namespace {

using nlohmann::json;
using meta::economy::testing::RecordingRewardGrant;

json Quest(int amount, int required, json reward = {{"gold", 10}}) {
  return {{"type", 17}, {"amount", amount}, {"required_amount", required}, {"reward", reward}, {"description", "Gold"}};
}

struct BeginnerWorld {
  // A signed-up player whose stored and mirrored beginner quests are `quests`.
  explicit BeginnerWorld(const json& quests) {
    client::AddEmptyScenes(f.world.runtime);
    core::Service<core::RewardGrantServices>::Provide(f.world.runtime, grant);
    f.SignUp();
    backend::local::SqliteDb db(f.world.folder + "/backend.sqlite");
    for (const auto& row : db.Query("SELECT id, player FROM accounts", {})) {
      json player = json::parse(row[1]);
      if (quests.is_null()) player.erase("beginner_quests");
      else player["beginner_quests"] = quests;
      db.Query("UPDATE accounts SET player=? WHERE id=?", {player.dump(), row[0]});
    }
    f.world.user->beginnerQuests = quests;
    canvas = gui::parts::Canvas("Canvas", 0);
    section = BuildBeginnerQuests(f.world.runtime, [this] { return f.flow.get(); }, platform::ui::Rt(*canvas));
    section->gameObject().SetActive(true);
    section->setQuestsAvailable = [this](bool shown) { listsShown.push_back(shown); };
    manager = BeginnerQuestManager::Instance();
    manager->updateQuestMenuIndicator = [this] { counts.push_back(manager->UnclaimedQuestCount); };
    // The player model's menu set-up reaches it through the scene's hub.
    f.world.user->beginnerQuestManager->Initialize();
  }
  void Claim() { f.world.Await(manager->CompleteQuest()); }
  client::FlowWorld f;
  std::shared_ptr<RecordingRewardGrant> grant = std::make_shared<RecordingRewardGrant>();
  platform::engine::GameObject* canvas = nullptr;
  BeginnerQuestSection* section = nullptr;
  BeginnerQuestManager* manager = nullptr;
  std::vector<bool> listsShown;
  std::vector<int32_t> counts;
};

TEST(BeginnerQuestTest, ClaimsGoInOrderAndTheBadgeLooksAtTheNextQuestEveryTime) {
  BeginnerWorld w(json::array({Quest(1, 1), Quest(2, 2), Quest(1, 1), Quest(1, 1), Quest(0, 3)}));
  EXPECT_EQ(w.counts, std::vector<int32_t>{1});
  EXPECT_TRUE(w.section->locked());
  EXPECT_EQ(w.listsShown, std::vector<bool>{false});
  EXPECT_EQ(w.section->StageBarText(), "0/5");
  EXPECT_EQ(w.section->RowLook(0), CareerPanel::COMPLETED);
  EXPECT_EQ(w.section->RowLook(1), CareerPanel::LOCKED);
  // The second is done too: 1, then 0, then 1 again, and its row turns claimable.
  w.Claim();
  EXPECT_EQ(w.counts.back(), 1);
  EXPECT_EQ(w.manager->currentQuestIndex, 1);
  EXPECT_FALSE(w.section->RowShown(0));
  EXPECT_EQ(w.section->RowLook(1), CareerPanel::COMPLETED);
  ASSERT_EQ(w.grant->grants.size(), 1u);
  EXPECT_EQ(w.grant->grants[0].subSource, "Beginner Quests");
  w.Claim();
  // A claim past the second place still looks at the next quest.
  w.Claim();
  EXPECT_EQ(w.counts.back(), 1);
  w.Claim();
  EXPECT_EQ(w.counts.back(), 0);
  EXPECT_EQ(w.section->RowLook(4), CareerPanel::INPROGRESS);
  EXPECT_EQ(w.section->StageBarText(), "4/5");
  // Not done: refused by the backend, nothing moves; the stage reward waits for it.
  w.Claim();
  EXPECT_EQ(w.manager->currentQuestIndex, 4);
  EXPECT_EQ(w.grant->grants.size(), 4u);
  w.f.world.Await(w.manager->CompleteBeginnerStage());
  EXPECT_EQ(w.f.world.backend->CountRequests("/api/user/quests/career/first-stage/claim"), 0u);
  EXPECT_TRUE(w.section->locked());
}

TEST(BeginnerQuestTest, AllClaimedAtLoadArmsTheStageRewardThatUnlocksTheLists) {
  BeginnerWorld w(json::array({[] {
    json q = Quest(1, 1);
    q["is_completed"] = true;
    return q;
  }()}));
  EXPECT_TRUE(w.manager->BeginnerQuestsComplete);
  EXPECT_FALSE(w.section->RowShown(0));  // no rows laid out
  EXPECT_TRUE(w.section->locked());
  EXPECT_EQ(w.section->StageBarText(), "<size=38>Chest is ready!</size>");
  w.section->gameObject().SetActive(true);
  platform::ui::Button* stage = nullptr;
  for (auto* b : w.section->gameObject().GetComponentsInChildren<platform::ui::Button>(true))
    if (b->name() == "RewardButton") stage = b;
  ASSERT_NE(stage, nullptr);
  stage->Press();
  w.f.Wait([&] { return !w.grant->grants.empty(); });
  // The first career stage's silver chest, opened with what it held.
  ASSERT_EQ(w.grant->grants[0].data["chests"].size(), 1u);
  EXPECT_EQ(w.grant->grants[0].data["chests"][0]["id"], "chest_silver");
  EXPECT_FALSE(w.grant->grants[0].data["chests"][0]["units"].empty());
  EXPECT_FALSE(w.section->locked());
  EXPECT_EQ(w.listsShown.back(), true);
  EXPECT_FALSE(w.section->careerPin());
}

TEST(BeginnerQuestTest, NoBeginnerQuestsUnlockTheListsAtOnce) {
  BeginnerWorld w{json()};
  EXPECT_TRUE(w.manager->BeginnerQuestsComplete);
  EXPECT_FALSE(w.section->locked());
  EXPECT_EQ(w.listsShown, std::vector<bool>{true});
  EXPECT_TRUE(w.counts.empty());
}

TEST(BeginnerSectionTest, RowsShowTheirStateAndReward) {
  BeginnerWorld w(json::array({Quest(3, 3, {{"gold", 100}, {"gem", 5}}),
                               Quest(0, 3, {{"chests", {{{"id", "chest_silver"}, {"amount", 1}}}}})}));
  EXPECT_EQ(w.section->RowRewardText(0), "100");
  EXPECT_EQ(w.section->RowRewardText(1), "");
  EXPECT_EQ(w.section->RowProgressText(0), "3/3");
  // A later quest only tells the player to finish the one before.
  std::vector<std::string> messages;
  w.section->showFloatingText = [&](const std::string& m) { messages.push_back(m); };
  for (auto* b : w.section->gameObject().GetComponentsInChildren<platform::ui::Button>(true))
    if (b->name() == "Row1") b->Press();
  EXPECT_EQ(messages, std::vector<std::string>{"COMPLETEPRIORQUEST"});
  EXPECT_EQ(w.f.world.backend->CountRequests("/api/user/quests/beginner/claim"), 0u);
  // The current one at 2 of 3 shows its progress and claims nothing.
  w.f.world.user->beginnerQuests[0]["amount"] = 2;
  w.manager->Initialize();
  EXPECT_EQ(w.section->RowProgressText(0), "2/3");
  EXPECT_EQ(w.section->RowLook(0), CareerPanel::INPROGRESS);
}

}  // namespace
}  // namespace meta::progression
