// The stat rows' number rules on their own: values at a level (flat and
// compound, below the starting rank), the texts by display kind, the damage
// shown as a share of the base damage, the x-factor merge preview, and the
// culture's decimal separator.
#include <gtest/gtest.h>

#include "meta/economy/card_stats.h"

namespace meta::economy {
namespace {

UnitSpec Spec(const char* kind, float specVal, float upgradeVal, int32_t upgradeValType = 0, int32_t specValType = 1) {
  UnitSpec s;
  s.fieldValue = kind;
  s.specVal = specVal;
  s.upgradeVal = upgradeVal;
  s.upgradeValType = upgradeValType;
  s.specValType = specValType;
  return s;
}

const NumberCulture kDot{}, kComma{','};

TEST(CardStatsTest, ValuesAtALevel) {
  const struct {
    UnitSpec spec;
    int32_t d;
    std::string text;
  } cases[] = {
      {Spec("radius", 100, 10), 0, "100"},
      {Spec("radius", 100, 10), 1, "110"},               // flat: specVal + upgradeVal
      {Spec("probability", 50, 10, 1), 1, "55%"},        // percent: specVal x (1 + upgradeVal / 100)
      {Spec("probability", 50, 10, 1), 2, "60.5%"},      // compounding
      {Spec("interval", 2, -0.25f), 2, "1.5s"},
      {Spec("duration", 4, 1), -2, "2s"},                // an event cap below the starting level
      {Spec("probability", 50, 10, 1), -2, "50%"},       // percent stays at its start
      {Spec("single_value", 7, 1, 0, 2), 1, "8%"},
      {Spec("single_value", 7, 1, 0, 1), 1, "8"},
      {Spec("single_value", 7, 1, 0, 0), 1, "None"},     // no value
      {Spec("single_value", 7, 1, 0, 5), 1, "as it was"},
      {Spec("other", 7, 1), 1, "as it was"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(UnitValueText(c.spec, ValueAt(c.spec, c.d), "as it was", kDot), c.text)
        << c.spec.fieldValue << " d=" << c.d;
}

TEST(CardStatsTest, IncreaseAndHeroTexts) {
  EXPECT_EQ(UnitIncreaseText(Spec("probability", 50, 10, 1), "", kDot), "+10%");
  EXPECT_EQ(UnitIncreaseText(Spec("interval", 2, -0.1f), "", kDot), "-0.1s");
  EXPECT_EQ(UnitIncreaseText(Spec("single_value", 7, 1, 0, 0), "", kDot), "NONE");  // not localized, unsigned
  HeroSpec h;
  h.fieldValue = "value";
  h.specVal = 3;
  h.upgradeVal = 1;
  const struct {
    int32_t type;
    std::string value, increase;
  } heroes[] = {{0, "4", "+1"}, {1, "4%", "+1%"}, {2, "X-FACTOR", "+X-FACTOR"}, {3, "UNAFFECTED", "+UNAFFECTED"}};
  for (const auto& c : heroes) {
    h.specValType = c.type;
    EXPECT_EQ(HeroValueText(h, ValueAt(h, 1), "", kDot), c.value) << c.type;
    EXPECT_EQ(HeroIncreaseText(h, "", kDot), c.increase) << c.type;
  }
}

TEST(CardStatsTest, ProportionalDamage) {
  UnitSpec base = Spec("radius", 100, 10), share = Spec("radius", 50, 5);
  // d = 1: c = 55, b = 110.
  EXPECT_EQ(ProportionalValue(share, base, 1), 60);
  EXPECT_EQ(ProportionalChange(share, base, 1, share.upgradeVal, base.upgradeVal), 12);  // |60 - floor(60 x 120 / 100)|
  // A power-up of the base damage alone still changes the share.
  EXPECT_EQ(ProportionalChange(share, base, 0, 0, 20), 10);
  std::string text = "12";
  AppendPreviewSuffix(Spec("probability", 0, 0), text);
  EXPECT_EQ(text, "12%");
}

TEST(CardStatsTest, XFactorMergePreview) {
  UnitSpec grow = Spec("radius", 10, 0);
  grow.is_xfactor_increase = true;
  std::string up = XFactorText(grow, 10, 0, 0, 1, kDot);  // 10 x 2 - 10
  AppendPreviewSuffix(grow, up);
  EXPECT_EQ(up, "+10");
  UnitSpec shrink = Spec("interval", 2, 0);
  std::string down = XFactorText(shrink, 2, 0, 0, 1, kDot);  // 2 - 2 / 2
  AppendPreviewSuffix(shrink, down);
  EXPECT_EQ(down, "-1s");
  EXPECT_EQ(XFactorText(shrink, 2, 0, 0, 2, kDot), "-1.33");  // cut, not rounded
}

TEST(CardStatsTest, NumbersInACommaCulture) {
  EXPECT_EQ(NumberText(1.5f, kComma), "1,5");
  EXPECT_EQ(NumberText(0.1f, kDot), "0.1");  // shortest text of the float, not 0.100000001
  EXPECT_EQ(SumDecimalText(3, 1.5f, kComma), "3,00");
  EXPECT_EQ(CutText(1.2345f, kComma), "1,23");
  EXPECT_EQ(UnitCountUpText(Spec("radius", 0, 0), 10.25f, false, "", kComma), "10,25");
  EXPECT_EQ(UnitCountUpText(Spec("probability", 0, 0), 10.9f, true, "", kComma), "10%");
  EXPECT_EQ(TitleCase("aTTACK speed"), "Attack Speed");
}

}  // namespace
}  // namespace meta::economy
