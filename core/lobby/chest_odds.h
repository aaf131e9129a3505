// What a chest kind holds for an arena: the column of the chest record's
// per-arena lists that the chest information popup shows and the backend's
// chest opening rolls from, so both read one rule.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "core/assets/art_records.h"

namespace core::lobby {

struct ChestOdds {
  int32_t gold = 0;
  std::array<int32_t, 4> units{};   // cards by rarity, Common .. Legendary
  std::array<int32_t, 4> heroes{};
  // Percent chance of one more legendary unit (0 when the chest gives none).
  float legendaryUnitChance = 0;
  // The most legendary heroes (the count up to it); below 1: exactly the count.
  int32_t legendaryHeroMax = 0;
  // Percent chance of one more legendary hero (the shop's offers carry one).
  float legendaryHeroChance = 0;
};

// The column of arena `arenaNo` (1-based), capped at the first league arena
// `leagueArena` when there is one; a list shorter than that reads its last
// entry and an empty list 0.
inline int32_t ChestColumn(int32_t arenaNo, int32_t leagueArena) {
  return std::max((leagueArena > 0 ? std::min(arenaNo, leagueArena) : arenaNo) - 1, 0);
}

template <class T>
T ChestAt(const std::vector<T>& column, int32_t a) {
  if (column.empty()) return T{};
  return column[static_cast<size_t>(std::clamp<int32_t>(a, 0, static_cast<int32_t>(column.size()) - 1))];
}

inline ChestOdds ChestOddsAt(const core::ChestSO& chest, int32_t arenaNo, int32_t leagueArena) {
  const int32_t a = ChestColumn(arenaNo, leagueArena);
  ChestOdds odds;
  odds.gold = ChestAt(chest.GoldReward, a);
  const std::vector<int32_t>* units[] = {&chest.CommonUnitCardRewardCount, &chest.RareUnitCardRewardCount,
                                         &chest.EpicUnitCardRewardCount, &chest.LegendaryUnitCardRewardCount};
  const std::vector<int32_t>* heroes[] = {&chest.CommonHeroCardRewardCount, &chest.RareHeroCardRewardCount,
                                          &chest.EpicHeroCardRewardCount, &chest.LegendaryHeroCardRewardCount};
  for (size_t r = 0; r < 4; ++r) {
    odds.units[r] = ChestAt(*units[r], a);
    odds.heroes[r] = ChestAt(*heroes[r], a);
  }
  odds.legendaryUnitChance = ChestAt(chest.LegendaryUnitCardProbabilty, a);
  odds.legendaryHeroMax = ChestAt(chest.LegendarHeroCardMaxRewardCount, a);
  odds.legendaryHeroChance = ChestAt(chest.LegendaryHeroCardProbabilty, a);
  return odds;
}

}  // namespace core::lobby
