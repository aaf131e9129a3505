/*
 * Runs the boss's life on top of the shared enemy walk: activation picks a kind and shows its
 * model, the start of the path arms a spell timer, and each cast pauses the path and arms the next
 * one. On the server the timer starts just the animation; the animation's event then applies the
 * spell to the board. Clients receive casts, stone stuns and deaths as remote calls and mirror
 * them on their own copy. Cast pause, dash loop and slow effects share the path's time scale, so
 * their order matters. The object is pooled, so its timers must end with each life.
 */
#include "battle/enemies/boss.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "battle/enemies/spawner.h"
#include "platform/anim/animator.h"
#include "platform/base/log.h"
#include "platform/engine/game_object.h"
#include "platform/engine/runtime.h"
#include "platform/engine/transform_tweens.h"
#include "platform/tween/runner.h"

namespace battle::enemies {

// Hands the spells out in order and wraps at the end: two spells give entries 0, 1, 0. The empty
// check returns -1 and also keeps the modulo from dividing by zero.
int CoopFinalBossSpellSequence::Next() {
  if (spells_.empty()) return -1;
  const int spell = spells_[next_];
  next_ = (next_ + 1) % spells_.size();
  return spell;
}

Boss::Boss(BattleContext* context, std::vector<std::shared_ptr<const platform::anim::AnimatorController>> models,
           std::array<float, BossIndex::COUNT> bossScales) :
    Enemy(context), models_(std::move(models)), bossScales_(bossScales) {}

// The animator starts without a controller; ShowModel sets the one of the chosen kind later, while
// the listener added here serves whichever model is shown.
void Boss::Awake() {
  animator_ = gameObject().AddComponent<platform::anim::Animator>();
  // The model's spell event is what applies the spell to the board.
  spellListener_ = animator_->AddEventListener(SPELL_EVENT, [this](const platform::anim::AnimationEvent&) {
    BossSpellAttack();
  });
}

// The timers' callbacks hold a raw `this`, so they must be gone before the object is.
void Boss::OnDestroy() {
  KillTimers();
  Enemy::OnDestroy();
}

// The base calls this at spawn and at recycling, so a reused boss does not inherit a cast or stun
// of its previous life.
void Boss::EndLifeTimers() {
  Enemy::EndLifeTimers();
  KillTimers();
}

void Boss::KillTimers() {
  spellTween.Kill();
  spellPauseTween.Kill();
  bossStunTween.Kill();
  dashTween.Kill();
}

// The base must run first: its EndLifeTimers kills the dash loop that ActivateBoss starts, and its
// remote call resets the client's copy before the activation call reaches it. The two mob flags
// are passed on as false.
void Boss::OnEnemySpawn(int p, int id, float start, int h, float s, const std::array<platform::Vector3, 4>& path_,
                        bool coop, bool extra, float mana, const std::array<platform::Vector3, 2>& right,
                        const std::array<platform::Vector3, 2>& down, bool, bool) {
  spellTween.Kill();
  Enemy::OnEnemySpawn(p, id, start, h, s, path_, coop, extra, mana, right, down, false, false);
  ActivateBoss(false);
  initialSpellDelay = 2;
}

// Takes the kind from the match and shows it here and on the clients. Clients are sent the child
// index, which is the kind plus one: kind 6 travels as 7.
void Boss::ActivateBoss(bool) {
  if (!ServerOnly("Boss::ActivateBoss")) return;
  int index = ctx_->Match().CurrentBossIndex();
  // Falling back to kind 0 keeps the later lookups by kind inside their tables.
  if (index < 0 || index >= BossIndex::COUNT) {
    platform::log::Error("boss index {} outside the boss kinds; the first kind is shown", index);
    index = 0;
  }
  currentBossIndex = index;
  currentChildIndex = index + 1;
  // Ghost() reads currentBossIndex, so the kind must be set by now. The loop's callbacks look up
  // pathTween when they fire, so the path need not exist yet.
  if (Ghost()) SetDashTween(0);
  // Starting at 1 makes the puppeteer's first cast an odd one: "ShuffleAttack" and the shorter
  // interval.
  _puppeteerSpellIndex = 1;
  ShowModel(index);
  Send(EnemyRpc::ClientActivateBoss, {static_cast<float>(currentChildIndex)});
}

// A missing animator, an index outside the list or a null model leaves the current controller in
// place.
void Boss::ShowModel(int index) {
  if (animator_ && index >= 0 && index < static_cast<int>(models_.size()) && models_[index]) {
    animator_->SetController(models_[index]);
    animator_->Play("Move", 0, 0);
  }
}

// Undoes the plus one of ActivateBoss: child 7 shows model 6. A child outside 1 to 9 is reported
// and clamped.
void Boss::ClientActivateBoss(int child) {
  if (!ClientBodyRuns("Boss::RpcClientActivateBoss")) return;
  const int index = child - 1;
  if (index < 0 || index >= BossIndex::COUNT) {
    platform::log::Error("boss model {} outside the boss kinds; the first kind is shown", child);
  }
  currentChildIndex = std::clamp(child, 1, static_cast<int>(BossIndex::COUNT));
  // The kind comes from this client's own match services, not from `child`, and Ghost() below
  // depends on it.
  currentBossIndex = ctx_->Match().CurrentBossIndex();
  _puppeteerSpellIndex = 1;
  // RecycleOnClient shrinks the model to zero, so a reused body needs a visible scale again.
  ModelTransform().SetLocalScale(platform::Vector3::one());
  ShowModel(currentChildIndex - 1);
  // A client walks its own copy of the path, so it dashes with the server
  // (both loops start when the boss is activated at its spawn).
  if (Ghost()) SetDashTween(0);
  else dashTween.Kill();
}

// Restores a boss in mid-life. The values are not taken as they come: NaN and infinity are
// skipped, the dash share is clamped to one loop and the cast is capped at 60 s, so the path
// cannot stay paused without end.
void Boss::ClientActivateBossOnReconnection(int child, float dashTimer, float castTimeLeft) {
  ClientActivateBoss(child);
  // The same check inside ClientActivateBoss ends just that call, so it is repeated here.
  if (!ClientBodyRuns("Boss::RpcActivateBossOReconnection")) return;
  if (Ghost() && std::isfinite(dashTimer)) SetDashTween(std::clamp(dashTimer, 0.0f, 1.0f));
  if (std::isfinite(castTimeLeft) && castTimeLeft > 0) SpellPauseTween(std::min(castTimeLeft, 60.0f));
}

// Passing false leaves the endless repeats out, so the quotient is a share of one loop: 2.725 s of
// 5.45 s gives 0.5.
float Boss::DashTimer() const {
  if (!Ghost() || !dashTween.IsActive()) return 0;
  const float loop = dashTween.Duration(false);
  return loop > 0 ? dashTween.Elapsed(false) / loop : 0.0f;
}

float Boss::CastTimeLeft() const {
  return IsCasting() ? std::max(0.0f, spellPauseTween.Duration(true) - spellPauseTween.Elapsed(true)) : 0.0f;
}

void Boss::HandlePlayerReconnection(int playerIndex) {
  if (!ClientBodyRuns("Boss::HandlePlayerReconnection")) return;
  // The rebuild of the path first: the activation's dash and cast act on it.
  Enemy::HandlePlayerReconnection(playerIndex);
  ctx_->Network().RequestBossActivation(*this, playerIndex);
}

// The base also refuses a living enemy, but only after the dash loop would have been killed, hence
// the check up front.
void Boss::Recycle() {
  if (IsAlive) return;
  dashTween.Kill();
  Enemy::Recycle();
}

// Mirrors one server cast. It arms no following cast, as each arrives with its own call.
void Boss::BossSpellAnimationOnClient(int spellIndex, float castTime) {
  if (!ClientBodyRuns("Boss::RpcBossSpellAnimation")) return;
  bossSpellIndex = spellIndex;
  SpellPauseTween(castTime);
  if (animator_ && animator_->HasController()) {
    // A stun may have left the animator at speed 0, which would freeze the new attack.
    animator_->SetSpeed(1);
    const char* state = "Attack";
    if (spellIndex == BossIndex::PuppeteerBoss)
      state = _puppeteerSpellIndex % 2 != 0 ? "ShuffleAttack" : "PowerUpAttack";
    // A controller without the puppeteer's states falls back to the plain attack.
    if (!animator_->Play(state, 0, 0)) animator_->Play("Attack", 0, 0);
  }
  // The server advances this counter in BossSpellAttack instead, when the animation's event fires.
  if (spellIndex == BossIndex::PuppeteerBoss) ++_puppeteerSpellIndex;
}

void Boss::DestroyOnClient() {
  if (!ClientBodyRuns("Boss::RpcDestroyOnClient")) return;
  DeathFX();
  KillTimers();
  // With the path gone the body holds its place until the recycle that the base schedules.
  StopMovement();
  Enemy::DestroyOnClient();
}

void Boss::EnemyFinishedOnClient() {
  if (!ClientBodyRuns("Boss::RpcEnemyFinished")) return;
  DeathFX();
  KillTimers();
  StopMovement();
  Enemy::EnemyFinishedOnClient();
}

void Boss::OnRemoteCallOnClient(EnemyRpc call, const std::vector<float>& a) {
  // An argument missing from the call reads as 0 instead of reaching past the list.
  const auto arg = [&](size_t i) { return i < a.size() ? a[i] : 0.0f; };
  switch (call) {
    case EnemyRpc::ClientActivateBoss: ClientActivateBoss(static_cast<int>(arg(0))); break;
    case EnemyRpc::BossSpellAnimation: BossSpellAnimationOnClient(static_cast<int>(arg(0)), arg(1)); break;
    case EnemyRpc::StoneEffectBoss:
      if (!ClientBodyRuns("Boss::RpcStoneEffectBoss")) return;
      StoneEffectOnClient(arg(0));
      // The base's stone look alone would let the attack animation run on; this holds it for the
      // same time.
      BossStunTimer(arg(0), true);
      break;
    default: Enemy::OnRemoteCallOnClient(call, a);
  }
}

// Replaces the base's walk start: the scale depends on the kind, the corners keep depth 0, and the
// server also arms the first cast.
void Boss::FollowPath() {
  auto& model = ModelTransform();
  const float scale = bossScales_[std::clamp(currentChildIndex - 1, 0, BossIndex::COUNT - 1)];
  scaleTween.Kill();
  // In the first 5% of the path the model grows in over 0.3 s; a boss placed further on has its
  // full size at once.
  if (tweenStartPosition < 0.05f) scaleTween = platform::engine::TweenScale(model, scale, 0.3f);
  else model.SetLocalScale(platform::Vector3::one() * scale);
  BuildPathSequence(0.0f, false);
  pathTween.OnComplete([this] {
    if (ctx_->role.serverActive) Finish();
  });
  // Clients walk their copy too (cast pauses and speed reach them from the
  // server); nothing else would move a client's boss.
  pathTween.Goto(tweenStartPosition * pathTween.Duration(true), true);
  // Clients arm nothing here; their casts come as BossSpellAnimation calls.
  if (ctx_->role.serverActive) {
    spellTween.Kill();
    spellTween = runtime().tweens().DelayedCall(initialSpellDelay, [this] { BossSpellAnimation(); });
  }
}

float Boss::CalculateSpellCastDuration() const {
  return bossSpellIndex == 0 ? ROCKET_CAST_DURATION : BOSS_SPELL_CAST_DURATION;
}

// The counter's parity picks the puppeteer's pause: with a 1 s cast, counter 1 puts the next cast
// 5.5 s later and counter 2 puts it 11 s later.
float Boss::CalculateBossSpellInterval() const {
  if (bossSpellIndex == BossIndex::PuppeteerBoss)
    return _puppeteerSpellIndex % 2 != 0 ? PUPPETEER_ODD_INTERVAL : BOSS_SPELL_INTERVAL;
  return BOSS_SPELL_INTERVAL;
}

// One server cast. It pauses the path, plays the attack, tells the clients and arms itself again;
// a negative spell index or a dead boss ends the chain, as no new timer is set.
void Boss::BossSpellAnimation() {
  if (!IsAlive) return;
  // Must be stored before the two calculations below, which read the member.
  bossSpellIndex = ctx_->Match().BossSpellIndex(playerIndex);
  if (bossSpellIndex < 0) return;
  const float castTime = CalculateSpellCastDuration();
  // Taken before the animation's event advances the puppeteer counter, so the interval belongs to
  // this cast.
  const float interval = CalculateBossSpellInterval();
  SpellPauseTween(castTime);
  if (animator_ && animator_->HasController()) {
    animator_->SetSpeed(1);
    const char* state = "Attack";
    if (bossSpellIndex == BossIndex::PuppeteerBoss)
      state = _puppeteerSpellIndex % 2 != 0 ? "ShuffleAttack" : "PowerUpAttack";
    if (!animator_->Play(state, 0, 0)) animator_->Play("Attack", 0, 0);
  }
  Send(EnemyRpc::BossSpellAnimation, {static_cast<float>(bossSpellIndex), castTime});
  spellTween.Kill();
  // The interval counts from the end of the cast: a rocket cast of 3.5 s is followed by the next
  // one 13.5 s after its start.
  spellTween = runtime().tweens().DelayedCall(castTime + interval, [this] { BossSpellAnimation(); });
}

// Stops the path with time scale 0, not with Pause, so a block that ends during the cast and calls
// Play cannot set the boss walking early.
void Boss::SpellPauseTween(float castTime) {
  if (!pathTween.valid()) return;
  spellPauseTween.Kill();
  pathTween.SetTimeScale(0);
  spellPauseTween = runtime().tweens().DelayedCall(castTime, [this] {
    // Worked out afresh, because SetTimeScale skips changes during the cast; slows gathered
    // meanwhile take effect here.
    tweenTimeScale = timescaleCalculator.CalculateTimescale();
    SyncedValuesChanged();
    pathTween.SetTimeScale(tweenTimeScale);
    if (animator_ && animator_->HasController()) animator_->Play("Move", 0, 0);
  });
}

// Reached through the model's animation event. Client models fire it too and leave at the first
// check. The match gets the counter's value before it advances.
void Boss::BossSpellAttack() {
  if (!ctx_->role.serverActive || !IsAlive) return;
  ctx_->Match().BossSpell(playerIndex, bossSpellIndex, _puppeteerSpellIndex);
  ++_puppeteerSpellIndex;
}

// `timer` is a share of the loop; a negative one leaves a running loop untouched.
void Boss::SetDashTween(float timer) {
  if (timer < 0) return;
  dashTween.Kill();
  dashTween = runtime().tweens().NewSequence();
  dashTween.AppendInterval(dashFirstPartDuration);
  dashTween.AppendCallback([this] { pathTween.SetTimeScale(4); });
  dashTween.AppendInterval(dashSecondPartDuration);
  dashTween.AppendCallback([this] { pathTween.SetTimeScale(1); });
  dashTween.SetLoops(-1);
  // A timer of 0.95 lands at about 5.18 s of the 5.45 s loop, past the 5 s mark and so inside the
  // dash.
  dashTween.Goto((dashFirstPartDuration + dashSecondPartDuration) * timer, true);
  // Started inside the dash, the path runs at the dash's pace until its end.
  if (timer * (dashFirstPartDuration + dashSecondPartDuration) >= dashFirstPartDuration && pathTween.valid())
    pathTween.SetTimeScale(4);
}

// Without this check a slow applied during a cast would replace the zero scale and move the boss.
// The calculator keeps the slow until the pause ends.
void Boss::SetTimeScale() {
  if (spellPauseTween.IsActive() && spellPauseTween.IsPlaying()) return;
  Enemy::SetTimeScale();
}

// The longer stun stands: with 2 s left, 1.5 s is ignored and 3 s replaces it. The spell timer is
// paused, not killed, so the next cast comes later by the time of the stun.
void Boss::BossStunTimer(float duration, bool recycleStun) {
  const float left = bossStunTween.IsActive() ? bossStunTween.Duration(true) - bossStunTween.Elapsed(true) : 0.0f;
  if (duration <= left) return;
  bossStunTween.Kill();
  spellTween.Pause();
  const bool freeze = animator_ && IsCasting();
  if (freeze) animator_->SetSpeed(0);
  // A second stun may come after the cast has ended while the animator still stands; the earlier
  // freeze must be remembered or its speed would stay 0.
  animatorFrozen_ = animatorFrozen_ || freeze;
  bossStunTween = runtime().tweens().DelayedCall(duration, [this, recycleStun] {
    if (animatorFrozen_ && animator_) animator_->SetSpeed(1);
    animatorFrozen_ = false;
    spellTween.Play();
    if (recycleStun) RecycleStunEffect();
  });
}

// The base blocks the path, while BossStunTimer holds the spell timer and the attack animation.
void Boss::GetStunnedForDuration(int userIndex, float duration, bool isPirateStun, const std::string& name) {
  if (duration <= 0 || Ghost()) return;
  Enemy::GetStunnedForDuration(userIndex, duration, isPirateStun, name);
  BossStunTimer(duration, true);
}

void Boss::GetBlockedForDuration(int userIndex, float duration, const std::string& name, bool isStun,
                                 core::BlockSource) {
  if (!ServerOnly("Boss::GetBlockedForDuration") || Ghost()) return;
  // The source is dropped on purpose of the call: UnBlockEnemy frees just CACTIVIST blocks, so it
  // does not cut this one short.
  Enemy::GetBlockedForDuration(userIndex, duration, name, isStun, core::BlockSource::NOT_DEFINED);
}

void Boss::GetFrozenForDuration(int userIndex, float duration, const std::string& name, bool, bool) {
  // Freeze would refuse during the guard time as well, but the stun timer below must not start
  // then either.
  if (Ghost() || freezeGuardTween.IsActive()) return;
  Freeze(userIndex, duration, name, true);
  BossStunTimer(duration, false);
}

// The boss takes half the duration: a 4 s stone stuns for 2 s.
void Boss::StoneEffect(int userIndex, const std::string&, float duration, float) {
  if (Ghost()) return;
  const float half = duration / 2;
  GetStunnedForDuration(userIndex, half, false, "");
  EditStatuses().stonePlayerIndex = userIndex;
  KillStatusTimer(&Statuses::medusaStonedTween);
  // The empty timer does nothing at its end; it exists to be asked whether the stone is active and
  // how long it lasts.
  EditStatuses().medusaStonedTween = runtime().tweens().DelayedCall(half, [] {});
  EditStatuses().medusaStonedTween.SetUnscaled(true);
  runtime().tweens().DelayedCall(0.04f, [this, half] { Send(EnemyRpc::StoneEffectBoss, {half}); }).SetUnscaled(true);
}

// Expands to two statements with a return, so it has to be the body of a void method and not hang
// under an unbraced if.
#define MTD_GHOST_GUARD(call) \
  if (Ghost()) return;        \
  call
void Boss::PoisonEffect(int d, int u, bool h, int t, const std::string& n, float i, float v, float c) {
  MTD_GHOST_GUARD(Enemy::PoisonEffect(d, u, h, t, n, i, v, c));
}
void Boss::SlowEffect(float p, int m) { MTD_GHOST_GUARD(Enemy::SlowEffect(p, m)); }
void Boss::GetMagneted(float s) { MTD_GHOST_GUARD(Enemy::GetMagneted(s)); }
void Boss::SpeedupEffect(float d, float p) { MTD_GHOST_GUARD(Enemy::SpeedupEffect(d, p)); }
void Boss::SlowdownEffect(float d, float p) { MTD_GHOST_GUARD(Enemy::SlowdownEffect(d, p)); }
void Boss::IncreasedDamageTakenPercentage(int u, const std::string& n, float p) {
  MTD_GHOST_GUARD(Enemy::IncreasedDamageTakenPercentage(u, n, p));
}
#undef MTD_GHOST_GUARD

// A targeting call sees the ghost at the highest possible stack; other callers get the real count.
int Boss::GetCurrentStunStack(bool isTargetingCall) const {
  return isTargetingCall && Ghost() ? std::numeric_limits<int32_t>::max() : currentStunStack;
}

float Boss::GetIncreasedDamageTakenPercentage(bool isTargetingCall) const {
  return isTargetingCall && Ghost() ? std::numeric_limits<float>::max() : increasedDamageTakenPercentage;
}

// Dividing by 200 halves the base's threshold: p = 30 executes a boss at 15% health or less, where
// another enemy falls at 30%.
bool Boss::CheckExecutionEffect(float p, const std::string& name, int userIndex) {
  if (!IsAlive || maxHealth <= 0) return false;
  if (static_cast<double>(p) / 200.0 >= static_cast<double>(health) / maxHealth)
    return ExecutionOneShotEffect(name, userIndex);
  return false;
}

// The base reads the damage as a percentage of health; a boss takes half, cut to a whole number,
// so 25 becomes 12.
int Boss::ScaryCrowAttack(int currentDamage, int userIndex, const std::string& unitName, bool isHacked, float phv,
                          float phc, bool isCritical, int towerIndex) {
  return Enemy::ScaryCrowAttack(currentDamage / 2, userIndex, unitName, isHacked, phv, phc, isCritical, towerIndex);
}

// Bosses take double. The product is made in double and saturated, so a huge hit stops at the
// largest int instead of overflowing.
int Boss::BoxerAttack(int overallDamage, int userIndex, const std::string& unitName, bool isHacked, float phv,
                      float phc, bool isCritical, int towerIndex) {
  return UpdateHealth(SaturatingTruncate(2.0 * overallDamage), userIndex, isCritical, true, towerIndex, unitName,
                      isHacked, false, phv, phc, 0, false);
}

// The damage is a percentage of the current health: 10 on a boss with 5000 health hits for 500.
// The -4 makes UpdateHealth draw the partial hack at once.
int Boss::NukeDukeAwakenAttack(float currentDamage, int userIndex, const std::string& unitName, bool isHacked,
                               float phv, float phc, bool, bool isCritical, int towerIndex, int) {
  const int dmg = SaturatingTruncate(static_cast<double>(health) * currentDamage / 100.0);
  return UpdateHealth(dmg, userIndex, isCritical, true, towerIndex, unitName, isHacked, true, phv, phc, -4, true);
}

void Boss::StrikeLightningEffect(int userIndex, const std::string& heroName, bool isCritical, int percentageDamage) {
  const int r = UpdateHealth(percentageDamage / 2, userIndex, isCritical, false, -1, heroName, false, true, 0, 80, 0,
                             false);
  ctx_->Match().AddUnitHeroExtraValue(heroName, userIndex, core::UnitHeroExtraValue::SecondValue,
                                      static_cast<float>(r));
}

void Boss::IncreaseKillCountForQuest(int userIndex) {
  // Indexed by boss kind; kinds 7 and 8 both count as type 12.
  static constexpr std::array<int, BossIndex::COUNT> kKillType{4, 6, 5, 7, 8, 3, 11, 12, 12};
  if (currentBossIndex < 0 || currentBossIndex >= BossIndex::COUNT) return;
  ctx_->Match().IncreaseKillCount(kKillType[currentBossIndex], userIndex);
}

void Boss::DeathFX() {
  if (!ctx_->spawner) return;
  const auto p = transform().position();
  ctx_->spawner->SpawnBossDeathEffect(p);
  if (currentBossIndex == BossIndex::TrojanUnicorn) ctx_->spawner->SpawnTrojanHorseDeathEffect(p);
}

bool Boss::Destroy(const std::string& name, int userIndex, const KillManaAction&) {
  // The share of the path walked, read before StopMovement ends the path: 12 s of 40 s gives 0.3.
  // Without an active path the end, 1, is reported.
  const float killPosition = pathTween.IsActive() && pathTween.Duration(true) > 0
                                 ? pathTween.Elapsed(true) / pathTween.Duration(true)
                                 : 1.0f;
  // The base returns false for a boss already dead, so the rewards and BossKilled below run once
  // per life.
  if (!Enemy::Destroy(name, userIndex, {})) return false;
  ctx_->Match().AddUnitHeroExtraValue(name, userIndex, core::UnitHeroExtraValue::BossKill, 1);
  if (!ctx_->Match().IsFriendly()) IncreaseKillCountForQuest(userIndex);
  DeathFX();
  KillTimers();
  ctx_->Match().BossKilled(playerIndex, killPosition, manaGainFactor, transform().position());
  StopMovement();
  return true;
}

// Reaching the end also reports BossKilled, with path position 1, but counts no kill for quests.
bool Boss::Finish() {
  return GuardedFinish("BossFinish", [this] {
    if (!Enemy::Finish()) return false;
    ctx_->Match().BossKilled(playerIndex, 1, manaGainFactor, transform().position());
    DeathFX();
    KillTimers();
    StopMovement();
    return true;
  });
}

}  // namespace battle::enemies
