// How an ability value grows with the unit's card level, power-up level and
// merge level. A value is a base and three steps applied in the order card
// level, power-up level, merge level; each step has an increase and a type:
// 0 adds increase x (level - 1), 1 adds that many percent of the unscaled
// base, 2 multiplies by the level, 3 leaves the value. Level 1 adds nothing.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/base/result.h"

namespace battle::abilities {

inline constexpr float FLAT_ADDITION = 0;
inline constexpr float PERCENTAGE_INC = 1;
inline constexpr float X_FACTOR = 2;
inline constexpr float UNAFFECTED = 3;

// A scaled value: the base and its six step fields, in record order.
struct ScaleGroup {
  float value = 0;
  float upgradeIncrease = 0;
  float upgradeType = 0;
  float powerUpIncrease = 0;
  float powerUpType = 0;
  float mergeIncrease = 0;
  float mergeType = 0;

  bool operator==(const ScaleGroup&) const = default;
};

// The general rule. A type outside 0 to 3 leaves the value unchanged for that
// step; strictly scaled values are checked at load (CheckStrict), so they
// never reach here with such a type.
float ScaleValue(const ScaleGroup& g, int upgradeLevel, int mergeLevel, int powerUpLevel);

// An attack interval: type 2 divides by the level; an unknown type counts as
// type 1 in the card-level step and as type 0 in the other two.
float ScaleAttackInterval(const ScaleGroup& g, int upgradeLevel, int mergeLevel, int powerUpLevel);

// A mana amount (integer): in the card-level step every type but 1 and 3
// adds the increase; in the other steps 1 is a percentage, 2 a factor, 3
// unchanged and anything else adds the increase.
int32_t ScaleManaAmount(const ScaleGroup& g, int upgradeLevel, int mergeLevel, int powerUpLevel);

// An effect interval: card-level step 3 unchanged, 0 flat, anything else a
// percentage; other steps 3 unchanged, 2 factor, 1 percentage, anything
// else flat.
float ScaleEffectInterval(const ScaleGroup& g, int upgradeLevel, int mergeLevel, int powerUpLevel);

// Fails, naming `field` and the value, when a step type is outside 0 to 3.
platform::Result<void> CheckStrict(const ScaleGroup& g, std::string_view field);
// Fails when the base value is not above 0 (intervals and factors a division
// or a repeating timer would use).
platform::Result<void> CheckPositive(float value, std::string_view field);

// Float to int toward zero; NaN gives 0 and values beyond the int range
// saturate, so no data value makes the conversion undefined.
int32_t TruncToInt(double v);

}  // namespace battle::abilities
