/*
 * Checks how a faction skill turns the number of live-faction cards in each deck into bonuses. The
 * order of calls is fixed: the decks set both players' unit counts, the trophy count then decides
 * eligibility, and the getters are asked last. The skill has a single value, so each expected
 * number can be worked out by hand.
 */
#include "battle/units/faction_skills.h"

#include <gtest/gtest.h>

#include "battle/units/unit_manager.h"

namespace battle::units {
namespace {

using core::FactionSkillType;

// Kinds 1..3 are of the live faction "red"; others are "blue".
std::string FactionOf(int kind) { return kind >= 1 && kind <= 3 ? "red" : "blue"; }

// The first cards get kinds 1, 2, 3 and the rest 10 + i, so Deck(1) is 1, 11, 12, 13, 14. Keep the
// argument at 3 or less, since kind 4 would count as blue.
std::array<BattleDeckElement, 5> Deck(int factionUnits) {
  std::array<BattleDeckElement, 5> deck;
  for (int i = 0; i < 5; ++i) deck[i].index = i < factionUnits ? i + 1 : 10 + i;
  return deck;
}

FactionSkillHelper Helper(FactionSkillType type, FactionSkillValue value, FactionMatchFlags flags = {}) {
  FactionConfig config{0, 0, "red", "skill", true};
  FactionSkillData skill;
  skill.id = "skill";
  skill.behaviour = type;
  skill.pvpSkillValues.values = {value};
  skill.coopSkillValues.values = {value};
  return FactionSkillHelper(config, skill, FactionOf, flags);
}

TEST(FactionSkills, CriticalFavorTruncatesTheAmountPerUnit) {
  auto h = Helper(FactionSkillType::CriticalFavor, {0, 2.9f});
  h.SetUnitCounts(Deck(3), Deck(1));
  h.InitializeFactionEligibleServer(500);
  // The amount is cut to 2 before multiplying: 3 * 2 = 6, where cutting 8.7 afterwards would give
  // 8.
  EXPECT_EQ(h.GetCriticalChanceAddition(1, 0), 6);
  EXPECT_EQ(h.GetCriticalChanceAddition(1, 1), 2);
  EXPECT_EQ(h.GetCriticalChanceAddition(12, 0), 0);  // not of the faction
}

TEST(FactionSkills, FastFeetChangesTheOtherSidesEnemies) {
  struct Case {
    int type;
    bool coop;
    float user, opponent;
  };
  // The user's scale comes from the opponent's 2 units: 1 + 2 * 0.10 = 1.2 for type 1, or 0.8 in
  // co-op. Type 0 adds the plain amount, 1 + 2 * 10 = 21, and type 2 changes nothing.
  const Case cases[] = {{1, false, 1.2f, 1.1f}, {1, true, 0.8f, 0.9f}, {0, false, 21.0f, 11.0f}, {2, false, 1.0f, 1.0f}};
  for (const Case& c : cases) {
    FactionMatchFlags flags;
    flags.isCoop = c.coop;
    auto h = Helper(FactionSkillType::FastFeet, {c.type, 10}, flags);
    h.SetUnitCounts(Deck(1), Deck(2));
    h.InitializeFactionEligibleServer(200);
    EXPECT_FLOAT_EQ(h.GetTimeScaleUser(), c.user) << c.type << c.coop;
    EXPECT_FLOAT_EQ(h.GetTimeScaleOpponent(), c.opponent) << c.type << c.coop;
  }
}

TEST(FactionSkills, EligibilityAndExcludedMatches) {
  struct Case {
    int trophies;
    bool friendly;
    std::string gameMode;
    bool applies;
  };
  const Case cases[] = {{199, false, "", false}, {200, false, "", true}, {900, true, "", false}, {900, false, "event", false}};
  for (const Case& c : cases) {
    FactionMatchFlags flags;
    flags.isFriendlyGamePlay = c.friendly;
    flags.gameModeId = c.gameMode;
    auto h = Helper(FactionSkillType::SpeedUp, {0, 5}, flags);
    h.SetUnitCounts(Deck(2), Deck(0));
    h.InitializeFactionEligibleServer(c.trophies);
    EXPECT_EQ(h.SkillCheck(FactionSkillType::SpeedUp), c.applies) << c.trophies;
    EXPECT_FLOAT_EQ(h.GetSpeedBuffUser(), c.applies ? 10.0f : 0.0f) << c.trophies;
    EXPECT_EQ(h.UserHasFactionUnits(0), c.applies);
    EXPECT_FALSE(h.UserHasFactionUnits(1));
    // An index beyond the two players answers false.
    EXPECT_FALSE(h.UserHasFactionUnits(2));
    EXPECT_EQ(h.MakeState().Is(FactionSkillType::SpeedUp), c.applies);
  }
}

TEST(FactionSkills, MissingSkillRecordAppliesNothing) {
  // The config is live and the decks qualify, yet without a skill record the helper must stay
  // inactive and report an amount of 0.
  FactionSkillHelper h(FactionConfig{0, 0, "red", "gone", true}, std::nullopt, FactionOf);
  h.SetUnitCounts(Deck(3), Deck(3));
  h.InitializeFactionEligibleServer(1000);
  EXPECT_FALSE(h.SkillCheck(FactionSkillType::Routine));
  EXPECT_FALSE(h.MakeState().active);
  EXPECT_EQ(h.GetSkillValue(true).amount, 0);
}

}  // namespace
}  // namespace battle::units
