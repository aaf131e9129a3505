#include "battle/screen/battle_texts.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace battle::screen {

std::string WaveTimerText(float waveTime, const std::string& previous) {
  if (!(waveTime >= 0)) return previous;
  const long s = static_cast<long>(std::ceil(static_cast<double>(waveTime)));
  const long minutes = s / 60, seconds = s % 60;
  return std::to_string(minutes) + ":" + (seconds > 9 ? "" : "0") + std::to_string(seconds);
}

int PowerUpPrice(int level, bool discounted) {
  const int i = std::clamp(level, POWERUP_LEVEL_MIN, POWERUP_LEVEL_MAX) - 1;
  return (discounted ? DISCOUNTED_UNIT_POWERUP_COSTS : UNIT_POWERUP_COSTS)[static_cast<size_t>(i)];
}

std::string PriceText(int price) { return price == INT_MAX ? "MAX" : std::to_string(price); }

std::string Initials(const std::string& name) {
  std::string out;
  bool start = true;
  for (char c : name) {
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

}  // namespace battle::screen
