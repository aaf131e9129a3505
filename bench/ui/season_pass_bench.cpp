// The season pass screen's frame while the player scrolls its road: every
// row the screen holds is in use, the content moves each frame (the scroll
// raises its change events, so rows leaving the visible band lose their
// canvas and the next-reward banner follows), then the frame is stepped and
// drawn headless. Goal: well within the 16.7 ms frame on one core.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "menu/progression/season_pass_panel.h"
#include "menu/progression/season_pass_ui_item.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/widgets.h"
#include "tests/support/ui/ui_world.h"

namespace {

namespace ui = platform::ui;
using meta::progression::PassReward;
using meta::progression::RewardState;
using menu::progression::SeasonPassPanel;

std::vector<PassReward> Track(int n, bool premium, int32_t tokens) {
  std::vector<PassReward> out;
  for (int i = 0; i < n; ++i) {
    PassReward r;
    r.tokenCount = 100 * i;
    r.rewardType = i % 3 == 2 ? 3 : (premium ? 1 : 0);
    r.amount = premium ? 20 : 250 * (i + 1);
    r.card_rarity = i % 4;
    r.isPremiumReward = premium;
    const bool reached = r.tokenCount <= tokens;
    r.reward_state = static_cast<int32_t>(!reached ? RewardState::CantClaim
                                          : i < 5   ? RewardState::Claimed
                                                    : RewardState::InQueue);
    out.push_back(r);
  }
  return out;
}

void BM_SeasonPassScrollWithCulling(benchmark::State& state) {
  mtd::test::UiWorld world;
  auto* screen = world.Add("Screen", {1080, 1920});
  auto* hud = world.Add("Hud", {1080, 1920});
  auto* panel = world.Add("Pass")->AddComponent<SeasonPassPanel>();
  panel->Build(ui::Rt(*screen), ui::Rt(*hud), {});
  constexpr int kRows = SeasonPassPanel::kRowCount;
  constexpr int32_t kTokens = 1250;
  const auto free = Track(kRows, false, kTokens);
  const auto premium = Track(kRows, true, kTokens);
  panel->InitializeButtons(free, premium, nullptr, nullptr);
  panel->SetButtonStates(free, premium);
  std::vector<int32_t> highlights;
  std::map<int32_t, PassReward> highlighted;
  for (int32_t i = 4; i < kRows; i += 6) {
    highlights.push_back(i);
    highlighted[i] = premium[static_cast<size_t>(i)];
  }
  panel->SetHighlightList(highlights);
  panel->SetHighlightRewards(highlighted);
  panel->SetSlider(1200, 1300, kTokens);
  panel->SetLevelText(13);
  panel->SetBoostBars(free, kTokens);
  panel->OpenPanel(false);
  world.driver->Step(120);  // the opening snap and fades end

  auto& content = *panel->scroll().content;
  const float range = std::max(content.sizeDelta().y - 1920.0f, 1.0f);
  int frame = 0;
  int drawnRows = 0;
  for (auto _ : state) {
    // Down the road and back, about 25 px a frame.
    const float t = static_cast<float>(frame % 400) / 400.0f;
    const float y = -range * (1.0f - std::abs(2 * t - 1));
    content.SetAnchoredPosition({content.anchoredPosition().x, y});
    world.runtime.Step(1.0f / 60.0f);
    world.renderer->Render();
    benchmark::DoNotOptimize(world.renderer->lastDrawList().commands.size());
    ++frame;
  }
  for (int i = 0; i < panel->rowsInUse(); ++i) drawnRows += panel->row(i).IsCanvasActive();
  state.counters["rows"] = panel->rowsInUse();
  state.counters["rows_drawn_last_frame"] = drawnRows;
  state.counters["commands"] = static_cast<double>(world.renderer->lastDrawList().commands.size());
}
BENCHMARK(BM_SeasonPassScrollWithCulling)->Unit(benchmark::kMillisecond);

}  // namespace
