/*
 * Builds the small widgets of the season pass and runs their motion: a timed celebration, the
 * claim pin, the activate and boost buttons, the menu button, the offer panel, the grind cards and
 * the next-reward banner. A widget's Build creates its objects and keeps pointers to them; the
 * later setters use those pointers mostly unchecked, so Build has to come first. Callers then push
 * in state, texts and click handlers, and the widgets decide nothing about the pass itself.
 * Animations live in member sequences that are killed before a restart, and callbacks that touch
 * their widget later go through a Ref, because it may be gone by then.
 */
#include "menu/progression/season_pass_widgets.h"

#include <cmath>

#include "battle/screen/battle_art.h"
#include "gui/screen_parts.h"
#include "core/assets/localization.h"
#include "core/number_format.h"
#include "menu/progression/season_pass_parts.h"
#include "platform/anim/particle_effect.h"
#include "platform/ui/canvas.h"
#include "platform/ui/particles.h"
#include "platform/ui/ui_tweens.h"
#include "platform/ui/widgets.h"

namespace menu::progression {

using meta::progression::PassReward;

namespace ui = platform::ui;
namespace tw = platform::tween;
using namespace parts;
using platform::Color;
using platform::Vector2;

// The end colour is the start colour with alpha 0, so particles fade out without shifting hue. The
// object is left inactive; whoever wants the effect has to activate it as well as play it.
platform::anim::ParticleEffect* MakeEmitter(const std::string& name, ui::RectTransform& parent, Color colour) {
  auto* o = Obj(name, parent, {200, 200});
  auto* effect = o->AddComponent<platform::anim::ParticleEffect>();
  effect->loop = true;
  auto* particles = o->AddComponent<ui::UiParticles>();
  particles->startColor = colour;
  particles->endColor = {colour.r, colour.g, colour.b, 0};
  o->SetActive(false);
  return effect;
}

// ---- celebration stand-in ----

void PassCelebration::Play(const std::string& animation) {
  // Killing the pending run first means a second Play before the end replaces the first: its
  // listeners hear one completion, counted from the later call.
  run_.Kill();
  current_ = animation;
  run_ = After<PassCelebration>(this, seconds, [](PassCelebration& c) {
    c.current_.clear();
    // A listener may play it again; hear this run with the list as it was.
    auto listeners = c.completion_;
    // current_ is already cleared at this point, so a listener that calls Play sets a fresh name
    // which nothing here wipes afterwards.
    for (auto& fn : listeners)
      if (fn) fn();
  });
}

// Resets only the scale; a run in progress keeps its timer and will still report completion.
void PassCelebration::ResetToSetupPose() { ui::Rt(gameObject()).SetLocalScale({1, 1}); }

// Cancels the run silently: with the timer killed, the completion listeners are not called for it.
void PassCelebration::ClearTracks() {
  run_.Kill();
  current_.clear();
}

// ---- claim pin ----

void SeasonPassClaimIndicator::Build(ui::RectTransform& parent) {
  // The size and position given here are also the end pose of the bounce in
  // CreateInitialAnimationSequence, so change both together.
  button = Btn("SeasonPassClaimIndicator", parent, {184, 105}, {0, 120}, {0.2f, 0.85f, 0.35f, 1}, "CLAIM");
  rectTransform = &ui::Rt(button->gameObject());
  // The pin lives on its own object; this behaviour rides on it.
  rectTransform->gameObject().SetActive(false);
}

// Side and index are read at the moment of the click, not when the handler is added. After
// SetIndicatorState(true, 7) a click calls claimAction(true, 7), and moving the pin to another
// reward needs no new handler. The listener is added beside those already present, so registering
// twice makes one click claim twice.
void SeasonPassClaimIndicator::SetOnClick(std::function<void(bool, int32_t)> claimAction) {
  platform::engine::Ref<SeasonPassClaimIndicator> self(this);
  button->onClick.AddListener([self, claimAction] {
    auto* s = self.get();
    if (s && claimAction) claimAction(s->isCurrentlyOnPremium, s->currentRewardIndex);
  });
}

// Unlike the other two ways to register, this one first drops every listener on the button,
// including those they added.
void SeasonPassClaimIndicator::SetOnClick(std::function<void()> claimAction) {
  button->onClick.RemoveAllListeners();
  button->onClick.AddListener([claimAction] {
    if (claimAction) claimAction();
  });
}

// The reward id is copied into the listener and stays fixed, whatever SetIndicatorState says
// later. Listeners already on the button are kept.
void SeasonPassClaimIndicator::SetOnClickPopup(std::function<void(const std::string&)> claimAction,
                                               std::string rewardId) {
  button->onClick.AddListener([claimAction, rewardId] {
    if (claimAction) claimAction(rewardId);
  });
}

// Stores only what the next click will report; moving or showing the pin is up to
// SetClaimPinActive.
void SeasonPassClaimIndicator::SetIndicatorState(bool onPremium, int32_t index) {
  isCurrentlyOnPremium = onPremium;
  currentRewardIndex = index;
}

// Works once per pin. The flag is set before the half-second wait, not after it, so repeated calls
// cannot queue a second start, and SetClaimPinActive plays the bounce itself from this moment on.
void SeasonPassClaimIndicator::InitialAnimationPlay() {
  if (initialPlayDone) return;
  initialPlayDone = true;
  firstPlay_ = After<SeasonPassClaimIndicator>(this, 0.5f,
                                               [](SeasonPassClaimIndicator& p) { p.CreateInitialAnimationSequence(); });
}

void SeasonPassClaimIndicator::SetPinInteractable(bool interactable) { button->SetInteractable(interactable); }

// Bounces the pin into place in 0.49 s, then hands over to the endless strobe. It shrinks to 70 %
// of its 184 by 105 size while rising to 156, lands at 110 squashed to 87 % of its height, and
// settles at full size at 120.
void SeasonPassClaimIndicator::CreateInitialAnimationSequence() {
  intialAnimationSequence.Kill();
  auto& rt = *rectTransform;
  struct Step {
    Vector2 size, position;
    float seconds;
  };
  static constexpr Step kSteps[] = {{{128.8f, 73.5f}, {0, 156}, 0.24f},
                                    {{184, 91.35f}, {0, 110}, 0.15f},
                                    {{184, 105}, {0, 120}, 0.1f}};
  intialAnimationSequence = Tweens().NewSequence();
  for (const Step& s : kSteps) {
    // Append opens a new step and Join runs beside it, so size and position change together within
    // a step while the steps follow one another.
    intialAnimationSequence.Append(ui::TweenSizeDelta(rt, s.size, s.seconds));
    intialAnimationSequence.Join(ui::TweenAnchorPos(rt, s.position, s.seconds));
  }
  platform::engine::Ref<SeasonPassClaimIndicator> self(this);
  intialAnimationSequence.OnComplete([self] {
    if (auto* s = self.get()) s->SetClaimPinStrobeAnimationActive(true);
  });
}

// Also serves as the restart: the old loop is always killed first, so two loops never pull at the
// same scale.
void SeasonPassClaimIndicator::SetClaimPinStrobeAnimationActive(bool active) {
  claimPinStrobeAnimation.Kill();
  if (!active) return;
  auto& rt = *rectTransform;
  // The previous loop may have been stopped partway, so the scale starts again from 1. The cycle
  // of 0.9 s ends at 1 too, which lets it repeat without a jump.
  rt.SetLocalScale({1, 1});
  claimPinStrobeAnimation = Tweens().NewSequence();
  claimPinStrobeAnimation.Append(ui::TweenScale(rt, {1.05f, 1.05f}, 0.2f))
      .Append(ui::TweenScale(rt, {0.95f, 0.95f}, 0.4f))
      .Append(ui::TweenScale(rt, {1, 1}, 0.3f))
      .SetLoops(-1);
}

// Shows the pin on a reward or hides it. A null parent while showing leaves it where it hangs.
// Both paths put the position back to 0, so the bounce starts from the parent's own point and not
// from the last resting height.
void SeasonPassClaimIndicator::SetClaimPinActive(bool active, ui::RectTransform* currentParent) {
  if (!active) {
    rectTransform->gameObject().SetActive(false);
    rectTransform->SetAnchoredPosition({0, 0});
    return;
  }
  if (currentParent) rectTransform->SetParent(currentParent, false);
  rectTransform->SetAnchoredPosition({0, 0});
  rectTransform->gameObject().SetActive(true);
  intialAnimationSequence.Kill();
  claimPinStrobeAnimation.Kill();
  // Until InitialAnimationPlay has been called, the pin simply appears at position 0 without
  // moving; that first bounce comes from its timer.
  if (initialPlayDone) CreateInitialAnimationSequence();
}

// In a popup the pin rests 165 below its parent's point and goes straight to the strobe. The
// bounce is skipped because its last step would carry the pin to 120 above instead.
void SeasonPassClaimIndicator::SetClaimPinActivePopup(bool active, ui::RectTransform* currentParent) {
  if (!active) return SetClaimPinActive(false, nullptr);
  if (currentParent) rectTransform->SetParent(currentParent, false);
  rectTransform->SetAnchoredPosition({0, -165});
  rectTransform->gameObject().SetActive(true);
  SetClaimPinStrobeAnimationActive(true);
}

// ---- activate button ----

void SeasonPassActivateButton::Build(ui::RectTransform& parent, const std::string& name, Vector2 position) {
  button = Btn(name, parent, {360, 120}, position, {0.55f, 0.30f, 0.85f, 1});
  transform_ = &ui::Rt(button->gameObject());
  buttonCG = button->gameObject().AddComponent<ui::CanvasGroup>();
  freeState = &Txt("FreeState", *transform_, "ACTIVATE", 40, {360, 120})->gameObject();
  premiumState = &Txt("PremiumState", *transform_, "ACTIVE", 40, {360, 120})->gameObject();
  // The tick is a child of the premium label, so showing or hiding that state takes the tick
  // along.
  tickImage = Img("Tick", ui::Rt(*premiumState), {60, 60}, {140, 0}, {0.3f, 0.95f, 0.4f, 1});
  premiumState->SetActive(false);
}

// With isAnimated set, isPremium is not read: the animation always leads from the free look to the
// premium one. To return to the free look, call this with isAnimated false.
void SeasonPassActivateButton::SetButtonState(bool isPremium, bool isAnimated) {
  if (isAnimated) return AnimateFreeState();
  Show(freeState, !isPremium);
  Show(premiumState, isPremium);
}

void SeasonPassActivateButton::SetButtonInteractable(bool interactable) { button->SetInteractable(interactable); }

void SeasonPassActivateButton::SetButtonOnClick(std::function<void()> onClick) {
  button->onClick.AddListener([onClick] {
    if (onClick) onClick();
  });
}

// Swaps to the premium look at once, then lets the button rise into place while it fades in; the
// tick drops on afterwards. The resting height is taken from where the button stands at the call:
// at y 40 it jumps to -110 and climbs back to 40 in half a second.
void SeasonPassActivateButton::AnimateFreeState() {
  Show(freeState, false);
  Show(premiumState, true);
  buttonCG->alpha = 0;
  seq.Kill();
  auto& rt = *transform_;
  const float startY = rt.anchoredPosition().y;
  auto& tick = ui::Rt(tickImage->gameObject());
  rt.SetAnchoredPosition({rt.anchoredPosition().x, startY - 150});
  // The tick waits at double size and fully transparent, so it stays unseen during the rise and
  // can then shrink onto the button.
  tick.SetLocalScale({2, 2});
  Color c = tickImage->color();
  c.a = 0;
  tickImage->SetColor(c);
  seq = Tweens().NewSequence();
  seq.Append(ui::TweenAnchorPos(rt, {rt.anchoredPosition().x, startY}, 0.5f));
  seq.Join(ui::TweenFade(*buttonCG, 1, 0.5f));
  platform::engine::Ref<SeasonPassActivateButton> self(this);
  // Runs once the rise and fade are over. Fade and scale of the tick start together here and last
  // one second, the scale with a bounce at its end.
  seq.AppendCallback([self] {
    auto* s = self.get();
    if (!s) return;
    s->seq3 = ui::TweenFade(*s->tickImage, 1, 1);
    s->seq2 = ui::TweenScale(ui::Rt(s->tickImage->gameObject()), {1, 1}, 1).SetEase(tw::Ease::OutBounce);
  });
}

// ---- boost button ----

void SeasonPassBoostButton::Build(ui::RectTransform& parent) {
  // The root has no size of its own and only carries the lift; lines and button hang from it, so
  // moving or hiding the root takes them all.
  auto* root = Obj("SeasonPassBoostButton", parent, {0, 0}, {0, kLift});
  rectTransform_ = &ui::Rt(*root);
  // The line halves rest at horizontal position 0, a gap beside the button
  // (their pivots stand off their inner ends), so that a split moves each
  // out by its width and a join brings it back to 0.
  constexpr Color kBoost{0.3f, 0.9f, 1, 1};
  const float standOff = kButtonSide / 2 + kLineGap;
  rightLine = &ui::Rt(Img("RightLine", *rectTransform_, {kLineLength, kLineThickness}, {0, kDrop}, kBoost)->gameObject());
  // A pivot outside the 0 to 1 range shifts the line away from its own position. With a length of
  // 100 and a stand-off of 20 the pivot is -0.2, which puts the line's left end 20 to the right of
  // position 0; the left line mirrors this with 1.2.
  rightLine->SetPivot({-standOff / kLineLength, 0.5f});
  leftLine = &ui::Rt(Img("LeftLine", *rectTransform_, {kLineLength, kLineThickness}, {0, kDrop}, kBoost)->gameObject());
  leftLine->SetPivot({1 + standOff / kLineLength, 0.5f});
  button_ = Btn("BoostButton", *rectTransform_, {kButtonSide, kButtonSide}, {0, kDrop}, kBoost, "+1", 34);
  buttonTransform = &ui::Rt(button_->gameObject());
  // These resting positions are the base for the split's targets, so they must be read before
  // anything moves the lines.
  rightLineInitPos = rightLine->anchoredPosition().x;
  leftLineInitPos = leftLine->anchoredPosition().x;
}

// Replaces the previous handler, so it can be called again for each new row without clicks piling
// up.
void SeasonPassBoostButton::SetBoostButtonOnClick(std::function<void()> onClick) {
  button_->onClick.RemoveAllListeners();
  button_->onClick.AddListener([onClick] {
    if (onClick) onClick();
  });
}

// Restores the zero size and the lift that Build gave the root, for use after it has been hung on
// another parent.
void SeasonPassBoostButton::SetPosition() {
  rectTransform_->SetSizeDelta({0, 0});
  rectTransform_->SetAnchoredPosition({0, kLift});
}

namespace {
// The height is read when the tween is made, not when it plays, so the line keeps the height it
// has at that moment.
tw::Tween MoveX(ui::RectTransform& rt, float x, float seconds) {
  return ui::TweenAnchorPos(rt, {x, rt.anchoredPosition().y}, seconds);
}
}  // namespace

// The button swells and settles in 0.2 s, then both lines slide outwards by their own width. The
// button is disabled at the start and stays so afterwards; the end of JoinAnimation enables it
// again.
void SeasonPassBoostButton::SplittingAnimation(std::function<void()> onSplitAction) {
  button_->SetInteractable(false);
  seq.Kill();
  seq = Tweens().NewSequence();
  seq.Append(ui::TweenScale(*buttonTransform, {1.5f, 1.5f}, 0.1f))
      .Append(ui::TweenScale(*buttonTransform, {1, 1}, 0.1f))
      .Append(MoveX(*rightLine, rightLineInitPos + rightLine->size().x, duration))
      .Join(MoveX(*leftLine, leftLineInitPos - leftLine->size().x, duration))
      .SetEase(tw::Ease::InQuad);
  seq.OnComplete([onSplitAction] {
    if (onSplitAction) onSplitAction();
  });
}

// Plays the reverse of the split: lines slide in to 0, then the button pops up from nothing
// through 1.5 and 0.8 to 1.
void SeasonPassBoostButton::JoinAnimation(std::function<void()> onJoinedAction) {
  button_->SetInteractable(false);
  seq2.Kill();
  // The starting pose is set before the root is shown, so the joined look does not flash up first.
  buttonTransform->SetLocalScale({0, 0});
  rightLine->SetAnchoredPosition({rightLine->size().x, rightLine->anchoredPosition().y});
  leftLine->SetAnchoredPosition({-leftLine->size().x, leftLine->anchoredPosition().y});
  Show(&rectTransform_->gameObject(), true);
  seq2 = Tweens().NewSequence();
  seq2.Append(MoveX(*rightLine, 0, duration))
      .Join(MoveX(*leftLine, 0, duration))
      .Append(ui::TweenScale(*buttonTransform, {1.5f, 1.5f}, 0.1f))
      .Append(ui::TweenScale(*buttonTransform, {0.8f, 0.8f}, 0.1f))
      .Append(ui::TweenScale(*buttonTransform, {1, 1}, 0.1f))
      .SetEase(tw::Ease::InQuad);
  platform::engine::Ref<SeasonPassBoostButton> self(this);
  seq2.OnComplete([self, onJoinedAction] {
    // The button accepts clicks again before the caller's action runs, so that action may still
    // disable it. The action is called even if the widget itself has gone.
    if (auto* s = self.get()) s->button_->SetInteractable(true);
    if (onJoinedAction) onJoinedAction();
  });
}

// ---- menu button ----

void SeasonPassHUDButton::Build(ui::RectTransform& parent, Vector2 position) {
  button = Btn("SeasonPassHUDButton", parent, {300, 170}, position, {0.35f, 0.22f, 0.62f, 1});
  rectTransform_ = &ui::Rt(button->gameObject());
  banner = Img("Banner", *rectTransform_, {300, 170}, {}, {0.45f, 0.30f, 0.75f, 1});
  levelText = Txt("LevelText", *rectTransform_, "", 48, {120, 70}, {-95, 30});
  auto* sliderObject = Obj("Slider", *rectTransform_, {260, 34}, {0, -50});
  sliderBackground = sliderObject->AddComponent<ui::Image>();
  sliderBackground->SetColor({0.1f, 0.08f, 0.2f, 1});
  sliderBackground->raycastTarget = false;
  auto* fill = Img("Fill", ui::Rt(*sliderObject), {0, 0}, {}, {0.98f, 0.78f, 0.2f, 1});
  ui::Rt(fill->gameObject()).Stretch();
  slider_ = sliderObject->AddComponent<ui::Slider>();
  // The slider only displays progress; players must not be able to drag it.
  slider_->SetInteractable(false);
  slider_->fillRect = &ui::Rt(fill->gameObject());
  sliderText = Txt("SliderText", ui::Rt(*sliderObject), "", 26, {260, 34});
  // The pass's ticket: the art's token where the art is loaded, else a gold box.
  auto* ticketImage = Img("Ticket", *rectTransform_, {80, 70}, {95, 30}, {0.98f, 0.78f, 0.2f, 1});
  if (const std::string token = battle::screen::ArtSprite("tokens"); !token.empty()) {
    ticketImage->SetSprite(token);
    // White replaces the gold of the placeholder box, which would otherwise tint the sprite.
    ticketImage->SetColor(Color::white());
    ticketImage->preserveAspect = true;
  }
  ticket = &ticketImage->gameObject();
  // The banner sits at the same spot as the slider and starts hidden; showing it does not hide the
  // slider, which has its own switch in SetSliderEnabled.
  rewardBanner = &Txt("RewardBanner", *rectTransform_, "CLAIM!", 44, {300, 80}, {0, -50})->gameObject();
  rewardBanner->SetActive(false);
  claimParticle = MakeEmitter("ClaimParticle", *rectTransform_, {1, 0.92f, 0.2f, 1});
}

// The value is set without notifying the slider's listeners, since this is a display update and
// not player input. The text is shown as given.
void SeasonPassHUDButton::SetSlider(float difference, const std::string& progress) {
  slider_->SetValueWithoutNotify(difference);
  sliderText->SetText(progress);
}

void SeasonPassHUDButton::SetLevelText(const std::string& level) { levelText->SetText(level); }
void SeasonPassHUDButton::SetSliderEnabled(bool enabled) { Show(slider_, enabled); }
void SeasonPassHUDButton::SetBanner(const std::string& sprite) { banner->SetSprite(sprite); }
void SeasonPassHUDButton::SetSliderBackground(const std::string& sprite) { sliderBackground->SetSprite(sprite); }
void SeasonPassHUDButton::EnableTicket(bool enabled) { Show(ticket, enabled); }

// Switches between the claim call-out and the normal look. buttonResponse is always the opposite
// of the banner. On the way back the scale returns to 1, and the emitter is stopped and hidden
// only if it was active.
void SeasonPassHUDButton::EnableRewardBanner(bool enabled) {
  Show(rewardBanner, enabled);
  buttonResponse = !enabled;
  if (enabled) return Emit(claimParticle, true);
  rectTransform_->SetLocalScale({1, 1});
  if (claimParticle && claimParticle->gameObject().activeSelf()) {
    claimParticle->Stop();
    Show(&claimParticle->gameObject(), false);
  }
}

// ---- offer panel ----

PremiumSummary SummarisePremiumTrack(const std::vector<PassReward>& rewards,
                                     const std::function<const core::ChestSO*(const std::string&)>& chestOf) {
  // Adds up what the premium rewards hold. In s.cards the first index is 0 for units and 1 for
  // heroes, the second the rarity from 0, common, to 3, legendary. A reward of 500 gold plus a
  // chest whose gold list is {100, 250, 400} gives 900 gold.
  PremiumSummary s;
  // Chest contents are lists, and the summary counts the last entry of each; an empty list counts
  // as 0 because back() on it would be undefined.
  auto last = [](const std::vector<int32_t>& v) -> int64_t { return v.empty() ? 0 : v.back(); };
  for (const PassReward& r : rewards) {
    using Kind = core::GenericRewardType;
    const auto kind = static_cast<Kind>(r.rewardType);
    switch (kind) {
      case Kind::Gold: s.gold += r.amount; break;
      case Kind::Chest: {
        // Without a lookup, or when it knows no such chest, the reward adds nothing and the rest
        // of the sum goes on.
        const core::ChestSO* chest = chestOf ? chestOf(r.id) : nullptr;
        if (!chest) break;
        s.gold += last(chest->GoldReward);
        // The order of the rows and columns must match s.cards, because the loops below use the
        // same two indices for both tables. The loop's kind is that row number and hides the
        // reward type of the same name.
        const std::vector<int32_t>* counts[2][4] = {
            {&chest->CommonUnitCardRewardCount, &chest->RareUnitCardRewardCount, &chest->EpicUnitCardRewardCount,
             &chest->LegendaryUnitCardRewardCount},
            {&chest->CommonHeroCardRewardCount, &chest->RareHeroCardRewardCount, &chest->EpicHeroCardRewardCount,
             &chest->LegendaryHeroCardRewardCount}};
        for (int kind = 0; kind < 2; ++kind)
          for (int rarity = 0; rarity < 4; ++rarity) s.cards[kind][rarity] += last(*counts[kind][rarity]);
        break;
      }
      case Kind::Unit:
      case Kind::Hero:
        // Rarity comes from reward data and serves as an array index, so values outside 0 to 3 are
        // skipped.
        if (r.card_rarity >= 0 && r.card_rarity <= 3) s.cards[kind == Kind::Hero ? 1 : 0][r.card_rarity] += r.amount;
        break;
      // A picked unit counts as exactly one legendary unit card; its amount is not used.
      case Kind::PickedUnit: s.cards[0][3] += 1; break;
      default: break;
    }
  }
  return s;
}

void SeasonPassBuyPanel::Build(ui::RectTransform& parent) {
  auto* root = Obj("SeasonPassBuyPanel", parent, {0, 0});
  ui::Rt(*root).Stretch();
  // Opening and closing works by enabling this canvas while the objects stay active, so texts and
  // sprites can be set while the panel is closed. shown() reads the same flag.
  canvas = root->AddComponent<ui::Canvas>();
  Img("NegativeSpace", ui::Rt(*root), {0, 0}, {}, {0, 0, 0, 0.6f}, true)->rectTransform().Stretch();
  auto* body = Img("Body", ui::Rt(*root), {900, 1200}, {0, 0}, {0.16f, 0.12f, 0.30f, 1}, true);
  panelRectTransform = &body->rectTransform();
  strobeImage = Img("Strobe", *panelRectTransform, {900, 1200}, {}, {1, 1, 1, 0});
  Txt("Title", *panelRectTransform, "PREMIUM PASS", 64, {860, 100}, {0, 520});
  outerEmojiImage = Img("OuterEmoji", *panelRectTransform, {160, 160}, {300, 380}, Color::white());
  // Each count stands beside its reward's picture: the gold, then the unit
  // and hero cards of each rarity (a rarity's colour round the card).
  goldIcon = Img("GoldIcon", *panelRectTransform, {90, 90}, {-120, 360}, Color::white());
  goldAmountText = Txt("GoldAmountText", *panelRectTransform, "0", 52, {300, 80}, {60, 360});
  static constexpr const char* kNames[2][4] = {
      {"CommonUnitText", "RareUnitText", "EpicUnitText", "LegendaryUnitText"},
      {"CommonHeroText", "RareHeroText", "EpicHeroText", "LegendaryHeroText"}};
  static constexpr Color kRarity[4] = {{0.75f, 0.75f, 0.78f, 1}, {0.30f, 0.55f, 1, 1}, {0.70f, 0.35f, 0.95f, 1},
                                       {1, 0.80f, 0.20f, 1}};
  for (int kind = 0; kind < 2; ++kind)
    for (int rarity = 0; rarity < 4; ++rarity) {
      // Four columns, 200 apart, and two rows, 110 apart: common units at (-300, 200), legendary
      // heroes at (300, 90). The frame goes 50 to the left of that point and the count 45 to the
      // right.
      const Vector2 at{-300.0f + 200.0f * static_cast<float>(rarity), 200.0f - 110.0f * static_cast<float>(kind)};
      auto* frame = Img(std::string(kNames[kind][rarity]) + "Frame", *panelRectTransform, {84, 84}, {at.x - 50, at.y},
                        kRarity[rarity]);
      cardIcons[kind][rarity] = Img("Icon", frame->rectTransform(), {72, 72}, {}, Color::white());
      cardTexts[kind][rarity] = Txt(kNames[kind][rarity], *panelRectTransform, "", 40, {110, 70}, {at.x + 45, at.y});
    }
  timerText = Txt("TimerText", *panelRectTransform, "", 40, {860, 70}, {0, -60});
  buyButton = Btn("BuyButton", *panelRectTransform, {380, 140}, {-210, -380}, Color::white());
  premiumBuyButton = Btn("PremiumBuyButton", *panelRectTransform, {380, 140}, {210, -380}, Color::white());
  buyLabel = &Txt("Label", ui::Rt(buyButton->gameObject()), "BUY", 44, {380, 140})->gameObject();
  premiumBuyLabel = &Txt("Label", ui::Rt(premiumBuyButton->gameObject()), "BUY+", 44, {380, 140})->gameObject();
  tick = &Img("Tick", ui::Rt(buyButton->gameObject()), {80, 80}, {}, {0.3f, 0.95f, 0.4f, 1})->gameObject();
  premiumTick = &Img("Tick", ui::Rt(premiumBuyButton->gameObject()), {80, 80}, {}, {0.3f, 0.95f, 0.4f, 1})->gameObject();
  closeButton = Btn("CloseButton", *panelRectTransform, {110, 110}, {390, 540}, {0.85f, 0.25f, 0.25f, 1}, "X");
  infoPanel = &Img("InfoPanel", *panelRectTransform, {700, 600}, {}, {0.1f, 0.1f, 0.2f, 1}, true)->gameObject();
  infoEmojiImage = Img("InfoEmoji", ui::Rt(*infoPanel), {160, 160}, {0, 150}, Color::white());
  infoPanel->SetActive(false);
  // Gives the buttons their first colour, sprite and label; they were created plain white. It
  // touches both buttons, ticks and labels, so it has to follow their creation.
  SetBuyButtonActive(false);
  canvas->SetEnabled(false);
}

bool SeasonPassBuyPanel::shown() const { return canvas->enabled(); }

// The strobe runs only while the panel is open. Closing also sets its alpha back to 0, as the loop
// may stop mid-flash and the next opening should begin clear.
void SeasonPassBuyPanel::SetActive(bool active) {
  strobeTween_.Kill();
  if (!active) {
    Color c = strobeImage->color();
    c.a = 0;
    strobeImage->SetColor(c);
    canvas->SetEnabled(false);
    return;
  }
  canvas->SetEnabled(true);
  strobeTween_ = Tweens().NewSequence();
  strobeTween_.Append(ui::TweenFade(*strobeImage, 1, 1)).Append(ui::TweenFade(*strobeImage, 0, 1)).SetLoops(-1);
  // Starting at 0.8 with an ease that overshoots gives the panel a small pop on each opening.
  panelRectTransform->SetLocalScale({0.8f, 0.8f});
  ui::TweenScale(*panelRectTransform, {1, 1}, 0.2f).SetEase(tw::Ease::OutBack);
}

// True means the premium pass is already owned, which turns the buying off: ticks replace the
// labels, and both buttons go grey and stop taking clicks. False makes them buyable.
void SeasonPassBuyPanel::SetBuyButtonActive(bool isPremium) {
  for (auto* t : {tick, premiumTick}) Show(t, isPremium);
  for (auto* l : {buyLabel, premiumBuyLabel}) Show(l, !isPremium);
  for (auto* b : {buyButton, premiumBuyButton}) {
    auto* image = b->gameObject().GetComponent<ui::Image>();
    image->SetSprite(isPremium ? "SeasonPassButtonDeactivated" : "SeasonPassButtonActive");
    image->SetColor(isPremium ? Color{0.45f, 0.45f, 0.48f, 1} : Color{0.96f, 0.70f, 0.18f, 1});
    b->SetInteractable(!isPremium);
  }
}

void SeasonPassBuyPanel::ToggleInfoPanel(bool active) {
  Show(infoPanel, active);
  if (!active) return;
  auto& rt = ui::Rt(*infoPanel);
  rt.SetLocalScale({0.8f, 0.8f});
  ui::TweenScale(rt, {1, 1}, 0.2f).SetEase(tw::Ease::OutBack);
}

// The time is joined on with no separator, so the localized prefix has to end with its own space,
// as the default text does.
void SeasonPassBuyPanel::SetTimerText(const std::string& time) {
  timerText->SetText(
      core::LocalizationManager::GetTextWithKeyWithDefault(core::LocalizedStringEnum::SEASONENDSIN, "Season ends in: ") +
      time);
}

// Fills the panel from the reward list: pictures first, then the sums from SummarisePremiumTrack.
// Calling it again overwrites every value, so nothing carries over from an earlier list.
void SeasonPassBuyPanel::SetRewardInfo(const std::vector<PassReward>& rewards, const std::string& emojiSprite,
                                       const std::function<const core::ChestSO*(const std::string&)>& chestOf) {
  infoEmojiImage->SetSprite(emojiSprite);
  outerEmojiImage->SetSprite(emojiSprite);
  goldIcon->SetSprite(battle::screen::ArtSprite("gold"));
  for (int kind = 0; kind < 2; ++kind)
    for (auto* icon : cardIcons[kind]) icon->SetSprite(battle::screen::ArtSprite(kind == 0 ? "generic_unit" : "generic_hero"));
  const PremiumSummary s = SummarisePremiumTrack(rewards, chestOf);
  goldAmountText->SetText(core::NumberToStringFormatter::NumberWithStringBetweenWithMinLimit(s.gold, 10000, " ", 3));
  for (int kind = 0; kind < 2; ++kind)
    for (int rarity = 0; rarity < 4; ++rarity)
      cardTexts[kind][rarity]->SetText("<size= 36>x</size>" + std::to_string(s.cards[kind][rarity]));
}

// ---- grind cards ----

void SeasonPassGrindItem::Build(ui::RectTransform& parent, const std::string& name, bool withBuyButton) {
  auto* root = Obj(name, parent, {1000, 300});
  transform_ = &ui::Rt(*root);
  canvases_.push_back(root->AddComponent<ui::Canvas>());
  bonusBankFrame = Img("Frame", *transform_, {1000, 300}, {}, {0.22f, 0.16f, 0.40f, 1});
  bonusBankFrame->material();
  Txt("Title", *transform_, "GOLD BANK", 48, {900, 70}, {0, 100});
  goldHeader = &Txt("GoldHeader", *transform_, "BONUS GOLD", 36, {600, 60}, {0, 40})->gameObject();
  goldPanel = Obj("GoldPanel", *transform_, {900, 120}, {0, -60});
  currentGoldText = Txt("CurrentGoldText", ui::Rt(*goldPanel), "0", 44, {400, 70}, {-200, 0});
  maxGoldText = Txt("MaxGoldText", ui::Rt(*goldPanel), "", 36, {400, 70}, {200, 0});
  completeParent = Obj("Complete", *transform_, {900, 60}, {0, -130});
  nonCompletePanel = Obj("NonComplete", *transform_, {900, 60}, {0, -130});
  notificationObject = &Img("Notification", *transform_, {50, 50}, {470, 130}, {0.95f, 0.2f, 0.2f, 1})->gameObject();
  upperGlint = MakeEmitter("UpperGlint", *transform_, Color::white());
  lowerGlint = MakeEmitter("LowerGlint", *transform_, Color::white());
  // Only some cards carry this button, which is why SetButtonOnClick checks for it before use.
  if (withBuyButton) kravoPassButton = Btn("KravoPassButton", *transform_, {360, 110}, {0, -60}, {0.96f, 0.70f, 0.18f, 1}, "GET PREMIUM");
  // The full size is kept as the base for SetNonComplete, so it must be taken before that method
  // changes it.
  initSizeDelta = transform_->sizeDelta();
}

void SeasonPassGrindItem::SetButtonOnClick(std::function<void()> onClick) {
  if (!kravoPassButton) return;
  kravoPassButton->onClick.RemoveAllListeners();
  kravoPassButton->onClick.AddListener([onClick] {
    if (onClick) onClick();
  });
}

// Sends a glint along the frame in a four-second loop: two seconds drive the material's top point
// from -0.8 to 0.8, the next two its bottom point back from 0.8 to -0.8.
void SeasonPassGrindItem::StartShine() {
  // The screen starts it on every token bar update: one loop at a time.
  shineSeq.Kill();
  platform::engine::Ref<SeasonPassGrindItem> self(this);
  shineSeq = Tweens().NewSequence();
  shineSeq.Append(Tweens().Value<float>(-0.8f, 0.8f, 2, [self](float v) {
    auto* s = self.get();
    if (!s) return;
    s->bonusBankFrame->material().SetFloat("_Top_Point", v);
    // The value moves in frame-sized jumps, so the glint is triggered by a range and not by one
    // exact number. Several frames can fall inside it; the isPlaying check keeps them from
    // restarting the effect.
    if (v > 0.392f && v < 0.5f && s->upperGlint && !s->upperGlint->isPlaying()) Emit(s->upperGlint, true);
  }));
  shineSeq.Append(Tweens().Value<float>(0.8f, -0.8f, 2, [self](float v) {
    auto* s = self.get();
    if (!s) return;
    s->bonusBankFrame->material().SetFloat("_Bottom_Point", v);
    if (v < -0.385f && v > -0.5f && s->lowerGlint && !s->lowerGlint->isPlaying()) Emit(s->lowerGlint, true);
  }));
  shineSeq.SetLoops(-1);
}

// Ends the loop only; the material's two points are not reset here.
void SeasonPassGrindItem::StopShine() { shineSeq.Kill(); }
void SeasonPassGrindItem::ShowGrindRewards(bool isPremium) {
  Show(goldHeader, isPremium);
  Show(goldPanel, isPremium);
}
void SeasonPassGrindItem::SetNotificationObjectActive(bool active) { Show(notificationObject, active); }

// The two panels share one place, so exactly one is shown. The height is worked out from the size
// stored in Build, so repeated calls do not shrink the card further: 300 becomes 290 while
// incomplete and 300 again once complete.
void SeasonPassGrindItem::SetNonComplete(bool nonComplete) {
  Show(completeParent, !nonComplete);
  Show(nonCompletePanel, nonComplete);
  transform_->SetSizeDelta({initSizeDelta.x, initSizeDelta.y - (nonComplete ? 10.0f : 0.0f)});
}

void SeasonPassGrindItem::SetMaxGoldText(int32_t amount) {
  maxGoldText->SetText(
      core::LocalizationManager::GetTextWithKeyWithDefault(core::LocalizedStringEnum::MAX, "Max", core::CaseType::TitleCase) +
      ": " + std::to_string(amount));
}

void SeasonPassGrindItem::SetCurrentGoldText(int32_t amount) { currentGoldText->SetText(std::to_string(amount)); }

// ---- next-reward banner ----

void SeasonPassNextRewardIndicator::Build(ui::RectTransform& parent, const std::string& name) {
  button_ = Btn(name, parent, {760, kHeight}, {0, 0}, {0.20f, 0.16f, 0.36f, 0.95f});
  myRectTransform_ = &ui::Rt(button_->gameObject());
  // Anchored to the parent's bottom edge with the pivot at its own top, the banner hangs just
  // below that edge at y 0. Raising it by kHeight brings it fully inside.
  myRectTransform_->SetAnchors({0.5f, 0}, {0.5f, 0});
  myRectTransform_->SetPivot({0.5f, 1});
  rewardImage = Img("RewardImage", *myRectTransform_, {150, 150}, {-162.9f, 0}, Color::white());
  // Takes the same place and size as the single picture, since only one of the two is shown at a
  // time.
  pickACardParent = Obj("PickACard", *myRectTransform_, {150, 150}, {-162.9f, 0});
  pickACardIcons[0] = Img("Icon0", ui::Rt(*pickACardParent), {90, 120}, {-25, 0}, Color::white());
  pickACardIcons[1] = Img("Icon1", ui::Rt(*pickACardParent), {90, 120}, {25, 0}, Color::white());
  pickACardParent->SetActive(false);
  rewardAtText = Txt("RewardAtText", *myRectTransform_, "", 34, {420, 60}, {120, 30});
  rewardText = Txt("RewardText", *myRectTransform_, "", 42, {420, 60}, {120, -30});
  button_->gameObject().SetActive(false);
}

// Each of the two image setters hides the other's look, so the last one called decides what the
// banner shows.
void SeasonPassNextRewardIndicator::SetRewardImage(const std::string& sprite) {
  Show(pickACardParent, false);
  Show(rewardImage, true);
  rewardImage->SetSprite(sprite);
}

void SeasonPassNextRewardIndicator::SetPickACardImage(const std::string& sprite) {
  Show(pickACardParent, true);
  Show(rewardImage, false);
  for (auto* icon : pickACardIcons) icon->SetSprite(sprite);
}

// The name comes first in the arguments but is shown on the lower line; rewardAt stands above it.
void SeasonPassNextRewardIndicator::SetRewardText(const std::string& rewardName, const std::string& rewardAt) {
  rewardText->SetText(rewardName);
  rewardAtText->SetText(rewardAt);
}

// Despite their names, dx and dy are the new position and not an offset, so repeated calls do not
// add up. The pick-a-card pair is not moved.
void SeasonPassNextRewardIndicator::SetIconPos(float dx, float dy) { rewardImage->rectTransform().SetAnchoredPosition({dx, dy}); }

// Divides the current size, so calls add up: 150 narrowed by 1.5 gives 100, and a second call
// about 67. Set the size with UseIconDimensions first when the icon is reused, and never pass 0.
void SeasonPassNextRewardIndicator::NarrowIcon(float narrowAmount) {
  auto& rt = rewardImage->rectTransform();
  rt.SetSizeDelta({rt.sizeDelta().x / narrowAmount, rt.sizeDelta().y / narrowAmount});
}

void SeasonPassNextRewardIndicator::UseIconDimensions(Vector2 dimensions) {
  rewardImage->rectTransform().SetSizeDelta(dimensions);
}

}  // namespace menu::progression
