/*
 * Checks the parts of the UI that change over time or draw into textures: widget tweens, the
 * timeline player, the video surface and render textures. Most tests start something, advance the
 * clock with Step, where sixty frames make one second, and compare the state part way and after
 * the end. Step counts therefore sit a frame or two past a deadline when completion is expected.
 * The render texture test needs no clock; it draws a hand-made list and reads pixels back.
 */
#include <gtest/gtest.h>

#include "platform/render/renderer.h"
#include "platform/tween/runner.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/media.h"
#include "platform/ui/sprites.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_system.h"
#include "platform/ui/ui_tweens.h"
#include "platform/ui/widgets.h"
#include "tests/support/ui/ui_world.h"

namespace {

using platform::Color;
using platform::Vector2;
using namespace platform::ui;
namespace engine = platform::engine;
namespace tween = platform::tween;
using mtd::test::UiWorld;

TEST(WidgetTweens, AnimateRectanglesColoursGroupsFillsValuesAndMaterials) {
  UiWorld w;
  auto* g = w.Add("Bar", {100, 20});
  auto* image = g->AddComponent<Image>();
  image->type = Image::Type::Filled;
  auto* group = g->AddComponent<CanvasGroup>();
  auto* other = w.Add("Other")->AddComponent<Image>();
  // Both images hold the same material, so a tween that wrote to it directly would also change the
  // other image.
  auto shared = std::make_shared<Material>("Glow");
  shared->SetFloat("_Glow", 0);
  image->SetSharedMaterial(shared);
  other->SetSharedMaterial(shared);
  RectTransform& rt = Rt(*g);
  // Linear easing makes the values at half time plain midpoints.
  auto linear = [](tween::Tween t) { t.SetEase(tween::Ease::Linear); };
  linear(TweenAnchorPos(rt, {200, -100}, 1));
  linear(TweenSizeDelta(rt, {300, 40}, 1));
  linear(TweenScale(rt, {2, 2}, 1));
  linear(TweenRotation(rt, 90, 1));
  linear(TweenColor(*image, {1, 0, 0, 1}, 1));
  linear(TweenFade(*group, 0, 1));
  linear(TweenFill(*image, 0.25f, 1));
  linear(TweenMaterialFloat(*image, "_Glow", 4, 1));
  // Thirty frames are half of each one-second tween, so every value is midway from where it began:
  // width 100 to 300 gives 200, and fill 1 to 0.25 gives 0.625.
  w.driver->Step(30);
  EXPECT_NEAR(rt.anchoredPosition().x, 100, 0.5f);
  EXPECT_NEAR(rt.sizeDelta().x, 200, 0.5f);
  EXPECT_NEAR(rt.localScale().x, 1.5f, 0.01f);
  EXPECT_NEAR(rt.localRotation(), 45, 0.5f);
  EXPECT_NEAR(image->color().g, 0.5f, 0.01f);
  EXPECT_NEAR(group->alpha, 0.5f, 0.01f);
  EXPECT_NEAR(image->fillAmount(), 0.625f, 0.01f);
  EXPECT_NEAR(image->material().GetFloat("_Glow"), 2, 0.05f);
  EXPECT_EQ(shared->GetFloat("_Glow"), 0) << "the shared material is left alone";
  // Frame 61 is just past the full second, so the end values must be in place.
  w.driver->Step(31);
  EXPECT_NEAR(rt.anchoredPosition().y, -100, 1e-3f);
  EXPECT_EQ(group->alpha, 0);
  // A destroyed widget takes its tweens with it.
  TweenAnchorPos(rt, {0, 0}, 1);
  engine::Object::Destroy(g);
  // Five frames are far too few for the one-second tween to finish, so a count of zero means that
  // destroying the object ended it.
  w.driver->Step(5);
  EXPECT_EQ(w.runtime.tweens().ActiveCount(), 0);
}

TEST(WidgetTweens, RevealSliderAndScrollPosition) {
  UiWorld w;
  auto* t = w.Add("Line", {800, 100})->AddComponent<Text>();
  t->SetText("Victory!");
  TweenReveal(*t, 0.8f);
  w.driver->Step(27);  // 0.45 of 0.8 s: four and a half of eight characters
  EXPECT_EQ(t->visibleText(), "Vict");
  // Sixty frames in total pass the 0.8 s, and the limit then returns to -1 instead of staying at
  // eight, so longer text set later would not be cut.
  w.driver->Step(33);
  EXPECT_EQ(t->visibleText(), "Victory!");
  EXPECT_EQ(t->maxVisibleCharacters(), -1);

  auto* slider = w.Add("Slider", {300, 30})->AddComponent<Slider>();
  TweenValue(*slider, 1, 0.5f);
  w.driver->Step(31);
  EXPECT_EQ(slider->value(), 1);
}

TEST(TimelinePlayer, PlaysClipsAndSignalsOfASequenceBuiltInCode) {
  UiWorld w;
  auto* player = engine::GameObject::Create("Intro")->AddComponent<TimelinePlayer>();
  std::vector<std::string> log;
  auto tl = std::make_shared<Timeline>();
  // The fields are start, length, and callbacks for start, progress and end. The progress callback
  // may be null.
  tl->Add({0.0f, 0.5f, [&] { log.push_back("fade start"); }, nullptr, [&] { log.push_back("fade end"); }});
  float lastBanner = -1;
  tl->Add({0.25f, 1.0f, [&] { log.push_back("banner start"); }, [&](float n) { lastBanner = n; },
           [&] { log.push_back("banner end"); }});
  // The signal at 1.0 s lies inside the banner clip, which runs from 0.25 to 1.25 s, so it must be
  // logged before the banner ends.
  tl->At(1.0f, [&] { log.push_back("signal"); });
  player->timeline = tl;
  int stops = 0;
  player->stopped.AddListener([&] { ++stops; });
  // The duration is the latest clip end, 0.25 + 1.0, and not the sum of the lengths.
  EXPECT_FLOAT_EQ(player->duration(), 1.25f);
  player->Play();
  w.driver->Step(45);  // 0.75 s
  EXPECT_EQ(log, (std::vector<std::string>{"fade start", "banner start", "fade end"}));
  // Progress is measured within the clip: (0.75 - 0.25) / 1.0 = 0.5.
  EXPECT_NEAR(lastBanner, 0.5f, 0.02f);
  EXPECT_EQ(player->state(), TimelinePlayer::State::Playing);
  w.driver->Step(40);
  EXPECT_EQ(log, (std::vector<std::string>{"fade start", "banner start", "fade end", "signal", "banner end"}));
  EXPECT_EQ(player->state(), TimelinePlayer::State::Stopped);
  EXPECT_EQ(stops, 1);
  // The clip ends between frames, yet the last progress reported is exactly 1.
  EXPECT_EQ(lastBanner, 1);

  log.clear();
  player->Play();
  w.driver->Step(10);
  // Ten frames are about 0.17 s, so the first clip is open and the banner has not begun. Stop
  // raises the stopped event and rewinds, but does not run the end callback of the open clip.
  player->Stop();
  EXPECT_EQ(stops, 2);
  EXPECT_EQ(player->time(), 0);
  // A further second shows that nothing is still scheduled after Stop.
  w.driver->Step(60);
  EXPECT_EQ(log, (std::vector<std::string>{"fade start"}));
}

TEST(VideoSurface, PreparesOnTheClockAndShowsAPlaceholderFrame) {
  UiWorld w;
  auto* screen = w.Add("Video", {320, 180})->AddComponent<RawImage>();
  auto* video = engine::GameObject::Create("Player")->AddComponent<VideoSurface>();
  video->target = screen;
  video->length = 1;
  video->prepareSeconds = 0.5f;
  int prepared = 0, ended = 0;
  video->prepareCompleted.AddListener([&] { ++prepared; });
  video->loopPointReached.AddListener([&] { ++ended; });
  video->Play();
  // Twenty frames are 0.33 s, short of the 0.5 s preparation, so Play has been requested but
  // isPlaying is still false.
  w.driver->Step(20);
  EXPECT_FALSE(video->isPrepared());
  EXPECT_FALSE(video->isPlaying());
  w.driver->Step(11);
  EXPECT_TRUE(video->isPrepared());
  EXPECT_TRUE(video->isPlaying());
  EXPECT_EQ(prepared, 1);
  EXPECT_EQ(screen->texture, video->textureKey());
  EXPECT_NE(UiSystem::Of(w.runtime).sprites().FindTexture(video->textureKey()), nullptr);
  // The one-second length counts from the end of preparation, so 62 more frames pass the end once.
  w.driver->Step(62);
  EXPECT_EQ(ended, 1);
  EXPECT_FALSE(video->isPlaying());
}

TEST(RenderTexture, StartsTransparentBlackAndTakesADrawnList) {
  UiWorld w;
  SpriteCatalog& cat = UiSystem::Of(w.runtime).sprites();
  RenderTexture rt(cat, "portrait", 32, 16);
  const Texture* t = cat.FindTexture("portrait");
  ASSERT_NE(t, nullptr);
  for (uint32_t px : t->pixels.rgba) ASSERT_EQ(px, 0u);
  DrawList list;
  list.screenWidth = 32;
  list.screenHeight = 16;
  list.clearColor = Color::clear();
  DrawCommand c;
  // A white texture leaves the vertex colour unchanged, so the quad comes out pure blue.
  c.texture = SpriteCatalog::kWhiteTexture;
  // The corners span x 0 to 16 of a target 32 wide, so only the left half is covered. The texture
  // v runs against y: it is 1 where y is 0.
  c.vertices = {{{0, 0}, {0, 1}, {0, 0, 1, 1}}, {{16, 0}, {1, 1}, {0, 0, 1, 1}}, {{16, 16}, {1, 0}, {0, 0, 1, 1}},
                {{0, 16}, {0, 0}, {0, 0, 1, 1}}};
  c.indices = {0, 1, 2, 0, 2, 3};
  list.commands.push_back(c);
  // The version is taken before drawing, since a redraw has to raise it.
  uint64_t before = t->version;
  ASSERT_TRUE(platform::render::RenderToTexture(w.runtime, w.renderer->fonts(), list, "portrait").ok());
  t = cat.FindTexture("portrait");
  EXPECT_GT(t->version, before);
  EXPECT_EQ(UnpackColor(t->pixels.at(4, 8)), (Color{0, 0, 1, 1}));
  EXPECT_EQ(t->pixels.at(28, 8), 0u);  // the undrawn half stays transparent black
}

}  // namespace
