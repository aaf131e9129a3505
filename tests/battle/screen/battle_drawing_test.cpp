// The battle's drawing: sprite animation timing, the effect pools and the
// effects' own return, the unit and enemy looks, the arena projectile, and
// the light data's look-ups; then a real bot match where the screen's
// drawing follows the client's units and enemies.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "battle/enemies/enemy.h"
#include "battle/flow/base_game_manager.h"
#include "battle/screen/battle_effects.h"
#include "battle/screen/battle_session.h"
#include "battle/screen/battle_ui_manager.h"
#include "battle/screen/board_vfx.h"
#include "battle/screen/enemy_gfx.h"
#include "battle/screen/sprite_animator.h"
#include "battle/screen/unit_gfx.h"
#include "battle/units/unit.h"
#include "battle/units/unit_manager.h"
#include "core/assets/light_data.h"
#include "platform/anim/particle_effect.h"
#include "platform/base/settings_store.h"
#include "platform/engine/game_object.h"
#include "platform/ui/graphic.h"
#include "platform/ui/material.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_system.h"
#include "tests/support/source_files.h"
#include "tests/support/ui/ui_world.h"

namespace battle::screen {
namespace {

using platform::Color;
using platform::Vector3;
using platform::engine::GameObject;
namespace ui = platform::ui;

// ---------------------------------------------------------------- sprite animation

struct AnimatorWorld : mtd::test::UiWorld {
  // Builds a ten-frame sheet, f0 to f9, beside an image and its animator on one object. The tests
  // give the animator a pointer to `sheet`, so they can resize it or change its rate before they
  // call Play.
  AnimatorWorld() {
    for (int i = 0; i < 10; ++i) sheet.spriteSheet.push_back(std::string("f").append(std::to_string(i)));
    GameObject* go = Add("Anim");
    image = go->AddComponent<ui::Image>();
    animator = go->AddComponent<SpriteAnimator>();
    animator->animateOnce = true;
  }
  // Steps until the play ends; returns the frames shown in order.
  std::vector<std::string> Run(float dt, int limit = 400) {
    // Steps until the animator reports that it is no longer playing or `limit` steps have passed,
    // so a play that fails to end gives a failed check instead of a hang. A name is recorded only
    // when it differs from the last one, so a frame held over several steps counts once.
    std::vector<std::string> shown;
    for (int i = 0; i < limit && animator->IsPlaying(); ++i) {
      runtime.Step(dt);
      if (!image->sprite().empty() && (shown.empty() || shown.back() != image->sprite())) shown.push_back(image->sprite());
      // Added after the step, so a handler that fires inside Step reads the time as it stood
      // before that step. Only Run adds to it; steps a test makes directly on the runtime are not
      // counted.
      elapsed += dt;
    }
    return shown;
  }
  SpriteAnimationSheet sheet;
  ui::Image* image;
  SpriteAnimator* animator;
  float elapsed = 0;
};

// Eight frames at 24 per second last 0.333 s, which is 40 steps of 1/120 s with five steps to a
// frame. No frame can be skipped by the stepping, so all eight names must turn up.
TEST(SpriteAnimatorTest, AOneShotShowsEveryFrameAndEndsOnceAfterItsLength) {
  AnimatorWorld w;
  w.sheet.spriteSheet.resize(8);
  w.sheet.framesPerSecond = 24;
  w.animator->spriteAnimSheet = &w.sheet;
  int ends = 0;
  float endedAt = -1;
  w.animator->OnAnimationEnd = [&] {
    ++ends;
    endedAt = w.elapsed;
  };
  // With these three flags the object ends hidden and its handler is dropped. The next test passes
  // the opposite value for each and finds the object still shown and the handler still set.
  w.animator->Play(true, false, true);
  const auto shown = w.Run(1.0f / 120);
  ASSERT_EQ(shown.size(), 8u);
  EXPECT_EQ(shown.front(), "f0");
  EXPECT_EQ(shown.back(), "f7");
  EXPECT_EQ(ends, 1);
  EXPECT_NEAR(endedAt, 8.0f / 24, 0.03f);
  EXPECT_FALSE(w.animator->gameObject().activeSelf());  // hidden at the end
  EXPECT_FALSE(w.animator->OnAnimationEnd);              // handlers dropped
}

// The first play is cut off after 0.1 s, about three of its ten frames at 30 per second. If the
// restart reported an end for it, the count below would be 2 instead of 1.
TEST(SpriteAnimatorTest, ASecondPlayEndsTheFirstSilentlyAndKeptHandlersStay) {
  AnimatorWorld w;
  w.sheet.framesPerSecond = 30;
  w.animator->spriteAnimSheet = &w.sheet;
  int ends = 0;
  w.animator->OnAnimationEnd = [&] { ++ends; };
  w.animator->Play(false, true, false);
  w.runtime.Step(0.1f);
  w.animator->Play(false, true, false);
  w.Run(1.0f / 60);
  EXPECT_EQ(ends, 1);
  // Kept the last frame and the handler for the next play.
  EXPECT_EQ(w.image->sprite(), "f9");
  EXPECT_TRUE(w.animator->gameObject().activeSelf());
  ASSERT_TRUE(w.animator->OnAnimationEnd);
  w.animator->Play(false, true, false);
  w.Run(1.0f / 60);
  EXPECT_EQ(ends, 2);
}

// Ten frames stretched over 2 s take 0.2 s each, whatever rate the sheet has. The play ends when
// f9 would be due, so nine frames are shown and the end comes near 1.8 s.
TEST(SpriteAnimatorTest, AStretchedPlayRunsAtItsOwnRateAndStopsBeforeTheLastFrame) {
  AnimatorWorld w;
  w.animator->spriteAnimSheet = &w.sheet;
  bool ended = false;
  w.animator->OnAnimationEnd = [&] { ended = true; };
  w.animator->DurationPlay(2.0f, false);
  const auto shown = w.Run(0.01f);
  EXPECT_TRUE(ended);
  ASSERT_EQ(shown.size(), 9u);
  EXPECT_EQ(shown.back(), "f8");
  // The tolerance is wider than one 0.2 s frame, so this checks the rate only; the frame list
  // above is what shows that f9 is left out.
  EXPECT_NEAR(w.elapsed, 9 * 0.2f, 0.25f);
}

// ---------------------------------------------------------------- pools and effects

struct EffectWorld : mtd::test::UiWorld {
  // Gives the pool a board to draw on and a camera that looks at it, then registers the effects by
  // name and bakes their sprites into this world's catalogue. Tests can call Spawn straight away.
  EffectWorld() {
    board = &ui::Rt(*Add("Board", {1080, 1920}));
    camera.SetView(board);
    pool = std::make_unique<EffectPool>(board, &camera);
    RegisterBattleEffects(*pool);
    BakeEffectArt(ui::UiSystem::Of(runtime).sprites());
  }
  // At the default step 30 calls make one second, which is how the step counts in the tests below
  // translate into effect lengths.
  void Steps(int n, float dt = 1.0f / 30) {
    for (int i = 0; i < n; ++i) runtime.Step(dt);
  }
  ui::RectTransform* board;
  BattleCamera camera;
  // Declared after the camera whose address it is given, so it is destroyed first and does not
  // outlive that camera.
  std::unique_ptr<EffectPool> pool;
};

// Follows one object through spawn, end, return and second spawn. An unknown effect name gives
// null and must not count as live, which is why the live count is 1 after two Spawn calls.
TEST(EffectPoolTest, AnEffectReturnsToItsPoolOnItsEndAndIsReused) {
  EffectWorld w;
  GameObject* fx = w.pool->Spawn(kEnemyDeathFx, {5, 0, 5});
  ASSERT_NE(fx, nullptr);
  EXPECT_EQ(w.pool->Spawn("NoSuchEffect", {}), nullptr);
  fx->GetComponent<EnemyDeathVfx>()->SetAnimationActive();
  EXPECT_EQ(w.pool->liveCount(), 1u);
  w.Steps(30);
  EXPECT_EQ(w.pool->liveCount(), 0u);
  EXPECT_EQ(w.pool->freeCount(kEnemyDeathFx), 1u);
  EXPECT_FALSE(fx->activeSelf());
  // A second return is ignored; the next spawn takes the same object.
  w.pool->RecycleObject(fx);
  // Were the second return accepted, the same object would stand in the free list twice and two
  // later spawns would share it.
  EXPECT_EQ(w.pool->freeCount(kEnemyDeathFx), 1u);
  EXPECT_EQ(w.pool->Spawn(kEnemyDeathFx, {1, 0, 1}), fx);
}

// The component pointer taken from the first spawn stays good for the second, because the pool
// hands back the same object. Whatever the first boss left on it must therefore be replaced by the
// next ApplyBossColor.
TEST(EffectPoolTest, BossEffectsRecolourOnReuseAndStartEffectsFlyToThePivot) {
  EffectWorld w;
  GameObject* fx = w.pool->Spawn(kBossDeathEffect, {});
  auto* death = fx->GetComponent<BossDeathEffect>();
  death->ApplyBossColor(2);
  const Color first = death->image->color();
  const int firstRate = death->animator->spriteAnimSheet->framesPerSecond;
  death->StartParticle();
  w.Steps(40);
  ASSERT_FALSE(fx->activeSelf());
  GameObject* again = w.pool->Spawn(kBossDeathEffect, {});
  ASSERT_EQ(again, fx);
  death->ApplyBossColor(3);
  // Colour and frame rate both depend on the boss number. If either were set only when the object
  // is first made, the second boss would die in the look of the first.
  EXPECT_NE(death->image->color(), first);
  EXPECT_NE(death->animator->spriteAnimSheet->framesPerSecond, firstRate);

  GameObject* start = w.pool->Spawn(kBossStartEffect, {2, 0, 2});
  auto* mover = start->GetComponent<BossStartEffect>();
  mover->MoveToBossPosition({}, {2, 0, 2});  // no pivot: the origin
  w.Steps(30);
  EXPECT_TRUE(start->activeSelf());
  EXPECT_GT(mover->position().x, 0.5f);  // ease-in: still far at half time
  w.Steps(30);
  EXPECT_FALSE(start->activeSelf());
  // The position can still be read after the effect has gone inactive, since the pool keeps the
  // object instead of destroying it.
  EXPECT_NEAR(mover->position().x, 0, 1e-4f);
}

TEST(ArenaProjectileTest, FlightTimesFollowTheDistance) {
  // Distance and expected seconds. Up to 1.77 the time stays at 0.5 s, and at 6.169 it is 1.0 s. A
  // straight line through those two points would give about 2.6 s at 20, so the 1.5 s there shows
  // an upper limit.
  const std::pair<float, float> cases[] = {{0, 0.5f}, {1, 0.5f}, {1.77f, 0.5f}, {6.169f, 1.0f}, {20, 1.5f}};
  for (auto [d, seconds] : cases) EXPECT_NEAR(ArenaProjectile::FlightSeconds(d), seconds, 0.01f) << d;
  // Angles are in degrees from the upward direction, positive towards the right: up is 0, right is
  // 90, left is -90. Two equal points have no direction and give 0.
  EXPECT_FLOAT_EQ(AngleBetweenVector2({0, 0}, {0, 1}), 0);
  EXPECT_FLOAT_EQ(AngleBetweenVector2({0, 0}, {1, 0}), 90);
  EXPECT_FLOAT_EQ(AngleBetweenVector2({0, 0}, {-1, 0}), -90);
  EXPECT_FLOAT_EQ(AngleBetweenVector2({3, 3}, {3, 3}), 0);
}

// Adds a unit and a projectile that is already spawned, ready to fire. The unit is made active
// here because a landing on an inactive one does nothing, and a test that wants that case switches
// it off after firing.
struct ProjectileWorld : EffectWorld {
  ProjectileWorld() {
    GameObject* u = GameObject::Create("Unit");
    unit = u->AddComponent<units::Unit>(0, true);
    unit->SetUnitActive(true);
    fx = pool->Spawn(kArenaProjectile, {0, 0, 0});
    projectile = fx->GetComponent<ArenaProjectile>();
    projectile->SetPosition({0, 2.5f, 0});
  }
  units::Unit* unit;
  GameObject* fx;
  ArenaProjectile* projectile;
};

TEST(ArenaProjectileTest, ALandingActsOnlyOnAUnitStillOnTheBoardAndAlwaysReturns) {
  for (bool leaves : {false, true}) {
    ProjectileWorld w;
    int hits = 0;
    w.projectile->SetGraphics(core::Arenas::LavaPit, 0);
    // Counts a hit only when the player number given to FireProjectile comes back in the callback,
    // so a wrong number fails the test just as a missed hit does.
    w.projectile->FireProjectile([&](units::Unit&, int player) { hits += player == 1; }, 1, *w.unit);
    if (leaves) w.unit->SetUnitActive(false);
    // Twenty steps are 0.67 s, enough for this short flight to land. The 40 steps after the hit
    // check leave 1.33 s for the explosion to play and the object to return.
    w.Steps(20);
    EXPECT_EQ(hits, leaves ? 0 : 1);
    w.Steps(40);
    EXPECT_FALSE(w.fx->activeSelf()) << "returned after its explosion";
    EXPECT_EQ(w.pool->freeCount(kArenaProjectile), 1u);
  }
}

// The first flight would add 1 and the second 10, so the total names the flights that landed: 10
// is the second alone, 11 would be both.
TEST(ArenaProjectileTest, ASecondFlightCancelsTheFirstAndSkyRiseLandsWithItsParticle) {
  ProjectileWorld w;
  int hits = 0;
  w.projectile->FireProjectile([&](units::Unit&, int) { ++hits; }, 0, *w.unit);
  // Five steps are 0.17 s, less than the shortest flight of 0.5 s, so the first projectile is
  // still in the air when the second is fired.
  w.Steps(5);
  w.projectile->SetGraphics(core::Arenas::SkyRise, 1);
  EXPECT_TRUE(w.projectile->specialCase);
  w.projectile->FireProjectile([&](units::Unit&, int) { hits += 10; }, 0, *w.unit);
  w.Steps(25);  // 3.5 from the unit: 0.7 s
  EXPECT_EQ(hits, 10);
  EXPECT_TRUE(w.projectile->oceanFloorExplosionParticle->gameObject().activeSelf());
  w.Steps(40);
  EXPECT_EQ(w.pool->freeCount(kArenaProjectile), 1u);
  // An arena without sheets of its own keeps the last ones.
  const auto* before = w.projectile->_projectileSpriteAnimator->spriteAnimSheet;
  w.projectile->SetGraphics(core::Arenas::MagicForest, 0);
  // The sheet pointer is unchanged, yet `specialCase` is cleared again: the flag follows the arena
  // even where the sheets do not.
  EXPECT_EQ(w.projectile->_projectileSpriteAnimator->spriteAnimSheet, before);
  EXPECT_FALSE(w.projectile->specialCase);
}

TEST(RocketEffectTest, TheImpactPlaysEvenWhenTheTargetLeftButOnlyAStayingTargetIsHit) {
  for (bool leaves : {false, true}) {
    ProjectileWorld w;
    GameObject* fx = w.pool->Spawn(kRocketEffect, {10, 0, 10});
    auto* rocket = fx->GetComponent<RocketEffect>();
    int hits = 0;
    bool hitSuccess = false;
    // The callback must stay uncalled when the target has left, so `hitSuccess` then keeps its
    // starting value of false. The flight handle is kept to check that the loss of the target does
    // not stop the rocket.
    auto flight = rocket->FireProjectile([&](units::Unit&, bool success) { ++hits, hitSuccess = success; }, true,
                                         *w.unit, 1.5f, 5, 0, true, true, true);
    EXPECT_TRUE(rocket->bullsEye->activeSelf());
    EXPECT_EQ(rocket->sharedMaterialBlock->GetFloat("_indexLp"), RocketEffect::ROCKETEER);
    if (leaves) w.unit->SetUnitActive(false);
    // After 30 steps, one second, the rocket is still flying; 20 steps later, at 1.67 s, it has
    // landed. Both checks hold for a target that stayed and for one that left.
    w.Steps(30);
    EXPECT_TRUE(flight.IsActive());
    EXPECT_GT(ui::Rt(*rocket->rocketeerObject).localScale().x, 1.3f);  // the custom scale's peak
    w.Steps(20);
    EXPECT_EQ(hits, leaves ? 0 : 1);
    EXPECT_EQ(hitSuccess, !leaves);
    EXPECT_FALSE(rocket->bullsEye->activeSelf());
    EXPECT_TRUE(rocket->successSuccessParticles->gameObject().activeSelf());
    EXPECT_FALSE(rocket->rocketeerObject->activeSelf());
    w.Steps(30);
    // Exactly one return is expected per shot, also in the run where no hit was reported; without
    // it the object would be lost to the pool.
    EXPECT_EQ(rocket->recycles(), 1);
    EXPECT_FALSE(fx->activeSelf());
    EXPECT_TRUE(rocket->bullsEye->activeSelf());  // reset for its next use
  }
}

// The third argument of SetRenderPositions decides whether the beam ends with its target. It is
// passed as `!stays`, so the run with `stays` false expects the effect to be gone one step after
// the target is switched off.
TEST(VFXLineRendererTest, AOneShotBeamEndsWhenItsTargetGoesUnlessToldToStay) {
  for (bool stays : {false, true}) {
    EffectWorld w;
    GameObject* from = GameObject::Create("From");
    GameObject* to = GameObject::Create("To");
    to->transform().SetPosition({8, 0, 4});
    GameObject* fx = w.pool->Spawn(kLineEffect, {});
    auto* line = fx->GetComponent<VFXLineRenderer>();
    line->SetRenderPositions(from, to, !stays);
    line->Play();
    w.Steps(3);
    EXPECT_TRUE(line->renderer->gameObject().activeSelf());
    EXPECT_TRUE(line->contactPoints[1].explosion->activeSelf());
    to->SetActive(false);
    w.Steps(1);
    EXPECT_EQ(fx->activeSelf(), stays) << stays;
    w.Steps(30);  // a staying beam ends after its sheet
    EXPECT_FALSE(fx->activeSelf());
    EXPECT_EQ(w.pool->freeCount(kLineEffect), 1u);
  }
  // A sheet of one frame ends on the first frame without drawing; a cleared
  // beam has no points.
  EffectWorld w;
  SpriteAnimationSheet one;
  one.spriteSheet = {"fx_beam_0"};
  GameObject* fx = w.pool->Spawn(kLineEffect, {});
  auto* line = fx->GetComponent<VFXLineRenderer>();
  // Replaces the effect's sheet with one of a single frame, the shortest play there is. The effect
  // must still end and go inactive, and the line itself must not be left visible.
  line->spriteAnimSheet = &one;
  line->SetRenderPositions(GameObject::Create("A"), GameObject::Create("B"), true);
  line->Play();
  w.Steps(1);
  EXPECT_FALSE(fx->activeSelf());
  EXPECT_FALSE(line->renderer->gameObject().activeSelf());
  line->ReconnectionClear(0);
  EXPECT_EQ(line->pointCount(), 0u);
}

// ---------------------------------------------------------------- enemy looks

// The per-side board look: a timed play sets every system's time; a plain
// play starts only the systems that have stopped emitting.
TEST(PlayerBoardVFXTest, ATimedPlayRestartsEverySystemAPlainPlayOnlyTheStoppedOnes) {
  // The two systems are brought into different states, one a second into its 3 s play and one
  // stopped, so that a single plain SetActive shows both behaviours at once.
  mtd::test::UiWorld w(540, 960);
  PlayerBoardVFX* look = PlayerBoardVFX::Create("Board", w.root, {1, 1, 1, 1}, 2);
  ASSERT_EQ(look->particleSystems.size(), 2u);
  EXPECT_FALSE(look->gameObject().activeSelf());
  look->SetActive(3.0f);
  EXPECT_TRUE(look->gameObject().activeSelf());
  for (auto* p : look->particleSystems) EXPECT_FLOAT_EQ(p->duration, 3.0f);
  w.runtime.Step(1.0f);
  auto* first = look->particleSystems[0];
  auto* second = look->particleSystems[1];
  second->Stop();
  look->SetActive();
  // The first system has run for about one second. A restart would have set its time back to near
  // zero, so a value over 0.5 proves it was left alone.
  EXPECT_GT(first->time(), 0.5f) << "an emitting system goes on";
  EXPECT_TRUE(second->isEmitting());
  EXPECT_LT(second->time(), 0.1f) << "a stopped one starts again";
  look->SetInactive();
  EXPECT_FALSE(look->gameObject().activeSelf());
}

TEST(EnemyGFXManagerTest, IceStoneAndTheHealthBar) {
  mtd::test::UiWorld w;
  EnemyGFXManager gfx;
  auto* body = w.Add("Body")->AddComponent<ui::Image>();
  gfx.meshRenderers.push_back(body);
  gfx.SetIceValue(0.5f);
  // The amount is mapped before it is stored: 0.5 is written as 0.175 and 0 as -0.75. An amount of
  // 0 also switches the `_Ice` flag off.
  EXPECT_NEAR(gfx.sharedMaterialBlock->GetFloat("_Dissolve_Ice"), 0.175f, 1e-5f);
  EXPECT_EQ(gfx.sharedMaterialBlock->GetFloat("_Ice"), 1);
  const Color iced = body->tint();
  EXPECT_GT(iced.b, iced.r);
  gfx.SetIceValue(0);
  EXPECT_FLOAT_EQ(gfx.sharedMaterialBlock->GetFloat("_Dissolve_Ice"), -0.75f);
  EXPECT_EQ(gfx.sharedMaterialBlock->GetFloat("_Ice"), 0);
  // The ice look returns after the stone.
  gfx.SetIceValue(0.5f);
  gfx.SetStoneValue(2);
  EXPECT_FLOAT_EQ(gfx.sharedMaterialBlock->GetFloat("_Dissolve_Stone"), 3);
  gfx.SetStoneEffectActive(true);
  // Overwrites the stored ice value on purpose. The 0.175 found after the stone is switched off
  // must then have been written back, and cannot simply have been left untouched.
  gfx.sharedMaterialBlock->SetFloat("_Dissolve_Ice", 0);
  gfx.SetStoneEffectActive(false);
  EXPECT_NEAR(gfx.sharedMaterialBlock->GetFloat("_Dissolve_Ice"), 0.175f, 1e-5f);
  gfx.SetTexture(85);
  EXPECT_EQ(gfx.sharedMaterialBlock->GetFloat("_indexSs"), 85);

  // The bar is put together by hand, so it needs its own material block. A full bar (120 of 120)
  // is hidden, 119 of 120 shows it filled to about 0.992, and health below zero is held at an
  // empty bar.
  EnemyHealthUI bar;
  bar.healthBarObject = w.Add("Bar");
  bar.healthBarFillRenderer = bar.healthBarObject->AddComponent<ui::Image>();
  bar.sharedMaterialBlock = std::make_shared<ui::Material>();
  bar.UpdateHealtSlider(120, 120);
  EXPECT_FALSE(bar.healthBarObject->activeSelf());
  bar.UpdateHealtSlider(119, 120);
  EXPECT_TRUE(bar.healthBarObject->activeSelf());
  EXPECT_NEAR(bar.healthBarFillRenderer->fillAmount(), 119.0f / 120, 1e-6f);
  bar.UpdateHealtSlider(-5, 120);
  EXPECT_EQ(bar.healthBarFillRenderer->fillAmount(), 0);
}

TEST(MaterialManagerTest, HealthBarsShareItsBlockAndAnInactiveManagerDoesNothing) {
  EffectWorld w;
  // The manager is created before the views, so its block is there when they are built. Each bar
  // must point at that very block, not at a copy, or a change to the shared block would miss some
  // bars.
  auto* materials = GameObject::Create("Materials")->AddComponent<core::MaterialManager>();
  ASSERT_TRUE(materials->healthBarMaterialBlock);
  EnemyViews views(w.board, &w.camera, w.pool.get());
  for (const auto& v : views.views()) EXPECT_EQ(v->health.sharedMaterialBlock, materials->healthBarMaterialBlock);
  auto m = std::make_shared<ui::Material>();
  materials->AddToList(m);
  materials->AddToList(m);
  EXPECT_EQ(materials->materials.size(), 1u);
  materials->ClearMaterials();
  EXPECT_TRUE(materials->materials.empty());

  mtd::test::UiWorld other;
  auto* off = GameObject::Create("Materials")->AddComponent<core::MaterialManager>(false);
  EXPECT_FALSE(off->healthBarMaterialBlock);
  // `m` is a valid material that the first manager accepted, so the list stays empty only because
  // this manager was added inactive.
  off->AddToList(m);
  EXPECT_TRUE(off->materials.empty());
}

TEST(CameraResizeTest, TheRatioOfTheScreenGoesToTheSettings) {
  mtd::test::UiWorld w(540, 960);
  w.Add("Camera")->AddComponent<CameraResize>();
  // For this screen the stored value is 0.46182266 / 0.5625, about 0.821. It is there as soon as
  // the component is added; no step has to run first.
  EXPECT_NEAR(w.runtime.settings().GetFloat("DeviceRatioDiff"), 0.46182266f / (540.0f / 960.0f), 1e-5f);
}

// ---------------------------------------------------------------- unit looks

struct GfxWorld : mtd::test::UiWorld {
  GfxWorld() {
    BakeEffectArt(ui::UiSystem::Of(runtime).sprites());
    gfx = Add("Unit", {124, 62})->AddComponent<GFXManager>();
  }
  GFXManager* gfx;
};

TEST(GFXManagerTest, ModelsFollowTheKindAndFreezingOffClearsEveryModel) {
  GfxWorld w;
  // Kind 3 is listed twice, so four entries make three models. Kind 40, used at the end, is left
  // out to show what a kind without a model does.
  w.gfx->Initialize({3, GFXManager::NURSE, GFXManager::CYBORC, 3});
  EXPECT_EQ(w.gfx->gfxDictionary().size(), 3u);  // a kind listed twice is made once
  w.gfx->SetGraphics(3, false, false);
  EXPECT_EQ(w.gfx->ActiveModelIndex(), 3);
  EXPECT_TRUE(w.gfx->platform->activeSelf());
  const Color warm = w.gfx->CurrentActiveModel()->body->tint();
  w.gfx->SetFreezeEffect(true);
  // Compares how far blue exceeds red before and after, not the colours themselves, because the
  // model already has a tint of its own.
  EXPECT_GT(w.gfx->CurrentActiveModel()->body->tint().b - w.gfx->CurrentActiveModel()->body->tint().r,
            warm.b - warm.r);
  // Another kind shown while the first stays iced; freezing off clears both.
  w.gfx->SetGraphics(GFXManager::NURSE, false, false);
  w.gfx->SetFreezeEffect(true);
  w.gfx->SetFreezeEffect(false);
  // The loop covers the hidden models too. If only the shown one were cleared, kind 3 would still
  // be iced the next time it appeared.
  for (const auto& [kind, model] : w.gfx->gfxDictionary()) EXPECT_FALSE(model.iceShown) << kind;
  // A kind without a model hides everything.
  w.gfx->SetGraphics(40, false, false);
  EXPECT_EQ(w.gfx->ActiveModelIndex(), -1);
  EXPECT_FALSE(w.gfx->platform->activeSelf());
  for (const auto& [kind, model] : w.gfx->gfxDictionary()) EXPECT_FALSE(model.object->activeSelf());
}

// Looks are built only for kinds in the deck, so their members can be null and the setters must
// accept that. SetArenaDemoteEffectActive returns 0 until InitializeArenaModesEffect has made its
// look.
TEST(GFXManagerTest, DeckAndArenaLooksExistOnlyWhereNeeded) {
  GfxWorld w;
  w.gfx->Initialize({3});
  EXPECT_EQ(w.gfx->nurseEffect, nullptr);
  w.gfx->SetNurseEffect(true, false, false);  // nothing to show, no crash
  EXPECT_EQ(w.gfx->SetArenaDemoteEffectActive(true), 0);
  w.gfx->InitializeArenaModesEffect({17, 17, 2});
  EXPECT_GT(w.gfx->SetArenaDemoteEffectActive(true), 0);
  EXPECT_TRUE(w.gfx->arenaDemoteEffect->activeSelf());

  // A second world gives a fresh manager whose deck holds the two kinds with buff looks, with
  // nothing carried over from the first deck.
  GfxWorld n;
  n.gfx->Initialize({GFXManager::NURSE, GFXManager::CYBORC});
  n.gfx->SetNurseEffect(true, true, false);
  EXPECT_TRUE(n.gfx->redBearImage->gameObject().activeSelf());
  EXPECT_FALSE(n.gfx->blueBearImage->gameObject().activeSelf());
  EXPECT_FALSE(n.gfx->purpleBearImage->gameObject().activeSelf());
  // Purple only while both the row and the column are buffed; an ability
  // buff shows its own look and leaves the plain one as it was.
  n.gfx->SetCyborcColumnEffectActive(true, true, false);
  EXPECT_FALSE(n.gfx->cyborcPurpleBuffEffect->activeSelf());
  EXPECT_TRUE(n.gfx->cyborcBlueBuffEffect->activeSelf());
  n.gfx->SetCyborcRowEffectActive(true, true, true);
  EXPECT_TRUE(n.gfx->cyborcPurpleBuffEffect->activeSelf());
  EXPECT_TRUE(n.gfx->cyborcAbilityRedBuffEffect->activeSelf());
  EXPECT_FALSE(n.gfx->cyborcRedBuffEffect->activeSelf());
  // The column buff is still on, but purple needs both, so taking the row away is enough to hide
  // it.
  n.gfx->SetCyborcRowEffectActive(false, true, false);
  EXPECT_FALSE(n.gfx->cyborcPurpleBuffEffect->activeSelf());
}

// ---------------------------------------------------------------- light data

TEST(LightDataTest, LookUpsTakeTheFirstEntryAndFallBack) {
  // The document holds one case for each step of the look-up: a duplicate arena, an arena without
  // an entry, a unit with an entry for one arena only, and a value of the wrong type.
  const auto doc = core::ReadLightDocument(nlohmann::json::parse(R"({
    "global": {
      "defaultLightData": {"EMISSION": 0.11},
      "arenaGlobalLightData": [{"ARENA_MODE": 2, "EMISSION": 0.22}, {"ARENA_MODE": 2, "EMISSION": 0.99}],
      "unitBasedLightData": [{"UNIT_NAME": 5, "LIGHT_DATA": [{"ARENA_MODE": 3, "EMISSION": 0.33}]}],
      "bossEffectData": [{"ARENA_MODE": 1, "EFFFECT_DATA": {"ROUGHNESS": 0.7}}],
      "defaultBossEffectData": {"ROUGHNESS": "rough"}
    },
    "arenaEffects": {"arenaEffects": [{"ARENA_MODE": 3, "assetId": "lava_mask", "SPEED": 0.4}]}
  })"));
  const auto& g = doc.light;
  // Arena 2 is listed twice and the first entry, 0.22, wins over 0.99. LavaPit has no global entry
  // and takes the default 0.11.
  EXPECT_FLOAT_EQ(g.GetArenaGlobalLightData(core::Arenas::SnowyPeaks).EMISSION, 0.22f);
  EXPECT_FLOAT_EQ(g.GetArenaGlobalLightData(core::Arenas::LavaPit).EMISSION, 0.11f);
  EXPECT_FLOAT_EQ(g.GetUnitBasedLightData(5, core::Arenas::LavaPit).EMISSION, 0.33f);
  // Unit 5 has an entry for LavaPit only. For SnowyPeaks the look-up falls back to that arena's
  // 0.22, not straight to the default 0.11.
  EXPECT_FLOAT_EQ(g.GetUnitBasedLightData(5, core::Arenas::SnowyPeaks).EMISSION, 0.22f);
  EXPECT_FLOAT_EQ(g.GetBossEffectData(core::Arenas::PirateBeach).ROUGHNESS, 0.7f);
  // MagicForest has no boss entry and takes the default, where ROUGHNESS is text instead of a
  // number. The field stays 0, the problem is listed with its path, and the rest of the document
  // is still read.
  EXPECT_FLOAT_EQ(g.GetBossEffectData(core::Arenas::MagicForest).ROUGHNESS, 0);
  ASSERT_EQ(doc.errors.size(), 1u);
  EXPECT_NE(doc.errors[0].find("defaultBossEffectData.ROUGHNESS"), std::string::npos);

  mtd::test::UiWorld w;  // the mask is looked up among the downloaded textures
  ui::Material plain, lava;
  plain.SetFloat("_Speed", 9);
  // An arena without an effect sets `_Default` to 1 and the colour to white but leaves `_Speed` at
  // the 9 written before, so properties already on the material survive.
  doc.arenaEffects.SetArenaEffect(core::Arenas::MagicForest, plain);
  EXPECT_EQ(plain.GetFloat("_Default"), 1);
  EXPECT_EQ(plain.GetColor("_Color"), Color::white());
  EXPECT_EQ(plain.GetFloat("_Speed"), 9);
  doc.arenaEffects.SetArenaEffect(core::Arenas::LavaPit, lava);
  EXPECT_EQ(lava.GetFloat("_Default"), 0);
  EXPECT_FLOAT_EQ(lava.GetFloat("_Speed"), 0.4f);
  // `lava_mask` is not among this world's textures, so the mask falls back to plain white.
  EXPECT_EQ(lava.GetTexture("_Mask"), "white");
}

TEST(LightDataTest, TheProjectsLightFileReadsWithoutErrors) {
  mtd::test::UiWorld w;
  EXPECT_TRUE(BattleVisuals::Load(w.runtime, test_support::SourcePath("data")).empty());
  const auto& light = BattleVisuals::Of(w.runtime).light.light;
  // Different shadow colours show that at least one of these arenas has values of its own; if both
  // had fallen back to the default they would be equal.
  EXPECT_NE(light.GetArenaGlobalLightData(core::Arenas::LavaPit).SHADOW_COLOR,
            light.GetArenaGlobalLightData(core::Arenas::SnowyPeaks).SHADOW_COLOR);
  // The board's background: the arena's effect colour washes it; an arena
  // without an effect keeps it as it is.
  auto* board = w.Add("Board")->AddComponent<ui::Image>();
  auto& visuals = BattleVisuals::Of(w.runtime);
  visuals.arena = core::Arenas::LavaPit;
  ApplyArenaBackground(*board, visuals);
  EXPECT_GT(board->tint().r, board->tint().b);
  EXPECT_EQ(board->material().GetFloat("_Default"), 0);
  // The same image is used again, so the second call has to undo the lava tint as well as set the
  // flag.
  visuals.arena = core::Arenas::MagicForest;
  ApplyArenaBackground(*board, visuals);
  EXPECT_EQ(board->tint(), Color::white());
  EXPECT_EQ(board->material().GetFloat("_Default"), 1);
}

}  // namespace
}  // namespace battle::screen

namespace battle::screen {
namespace {

// Loads the match data on the first call and keeps it until the program ends. A failed load is
// recorded with EXPECT, since ASSERT cannot be used in a function that returns a value, and empty
// content is returned.
const bot::BotMatchContent& Content() {
  static const bot::BotMatchContent content = [] {
    auto loaded = bot::BotMatchContent::Load(test_support::SourcePath("data"));
    EXPECT_TRUE(loaded.ok()) << (loaded.ok() ? "" : loaded.error().message);
    return loaded.ok() ? std::move(loaded.value()) : bot::BotMatchContent{};
  }();
  return content;
}

// The drawing of a real bot match follows the client's copy of it.
TEST(BattleDrawingTest, UnitModelsStatusLooksEnemyBarsAndDeathEffectsFollowTheMatch) {
  constexpr float kFrame = 1.0f / 30.0f;
  mtd::test::UiWorld w(540, 960);
  ASSERT_TRUE(BattleVisuals::Load(w.runtime, test_support::SourcePath("data")).empty());
  LocalMatchOptions options;
  options.seed = 11;
  options.trophy = 100;
  BattleSession session(w.runtime, Content(), options);
  auto frames = [&](int n) {
    for (int i = 0; i < n; ++i) {
      session.Frame(kFrame);
      w.driver->Step();
    }
  };
  // Checks before each frame and once more after the last, so a condition met on the final frame
  // still counts. `done` can run again after it has been true, so it must bear repeated calls.
  auto until = [&](const std::function<bool()>& done, int limit) {
    for (int i = 0; i < limit && !done(); ++i) frames(1);
    return done();
  };
  // The limit of 600 frames is 20 s of match time. The server manager is dereferenced only after
  // this wait has succeeded.
  ASSERT_TRUE(until([&] { return session.screen().decksInitialized; }, 600));
  auto& server = *session.match().serverManager();
  ASSERT_TRUE(until([&] { return server.IsPlaying.Get(); }, 600));
  ASSERT_TRUE(w.driver->Tap("BattleCanvas/UserPanel/UserSummonPanel/SummonButton"));
  int slot = -1;
  // The unit's slot is not known in advance, so the wait searches all 15 and keeps the first that
  // holds a real unit. `slot` stays set for the checks below.
  ASSERT_TRUE(until([&] {
    for (int i = 0; i < 15 && slot < 0; ++i)
      if (session.match().clientScene().unit(0, i).IsActive() && !session.match().clientScene().unit(0, i).IsEmptyUnit())
        slot = i;
    return slot >= 0;
  }, 60));
  frames(2);
  units::Unit& unit = session.match().clientScene().unit(0, slot);
  GFXManager& gfx = *session.screen().unitGraphics(0, slot);
  EXPECT_EQ(gfx.ActiveModelIndex(), unit.Index());
  ASSERT_NE(gfx.CurrentActiveModel(), nullptr);
  EXPECT_TRUE(gfx.CurrentActiveModel()->object->activeSelf());
  // The shown states the match writes on the unit reach its looks.
  unit.IsFrozen = true;
  unit.isPeacemakerShieldActive = true;
  unit.isBabaYagaStunned = true;
  frames(1);
  EXPECT_TRUE(gfx.CurrentActiveModel()->iceShown);
  // The shield look may be null, in which case there is nothing to check; the stun look is
  // expected to be there.
  EXPECT_TRUE(gfx.peacemakerShield == nullptr || gfx.peacemakerShield->activeSelf());
  EXPECT_TRUE(gfx.stunEffect->activeSelf());
  unit.IsFrozen = false;
  unit.isPeacemakerShieldActive = false;
  unit.isBabaYagaStunned = false;
  frames(1);
  EXPECT_FALSE(gfx.CurrentActiveModel()->iceShown);
  EXPECT_FALSE(gfx.stunEffect->activeSelf());

  // Enemies come, are hurt (their bars show) and die (their effects play
  // and go back to the pool).
  EnemyViews& enemies = *session.screen().enemyViews();
  // Kept once set, because a visible bar and a finished death effect need not fall in the same
  // frame.
  bool barSeen = false;
  ASSERT_TRUE(until([&] {
    for (const auto& v : enemies.views())
      if (v->object->activeSelf() && v->health.healthBarObject->activeSelf()) barSeen = true;
    return barSeen && enemies.deathEffectsPlayed() > 0;
  }, 3000)) << "bar " << barSeen << " deaths " << enemies.deathEffectsPlayed();
  // One more second lets a death effect that has just started finish and return, so the free count
  // can be checked.
  frames(30);
  EXPECT_GT(session.screen().effects()->freeCount(kEnemyDeathFx), 0u);
}

}  // namespace
}  // namespace battle::screen
