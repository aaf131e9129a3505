/*
 * Pins the core constants and enums to literal values, so that changing one of them fails a check.
 * The constant tests compare keys, arrays, layer masks and index constants with numbers, with text
 * or with the enum members they must follow. The enum tests cover gaps in the numbering, the bit a
 * unit gets in a 64-bit mask, and conversion between enum, text and integer, including what comes
 * back for unknown input. Longer lists are tables run through one loop, with a label streamed on
 * failure to show which row broke.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/constants.h"
#include "core/enums.h"
#include "core/tags.h"

namespace core {
namespace {

TEST(Constants, FirstTimeKeysKeepTheDotlessLetter) {
  // U+0131 is C4 B1 in UTF-8; the plain-"i" spelling is another key.
  const std::string dotless = "\xC4\xB1";
  struct Case { std::string_view key; std::string_view plain; };
  for (auto c : {Case{Constants::FIRST_SPIN_SHOT, "firstSpinShot"},
                 Case{Constants::FIRST_GAIN_CANNON_BALL, "firstGainCannonBall"},
                 Case{Constants::FIRST_CANNON_SHOOT, "firstCannonShoot"},
                 Case{Constants::FIRST_EVENT_QUEST, "firstEventQuest"}}) {
    std::string key(c.key);
    EXPECT_NE(key.find(dotless), std::string::npos) << c.plain;
    EXPECT_NE(c.key, c.plain);
    // Replacing each dotless letter by "i" gives the plain spelling.
    std::string folded;
    // Both bytes of the letter are consumed at a match: the body's ++i passes C4 and the loop's
    // ++i passes B1, so f, C4, B1, r folds to "fir". At the last byte, compare sees a single
    // character, which can't equal the two-byte string, so the look-ahead never leaves the key.
    for (size_t i = 0; i < key.size(); ++i) {
      if (key.compare(i, 2, dotless) == 0) { folded += 'i'; ++i; } else folded += key[i];
    }
    EXPECT_EQ(folded, c.plain);
  }
  EXPECT_EQ(Constants::FIRST_SPIN_SHOT, "f\xC4\xB1rstSp\xC4\xB1nShot");
}

TEST(Constants, PowerUpCostsAndLayerMasks) {
  // An ASSERT, because the indexed reads below would run past the end of a shorter array.
  ASSERT_EQ(Constants::UNIT_POWERUP_COSTS.size(), 5u);
  EXPECT_EQ(Constants::UNIT_POWERUP_COSTS[0], 100);
  EXPECT_EQ(Constants::UNIT_POWERUP_COSTS[3], 800);
  // The entry read at power-up level 5 is out of any mana total's reach.
  EXPECT_EQ(Constants::UNIT_POWERUP_COSTS[Constants::POWERUP_LEVEL_MAX - 1], 2147483647);
  EXPECT_EQ(Constants::DISCOUNTED_UNIT_POWERUP_COSTS[2], 240);

  // Adding works as a union only while the two masks share no bit. 384 is 128 + 256, so each side
  // holds one of those two bits.
  EXPECT_EQ(Constants::COOP_ENEMY_LAYER_MASK,
            Constants::USER_ENEMY_LAYER_MASK + Constants::OPPONENT_ENEMY_LAYER_MASK);
  EXPECT_EQ(Constants::COOP_ENEMY_LAYER_MASK, 384);
  EXPECT_EQ(Constants::USER_UNIT_LAYER_MASK, 1 << Constants::USER_UNIT_LAYER_INDEX);
  EXPECT_EQ(Constants::OPPONENT_UNIT_LAYER_MASK, 4096);
  EXPECT_EQ(Constants::USER_ENEMY_LAYER_MASK, 1 << Constants::USER_ENEMY_LAYER_INDEX);
  EXPECT_EQ(Constants::OPPONENT_ENEMY_LAYER_MASK, 1 << Constants::OPPONENT_ENEMY_LAYER_INDEX);
}

// These constants repeat enum values under names that can differ, such as EGG_INDEX for PROPHET.
// Renumbering an enum without its constant would leave the constant pointing at another member.
TEST(Constants, UnitIndexesFollowUnitName) {
  EXPECT_EQ(Constants::MANA_BALOON_INDEX, static_cast<int>(UnitName::MANA_MAMA));
  EXPECT_EQ(Constants::EGG_INDEX, static_cast<int>(UnitName::PROPHET));
  EXPECT_EQ(Constants::FIRE_FIGHTER_INDEX, static_cast<int>(UnitName::POSEIDON));
  EXPECT_EQ(Constants::OLD_UNIT_INDEX, static_cast<int>(UnitName::HYPNOTIZER));
  EXPECT_EQ(Constants::NUKE_DUKE_INDEX, static_cast<int>(UnitName::NUKE_DUKE));
  EXPECT_EQ(Constants::MR_MISILLE_INDEX, static_cast<int>(HeroName::MRMISILLE));
  EXPECT_EQ(Constants::PUPPETEER_BOSS_INDEX, static_cast<int>(BossName::PuppeteerBoss));
  EXPECT_EQ(Tags::FRONT_RENDER_PANEL, "FrontRenderPanel");
}

TEST(Enums, ValuesKeepTheirGaps) {
  struct Case { int64_t actual; int64_t expected; const char* what; };
  for (auto c : {Case{static_cast<int>(UnitName::None), 155, "UnitName.None"},
                 Case{static_cast<int>(UnitName::PEACEMAKER), 57, "PEACEMAKER"},
                 Case{static_cast<int>(GenericRewardType::ZeroToHeroPoints), 12, "ZeroToHeroPoints"},
                 Case{static_cast<int>(GenericRewardType::Avatar), 14, "Avatar"},
                 Case{static_cast<int>(ChestName::Tutorial), 11, "Tutorial"},
                 Case{static_cast<int>(ChestName::TierOne), 13, "TierOne"},
                 Case{static_cast<int>(ChestName::QuestAd), 22, "QuestAd"},
                 Case{static_cast<int>(SlotBuffTypes::ONESHOT), 11, "ONESHOT"},
                 Case{static_cast<int>(QuestTypes::PowerUpUnits), 48, "PowerUpUnits"},
                 Case{static_cast<int>(QuestTypes::SpendGem), 53, "SpendGem"},
                 Case{static_cast<int>(QuestTypes::ObtainHero), 65, "ObtainHero"},
                 Case{static_cast<int>(ActionType::DukeNuke), 46, "DukeNuke"},
                 Case{static_cast<int>(ClientMatchConnectionMode::AB_TEST_MODE), -1, "AB_TEST_MODE"},
                 Case{static_cast<int>(ClientMatchConnectionMode::WEB_SOCKET),
                      static_cast<int>(ClientTransportProtocol::WEB_SOCKET), "WEB_SOCKET"},
                 Case{static_cast<int>(BotDifficulty::VeryBeginner), -2, "VeryBeginner"},
                 Case{static_cast<int>(BotDifficulty::Beginner), 0, "Beginner"},
                 Case{static_cast<int>(TrophyRewardType::ArenaUnlock), -1, "ArenaUnlock"},
                 Case{static_cast<int>(RarityLevel::Legendary), 6, "RarityLevel.Legendary"},
                 Case{static_cast<int>(SelectedLanguage::English), 1, "English"},
                 Case{static_cast<int>(CurrentPage::Social), 18, "Social"}}) {
    EXPECT_EQ(c.actual, c.expected) << c.what;
  }
  static_assert(sizeof(UnitAction) == 1 && sizeof(BotMatchTrophyGainType) == 1);
  // Casting an unlisted number gives an enum value that has no member. 13 falls between
  // ZeroToHeroPoints (12) and Avatar (14), and 12 between Tutorial (11) and TierOne (13).
  EXPECT_FALSE(IsEnumDefined(static_cast<GenericRewardType>(13)));
  EXPECT_FALSE(IsEnumDefined(static_cast<ChestName>(12)));
  EXPECT_FALSE(IsEnumDefined(static_cast<SlotBuffTypes>(10)));
  for (int v = 49; v <= 52; ++v) EXPECT_FALSE(IsEnumDefined(static_cast<QuestTypes>(v))) << v;
}

// One bit per unit reaches from bit 0 for FIRE_DRAGON to bit 63 for NUKE_DUKE, the top of a
// uint64_t. None is 155, and shifting a 64-bit value that far is undefined in C++, so it needs its
// own answer of 0.
TEST(Enums, UnitMaskHasNoBitForNone) {
  EXPECT_EQ(UnitMaskBit(UnitName::FIRE_DRAGON), 1u);
  EXPECT_EQ(UnitMaskBit(UnitName::NUKE_DUKE), uint64_t{1} << 63);
  EXPECT_EQ(UnitMaskBit(UnitName::None), 0u);
}

TEST(Enums, TextRoundTripsAndFallsBack) {
  EXPECT_EQ(EnumToText(CurrentPage::MainMenu), "MainMenu");
  EXPECT_EQ(EnumToText(UnitName::None), "None");
  EXPECT_EQ(EnumToText(static_cast<ChestName>(12)), "12");
  EXPECT_EQ(TryEnumFromText<UnitName>("NUKE_DUKE"), UnitName::NUKE_DUKE);
  EXPECT_EQ(TryEnumFromText<UnitName>("nuke_duke"), std::nullopt);  // case-sensitive
  EXPECT_EQ(EnumFromText("NoSuchHero", HeroName::MEDUSA), HeroName::MEDUSA);
  // The fallback differs from the expected result here, which shows that 155 itself was recognised
  // as None. In the GenericRewardType row below, 13 is a gap, so the fallback Gold comes back.
  EXPECT_EQ(EnumFromInt(155, UnitName::FIRE_DRAGON), UnitName::None);
  EXPECT_EQ(EnumFromInt(64, UnitName::None), UnitName::None);
  EXPECT_EQ(EnumFromInt(13, GenericRewardType::Gold), GenericRewardType::Gold);
  EXPECT_EQ(EnumFromInt(-2, BotDifficulty::Normal), BotDifficulty::VeryBeginner);
  // Every member of a long enum reads back from its own text.
  for (const auto& entry : EnumText<QuestTypes>::Entries())
    EXPECT_EQ(TryEnumFromText<QuestTypes>(entry.name), entry.value) << entry.name;
  EXPECT_EQ(EnumText<UnitName>::Entries().size(), 65u);
  EXPECT_EQ(EnumText<QuestTypes>::Entries().size(), 62u);
  EXPECT_EQ(EnumText<ActionType>::Entries().size(), 47u);
}

}  // namespace
}  // namespace core
