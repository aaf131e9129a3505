// The texts and prices the battle screen shows, kept apart from the widgets
// so their rules read (and test) on their own.
#pragma once

#include <array>
#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/math.h"

namespace battle::screen {

inline constexpr int POWERUP_LEVEL_MIN = 1;
inline constexpr int POWERUP_LEVEL_MAX = 5;
inline constexpr std::array<int, 5> UNIT_POWERUP_COSTS{100, 200, 400, 800, INT_MAX};
inline constexpr std::array<int, 5> DISCOUNTED_UNIT_POWERUP_COSTS{60, 120, 240, 480, INT_MAX};

// The wave timer as minutes and seconds ("2:00", "0:09"), rounded up to the
// whole second; a negative time keeps `previous`.
std::string WaveTimerText(float waveTime, const std::string& previous);

// The price of the next power-up from `level` (1 to 5): INT_MAX at the top.
int PowerUpPrice(int level, bool discounted);
// "MAX" for the top level's price, else the number.
std::string PriceText(int price);

// Up to three capital initials of a name ("Bounty Hunter" -> "BH").
std::string Initials(const std::string& name);

// Co-op wave texts. The wave word is "Wave" / "WAVE" until the texts are
// localised; the two formats differ in their blanks after the colon.
std::string CoopRewardsWaveText(int waveCount);       // "WAVE:  3"
std::string CoopWaveText(int waveCount);              // "Wave: 3"
std::string CoopBannerText(int waveCount);            // "Wave 3"
std::string CoopReconnectionWaveText(int waveCount);  // "Wave:  3"
// The co-op wave count the result shows: 100 once the final boss of wave
// 99 has died.
int CoopResultWaves(int waveCount, bool finalBossKilled);

std::string ReconnectionCountdownText(int remainingSeconds);

// The boss-phase light sources that spawn an effect: the first position and
// each one farther than 0.5 from the position before it in the list.
std::vector<platform::Vector3> KeptLightPositions(const std::vector<platform::Vector3>& positions);

// Arena looks: backgrounds for arenas 0 to 10 (any other index takes 0's)
// and the effect layers of arenas 0 to 6.
inline constexpr int kArenaBackgroundCount = 11;
inline constexpr int kArenaVfxCount = 7;
std::string ArenaBackgroundName(int arenaIndex);
std::string ArenaVfxName(int arenaIndex);

// Below 100000 the plain number, then whole thousands with "K", from a
// million the millions truncated to one decimal with "M" ("2.3M", "1M").
std::string NumberShortened(int64_t value);

}  // namespace battle::screen
