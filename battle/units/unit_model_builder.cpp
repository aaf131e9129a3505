#include "battle/units/unit_model_builder.h"

#include <array>
#include <cctype>
#include <cstdint>
#include <optional>
#include <string>

namespace battle::units {
namespace {

// The battle shows descriptions on one line: CR LF, lone CR and lone LF all go.
std::string WithoutLineBreaks(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text)
    if (c != '\r' && c != '\n') out.push_back(c);
  return out;
}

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
  std::array<float, 4> rgba{1, 1, 1, 1};
  for (size_t c = 0; c < channels; ++c) {
    int value = 0;
    if (shortForm) {
      auto d = HexDigit(digits[c]);
      if (!d) return std::nullopt;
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
  m.id = unitData.id;
  m.index = unitData.index;
  m.name = unitData.name;
  m.description = unitData.desc;
  m.battleDescription = WithoutLineBreaks(unitData.desc);
  m.targeting_info = unitData.targeting_info;
  // Values outside the enums are kept as they are; the readers of each field
  // decide what an unknown value means.
  m.rarity = static_cast<core::Rarity>(unitData.rarity);
  m.unitType = static_cast<core::UnitType>(unitData.unit_type);
  m.animationType = static_cast<core::AnimationType>(unitData.animation_type);
  if (factory_) m.attack = factory_->CreateUnitAction(unitData, isCoop);
  m.targeting = static_cast<core::Targeting>(unitData.base_action.targeting);
  if (factory_) {
    m.effect = factory_->CreateUnitEffect(unitData, isCoop);
    m.buff = factory_->CreateBuff(unitData, isCoop);
    m.aura = factory_->CreateAura(unitData, isCoop);
  }
  m.active = unitData.status == 1;
  m.is_awakeable = unitData.is_awakeable == 1;
  m.trophyLevel = unitData.trophy_level;
  m.arena = unitData.arena;
  m.localized_name = unitData.localized_name;
  m.awakeningOne = unitData.awakening_effect1;
  m.awakeningTwo = unitData.awakening_effect2;
  m.excluded_from_chests = unitData.excluded_from_chests;
  return m;
}

platform::Color UnitModelBuilder::GetColorFromHex(std::string_view hex) {
  if (!hex.empty() && hex.front() == '#') {
    if (auto c = ParseHexColor(hex.substr(1))) return *c;
    return platform::Color::white();
  }
  std::string lower(hex);
  for (auto& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  for (const auto& named : kNamedColors)
    if (named.name == lower) return named.color;
  return platform::Color::white();
}

}  // namespace battle::units
