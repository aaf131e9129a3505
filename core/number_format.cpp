/*
 * Formats whole amounts with integer arithmetic only, so digits are cut, never rounded. The
 * grouping functions peel remainders of a power of ten off the low end and prepend each to the
 * text; the short form divides once and truncates. Nothing is kept between calls.
 */
#include "core/number_format.h"

#include <fmt/format.h>

#include <algorithm>

namespace core {

std::string NumberToStringFormatter::NumberWithStringBetweenWithMinLimit(int64_t number, int64_t minLimitToFormat,
                                                                         std::string_view stringBetween,
                                                                         int digitNumber) {
  // A negative amount is below any positive limit and stays ungrouped: with limit 10000, -50000
  // gives "-50000".
  if (number < minLimitToFormat) return std::to_string(number);
  return NumberWithStringBetween(number, stringBetween, digitNumber);
}

std::string NumberToStringFormatter::NumberWithStringBetween(int64_t number, std::string_view stringBetween,
                                                             int digitNumber) {
  if (number == 0) return "0";
  // Group sizes past 18 digits would overflow the divisor; no caller needs them.
  digitNumber = std::clamp(digitNumber, 1, 18);
  int64_t divisor = 1;
  for (int i = 0; i < digitNumber; ++i) divisor *= 10;
  // Work on the magnitude so a negative amount keeps one leading sign.
  const bool negative = number < 0;
  // Negating in unsigned arithmetic also covers the lowest int64_t, whose magnitude, 2^63, does
  // not fit int64_t.
  uint64_t rest = negative ? 0 - static_cast<uint64_t>(number) : static_cast<uint64_t>(number);
  const auto udiv = static_cast<uint64_t>(divisor);
  uint64_t group = rest % udiv;
  rest /= udiv;
  // What is left in `rest` tells whether a higher group follows, and so whether to pad. 1005000 by
  // threes: 0 with rest 1005 gives "000", 5 with rest 1 gives "005", then 1 with rest 0 gives
  // plain "1".
  std::string text = rest > 0 ? ZeroCaseCheckedValue(static_cast<int64_t>(group), digitNumber)
                              : std::to_string(group);
  while (rest > 0) {
    group = rest % udiv;
    rest /= udiv;
    std::string head = rest > 0 ? ZeroCaseCheckedValue(static_cast<int64_t>(group), digitNumber)
                                : std::to_string(group);
    text = head + std::string(stringBetween) + text;
  }
  return negative ? "-" + text : text;
}

std::string NumberToStringFormatter::ZeroCaseCheckedValue(int64_t number, int digitNumber) {
  std::string digits = std::to_string(number);
  if (static_cast<int>(digits.size()) < digitNumber)
    digits.insert(0, static_cast<size_t>(digitNumber) - digits.size(), '0');
  return digits;
}

std::string NumberToStringFormatter::NumberShortened(int64_t number) {
  if (number >= 1000000) {
    // 1950000 gives 19 tenths, "1.9M"; 2000000 gives 20, whose zero tenth is dropped, "2M".
    int64_t tenths = number / 100000;
    if (tenths % 10 == 0) return fmt::format("{}M", tenths / 10);
    return fmt::format("{}.{}M", tenths / 10, tenths % 10);
  }
  if (number >= 100000) return fmt::format("{}K", number / 1000);
  return std::to_string(number);
}

}  // namespace core
