// Amount texts of the menus: thousands grouping and the short K/M form of
// damage totals. The short form always uses "." as its decimal point.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace core {

struct NumberToStringFormatter {
  // Below `minLimitToFormat` the plain decimal text, else grouped. Callers pass
  // (10000, " ", 3): 9999 -> "9999", 10050 -> "10 050".
  static std::string NumberWithStringBetweenWithMinLimit(int64_t number, int64_t minLimitToFormat,
                                                         std::string_view stringBetween, int digitNumber);
  // Groups of `digitNumber` digits from the right joined by `stringBetween`;
  // every group but the most significant is zero-padded (1005000 -> "1 005 000").
  static std::string NumberWithStringBetween(int64_t number, std::string_view stringBetween, int digitNumber);
  // One inner group: `number` zero-padded to `digitNumber` digits.
  static std::string ZeroCaseCheckedValue(int64_t number, int digitNumber);
  // >= 1000000: millions with one digit cut (not rounded), "1.9M"; >= 100000:
  // whole thousands, "123K"; below (negatives too): the plain text.
  static std::string NumberShortened(int64_t number);
};

}  // namespace core
