// The numbers of the card information panel's stat rows: a statistic's
// value at a level, its value and increase texts, the preview texts of the
// level, power-up and merge steps, the damage shown on rows that are a
// percentage of the base damage, and the count-up text after an upgrade.
// Pure functions of the unit stat records; the rows themselves are
// InfoSpecInterface (menu/economy/unit_info_panel.h). Numbers are written in a culture:
// the device's by default, with its decimal separator.
#pragma once

#include <cstdint>
#include <string>

#include "core/lobby/unit_records.h"

namespace meta::economy {

using UnitSpec = core::lobby::UnitSpecsSerializable;
using HeroSpec = core::lobby::HeroSpecsSerializable;

struct NumberCulture {
  char decimalSeparator = '.';
  // The device language's separator (a comma for the languages that write one).
  static NumberCulture Device();
};

// The texts the rows take from the localization (their defaults here).
struct StatTexts {
  std::string none = "None", xfactor = "X-FACTOR", unaffected = "UNAFFECTED";
};

// The shortest decimal text that reads back as the same 32-bit float.
std::string NumberText(float value, const NumberCulture& culture);
// Two fixed decimals when `sum` is not whole, else the plain number text.
std::string SumDecimalText(float value, float sum, const NumberCulture& culture);
// Three fixed decimals with the last dropped when not whole (1.2345 -> "1.23"), else the plain text.
std::string CutText(float value, const NumberCulture& culture);

// `d` levels above the starting rank: percent increases (type 1) compound,
// others add; a negative `d` leaves a percent statistic at its start value.
float ValueAt(float specVal, float upgradeVal, int32_t upgradeValType, int32_t d);
inline float ValueAt(const UnitSpec& s, int32_t d) { return ValueAt(s.specVal, s.upgradeVal, s.upgradeValType, d); }
inline float ValueAt(const HeroSpec& s, int32_t d) { return ValueAt(s.specVal, s.upgradeVal, s.upgradeValType, d); }

// The value text of a row by its display kind; an unknown kind gives `unchanged`.
std::string UnitValueText(const UnitSpec& s, float v, const std::string& unchanged, const NumberCulture& culture,
                          const StatTexts& texts = {});
std::string HeroValueText(const HeroSpec& s, float v, const std::string& unchanged, const NumberCulture& culture,
                          const StatTexts& texts = {});
// The next level's gain with a leading "+" when above 0.
std::string UnitIncreaseText(const UnitSpec& s, const std::string& unchanged, const NumberCulture& culture);
std::string HeroIncreaseText(const HeroSpec& s, const std::string& unchanged, const NumberCulture& culture,
                             const StatTexts& texts = {});

// Lower-cased, then each word's first letter upper-cased.
std::string TitleCase(const std::string& name);

// The unit that ends a preview text ("%", "s", nothing); `text` becomes
// "NONE" for a single value of no value. A value shown as damage (a
// proportional row) takes its base record's suffix.
void AppendPreviewSuffix(const UnitSpec& s, std::string& text);

// The x-factor merge preview: "+" or "-" then the cut text.
std::string XFactorText(const UnitSpec& s, float current, float levelSum, float powerUpSum, float mergeSum,
                        const NumberCulture& culture);

// A percentage of the base damage: floor(c x b / 100), always the linear form.
int64_t ProportionalValue(const UnitSpec& p, const UnitSpec& base, int32_t d);
// |value - the value with both statistics raised by their extra amounts|.
int64_t ProportionalChange(const UnitSpec& p, const UnitSpec& base, int32_t d, float pExtra, float baseExtra);

// The count-up's text at `t`: whole numbers when `whole`, else two decimals,
// by the record's kind; an unknown kind gives `unchanged`.
std::string UnitCountUpText(const UnitSpec& s, float t, bool whole, const std::string& unchanged,
                            const NumberCulture& culture);
std::string HeroCountUpText(const HeroSpec& s, float t, bool whole, const std::string& unchanged,
                            const NumberCulture& culture);

}  // namespace meta::economy
