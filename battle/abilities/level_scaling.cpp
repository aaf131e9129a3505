/*
 * Grows a record's base value by three level steps and validates such records. The four Scale
 * functions feed the card-level, power-up and merge steps, in that order, into one running value,
 * and percentages are taken from the unscaled base so they do not compound. Step holds the shared
 * rule; the mana and effect-interval functions write out the steps whose handling of types differs
 * from it. Nothing here keeps state, so the results depend on the arguments alone.
 */
#include "battle/abilities/level_scaling.h"

#include <cmath>
#include <limits>
#include <string>

namespace battle::abilities {

namespace {

// What Step does with a type that is none of the four constants: leave the value, or treat the
// step as flat or as a percentage.
enum class Unknown { Keep, AsFlat, AsPercent };

float Step(float v, float base, float increase, float type, int level, bool divideFactor,
           Unknown unknown) {
  const float l1 = static_cast<float>(level - 1);
  if (type != FLAT_ADDITION && type != PERCENTAGE_INC && type != X_FACTOR && type != UNAFFECTED) {
    if (unknown == Unknown::Keep) return v;
    type = unknown == Unknown::AsFlat ? FLAT_ADDITION : PERCENTAGE_INC;
  }
  if (type == FLAT_ADDITION) return v + increase * l1;
  // The percentage is of base, not of v. With base 100, 10 percent at level 3 gives 120; a level 2
  // factor step then doubles that to 240.
  if (type == PERCENTAGE_INC) return v + base * increase * l1 / 100.0f;
  if (type == X_FACTOR) return divideFactor ? v / static_cast<float>(level) : v * static_cast<float>(level);
  return v;
}

bool Known(float t) { return t == 0 || t == 1 || t == 2 || t == 3; }

}  // namespace

float ScaleValue(const ScaleGroup& g, int u, int m, int p) {
  float v = g.value;
  v = Step(v, g.value, g.upgradeIncrease, g.upgradeType, u, false, Unknown::Keep);
  v = Step(v, g.value, g.powerUpIncrease, g.powerUpType, p, false, Unknown::Keep);
  v = Step(v, g.value, g.mergeIncrease, g.mergeType, m, false, Unknown::Keep);
  return v;
}

float ScaleAttackInterval(const ScaleGroup& g, int u, int m, int p) {
  float v = g.value;
  v = Step(v, g.value, g.upgradeIncrease, g.upgradeType, u, true, Unknown::AsPercent);
  v = Step(v, g.value, g.powerUpIncrease, g.powerUpType, p, true, Unknown::AsFlat);
  v = Step(v, g.value, g.mergeIncrease, g.mergeType, m, true, Unknown::AsFlat);
  return v;
}

int32_t ScaleManaAmount(const ScaleGroup& g, int u, int m, int p) {
  const float b = g.value;
  float v = b;
  // The card-level step knows only percentages and "unaffected".
  if (g.upgradeType == PERCENTAGE_INC) {
    v += b * g.upgradeIncrease * static_cast<float>(u - 1) / 100.0f;
  } else if (g.upgradeType != UNAFFECTED) {
    // X_FACTOR lands here too and adds its increase, which is why this step cannot go through
    // Step.
    v += g.upgradeIncrease * static_cast<float>(u - 1);
  }
  v = Step(v, b, g.powerUpIncrease, g.powerUpType, p, false, Unknown::AsFlat);
  if (g.mergeType == PERCENTAGE_INC) {
    // Dividing before multiplying can round differently from Step, and the truncation below can
    // turn that tiny difference into a whole point.
    v += b / 100.0f * g.mergeIncrease * static_cast<float>(m - 1);
  } else {
    v = Step(v, b, g.mergeIncrease, g.mergeType, m, false, Unknown::AsFlat);
  }
  return TruncToInt(v);
}

float ScaleEffectInterval(const ScaleGroup& g, int u, int m, int p) {
  const float b = g.value;
  float v = b;
  if (g.upgradeType == FLAT_ADDITION) {
    v += g.upgradeIncrease * static_cast<float>(u - 1);
  } else if (g.upgradeType != UNAFFECTED) {
    // X_FACTOR counts as a percentage here, while the two later steps multiply by the level.
    v += b / 100.0f * g.upgradeIncrease * static_cast<float>(u - 1);
  }
  auto later = [&](float inc, float type, int level) {
    if (type == UNAFFECTED) return;
    if (type == X_FACTOR) {
      v *= static_cast<float>(level);
    } else if (type == PERCENTAGE_INC) {
      v += b / 100.0f * inc * static_cast<float>(level - 1);
    } else {
      v += inc * static_cast<float>(level - 1);
    }
  };
  later(g.powerUpIncrease, g.powerUpType, p);
  later(g.mergeIncrease, g.mergeType, m);
  return v;
}

platform::Result<void> CheckStrict(const ScaleGroup& g, std::string_view field) {
  const std::pair<float, const char*> types[] = {
      {g.upgradeType, "upgrade"}, {g.powerUpType, "powerup"}, {g.mergeType, "merge"}};
  for (const auto& [t, step] : types) {
    // Stops at the first bad step in application order. NaN equals none of the four types, so it
    // fails too.
    if (!Known(t)) {
      return platform::Fail("ability.bad_increase_type",
                            std::string(field) + ": " + step + " increase type " +
                                std::to_string(t) + " is not 0, 1, 2 or 3");
    }
  }
  return platform::Ok();
}

platform::Result<void> CheckPositive(float value, std::string_view field) {
  // Written as a negated comparison so that NaN, for which every comparison is false, is rejected
  // along with zero and negatives.
  if (!(value > 0)) {
    return platform::Fail("ability.not_positive",
                          std::string(field) + ": " + std::to_string(value) +
                              " must be above 0");
  }
  return platform::Ok();
}

int32_t TruncToInt(double v) {
  if (std::isnan(v)) return 0;
  // Both int32 limits are exact in a double, so the cast below sees in-range values only; -2.9
  // becomes -2.
  if (v >= static_cast<double>(std::numeric_limits<int32_t>::max()))
    return std::numeric_limits<int32_t>::max();
  if (v <= static_cast<double>(std::numeric_limits<int32_t>::min()))
    return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(v);
}

}  // namespace battle::abilities
