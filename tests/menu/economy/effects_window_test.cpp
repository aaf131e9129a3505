// What moves on the shop's and the menu's screens, drawn in the window
// renderer (offscreen without a display): the shop roulette's strip as it
// drifts, the spin screen's smoke and its reveal's sparkles, the themed
// roulette's strip under a finger, a legendary card's sparkles on the
// seven-day login, the prizes popup's first-place shine and the mail
// reader's reward pictures. Each picture goes to
// test_support::ShotPath and is checked for what it must show.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "backend/lobby/lobby_tables.h"
#include "backend/lobby/resource_manager.h"
#include "backend/lobby/section_writers.h"
#include "battle/screen/battle_art.h"
#include "core/user.h"
#include "gui/screen_parts.h"
#include "menu/liveops/leaderboard_panel.h"
#include "menu/liveops/robust_event_panels.h"
#include "menu/progression/mail_panel.h"
#include "menu/shell/ui_manager.h"
#include "menu/economy/roulette_animation_panel.h"
#include "menu/liveops/seven_day_login.h"
#include "menu/economy/shop_tiles.h"
#include "menu/liveops/thematic_roulette_panel.h"
#include "platform/anim/particle_effect.h"
#include "platform/engine/game_object.h"
#include "platform/render/atlas_file.h"
#include "platform/render/renderer.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_system.h"
#include "tests/support/source_files.h"
#include "tests/support/ui/live_particles.h"
#include "tests/support/ui/ui_driver.h"
#include "tests/support/ui/ui_world.h"

namespace menu::economy {

using menu::economy::RouletteAnimationPanel;
using menu::economy::ShopContent;
using menu::economy::ShopRoulette;
using menu::liveops::BuildSevenDayLogin;
using menu::liveops::ThematicLiveOpsRoulettePanel;
namespace {

namespace ui = platform::ui;

// Each test builds its own Window, so no object, clock or picture carries over from one test to
// the next. The renderer draws 540 by 960 pixels while the backdrop is 1080 by 1920 canvas units,
// so a distance given in canvas units covers half as many pixels: 500 units are 250 pixels.
struct Window {
  Window() {
    renderer = mtd::test::WindowOrOffscreenRenderer(runtime, 540, 960, window);
    runtime.CreateGameObject("User")->AddComponent<core::User>();
    // A constructor cannot hold an ASSERT, because that macro returns from the function. A failed
    // load is therefore recorded and the test still runs on, with its picture checks likely to
    // fail as well.
    EXPECT_TRUE(platform::render::LoadAtlasFile(ui::UiSystem::Of(runtime).sprites(),
                                                test_support::SourcePath(std::string("data/") + battle::screen::kArtCatalogue),
                                                "art")
                    .ok());
    canvas = &ui::Rt(*gui::parts::Canvas("Canvas", 0));
    gui::parts::Box("Backdrop", *canvas, {1080, 1920}, 0, {0.08f, 0.09f, 0.15f, 1});
  }
  // Every step is followed by a rendering, so the picture that Shot reads belongs to the state the
  // rectangles are measured in. Stepping the driver without rendering would leave Shot with an
  // older frame.
  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      driver.Step();
      renderer->Render();
    }
  }
  // Reads back what was last rendered, saves it under `name` and returns it for the pixel checks.
  // A failed read is recorded as a failure and gives a default picture in place of a crash on the
  // missing value.
  ui::Pixels Shot(const std::string& name) {
    auto pixels = renderer->ReadPixels();
    EXPECT_TRUE(pixels.ok());
    if (!pixels.ok()) return {};
    EXPECT_TRUE(platform::render::SavePng(pixels.value(), test_support::ShotPath(name)).ok());
    return pixels.value();
  }
  // The order of these members matters: the scope and the driver are made from the runtime, so it
  // must come before them. Members are destroyed in reverse, so the driver, the renderer and the
  // scope are gone before the runtime is.
  platform::engine::Runtime runtime;
  platform::engine::Runtime::Scope scope{runtime};
  bool window = false;
  std::unique_ptr<platform::render::Renderer> renderer;
  mtd::test::UiDriver driver{runtime};
  ui::RectTransform* canvas = nullptr;
};

// How many pixels inside the screen rectangle `r` are near `want` (on screen
// the y axis of the pixels runs down).
int Near(const ui::Pixels& p, ui::Rect r, platform::Color want, float tolerance = 0.08f) {
  int n = 0;
  // The casts cut off fractions, and the end is left out. With r.y = 10.6 and a height of 5 the
  // rows run from 10 to 14.
  for (int y = static_cast<int>(r.y); y < static_cast<int>(r.y + r.height); ++y)
    for (int x = static_cast<int>(r.x); x < static_cast<int>(r.x + r.width); ++x) {
      // Turns a screen row, counted from the bottom, into a picture row, counted from the top. In
      // a picture 960 high, y = 0 reads row 959.
      const int py = p.height - 1 - y;
      // Rectangles may reach past the picture, as the ones widened around an effect can, so points
      // outside it are skipped rather than read.
      if (x < 0 || py < 0 || x >= p.width || py >= p.height) continue;
      // Setting the low byte gives it one value for every pixel; the comparison below uses red,
      // green and blue alone.
      const platform::Color got = ui::UnpackColor(p.at(x, py) | 0xFF);
      // Each channel is held to the tolerance separately and the limit itself is excluded. For a
      // wanted 0.5 with tolerance 0.35 a channel must lie between 0.15 and 0.85.
      if (std::abs(got.r - want.r) < tolerance && std::abs(got.g - want.g) < tolerance &&
          std::abs(got.b - want.b) < tolerance)
        ++n;
    }
  return n;
}

core::GameModeEventReward Gold(int32_t amount) {
  core::GameModeEventReward r;
  r.rewardType = 0;
  r.amount = amount;
  return r;
}

TEST(EffectsWindow, TheShopRouletteStripDriftsAndTheSpinScreenSmokesThenSparkles) {
  Window w;
  auto* roulette = ShopRoulette::Create(*w.canvas, "Roulette", 6);
  ui::Rt(roulette->gameObject()).SetAnchoredPosition({0, 500});
  std::vector<core::lobby::RouletteReward> rewards(6);
  for (int i = 0; i < 6; ++i) rewards[static_cast<size_t>(i)].reward = Gold(100 * (i + 1));
  roulette->Initialize(rewards, false, 20);
  // The strip is stepped and drawn once before its position is read, so the drift is measured from
  // a strip that has already been through a frame.
  w.Frames(1);
  // Despite its name, this is the slot at index 3, not the first one. The reference stays on one
  // object, so reading its rectangle again later shows how far that slot has moved.
  auto& first = ui::Rt(roulette->spinRewardObjects[3]->gameObject());
  const float before = first.ScreenRect().center().x;
  w.Frames(50);
  w.Shot("shop_roulette_drift.png");
  EXPECT_LT(first.ScreenRect().center().x, before - 30) << "the strip drifts left";

  auto* panel = RouletteAnimationPanel::Create(*w.canvas, 12, 6);
  std::vector<core::GameModeEventReward> spin;
  for (int i = 0; i < 4; ++i) spin.push_back(Gold(50 * (i + 1)));
  panel->SetSpinRewards(spin, 2, core::RoulettePanelTheme::Gem, false);
  panel->SetPanelEnabled(true, 2);
  w.Frames(40);
  const auto smoke = w.Shot("roulette_spin_smoke.png");
  const ui::Rect foot = ui::Rt(panel->smokeFader[0]->gameObject()).ScreenRect();
  // Starts 120 pixels left of the fader's left edge and reaches 200 pixels up from its bottom,
  // because smoke spreads beyond the object it comes from.
  const ui::Rect around{foot.x - 120, foot.y, 240, 200};
  // The wide tolerance takes in many greys but not the bare backdrop: its red of 0.08 is 0.42 away
  // from 0.5, which is more than 0.35.
  EXPECT_GT(Near(smoke, around, {0.5f, 0.5f, 0.6f}, 0.35f), 200) << "smoke at the window's foot";
  // The same panel runs on, so the second picture is taken 200 frames after it was enabled, when
  // the reveal's sparkles must be out.
  w.Frames(160);
  const auto shine = w.Shot("roulette_spin_shine.png");
  const ui::Rect centre = ui::Rt(*panel->shine).ScreenRect();
  // Blue has to lie between 0.25 and 0.65, so yellow sparkles count while pure white, with a blue
  // of 1, does not.
  EXPECT_GT(Near(shine, {centre.x - 120, centre.y - 120, 240, 240}, {1, 0.92f, 0.45f}, 0.2f), 50) << "the reveal's sparkles";
}

TEST(EffectsWindow, TheThemedRouletteStripFollowsAFinger) {
  Window w;
  ShopContent content;
  auto* r = ThematicLiveOpsRoulettePanel::Create(*w.canvas, &content, 8, 2);
  r->SetCanvasEnabled(true);
  std::vector<meta::liveops::RouletteReward> rewards;
  for (int i = 0; i < 8; ++i) rewards.push_back({1, Gold(10 * (i + 1))});
  r->SetRouletteRewards(rewards);
  // The buttons get actions that do nothing, so a touch in this test can have no effect beyond the
  // panel's own.
  r->SetButtonsOnClick([] {}, [] {}, [] {}, [](int32_t) {}, [] {});
  r->SetMilestonePanel({Gold(20), Gold(50), Gold(70)}, 0);
  r->SetMilestoneSlider(3, 10, 0.3f);
  w.Frames(10);
  auto& slot = ui::Rt(r->spinRewardObjects[2]->gameObject());
  const float before = slot.ScreenRect().center().x;
  const auto from = ui::Rt(r->scroll->gameObject()).ScreenRect().center();
  w.driver.Down(from);
  // The finger travels in ten moves of 12 pixels with a frame after each, so the strip has to
  // follow step by step. Each target is worked out from the starting point, so the last one is
  // exactly 120 pixels to the right.
  for (int i = 1; i <= 10; ++i) {
    w.driver.Move(from + platform::Vector2{12.0f * static_cast<float>(i), 0});
    w.Frames(1);
  }
  w.Shot("themed_roulette_drag.png");
  // 120 pixels of the finger move the strip as far on the screen (the
  // canvas is drawn at half its size here), but for the move that starts
  // the drag (12 pixels) and the glide's frames before it.
  EXPECT_NEAR(slot.ScreenRect().center().x, before + 120, 25) << "the strip stays under the finger";
  EXPECT_GT(slot.ScreenRect().center().x, before + 80);
  // The finger is lifted where it already is, and after the measurements, so whatever the strip
  // does on release cannot change them.
  w.driver.Up(from + platform::Vector2{120, 0});
  w.Frames(1);
}

TEST(EffectsWindow, TheFirstPlacesPrizeFrameShinesAndTheMailReaderShowsRewardPictures) {
  Window w;
  auto* prizesObject = ui::CreateUiObject("Prizes", w.canvas);
  ui::Rt(*prizesObject).Stretch();
  auto* prizes = prizesObject->AddComponent<menu::liveops::LeaderBoardPrizesPanel>();
  prizes->Build(ui::Rt(*prizesObject), 4);
  const char* labels[] = {"1", "2-3", "4-10", "11-50"};
  // The integer division gives the four rows 500, 250, 166 and 125 as their first prize.
  for (int b = 0; b < 4; ++b) prizes->SetPrizes(500 / (b + 1), 10, 0, 0, "", labels[b], b, false);
  prizes->OpenPrizesPopUp();
  w.Frames(90);
  const auto shone = w.Shot("leaderboard_prizes_shine.png");
  // The band is white over the gold frame: brighter than the frame's gold.
  EXPECT_GT(Near(shone, ui::Rt(prizes->RowFrame(0)->gameObject()).ScreenRect(), {1, 0.95f, 0.75f}, 0.12f), 40)
      << "the first place's band";
  // The same colour and tolerance must find nothing in the second row. This shows that the first
  // row's count comes from its shine and not from something the rows share, such as labels or
  // frame.
  EXPECT_EQ(Near(shone, ui::Rt(prizes->RowFrame(1)->gameObject()).ScreenRect(), {1, 0.95f, 0.75f}, 0.12f), 0);
  // The popup is closed and given 40 frames before the reader is built on the same canvas, so that
  // it does not cover the reader's picture.
  prizes->ClosePrizesPopUp(false);
  w.Frames(40);

  auto* host = ui::CreateUiObject("Settings", w.canvas);
  ui::Rt(*host).Stretch();
  auto* reader = host->AddComponent<menu::progression::MailContentPanel>();
  reader->Build(ui::Rt(*host), {}, {}, {});
  menu::progression::MailObject mail;
  mail.id = "gift";
  mail.title = "A gift to start";
  mail.htmlContent = "Here is gold, gems and a chest.";
  mail.type = 1;
  // The outer list is named an array explicitly. The inner lists become objects by the library's
  // own rule, since each of their elements is a pair that starts with a string.
  mail.rewards = nlohmann::json::array({{{"type", 0}, {"amount", 100}},
                                         {{"type", 1}, {"amount", 10}},
                                         {{"type", 2}, {"chest_id", "chest_gold"}, {"amount", 1}},
                                         {{"type", 3}, {"reward_type", 1}, {"card_id", "unit_ice"}, {"amount", 2}}});
  reader->OpenMail(mail);
  w.Frames(10);
  const auto read = w.Shot("mail_reader_rewards.png");
  auto* gold = w.driver.Find("Canvas/Settings/MailReader/Rewards/GoldRow/Icon");
  // This check has to end the test on failure, because the icon is dereferenced just below.
  ASSERT_NE(gold, nullptr);
  // The gold picture is drawn in its slot: more colours than the plain box and its digits.
  std::set<uint32_t> colours;
  const ui::Rect r = ui::Rt(*gold).ScreenRect();
  for (int y = static_cast<int>(r.y); y < static_cast<int>(r.y + r.height); ++y)
    for (int x = static_cast<int>(r.x); x < static_cast<int>(r.x + r.width); ++x)
      if (x >= 0 && x < read.width && y >= 0 && y < read.height) colours.insert(read.at(x, read.height - 1 - y) | 0xFF);
  // A set keeps each colour once, so a large flat area adds a single entry however many pixels it
  // has. A picture with shading passes 12 easily.
  EXPECT_GT(colours.size(), 12u) << "the gold picture";
}

TEST(EffectsWindow, ALegendaryCardsDayOnTheSevenDayLoginSparkles) {
  Window w;
  backend::lobby::LobbyTables tables;
  backend::lobby::ResourceManager hub{w.runtime, tables};
  backend::lobby::LobbySectionWriters writers{tables, backend::lobby::LobbyRole::Phone};
  // The hero lookup below needs the tables filled, so a failed write ends the test here.
  ASSERT_TRUE(writers
                  .WriteAllSections(nlohmann::ordered_json::parse(test_support::ReadSourceFile("data/lobby/lobby_config.json")))
                  .ok());
  // Day seven names a hero card; made legendary, its day carries the effect.
  auto* hero = hub.HeroCard(hub.GetHeroIndex("hero_robin_hood"));
  ASSERT_NE(hero, nullptr);
  // The rarity is changed after the tables are written, which would otherwise overwrite it, and
  // before the login is built from them.
  hero->CardRarity = core::Rarity::Legendary;
  // The user is the one that Window's constructor created. The three entries are numbered 1 to 3,
  // so the seventh day, checked below, has none.
  core::User::Instance()->SevenDayLoginRewards = {{1, "", true}, {2, "", true}, {3, "", false}};
  auto* shell = w.runtime.CreateGameObject("UIManager")->AddComponent<menu::shell::UIManager>();
  shell->Build();
  shell->ShowMenu(true);
  auto* holder = w.runtime.CreateGameObject("SevenDayLoginManager");
  auto& manager = BuildSevenDayLogin(w.runtime, {}, *holder, shell->OverlayRoot(), {});
  manager.InitializeSevenDayLogin();
  manager.LoadFirstLogin();
  manager.OpenSevenDayPopup(false);
  w.Frames(50);
  const auto shot = w.Shot("seven_day_legendary_day.png");
  // Days count from one and the list from zero, so day seven is index 6. Using at() makes a list
  // that is too short throw instead of reading past its end.
  auto& effect = *manager.sevenDayContents.at(6)->cardLegendaryEffect;
  // Two separate things are checked: that particles are alive in the effect, and below that they
  // reach the picture in their warm colour. Either could fail without the other.
  EXPECT_GT(mtd::test::LiveParticles(effect), 10);
  const ui::Rect r = ui::Rt(effect).ScreenRect();
  EXPECT_GT(Near(shot, {r.x - 80, r.y - 80, 160, 160}, {1, 0.62f, 0.15f}, 0.15f), 20) << "the warm sparkles";
}

}  // namespace
}  // namespace menu::economy
