/*
 * Runs the one-shot effects of the board: each is a pooled object whose start method plays sprite
 * animators and whose end sends it back to the pool. RegisterKindEffects gives the pool a factory
 * per tag, and StartSpawnedEffect spawns a tag and calls the start method that fits it. Most of
 * the time control then passes to an animator's OnAnimationEnd, which leads to the effect's
 * Recycle or ReturnToPool. Objects are reused, so a run has to leave visibility, handlers and
 * tweens in a state the next start can work from. Handlers hold a Ref rather than a bare pointer,
 * because an effect can be destroyed before its animation ends.
 */
#include "battle/screen/kind_effects.h"

#include <algorithm>
#include <map>

#include "battle/screen/screen_widgets.h"
#include "platform/engine/game_object.h"
#include "platform/engine/ref.h"
#include "platform/engine/runtime.h"
#include "platform/tween/runner.h"
#include "platform/ui/graphic.h"
#include "platform/ui/material.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_system.h"

namespace battle::screen {

namespace ui = platform::ui;
using platform::Color;
using platform::Vector2;
using platform::Vector3;
using platform::engine::GameObject;
using platform::engine::Ref;

namespace {
// Switches the animator's whole object, picture included, whereas SetEnabled elsewhere here is
// called on the component. A null animator is accepted.
void ShowAnimator(SpriteAnimator* a, bool on) {
  if (a) Show(&a->gameObject(), on);
}

// An end handler that calls `method` on the effect while it is still alive.
template <class T, class Method>
std::function<void()> WhenAlive(T* effect, Method method) {
  // The Ref is captured by value and resolved only when the animation ends, so a destroyed effect
  // turns the handler into a no-op.
  return [self = Ref<T>(effect), method] {
    if (auto* s = self.get()) (s->*method)();
  };
}
}  // namespace

void PooledEffect::ReturnToPool() {
  // Counted even when there is no pool, in which case the object simply stays where it is.
  ++recycles_;
  if (pool_) pool_->RecycleObject(&gameObject());
}

// Returns objectToRecycle rather than its own object, so the controller can sit on any node of an
// effect. Without a pool or a target only the count changes.
void AnimationRecycleController::Recycle() {
  ++recycles_;
  if (pool_ && objectToRecycle) pool_->RecycleObject(objectToRecycle);
}

// ---------------------------------------------------------------- clock, vampirism, skull

void ClockVFX::SetAnimationActive() {
  if (!_spriteAnimator) return Recycle();
  // The handler is set before Play so that the end of this run cannot be missed. Of Play's
  // arguments, the first hides the object on completion and the third resets the animation at its
  // end, as the parameter names in ProphetVFX::PlayAnimation show.
  _spriteAnimator->OnAnimationEnd = WhenAlive(this, &ClockVFX::Recycle);
  ShowAnimator(_spriteAnimator, true);
  _spriteAnimator->Play(true, false, true);
}

void ClockVFX::Recycle() {
  // Dropped so that a later end of the reused animator cannot return the object a second time.
  if (_spriteAnimator) _spriteAnimator->OnAnimationEnd = nullptr;
  ReturnToPool();
}

void SkullVFX::SetAnimationActive() {
  // The pool knows where the object was spawned, so this must run after Spawn. The rise below
  // starts from this point.
  at_ = pool_ ? pool_->SpawnedAt(&gameObject()) : Vector3{};
  if (_spriteAnimator) {
    _spriteAnimator->OnAnimationEnd = WhenAlive(this, &SkullVFX::Recycle);
    // An animator under a hidden parent is not played; the effect goes straight back to the pool
    // instead of waiting for an end.
    if (_spriteAnimator->gameObject().activeInHierarchy()) {
      _spriteAnimator->Play(true, false, true);
    } else {
      _spriteAnimator->OnAnimationEnd = nullptr;
      Recycle();
      return;
    }
  }
  // A reused skull may still have a rise running, and two tweens would fight over its place.
  seq.Kill();
  Ref<SkullVFX> self(this);
  // The start point is copied so that each step adds to a fixed base instead of to the last
  // position. Spawned at z 3, the skull ends at 4.25; with the OutQuad ease it is already at
  // 3.9375 halfway through the time.
  const Vector3 from = at_;
  seq = runtime()
            .tweens()
            .Value<float>(0.0f, 1.25f, 1.0f,
                          [self, from](float v) {
                            if (auto* s = self.get()) {
                              s->at_ = {from.x, from.y, from.z + v};
                              if (s->pool_) s->pool_->Place(&s->gameObject(), s->at_);
                            }
                          })
            .SetEase(platform::tween::Ease::OutQuad);
}

void SkullVFX::Recycle() {
  if (_spriteAnimator) _spriteAnimator->OnAnimationEnd = nullptr;
  // A rise left running would keep moving the object after the pool has handed it out again.
  seq.Kill();
  ReturnToPool();
}

// ---------------------------------------------------------------- particle ends

void CowgirlOneShotFX::Play() {
  if (!_particleSystem) return ReturnToPool();
  _particleSystem->OnAnimationEnd = WhenAlive(this, &CowgirlOneShotFX::ReturnToPool);
  _particleSystem->Play(false, false, true);
}

void ExecutionerVFX::StartParticle() {
  if (!_particleSystem) return;
  _particleSystem->OnAnimationEnd = WhenAlive(this, &ExecutionerVFX::Recycle);
  ShowAnimator(_particleSystem, true);
  _particleSystem->Play(false, false, true);
}

// Ends the particle early but still runs its end handler, so a stopped effect is recycled just
// like one that played out. If nothing is playing there is no end to report and the call does
// nothing.
void ExecutionerVFX::StopParticle() {
  // A stopped particle system reports its stop.
  if (!_particleSystem || !_particleSystem->IsPlaying()) return;
  // The handler is moved to a local because Recycle clears the member while the handler runs. The
  // explicit null that follows is needed too, since a moved-from std::function has an unspecified
  // value.
  auto end = std::move(_particleSystem->OnAnimationEnd);
  _particleSystem->OnAnimationEnd = nullptr;
  ShowAnimator(_particleSystem, false);
  if (end) end();
}

void ExecutionerVFX::PlayTargetAnimation() {
  if (animator) animator->Play(false, true, false);
}

// Only the particle's end leads here; the slash started by PlayTargetAnimation has no say in when
// the object returns.
void ExecutionerVFX::Recycle() {
  if (_particleSystem) _particleSystem->OnAnimationEnd = nullptr;
  ReturnToPool();
}

void FireBlastVFX::SetAnimationActive() {
  if (!explosionParticle) return Recycle();
  explosionParticle->OnAnimationEnd = WhenAlive(this, &FireBlastVFX::Recycle);
  // A particle look plays out and stays where it is; the template hides it.
  explosionParticle->Play(false, false, true);
}

void FireBlastVFX::Recycle() {
  // SetAnimationActive does not show the explosion itself, so it has to be visible again before
  // the object is reused.
  ShowAnimator(explosionParticle, true);
  ReturnToPool();
}

// Exactly one of the two pictures is visible for the run: the extra one for an awakened merge, the
// main one otherwise. StartSpawnedEffect passes false, so an awakened merge has to be started by a
// direct call.
void MentorMergeVFX::InitializeEffect(bool isAwaken) {
  Show(mainEffect, !isAwaken);
  Show(extraEffectParent, isAwaken);
  if (!_particleSystem) return Recycle();
  _particleSystem->OnAnimationEnd = WhenAlive(this, &MentorMergeVFX::Recycle);
  _particleSystem->Play(false, false, true);
}

void MentorMergeVFX::Recycle() {
  // Restores the look the factory built, main shown and extra hidden.
  Show(mainEffect, true);
  Show(extraEffectParent, false);
  ReturnToPool();
}

void ProphetVFX::PlayAnimation(ProphetEffectState state) {
  Ref<ProphetVFX> self(this);
  // Each state's animator plays once and recycles the effect at its end.
  auto play = [&](auto& animator, bool deactivateOnComplete, bool resetOnAnimationEnd) {
    // A state without its animator recycles at once, so the object is not left out of the pool
    // with nothing to end it.
    if (!animator) return Recycle();
    ShowAnimator(animator, true);
    animator->OnAnimationEnd = [self] {
      if (auto* s = self.get()) s->Recycle();
    };
    animator->Play(deactivateOnComplete, false, resetOnAnimationEnd);
  };
  switch (state) {
    case ProphetEffectState::LevelUp: return play(levelUpEffect, false, true);
    case ProphetEffectState::LevelDown: return play(levelDownEffect, true, false);
    case ProphetEffectState::Destroy: return play(destroyEffect, false, true);
  }
}

// levelDownEffect is not hidden here because its Play is told to deactivate on completion; the
// other two are played without that and have to be hidden by hand.
void ProphetVFX::Recycle() {
  ShowAnimator(levelUpEffect, false);
  ShowAnimator(destroyEffect, false);
  ReturnToPool();
}

// Plays the two vines one after the other. The end of the first shows and starts the second, and
// the end of the second hides both and, unless keepObject is set, returns the object.
void SkyriseVFX::StartSkyRiseEffect() {
  if (!skyRiseVine1 || !skyRiseVine2) {
    // With keepObject the vines are a part inside another effect, which does its own returning;
    // handing the pool this inner node would take it from its owner.
    if (!keepObject) ReturnToPool();
    return;
  }
  // Handlers of an earlier run are dropped first, so a restart cannot set off the old chain.
  skyRiseVine1->OnAnimationEnd = nullptr;
  skyRiseVine2->OnAnimationEnd = nullptr;
  Ref<SkyriseVFX> self(this);
  ShowAnimator(skyRiseVine1, true);
  skyRiseVine1->OnAnimationEnd = [self] {
    auto* s = self.get();
    if (!s) return;
    ShowAnimator(s->skyRiseVine2, true);
    // Set only now, when the first vine has ended, and before the second one plays, so its end
    // closes this run.
    s->skyRiseVine2->OnAnimationEnd = [self] {
      auto* t = self.get();
      if (!t) return;
      ShowAnimator(t->skyRiseVine1, false);
      ShowAnimator(t->skyRiseVine2, false);
      for (SpriteAnimator* v : {t->skyRiseVine1, t->skyRiseVine2})
        if (v->spriteRenderer) v->spriteRenderer->SetSprite("");
      if (!t->keepObject) t->ReturnToPool();
    };
    s->skyRiseVine2->Play(true, false, true);
  };
  // The first argument is false so that the first vine stays on screen while the second grows;
  // both are hidden together at the end.
  skyRiseVine1->Play(false, true, true);
}

void SummonerVFX::PlayFlowerAnimation() {
  if (!flowerAnimator) return Recycle();
  flowerAnimator->SetEnabled(true);
  Ref<SummonerVFX> self(this);
  // The flower's last frame is the template's return.
  flowerAnimator->OnAnimationEnd = [self] {
    if (auto* s = self.get()) s->Recycle();
  };
  flowerAnimator->Play(false, true, true);
}

void SummonerVFX::Recycle() {
  // Puts the flower back to the disabled state the factory gave it; PlayFlowerAnimation enables it
  // again on the next run.
  if (flowerAnimator) flowerAnimator->SetEnabled(false);
  ReturnToPool();
}

void TransformerVFX::Play() {
  if (_particleSystems.empty()) return Recycle();
  // The entries are used without a null check, so the list may be empty but must not hold null.
  for (SpriteAnimator* p : _particleSystems) p->Play(false, false, true);
  Ref<TransformerVFX> self(this);
  // Only the first animator decides the end; when it finishes, the object goes back even if
  // another is still playing.
  _particleSystems.front()->OnAnimationEnd = [self] {
    if (auto* s = self.get()) s->Recycle();
  };
}

void UnitShuffleVFX::PlayUnitShuffleVFX() {
  if (animator) animator->StartSkyRiseEffect();
  // delay_ holds whichever of the two waits is pending, so this one Kill cancels an earlier run at
  // either stage.
  delay_.Kill();
  Ref<UnitShuffleVFX> self(this);
  delay_ = runtime().tweens().DelayedCall(PARTICLE_DELAY, [self] {
    auto* s = self.get();
    if (!s) return;
    ShowAnimator(s->particleSystem, true);
    if (s->particleSystem) s->particleSystem->Play(false, false, true);
    // The second wait starts when the particle does, so the object returns PARTICLE_DELAY plus
    // RECYCLE_DELAY after the start. The vines' own end does not matter here.
    s->delay_ = s->runtime().tweens().DelayedCall(RECYCLE_DELAY, [self] {
      if (auto* t = self.get()) t->ReturnToPool();
    });
  });
}

void WerewolfVFX::SetAnimationActive(bool active) {
  if (_spriteAnimator) _spriteAnimator->SetEnabled(active);
}

void WerewolfVFX::Recycle() {
  // Stops the fire before the object is pooled, so the next spawn starts with it off, as the
  // factory left it.
  SetAnimationActive(false);
  ReturnToPool();
}

// Starts the claws and the bullseye together, but only the bullseye's end returns the effect. It
// does so through the controller, so the controller's recycle count goes up and not the effect's.
void BabaYagaVFX::PlayTargetAnimation() {
  for (SpriteAnimator* claw : clawAnimators) claw->Play(false, true, true);
  if (!bullseyeAnimator) return;
  Ref<AnimationRecycleController> controller(recycleController);
  bullseyeAnimator->OnAnimationEnd = [controller] {
    if (auto* c = controller.get()) c->Recycle();
  };
  bullseyeAnimator->Play(false, false, true);
}

void BurnEffect::SetSpriteAlpha(float a) {
  // Despite the name, the value goes to the material's "_ClipUvUp" and the image's colour is left
  // alone.
  if (_spriteRenderer) _spriteRenderer->material().SetFloat("_ClipUvUp", a);
}

void CyborcVFX::SetRedTrailActive(bool active) {
  if (redTrail) redTrail->SetEnabled(active);
}
void CyborcVFX::SetBlueTrailActive(bool active) {
  if (blueTrail) blueTrail->SetEnabled(active);
}

void SnowEffect::SetIceAmount(float amount) { rateOverTime = std::min(amount, 1.0f) * (1.0f / maxEmission); }

// ---------------------------------------------------------------- factories

namespace {

GameObject* Part(const std::string& name, ui::RectTransform* parent, Vector2 size) {
  GameObject* go = ui::CreateUiObject(name, parent);
  ui::Rt(*go).SetSizeDelta(size);
  return go;
}

// A one-shot sprite animation on an image of its own.
SpriteAnimator* Anim(const std::string& name, ui::RectTransform* parent, Vector2 size, Color colour,
                     const SpriteAnimationSheet& sheet) {
  // The animation gets a child object of its own, so it can be hidden or shown without touching
  // the effect's root.
  GameObject* go = Part(name, parent, size);
  auto* image = go->AddComponent<ui::Image>();
  image->SetColor(colour);
  // Effects lie over the board, and a picture that takes raycasts would catch touches meant for
  // what is below.
  image->raycastTarget = false;
  auto* a = go->AddComponent<SpriteAnimator>();
  a->spriteRenderer = image;
  // Only the address is kept, so the sheet must outlive the animator; do not pass a temporary.
  a->spriteAnimSheet = &sheet;
  a->animateOnce = true;
  return a;
}

// The animation on the effect's own object (a play that ends by hiding
// its object hides the whole effect, which its next spawn shows again).
SpriteAnimator* AnimOn(GameObject* go, Color colour, const SpriteAnimationSheet& sheet) {
  auto* image = go->AddComponent<ui::Image>();
  image->SetColor(colour);
  image->raycastTarget = false;
  auto* a = go->AddComponent<SpriteAnimator>();
  a->spriteRenderer = image;
  a->spriteAnimSheet = &sheet;
  a->animateOnce = true;
  return a;
}

template <class T>
T* Root(EffectPool& pool, const std::string& tag, ui::RectTransform* layer, Vector2 size) {
  GameObject* go = Part(tag, layer, size);
  // The effect receives the pool's address for its later return, so the pool must outlive the
  // effects it makes.
  return go->AddComponent<T>(&pool);
}

ui::RectTransform* RtOf(platform::engine::Behaviour* b) { return &ui::Rt(b->gameObject()); }

}  // namespace

// Has to run before any of these tags is spawned. Each factory builds the object in its resting
// state, the same one the effect's Recycle goes back to, so a first run and a reused one start
// alike.
void RegisterKindEffects(EffectPool& pool) {
  EffectPool* p = &pool;
  // Eight tags share one effect type and differ only in tint. A tag added here also needs a line
  // in StartSpawnedEffect, or it cannot be started from there.
  const std::pair<const char*, Color> blasts[] = {
      {kFireBlastFx, {1, 0.5f, 0.15f, 1}},        {kDwarfBlastFx, {0.9f, 0.7f, 0.3f, 1}},
      {kDwarfMergeBlastFx, {1, 0.35f, 0.2f, 1}},  {kRankedOfficerBlastFx, {0.85f, 0.85f, 0.4f, 1}},
      {kBlackjackBlastFx, {0.3f, 0.3f, 0.35f, 1}}, {kPaladinBlastFx, {1, 0.95f, 0.6f, 1}},
      {kPomPomBlastFx, {1, 0.4f, 0.7f, 1}},       {kMergeFx, {1, 0.95f, 0.75f, 1}}};
  for (auto [tag, colour] : blasts) {
    // The factory may run after this function has returned, so it takes its own copies of the tag
    // and colour.
    const std::string t = tag;
    const Color c = colour;
    pool.Register(t, [p, t, c](ui::RectTransform* layer) {
      auto* fx = Root<FireBlastVFX>(*p, t, layer, {80, 80});
      fx->explosionParticle = Anim("Explosion", RtOf(fx), {80, 80}, c, BurstSheet());
      return &fx->gameObject();
    });
  }
  pool.Register(kVampirismFx, [p](ui::RectTransform* layer) {
    auto* fx = Root<VampirismVFX>(*p, kVampirismFx, layer, {50, 50});
    // Placed on the root because this animation hides its own object when it ends.
    fx->_spriteAnimator = AnimOn(&fx->gameObject(), {0.85f, 0.1f, 0.2f, 1}, SparkleSheet());
    return &fx->gameObject();
  });
  pool.Register(kClockFx, [p](ui::RectTransform* layer) {
    auto* fx = Root<ClockVFX>(*p, kClockFx, layer, {50, 50});
    fx->_spriteAnimator = AnimOn(&fx->gameObject(), {0.6f, 0.85f, 1, 1}, SparkleSheet());
    return &fx->gameObject();
  });
  pool.Register(kSkullFx, [p](ui::RectTransform* layer) {
    auto* fx = Root<SkullVFX>(*p, kSkullFx, layer, {40, 40});
    fx->_spriteAnimator = AnimOn(&fx->gameObject(), {0.9f, 0.9f, 0.85f, 1}, SparkleSheet());
    return &fx->gameObject();
  });
  pool.Register(kCowgirlOneShotFx, [p](ui::RectTransform* layer) {
    auto* fx = Root<CowgirlOneShotFX>(*p, kCowgirlOneShotFx, layer, {60, 60});
    fx->_particleSystem = Anim("Particle", RtOf(fx), {60, 60}, {1, 0.8f, 0.3f, 1}, BurstSheet());
    return &fx->gameObject();
  });
  pool.Register(kExecutionerFx, [p](ui::RectTransform* layer) {
    auto* fx = Root<ExecutionerVFX>(*p, kExecutionerFx, layer, {90, 90});
    fx->animator = Anim("Slash", RtOf(fx), {90, 30}, {0.8f, 0.1f, 0.1f, 1}, BeamSheet());
    fx->_particleSystem = Anim("Particle", RtOf(fx), {90, 90}, {0.6f, 0.05f, 0.1f, 1}, BurstSheet());
    return &fx->gameObject();
  });
  // Both tags build the same three-way effect; StartSpawnedEffect then plays LevelUp for the first
  // and LevelDown for the second.
  for (const char* tag : {kProphetFx, kPuppeteerDowngradeFx}) {
    const std::string t = tag;
    pool.Register(t, [p, t](ui::RectTransform* layer) {
      auto* fx = Root<ProphetVFX>(*p, t, layer, {70, 70});
      fx->levelUpEffect = Anim("LevelUp", RtOf(fx), {70, 70}, {0.5f, 1, 0.5f, 1}, SparkleSheet());
      fx->levelDownEffect = Anim("LevelDown", RtOf(fx), {70, 70}, {1, 0.45f, 0.4f, 1}, SparkleSheet());
      fx->destroyEffect = Anim("Destroy", RtOf(fx), {80, 80}, {0.5f, 0.5f, 0.55f, 1}, BurstSheet());
      // All three start hidden, and PlayAnimation shows just the one its state asks for.
      for (SpriteAnimator* a : {fx->levelUpEffect, fx->levelDownEffect, fx->destroyEffect})
        a->gameObject().SetActive(false);
      return &fx->gameObject();
    });
  }
  pool.Register(kMentorMergeFx, [p](ui::RectTransform* layer) {
    auto* fx = Root<MentorMergeVFX>(*p, kMentorMergeFx, layer, {80, 80});
    fx->_particleSystem = Anim("Particle", RtOf(fx), {80, 80}, {0.95f, 0.85f, 0.4f, 1}, SparkleSheet());
    fx->mainEffect = Part("MainEffect", RtOf(fx), {60, 60});
    fx->mainEffect->AddComponent<ui::Image>()->SetColor({1, 0.9f, 0.5f, 0.6f});
    fx->extraEffectParent = Part("ExtraEffect", RtOf(fx), {90, 90});
    fx->extraEffectParent->AddComponent<ui::Image>()->SetColor({0.7f, 0.5f, 1, 0.6f});
    fx->extraEffectParent->SetActive(false);
    for (GameObject* go : {fx->mainEffect, fx->extraEffectParent})
      go->GetComponent<ui::Image>()->raycastTarget = false;
    return &fx->gameObject();
  });
  pool.Register(kTransformerFx, [p](ui::RectTransform* layer) {
    auto* fx = Root<TransformerVFX>(*p, kTransformerFx, layer, {80, 80});
    // The order matters: the ring is first, so its end is the one that recycles the effect.
    fx->_particleSystems = {Anim("Ring", RtOf(fx), {80, 80}, {0.4f, 0.9f, 1, 1}, BurstSheet()),
                            Anim("Sparks", RtOf(fx), {60, 60}, {0.9f, 0.95f, 1, 1}, SparkleSheet())};
    return &fx->gameObject();
  });
  // Builds the vine pair for both the standalone effect and the shuffle. The factories below copy
  // this lambda, which holds nothing but the pool's address.
  auto skyrise = [p](const std::string& tag, ui::RectTransform* layer) {
    auto* fx = Root<SkyriseVFX>(*p, tag, layer, {70, 90});
    fx->skyRiseVine1 = Anim("Vine1", RtOf(fx), {50, 70}, {0.35f, 0.8f, 0.3f, 1}, SparkleSheet());
    fx->skyRiseVine2 = Anim("Vine2", RtOf(fx), {70, 90}, {0.25f, 0.65f, 0.25f, 1}, BurstSheet());
    fx->skyRiseVine1->gameObject().SetActive(false);
    fx->skyRiseVine2->gameObject().SetActive(false);
    return fx;
  };
  pool.Register(kSkyriseFx, [skyrise](ui::RectTransform* layer) { return &skyrise(kSkyriseFx, layer)->gameObject(); });
  pool.Register(kUnitShuffleFx, [p, skyrise](ui::RectTransform* layer) {
    auto* fx = Root<UnitShuffleVFX>(*p, kUnitShuffleFx, layer, {80, 100});
    // The vines are the shuffle's animation; they stay with this object.
    SkyriseVFX* vines = skyrise("Animation", RtOf(fx));
    // Keeps the vines from returning themselves to the pool when they end; UnitShuffleVFX returns
    // the whole object after its own delay.
    vines->keepObject = true;
    fx->animator = vines;
    fx->particleSystem = Anim("Particle", RtOf(fx), {90, 90}, {0.6f, 1, 0.6f, 1}, BurstSheet());
    fx->particleSystem->gameObject().SetActive(false);
    return &fx->gameObject();
  });
  pool.Register(kSummonerFlowerFx, [p](ui::RectTransform* layer) {
    auto* fx = Root<SummonerVFX>(*p, kSummonerFlowerFx, layer, {60, 60});
    fx->flowerAnimator = Anim("Flower", RtOf(fx), {60, 60}, {1, 0.6f, 0.85f, 1}, SparkleSheet());
    fx->flowerAnimator->SetEnabled(false);
    return &fx->gameObject();
  });
  // StartSpawnedEffect has no entry for this tag and answers null for it, so whoever spawns it
  // switches the fire on with SetAnimationActive and ends it with Recycle.
  pool.Register(kWerewolfFx, [p](ui::RectTransform* layer) {
    auto* fx = Root<WerewolfVFX>(*p, kWerewolfFx, layer, {60, 60});
    fx->_spriteAnimator = Anim("Fire", RtOf(fx), {60, 60}, {1, 0.45f, 0.1f, 1}, SparkleSheet());
    fx->_spriteAnimator->SetEnabled(false);
    return &fx->gameObject();
  });
  pool.Register(kBabaYagaFx, [p](ui::RectTransform* layer) {
    auto* fx = Root<BabaYagaVFX>(*p, kBabaYagaFx, layer, {90, 90});
    for (int i = 0; i < 3; ++i)
      fx->clawAnimators.push_back(
          Anim("Claw" + std::to_string(i), RtOf(fx), {30, 60}, {0.55f, 0.2f, 0.6f, 1}, BeamSheet()));
    fx->bullseyeAnimator = Anim("BullsEye", RtOf(fx), {70, 70}, {0.8f, 0.3f, 0.9f, 1}, BurstSheet());
    fx->recycleController = fx->gameObject().AddComponent<AnimationRecycleController>(p);
    // The controller sits on the root and returns that same root, taking claws and bullseye along
    // as its children.
    fx->recycleController->objectToRecycle = &fx->gameObject();
    return &fx->gameObject();
  });
}

GameObject* StartSpawnedEffect(EffectPool& pool, const std::string& tag, Vector3 world) {
  // Built once, on the first call. A starter uses GetComponent's result unchecked, so the factory
  // registered for a tag must put exactly that component on the root.
  static const std::map<std::string, void (*)(GameObject&)> starts = {
      {kFireBlastFx, [](GameObject& g) { g.GetComponent<FireBlastVFX>()->SetAnimationActive(); }},
      {kDwarfBlastFx, [](GameObject& g) { g.GetComponent<FireBlastVFX>()->SetAnimationActive(); }},
      {kDwarfMergeBlastFx, [](GameObject& g) { g.GetComponent<FireBlastVFX>()->SetAnimationActive(); }},
      {kRankedOfficerBlastFx, [](GameObject& g) { g.GetComponent<FireBlastVFX>()->SetAnimationActive(); }},
      {kBlackjackBlastFx, [](GameObject& g) { g.GetComponent<FireBlastVFX>()->SetAnimationActive(); }},
      {kPaladinBlastFx, [](GameObject& g) { g.GetComponent<FireBlastVFX>()->SetAnimationActive(); }},
      {kPomPomBlastFx, [](GameObject& g) { g.GetComponent<FireBlastVFX>()->SetAnimationActive(); }},
      {kMergeFx, [](GameObject& g) { g.GetComponent<FireBlastVFX>()->SetAnimationActive(); }},
      {kVampirismFx, [](GameObject& g) { g.GetComponent<VampirismVFX>()->SetAnimationActive(); }},
      {kClockFx, [](GameObject& g) { g.GetComponent<ClockVFX>()->SetAnimationActive(); }},
      {kSkullFx, [](GameObject& g) { g.GetComponent<SkullVFX>()->SetAnimationActive(); }},
      {kCowgirlOneShotFx, [](GameObject& g) { g.GetComponent<CowgirlOneShotFX>()->Play(); }},
      {kExecutionerFx,
       [](GameObject& g) {
         auto* e = g.GetComponent<ExecutionerVFX>();
         // The particle's end is what recycles the effect, so both starts are needed: this one for
         // the return, the next for the slash.
         e->StartParticle();
         e->PlayTargetAnimation();
       }},
      {kProphetFx,
       [](GameObject& g) { g.GetComponent<ProphetVFX>()->PlayAnimation(ProphetVFX::ProphetEffectState::LevelUp); }},
      {kPuppeteerDowngradeFx,
       [](GameObject& g) { g.GetComponent<ProphetVFX>()->PlayAnimation(ProphetVFX::ProphetEffectState::LevelDown); }},
      {kTransformerFx, [](GameObject& g) { g.GetComponent<TransformerVFX>()->Play(); }},
      {kUnitShuffleFx, [](GameObject& g) { g.GetComponent<UnitShuffleVFX>()->PlayUnitShuffleVFX(); }},
      {kSkyriseFx, [](GameObject& g) { g.GetComponent<SkyriseVFX>()->StartSkyRiseEffect(); }},
      {kSummonerFlowerFx, [](GameObject& g) { g.GetComponent<SummonerVFX>()->PlayFlowerAnimation(); }},
      {kBabaYagaFx, [](GameObject& g) { g.GetComponent<BabaYagaVFX>()->PlayTargetAnimation(); }},
      {kMentorMergeFx, [](GameObject& g) { g.GetComponent<MentorMergeVFX>()->InitializeEffect(false); }},
      {kMagicianEffect, [](GameObject& g) { g.GetComponent<OneShotEffect>()->SetAnimationActive(); }},
  };
  // Looked up before spawning, so a tag without a starter takes nothing out of the pool.
  auto it = starts.find(tag);
  if (it == starts.end()) return nullptr;
  GameObject* go = pool.Spawn(tag, world);
  if (!go) return nullptr;
  // Runs after the spawn because a start may read the spawn point, as the skull does. A start that
  // finds its animator missing recycles at once, so the pointer returned below may already be back
  // in the pool.
  it->second(*go);
  return go;
}

}  // namespace battle::screen
