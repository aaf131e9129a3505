/*
 * Makes the widgets of a mission row, a road reward and a day tab, and switches them between their
 * states. Build must run first on each panel, because the setters use the widget pointers without
 * checking them. A mission row's state goes through SetClaimButtonInteractable, which hands the
 * shine, the progress box and the completed text to ActivateShineSequence. The shine setters write
 * one value into whatever material the state left on the image, so they do nothing where the state
 * cleared it. QuestCompleteAnimation slides the row out, puts it back and only then starts the
 * caller's task.
 */
#include "menu/liveops/zero_to_hero_panels.h"

#include "battle/screen/battle_art.h"
#include "menu/progression/quest_rows.h"
#include "menu/liveops/login_parts.h"
#include "menu/economy/shop_tiles.h"
#include "platform/engine/runtime.h"
#include "platform/task/awaitables.h"
#include "platform/tween/runner.h"
#include "platform/ui/graphic.h"
#include "platform/ui/material.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "platform/ui/sprites.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_system.h"
#include "platform/ui/ui_tweens.h"

namespace menu::liveops {

using menu::economy::CurrencyPicture;

namespace ui = platform::ui;
using namespace login_parts;
using platform::task::Task;

namespace {

constexpr platform::Color kRowColour{0.18f, 0.22f, 0.34f, 1}, kClaimColour{0.96f, 0.70f, 0.18f, 1},
    kFrameColour{1, 1, 1, 1}, kReachColour{0, 1, 0, 1};

// The road's claimable frames share one shine material.
const std::shared_ptr<ui::Material>& ClaimableRewardShineMaterial() {
  // Made on the first call and kept for the program's life. Because the frames hold this one
  // object, a shine value written through one claimable reward moves the shine on all of them.
  static const auto material = std::make_shared<ui::Material>("zeroToHeroClaimableRewardShineMat");
  return material;
}

// The road's plate: a dark tile with a light rim, so that the frame's white
// and green tints read as a plate and as its claimable state.
constexpr const char* kRewardFrameSprite = "zeroToHeroRewardFrame";

const std::string& RewardFrameSprite(platform::engine::Runtime& runtime) {
  static const std::string name = kRewardFrameSprite;
  auto& sprites = ui::UiSystem::Of(runtime).sprites();
  // The test asks the sprite store itself rather than a static flag, so a second runtime with its
  // own store still gets the plate, and a store that has it is not given it twice.
  if (!sprites.Has(name)) ui::AddRoundedSprite(sprites, name, 14, {0.16f, 0.2f, 0.32f, 1}, {1, 1, 1, 1}, 4);
  return name;
}

}  // namespace

// ---- mission row ----

void ZeroToHeroMissionPanel::Build() {
  auto& root = ui::Rt(gameObject());
  root.SetSizeDelta({kWidth, kHeight});
  // The parts hang under Inner, not under the root, so the claim animation can slide them away
  // while the row's own object keeps its place.
  innerParentTransform = &ui::Rt(*Obj("Inner", root, {kWidth, kHeight}));
  auto& inner = *innerParentTransform;
  missionBgImage = Img("Background", inner, {kWidth, kHeight}, {}, kRowColour);
  missionBgImage->SetSprite(kZeroToHeroMissionDefaultBg);
  missionNameText = Txt("Name", inner, "", 36, {640, 60}, {-140, 35});
  const auto box = menu::progression::QuestProgressBox::Build(inner);
  questProgressParent = box.box;
  fillTransform = box.fill;
  missionProgressText = box.text;
  progressBarFillClaimableImage = box.fill->gameObject().GetComponent<ui::Image>();
  completeText = Txt("CompleteText", inner, "COMPLETED!", 34, {640, 40}, {-100, -40});
  Show(&completeText->gameObject(), false);
  missionRewardPointsText = Txt("Points", inner, "", 34, {160, 50}, {300, 45});
  currencyIconImage = Img("CurrencyIcon", inner, {50, 50}, {360, 45}, platform::Color::white());
  currencyIconImage->SetSprite(CurrencyPicture(true, kGoldPouch));
  missionCurrencyRewardText = Txt("CurrencyAmount", inner, "", 34, {120, 50}, {430, 45});
  // The status image and the claim button share one place and size. Hiding the button in the
  // claimed state is what leaves the status image to show the claimed mark there.
  statusButtonImage = Img("StatusImage", inner, {200, 70}, {370, -35}, kClaimColour);
  statusButtonImage->SetSprite(kZeroToHeroMissionDefaultStatus);
  claimButton = Btn("ClaimButton", inner, {200, 70}, {370, -35}, kClaimColour, "CLAIM", kLabelSize);
  // The button starts inert: a row that has not been given a state yet can't be claimed.
  claimButton->SetInteractable(false);
  // The shine is a child of the claim button, so hiding the button hides the shine with it.
  buttonShineImage = Img("Shine", ui::Rt(claimButton->gameObject()), {200, 70}, {}, {1, 0.95f, 0.6f, 0.3f});
  buttonShineImage->SetEnabled(false);
  // buttonShineImage stays out of this list: SetGrayScale(false) sets a null material, which would
  // strip a claimable row of its shine.
  grayScaleList = {missionBgImage, statusButtonImage, currencyIconImage};
}

void ZeroToHeroMissionPanel::OnDestroy() {
  // Kill stops the slide so that it no longer moves parts of a destroyed row. Dropping alive_ then
  // expires the weak pointer held by the completion callback, which returns before it touches
  // `this`.
  completeAnimSequence.Kill();
  alive_.reset();
}

void ZeroToHeroMissionPanel::SetMissionNameText(const std::string& text) { missionNameText->SetText(text); }
void ZeroToHeroMissionPanel::SetMissionRewardPointsText(const std::string& text) {
  missionRewardPointsText->SetText(text);
}
void ZeroToHeroMissionPanel::SetMissionProgressText(const std::string& text) { missionProgressText->SetText(text); }

void ZeroToHeroMissionPanel::SetCurrencyRewardText(int32_t currencyType, const std::string& amount) {
  currencyIconImage->SetSprite(CurrencyPicture(currencyType == 0, currencyType != 0 ? kGemPouch : kGoldPouch));
  missionCurrencyRewardText->SetText(amount);
}

void ZeroToHeroMissionPanel::SetProgressBarFillImage(int32_t currentAmount, int32_t totalAmount) {
  // With 5 of 10 the width is 682 / 10 x 5 = 341; with 12 of 10 the amount is capped at 10 and the
  // bar stops at 682. Only the width changes, the height is kept.
  const float width = menu::progression::QuestBarWidth(currentAmount, totalAmount, BAR_LENGHT);
  fillTransform->SetSizeDelta({width, fillTransform->sizeDelta().y});
}

void ZeroToHeroMissionPanel::SetClaimButtonInteractable(bool isUnclaimed, bool isConditionMet) {
  // (true, true) lands here, (true, false) in the next branch, and (false, anything) in the last:
  // once a mission is claimed, isConditionMet no longer matters. Each branch sets the background,
  // status sprite, tint and aspect again, since the row may come from any other state.
  if (isUnclaimed && isConditionMet) {
    isClaimable = true;
    Show(&claimButton->gameObject(), true);
    claimButton->SetInteractable(true);
    progressBarFillClaimableImage->SetEnabled(true);
    missionBgImage->SetSprite(kZeroToHeroMissionClaimableBg);
    statusButtonImage->SetSprite(kZeroToHeroMissionClaimableStatus);
    statusButtonImage->SetColor(kClaimColour);
    statusButtonImage->preserveAspect = false;
    // Comes with the claimable state: swaps the progress box for the completed text and lights the
    // button. The in-progress branch passes false to undo the same set.
    ActivateShineSequence(true);
  } else if (isUnclaimed) {
    isClaimable = false;
    Show(&claimButton->gameObject(), true);
    claimButton->SetInteractable(false);
    progressBarFillClaimableImage->SetEnabled(false);
    missionBgImage->SetSprite(kZeroToHeroMissionDefaultBg);
    statusButtonImage->SetSprite(kZeroToHeroMissionDefaultStatus);
    statusButtonImage->SetColor(kClaimColour);
    statusButtonImage->preserveAspect = false;
    ActivateShineSequence(false);
  } else {
    isClaimable = false;
    Show(&claimButton->gameObject(), false);
    missionBgImage->SetSprite(kZeroToHeroMissionClaimedBg);
    // The claimed mark where the claim button stood.
    statusButtonImage->SetSprite(battle::screen::ClaimedMark(ui::UiSystem::Of(runtime()).sprites()));
    // White leaves the mark in its own colours, and preserveAspect keeps it from being stretched
    // over the 200 x 70 area. The other two branches put the claim tint and the stretching back.
    statusButtonImage->SetColor(platform::Color::white());
    statusButtonImage->preserveAspect = true;
    Show(questProgressParent, true);
    Show(&completeText->gameObject(), false);
    buttonShineImage->SetSharedMaterial(nullptr);
    buttonShineImage->SetEnabled(false);
  }
}

void ZeroToHeroMissionPanel::ActivateShineSequence(bool active) {
  // The progress box and the completed text exclude each other: one is shown exactly when the
  // other is hidden.
  Show(questProgressParent, !active);
  Show(&completeText->gameObject(), active);
  claimButton->SetInteractable(active);
  buttonShineImage->SetSharedMaterial(active ? menu::progression::QuestParentShineMaterial() : nullptr);
  buttonShineImage->SetEnabled(active);
}

void ZeroToHeroMissionPanel::SetQuestClaimableShine(float t) {
  // A row whose shine is off has no material here, so a caller may pass the value to every row
  // without asking for its state.
  if (const auto& material = buttonShineImage->sharedMaterial()) material->SetFloat("_power", t);
}

void ZeroToHeroMissionPanel::SetGrayScale(bool active) {
  for (auto* image : grayScaleList)
    if (image) image->SetSharedMaterial(active ? ui::Material::GreyScale() : nullptr);
}

void ZeroToHeroMissionPanel::QuestCompleteAnimation(std::function<Task<void>()> onComplete) {
  auto& inner = *innerParentTransform;
  // The resting x is read before the slide is queued, because the callback needs it to bring the
  // row back.
  const float x = inner.anchoredPosition().x;
  completeAnimSequence.Kill();
  completeAnimSequence = runtime().tweens().NewSequence();
  // A quick squeeze to 0.9 of the width and back takes 0.06 s, then the slide takes 0.8 s. For a
  // width of 960 it ends at x = 2 x 960 + 500 = 2420. InBack first draws the row slightly the
  // other way.
  completeAnimSequence.Append(ui::TweenScale(inner, {0.9f, 1}, 0.03f))
      .Append(ui::TweenScale(inner, {1, 1}, 0.03f))
      .Append(ui::TweenAnchorPos(inner, {2 * inner.sizeDelta().x + 500, inner.anchoredPosition().y}, 0.8f)
                  .SetEase(platform::tween::Ease::InBack));
  std::weak_ptr<bool> alive = alive_;
  completeAnimSequence.OnComplete([this, x, onComplete = std::move(onComplete), alive] {
    // Must come before any use of `this`: the callback holds a bare pointer, and only the weak
    // pointer tells whether the panel still exists.
    if (alive.expired()) return;
    Show(&claimButton->gameObject(), false);
    // Only x is restored; y is taken as it stands now. The button is already hidden and the shine
    // goes off next, so the returned row can't be claimed again until a new state is set.
    innerParentTransform->SetAnchoredPosition({x, innerParentTransform->anchoredPosition().y});
    ActivateShineSequence(false);
    // The task is started and not waited for by the sequence. An empty function is allowed and
    // simply ends the animation here.
    if (onComplete) platform::task::Forget(onComplete());
  });
  // Fires when the animation starts, not when it ends; work that needs the row back in place
  // belongs in onComplete.
  if (QuestCompleteEvent) QuestCompleteEvent();
}

// ---- road reward ----

void ZeroToHeroRewardPanel::Build() {
  auto& root = ui::Rt(gameObject());
  root.SetSizeDelta(kSize);
  rewardFrameImage = Img("Frame", root, kSize, {}, kFrameColour);
  rewardFrameImage->SetSprite(RewardFrameSprite(runtime()));
  // Sliced drawing keeps the rounded corners and the rim undistorted when the small sprite is
  // stretched to 150 x 190.
  rewardFrameImage->type = ui::Image::Type::Sliced;
  rewardIcon = Img("Icon", root, {110, 110}, {0, 20}, platform::Color::white());
  claimedImage = Img("ClaimedImage", root, {100, 100}, {0, 20}, platform::Color::white());
  claimedImage->SetSprite(battle::screen::ClaimedMark(ui::UiSystem::Of(runtime()).sprites()));
  Show(&claimedImage->gameObject(), false);
  rewardAmountText = Txt("Amount", root, "", 30, {140, 40}, {0, -50});
  requiredPointsText = Txt("RequiredPoints", root, "", 30, {140, 40}, {0, -120});
  positionReference = &ui::Rt(*Obj("PinPlace", root, {10, 10}, {50, 80}));
  // A fully transparent button over the whole tile, so a tap anywhere on the reward counts.
  claimButton = Btn("ClaimButton", root, kSize, {}, {0, 0, 0, 0});
  // The pin place stays above the claim area.
  positionReference->gameObject().transform().SetAsLastSibling();
}

void ZeroToHeroRewardPanel::SetClaimButtonInteractable(bool active, bool isClaimed) {
  // A reward that is unclaimed but out of reach (false, false) keeps a live button and a white
  // frame; `active` changes the frame only. What such a tap does is up to the bound listener.
  claimButton->SetInteractable(!isClaimed);
  ToggleClaimedImage(isClaimed);
  rewardFrameImage->SetSharedMaterial(active ? ClaimableRewardShineMaterial() : nullptr);
  rewardFrameImage->SetColor(active ? kReachColour : kFrameColour);
}

void ZeroToHeroRewardPanel::ToggleClaimedImage(bool claimed) {
  // The mark and the icon sit on the same spot, so exactly one of them is shown.
  Show(&claimedImage->gameObject(), claimed);
  Show(&rewardIcon->gameObject(), !claimed);
}

void ZeroToHeroRewardPanel::SetRewardAmountText(int32_t amount) { rewardAmountText->SetText(std::to_string(amount)); }
void ZeroToHeroRewardPanel::SetRewardRequiredPointsText(int32_t points) {
  requiredPointsText->SetText(std::to_string(points));
}
void ZeroToHeroRewardPanel::SetRewardIcon(const std::string& sprite) { rewardIcon->SetSprite(sprite); }

void ZeroToHeroRewardPanel::SetRewardShine(float t) {
  // Frames that are not within reach carry no material and are skipped.
  if (const auto& material = rewardFrameImage->sharedMaterial()) material->SetFloat("_ShineLocation", t);
}

// ---- day tab ----

void ZeroToHeroDayPanel::Build() {
  auto& root = ui::Rt(gameObject());
  root.SetSizeDelta(kSize);
  dayTabImage = Img("Background", root, kSize, {}, kRowColour, true);
  // The button goes on the tab's own object rather than on a child, so the tab as a whole is the
  // button.
  dayTabButton = gameObject().AddComponent<ui::Button>();
  dayText = Txt("DayText", root, "", 30, kSize);
  dayTabText = Txt("DayTabText", root, "", 32, kSize);
  // Both texts cover the full tab and would be drawn over each other, so this one starts hidden.
  Show(&dayTabText->gameObject(), false);
  // Keeps the dot's object, not its image, since showing and hiding works on the object. Centred
  // at (55, 35) with a size of 30, it reaches 5 units past the tab's right and top edges.
  dayTabNotif = &Img("Notification", root, {30, 30}, {55, 35}, {0.86f, 0.16f, 0.18f, 1})->gameObject();
  Show(dayTabNotif, false);
}

}  // namespace menu::liveops
