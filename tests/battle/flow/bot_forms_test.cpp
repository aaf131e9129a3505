/*
 * Runs the bot's merge and hero spell calls on a real match and judges them by their return
 * values, the units left on player 1's board and the server's counters. BotBoard prepares the
 * board, Pair picks two equal units, and Units counts before and after.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "battle/flow/base_game_manager.h"
#include "battle/units/unit.h"
#include "battle/units/unit_manager.h"
#include "tests/support/flow/real_match.h"

namespace battle::flow {
namespace {

using flow_test::RealMatch;

// Player 1 summons on the real board until it holds two units of one kind
// and level; the test then drives the bot's merge forms on them.
struct BotBoard {
  // Player 1's deck repeats one kind, so its summons differ at most in level and an equal pair is
  // likely.
  BotBoard() {
    m.Start(2024, {{{0, 1, 2, 3, 4}, {1, 1, 1, 1, 1}}});
    s = m.ServerManager();
    for (int i = 0; i < 6; ++i) {
      m.h.OnServer([&] { s->BotSummon(1); });
      KeepDefending();
    }
  }
  // Player 0 summons too, so its board holds the waves off.
  void KeepDefending(double seconds = 1.0) {
    // Runs one summon and one second per round, so a fraction rounds up: 0.5 still plays a full
    // second.
    for (double t = 0; t < seconds; t += 1.0) {
      m.h.OnServer([&] { s->BotSummon(0); });
      m.h.StepFor(1.0);
    }
  }
  // Two active units of player 1 with kind and level equal.
  std::pair<units::Unit*, units::Unit*> Pair() {
    units::UnitManager& um = m.h.OnServer([&]() -> units::UnitManager& { return m.server->unitManager(1); });
    units::Unit* first = nullptr;
    for (units::Unit* u : um.units()) {
      if (u->Index() < 0 || !u->IsActive()) continue;
      // Candidates are compared with the first active unit alone. When none equals it the result
      // is a null pair, which the tests assert against.
      if (first && first->MergeLevel() == u->MergeLevel() && first->Index() == u->Index()) return {first, u};
      if (!first) first = u;
    }
    return {nullptr, nullptr};
  }
  int Units() {
    int n = 0;
    m.h.OnServer([&] {
      // A negative index marks a place without a unit, so it is not counted.
      for (units::Unit* u : m.server->unitManager(1).units()) n += u->Index() >= 0 ? 1 : 0;
    });
    return n;
  }
  RealMatch m;
  BaseGameManager* s = nullptr;
};

TEST(BotForms, BotMergeRefusesBusyOrUnequalUnitsAndNeverCountsTheMerge) {
  struct Case {
    const char* name;
    std::function<void(units::Unit& dragged, units::Unit& target)> set;
    bool merges;
  };
  const Case cases[] = {
      {"equal units", [](units::Unit&, units::Unit&) {}, true},
      {"dragged paused", [](units::Unit& d, units::Unit&) { d.SetAnimatorPause(true); }, false},
      {"dragged in swap sleep", [](units::Unit& d, units::Unit&) { d.IsSwitcheroSleeping = true; }, false},
      {"target inactive", [](units::Unit&, units::Unit& t) { t.SetUnitActive(false); }, false},
  };
  for (const Case& c : cases) {
    // Each case needs a fresh match, since the set-up alters a unit and a merge uses the pair up.
    BotBoard b;
    auto [d, t] = b.Pair();
    ASSERT_NE(d, nullptr) << c.name;
    const int before = b.Units();
    bool merged = false;
    b.m.h.OnServer([&] {
      // The state is set and the merge tried in one server call, so no frame can change the units
      // in between.
      c.set(*d, *t);
      merged = b.s->BotMerge(1, d, t);
    });
    EXPECT_EQ(merged, c.merges) << c.name;
    b.m.h.StepFor(0.5);
    // A merge turns two units into one, hence one fewer; a refusal leaves the count as it was.
    EXPECT_EQ(b.Units(), c.merges ? before - 1 : before) << c.name;
    EXPECT_EQ(b.s->ServertotalMergeAmount[1], 0) << c.name;
  }
}

TEST(BotForms, HackedMergeNeedsAHackedUnitAndTheHeroSpellGoesTheServersWay) {
  BotBoard b;
  auto [d, t] = b.Pair();
  ASSERT_NE(d, nullptr);
  const int before = b.Units();
  // The pair is equal in kind and level, yet without a hacked unit the merge is refused.
  b.m.h.OnServer([&] { EXPECT_FALSE(b.s->BotHackedMerge(1, d, t)); });
  b.m.h.StepFor(0.5);
  EXPECT_EQ(b.Units(), before);
  b.m.h.OnServer([&] {
    // Hacking the target alone is enough; its other two hack values are passed back unchanged.
    t->SetHackState(true, t->partialHackValue, t->hackHitChance);
    EXPECT_TRUE(b.s->BotHackedMerge(1, d, t));
  });
  b.m.h.StepFor(0.5);
  EXPECT_EQ(b.Units(), before - 1);
  EXPECT_EQ(b.s->ServertotalMergeAmount[1], 0);

  // The cast is refused while the cooldown runs, then cast once it has run out.
  ASSERT_FALSE(b.s->HeroSpellEnabled(1));
  b.m.h.OnServer([&] { b.s->BotHeroSpell(1); });
  EXPECT_EQ(b.s->ServerHeroSpellUseAmount[1], 0);
  // Player 0 keeps summoning during the wait, so the match lasts until the cooldown is over.
  b.KeepDefending(20.0);
  ASSERT_TRUE(b.s->HeroSpellEnabled(1));
  b.m.h.OnServer([&] { b.s->BotHeroSpell(1); });
  EXPECT_EQ(b.s->ServerHeroSpellUseAmount[1], 1);
  // A successful cast starts the cooldown again.
  EXPECT_FALSE(b.s->HeroSpellEnabled(1));
}

}  // namespace
}  // namespace battle::flow
