/*
 * Assembles a unit kind's model from its lobby record and parses HTML colour texts. The model is
 * filled in two steps, first the plain record data, then the ability objects if a factory was
 * given. Colour parsing is independent of that: a leading '#' selects the hex parser, other text
 * is looked up by name, and both fall back to white.
 */
#include "battle/units/unit_model_builder.h"

#include <array>
#include <cctype>
#include <cstdint>
#include <optional>
#include <string>

namespace battle::units {
namespace {

// The empty result keeps an invalid character apart from the valid digit 0.
std::optional<int> HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return std::nullopt;
}

struct NamedColor {
  std::string_view name;
  platform::Color color;
};

// Names must stay lower case, because the lookup lowers its input before comparing. Note that
// "green" is half intensity and "lime" is the full one.
constexpr std::array kNamedColors{
    NamedColor{"black", {0, 0, 0, 1}},          NamedColor{"white", {1, 1, 1, 1}},
    NamedColor{"silver", {0.75f, 0.75f, 0.75f, 1}}, NamedColor{"gray", {0.5f, 0.5f, 0.5f, 1}},
    NamedColor{"grey", {0.5f, 0.5f, 0.5f, 1}},  NamedColor{"maroon", {0.5f, 0, 0, 1}},
    NamedColor{"red", {1, 0, 0, 1}},            NamedColor{"purple", {0.5f, 0, 0.5f, 1}},
    NamedColor{"fuchsia", {1, 0, 1, 1}},        NamedColor{"magenta", {1, 0, 1, 1}},
    NamedColor{"green", {0, 0.5f, 0, 1}},       NamedColor{"lime", {0, 1, 0, 1}},
    NamedColor{"olive", {0.5f, 0.5f, 0, 1}},    NamedColor{"yellow", {1, 1, 0, 1}},
    NamedColor{"navy", {0, 0, 0.5f, 1}},        NamedColor{"blue", {0, 0, 1, 1}},
    NamedColor{"teal", {0, 0.5f, 0.5f, 1}},     NamedColor{"aqua", {0, 1, 1, 1}},
    NamedColor{"cyan", {0, 1, 1, 1}},           NamedColor{"orange", {1, 0.64705884f, 0, 1}},
};

std::optional<platform::Color> ParseHexColor(std::string_view digits) {
  const size_t n = digits.size();
  if (n != 3 && n != 4 && n != 6 && n != 8) return std::nullopt;
  const bool shortForm = n <= 4;
  const size_t channels = shortForm ? n : n / 2;
  // Alpha starts at 1 and keeps it when the text has 3 or 6 digits, as the loop then fills three
  // channels.
  std::array<float, 4> rgba{1, 1, 1, 1};
  for (size_t c = 0; c < channels; ++c) {
    int value = 0;
    if (shortForm) {
      auto d = HexDigit(digits[c]);
      if (!d) return std::nullopt;
      // Times 17 doubles the digit: 8 becomes 136, the same as "88", and F becomes 255.
      value = *d * 17;
    } else {
      auto hi = HexDigit(digits[2 * c]);
      auto lo = HexDigit(digits[2 * c + 1]);
      if (!hi || !lo) return std::nullopt;
      value = *hi * 16 + *lo;
    }
    rgba[c] = static_cast<float>(value) / 255.0f;
  }
  return platform::Color(rgba[0], rgba[1], rgba[2], rgba[3]);
}

}  // namespace

UnitModel UnitModelBuilder::BuildUnitModel(const core::lobby::UnitSerializable& unitData,
                                           bool isCoop) const {
  UnitModel m;
  // Assigns the record part alone; the ability pointers stay empty unless the factory fills them
  // below.
  static_cast<core::lobby::UnitModelRecord&>(m) = core::lobby::MakeUnitModelRecord(unitData);
  if (factory_) {
    m.attack = factory_->CreateUnitAction(unitData, isCoop);
    m.effect = factory_->CreateUnitEffect(unitData, isCoop);
    m.buff = factory_->CreateBuff(unitData, isCoop);
    m.aura = factory_->CreateAura(unitData, isCoop);
  }
  return m;
}

platform::Color UnitModelBuilder::GetColorFromHex(std::string_view hex) {
  if (!hex.empty() && hex.front() == '#') {
    // After a '#' the names are not tried, so "#red" gives white. Hex digits without the '#' are
    // treated as a name, so "FF0000" gives white too.
    if (auto c = ParseHexColor(hex.substr(1))) return *c;
    return platform::Color::white();
  }
  std::string lower(hex);
  // The cast to unsigned char is needed because std::tolower is undefined for negative values
  // other than EOF.
  for (auto& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  for (const auto& named : kNamedColors)
    if (named.name == lower) return named.color;
  return platform::Color::white();
}

}  // namespace battle::units
