// The treasure hunt's roulette after a spin and its cannon-ball panel after a
// shot, drawn in the window renderer (offscreen without a display) over the
// lobby's event: the won slot under the pin and an opened barrel each hold
// their tiles' colours. The pictures go to test_support::ShotPath.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "backend/lobby/lobby_tables.h"
#include "backend/lobby/resource_manager.h"
#include "backend/lobby/section_writers.h"
#include "battle/screen/battle_art.h"
#include "core/user.h"
#include "meta/liveops/robust_event_manager.h"
#include "menu/liveops/robust_event_panels.h"
#include "platform/render/atlas_file.h"
#include "platform/render/renderer.h"
#include "platform/task/awaitables.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "platform/ui/ui_system.h"
#include "tests/support/source_files.h"
#include "tests/support/ui/ui_world.h"

namespace meta::liveops {

using menu::liveops::BuildRobustEventScreensFor;
using menu::liveops::ReadTreasureHuntLayout;
using menu::liveops::RobustEventScreensOf;
namespace {

namespace ui = platform::ui;
using nlohmann::json;

// Counts the different colours in a square of 2 * half + 1 pixels a side, as a rough sign that
// something is drawn there. Parts outside the picture are skipped, so a point far off screen gives
// 0.
size_t ColoursAround(const ui::Pixels& p, platform::Vector2 at, int half) {
  std::set<uint32_t> colours;
  for (int dy = -half; dy <= half; ++dy)
    for (int dx = -half; dx <= half; ++dx) {
      // Screen positions count up from the bottom while the picture's rows count down from the
      // top: at a height of 960, y 100 is row 859.
      const int x = static_cast<int>(at.x) + dx, y = p.height - 1 - (static_cast<int>(at.y) + dy);
      // Setting the lowest byte makes pixels that differ only in that byte count as one colour.
      if (x >= 0 && y >= 0 && x < p.width && y < p.height) colours.insert(p.at(x, y) | 0xFF);
    }
  return colours.size();
}

// One run on a single manager, so the steps depend on each other: the balls won by the spin are
// part of the count checked after the shot.
TEST(RobustEventWindow, TheRouletteAfterASpinAndTheCannonAfterAShot) {
  platform::engine::Runtime rt;
  bool window = false;
  auto renderer = mtd::test::WindowOrOffscreenRenderer(rt, 540, 960, window);
  platform::engine::Runtime::Scope scope(rt);
  // The art has to be loaded before the screens are drawn, since the colour counts below depend on
  // real tiles.
  ASSERT_TRUE(platform::render::LoadAtlasFile(platform::ui::UiSystem::Of(rt).sprites(),
                                              test_support::SourcePath(std::string("data/") + battle::screen::kArtCatalogue),
                                              "art")
                  .ok());
  auto* canvasObject = ui::CreateUiObject("Canvas");
  canvasObject->AddComponent<ui::Canvas>();
  canvasObject->AddComponent<ui::CanvasScaler>();
  backend::lobby::LobbyTables tables;
  backend::lobby::ResourceManager hub{rt, tables};
  backend::lobby::LobbySectionWriters writers{tables, backend::lobby::LobbyRole::Phone};
  // The lobby's sections are written before the manager initializes, because it reads the event
  // from them.
  ASSERT_TRUE(writers
                  .WriteAllSections(nlohmann::ordered_json::parse(test_support::ReadSourceFile("data/lobby/lobby_config.json")))
                  .ok());
  auto* user = rt.CreateGameObject("User")->AddComponent<core::User>();
  const json player = json::parse(test_support::ReadSourceFile("data/backend/player.json"));
  const json& entry = player["event_data"]["treasure-hunt"];
  core::GameModeRobustEventUserData d;
  d.BaseData.EndDate = rt.EpochMilliseconds() + 3'600'000;
  d.SoftCurrency = entry["soft_currency"];
  d.HardCurrency = entry["hard_currency"];
  d.RoadRewardStates = std::vector<bool>(4, false);
  d.robustEventQuests = std::vector<json>(entry["quests"].begin(), entry["quests"].end());
  // Takes only the reward index from the file and marks every barrel unopened, so barrel 0 can be
  // shot and barrel 1 still shows its number. The list is created at the first entry; with no
  // entries it stays unset.
  for (const auto& s : entry["treasure_states"]) {
    if (!d.canonBallGameRewardStates) d.canonBallGameRewardStates.emplace();
    d.canonBallGameRewardStates->push_back({s["reward_index"].get<int32_t>(), false});
  }
  user->RobustEvents[RobustEventManager::EVENT_ID] = d;
  // Ends the guidance beforehand, so that no bubble or blocker lies over the tiles being measured.
  user->IsRobustEventTutorialCompleted = true;

  RobustEventManager::Hooks hooks;
  hooks.player = &core::User::Instance;
  hooks.highestArena = [] { return 1; };
  hooks.spin = []() -> RobustEventManager::Answer {
    co_return json{{"rewards", {{"cannon_ball", 2}}}, {"spin_reward_index", 1}};
  };
  // The shot is answered with empty rewards: it counts as accepted but pays nothing, which leaves
  // the ball count to the spin and the shot alone.
  hooks.slotReward = [](int32_t) -> RobustEventManager::Answer { co_return json{{"rewards", json::object()}}; };
  const json layoutDoc = json::parse(test_support::ReadSourceFile("data/visuals/treasure_hunt_screen.json"));
  auto* manager = rt.CreateGameObject("RobustEventManager")->AddComponent<RobustEventManager>();
  BuildRobustEventScreensFor(*manager, ui::Rt(*canvasObject), ReadTreasureHuntLayout(layoutDoc), std::move(hooks));
  manager->Initialize();
  ASSERT_TRUE(manager->initialized());
  // Steps and renders together at 60 frames a second, so a picture read afterwards shows the
  // latest state; 3 * 60 frames are 3 s, enough for the spin to end.
  auto frames = [&](int n) {
    for (int i = 0; i < n; ++i) {
      rt.Step(1.0f / 60);
      renderer->Render();
    }
  };
  auto shot = [&](const char* name) {
    auto pixels = renderer->ReadPixels();
    EXPECT_TRUE(pixels.ok());
    // ASSERT cannot be used in a lambda that returns a value, so a failed read is reported and a
    // default picture is returned.
    if (!pixels.ok()) return ui::Pixels{};
    EXPECT_TRUE(platform::render::SavePng(pixels.value(), test_support::ShotPath(name)).ok());
    return pixels.value();
  };
  manager->OpenRobustEventCanvas();
  frames(2);
  auto& roulette = *RobustEventScreensOf(*manager).roulette;
  roulette.spinButton->Press();
  frames(3 * 60);
  ASSERT_FALSE(roulette.spinning());
  EXPECT_EQ(roulette.ownedText(), "2");
  const auto spun = shot("treasure_hunt_roulette.png");
  // The slot under the pin is a drawn tile (its name and amount over its background).
  auto* view = roulette.strip->gameObject().transform().parent()->gameObject().GetComponent<ui::RectTransform>();
  // Measured at the centre of the strip's parent, which stays in place while the strip moves under
  // the pin. More than 2 colours rules out a bare background.
  EXPECT_GT(ColoursAround(spun, view->ScreenRect().center(), 60), 2u);

  manager->OpenCanonballGamePanel();
  auto& cannon = *RobustEventScreensOf(*manager).cannon;
  platform::task::Forget(manager->EventCannonballShootRequest(0));
  // The muzzle's fire and smoke, then the barrel's burst, drawn as particles.
  frames(20);
  // Twenty frames are a third of a second, after the cannon has fired and before its effects are
  // switched off.
  ASSERT_TRUE(cannon.muzzleFlashParent->activeInHierarchy());
  const auto fired = shot("treasure_hunt_muzzle_flash.png");
  const auto muzzle = ui::Rt(*cannon.muzzleFlashParent).ScreenRect().center();
  EXPECT_GT(ColoursAround(fired, muzzle, 40), 6u) << "fire and smoke over the cannon";
  // The flight's length depends on the speed and positions in the layout file, so the burst is
  // awaited frame by frame for up to 4 s instead of at a fixed time.
  for (int i = 0; i < 4 * 60 && !cannon.explosionParent->activeInHierarchy(); ++i) frames(1);
  ASSERT_TRUE(cannon.explosionParent->activeInHierarchy());
  // Another 0.2 s lets the particles spread before the picture is taken.
  frames(12);
  const auto burst = shot("treasure_hunt_burst.png");
  EXPECT_GT(ColoursAround(burst, ui::Rt(*cannon.explosionParent).ScreenRect().center(), 60), 6u) << "the barrel's burst";
  frames(4 * 60);
  EXPECT_FALSE(cannon.isShootingInProcess);
  // Both the 2 balls won and the 1 fired are included in this count.
  EXPECT_EQ(cannon.countText(), "2");
  const auto shotPixels = shot("treasure_hunt_cannon.png");
  // Barrel 1 was not shot at, so it must still be drawn closed next to the opened barrel 0.
  EXPECT_GT(ColoursAround(shotPixels, ui::Rt(cannon.TreasureChests[1]->TreasureChestButton->gameObject()).ScreenRect().center(), 30), 2u)
      << "an unopened barrel with its number";
  EXPECT_TRUE(cannon.TreasureChests[0]->TreasureImage->gameObject().activeSelf());
}

}  // namespace
}  // namespace meta::liveops
