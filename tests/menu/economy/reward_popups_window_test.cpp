// The grant's popups and the chest info drawn with the game's art in the
// window renderer (offscreen without a display): a mail-like grant of gold,
// gems and a card with one chest, tapped through to the loose rewards'
// summary and the chest's grid, and a chest kind's contents. Each picture
// holds its tiles' pictures (more than two colours where a tile lies). The
// pictures go to test_support::ShotPath.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "backend/lobby/lobby_tables.h"
#include "backend/lobby/resource_manager.h"
#include "backend/lobby/section_writers.h"
#include "battle/screen/battle_art.h"
#include "core/user.h"
#include "menu/economy/card_reward_ui.h"
#include "menu/economy/chest_info_popup.h"
#include "menu/economy/chest_reward_popup.h"
#include "menu/economy/reward_claim_popup.h"
#include "menu/economy/reward_popups.h"
#include "meta/economy/card_manager.h"
#include "meta/economy/reward_manager.h"
#include "platform/render/atlas_file.h"
#include "platform/render/renderer.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_system.h"
#include "tests/support/source_files.h"
#include "tests/support/ui/ui_world.h"

namespace menu::economy {

using menu::economy::BuildRewardPopups;
using menu::economy::CardRewardUI;
using menu::economy::ChestInfoPopup;
namespace {

namespace ui = platform::ui;

// Distinct colours in a box of `half` pixels around a screen point (origin bottom-left).
size_t ColoursAround(const ui::Pixels& p, platform::Vector2 at, int half) {
  std::set<uint32_t> colours;
  for (int dy = -half; dy <= half; ++dy)
    for (int dx = -half; dx <= half; ++dx) {
      const int x = static_cast<int>(at.x) + dx, y = p.height - 1 - (static_cast<int>(at.y) + dy);
      if (x >= 0 && y >= 0 && x < p.width && y < p.height) colours.insert(p.at(x, y) | 0xFF);
    }
  return colours.size();
}

platform::engine::GameObject* Named(platform::engine::Transform& at, std::string_view name) {
  for (int i = 0; i < at.childCount(); ++i) {
    auto& child = *at.GetChild(i);
    if (child.gameObject().name == name) return &child.gameObject();
    if (auto* found = Named(child, name)) return found;
  }
  return nullptr;
}

TEST(RewardPopupsWindow, SummaryGridAndChestInfoShowTheirPictures) {
  platform::engine::Runtime rt;
  bool window = false;
  auto renderer = mtd::test::WindowOrOffscreenRenderer(rt, 540, 960, window);
  platform::engine::Runtime::Scope scope(rt);
  ASSERT_TRUE(platform::render::LoadAtlasFile(platform::ui::UiSystem::Of(rt).sprites(),
                                              test_support::SourcePath(std::string("data/") + battle::screen::kArtCatalogue),
                                              "art")
                  .ok());
  auto* canvasObject = ui::CreateUiObject("Canvas");
  canvasObject->AddComponent<ui::Canvas>();
  canvasObject->AddComponent<ui::CanvasScaler>();
  auto& root = ui::Rt(*canvasObject);
  backend::lobby::LobbyTables tables;
  backend::lobby::ResourceManager hub{rt, tables};
  backend::lobby::LobbySectionWriters writers{tables, backend::lobby::LobbyRole::Phone};
  ASSERT_TRUE(writers
                  .WriteAllSections(nlohmann::ordered_json::parse(
                      test_support::ReadSourceFile("data/lobby/lobby_config.json")))
                  .ok());
  rt.CreateGameObject("User")->AddComponent<core::User>();
  meta::economy::CardManager cards{rt, &core::User::Instance};
  meta::economy::RewardManager rewards{rt, cards};
  auto* popups = BuildRewardPopups(rt, root, rewards, [] { return true; });
  popups->rewardPopup->sound = popups->chestPopup->sound = nullptr;
  auto frames = [&](int n) {
    for (int i = 0; i < n; ++i) {
      rt.Step(1.0f / 60);
      renderer->Render();
    }
  };
  auto shot = [&](const char* name) {
    auto pixels = renderer->ReadPixels();
    EXPECT_TRUE(pixels.ok());
    if (!pixels.ok()) return ui::Pixels{};
    EXPECT_TRUE(platform::render::SavePng(pixels.value(), test_support::ShotPath(name)).ok());
    return pixels.value();
  };
  auto centre = [](platform::engine::GameObject& o) { return ui::Rt(o).ScreenRect().center(); };
  frames(2);
  rewards.ParseRewards(nlohmann::json::parse(R"({"rewards": {"gold": 100, "gem": 10,
      "units": [{"id": "unit_archer", "count": 2}],
      "chests": [{"id": "chest_silver", "gold": 60, "units": [{"id": "unit_archer", "count": 3},
                                                          {"id": "unit_plaguedentist", "count": 1}]}]}})"),
                       "Mail", "Gift");
  auto& loose = *popups->rewardPopup;
  for (int i = 0; i < 4 && !loose.summaryShown(); ++i) {
    frames(20);
    loose.overlayButton().Press();
  }
  ASSERT_TRUE(loose.summaryShown());
  frames(20);
  const auto summary = shot("reward_summary.png");
  // The gold tile's amount; the pile pictures and the card art come with the downloaded content.
  EXPECT_GT(ColoursAround(summary, centre(loose.goldTile().resourceAmount->gameObject()), 12), 2u) << "the gold tile";
  EXPECT_EQ(loose.rows(), (std::vector<std::vector<std::string>>{{"GoldTile", "GemTile", "Card0"}}));
  loose.overlayButton().Press();

  auto& chest = *popups->chestPopup;
  ASSERT_TRUE(chest.open());
  frames(60);
  for (int i = 0; i < 5 && !chest.gridShown(); ++i) {
    chest.overlayButton().Press();
    frames(40);
  }
  ASSERT_TRUE(chest.gridShown());
  EXPECT_EQ(chest.rows().front().size(), 3u);
  const auto grid = shot("chest_grid.png");
  EXPECT_GT(ColoursAround(grid, centre(chest.handler().gameObject()), 40), 2u) << "the chest";
  // Each card of the grid shows its card's picture and name, not a blank box.
  const auto& sprites = platform::ui::UiSystem::Of(rt).sprites();
  for (const auto& [tileName, cardName] : {std::pair{"Card0", "Archer"}, std::pair{"Card1", "Plaguedentist"}}) {
    auto* tile = Named(chest.gameObject().transform(), tileName);
    ASSERT_NE(tile, nullptr) << tileName;
    auto* card = tile->GetComponent<CardRewardUI>();
    ASSERT_NE(card, nullptr) << tileName;
    EXPECT_TRUE(sprites.Has(card->unitIcon->sprite())) << tileName << ": " << card->unitIcon->sprite();
    EXPECT_GT(ColoursAround(grid, centre(card->unitIcon->gameObject()), 20), 4u) << tileName;
    EXPECT_TRUE(card->unitName->gameObject().activeInHierarchy()) << tileName;
    EXPECT_EQ(card->unitName->text(), cardName);
  }
  chest.overlayButton().Press();
  frames(10);
  EXPECT_FALSE(rewards.busy());

  auto* info = ChestInfoPopup::Create(root);
  info->sound = nullptr;
  info->Initialize(hub.GetChestById("chest_silver"), 1, hub.LeagueArenaIndex, 1);
  frames(30);
  const auto infoShot = shot("chest_info.png");
  EXPECT_GT(ColoursAround(infoShot, centre(info->goldParent()), 40), 2u) << "the gold entry";
  EXPECT_EQ(info->entryText(ChestInfoPopup::Gold), "60");
  // A chest slot's chest: START with its time, the whole of it on the button.
  info->SetStartButtonActive(true);
  info->SetStartButtonAmount(3);
  frames(10);
  shot("chest_info_start.png");
  auto* frame = Named(info->gameObject().transform(), "Panel");
  ASSERT_NE(frame, nullptr);
  const ui::Rect inside = ui::Rt(*frame).ScreenRect();
  auto within = [&](const char* name) {
    auto* button = Named(frame->transform(), name);
    ASSERT_NE(button, nullptr) << name;
    const ui::Rect r = ui::Rt(*button).ScreenRect();
    EXPECT_TRUE(inside.Contains({r.x, r.y}) && inside.Contains({r.xMax(), r.yMax()})) << name << " inside its frame";
  };
  within("StartButton");
  info->SetStartButtonActive(false);
  // The shop's free chest: its WATCH AD and CONTINUE buttons lie inside the frame.
  info->SetWatchAdButtonActive(true);
  info->SetContinueButtonActive(true);
  frames(10);
  shot("chest_info_watch_ad.png");
  within("WatchAdButton");
  within("ContinueButton");
}

}  // namespace
}  // namespace menu::economy
