// The career, composite and sub-quest rows: bars and texts from progress,
// their tap handlers and the claim slide, on a headless canvas.
#include <gtest/gtest.h>

#include <string>

#include "menu/quests/quest_rows.h"
#include "platform/engine/game_object.h"
#include "platform/task/completion_source.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "tests/support/ui/ui_driver.h"
#include "tests/support/ui/ui_world.h"

namespace meta::progression {
namespace {

using platform::task::Task;

BaseQuest Quest(int32_t required, std::string text = "Win 5 battles") {
  BaseQuest q;
  q.requiredAmount = required;
  q.description = std::move(text);
  return q;
}

// The full bar is 682 wide, so 2 of 4 gives half, 341. Progress outside the range is held at
// either end, and a required amount of 0 or -1 gives a full bar.
TEST(QuestRowsTest, BarWidthsForAmountsAgainstRequiredAmounts) {
  const struct {
    int32_t amount, required;
    float width;
  } cases[] = {{0, 5, 0}, {2, 4, 341}, {5, 5, 682}, {7, 5, 682}, {-3, 5, 0}, {0, 0, 682}, {3, -1, 682}};
  for (const auto& c : cases) EXPECT_FLOAT_EQ(QuestBarWidth(c.amount, c.required), c.width) << c.amount << "/" << c.required;
}

TEST(QuestRowsTest, ProgressClampsOnlyInSetQuestProgressAndZeroOfZeroIsNotComplete) {
  mtd::test::UiWorld ui;
  CareerQuestItem row(*ui.root, "Row");
  const BaseQuest q = Quest(5);
  row.InitializeQuestPrefab(q, 7, false);
  // Initialising writes the progress as given, 7/5, while the bar stops at its full width;
  // SetQuestProgress below is what brings the number into 0 to 5.
  EXPECT_EQ(row.progressText(), "7/5");
  EXPECT_FLOAT_EQ(row.fillWidth(), 682);
  // Complete but not the current quest: shown unlocked with its progress box.
  EXPECT_TRUE(ui.driver->State("Canvas/Row/Inner/Progress")->active);
  row.SetQuestProgress(q, 7);
  EXPECT_EQ(row.progressText(), "5/5");
  row.SetQuestProgress(q, -2);
  EXPECT_EQ(row.progressText(), "0/5");
  EXPECT_FLOAT_EQ(row.fillWidth(), 0);

  // The current quest, complete: the progress box gives way to the claim.
  row.InitializeQuestPrefab(q, 5, true);
  EXPECT_FALSE(ui.driver->State("Canvas/Row/Inner/Progress")->active);

  const BaseQuest none = Quest(0);
  // The width rule calls 0 of 0 a full bar, but the row's state does not follow it: 0 of 0 stays
  // locked, and a progress of 1 unlocks it.
  row.InitializeQuestPrefab(none, 0, false);  // 0 of 0: locked, not complete
  EXPECT_TRUE(ui.driver->State("Canvas/Row/Inner/LockIcon")->active);
  EXPECT_FALSE(ui.driver->State("Canvas/Row/Inner/Progress")->active);
  row.InitializeQuestPrefab(none, 1, false);  // any progress of 0 is complete
  EXPECT_FALSE(ui.driver->State("Canvas/Row/Inner/LockIcon")->active);
}

TEST(QuestRowsTest, ClaimSlidesOnceAwaitsTheClaimThenComesBack) {
  mtd::test::UiWorld ui;
  CareerQuestItem row(*ui.root, "Row");
  row.InitializeQuestPrefab(Quest(3), 3, true);
  int shines = 0, claims = 0;
  row.PlayShineEffectEvent = [&] { ++shines; };
  // Holds the claim open: the handler stays suspended on this until SetResult, so the row can be
  // checked between the slide out and the return.
  platform::task::TaskCompletionSource<void> reply;
  // The captures live in the lambda object, not in the coroutine's frame, so the handler has to
  // outlive the wait for the reply.
  row.SetButtonOnClick([&]() -> Task<void> {
    ++claims;
    co_await reply.GetTask();
  }, true);
  ASSERT_TRUE(ui.driver->Tap("Canvas/Row/Inner/Button"));
  // The first tap itself disables the button, before any time passes; otherwise the second tap
  // could start another slide and claim.
  EXPECT_FALSE(row.button()->interactable());
  ASSERT_TRUE(ui.driver->Tap("Canvas/Row/Inner/Button"));  // a second tap during the slide does nothing
  EXPECT_EQ(shines, 1);
  ui.runtime.Step(1.0f);
  ui.driver->Step();
  EXPECT_EQ(claims, 1);
  EXPECT_TRUE(row.completedShown());
  EXPECT_FALSE(ui.driver->State("Canvas/Row/Inner/Button")->active);  // no tap target once claimed
  EXPECT_TRUE(ui.driver->State("Canvas/Row/Inner")->active);
  EXPECT_GT(row.GetParentRectTransform().anchoredPosition().x, 1000);  // out until the claim answers
  reply.SetResult();
  ui.driver->Step();
  EXPECT_FLOAT_EQ(row.GetParentRectTransform().anchoredPosition().x, 0);
}

TEST(QuestRowsTest, NotCompleteTapsPlayTheErrorAndCallTheActionAndSubRowsAddNothing) {
  mtd::test::UiWorld ui;
  CareerQuestItem row(*ui.root, "Row");
  row.InitializeQuestPrefab(Quest(3), 1, true);
  int calls = 0;
  row.SetButtonOnClick([&]() -> Task<void> {
    ++calls;
    // co_return makes this lambda a coroutine; without it the body would end without returning the
    // Task it promises.
    co_return;
  }, false);
  // The career handler runs even for an incomplete quest, whereas the sub row below, set up with
  // false, calls nothing.
  ASSERT_TRUE(ui.driver->Tap("Canvas/Row/Inner/Button"));
  ui.driver->Step();
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(row.button()->interactable());  // no slide
  EXPECT_FLOAT_EQ(row.GetParentRectTransform().anchoredPosition().x, 0);

  CareerQuestItem sub(*ui.root, "Sub");
  std::string claimed;
  auto claim = [&](std::string i, std::string s) -> Task<void> {
    claimed = i + "." + s;
    co_return;
  };
  sub.SetSubButtonOnClickEvent(claim, false, "2", "1");
  ASSERT_TRUE(ui.driver->Tap("Canvas/Sub/Inner/Button"));
  EXPECT_EQ(claimed, "");
  // The indexes arrive in the order given, 2 then 1, and the result is there right after the tap,
  // without the time step the career slide needs.
  sub.SetSubButtonOnClickEvent(claim, true, "2", "1");
  ASSERT_TRUE(ui.driver->Tap("Canvas/Sub/Inner/Button"));
  EXPECT_EQ(claimed, "2.1");
  EXPECT_TRUE(sub.GetQuestClaimTextActive());
  EXPECT_FALSE(ui.driver->State("Canvas/Sub/Inner/Progress")->active);
}

TEST(QuestRowsTest, CompositeEventClaimShowsItsClaimTextAndPassesTheIndexes) {
  mtd::test::UiWorld ui;
  CompositeQuest q;
  q.requiredAmount = 2;
  q.description = "Both";
  CompositeQuestItem row(*ui.root, "Row");
  row.InitializeQuestPrefab(q, 2, true);
  std::string claimed;
  row.SetButtonOnClickEvent([&](std::string i, std::string s) -> Task<void> {
    claimed = i + "." + s;
    co_return;
  }, true, "4", "0");
  // Unlike the sub row, this tap is followed by a second of game time before the claim is checked.
  // The indexes 4 and 0 arrive in the order they were set.
  ASSERT_TRUE(ui.driver->Tap("Canvas/Row/Inner/Button"));
  ui.runtime.Step(1.0f);
  ui.driver->Step();
  EXPECT_EQ(claimed, "4.0");
  EXPECT_TRUE(row.GetQuestClaimTextActive());
  EXPECT_FALSE(ui.driver->State("Canvas/Row/Inner/Reward")->active);
}

}  // namespace
}  // namespace meta::progression
