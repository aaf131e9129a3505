/*
 * Runs full matches with a server and two clients, and checks that power-up levels and the attack
 * numbers they lead to agree on both sides, and that a modifier's damage buff starts and ends on
 * time. A test waits until play begins, summons units, grants mana, powers up and then steps the
 * harness so that messages arrive before it compares. AttackNumbers supplies the reference values
 * by building a new attack from the project content, apart from the attack the unit itself runs.
 */
#include <gtest/gtest.h>

#include <utility>

#include "battle/abilities/attacks/ability_factories.h"
#include "battle/abilities/effects/buffs.h"
#include "battle/abilities/effects/buffs_and_effects_manager.h"
#include "battle/abilities/effects/unit_buff_ops.h"
#include "battle/units/unit.h"
#include "battle/units/unit_manager.h"
#include "tests/support/flow/real_match.h"

namespace battle::flow {
namespace {

using flow_test::ProjectContent;
using flow_test::RealMatch;

// Damage and interval of a fresh attack of `kind` at these levels, unbuffed.
std::pair<int, float> AttackNumbers(int kind, int rank, int merge, int powerUp) {
  // A kind without a record, or one for which the factory makes no attack, gives {-1, -1}.
  const core::lobby::UnitSerializable* record = ProjectContent().lobby.Unit(kind);
  if (!record) return {-1, -1};
  auto attack = abilities::AbilityFactory().CreateUnitAction(*record, false);
  if (!attack) return {-1, -1};
  // The levels enter through this call, so the numbers are read only after it.
  attack->SetDamage(rank, merge, powerUp, nullptr);
  return {attack->currentDamage, attack->attackInterval};
}

// Depends on nothing but the unit's kind and its three levels, so a server unit and its mirror on
// a client give equal pairs when those agree.
std::pair<int, float> AttackNumbers(const units::Unit& u) {
  return AttackNumbers(u.Index(), u.RankLevel(), u.MergeLevel(), u.PowerUpLevel());
}

void StepUntilPlaying(RealMatch& m) {
  BaseGameManager* s = m.ServerManager();
  ASSERT_TRUE(m.h.StepUntil([&] { return s->IsPlaying.Get(); }, 10));
}

// The first unit on player p's server board; its slot in the deck.
std::pair<units::Unit*, int> FirstUnit(RealMatch& m, int p) {
  // A null unit with slot -1 means an empty board; callers assert on the pointer before using the
  // slot.
  return m.h.OnServer([&]() -> std::pair<units::Unit*, int> {
    units::UnitManager& um = m.server->unitManager(p);
    for (units::Unit* u : um.board().ActiveUnits()) return {u, um.GetDeckIndexByUnitIndex(u->Index())};
    return {nullptr, -1};
  });
}

TEST(PowerUps, BothPhonesHoldTheServersLevelsAfterThePersonsAndTheBotsPowerUps) {
  RealMatch m;
  m.Start(777, {{{0, 1, 2, 3, 4}, {1, 2, 3, 12, 0}}});
  StepUntilPlaying(m);
  BaseGameManager* s = m.ServerManager();
  // The two players take different routes here: player 0 sends commands from a client, while
  // player 1 is driven by the server's bot calls. Both must end in the same state on the clients.
  m.AsPlayer(0, [](flow_test::ScriptedPlayer& p) { p.CmdSummon(); });
  m.h.OnServer([&] { s->BotSummon(1); });
  m.h.StepFor(0.5);
  const auto [personUnit, personSlot] = FirstUnit(m, 0);
  const auto [botUnit, botSlot] = FirstUnit(m, 1);
  ASSERT_NE(personUnit, nullptr);
  ASSERT_NE(botUnit, nullptr);
  // Mana comes before the upgrades so that neither is turned down for lack of it.
  m.h.OnServer([&] {
    s->UpdateMana(1000, 0);
    s->UpdateMana(1000, 1);
  });
  m.AsPlayer(0, [&](flow_test::ScriptedPlayer& p) { p.CmdUpgradeUnit(static_cast<uint8_t>(personSlot)); });
  m.h.StepFor(0.3);
  ASSERT_TRUE(m.h.OnServer([&] { return s->BotUpgrade(1, botSlot); }));
  m.h.StepFor(0.5);

  const std::pair<units::Unit*, int> powered[] = {{personUnit, personSlot}, {botUnit, botSlot}};
  for (int p = 0; p < 2; ++p) {
    auto [serverUnit, slot] = powered[p];
    const int serverLevel = m.h.OnServer([&] { return m.server->unitManager(p).ReturnUpgradeLevel(slot); });
    EXPECT_EQ(serverLevel, 2) << "player " << p;
    EXPECT_EQ(serverUnit->PowerUpLevel(), 2) << "player " << p;
    const std::pair<int, float> truth = AttackNumbers(*serverUnit);
    // The server's own attack runs on these numbers.
    ASSERT_NE(serverUnit->model.attack, nullptr);
    EXPECT_EQ(serverUnit->model.attack->currentDamage, truth.first) << "player " << p;
    // The unit's place on the server board is what finds its mirror on each client, since the two
    // sides hold separate unit objects.
    const units::GridSlot& at = m.h.OnServer([&]() -> const units::GridSlot& {
      return m.server->unitManager(p).board().GetGridSlot(*serverUnit);
    });
    for (int c = 0; c < 2; ++c) {
      // A client numbers players from its own side, with itself as 0. On client 1, player 1 is
      // therefore local 0 and player 0 is local 1.
      const int local = p == c ? 0 : 1;
      m.h.OnClient(c, [&] {
        units::UnitManager& um = m.clients[static_cast<size_t>(c)]->unitManager(local);
        EXPECT_EQ(um.ReturnUpgradeLevel(slot), serverLevel) << "client " << c << ", player " << p;
        const units::Unit* mirror = um.board().GetUnit(at.x, at.y);
        ASSERT_NE(mirror, nullptr);
        EXPECT_EQ(mirror->Index(), serverUnit->Index());
        EXPECT_EQ(mirror->PowerUpLevel(), serverUnit->PowerUpLevel()) << "client " << c << ", player " << p;
        EXPECT_EQ(AttackNumbers(*mirror), truth) << "client " << c << ", player " << p;
      });
    }
  }
  // Repeated messages raise a phone's copy one level each, only up to the
  // level they name, and never past 5.
  struct Round {
    std::vector<int> levels;
    int shown;
  };
  // The rounds build on each other, starting from level 2. {2, 2} changes nothing; in {3, 3} the
  // first message raises the copy to 3 and the second finds it there; in the last round two
  // messages take it from 3 to 4 to 5, and the rest, including the 6, leave it at 5.
  for (const Round& r : {Round{{2, 2}, 2}, Round{{3, 3}, 3}, Round{{5, 5, 5, 5, 6}, 5}}) {
    for (int level : r.levels)
      m.h.OnServer([&] { s->RpcUpgradeUnit(0, static_cast<uint8_t>(personSlot), static_cast<uint8_t>(level)); });
    m.h.StepFor(0.3);
    for (int c = 0; c < 2; ++c)
      EXPECT_EQ(m.h.OnClient(c, [&] {
        // The upgraded card belongs to player 0, who is local 0 on client 0 and local 1 on client
        // 1.
        return m.clients[static_cast<size_t>(c)]->unitManager(c == 0 ? 0 : 1).ReturnUpgradeLevel(personSlot);
      }), r.shown) << "client " << c << " after level " << r.levels.back();
  }
}

TEST(PowerUps, PowerOfUpgradeLendsEveryUnitOfTheCardOneDamageBuffForItsDurationAndKeepsClockSlows) {
  struct Case {
    const char* name;
    bool clocked, shielded;  // a Clock's slow on the first unit; a shield that kept it off
  };
  for (const Case& c : {Case{"plain", false, false}, Case{"clocked", true, false}, Case{"shielded", true, true}}) {
    const bool clocked = c.clocked;
    RealMatch m;
    // One kind in every slot: every unit on the board is of the powered-up card.
    m.Start(778, {{{1, 1, 1, 1, 1}, {1, 2, 3, 12, 0}}});
    StepUntilPlaying(m);
    BaseGameManager* s = m.ServerManager();
    units::ArenaModifierState modifier;
    modifier.id = 1;
    modifier.type = units::ModifierTypes::POWER_OF_UPGRADE;
    // 30 is added to the damage percentage, and the buff lasts 4 seconds. The checks below bracket
    // that end at 3.8 and 4.2 seconds.
    modifier.modifierValues = {{"damage_buff", 30}, {"effect_duration", 4}};
    std::vector<units::Unit*> units;
    m.h.OnServer([&] {
      s->SetCurrentModifier(modifier);
      for (int i = 0; i < 3; ++i) s->BotSummon(0);
      s->UpdateMana(1000, 0);
    });
    m.h.StepFor(0.5);
    m.h.OnServer([&] { units = m.server->unitManager(0).board().ActiveUnits(); });
    ASSERT_EQ(units.size(), 3u) << c.name;
    auto* clockedManager = abilities::ManagerOf(*units[0]);
    ASSERT_NE(clockedManager, nullptr);
    if (clocked) {
      m.h.OnServer([&] {
        // The shield has to be up before the slow is added, because it is meant to keep that slow
        // off the unit's speed.
        units[0]->isPeacemakerShieldActive = c.shielded;
        abilities::SpeedBuffData d;
        d.speedBuffValue = -30;
        auto slow = std::make_shared<abilities::SpeedBuff>(d);
        slow->currentSpeedBuff = -30;
        auto clock = std::make_shared<abilities::ClockBuff>(slow);
        clock->SetApplierId(1, 4);
        clock->SetMergeLevel(6);
        abilities::AddBuff(*units[0], clock);
      });
    }
    // Taken after the slow and before the power-up, so later differences come from the power-up
    // alone. A slowed unit starts at 100 - 30 = 70 and must stay there.
    std::vector<std::pair<float, float>> before;  // damage and speed percentages
    for (units::Unit* u : units) before.emplace_back(abilities::ManagerOf(*u)->DamageBuff(), abilities::ManagerOf(*u)->SpeedBuff());
    if (clocked) { EXPECT_FLOAT_EQ(before[0].second, c.shielded ? 100 : 70) << c.name; }
    ASSERT_EQ(m.h.OnServer([&] { return s->UpgradeUpdateServer(0, 0); }), 2);
    auto expectBuffs = [&](float extraDamage, const char* when) {
      for (size_t i = 0; i < units.size(); ++i) {
        const auto* b = abilities::ManagerOf(*units[i]);
        EXPECT_FLOAT_EQ(b->DamageBuff(), before[i].first + extraDamage) << when << " unit " << i << " " << c.name;
        EXPECT_FLOAT_EQ(b->SpeedBuff(), before[i].second) << when << " unit " << i << " " << c.name;
      }
    };
    expectBuffs(30, "at once");
    // The duration ignores the time scale.
    m.h.OnServer([&] { m.h.server().time().SetTimeScale(0.5f); });
    // At half scale, a scaled timer would have counted only about 2.1 seconds by the last check,
    // and the buff would still be on.
    m.h.StepFor(3.8);
    expectBuffs(30, "before the end");
    m.h.StepFor(0.4);
    expectBuffs(0, "after the end");
    // The shielded unit also reports the debuff although its speed stayed at 100: it holds the
    // slow without feeling it. The end of the damage buff must remove neither the debuff nor the
    // shield.
    EXPECT_EQ(clockedManager->HasClockDebuff(), clocked) << c.name;
    EXPECT_EQ(units[0]->isPeacemakerShieldActive, c.shielded) << c.name;
  }
}

}  // namespace
}  // namespace battle::flow
