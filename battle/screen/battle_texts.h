// The texts and prices the battle screen shows, kept apart from the widgets
// so their rules read (and test) on their own.
#pragma once

#include <array>
#include <climits>
#include <string>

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

}  // namespace battle::screen
