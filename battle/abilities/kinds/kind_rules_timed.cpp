// The kinds that act on timers of their own once they stand on the board
// (Chef, Werewolf, Fear unit), the Black Widow's magnet at its slot and the
// Switchero's sleep and shield after a switch. Each timer runs on the server and, for display, on every client;
// what changes the match (levels, removals, records) is the server's.
#include <algorithm>

#include "battle/abilities/attacks/bonus_attacks.h"
#include "battle/abilities/attacks/effect_attacks.h"
#include "battle/abilities/attacks/timed_attacks.h"
#include "battle/abilities/effects/hit_effects.h"
#include "battle/abilities/kinds/kind_rules.h"
#include "battle/abilities/kinds/kind_rules_parts.h"
#include "battle/abilities/projectiles/traps.h"
#include "battle/enemies/spawner.h"
#include "platform/engine/game_object.h"
#include "platform/base/log.h"
#include "platform/tween/runner.h"

namespace battle::abilities {

using namespace kind_parts;

namespace {
platform::tween::TweenRunner& Runner() { return platform::tween::TweenRunner::Current(); }

// A timer that would end as it starts repeats without time passing.
bool UsableTimer(float seconds, const char* what) {
  if (seconds > 0) return true;
  platform::log::Warn("{} timer of {} s is not started", what, seconds);
  return false;
}

// A new kind timer waits while the unit is paused, as the others do.
void StartKindTimer(Unit& unit, platform::tween::Tween timer) {
  unit.SetKindTimer(std::move(timer));
  if (unit.IsAnimatorPaused) unit.PauseTimer();
}
}  // namespace

// ---- Switchero ----

void KindRules::SwitcheroEffect(UnitManager& manager, Unit& switchero, Unit& other) {
  auto* effect = EffectOf<abilities::SwitcheroEffect>(switchero);
  const float sleepTime = effect ? effect->SleepTime() : 0;
  const float shieldTime = effect ? effect->ShieldTime() : 0;
  UnitManager* m = &manager;

  Unit* s = &switchero;
  switchero.EditTimers().switcheroSleepTween.Kill();
  switchero.SwitcheroMoveBlocked = true;
  switchero.SetSwitcheroSleep(true);
  switchero.EditTimers().switcheroSleepTween = Runner().DelayedCall(sleepTime, [m, s] {
    s->SetSwitcheroSleep(false);
    s->SwitcheroMoveBlocked = false;
    if (Server(*m)) m->context().Network().SetSwitcheroSleeping(m->userIndex(), s->TowerIndex(), false);
  });

  Unit* o = &other;
  other.EditTimers().switcheroShieldTween.Kill();
  manager.context().Buffs().RemoveClockBuffs(other);
  other.switcheroShield = true;
  other.EditTimers().switcheroShieldTween = Runner().DelayedCall(shieldTime, [m, o] {
    o->switcheroShield = false;
    m->context().Buffs().ApplyClockBuffs(*o);
    m->ProcessOnSummonGridBuffs(*o);
  });
}

// ---- Chef ----

void KindRules::ChefEffect(UnitManager& manager, Unit& unit) {
  auto* chef = AttackOf<ChefAttack>(unit);
  if (!chef || unit.KindTimer().IsActive()) return;
  chef->SetDamage(unit.RankLevel(), unit.MergeLevel(), unit.PowerUpLevel(), &unit);
  const float total = chef->ChefTimerValue(), step = chef->BuffTimerValue();
  if (!UsableTimer(total, "Chef")) return;
  const int steps = step > 0 ? static_cast<int>(total / step) : 0;
  Unit* u = &unit;
  UnitManager* m = &manager;
  platform::tween::Sequence timer = Runner().NewSequence();
  for (int i = 0; i < steps; ++i) {
    timer.AppendInterval(step);
    timer.AppendCallback([u] {
      if (auto* a = AttackOf<ChefAttack>(*u)) a->ToggleGrowBuff();
    });
  }
  timer.AppendInterval(std::max(0.0f, total - static_cast<float>(steps) * step));
  timer.AppendCallback([this, m, u] { ChefEnrageEnd(*m, *u); });
  StartKindTimer(unit, timer);
}

void KindRules::ChefEnrageEnd(UnitManager& manager, Unit& unit) {
  if (unit.IsEmptyUnit() || unit.Index() != K(UnitName::CHEF)) return;
  unit.KindTimer().Kill();
  // The server's removal or level change reaches the clients as a record,
  // whose replay ends or lowers their copy (and starts its timer again).
  if (!Server(manager)) return;
  if (unit.MergeLevel() <= 1) {
    manager.DestroyUnit(unit, true);
    return;
  }
  if (auto* a = AttackOf<ChefAttack>(unit)) a->ResetChef();
  manager.context().Buffs().RemoveClockBuffs(unit);
  manager.SetUnitMergelevelFunctions(unit, unit.MergeLevel() - 1, false);
  manager.context().Buffs().ApplyClockBuffs(unit);
}

// ---- Werewolf ----

void KindRules::SetWereWolfRage(UnitManager& manager, Unit& unit, bool enraged) {
  auto* a = AttackOf<WereWolfAttack>(unit);
  if (!a) return;
  a->isEnraged = enraged;
  unit.kindState.isEnraged = enraged;
  // The attack adds its rage speed once as the rage starts and takes it
  // back once as it ends.
  a->SetDamage(unit.RankLevel(), unit.MergeLevel(), unit.PowerUpLevel(), &unit);
  manager.context().Buffs().UpdateAttackValues(unit);
}

void KindRules::WereWolfEffect(UnitManager& manager, Unit& unit) {
  auto* wolf = AttackOf<WereWolfAttack>(unit);
  if (!wolf || unit.Index() != K(UnitName::WEREWOLF) || unit.KindTimer().IsActive()) return;
  Unit* u = &unit;
  UnitManager* m = &manager;
  auto rage = [this, m, u](bool enraged) { SetWereWolfRage(*m, *u, enraged); };
  // A loop cut short (a level change in place) starts calm again.
  if (wolf->isEnraged) rage(false);
  wolf->SetDamage(unit.RankLevel(), unit.MergeLevel(), unit.PowerUpLevel(), &unit);
  const float interval = wolf->BuffInterval(), duration = wolf->BuffDuration();
  if (!UsableTimer(interval + std::max(0.0f, duration), "Werewolf")) return;
  platform::tween::Sequence timer = Runner().NewSequence();
  timer.AppendInterval(std::max(0.0f, interval));
  timer.AppendCallback([rage] { rage(true); });
  timer.AppendInterval(std::max(0.0f, duration));
  timer.AppendCallback([this, m, u, rage] {
    rage(false);
    u->KindTimer().Kill();
    WereWolfEffect(*m, *u);
  });
  StartKindTimer(unit, timer);
}

// ---- Fear unit ----

void KindRules::StartScarecrowTimer(UnitManager& manager, Unit& unit) {
  auto* fear = EffectOf<FearEffect>(unit);
  if (!fear || !AttackOf<FearAttack>(unit) || unit.KindTimer().IsActive()) return;
  const float cooldown = fear->Cooldown();
  if (!UsableTimer(cooldown, "Fear")) return;
  Unit* u = &unit;
  StartKindTimer(unit, Runner()
                           .DelayedCall(cooldown,
                                        [u] {
                                          if (auto* a = AttackOf<FearAttack>(*u)) a->ReadyFearAttack();
                                        })
                           .SetLoops(-1));
}

// ---- Black Widow ----

// Every process places the magnet at its widow's slot; only the server's
// slows enemies (Magnet). A client's widow carries no magnet effect: its
// magnet keeps the pooled object's size.
void KindRules::ProcessMagnet(UnitManager& manager, Unit& unit) {
  auto* effect = EffectOf<MagnetEffect>(unit);
  enemies::Spawner* spawner = effect && effect->context().spawner ? effect->context().spawner : spawner_;
  if (!spawner || (!effect && Server(manager))) return;
  platform::engine::GameObject*& object = State(manager).magnets[&unit];
  if (!object) object = spawner->SpawnEffect(enemies::EffectTakers::Magnet, unit.WorldPosition());
  if (auto* magnet = object && effect ? object->GetComponent<Magnet>() : nullptr)
    magnet->SetMagnet(effect->CurrentRadius(), effect->CurrentSlowPercentage());
}

void KindRules::DisableMagnet(UnitManager& manager, Unit& unit) {
  auto& magnets = State(manager).magnets;
  auto it = magnets.find(&unit);
  if (it == magnets.end()) return;
  platform::engine::GameObject* object = it->second;
  magnets.erase(it);
  if (!object) return;
  if (auto* magnet = object->GetComponent<Magnet>()) magnet->DisableMagnet();
  auto* effect = EffectOf<MagnetEffect>(unit);
  enemies::Spawner* spawner = effect && effect->context().spawner ? effect->context().spawner : spawner_;
  if (spawner) {
    spawner->RecycleObject(object, false);
  } else {
    object->SetActive(false);
  }
}

}  // namespace battle::abilities
