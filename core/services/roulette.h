// The roulette spin screen as the roulettes that play it see it: the shop's
// reward roulette and the themed event's roulette fill the strip with the
// result the backend has already decided, hand over what was won and show
// the screen. The screen (menu::economy::RouletteAnimationPanel) provides
// itself as core::Service<core::RouletteSpinServices>. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/player_records.h"

namespace core {

// The screen's looks: the shop roulette's gem and ad spins, the themed event.
enum class RoulettePanelTheme : int32_t { Default = 0, Gem = 1, Ad = 2, Thematic = 3 };

class RouletteSpinServices {
 public:
  virtual ~RouletteSpinServices() = default;
  // `rewards` in their configured order; the slot under the pin shows
  // rewards[resultIndex]. An empty list shows nothing (and is logged).
  virtual void SetSpinRewards(const std::vector<GameModeEventReward>& rewards, int32_t resultIndex,
                              RoulettePanelTheme theme, bool isRewardShard) = 0;
  // The backend's reward objects ("gold", "gem", "units", "heroes" with
  // "id" and "count"): one result, or a row of them for a ten-spin.
  virtual void SetSingleSpinReward(const nlohmann::json& reward) = 0;
  virtual void SetTensPinRewards(const nlohmann::json& rewards) = 0;
  // Runs once when the screen is closed by its close control.
  virtual void SetFinishAction(std::function<void()> action) = 0;
  virtual void ClearFinishAction() = 0;
  // animIndex 1: the ten-spin reveal, 2: the single reveal, 0: closed.
  virtual void SetPanelEnabled(bool enabled, int32_t animIndex) = 0;
};

}  // namespace core
