#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "battle/abilities/attacks/base_attack.h"
#include "battle/abilities/attacks/unit_attack.h"
#include "battle/abilities/effects/buffs_and_effects_manager.h"
#include "battle/abilities/effects/unit_buff_ops.h"
#include "tests/support/abilities/ability_doubles.h"

namespace battle::abilities {
namespace {

using core::UnitName;
using testing::AbilityWorld;

constexpr int kArcher = static_cast<int>(UnitName::ARCHER);
constexpr int kCobra = static_cast<int>(UnitName::COBRA);

// Damage 10, +1 a card level, +10 a merge level, +100 a power-up level, so
// every level shows in the number.
BaseAttackData Levelled() {
  BaseAttackData d;
  d.attackInterval = 1;
  d.singleDamage = 10;
  d.singleDamageUpgradeIncrease = 1;
  d.singleDamageMergeValue = 10;
  d.singleDamagePowerUpIncrease = 100;
  d.singleDamageUpgradeType = d.singleDamageMergeType = d.singleDamagePowerUpType = FLAT_ADDITION;
  d.attackIntervalUpgradeType = d.attackIntervalPowerUpType = d.attackIntervalMergeType = UNAFFECTED;
  return d;
}

// An attack that writes the kinds it is recycled with to a log that outlives it.
class LoggingAttack : public BaseAttack {
 public:
  LoggingAttack(std::vector<int>* log, const AbilityContext* c) : BaseAttack(Levelled(), c), log_(log) {}
  void Recycle(int unitIndex) override { log_->push_back(unitIndex); }

 private:
  std::vector<int>* log_;
};

// A fresh model of `kind` whose attack object only the unit owns, as the
// board builds one for every summon and merge.
units::UnitModel ModelOf(int kind, std::vector<int>* log, const AbilityContext* c) {
  units::UnitModel m;
  m.index = kind;
  m.name = "Kind" + std::to_string(kind);
  m.targeting = core::Targeting::First;
  m.animationType = core::AnimationType::Attack;
  m.attack = std::make_shared<LoggingAttack>(log, c);
  return m;
}

TEST(AttackValues, OldAttackOutlivesTheModelSwapAndIsRecycledWithTheNewKind) {
  AbilityWorld w;
  units::Unit& u = w.At(0, 0);
  auto* loop = u.GetComponent<UnitAttack>();
  std::vector<int> recycled;
  u.NewUnit(ModelOf(kArcher, &recycled, &w.context), 1, 1, 1, true, false, core::UnitAction::NONE);
  loop->UpdateAttackValues();
  ASSERT_EQ(loop->attack(), u.model.attack.get());

  // The unit drops the archer's model (and with it its only other owner)
  // before the loop sets up the new kind and recycles the old attack.
  u.NewUnit(ModelOf(kCobra, &recycled, &w.context), 1, 2, 1, true, false, core::UnitAction::MERGE);
  loop->UpdateAttackValues();
  EXPECT_EQ(recycled, std::vector<int>({kCobra}));
  EXPECT_EQ(loop->attack(), u.model.attack.get());

  // Emptied, the unit's last attack recycles with no kind and the loop holds none.
  recycled.clear();
  u.DeactivateUnit(false);
  w.Step(1.0 / 30);
  EXPECT_EQ(recycled, std::vector<int>({-1}));
  EXPECT_EQ(loop->attack(), nullptr);
  w.Step(1.0 / 30);
  EXPECT_EQ(recycled.size(), 1u);
}

TEST(AttackValues, EveryChangeOfKindOrLevelIsReadBeforeTheNextFrameEnds) {
  struct Case {
    const char* name;
    std::function<void(units::Unit&, std::vector<int>*, const AbilityContext*)> change;
    int damage;  // card 1, then the change
  };
  const Case cases[] = {
      {"summon of another kind",
       [](units::Unit& u, std::vector<int>* log, const AbilityContext* c) {
         u.NewUnit(ModelOf(kCobra, log, c), 3, 1, 1, true, false, core::UnitAction::SUMMON);
       },
       12},
      {"merge in place",
       [](units::Unit& u, std::vector<int>*, const AbilityContext*) { u.SetMergeLevelTo(4, [](units::Unit&) {}, [](units::Unit&) {}, false); },
       40},
      {"power-up of the kind",
       [](units::Unit& u, std::vector<int>*, const AbilityContext*) { u.SetUnitUpgradeLevel(kArcher, 3, false); },
       210},
      {"power-up of another kind",
       [](units::Unit& u, std::vector<int>*, const AbilityContext*) { u.SetUnitUpgradeLevel(kCobra, 3, false); },
       10},
  };
  for (const Case& c : cases) {
    AbilityWorld w;
    units::Unit& u = w.At(1, 1);
    auto* loop = u.GetComponent<UnitAttack>();
    std::vector<int> log;
    u.NewUnit(ModelOf(kArcher, &log, &w.context), 1, 1, 1, true, false, core::UnitAction::NONE);
    w.Step(1.0 / 30);
    ASSERT_EQ(loop->attack()->currentDamage, 10) << c.name;
    c.change(u, &log, &w.context);
    w.Step(1.0 / 30);
    ASSERT_EQ(loop->attack(), u.model.attack.get()) << c.name;
    EXPECT_EQ(loop->attack()->currentDamage, c.damage) << c.name;
  }
}

TEST(AttackValues, HackStateReachesTheAttackWithTheNextFrame) {
  AbilityWorld w;
  units::Unit& u = w.At(0, 1);
  std::vector<int> log;
  u.NewUnit(ModelOf(kArcher, &log, &w.context), 1, 1, 1, true, false, core::UnitAction::NONE);
  w.Step(1.0 / 30);
  u.SetHacked(true, 40, false, false, 25);
  w.Step(1.0 / 30);
  const BaseAttack* a = u.GetComponent<UnitAttack>()->attack();
  EXPECT_TRUE(a->isHacked);
  EXPECT_FLOAT_EQ(a->partialHackValue, 40);
  EXPECT_FLOAT_EQ(a->hackHitChance, 25);
}

// An emptied slot's loop drops its attack once and then leaves every frame
// at once; what changed on the slot meanwhile comes with the next kind.
TEST(AttackValues, AnEmptiedSlotStaysQuietAndTakesTheNextKindWhole) {
  AbilityWorld w;
  units::Unit& u = w.At(0, 2);
  auto* loop = u.GetComponent<UnitAttack>();
  std::vector<int> recycled;
  u.NewUnit(ModelOf(kArcher, &recycled, &w.context), 1, 1, 1, true, false, core::UnitAction::NONE);
  w.Step(1.0 / 30);
  u.DeactivateUnit(false);
  for (int i = 0; i < 5; ++i) w.Step(1.0 / 30);
  EXPECT_EQ(recycled, std::vector<int>({-1}));
  u.SetHacked(true, 40, false, false, 25);
  w.Step(1.0 / 30);
  EXPECT_EQ(loop->attack(), nullptr);
  EXPECT_EQ(recycled.size(), 1u);

  u.NewUnit(ModelOf(kCobra, &recycled, &w.context), 2, 2, 1, true, false, core::UnitAction::SUMMON);
  w.Step(1.0 / 30);
  ASSERT_EQ(loop->attack(), u.model.attack.get());
  EXPECT_EQ(loop->attack()->currentDamage, 21);
  EXPECT_TRUE(loop->attack()->isHacked);
  EXPECT_FLOAT_EQ(loop->attack()->partialHackValue, 40);
  EXPECT_FLOAT_EQ(loop->attack()->hackHitChance, 25);
}

// The unit keeps the loop and manager it was last asked for; a kept one that
// was destroyed, or one of another object, never answers for the unit.
TEST(AttackValues, KeptLoopAndManagerFollowTheObjectsComponents) {
  AbilityWorld w;
  units::Unit& u = w.At(0, 2);
  units::Unit& other = w.At(1, 2);
  UnitAttack* first = u.GetComponent<UnitAttack>();
  BuffsAndEffectsManager* firstBuffs = u.GetComponent<BuffsAndEffectsManager>();
  ASSERT_NE(first, nullptr);
  ASSERT_NE(firstBuffs, nullptr);
  EXPECT_EQ(UnitAttack::Of(u), first);
  EXPECT_EQ(ManagerOf(u), firstBuffs);
  // Another unit's slot filled with this unit's components gives its own.
  other.keptAttackLoop = u.keptAttackLoop;
  other.keptBuffs = u.keptBuffs;
  EXPECT_EQ(UnitAttack::Of(other), other.GetComponent<UnitAttack>());
  EXPECT_EQ(ManagerOf(other), other.GetComponent<BuffsAndEffectsManager>());
  EXPECT_NE(UnitAttack::Of(other), first);

  // Destroyed, they answer as the object does: until the frame ends, then
  // none, then the replacements.
  platform::engine::Object::Destroy(first);
  platform::engine::Object::Destroy(firstBuffs);
  EXPECT_EQ(UnitAttack::Of(u), first);
  EXPECT_EQ(ManagerOf(u), firstBuffs);
  w.Step(1.0 / 30);
  EXPECT_EQ(u.GetComponent<UnitAttack>(), nullptr);
  EXPECT_EQ(UnitAttack::Of(u), nullptr);
  EXPECT_EQ(ManagerOf(u), nullptr);
  auto* second = u.gameObject().AddComponent<UnitAttack>();
  auto* secondBuffs = u.gameObject().AddComponent<BuffsAndEffectsManager>();
  EXPECT_EQ(UnitAttack::Of(u), second);
  EXPECT_EQ(ManagerOf(u), secondBuffs);
}

}  // namespace
}  // namespace battle::abilities
