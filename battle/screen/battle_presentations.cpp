/*
 * Builds the battle screen's announcement panels from code and runs their timed sequences: the
 * battle start with its faction lead-in, the boss start with its icon shuffle, the boss display
 * and the wave timer. Build makes a panel's widgets and leaves them hidden, and it has to run
 * first because the play calls dereference those widgets. A play call then shows them and queues
 * delayed calls and tweens that swap, move and hide them. The battle start, boss start and boss
 * display calls return their length in seconds, so a caller can time what follows. Sequences keep
 * their tweens so that a restart can cancel what is still pending.
 */
#include "battle/screen/battle_presentations.h"

#include <algorithm>
#include <cmath>

#include "battle/screen/battle_art.h"
#include "battle/screen/battle_texts.h"
#include "battle/screen/screen_widgets.h"
#include "platform/base/random.h"
#include "platform/engine/runtime.h"
#include "platform/tween/runner.h"
#include "platform/ui/material.h"
#include "platform/ui/media.h"
#include "platform/ui/rich_text.h"
#include "platform/ui/ui_tweens.h"

namespace battle::screen {

namespace ui = platform::ui;
using platform::Color;
using platform::Vector2;
using platform::engine::GameObject;
using platform::engine::Ref;
using widgets::AddImage;
using widgets::AddLabel;
using widgets::Node;

namespace {

// Dereferenced without a check, so the helpers and play calls here need a current runtime.
platform::engine::Runtime& Rt0() { return *platform::engine::Runtime::Current(); }

// The delay runs on unscaled time, so a slowed or paused game does not stretch it. Callers store
// the returned tween, which is what lets them cancel the call.
platform::tween::Tween Later(float seconds, std::function<void()> fn) {
  return Rt0().tweens().DelayedCall(seconds, std::move(fn)).SetUnscaled();
}

// The spherical interpolation of two vectors of the plane: the angle and
// the length both move linearly from a to b.
Vector2 Slerp(Vector2 a, Vector2 b, float t) {
  // With a = (1, 0), b = (0, 2) and t = 0.5 the angle is 45 degrees and the length 1.5, giving
  // about (1.06, 1.06).
  const float la = std::sqrt(a.x * a.x + a.y * a.y), lb = std::sqrt(b.x * b.x + b.y * b.y);
  // A vector of almost no length has no usable direction, so the blend falls back to a straight
  // line.
  if (la < 1e-6f || lb < 1e-6f) return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
  const float aa = std::atan2(a.y, a.x);
  // The difference is wrapped into half a turn either way so the path takes the shorter side: from
  // 170 to -170 degrees it is first -340, then +20.
  float d = std::atan2(b.y, b.x) - aa;
  while (d > 3.14159265f) d -= 6.2831853f;
  while (d < -3.14159265f) d += 6.2831853f;
  const float angle = aa + d * t, length = la + (lb - la) * t;
  return {std::cos(angle) * length, std::sin(angle) * length};
}

// Where a rectangle's centre lies in another rectangle's local space.
Vector2 CentreIn(const ui::RectTransform& of, const ui::RectTransform& space) {
  // Going through screen space lets the two rectangles have different parents, anchors and scales.
  return space.ScreenToLocal(of.LocalToScreenPoint(of.rect().center()));
}

// A panel's timeline stand-in: it pops in and then breathes while it plays.
std::shared_ptr<ui::Timeline> PopTimeline(GameObject* panel, float length) {
  auto t = std::make_shared<ui::Timeline>();
  // The timeline callbacks hold a Ref and test it on each step, so they do nothing once the panel
  // is gone.
  Ref<GameObject> ref(panel);
  t->Add({0, 0.3f, nullptr,
          [ref](float n) {
            if (auto* go = ref.get()) {
              const float s = 0.6f + 0.4f * n;
              ui::Rt(*go).SetLocalScale({s, s});
            }
          },
          nullptr});
  // Starts where the pop ends, at scale 1. The factor 12.566 is two full sine turns, so as n goes
  // from 0 to 1 the panel swells and shrinks twice by 4 percent and ends back at 1.
  t->Add({0.3f, length - 0.3f, nullptr,
          [ref](float n) {
            if (auto* go = ref.get()) {
              const float s = 1.0f + 0.04f * std::sin(n * 12.566f);
              ui::Rt(*go).SetLocalScale({s, s});
            }
          },
          nullptr});
  return t;
}

}  // namespace

// ---------------------------------------------------------------- choice

PresentationChoice ChoosePresentation(bool coop, bool modifiersAtCoop, int trophies, bool hasModifier,
                                      bool isFirstWave) {
  // Co-op ignores trophies altogether. Outside co-op, a count below MIN_TROPHY_FOR_FACTION turns
  // both parts off, even on the first wave with a modifier present.
  PresentationChoice c;
  if (coop) {
    // Modifiers on in co-op but none current this wave: nothing to present.
    c.isDouble = modifiersAtCoop && hasModifier;
    // The faction lead-in belongs to the first wave only, with or without a modifier.
    c.withFaction = isFirstWave;
  } else if (trophies < MIN_TROPHY_FOR_FACTION) {
    c.isDouble = false;
    c.withFaction = false;
  } else {
    // The modifier has its own trophy threshold, so a player past the faction threshold but short
    // of this one gets the single panel, still with the faction lead-in on the first wave.
    c.isDouble = trophies >= MIN_TROPHY_FOR_ARENA_MODIFIER && hasModifier;
    c.withFaction = isFirstWave;
  }
  return c;
}

// ---------------------------------------------------------------- battle start

void BattleStartAnimation::Build(ui::RectTransform* parent, ui::RectTransform* slotParent) {
  // One builder serves both sets. The double one leaves the right half to the modifier, so its
  // boss name ends at 0.5 of the width instead of 1.
  auto build = [&](Set& set, const std::string& name, bool isDouble) {
    set.animObject = Node(name, parent, {0.05f, 0.4f}, {0.95f, 0.62f});
    AddImage(set.animObject, kRoundSprite, {0.08f, 0.08f, 0.14f, 0.88f});
    ui::RectTransform* rt = &ui::Rt(*set.animObject);
    set.timeline = set.animObject->AddComponent<ui::TimelinePlayer>();
    set.timeline->useUnscaledTime = true;
    set.timeline->timeline = PopTimeline(set.animObject, gameStartAnimationDuration);
    const float right = isDouble ? 0.5f : 1.0f;
    GameObject* icon = Node("BossIcon", rt, {0.05f, 0.25f}, {0.05f, 0.25f}, {60, 40}, {110, 110});
    set.factionImage = AddImage(icon, kDiscSprite, Color::white());
    // Shares the real icon's anchors, offset and size, so it can take over in the same spot when
    // the real icon is hidden.
    GameObject* fake = Node("FakeBossIcon", rt, {0.05f, 0.25f}, {0.05f, 0.25f}, {60, 40}, {110, 110});
    set.fakeFactionImage = AddImage(fake, kDiscSprite, Color::white());
    fake->SetActive(false);
    set.factionText = AddLabel(rt, "BossName", "", 40);
    ui::Rt(set.factionText->gameObject()).SetAnchors({0.25f, 0.1f}, {right, 0.9f});
    if (isDouble) {
      GameObject* mod = Node("ModifierIcon", rt, {0.55f, 0.25f}, {0.55f, 0.25f}, {60, 40}, {110, 110});
      set.modifierImage = AddImage(mod, kRoundSprite, {0.5f, 0.8f, 1, 1});
      set.modifierText = AddLabel(rt, "ModifierName", "", 32);
      ui::Rt(set.modifierText->gameObject()).SetAnchors({0.72f, 0.1f}, {1, 0.9f});
    }
    set.animObject->SetActive(false);
  };
  build(solo, "SoloAnimation", false);
  build(dbl, "DoubleAnimation", true);
  // The resting place of the modifier icon, under a different parent from the panel. It stays
  // hidden until the flying copy arrives.
  GameObject* slot = Node("ModifierIconSlot", slotParent, {0.02f, 0.5f}, {0.02f, 0.5f}, {60, 0}, {100, 100});
  AddImage(slot, kRoundSprite, {0.5f, 0.8f, 1, 1});
  slot->SetActive(false);
  modifierIconTarget = &ui::Rt(*slot);
  // Parented beside the panel and not inside it, so hiding the panel does not hide the icon in
  // flight. Its 170 by 170 size is the one the flight starts from.
  GameObject* flying = Node("FakeArenaModifierIcon", parent, {0.5f, 0.5f}, {0.5f, 0.5f}, {}, {170, 170});
  fakeArenaModifierImage = AddImage(flying, kRoundSprite, {0.5f, 0.8f, 1, 1});
  flying->SetActive(false);
}

// Cancels pending steps only. It hides nothing and leaves widgets in the state they had reached.
void BattleStartAnimation::Kill() {
  for (auto& t : tweens_) t.Kill();
  tweens_.clear();
}

// Looks at the panels' own active flags, so a first play with a faction lead-in still reads as not
// playing until that lead-in is over and the panel is shown.
bool BattleStartAnimation::playing() const {
  return (solo.animObject && solo.animObject->activeSelf()) || (dbl.animObject && dbl.animObject->activeSelf());
}

float BattleStartAnimation::StartBattleAnimation(const PresentationChoice& choice, const PresentationContent& content) {
  // The slot may still show the last wave's modifier. It is cleared for single plays too, and only
  // a finished modifier flight shows it again.
  Show(&modifierIconTarget->gameObject(), false);
  return choice.isDouble ? PlayDoubleAnimation(content, choice.withFaction)
                         : PlaySingleAnimation(content, choice.withFaction);
}

float BattleStartAnimation::PlaySingleAnimation(const PresentationContent& content, bool isFactionIncluded) {
  return Play(solo, false, content, isFactionIncluded);
}

float BattleStartAnimation::PlayDoubleAnimation(const PresentationContent& content, bool isFactionIncluded) {
  return Play(dbl, true, content, isFactionIncluded);
}

// Runs in steps: an optional faction lead-in of 3 seconds, then show, then settle after
// gameStartAnimationDuration, then the panel hides after IconMovementAnimationDuration. The delays
// all count from this call, so each later one includes the earlier spans.
float BattleStartAnimation::Play(Set& set, bool isDouble, const PresentationContent& content, bool isFactionIncluded) {
  // Must come before anything is queued, or a hide left over from the previous play would close
  // the new panel.
  Kill();
  factionAnimationDuration = isFactionIncluded ? 3.0f : 0.0f;
  if (isFactionIncluded) PlayFactionAnimation(isDouble);
  Set* s = &set;
  // Copied because show may run seconds later, when the caller's content may no longer exist.
  const PresentationContent c = content;
  auto show = [this, s, isDouble, c] {
    Show(s->animObject, true);
    Show(&s->factionImage->gameObject(), true);
    // Stopped first so that a replay starts from the pop and not from where the last one stood.
    s->timeline->Stop();
    s->timeline->Play();
    for (ui::Image* i : {s->factionImage, s->fakeFactionImage}) i->SetSprite(c.bossIcon);
    // NoParse keeps markup characters in a name from being read as rich text.
    s->factionText->SetText(ui::NoParse(c.bossName));
    if (isDouble) {
      Show(&s->modifierImage->gameObject(), true);
      for (ui::Image* i : {s->modifierImage, fakeArenaModifierImage}) i->SetSprite(c.modifierIcon);
      s->modifierText->SetText(ui::NoParse(c.modifierName));
    }
  };
  // Both icon animations read the position and scale of the real icons, so they are started before
  // those icons are hidden. The tweens they make also go into tweens_, so a restart cancels them
  // as well.
  auto settle = [this, s, isDouble] {
    PlayBossIconAnimation(isDouble);
    if (isDouble) {
      PlayArenaModifierAnimation();
      Show(&s->modifierImage->gameObject(), false);
    }
    Show(&s->factionImage->gameObject(), false);
    s->timeline->Stop();
  };
  const float delay = factionAnimationDuration;
  if (delay > 0) tweens_.push_back(Later(delay, show));
  else show();
  tweens_.push_back(Later(delay + gameStartAnimationDuration, settle));
  tweens_.push_back(Later(delay + gameStartAnimationDuration + IconMovementAnimationDuration,
                          [s] { Show(s->animObject, false); }));
  return gameStartAnimationDuration + IconMovementAnimationDuration + factionAnimationDuration;
}

// The flag is not used: the lead-in looks the same for both panels. With no effect attached the
// lead-in is skipped, but Play still waits its 3 seconds.
void BattleStartAnimation::PlayFactionAnimation(bool) {
  if (!factionInitialEffect) return;
  factionInitialEffect->SetParticleEffectIcon(factionInitialEffect->icon);
  factionInitialEffect->StartEffect();
}

void BattleStartAnimation::PlayBossIconAnimation(bool isDouble) {
  Set& s = isDouble ? dbl : solo;
  ui::RectTransform& real = ui::Rt(s.factionImage->gameObject());
  ui::RectTransform& fake = ui::Rt(s.fakeFactionImage->gameObject());
  fake.SetAnchoredPosition(real.anchoredPosition());
  fake.SetLocalScale(real.localScale());
  Show(&s.fakeFactionImage->gameObject(), true);
  Ref<ui::Image> ref(s.fakeFactionImage);
  // The fade lasts exactly as long as the panel stays up after settling. At its end the colour
  // goes back to opaque white and the copy is hidden, ready for the next play.
  tweens_.push_back(ui::TweenFade(*s.fakeFactionImage, 0, IconMovementAnimationDuration).OnComplete([ref] {
    if (auto* i = ref.get()) {
      i->SetColor(Color::white());
      i->gameObject().SetActive(false);
    }
  }));
}

void BattleStartAnimation::PlayArenaModifierAnimation() {
  ui::RectTransform& fake = ui::Rt(fakeArenaModifierImage->gameObject());
  ui::RectTransform& from = ui::Rt(dbl.modifierImage->gameObject());
  ui::RectTransform& space = *fake.parentRect();
  Show(&fake.gameObject(), true);
  const Vector2 startScale = from.localScale();
  fake.SetLocalScale(startScale);
  fake.SetSizeDelta({170, 170});
  const Vector2 start = CentreIn(from, space);
  const Vector2 end = CentreIn(*modifierIconTarget, space);
  fake.SetAnchoredPosition(start);
  // The pivot lies under the midpoint, which bends the path upwards. From (-100, 0) to (100, 0)
  // with an offset of 50 the pivot is (0, -50), and halfway the icon is at about (0, 61.8).
  const Vector2 pivot{(start.x + end.x) / 2, (start.y + end.y) / 2 - arenaModifierCenterOffset};
  Ref<ui::Image> ref(fakeArenaModifierImage);
  ui::RectTransform* target = modifierIconTarget;
  Ref<GameObject> slot(&target->gameObject());
  tweens_.push_back(Rt0()
                        .tweens()
                        .Value<float>(0.0f, 1.0f, 1.0f,
                                      [ref, pivot, start, end, startScale](float t) {
                                        auto* i = ref.get();
                                        if (!i) return;
                                        ui::RectTransform& rt = ui::Rt(i->gameObject());
                                        const Vector2 p = Slerp(start - pivot, end - pivot, t);
                                        rt.SetAnchoredPosition({pivot.x + p.x, pivot.y + p.y});
                                        const float u = std::clamp(t, 0.0f, 1.0f);
                                        // Shrinks from 170 to the slot's 100 while the scale goes
                                        // to 1, so the copy matches the slot icon when they change
                                        // places.
                                        rt.SetSizeDelta({170 + (100 - 170) * u, 170 + (100 - 170) * u});
                                        rt.SetLocalScale({startScale.x + (1 - startScale.x) * u,
                                                          startScale.y + (1 - startScale.y) * u});
                                      })
                        .SetEase(platform::tween::Ease::InOutSine)
                        .OnComplete([ref, slot] {
                          // The copy goes and the slot icon appears in the same callback, so there
                          // is no gap between them.
                          if (auto* i = ref.get()) i->gameObject().SetActive(false);
                          if (auto* s = slot.get()) s->SetActive(true);
                        }));
}

// ---------------------------------------------------------------- boss start panel

void BossStartAnimation::Build(ui::RectTransform* parent) {
  bossStartAnimationGO = Node("BossStartPanel", parent, {0.1f, 0.35f}, {0.9f, 0.65f});
  AddImage(bossStartAnimationGO, kRoundSprite, {0.12f, 0.06f, 0.08f, 0.92f});
  ui::RectTransform* rt = &ui::Rt(*bossStartAnimationGO);
  bossTimeline = bossStartAnimationGO->AddComponent<ui::TimelinePlayer>();
  bossTimeline->useUnscaledTime = true;
  bossTimeline->timeline = PopTimeline(bossStartAnimationGO, animationTime);
  bossImage = AddImage(Node("BossImage", rt, {0.05f, 0.3f}, {0.35f, 0.95f}), kDiscSprite, Color::white());
  // Covers the same area as the boss image, which already holds the real boss while this one
  // shuffles.
  bossShuffleImage = AddImage(Node("BossShuffleImage", rt, {0.05f, 0.3f}, {0.35f, 0.95f}), kDiscSprite, Color::white());
  bossHeaderText = AddLabel(rt, "BossHeader", "", 40);
  ui::Rt(bossHeaderText->gameObject()).SetAnchors({0.4f, 0.6f}, {0.98f, 0.95f});
  bossHeaderText->SetRichText(true);
  bossDescriptionText = AddLabel(rt, "BossDescription", "", 24);
  ui::Rt(bossDescriptionText->gameObject()).SetAnchors({0.4f, 0.05f}, {0.98f, 0.6f});
  bossDescriptionText->SetWordWrapping(true);
  bossStartAnimationGO->SetActive(false);
}

// Shows the panel with the shuffle running, reveals the boss and starts the timeline after
// shuffleAnimationTime, and closes after a further animationTime.
float BossStartAnimation::StartBossAnimation(int bossIndex) {
  for (auto& t : tweens_) t.Kill();
  tweens_.clear();
  Show(bossStartAnimationGO, true);
  Show(&bossShuffleImage->gameObject(), true);
  BossShuffleAnimation(bossIndex);
  // Without a sprite lookup the plain disc is used; the name and description likewise fall back to
  // empty text.
  bossImage->SetSprite(bossSprite ? bossSprite(bossIndex) : kDiscSprite);
  Ref<ui::Image> shuffle(bossShuffleImage);
  ui::TimelinePlayer* timeline = bossTimeline;
  Ref<GameObject> go(bossStartAnimationGO);
  tweens_.push_back(Later(shuffleAnimationTime, [shuffle, timeline, go] {
    if (auto* s = shuffle.get()) s->gameObject().SetActive(false);
    // The timeline player is a component of the panel object, so a live panel reference is what
    // allows the raw pointer to be used.
    if (go.get()) timeline->Play();
  }));
  // The size tag is left outside NoParse so that it takes effect while the name inside stays
  // literal.
  bossHeaderText->SetText("<size=+5>" + ui::NoParse(bossNameOf ? bossNameOf(bossIndex) : "") + "</size>");
  bossDescriptionText->SetText(ui::NoParse(bossDescriptionOf ? bossDescriptionOf(bossIndex) : ""));
  tweens_.push_back(Later(shuffleAnimationTime + animationTime, [this, go, timeline] {
    if (!go.get()) return;
    CloseBossStartPanel();
    timeline->Stop();
  }));
  return animationTime + shuffleAnimationTime;
}

void BossStartAnimation::BossShuffleAnimation(int bossIndex) {
  // Index 7 is left out of the random picks. The array size and the upper bound of the random
  // range below have to change together.
  static constexpr std::array<int, 8> kCandidates{0, 1, 2, 3, 4, 5, 6, 8};
  shuffled_.clear();
  Show(&bossShuffleImage->gameObject(), true);
  Ref<ui::Image> ref(bossShuffleImage);
  // Swaps fall at 0, 0.1 and so on up to 0.7 seconds, and the call after the loop sets the real
  // boss at 0.8. Picks are independent, so the same boss can come up twice in a row.
  for (int k = 0; k < 8; ++k) {
    // Scaled time, the frame loop's own.
    tweens_.push_back(Rt0().tweens().DelayedCall(0.1f * static_cast<float>(k), [this, ref] {
      auto* image = ref.get();
      if (!image) return;
      const int pick = kCandidates[static_cast<size_t>(Rt0().random().Range(0, 8))];
      const std::string sprite = bossSprite ? bossSprite(pick) : kDiscSprite;
      image->SetSprite(sprite);
      // Keeps the sprites of this run in the order shown; the list is emptied at the start of
      // every shuffle.
      shuffled_.push_back(sprite);
    }));
  }
  tweens_.push_back(Rt0().tweens().DelayedCall(0.8f, [this, ref, bossIndex] {
    auto* image = ref.get();
    if (!image) return;
    image->SetSprite(bossSprite ? bossSprite(bossIndex) : kDiscSprite);
    image->SetSharedMaterial(nullptr);
  }));
}

void BossStartAnimation::CloseBossStartPanel() { Show(bossStartAnimationGO, false); }

// ---------------------------------------------------------------- boss display

void BossDisplayCanvas::Build(ui::RectTransform* parent) {
  canvas = Node("BossDisplayCanvas", parent, {0.2f, 0.4f}, {0.8f, 0.6f});
  parentTransform = &ui::Rt(*Node("Parent", &ui::Rt(*canvas), {0, 0}, {1, 1}));
  AddImage(&parentTransform->gameObject(), kRoundSprite, {0.1f, 0.05f, 0.1f, 0.9f});
  bossIcon = AddImage(Node("BossIcon", parentTransform, {0.05f, 0.1f}, {0.35f, 0.9f}), kDiscSprite, Color::white());
  bossNameText = AddLabel(parentTransform, "BossName", "", 36);
  ui::Rt(bossNameText->gameObject()).SetAnchors({0.4f, 0}, {1, 1});
  // Switched on and off together with the canvas by OpenPanel and ClosePanel.
  BossParticleCam = Node("BossParticleCam", &ui::Rt(*canvas), {0, 0}, {1, 1});
  BossParticleCam->SetActive(false);
  canvas->SetActive(false);
}

// The index is not used; name and sprite come ready from the caller.
float BossDisplayCanvas::OpenPanel(int, const std::string& name, const std::string& sprite) {
  Show(canvas, true);
  Show(BossParticleCam, true);
  // Set to zero before the tween so that the panel springs up from nothing.
  parentTransform->SetLocalScale({0, 0});
  ui::TweenScale(*parentTransform, {1, 1}, 1).SetEase(platform::tween::Ease::OutElastic);
  bossNameText->SetText(ui::NoParse(name));
  bossIcon->SetSprite(sprite);
  // Drops the close of an earlier opening. Opened at 0 and again at 2 seconds, the panel closes at
  // 5 and not at 3.
  close_.Kill();
  Ref<GameObject> ref(canvas);
  close_ = Rt0().tweens().DelayedCall(3, [this, ref] {
    if (ref.get()) ClosePanel();
  });
  // The same 3 seconds as the delayed close; the two must stay equal.
  return 3;
}

void BossDisplayCanvas::ClosePanel() {
  Show(BossParticleCam, false);
  Show(canvas, false);
}

// ---------------------------------------------------------------- wave panel

void WaveInfoPanel::SetWaveTimer(float waveTime) {
  // The label's current text goes into the formatter along with the time. Without a label the call
  // does nothing.
  if (waveTimer) waveTimer->SetText(WaveTimerText(waveTime, waveTimer->text()));
}

// ---------------------------------------------------------------- faction effect

void FactionInitialEffect::Build(ui::RectTransform* parent) {
  GameObject* root = Node("FactionInitialEffect", parent, {0.5f, 0.5f}, {0.5f, 0.5f}, {}, {10, 10});
  root_ = &ui::Rt(*root);
  explosionEffects.parent = Node("Explosion", root_, {0.5f, 0.5f}, {0.5f, 0.5f}, {}, {260, 260});
  AddImage(explosionEffects.parent, kDiscSprite, {1, 0.85f, 0.4f, 0.35f});
  iconEffects.parent = Node("Icon", root_, {0.5f, 0.5f}, {0.5f, 0.5f}, {}, {140, 140});
  iconImage_ = AddImage(iconEffects.parent, kDiscSprite, Color::white());
  // Side 0 is the user and side 1 the opponent, with five trails and five glows each, named from
  // TrailUser0 to GlowOpponent4.
  for (int side = 0; side < 2; ++side) {
    auto& trails = side == 0 ? trailParticlesUser : trailParticlesOpponent;
    auto& glows = side == 0 ? cardGlowParticlesUser : cardGlowParticlesOpponent;
    for (size_t i = 0; i < 5; ++i) {
      const std::string tag = (side == 0 ? "User" : "Opponent") + std::to_string(i);
      trails[i].parent = Node("Trail" + tag, root_, {0.5f, 0.5f}, {0.5f, 0.5f}, {}, {40, 40});
      AddImage(trails[i].parent, kDiscSprite, {1, 0.9f, 0.5f, 0.9f});
      glows[i].parent = Node("Glow" + tag, root_, {0.5f, 0.5f}, {0.5f, 0.5f}, {}, {120, 120});
      AddImage(glows[i].parent, kRoundSprite, {1, 0.9f, 0.4f, 0.35f});
    }
  }
  // The parts are made visible above, so closing here is what leaves the effect hidden until
  // StartEffect.
  CloseEffects();
}

void FactionInitialEffect::SetParticleEffectIcon(const std::string& sprite) {
  // An empty name keeps the sprite already on the icon.
  if (iconImage_ && !sprite.empty()) iconImage_->SetSprite(sprite);
}

void FactionInitialEffect::Kill() {
  for (auto& t : tweens_) t.Kill();
  tweens_.clear();
}

// The icon and the burst's disc show at once, the burst fires at 1.85 seconds and the trails leave
// at 2. A trail flies for 0.5 seconds, so it lands at 2.5, ahead of the 3 seconds after which the
// battle panel opens.
void FactionInitialEffect::StartEffect() {
  Kill();
  Show(explosionEffects.parent, true);
  Show(iconEffects.parent, true);
  tweens_.push_back(Later(1.85f, [this] { explosionEffects.FireEffects(); }));
  tweens_.push_back(Later(2.0f, [this] {
    // Created only now, so the cards' places are read when the trails leave and not when the
    // effect starts.
    for (int slot : userIndexes) CreateSlerpAnimation(slot, true);
    for (int slot : opponentIndexes) CreateSlerpAnimation(slot, false);
  }));
  tweens_.push_back(Later(closetime, [this] { CloseEffects(); }));
}

void FactionInitialEffect::CreateSlerpAnimation(int index, bool isUser) {
  // Indexes outside the five slots, and slots with no card set, are skipped without an effect.
  if (index < 0 || index >= 5) return;
  const size_t i = static_cast<size_t>(index);
  EffectContainer* trail = &(isUser ? trailParticlesUser : trailParticlesOpponent)[i];
  EffectContainer* glow = &(isUser ? cardGlowParticlesUser : cardGlowParticlesOpponent)[i];
  ui::RectTransform* card = (isUser ? cardTransformsUser : cardTransformsOpponent)[i];
  if (!card || !trail->parent) return;
  const Vector2 end = CentreIn(*card, *root_);
  const Vector2 start = ui::Rt(*trail->parent).anchoredPosition();
  // The opposite signs mirror the arcs: with positive offsets a user's pivot lies above the
  // midpoint and the path dips, while an opponent's lies below it and the path rises.
  const float offset = isUser ? centerOffsetsUser[i] : -centerOffsetsOpponent[i];
  const Vector2 pivot{(start.x + end.x) / 2, (start.y + end.y) / 2 + offset};
  ui::RectTransform* glowRt = &ui::Rt(*glow->parent);
  tweens_.push_back(Rt0()
                        .tweens()
                        .Value<float>(0.0f, 1.0f, 0.5f,
                                      [trail, pivot, start, end](float t) {
                                        // Shown from the first step of the flight, not when the
                                        // tween is made. FireEffects is called again on each step.
                                        Show(trail->parent, true);
                                        trail->FireEffects();
                                        const Vector2 p = Slerp(start - pivot, end - pivot, t);
                                        ui::Rt(*trail->parent).SetAnchoredPosition({pivot.x + p.x, pivot.y + p.y});
                                      })
                        .SetEase(platform::tween::Ease::InOutSine)
                        .SetUnscaled()
                        .OnComplete([trail, glow, glowRt, end] {
                          trail->StopEffects();
                          Show(trail->parent, false);
                          // The glow is moved to the card before it is shown, so it never flashes
                          // at its old place.
                          glowRt->SetAnchoredPosition(end);
                          Show(glow->parent, true);
                          glow->FireEffects();
                        }));
}

// Also used by Build, so it has to work on effects that were never started. It cancels no tweens;
// that is left to Kill.
void FactionInitialEffect::CloseEffects() {
  Show(explosionEffects.parent, false);
  Show(iconEffects.parent, false);
  for (auto* list : {&trailParticlesUser, &trailParticlesOpponent, &cardGlowParticlesUser, &cardGlowParticlesOpponent}) {
    for (EffectContainer& e : *list) {
      e.StopEffects();
      Show(e.parent, false);
    }
  }
}

}  // namespace battle::screen
