// The quest rows on a headless canvas: the general row's progress and bar,
// locked look, reward pictures, claim animation with its one claim per
// slide-out, tap bindings and claim strobe; the composite row's event claim
// and the sub-quest row.
#include <gtest/gtest.h>

#include <string>

#include "menu/progression/event_quest_rows.h"
#include "menu/progression/quest_rows.h"
#include "platform/engine/game_object.h"
#include "platform/task/task.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"
#include "tests/support/ui/ui_world.h"

namespace meta::progression {

using menu::progression::CareerQuestItem;
using menu::progression::CompositeQuestItem;
using menu::progression::SubQuestItem;
namespace {

using nlohmann::json;

// Gives each test its own headless canvas with one built row under the root. The object is named
// "Row", so taps address it as "Canvas/Row".
struct RowWorld {
  RowWorld() {
    auto* object = platform::ui::CreateUiObject("Row", ui.root);
    row = object->AddComponent<CareerQuestItem>();
    row->Build();
    ui.driver->Step();
  }
  static BaseQuest Quest(int32_t required) {
    BaseQuest q;
    q.requiredAmount = required;
    q.description = "Gain gold";
    return q;
  }
  // The bar fills by changing the width of its fill, so progress is read as a width between 0 and
  // BAR_LENGHT.
  float FillWidth() const { return row->fillTransform->sizeDelta().x; }
  // The claim animation slides this inner parent sideways, not the row object, so a test compares
  // this value before and after a claim.
  float InnerX() const { return row->innerParentTransform->anchoredPosition().x; }
  mtd::test::UiWorld ui;
  CareerQuestItem* row = nullptr;
};

// Initialising writes the raw amount, so 7 of 5 reads "7/5" although the bar stops at full width.
// SetQuestProgress clamps the text too: 7 becomes "5/5" and -3 becomes "0/5".
TEST(CareerQuestItemTest, ProgressTextAndBarClampOnlyOnUpdates) {
  RowWorld w;
  const BaseQuest quest = RowWorld::Quest(5);
  w.row->InitializeQuestPrefab(quest, 7, true);
  EXPECT_EQ(w.row->questProgressAmount->text(), "7/5");
  EXPECT_FLOAT_EQ(w.FillWidth(), CareerQuestItem::BAR_LENGHT);
  EXPECT_FALSE(w.row->questProgressParent->activeSelf());  // complete and current
  w.row->SetQuestProgress(quest, 7);
  EXPECT_EQ(w.row->questProgressAmount->text(), "5/5");
  w.row->SetQuestProgress(quest, -3);
  EXPECT_EQ(w.row->questProgressAmount->text(), "0/5");
  EXPECT_FLOAT_EQ(w.FillWidth(), 0);
  // The ad chest path takes the amount first and the requirement second, so 2 of 5 fills two
  // fifths of BAR_LENGHT.
  w.row->SetAdChestFillBarr(2, 5);
  EXPECT_FLOAT_EQ(w.FillWidth(), CareerQuestItem::BAR_LENGHT / 5 * 2);
}

// With nothing required, a plain "progress >= required" test would call 0 of 0 complete. The row
// must treat it as incomplete with an empty bar, and treat progress of 1 or more as complete with
// a full one.
TEST(CareerQuestItemTest, ARequiredAmountOfZeroIsCompleteOnlyWithProgress) {
  struct Case {
    int32_t progress;
    bool complete;
  };
  for (const Case c : {Case{0, false}, Case{1, true}, Case{4, true}}) {
    RowWorld w;
    // Not current: a complete row shows its progress box, an incomplete one its lock.
    w.row->InitializeQuestPrefab(RowWorld::Quest(0), c.progress, false);
    EXPECT_EQ(w.row->questProgressParent->activeSelf(), c.complete) << c.progress;
    EXPECT_EQ(w.row->lockedQuestIconObject->activeSelf(), !c.complete) << c.progress;
    EXPECT_FLOAT_EQ(w.FillWidth(), c.complete ? CareerQuestItem::BAR_LENGHT : 0) << c.progress;
  }
}

// The kinds are tried in a fixed order and a kind with a zero amount or an empty list is passed
// over: gold 0 with gem 5 shows "5", not "0". A single chest shows no count, while two show the X
// and the number.
TEST(CareerQuestItemTest, RewardsShowTheFirstKindTheyHold) {
  struct Case {
    json reward;
    std::string text;
    std::string art;  // the content id whose atlas picture it shows
  };
  const Case cases[] = {
      {{{"gold", 100}, {"gem", 5}}, "100", "gold"},
      {{{"gold", 0}, {"gem", 5}}, "5", "gems"},
      {{{"token", 3}}, "3", "tokens"},
      {{{"units", {{{"rarity", 2}, {"amount", 3}}}}, {"heroes", json::array()}}, "<size=42>X</size>3", "unit_"},
      {{{"heroes", {{{"rarity", 1}, {"amount", 2}}}}}, "<size=42>X</size>2", "hero_"},
      {{{"chests", {{{"id", "chest_gold"}, {"amount", 1}}}}}, "", "chest_gold"},
      {{{"chests", {{{"id", "chest_gold"}, {"amount", 2}}}}}, "<size=42>X</size>2", "chest_gold"},
  };
  for (const auto& c : cases) {
    RowWorld w;
    // Seeding the label proves that the empty text expected for a single chest was written by
    // DrawReward and was not simply there from the start.
    w.row->SetRewardText("before");
    w.row->DrawReward(c.reward);
    EXPECT_EQ(w.row->rewardAmount->text(), c.text) << c.reward.dump();
    // The picture is checked through the look that ReadRewardLook works out from the same json,
    // not through the drawn image.
    EXPECT_EQ(ReadRewardLook(c.reward).art, c.art) << c.reward.dump();
  }
  // A reward of none of the kinds (or missing lists) keeps the previous picture.
  RowWorld w;
  w.row->DrawReward({{"gold", 100}});
  // Zero gold and a string where a list belongs both count as no reward, so the 100 drawn just
  // before must survive without an error.
  w.row->DrawReward({{"gold", 0}, {"units", "not a list"}});
  EXPECT_EQ(w.row->rewardAmount->text(), "100");
}

// Follows one claim through its stages: the tap locks the button and plays the shine, the slide
// runs, then the claim action is called and the row changes to its completed look.
TEST(CareerQuestItemTest, TheClaimSlidesOutOnceThenClaimsAndComesBackInPlace) {
  RowWorld w;
  int claims = 0, shines = 0;
  bool answered = false;
  w.row->PlayShineEffectEvent = [&] { ++shines; };
  w.row->SetButtonOnClick(
      [&]() -> platform::task::Task<void> {
        ++claims;
        answered = true;
        co_return;
      },
      true);
  // Taken before the tap, because the slide moves the content and must put it back at this very
  // position afterwards.
  const float x = w.InnerX();
  ASSERT_TRUE(w.ui.driver->Tap("Canvas/Row"));
  EXPECT_EQ(shines, 1);
  EXPECT_FALSE(w.row->button->interactable());
  EXPECT_TRUE(w.row->claiming());
  // A second tap while it slides does nothing; the claim waits for the slide.
  w.row->button->Press();
  // After 20 frames the slide is still running, so the claim must not have been called yet. The 60
  // frames that follow carry it past the end.
  w.ui.driver->Step(20);
  EXPECT_EQ(claims, 0);
  w.ui.driver->Step(60);
  EXPECT_EQ(claims, 1);
  EXPECT_TRUE(answered);
  EXPECT_FALSE(w.row->gameObject().activeSelf());  // the button's object stays hidden
  EXPECT_TRUE(w.row->completedObject->activeSelf());
  EXPECT_FALSE(w.row->rewardObject->activeSelf());
  EXPECT_FLOAT_EQ(w.InnerX(), x);
  EXPECT_FALSE(w.row->claiming());
  EXPECT_EQ(shines, 1);
}

TEST(CareerQuestItemTest, TapBindingsOfUnfinishedAndSubQuestRows) {
  RowWorld w;
  int notices = 0;
  // Not complete: the error sound and the owner's action at once, no slide.
  w.row->SetButtonOnClick(
      [&]() -> platform::task::Task<void> {
        ++notices;
        co_return;
      },
      false);
  w.row->button->Press();
  EXPECT_EQ(notices, 1);
  EXPECT_TRUE(w.row->button->interactable());
  EXPECT_FALSE(w.row->claiming());
  // A sub-quest row claims only when complete, at once, and shows itself done.
  w.row->RemoveButtonListeners();
  std::string claimed;
  auto claim = [&](const std::string& index, const std::string& sub) -> platform::task::Task<void> {
    claimed = index + "/" + sub;
    co_return;
  };
  w.row->SetSubButtonOnClickEvent(claim, false, "1", "2");
  w.row->button->Press();
  EXPECT_EQ(claimed, "");
  // Turns the progress box on, so that finding it hidden after the claim shows a real change.
  w.row->SetQuestProgressParent(true);
  w.row->SetSubButtonOnClickEvent(claim, true, "1", "2");
  w.row->button->Press();
  EXPECT_EQ(claimed, "1/2");
  EXPECT_TRUE(w.row->GetQuestClaimTextActive());
  EXPECT_FALSE(w.row->questProgressParent->activeSelf());
  EXPECT_FALSE(w.row->questDescription->gameObject().activeSelf());
}

// The event variant shares the slide but hands its two index strings to the claim unchanged,
// giving "3/0". The claim is still pending after 10 frames and done by 70.
TEST(CareerQuestItemTest, TheEventClaimPassesItsIndexesAfterTheSlide) {
  RowWorld w;
  std::string claimed;
  w.row->SetButtonOnClickEvent(
      [&](const std::string& index, const std::string& sub) -> platform::task::Task<void> {
        claimed = index + "/" + sub;
        co_return;
      },
      true, "3", "0");
  w.row->button->Press();
  w.row->button->Press();
  w.ui.driver->Step(10);
  EXPECT_EQ(claimed, "");
  w.ui.driver->Step(60);
  EXPECT_EQ(claimed, "3/0");
  EXPECT_FALSE(w.row->gameObject().activeSelf());
}

TEST(CareerQuestItemTest, TheStrobePulsesUntilStoppedAndLeavesTheScaleAtOne) {
  RowWorld w;
  auto& inner = w.row->GetParentRectTransform();
  w.row->SetClaimStrobeAnimationActive(true, inner);
  // The pulse swings both ways around one: above it after 6 frames, below it after 30.
  w.ui.driver->Step(6);
  EXPECT_GT(inner.localScale().x, 1.0f);
  w.ui.driver->Step(24);
  EXPECT_LT(inner.localScale().x, 1.0f);
  // Stopped while the scale is below one, so the stop itself has to restore it. The half second
  // stepped afterwards shows that no leftover tween still writes to the scale.
  w.row->SetClaimStrobeAnimationActive(false, inner);
  EXPECT_FLOAT_EQ(inner.localScale().x, 1.0f);
  EXPECT_FALSE(w.row->claimPinStrobeAnimation.IsActive());
  w.ui.driver->Step(30);
  EXPECT_FLOAT_EQ(inner.localScale().x, 1.0f);
}

TEST(CompositeQuestItemTest, TheEventClaimShowsTheRowDoneBeforeItClaims) {
  mtd::test::UiWorld ui;
  auto* row = platform::ui::CreateUiObject("Composite", ui.root)->AddComponent<CompositeQuestItem>();
  // The argument sizes the pool of sub-quest rows, which Build creates up front.
  row->Build(2);
  EXPECT_EQ(row->_eventSubQuestPool.size(), 2u);
  CompositeQuest quest;
  quest.requiredAmount = 3;
  quest.description = "Three in a row";
  // Four of three is complete, so the progress box shows although the quest is not the current
  // one. As on the general row, the text is clamped on an update and not here.
  row->InitializeQuestPrefab(quest, 4, false);
  EXPECT_EQ(row->questProgressAmount->text(), "4/3");
  EXPECT_TRUE(row->questProgressParent->activeSelf());
  row->SetQuestProgress(quest, 4);
  EXPECT_EQ(row->questProgressAmount->text(), "3/3");
  std::string claimed;
  bool doneFirst = false;
  row->SetButtonOnClickEvent(
      [&](const std::string& index, const std::string& sub) -> platform::task::Task<void> {
        // Recorded inside the claim action, because checking after the claim could not tell
        // whether the row took its done look before or after the call.
        doneFirst = !row->rewardObject->activeSelf() && row->completeText->gameObject().activeSelf();
        claimed = index + "/" + sub;
        co_return;
      },
      true, "2", "");
  row->button->Press();
  row->button->Press();
  ui.driver->Step(10);
  EXPECT_EQ(claimed, "");
  ui.driver->Step(60);
  EXPECT_EQ(claimed, "2/");
  EXPECT_TRUE(doneFirst);
  EXPECT_FALSE(row->claiming());
}

// The same row is initialised three times, so each call must set the progress box afresh: 1 of 4
// hides it, 1 of 4 as the current quest shows it, and 6 of 4 shows it by being complete.
TEST(SubQuestItemTest, TheProgressBoxShowsWhenCompleteOrCurrent) {
  mtd::test::UiWorld ui;
  auto* row = platform::ui::CreateUiObject("Sub", ui.root)->AddComponent<SubQuestItem>();
  row->Build();
  BaseQuest quest;
  quest.requiredAmount = 4;
  row->InitializeQuestPrefab(quest, 1, false);
  EXPECT_FALSE(row->questProgressParent->activeSelf());
  row->InitializeQuestPrefab(quest, 1, true);
  EXPECT_TRUE(row->questProgressParent->activeSelf());
  row->InitializeQuestPrefab(quest, 6, false);
  EXPECT_TRUE(row->questProgressParent->activeSelf());
  EXPECT_EQ(row->questProgressAmount->text(), "6/4");
  EXPECT_FLOAT_EQ(row->fillTransform->sizeDelta().x, SubQuestItem::BAR_LENGHT);
  row->SetQuestProgress(quest, 6);
  EXPECT_EQ(row->questProgressAmount->text(), "4/4");
}

}  // namespace
}  // namespace meta::progression
