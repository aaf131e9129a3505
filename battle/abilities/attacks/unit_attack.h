// A board unit's attack loop, a component beside the unit on its object. It
// counts seconds towards the attack interval in the frame, starts the attack
// animation of the unit's shown model (GFXObject), which calls Attack() at
// the firing point; the attack object then picks the enemy and fires. Only
// the server draws criticals and partial-hack hits and publishes the attack
// timer; clients run the same loop for display and correct their counter
// from the server's timer every 5 s.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "battle/abilities/ability_ports.h"
#include "platform/engine/behaviour.h"

namespace battle::units {
class Unit;
struct UnitModel;
class MatchServices;
struct ArenaModifierState;
struct ChangeStamp;
}  // namespace battle::units

namespace battle::enemies {
struct EnemyEntry;
}  // namespace battle::enemies

namespace battle::abilities {

class BaseAttack;
class BuffsAndEffectsManager;
class GFXObject;
class UnitTargeter;

class UnitAttack : public platform::engine::Behaviour {
 public:
  static constexpr int SPLASH_DAMAGE_MAX_TARGETS = 30;
  static constexpr float ATTACK_SYNC_MIN_INTERVAL = 0.3f;  // seconds

  void SetContext(const AbilityContext* c) {
    context_ = c;
    Disarm();
  }
  const AbilityContext& context() const { return context_ ? *context_ : AbilityContext::Default(); }
  // The parts the loop drives; found on the object when not given.
  void Bind(units::Unit* unit, UnitTargeter* targeter, BuffsAndEffectsManager* buffs);
  // The model shown for the unit's kind (null: none is shown).
  void SetGraphics(GFXObject* gfx) { gfx_ = gfx; }
  GFXObject* graphics() const { return gfx_; }

  void AttackControl(bool syncAttack, float animationTimer, int specialAttackType, int enemyID);
  // The shot, called by the model at the firing point.
  void Attack();
  void StopAttack();
  // False without an enemy (for kinds that need one) and on a slot whose
  // attacks the arena modifier blocks.
  bool AttackAvailable();
  // The attack state of an idle kind: off on a blocked slot.
  void IdleLoopAttackChecks();
  bool HasEnemy() const;
  void RecycleOnFailedAttack();
  void ResetAttackAnimation(float attackInterval);
  void SetAttackInterval(float attackInterval);
  void ClientAttackSyncToServer(float interval);
  // Server: publishes the attacks that fire no bullet (mana pool, poseidon).
  void AddNonBulletAttackToNetwork(float animationTimer);
  bool IsAttackAnimation() const;
  float GetAttackAnimationTimer() const;
  int GetSpecialAttackType() const { return lastSpecialAttackType; }

  // Wires the model's ability objects to the unit for its levels. The loop
  // also does this by itself, at its next frame or shot, whenever the unit's
  // kind, model, levels or hack state have changed since the last time.
  void UpdateAttackValues();
  void SetAttack(const units::UnitModel& unitModel, int upgradeLevel, int mergeLevel,
                 int powerUpLevel);
  void SetDamage();
  // Server, when a kind is loaded: the player's faction speed bonus for a
  // targeting kind of the live faction while the SpeedUp skill runs, else 0.
  void SetFactionSpeedBuff(const units::UnitModel& unitModel);

  // The attack loop on the unit's object (null: none), through the unit's
  // kept slot: shots, buffs and bullets ask for it far more often than an
  // object's components change.
  static UnitAttack* Of(const units::Unit& unit);

  static float GetBulletInterpolation(int kind);
  BaseAttack* attack() const { return attack_.get(); }

  float attackCounter = 0;
  float attackSyncCounter = 0;
  float attackSyncInterval = 5;
  int lastSpecialAttackType = -1;

 protected:
  void Awake() override;
  void Update() override;
  void OnDestroy() override;

 private:
  // The frame of a unit that only counts towards its interval, read
  // without a call: kDone when that was all, kFire when the frame is the
  // shot's (`interval` and `length` are then Shoot's), kWhole to leave the
  // frame to Frame.
  // kPark: an empty slot with nothing to do, which leaves the pass (Park).
  enum class Inline : uint8_t { kDone, kFire, kWhole, kPark };
  Inline CountOnly(float& interval, float& length);
  // Update's frame when it does not take the short way.
  [[gnu::noinline]] void FullFrame();
  // The whole frame.
  [[gnu::noinline]] void Frame();
  [[gnu::noinline]] void Park();
  // Back in the pass, if parked at its unit.
  void Unpark();
  int Kind() const;
  // What the frame asks of the unit's kind and animation type, as bits.
  enum KindFlag : uint8_t {
    kAnimated = 1,       // the animation type is not Idle
    kIdleLoop = 2,       // an idle kind that still runs the loop (IdleLoopAttacker)
    kBothAnimation = 4,  // the Both animation type
    kBoardPos = 8,       // aims at a board position (TargetsBoardPos)
    kNoEnemy = 16,       // attacks without an enemy (AttacksWithoutEnemy)
    kStopShown = 32,     // StopAttack acts on the model (the Cyborc's)
  };
  static uint8_t KindFlags(int kind, core::AnimationType type);
  uint8_t KindFlagsOfUnit() const;
  bool OnAttackBlockingTile() const;
  bool Available(uint8_t kindFlags);
  // AttackControl's body, which Update runs in place; `frameTime` is the
  // frame's scaled delta, `kindFlags` the unit's KindFlags.
  void Control(bool syncAttack, float animationTimer, int specialAttackType, int enemyID,
               float frameTime, uint8_t kindFlags);
  // The firing half of AttackControl, once the interval is counted.
  void Shoot(bool syncAttack, float animationTimer, int specialAttackType, int enemyID,
             float interval, float animationLength);
  static float AnimationLength(float interval, uint8_t kindFlags);

  // What the attack values were last read from.
  struct Source {
    int kind = -1, rankLevel = 0, mergeLevel = 0, powerUpLevel = 0;
    const void* attack = nullptr;
    bool hacked = false;
    float partialHackValue = 0, hackHitChance = 0;
    bool operator==(const Source&) const = default;
  };
  Source SourceOfUnit() const;
  // The unit's compared bytes (units::Unit::AttackSourceBytes) as words.
  struct alignas(16) SourceBytes {
    uint64_t w[4];
  };
  SourceBytes BytesOfUnit() const;
  // Records what the attack values were read from, with the unit's bytes
  // and kind flags of that same moment.
  void SetLoaded(const Source& source, const SourceBytes& bytes, uint8_t kindFlags);
  // True when the unit's bytes and attack object are those last recorded:
  // the unit then compares equal with loaded_, field by field.
  bool SameBytes(const units::Unit& u) const;
  // The field comparison with loaded_.
  bool SameFields(const units::Unit& u) const;
  // Re-reads the attack values when the unit changed; an emptied unit's
  // attack recycles with no kind and is dropped. True when anything was read.
  bool FollowUnit();
  // FollowUnit once the bytes differ: the fields decide, and when they
  // are equal the bytes are recorded anew.
  [[gnu::noinline]] bool FollowChangedUnit();
  bool Reload();

  // The attack state reaches only the kinds that act on it (the orbiting
  // blades); the others' is the base's empty one, asked of every unit in
  // every frame.
  void SetAttackState(bool attacking);

  units::Unit* unit_ = nullptr;
  UnitTargeter* targeter_ = nullptr;
  BuffsAndEffectsManager* buffs_ = nullptr;
  GFXObject* gfx_ = nullptr;
  // Shared with the unit's model: the unit drops its model (and may free the
  // old attack) before the loop recycles the old attack on the next set-up.
  std::shared_ptr<BaseAttack> attack_;
  bool attackStateHook_ = false;
  // The modifier state of the match the unit was last in (OnAttackBlockingTile).
  mutable const units::MatchServices* modifierOf_ = nullptr;
  mutable const units::ArenaModifierState* modifier_ = UncachedModifier();
  static const units::ArenaModifierState* UncachedModifier();
  Source loaded_;
  // The unit's bytes when loaded_ was last read or found equal, and the kind
  // flags read with them. All ones match no unit (a unit's IsHacked byte is 0
  // or 1): the state before the first reading, after Bind, and while a loaded
  // hack value is NaN (which compares unequal to itself).
  SourceBytes loadedBytes_ = NoBytes();
  uint8_t kindFlags_ = 0;
  // What CountOnly makes of attack_, kindFlags_ and attackStateHook_ (kept
  // by every write of them): nothing to do, the whole frame, or the count.
  enum class CountMode : uint8_t { kDone, kWhole, kCount };
  CountMode countMode_ = CountMode::kDone;

  // The short way of a counting frame (Update), armed by the last frame
  // that counted with what it found: the match's stamp as it was, the
  // frame's delta, the attack's interval and the threshold it made. The
  // playing flag and the first enemy list it found the unit's side to have
  // are read again (a list of one when the kind needs none). Every own
  // write that CountOnly reads disarms it; every other one bumps the stamp.
  // Disarmed, it holds a stamp that never moves and a value it never has.
  struct Short {
    const units::ChangeStamp* stamp = &kNoStamp;
    uint64_t seen = 1;
    const bool* playing = nullptr;
    const std::vector<enemies::EnemyEntry>* enemies = nullptr;
    float delta = 0, interval = 0, threshold = 0;
  };
  static const units::ChangeStamp kNoStamp;
  Short short_;
  void Disarm() {
    short_.stamp = &kNoStamp;
    short_.seen = 1;
  }
  [[gnu::noinline]] void Arm(float delta, float interval, float threshold, const bool* playing,
           const std::vector<enemies::EnemyEntry>* enemies);
  void SetCountMode();
  static constexpr SourceBytes NoBytes() {
    return {{~uint64_t{0}, ~uint64_t{0}, ~uint64_t{0}, ~uint64_t{0}}};
  }
  const AbilityContext* context_ = nullptr;

 public:
  // A splash shot's critical draws; behind what every frame reads.
  std::array<bool, SPLASH_DAMAGE_MAX_TARGETS> splashCriticalList{};
};

}  // namespace battle::abilities
