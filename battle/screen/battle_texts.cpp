/*
 * Turns match values into the strings, prices and sprite names that the battle screen shows. The
 * functions read only their arguments and constant tables and keep no state between calls, so they
 * can be used in whatever order suits the caller. A price takes two steps: PowerUpPrice picks a
 * table entry, and PriceText turns the INT_MAX sentinel of the top level into a word.
 */
#include "battle/screen/battle_texts.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace battle::screen {

std::string WaveTimerText(float waveTime, const std::string& previous) {
  // The comparison is negated so that NaN, which fails it, also keeps the previous text instead of
  // reaching the cast.
  if (!(waveTime >= 0)) return previous;
  const long s = static_cast<long>(std::ceil(static_cast<double>(waveTime)));
  const long minutes = s / 60, seconds = s % 60;
  return std::to_string(minutes) + ":" + (seconds > 9 ? "" : "0") + std::to_string(seconds);
}

int PowerUpPrice(int level, bool discounted) {
  // Clamping comes before the lookup, so a level outside the table cannot index past it: level 0
  // costs 100, level 3 discounted 240.
  const int i = std::clamp(level, POWERUP_LEVEL_MIN, POWERUP_LEVEL_MAX) - 1;
  return (discounted ? DISCOUNTED_UNIT_POWERUP_COSTS : UNIT_POWERUP_COSTS)[static_cast<size_t>(i)];
}

std::string PriceText(int price) { return price == INT_MAX ? "MAX" : std::to_string(price); }

std::string Initials(const std::string& name) {
  std::string out;
  bool start = true;
  for (char c : name) {
    // std::isalnum is undefined for negative values, which a plain char can hold, hence the
    // unsigned copy.
    const unsigned char u = static_cast<unsigned char>(c);
    if (std::isalnum(u)) {
      if (start && out.size() < 3) out += static_cast<char>(std::toupper(u));
      start = false;
    } else {
      start = true;
    }
  }
  return out.empty() ? "?" : out;
}

std::string CoopRewardsWaveText(int waveCount) { return "WAVE:  " + std::to_string(waveCount); }
std::string CoopWaveText(int waveCount) { return "Wave: " + std::to_string(waveCount); }
std::string CoopBannerText(int waveCount) { return "Wave " + std::to_string(waveCount); }
std::string CoopReconnectionWaveText(int waveCount) { return "Wave:  " + std::to_string(waveCount); }
int CoopResultWaves(int waveCount, bool finalBossKilled) { return waveCount == 99 && finalBossKilled ? 100 : waveCount; }

std::string ReconnectionCountdownText(int remainingSeconds) {
  return "If you stay disconnected for " + std::to_string(remainingSeconds) +
         " seconds more, you will be deemed to have left the game.";
}

std::vector<platform::Vector3> KeptLightPositions(const std::vector<platform::Vector3>& positions) {
  std::vector<platform::Vector3> kept;
  for (size_t i = 0; i < positions.size(); ++i) {
    if (i == 0) {
      kept.push_back(positions[i]);
      continue;
    }
    // The gap is measured to the neighbour in the list, not to the last kept position: points at x
    // 0, 0.4 and 0.8 keep only the first.
    const platform::Vector3 d = positions[i] - positions[i - 1];
    if (std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z) > 0.5f) kept.push_back(positions[i]);
  }
  return kept;
}

std::string ArenaBackgroundName(int arenaIndex) {
  const int i = arenaIndex >= 0 && arenaIndex < kArenaBackgroundCount ? arenaIndex : 0;
  return "board_background_" + std::to_string(i);
}

std::string ArenaVfxName(int arenaIndex) {
  static const char* kNames[kArenaVfxCount] = {"magicForestArenaVFX", "pirateBeachFoam",   "snowyPeaksArenaVFX",
                                               "lavaPitArenaVFX",     "toxicSwampArenaVFX", "oceanFloorArenaVFX",
                                               "candyTownArenaVFX"};
  return arenaIndex >= 0 && arenaIndex < kArenaVfxCount ? kNames[arenaIndex] : "";
}

std::string NumberShortened(int64_t value) {
  if (value < 100000) return std::to_string(value);
  if (value < 1000000) return std::to_string(value / 1000) + "K";
  // 2,345,678 gives 23 tenths and "2.3M"; 1,050,000 gives 10 and "1M".
  const int64_t tenths = value / 100000;  // truncated to one decimal
  std::string out = std::to_string(tenths / 10);
  if (tenths % 10 != 0) out.append(".").append(std::to_string(tenths % 10));
  return out + "M";
}

}  // namespace battle::screen
