// The small presentation scripts on the stepped clock: strobe timing, the
// cloud's first and later passes, the menu background choice, the season
// banner, the pedestal light block and the particle stop notice.
#include <gtest/gtest.h>

#include "battle/screen/presentation_scripts.h"
#include "core/assets/addressable_handler.h"
#include "core/assets/light_data.h"
#include "platform/anim/particle_effect.h"
#include "platform/engine/game_object.h"
#include "platform/engine/runtime.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/material.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_system.h"

namespace battle::screen {
namespace {

namespace ui = platform::ui;
using platform::engine::GameObject;

// Steps the small presentation scripts on a bare runtime: each test builds just the objects its
// script needs, adds or calls the script, lets time pass and reads the result from transforms,
// images or materials. The texture dictionary is static and outlives a test's runtime, so the
// tests that fill it clear it at their end.
class PresentationScriptsTest : public ::testing::Test {
 protected:
  void Run(float seconds) {
    // Many short steps instead of one long one, so tweens and timers pass through their stages.
    // The slack keeps rounding from adding a step.
    for (float t = 0; t < seconds - 1e-4f; t += 0.01f) runtime.Step(0.01f);
  }
  GameObject* Ui(const char* name, ui::RectTransform* parent = nullptr) { return ui::CreateUiObject(name, parent); }
  platform::engine::Runtime runtime;
  // Must stay below `runtime`: members are built in this order and destroyed in reverse, so the
  // scope ends before the runtime it refers to.
  platform::engine::Runtime::Scope scope{runtime};
};

TEST_F(PresentationScriptsTest, StrobeCyclesInNineTenthsOfASecond) {
  GameObject* go = Ui("Button");
  ui::RectTransform& rt = ui::Rt(*go);
  // A scale the strobe never uses, so the 1.0 read before any step must come from the call itself.
  rt.SetLocalScale({0.5f, 0.5f});
  CreateStrobeAnimation(rt, 0.9f, 1.1f);
  EXPECT_FLOAT_EQ(rt.localScale().x, 1.0f);
  // These are waits between readings, not times: they add up to 0.2, 0.6, 0.9 and 1.1 s. The last
  // one is the first peak again, one cycle of 0.9 s later.
  const std::pair<float, float> at[] = {{0.2f, 1.1f}, {0.4f, 0.9f}, {0.3f, 1.0f}, {0.2f, 1.1f}};
  for (auto [dt, scale] : at) {
    Run(dt);
    EXPECT_NEAR(rt.localScale().x, scale, 0.01f);
  }
}

TEST_F(PresentationScriptsTest, ACloudHalfwayFinishesInHalfThePassThenTakesFullPasses) {
  GameObject* cluster = Ui("Cluster");
  ui::Rt(*cluster).SetSizeDelta({300, 100});
  GameObject* cloud = Ui("Cloud", &ui::Rt(*cluster));
  ui::Rt(*cloud).SetAnchors({0, 0.5f}, {0, 0.5f});
  ui::Rt(*cloud).SetSizeDelta({100, 50});
  ui::Rt(*cloud).SetAnchoredPosition({200, 7});  // half of 400
  auto* script = cloud->AddComponent<CloudScript>(&ui::Rt(*cluster), &ui::Rt(*cloud), 180.0f);
  runtime.Step(0.01f);
  // The far side is the cluster's width plus the cloud's own, 300 + 100.
  EXPECT_FLOAT_EQ(script->targetX, 400);
  // With the first step this makes 45 s. Half the way is left, so the first pass takes 90 of the
  // 180 s: at 45 s the cloud has done 100 of its remaining 200 and stands at 300.
  Run(44.99f);
  EXPECT_NEAR(ui::Rt(*cloud).anchoredPosition().x, 300, 1);
  Run(45.0f);  // at the far side, from the start again
  EXPECT_NEAR(ui::Rt(*cloud).anchoredPosition().x, 0, 1.5f);
  // A later pass takes the full 180 s, so 90 s from the start bring it to the middle, 200.
  Run(90.0f);
  EXPECT_NEAR(ui::Rt(*cloud).anchoredPosition().x, 200, 1.5f);
  EXPECT_FLOAT_EQ(ui::Rt(*cloud).anchoredPosition().y, 7);
}

TEST_F(PresentationScriptsTest, MenuBackgroundPrefersTheDownloadedSeasonThenTheArena) {
  core::AddressableHandler::TextureDictionary()["season_bg"] = "remote/season_bg";
  struct Case {
    const char* name;
    std::string season;
    int arena;
    bool forestShown, vfxShown;
    std::string sprite;
  };
  // The image list begins with arena 2: arena 2 takes its first entry, arena 3 its second, and
  // arena 4 is past the end and keeps the forest, as do 0 and 1.
  const Case cases[] = {
      {"downloaded season", "season_bg", 3, false, true, "remote/season_bg"},
      {"season not downloaded, first arena", "missing_bg", 1, true, false, "forest"},
      {"arena 2", "", 2, false, false, "white"},  // arena2 is not downloaded: the placeholder
      {"arena 3", "", 3, false, false, "white"},
      {"past the images", "", 4, true, false, "forest"},
      {"no arena yet", "", 0, true, false, "forest"},
  };
  core::AddressableHandler::TextureDictionary()["arena3"] = "white";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameObject* bg = Ui("Background");
    auto* image = bg->AddComponent<ui::Image>();
    image->SetSprite("forest");
    GameObject* forest = GameObject::Create("MagicForest");
    GameObject* vfx = GameObject::Create("SeasonVfx");
    // Off at the start, so only the script can have switched it on.
    vfx->SetActive(false);
    bg->AddComponent<MainMenuBackgroundSetter>(image, forest, vfx,
                                               MainMenuBackgroundSetter::Sources{c.season, {"arena2", "arena3"}, c.arena});
    runtime.Step(0.01f);
    EXPECT_EQ(forest->activeSelf(), c.forestShown);
    EXPECT_EQ(vfx->activeSelf(), c.vfxShown);
    EXPECT_EQ(image->sprite(), c.sprite);
  }
  core::AddressableHandler::TextureDictionary().clear();
}

TEST_F(PresentationScriptsTest, SeasonBannerTakesItsTextureOrThePlaceholder) {
  core::AddressableHandler::TextureDictionary()["hero_banner"] = "remote/hero_banner";
  for (auto [name, sprite] : {std::pair<std::string, std::string>{"hero_banner", "remote/hero_banner"},
                              {"not_loaded", "white"},
                              {"", "kept"}}) {
    GameObject* go = Ui("Banner");
    // A marker to tell two cases apart: an empty name leaves the sprite as it was, while a name
    // without a loaded texture replaces it with the placeholder.
    go->AddComponent<ui::Image>()->SetSprite("kept");
    go->AddComponent<SeasonPassCharacterSetter>(name);
    runtime.Step(0.01f);
    EXPECT_EQ(go->GetComponent<ui::Image>()->sprite(), sprite) << name;
  }
  core::AddressableHandler::TextureDictionary().clear();
}

TEST_F(PresentationScriptsTest, PedestalModelsShareOneLitBlockWithTheTextureIndex) {
  GameObject* go = Ui("Pedestal");
  auto* a = Ui("A", &ui::Rt(*go))->AddComponent<ui::Image>();
  auto* b = Ui("B", &ui::Rt(*go))->AddComponent<ui::Image>();
  auto* gfx = go->AddComponent<PedestalGFX>();
  // The renderers and the index are set before the light call, which works on what these fields
  // hold at that moment.
  gfx->meshRenderers = {a};
  gfx->skinnedMeshRenderers = {b};
  gfx->textureIndex = 3;
  core::ArenaGlobalLightData light;
  light.LIGHT_DIRECTION = {1, 2, 3, 0};
  core::EffectData effect;
  gfx->SetGlobalLightAndTextureData(light, effect);
  ASSERT_TRUE(gfx->sharedMaterialBlock);
  EXPECT_EQ(a->sharedMaterial(), gfx->sharedMaterialBlock);
  EXPECT_EQ(b->sharedMaterial(), gfx->sharedMaterialBlock);
  for (const char* p : {"_indexLp", "_indexGs", "_indexIce", "_indexSs"})
    EXPECT_FLOAT_EQ(gfx->sharedMaterialBlock->GetFloat(p), 3.0f) << p;
  // The expected tint comes from the same core functions on a fresh material, so the test checks
  // that the light reaches both renderers without fixing colour numbers here.
  ui::Material expected;
  core::ApplyLight(expected, light, effect);
  const platform::Color tint = core::LitTint(expected);
  EXPECT_FLOAT_EQ(a->tint().r, tint.r);
  EXPECT_FLOAT_EQ(b->tint().b, tint.b);
}

TEST_F(PresentationScriptsTest, ParticleStopIsRaisedOnlyForAStopWhilePlaying) {
  GameObject* go = GameObject::Create("Effect");
  auto* particles = go->AddComponent<platform::anim::ParticleEffect>();
  // Otherwise the effect could start by itself, and the first Stop would not clearly belong to the
  // Play below.
  particles->playOnAwake = false;
  auto* controller = go->AddComponent<ParticleSystemController>();
  int stops = 0;
  controller->ParticleSystemStopped.Subscribe([&] { ++stops; });
  particles->Play();
  particles->Stop();
  particles->Stop();  // not playing: no notice
  EXPECT_EQ(stops, 1);
  particles->duration = 0.5f;
  particles->Play();
  Run(0.6f);  // the end of its time
  EXPECT_EQ(stops, 2);
}

}  // namespace
}  // namespace battle::screen
