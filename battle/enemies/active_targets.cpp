/*
 * Keeps, for each of two sides, a list of targetable enemies and narrower lists of those that can
 * still be poisoned, infected, robbed of mana or slowed. Enemies report changes through Hear,
 * which edits the lists; in co-op an enemy past halfway also enters the partner's lists. A
 * periodic sort puts the enemy furthest along its path first, and the front queries rely on that
 * order. Entries hold plain enemy pointers, so operations whose effects may change a list walk a
 * copy of it.
 */
#include "battle/enemies/active_targets.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/runtime.h"
#include "platform/tween/runner.h"

namespace battle::enemies {

// Lists sort by path progress, highest first; NaN counts as smaller than any number.

void ActiveTargets::Update() {
  // The test for a positive Interval also prevents a division by zero. With Interval 10 the lists
  // are sorted on frames 10, 20 and so on; in between, the order is that of the last sort, with
  // new entries at the end.
  if (Interval > 0 && runtime().time().frameCount() % Interval == 0) SortLists();
}

void ActiveTargets::SortList(List& list) {
  if (list.size() < 2) return;
  // Each progress is read once (a tween query), not once per comparison.
  // The keys sort with the entries' places: the sort's steps depend on the
  // comparisons alone, so the order is the one the entries themselves would
  // take, and only the entries that move are moved.
  thread_local std::vector<std::pair<float, uint32_t>> keyed;
  // The buffer keeps its capacity between calls, so it has to be emptied before each use.
  keyed.clear();
  keyed.reserve(list.size());
  for (size_t i = 0; i < list.size(); ++i) {
    Enemy* e = list[i].enemy;
    // An entry without an enemy keeps NaN as its key and ends up at the back.
    float key = NAN;
    if (e) {
      // Both the pass number and the owner must match: another ActiveTargets may have reached the
      // same pass number and left its key on this enemy. An enemy that stands in several lists is
      // thus queried once per pass.
      if (e->sortPass_ != sortPass_ || e->sortBy_ != this) {
        e->sortBy_ = this;
        e->sortPass_ = sortPass_;
        e->sortKey_ = e->PathProgress();
      }
      key = e->sortKey_;
    }
    keyed.emplace_back(key, static_cast<uint32_t>(i));
  }
  // Strictly descending keys (no ties, no NaN) have one sorted order: this one.
  bool sorted = true;
  // Keys 0.9, 0.5, 0.2 leave the list untouched. An equal pair or a NaN fails the strict test and
  // goes on to the sort.
  for (size_t i = 1; i < keyed.size() && sorted; ++i) sorted = keyed[i - 1].first > keyed[i].first;
  if (sorted) return;
  // std::sort needs a consistent ordering. With a plain greater-than, NaN would count as equal to
  // both 0.8 and 0.3, which are not equal to each other, and the sort's behaviour would be
  // undefined.
  std::sort(keyed.begin(), keyed.end(), [](const auto& x, const auto& y) {
    if (std::isnan(x.first)) return false;
    if (std::isnan(y.first)) return true;
    return x.first > y.first;
  });
  // The entries pass through a second list because writing them straight back would overwrite ones
  // that are still to be moved.
  thread_local List moved;
  moved.clear();
  moved.reserve(list.size());
  for (const auto& k : keyed) moved.push_back(std::move(list[k.second]));
  for (size_t i = 0; i < list.size(); ++i) list[i] = std::move(moved[i]);
  moved.clear();
}

void ActiveTargets::SortLists() {
  if (!ctx_->Match().IsPlaying()) return;
  // A new pass number: every enemy's progress is read afresh, once. Zero,
  // which a new enemy holds, is never a pass's number.
  if (++sortPass_ == 0) sortPass_ = 1;
  // The narrower lists are sorted as well, since their queries also take index 0 as the front
  // enemy.
  for (auto* lists : {&enemyList, &unpoisonedList, &unInfectedList, &manaStealList, &slowableList}) {
    SortList((*lists)[0]);
    SortList((*lists)[1]);
  }
}

bool ActiveTargets::Holds(const List& list, const Enemy* enemy) {
  return std::any_of(list.begin(), list.end(), [&](const EnemyEntry& e) { return e.enemy == enemy; });
}

// Erasing keeps the remaining entries in order, so a sorted list stays sorted. An enemy that is
// not listed is ignored, which lets callers run through lists the enemy may already have left.
void ActiveTargets::Remove(List& list, Enemy* enemy) {
  auto it = std::find_if(list.begin(), list.end(), [&](const EnemyEntry& e) { return e.enemy == enemy; });
  if (it != list.end()) list.erase(it);
}

// The entry goes to the end whatever its progress and reaches its proper place at the next sort.
void ActiveTargets::AddBack(List& list, const EnemyEntry& entry) {
  if (!Holds(list, entry.enemy)) list.push_back(entry);
}

// ---- Registration ------------------------------------------------------------

void ActiveTargets::SubscribeEnemy(Enemy& enemy) {
  // Listed here alone: lists that listed it before stop hearing it.
  enemy.listedIn_ = this;
  // The co-op flag is stored on the enemy, and Hear reads it from there. Both fields are set
  // before FollowPath, so they already hold for whatever that call sets off.
  enemy.listedCoop_ = ctx_->Match().IsCoop();
  enemy.FollowPath();
}

void ActiveTargets::UnsubscribeEnemy(Enemy& enemy) {
  // Another ActiveTargets may have taken the enemy over since; its claim must not be erased.
  if (enemy.listedIn_ == this) enemy.listedIn_ = nullptr;
}

// Routes one enemy notice to the lists of side `p`. The partner's side is `1 - Side(p)`, because
// the index has to be brought to 0 or 1 before it is mirrored.
void ActiveTargets::Hear(EnemyNotice notice, int p, Enemy& enemy) {
  Enemy* e = &enemy;
  const EnemyEntry& entry = enemy.Entry();
  // In co-op the partner's lists hear the status changes first.
  const bool coop = enemy.listedCoop_;
  switch (notice) {
    case EnemyNotice::TweenInitialize: AddEnemy(p, entry); return;
    case EnemyNotice::PassedHalfway:
      if (coop) AddEnemyToOpponentLists(p, entry);
      return;
    case EnemyNotice::BossMerge: RemoveEnemy(p, e); return;
    case EnemyNotice::Destroyed: RemoveKilledEnemyOnDestroy(p, e); return;
    // Only the subscription ends here; the entries stay listed until ResetLists removes them.
    case EnemyNotice::Clear: UnsubscribeEnemy(enemy); return;
    case EnemyNotice::Finish: RemoveKilledEnemyOnFinish(p, e); return;
    case EnemyNotice::Poisoned:
      if (coop) RemoveFromUnpoisonedList(1 - Side(p), e);
      RemoveFromUnpoisonedList(p, e);
      return;
    case EnemyNotice::Infected:
      if (coop) RemoveFromUnInfectedList(1 - Side(p), e);
      RemoveFromUnInfectedList(p, e);
      return;
    case EnemyNotice::ManaStolen:
      if (coop) RemoveFromManaStealList(1 - Side(p), e);
      RemoveFromManaStealList(p, e);
      return;
    case EnemyNotice::ManaStolenActivated:
      if (coop) AddBackToManaStealList(1 - Side(p), entry);
      AddBackToManaStealList(p, entry);
      return;
    case EnemyNotice::MaxSlowed:
      if (coop) RemoveFromSlowableList(1 - Side(p), e);
      RemoveFromSlowableList(p, e);
      return;
    case EnemyNotice::CanBeSlowed:
      if (coop) AddBackToSlowableList(1 - Side(p), entry);
      AddBackToSlowableList(p, entry);
      return;
  }
}

void ActiveTargets::AddEnemy(int playerIndex, const EnemyEntry& entry) {
  const int p = Side(playerIndex);
  // Enemies that resist effects never enter these three lists, but they can still be robbed of
  // mana and targeted normally.
  if (!(entry.enemy && entry.enemy->ResistsEffects())) {
    unpoisonedList[p].push_back(entry);
    unInfectedList[p].push_back(entry);
    slowableList[p].push_back(entry);
  }
  manaStealList[p].push_back(entry);
  enemyList[p].push_back(entry);
}

// Takes the enemy out of the lists without adding its health to finalBossHp, unlike
// RemoveKilledEnemyOnFinish. The enemy must not be null.
void ActiveTargets::RemoveEnemy(int playerIndex, Enemy* enemy) {
  UnsubscribeEnemy(*enemy);
  if (ctx_->Match().IsCoop()) RemoveEnemyFromOpponentLists(playerIndex, enemy);
  const int p = Side(playerIndex);
  for (auto* lists : {&unpoisonedList, &unInfectedList, &manaStealList, &slowableList, &enemyList})
    Remove((*lists)[p], enemy);
}

void ActiveTargets::RemoveKilledEnemyOnFinish(int playerIndex, Enemy* enemy) {
  UnsubscribeEnemy(*enemy);
  if (ctx_->Match().IsCoop()) {
    RemoveEnemyFromOpponentLists(playerIndex, enemy);
    // Health left on an enemy that leaves during the co-op final boss is carried into the total:
    // 1000 stored and 250 left give 1250. Adding as double keeps the sum from overflowing int
    // before it is clamped.
    if (CoOpFinalBoss) finalBossHp = SaturatingTruncate(static_cast<double>(finalBossHp) + enemy->health);
  }
  const int p = Side(playerIndex);
  for (auto* lists : {&unpoisonedList, &unInfectedList, &manaStealList, &slowableList, &enemyList})
    Remove((*lists)[p], enemy);
}

void ActiveTargets::RemoveKilledEnemyOnDestroy(int playerIndex, Enemy* enemy) {
  // Removal comes first, so the wave check runs when this enemy is already off the lists.
  RemoveKilledEnemyOnFinish(playerIndex, enemy);
  CheckIfCoOpWaveIsCleared(enemy);
}

void ActiveTargets::AddEnemyToOpponentLists(int playerIndex, const EnemyEntry& entry) {
  const int p = Side(playerIndex);
  const int o = 1 - p;
  const auto& own = enemyList[p];
  // The partner receives the enemy only while its own side still lists it, and only if a listed
  // entry has the same tween; an entry from a different tween is ignored.
  if (!Holds(own, entry.enemy)) return;
  if (std::none_of(own.begin(), own.end(), [&](const EnemyEntry& e) { return e.tween == entry.tween; })) return;
  AddBack(enemyList[o], entry);
  // The partner's narrower lists mirror the owner's: an enemy poisoned before halfway is missing
  // from the owner's unpoisonedList and so is not added to the partner's.
  if (Holds(unpoisonedList[p], entry.enemy)) unpoisonedList[o].push_back(entry);
  if (Holds(unInfectedList[p], entry.enemy)) unInfectedList[o].push_back(entry);
  if (Holds(manaStealList[p], entry.enemy)) manaStealList[o].push_back(entry);
  if (Holds(slowableList[p], entry.enemy)) slowableList[o].push_back(entry);
}

void ActiveTargets::RemoveEnemyFromOpponentLists(int playerIndex, Enemy* enemy) {
  const int o = 1 - Side(playerIndex);
  for (auto* lists : {&unpoisonedList, &unInfectedList, &manaStealList, &slowableList, &enemyList})
    Remove((*lists)[o], enemy);
}

void ActiveTargets::CheckIfCoOpWaveIsCleared(Enemy* enemy) {
  if (!ctx_->Match().IsCoop() || !CoOpWaveClearCheck) return;
  // A boss being destroyed does not end the wave here.
  if (enemy && enemy->IsBoss()) return;
  if (AreMonsterPathsEmpty()) {
    // The flag drops before WaveEnd runs, so a further destroyed enemy cannot end the same wave
    // again until the flag is set anew.
    CoOpWaveClearCheck = false;
    ctx_->Match().WaveEnd();
  }
}

// ---- Queries -------------------------------------------------------------------

Enemy* ActiveTargets::FrontTarget(int userIndex, int frontIndex) const {
  const auto& list = enemyList[Side(userIndex)];
  if (list.empty() || frontIndex < 0 || frontIndex >= static_cast<int>(list.size())) return nullptr;
  return list[frontIndex].enemy;
}

std::vector<Enemy*> ActiveTargets::FirstTargets(int userIndex, int targetAmount) const {
  const auto& list = enemyList[Side(userIndex)];
  std::vector<Enemy*> out;
  // A negative amount has to become 0 before the cast, or it would turn into a huge unsigned
  // number and select the whole list.
  const size_t n = std::min(list.size(), static_cast<size_t>(std::max(0, targetAmount)));
  out.reserve(n);
  for (size_t i = 0; i < n; ++i) out.push_back(list[i].enemy);
  return out;
}

std::vector<Enemy*> ActiveTargets::FirstChainTargets(int userIndex, int targetAmount) const {
  std::vector<Enemy*> out = FirstTargets(userIndex, targetAmount);
  // With no targets there is nothing to repeat, and back() on an empty vector is undefined.
  // Otherwise the last target fills the rest: A and B with an amount of 4 give A B B B.
  if (out.empty()) return out;
  while (static_cast<int>(out.size()) < targetAmount) out.push_back(out.back());
  return out;
}

// Only an empty narrower list falls back to the full enemy list. If one unpoisoned enemy is left,
// index 0 returns it and index 1 returns null, even when more enemies are on the path.
#define MTD_FIRST_OF(fn, list)                                                  \
  Enemy* ActiveTargets::fn(int userIndex, int frontIndex) const {              \
    const auto& l = list[Side(userIndex)];                                      \
    if (l.empty()) return FrontTarget(userIndex, frontIndex);                   \
    return frontIndex >= 0 && frontIndex < static_cast<int>(l.size()) ? l[frontIndex].enemy : nullptr; \
  }
MTD_FIRST_OF(UnpoisoneFirstTarget, unpoisonedList)
MTD_FIRST_OF(UnInfectedFirstTarget, unInfectedList)
MTD_FIRST_OF(ManaStealFirstTarget, manaStealList)
MTD_FIRST_OF(SlowableFirstTarget, slowableList)
#undef MTD_FIRST_OF

Enemy* ActiveTargets::RandomFrom(const List& list, int userIndex) const {
  // An empty list returns before the draw, so it does not advance the player's target random
  // sequence.
  if (list.empty()) return nullptr;
  const int n = static_cast<int>(list.size());
  const int r = ctx_->Random().TargetRandomNext(userIndex, n);
  return list[std::clamp(r, 0, n - 1)].enemy;
}

Enemy* ActiveTargets::RandomTarget(int userIndex) const { return RandomFrom(enemyList[Side(userIndex)], userIndex); }
Enemy* ActiveTargets::UnpoisoneRandomTarget(int userIndex) const {
  return RandomFrom(unpoisonedList[Side(userIndex)], userIndex);
}
// Falls back to a random enemy of the full list when none is left to steal from;
// UnpoisoneRandomTarget returns null in the matching case.
Enemy* ActiveTargets::ManaStealRandomTarget(int userIndex) const {
  const auto& l = manaStealList[Side(userIndex)];
  return l.empty() ? RandomTarget(userIndex) : RandomFrom(l, userIndex);
}
Enemy* ActiveTargets::SlowableRandomTarget(int userIndex) const {
  const auto& l = slowableList[Side(userIndex)];
  return l.empty() ? RandomTarget(userIndex) : RandomFrom(l, userIndex);
}

Enemy* ActiveTargets::StrongestTarget(int userIndex) const {
  const auto& list = enemyList[Side(userIndex)];
  Enemy* best = nullptr;
  // The strict comparison keeps the earlier entry on a tie: healths 50, 80, 80 select the second
  // entry.
  for (const auto& e : list)
    if (!best || best->health < e.enemy->health) best = e.enemy;
  return best;
}

// Returns the enemy with the lowest key, and on a tie the one nearest the front; if no enemy is
// stunned, the stun query therefore gives the first entry. The key is evaluated again for the
// current best at each comparison, so it should have no side effects.
template <class Key>
Enemy* ActiveTargets::FoldLowest(int userIndex, Key key) const {
  Enemy* best = nullptr;
  for (const auto& e : enemyList[Side(userIndex)])
    if (!best || key(e.enemy) < key(best)) best = e.enemy;
  return best;
}

Enemy* ActiveTargets::TargetWithLowestStunStack(int userIndex) const {
  return FoldLowest(userIndex, [](const Enemy* e) { return e->GetCurrentStunStack(true); });
}

// Picks the lowest increase, which need not be zero: when all enemies already take more damage,
// the least affected one is returned.
Enemy* ActiveTargets::TargetWithNotIncreasedDamageTaken(int userIndex) const {
  return FoldLowest(userIndex, [](const Enemy* e) { return e->GetIncreasedDamageTakenPercentage(true); });
}

Enemy* ActiveTargets::GetTargetWithSpecificID(int userIndex, int enemyID) const {
  for (const auto& e : enemyList[Side(userIndex)])
    if (e.enemy->enemyID == enemyID) return e.enemy;
  return nullptr;
}

// The cases are the numeric values of core::Targeting. A value without a case, such as 3, gives
// null, as does a side without enemies, so callers need to handle null.
Enemy* ActiveTargets::TargetFor(core::Targeting targeting, int userIndex) const {
  switch (static_cast<int>(targeting)) {
    case 1: return FirstTarget(userIndex);
    case 2: return StrongestTarget(userIndex);
    case 4: return RandomTarget(userIndex);
    case 5: return UnpoisoneFirstTarget(userIndex, 0);
    case 6: return SlowableFirstTarget(userIndex, 0);
    case 7: return ManaStealFirstTarget(userIndex, 0);
    case 8: return UnpoisoneRandomTarget(userIndex);
    case 9: return ManaStealRandomTarget(userIndex);
    case 10: return TargetWithLowestStunStack(userIndex);
    case 11: return TargetWithNotIncreasedDamageTaken(userIndex);
    case 12: return UnInfectedFirstTarget(userIndex, 0);
    default: return nullptr;
  }
}

// An enemy shared in co-op stands in both lists but counts only on its own side. Three enemies of
// side 0 and two of side 1, one of them shared, make lists of 4 and 2 and a result of 5.
int ActiveTargets::EnemyNumberCoop() const {
  int n = 0;
  for (int side = 0; side < 2; ++side)
    for (const auto& e : enemyList[side]) n += e.enemy->playerIndex == side ? 1 : 0;
  return n;
}

// Reads the front entry alone, so the answer is as current as the last sort.
// FurthestEnemyTweenElapsedPercentage scans the whole list and does not depend on the order.
float ActiveTargets::GetEnemyCompletionPercentage(int userIndex) const {
  const auto& list = enemyList[Side(userIndex)];
  return list.empty() ? 0.0f : list.front().tween.ElapsedPercentage(true);
}

float ActiveTargets::FurthestEnemyTweenElapsedPercentage(int userIndex) const {
  float best = 0;
  for (const auto& e : enemyList[Side(userIndex)]) best = std::max(best, e.tween.ElapsedPercentage(true));
  return best;
}

int ActiveTargets::GetAliveBossHp() const {
  // Summed in 64 bits, then clamped to int, so several large healths cannot wrap around.
  int64_t sum = 0;
  for (const auto& e : enemyList[0]) sum += e.enemy->health;
  return SaturatingTruncate(static_cast<double>(sum));
}

// Each call stores the living health on top of the total: 300 stored and 500 alive give 800, and a
// second call with the same enemies would give 1300.
int ActiveTargets::GetFinalBossHp() {
  finalBossHp = SaturatingTruncate(static_cast<double>(finalBossHp) + GetAliveBossHp());
  return finalBossHp;
}

// ---- Wave end --------------------------------------------------------------------

std::array<int, 2> ActiveTargets::MergeQueues() {
  std::array<int64_t, 2> sums{0, 0};
  for (int side = 0; side < 2; ++side) {
    auto& list = enemyList[side];
    for (int i = static_cast<int>(list.size()) - 1; i >= 0; --i) {
      // BossMerge can take entries out of this list through its notice. Walking backwards and
      // testing the index again keeps the access in range even if more than one entry has gone.
      if (i >= static_cast<int>(list.size())) continue;
      Enemy* e = list[i].enemy;
      if (!e) continue;
      // Health is read before BossMerge acts on the enemy, and negative health does not reduce the
      // sum.
      if (e->health > 0) sums[side] += e->health;
      e->BossMerge();
    }
  }
  ResetLists();
  return {SaturatingTruncate(static_cast<double>(sums[0])), SaturatingTruncate(static_cast<double>(sums[1]))};
}

void ActiveTargets::MergeQueuesClient() { ResetLists(); }

void ActiveTargets::EmptyQueues() {
  for (int side = 0; side < 2; ++side) {
    // Clear may change the live list, so the loop runs over a copy.
    const List copy = enemyList[side];
    for (int i = static_cast<int>(copy.size()) - 1; i >= 0; --i)
      if (copy[i].enemy) copy[i].enemy->Clear();
  }
}

// Empties the lists only; the enemies themselves are not told and keep their listedIn_.
void ActiveTargets::ResetLists() {
  for (auto* lists : {&enemyList, &unpoisonedList, &unInfectedList, &manaStealList, &slowableList}) {
    (*lists)[0].clear();
    (*lists)[1].clear();
  }
}

void ActiveTargets::ReconnectionClear() {
  // EmptyQueues finds the enemies through enemyList, so it has to run before the lists are reset.
  EmptyQueues();
  ResetLists();
}

// ---- Mass operations ---------------------------------------------------------------

void ActiveTargets::FreezeEnemies(int playerIndex, float duration) {
  for (const auto& e : enemyList[Side(playerIndex)]) {
    // The delayed call holds its own tween handle, so it can resume the movement after the entry
    // has left the list.
    platform::tween::Sequence tween = e.tween;
    tween.Pause();
    runtime().tweens().DelayedCall(duration, [tween]() mutable { tween.Play(); });
  }
}

void ActiveTargets::UnFreezeEnemies(int playerIndex) {
  for (const auto& e : enemyList[Side(playerIndex)]) {
    e.enemy->isStoned = false;
    e.enemy->RecycleStunEffect();
    platform::tween::Sequence tween = e.tween;
    tween.Play();
  }
}

void ActiveTargets::SpeedupEnemies(int userIndex, int opponentIndex, float duration, float percentage,
                                   const std::string& heroName) {
  // `opponentIndex` selects the enemies to speed up, while `userIndex` is credited with their
  // number.
  const List copy = enemyList[Side(opponentIndex)];
  for (const auto& e : copy) e.enemy->SpeedupEffect(duration, percentage);
  ctx_->Match().AddUnitHeroExtraValue(heroName, userIndex, core::UnitHeroExtraValue::SecondValue,
                                      static_cast<float>(copy.size()));
}

void ActiveTargets::SlowdownAllEnemies(int userIndex, float duration, float percentage, const std::string& heroName) {
  int count = 0;
  for (int side = 0; side < 2; ++side) {
    const List copy = enemyList[side];
    for (const auto& e : copy) {
      // A shared enemy stands in both sides' lists. Handling it only on its own side keeps it from
      // being slowed and counted twice.
      if (e.enemy->playerIndex != side) continue;
      e.enemy->SlowdownEffect(duration, percentage);
      ++count;
    }
  }
  ctx_->Match().AddUnitHeroExtraValue(heroName, userIndex, core::UnitHeroExtraValue::SecondValue,
                                      static_cast<float>(count));
}

void ActiveTargets::SlowdownEnemies(int playerIndex, float duration, float percentage) {
  const List copy = enemyList[Side(playerIndex)];
  for (const auto& e : copy) e.enemy->SlowdownEffect(duration, percentage);
}

void ActiveTargets::FearEnemies(int playerIndex, float duration) {
  const List copy = enemyList[Side(playerIndex)];
  for (const auto& e : copy) e.enemy->FearEffect(duration);
}

void ActiveTargets::StoneEnemies(int playerIndex, float duration, float percentageDamage, const std::string& heroName) {
  const List copy = enemyList[Side(playerIndex)];
  // Copying the list protects the iteration but not the enemies its pointers refer to. The refs
  // are asked again right before each effect, so an enemy that an earlier effect has removed is
  // skipped.
  std::vector<platform::engine::Ref<Enemy>> refs;
  for (const auto& e : copy) refs.emplace_back(e.enemy);
  for (auto& r : refs)
    if (Enemy* e = r.get()) e->StoneEffect(playerIndex, heroName, duration, percentageDamage);
}

void ActiveTargets::StrikeLightningEnemies(int playerIndex, float percentageDamage, const std::string& heroName) {
  const List copy = enemyList[Side(playerIndex)];
  std::vector<platform::engine::Ref<Enemy>> refs;
  for (const auto& e : copy) refs.emplace_back(e.enemy);
  for (auto& r : refs) {
    Enemy* e = r.get();
    if (!e) continue;
    // The critical roll is drawn only where the server role is active, once for each enemy still
    // present. Elsewhere the short-circuit leaves the random sequence alone and passes false.
    const bool crit = ctx_->role.serverActive &&
                      ctx_->Random().CriticalChanceRandomNext(playerIndex, ctx_->Match().CriticalRate());
    e->StrikeLightningEffect(playerIndex, heroName, crit, SaturatingTruncate(percentageDamage));
  }
}

void ActiveTargets::SetNecromancerReviveableForOpponent(int opponentIndex, float reviveableTimer) {
  const int s = Side(opponentIndex);
  necromancerReviveableTimer_[s] = reviveableTimer;
  opponentHasNecromancer_[s] = true;
}

void ActiveTargets::CheckReviveableEnemyOnKill(int playerIndex) {
  const int s = Side(playerIndex);
  // Kills count only after SetNecromancerReviveableForOpponent has been called for this side.
  if (!opponentHasNecromancer_[s]) return;
  ++necromancerReviveableCount_[s];
  // Each kill stays revivable for the set time. With a time of 5, kills at seconds 0 and 2 give a
  // count of 2 until second 5 and 1 until second 7. The callback captures `this`, so this object
  // has to outlive the pending timers.
  necromancerTimers_[s].push_back(
      runtime().tweens().DelayedCall(necromancerReviveableTimer_[s], [this, s] { ReviveableEnemyTimer(s); }));
}

void ActiveTargets::ReviveableEnemyTimer(int playerIndex) {
  const int s = Side(playerIndex);
  // Timers of equal length fire in the order they were started, so the front one is the one that
  // has just fired.
  if (!necromancerTimers_[s].empty()) necromancerTimers_[s].erase(necromancerTimers_[s].begin());
  necromancerReviveableCount_[s] = std::max(0, necromancerReviveableCount_[s] - 1);
}

int ActiveTargets::OpponentNecromancerRevivableEnemyNumber(int opponentIndex) {
  const int s = Side(opponentIndex);
  // Hands over the count and resets it, so a second call gives 0. The pending timers are killed
  // first; otherwise they would later lower the count of newer kills.
  for (auto& t : necromancerTimers_[s]) t.Kill();
  necromancerTimers_[s].clear();
  const int n = necromancerReviveableCount_[s];
  necromancerReviveableCount_[s] = 0;
  return n;
}

// Only flags the enemies; they stay listed and subscribed.
void ActiveTargets::DisableActiveEnemiesOnMatchEnd() {
  for (auto& list : enemyList)
    for (auto& e : list) e.enemy->isEnemyDisabled = true;
}

}  // namespace battle::enemies
