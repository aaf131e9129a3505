/*
 * Builds the object tree of a quest row once, in the QuestRowBase constructor, and afterwards
 * works on those same parts. The item classes write quest data and progress into the tree and turn
 * a tap into a claim or an error sound. An animated claim goes through Slide: the button is
 * disabled, the inner part slides out, a step chosen by the item class may change the look, the
 * owner's task is awaited and the inner part returns to its place. Late callbacks hold a weak
 * pointer to alive_, which tells them whether the row still exists.
 */
#include "menu/quests/quest_rows.h"

#include <algorithm>

#include "client/screen_parts.h"
#include "platform/engine/game_object.h"
#include "platform/engine/runtime.h"
#include "platform/task/awaitables.h"
#include "platform/tween/runner.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_tweens.h"
#include "platform/ui/widgets.h"

namespace meta::progression {

namespace ui = platform::ui;
namespace parts = client::parts;
using platform::engine::GameObject;
using platform::task::Task;

namespace {

constexpr float kWidth = 960, kHeight = 150;
constexpr platform::Color kRowColor{0.18f, 0.22f, 0.34f, 1}, kBarColor{0.08f, 0.09f, 0.14f, 1},
    kFillColor{0.35f, 0.78f, 0.36f, 1};

// Returns its argument so that a part can be created, placed and stored in one expression. The
// position set by parts::Box is overwritten, which is why callers pass it a y of 0.
GameObject* At(GameObject* g, platform::Vector2 at) {
  ui::Rt(*g).SetAnchoredPosition(at);
  return g;
}

// parts::Label is given only a y, so the label is made at that height first and then moved to the
// full position.
ui::Text* LabelAt(const std::string& name, ui::RectTransform& parent, const std::string& text, float size,
                  platform::Vector2 box, platform::Vector2 at) {
  auto* t = parts::Label(name, parent, text, size, box, at.y);
  ui::Rt(t->gameObject()).SetAnchoredPosition(at);
  return t;
}

// 9 of 10 gives 0.9 and is not complete; 10 or 12 of 10 is. 5 of 0 divides to infinity and counts
// as complete. The bar follows another rule: for a required amount of 0 QuestBarWidth is full even
// when progress is 0.
bool Complete(int32_t progress, int32_t required) {
  // A ratio in floating point: 0 of 0 is no number and not complete.
  const double ratio = static_cast<double>(progress) / static_cast<double>(required);
  return ratio >= 1.0;
}

}  // namespace

// 5 of 10 gives 682 / 10 x 5 = 341. 15 of 10 is clamped to 10 and gives the full 682, and -3 of 10
// is clamped to 0 and gives 0.
float QuestBarWidth(int32_t amount, int32_t requiredAmount) {
  // Besides preventing a division by zero, this keeps std::clamp valid, whose upper bound must not
  // lie below its lower one.
  if (requiredAmount <= 0) return QuestRowBase::BAR_LENGHT;
  const int32_t shown = std::clamp(amount, 0, requiredAmount);
  return QuestRowBase::BAR_LENGHT / static_cast<float>(requiredAmount) * static_cast<float>(shown) +
         QuestRowBase::INITIAL_BAR_LENGHT;
}

// The row keeps plain pointers into the tree it creates under parent and does not destroy that
// tree itself, so the objects must still exist whenever a method is called. Without a button,
// button_ stays null, and the base methods that use it check for that.
QuestRowBase::QuestRowBase(ui::RectTransform& parent, const std::string& name, bool withButton) {
  root_ = ui::CreateUiObject(name, &parent);
  ui::Rt(*root_).SetSizeDelta({kWidth, kHeight});
  inner_ = &ui::Rt(*parts::Box("Inner", ui::Rt(*root_), {kWidth, kHeight}, 0, kRowColor));
  questDescription_ = LabelAt("Description", *inner_, "", 36, {620, 60}, {-150, 35});
  lockedDescription_ = LabelAt("LockedDescription", *inner_, "", 36, {620, 60}, {-150, 35});
  lockedDescription_->gameObject().SetActive(false);
  // The track is 682 x 0.9 = 613.8 wide. SetAdChestFillBarr applies the same 0.9 to the fill and
  // fillWidth divides it out again, so these factors have to change together.
  questProgressParent_ = At(parts::Box("Progress", *inner_, {BAR_LENGHT * 0.9f, 36}, 0, kBarColor), {-150, -35});
  auto* fill = parts::Box("Fill", ui::Rt(*questProgressParent_), {0, 36}, 0, kFillColor);
  fillTransform_ = &ui::Rt(*fill);
  // Anchor and pivot sit at the left middle of the track, so a new width moves only the right end
  // and the bar grows from left to right.
  fillTransform_->SetAnchors({0, 0.5f}, {0, 0.5f});
  fillTransform_->SetPivot({0, 0.5f});
  fillTransform_->SetAnchoredPosition({0, 0});
  questProgressAmount_ = parts::Label("Amount", ui::Rt(*questProgressParent_), "", 30, {BAR_LENGHT * 0.9f, 36});
  // Shares the progress bar's position, so showing this text calls for hiding the bar, as
  // SetSubButtonOnClickEvent does.
  completeText_ = LabelAt("CompleteText", *inner_, "CLAIM!", 36, {620, 40}, {-150, -35});
  completeText_->gameObject().SetActive(false);
  rewardObject_ = ui::CreateUiObject("Reward", inner_);
  ui::Rt(*rewardObject_).SetSizeDelta({220, kHeight});
  ui::Rt(*rewardObject_).SetAnchoredPosition({350, 0});
  rewardAmount_ = LabelAt("RewardAmount", ui::Rt(*rewardObject_), "", 36, {200, 50}, {0, -30});
  rewardIcon_ = LabelAt("RewardIcon", ui::Rt(*rewardObject_), "", 28, {120, 60}, {0, 30});
  // Read after LabelAt has placed the icon, so that ResetRewardIcon can return to this state
  // however often the icon was moved or resized.
  rewardIconInitPos = ui::Rt(rewardIcon_->gameObject()).anchoredPosition();
  rewardIconInitSize = ui::Rt(rewardIcon_->gameObject()).sizeDelta();
  completedObject_ = At(parts::Box("Completed", *inner_, {120, 120}, 0, kFillColor), {350, 0});
  parts::Label("Check", ui::Rt(*completedObject_), "OK", 40, {120, 120});
  completedObject_->SetActive(false);
  lockedQuestIconObject_ = At(parts::Box("LockIcon", *inner_, {60, 60}, 0, {0.4f, 0.4f, 0.45f, 1}), {-430, 0});
  lockedQuestIconObject_->SetActive(false);
  // -150 / 2 + 3 = -72 puts the middle of the 6-high strip 3 above the bottom edge. Pattern
  // mirrors this at the top: 150 / 2 - 5 = 70 for a height of 10.
  shine_ = parts::Box("Shine", *inner_, {kWidth, 6}, -kHeight / 2 + 3, parts::kButton);
  shine_->SetActive(false);
  lockedObj_ = parts::Box("Lock", *inner_, {kWidth, kHeight}, 0, {0, 0, 0, 0.45f});
  lockedObj_->SetActive(false);
  pattern_ = parts::Box("Pattern", *inner_, {kWidth, 10}, kHeight / 2 - 5, {1, 1, 1, 0.1f});
  pattern_->SetActive(false);
  // The tap target lies over the row's contents; the pass button over it.
  if (withButton) button_ = parts::Box("Button", *inner_, {kWidth, kHeight}, 0, {0, 0, 0, 0})->AddComponent<ui::Button>();
  getPassButton_ = At(parts::Box("GetPassButton", *inner_, {200, 70}, 0, parts::kButton), {350, -40});
  getPassButton_->AddComponent<ui::Button>();
  parts::Label("Label", ui::Rt(*getPassButton_), "GET PASS", 30, {190, 60});
  getPassButton_->SetActive(false);
}

// The sequences come from the runtime's tweens and act on objects the row does not destroy, so
// they are killed here instead of running on. alive_ is released after this body, and from then on
// the callbacks' weak pointers count as expired.
QuestRowBase::~QuestRowBase() {
  *alive_ = false;
  claimPinStrobeAnimation.Kill();
  sequence.Kill();
}

// Changes the width and keeps the height. For 5 of 10 the fill becomes 341 x 0.9 = 306.9, half of
// the 613.8 track.
void QuestRowBase::SetAdChestFillBarr(int32_t amount, int32_t requiredAmount) {
  if (!fillTransform_) return;
  fillTransform_->SetSizeDelta({QuestBarWidth(amount, requiredAmount) * 0.9f, fillTransform_->sizeDelta().y});
}

void QuestRowBase::SetBar(int32_t amount, int32_t required) { SetAdChestFillBarr(amount, required); }
void QuestRowBase::SetQuestProgressParent(bool active) { questProgressParent_->SetActive(active); }
void QuestRowBase::SetQuestClaimTexts(bool active) { completeText_->gameObject().SetActive(active); }
void QuestRowBase::SetQuestDescription(bool active) { questDescription_->gameObject().SetActive(active); }
// Reward and check mark stand at the same place; this call leaves exactly one of them active.
void QuestRowBase::SetRewardCompleteIcon(bool complete) {
  rewardObject_->SetActive(!complete);
  completedObject_->SetActive(complete);
}
void QuestRowBase::SetRewardText(const std::string& text) { rewardAmount_->SetText(text); }
// The icon is a text object, so the sprite's name is written as its text.
void QuestRowBase::SetRewardImage(const std::string& sprite) { rewardIcon_->SetText(sprite); }
void QuestRowBase::ActivatePattern(bool active) { pattern_->SetActive(active); }
// Asks about the hierarchy, so the answer also depends on the objects above the label;
// completedShown looks only at the object's own switch.
bool QuestRowBase::GetQuestClaimTextActive() const { return completeText_->gameObject().activeInHierarchy(); }
void QuestRowBase::SetInteractable(bool interactable) {
  if (button_) button_->SetInteractable(interactable);
}
void QuestRowBase::RemoveButtonListeners() {
  if (button_) button_->onClick.RemoveAllListeners();
}
void QuestRowBase::ActivateShineSequence(bool active) {
  if (shine_) shine_->SetActive(active);
}
void QuestRowBase::UseIconDimensions(platform::Vector2 size) { ui::Rt(rewardIcon_->gameObject()).SetSizeDelta(size); }
// Works from the current size, so calls add up: 120 x 60 increased by 1.5 is 180 x 90, and
// decreasing by 1.5 leads back. An increase by 0 is let through and makes the size 0.
void QuestRowBase::ResizeIcon(float f, bool isSizeIncrease) {
  auto& rt = ui::Rt(rewardIcon_->gameObject());
  const platform::Vector2 s = rt.sizeDelta();
  if (f == 0 && !isSizeIncrease) return;  // no division by zero
  rt.SetSizeDelta(isSizeIncrease ? platform::Vector2{s.x * f, s.y * f} : platform::Vector2{s.x / f, s.y / f});
}
// The two values are the new position itself, not an offset from the current one: MoveIcon(0, 30)
// puts the icon where the constructor had it.
void QuestRowBase::MoveIcon(float dx, float dy) { ui::Rt(rewardIcon_->gameObject()).SetAnchoredPosition({dx, dy}); }
void QuestRowBase::ResetRewardIcon() {
  auto& rt = ui::Rt(rewardIcon_->gameObject());
  rt.SetAnchoredPosition(rewardIconInitPos);
  rt.SetSizeDelta(rewardIconInitSize);
}
// Wraps the text as it stands, so the description has to be set first. InitializeQuestPrefab
// writes the plain description again and drops the tags, and until then descriptionText returns
// them too.
void QuestRowBase::SetQuestDescriptionColorForEvents(bool premium) {
  questDescription_->SetText(std::string(premium ? "<material=Domotika-Heavy - Event Dark Green>"
                                                 : "<material=Domotika-Heavy - Event Dark Pink>") +
                             questDescription_->text() + "</material>");
}

// One round takes 0.2 + 0.4 + 0.3 = 0.9 s and ends at scale 1, where the next begins, so the
// endless loop has no jump. Stopping must name the same target as starting, because the scale is
// reset on the target passed in.
void QuestRowBase::SetClaimStrobeAnimationActive(bool active, ui::RectTransform& target) {
  if (active) {
    claimPinStrobeAnimation.Kill();
    // The kill above has no reset attached, so an earlier strobe may have stopped in mid-pulse.
    // The new one has to start from scale 1.
    target.SetLocalScale({1, 1});
    claimPinStrobeAnimation = root_->runtime().tweens().NewSequence();
    claimPinStrobeAnimation.Append(ui::TweenScale(target, {1.05f, 1.05f}, 0.2f))
        .Append(ui::TweenScale(target, {0.95f, 0.95f}, 0.4f))
        .Append(ui::TweenScale(target, {1, 1}, 0.3f))
        .SetLoops(-1);
    return;
  }
  if (!claimPinStrobeAnimation.IsActive()) return;
  ui::RectTransform* t = &target;
  std::weak_ptr<bool> alive = alive_;
  // Attached only here, directly before the kill, so that a restart through the branch above does
  // not run it.
  claimPinStrobeAnimation.OnKill([t, alive] {
    if (!alive.expired()) t->SetLocalScale({1, 1});
  });
  claimPinStrobeAnimation.Kill();
}

// The two callbacks run at different times: onSlid as soon as the slide ends, while the inner part
// is away, and onComplete as a task whose end brings it back. The place stays empty for as long as
// that task takes.
void QuestRowBase::Slide(bool event, std::function<void()> onSlid, std::function<Task<void>()> onComplete) {
  if (button_) button_->SetInteractable(false);  // one claim per row
  // The resting position is read before a tween changes it, and the callback keeps its own copy
  // for the return.
  const float x = inner_->anchoredPosition().x, y = inner_->anchoredPosition().y;
  if (PlayShineEffectEvent) PlayShineEffectEvent();
  sequence.Kill();
  sequence = root_->runtime().tweens().NewSequence();
  if (event) {
    // The event variant squeezes the row while nudging it to x = -40 and back to 0, then sends it
    // to 960 + 500 = 1460.
    sequence.Append(ui::TweenScale(*inner_, {0.9f, 1}, 0.06f))
        .Join(ui::TweenAnchorPos(*inner_, {-40, y}, 0.06f))
        .Append(ui::TweenScale(*inner_, {1, 1}, 0.06f))
        .Join(ui::TweenAnchorPos(*inner_, {0, y}, 0.06f))
        .Append(ui::TweenAnchorPos(*inner_, {kWidth + 500, y}, 0.8f).SetEase(platform::tween::Ease::InBack));
  } else {
    // Without the nudge, the squeeze takes half the time per step, and the target lies farther out
    // at 2 x 960 + 500 = 2420.
    sequence.Append(ui::TweenScale(*inner_, {0.9f, 1}, 0.03f))
        .Append(ui::TweenScale(*inner_, {1, 1}, 0.03f))
        .Append(ui::TweenAnchorPos(*inner_, {2 * kWidth + 500, y}, 0.8f).SetEase(platform::tween::Ease::InBack));
  }
  std::weak_ptr<bool> alive = alive_;
  sequence.OnComplete([this, alive, x, y, onSlid, onComplete] {
    if (alive.expired()) return;
    ActivateShineSequence(false);
    // Hidden as well as disabled, so a later SetInteractable(true) alone does not make a claimed
    // row react to taps again.
    if (button_) button_->gameObject().SetActive(false);
    if (onSlid) onSlid();
    // The values are passed as parameters, not captured: a coroutine's frame keeps copies of its
    // parameters, while captures would vanish with this temporary lambda at its first suspension.
    platform::task::Forget([](QuestRowBase* row, std::weak_ptr<bool> alive, float x, float y,
                              std::function<Task<void>()> done) -> Task<void> {
      if (done) co_await done();
      // The row may have been destroyed while done was awaited, so the pointer is tested again
      // before use.
      if (!alive.expired()) row->inner_->SetAnchoredPosition({x, y});
    }(this, alive, x, y, onComplete));
  });
}

std::string QuestRowBase::descriptionText() const { return questDescription_->text(); }
std::string QuestRowBase::progressText() const { return questProgressAmount_->text(); }
float QuestRowBase::fillWidth() const { return fillTransform_->sizeDelta().x / 0.9f; }
bool QuestRowBase::completedShown() const { return completedObject_->activeSelf(); }

// ---- CareerQuestItem ----

CareerQuestItem::CareerQuestItem(ui::RectTransform& parent, const std::string& name)
    : QuestRowBase(parent, name, true) {}

// 3 of 10 on a quest that is not current shows the lock; 10 of 10 unlocks the row even when it is
// not current. The progress text gets the raw value here, so 12 of 10 is passed on as 12, where
// SetQuestProgress would pass 10.
void CareerQuestItem::InitializeQuestPrefab(const BaseQuest& q, int32_t progress, bool isCurrentQuest) {
  questDescription_->SetText(q.description);
  SetBar(progress, q.requiredAmount);
  questProgressAmount_->SetText(q.GetProgressText(progress));
  const bool complete = Complete(progress, q.requiredAmount);
  ActivateQuest(isCurrentQuest || complete);
  // Has to follow ActivateQuest, which has just switched the bar on for this row.
  if (complete && isCurrentQuest) SetQuestProgressParent(false);
}

void CareerQuestItem::SetQuestProgress(const BaseQuest& q, int32_t progress) {
  // The inner max keeps the upper bound at 0 or above, as std::clamp requires, even for a negative
  // required amount.
  const int32_t clamped = std::clamp(progress, 0, std::max(q.requiredAmount, 0));
  SetBar(clamped, q.requiredAmount);
  questProgressAmount_->SetText(q.GetProgressText(clamped));
}

void CareerQuestItem::ActivateQuest(bool activate) {
  lockedQuestIconObject_->SetActive(!activate);
  lockedDescription_->gameObject().SetActive(!activate);
  SetQuestProgressParent(activate);
}

void CareerQuestItem::SetQuestAmountTexts(bool active) { rewardAmount_->gameObject().SetActive(active); }
void CareerQuestItem::SetProgressTextActive(bool active) { questProgressAmount_->gameObject().SetActive(active); }
void CareerQuestItem::ActivateGetPassButton(bool active) { getPassButton_->SetActive(active); }
void CareerQuestItem::ActivateLock(bool active) { lockedObj_->SetActive(active); }
// An empty action is skipped, and each further call adds one more listener to the button.
void CareerQuestItem::SetGetPassButtonListener(std::function<void()> action) {
  if (action) getPassButton_->GetComponent<ui::Button>()->onClick.AddListener(std::move(action));
}

// isComplete is fixed when the listener is added. If the quest is completed later, the owner has
// to call RemoveButtonListeners and register again, or a tap still takes the error path.
void CareerQuestItem::SetButtonOnClick(std::function<Task<void>()> onClick, bool isComplete) {
  button_->onClick.AddListener([this, onClick, isComplete] {
    if (isComplete) {
      QuestCompleteAnimation(onClick);
      return;
    }
    parts::Sound("error", true);
    if (onClick) platform::task::Forget(onClick());
  });
}

void CareerQuestItem::SetButtonOnClick(std::function<void()> onClick) {
  button_->onClick.AddListener([onClick] {
    if (onClick) onClick();
  });
}

void CareerQuestItem::SetButtonOnClickEvent(EventClaim onClick, bool isComplete, std::string index,
                                            std::string subIndex) {
  button_->onClick.AddListener([this, onClick, isComplete, index, subIndex] {
    if (isComplete) {
      EventQuestCompleteAnimation(onClick, index, subIndex);
      return;
    }
    parts::Sound("error", true);
    if (onClick) platform::task::Forget(onClick(index, subIndex));
  });
}

// For an incomplete quest no listener is added, so this call gives a tap neither sound nor
// callback. A complete one is claimed without the slide.
void CareerQuestItem::SetSubButtonOnClickEvent(EventClaim onClick, bool isComplete, std::string index,
                                               std::string subIndex) {
  if (!isComplete) return;
  button_->onClick.AddListener([this, onClick, index, subIndex] {
    // The task is started but not awaited, so the row takes on its claimed look without knowing
    // the result.
    if (onClick) platform::task::Forget(onClick(index, subIndex));
    SetQuestClaimTexts(true);
    SetQuestDescription(false);
    rewardAmount_->gameObject().SetActive(false);
    SetRewardImage("rightchek");
    SetQuestProgressParent(false);
  });
}

void CareerQuestItem::QuestCompleteAnimation(std::function<Task<void>()> onComplete) {
  // The check mark replaces the reward while the inner part is away, so the row comes back already
  // marked.
  Slide(false, [this] { SetRewardCompleteIcon(true); }, std::move(onComplete));
}

void CareerQuestItem::EventQuestCompleteAnimation(EventClaim onComplete, std::string index, std::string subIndex) {
  // This lambda is a coroutine that reads its captures. They stay valid because Slide's own
  // coroutine holds the function object as a parameter until the await is over.
  Slide(true, nullptr, [onComplete, index, subIndex]() -> Task<void> {
    if (onComplete) co_await onComplete(index, subIndex);
  });
}

// ---- CompositeQuestItem ----

CompositeQuestItem::CompositeQuestItem(ui::RectTransform& parent, const std::string& name)
    : QuestRowBase(parent, name, true) {}

void CompositeQuestItem::InitializeQuestPrefab(const CompositeQuest& q, int32_t progress, bool isCurrentQuest) {
  questDescription_->SetText(q.description);
  SetBar(progress, q.requiredAmount);
  questProgressAmount_->SetText(q.GetProgressText(progress));
  const bool complete = Complete(progress, q.requiredAmount);
  // A complete quest is unlocked even if it is not the current one; the next line then hides the
  // bar only when both hold.
  ActivateQuest(isCurrentQuest || complete);
  if (complete && isCurrentQuest) SetQuestProgressParent(false);
}

void CompositeQuestItem::SetQuestProgress(const CompositeQuest& q, int32_t progress) {
  const int32_t clamped = std::clamp(progress, 0, std::max(q.requiredAmount, 0));
  SetBar(clamped, q.requiredAmount);
  questProgressAmount_->SetText(q.GetProgressText(clamped));
}

void CompositeQuestItem::ActivateQuest(bool activate) {
  lockedQuestIconObject_->SetActive(!activate);
  lockedDescription_->gameObject().SetActive(!activate);
  SetQuestProgressParent(activate);
}

void CompositeQuestItem::SetButtonOnClickEvent(CareerQuestItem::EventClaim onClick, bool isComplete,
                                               std::string index, std::string subIndex) {
  button_->onClick.AddListener([this, onClick, isComplete, index, subIndex] {
    if (isComplete) {
      EventQuestCompleteAnimation(onClick, index, subIndex);
      return;
    }
    parts::Sound("error", true);
    if (onClick) platform::task::Forget(onClick(index, subIndex));
  });
}

void CompositeQuestItem::EventQuestCompleteAnimation(CareerQuestItem::EventClaim onComplete, std::string index,
                                                     std::string subIndex) {
  // The first callback may use this without a check, because Slide calls it only after finding the
  // row alive. It swaps the reward for the claim text before the claim is awaited.
  Slide(true,
        [this] {
          rewardObject_->SetActive(false);
          SetQuestClaimTexts(true);
        },
        [onComplete, index, subIndex]() -> Task<void> {
          if (onComplete) co_await onComplete(index, subIndex);
        });
}

// ---- SubQuestItem ----

SubQuestItem::SubQuestItem(ui::RectTransform& parent, const std::string& name) : QuestRowBase(parent, name, false) {}

void SubQuestItem::InitializeQuestPrefab(const BaseQuest& q, int32_t progress, bool isCurrentQuest) {
  questDescription_->SetText(q.description);
  SetBar(progress, q.requiredAmount);
  questProgressAmount_->SetText(q.GetProgressText(progress));
  // A sub-quest has no lock look here: one that is neither current nor complete just loses its
  // bar.
  SetQuestProgressParent(isCurrentQuest || Complete(progress, q.requiredAmount));
}

void SubQuestItem::SetQuestProgress(const BaseQuest& q, int32_t progress) {
  const int32_t clamped = std::clamp(progress, 0, std::max(q.requiredAmount, 0));
  SetBar(clamped, q.requiredAmount);
  questProgressAmount_->SetText(q.GetProgressText(clamped));
}

}  // namespace meta::progression
