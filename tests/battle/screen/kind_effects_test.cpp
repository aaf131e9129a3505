// The per-kind one-shot effects: each returns to its pool on its own end
// signal, resets what it changed, and is started on a client by what the
// client's copy of the match does.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "battle/screen/battle_effects.h"
#include "battle/screen/battle_ui_manager.h"
#include "battle/screen/kind_effects.h"
#include "battle/screen/unit_gfx.h"
#include "platform/engine/game_object.h"
#include "platform/ui/graphic.h"
#include "platform/ui/material.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_system.h"
#include "tests/support/ui/ui_world.h"

namespace battle::screen {
namespace {

namespace ui = platform::ui;
using platform::engine::GameObject;

constexpr float kFrame = 1.0f / 30;

struct KindWorld : mtd::test::UiWorld {
  KindWorld() {
    board = &ui::Rt(*Add("Board", {1080, 1920}));
    camera.SetView(board);
    pool = std::make_unique<EffectPool>(board, &camera);
    RegisterBattleEffects(*pool);
    RegisterKindEffects(*pool);
    BakeEffectArt(ui::UiSystem::Of(runtime).sprites());
  }
  // Seconds until the pool holds no live object (-1: not within `limit`).
  float SecondsUntilReturned(float limit) {
    for (int i = 0; i * kFrame <= limit; ++i) {
      if (pool->liveCount() == 0) return static_cast<float>(i) * kFrame;
      runtime.Step(kFrame);
    }
    return -1;
  }
  ui::RectTransform* board;
  BattleCamera camera;
  std::unique_ptr<EffectPool> pool;
};

TEST(KindEffectsTest, EveryStartedEffectReturnsToItsPoolOnItsOwnEndAndIsReused) {
  struct Case {
    const char* tag;
    float notBefore;  // seconds it is still live at
  } cases[] = {
      {kFireBlastFx, 0},      {kPaladinBlastFx, 0},  {kPomPomBlastFx, 0},        {kVampirismFx, 0},
      {kClockFx, 0},          {kSkullFx, 0},         {kCowgirlOneShotFx, 0},     {kExecutionerFx, 0},
      {kProphetFx, 0},        {kPuppeteerDowngradeFx, 0}, {kTransformerFx, 0},   {kSkyriseFx, 0},
      {kSummonerFlowerFx, 0}, {kBabaYagaFx, 0},
      // The shuffle's particle comes 9.5 s in and the return 0.5 s later.
      {kUnitShuffleFx, 9.9f},
  };
  for (const auto& c : cases) {
    KindWorld w;
    for (int round = 0; round < 2; ++round) {
      ASSERT_TRUE(StartSpawnedEffect(*w.pool, c.tag, {5, 0, 5})) << c.tag;
      EXPECT_EQ(w.pool->liveCount(), 1u) << c.tag;
      const float returned = w.SecondsUntilReturned(12);
      EXPECT_GE(returned, 0) << c.tag << " never returned (round " << round << ")";
      EXPECT_GE(returned, c.notBefore) << c.tag;
      EXPECT_EQ(w.pool->freeCount(c.tag), 1u) << c.tag << ": the second start reuses the first object";
    }
  }
  KindWorld w;
  EXPECT_FALSE(StartSpawnedEffect(*w.pool, "NoSuchEffect", {}));
  EXPECT_EQ(w.pool->liveCount(), 0u);
}

TEST(KindEffectsTest, ReturnedEffectsAreResetForTheirNextUse) {
  KindWorld w;
  // An awakened mentor merge shows its extra look; back in the pool the main one is on again.
  GameObject* go = w.pool->Spawn(kMentorMergeFx, {3, 0, 3});
  auto* mentor = go->GetComponent<MentorMergeVFX>();
  mentor->InitializeEffect(true);
  EXPECT_FALSE(mentor->mainEffect->activeSelf());
  EXPECT_TRUE(mentor->extraEffectParent->activeSelf());
  ASSERT_GE(w.SecondsUntilReturned(3), 0);
  EXPECT_TRUE(mentor->mainEffect->activeSelf());
  EXPECT_FALSE(mentor->extraEffectParent->activeSelf());

  // A blast hides its explosion as it ends and shows it again on return.
  ASSERT_TRUE(StartSpawnedEffect(*w.pool, kFireBlastFx, {1, 0, 1}));
  ASSERT_GE(w.SecondsUntilReturned(3), 0);
  GameObject* blast = w.pool->Spawn(kFireBlastFx, {1, 0, 1});
  EXPECT_TRUE(blast->GetComponent<FireBlastVFX>()->explosionParticle->gameObject().activeSelf());
  w.pool->RecycleObject(blast);

  // The vines go one after the other and leave no sprite behind.
  GameObject* rise = w.pool->Spawn(kSkyriseFx, {2, 0, 2});
  auto* vines = rise->GetComponent<SkyriseVFX>();
  vines->StartSkyRiseEffect();
  w.runtime.Step(kFrame);
  EXPECT_TRUE(vines->skyRiseVine1->gameObject().activeSelf());
  EXPECT_FALSE(vines->skyRiseVine2->gameObject().activeSelf()) << "the second vine waits for the first";
  ASSERT_GE(w.SecondsUntilReturned(4), 0);
  EXPECT_EQ(vines->skyRiseVine1->spriteRenderer->sprite(), "");
  EXPECT_EQ(vines->skyRiseVine2->spriteRenderer->sprite(), "");

  // The skull rises from where it stood; one with its look hidden returns at once.
  GameObject* skull = w.pool->Spawn(kSkullFx, {4, 0, 4});
  auto* s = skull->GetComponent<SkullVFX>();
  s->SetAnimationActive();
  for (int i = 0; i < 5; ++i) w.runtime.Step(kFrame);
  EXPECT_GT(s->position().z, 4);
  EXPECT_LE(s->position().z, 4 + 1.25f);
  ASSERT_GE(w.SecondsUntilReturned(3), 0);
  skull = w.pool->Spawn(kSkullFx, {4, 0, 4});
  skull->GetComponent<SkullVFX>()->_spriteAnimator->gameObject().SetActive(false);
  skull->GetComponent<SkullVFX>()->SetAnimationActive();
  EXPECT_EQ(w.pool->liveCount(), 0u);

  // The executioner's slash returns as soon as its particle is stopped.
  GameObject* slash = w.pool->Spawn(kExecutionerFx, {0, 0, 0});
  auto* executioner = slash->GetComponent<ExecutionerVFX>();
  executioner->StartParticle();
  executioner->PlayTargetAnimation();
  EXPECT_EQ(w.pool->liveCount(), 1u);
  executioner->StopParticle();
  EXPECT_EQ(w.pool->liveCount(), 0u);
  EXPECT_EQ(executioner->recycles(), 1);
}

TEST(KindEffectsTest, TheSmallLooks) {
  mtd::test::UiWorld w(540, 960);
  CyborcVFX cyborc;
  cyborc.redTrail = w.Add("Red")->AddComponent<ui::Image>();
  cyborc.blueTrail = w.Add("Blue")->AddComponent<ui::Image>();
  cyborc.SetRedTrailActive(false);
  EXPECT_FALSE(cyborc.redTrail->enabled());
  EXPECT_TRUE(cyborc.blueTrail->enabled());

  BurnEffect burn;
  burn._spriteRenderer = w.Add("Burn")->AddComponent<ui::Image>();
  burn.SetSpriteAlpha(0.4f);
  EXPECT_FLOAT_EQ(burn._spriteRenderer->material().GetFloat("_ClipUvUp"), 0.4f);

  SnowEffect snow;
  snow.SetIceAmount(3);
  EXPECT_FLOAT_EQ(snow.rateOverTime, 1.0f / 50) << "the amount is capped at 1";
  snow.SetIceAmount(0.5f);
  EXPECT_FLOAT_EQ(snow.rateOverTime, 0.5f / 50);
}

TEST(KindEffectsTest, TheSlotsSwitchLookPlaysOnceAndTheVoodooLooksFollowTheUnit) {
  KindWorld w;
  auto* gfx = w.Add("Unit", {124, 62})->AddComponent<GFXManager>();
  gfx->PlaySwitchEffect();
  EXPECT_TRUE(gfx->switcherooSwitchEffect->gameObject().activeSelf());
  for (int i = 0; i < 90; ++i) w.runtime.Step(kFrame);
  EXPECT_FALSE(gfx->switcherooSwitchEffect->gameObject().activeSelf());
  gfx->TutorialDestroyEffect();
  EXPECT_TRUE(gfx->cultistBossSwitchEffect->gameObject().activeSelf());
  for (int i = 0; i < 90; ++i) w.runtime.Step(kFrame);
  EXPECT_FALSE(gfx->cultistBossSwitchEffect->gameObject().activeSelf());
  gfx->SetVoodooWitchCoopEffectActive(true);
  EXPECT_TRUE(gfx->voodooWitchEffectCoop->activeSelf());
  EXPECT_FALSE(gfx->voodooWitchEffect->activeSelf());
}

}  // namespace
}  // namespace battle::screen
