/*
 * Builds the quest rows of the progression menu and runs their claim flow. The base row makes the
 * frame, description, progress box, reward and shine; the career row adds the lock look, the pass
 * button and a looping strobe. An owner builds a row once, then drives it through setters and adds
 * tap handlers. A tap on a complete quest goes through BeginClaim, a slide sequence and its
 * completion callback, and FinishClaim then awaits the claim and puts the row back. Callbacks that
 * can outlive the row test the shared `alive_` flag before touching it, and `claiming_` keeps the
 * press response away from the row's scale meanwhile.
 */
#include "menu/progression/quest_rows.h"

#include <algorithm>

#include <fmt/format.h>

#include "battle/screen/battle_art.h"
#include "gui/screen_parts.h"
#include "core/assets/localization.h"
#include "menu/progression/career_panel.h"
#include "platform/engine/runtime.h"
#include "platform/task/awaitables.h"
#include "platform/tween/runner.h"
#include "platform/ui/graphic.h"
#include "platform/ui/layout.h"
#include "platform/ui/material.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "platform/ui/sprites.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_system.h"
#include "platform/ui/ui_tweens.h"

namespace menu::progression {

using meta::progression::BaseQuest;
using meta::progression::QuestCategory;
using meta::progression::QuestImageBundle;
using meta::progression::ReadRewardLook;
using meta::progression::RewardLook;

namespace ui = platform::ui;
namespace tw = platform::tween;
using namespace gui::parts;
using platform::Color;
using platform::Vector2;
using platform::engine::GameObject;
using nlohmann::json;

namespace {

constexpr Color kBarBack{0.06f, 0.07f, 0.12f, 1};
constexpr Color kBarFill{0.36f, 0.80f, 0.36f, 1};
constexpr float kPressedScale = 0.95f;

}  // namespace

// The three locked categories share one grey. Categories without a case of their own, Daily among
// them, get the default blue.
Color QuestCategoryColour(QuestCategory category) {
  switch (category) {
    case QuestCategory::ReadyToTurnIn: return {0.85f, 0.62f, 0.16f, 1};
    case QuestCategory::Completed: return {0.14f, 0.36f, 0.20f, 1};
    case QuestCategory::Locked:
    case QuestCategory::PremiumLocked:
    case QuestCategory::DailyPremiumLocked: return {0.22f, 0.22f, 0.26f, 1};
    default: return {0.20f, 0.26f, 0.46f, 1};
  }
}

// The early return keeps a required amount of 0 or less out of the division and out of std::clamp,
// whose bounds must be in order. With length 682, 3 of 10 gives 68.2 x 3 = 204.6, and 15 of 10 is
// held at 682.
float QuestBarWidth(int32_t amount, int32_t requiredAmount, float length) {
  if (requiredAmount <= 0) return amount > 0 ? length : CareerQuestItem::INITIAL_BAR_LENGHT;
  return length / static_cast<float>(requiredAmount) * static_cast<float>(std::clamp(amount, 0, requiredAmount)) +
         CareerQuestItem::INITIAL_BAR_LENGHT;
}

// Maps -0.6..0.6 linearly onto 0.1..0.35, so t = 0 gives 0.225. Values outside the range stop at
// the ends, which keeps the overlay faintly visible at its weakest.
float ShineAlpha(float t) { return 0.1f + 0.25f * (std::clamp(t, -0.6f, 0.6f) + 0.6f) / 1.2f; }

QuestProgressBox QuestProgressBox::Build(ui::RectTransform& parent) {
  QuestProgressBox p;
  p.box = Box("ProgressBox", parent, {BAR_LENGHT, 40}, 0, kBarBack);
  ui::Rt(*p.box).SetAnchoredPosition({-100, -40});
  p.bar = p.box->GetComponent<ui::Image>();
  auto* fill = ui::CreateUiObject("Fill", &ui::Rt(*p.box));
  p.fill = &ui::Rt(*fill);
  // Anchored to the left edge over the box's full height with the pivot on that edge, so the width
  // alone sets how far the fill reaches to the right and a height delta of 0 means as tall as the
  // box.
  p.fill->SetAnchors({0, 0}, {0, 1});
  p.fill->SetPivot({0, 0.5f});
  p.fill->SetSizeDelta({INITIAL_BAR_LENGHT, 0});
  fill->AddComponent<ui::Image>()->SetColor(kBarFill);
  p.text = Label("Progress", ui::Rt(*p.box), "", 30, {BAR_LENGHT, 40});
  return p;
}

// Changes the width and passes the current height delta back, so the vertical stretch set in Build
// stays as it was.
void QuestProgressBox::SetFill(int32_t amount, int32_t requiredAmount) const {
  if (!fill) return;
  fill->SetSizeDelta({QuestBarWidth(amount, requiredAmount, BAR_LENGHT), fill->sizeDelta().y});
}

// Has no null test of its own: Show checks `text` before calling it.
void QuestProgressBox::SetText(const std::string& value) const { text->SetText(value); }

// The upper bound is raised to at least 0 because std::clamp needs ordered bounds. With a required
// amount of 0 any progress becomes 0, so ShowClamped draws an empty bar where Show would draw a
// full one for progress 5.
int32_t QuestProgressBox::ClampProgress(int32_t progress, int32_t requiredAmount) {
  return std::clamp(progress, 0, std::max(requiredAmount, 0));
}

// Made on the first call and kept for the life of the program. Since the rows hold the same
// object, a "_power" written through one row shows on every row that has the material set.
const std::shared_ptr<ui::Material>& QuestParentShineMaterial() {
  static const std::shared_ptr<ui::Material> material = [] {
    auto m = std::make_shared<ui::Material>("QuestParentShine");
    m->SetFloat("_power", 0);
    return m;
  }();
  return material;
}

void BuildQuestReward(ui::RectTransform& parent, GameObject*& reward, ui::Image*& icon, ui::Text*& amount,
                      GameObject*& done) {
  reward = ui::CreateUiObject("Reward", &parent);
  ui::Rt(*reward).SetSizeDelta({150, 150});
  ui::Rt(*reward).SetAnchoredPosition({380, 0});
  auto* picture = ui::CreateUiObject("RewardIcon", &ui::Rt(*reward));
  ui::Rt(*picture).SetSizeDelta({110, 110});
  icon = picture->AddComponent<ui::Image>();
  // Fully transparent until DrawReward gives it a colour, so a row without a drawn reward shows no
  // blank square.
  icon->SetColor({0, 0, 0, 0});
  icon->raycastTarget = false;
  icon->preserveAspect = true;
  amount = Label("RewardText", ui::Rt(*reward), "", 36, {150, 60}, -50);
  // Placed under `parent` and not under "Reward", at the same spot. SetRewardCompleteIcon can then
  // hide the reward object and still show the mark in its place.
  done = &Label("DoneMark", parent, "Done", 40, {150, 60})->gameObject();
  ui::Rt(*done).SetAnchoredPosition({380, 0});
  done->SetActive(false);
}

// ---- QuestRow ----

void QuestRow::BuildFrame() {
  auto& root = ui::Rt(gameObject());
  root.SetSizeDelta({kWidth, kHeight});
  // The row's tap target: clear, over the whole row.
  gameObject().AddComponent<ui::Image>()->SetColor({0, 0, 0, 0});
  button = gameObject().AddComponent<ui::Button>();
  layoutElement = gameObject().AddComponent<ui::LayoutElement>();
  layoutElement->preferredWidth = kWidth;
  layoutElement->preferredHeight = kHeight;

  // Presses, strobes and slides scale or move this inner box, while the row's own object keeps its
  // place and size in the layout and goes on taking the taps. Its image ignores raycasts for that
  // reason.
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

  const QuestProgressBox progress = QuestProgressBox::Build(in);
  questProgressParent = progress.box;
  progressBar = progress.bar;
  fillTransform = progress.fill;
  questProgressAmount = progress.text;

  completeText = Label("ClaimText", in, "Claim!", 44, {BAR_LENGHT, 70});
  ui::Rt(completeText->gameObject()).SetAnchoredPosition({-100, -40});
  completeText->gameObject().SetActive(false);
}

// Needs BuildReward to have run, since it reads the reward icon's transform. The recorded size is
// the 110 x 110 given there, and ResetRewardIcon and DrawReward fall back on it later, so nothing
// may resize the icon before this point.
void QuestRow::BuildShine() {
  auto* shine = Box("Shine", *innerParentTransform, {kWidth, kHeight}, 0, {1, 0.95f, 0.6f, 0.25f});
  buttonShineImage = shine->GetComponent<ui::Image>();
  buttonShineImage->raycastTarget = false;
  shine->SetActive(false);
  rewardIconInitPos = ui::Rt(rewardIcon->gameObject()).anchoredPosition();
  rewardIconInitSize = ui::Rt(rewardIcon->gameObject()).sizeDelta();
}

// These listeners sit on onPress and onRelease, so RemoveButtonListeners, which clears onClick,
// leaves them in place. Call this once per row, or each press is handled twice.
void QuestRow::AddPressResponse() {
  button->onPress.AddListener([this] {
    if (buttonResponse && button->interactable() && !claiming_) innerParentTransform->SetLocalScale({kPressedScale, kPressedScale});
  });
  // Release does not test `buttonResponse` or interactable: either may be switched off while the
  // finger is down, and the row must still return to full size. During a claim the scale belongs
  // to the claim sequence, so it is left alone.
  button->onRelease.AddListener([this] {
    if (!claiming_) innerParentTransform->SetLocalScale({1, 1});
  });
}

// The flag goes false before the sequence is killed, so a callback that runs during or after the
// kill finds the row gone. Weak pointers alone would not show this while the destroyed object
// still holds `alive_`.
void QuestRow::OnDestroy() {
  *alive_ = false;
  sequence.Kill();
}

void QuestRow::SetAdChestFillBarr(int32_t amount, int32_t requiredAmount) {
  Progress().SetFill(amount, requiredAmount);
}

void QuestRow::SetQuestProgressParent(bool on) { questProgressParent->SetActive(on); }
void QuestRow::SetQuestClaimTexts(bool on) { completeText->gameObject().SetActive(on); }
void QuestRow::SetInteractable(bool on) { button->SetInteractable(on); }
void QuestRow::RemoveButtonListeners() { button->onClick.RemoveAllListeners(); }

// The colour is set each time, but an empty sprite name leaves the sprite from an earlier bundle
// in place.
void QuestRow::SetQuestImage(const QuestImageBundle& bundle) {
  questParentBackground->SetColor(QuestCategoryColour(bundle.category));
  if (!bundle.Background.empty()) questParentBackground->SetSprite(bundle.Background);
  if (!bundle.ProgressBar.empty()) progressBar->SetSprite(bundle.ProgressBar);
}

void QuestRow::SetRewardImage(const std::string& sprite) { rewardIcon->SetSprite(sprite); }
void QuestRow::SetRewardText(const std::string& text) { rewardAmount->SetText(text); }

void QuestRow::UseIconDimensions(Vector2 size) { ui::Rt(rewardIcon->gameObject()).SetSizeDelta(size); }

// Works on the current size, so repeated calls add up: dividing by 2 twice leaves a quarter. A
// factor of 0 is ignored, which also keeps it out of the division.
void QuestRow::ResizeIcon(float resizeAmount, bool isSizeIncrease) {
  if (resizeAmount == 0) return;
  auto& rt = ui::Rt(rewardIcon->gameObject());
  const Vector2 s = rt.sizeDelta();
  rt.SetSizeDelta(isSizeIncrease ? Vector2{s.x * resizeAmount, s.y * resizeAmount}
                                 : Vector2{s.x / resizeAmount, s.y / resizeAmount});
}

// Despite the parameter names this sets the anchored position itself; it does not shift the icon
// from where it stands.
void QuestRow::MoveIcon(float dx, float dy) { ui::Rt(rewardIcon->gameObject()).SetAnchoredPosition({dx, dy}); }
void QuestRow::ActivatePattern(bool on) { pattern->SetActive(on); }

// Wraps whatever text the label holds now, so call it once after each new description. Setting the
// text again drops the material tag, and a second call would nest another one.
void QuestRow::SetQuestDescriptionColorForEvents(bool premium) {
  const char* open = premium ? "<material=Domotika-Heavy - Event Dark Green>" : "<material=Domotika-Heavy - Event Dark Pink>";
  questDescription->SetText(open + questDescription->text() + "</material>");
}

bool QuestRow::GetQuestClaimTextActive() const { return completeText->gameObject().activeInHierarchy(); }

// The animation is reached through the virtual EventQuestCompleteAnimation, so each row type plays
// its own. The handler owns copies of both indices, so the caller's strings need not outlive this
// call.
void QuestRow::SetButtonOnClickEvent(EventClaimTask onClick, bool isComplete, std::string index,
                                     std::string subIndex) {
  button->onClick.AddListener([this, onClick = std::move(onClick), isComplete, index = std::move(index),
                               subIndex = std::move(subIndex)] {
    if (isComplete) {
      EventQuestCompleteAnimation(*button, onClick, index, subIndex);
      return;
    }
    Sound("error", true);
    if (onClick) platform::task::Forget(platform::task::Catch(onClick(index, subIndex)));
  });
}

// ---- CareerQuestItem ----

void CareerQuestItem::Build() {
  BuildFrame();
  auto& in = *innerParentTransform;

  lockedQuestIconObject = Box("Lock", in, {60, 60}, 0, {0.55f, 0.55f, 0.60f, 1});
  ui::Rt(*lockedQuestIconObject).SetAnchoredPosition({-440, -40});
  lockedQuestIconObject->SetActive(false);
  lockedDescription = Label("LockedDescription", in,
                            core::LocalizationManager::GetTextWithKeyWithDefault(
                                core::LocalizedStringEnum::COMPLETETHEPREVIOUSQUEST, "Complete the previous quest",
                                core::CaseType::TitleCase),
                            32, {BAR_LENGHT - 80, 40});
  ui::Rt(lockedDescription->gameObject()).SetAnchoredPosition({-60, -40});
  lockedDescription->gameObject().SetActive(false);

  BuildReward();

  getPassButton = MakeButton("GetPassButton", in, "Get the pass", 0, nullptr);
  ui::Rt(getPassButton->gameObject()).SetSizeDelta({260, 90});
  ui::Rt(getPassButton->gameObject()).SetAnchoredPosition({380, 0});
  getPassButton->gameObject().SetActive(false);

  // Has to follow BuildReward, whose icon it measures.
  BuildShine();

  lockedObj = Box("LockOverlay", in, {kWidth, kHeight}, 0, {0, 0, 0, 0.45f});
  // The overlay dims the row without catching taps, so a locked row still answers its button
  // unless SetInteractable turns that off.
  lockedObj->GetComponent<ui::Image>()->raycastTarget = false;
  lockedObj->SetActive(false);

  AddPressResponse();
}

// The base goes first because it marks the row as gone; a kill callback of the strobe then leaves
// its target untouched.
void CareerQuestItem::OnDestroy() {
  QuestRow::OnDestroy();
  claimPinStrobeAnimation.Kill();
}

// ---- content ----

void CareerQuestItem::InitializeQuestPrefab(const BaseQuest& questData, int32_t progress, bool isCurrentQuest) {
  questDescription->SetText(questData.description);
  const bool complete = Progress().Show(questData, progress);
  ActivateQuest(isCurrentQuest || complete);
  // Must come after ActivateQuest, which turns the box back on. Hiding it frees the strip at
  // (-100, -40) for the claim text, which the owner shows through SetQuestClaimTexts.
  if (complete && isCurrentQuest) SetQuestProgressParent(false);
}

void CareerQuestItem::SetQuestProgress(const BaseQuest& questData, int32_t progress) {
  Progress().ShowClamped(questData, progress);
}

void CareerQuestItem::ActivateQuest(bool activate) {
  lockedQuestIconObject->SetActive(!activate);
  lockedDescription->gameObject().SetActive(!activate);
  questProgressParent->SetActive(activate);
}

void CareerQuestItem::SetQuestDescription(bool on) { questDescription->gameObject().SetActive(on); }
void CareerQuestItem::SetQuestAmountTexts(bool on) { rewardAmount->gameObject().SetActive(on); }
void CareerQuestItem::SetProgressTextActive(bool on) { questProgressAmount->gameObject().SetActive(on); }

void CareerQuestItem::SetRewardCompleteIcon(bool complete) {
  rewardObject->SetActive(!complete);
  completedObject->SetActive(complete);
}

void CareerQuestItem::ActivateShineSequence(bool active) {
  if (!buttonShineImage) return;
  buttonShineImage->SetSharedMaterial(active ? QuestParentShineMaterial() : nullptr);
  buttonShineImage->gameObject().SetActive(active);
}

// The material receives `t` as given, while the alpha comes from the clamped value. With the shine
// switched off there is no material on the image, and just the colour changes.
void CareerQuestItem::SetQuestClaimableShine(float t) {
  if (!buttonShineImage) return;
  if (const auto& material = buttonShineImage->sharedMaterial()) material->SetFloat("_power", t);
  buttonShineImage->SetColor({1, 0.95f, 0.6f, ShineAlpha(t)});
}

void CareerQuestItem::ResetRewardIcon() {
  auto& rt = ui::Rt(rewardIcon->gameObject());
  rt.SetAnchoredPosition(rewardIconInitPos);
  rt.SetSizeDelta(rewardIconInitSize);
}

void CareerQuestItem::ActivateGetPassButton(bool on) { getPassButton->gameObject().SetActive(on); }
void CareerQuestItem::ActivateLock(bool on) { lockedObj->SetActive(on); }

void CareerQuestItem::SetGetPassButtonListener(std::function<void()> action) {
  getPassButton->onClick.AddListener([action = std::move(action)] {
    if (action) action();
  });
}

// Safe to repeat on a row that showed another kind of reward, because position and size are set
// afresh before the kind's own adjustments.
void CareerQuestItem::DrawReward(const json& reward) {
  const RewardLook look = ReadRewardLook(reward);
  if (!look.found) return;
  const std::string sprite = battle::screen::ArtSprite(look.art);
  // Without pictures loaded the icon is a patch of the reward's colour.
  rewardIcon->SetColor(sprite.empty() ? RewardLookColour(look) : Color::white());
  if (!sprite.empty()) SetRewardImage(sprite);
  // The icon takes the picture's own size (the recorded size without a picture), then its kind's scale.
  Vector2 size = rewardIconInitSize;
  // Without a runtime, a sprite name or a matching sprite, the size stays at the recorded 110 x
  // 110.
  if (auto* runtime = platform::engine::Runtime::Current(); runtime && !sprite.empty())
    if (const auto* found = ui::UiSystem::Of(*runtime).sprites().Find(sprite)) size = found->size();
  // Takes back the position a previous card reward may have set; the size it restores is replaced
  // on the next line.
  ResetRewardIcon();
  UseIconDimensions(size);
  const bool card = look.sprite.starts_with("UnitCard") || look.sprite.starts_with("HeroCard");
  // A chest keeps the picture's full size and shows its count from 2 upwards, so a single chest
  // has no text.
  if (!look.chestId.empty()) {
    SetRewardText(look.amount < 2 ? std::string() : fmt::format("<size=42>X</size>{}", look.amount));
  } else if (card) {
    // Cards sit at the reward's anchor point at half size: a 220 x 330 picture is drawn 110 x 165.
    // Their count is shown even when it is 1.
    MoveIcon(0, 0);
    ResizeIcon(2, false);
    SetRewardText(fmt::format("<size=42>X</size>{}", look.amount));
  } else {
    // Other rewards are drawn at two thirds, so a 165 x 165 picture becomes 110 x 110. "TokenIcon"
    // ignores its picture's size and takes the recorded one.
    if (look.sprite != "TokenIcon") ResizeIcon(1.5f, false);
    else UseIconDimensions(rewardIconInitSize);
    SetRewardText(std::to_string(look.amount));
  }
}

// ---- animations ----

void CareerQuestItem::SetClaimStrobeAnimationActive(bool active, ui::RectTransform& target) {
  if (active) {
    // Drops a running strobe before starting over and sets the scale to 1, so a restart in
    // mid-pulse does not begin from an odd size. One loop lasts 0.2 + 0.4 + 0.3 = 0.9 seconds.
    claimPinStrobeAnimation.Kill();
    target.SetLocalScale({1, 1});
    claimPinStrobeAnimation = runtime().tweens().NewSequence();
    claimPinStrobeAnimation.Append(ui::TweenScale(target, {1.05f, 1.05f}, 0.2f))
        .Append(ui::TweenScale(target, {0.95f, 0.95f}, 0.4f))
        .Append(ui::TweenScale(target, {1, 1}, 0.3f))
        .SetLoops(-1);
    return;
  }
  if (!claimPinStrobeAnimation.IsActive()) return;
  std::weak_ptr<bool> alive = alive_;
  // The callback has to be registered before Kill, as it is what puts the scale back. Pass the
  // same target the strobe was started on, or that one keeps the scale it had when stopped.
  claimPinStrobeAnimation.OnKill([alive, t = &target] {
    if (!alive.expired() && *alive.lock()) t->SetLocalScale({1, 1});
  });
  claimPinStrobeAnimation.Kill();
}

void CareerQuestItem::SetButtonOnClick(ClaimTask onClick, bool isComplete) {
  button->onClick.AddListener([this, onClick = std::move(onClick), isComplete] {
    if (isComplete) {
      QuestCompleteAnimation(*button, onClick);
      return;
    }
    Sound("error", true);
    if (onClick) platform::task::Forget(platform::task::Catch(onClick()));
  });
}

// Plain handler for a tap that is no claim: no animation, no error sound and no change to
// `claiming_`.
void CareerQuestItem::SetButtonOnClick(std::function<void()> onClick) {
  button->onClick.AddListener([onClick = std::move(onClick)] {
    if (onClick) onClick();
  });
}

// Starts the claim and draws the claimed look straight away, without waiting for the answer. It
// bypasses BeginClaim, so the row does not slide and claiming() stays false on this path.
void CareerQuestItem::SetSubButtonOnClickEvent(EventClaimTask onClick, bool isComplete, std::string index,
                                               std::string subIndex) {
  if (!isComplete) return;
  button->onClick.AddListener([this, onClick = std::move(onClick), index = std::move(index),
                               subIndex = std::move(subIndex)] {
    if (onClick) platform::task::Forget(platform::task::Catch(onClick(index, subIndex)));
    SetQuestClaimTexts(true);
    SetQuestDescription(false);
    SetQuestAmountTexts(false);
    rewardIcon->SetSprite(battle::screen::ClaimedMark());
    SetQuestProgressParent(false);
  });
}

// The position is read before anything moves, so FinishClaim can restore it. The scale is reset
// last, after both animations are stopped, because a sequence killed half-way leaves the scale
// where it was.
float QuestRow::BeginClaim(ui::Button& questParentButton) {
  questParentButton.SetInteractable(false);
  claiming_ = true;
  const float x = innerParentTransform->anchoredPosition().x;
  if (PlayShineEffectEvent) PlayShineEffectEvent();
  sequence.Kill();
  StopForClaim();
  innerParentTransform->SetLocalScale({1, 1});
  return x;
}

// Moves to fixed places, -40, then 0, then the width plus 500, which is 1480 for a 980 wide box,
// whatever the starting x. It takes 0.06 + 0.06 + 0.8 = 0.92 seconds. The caller attaches
// OnComplete to `sequence` right afterwards.
void QuestRow::PlayEventSlide() {
  auto& inner = *innerParentTransform;
  const float y = inner.anchoredPosition().y;
  constexpr float squash = CareerQuestItem::kEventSquashSeconds;
  sequence = runtime().tweens().NewSequence();
  sequence.Append(ui::TweenScale(inner, {0.9f, 1}, squash))
      .Join(ui::TweenAnchorPos(inner, {-40, y}, squash))
      .Append(ui::TweenScale(inner, {1, 1}, squash))
      .Join(ui::TweenAnchorPos(inner, {0, y}, squash))
      .Append(ui::TweenAnchorPos(inner, {inner.sizeDelta().x + 500, y}, CareerQuestItem::kSlideSeconds)
                  .SetEase(tw::Ease::InBack));
}

void CareerQuestItem::StopForClaim() {
  // The strobe would fight the squash over the row's scale.
  SetClaimStrobeAnimationActive(false, *innerParentTransform);
}

void QuestRow::FinishClaim(std::function<platform::task::Task<void>()> claim, float x) {
  // The lambda captures nothing and takes its state as parameters because a coroutine's parameters
  // are kept in its frame, whereas captures live in the lambda object, which is gone once
  // FinishClaim returns. `claim` stays alive through the await for the same reason.
  auto run = [](QuestRow* self, std::weak_ptr<bool> alive, std::function<platform::task::Task<void>()> claim,
                float x) -> platform::task::Task<void> {
    if (claim) co_await platform::task::Catch(claim());
    // The row may have been destroyed while the claim was pending, so this test must come before
    // any use of `self`.
    if (alive.expired() || !*alive.lock()) co_return;
    auto& inner = *self->innerParentTransform;
    inner.SetAnchoredPosition({x, inner.anchoredPosition().y});
    self->claiming_ = false;
  };
  platform::task::Forget(run(this, alive_, std::move(claim), x));
}

// Like the event slide but without the nudge, and further: 2 x 980 + 500 = 2460 across for a 980
// wide box, in 0.03 + 0.03 + 0.8 = 0.86 seconds. The claim itself starts after the slide has
// completed.
void CareerQuestItem::QuestCompleteAnimation(ui::Button& questParentButton, ClaimTask onComplete) {
  const float x = BeginClaim(questParentButton);
  auto& inner = *innerParentTransform;
  const float y = inner.anchoredPosition().y;
  sequence = runtime().tweens().NewSequence();
  sequence.Append(ui::TweenScale(inner, {0.9f, 1}, kSquashSeconds))
      .Append(ui::TweenScale(inner, {1, 1}, kSquashSeconds))
      .Append(ui::TweenAnchorPos(inner, {2 * inner.sizeDelta().x + 500, y}, kSlideSeconds).SetEase(tw::Ease::InBack));
  std::weak_ptr<bool> alive = alive_;
  sequence.OnComplete([this, alive, b = &questParentButton, onComplete = std::move(onComplete), x] {
    if (alive.expired() || !*alive.lock()) return;
    ActivateShineSequence(false);
    // The row's own button sits on the row's root object, so for a tap on the row this hides the
    // whole row. The move back to `x` in FinishClaim then happens out of sight unless the owner
    // has shown it again.
    b->gameObject().SetActive(false);
    SetRewardCompleteIcon(true);
    FinishClaim(onComplete, x);
  });
}

void CareerQuestItem::EventQuestCompleteAnimation(ui::Button& questParentButton, EventClaimTask onComplete,
                                                  std::string index, std::string subIndex) {
  const float x = BeginClaim(questParentButton);
  PlayEventSlide();
  std::weak_ptr<bool> alive = alive_;
  sequence.OnComplete([this, alive, b = &questParentButton, onComplete = std::move(onComplete),
                       index = std::move(index), subIndex = std::move(subIndex), x] {
    if (alive.expired() || !*alive.lock()) return;
    ActivateShineSequence(false);
    b->gameObject().SetActive(false);
    // Adapts the two-index claim to the argument-free form FinishClaim takes. The indices are
    // captured by value and live as long as the `claim` held in that coroutine's frame; an empty
    // `onComplete` yields a task that ends at once.
    FinishClaim([onComplete, index, subIndex]() -> platform::task::Task<void> {
      if (onComplete) co_await onComplete(index, subIndex);
    }, x);
  });
}

}  // namespace menu::progression
