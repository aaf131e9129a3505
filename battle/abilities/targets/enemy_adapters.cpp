/*
 * Lets abilities act on enemies through targets that stand for one life of a pooled enemy.
 * EnemyAdapter forwards calls to its enemy and answers with zero, false or nothing when enemy()
 * gives none. ActiveTargetsAdapter turns the enemy lists into such targets: its queries go through
 * Wrap, which finds the life's adapter, reuses an idle one or makes a new one. A HeldTarget counts
 * its hold on an adapter, which blocks reuse and lets the adapter outlive the lists. Epochs tell
 * adapters of the present lists from those kept on an enemy by others or before a Reset.
 */
#include "battle/abilities/targets/enemy_adapters.h"

#include <algorithm>
#include <atomic>
#include <typeinfo>

#include "battle/abilities/effects/hit_effects.h"

namespace battle::abilities {

EnemyAdapter::EnemyAdapter(enemies::Enemy& enemy)
    : enemy_(&enemy), id_(static_cast<int16_t>(enemy.EnemyID())) {}

platform::Vector3 EnemyAdapter::Position() const {
  // A life that ended keeps its last place: a caller aiming at it still
  // gets a point, and the enemy's next life elsewhere is never reported.
  enemies::Enemy* e = enemy_.get();
  // With the reference itself empty, the point is a default Vector3.
  return e ? e->transform().position() : platform::Vector3{};
}

int EnemyAdapter::UpdateHealth(const HitInfo& h) {
  enemies::Enemy* e = enemy();
  if (!e) return 0;
  return e->UpdateHealth(h.damage, h.userIndex, h.isCritical, h.isUnit, h.damageDealerTowerIndex,
                         h.UnitName(), h.isHeal, h.sendDamageToClient, h.partialHackValue,
                         h.hackHitChance, h.isSpecialPartialHacked,
                         h.ignoreMergeRankModifierCalculation);
}

void EnemyAdapter::FearEffect(float duration) {
  if (auto* e = enemy()) e->FearEffect(duration);
}

void EnemyAdapter::SpeedupEffect(float duration, float speedUp) {
  if (auto* e = enemy()) e->SpeedupEffect(duration, speedUp);
}

void EnemyAdapter::SlowEffect(int slowPercentage, int maxStack) {
  if (auto* e = enemy()) e->SlowEffect(static_cast<float>(slowPercentage), maxStack);
}

void EnemyAdapter::PoisonEffect(int dotDamage, int userIndex, bool isHacked, int towerIndex,
                                const std::string& unitName, float tickSeconds,
                                float partialHackValue, float hackChance) {
  if (auto* e = enemy())
    e->PoisonEffect(dotDamage, userIndex, isHacked, towerIndex, unitName, tickSeconds,
                    partialHackValue, hackChance);
}

void EnemyAdapter::OneShotEffect(const std::string& name, int userIndex,
                                 const InstaKillEffect* effect, bool isHacked,
                                 float partialHackValue, float effectDamage) {
  enemies::Enemy* e = enemy();
  if (!e) return;
  // The enemy layer has its own struct for these values, so they are copied field by field. It
  // lives on this stack frame and its pointer holds for the call below only.
  enemies::InstaKillEffectValues values;
  if (effect) {
    values.isApplierPomPom = effect->isApplierPomPom;
    values.isPomPomFirstAwakenActive = effect->isPomPomFirstAwakenActive;
    values.isPomPomSecondAwakenActive = effect->isPomPomSecondAwakenActive;
    values.pomPomExplosionRadius = effect->pomPomExplosionRadius;
    values.currentChance = effect->currentChance;
  }
  // A missing effect is passed on as null, not as a struct of defaults, so the enemy can tell the
  // two apart.
  e->OneShotEffect(name, userIndex, effect ? &values : nullptr, isHacked, partialHackValue,
                   effectDamage, false, -1, true);
}

void EnemyAdapter::CactivistEffect(int damage, int userIndex, bool isHacked, int towerIndex,
                                   const std::string& unitName, float interval, float partialHackValue,
                                   float hackHitChance) {
  if (auto* e = enemy())
    e->CactivistEffect(damage, userIndex, isHacked, towerIndex, unitName, interval, partialHackValue, hackHitChance);
}

bool EnemyAdapter::IsBossOrMiniBoss() const {
  enemies::Enemy* e = enemy();
  return e && (e->IsBoss() || e->IsMiniBoss());
}

int EnemyAdapter::BoxerAttack(const HitInfo& h) {
  enemies::Enemy* e = enemy();
  if (!e) return 0;
  return e->BoxerAttack(h.damage, h.userIndex, h.UnitName(), h.isHeal, h.partialHackValue, h.hackHitChance,
                        h.isCritical, h.damageDealerTowerIndex);
}

int EnemyAdapter::ScaryCrowAttack(const HitInfo& h) {
  enemies::Enemy* e = enemy();
  if (!e) return 0;
  return e->ScaryCrowAttack(h.damage, h.userIndex, h.UnitName(), h.isHeal, h.partialHackValue, h.hackHitChance,
                            h.isCritical, h.damageDealerTowerIndex);
}

bool EnemyAdapter::GetInfected(int damage, float duration, float interval, int userIndex,
                               const std::string& unitName, bool isHacked, int towerIndex,
                               float partialHackValue, float hackHitChance) {
  enemies::Enemy* e = enemy();
  return e && e->GetInfected(damage, duration, interval, userIndex, unitName, isHacked, towerIndex,
                             partialHackValue, hackHitChance);
}

bool EnemyAdapter::FirstShotTakenBy(uint8_t robotId) const {
  enemies::Enemy* e = enemy();
  if (!e) return false;
  // The record lives on the enemy, not on the adapter, so adapters made by different lists see the
  // same first shots.
  const auto& l = e->isFirstShotTakenByList;
  return std::find(l.begin(), l.end(), robotId) != l.end();
}

void EnemyAdapter::MarkFirstShotTaken(uint8_t robotId) {
  // Adds without looking for the id; a repeated mark only lengthens the list, as FirstShotTakenBy
  // stops at the first match.
  if (auto* e = enemy()) e->isFirstShotTakenByList.push_back(robotId);
}

bool EnemyAdapter::VampirismEffect(float interval) {
  auto* e = enemy();
  return e && e->VampirismEffect(interval);
}

void EnemyAdapter::IncreasedDamageTakenPercentage(int userIndex, const std::string& unitName,
                                                  float value) {
  if (auto* e = enemy()) e->IncreasedDamageTakenPercentage(userIndex, unitName, value);
}

void EnemyAdapter::RpcSpawnManaEffect(int amount, bool isSteal, int userIndex) {
  // Reads the reference directly instead of through enemy(), so an ended life does not by itself
  // stop the message.
  enemies::Enemy* e = enemy_.get();
  if (!e || !e->context().role.serverActive) return;
  // The message carries floats only, so the flag and the index are converted: an amount of 5,
  // stolen, for user 1 goes out as 5, 1, 1.
  const float args[] = {static_cast<float>(amount), isSteal ? 1.0f : 0.0f, static_cast<float>(userIndex)};
  e->context().Network().Send(*e, enemies::EnemyRpc::SpawnManaEffect, args);
}

int EnemyAdapter::GetCurrentStunStack() const {
  auto* e = enemy();
  return e ? e->GetCurrentStunStack(false) : 0;
}

void EnemyAdapter::GetStunnedForDuration(int userIndex, float duration, bool isPirateStun,
                                         const std::string& blockerName) {
  if (auto* e = enemy()) e->GetStunnedForDuration(userIndex, duration, isPirateStun, blockerName);
}

void EnemyAdapter::GetFrozenForDuration(int userIndex, float duration, bool isPirateStun,
                                        const std::string& blockerName) {
  if (auto* e = enemy()) e->GetFrozenForDuration(userIndex, duration, isPirateStun, blockerName);
}

bool EnemyAdapter::CheckExecutionEffect(float p, const std::string& name, int userIndex) {
  auto* e = enemy();
  return e && e->CheckExecutionEffect(p, name, userIndex);
}

// ---- target lists ----

std::vector<EnemyTarget*> ActiveTargetsAdapter::ActiveEnemies(int userIndex) {
  std::vector<EnemyTarget*> out;
  for (const auto& entry : targets_.EnemyList(userIndex))
    if (entry.enemy && entry.enemy->IsAlive) out.push_back(Wrap(entry.enemy));
  return out;
}

std::vector<EnemyTarget*> ActiveTargetsAdapter::EnemiesWithin(int userIndex,
                                                              platform::Vector3 centre,
                                                              float radius, int max) {
  std::vector<EnemyTarget*> out;
  Within(userIndex, centre, radius, max, out);
  return out;
}

void ActiveTargetsAdapter::GatherEnemiesWithin(int userIndex, platform::Vector3 centre, float radius, int max,
                                               TargetList& out) {
  // Clears first, as Within appends and counts what is already in the list against max.
  out.clear();
  Within(userIndex, centre, radius, max, out);
}

template <class List>
void ActiveTargetsAdapter::Within(int userIndex, platform::Vector3 centre, float radius, int max, List& out) {
  // Compares squared distances and so needs no root. With radius 3 the bound is 9: an enemy 2 away
  // on both x and z (8) is in, one at 3 and 1 (10) is out, and one exactly on the edge is in.
  const float r2 = radius * radius;
  const auto& list = targets_.EnemyList(userIndex);
  // A negative max would become a huge size_t, so it is raised to 0 before the cast.
  out.reserve(std::min(list.size(), static_cast<size_t>(std::max(0, max))));
  for (const auto& entry : list) {
    // Stops at the first max matches in list order, which need not be the nearest ones. With max
    // at 0 or below it stops before taking an enemy.
    if (static_cast<int>(out.size()) >= max) break;
    enemies::Enemy* e = entry.enemy;
    if (!e || !e->IsAlive) continue;
    if ((e->transform().position() - centre).sqrMagnitude() <= r2) out.push_back(Wrap(e));
  }
}

// One counter serves every set of lists, so no two share an epoch and an adapter kept on an enemy
// by destroyed lists is never taken for a present one. Only uniqueness matters, so relaxed order
// is enough.
uint64_t ActiveTargetsAdapter::NewEpoch() {
  static std::atomic<uint64_t> next{1};
  return next.fetch_add(1, std::memory_order_relaxed);
}

// Gives the same adapter for the same life until a Reset, so callers can compare targets by
// pointer. It looks at the adapter kept on the enemy, then in current_, and only then takes or
// makes one.
EnemyAdapter* ActiveTargetsAdapter::Wrap(enemies::Enemy* enemy) {
  if (!enemy) return nullptr;
  // An adapter given to another life since it was this enemy's is none of
  // its own.
  auto current = [enemy](EnemyAdapter* a) {
    // The id is stored as int16_t, so the enemy's is cut the same way before comparing: 70000 is
    // kept as 4464 and would never equal the full number. The last test catches an id given out
    // again, where the adapter's life is over while the enemy is alive.
    return a->enemy_.get() == enemy && a->EnemyID() == static_cast<int16_t>(enemy->EnemyID()) &&
           (a->IsAlive() || !enemy->IsAlive);
  };
  const auto frame = static_cast<uint32_t>(enemy->runtime().time().frameCount());
  enemies::Enemy::KeptAdapter& kept = enemy->keptAdapter;
  // The epoch test must come first: under another epoch kept.adapter may already be deleted, and
  // current() would read through it.
  if (kept.epoch == epoch_ && current(kept.adapter)) {
    // The frame stamp keeps TakeUnreachable from giving this adapter to another enemy while the
    // caller still uses it.
    kept.adapter->handed_ = frame;
    return kept.adapter;
  }
  // The enemy keeps another lists' adapter (or none yet): these lists'
  // own record says.
  auto it = current_.find(enemy);
  // Under an equal epoch the kept adapter is the one in current_ and was just refused, so this
  // lookup is for a differing epoch.
  if (kept.epoch != epoch_ && it != current_.end() && current(it->second)) {
    kept = {epoch_, it->second};
    it->second->handed_ = frame;
    return it->second;
  }
  // First sight of this life (a pooled enemy back under a new id, or the
  // same id given to a new life after the old one ended).
  EnemyAdapter* made = TakeUnreachable(frame);
  if (made) {
    // A reused adapter takes both the new enemy and its id; with one of them left old, current()
    // would refuse it on the next call.
    made->enemy_ = platform::engine::Ref<enemies::Enemy>(enemy);
    made->id_ = static_cast<int16_t>(enemy->EnemyID());
  } else {
    made = new EnemyAdapter(*enemy);
    // adapters_ owns what is made here; current_ and the enemy hold plain pointers to it.
    adapters_.push_back(made);
  }
  made->handed_ = frame;
  current_[enemy] = made;
  // Written together with current_, so that both name the same adapter for this epoch.
  kept = {epoch_, made};
  return made;
}

EnemyAdapter* ActiveTargetsAdapter::TakeUnreachable(uint32_t frame) {
  // Nothing reaches an adapter that no HeldTarget keeps and that was last
  // handed out before this frame (what a caller gathers lives within the
  // frame); one of an ended life then answers nobody again.
  const size_t n = adapters_.size();
  // Goes round the list once, starting where the last find ended: with 4 adapters and lookFrom_ at
  // 3 it tries 3, 0, 1, 2. Starting at 0 each time would walk over the same busy adapters again.
  for (size_t k = 0, i = lookFrom_; k < n; ++k, i = i + 1 == n ? 0 : i + 1) {
    EnemyAdapter* a = adapters_[i];
    // Skips an adapter that is held, was handed out this frame, or still has a living enemy.
    if (a->holds_ != 0 || a->handed_ == frame || a->enemy()) continue;
    lookFrom_ = i + 1 == n ? 0 : i + 1;
    return a;
  }
  return nullptr;
}

void ActiveTargetsAdapter::DropAdapters() {
  for (EnemyAdapter* a : adapters_) {
    if (a->Held())
      a->holds_ |= EnemyAdapter::kOrphan;
    else
      delete a;
  }
  adapters_.clear();
  lookFrom_ = 0;
}

// Uses the same handover as Reset, so a HeldTarget may outlive these lists.
ActiveTargetsAdapter::~ActiveTargetsAdapter() { DropAdapters(); }

static_assert(alignof(EnemyTarget) > 1, "a HeldTarget tags the target's low bit");

uintptr_t HeldTarget::Hold(EnemyTarget* target) {
  const auto kept = reinterpret_cast<uintptr_t>(target);
  // The null test comes first because typeid on a null target throws. A target of another type is
  // kept untagged, and Release then leaves it alone.
  if (!target || typeid(*target) != typeid(EnemyAdapter)) return kept;
  ++static_cast<EnemyAdapter*>(target)->holds_;
  return kept | kAdapter;
}

void HeldTarget::Release(uintptr_t kept) {
  if (!(kept & kAdapter)) return;
  // The tag must be masked off before the value is a pointer again; the cast goes through
  // EnemyTarget, the type Hold stored.
  auto* a = static_cast<EnemyAdapter*>(reinterpret_cast<EnemyTarget*>(kept & ~kAdapter));
  // The count and the orphan mark share holds_. With two holds on an orphan, the first release
  // leaves one hold plus the mark, the second leaves the mark alone, and the adapter is deleted.
  // Without the mark the lists still own it.
  if (--a->holds_ == EnemyAdapter::kOrphan) delete a;
}

std::vector<EnemyTarget*> ActiveTargetsAdapter::FirstTargets(int u, int amount) {
  std::vector<EnemyTarget*> out;
  First(u, amount, out);
  return out;
}

void ActiveTargetsAdapter::GatherFirstTargets(int u, int amount, TargetList& out) {
  out.clear();
  First(u, amount, out);
}

template <class List>
void ActiveTargetsAdapter::First(int u, int amount, List& out) {
  const auto& list = targets_.EnemyList(u);
  // Takes the head of the list as it stands, with no alive or distance test. A list of 3 with
  // amount 5 gives 3, and a negative amount gives none.
  const size_t n = std::min(list.size(), static_cast<size_t>(std::max(0, amount)));
  out.reserve(n);
  for (size_t i = 0; i < n; ++i) out.push_back(Wrap(list[i].enemy));
}

std::vector<EnemyTarget*> ActiveTargetsAdapter::FirstChainTargets(int u, int amount) {
  std::vector<EnemyTarget*> out = FirstTargets(u, amount);
  // With no target there is nothing to repeat, and back() on an empty vector is undefined.
  // Otherwise 3 enemies and an amount of 5 give A, B, C, C, C.
  if (out.empty()) return out;
  // The last enemy again for the chain's missing links (one adapter per life).
  out.reserve(static_cast<size_t>(amount));
  while (static_cast<int>(out.size()) < amount) out.push_back(out.back());
  return out;
}

void ActiveTargetsAdapter::Reset() {
  // The new epoch makes the pointers still kept on enemies stale, so Wrap does not follow them to
  // the adapters deleted below. current_ is emptied for the same reason.
  epoch_ = NewEpoch();
  current_.clear();
  DropAdapters();
}

void SpawnerEffects::SpawnBlast(const char* tag, platform::Vector3 position) {
  using T = enemies::EffectTakers;
  for (const enemies::EffectTaker* t : {&T::FireBlast, &T::DwarfBlast, &T::DwarfMergeBlast,
                                        &T::RankedOfficerBlast, &T::BlackjackBlast, &T::PaladinBlast}) {
    // Compares the text of the tags, not their pointers. A tag that matches none of the listed
    // takers spawns nothing.
    if (std::string_view(t->tag) == tag) {
      spawner_.SpawnEffect(*t, position);
      return;
    }
  }
}

void SpawnerEffects::SpawnBoltLightning(const std::vector<platform::Vector3>& points) {
  spawner_.SpawnBoltLightning(points);
}

}  // namespace battle::abilities
