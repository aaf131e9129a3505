// The seven-day popup drawn in the window renderer (offscreen without a
// display): two claimed days under their shadow, the open day's claim
// button in its colour, the window over the dimmed menu. The picture goes
// to test_support::ShotPath.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <set>

#include <nlohmann/json.hpp>

#include "backend/lobby/lobby_tables.h"
#include "backend/lobby/resource_manager.h"
#include "backend/lobby/section_writers.h"
#include "battle/screen/battle_art.h"
#include "core/user.h"
#include "menu/progression/season_pass_widgets.h"
#include "menu/shell/ui_manager.h"
#include "menu/liveops/seven_day_login.h"
#include "platform/engine/game_object.h"
#include "platform/render/atlas_file.h"
#include "platform/render/renderer.h"
#include "platform/ui/event_system.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "platform/ui/sprites.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_system.h"
#include "tests/support/source_files.h"
#include "tests/support/ui/ui_driver.h"
#include "tests/support/ui/ui_world.h"

namespace menu::liveops {

using menu::liveops::BuildSevenDayLogin;
using menu::liveops::SevenDayLoginManager;
namespace {

namespace engine = platform::engine;
namespace ui = platform::ui;

// The distinct colours inside an object's screen rectangle.
std::set<uint32_t> ColoursIn(const ui::Pixels& p, engine::GameObject& go) {
  const ui::Rect r = ui::Rt(go).ScreenRect();
  std::set<uint32_t> seen;
  for (float y = r.y + 2; y < r.y + r.height - 2; y += 1)
    for (float x = r.x + 2; x < r.x + r.width - 2; x += 1) {
      const int px = static_cast<int>(x), py = p.height - 1 - static_cast<int>(y);
      if (px >= 0 && py >= 0 && px < p.width && py < p.height) seen.insert(p.at(px, py) | 0xFF);
    }
  return seen;
}
bool Has(const std::set<uint32_t>& seen, platform::Color want) {
  for (uint32_t c : seen) {
    const platform::Color got = ui::UnpackColor(c);
    if (std::abs(got.r - want.r) < 0.04f && std::abs(got.g - want.g) < 0.04f && std::abs(got.b - want.b) < 0.04f)
      return true;
  }
  return false;
}

// The menu with the seven-day popup opened over it, drawn in the window.
struct SevenDayWindowWorld {
  SevenDayWindowWorld() { user = runtime.CreateGameObject("User")->AddComponent<core::User>(); }
  // Builds and opens the popup for the player's days; the frame after 40
  // frames, saved as `name`.
  std::optional<ui::Pixels> Open(const std::string& name) {
    auto* shell = runtime.CreateGameObject("UIManager")->AddComponent<menu::shell::UIManager>();
    shell->Build();
    shell->ShowMenu(true);
    auto* holder = runtime.CreateGameObject("SevenDayLoginManager");
    manager = &BuildSevenDayLogin(runtime, {}, *holder, shell->OverlayRoot(), {});
    manager->InitializeSevenDayLogin();
    manager->LoadFirstLogin();
    manager->OpenSevenDayPopup(false);
    return mtd::test::DrawnShot(runtime, *renderer, 40, name);
  }
  engine::Runtime runtime;
  engine::Runtime::Scope scope{runtime};
  bool window = false;
  std::unique_ptr<platform::render::Renderer> renderer = mtd::test::WindowOrOffscreenRenderer(runtime, 540, 960, window);
  core::User* user = nullptr;
  SevenDayLoginManager* manager = nullptr;
};

TEST(SevenDayWindow, ThePopupShowsClaimedDaysGreyAndTheOpenDaysButton) {
  SevenDayWindowWorld w;
  w.user->SevenDayLoginRewards = {{1, "", true}, {2, "", true}, {3, "", false}};
  const auto shot = w.Open("seven_day_popup_window.png");
  ASSERT_TRUE(shot);
  auto& manager = *w.manager;
  const platform::Color kClaim{0.96f, 0.70f, 0.18f, 1};
  auto& open = manager.sevenDayContents.at(2)->claimButton->gameObject();
  EXPECT_TRUE(Has(ColoursIn(*shot, open), kClaim)) << "the open day's claim button";
  // A claimed day's claim button sits under its shadow: darker than the open one's.
  auto& claimed = manager.sevenDayContents.at(0)->claimButton->gameObject();
  EXPECT_FALSE(Has(ColoursIn(*shot, claimed), kClaim)) << "the claimed day's button is shaded";
  EXPECT_GT(ColoursIn(*shot, manager.sevenDayPopup->sevenDayPopupRectTransform->gameObject()).size(), 4u);
}

// With the shipped lobby's seven days and the game's art, as a new player
// sees the popup on day 1: one CLAIM on the open day (its pin stands on the
// day's own button), every day's reward a picture (the card of day 4 and
// the emoji of day 6 too), and each amount above its claim button.
TEST(SevenDayWindow, TheShippedDaysShowOnePictureAndOneClaimEach) {
  SevenDayWindowWorld w;
  auto& runtime = w.runtime;
  auto& sprites = ui::UiSystem::Of(runtime).sprites();
  ASSERT_TRUE(platform::render::LoadAtlasFile(
                  sprites, test_support::SourcePath(std::string("data/") + battle::screen::kArtCatalogue), "art")
                  .ok());
  backend::lobby::LobbyTables tables;
  backend::lobby::ResourceManager hub{runtime, tables};
  backend::lobby::LobbySectionWriters writers{tables, backend::lobby::LobbyRole::Phone};
  ASSERT_TRUE(writers
                  .WriteAllSections(nlohmann::ordered_json::parse(
                      test_support::ReadSourceFile("data/lobby/lobby_config.json")))
                  .ok());
  for (int32_t d = 1; d <= 7; ++d) w.user->SevenDayLoginRewards.push_back({d, "", false});
  const auto shot = w.Open("seven_day_popup_days.png");
  ASSERT_TRUE(shot);
  auto& manager = *w.manager;
  auto& day1 = *manager.sevenDayContents.at(0);
  const ui::Rect pin = manager.seasonPassClaimIndicator->rectTransform->ScreenRect();
  ASSERT_TRUE(manager.seasonPassClaimIndicator->rectTransform->gameObject().activeInHierarchy());
  EXPECT_TRUE(pin.Contains(ui::Rt(day1.claimButton->gameObject()).ScreenRect().center())) << "the pin is the day's CLAIM";
  EXPECT_FALSE(pin.Overlaps(ui::Rt(day1.rewardImage->gameObject()).ScreenRect())) << "the pin leaves the picture clear";
  // A finger on that CLAIM lands on the day's button, through the pin.
  mtd::test::UiDriver driver{runtime};
  auto* events = ui::EventSystem::Find(runtime);
  ASSERT_NE(events, nullptr);
  const auto hit = events->Raycast(ui::Rt(day1.claimButton->gameObject()).ScreenRect().center());
  EXPECT_EQ(ui::GetEventHandler<ui::IPointerClickHandler>(hit.gameObject.get()), &day1.claimButton->gameObject());
  for (size_t d = 0; d < manager.sevenDayContents.size(); ++d) {
    auto& day = *manager.sevenDayContents[d];
    SCOPED_TRACE("day " + std::to_string(d + 1));
    const ui::Rect button = ui::Rt(day.claimButton->gameObject()).ScreenRect();
    if (day.rewardImage->gameObject().activeInHierarchy()) {
      EXPECT_TRUE(sprites.Has(day.rewardImage->sprite())) << day.rewardImage->sprite();
      EXPECT_GT(ColoursIn(*shot, day.rewardImage->gameObject()).size(), 4u) << "a picture, not a white square";
    }
    if (day.rewardAmountText->gameObject().activeInHierarchy() && !day.rewardAmountText->text().empty()) {
      EXPECT_FALSE(ui::Rt(day.rewardAmountText->gameObject()).ScreenRect().Overlaps(button)) << "the amount is above its button";
    }
  }
}

}  // namespace
}  // namespace menu::liveops
