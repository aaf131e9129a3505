// The battle drawn with the game's art in the window renderer (offscreen
// without a display): a match against the bot with both boards filled by
// the server's own summons, shot early and late, and with the emoji panel
// open. Every own unit's tile shows a picture (more than two colours where
// its icon lies, where the placeholder tile had one colour and its
// letters). The pictures go to test_support::ShotPath (docs/screens/ holds copies).
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "battle/flow/base_game_manager.h"
#include "battle/enemies/active_targets.h"
#include "battle/enemies/spawner.h"
#include "battle/screen/battle_art.h"
#include "battle/screen/battle_session.h"
#include "battle/screen/battle_ui_manager.h"
#include "battle/units/unit.h"
#include "battle/units/unit_manager.h"
#include "platform/render/atlas_file.h"
#include "platform/render/renderer.h"
#include "platform/ui/ui_system.h"
#include "tests/support/source_files.h"
#include "tests/support/ui/ui_driver.h"
#include "tests/support/ui/ui_world.h"

namespace {

namespace engine = platform::engine;
using battle::screen::BattleSession;

constexpr float kFrame = 1.0f / 60;

// Distinct colours in a box of `half` pixels around a screen point (origin
// bottom-left, as the layout has it).
size_t ColoursAround(const platform::ui::Pixels& p, platform::Vector2 at, int half) {
  std::set<uint32_t> colours;
  for (int dy = -half; dy <= half; ++dy)
    for (int dx = -half; dx <= half; ++dx) {
      const int x = static_cast<int>(at.x) + dx, y = p.height - 1 - (static_cast<int>(at.y) + dy);
      if (x >= 0 && y >= 0 && x < p.width && y < p.height) colours.insert(p.at(x, y) | 0xFF);
    }
  return colours.size();
}

void Save(const platform::ui::Pixels& p, const std::string& name) {
  const std::string path = test_support::ShotPath(name);
  EXPECT_TRUE(platform::render::SavePng(p, path).ok()) << path;
}

TEST(BattleArtWindow, EveryOwnUnitTileShowsItsPictureEarlyAndLate) {
  auto content = battle::bot::BotMatchContent::Load(test_support::SourcePath("data"));
  ASSERT_TRUE(content.ok());
  engine::Runtime rt;
  bool window = false;
  auto renderer = mtd::test::WindowOrOffscreenRenderer(rt, 540, 960, window);
  engine::Runtime::Scope scope(rt);
  ASSERT_TRUE(platform::render::LoadAtlasFile(platform::ui::UiSystem::Of(rt).sprites(),
                                              test_support::SourcePath(std::string("data/") + battle::screen::kArtCatalogue),
                                              "art")
                  .ok());
  battle::screen::LocalMatchOptions options;
  options.seed = 11;
  options.trophy = 3000;
  auto session = std::make_unique<BattleSession>(rt, content.value(), options);
  auto frame = [&] {
    session->Frame(kFrame);
    rt.Step(kFrame);
    renderer->Render();
  };
  auto& scene = session->match().clientScene();
  auto units = [&](int side) { return static_cast<int>(scene.unitManager(side).board().ActiveUnits().size()); };
  for (int i = 0; i < 600 && !(session->match().serverManager() && session->match().serverManager()->IsPlaying.Get()); ++i)
    frame();
  ASSERT_TRUE(session->match().serverManager() && session->match().serverManager()->IsPlaying.Get());

  // The own board filled by the server's summons, `wanted` units at least.
  auto fill = [&](int wanted) {
    for (int i = 0; i < 3000 && units(0) < wanted; ++i) {
      if (auto* m = session->match().serverManager(); m && i % 10 == 0) {
        m->UpdateMana(100, 0);
        m->BotSummon(0);
      }
      frame();
    }
    for (int i = 0; i < 30; ++i) frame();
  };
  auto checkTiles = [&](const platform::ui::Pixels& shot, const char* when) {
    int checked = 0;
    for (int slot = 0; slot < 15; ++slot) {
      battle::units::Unit& u = scene.unit(0, slot);
      if (!u.IsActive() || u.IsEmptyUnit()) continue;
      const platform::Vector2 at = session->screen().camera().WorldToScreen(u.WorldPosition());
      EXPECT_GT(ColoursAround(shot, at, 8), 2u) << when << ": the tile of slot " << slot;
      ++checked;
    }
    return checked;
  };

  fill(6);
  auto early = renderer->ReadPixels();
  ASSERT_TRUE(early.ok()) << early.error().message;
  EXPECT_GE(checkTiles(early.value(), "early"), 6);
  Save(early.value(), "battle_art_early.png");

  fill(15);
  // Enemies along both paths from the server's spawner: mobs, a mini boss
  // on each side and a boss on the opponent's.
  for (int i = 0; i < 240; ++i) {
    if (auto* spawner = session->match().serverScene().spawner(); spawner && i % 6 == 0) {
      engine::Runtime::Scope server(session->match().serverRuntime());
      spawner->SpawnMob(i % 2, false, false, 0.05f + 0.3f * static_cast<float>((i / 2) % 10) / 10.0f);
      if (i == 60) spawner->SpawnMiniBoss(0, 0.2f, false);
      if (i == 66) spawner->SpawnMiniBoss(1, 0.25f, true);
      if (i == 72) spawner->SpawnBoss(1, 0);
    }
    frame();
  }
  auto late = renderer->ReadPixels();
  ASSERT_TRUE(late.ok());
  EXPECT_GE(checkTiles(late.value(), "late"), 10);
  Save(late.value(), "battle_art_late.png");

  // The emoji panel shows the emoji pictures.
  ASSERT_NE(session->screen().emojiBattleManager, nullptr);
  session->screen().emojiBattleManager->OpenEmojiPanel();
  for (int i = 0; i < 30; ++i) frame();
  auto panel = renderer->ReadPixels();
  ASSERT_TRUE(panel.ok());
  Save(panel.value(), "battle_art_emoji_panel.png");

  // The statistics page's rows show each unit's picture, as the result page
  // does, not the rarity tile with the name's letters.
  session->screen().emojiBattleManager->OnCancelEmoji();
  session->match().Post<battle::flow::command::Forfeit>();
  for (int i = 0; i < 240 && !session->screen().resultShown(); ++i) frame();
  ASSERT_TRUE(session->screen().resultShown());
  mtd::test::UiDriver driver(rt, kFrame);
  for (const char* side : {"User", "Opponent"})
    for (int row = 0; row < 5; ++row) {
      const std::string unit = std::string("BattleCanvas/ResultPanel/StatisticsPage/") + side + "/Row" +
                               std::to_string(row) + "/Unit";
      const auto image = driver.State(unit);
      ASSERT_TRUE(image) << unit;
      EXPECT_TRUE(image->sprite.starts_with("unit_")) << unit << ": " << image->sprite;
      EXPECT_EQ(driver.State(unit + "/Initials")->text, "") << unit;
    }
  for (int i = 0; i < 600 && !driver.State("BattleCanvas/ResultPanel/Buttons")->active; ++i) frame();
  for (int i = 0; i < 60; ++i) frame();
  ASSERT_TRUE(driver.Tap("BattleCanvas/ResultPanel/Buttons/StatisticsButton"));
  for (int i = 0; i < 30; ++i) frame();
  ASSERT_TRUE(driver.State("BattleCanvas/ResultPanel/StatisticsPage")->active);
  auto statistics = renderer->ReadPixels();
  ASSERT_TRUE(statistics.ok());
  Save(statistics.value(), "battle_art_statistics_page.png");
  session.reset();
}

}  // namespace
