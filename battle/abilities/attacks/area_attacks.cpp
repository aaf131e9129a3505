/*
 * Resolves hits for attacks that reach beyond the struck enemy: splash, chain lightning and the
 * enraged or levelled variants. Each attack's SetDamage turns the levels u, m and p into cached
 * numbers, and its Damage reads that cache, so SetDamage has to run first. Damage starts with a
 * pre-pass that applies the attack's effects and may choose a one-shot kill; a chosen kill then
 * replaces ordinary damage on the struck enemy and on the others reached. Except for the ranked
 * officer, a first hit that deals less than 1 damage returns false and stops the spread.
 */
#include "battle/abilities/attacks/area_attacks.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

#include "battle/abilities/attacks/unit_targeter.h"
#include "battle/abilities/effects/buffs_and_effects_manager.h"
#include "platform/base/log.h"

namespace battle::abilities {

namespace {

// The splash share: as the general rule, but the card-level percentage term
// is cut to a whole number before it is added.
float ScaleSplashPercentage(const ScaleGroup& g, int u, int m, int p) {
  // The copy drops the percentage step once it is applied here, so ScaleValue cannot count it
  // twice. With value 10, increase 5 and u = 4 the term is 10 * 5 * 3 / 100 = 1.5, cut to 1, which
  // gives v = 11.
  ScaleGroup rest = g;
  float v = g.value;
  if (g.upgradeType == PERCENTAGE_INC) {
    v += static_cast<float>(TruncToInt(g.value * g.upgradeIncrease * static_cast<float>(u - 1) / 100.0f));
    rest.upgradeType = UNAFFECTED;
  }
  // The remaining steps add onto the card-level result.
  const float scaled = ScaleValue(rest, u, m, p);
  // Both scaled and v contain the base value, so one copy is taken out; what remains is the base,
  // the cut card-level term and whatever the other steps added.
  return scaled - g.value + v;
}

// Takes a percentage, not a fraction, and drops the remainder: 30 percent of 55 is 16.5 and gives
// 16.
int Share(float percent, int damage) {
  return TruncToInt(percent * static_cast<float>(damage) / 100.0f);
}

// Without a manager the buff is 100, which is neutral because StarDamage divides by 100.
float DamageBuffOf(const BaseAttack& a) {
  return a.buffsAndEffectsManager ? a.buffsAndEffectsManager->DamageBuff() : 100.0f;
}

}  // namespace

// ---- shared steps ----

InstaKillEffect* AreaHit::OneShotPrePass(BaseAttack& a, EnemyTarget& enemy, float effectDamage) {
  // Effects run in list order, and the walk ends at the first kill that succeeds, so effects
  // listed after it are not applied to this hit. The returned pointer still belongs to the
  // attack's list; null means no kill was chosen.
  for (const auto& e : a.effects) {
    auto* effect = dynamic_cast<Effect*>(e.get());
    if (!effect) continue;
    auto* kill = dynamic_cast<InstaKillEffect*>(effect);
    if (!kill) {
      effect->ApplyEffectTo(enemy, a.userIndex, a.UnitName, false, 0, effectDamage);
      continue;
    }
    // The roll is drawn before the boss test, so a boss uses up a random number too. Swapping the
    // two tests would shift every later roll of that sequence.
    if (!a.context().Random().KillPercentageRandomNext(a.userIndex, kill->currentChance)) continue;
    if (enemy.IsBossOrMiniBoss()) continue;
    return kill;
  }
  return nullptr;
}

void AreaHit::ApplyOneShot(BaseAttack& a, EnemyTarget& enemy, InstaKillEffect& chosen,
                           float effectDamage) {
  enemy.OneShotEffect(chosen.applierUnitName.empty() ? a.UnitName : chosen.applierUnitName,
                      a.userIndex, &chosen, a.isHacked, a.partialHackValue, effectDamage);
}

int AreaHit::PlainHit(BaseAttack& a, EnemyTarget& enemy, int damage, bool isCritical, int tower,
                      float hackHitChance) {
  return a.DealDamage(enemy, damage, isCritical, tower, hackHitChance);
}

void AreaHit::Secondaries(const BaseAttack& a, EnemyTarget& struck, float radius, TargetList& out) {
  // The MAX_TARGETS limit is passed to the gathering, before the struck enemy is removed, so that
  // enemy can take up one of the places.
  a.context().Targets().GatherEnemiesWithin(a.userIndex, struck.Position(), radius, MAX_TARGETS, out);
  const int16_t id = struck.EnemyID();
  // Comparing ids as well as pointers also drops a different object that carries the struck
  // enemy's id, which keeps it from being hit twice.
  std::erase_if(out, [&](EnemyTarget* e) { return !e || e == &struck || e->EnemyID() == id; });
}

bool AreaHit::HitStruck(BaseAttack& a, EnemyTarget& enemy, InstaKillEffect* oneShot, float oneShotDamage,
                        int damage, bool isCritical, int tower, float hackHitChance) {
  if (oneShot) {
    ApplyOneShot(a, enemy, *oneShot, oneShotDamage);
    return true;
  }
  // A one-shot always counts as a landed hit, while a plain hit counts only if DealDamage reports
  // at least 1. Callers use this answer to decide whether to spread.
  return PlainHit(a, enemy, damage, isCritical, tower, hackHitChance) >= 1;
}

void AreaHit::HitSecondaries(BaseAttack& a, std::span<EnemyTarget* const> around, InstaKillEffect* oneShot,
                             float oneShotDamage, int damage, int tower, float hackHitChance) {
  // The position in the list selects the critical flag, so reordering the list changes which
  // enemies take critical hits.
  for (size_t i = 0; i < around.size(); ++i) {
    if (oneShot)
      ApplyOneShot(a, *around[i], *oneShot, oneShotDamage);
    else
      PlainHit(a, *around[i], damage, SecondaryCritical(a, tower, i), tower, hackHitChance);
  }
}

void AreaHit::LatestFirst(std::span<EnemyTarget*> enemies) {
  // A stable insertion sort: the lists are short, and the library's stable
  // sort would take a buffer from the heap for each.
  for (size_t i = 1; i < enemies.size(); ++i) {
    EnemyTarget* e = enemies[i];
    // Sorts by the size of the id, largest first, ignoring its sign: 3, -7, 5 becomes -7, 5, 3.
    // The strict comparison below leaves equal keys in their gathered order.
    const int key = std::abs(e->EnemyID());
    size_t j = i;
    for (; j > 0 && std::abs(enemies[j - 1]->EnemyID()) < key; --j) enemies[j] = enemies[j - 1];
    enemies[j] = e;
  }
}

bool AreaHit::SecondaryCritical(const BaseAttack& a, int tower, size_t i) {
  // Enemies past the last flag are never critical; the test also keeps the shift below within the
  // flag range.
  if (i >= CRITICAL_FLAGS) return false;
  const uint8_t bits = a.context().Network().GetSplashCriticalState(a.userIndex, tower);
  // Bit i belongs to the i-th secondary: with bits 101 in binary, the first and third are critical
  // and the second is not.
  return (bits >> i) & 1u;
}

// ---- splash ----

void SplashAttack::SetDamage(int u, int m, int p, units::Unit* unit) {
  currentSplashPercentage = ScaleSplashPercentage(splashData.percentage, u, m, p);
  BaseAttack::SetDamage(u, m, p, unit);
}

bool SplashAttack::Damage(EnemyTarget& enemy, bool isCritical, int tower, bool) {
  InstaKillEffect* oneShot = AreaHit::OneShotPrePass(*this, enemy, 0);
  if (!AreaHit::HitStruck(*this, enemy, oneShot, static_cast<float>(currentDamage), currentDamage, isCritical, tower,
                          hackHitChance))
    return false;
  TargetRoom room;
  TargetList& around = room.list();
  AreaHit::Secondaries(*this, enemy, RADIUS, around);
  // Has to come before the hits, because the critical flags are matched to positions in the sorted
  // list.
  AreaHit::LatestFirst(around);
  context().Effects().SpawnBlast("FireBlastFX", enemy.Position());
  const int share = Share(currentSplashPercentage, currentDamage);
  AreaHit::HitSecondaries(*this, around, oneShot, static_cast<float>(currentDamage), share, tower, hackHitChance);
  return true;
}

// ---- chain ----

platform::Result<void> ChainAttackData::Validate() const {
  // The max with 0 matters: a negative count cast to size_t would become huge and refuse the
  // record. A count of 3.7 is cut to 3 and needs three shares.
  if (chainDamagePercentages.size() < static_cast<size_t>(std::max(0, TruncToInt(numberOfChainTargets))))
    return platform::Fail("ability.missing_value",
                          "chainDamagePercentages: fewer shares than chain targets");
  return platform::Ok();
}

void ChainAttack::SetDamage(int u, int m, int p, units::Unit* unit) {
  currentChainDamage = TruncToInt(ScaleValue(chainData.chainDamage, u, m, p));
  BaseAttack::SetDamage(u, m, p, unit);
}

bool ChainAttack::Damage(EnemyTarget& enemy, bool isCritical, int tower, bool) {
  InstaKillEffect* oneShot = AreaHit::OneShotPrePass(*this, enemy, 0);
  // Locals, not the members: a hit may end in another chain of this same
  // attack (a death that sets off more hits), which must not overwrite the
  // targets this loop still walks.
  TargetRoom room;
  TargetList& targets = room.list();
  if (targeting) {
    // The enemies to damage come from the targeter; the enemy passed in is used only for the
    // pre-pass. Without a targeter the list stays empty, nothing is damaged and the method still
    // returns true.
    targeting->GetTargetsAfterAttackAnimation(TruncToInt(chainData.numberOfChainTargets), targets);
    std::erase_if(targets, [](EnemyTarget* t) { return !t || !t->IsAlive(); });
  }
  std::vector<platform::Vector3> points;
  points.reserve(targets.size());
  const size_t shares = chainData.chainDamagePercentages.size();
  // The share depends on the place in the chain. With shares 100 and 70 and damage 50, the targets
  // take 50, then 35, and any further one 0.
  auto shareOf = [&](size_t i) {
    return i < shares ? Share(chainData.chainDamagePercentages[i], currentDamage) : 0;
  };
  for (size_t i = 0; i < targets.size(); ++i) {
    // The point is stored before the hit, so the bolt is drawn where the target stood even if the
    // hit changes it. With a one-shot this loop only collects points, and the kills follow after
    // the bolt is spawned.
    points.push_back(targets[i]->HitPoint());
    if (oneShot) continue;
    const bool critical = AreaHit::SecondaryCritical(*this, tower, i);
    const int given = AreaHit::PlainHit(*this, *targets[i], shareOf(i), critical, tower, hackHitChance);
    // Only the first target can stop the chain; a later one that takes no damage is passed over.
    // The stored path then holds just that first point.
    if (i == 0 && given < 1) {
      targetList = std::move(points);
      return false;
    }
  }
  // Copied, not moved, because the next call still draws from the local points.
  targetList.assign(points.begin(), points.end());
  context().Effects().SpawnBoltLightning(points);
  if (oneShot)
    for (size_t i = 0; i < targets.size(); ++i)
      AreaHit::ApplyOneShot(*this, *targets[i], *oneShot, static_cast<float>(shareOf(i)));
  (void)isCritical;
  return true;
}

// ---- paladin ----

void PaladinAttack::SetDamage(int u, int m, int p, units::Unit* unit) {
  currentSplashValue = TruncToInt(ScaleValue(splashData.percentage, u, m, p));
  currentBuffValue = ScaleValue(data.buffValue, u, m, p);
  currentDuration = ScaleValue(data.duration, u, m, p);
  BaseAttack::SetDamage(u, m, p, unit);
}

bool PaladinAttack::Damage(EnemyTarget& enemy, bool isCritical, int tower, bool) {
  // The buff is a percentage of the whole damage, not an addition. With damage 40 and buff 150 the
  // enraged hit is 60, and a splash value of 50 then gives the others 30, since their share is
  // taken from the enraged hit.
  const int enragedHit = Share(currentBuffValue, currentDamage);
  const int hit = isEnraged ? enragedHit : currentDamage;
  InstaKillEffect* oneShot = AreaHit::OneShotPrePass(*this, enemy, static_cast<float>(currentDamage));
  if (!AreaHit::HitStruck(*this, enemy, oneShot, static_cast<float>(hit), hit, isCritical, tower,
                          HACK_HIT_CHANCE))
    return false;
  if (!isEnraged) return true;
  context().Effects().SpawnBlast("PaladinBlastFX", enemy.Position());
  TargetRoom room;
  TargetList& around = room.list();
  AreaHit::Secondaries(*this, enemy, RADIUS, around);
  const int share = Share(static_cast<float>(currentSplashValue), enragedHit);
  AreaHit::HitSecondaries(*this, around, oneShot, static_cast<float>(enragedHit), share, tower, HACK_HIT_CHANCE);
  return true;
}

// ---- dwarves ----

float DwarfAttack::EnragedInterval() const {
  // The speed buff divides the interval: 1.5 seconds with a buff of 50 becomes 1.5 / 1.5 = 1
  // second.
  return areDwarvesEnraged ? defaultAttackInterval / (speedBuffValue / 100.0f + 1.0f)
                           : defaultAttackInterval;
}

void DwarfAttack::SetDamage(int u, int m, int p, units::Unit* unit) {
  // The default interval and the speed buff must be set before EnragedInterval reads them, and
  // attackInterval before it is written to the unit.
  defaultAttackInterval = SpeedDividedInterval(u, m, p);
  speedBuffValue = ScaleValue(data.speedBuffValue, u, m, p);
  attackInterval = EnragedInterval();
  WriteIntervalToUnit(unit);
  currentDamage = CalculateSingleDamage(u, m, p);
}

void DwarfAttack::SetEnrageActive(bool active, bool isAwakened, float extraSplashValue) {
  areDwarvesEnraged = active;
  areDwarvesAwakened = isAwakened;
  ExtraSplashValue = extraSplashValue;
  // Recomputed from the default interval rather than the current one, so repeated calls do not
  // stack the speed-up.
  attackInterval = EnragedInterval();
}

bool DwarfAttack::Damage(EnemyTarget& enemy, bool isCritical, int tower, bool) {
  InstaKillEffect* oneShot = AreaHit::OneShotPrePass(*this, enemy, 0);
  if (!AreaHit::HitStruck(*this, enemy, oneShot, static_cast<float>(currentDamage), currentDamage, isCritical, tower,
                          hackHitChance))
    return false;
  if (!areDwarvesEnraged) return true;
  TargetRoom room;
  TargetList& around = room.list();
  AreaHit::Secondaries(*this, enemy, RADIUS, around);
  context().Effects().SpawnBlast(areDwarvesAwakened ? "DwarfMergeBlastFX" : "DwarfBlastFX",
                                 enemy.Position());
  // The awakened extra is added in percentage points: 20 plus 15 gives 35, which is 28 at damage
  // 80.
  const float pct = splashDamageBuffValue + (areDwarvesAwakened ? ExtraSplashValue : 0.0f);
  const int share = Share(pct, currentDamage);
  AreaHit::HitSecondaries(*this, around, oneShot, static_cast<float>(currentDamage), share, tower, hackHitChance);
  return true;
}

// ---- blackjack ----

void BlackjackAttack::SetDamage(int u, int m, int p, units::Unit* unit) {
  BaseAttack::SetDamage(u, m, p, unit);
  // Levels count from 1, so u = 1 and p = 1 add nothing to the configured value.
  damageIncreasePerStar = data.damageIncreasePerStar +
                          damageIncreaseStarPowerupValue * static_cast<float>(p - 1) +
                          damageIncreaseStarUpgradeValue * static_cast<float>(u - 1);
}

int BlackjackAttack::StarDamage(float damageBuff) const {
  // The buff here scales only the star part. With damage 50, 10 per star, 3 stars and a buff of
  // 120, the result is 50 + 36 = 86.
  return currentDamage +
         TruncToInt(damageIncreasePerStar * static_cast<float>(BlackjackStarCount) * damageBuff / 100.0f);
}

bool BlackjackAttack::Damage(EnemyTarget& enemy, bool isCritical, int tower, bool) {
  // Read before the pre-pass, so effects applied there cannot change the buff used for this hit or
  // its splash.
  const float buff = DamageBuffOf(*this);
  InstaKillEffect* oneShot = AreaHit::OneShotPrePass(*this, enemy, 0);
  if (!AreaHit::HitStruck(*this, enemy, oneShot, static_cast<float>(currentDamage), StarDamage(buff), isCritical, tower,
                          hackHitChance))
    return false;
  if (!AreBlackJacksEnraged) return true;
  TargetRoom room;
  TargetList& around = room.list();
  AreaHit::Secondaries(*this, enemy, RADIUS, around);
  context().Effects().SpawnBlast("BlackjackBlastVFX", enemy.Position());
  // The splash is the full star damage, not a share. The second ability raises the buff and so
  // only the star part: 120 plus 50 turns the 86 above into 50 + 51 = 101.
  const int splash = StarDamage(buff + (isSecondAbilityEnabled ? abilitySplashDamageBuffValue : 0.0f));
  AreaHit::HitSecondaries(*this, around, oneShot, static_cast<float>(currentDamage), splash, tower, hackHitChance);
  return true;
}

// ---- ranked officer ----

void RankedOfficerAttack::SetDamage(int u, int m, int p, units::Unit* unit) {
  // Merge level alone switches these three on, and they are decided again at every call.
  isStunEnabled = m >= STUN_MERGE_LEVEL;
  isOneshotEnabled = m >= ONESHOT_MERGE_LEVEL;
  isSplashEnabled = m >= SPLASH_MERGE_LEVEL;
  effect.SetContext(&context());
  // The first ability's flag is read here, so a change to it reaches the effect only at the next
  // SetDamage.
  effect.SetEffect(u, m, p, isFirstAbilityEnabled ? firstAbilityValue : 0.0f);
  stunChance = static_cast<float>(TruncToInt(ScaleValue(stunData.stunChance, u, m, p)));
  stunDuration = static_cast<float>(TruncToInt(ScaleValue(stunData.stunDuration, u, m, p)));
  stunStackDurationDecrease = stunData.stunStackDurationDecrease.value;
  BaseAttack::SetDamage(u, m, p, unit);
}

void RankedOfficerAttack::OwnEffects(EnemyTarget& enemy) {
  if (isOneshotEnabled) {
    effect.SetContext(&context());
    effect.ApplyEffectTo(enemy, userIndex, UnitName, false, 0, 0);
    platform::log::Info("Effect chance : {}", effect.currentChance);
  }
  if (isStunEnabled && context().Random().StunChanceRandomNext(userIndex, stunChance)) {
    float d = stunDuration;
    const int stack = enemy.GetCurrentStunStack();
    // The per-stack value is added, so it shortens the stun only when negative: 3 seconds with
    // -0.5 and a stack of 2 gives 2. The floor of 0 prevents a negative duration.
    if (stack > 0) d = std::max(0.0f, stunDuration + stunStackDurationDecrease * static_cast<float>(stack));
    enemy.GetStunnedForDuration(userIndex, d, true, UnitName);
  }
}

bool RankedOfficerAttack::Damage(EnemyTarget& enemy, bool isCritical, int tower, bool) {
  // The officer's own effects come before the pre-pass and the hit, and the hit's result is not
  // checked, so the splash goes ahead even when no damage was dealt.
  OwnEffects(enemy);
  InstaKillEffect* oneShot = AreaHit::OneShotPrePass(*this, enemy, 0);
  if (oneShot)
    AreaHit::ApplyOneShot(*this, enemy, *oneShot, static_cast<float>(currentDamage));
  else
    AreaHit::PlainHit(*this, enemy, currentDamage, isCritical, tower, hackHitChance);
  if (!isSplashEnabled) return true;
  TargetRoom room;
  TargetList& around = room.list();
  AreaHit::Secondaries(*this, enemy, RADIUS, around);
  context().Effects().SpawnBlast("RankedOfficerBlastVFX", enemy.Position());
  const float a = isSecondAbilityEnabled ? secondAbilityValue : 0.0f;
  // Secondaries take full damage by default, and the ability adds to that: a value of 50 at damage
  // 80 gives 120.
  const int share = TruncToInt((a + 100.0f) / 100.0f * static_cast<float>(currentDamage));
  // Does the work of HitSecondaries in its own loop because each enemy must also get the officer's
  // own effects, with its own rolls, just before its hit.
  for (size_t i = 0; i < around.size(); ++i) {
    OwnEffects(*around[i]);
    if (oneShot)
      AreaHit::ApplyOneShot(*this, *around[i], *oneShot, static_cast<float>(currentDamage));
    else
      AreaHit::PlainHit(*this, *around[i], share, AreaHit::SecondaryCritical(*this, tower, i), tower,
                        hackHitChance);
  }
  return true;
}

}  // namespace battle::abilities
