/*
 * Computes the statistics of units and heroes at a given upgrade step and turns them into display
 * text. The numeric helpers produce plain values, NumberText and its relatives format them with
 * the culture's decimal separator, and the unit and hero functions choose a suffix from fieldValue
 * and specValType. Text passed as `unchanged` comes back when a statistic has no matching form, so
 * a caller can keep what it already shows. The functions hold no state between calls.
 */
#include "meta/economy/card_stats.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <string_view>

#include <fmt/format.h>

#include "core/assets/localization.h"

namespace meta::economy {

namespace {

// The finite test is needed because infinity equals its own floor and would otherwise pass as
// whole.
bool Whole(float v) { return std::isfinite(v) && std::floor(v) == v; }

std::string WithSeparator(std::string text, const NumberCulture& culture) {
  if (culture.decimalSeparator != '.') std::replace(text.begin(), text.end(), '.', culture.decimalSeparator);
  return text;
}

// Rounds to the given decimals, unlike CutText: 2.346 with two decimals becomes "2.35".
std::string Fixed(float v, int decimals, const NumberCulture& culture) {
  return WithSeparator(fmt::format("{:.{}f}", v, decimals), culture);
}

// A negative number already carries its minus sign, and zero gets no sign.
std::string Plus(const std::string& text, float v) { return v > 0 ? "+" + text : text; }

}  // namespace

NumberCulture NumberCulture::Device() {
  // The languages whose numbers use a decimal comma.
  static constexpr std::array<std::string_view, 24> kComma{"de", "fr", "es", "it", "pt", "ru", "tr", "nl",
                                                           "pl", "id", "vi", "uk", "cs", "sv", "da", "fi",
                                                           "nb", "no", "ro", "hu", "el", "bg", "hr", "sk"};
  const std::string language = core::LocalizationManager::DeviceLanguage();
  NumberCulture c;
  // The whole language code has to match; for others the default separator of NumberCulture stays.
  if (std::find(kComma.begin(), kComma.end(), language) != kComma.end()) c.decimalSeparator = ',';
  return c;
}

std::string NumberText(float value, const NumberCulture& culture) {
  if (!std::isfinite(value)) return "0";
  if (value == 0) value = 0;  // no "-0"
  std::array<char, 64> buffer{};
  // With no precision given, to_chars writes the shortest digits that read back as the same float,
  // so 0.1f gives "0.1", and never uses an exponent.
  auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed);
  if (ec != std::errc{}) return "0";
  return WithSeparator(std::string(buffer.data(), end), culture);
}

std::string SumDecimalText(float value, float sum, const NumberCulture& culture) {
  // The sum, not the value, decides the decimals: 1.5 is shown as "1.5" when the sum is 3, but as
  // "1.50" when the sum is 3.25.
  return Whole(sum) ? NumberText(value, culture) : Fixed(value, 2, culture);
}

std::string CutText(float value, const NumberCulture& culture) {
  if (Whole(value)) return NumberText(value, culture);
  // Formatting three decimals and dropping the last cuts instead of rounding: 1.239 gives "1.23".
  // A carry in the third decimal still gets through, so 1.9996 becomes "2.000" and then "2.00".
  std::string text = Fixed(value, 3, culture);
  text.pop_back();
  return text;
}

float ValueAt(float specVal, float upgradeVal, int32_t upgradeValType, int32_t d) {
  // Type 1 compounds a percentage per step, while other types add a fixed amount. From 100 with an
  // upgradeVal of 10 and d of 2, type 1 gives 110 and then 121; the others give 120.
  if (upgradeValType != 1) return specVal + upgradeVal * static_cast<float>(d);
  float v = specVal;
  for (int32_t i = 0; i < d; ++i) v = v + v * upgradeVal / 100;
  return v;
}

std::string UnitValueText(const UnitSpec& s, float v, const std::string& unchanged, const NumberCulture& culture,
                          const StatTexts& texts) {
  const std::string n = NumberText(v, culture);
  if (s.fieldValue == "probability") return n + "%";
  if (s.fieldValue == "interval" || s.fieldValue == "duration") return n + "s";
  if (s.fieldValue == "radius") return n;
  if (s.fieldValue == "single_value") {
    // These codes differ from the hero ones in HeroValueText: 1 is a plain number and 2 a
    // percentage here, whereas heroes use 0 and 1 for those. The two switches cannot be merged.
    switch (s.specValType) {
      case 2: return n + "%";
      case 1: return n;
      case 0: return texts.none;
      default: return unchanged;
    }
  }
  return unchanged;
}

std::string HeroValueText(const HeroSpec& s, float v, const std::string& unchanged, const NumberCulture& culture,
                          const StatTexts& texts) {
  const std::string n = NumberText(v, culture);
  if (s.fieldValue == "probability") return n + "%";
  if (s.fieldValue == "interval" || s.fieldValue == "duration") return n + "s";
  if (s.fieldValue == "radius") return n;
  if (s.fieldValue == "value") {
    switch (s.specValType) {
      case 0: return n;
      case 1: return n + "%";
      case 2: return texts.xfactor;
      case 3: return texts.unaffected;
      default: return unchanged;
    }
  }
  return unchanged;
}

std::string UnitIncreaseText(const UnitSpec& s, const std::string& unchanged, const NumberCulture& culture) {
  StatTexts fixed;
  // A fixed word instead of a localized one, so the comparison below can recognise the case
  // without a value.
  fixed.none = "NONE";
  const std::string text = UnitValueText(s, s.upgradeVal, unchanged, culture, fixed);
  // A statistic without a value has no amount to sign.
  return text == fixed.none ? text : Plus(text, s.upgradeVal);
}

std::string HeroIncreaseText(const HeroSpec& s, const std::string& unchanged, const NumberCulture& culture,
                             const StatTexts& texts) {
  return Plus(HeroValueText(s, s.upgradeVal, unchanged, culture, texts), s.upgradeVal);
}

std::string TitleCase(const std::string& name) {
  std::string out = name;
  bool start = true;
  for (char& c : out) {
    // The character functions are undefined for negative char values, hence the unsigned copy.
    // Only white space starts a word, so "x-RAY" becomes "X-ray".
    const auto u = static_cast<unsigned char>(c);
    if (std::isspace(u)) {
      start = true;
      continue;
    }
    c = static_cast<char>(start ? std::toupper(u) : std::tolower(u));
    start = false;
  }
  return out;
}

void AppendPreviewSuffix(const UnitSpec& s, std::string& text) {
  if (s.fieldValue == "probability") {
    text += "%";
  } else if (s.fieldValue == "interval" || s.fieldValue == "duration") {
    text += "s";
  } else if (s.fieldValue == "single_value") {
    if (s.specValType == 2) text += "%";
    // Replaces the whole text, where the other cases append to it.
    if (s.specValType == 0) text = "NONE";
  }
}

std::string XFactorText(const UnitSpec& s, float current, float levelSum, float powerUpSum, float mergeSum,
                        const NumberCulture& culture) {
  // Level and power-up sums add to the value, and the merge sum then scales it. With current 10,
  // levelSum 2, powerUpSum 0 and mergeSum 0.5, c is 12 and m is 1.5: an increase shows 18 - 10 as
  // "+8", a decrease 10 - 8 as "-2". In the decrease case mergeSum must not be -1, which would
  // make the divisor zero.
  const float c = current + levelSum + powerUpSum;
  const float m = mergeSum + 1;
  if (s.is_xfactor_increase) return "+" + CutText(c * m - current, culture);
  return "-" + CutText(current - c / m, culture);
}

namespace {
float Linear(const UnitSpec& s, int32_t d) { return s.specVal + s.upgradeVal * static_cast<float>(d); }
int64_t FloorPercent(float c, float b) { return static_cast<int64_t>(std::floor(c * b / 100)); }
}  // namespace

int64_t ProportionalValue(const UnitSpec& p, const UnitSpec& base, int32_t d) {
  // `p` supplies a percentage and `base` the amount it applies to, both taken at step d. A
  // percentage of 13 and a base of 260 give 33.8, floored to 33.
  return FloorPercent(Linear(p, d), Linear(base, d));
}

int64_t ProportionalChange(const UnitSpec& p, const UnitSpec& base, int32_t d, float pExtra, float baseExtra) {
  const float c = Linear(p, d), b = Linear(base, d);
  // Each side is floored before subtracting, so the change agrees with the whole numbers from
  // ProportionalValue. Going from 13% of 260 to 14% of 280 is 33 to 39, a change of 6, although
  // the exact difference is 5.4. The sign is dropped.
  return std::llabs(FloorPercent(c, b) - FloorPercent(c + pExtra, b + baseExtra));
}

namespace {
std::string CountNumber(float t, bool whole, const NumberCulture& culture) {
  // The caller passes `whole` instead of having it derived from t, so the number of decimals stays
  // steady while t runs through fractions. Whole numbers are cut toward zero: 7.9 shows as "7".
  return whole ? std::to_string(static_cast<int64_t>(std::trunc(t))) : Fixed(t, 2, culture);
}
}  // namespace

std::string UnitCountUpText(const UnitSpec& s, float t, bool whole, const std::string& unchanged,
                            const NumberCulture& culture) {
  const std::string n = CountNumber(t, whole, culture);
  if (s.fieldValue == "probability") return n + "%";
  if (s.fieldValue == "interval" || s.fieldValue == "duration") return n + "s";
  if (s.fieldValue == "radius") return n;
  if (s.fieldValue == "single_value") {
    if (s.specValType == 2) return n + "%";
    if (s.specValType == 1) return n;
  }
  // Also reached by a single_value of type 0, which has no number to count up.
  return unchanged;
}

std::string HeroCountUpText(const HeroSpec& s, float t, bool whole, const std::string& unchanged,
                            const NumberCulture& culture) {
  const std::string n = CountNumber(t, whole, culture);
  if (s.fieldValue == "probability") return n + "%";
  if (s.fieldValue == "interval" || s.fieldValue == "duration") return n + "s";
  if (s.fieldValue == "radius") return n;
  if (s.fieldValue == "value") {
    if (s.specValType == 1) return n + "%";
    if (s.specValType == 0) return n;
  }
  // Hero value types 2 and 3 end here too, since HeroValueText shows them as words.
  return unchanged;
}

}  // namespace meta::economy
