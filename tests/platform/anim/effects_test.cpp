/*
 * Steps a runtime by hand with frame lengths that are exact in binary, so the timed ends of
 * particle effects and sprite sheets land on known frames. Each test attaches a component to a
 * game object, counts its end callbacks and checks its state between steps. The Scope is set up
 * before any object is created.
 */
#include <gtest/gtest.h>

#include "platform/anim/particle_effect.h"
#include "platform/anim/sprite_sheet_timer.h"
#include "platform/engine/runtime.h"

namespace platform::anim {
namespace {

using engine::Runtime;

TEST(ParticleEffect, StopsAfterDurationAndLifetimeOnce) {
  Runtime rt;
  Runtime::Scope scope(rt);
  auto* fx = rt.CreateGameObject("fx")->AddComponent<ParticleEffect>();
  fx->duration = 1.0f;
  fx->startLifetime = 0.5f;
  fx->Play();
  int stopped = 0;
  fx->AddStoppedListener([&] {
    ++stopped;
    EXPECT_FALSE(fx->isPlaying());
  });
  // Emission ends at 1.0 s, but the last particles may live 0.5 s more, so at 1.25 s the effect
  // still plays without emitting.
  for (int i = 0; i < 5; ++i) rt.Step(0.25f);  // 1.25 s
  EXPECT_TRUE(fx->isPlaying());
  EXPECT_FALSE(fx->isEmitting());
  EXPECT_EQ(stopped, 0);
  rt.Step(0.25f);  // 1.5 s
  EXPECT_EQ(stopped, 1);
  EXPECT_FALSE(fx->isPlaying());
  for (int i = 0; i < 8; ++i) rt.Step(0.25f);
  fx->Stop();  // not playing: nothing to report
  EXPECT_EQ(stopped, 1);

  fx->Play();
  rt.Step(0.25f);
  // Stopping mid-play reports at once, with no further step needed.
  fx->Stop();
  EXPECT_EQ(stopped, 2);
}

TEST(ParticleEffect, LoopRunsUntilStoppedAndDeactivationIsSilent) {
  Runtime rt;
  Runtime::Scope scope(rt);
  auto* fx = rt.CreateGameObject("fx")->AddComponent<ParticleEffect>();  // plays on awake
  EXPECT_TRUE(fx->isPlaying());
  fx->loop = true;
  int stopped = 0;
  fx->AddStoppedListener([&] { ++stopped; });
  for (int i = 0; i < 40; ++i) rt.Step(0.25f);
  EXPECT_TRUE(fx->isEmitting());
  fx->gameObject().SetActive(false);
  EXPECT_FALSE(fx->isPlaying());
  EXPECT_EQ(stopped, 0);
  fx->gameObject().SetActive(true);  // shown again: plays from the start
  EXPECT_TRUE(fx->isPlaying());
  EXPECT_FLOAT_EQ(fx->time(), 0.0f);
}

TEST(SpriteSheetTimer, OneShotAndLoop) {
  Runtime rt;
  Runtime::Scope scope(rt);
  auto* once = rt.CreateGameObject("once")->AddComponent<SpriteSheetTimer>();
  once->frameCount = 4;
  once->framesPerSecond = 8;
  once->loop = false;
  int finished = 0;
  once->AddFinishedListener([&] { ++finished; });
  std::vector<int> frames;
  // At 8 frames per second each step is one period; the index holds at 3, the last of 4 frames.
  for (int i = 0; i < 5; ++i) {
    rt.Step(0.125f);
    frames.push_back(once->currentFrame());
  }
  EXPECT_EQ(frames, (std::vector<int>{1, 2, 3, 3, 3}));
  EXPECT_EQ(finished, 1);
  EXPECT_FALSE(once->isPlaying());

  once->Play();
  rt.Step(10.0f);  // one big step still ends once
  EXPECT_EQ(finished, 2);
  EXPECT_EQ(once->currentFrame(), 3);

  auto* looping = rt.CreateGameObject("loop")->AddComponent<SpriteSheetTimer>();
  looping->frameCount = 4;
  looping->framesPerSecond = 8;
  rt.Step(0.0f);
  // 0.625 s * 8 = 5 periods, and 5 mod 4 wraps to frame 1.
  rt.Step(0.625f);  // five periods
  EXPECT_EQ(looping->currentFrame(), 1);
  EXPECT_TRUE(looping->isPlaying());
}

}  // namespace
}  // namespace platform::anim
