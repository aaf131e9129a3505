/*
 * Decides when, where and with what health enemies enter the two sides' paths, and places pooled
 * effects, traps and bombs. In PvP the fixed step feeds three timed streams, and a queue per side
 * keeps queued enemies apart; in co-op each wave is one tween sequence built from its table row.
 * The enemy spawns end in the pooler's SpawnEnemy, and most then go through Place, which activates
 * the enemy and enters it in the target lists. SetSpawnerData must come before the first NewWave,
 * because the wave values are derived from what it stores. Side 0 uses the user paths and any
 * other index the opponent's.
 */
#include "battle/enemies/spawner.h"

#include <algorithm>
#include <cmath>

#include "battle/enemies/active_targets.h"
#include "battle/enemies/enemy.h"
#include "battle/enemies/enemy_kinds.h"
#include "battle/enemies/object_pooler.h"
#include "battle/enemies/phoenix_attack.h"
#include "battle/enemies/pooled_objects.h"
#include "platform/anim/particle_effect.h"
#include "platform/base/log.h"
#include "platform/base/random.h"
#include "platform/engine/game_object.h"
#include "platform/engine/runtime.h"
#include "platform/physics/collider.h"
#include "platform/tween/runner.h"

namespace battle::enemies {

using platform::Vector3;

// Loads the cooldown ramp of one wave and restarts the timers. currentHealth is left alone, so the
// health a stream has gained carries over into the next wave.
void SpawnStream::SetWave(int wave, float waveDuration, bool startAtOnce) {
  // The defaults also keep the size() - 1 below from wrapping around on an empty list.
  if (startCooldowns.empty()) startCooldowns = {10};
  if (endCooldowns.empty()) endCooldowns = {8};
  // Waves past the end of the table use its last row, and a negative wave uses the first: with
  // three start cooldowns, wave 5 reads index 2.
  const size_t k = std::min<size_t>(static_cast<size_t>(std::max(0, wave)), startCooldowns.size() - 1);
  const float start = startCooldowns[k];
  const float end = endCooldowns[std::min(k, endCooldowns.size() - 1)];
  cooldownMin = end;
  cooldownMax = start;
  spawnCooldown = start;
  // The share of the ramp covered per spawn. With a wave of 95 seconds and an end cooldown of 8 it
  // is 9.5 / 95 = 0.1, so ten steps lead from start to end. A wave without a duration gets 0 and
  // stays at the start cooldown.
  interpolationIncreaseRate = waveDuration > 0 ? 1.0f / (waveDuration / (end + 1.5f)) : 0.0f;
  // One step below zero, so that the first Advance lands on 0 and the first spawn does not shorten
  // the cooldown yet.
  interpolation = -interpolationIncreaseRate;
  healthIncreaseTimer = 0;
  // A timer already at the full cooldown makes the stream due on the next PvpSpawn.
  spawnTimer = startAtOnce ? start : 0;
}

// Moves the cooldown one step along the ramp; it runs once per spawn, not per second. From 10 to 8
// at a rate of 0.1, the first call gives 10, the second 9.8 and the eleventh 8.
void SpawnStream::Advance() {
  // Once the end is reached nothing changes any more. A row whose start is not above its end keeps
  // its start cooldown for the whole wave.
  if (spawnCooldown > cooldownMin) {
    interpolation += interpolationIncreaseRate;
    spawnCooldown = cooldownMax + platform::Mathf::Clamp01(interpolation) * (cooldownMin - cooldownMax);
  }
}

void Spawner::SetSpawnerData(const core::lobby::SpawnerScriptableObject& d, bool isCoop) {
  isCoop_ = isCoop;
  trojanMobHealthFactor = d.trojanMobHealthFactor;
  trojanMiniBossHealthFactor = d.trojanMiniBossHealthFactor;
  mobSpeedFactor = d.mobSpeedFactor;
  // The kind factors are multiplied by the general one, both read from d, so calling this again
  // does not compound them: 2 with a general factor of 1.5 gives 3.
  smallMobSpeedFactor = d.smallMobSpeedFactor * d.mobSpeedFactor;
  miniBossSpeedFactor = d.miniBossSpeedFactor * d.mobSpeedFactor;
  bossSpeedFactor = d.bossSpeedFactor * d.mobSpeedFactor;
  // Co-op takes only the factors above; its healths come from the wave rows in SetCoopValues.
  if (isCoop) return;
  bossBaseHealth = d.bossBaseHealth;
  waveFactor = d.waveFactor;
  mobSpawnQueueTimer = d.mobSpawnQueueTimer;
  // Amounts of 1, 0 or below all become 1, so a due mob stream asks for at least one mob per side.
  mobSpawnAmount = d.mobSpawnAmount < 2 ? 1.0f : static_cast<float>(d.mobSpawnAmount);
  mob.startCooldowns = d.mobSpawnStartCooldowns;
  mob.endCooldowns = d.mobSpawnEndCooldowns;
  smallMob.startCooldowns = d.smallMobSpawnStartCooldowns;
  smallMob.endCooldowns = d.smallMobSpawnEndCooldowns;
  miniBoss.startCooldowns = d.miniBossSpawnStartCooldowns;
  miniBoss.endCooldowns = d.miniBossSpawnEndCooldowns;
  mob.healthIncreaseCooldown = d.mobHealthIncreaseCooldown;
  smallMob.healthIncreaseCooldown = d.smallMobHealthIncreaseCooldown;
  miniBoss.healthIncreaseCooldown = d.miniBossHealthIncreaseCooldown;
  // This puts the healths back to their starting values, discarding whatever PvpSpawn has added
  // since.
  mob.currentHealth = d.currentMobHealth;
  smallMob.currentHealth = d.currentSmallMobHealth;
  miniBoss.currentHealth = d.currentMiniBossHealth;
  mob.healthIncrease = d.mobHealthIncrease;
  smallMob.healthIncrease = d.smallMobHealthIncrease;
  miniBoss.healthIncrease = d.miniBossHealthIncrease;
}

// Only the first call with a non-empty list counts; later ones return before touching the pooler
// or raising the event. Duplicates are dropped in order of first appearance, so {4, 2, 4} becomes
// {4, 2}.
void Spawner::SetIndexList(const std::vector<int>& kindIndexes) {
  if (!indexList.empty()) return;
  for (int i : kindIndexes)
    if (std::find(indexList.begin(), indexList.end(), i) == indexList.end()) indexList.push_back(i);
  if (auto* pooler = ctx_->pooler) {
    pooler->InitializeEventSpecificObject(ctx_->Match().GameModeId());
    pooler->InitializeUnitSpecificObject(indexList);
    pooler->InitializeHeroVfxObject(indexList);
    pooler->InitializeUnitVFXPools(indexList);
  }
  OnPoolerInitialized.Raise();
}

// Grows by powers: a waveFactor of 1.5 gives 1 in wave 0, 1.5 in wave 1 and 2.25 in wave 2.
void Spawner::SetWaveFactor() { healthWaveFactor = std::pow(waveFactor, static_cast<float>(Wave)); }

// Only the mob stream is due at once; fast monsters and mini bosses first wait out their start
// cooldown.
void Spawner::SetPvpValues(float waveDuration) {
  mob.SetWave(Wave, waveDuration, true);
  smallMob.SetWave(Wave, waveDuration, false);
  miniBoss.SetWave(Wave, waveDuration, false);
}

void Spawner::NewWave(float waveDuration) {
  // Raised first, because both branches below read Wave to choose their values.
  ++Wave;
  if (isCoop_) {
    SetCoopValues();
    return;
  }
  SetWaveFactor();
  SetPvpValues(waveDuration);
}

double Spawner::Now() const { return runtime().time().time(); }

// Runs the spawner on the server only, while the match is playing and the spawner is active.
// Tutorial matches are left out, since their enemies come from the separate tutorial methods.
void Spawner::FixedUpdate() {
  if (!ctx_->role.serverActive || !ctx_->Match().IsPlaying() || !IsSpawnerActive) return;
  if (ctx_->Match().IsTutorial()) return;
  if (isCoop_) {
    // CoOpSpawn clears IsSpawnerActive, so this runs once per activation instead of rebuilding the
    // wave on every step.
    CoOpSpawn(0);
    return;
  }
  PvpSpawn(runtime().time().deltaTime());
}

void Spawner::PvpSpawn(float dt) {
  for (SpawnStream* s : {&mob, &smallMob, &miniBoss}) {
    s->spawnTimer += dt;
    s->healthIncreaseTimer += dt;
  }
  // Health grows before the streams run, so an enemy spawned on the same step already has the new
  // value.
  for (SpawnStream* s : {&mob, &smallMob, &miniBoss}) {
    if (s->healthIncreaseTimer >= s->healthIncreaseCooldown) {
      // Time beyond the cooldown is dropped, not carried over, and a stream gains at most one
      // increase per step.
      s->healthIncreaseTimer = 0;
      // The sum is formed in double, so it cannot overflow an int before the conversion back.
      s->currentHealth = SaturatingTruncate(static_cast<double>(s->currentHealth) + s->healthIncrease);
    }
  }
  RunStream(mob, 0);
  RunStream(smallMob, 1);
  RunStream(miniBoss, 2);
}

// Spawns at most once per call, however late the timer is. The number has to match the stream: 0
// for mobs, 1 for fast monsters, anything else for mini bosses.
void Spawner::RunStream(SpawnStream& s, int which) {
  if (s.spawnTimer < s.spawnCooldown) return;
  s.Advance();
  s.spawnTimer = 0;
  switch (which) {
    case 0: SpawnMobOnBothSide(); break;
    case 1:
      SpawnFastMonster(0, 0);
      SpawnFastMonster(1, 0);
      break;
    default:
      SpawnMiniBoss(0, 0, false);
      SpawnMiniBoss(1, 0, false);
  }
}

void Spawner::SpawnMobOnBothSide() {
  // Rounds a fractional amount up, so 1.2 would give two mobs on each side.
  const int times = SaturatingTruncate(std::ceil(static_cast<double>(mobSpawnAmount)));
  for (int i = 0; i < times; ++i) {
    QueueMob(0);
    QueueMob(1);
  }
}

// Scales a base health by the current PvP wave: 100 at a factor of 2.25 is 225. The co-op spawns
// take their row's health without it.
int Spawner::H(int health) const { return SaturatingTruncate(static_cast<double>(healthWaveFactor) * health); }

// The last step of most enemy spawns. It accepts null and passes it on, so callers can wrap a take
// without checking whether the pool delivered.
Enemy* Spawner::Place(Enemy* e) {
  if (!e) return nullptr;
  e->SetEnemyIsActive(true);
  if (ctx_->targets) ctx_->targets->SubscribeEnemy(*e);
  return e;
}

// The unnamed flag is ignored: whether this mob may bring an extra one depends only on its not
// being a trojan. A trojan's health is its factor times the wave-scaled health, so 300 at a factor
// of 0.5 becomes 150.
Enemy* Spawner::SpawnMob(int p, bool, bool isTrojanEnemy, float spawnPosition) {
  if (!ctx_->pooler) return nullptr;
  const int health = isTrojanEnemy ? SaturatingTruncate(static_cast<double>(trojanMobHealthFactor) * H(mob.currentHealth))
                                   : H(mob.currentHealth);
  return Place(ctx_->pooler->SpawnEnemy("Monster", p == 0 ? userPath[0] : opponentPath[0], mobSpeedFactor, p,
                                        spawnPosition, false, health, p == 0 ? userPath : opponentPath,
                                        p == 0 ? userRotationRightPath : OpponentRotationRightPath,
                                        p == 0 ? userRotationDownPath : OpponentRotationDownPath, !isTrojanEnemy, 1, 0,
                                        false, false));
}

Enemy* Spawner::SpawnFastMonster(int p, float tweenPosition) {
  if (!ctx_->pooler) return nullptr;
  return Place(ctx_->pooler->SpawnEnemy("FastMonster", p == 0 ? userPath[0] : opponentPath[0], smallMobSpeedFactor, p,
                                        tweenPosition, false, H(smallMob.currentHealth),
                                        p == 0 ? userPath : opponentPath,
                                        p == 0 ? userRotationRightPath : OpponentRotationRightPath,
                                        p == 0 ? userRotationDownPath : OpponentRotationDownPath, false, 1, 0, false,
                                        false));
}

Enemy* Spawner::SpawnMiniBoss(int p, float tweenPosition, bool isTrojanEnemy) {
  if (!ctx_->pooler) return nullptr;
  const int health = isTrojanEnemy
                         ? SaturatingTruncate(static_cast<double>(trojanMiniBossHealthFactor) * H(miniBoss.currentHealth))
                         : H(miniBoss.currentHealth);
  Enemy* e = ctx_->pooler->SpawnEnemy(isTrojanEnemy ? "TrojanMiniBoss" : "MiniBoss",
                                      p == 0 ? userPath[0] : opponentPath[0], miniBossSpeedFactor, p, tweenPosition,
                                      false, health, p == 0 ? userPath : opponentPath,
                                      p == 0 ? userRotationRightPath : OpponentRotationRightPath,
                                      p == 0 ? userRotationDownPath : OpponentRotationDownPath, false, 1, 0,
                                      isTrojanEnemy, false);
  // Set before Place, so the mini boss knows its trojan state when it is activated. The cast gives
  // null for a null enemy, which skips the call.
  if (auto* mini = dynamic_cast<MiniBoss*>(e)) mini->SetTrojanMiniBoss(isTrojanEnemy, false, tweenPosition);
  return Place(e);
}

Enemy* Spawner::SpawnBoss(int p, int extraHealth) {
  if (!ctx_->pooler) return nullptr;
  // The extra health is added after the wave factor and is not scaled by it: 1000 at 2.25 plus 300
  // gives 2550.
  const int health = SaturatingTruncate(static_cast<double>(extraHealth) + H(bossBaseHealth));
  return Place(ctx_->pooler->SpawnEnemy("Boss", p == 0 ? userBossPath[0] : opponentBossPath[0], bossSpeedFactor, p, 0,
                                        false, health, p == 0 ? userBossPath : opponentBossPath,
                                        p == 0 ? userRotationRightPath : OpponentRotationRightPath,
                                        p == 0 ? userRotationDownPath : OpponentRotationDownPath, false, 1, 0, false,
                                        false));
}

// The match state is checked when the bosses are requested; the callback two seconds later does
// not check it again.
void Spawner::SpawnBossOnBothSide(int userExtraHealth, int opponentExtraHealth) {
  if (!ctx_->Match().IsPlaying()) return;
  runtime()
      .tweens()
      .DelayedCall(2.0f,
                   [this, userExtraHealth, opponentExtraHealth] {
                     SpawnBoss(0, userExtraHealth);
                     SpawnBoss(1, opponentExtraHealth);
                   })
      .SetUnscaled(true)
      .SetTarget(this);
}

// Keeps enemies on one side at least mobSpawnQueueTimer apart. An enemy that arrives late enough
// spawns at once; otherwise it waits, and only the first one to wait starts a timer. Later ones
// just join the end, since SpawnFromQueue starts the next timer itself.
void Spawner::AddToQueue(const EnemyQueueData& data) {
  if (!ctx_->Match().IsPlaying() || !IsSpawnerActive) return;
  const int side = data.userIndex == 0 ? 0 : 1;
  auto& queue = EnemyQueues[side];
  if (!queue.empty()) {
    queue.push_back(data);
    return;
  }
  // With a spacing of 0.5 seconds and the last spawn 0.2 seconds ago, the wait is 0.3.
  const double delay = mobSpawnQueueTimer - (Now() - lastSpawnTime[side]);
  if (delay <= 0) {
    SpawnEnemy(data);
    return;
  }
  queue.push_back(data);
  QueueSpawnTweens[side] = runtime().tweens().DelayedCall(static_cast<float>(delay), [this, side] { SpawnFromQueue(side); });
}

void Spawner::SpawnFromQueue(int side) {
  if (!ctx_->Match().IsPlaying() || !IsSpawnerActive) return;
  auto& queue = EnemyQueues[side == 0 ? 0 : 1];
  if (queue.empty()) return;
  // A copy, because erasing the front would leave a reference to it dangling.
  const EnemyQueueData data = queue.front();
  queue.erase(queue.begin());
  SpawnEnemy(data);
  // Looked at after the spawn, and armed only while someone is waiting. With the queue empty the
  // chain ends, and AddToQueue works out the next wait from lastSpawnTime.
  if (!queue.empty())
    QueueSpawnTweens[side] = runtime().tweens().DelayedCall(mobSpawnQueueTimer, [this, side] { SpawnFromQueue(side); });
}

void Spawner::SpawnEnemy(const EnemyQueueData& data) {
  const int side = data.userIndex == 0 ? 0 : 1;
  // Stamped before the spawn and whatever its outcome, so a take that yields no enemy still uses
  // up its slot in the spacing.
  lastSpawnTime[side] = static_cast<float>(Now());
  switch (data.queuedEnemyType) {
    case core::QueuedEnemyType::Mob: SpawnMob(side, false, false, 0); break;
    case core::QueuedEnemyType::MiniBoss: SpawnMiniBoss(side, 0, false); break;
    case core::QueuedEnemyType::FastMonster: SpawnFastMonster(side, 0); break;
    case core::QueuedEnemyType::PuppeteerMob: PuppeteerSpawnMob(side, data.healthFactor, data.manaGainFactor); break;
    case core::QueuedEnemyType::NecromancerMob: NecromancerSpawnMob(side); break;
    default:
      platform::log::Warn("Spawner::SpawnEnemy: unknown queued kind {}", static_cast<int>(data.queuedEnemyType));
  }
}

// Drops the waiting enemies of both sides and those sent but not yet spawned. The timers are
// killed too; one left running would release the first enemy of a newly filled queue too early.
void Spawner::ClearQueues() {
  sentEnemies_.clear();
  for (int side = 0; side < 2; ++side) {
    QueueSpawnTweens[side].Kill();
    EnemyQueues[side].clear();
  }
}

// The health an entry would get if it spawned now, not when it was queued. Each case has to mirror
// the formula of the matching spawn method, or the totals drift from the real healths.
int Spawner::GetQueuedEnemyHealth(const EnemyQueueData& data) const {
  switch (data.queuedEnemyType) {
    case core::QueuedEnemyType::Mob:
    case core::QueuedEnemyType::NecromancerMob: return H(mob.currentHealth);
    case core::QueuedEnemyType::PuppeteerMob:
      return SaturatingTruncate(static_cast<double>(data.healthFactor) * healthWaveFactor * mob.currentHealth);
    case core::QueuedEnemyType::MiniBoss: return H(miniBoss.currentHealth);
    case core::QueuedEnemyType::FastMonster: return H(smallMob.currentHealth);
    default: return 0;
  }
}

std::array<int, 2> Spawner::ClearQueuesAndTotalHealth() {
  // Summed in 64 bits, so a long queue of strong enemies does not overflow before the conversion
  // to int.
  std::array<int64_t, 2> sums{0, 0};
  for (int side = 0; side < 2; ++side)
    for (const auto& d : EnemyQueues[side]) sums[side] += std::max(0, GetQueuedEnemyHealth(d));
  // Comes after the summing, which still needs the entries.
  ClearQueues();
  return {SaturatingTruncate(static_cast<double>(sums[0])), SaturatingTruncate(static_cast<double>(sums[1]))};
}

std::optional<std::array<int, 2>> Spawner::ActivateSpawner(bool active) {
  // Enemies sent in this frame join the path first, as they would have at once.
  if (!active) SpawnSentEnemies();
  // Changed only after the sent enemies were handled: SpawnExtraMobOnOneSide drops its mob once
  // this is false.
  IsSpawnerActive = active;
  if (active) {
    // A wave starts with empty queues, so nothing left waiting from before joins it.
    ClearQueues();
    return std::nullopt;
  }
  if (isCoop_) {
    // A co-op wave leaves no health behind: its end disarms the clear check
    // so a late kill cannot end the next wave.
    ClearQueues();
    clearCheckCall_.Kill();
    if (ctx_->targets) ctx_->targets->CoOpWaveClearCheck = false;
    return std::array<int, 2>{0, 0};
  }
  ClearQueuesAndTotalHealth();
  if (!ctx_->targets) return std::array<int, 2>{0, 0};
  return ctx_->targets->MergeQueues();
}

// ---- Special spawns --------------------------------------------------------------

Enemy* Spawner::Take(const char* tag, int p, float speed, float start, int health, bool canSpawnExtra,
                     float manaGainFactor, bool isTrojan, bool isPuppeteer) {
  // The general PvP take on the normal path. It neither activates nor subscribes the enemy;
  // callers add Place or do their own part.
  if (!ctx_->pooler) return nullptr;
  return ctx_->pooler->SpawnEnemy(tag, p == 0 ? userPath[0] : opponentPath[0], speed, p, start, false, health,
                                  p == 0 ? userPath : opponentPath,
                                  p == 0 ? userRotationRightPath : OpponentRotationRightPath,
                                  p == 0 ? userRotationDownPath : OpponentRotationDownPath, canSpawnExtra,
                                  manaGainFactor, 0, isTrojan, isPuppeteer);
}

// True means the caller may go on.
bool Spawner::ServerOnlySpawn(const char* operation) const {
  if (ctx_->role.serverActive) return true;
  platform::log::Warn("{} called when the server was not active", operation);
  return false;
}

// True means the caller must stop, the opposite sense of ServerOnlySpawn and RequireCoop.
bool Spawner::RefuseCoop(const char* operation) const {
  if (!isCoop_) return false;
  platform::log::Warn("{}: co-op spawns run through the co-op waves; ignored", operation);
  return true;
}

void Spawner::SpawnExtraMobOnOneSide(int p) {
  if (ctx_->Match().IsPlaying() && IsSpawnerActive) QueueMob(p);
}

// Only notes the mob and switches the late pass on; the spawn itself follows in LateUpdate, or in
// ActivateSpawner if the spawner is stopped first.
void Spawner::SendExtraMob(int p) {
  sentEnemies_.push_back({p, false, 0, 0});
  SetInPass(Pass::LateUpdate, true);
}

void Spawner::SendPuppeteerMob(int p, float healthFactorPercentage, float manaGainFactor_) {
  sentEnemies_.push_back({p, true, healthFactorPercentage, manaGainFactor_});
  SetInPass(Pass::LateUpdate, true);
}

void Spawner::LateUpdate() {
  // The pass stays on for one more frame after a flush and switches itself off here, so an idle
  // spawner costs no late update.
  if (sentEnemies_.empty()) {
    SetInPass(Pass::LateUpdate, false);
    return;
  }
  SpawnSentEnemies();
}

void Spawner::SpawnSentEnemies() {
  if (sentEnemies_.empty()) return;
  // A spawn may send again (nothing does today); those wait for the next frame.
  std::vector<SentEnemy> sent;
  // Swapping first means a send during the loop goes into the member list and cannot invalidate
  // the one being walked.
  sent.swap(sentEnemies_);
  for (const SentEnemy& e : sent) {
    if (e.puppeteer) PuppeteerSpawnMobOnOneSide(e.playerIndex, e.healthFactorPercentage, e.manaGainFactor);
    else SpawnExtraMobOnOneSide(e.playerIndex);
  }
  // The emptied list takes the next frame's sends, unless a spawn sent again.
  if (sentEnemies_.empty()) {
    // clear keeps the allocated memory, which the swap hands back to the member list.
    sent.clear();
    sentEnemies_.swap(sent);
  }
}

// Converts percent to a fraction, 50 to 0.5, and spawns without the queue. Unlike the extra mob it
// does not ask whether the spawner is active.
void Spawner::PuppeteerSpawnMobOnOneSide(int p, float percentage, float manaGainFactor_) {
  if (ctx_->Match().IsPlaying()) PuppeteerSpawnMob(p, percentage / 100, manaGainFactor_);
}

void Spawner::PuppeteerQueuedSpawnMobOnOneSide(int p, float percentage, float manaGainFactor_) {
  if (ctx_->Match().IsPlaying()) QueuePuppeteerMob(p, percentage / 100, manaGainFactor_);
}

Enemy* Spawner::PuppeteerSpawnMob(int p, float healthFactor, float manaGainFactor_) {
  if (!ServerOnlySpawn("Spawner::PuppeteerSpawnMob") || RefuseCoop("Spawner::PuppeteerSpawnMob")) return nullptr;
  // The wave factor is applied here directly, so H must not be used on top. A base of 200 at a
  // wave factor of 1.5 and a health factor of 0.5 gives 150. GetQueuedEnemyHealth repeats this
  // formula.
  const int health = SaturatingTruncate(static_cast<double>(healthWaveFactor) * healthFactor * mob.currentHealth);
  return Place(Take("PuppeteerMonster", p, mobSpeedFactor, 0, health, false, manaGainFactor_, false, true));
}

// Creates the object at the chosen path point with its trigger sphere in place before the attack
// component is added. The flight does not start until the caller runs SetAndStartPhoenix.
PhoenixAttack* Spawner::MakePhoenix(const std::array<platform::Vector3, 4>& path, int start) {
  auto* go = platform::engine::GameObject::Create("Phoenix");
  go->transform().SetPosition(path[static_cast<size_t>(start)]);
  auto* collider = go->AddComponent<platform::physics::SphereCollider>();
  collider->SetRadius(1.0f);
  collider->SetTrigger(true);
  return go->AddComponent<PhoenixAttack>();
}

// The phoenix destroys itself at the end of its flight, so the returned pointer must not be kept
// beyond that.
PhoenixAttack* Spawner::SpawnPhoenix(int p, float burnHealthPercentage, float burnInterval, int duration) {
  const auto& path = p == 0 ? UserPhoenixPath : OpponentPhoenixPath;
  PhoenixAttack* phoenix = MakePhoenix(path, 0);
  phoenix->SetAndStartPhoenix(p, burnHealthPercentage, burnInterval, path, duration, false);
  return phoenix;
}

PhoenixAttack* Spawner::CoOpSpawnPhoenix(int p, float burnHealthPercentage, float burnInterval, int duration) {
  const auto& path = p == 0 ? coOpUserPhoenixPath : coOpOpponentPhoenixPath;
  // Starts at path[1], the point from which the co-op flight sets out.
  PhoenixAttack* phoenix = MakePhoenix(path, 1);
  phoenix->SetAndStartPhoenix(p, burnHealthPercentage, burnInterval, path, duration, true);
  return phoenix;
}

void Spawner::NecromancerRevive(int p, int count) {
  if (count <= 0 || !ctx_->Match().IsPlaying()) return;
  QueueNecromancerMob(p);
  for (int i = 1; i < count; ++i)
    runtime().tweens().DelayedCall(0.2f * i, [this, p] { QueueNecromancerMob(p); }).SetTarget(this);
}

Enemy* Spawner::NecromancerSpawnMob(int p) {
  if (!ServerOnlySpawn("Spawner::NecromancerSpawnMob") || RefuseCoop("Spawner::NecromancerSpawnMob")) return nullptr;
  // Revived mobs run at twice the normal mob speed, with the ordinary wave health and no extra
  // mob.
  return Place(Take("Monster", p, 2 * mobSpeedFactor, 0, H(mob.currentHealth), false, 1, false, false));
}

void Spawner::SpawnThreeTrojanMiniBossOnOneSide(int p, float position) {
  if (!ctx_->Match().IsPlaying()) return;
  // Captures its arguments by value, because the delayed calls run after this method has returned.
  auto spawn = [this, p, position] {
    if (isCoop_) CoOpSpawnMiniBoss(p, position, true);
    else SpawnMiniBoss(p, position, true);
  };
  spawn();
  // The second and third follow without further checks (the match end
  // kills these calls with every other timer).
  for (int i = 1; i <= 2; ++i) runtime().tweens().DelayedCall(0.2f * i, spawn).SetTarget(this);
}

// Same pattern as the mini bosses: three trojan mobs at 0, 0.2 and 0.4 seconds, all starting from
// the same path fraction.
void Spawner::SpawnThreeTrojanMobOnOneSide(int p, float position) {
  if (!ctx_->Match().IsPlaying()) return;
  auto spawn = [this, p, position] {
    if (isCoop_) CoOpSpawnMob(p, false, true, position);
    else SpawnMob(p, false, true, position);
  };
  spawn();
  for (int i = 1; i <= 2; ++i) runtime().tweens().DelayedCall(0.2f * i, spawn).SetTarget(this);
}

// ---- Co-op waves -------------------------------------------------------------------

bool Spawner::RequireCoop(const char* operation) const {
  if (isCoop_) return true;
  platform::log::Error("{}: not a co-op match; ignored", operation);
  return false;
}

// The pointer aims into the table and holds only as long as the table is unchanged. Null stands
// for a wave outside it, and the checks below then answer false.
const core::lobby::CoopWaveData* Spawner::CoopWave(int wave) const {
  if (wave < 0 || wave >= CoOpMaxWaveNumber()) return nullptr;
  return &coopWaveDatas[static_cast<size_t>(wave)];
}

bool Spawner::CheckIfCurrentWaveIsBossWave() const {
  const auto* row = CoopWave(Wave);
  return row && row->boss_count > 0;
}
bool Spawner::CheckIfWaveContainsMiniBoss() const {
  const auto* row = CoopWave(Wave);
  return row && row->miniboss_count > 0;
}
bool Spawner::CheckIfWaveContainsFastMonster() const {
  const auto* row = CoopWave(Wave);
  return row && row->fastmonster_count > 0;
}
bool Spawner::CheckIfWaveContainsMonsters() const {
  const auto* row = CoopWave(Wave);
  return row && row->monster_count > 0;
}

// Takes over the healths of the current row. A kind the row lacks keeps its earlier value, which
// matters to trojans and puppeteer mobs that may appear in a wave without ordinary mobs or mini
// bosses of their own.
void Spawner::SetCoopValues() {
  if (!RequireCoop("Spawner::SetCoopValues") || CheckIfCurrentWaveIsFinalBoss()) return;
  const auto* row = CoopWave(Wave);
  if (!row) return;
  // A boss row sets the boss health alone; the other healths stay as they were.
  if (row->boss_count >= 1) {
    coOpBossHealth = row->boss_hp;
    return;
  }
  if (row->miniboss_count > 0) coOpMiniBossHealth = row->miniboss_hp;
  if (row->fastmonster_count > 0) coOpSmallMobHealth = row->fastmonster_hp;
  if (row->monster_count > 0) coOpMobHealth = row->monster_hp;
}

// The wait comes before each spawn: a count of 4 at 0.75 seconds spawns at 0.75, 1.5, 2.25 and 3.
// A count of 0 still spawns once, so callers must ask only for kinds the row contains, as
// CoOpSpawn does.
platform::tween::Sequence Spawner::OneSideLoop(float interval, int count, std::function<void()> spawn) {
  auto seq = runtime().tweens().NewSequence();
  seq.Append(runtime().tweens().DelayedCall(interval, std::move(spawn)));
  if (count > 1) seq.SetLoops(count);
  return seq;
}

platform::tween::Sequence Spawner::BothSides(platform::tween::Sequence (Spawner::*oneSide)(int)) {
  auto seq = runtime().tweens().NewSequence();
  seq.Append((this->*oneSide)(0));
  // Join runs this side alongside the first; a second Append would hold the opponent's enemies
  // back until the user's were all out.
  seq.Join((this->*oneSide)(1));
  return seq;
}

platform::tween::Sequence Spawner::CoOpSpawnBossOnBothSide() {
  auto seq = runtime().tweens().NewSequence();
  seq.Append(runtime().tweens().DelayedCall(0.05f, [this] {
    CoOpSpawnBoss(0, false);
    CoOpSpawnBoss(1, false);
  }));
  return seq;
}

platform::tween::Sequence Spawner::CoOpSpawnMiniBossOnOneSide(int p) {
  const auto* row = CoopWave(Wave);
  // Mini bosses follow each other after 0.05 seconds, while fast monsters and mobs keep 0.75
  // seconds between them.
  return OneSideLoop(0.05f, row ? row->miniboss_count : 0, [this, p] { CoOpSpawnMiniBoss(p, 0, false); });
}
platform::tween::Sequence Spawner::CoOpSpawnFastMonsterOnOneSide(int p) {
  const auto* row = CoopWave(Wave);
  return OneSideLoop(0.75f, row ? row->fastmonster_count : 0, [this, p] { CoOpSpawnFastMonster(p, 0); });
}
platform::tween::Sequence Spawner::CoOpSpawnMobsOnOneSide(int p) {
  const auto* row = CoopWave(Wave);
  return OneSideLoop(0.75f, row ? row->monster_count : 0, [this, p] { CoOpSpawnMob(p, false, false, 0); });
}

platform::tween::Sequence Spawner::CoOpSpawnMiniBossOnBothSide() {
  auto seq = BothSides(&Spawner::CoOpSpawnMiniBossOnOneSide);
  seq.AppendInterval(0.25f);
  return seq;
}
platform::tween::Sequence Spawner::CoOpSpawnFastMonsterOnBothSides() {
  return BothSides(&Spawner::CoOpSpawnFastMonsterOnOneSide);
}
platform::tween::Sequence Spawner::CoOpSpawnMobsOnBothSide() { return BothSides(&Spawner::CoOpSpawnMobsOnOneSide); }

// Builds the whole wave as one sequence, in the order bosses, mini bosses, fast monsters, mobs,
// and jumps to a fraction of it. When the sequence completes it arms the check that ends the wave.
// The final boss takes precedence over an ordinary boss row.
void Spawner::CoOpSpawn(float tweenTime) {
  if (!RequireCoop("Spawner::CoOpSpawn")) return;
  // Without this the next FixedUpdate would build the wave again.
  IsSpawnerActive = false;
  // An earlier sequence would otherwise go on spawning beside the new one.
  coopCurrentSequence.Kill();
  auto seq = runtime().tweens().NewSequence();
  if (CheckIfCurrentWaveIsFinalBoss()) seq.Append(CoOpSpawnFinalBossOnBothSide());
  else if (CheckIfCurrentWaveIsBossWave()) seq.Append(CoOpSpawnBossOnBothSide());
  const bool bossOnly = CheckIfCurrentWaveIsFinalBoss() || CheckIfCurrentWaveIsBossWave();
  bool others = false;
  const bool minis = CheckIfWaveContainsMiniBoss();
  if (minis) {
    seq.Append(CoOpSpawnMiniBossOnBothSide());
    others = true;
  }
  if (CheckIfWaveContainsFastMonster()) {
    seq.Append(CoOpSpawnFastMonsterOnBothSides());
    seq.AppendInterval(0.25f);
    others = true;
  } else if (minis) {
    // Adds to the pause CoOpSpawnMiniBossOnBothSide already ends with, so mobs that follow mini
    // bosses directly come after 0.5 seconds, while fast monsters come after 0.25.
    seq.AppendInterval(0.25f);
  }
  if (CheckIfWaveContainsMonsters()) {
    seq.Append(CoOpSpawnMobsOnBothSide());
    others = true;
  }
  seq.SetUpdate(platform::tween::UpdateKind::Fixed).SetTarget(this);
  // A wave of bosses only ends through the boss kills. A row with nothing
  // in it still arms the check, so the match goes on to the next wave.
  if (others || !bossOnly) seq.OnComplete([this] { CheckIfCoOpWaveIsCleared(); });
  coopCurrentSequence = seq;
  // tweenTime is a fraction of the duration, not seconds: 0.5 of a six-second wave goes to second
  // 3, and 0 starts from the beginning.
  seq.Goto(tweenTime * seq.Duration(), true);
}

void Spawner::CheckIfCoOpWaveIsCleared() {
  // Leaves at most one check pending, and gives ActivateSpawner a single call to cancel.
  clearCheckCall_.Kill();
  clearCheckCall_ = runtime()
                        .tweens()
                        .DelayedCall(0.1f,
                                     [this] {
                                       // Tested when the call fires, since the target lists are
                                       // looked up 0.1 seconds after it was scheduled.
                                       if (!ctx_->targets) return;
                                       ctx_->targets->CoOpWaveClearCheck = true;
                                       // Everything may already be gone (or
                                       // the row spawned nothing).
                                       ctx_->targets->CheckIfCoOpWaveIsCleared(nullptr);
                                     })
                        .SetTarget(this);
}

// The co-op counterpart of Take: it uses the co-op paths and passes true for the co-op flag.
// Activation is again left to the caller.
Enemy* Spawner::TakeCoop(const char* tag, int p, float speed, float start, int health, bool canSpawnExtra,
                         float manaGainFactor, bool isTrojan, bool isPuppeteer) {
  if (!ctx_->pooler) return nullptr;
  const auto& path = p == 0 ? coOpUserPath : coOpOpponentPath;
  return ctx_->pooler->SpawnEnemy(tag, path[0], speed, p, start, true, health, path,
                                  p == 0 ? userRotationRightPath : OpponentRotationRightPath,
                                  p == 0 ? userRotationDownPath : OpponentRotationDownPath, canSpawnExtra,
                                  manaGainFactor, 0, isTrojan, isPuppeteer);
}

Enemy* Spawner::CoOpSpawnBoss(int p, bool) {
  return Place(TakeCoop("Boss", p, bossSpeedFactor, 0, coOpBossHealth, false, 1, false, false));
}

Enemy* Spawner::CoOpSpawnMiniBoss(int p, float tweenPosition, bool isTrojanEnemy) {
  const int health = isTrojanEnemy ? SaturatingTruncate(static_cast<double>(trojanMiniBossHealthFactor) * coOpMiniBossHealth)
                                   : coOpMiniBossHealth;
  Enemy* e = TakeCoop(isTrojanEnemy ? "TrojanMiniBoss" : "MiniBoss", p, miniBossSpeedFactor, tweenPosition, health,
                      false, 1, isTrojanEnemy, false);
  auto* mini = dynamic_cast<MiniBoss*>(e);
  // The trojan state goes in before Place, the halfway callback comes after it. A null enemy
  // passes through all of these steps harmlessly, and mini is then null too.
  if (mini) mini->SetTrojanMiniBoss(isTrojanEnemy, true, tweenPosition);
  Place(e);
  if (mini && isTrojanEnemy) mini->TrojanMiniBossCoopHalfwayCallback(tweenPosition);
  return e;
}

Enemy* Spawner::CoOpSpawnFastMonster(int p, float tweenPosition) {
  return Place(TakeCoop("FastMonster", p, smallMobSpeedFactor, tweenPosition, coOpSmallMobHealth, false, 1, false, false));
}

// Unlike SpawnMob this passes on the caller's choice about an extra mob; the wave and trojan
// callers in this class pass false.
Enemy* Spawner::CoOpSpawnMob(int p, bool canSpawnExtra, bool isTrojanEnemy, float spawnPosition) {
  const int health = isTrojanEnemy ? SaturatingTruncate(static_cast<double>(trojanMobHealthFactor) * coOpMobHealth)
                                   : coOpMobHealth;
  return Place(TakeCoop("Monster", p, mobSpeedFactor, spawnPosition, health, canSpawnExtra, 1, isTrojanEnemy, false));
}

void Spawner::CoOpPuppeteerSpawnMobOnOneSide(int p, float percentage, float manaGainFactor_) {
  // Playing or not: the co-op manager decides when it may come.
  CoopPuppeteerSpawnMob(p, percentage / 100, manaGainFactor_);
}

Enemy* Spawner::CoopPuppeteerSpawnMob(int p, float healthFactor, float manaGainFactor_) {
  if (!ServerOnlySpawn("Spawner::CoopPuppeteerSpawnMob") || !RequireCoop("Spawner::CoopPuppeteerSpawnMob")) return nullptr;
  // Built on the health of the last row that had mobs: 400 at a factor of 0.25 gives 100.
  const int health = SaturatingTruncate(static_cast<double>(coOpMobHealth) * healthFactor);
  return Place(TakeCoop("PuppeteerMonster", p, mobSpeedFactor, 0, health, false, manaGainFactor_, false, true));
}

Enemy* Spawner::SpawnMobForTutorial(int p, int mobHealth, float manaGainFactor_, float speedFactor, bool,
                                    bool isTrojanEnemy, float spawnPosition) {
  // The tutorial mob never sends an extra one, whatever it is told.
  return Place(Take("Monster", p, speedFactor, spawnPosition, mobHealth, false, manaGainFactor_, isTrojanEnemy, false));
}

// Spawns both bosses at once, without the two-second delay of a normal match. The user's boss is
// slightly slower, at 1.9 times the boss speed against 2.0.
void Spawner::SpawnBossOnBothSideTutorial(int userExtraHealth, int opponentExtraHealth) {
  if (!ctx_->Match().IsPlaying()) return;
  SpawnBossForTutorial(0, userExtraHealth, 1.9f);
  SpawnBossForTutorial(1, opponentExtraHealth, 2.0f);
}

Enemy* Spawner::SpawnBossForTutorial(int p, int extraHealth, float multiplier) {
  if (!ctx_->pooler) return nullptr;
  const int health = SaturatingTruncate(static_cast<double>(extraHealth) + H(bossBaseHealth));
  Enemy* e = ctx_->pooler->SpawnEnemy("Boss", p == 0 ? userBossPath[0] : opponentBossPath[0], bossSpeedFactor * multiplier,
                                      p, 0, false, health, p == 0 ? userBossPath : opponentBossPath,
                                      p == 0 ? userRotationRightPath : OpponentRotationRightPath,
                                      p == 0 ? userRotationDownPath : OpponentRotationDownPath, false, 1, 0, false,
                                      false);
  // Subscribes the boss itself rather than through Place, so SetEnemyIsActive is not called here.
  if (e && ctx_->targets) ctx_->targets->SubscribeEnemy(*e);
  return e;
}

Enemy* Spawner::SpawnMiniBossForTutorial(int p, int health, float manaGainFactor_, float tweenPosition,
                                         bool isTrojanEnemy) {
  Enemy* e = Take(isTrojanEnemy ? "TrojanMiniBoss" : "MiniBoss", p, miniBossSpeedFactor, tweenPosition, health, false,
                  manaGainFactor_, isTrojanEnemy, false);
  if (auto* mini = dynamic_cast<MiniBoss*>(e)) mini->SetTrojanMiniBoss(isTrojanEnemy, false, tweenPosition);
  if (e && ctx_->targets) ctx_->targets->SubscribeEnemy(*e);
  return e;
}

// Returns the fast monster just as the pooler delivers it; it is neither activated nor subscribed
// here.
Enemy* Spawner::SpawnFastMonsterForTutorial(int p, int health, float manaGainFactor_, float tweenPosition) {
  return Take("FastMonster", p, smallMobSpeedFactor, tweenPosition, health, false, manaGainFactor_, false, false);
}

// Replaces the side's timer with one of the given length. If the queue is empty when it fires,
// SpawnFromQueue simply returns.
void Spawner::ReconnectionQueueTween(int userIndex, float time) {
  const int side = userIndex == 0 ? 0 : 1;
  QueueSpawnTweens[side].Kill();
  QueueSpawnTweens[side] = runtime().tweens().DelayedCall(time, [this, side] { SpawnFromQueue(side); });
}

// Each call takes one draw from that player's seeded stream, so an additional call shifts the
// later positions.
float Spawner::GetThrowableTargetPositionInterpolation(int userIndex) {
  return ctx_->Random().PathPositionRandomNext(userIndex);
}

Vector3 Spawner::GetThrowableTargetPosition(int userIndex, float t) const {
  return GetPathPosition(userIndex == 0 ? userTrapPath : OpponentTrapPath, t);
}

// Gives every segment an equal share of t, whatever its length. In PvP, 0.5 loses one third, moves
// to segment 1 with 0.167 left and lands halfway between path[1] and path[2]. In co-op 0.75 also
// ends halfway there, and path[3] is not used. The clamp holds values outside 0 to 1 at the ends.
Vector3 Spawner::GetPathPosition(const std::array<Vector3, 4>& path, float t) const {
  const int n = isCoop_ ? 2 : 3;
  int i = 0;
  // Never past the last segment, whatever t is.
  while (t > 1.0f / n && i < n - 1) {
    t -= 1.0f / n;
    ++i;
  }
  return Vector3::Lerp(path[i], path[i + 1], platform::Mathf::Clamp01(n * t));
}

// ---- Spawn front ---------------------------------------------------------------

void Spawner::RecycleObject(platform::engine::GameObject* obj, bool isNetworkObject) {
  if (ctx_->pooler) ctx_->pooler->DisableObject(obj, isNetworkObject);
}

// Raises the event before the take, so listeners hear of the effect even when no object comes
// back. The object is moved first and shown last, so it does not appear at the place of its
// previous use.
platform::engine::GameObject* Spawner::SpawnEffect(const EffectTaker& taker, Vector3 position) {
  // The event's text is made only for a listener (a client's effect layer).
  if (EffectSpawned.subscriberCount() != 0) EffectSpawned.Raise(std::string(taker.tag), position + taker.offset);
  if (!ctx_->pooler) return nullptr;
  platform::engine::GameObject* obj = ctx_->pooler->TakeLiteral(taker.tag);
  if (!obj) return nullptr;
  obj->transform().SetParent(nullptr, true);
  obj->transform().SetPosition(position + taker.offset);
  if (taker.blastTurn) {
    const float angle = runtime().random().Range(45.0f, 60.0f);  // visual only, not a seeded stream
    obj->transform().SetRotation(platform::Quaternion::Euler({angle, 0, 0}));
  }
  obj->SetActive(true);
  return obj;
}

platform::engine::GameObject* Spawner::SpawnPlagueCloud(Vector3 position, platform::Quaternion rotation) {
  platform::engine::GameObject* obj = SpawnEffect({"PlagueCloud", {}}, position);
  if (obj) obj->transform().SetPositionAndRotation(position, rotation);
  return obj;
}

platform::engine::GameObject* Spawner::SpawnDamageValue(const platform::engine::Transform& enemy, bool isBoss,
                                                        bool isMiniBoss, bool isCritical) {
  // Asked before the take, so with the numbers off no object leaves the pool.
  if (!ctx_->Match().DamageNumbersOn() || !ctx_->pooler) return nullptr;
  platform::engine::GameObject* obj = ctx_->pooler->TakeLiteral("DamageValue");
  if (!obj) return nullptr;
  obj->SetActive(true);
  float& offset = ctx_->pooler->damageValueOffset;
  // A running offset kept on the pooler, so that successive numbers do not sit exactly on top of
  // each other. It grows by 0.01 and wraps after 2.4 back to about 0.01.
  offset += 0.01f;
  if (offset > 2.4f) offset -= 2.4f;
  Vector3 start = enemy.position() + Vector3{0, 0, 1};
  // Added to the 1 above: a boss's number ends up 2.6 along z, a mini boss's 1.7.
  if (isBoss) start = start + Vector3{0, 0, 1.6f};
  else if (isMiniBoss) start = start + Vector3{0, 0, 0.7f};
  obj->transform().SetParent(nullptr, true);
  obj->transform().SetPosition(start + Vector3{0, offset + 8, 0});
  return obj;
}

// Works like SpawnDamageValue but ignores the damage number setting and keeps its own running
// offset.
platform::engine::GameObject* Spawner::SpawnEffectValue(const platform::engine::Transform& enemy) {
  if (!ctx_->pooler) return nullptr;
  platform::engine::GameObject* obj = ctx_->pooler->TakeLiteral("DamageEffectValue");
  if (!obj) return nullptr;
  obj->SetActive(true);
  float& offset = ctx_->pooler->damageEffectValueOffset;
  offset += 0.01f;
  if (offset > 2.4f) offset -= 2.4f;
  obj->transform().SetParent(nullptr, true);
  obj->transform().SetPosition(enemy.position() + Vector3{0, offset + 2.5f, 0.5f});
  return obj;
}

platform::engine::GameObject* Spawner::SpawnPomPomAbilityBlastVFX(Vector3 p, float customScale) {
  platform::engine::GameObject* obj = SpawnEffect(EffectTakers::PomPomBlast, p);
  // 0.7 is the base size: a customScale of 2 gives 1.4.
  if (obj) obj->transform().SetLocalScale(Vector3::one() * (0.7f * customScale));
  return obj;
}

// Takes a pooled object, finds its set-up hook and places it. obj and the result are either both
// set or both null, so callers can return obj without a further check. With show false the object
// is left for the caller to activate once its own set-up is done.
template <typename T>
T* Spawner::TakeWithHook(const char* tag, Vector3 position, platform::engine::GameObject*& obj, bool show) {
  obj = ctx_->pooler ? ctx_->pooler->TakeLiteral(tag) : nullptr;
  if (!obj) return nullptr;
  T* hook = obj->GetComponentInChildren<T>(true);
  if (!hook) {
    platform::log::Error("The \"{}\" template has no set-up hook; the object goes back to its pool", tag);
    // Handed back at once, since the caller gets null and could not return it.
    ctx_->pooler->DisableObject(obj, IsNetworkedTag(tag));
    obj = nullptr;
    return nullptr;
  }
  obj->transform().SetParent(nullptr, true);
  obj->transform().SetPosition(position);
  if (show) obj->SetActive(true);
  return hook;
}

// The trap is already shown when its hook runs. The target is raised by trapOffset, which the
// blocker below does without; both fly for 0.1 seconds.
platform::engine::GameObject* Spawner::SpawnTrap(Vector3 spawnPosition, Vector3 targetPosition, float trapInterpolation,
                                                 int userIndex, bool isEnhancedTrap) {
  platform::engine::GameObject* obj = nullptr;
  if (auto* trap = TakeWithHook<IPooledTrap>("Trap", spawnPosition, obj, true))
    trap->OnTrapSpawn(targetPosition + Vector3::up() * trapOffset, trapInterpolation, 0.1f, isEnhancedTrap, userIndex);
  return obj;
}

platform::engine::GameObject* Spawner::SpawnCactivistTrap(Vector3 spawnPosition, Vector3 targetPosition,
                                                          float trapInterpolation, int userIndex) {
  platform::engine::GameObject* obj = nullptr;
  if (auto* blocker = TakeWithHook<IPooledBlocker>("Blocker", spawnPosition, obj, true))
    blocker->OnCactivistTrapSpawn(targetPosition, trapInterpolation, 0.1f, userIndex);
  return obj;
}

platform::engine::GameObject* Spawner::SpawnBlackHole(Vector3 spawnPosition, Vector3 targetPosition, int userIndex) {
  platform::engine::GameObject* obj = nullptr;
  if (auto* hole = TakeWithHook<IPooledBlackHole>("BlackHole", spawnPosition, obj, false)) {
    // Shrunk before it is shown, so the hole does not flash up at the size it had before.
    obj->transform().SetLocalScale(Vector3::one() * 0.1f);
    obj->SetActive(true);
    hole->OnBlackHoleSpawn(targetPosition, userIndex);
  }
  return obj;
}

platform::engine::GameObject* Spawner::SpawnJokerBomb(Vector3 spawnPosition) {
  if (!ServerOnlySpawn("SpawnJokerBomb")) return nullptr;
  return SpawnEffect({"JokerBomb", {}}, spawnPosition);
}

platform::engine::GameObject* Spawner::SpawnDukeNukeBomb(int userIndex) {
  if (!ServerOnlySpawn("SpawnDukeNukeBomb")) return nullptr;
  // One value serves both the position and the bomb's path fraction, so the two agree.
  const float t = DukeNukeBombLanding(userIndex);
  const Vector3 point = GetThrowableTargetPosition(userIndex, t);
  platform::engine::GameObject* obj = nullptr;
  if (auto* bomb = TakeWithHook<IPooledBomb>("NukeDukeBomb", point, obj, false)) {
    // Set before activation, so the bomb knows its place and path fraction when it is shown.
    bomb->SetBombPosition(point, userIndex, t);
    obj->SetActive(true);
  }
  return obj;
}

platform::engine::GameObject* Spawner::SpawnBoltLightning(const std::vector<Vector3>& hitTargets) {
  // Raised whether or not the pool has a bolt to give. The line hook is optional too: an object
  // without one is still shown.
  BoltSpawned.Raise(hitTargets);
  platform::engine::GameObject* obj = ctx_->pooler ? ctx_->pooler->TakeLiteral("BoltFX") : nullptr;
  if (!obj) return nullptr;
  if (auto* line = obj->GetComponentInChildren<IPooledLine>(true)) line->SetRenderPositions(hitTargets, false);
  obj->SetActive(true);
  return obj;
}

platform::engine::GameObject* Spawner::SpawnSleepingBeautyEffect(platform::engine::Transform& gfxManagerTransform) {
  platform::engine::GameObject* obj =
      ctx_->pooler ? ctx_->pooler->TakeLiteral("SleepingBeautyEffect") : nullptr;
  if (!obj) return nullptr;
  obj->transform().SetParent(&gfxManagerTransform, false);
  obj->transform().SetLocalPosition({0, 2.5f, 0});
  obj->SetActive(true);
  return obj;
}

namespace {
// The stop handler a pooled heart carries, so a later take replaces it
// rather than adding a second return.
struct HeartStopHandler : platform::engine::Component {
  // Null until the heart's first use; listenerId means something only while this is set.
  platform::anim::ParticleEffect* particles = nullptr;
  int listenerId = 0;
};
}  // namespace

void Spawner::SpawnSleepingBeautyHeart(Vector3 position) {
  platform::engine::GameObject* obj = SpawnEffect({"SleepingBeautyHeart", {0, 2.5f, 0}}, position);
  if (!obj) return;
  auto* particles = obj->GetComponentInChildren<platform::anim::ParticleEffect>(true);
  if (!particles) return;
  auto* handler = obj->GetComponent<HeartStopHandler>();
  if (!handler) handler = obj->AddComponent<HeartStopHandler>();
  // The pooled object keeps its listener from the last use. Left in place, it would send the heart
  // back twice when the particles stop.
  if (handler->particles) handler->particles->RemoveStoppedListener(handler->listenerId);
  // Copied out so the callback needs the pooler but not the spawner; the pooler has to live as
  // long as the listener.
  ObjectPooler* pooler = ctx_->pooler;
  handler->particles = particles;
  handler->listenerId = particles->AddStoppedListener([pooler, obj] { pooler->DisableObject(obj, false); });
}

// Aims at the path fraction of the first enemy in that side's list. Without target lists or an
// enemy it returns 0, the start of the path.
float Spawner::DukeNukeBombLanding(int userIndex) const {
  if (!ctx_->targets || !ctx_->targets->TargetExist(userIndex)) return 0;
  return ctx_->targets->EnemyList(userIndex).front().tween.ElapsedPercentage(true);
}

}  // namespace battle::enemies
