// The career screen on a headless canvas: the ring of chapter cards, snapping,
// drags through the event system on the stepped clock, the chapter label,
// card rewards and bars, and the quest rows' states and claims.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/user.h"
#include "menu/progression/career_panel.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"
#include "tests/support/ui/ui_world.h"

namespace meta::progression {

using menu::progression::CareerPanel;
using menu::progression::StageProgressItem;
namespace {

using nlohmann::json;

std::vector<CareerStage> Stages(int n, int quests = 2) {
  std::vector<CareerStage> stages(static_cast<size_t>(n));
  for (auto& s : stages) {
    for (int q = 0; q < quests; ++q)
      s.quests.push_back(std::shared_ptr<BaseQuest>(
          QuestBuilder::BuildQuest({{"type", 17}, {"required_amount", 10}, {"amount", 0}, {"reward", {{"gold", 5}}}}, "Career")));
    s.rewardData = {{"gold", 100}};
  }
  return stages;
}

struct PanelWorld {
  explicit PanelWorld(int stages, int currentStage = 0, int currentQuest = 0) : stages(Stages(stages)) {
    user = ui.runtime.CreateGameObject("User")->AddComponent<core::User>();
    user->currentCareerStageIndex = currentStage;
    user->currentCareerQuestIndex = currentQuest;
    auto* object = platform::ui::CreateUiObject("CareerPanel", ui.root);
    panel = object->AddComponent<CareerPanel>();
    panel->Build(stages, 3);
    // One pointer pixel moves the strip one canvas unit.
    panel->SetSideScrollSensitivity(1);
    panel->SetScreenSizeRatio(1080);
    panel->SetCurrentStageIndex(currentStage);
    panel->InitializeCareerPanel(this->stages, currentStage, currentQuest, [this](int32_t i) { stageTaps.push_back(i); },
                                 [this]() -> platform::task::Task<void> {
                                   ++claims;
                                   co_return;
                                 });
    panel->Open();
    ui.driver->Step();
  }
  std::vector<float> Offsets() const {
    std::vector<float> out;
    for (int i = 0; i < panel->stageCount; ++i) out.push_back(panel->CardOffsetSteps(i));
    return out;
  }
  // A horizontal drag across the strip of `by` canvas units in `frames` frames.
  void Drag(float by, int frames) {
    const auto c = ui.driver->CentreOf("Canvas/CareerPanel/Strip");
    ui.driver->DragAt(c, {c.x + by, c.y}, frames);
  }
  void Settle() { ui.driver->Step(60); }
  mtd::test::UiWorld ui;
  std::vector<CareerStage> stages;
  core::User* user = nullptr;
  CareerPanel* panel = nullptr;
  std::vector<int32_t> stageTaps;
  int claims = 0;
};

TEST(CareerPanelTest, FiveStagesMakeARingAroundTheFirst) {
  PanelWorld w(5);
  EXPECT_EQ(w.Offsets(), (std::vector<float>{0, 1, -3, -2, -1}));
  EXPECT_EQ(w.panel->ChapterText(), "Current Chapter");
  EXPECT_EQ(w.panel->Card(2)->header->text(), "Chapter 3");
}

TEST(CareerPanelTest, SnappingKeepsTheRingAroundTheShownStage) {
  PanelWorld w(5);
  w.panel->SnapToStage(2, 0);
  EXPECT_EQ(w.panel->currentShownStageIndex, 2);
  EXPECT_EQ(w.Offsets(), (std::vector<float>{-2, -1, 0, 1, -3}));
  EXPECT_EQ(w.panel->ChapterText(), "Next Chapter");
  // Snapping to the shown stage does nothing; one past the last means the last.
  const float pivot = w.panel->PivotX();
  w.panel->SnapToStage(2, 0);
  EXPECT_EQ(w.panel->PivotX(), pivot);
  w.panel->SnapToStage(5, 0.2f);
  EXPECT_FALSE(w.panel->dragInput());
  EXPECT_FALSE(w.panel->backButtonEnabled());
  w.Settle();
  EXPECT_EQ(w.panel->currentShownStageIndex, 4);
  EXPECT_EQ(w.Offsets(), (std::vector<float>{1, -3, -2, -1, 0}));
  EXPECT_TRUE(w.panel->dragInput());
  EXPECT_TRUE(w.panel->backButtonEnabled());
}

TEST(CareerPanelTest, DragsMoveOneCardWhenQuickOrLongAndRollBackOtherwise) {
  struct Case {
    float by;
    int frames;
    int shown;
  } cases[] = {
      {60, 3, 4},     // quick, to the right: the last stage comes in from the left
      {-60, 3, 1},    // quick, to the left
      {224, 12, 0},   // slow, 40 % of a card: rolls back
      {-400, 12, 1},  // slow, past half a card
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.by) + " in " + std::to_string(c.frames) + " frames");
    PanelWorld w(5, 1);
    // The first stage is shown while the second is the player's: the label
    // compares indexes, not distances on the ring.
    w.panel->SnapToStage(0, 0);
    w.Drag(c.by, c.frames);
    w.Settle();
    EXPECT_EQ(w.panel->currentShownStageIndex, c.shown);
    EXPECT_EQ(w.panel->CardOffsetSteps(c.shown), 0);
    EXPECT_TRUE(w.panel->dragInput());
    EXPECT_EQ(w.panel->ChapterText(),
              c.shown == 1 ? "Current Chapter" : c.shown < 1 ? "Past Chapter" : "Next Chapter");
  }
}

TEST(CareerPanelTest, ADragWithoutSidewaysMovementLeavesTheStripDraggable) {
  PanelWorld w(3);
  w.panel->OnBeginDrag();
  w.panel->OnDrag(0);
  w.panel->OnEndDrag();
  EXPECT_TRUE(w.panel->dragInput());
  EXPECT_EQ(w.panel->PivotX(), 0);
}

TEST(CareerPanelTest, CardsShowTheirRewardAndBar) {
  PanelWorld w(3, 1, 1);
  auto& card = *w.panel->Card(0);
  struct Case {
    json reward;
    std::string amount;
  } cases[] = {
      {{{"gold", 100}, {"gem", 5}}, "<size=46>X</size>100"},
      {{{"chests", {{{"id", "chest_gold"}, {"amount", 1}}}}}, ""},
      {{{"chests", {{{"id", "chest_gold"}, {"amount", 2}}}}}, "<size=46>X</size>2"},
      {{{"gold", 0}, {"units", {{{"rarity", 2}, {"amount", 3}}}}}, "<size=46>X</size>3"},
  };
  for (const auto& c : cases) {
    CareerStage stage = w.stages[0];
    stage.rewardData = c.reward;
    w.panel->SetStageProgressItemContent(0, stage, 1, 1, [](int32_t) {});
    EXPECT_EQ(card.rewardAmount->text(), c.amount) << c.reward.dump();
  }
  // Past stage: completed; current stage: its claimed count; a stage without quests is full, not a division by zero.
  EXPECT_EQ(card.progressText->text(), "<size=38>Completed.</size>");
  EXPECT_EQ(w.panel->Card(1)->progressText->text(), "1/2");
  EXPECT_EQ(w.panel->Card(1)->fillTransform->sizeDelta().x, 250);
  w.panel->SetStageProgressBar(2, 0, 0, false);
  EXPECT_EQ(w.panel->Card(2)->fillTransform->sizeDelta().x, StageProgressItem::BAR_LENGHT);
  EXPECT_EQ(w.panel->Card(2)->progressText->text(), "<size=38>Chest is ready!</size>");
}

TEST(CareerPanelTest, OnlyTheCurrentStagesFinishedCardClaims) {
  PanelWorld w(3, 1, 2);
  w.panel->Card(1)->rewardButton->Press();
  w.panel->Card(2)->rewardButton->Press();
  EXPECT_EQ(w.stageTaps, (std::vector<int32_t>{1}));
}

TEST(CareerPanelTest, RowsShowClaimedCurrentAndLaterQuests) {
  PanelWorld w(2);
  w.user->currentCareerQuestIndex = 1;
  w.user->currentCareerQuestProgress = 12;
  CareerStage stage = Stages(1, 3)[0];
  w.panel->PopulateQuestPanel(&stage, 1);
  EXPECT_EQ(w.panel->RowState(0), CareerPanel::CLAIMED);
  EXPECT_FALSE(w.panel->RowShown(0));
  EXPECT_EQ(w.panel->RowState(1), CareerPanel::COMPLETED);
  EXPECT_EQ(w.panel->RowProgressText(1), "10/10");  // 12 of 10 shows as 10 of 10
  EXPECT_EQ(w.panel->RowState(2), CareerPanel::LOCKED);
  // A later quest only shows the notice; the current one claims once while it waits.
  ASSERT_TRUE(w.ui.driver->Tap("Canvas/CareerPanel/CurrentStage/Quests/Row2"));
  EXPECT_TRUE(w.panel->popUpShown());
  EXPECT_EQ(w.claims, 0);
  ASSERT_TRUE(w.ui.driver->Tap("Canvas/CareerPanel/CurrentStage/Quests/Row1"));
  EXPECT_EQ(w.claims, 0);  // the row slides out first
  EXPECT_TRUE(w.panel->effectShown());
  w.ui.driver->Tap("Canvas/CareerPanel/CurrentStage/Quests/Row1");
  w.Settle();
  EXPECT_EQ(w.claims, 1);
  // Nothing marked the quest claimed (no answer): the row is back and claims again.
  EXPECT_TRUE(w.panel->RowShown(1));
  EXPECT_EQ(w.panel->RowState(1), CareerPanel::COMPLETED);
  ASSERT_TRUE(w.ui.driver->Tap("Canvas/CareerPanel/CurrentStage/Quests/Row1"));
  w.Settle();
  EXPECT_EQ(w.claims, 2);
  // The tracker's progress on an unfinished current quest makes it claimable.
  w.user->currentCareerQuestProgress = 3;
  w.panel->PopulateQuestPanel(&stage, 1);
  EXPECT_EQ(w.panel->RowState(1), CareerPanel::INPROGRESS);
  int claimable = 0;
  w.panel->onQuestClaimable = [&] { ++claimable; };
  w.user->currentCareerQuestProgress = 10;
  w.panel->SetQuestProgress(*stage.quests[1], 10);
  EXPECT_EQ(w.panel->RowState(1), CareerPanel::COMPLETED);
  EXPECT_EQ(claimable, 1);
}

}  // namespace
}  // namespace meta::progression
