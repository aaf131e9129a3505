// The career manager against the local backend over real HTTP: the position
// mirrored at the menu load, quest and stage claims with the backend's
// answers, the reward-sensitive next quest, refused and empty answers, and
// configurations or player data without the parts the career needs.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "backend/local/sqlite_db.h"
#include "gui/screen_parts.h"
#include "core/service.h"
#include "core/services/rewards.h"
#include "menu/progression/career_screens.h"
#include "meta/progression/career_manager.h"
#include "meta/progression/career_quest_tracker.h"
#include "platform/base/log.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"
#include "tests/client/flow_world.h"
#include "tests/meta/economy/economy_world.h"
#include "tests/support/source_files.h"

namespace meta::progression {

using menu::progression::BuildCareerPanel;
using menu::progression::CareerPanel;
namespace {

using nlohmann::json;
using meta::economy::testing::RecordingRewardGrant;
using backend::local::TestMode;

constexpr const char* kStageClaim = "/api/user/quests/career/stage/claim";

struct LogLines {
  LogLines() : id(platform::log::AddListener([this](platform::log::Level, std::string_view m) { lines.emplace_back(m); })) {}
  ~LogLines() { platform::log::RemoveListener(id); }
  bool Has(std::string_view part) const {
    for (const auto& l : lines)
      if (l.find(part) != std::string::npos) return true;
    return false;
  }
  std::vector<std::string> lines;
  int id;
};

struct CareerWorld {
  CareerWorld() {
    client::AddEmptyScenes(f.world.runtime);
    core::Service<core::RewardGrantServices>::Provide(f.world.runtime, grant);
  }
  // The stored player changed as the backend would have it; the client's
  // mirror is set to the same position.
  void EditPlayer(const std::function<void(json&)>& edit) {
    backend::local::SqliteDb db(f.world.folder + "/backend.sqlite");
    for (const auto& row : db.Query("SELECT id, player FROM accounts", {})) {
      json player = json::parse(row[1]);
      edit(player);
      db.Query("UPDATE accounts SET player=? WHERE id=?", {player.dump(), row[0]});
    }
  }
  void Build() {
    canvas = gui::parts::Canvas("Canvas", 0);
    panel = BuildCareerPanel(f.world.runtime, [this] { return f.flow.get(); }, platform::ui::Rt(*canvas));
    manager = CareerManager::Instance();
    ASSERT_NE(manager, nullptr);
    manager->BindCareerPin([this](bool on) { pins.push_back(on); });
    panel->Open();
  }
  CareerQuestTracker& tracker() { return CareerQuestTracker::Of(f.world.runtime); }
  template <class T>
  T Await(platform::task::Task<T> t) { return f.world.Await(std::move(t)); }
  void Await(platform::task::Task<void> t) { f.world.Await(std::move(t)); }

  client::FlowWorld f;
  std::shared_ptr<RecordingRewardGrant> grant = std::make_shared<RecordingRewardGrant>();
  platform::engine::GameObject* canvas = nullptr;
  CareerPanel* panel = nullptr;
  CareerManager* manager = nullptr;
  std::vector<bool> pins;
};

TEST(CareerManagerTest, AQuestClaimTakesTheBackendsNextQuestAfterItsPopups) {
  CareerWorld w;
  w.f.SignUp();
  w.Build();
  auto& user = *w.f.world.user;
  // The login's position: the first quest of the first chapter, a gold quest of 100.
  ASSERT_NE(w.tracker().currentQuest, nullptr);
  EXPECT_EQ(w.tracker().currentQuest->type, core::QuestTypes::GainGold);
  EXPECT_EQ(w.panel->RowState(0), CareerPanel::INPROGRESS);
  EXPECT_EQ(w.manager->unclaimedRewardCount, 0);
  // Gold gained: the row turns claimable, the pin and the badge come on.
  core::Service<core::CareerQuestTracker>::Get(w.f.world.runtime)->ProgressQuest(core::QuestTypes::GainGold, 120);
  EXPECT_EQ(w.panel->RowState(0), CareerPanel::COMPLETED);
  EXPECT_EQ(w.pins.back(), true);
  EXPECT_EQ(w.manager->unclaimedRewardCount, 1);
  w.EditPlayer([](json& p) { p["career"]["current_quest_progress"] = 120; });  // the backend's own count
  // The row's tap: it slides out, then the claim goes to the backend.
  ASSERT_NE(w.panel->Row(0), nullptr);
  w.panel->Row(0)->button->Press();
  w.f.Wait([&] { return user.currentCareerQuestIndex == 1 && !w.panel->Row(0)->claiming(); });
  ASSERT_EQ(w.grant->grants.size(), 1u);
  EXPECT_EQ(w.grant->grants[0].data["rewards"], json({{"gold", 50}}));
  EXPECT_EQ(w.grant->grants[0].source, "Career");
  EXPECT_EQ(user.currentCareerQuestIndex, 1);
  EXPECT_EQ(w.manager->unclaimedRewardCount, 0);
  EXPECT_EQ(w.pins.back(), false);
  EXPECT_EQ(w.panel->RowState(0), CareerPanel::CLAIMED);
  EXPECT_EQ(w.panel->RowState(1), CareerPanel::INPROGRESS);
  // The next quest opens chests: a chest of this very claim's popups does not
  // count for it, nor does its gold count for the new position.
  EXPECT_EQ(w.tracker().currentQuest, nullptr);
  w.tracker().ProgressQuest(core::QuestTypes::OpenChest, 1);
  w.tracker().ProgressQuest(core::QuestTypes::GainGold, 50);
  EXPECT_EQ(user.currentCareerQuestProgress, 0);
  ASSERT_TRUE(w.grant->onPopupEnded);
  w.grant->onPopupEnded();
  EXPECT_EQ(w.tracker().currentQuest->type, core::QuestTypes::OpenChest);
  EXPECT_EQ(user.currentCareerQuestProgress, 0);
  EXPECT_EQ(user.currentCachedQuest["type"], 15);
  // Not done on the backend: refused, nothing moves.
  w.Await(w.manager->CompleteQuest());
  EXPECT_EQ(user.currentCareerQuestIndex, 1);
  EXPECT_EQ(w.grant->grants.size(), 1u);
}

TEST(CareerManagerTest, AChestRewardOpensItsInformationAndAnUnknownChestIsLogged) {
  CareerWorld w;
  w.f.SignUp();
  w.Build();
  // The first chapter's reward is a chest: its card shows what it holds at the player's arena.
  w.panel->Card(0)->rewardButton->Press();
  EXPECT_NE(w.panel->ChestInfoText().find("Gold: "), std::string::npos) << w.panel->ChestInfoText();
  LogLines log;
  CareerStage stage;
  stage.quests.resize(1);
  stage.rewardData = {{"chests", {{{"id", "chest_nowhere"}, {"amount", 1}}}}};
  w.panel->SetStageProgressItemContent(2, stage, 0, 0, [](int32_t) {});
  w.panel->Card(2)->rewardButton->Press();
  EXPECT_TRUE(log.Has("chest_nowhere"));
}

TEST(CareerManagerTest, StageTapsWaitForTheClaimAndAnEmptyAnswerComesBack) {
  CareerWorld w;
  w.f.SignUp();
  // Every quest of the first chapter claimed: its reward waits.
  w.EditPlayer([](json& p) { p["career"] = {{"stage_index", 0}, {"quest_index", 3}, {"current_quest_progress", 0}}; });
  auto& user = *w.f.world.user;
  user.currentCareerQuestIndex = 3;
  user.currentCachedQuest = json();
  w.Build();
  EXPECT_EQ(w.pins, std::vector<bool>{true});
  EXPECT_EQ(w.manager->unclaimedRewardCount, 1);
  EXPECT_EQ(w.panel->RowState(0), CareerPanel::CLAIMED);
  // The next chapter's card, or a claim while one waits, does nothing more.
  w.f.world.backend->SetCannedReply(kStageClaim, R"({"success":true,"data":{}})");
  w.panel->Card(1)->rewardButton->Press();
  w.panel->Card(0)->rewardButton->Press();
  EXPECT_EQ(w.panel->RowState(0), -1);  // cleared while it waits
  w.panel->Card(0)->rewardButton->Press();
  w.f.Wait([&] { return !w.manager->stageClaimWaiting(); });
  w.f.Run(0.5);
  EXPECT_EQ(w.f.world.backend->CountRequests(kStageClaim), 1u);
  // The empty answer: back on the chapter with its rows, nothing granted.
  EXPECT_EQ(w.panel->currentShownStageIndex, 0);
  EXPECT_EQ(w.panel->RowState(0), CareerPanel::CLAIMED);
  EXPECT_EQ(user.currentCareerStageIndex, 0);
  EXPECT_TRUE(w.grant->grants.empty());
  // Answered: the next chapter with its first quest installed at once.
  w.f.world.backend->SetMode(kStageClaim, TestMode::Normal);
  w.panel->Card(0)->rewardButton->Press();
  w.f.Wait([&] { return !w.manager->stageClaimWaiting(); });
  w.f.Run(0.5);
  EXPECT_EQ(user.currentCareerStageIndex, 1);
  EXPECT_EQ(user.currentCareerQuestIndex, 0);
  EXPECT_EQ(w.tracker().currentQuest->type, core::QuestTypes::PlayMatch);
  ASSERT_EQ(w.grant->grants.size(), 1u);
  EXPECT_EQ(w.grant->grants[0].data["rewards"]["chests"][0]["id"], "chest_silver");
  EXPECT_EQ(w.panel->currentShownStageIndex, 1);
  EXPECT_EQ(w.panel->ChapterText(), "Current Chapter");
  EXPECT_EQ(w.panel->RowState(0), CareerPanel::INPROGRESS);
  EXPECT_EQ(w.panel->Card(0)->progressText->text(), "<size=38>Completed.</size>");
  EXPECT_EQ(w.pins.back(), false);
  EXPECT_EQ(w.manager->unclaimedRewardCount, 0);
}

TEST(CareerManagerTest, MissingStagesOrCurrentQuestGiveTheCompleteViewOrAnIdleTracker) {
  {
    // A configuration without a career.
    CareerWorld w;
    const std::string lobby = w.f.world.folder + "/lobby.json";
    std::ifstream in(test_support::SourcePath("data/lobby/lobby_config.json"));
    json doc = json::parse(in);
    doc.erase("career_quests");
    std::ofstream(lobby) << doc.dump();
    w.f.world.backend->SetLobbyDocumentFile(lobby);
    w.f.SignUp();
    LogLines log;
    w.Build();
    EXPECT_TRUE(w.manager->careerComplete);
    EXPECT_EQ(w.panel->ShownView(), 1);
    EXPECT_EQ(w.tracker().currentQuest, nullptr);
    EXPECT_TRUE(log.Has("no stages"));
    w.panel->SnapToStage(0, 0);  // nothing to snap to
  }
  {
    // A current quest the player data does not carry.
    CareerWorld w;
    w.f.SignUp();
    w.f.world.user->currentCachedQuest = json();
    LogLines log;
    w.Build();
    EXPECT_FALSE(w.manager->careerComplete);
    EXPECT_EQ(w.tracker().currentQuest, nullptr);
    EXPECT_TRUE(log.Has("no readable current_quest"));
    w.tracker().ProgressQuest(core::QuestTypes::GainGold, 500);
    EXPECT_EQ(w.f.world.user->currentCareerQuestProgress, 0);
    EXPECT_EQ(w.panel->RowState(0), CareerPanel::INPROGRESS);
  }
}

}  // namespace
}  // namespace meta::progression
