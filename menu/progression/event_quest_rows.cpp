/*
 * Builds and updates two kinds of quest row: a composite row with a pool of sub-quest rows, and a
 * reduced row on its own. Build has to run first, because the setters dereference the part
 * pointers without a check. After it, InitializeQuestPrefab fills a row for a quest and
 * SetQuestProgress handles later changes, both leaving the bar and its text to the progress box. A
 * claim on a composite row runs from the tap through a slide tween to a callback that awaits the
 * owner's task.
 */
#include "menu/progression/event_quest_rows.h"

#include <algorithm>

#include "gui/screen_parts.h"
#include "platform/engine/runtime.h"
#include "platform/task/awaitables.h"
#include "platform/tween/runner.h"
#include "platform/ui/graphic.h"
#include "platform/ui/layout.h"
#include "platform/ui/material.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_tweens.h"

namespace menu::progression {

using meta::progression::BaseQuest;
using meta::progression::CompositeQuest;
using meta::progression::QuestCategory;

namespace ui = platform::ui;
namespace tw = platform::tween;
using namespace gui::parts;
using platform::Color;
using platform::Vector2;
using platform::engine::GameObject;

namespace {

constexpr float kWidth = CareerQuestItem::kWidth, kHeight = CareerQuestItem::kHeight;
constexpr float kSubRowGap = 190;

// The shared progress box, its parts kept in the row's fields.
void ProgressBox(ui::RectTransform& parent, GameObject*& box, ui::RectTransform*& fill, ui::Text*& text,
                 ui::Image*& bar) {
  // SubQuestItem::Progress() puts these fields back into a QuestProgressBox in a different order
  // (box, bar, fill, text), so a change to the parts has to be made in both places.
  const QuestProgressBox p = QuestProgressBox::Build(parent);
  box = p.box;
  fill = p.fill;
  text = p.text;
  bar = p.bar;
}

}  // namespace

// ---- CompositeQuestItem ----

void CompositeQuestItem::Build(int32_t subQuestRows) {
  BuildFrame();
  BuildReward();
  BuildShine();

  // The sub-quest rows hang under the composite row.
  auto* subs = ui::CreateUiObject("SubQuests", &ui::Rt(gameObject()));
  // The area is 190 high per row, 570 for three; max() keeps a negative count from giving a
  // negative height, and the loop below then makes no rows. With the pivot on the top edge, a
  // taller area grows downwards only.
  ui::Rt(*subs).SetSizeDelta({kWidth, kSubRowGap * static_cast<float>(std::max(subQuestRows, 0))});
  ui::Rt(*subs).SetPivot({0.5f, 1});
  ui::Rt(*subs).SetAnchoredPosition({0, -kHeight / 2 - 20});
  for (int32_t i = 0; i < subQuestRows; ++i) {
    auto* object = ui::CreateUiObject("Row" + std::to_string(i), &ui::Rt(*subs));
    auto* row = object->AddComponent<CareerQuestItem>();
    row->Build();
    ui::Rt(*object).SetAnchoredPosition({0, -kHeight / 2 - kSubRowGap * static_cast<float>(i)});
    // Pool rows start hidden; the owner activates the ones it fills.
    object->SetActive(false);
    _eventSubQuestPool.push_back(row);
  }
  AddPressResponse();
}

void CompositeQuestItem::InitializeQuestPrefab(const CompositeQuest& questData, int32_t progress, bool isCurrentQuest) {
  questDescription->SetText(questData.description);
  // Show reports whether the quest is complete. Together the two steps below show the box when
  // exactly one of complete and current holds: a current unfinished quest and a finished one that
  // is not current keep it, while a finished current quest and an untouched later one do not.
  const bool complete = Progress().Show(questData, progress);
  ActivateQuest(isCurrentQuest || complete);
  if (complete && isCurrentQuest) SetQuestProgressParent(false);
}

void CompositeQuestItem::SetQuestProgress(const CompositeQuest& questData, int32_t progress) {
  Progress().ShowClamped(questData, progress);
}

void CompositeQuestItem::SetProgressBarLocked(bool complete) {
  // The reward and the done mark replace each other, so exactly one of the two is active after
  // this call.
  rewardObject->SetActive(!complete);
  completedObject->SetActive(complete);
}

void CompositeQuestItem::SetQuestClaimableShine(float t) {
  // The value goes into the shared material, so any other graphic on the same material instance
  // changes with it. A row without a material is skipped.
  if (const auto& material = buttonShineImage->sharedMaterial()) material->SetFloat("_power", t);
}

void CompositeQuestItem::ActivateShineSequence(bool active) {
  buttonShineImage->SetSharedMaterial(active ? QuestParentShineMaterial() : nullptr);
  buttonShineImage->gameObject().SetActive(active);
}

void CompositeQuestItem::EventQuestCompleteAnimation(ui::Button& questParentButton, EventClaimTask onComplete,
                                                     std::string index, std::string subIndex) {
  // The value from BeginClaim is carried through the callback and given back to FinishClaim, which
  // makes the two calls a pair.
  const float x = BeginClaim(questParentButton);
  PlayEventSlide();
  std::weak_ptr<bool> alive = alive_;
  sequence.OnComplete([this, alive, b = &questParentButton, onComplete = std::move(onComplete),
                       index = std::move(index), subIndex = std::move(subIndex), x] {
    // The slide may end after the row is gone, so the flag is tested before any member is touched.
    // Both an expired flag and one set to false stop the callback.
    if (alive.expired() || !*alive.lock()) return;
    ActivateShineSequence(false);
    b->gameObject().SetActive(false);
    rewardObject->SetActive(false);
    SetQuestClaimTexts(true);
    // The coroutine reads onComplete and the two indexes from this closure, not from copies in its
    // own frame, so the closure must live until the task ends. Without a claim function the task
    // simply finishes.
    FinishClaim([onComplete, index, subIndex]() -> platform::task::Task<void> {
      if (onComplete) co_await onComplete(index, subIndex);
    }, x);
  });
}

// ---- SubQuestItem ----

void SubQuestItem::Build() {
  auto& root = ui::Rt(gameObject());
  root.SetSizeDelta({kWidth, kHeight});
  gameObject().AddComponent<ui::Image>()->SetColor(QuestCategoryColour(QuestCategory::Daily));
  // The preferred size repeats the size delta, so a layout group that arranges the row can give it
  // the same dimensions.
  layoutElement = gameObject().AddComponent<ui::LayoutElement>();
  layoutElement->preferredWidth = kWidth;
  layoutElement->preferredHeight = kHeight;
  questDescription = Label("Description", root, "", 38, {BAR_LENGHT, 70});
  ui::Rt(questDescription->gameObject()).SetAnchoredPosition({-100, 35});
  ProgressBox(root, questProgressParent, fillTransform, questProgressAmount, progressBar);
  completeText = Label("ClaimText", root, "Claim!", 44, {BAR_LENGHT, 70});
  ui::Rt(completeText->gameObject()).SetAnchoredPosition({-100, -40});
  completeText->gameObject().SetActive(false);
  lockedQuestIconObject = Box("Lock", root, {60, 60}, 0, {0.55f, 0.55f, 0.60f, 1});
  ui::Rt(*lockedQuestIconObject).SetAnchoredPosition({-440, -40});
  lockedQuestIconObject->SetActive(false);
  lockedDescription = Label("LockedDescription", root, "", 32, {BAR_LENGHT - 80, 40});
  ui::Rt(lockedDescription->gameObject()).SetAnchoredPosition({-60, -40});
  lockedDescription->gameObject().SetActive(false);
  BuildQuestReward(root, rewardObject, rewardIcon, rewardAmount, completedObject);
}

void SubQuestItem::InitializeQuestPrefab(const BaseQuest& questData, int32_t progress, bool isCurrentQuest) {
  questDescription->SetText(questData.description);
  const bool complete = Progress().Show(questData, progress);
  // Unlike the composite row, a quest that is both complete and current keeps its progress box
  // here.
  SetQuestProgressParent(complete || isCurrentQuest);
}

void SubQuestItem::SetAdChestFillBarr(int32_t amount, int32_t requiredAmount) {
  Progress().SetFill(amount, requiredAmount);
}

void SubQuestItem::SetProgressBarLocked(bool complete) {
  rewardObject->SetActive(!complete);
  completedObject->SetActive(complete);
}

void SubQuestItem::SetQuestDescription(bool on) { questDescription->gameObject().SetActive(on); }
void SubQuestItem::SetQuestProgressParent(bool on) { questProgressParent->SetActive(on); }

void SubQuestItem::SetQuestProgress(const BaseQuest& questData, int32_t progress) {
  Progress().ShowClamped(questData, progress);
}

void SubQuestItem::SetRewardText(const std::string& text) { rewardAmount->SetText(text); }
void SubQuestItem::SetRewardImage(const std::string& sprite) { rewardIcon->SetSprite(sprite); }

}  // namespace menu::progression
