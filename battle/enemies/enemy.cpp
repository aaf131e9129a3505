/*
 * Carries an enemy through a pooled life: spawn, a tweened walk, damage and statuses, then death,
 * finish or clear and a delayed return to the pool. The server owns the state, marks synchronised
 * values as changed and sends remote calls; a client's copy walks its own path and is pulled
 * towards the server's place. Ordinary damage goes through UpdateHealth, which splits into a
 * server and a client branch. Slows change the path's time scale while blocks pause it, so neither
 * overwrites the other. IsAlive guards the ends of a life against running twice.
 */
#include "battle/enemies/enemy.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "battle/enemies/active_targets.h"
#include "battle/enemies/arena_modifier.h"
#include "battle/enemies/pooled_objects.h"
#include "battle/enemies/spawner.h"
#include "battle/units/faction_skills.h"
#include "core/event_logger.h"
#include "platform/base/log.h"
#include "platform/engine/game_object.h"
#include "platform/engine/runtime.h"
#include "platform/engine/transform_tweens.h"
#include "platform/tween/runner.h"

namespace battle::enemies {

using platform::Vector3;
namespace tw = platform::tween;

// Cuts towards zero and stops at the int limits: 2.9 gives 2, -2.9 gives -2 and 3e9 gives
// 2147483647. A plain cast of NaN or of a value outside the range is undefined in C++.
int32_t SaturatingTruncate(double value) {
  if (std::isnan(value)) return 0;
  if (value >= 2147483647.0) return INT32_MAX;
  if (value <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(value);
}

namespace {
// Indexed by ViewSide, like the two second-turn tables below.
const std::array<Vector3, 2> kStartRotation{Vector3{43, 0, 0}, Vector3{-43, -180, 0}};
const Vector3 kFirstTurn{0, 90, 45};
// The start turns of kStartRotation with the two sides swapped.
const std::array<Vector3, 2> kMonsterSecondTurn{Vector3{-43, -180, 0}, Vector3{43, 0, 0}};
const std::array<Vector3, 2> kOtherSecondTurn{Vector3{-63, -180, 0}, Vector3{63, 0, 0}};
}  // namespace

// ---- TimescaleCalculator -------------------------------------------------

float TimescaleCalculator::CalculateTimescale() {
  // The call also moves state on: the two flags tell of a crossing of the cap since the previous
  // call. Reaching the cap sets maxSlowed_, and a second call at the cap clears it again.
  const float previous = speedChangePercentage_;
  // The sources add up, and a speed-up counts against them. A slow of 30 with a speed-up of 50
  // makes -20, which the last line turns into 1.2 times the starting scale.
  const float sum = currentSlowPercentage_ + magnetValue_ + slowdownValue_ - speedUpValue_;
  if (sum >= SLOW_CAP) {
    speedChangePercentage_ = SLOW_CAP;
    if (previous < SLOW_CAP) {
      maxSlowed_ = true;
      canBeSlowed_ = false;
    } else {
      maxSlowed_ = false;
    }
  } else {
    speedChangePercentage_ = sum;
    // True for the one call in which the sum drops below the cap, so the news that the enemy can
    // be slowed again goes out once.
    canBeSlowed_ = previous >= SLOW_CAP;
    if (canBeSlowed_) maxSlowed_ = false;
  }
  return startingTimescale_ * (1 - std::min(sum, SLOW_CAP) / 100);
}

// Slows accumulate up to the cap. The result is the share of the cap in use, sent to clients as
// the strength of the ice look: half the cap gives 0.5.
float TimescaleCalculator::AddSlowPercentage(float p) {
  currentSlowPercentage_ = std::min(currentSlowPercentage_ + p, SLOW_CAP);
  return currentSlowPercentage_ >= SLOW_CAP ? 1.0f : currentSlowPercentage_ / SLOW_CAP;
}

// The limit only grows: after a maximum of 3, a call with 2 still allows 3 stacks. Each call adds
// at most one.
void TimescaleCalculator::AddSlowStack(int max) {
  if (max > maxStackAmount_) maxStackAmount_ = max;
  if (currentSlowStack_ < maxStackAmount_) ++currentSlowStack_;
}

void TimescaleCalculator::ResetAll() {
  currentSlowPercentagePerStack_ = 0;
  magnetValue_ = 0;
  currentSlowStack_ = 0;
  speedUpValue_ = 0;
  slowdownValue_ = 0;
}

// ---- Context ---------------------------------------------------------------

namespace {
// Answers each draw with false or 0, so a match without a random service has no criticals, partial
// hacks, chance kills or chance stuns.
struct NoRandom final : EnemyRandom {
  bool KillPercentageRandomNext(int, float) override { return false; }
  bool CriticalChanceRandomNext(int, float) override { return false; }
  bool PartialHackRandomNext(int, float) override { return false; }
  bool StunChanceRandomNext(int, float) override { return false; }
  float PathPositionRandomNext(int) override { return 0; }
  int TargetRandomNext(int, int) override { return 0; }
  int ArenaModifierRandomNext(int) override { return 0; }
};
}  // namespace

// A function-local static, made on first use and shared by the contexts that have no service of
// their own.
EnemyMatchServices& BattleContext::FallbackMatch() {
  static EnemyMatchServices none;
  return none;
}
EnemyRandom& BattleContext::FallbackRandom() {
  static NoRandom none;
  return none;
}
EnemyNetwork& BattleContext::FallbackNetwork() {
  static EnemyNetwork none;
  return none;
}

// ---- Enemy -----------------------------------------------------------------

Enemy::~Enemy() = default;

// Clears the numbers a previous life left in a reused block. Names and player indices may stay,
// because the method that starts a status writes them again.
void Enemy::Statuses::NewLife() {
  poisonDamageTimer = poisonPartialHackValue = poisonPartialHackChance = 0;
  cactivistDamageTimer = cactivistPartialHackValue = cactivistPartialHackChance = 0;
  currentPlagueCloudDamage = 0;
  currentPlagueCloudDuration = 0;
  currentPlagueCloudDamageInterval = 1;
  infectedPartialHackValue = infectedPartialHackChance = 0;
  burnDamageInterval = burnDamageTimer = currentBurnPercentage = 0;
  burningPartialHackValue = burningPartialHackChance = 0;
  magnetSlowPercentage = 0;
}

// Lets readers ask about statuses without allocating: an enemy that never had one reads from a
// shared block of defaults.
const Enemy::Statuses& Enemy::statuses() const {
  static const Statuses none;
  return statuses_ ? *statuses_ : none;
}

// The block is made at the first status and kept for later lives, so references taken from it stay
// valid through nested calls.
Enemy::Statuses& Enemy::EditStatuses() {
  if (!statuses_) statuses_ = std::make_unique<Statuses>();
  return *statuses_;
}

// Gives the caller the decision: on false it must return before touching any state.
bool Enemy::ServerOnly(const char* operation) const {
  if (ctx_->role.serverActive) return true;
  platform::log::Warn("{} called when the server was not active", operation);
  return false;
}

// Tells the target list that holds this enemy directly. Callers pair it with the public event and
// announce first, so the list has heard before other subscribers do.
void Enemy::Announce(EnemyNotice notice) {
  if (listedIn_) listedIn_->Hear(notice, playerIndex, *this);
}

void Enemy::RaiseHealthChange(int shownHealth) {
  // A server's enemy usually has no listener (the health bars are the
  // clients'): a raise with none would only walk the empty list.
  if (OnHealthChange.subscriberCount() == 0) return;
  // The value shown is a parameter because a client passes the number that just arrived.
  OnHealthChange.Raise(shownHealth, static_cast<float>(maxHealth));
}

void Enemy::Send(EnemyRpc call, std::initializer_list<float> args) const {
  // The span points into the caller's temporary list and is valid only until this call returns.
  ctx_->Network().Send(*this, call, std::span<const float>(args.begin(), args.size()));
}

// The first child is the visible model and takes turns, depth and scale, while the path moves the
// root. A body without children plays both parts.
platform::engine::Transform& Enemy::ModelTransform() const {
  auto& t = transform();
  return t.childCount() > 0 ? *t.GetChild(0) : t;
}

// Starts a server life on a pooled body. What is left of the previous life is ended before the new
// values are written, so no old timer can act on them.
void Enemy::OnEnemySpawn(int playerIndex_, int enemyID_, float tweenStartPosition_, int health_, float speed_,
                         const std::array<Vector3, 4>& path_, bool isCoop_, bool canSpawnExtra_,
                         float manaGainFactor_, const std::array<Vector3, 2>& rotationRightPath_,
                         const std::array<Vector3, 2>& rotationDownPath_, bool isTrojanMob, bool isPuppeteerMob) {
  if (!ServerOnly("Enemy::OnEnemySpawn")) return;
  ++life_;
  // A recycle still pending from the last death belongs to the old life and must not run in this
  // one.
  CancelInvoke("Recycle");
  StopMovement();
  EndLifeTimers();
  playerIndex = playerIndex_;
  enemyID = enemyID_;
  SyncedValuesChanged();
  path = path_;
  rotationRightPath = rotationRightPath_;
  rotationDownPath = rotationDownPath_;
  isCoop = isCoop_;
  health = health_;
  SyncedValuesChanged();
  // The event and faction factors both apply before the clamp, so their product cannot leave the
  // speed range. A speed of 2 becomes 3 here, and 1.5 with a faction factor of 0.5.
  if (ctx_->Match().GameModeEventModifier() == 3) speed_ *= 1.5f;  // monster rush
  speed_ = NewSpeedByFaction(playerIndex, speed_);
  manaGainFactor = manaGainFactor_;
  tweenStartPosition = tweenStartPosition_;
  // The health given at spawn counts as full health.
  maxHealth = health;
  canSpawnExtra = canSpawnExtra_;
  isTrojanEnemy = isTrojanMob;
  speed = ClampedSpeed(speed_);
  isPuppeteerEnemy = isPuppeteerMob;
  // Needs playerIndex and tweenStartPosition already set, since the start rotation is chosen from
  // them.
  InitializeValues();
  RaiseHealthChange(health);
  timescaleCalculator = TimescaleCalculator(5, 1);
  // The path is not sent: a client takes it from its own spawner, seen from its own side. The
  // speed already holds the event and faction factors, so the client only clamps it.
  Send(EnemyRpc::SetEnemyValuesOnClient,
       {playerIndex == 0 ? 1.0f : 0.0f, tweenStartPosition, speed, isCoop ? 1.0f : 0.0f,
        static_cast<float>(maxHealth), isTrojanMob ? 1.0f : 0.0f, isPuppeteerMob ? 1.0f : 0.0f});
}

void Enemy::InitializeValues() {
  SetStartRotation();
  IsAlive = true;
  isPoisoned = isPoisonedHacked = isNextPoisonAttackCritical = isNextPoisonAttackPartialHacked = false;
  currentPoisonDamage = 0;
  poisonDamageInterval = 0;
  isCactivisted = isCactivistedHacked = isNextCactivistAttackCritical = isNextCactivistAttackPartialHacked = false;
  currentCactivistDamage = 0;
  cactivistDamageInterval = 0;
  isInfected = isInfectedHacked = false;
  isBurning = false;
  // A block exists only if this body carried a status before; none is made just to be cleared.
  if (statuses_) statuses_->NewLife();
  lastBlockedBy = core::BlockSource::NOT_DEFINED;
  if (ctx_->role.serverActive) currentStunStack = 0;
  isMagneted = false;
  increasedDamageTakenPercentage = 0;
  isManaStolen = false;
  isFeared = false;
  tweenTimeScale = 1;
  SyncedValuesChanged();
  isFirstShotTakenByList.clear();
}

namespace {
// Which of a two-entry look table an enemy uses: its side on the server; on a
// client 0 for the local player's own enemies and 1 for the other side's.
int ViewSide(const BattleContext& ctx, int playerIndex) {
  // On the client of player 1 that player's enemy gets 0, while the server gives the same enemy 1.
  if (ctx.role.serverActive) return playerIndex == 0 ? 0 : 1;
  return playerIndex == ctx.Match().LocalPlayerIndex() ? 0 : 1;
}
}  // namespace

void Enemy::SetStartRotation() {
  // An enemy placed further along gets its turn from the path sequence when FollowPath jumps to
  // the start position.
  if (tweenStartPosition > 0) return;
  // The two start turns as SetEulerAngles would make them, made once.
  static const std::array<platform::Quaternion, 2> kStartTurns{platform::Quaternion::Euler(kStartRotation[0]),
                                                                platform::Quaternion::Euler(kStartRotation[1])};
  const int i = ViewSide(*ctx_, playerIndex);
  ModelTransform().SetRotation(kStartTurns[std::clamp(i, 0, 1)]);
}

void Enemy::SetEnemyIsActive(bool active) {
  if (!ServerOnly("Enemy::SetEnemyIsActive")) return;
  isEnemyActive = active;
  SyncedValuesChanged();
}

void Enemy::StopMovement() {
  // Ends with the walk, or its callback would announce an enemy that has already left as open to
  // mana theft again.
  KillStatusTimer(&Statuses::vampirismTween);
  pathTween.Kill();
}

// Run at the start and at the end of a life on both roles. Killing the block timer skips its
// callback, so the path does not resume and the stun stars have to be returned separately, as
// Recycle does.
void Enemy::EndLifeTimers() {
  blockTween.Kill();
  freezeGuardTween.Kill();
  KillStatusTimer(&Statuses::medusaStonedTween);
  speedUpTween.Kill();
  slowDownTween.Kill();
  KillStatusTimer(&Statuses::vampirismTween);
}

namespace {
const char* KindName(Enemy::Kind kind) {
  switch (kind) {
    case Enemy::Kind::Monster: return "Monster";
    case Enemy::Kind::FastMonster: return "FastMonster";
    case Enemy::Kind::MiniBoss: return "MiniBoss";
    case Enemy::Kind::Boss: return "Boss";
  }
  return "Enemy";
}
}  // namespace

// Side 0 takes the user's factor and the other side the opponent's. Without a helper or the skill
// the speed passes through unchanged.
float Enemy::NewSpeedByFaction(int side, float oldSpeed) const {
  const battle::units::FactionSkillHelper* f = ctx_->factionSkills;
  if (!f || !f->SkillCheck(core::FactionSkillType::FastFeet)) return oldSpeed;
  const float newSpeed = oldSpeed * (side == 0 ? f->GetTimeScaleUser() : f->GetTimeScaleOpponent());
  if (ctx_->role.serverActive) {
    platform::log::Warn("Type of {}", KindName(kind()));
    platform::log::Warn("Old enemy speed: {}", oldSpeed);
    platform::log::Warn("New enemy speed: {}", newSpeed);
  }
  return newSpeed;
}

float Enemy::ClampedSpeed(float s) {
  // std::clamp lets NaN through, because both of its comparisons are false, so it has to be caught
  // first.
  if (!std::isfinite(s)) return 1.0f;
  return std::clamp(s, MIN_SPEED, MAX_SPEED);
}

float Enemy::PathDuration() const {
  // A speed near zero would make the path last for ever (or overflow to
  // infinity); the clamp keeps it long but finite.
  return (isCoop ? CoopPathDuration : pathDuration) / ClampedSpeed(speed);
}

// The share of the walk done: 12 s of 48 s gives 0.25. It is 0 before a path exists, and the
// duration check avoids dividing by zero.
float Enemy::PathProgress() const {
  if (!pathTween.valid()) return 0;
  const float d = pathTween.Duration(true);
  return d > 0 ? pathTween.Elapsed(false) / d : 0;
}

void Enemy::ScaleEnemy() {
  auto& model = ModelTransform();
  // A grow tween still running would overwrite the scale set below.
  scaleTween.Kill();
  // Recycling leaves the model at scale zero. Near the start it grows in over 0.3 s; an enemy that
  // appears further along must be visible at once.
  if (tweenStartPosition < 0.05f) {
    scaleTween = platform::engine::TweenScale(model, 1.0f, 0.3f);
  } else {
    model.SetLocalScale(Vector3::one());
  }
}

void Enemy::TweenInitialize() {
  // The entry pairs the enemy with its tween for lists and listeners. It goes out before the
  // sequence has any items, so a listener must not read a duration from it yet.
  entry_.enemy = this;
  entry_.tween = pathTween;
  Announce(EnemyNotice::TweenInitialize);
  OnTweenInitialize.Raise(playerIndex, entry_);
}

void Enemy::FollowPath() {
  ScaleEnemy();
  // Monsters and mini bosses take the other table for the second turn; this start dips the model
  // to -0.25 at the first corner for the kinds that use it.
  BuildPathSequence(-0.25f, kind() == Kind::Monster || kind() == Kind::MiniBoss);
  // A client's copy ends with the server's finish call, not its own tween.
  pathTween.OnComplete([this] {
    if (ctx_->role.serverActive) Finish();
  });
  // The jump needs the finished sequence: a start position of 0.25 on a 40 s path goes to 10 s. A
  // start of 0 stays at the beginning.
  pathTween.Goto(tweenStartPosition * pathTween.Duration(true), true);
}

void Enemy::BuildPathSequence(float firstCornerDepth, bool isMonsterOrMiniBoss) {
  auto& runner = runtime().tweens();
  // The unit of the timeline below. With a PathDuration of 30 s, D is 10 s.
  const float D = PathDuration() / 3;
  pathTween.Kill();
  pathTween = runner.NewSequence();
  // Linear easing keeps time and distance in step, which lets a client compare elapsed seconds
  // with the server's instead of positions.
  pathTween.SetUpdate(tw::UpdateKind::Fixed).SetEase(tw::Ease::Linear);
  TweenInitialize();
  auto& self = transform();
  auto& model = ModelTransform();
  const float turnTime = D * (isCoop ? 0.36f : 0.5f);
  const int i = ViewSide(*ctx_, playerIndex);
  // Only the first move is made now: the sequence makes each later item
  // when the walk first reaches it (or a jump, a kill of its target or the
  // end does), from this walk's values kept here, so an enemy holds the
  // tweens of the stretch it walks and those behind it, not those ahead.
  struct Walk {
    // Raw pointers, so the sequence must not outlive the enemy: StopMovement kills it on recycling
    // and OnDestroy.
    Enemy* enemy;
    tw::TweenRunner* runner;
    platform::engine::Transform* self;
    platform::engine::Transform* model;
    float D, turnTime, firstCornerDepth;
    Vector3 secondTurn;
    std::array<Vector3, 2> corner[2];
    Vector3 to[2];
    bool coop;
  };
  Walk walk{this,
            &runner,
            &self,
            &model,
            D,
            turnTime,
            firstCornerDepth,
            isMonsterOrMiniBoss ? kMonsterSecondTurn[i] : kOtherSecondTurn[i],
            {rotationRightPath, rotationDownPath},
            {path[2], path[3]},
            isCoop};
  auto linear = [](tw::Tween t) {
    t.SetEase(tw::Ease::Linear);
    return t;
  };
  // The items by their place on the walk's timeline; the first move (0)
  // is made at once.
  pathTween.SetItemMaker([w = walk, linear](int item) -> tw::TweenRef {
    using platform::engine::TweenMove;
    using platform::engine::TweenPath;
    using platform::engine::TweenRotate;
    const float D = w.D;
    // The model's local depth, through plain functions on the transform.
    auto depth = [&](float to, float duration) {
      const tw::Access<float> modelDepth{
          w.model,
          [](const void* m) { return static_cast<const platform::engine::Transform*>(m)->localPosition().z; },
          [](void* m, float z) {
            auto& t = *static_cast<platform::engine::Transform*>(m);
            // x and y are read back at each step, so the tween changes the depth and leaves other
            // movement of the model alone.
            auto p = t.localPosition();
            p.z = z;
            t.SetLocalPosition(p);
          }};
      return linear(w.runner->To<float>(modelDepth, to, duration).SetTarget(w.model));
    };
    Enemy* e = w.enemy;
    if (!w.coop) {
      // The numbers are the order of the Insert and InsertLater calls further down. An item added
      // or moved there needs the same change here, or the wrong tween lands in the slot.
      switch (item) {
        case 1: return linear(TweenPath(*w.self, w.corner[0], 0.5f * D, 20));
        case 2: return linear(TweenRotate(*w.model, kFirstTurn, w.turnTime));
        case 3: return depth(w.firstCornerDepth, 0.5f * D);
        case 4: return linear(TweenMove(*w.self, w.to[0], 1.25f * D));
        // A call of zero length placed on the timeline works as a marker at the end of the
        // straight stretch.
        case 5: return w.runner->DelayedCall(0, [e] { e->PassedHalfway(); });
        case 6: return linear(TweenPath(*w.self, w.corner[1], 0.5f * D, 20));
        case 7: return linear(TweenRotate(*w.model, w.secondTurn, w.turnTime));
        case 8: return depth(0, 0.5f * D);
        case 9: return w.runner->DelayedCall(0, [e] { e->PassedThreeQuarter(); });
        case 10: return linear(TweenMove(*w.self, w.to[1], D));
      }
    } else {
      // The co-op path has a single corner and no three-quarter marker.
      switch (item) {
        case 1: return linear(TweenPath(*w.self, w.corner[0], 0.36f * D, 20));
        case 2: return linear(TweenRotate(*w.model, kFirstTurn, w.turnTime));
        case 3: return w.runner->DelayedCall(0, [e] { e->PassedHalfway(); });
        case 4: return linear(TweenMove(*w.self, w.to[0], 1.62f * D));
      }
    }
    // An item without a case yields an empty handle.
    return {};
  });
  // Eleven items on the board's own path, five on the co-op one, at the
  // places and in the order they run in.
  pathTween.Reserve(isCoop ? 5 : 11);
  pathTween.Insert(0, linear(platform::engine::TweenMove(self, path[1], D)));
  if (!isCoop) {
    // Each start is the sum of the stretches before it. With D = 10 s the first corner runs from
    // 10 to 15 s, the straight to 27.5 s, the second corner to 32.5 s and the last stretch to 42.5
    // s. Move, turn and depth of a corner start together.
    pathTween.InsertLater(D, 0.5f * D, &self);
    pathTween.InsertLater(D, turnTime, &model);
    pathTween.InsertLater(D, 0.5f * D, &model);
    pathTween.InsertLater(1.5f * D, 1.25f * D, &self);
    pathTween.InsertLater(2.75f * D, 0, nullptr);
    pathTween.InsertLater(2.75f * D, 0.5f * D, &self);
    pathTween.InsertLater(2.75f * D, turnTime, &model);
    pathTween.InsertLater(2.75f * D, 0.5f * D, &model);
    pathTween.InsertLater(3.25f * D, 0, nullptr);
    pathTween.InsertLater(3.25f * D, D, &self);
  } else {
    // With D = 10 s the corner runs from 10 to 13.6 s, the halfway call comes in its middle at
    // 11.8 s, and the last stretch ends at 29.8 s.
    pathTween.InsertLater(D, 0.36f * D, &self);
    pathTween.InsertLater(D, turnTime, &model);
    pathTween.InsertLater(D + 0.18f * D, 0, nullptr);
    pathTween.InsertLater(1.36f * D, 1.62f * D, &self);
  }
  // Stored again now that the sequence is complete, for the events that pass the entry later.
  entry_.tween = pathTween;
}

// The marker also fires in a client's copy and is ignored there; a client learns of it through the
// remote call. In co-op the enemy is announced so that it can join the opponent's list.
void Enemy::PassedHalfway() {
  if (!ctx_->role.serverActive) return;
  if (isCoop) {
    Announce(EnemyNotice::PassedHalfway);
    OnEnemyPassedHalfway.Raise(playerIndex, entry_);
    Send(EnemyRpc::TriggerAddEnemyToOpponentList);
  }
  // Enemies of player 0 pass the middle without a word to the match.
  if (playerIndex == 1) ctx_->Match().EnemyPassedHalfway();
}

void Enemy::PassedThreeQuarter() {
  if (!ctx_->role.serverActive) return;
  ctx_->Match().EnemyPassedThreeQuarter(playerIndex);
}

void Enemy::StartRecycleTimer() {
  // Cancelling first leaves one pending recycle however often an end is reported.
  CancelInvoke("Recycle");
  Invoke("Recycle", RECYCLE_DELAY, [this] { Recycle(); });
}

// Ends a life by a kill. The result is true only for the call that did it, which lets an override
// such as Boss::Destroy give its rewards once.
bool Enemy::Destroy(const std::string& damageDealerName, int userIndex, const KillManaAction&) {
  if (!ServerOnly("Enemy::Destroy")) return false;
  if (!IsAlive) return false;
  // Cleared before any listener runs: a listener or a chain reaction that kills this enemy again
  // leaves at the check above.
  IsAlive = false;
  SyncedValuesChanged();
  timescaleCalculator.ResetAll();
  // Before the announcements, while the body still stands where it died.
  CheckIfInstantiatePlagueCloudOnDestroy();
  Announce(EnemyNotice::Destroyed);
  OnDestroyed.Raise(playerIndex, this);
  OnBulletShouldBeDestroyed.Raise(playerIndex, this);
  if (ctx_->spawner) ctx_->spawner->SpawnDeathVfx(transform().position());
  StartRecycleTimer();
  Send(EnemyRpc::DestroyOnClient);
  return true;
}

// Ends a life at the path's end. Unlike Destroy it leaves no plague cloud or death effect, and it
// passes the enemy's healthDamage to the match.
bool Enemy::Finish() {
  if (!ServerOnly("Enemy::Finish")) return false;
  if (!IsAlive) return false;
  IsAlive = false;
  SyncedValuesChanged();
  timescaleCalculator.ResetAll();
  Announce(EnemyNotice::Finish);
  OnFinish.Raise(playerIndex, this);
  OnBulletShouldBeDestroyed.Raise(playerIndex, this);
  ctx_->Match().EnemyFinished(playerIndex, healthDamage);
  StartRecycleTimer();
  if (!ctx_->role.clientActive) Send(EnemyRpc::EnemyFinished);
  return true;
}

// Finish runs from the path tween's completion callback. An exception is logged and becomes false
// here instead of travelling up into the tween runner.
bool Enemy::GuardedFinish(const char* location, const std::function<bool()>& body) {
  try {
    return body();
  } catch (const std::exception& e) {
    core::KZEventLogger::EventLog(core::EventLogLevel::Fatal, core::EventLogType::Error, location,
                                  std::string("Error: ") + e.what(), location);
    platform::log::Error("{} Error!", location);
  } catch (...) {
    core::KZEventLogger::EventLog(core::EventLogLevel::Fatal, core::EventLogType::Error, location,
                                  "Error: unknown exception", location);
    platform::log::Error("{} Error!", location);
  }
  return false;
}

// Takes a living enemy off the board without reporting a kill or a finish. It works on either
// role, but only the server tells the clients.
void Enemy::Clear() {
  if (!IsAlive) return;
  IsAlive = false;
  SyncedValuesChanged();
  Announce(EnemyNotice::Clear);
  OnClear.Raise(playerIndex, this);
  OnBulletShouldBeDestroyed.Raise(playerIndex, this);
  StartRecycleTimer();
  if (ctx_->role.serverActive) Send(EnemyRpc::ClearOnClient);
}

void Enemy::Recycle() {
  // By the time the timer fires the body may be in use for a new life, which must not be returned
  // to the pool.
  if (IsAlive) return;
  // Zero scale hides the model until the next FollowPath gives it a size.
  ModelTransform().SetLocalScale(Vector3::zero());
  // The stars are a pooled object of their own and go back before the body does.
  RecycleStunEffect();
  StopMovement();
  EndLifeTimers();
  if (ctx_->spawner) ctx_->spawner->RecycleObject(&gameObject(), true);
}

// The callbacks hold a raw `this`, so no timer may survive the object. That includes scaleTween,
// which EndLifeTimers leaves running.
void Enemy::OnDestroy() {
  StopMovement();
  KillClientBlock();
  blockTween.Kill();
  freezeGuardTween.Kill();
  KillStatusTimer(&Statuses::medusaStonedTween);
  speedUpTween.Kill();
  slowDownTween.Kill();
  scaleTween.Kill();
}

// ---- Per frame -------------------------------------------------------------

void Enemy::Update() {
  if (ctx_->role.serverActive) {
    // A server's enemy has per-frame work only while a periodic status is
    // on: without one it leaves the update pass, and the status's start
    // (PoisonEffect, CactivistEffect, BurnEffect) puts it back, at the place
    // in the pass it always had.
    if (!HasPeriodicStatus()) {
      SetInPass(Pass::Update, false);
      return;
    }
    UpdateServer();
  }
  // Pure clients only; a process with both roles has done its work in the server part.
  if (ctx_->role.clientActive && !ctx_->role.serverActive && IsAlive) UpdateClient();
}

void Enemy::UpdateClient() {
  if (isEnemyDisabled) return;
  FollowServerPathPosition();
  TickPeriodicDamageClient(runtime().time().deltaTime());
}

// Keeps the server's place together with its rate and the local time of arrival, so that the place
// can be carried forward between messages.
void Enemy::ServerPathRecord(float place, float rate) {
  ClientCopyState& c = Client();
  c.serverPathPosition = place;
  c.serverPathRate = rate;
  c.serverPathAt = runtime().time().time();
}

// Estimates where the server's enemy is now: place 10 at rate 0.5, received 0.4 s ago, gives 10.2.
// The result 0 means that no place is known.
float Enemy::ServedPathPosition() const {
  if (!client_ || client_->serverPathPosition <= 0) return 0;
  const ClientCopyState& c = *client_;
  // The floor at 0 keeps the estimate from running backwards.
  const float since = static_cast<float>(std::max(0.0, runtime().time().time() - c.serverPathAt));
  const float place = c.serverPathPosition + since * c.serverPathRate;
  // Without fresh messages the estimate would run past the end of the path, hence the cap.
  return pathTween.IsActive() ? std::min(place, pathTween.Duration(false)) : place;
}

bool Enemy::CheckIfPositionUpdateRequired() const {
  if (!pathTween.IsActive()) return false;
  const float p = ServedPathPosition();
  const float d = pathTween.Duration(false);
  // A place before this copy's own start is not used: on a 40 s path started at 0.25, anything
  // under 10 s is ignored.
  if (p <= 0 || p < d * tweenStartPosition) return false;
  return p - pathTween.Elapsed(false) > PATH_BEHIND_LIMIT;
}

// Pulls the copy towards the server's place without ever walking it back: too far behind, it jumps
// forward; too far ahead, it waits.
void Enemy::FollowServerPathPosition() {
  if (!pathTween.IsActive() || ServerPathPosition() <= 0) return;
  const float served = ServedPathPosition();
  // During a stun or block the pause belongs to the block timer. Giving up the flag keeps this
  // method from resuming the path too early.
  if (isStunned || client_->blockTween.IsActive()) {
    pausedForServer_ = false;
    return;
  }
  const float t = pathTween.Elapsed(false);
  if (CheckIfPositionUpdateRequired()) {
    pathTween.Goto(served, true);
    pausedForServer_ = false;
    return;
  }
  // Pausing only a playing path makes the flag mean that this method did it, so it resumes nothing
  // that something else has stopped.
  if (!pausedForServer_ && pathTween.IsPlaying() && t > served + PATH_AHEAD_LIMIT) {
    pathTween.Pause();
    pausedForServer_ = true;
  } else if (pausedForServer_ && served >= t) {
    // Resumes only once the server has fully caught up, not already at the limit, so the copy does
    // not switch between the two states every frame.
    pathTween.Play();
    pausedForServer_ = false;
  }
}

// The client runs the same poison and cactivist timers on the synchronised
// values; its hits only show numbers.
void Enemy::TickPeriodicDamageClient(float dt) {
  if (!isPoisoned && !isCactivisted) return;
  Statuses& s = EditStatuses();
  // An interval of 0 would show a hit in every frame, so nothing ticks until a real interval is
  // there.
  if (isPoisoned && poisonDamageInterval > 0) {
    s.poisonDamageTimer += dt;
    if (s.poisonDamageTimer >= poisonDamageInterval) {
      s.poisonDamageTimer = 0;
      // The flags drawn by the server for the next hit decide how it is shown. Tower index -1
      // keeps tile and arena modifiers out of it.
      UpdateHealth(currentPoisonDamage, s.poisonPlayerIndex, isNextPoisonAttackCritical, true, -1, "",
                   isPoisonedHacked, false, isNextPoisonAttackPartialHacked ? 1.0f : 0.0f, 80, -2, true);
    }
  }
  if (isCactivisted && cactivistDamageInterval > 0) {
    s.cactivistDamageTimer += dt;
    if (s.cactivistDamageTimer >= cactivistDamageInterval) {
      s.cactivistDamageTimer = 0;
      UpdateHealth(currentCactivistDamage, s.cactivistPlayerIndex, isNextCactivistAttackCritical, true, -1, "",
                   isCactivistedHacked, false, isNextCactivistAttackPartialHacked ? 1.0f : 0.0f, 80, -3, true);
    }
  }
}

void Enemy::UpdateServer() {
  // Only the periodic statuses act here; most enemies carry none.
  if (!HasPeriodicStatus()) return;
  // Such an enemy ticks even while the match is not playing or its path is inactive; the others
  // need both.
  const bool puppeteerOutsideCoop = isPuppeteerEnemy && !isCoop;
  if (!puppeteerOutsideCoop && !(ctx_->Match().IsPlaying() && pathTween.IsActive())) return;
  TickPeriodicDamage(runtime().time().deltaTime());
}

// One step of the periodic damage. Each timer restarts from 0 and drops what is over, so a long
// frame brings one hit, not several: 2.5 s at an interval of 1 s counts once.
void Enemy::TickPeriodicDamage(float dt) {
  auto& random = ctx_->Random();
  auto& match = ctx_->Match();
  Statuses& s = EditStatuses();
  if (isPoisoned) {
    s.poisonDamageTimer += dt;
    if (s.poisonDamageTimer >= poisonDamageInterval) {
      s.poisonDamageTimer = 0;
      // The hit uses the flags drawn after the previous one, so it must come before the new draws
      // below.
      const int r = UpdateHealth(currentPoisonDamage, s.poisonPlayerIndex, isNextPoisonAttackCritical, true,
                                 s.poisonerTowerIndex, s.poisonUnitName, isPoisonedHacked, false,
                                 s.poisonPartialHackValue, 80, -2, true);
      // Drawn one hit ahead and synchronised, so the clients know how to show the next hit before
      // their own timer brings it.
      isNextPoisonAttackCritical = random.CriticalChanceRandomNext(s.poisonPlayerIndex, match.CriticalRate());
      isNextPoisonAttackPartialHacked =
          s.poisonPartialHackValue != 0 && random.PartialHackRandomNext(s.poisonPlayerIndex, s.poisonPartialHackChance);
      SyncedValuesChanged();
      if (!isPoisonedHacked)
        match.AddUnitHeroExtraValue(s.poisonUnitName, playerIndex, core::UnitHeroExtraValue::FirstValue,
                                    static_cast<float>(r));
    }
  }
  if (isCactivisted) {
    s.cactivistDamageTimer += dt;
    if (s.cactivistDamageTimer >= cactivistDamageInterval) {
      s.cactivistDamageTimer = 0;
      UpdateHealth(currentCactivistDamage, s.cactivistPlayerIndex, isNextCactivistAttackCritical, true,
                   s.cactivistTowerIndex, s.cactivistUnitName, isCactivistedHacked, false, s.cactivistPartialHackValue,
                   80, -3, true);
      isNextCactivistAttackCritical = random.CriticalChanceRandomNext(s.cactivistPlayerIndex, match.CriticalRate());
      isNextCactivistAttackPartialHacked = s.cactivistPartialHackValue != 0 &&
                                           random.PartialHackRandomNext(s.cactivistPlayerIndex,
                                                                        s.cactivistPartialHackChance);
      SyncedValuesChanged();
    }
  }
  if (isBurning) {
    s.burnDamageTimer += dt;
    if (s.burnDamageTimer >= s.burnDamageInterval) {
      s.burnDamageTimer = 0;
      // The value is dealt as plain damage, cut to a whole number: 12.8 hits for 12. It does not
      // count as unit damage.
      if (s.currentBurnPercentage != 0)
        UpdateHealth(SaturatingTruncate(s.currentBurnPercentage), s.burnPlayerIndex, false, false, -1, "", false,
                     false, s.burningPartialHackValue, 80, 0, false);
    }
  }
}

// ---- Damage intake -----------------------------------------------------------

int Enemy::UpdateHealth(int damage, int userIndex, bool isCritical, bool isUnit, int towerIndex,
                        const std::string& name, bool isHeal, bool sendDamageToClient, float partialHackValue,
                        float partialHackChance, int isSpecialPartialHacked, bool ignoreMergeRank) {
  // The steps have a fixed order: handicap, one-shot tile, arena modifiers, partial hack, then the
  // branch of this process's role. Tower index -1 stands for a hit that comes from no tile.
  // Inside, isHeal marks a hacked hit, which may heal instead of hurting.
  auto& match = ctx_->Match();
  const bool server = ctx_->role.serverActive;
  // Bot-game handicap: the bot's hits on a person's first matches are softened.
  if (server && userIndex == 1 && match.IsBotGame() && match.FirstPlayerIsPerson() && !match.IsTutorial() &&
      !match.IsCoop() && !match.TestSwitchesOn()) {
    const int trophies = match.FirstPlayerTrophies();
    // Whole-number steps: 100 damage becomes 66 below 100 trophies and 85 below 200. The second
    // product is made in 64 bits so that it cannot overflow.
    if (trophies < 100) damage = (damage / 3) * 2;
    else if (trophies < 200) damage = SaturatingTruncate(static_cast<int64_t>(damage) * 85 / 100);
  }
  // One-shot tile.
  if (ProcessTileOneShot(userIndex, towerIndex)) {
    if (server) Send(EnemyRpc::ShowOneShotEffect);
    damage = health;
    health = 0;
    SyncedValuesChanged();
    RaiseHealthChange(health);
    if (server) {
      // The damage holds the health that was left, so the dealer is credited with all of it.
      match.AddDamageValue(name, damage, userIndex, false);
      // IsAlive is false from here on, so ServerUpdateHealth returns 0 further down and the hit is
      // not counted twice.
      Destroy(name, userIndex, {});
    }
  }
  damage = ProcessModifiers(userIndex, towerIndex, damage, ignoreMergeRank);
  bool willPartialHackHeal = false;
  // The code says where the partial hack's outcome comes from: -4 draws it now, -3 and -2 use the
  // flags drawn for the next cactivist or poison hit, and other values ask the match about the
  // tower.
  switch (isSpecialPartialHacked) {
    case -4: willPartialHackHeal = ctx_->Random().PartialHackRandomNext(userIndex, partialHackChance); break;
    case -3: willPartialHackHeal = isNextCactivistAttackPartialHacked; break;
    case -2: willPartialHackHeal = isNextPoisonAttackPartialHacked; break;
    default: willPartialHackHeal = towerIndex != -1 && match.PartialHackHitState(userIndex, towerIndex);
  }
  if (server)
    return ServerUpdateHealth(damage, userIndex, isUnit, towerIndex, name, isHeal, sendDamageToClient, isCritical,
                              willPartialHackHeal, partialHackValue);
  return ClientUpdateHealth(damage, userIndex, isCritical, willPartialHackHeal, isHeal, partialHackValue);
}

bool Enemy::ProcessTileOneShot(int userIndex, int towerIndex) {
  if (!IsAlive || towerIndex < 0 || !oneShottable) return false;
  if (!ctx_->Match().IsOneShotTile(userIndex, towerIndex)) return false;
  const float chance = ctx_->arenaModifier ? ctx_->arenaModifier->Value(ArenaModifier::CHANCE) : 0;
  // Drawn before the boss check, so a boss or mini boss uses up a draw too. Swapping the two would
  // change how many draws the player takes.
  if (!ctx_->Random().KillPercentageRandomNext(userIndex, chance)) return false;
  return !(IsMiniBoss() || IsBoss());
}

// Applies the match's arena modifier to one hit. ignoreMergeRank skips the merge rank and tile
// changes for damage that already contains them, such as poison.
int Enemy::ProcessModifiers(int userIndex, int towerIndex, int damage, bool ignoreMergeRank) {
  ArenaModifier* mod = ctx_->arenaModifier;
  if (towerIndex < 0 || !mod || !mod->Modifier()) return damage;
  if (!ctx_->Match().IsTutorial()) {
    if (mod->Is(ModifierType::MergeRankDamageModifier)) {
      if (!ignoreMergeRank) damage = ApplyMergeRankDamageModifier(damage, userIndex, towerIndex);
    } else if (mod->Is(ModifierType::MonsterDamageDecrease)) {
      // The value is a signed percentage on top of 100: -20 turns 50 damage into 40. The product
      // is made in 64 bits.
      const int64_t f = SaturatingTruncate(mod->Value(ArenaModifier::DAMAGE_BUFF)) + 100;
      damage = SaturatingTruncate(static_cast<double>(static_cast<int64_t>(damage) * f / 100));
    } else if (mod->Is(ModifierType::WeakeningTiles) || mod->Is(ModifierType::EmpoweringTiles)) {
      if (!ignoreMergeRank) damage = ApplyDamageTileModifiers(damage, userIndex, towerIndex);
    }
  }
  // Outside the tutorial check, so tile stuns work there as well. They are the server's to give
  // and leave the damage as it is.
  if ((mod->Is(ModifierType::StunningTiles) || mod->Is(ModifierType::CornerUnitDamages)) &&
      ctx_->role.serverActive) {
    if (auto stun = ctx_->Match().SlotStunBuff(userIndex, towerIndex)) {
      if (ctx_->Random().StunChanceRandomNext(playerIndex, stun->chance))
        GetStunnedForDuration(playerIndex, stun->duration, false, "");
    }
  }
  return damage;
}

int Enemy::ApplyMergeRankDamageModifier(int damage, int userIndex, int towerIndex) {
  if (towerIndex == -1 || !ctx_->arenaModifier) return damage;
  const int type = SaturatingTruncate(ctx_->arenaModifier->Value(ArenaModifier::MERGE_RANK_TYPE));
  const int level = ctx_->Match().MergeLevel(userIndex, towerIndex);
  // Type 0 favours even merge levels, other types odd ones. With type 0, level 4 and a buff of 50,
  // 200 damage becomes 300; at level 3 it stays 200.
  const bool applies = type != 0 ? (level % 2 != 0) : (level % 2 == 0);
  if (!applies) return damage;
  const int64_t f = SaturatingTruncate(ctx_->arenaModifier->Value(ArenaModifier::DAMAGE_BUFF)) + 100;
  return SaturatingTruncate(static_cast<double>(static_cast<int64_t>(damage) * f / 100));
}

int Enemy::ApplyDamageTileModifiers(int damage, int userIndex, int towerIndex) {
  if (towerIndex == -1 || !ctx_->arenaModifier || !ctx_->Match().IsDamageBuffTile(userIndex, towerIndex))
    return damage;
  // Here the same setting is a plain factor, not a percentage on top of 100: 1.5 turns 200 into
  // 300.
  return SaturatingTruncate(static_cast<double>(ctx_->arenaModifier->Value(ArenaModifier::DAMAGE_BUFF)) * damage);
}

// Changes the health for real and does the bookkeeping. It returns the health actually changed,
// without overkill, and 0 for a dead enemy.
int Enemy::ServerUpdateHealth(int damage, int userIndex, bool isUnit, int towerIndex, const std::string& name,
                              bool isHeal, bool sendDamageToClient, bool isCritical, bool willPartialHackHeal,
                              float partialHackValue) {
  if (!IsAlive) return 0;
  auto& match = ctx_->Match();
  // The extra part from a broken shield is kept apart for its credit below: 200 damage at 25%
  // gives 50, so the hit becomes 250.
  const int a = increasedDamageTakenPercentage > 0
                    ? SaturatingTruncate(increasedDamageTakenPercentage / 100.0 * damage)
                    : 0;
  damage = SaturatingTruncate(static_cast<double>(damage) + a);
  // A partly hacked hit that heals restores only its share: 250 at a hack value of 50 heals 125.
  if (partialHackValue != 0 && isHeal && willPartialHackHeal)
    damage = SaturatingTruncate(static_cast<double>(damage) * partialHackValue / 100);
  // Two cases heal: a full hack, where the hack value is 0, and a partial hack whose draw
  // succeeded. A partial hack with a failed draw hurts as usual.
  const bool h = (partialHackValue == 0 && isHeal) || (partialHackValue > 0 && willPartialHackHeal);
  const DamageData d = HealthUpdateAndDamageTaken(damage, h, userIndex, isCritical);
  if (isUnit) {
    match.AddDamageValue(name, d.enemyHealthChange, userIndex, isHeal);
    match.AddExpectedDamageValue(name, d.expectedDamage, userIndex, isHeal);
    if (isCritical) match.AddCriticalDamageValue(name, d.expectedDamage, userIndex, isHeal);
  }
  if (a >= 1) {
    // The extra part counts as used only where health was left to take it. A hit of 250 on 220
    // health has an overkill of 30, so of an extra 50 the unit is credited with 20 as first value
    // and the full 50 as second.
    const int overkill = d.expectedDamage - d.enemyHealthChange;
    const Statuses& s = statuses();
    match.AddUnitHeroExtraValue(s.increasedDamageTakenUnitName, s.increasedDamageTakenPlayerIndex,
                                core::UnitHeroExtraValue::FirstValue, static_cast<float>(std::max(0, a - overkill)));
    match.AddUnitHeroExtraValue(s.increasedDamageTakenUnitName, s.increasedDamageTakenPlayerIndex,
                                core::UnitHeroExtraValue::SecondValue, static_cast<float>(a));
  }
  if (sendDamageToClient)
    Send(EnemyRpc::ShowDamageValue,
         {static_cast<float>(d.expectedDamage), isHeal ? 1.0f : 0.0f, isCritical ? 1.0f : 0.0f});
  // Raised before Destroy, so listeners see the last health value ahead of the death.
  RaiseHealthChange(health);
  if (health < 1) Destroy(name, userIndex, {});
  return d.enemyHealthChange;
}

// Repeats the server's arithmetic to get the number, but leaves the health alone: that arrives as
// a synchronised value.
int Enemy::ClientUpdateHealth(int damage, int userIndex, bool isCritical, bool willPartialHackHeal, bool isHeal,
                              float partialHackValue) {
  const int a = increasedDamageTakenPercentage > 0
                    ? SaturatingTruncate(increasedDamageTakenPercentage / 100.0 * damage)
                    : 0;
  damage = SaturatingTruncate(static_cast<double>(damage) + a);
  if (partialHackValue != 0 && isHeal && willPartialHackHeal)
    damage = SaturatingTruncate(static_cast<double>(damage) * partialHackValue / 100);
  int64_t d = std::llabs(static_cast<int64_t>(damage));
  // Critical damage is a percentage of the hit: 250 turns 40 into 100.
  if (isCritical) d = SaturatingTruncate(static_cast<double>(ctx_->Match().CriticalDamage(userIndex) * d) / 100.0);
  const bool h = (partialHackValue == 0 && isHeal) || (partialHackValue > 0 && willPartialHackHeal);
  const int result = SaturatingTruncate(static_cast<double>(d));
  if (result != 0 && ctx_->spawner && ctx_->Match().DamageNumbersOn())
    ctx_->spawner->SpawnDamageValue(transform(), IsBoss(), IsMiniBoss(), isCritical);
  (void)h;
  return result;
}

// Moves the health within 0 and maxHealth and returns two numbers: what really changed and what
// the hit was worth.
Enemy::DamageData Enemy::HealthUpdateAndDamageTaken(int damage, bool isHeal, int userIndex, bool isCritical) {
  // The sign is dropped, as isHeal gives the direction. 64 bits are needed because the smallest
  // int has no positive counterpart.
  const int64_t d = std::llabs(static_cast<int64_t>(damage));
  int64_t e = d;
  if (isCritical)
    e = SaturatingTruncate(static_cast<double>(static_cast<int64_t>(ctx_->Match().CriticalDamage(userIndex)) * d) /
                           100.0);
  int64_t c;
  if (isHeal) {
    // A heal stops at full health: 30 on 90 of 100 changes 10, while 30 stays the expected value.
    c = (static_cast<int64_t>(health) + e < maxHealth) ? e : static_cast<int64_t>(maxHealth) - health;
    health = SaturatingTruncate(static_cast<double>(health + c));
    SyncedValuesChanged();
  } else {
    // A hit takes no more than is left: 100 on 40 health changes 40.
    c = health > e ? e : health;
    health = SaturatingTruncate(static_cast<double>(health - c));
    SyncedValuesChanged();
  }
  return {SaturatingTruncate(static_cast<double>(c)), SaturatingTruncate(static_cast<double>(e))};
}

int Enemy::ScaryCrowAttack(int currentDamage, int userIndex, const std::string& unitName, bool isHacked,
                           float partialHackValue, float partialHackChance, bool isCritical, int towerIndex) {
  // The damage is a percentage of the current health: 20 on 150 health hits for 30. Repeated hits
  // therefore weaken as the health falls.
  const int dmg = SaturatingTruncate(static_cast<double>(static_cast<int64_t>(currentDamage) * health) / 100.0);
  return UpdateHealth(dmg, userIndex, isCritical, true, towerIndex, unitName, isHacked, true, partialHackValue,
                      partialHackChance, 0, false);
}

int Enemy::BoxerAttack(int overallDamage, int userIndex, const std::string& unitName, bool isHacked,
                       float partialHackValue, float partialHackChance, bool isCritical, int towerIndex) {
  return UpdateHealth(overallDamage, userIndex, isCritical, true, towerIndex, unitName, isHacked, false,
                      partialHackValue, partialHackChance, 0, false);
}

// Kills outright, past the modifiers and criticals of UpdateHealth, and may set off a blast that
// repeats the chance on the enemies around it.
void Enemy::OneShotEffect(const std::string& name, int userIndex, const InstaKillEffectValues* effect,
                          bool isDamageDealerHacked, float partialHackValue, float effectDamage, bool isCritical,
                          int towerIndex, bool activatePomPomExplosionAbility) {
  if (!ServerOnly("Enemy::OneShotEffect")) return;
  if (!IsAlive || !oneShottable) return;
  auto& match = ctx_->Match();
  Send(EnemyRpc::ShowOneShotEffect);
  // Remembered before the health is cleared, as the statistics credit the health that was left.
  const int v = health;
  health = 0;
  SyncedValuesChanged();
  RaiseHealthChange(health);
  match.AddDamageValue(name, v, userIndex, false);
  match.AddExpectedDamageValue(name, v, userIndex, false);
  match.AddUnitHeroExtraValue(name, userIndex, core::UnitHeroExtraValue::FirstValue, 1);
  KillManaAction callback;
  if (effect && effect->isApplierPomPom && effect->isPomPomFirstAwakenActive) {
    callback = [this](int mana, bool isSteal, int user) {
      Send(EnemyRpc::SpawnManaEffectForPomPom,
           {static_cast<float>(mana), isSteal ? 1.0f : 0.0f, static_cast<float>(user)});
    };
  }
  // The blast's centre is taken while the enemy stands where it was hit; Destroy runs listeners
  // that may act on the body.
  const Vector3 centre = transform().position();
  Destroy(name, userIndex, callback);
  if (!(effect && effect->isApplierPomPom && effect->isPomPomSecondAwakenActive && activatePomPomExplosionAbility))
    return;
  Send(EnemyRpc::PlayPomPomExplosionEffect, {effect->pomPomExplosionRadius});
  if (!ctx_->targets) return;
  // The enemies within the blast, in list order, at most 30; copied first so
  // the chain's own kills cannot disturb the walk.
  constexpr size_t kBuffer = 30;
  std::vector<Enemy*> inside;
  inside.reserve(kBuffer);
  // Squared once, so the distance test needs no root.
  const float r2 = effect->pomPomExplosionRadius * effect->pomPomExplosionRadius;
  const auto collect = [&](int side) {
    for (const auto& e : ctx_->targets->EnemyList(side)) {
      if (inside.size() >= kBuffer) return;
      if (!e.enemy || e.enemy == this) continue;
      // In co-op both lists are searched and an enemy may be in both, but the blast must reach it
      // once.
      if (std::find(inside.begin(), inside.end(), e.enemy) != inside.end()) continue;
      if ((e.enemy->transform().position() - centre).sqrMagnitude() <= r2) inside.push_back(e.enemy);
    }
  };
  if (isCoop) {
    collect(0);
    collect(1);
  } else {
    collect(playerIndex);
  }
  // Held as references that can turn out empty, since an earlier link of the chain may have
  // removed an enemy.
  std::vector<platform::engine::Ref<Enemy>> refs(inside.begin(), inside.end());
  for (auto& ref : refs) {
    Enemy* other = ref.get();
    // Checked again at its turn: the enemy was alive when collected but may have fallen to the
    // chain since.
    if (!other || !other->IsAlive || !other->oneShottable) continue;
    // Each enemy gets its own draw: success passes the one-shot on, failure deals the blast's
    // plain damage.
    if (ctx_->Random().KillPercentageRandomNext(userIndex, effect->currentChance)) {
      // The recursion ends because each call clears IsAlive on its own enemy before it looks for
      // others, and dead ones are skipped.
      other->OneShotEffect(name, userIndex, effect, isDamageDealerHacked, partialHackValue, effectDamage, false, -1,
                           true);
    } else {
      other->UpdateHealth(SaturatingTruncate(effectDamage), userIndex, isCritical, true, towerIndex, name,
                          isDamageDealerHacked, true, partialHackValue, 80, 0, false);
    }
  }
}

bool Enemy::CheckExecutionEffect(float p, const std::string& name, int userIndex) {
  if (!IsAlive || maxHealth <= 0) return false;
  // Compares shares: p = 25 executes an enemy at 20 of 100 health but not at 30. The check above
  // keeps maxHealth from being 0 here.
  if (static_cast<double>(p) / 100.0 >= static_cast<double>(health) / maxHealth)
    return ExecutionOneShotEffect(name, userIndex);
  return false;
}

// Sets the health to 0 directly, so no modifier or critical applies, and credits the dealer with
// what was left.
bool Enemy::ExecutionOneShotEffect(const std::string& name, int userIndex) {
  if (!ServerOnly("Enemy::ExecutionOneShotEffect")) return false;
  Send(EnemyRpc::ExecutionEffect);
  const int v = health;
  health = 0;
  SyncedValuesChanged();
  RaiseHealthChange(health);
  ctx_->Match().AddDamageValue(name, v, userIndex, false);
  ctx_->Match().AddExpectedDamageValue(name, v, userIndex, false);
  Destroy(name, userIndex, {});
  return true;
}

// ---- Statuses ----------------------------------------------------------------

void Enemy::PoisonEffect(int damage, int userIndex, bool isHacked, int towerIndex, const std::string& unitName,
                         float interval, float partialHackValue, float hackHitChance) {
  if (!ServerOnly("Enemy::PoisonEffect")) return;
  // A second poison changes nothing; damage, interval and owner of the first one stand.
  if (isPoisoned) return;
  Statuses& s = EditStatuses();
  Announce(EnemyNotice::Poisoned);
  OnPoisoned.Raise(playerIndex, this);
  currentPoisonDamage = damage;
  SyncedValuesChanged();
  if (ctx_->arenaModifier && !ctx_->Match().IsTutorial()) {
    // The modifier goes into the stored damage once. The ticks then call UpdateHealth with
    // ignoreMergeRank set, so it is not applied a second time at each hit.
    if (ctx_->arenaModifier->Is(ModifierType::MergeRankDamageModifier))
      currentPoisonDamage = ApplyMergeRankDamageModifier(damage, userIndex, towerIndex);
    else if (ctx_->arenaModifier->Is(ModifierType::WeakeningTiles) ||
             ctx_->arenaModifier->Is(ModifierType::EmpoweringTiles))
      currentPoisonDamage = ApplyDamageTileModifiers(damage, userIndex, towerIndex);
  }
  s.poisonPlayerIndex = userIndex;
  isPoisonedHacked = isHacked;
  s.poisonPartialHackValue = partialHackValue;
  s.poisonPartialHackChance = hackHitChance;
  s.poisonUnitName = unitName;
  poisonDamageInterval = interval;
  isPoisoned = true;
  // Update leaves the pass when no periodic status is on; without this the poison would never
  // tick.
  SetInPass(Pass::Update, true);
  s.poisonerTowerIndex = towerIndex;
  // The first tick's outcome has to be drawn here, since TickPeriodicDamage draws only after a
  // hit.
  isNextPoisonAttackCritical = ctx_->Random().CriticalChanceRandomNext(s.poisonPlayerIndex, ctx_->Match().CriticalRate());
  isNextPoisonAttackPartialHacked =
      partialHackValue != 0 && ctx_->Random().PartialHackRandomNext(userIndex, hackHitChance);
  SyncedValuesChanged();
}

// Works like the poison, but its timer starts full, so the first hit does not wait for an
// interval. A second call while it is active is ignored.
void Enemy::CactivistEffect(int damage, int userIndex, bool isHacked, int towerIndex, const std::string& unitName,
                            float interval, float partialHackValue, float hackHitChance) {
  if (isCactivisted) return;
  Statuses& s = EditStatuses();
  currentCactivistDamage = damage;
  s.cactivistPlayerIndex = userIndex;
  isCactivistedHacked = isHacked;
  s.cactivistPartialHackValue = partialHackValue;
  s.cactivistPartialHackChance = hackHitChance;
  s.cactivistUnitName = unitName;
  cactivistDamageInterval = interval;
  s.cactivistDamageTimer = interval;  // first tick on the next frame
  s.cactivistTowerIndex = towerIndex;
  isCactivisted = true;
  SetInPass(Pass::Update, true);
  isNextCactivistAttackCritical = ctx_->Random().CriticalChanceRandomNext(userIndex, ctx_->Match().CriticalRate());
  isNextCactivistAttackPartialHacked =
      partialHackValue != 0 && ctx_->Random().PartialHackRandomNext(userIndex, hackHitChance);
  SyncedValuesChanged();
}

// Marks the enemy so that its death leaves a plague cloud; it does no damage itself. The result is
// false only for a dead enemy: an existing infection or a call off the server gives true and
// changes nothing.
bool Enemy::GetInfected(int damage, float duration, float damageInterval, int userIndex, const std::string& unitName,
                        bool isHacked, int towerIndex, float partialHackValue, float hackHitChance) {
  if (!IsAlive) return false;
  if (!ctx_->role.serverActive || isInfected) return true;
  Statuses& s = EditStatuses();
  Announce(EnemyNotice::Infected);
  OnInfected.Raise(playerIndex, this);
  s.currentPlagueCloudDamage = damage;
  s.currentPlagueCloudDuration = duration;
  s.currentPlagueCloudDamageInterval = damageInterval;
  s.plaguePlayerIndex = userIndex;
  s.plagueUnitName = unitName;
  isInfectedHacked = isHacked;
  s.infectedPartialHackValue = partialHackValue;
  s.infectedPartialHackChance = hackHitChance;
  isInfected = true;
  SyncedValuesChanged();
  s.infectedCloudTowerIndex = towerIndex;
  return true;
}

// The cloud appears above the spot of death at height 1, with the values stored by GetInfected.
void Enemy::CheckIfInstantiatePlagueCloudOnDestroy() {
  if (!isInfected) return;
  const Statuses& s = statuses();
  const Vector3 p = transform().position();
  if (ctx_->spawner) {
    auto* cloud = ctx_->spawner->SpawnPlagueCloud({p.x, 1, p.z}, platform::Quaternion::Euler({0, 90, 0}));
    ArmPlagueCloud(cloud, s.currentPlagueCloudDamage, s.currentPlagueCloudDamageInterval, s.currentPlagueCloudDuration,
                   s.infectedCloudTowerIndex);
  }
  // The arguments are numbers only, so the unit's name is not among them; ArmPlagueCloud takes it
  // from the local copy.
  Send(EnemyRpc::PlagueCloudInstantiateOnClient,
       {static_cast<float>(s.currentPlagueCloudDamage), s.currentPlagueCloudDamageInterval, s.currentPlagueCloudDuration,
        static_cast<float>(static_cast<int16_t>(s.infectedCloudTowerIndex))});
}

void Enemy::ArmPlagueCloud(platform::engine::GameObject* cloud, int damage, float interval, float duration,
                           int towerIndex) const {
  const Statuses& s = statuses();
  if (!cloud) return;
  // Owner, unit and hack state come from this copy of the enemy (not synchronised).
  if (auto* c = cloud->GetComponentInChildren<IPooledPlagueCloud>(true))
    c->SetDamageValue(damage, interval, duration, s.plaguePlayerIndex, s.plagueUnitName, isInfectedHacked,
                      s.infectedPartialHackValue, towerIndex);
}

int Enemy::PlagueEffectDamage(int damage, int userIndex, const std::string& plagueUnitName_, bool isHacked,
                              float infectedPartialHackValue_, bool isCritical, int towerIndex) {
  return UpdateHealth(damage, userIndex, isCritical, true, towerIndex, plagueUnitName_, isHacked, true,
                      infectedPartialHackValue_, 80, 0, false);
}

void Enemy::BurnEffect(float value, float interval, int playerIndex_, const std::string& name) {
  Statuses& s = EditStatuses();
  isBurning = true;
  SetInPass(Pass::Update, true);
  s.burningName = name;
  s.burnPlayerIndex = playerIndex_;
  // The strongest burn stands, together with its interval: after 10, a burn of 6 changes neither.
  if (value > s.currentBurnPercentage) {
    s.currentBurnPercentage = value;
    s.burnDamageInterval = interval;
  }
}

// Clearing the value matters, because BurnEffect accepts only a stronger one: a leftover 10 would
// shut out a later burn of 6.
void Enemy::StopBurnEffect() {
  isBurning = false;
  if (statuses_) statuses_->currentBurnPercentage = 0;
}

void Enemy::SetTimeScale() {
  // The path speed is the server's to set; a host process shows the client's.
  if (!ctx_->role.serverActive || ctx_->role.clientActive) return;
  // A paused path is skipped, so a slow does not disturb a block.
  if (!pathTween.IsActive() || !pathTween.IsPlaying()) return;
  tweenTimeScale = timescaleCalculator.CalculateTimescale();
  SyncedValuesChanged();
  pathTween.SetTimeScale(tweenTimeScale);
}

// Must follow SetTimeScale: the two flags are set while the time scale is calculated, and read
// earlier they would tell of the previous change.
void Enemy::CheckSlowEvents() {
  if (!IsAlive) return;
  if (timescaleCalculator.maxSlowed()) {
    Announce(EnemyNotice::MaxSlowed);
    OnMaxSlowed.Raise(playerIndex, this);
  } else if (timescaleCalculator.canBeSlowed()) {
    Announce(EnemyNotice::CanBeSlowed);
    OnCanBeSlowed.Raise(playerIndex, entry_);
  }
}

void Enemy::SlowEffect(float percentage, int) {
  if (!ServerOnly("Enemy::SlowEffect")) return;
  // Added before SetTimeScale, which reads the new sum. The share returned is the ice strength for
  // the clients.
  const float ice = timescaleCalculator.AddSlowPercentage(percentage);
  Send(EnemyRpc::SetIceEffect, {ice});
  SetTimeScale();
  CheckSlowEvents();
}

void Enemy::GetMagneted(float s) {
  if (!ServerOnly("Enemy::GetMagneted")) return;
  // A weaker magnet does not loosen a stronger one: at 40, a call with 30 is ignored.
  if (isMagneted && s < statuses().magnetSlowPercentage) return;
  isMagneted = true;
  EditStatuses().magnetSlowPercentage = s;
  // Replaces the earlier magnet's value, where SlowEffect adds to its own.
  timescaleCalculator.SetMagnetValue(s);
  SetTimeScale();
  CheckSlowEvents();
}

// Takes out the magnet's part alone; the other slows stay in the sum.
void Enemy::LeaveMagnet() {
  if (!ServerOnly("Enemy::LeaveMagnet")) return;
  isMagneted = false;
  timescaleCalculator.SetMagnetValue(0);
  SetTimeScale();
  CheckSlowEvents();
}

void Enemy::SpeedupEffect(float duration, float p) {
  // Replaces a speed-up already running; two of them do not add up.
  timescaleCalculator.SetSpeedUpValue(p);
  SetTimeScale();
  CheckSlowEvents();
  // One timer per status: a newer speed-up is never cut short by an older one.
  speedUpTween.Kill();
  speedUpTween = runtime().tweens().DelayedCall(duration, [this] {
    timescaleCalculator.SetSpeedUpValue(0);
    SetTimeScale();
    CheckSlowEvents();
  });
}

void Enemy::SlowdownEffect(float duration, float p) {
  timescaleCalculator.SetSlowdownValue(p);
  SetTimeScale();
  CheckSlowEvents();
  // The old timer has to go, or its end would clear the newer slowdown too soon.
  slowDownTween.Kill();
  slowDownTween = runtime().tweens().DelayedCall(duration, [this] {
    timescaleCalculator.SetSlowdownValue(0);
    SetTimeScale();
    CheckSlowEvents();
  });
}

void Enemy::GetStunnedForDuration(int userIndex, float d, bool isPirateStun, const std::string& blockerName) {
  if (d <= 0) return;
  if (isPirateStun && ctx_->role.serverActive) {
    // Counted before the block is tried, so the stack grows even when a longer block stands and
    // this one is refused.
    ++currentStunStack;
    SyncedValuesChanged();
  }
  // One set of stars per enemy: a further stun reuses those already there.
  if (!stunEffect && ctx_->spawner) stunEffect = ctx_->spawner->SpawnStunnedCirclingStars(transform().position());
  GetBlockedForDuration(userIndex, d, blockerName, true, core::BlockSource::NOT_DEFINED);
}

// The common way into a block for stuns, blocks and freezes. It returns true only if the new block
// took hold, which Freeze needs to know.
bool Enemy::ApplyBlock(int userIndex, float d, const std::string& blockerName, core::BlockSource blockedBy,
                       bool returnStunEffect, bool isStun, bool isFreeze, bool isBoss) {
  if (d <= 0) return false;
  // What counts is the time left, not the full length: with 2 s left, 1.5 s is refused, while 3 s
  // replaces the old block and credits the blocker with the 1 s gained.
  const float remaining = blockTween.IsActive() ? blockTween.Duration(true) - blockTween.Elapsed(true) : 0.0f;
  if (d <= remaining) return false;  // the longer block stands
  ctx_->Match().AddUnitHeroExtraValue(blockerName, userIndex, core::UnitHeroExtraValue::SecondValue, d - remaining);
  lastBlockedBy = blockedBy;
  // Killed, not completed: completing would run the old callback, which sets the path going and
  // may return the stars.
  blockTween.Kill();
  pathTween.Pause();
  blockTween = runtime().tweens().DelayedCall(d, [this, returnStunEffect] {
    pathTween.Play();
    if (returnStunEffect) RecycleStunEffect();
  });
  // The block lasts real seconds, whatever the game's time scale; the client's copy does the same.
  blockTween.SetUnscaled(true);
  Send(EnemyRpc::BlockEnemy, {d, isStun ? 1.0f : 0.0f, isFreeze ? 1.0f : 0.0f, isBoss ? 1.0f : 0.0f});
  return true;
}

void Enemy::GetBlockedForDuration(int userIndex, float d, const std::string& blockerName, bool isStun,
                                  core::BlockSource blockedBy) {
  if (!ServerOnly("Enemy::GetBlockedForDuration")) return;
  ApplyBlock(userIndex, d, blockerName, blockedBy, true, isStun, false, false);
}

void Enemy::GetFrozenForDuration(int userIndex, float d, const std::string& blockerName, bool, bool isBoss) {
  Freeze(userIndex, d, blockerName, isBoss);
}

// After a freeze has taken hold, further ones are refused for twice its length: a freeze of 3 s
// keeps others out for 6 s from its start, so 3 s of them are free. A refused freeze starts no
// guard.
bool Enemy::Freeze(int userIndex, float d, const std::string& blockerName, bool isBoss) {
  if (freezeGuardTween.IsActive()) return false;
  if (!ApplyBlock(userIndex, d, blockerName, core::BlockSource::BLIZZARD, false, false, true, isBoss)) return false;
  freezeGuardTween = runtime().tweens().DelayedCall(2 * d, [] {});
  freezeGuardTween.SetUnscaled(true);
  return true;
}

void Enemy::UnBlockEnemy() {
  if (!ServerOnly("Enemy::UnBlockEnemy")) return;
  // Only the latest block's source is known, and blocks of other sources run their full time.
  if (lastBlockedBy != core::BlockSource::CACTIVIST) return;
  // Complete runs the timer's callback, which starts the path again and returns the stars; Kill
  // would leave the enemy standing.
  blockTween.Complete();
  Send(EnemyRpc::UnBlockEnemy);
}

void Enemy::RecycleStunEffect() {
  if (stunEffect && ctx_->spawner) ctx_->spawner->RecycleObject(stunEffect, false);
  // Cleared so that a second call returns nothing twice and the next stun gets stars of its own.
  stunEffect = nullptr;
}

void Enemy::StoneEffect(int userIndex, const std::string& heroName, float duration, float) {
  if (!ServerOnly("Enemy::StoneEffect")) return;
  // In the tutorial the stun is set to 1000 s.
  GetStunnedForDuration(userIndex, ctx_->Match().IsTutorial() ? 1000.0f : duration, false, "");
  EditStatuses().stonePlayerIndex = userIndex;
  KillStatusTimer(&Statuses::medusaStonedTween);
  // The callback is empty on purpose: the timer is there to be asked for the time left, which
  // GetReconnectionData sends to a returning client.
  EditStatuses().medusaStonedTween = runtime().tweens().DelayedCall(duration, [] {});
  EditStatuses().medusaStonedTween.SetUnscaled(true);
  runtime().tweens().DelayedCall(0.04f, [this, duration] { Send(EnemyRpc::StoneEffect, {duration}); })
      .SetUnscaled(true)
      .SetTarget(this);
}

void Enemy::StrikeLightningEffect(int userIndex, const std::string& heroName, bool isCritical, int percentageDamage) {
  if (!ServerOnly("Enemy::StrikeLightningEffect")) return;
  // Not counted as unit damage; the health it took is credited as the hero's second value instead.
  const int r = UpdateHealth(percentageDamage, userIndex, isCritical, false, -1, heroName, false, true, 0, 80, 0, false);
  ctx_->Match().AddUnitHeroExtraValue(heroName, userIndex, core::UnitHeroExtraValue::SecondValue,
                                      static_cast<float>(r));
}

void Enemy::IncreasedDamageTakenPercentage(int userIndex, const std::string& unitName, float p) {
  if (!ServerOnly("Enemy::IncreasedDamageTakenPercentage")) return;
  // The first unit to break the shield keeps the credit and its percentage; later calls do nothing
  // while a percentage is set.
  if (increasedDamageTakenPercentage != 0) return;
  Send(EnemyRpc::ShieldBreakEffect);
  Statuses& s = EditStatuses();
  s.increasedDamageTakenUnitName = unitName;
  s.increasedDamageTakenPlayerIndex = userIndex;
  increasedDamageTakenPercentage = p;
  SyncedValuesChanged();
}

// The flag keeps a second thief away until `delay` has passed. The result tells the caller whether
// this theft counts.
bool Enemy::VampirismEffect(float delay) {
  if (!ServerOnly("Enemy::VampirismEffect")) return false;
  if (!IsAlive || isManaStolen) return false;
  isManaStolen = true;
  Announce(EnemyNotice::ManaStolen);
  OnManaStolen.Raise(playerIndex, this);
  // StopMovement kills this timer, so an enemy that leaves earlier is not announced again.
  EditStatuses().vampirismTween = runtime().tweens().DelayedCall(delay, [this] {
    isManaStolen = false;
    Announce(EnemyNotice::ManaStolenActivated);
    OnManaStolenActivated.Raise(playerIndex, entry_);
  });
  return true;
}

// ---- Client bodies -------------------------------------------------------------

bool Enemy::ClientBodyRuns(const char* operation) const {
  if (ctx_->role.serverActive) return false;  // a host shows the server's own state
  if (ctx_->role.clientActive) return true;
  platform::log::Warn("{} called when the client was not active", operation);
  return false;
}

// Chooses the path by who is looking: on either client the local player's enemies use the user
// paths and the other side's use the opponent paths. Without a spawner the old values stay.
void Enemy::SetPathVariables(int playerIndex_, bool isCoop_) {
  if (!ClientBodyRuns("Enemy::SetPathVariables") || !ctx_->spawner) return;
  const Spawner& s = *ctx_->spawner;
  if (playerIndex_ == ctx_->Match().LocalPlayerIndex()) {
    path = isCoop_ ? s.coOpUserPath : s.userPath;
    rotationRightPath = s.userRotationRightPath;
    rotationDownPath = s.userRotationDownPath;
  } else {
    path = isCoop_ ? s.coOpOpponentPath : s.opponentPath;
    rotationRightPath = s.OpponentRotationRightPath;
    rotationDownPath = s.OpponentRotationDownPath;
  }
}

// The client's counterpart of OnEnemySpawn, on a body that may still be in its last life's recycle
// delay.
void Enemy::SetEnemyValuesOnClient(bool isPlayer0, float start, float speed_, bool isCoop_, int maxHealth_,
                                   bool isTrojanMob, bool isPuppeteerMob) {
  if (!ClientBodyRuns("Enemy::SetEnemyValuesOnClient")) return;
  ++life_;
  // Needed because RecycleOnClient does not check IsAlive: left pending, it would hide the new
  // enemy.
  CancelInvoke("RecycleOnClient");
  gameObject().SetActive(true);
  StopMovement();
  EndLifeTimers();
  KillClientBlock();
  const int side = isPlayer0 ? 0 : 1;
  // Before the position below, which is the first point of the path chosen here.
  SetPathVariables(side, isCoop_);
  playerIndex = side;
  maxHealth = maxHealth_;
  transform().SetPosition(path[0]);
  tweenStartPosition = start;
  speed = ClampedSpeed(speed_);
  isCoop = isCoop_;
  isTrojanEnemy = isTrojanMob;
  isPuppeteerEnemy = isPuppeteerMob;
  // The state update that follows brings the server's values; until then the
  // copy is alive with full health.
  IsAlive = true;
  // The new life may raise its death once again.
  clientDeathRaised_ = false;
  isStunned = isStoned = false;
  iceValue = 0;
  if (statuses_) statuses_->poisonDamageTimer = statuses_->cactivistDamageTimer = 0;
  // The server's place of the previous life is not this one's.
  if (client_) client_->serverPathPosition = client_->serverPathRate = 0;
  pausedForServer_ = false;
  timescaleCalculator = TimescaleCalculator(5, 1);
  // All values the walk reads must be set by now: path, speed, start position and co-op flag.
  if (ctx_->targets) ctx_->targets->SubscribeEnemy(*this);
  else FollowPath();
  SetStartRotation();
}

// A death can reach the client twice, as a health value below 1 and as the destroy call, in either
// order. The first one raises the events and the flag stops the other.
void Enemy::RaiseDeathOnClient() {
  if (clientDeathRaised_) return;
  clientDeathRaised_ = true;
  Announce(EnemyNotice::Destroyed);
  OnDestroyed.Raise(playerIndex, this);
  DelayedBulletDrop();
}

// Server code raises this event at once; a client does so RECYCLE_DELAY later, measured in
// unscaled time.
void Enemy::DelayedBulletDrop() {
  runtime()
      .tweens()
      .DelayedCall(RECYCLE_DELAY, [this] { OnBulletShouldBeDestroyed.Raise(playerIndex, this); })
      .SetUnscaled(true)
      .SetTarget(this);
}

void Enemy::DestroyOnClient() {
  if (!ClientBodyRuns("Enemy::RpcDestroyOnClient")) return;
  // A body already hidden gives no effect.
  if (gameObject().activeInHierarchy() && ctx_->spawner) ctx_->spawner->SpawnDeathVfx(transform().position());
  timescaleCalculator.ResetAll();
  IsAlive = false;
  RaiseDeathOnClient();
  ScheduleRecycleOnClient();
}

void Enemy::EnemyFinishedOnClient() {
  if (!ClientBodyRuns("Enemy::RpcEnemyFinished")) return;
  LeaveOnClient(OnFinish, EnemyNotice::Finish);
}

void Enemy::ClearOnClient() {
  if (!ClientBodyRuns("Enemy::RpcClearOnClient")) return;
  LeaveOnClient(OnClear, EnemyNotice::Clear);
}

// The shared end for finish and clear. IsAlive is cleared before the listeners run, and the body
// is recycled after the delay.
void Enemy::LeaveOnClient(core::LazyEvent<int, Enemy*>& event, EnemyNotice notice) {
  IsAlive = false;
  Announce(notice);
  event.Raise(playerIndex, this);
  DelayedBulletDrop();
  ScheduleRecycleOnClient();
}

void Enemy::ScheduleRecycleOnClient() {
  // A second end replaces the pending recycle. The name is also what a new spawn or a reconnection
  // uses to cancel it.
  CancelInvoke("RecycleOnClient");
  Invoke("RecycleOnClient", RECYCLE_DELAY, [this] { RecycleOnClient(); });
}

// Returns the body at once, alive or not, so each caller has to be sure that this life is over.
void Enemy::RecycleOnClient() {
  if (!ClientBodyRuns("Enemy::RecycleOnClient")) return;
  StopMovement();
  EndLifeTimers();
  KillClientBlock();
  isStunned = isStoned = false;
  iceValue = 0;
  ModelTransform().SetLocalScale(Vector3::zero());
  RecycleStunEffect();
  if (ctx_->spawner) ctx_->spawner->RecycleObject(&gameObject(), true);
  else gameObject().SetActive(false);
}

void Enemy::HandleEnemyHealthChanged(int, int now) {
  if (!ClientBodyRuns("Enemy::HandleEnemyHealthChanged")) return;
  RaiseHealthChange(now);
  // Raises the death as soon as the health shows it. IsAlive stays set, since effect, flag and
  // recycle are the work of the destroy call.
  if (now < 1 && IsAlive) RaiseDeathOnClient();
}

void Enemy::OnEnemyPoisonedClient(bool, bool now) {
  if (!ClientBodyRuns("Enemy::OnEnemyPoisonedClient")) return;
  // Only the change to poisoned matters, and only for a living, visible copy.
  if (!now || !IsAlive || !gameObject().activeInHierarchy()) return;
  Announce(EnemyNotice::Poisoned);
  OnPoisoned.Raise(playerIndex, this);
  if (ctx_->targets) ctx_->targets->RemoveFromUnpoisonedList(playerIndex, this);
}

void Enemy::OnEnemyInfectedClient(bool, bool now) {
  if (!ClientBodyRuns("Enemy::OnEnemyInfectedClient")) return;
  if (!now || !IsAlive || !gameObject().activeInHierarchy()) return;
  Announce(EnemyNotice::Infected);
  OnInfected.Raise(playerIndex, this);
  if (ctx_->targets) ctx_->targets->RemoveFromUnInfectedList(playerIndex, this);
}

void Enemy::TimeScaleChanged(float, float now) {
  if (!ClientBodyRuns("Enemy::TimeScaleChanged")) return;
  // The value is kept even if the path stands still; only a running path takes it over now.
  tweenTimeScale = now;
  if (pathTween.IsActive() && pathTween.IsPlaying()) pathTween.SetTimeScale(now);
}

// Mirrors the server's ApplyBlock. There is no check for a longer block here, as the server sends
// only blocks that took hold.
void Enemy::BlockEnemyOnClient(float d, bool isStun, bool isFreeze, bool) {
  if (isStun) {
    if (!stunEffect && ctx_->spawner) stunEffect = ctx_->spawner->SpawnStunnedCirclingStars(transform().position());
    isStunned = true;
  }
  if (isFreeze) iceValue = 1;
  KillClientBlock();
  // The server's path stands still for the block; the copy's stands with it,
  // for the same unscaled time, so both stay at the same place.
  pathTween.Pause();
  Client().blockTween = runtime().tweens().DelayedCall(d, [this] {
    isStunned = false;
    RecycleStunEffect();
    iceValue = 0;
    // The enemy may have died or lost its path during the block and must not start walking again.
    if (IsAlive && pathTween.IsActive()) pathTween.Play();
  });
  client_->blockTween.SetUnscaled(true);
}

// Collects what a returning client cannot learn from the synchronised values alone.
EnemyReconnectionData Enemy::GetReconnectionData() const {
  EnemyReconnectionData d;
  d.isPlayer0 = playerIndex == 0;
  // The current place, not the spawn fraction: the rebuilt copy walks on from
  // where the server's enemy is.
  d.tweenStartPosition = pathTween.IsActive() ? std::clamp(PathProgress(), 0.0f, 1.0f) : tweenStartPosition;
  d.speed = speed;
  d.isCoop = isCoop;
  d.maxHealth = maxHealth;
  // Only the fact of a slow is sent, not its strength; the client then shows the full ice look.
  d.hasSlowEffect = timescaleCalculator.CurrentSlowPercentage() > 0;
  d.stoneTimeLeft = statuses().medusaStonedTween.IsActive()
                        ? std::max(0.0f, statuses().medusaStonedTween.Duration(true) - statuses().medusaStonedTween.Elapsed(true))
                        : 0.0f;
  d.isFirstShotTakenByList = isFirstShotTakenByList;
  return d;
}

// Rebuilds a copy in mid-life from the server's data, without treating it as a new life.
void Enemy::SetEnemyValuesOnClientReconnect(const EnemyReconnectionData& d) {
  if (!ClientBodyRuns("Enemy::RpcSetEnemyValuesOnClientReconnect")) return;
  CancelInvoke("RecycleOnClient");
  // An enemy that is dead or not in play has nothing to rebuild and goes straight back to the
  // pool.
  if (!IsAlive || !isEnemyActive) {
    RecycleOnClient();
    return;
  }
  // Before playerIndex changes below, so that the enemy is taken from the list it is really in.
  // SubscribeEnemy then enters it under the new side.
  if (ctx_->targets) ctx_->targets->RemoveEnemy(playerIndex, this);
  StopMovement();
  KillClientBlock();
  gameObject().SetActive(true);
  if (isPoisoned) {
    Announce(EnemyNotice::Poisoned);
    OnPoisoned.Raise(playerIndex, this);
  }
  const int side = d.isPlayer0 ? 0 : 1;
  SetPathVariables(side, d.isCoop);
  playerIndex = side;
  maxHealth = d.maxHealth;
  transform().SetPosition(path[0]);
  tweenStartPosition = d.tweenStartPosition;
  speed = ClampedSpeed(d.speed);
  isCoop = d.isCoop;
  if (ctx_->targets) ctx_->targets->SubscribeEnemy(*this);
  else FollowPath();
  // The bars are given health and maximum again, since maxHealth may just have changed.
  OnHealthChangeReconnect.Raise(health, static_cast<float>(maxHealth));
  SetStartRotation();
  isFirstShotTakenByList = d.isFirstShotTakenByList;
  // After the rebuild, so the remaining stone time acts on the restored copy.
  if (d.stoneTimeLeft > 0) StoneEffectOnClient(d.stoneTimeLeft);
  if (d.hasSlowEffect) iceValue = 1;
}

void Enemy::HandlePlayerReconnection(int playerIndex_) {
  if (!ClientBodyRuns("Enemy::HandlePlayerReconnection")) return;
  ctx_->Network().RequestReconnectionData(*this, playerIndex_);
}

void Enemy::StoneEffectOnClient(float duration) {
  // The latest stone counts in full; an older timer would end it early.
  KillStatusTimer(&Statuses::medusaStonedTween);
  isStoned = true;
  EditStatuses().medusaStonedTween = runtime().tweens().DelayedCall(duration, [this] {
    isStoned = false;
    // When the stone ends, a slow still in force gets its ice look back.
    if (timescaleCalculator.CurrentSlowValue() > 0) iceValue = timescaleCalculator.CurrentSlowValue();
  });
  EditStatuses().medusaStonedTween.SetUnscaled(true);
}

void Enemy::OnRemoteCallOnClient(EnemyRpc call, const std::vector<float>& a) {
  if (!ClientBodyRuns("Enemy remote call")) return;
  // An argument missing from the call reads as 0.
  const auto arg = [&](size_t i) { return i < a.size() ? a[i] : 0.0f; };
  Spawner* spawner = ctx_->spawner;
  const Vector3 at = transform().position();
  switch (call) {
    case EnemyRpc::TriggerAddEnemyToOpponentList:
      Announce(EnemyNotice::PassedHalfway);
      OnEnemyPassedHalfway.Raise(playerIndex, entry_);
      break;
    case EnemyRpc::DestroyOnClient: DestroyOnClient(); break;
    case EnemyRpc::EnemyFinished: EnemyFinishedOnClient(); break;
    case EnemyRpc::ClearOnClient: ClearOnClient(); break;
    case EnemyRpc::ShowDamageValue:
      if (spawner) spawner->SpawnDamageValue(transform(), IsBoss(), IsMiniBoss(), arg(2) != 0);
      break;
    case EnemyRpc::ShowOneShotEffect:
      if (spawner) spawner->SpawnEffect(EffectTakers::Skull, at);
      break;
    case EnemyRpc::ExecutionEffect:
      // The execution effect accompanies a damage number: if none was spawned, it is left out too.
      if (spawner && spawner->SpawnDamageValue(transform(), IsBoss(), IsMiniBoss(), false))
        spawner->SpawnEffect(EffectTakers::CowgirlOneShot, at);
      break;
    case EnemyRpc::PlayPomPomExplosionEffect:
      if (spawner) spawner->SpawnPomPomAbilityBlastVFX(at, arg(0));
      break;
    case EnemyRpc::SpawnManaEffectForPomPom:
      // The body itself is moved, because the mana effect below takes its place from the
      // transform.
      transform().SetPosition(at + Vector3{0.28f, 0, 0.3f});
      [[fallthrough]];
    case EnemyRpc::SpawnManaEffect:
      if (spawner) spawner->SpawnEffectValue(transform());
      break;
    case EnemyRpc::SetIceEffect: iceValue = arg(0); break;
    case EnemyRpc::StoneEffect: StoneEffectOnClient(arg(0)); break;
    case EnemyRpc::BlockEnemy: BlockEnemyOnClient(arg(0), arg(1) != 0, arg(2) != 0, arg(3) != 0); break;
    case EnemyRpc::UnBlockEnemy:
      // Complete runs the copy's own end of the block, so it walks on as the server's enemy does.
      if (client_) client_->blockTween.Complete();
      break;
    case EnemyRpc::ShieldBreakEffect:
      if (spawner) spawner->SpawnEffect(EffectTakers::BoneBreaker, at);
      break;
    case EnemyRpc::PlagueCloudInstantiateOnClient:
      if (spawner)
        ArmPlagueCloud(spawner->SpawnPlagueCloud({at.x, 1, at.z}, platform::Quaternion::Euler({0, 90, 0})),
                       static_cast<int>(arg(0)), arg(1), arg(2), static_cast<int>(arg(3)));
      break;
    default:
      // The kinds' own calls reach this base only for a kind that has none.
      break;
  }
}

}  // namespace battle::enemies
