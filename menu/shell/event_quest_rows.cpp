/*
 * Builds and drives two kinds of quest row: a composite quest's row with a pool of hidden
 * sub-quest rows beneath it, and a plain sub-quest row. Build creates the child objects and stores
 * pointers to them in fields that the setters use unchecked, so it must run before any setter.
 * Progress figures go through the helper that Progress() returns, while the setters switch whole
 * parts on and off. A press on a complete composite row runs a squash and slide animation, and the
 * claim task starts only when that ends. During this span claiming_ holds back the press feedback,
 * and alive_ tells late callbacks whether the row still exists.
 */
#include "menu/shell/event_quest_rows.h"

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

namespace meta::progression {

namespace ui = platform::ui;
namespace tw = platform::tween;
using namespace gui::parts;
using platform::Color;
using platform::Vector2;
using platform::engine::GameObject;

namespace {

// Both row types take their size from CareerQuestItem, so a change there resizes these rows too.
constexpr float kWidth = CareerQuestItem::kWidth, kHeight = CareerQuestItem::kHeight;
// The step from one sub-quest row to the next, also used as the height each row adds to their
// container.
constexpr float kSubRowGap = 190;

// The shared progress box, its parts kept in the row's fields.
void ProgressBox(ui::RectTransform& parent, GameObject*& box, ui::RectTransform*& fill, ui::Text*& text,
                 ui::Image*& bar) {
  // The pointer parameters are references, so these assignments fill the calling row's own fields.
  const QuestProgressBox p = QuestProgressBox::Build(parent);
  box = p.box;
  fill = p.fill;
  text = p.text;
  bar = p.bar;
}

// The reward display (icon and amount) and the done mark beside it.
void RewardParts(ui::RectTransform& parent, GameObject*& reward, ui::Image*& icon, ui::Text*& amount,
                 GameObject*& done) {
  reward = ui::CreateUiObject("Reward", &parent);
  ui::Rt(*reward).SetSizeDelta({150, 150});
  ui::Rt(*reward).SetAnchoredPosition({380, 0});
  auto* picture = ui::CreateUiObject("RewardIcon", &ui::Rt(*reward));
  ui::Rt(*picture).SetSizeDelta({110, 110});
  icon = picture->AddComponent<ui::Image>();
  icon->SetColor({0, 0, 0, 0});
  icon->raycastTarget = false;
  icon->preserveAspect = true;
  amount = Label("RewardText", ui::Rt(*reward), "", 36, {150, 60}, -50);
  // The done mark is a child of the row, not of the reward object, though both sit at x 380. That
  // lets SetProgressBarLocked hide one and show the other in the same place.
  done = &Label("DoneMark", parent, "Done", 40, {150, 60})->gameObject();
  ui::Rt(*done).SetAnchoredPosition({380, 0});
  done->SetActive(false);
}

// Multiplies the size by the factor, or divides by it when shrinking, so the two directions undo
// each other: 110 grown by 1.2 is 132, and shrunk by 1.2 is 110 again.
void Resize(ui::Image& image, float factor, bool grow) {
  // A zero factor would divide by zero when shrinking, and when growing would leave a zero size
  // that no later factor could bring back.
  if (factor == 0) return;
  auto& rt = ui::Rt(image.gameObject());
  const Vector2 s = rt.sizeDelta();
  rt.SetSizeDelta(grow ? Vector2{s.x * factor, s.y * factor} : Vector2{s.x / factor, s.y / factor});
}

}  // namespace

// ---- CompositeQuestItem ----

void CompositeQuestItem::Build(int32_t subQuestRows) {
  auto& root = ui::Rt(gameObject());
  root.SetSizeDelta({kWidth, kHeight});
  // The root image is invisible but gives the button a surface to be pressed on, since the
  // background, pattern and shine boxes above it take no raycasts.
  gameObject().AddComponent<ui::Image>()->SetColor({0, 0, 0, 0});
  button = gameObject().AddComponent<ui::Button>();
  layoutElement = gameObject().AddComponent<ui::LayoutElement>();
  layoutElement->preferredWidth = kWidth;
  // The layout is told of the composite row's own height only; the sub-quest container below adds
  // nothing to it.
  layoutElement->preferredHeight = kHeight;

  // The row's visible parts hang under this box and not under the root. The press scaling and the
  // claim slide can then move them while the root keeps its place in the layout and the sub-quest
  // rows stay still.
  auto* inner = Box("Inner", root, {kWidth, kHeight}, 0, QuestCategoryColour(QuestCategory::Daily));
  innerParentTransform = &ui::Rt(*inner);
  questParentBackground = inner->GetComponent<ui::Image>();
  questParentBackground->raycastTarget = false;
  auto& in = *innerParentTransform;
  pattern = Box("Pattern", in, {kWidth, kHeight}, 0, {1, 1, 1, 0.06f});
  pattern->GetComponent<ui::Image>()->raycastTarget = false;
  pattern->SetActive(false);
  questDescription = Label("Description", in, "", 38, {BAR_LENGHT, 70});
  ui::Rt(questDescription->gameObject()).SetAnchoredPosition({-100, 35});
  ProgressBox(in, questProgressParent, fillTransform, questProgressAmount, progressBar);
  completeText = Label("ClaimText", in, "Claim!", 44, {BAR_LENGHT, 70});
  ui::Rt(completeText->gameObject()).SetAnchoredPosition({-100, -40});
  completeText->gameObject().SetActive(false);
  RewardParts(in, rewardObject, rewardIcon, rewardAmount, completedObject);
  auto* shine = Box("Shine", in, {kWidth, kHeight}, 0, {1, 0.95f, 0.6f, 0.25f});
  buttonShineImage = shine->GetComponent<ui::Image>();
  buttonShineImage->raycastTarget = false;
  shine->SetActive(false);
  // The icon's built position and size are kept because MoveIcon, ResizeIcon and UseIconDimensions
  // overwrite the live values.
  rewardIconInitPos = ui::Rt(rewardIcon->gameObject()).anchoredPosition();
  rewardIconInitSize = ui::Rt(rewardIcon->gameObject()).sizeDelta();

  // The sub-quest rows hang under the composite row.
  auto* subs = ui::CreateUiObject("SubQuests", &root);
  // A negative count is treated as zero here, and the loop below then makes no rows. Three rows
  // give a height of 570.
  ui::Rt(*subs).SetSizeDelta({kWidth, kSubRowGap * static_cast<float>(std::max(subQuestRows, 0))});
  // With the pivot at the top centre, the position set next places the container's upper edge, and
  // more rows extend it downwards only.
  ui::Rt(*subs).SetPivot({0.5f, 1});
  ui::Rt(*subs).SetAnchoredPosition({0, -kHeight / 2 - 20});
  for (int32_t i = 0; i < subQuestRows; ++i) {
    auto* object = ui::CreateUiObject("Row" + std::to_string(i), &ui::Rt(*subs));
    auto* row = object->AddComponent<CareerQuestItem>();
    row->Build();
    ui::Rt(*object).SetAnchoredPosition({0, -kHeight / 2 - kSubRowGap * static_cast<float>(i)});
    object->SetActive(false);
    _eventSubQuestPool.push_back(row);
  }

  button->onPress.AddListener([this] {
    // The press feedback is left out during a claim because the claim sequence animates the same
    // scale.
    if (buttonResponse && button->interactable() && !claiming_) innerParentTransform->SetLocalScale({0.95f, 0.95f});
  });
  button->onRelease.AddListener([this] {
    // Release does not ask whether the button is interactable, so a row disabled while held down
    // still returns to full size.
    if (!claiming_) innerParentTransform->SetLocalScale({1, 1});
  });
}

// Stops the animation, whose tweens write to this row's transform, and clears the flag that a
// claim still being awaited checks before it touches the row.
void CompositeQuestItem::OnDestroy() {
  *alive_ = false;
  sequence.Kill();
}

void CompositeQuestItem::InitializeQuestPrefab(const CompositeQuest& questData, int32_t progress, bool isCurrentQuest) {
  questDescription->SetText(questData.description);
  const bool complete = Progress().Show(questData, progress);
  // A row that is neither current nor complete is passed on as inactive. A row that is both is
  // active but loses its progress box in the next step.
  ActivateQuest(isCurrentQuest || complete);
  if (complete && isCurrentQuest) SetQuestProgressParent(false);
}

void CompositeQuestItem::SetQuestProgress(const CompositeQuest& questData, int32_t progress) {
  Progress().ShowClamped(questData, progress);
}

void CompositeQuestItem::SetAdChestFillBarr(int32_t amount, int32_t requiredAmount) {
  Progress().SetFill(amount, requiredAmount);
}

void CompositeQuestItem::SetQuestProgressParent(bool on) { questProgressParent->SetActive(on); }
void CompositeQuestItem::ActivatePattern(bool on) { pattern->SetActive(on); }

// Swaps the reward for the done mark; in spite of the name, the progress bar is not touched.
void CompositeQuestItem::SetProgressBarLocked(bool complete) {
  rewardObject->SetActive(!complete);
  completedObject->SetActive(complete);
}

void CompositeQuestItem::SetQuestClaimTexts(bool on) { completeText->gameObject().SetActive(on); }

void CompositeQuestItem::SetQuestClaimableShine(float t) {
  // ActivateShineSequence(false) takes the material away, so there may be none to write to. The
  // value goes into the shared material and shows on any graphic that uses the same one.
  if (const auto& material = buttonShineImage->sharedMaterial()) material->SetFloat("_power", t);
}

void CompositeQuestItem::ActivateShineSequence(bool active) {
  buttonShineImage->SetSharedMaterial(active ? QuestParentShineMaterial() : nullptr);
  buttonShineImage->gameObject().SetActive(active);
}

void CompositeQuestItem::SetQuestImage(const QuestImageBundle& bundle) {
  // The colour follows the category each time, while an empty sprite name below leaves the sprite
  // already set in place.
  questParentBackground->SetColor(QuestCategoryColour(bundle.category));
  if (!bundle.Background.empty()) questParentBackground->SetSprite(bundle.Background);
  if (!bundle.ProgressBar.empty()) progressBar->SetSprite(bundle.ProgressBar);
}

void CompositeQuestItem::SetRewardText(const std::string& text) { rewardAmount->SetText(text); }
// Asks for the state in the hierarchy, so the answer is false while the row itself is hidden, even
// if the text was switched on.
bool CompositeQuestItem::GetQuestClaimTextActive() const { return completeText->gameObject().activeInHierarchy(); }
void CompositeQuestItem::SetInteractable(bool on) { button->SetInteractable(on); }
void CompositeQuestItem::SetRewardImage(const std::string& sprite) { rewardIcon->SetSprite(sprite); }
// Each call works from the present size, so calls add up: growing twice by 1.1 takes 110 to about
// 133.
void CompositeQuestItem::ResizeIcon(float resizeAmount, bool isSizeIncrease) { Resize(*rewardIcon, resizeAmount, isSizeIncrease); }
// Despite the parameter names, the values are the new position and not an offset from the old one.
void CompositeQuestItem::MoveIcon(float dx, float dy) { ui::Rt(rewardIcon->gameObject()).SetAnchoredPosition({dx, dy}); }
void CompositeQuestItem::UseIconDimensions(Vector2 size) { ui::Rt(rewardIcon->gameObject()).SetSizeDelta(size); }

void CompositeQuestItem::SetQuestDescriptionColorForEvents(bool premium) {
  const char* open = premium ? "<material=Domotika-Heavy - Event Dark Green>" : "<material=Domotika-Heavy - Event Dark Pink>";
  // Wraps the text now shown, so it belongs after InitializeQuestPrefab, which writes the bare
  // description. A second call without that would nest another pair of tags.
  questDescription->SetText(open + questDescription->text() + "</material>");
}

// Clears the click handlers only; the press and release handlers from Build stay.
// SetButtonOnClickEvent adds a handler without removing the last, so a reused row needs this call
// first.
void CompositeQuestItem::RemoveButtonListeners() { button->onClick.RemoveAllListeners(); }

void CompositeQuestItem::SetButtonOnClickEvent(EventClaimTask onClick, bool isComplete, std::string index,
                                               std::string subIndex) {
  button->onClick.AddListener([this, onClick = std::move(onClick), isComplete, index = std::move(index),
                               subIndex = std::move(subIndex)] {
    if (isComplete) {
      EventQuestCompleteAnimation(*button, onClick, index, subIndex);
      return;
    }
    Sound("error", true);
    // For an incomplete quest the task is still called, at once and without the animation.
    if (onClick) platform::task::Forget(platform::task::Catch(onClick(index, subIndex)));
  });
}

void CompositeQuestItem::EventQuestCompleteAnimation(ui::Button& questParentButton, EventClaimTask onComplete,
                                                     std::string index, std::string subIndex) {
  // Taken out of use first, so a second press cannot start another claim during the animation.
  // This method does not turn it on again, so a reused row needs SetInteractable(true).
  questParentButton.SetInteractable(false);
  claiming_ = true;
  auto& inner = *innerParentTransform;
  // Read before any tween moves the box: y keeps the motion level, and x is where the box returns
  // after the claim.
  const float x = inner.anchoredPosition().x, y = inner.anchoredPosition().y;
  if (PlayShineEffectEvent) PlayShineEffectEvent();
  // An earlier sequence must not go on driving the same transform, and the scale is reset because
  // a press may have left it at 0.95.
  sequence.Kill();
  inner.SetLocalScale({1, 1});
  constexpr float squash = CareerQuestItem::kEventSquashSeconds;
  sequence = runtime().tweens().NewSequence();
  // Join runs a tween together with the one appended before it. The box narrows while moving to x
  // -40, widens while moving to 0, then slides out to its width plus 500, so the whole takes two
  // squash times and one slide time.
  sequence.Append(ui::TweenScale(inner, {0.9f, 1}, squash))
      .Join(ui::TweenAnchorPos(inner, {-40, y}, squash))
      .Append(ui::TweenScale(inner, {1, 1}, squash))
      .Join(ui::TweenAnchorPos(inner, {0, y}, squash))
      .Append(ui::TweenAnchorPos(inner, {inner.sizeDelta().x + 500, y}, CareerQuestItem::kSlideSeconds)
                  .SetEase(tw::Ease::InBack));
  std::weak_ptr<bool> alive = alive_;
  sequence.OnComplete([this, alive, b = &questParentButton, onComplete = std::move(onComplete),
                       index = std::move(index), subIndex = std::move(subIndex), x] {
    if (alive.expired() || !*alive.lock()) return;
    ActivateShineSequence(false);
    // The click handler passes the button on the row's root, so this hides the entire row,
    // sub-quest rows included. The claim text switched on below is seen only once the row is
    // active again.
    b->gameObject().SetActive(false);
    rewardObject->SetActive(false);
    SetQuestClaimTexts(true);
    // The coroutine gets what it needs as parameters, which are copied into its frame. Captures
    // would live in the lambda object, which is gone when this callback returns, while the claim
    // may still be awaited.
    auto run = [](CompositeQuestItem* self, std::weak_ptr<bool> alive, EventClaimTask claim, std::string index,
                  std::string subIndex, float x) -> platform::task::Task<void> {
      if (claim) co_await platform::task::Catch(claim(index, subIndex));
      // The row can be destroyed while the claim is awaited, so the flag is read again before self
      // is used.
      if (alive.expired() || !*alive.lock()) co_return;
      auto& in = *self->innerParentTransform;
      // Only x goes back to its old value; y is read afresh, so a change made to it meanwhile is
      // kept.
      in.SetAnchoredPosition({x, in.anchoredPosition().y});
      self->claiming_ = false;
    };
    platform::task::Forget(run(this, alive, onComplete, index, subIndex, x));
  });
}

// ---- SubQuestItem ----

void SubQuestItem::Build() {
  // Unlike the composite row, this one has no inner box and no button: its parts sit directly on
  // the coloured root.
  auto& root = ui::Rt(gameObject());
  root.SetSizeDelta({kWidth, kHeight});
  gameObject().AddComponent<ui::Image>()->SetColor(QuestCategoryColour(QuestCategory::Daily));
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
  // The lock, its text and the claim text share the line at y -40 and start hidden; the two texts
  // would overlap if shown together.
  lockedDescription->gameObject().SetActive(false);
  RewardParts(root, rewardObject, rewardIcon, rewardAmount, completedObject);
}

void SubQuestItem::InitializeQuestPrefab(const BaseQuest& questData, int32_t progress, bool isCurrentQuest) {
  questDescription->SetText(questData.description);
  const bool complete = Progress().Show(questData, progress);
  // A complete quest keeps its progress box here even when it is current, unlike in the composite
  // row, and the row itself is not switched on or off.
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

}  // namespace meta::progression
