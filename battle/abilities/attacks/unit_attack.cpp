#include "battle/abilities/attacks/unit_attack.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "battle/abilities/attacks/base_attack.h"
#include "battle/abilities/attacks/unit_targeter.h"
#include "battle/abilities/effects/auras.h"
#include "battle/abilities/effects/buffs_and_effects_manager.h"
#include "battle/abilities/gfx/gfx_object.h"
#include "battle/abilities/projectiles/traps.h"
#include "battle/abilities/targets/enemy_adapters.h"
#include "battle/units/board.h"
#include "battle/units/faction_skills.h"
#include "battle/units/unit.h"
#include "platform/engine/kept_component.h"
#include "platform/engine/runtime.h"

namespace battle::abilities {

using core::UnitName;

namespace {
// Kind sets as bit masks over the kind index (every kind is below 64): the
// attack loop asks several of them of every unit in every frame.
constexpr uint64_t Mask(std::initializer_list<UnitName> set) {
  uint64_t m = 0;
  for (UnitName n : set) m |= uint64_t{1} << K(n);
  return m;
}
constexpr bool In(int kind, uint64_t mask) {
  return static_cast<unsigned>(kind) < 64 && ((mask >> kind) & 1) != 0;
}
constexpr uint64_t kIdleLoopAttackers = Mask({UnitName::CHEF, UnitName::GRAVE_DIGGER});
constexpr uint64_t kAttacksWithoutEnemy = Mask({UnitName::MANA_POOL, UnitName::CHEF, UnitName::GRAVE_DIGGER});
constexpr uint64_t kTargetsBoardPos =
    Mask({UnitName::PORCUPINE, UnitName::CACTIVIST, UnitName::POSEIDON, UnitName::GRAVE_DIGGER});
constexpr uint64_t kSplashKinds =
    Mask({UnitName::FIRE_DRAGON, UnitName::BOLT, UnitName::PORCUPINE, UnitName::PALADIN,
          UnitName::SEVEN_DWARVES, UnitName::BLACKJACK, UnitName::RANKED_OFFICER, UnitName::NUKE_DUKE});
constexpr uint64_t kSequentialAnimations = Mask({UnitName::WEREWOLF, UnitName::COWBOY});
constexpr uint64_t kNoRotation = Mask({UnitName::CHEF, UnitName::POSEIDON, UnitName::GRAVE_DIGGER});
bool IdleLoopAttacker(int k) { return In(k, kIdleLoopAttackers); }
bool AttacksWithoutEnemy(int k) { return In(k, kAttacksWithoutEnemy); }
bool TargetsBoardPos(int k) { return In(k, kTargetsBoardPos); }
bool SplashKind(int k) { return In(k, kSplashKinds); }
bool SequentialAnimations(int k) { return In(k, kSequentialAnimations); }
bool NoRotation(int k) { return In(k, kNoRotation); }
// The arena modifier whose attack-blocking slots keep their units from attacking.
constexpr int CORNER_UNIT_DAMAGES = 10;
}  // namespace

// Before a match's modifier is cached: the corner modifier, so CountOnly
// leaves a unit on a board to Frame, unbound match or not.
const units::ArenaModifierState* UnitAttack::UncachedModifier() {
  static const units::ArenaModifierState corner{-1, CORNER_UNIT_DAMAGES, {}};
  return &corner;
}

void UnitAttack::Awake() {
  if (!unit_) unit_ = GetComponent<units::Unit>();
  if (!targeter_) targeter_ = GetComponent<UnitTargeter>();
  if (!buffs_) buffs_ = GetComponent<BuffsAndEffectsManager>();
}

void UnitAttack::Bind(units::Unit* unit, UnitTargeter* targeter, BuffsAndEffectsManager* buffs) {
  Unpark();
  Disarm();
  unit_ = unit;
  loadedBytes_ = NoBytes();
  targeter_ = targeter;
  buffs_ = buffs;
}

UnitAttack* UnitAttack::Of(const units::Unit& unit) {
  return platform::engine::KeptComponent<UnitAttack>(unit.gameObject(), unit.keptAttackLoop);
}

int UnitAttack::Kind() const { return unit_ ? unit_->Index() : -1; }

float UnitAttack::GetBulletInterpolation(int kind) {
  return kind == K(UnitName::MANA_POOL) ? 0.85f : 0.5f;
}

uint8_t UnitAttack::KindFlags(int kind, core::AnimationType type) {
  uint8_t f = 0;
  if (type != core::AnimationType::Idle) f |= kAnimated;
  if (type == core::AnimationType::Both) f |= kBothAnimation;
  if (IdleLoopAttacker(kind)) f |= kIdleLoop;
  if (TargetsBoardPos(kind)) f |= kBoardPos;
  if (AttacksWithoutEnemy(kind)) f |= kNoEnemy;
  if (kind == K(UnitName::CYBORC)) f |= kStopShown;
  return f;
}

uint8_t UnitAttack::KindFlagsOfUnit() const {
  return unit_ ? KindFlags(unit_->Index(), unit_->model.animationType)
               : KindFlags(-1, core::AnimationType::Idle);
}

float UnitAttack::AnimationLength(float interval, uint8_t kindFlags) {
  if (kindFlags & kIdleLoop) return 0;
  if ((kindFlags & kBothAnimation) && interval > 1) return 1;
  return interval;
}

[[gnu::always_inline]] inline bool UnitAttack::OnAttackBlockingTile() const {
  if (!unit_ || !unit_->board()) return false;
  // The match's modifier state is one object for the match's life: its
  // address is asked once per match the unit is in, its type in every frame.
  const units::MatchServices& match = unit_->context().Match();
  if (&match != modifierOf_) {
    modifierOf_ = &match;
    modifier_ = &match.CurrentModifier();
  }
  if (!modifier_->Is(CORNER_UNIT_DAMAGES)) return false;
  return unit_->board()->GetGridSlot(*unit_).isAttackBlockingTile;
}

// CountOnly's first question, answered as the attack held, the kind flags
// and the hook are set: none held (or a kind that does not loop) leaves
// nothing to do but a hooked attack's idle checks, and a hooked attack's
// frame is the whole frame.
void UnitAttack::SetCountMode() {
  Disarm();
  const uint8_t f = kindFlags_;
  if (!attack_)
    countMode_ = f & kIdleLoop ? CountMode::kWhole : CountMode::kDone;
  else if (!(f & (kAnimated | kIdleLoop)))
    countMode_ = attackStateHook_ ? CountMode::kWhole : CountMode::kDone;
  else
    countMode_ = attackStateHook_ ? CountMode::kWhole : CountMode::kCount;
  if (countMode_ != CountMode::kDone) Unpark();
}

[[gnu::always_inline]] inline void UnitAttack::SetAttackState(bool attacking) {
  if (attackStateHook_) attack_->UpdateAttackState(attacking);
}

void UnitAttack::IdleLoopAttackChecks() {
  if (attack_) SetAttackState(!OnAttackBlockingTile());
}

UnitAttack::Source UnitAttack::SourceOfUnit() const {
  return Source{unit_->Index(),      unit_->RankLevel(), unit_->MergeLevel(),      unit_->PowerUpLevel(),
                unit_->model.attack.get(), unit_->IsHacked,  unit_->partialHackValue, unit_->hackHitChance};
}

UnitAttack::SourceBytes UnitAttack::BytesOfUnit() const {
  static_assert(sizeof(SourceBytes) == units::Unit::kAttackSourceBytes);
  SourceBytes b;
  std::memcpy(b.w, unit_->AttackSourceBytes(), sizeof b);
  return b;
}

void UnitAttack::SetLoaded(const Source& source, const SourceBytes& bytes, uint8_t kindFlags) {
  loaded_ = source;
  loadedBytes_ = bytes;
  kindFlags_ = kindFlags;
  SetCountMode();
  if (source.partialHackValue != source.partialHackValue || source.hackHitChance != source.hackHitChance)
    loadedBytes_ = NoBytes();
}

// Asked in every frame of every unit: two 16-byte halves and a pointer,
// inline. Equal bytes hold equal fields (NaN aside, which never gets here),
// so the answer is the field comparison's whenever the bytes agree.
[[gnu::always_inline]] inline bool UnitAttack::SameBytes(const units::Unit& u) const {
  const unsigned char* p = u.AttackSourceBytes();
#if defined(__SSE2__)
  // Each half's bytes compared at once, one mask for all 32.
  const __m128i lo = _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)),
                                    _mm_load_si128(reinterpret_cast<const __m128i*>(loadedBytes_.w)));
  const __m128i hi = _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16)),
                                    _mm_load_si128(reinterpret_cast<const __m128i*>(loadedBytes_.w + 2)));
  const bool same = _mm_movemask_epi8(_mm_and_si128(lo, hi)) == 0xffff;
#else
  uint64_t diff = 0;
  for (int i = 0; i < 4; ++i) {
    uint64_t w;
    std::memcpy(&w, p + 8 * i, sizeof w);
    diff |= w ^ loadedBytes_.w[i];
  }
  const bool same = diff == 0;
#endif
  return same && u.model.attack.get() == loaded_.attack;
}

[[gnu::always_inline]] inline bool UnitAttack::FollowUnit() {
  if (!unit_ || SameBytes(*unit_)) return false;
  return FollowChangedUnit();
}

// Field by field, as Source's comparison, without building the record.
bool UnitAttack::SameFields(const units::Unit& u) const {
  return u.Index() == loaded_.kind && u.RankLevel() == loaded_.rankLevel &&
         u.MergeLevel() == loaded_.mergeLevel && u.PowerUpLevel() == loaded_.powerUpLevel &&
         u.model.attack.get() == loaded_.attack && u.IsHacked == loaded_.hacked &&
         u.partialHackValue == loaded_.partialHackValue && u.hackHitChance == loaded_.hackHitChance;
}

bool UnitAttack::FollowChangedUnit() {
  if (SameFields(*unit_)) {
    // Only bytes outside the fields (or a zero's sign) moved: the fields
    // still equal loaded_, and these bytes will keep meaning that.
    loadedBytes_ = BytesOfUnit();
    kindFlags_ = KindFlagsOfUnit();
    SetCountMode();
    return false;
  }
  return Reload();
}

bool UnitAttack::Reload() {
  const Source now = SourceOfUnit();
  const SourceBytes bytes = BytesOfUnit();
  const uint8_t flags = KindFlagsOfUnit();
  if (unit_->IsEmptyUnit()) {
    if (attack_) attack_->Recycle(-1);
    attack_.reset();
    attackStateHook_ = false;
    SetLoaded(now, bytes, flags);
    return true;
  }
  UpdateAttackValues();
  return true;
}

// Every slot's loop runs in every frame, empty ones included: the frames
// that only count (or have nothing to do) are CountOnly's, inline and
// without a call, and so is the way to a plain shot; the others go to Frame.
//
// A frame like the last one that counted takes the short way: nothing the
// full frame tests has been written since (the match's stamp and the loop's
// own state say so), the delta is that frame's, the match still plays, the
// first enemy list it found the side to have is still not empty, and the
// counter is still below the same threshold. The full frame would then count
// too: the same add is made here, in the same float.
void UnitAttack::Update() {
  const float dt = runtime().time().deltaTime();
  const Short& s = short_;
  if (s.stamp->value == s.seen && dt == s.delta && *s.playing && !s.enemies->empty() &&
      attack_->attackInterval == s.interval &&
      attackCounter < s.threshold) [[likely]] {
    attackCounter += dt;
    return;
  }
  FullFrame();
}

// The frame as it is decided anew.
void UnitAttack::FullFrame() {
  float interval = 0, length = 0;
  switch (CountOnly(interval, length)) {
    case Inline::kDone:
      return;
    case Inline::kFire:
      return Shoot(false, 0, 0, 0, interval, length);
    case Inline::kWhole:
      return Frame();
    case Inline::kPark:
      return Park();
  }
}

// The frames of an empty slot whose bytes are those recorded, with no
// attack held, do nothing until the unit's bytes or attack change: the unit
// puts the loop back in the pass when they do (Unit::WakeAttackLoop).
void UnitAttack::Park() {
  unit_->ParkAttackLoop(this);
  SetInPass(Pass::Update, false);
}

void UnitAttack::Unpark() {
  if (unit_ && unit_->ParkedAttackLoop() == this) unit_->WakeAttackLoop();
}

void UnitAttack::OnDestroy() {
  if (unit_ && unit_->ParkedAttackLoop() == this) unit_->ParkAttackLoop(nullptr);
}

// Most frames of a placed unit only add the frame's delta to its counter,
// and most of the rest do nothing (an empty slot, an idle kind, a unit
// stopped, out of play or without an enemy, whose StopAttack does nothing
// for any kind but the Cyborc): those, read here with no call and nothing
// written but the counter. Each test is one Frame would make on the way
// there, reading the same values (Frame writes nothing before either); any
// other outcome, or a test Frame would answer through a call (an unbound
// context, an unbound playing flag, a hooked attack state, a client's
// timer, a corner modifier, a modifier not yet cached), is left to Frame,
// which decides the frame anew. A frame whose interval is counted ends in
// the shot Frame would fire, with the same interval and length.
[[gnu::always_inline]] inline UnitAttack::Inline UnitAttack::CountOnly(float& interval, float& length) {
  constexpr Inline kDone = Inline::kDone, kWhole = Inline::kWhole;
  const units::Unit* const u = unit_;
  if (!u || !SameBytes(*u)) return kWhole;
  // What the attack held, the kind flags and the hook leave to do; an empty
  // slot with nothing to do leaves the pass until its unit changes.
  if (countMode_ != CountMode::kCount) {
    if (countMode_ != CountMode::kDone) return kWhole;
    return u->IsEmptyUnit() ? Inline::kPark : kDone;
  }
  const uint8_t f = kindFlags_;
  const BaseAttack* const a = attack_.get();
  const AbilityContext* ctx = context_;
  if (!ctx || !ctx->match) return kWhole;
  const bool* playing = ctx->match->PlayingFlag();
  if (!playing) return kWhole;
  // Out of play or stopped: StopAttack.
  const uint32_t state = u->AttackStateWord();
  if (!*playing || !units::Unit::ReadyToAttack(state)) return f & kStopShown ? kWhole : kDone;
  if (ctx->role.clientActive) return kWhole;
  // HasEnemy, through the enemies' own lists. The short way reads the
  // first of them again (none: the kind needs no enemy list); a side found
  // by a later list, or by none, is left to this frame.
  const UnitTargeter* t = targeter_;
  if (!t) return kWhole;
  const std::vector<enemies::EnemyEntry>* first = nullptr;
  bool armable = true;
  if (t->targeting() != core::Targeting::None) {
    const AbilityContext* tc = t->BoundContext();
    if (!tc || !tc->targets) return kWhole;
    const enemies::ActiveTargets* own = tc->targets->ActiveLists();
    if (!own) return kWhole;
    // No enemy for a kind that needs one: StopAttack.
    // The lists' side of a side is itself.
    const int side = t->TargetSide();
    if (side != 0 && side != 1) __builtin_unreachable();
    if (own->TargetExist(side)) {
      first = &own->EnemyList(side);
    } else {
      armable = false;
      if (!own->SlowableTargetExists(side) && !own->ManaStealTargetExists(side) &&
          !own->UnpoisonedTargetExists(side) && !own->UnInfectedTargetExists(side) && !(f & kNoEnemy))
        return f & kStopShown ? kWhole : kDone;
    }
  }
  // OnAttackBlockingTile, with the match's modifier already cached.
  if (u->board()) {
    const units::BoardContext* bc = u->BoundContext();
    // (No match cached yet: modifier_ is UncachedModifier, which says corner.)
    if (!bc || bc->match != modifierOf_ || modifier_->Is(CORNER_UNIT_DAMAGES)) return kWhole;
  }
  float i = a->attackInterval;
  if (units::Unit::MinibossSlowed(state)) i *= 1.2f;
  // The animation length is below 0 only for a negative interval.
  if (i < 0) return kWhole;
  if (attackCounter < i) {
    const float dt = runtime().time().deltaTime();
    attackCounter += dt;
    if (armable) Arm(dt, a->attackInterval, i, playing, first);
    return kDone;
  }
  interval = i;
  length = AnimationLength(i, f);
  return Inline::kFire;
}

const units::ChangeStamp UnitAttack::kNoStamp{};

// The match's stamp is the one the unit's own board context bumps (none
// bound: no short way).
void UnitAttack::Arm(float delta, float interval, float threshold, const bool* playing,
                     const std::vector<enemies::EnemyEntry>* enemies) {
  const units::BoardContext* bc = unit_->BoundContext();
  if (!bc || !bc->attackStamp) return;
  // What a kind that needs no enemy list reads: never empty.
  static const std::vector<enemies::EnemyEntry> kAny(1);
  short_ = Short{bc->attackStamp, bc->attackStamp->value, playing, enemies ? enemies : &kAny,
                 delta, interval, threshold};
}

// An empty slot whose emptying was already taken (no kind read, no attack
// held) has nothing to follow or run. A unit whose bytes are those last
// recorded takes the kind flags recorded with them; an empty slot that
// matches runs the body, which does nothing for it (no attack held, and the
// empty kind does not loop).
void UnitAttack::Frame() {
  units::Unit* const u = unit_;
  if (!u) [[unlikely]]
    return;
  uint8_t flags = kindFlags_;
  if (!SameBytes(*u)) [[unlikely]] {
    if (u->Index() == -1 && loaded_.kind == -1 && !attack_) {
      // When the fields still equal loaded_ (a slot never loaded), the
      // bytes say so from now on, and CountOnly finds nothing to do.
      if (SameFields(*u)) {
        loadedBytes_ = BytesOfUnit();
        kindFlags_ = KindFlagsOfUnit();
        SetCountMode();
      }
      return;
    }
    FollowChangedUnit();
    flags = KindFlags(u->Index(), u->model.animationType);
  }
  const bool loops = ((flags & kAnimated) && attack_) || (flags & kIdleLoop);
  if (loops) {
    if (context().Match().Playing() && u->IsActive() && u->CanAttack() && !u->IsAnimatorPaused) {
      // The pass runs inside this unit's own frame: its Runtime is the current one.
      Control(false, 0, 0, 0, runtime().time().deltaTime(), flags);
    } else {
      StopAttack();
    }
  } else if (attack_ && attackStateHook_) {
    // The idle checks only set the attack state, which only the hooked
    // kinds hear.
    IdleLoopAttackChecks();
  }
}

// The targeter's HasAnyTarget, with the enemies' own lists asked inline
// when the context's target lists are theirs (every match): no call in the
// loop's frame, so what it read before stays in registers after.
[[gnu::always_inline]] inline bool UnitAttack::HasEnemy() const {
  const UnitTargeter* t = targeter_;
  if (!t) return false;
  if (t->targeting() == core::Targeting::None) return true;
  const TargetLists& lists = t->context().Targets();
  if (const enemies::ActiveTargets* own = lists.ActiveLists()) [[likely]]
    return ActiveTargetsAdapter::AnyTargetIn(*own, t->UserIndex());
  return lists.AnyTargetExists(t->UserIndex());
}

bool UnitAttack::AttackAvailable() { return Available(KindFlagsOfUnit()); }

// AttackAvailable's body, which the frame's control runs in place.
[[gnu::always_inline]] inline bool UnitAttack::Available(uint8_t kindFlags) {
  if (!HasEnemy() && !(kindFlags & kNoEnemy)) {
    StopAttack();
    return false;
  }
  if (OnAttackBlockingTile()) {
    if (attack_) SetAttackState(false);
    StopAttack();
    return false;
  }
  if (attack_) SetAttackState(true);
  return true;
}

void UnitAttack::StopAttack() {
  if (!unit_ || unit_->IsAnimatorPaused || AttacksWithoutEnemy(Kind())) return;
  if (gfx_ && Kind() == K(UnitName::CYBORC)) gfx_->StopCyborc();
  // The Cyclops laser stop belongs to its laser graphics.
}

void UnitAttack::AttackControl(bool syncAttack, float animationTimer, int specialAttackType,
                               int enemyID) {
  Control(syncAttack, animationTimer, specialAttackType, enemyID, FrameTime(), KindFlagsOfUnit());
}

// Runs for every attacking unit in every frame, inside Update; the shot
// itself is Shoot.
[[gnu::always_inline]] inline void UnitAttack::Control(bool syncAttack, float animationTimer,
                                                       int specialAttackType, int enemyID,
                                                       float frameTime, uint8_t kindFlags) {
  // Neither the unit nor the attack object changes in the pass.
  const units::Unit* const u = unit_;
  const BaseAttack* const a = attack_.get();
  if (!u || !a) return;
  const auto& role = context().role;
  if (role.clientActive && (kindFlags & kBoardPos)) return;
  float interval = a->attackInterval;
  if (!Available(kindFlags)) return;
  if (u->isMinibossSlowed) interval *= 1.2f;
  const float L = AnimationLength(interval, kindFlags);
  if (L < 0) return;
  if (role.clientActive) ClientAttackSyncToServer(interval);
  if (!syncAttack && attackCounter < interval) {
    attackCounter += frameTime;
    return;
  }
  Shoot(syncAttack, animationTimer, specialAttackType, enemyID, interval, L);
}

void UnitAttack::Shoot(bool syncAttack, float animationTimer, int specialAttackType, int enemyID,
                       float interval, float L) {
  const int kind = Kind();
  const auto& role = context().role;
  EnemyTarget* target = nullptr;
  bool aimAtPoint = false;
  platform::Vector3 point = unit_->WorldPosition();
  if (gfx_ && unit_->model.targeting != core::Targeting::None) {
    target = syncAttack ? attack_->TargetEnemyAndReturnTransform(enemyID)
                        : attack_->TargetEnemyAndReturnTransform();
  } else {
    aimAtPoint = true;
    // The porcupine's trap preparation belongs to its own attack kind.
    if (TargetsBoardPos(kind)) point = attack_->CurrentTargetedBoardPos();
  }
  if (gfx_ && SequentialAnimations(kind)) gfx_->SetNextGFXAttack(2);
  if (gfx_ && kind == K(UnitName::BOXER)) gfx_->SetNextRandomGFXAttack(2);
  const float k = GetBulletInterpolation(kind);
  if (kind == K(UnitName::MANA_POOL)) {
    if (gfx_ && syncAttack) gfx_->GFXAttackWithoutTransition(L, animationTimer, k);
    if (gfx_ && role.serverActive) {
      gfx_->GFXAttackWithoutTransition(L, animationTimer, k);
      AddNonBulletAttackToNetwork(animationTimer);
    }
  } else {
    int attackType = -1;
    if (kind == K(UnitName::CYBORC) && gfx_) {
      lastSpecialAttackType =
          syncAttack ? specialAttackType
                     : gfx_->SetCyborcAttackType(buffs_ && buffs_->markers.cyborcColumn,
                                                 buffs_ && buffs_->markers.cyborcRow);
      attackType = lastSpecialAttackType;
    } else {
      lastSpecialAttackType = syncAttack ? specialAttackType : -1;
      if (kind == K(UnitName::CYCLOPS)) attackType = 4;
    }
    if (gfx_ && aimAtPoint) {
      gfx_->GFXAttack(point, L, animationTimer, attackType, k, NoRotation(kind));
      AddNonBulletAttackToNetwork(0);
    } else if (gfx_ && target) {
      gfx_->GFXAttack(target->Position(), L, animationTimer, attackType, k, NoRotation(kind));
    }
  }
  if (syncAttack) return;
  attackCounter = 0;
  if (role.serverActive) {
    const double value = interval > ATTACK_SYNC_MIN_INTERVAL ? context().Match().NetworkTime() : 0.0;
    context().Network().SetAttackTimer(unit_->UserIndex(), unit_->TowerIndex(), value);
  }
}

void UnitAttack::Attack() {
  FollowUnit();
  if (!unit_ || !attack_) return;
  const int kind = Kind();
  const auto type = unit_->model.animationType;
  if (type == core::AnimationType::Idle && !IdleLoopAttacker(kind)) {
    RecycleOnFailedAttack();
    return;
  }
  const platform::Vector3 spawn = gfx_ ? gfx_->BulletSpawnReference() : unit_->WorldPosition();
  const auto& role = context().role;
  if (role.clientActive && TargetsBoardPos(kind)) {
    attack_->ClientAttack(spawn, unit_->UserIndex());
    return;
  }
  bool critical = false;
  const int user = unit_->UserIndex();
  const int tower = unit_->TowerIndex();
  if (role.serverActive) {
    auto& random = context().Random();
    auto& net = context().Network();
    const bool hackHit =
        unit_->partialHackValue != 0 && random.PartialHackRandomNext(user, unit_->hackHitChance);
    net.SetPartialHackHitState(user, tower, hackHit);
    const float chance = static_cast<float>(context().Match().CriticalRate() +
                                            context().Match().CriticalChanceAddition(kind, user));
    critical = random.CriticalChanceRandomNext(user, chance);
    net.SetCriticalHitState(user, tower, critical);
    if (SplashKind(kind)) {
      uint8_t bits = 0;
      random.CriticalChanceRandomDraws(user, chance, splashCriticalList.data(), SPLASH_DAMAGE_MAX_TARGETS);
      for (int i = 0; i < 8; ++i)
        if (splashCriticalList[i]) bits |= static_cast<uint8_t>(1u << i);
      net.SetSplashCriticalHit(user, tower, bits);
    }
  }
  attack_->Attack(spawn, kind, unit_, critical, tower, gfx_ ? gfx_->bulletSubState : 0);
}

void UnitAttack::AddNonBulletAttackToNetwork(float animationTimer) {
  if (!context().role.serverActive || !unit_) return;
  const int kind = Kind();
  auto& net = context().Network();
  if (kind == K(UnitName::MANA_POOL)) {
    net.SendManaPoolAttack(unit_->UserIndex(), unit_->TowerIndex(), animationTimer);
  } else if (kind == K(UnitName::POSEIDON)) {
    net.SendPoseidonAttack(unit_->UserIndex(), unit_->TowerIndex(), animationTimer);
  }
  // Porcupine and cactivist traps are registered by their trap attacks.
}

void UnitAttack::RecycleOnFailedAttack() {
  if (context().role.clientActive || !attack_ || !unit_) return;
  attackCounter = attack_->attackInterval * (unit_->isMinibossSlowed ? 1.2f : 1.0f);
}

void UnitAttack::ResetAttackAnimation(float interval) {
  float L = interval;
  if (unit_ && unit_->model.animationType == core::AnimationType::Both && interval > 1) L = 1;
  float value = GetBulletInterpolation(Kind()) * L;
  if (value < 1 && unit_ && unit_->isMinibossSlowed) value *= 1.2f;
  attackCounter = value;
}

void UnitAttack::SetAttackInterval(float interval) {
  const bool attacking = context().Match().IsPlaying() && unit_ && unit_->IsActive() &&
                         !unit_->IsAnimatorPaused && IsAttackAnimation();
  if (!attacking) ResetAttackAnimation(interval);
}

void UnitAttack::ClientAttackSyncToServer(float interval) {
  if (interval < ATTACK_SYNC_MIN_INTERVAL || !unit_) return;
  const double t = context().Network().GetAttackTimer(unit_->UserIndex(), unit_->TowerIndex());
  if (t == 0) return;
  if (attackSyncCounter < attackSyncInterval) {
    attackSyncCounter += FrameTime();
    return;
  }
  attackSyncCounter = 0;
  const double now = context().Match().NetworkTime();
  attackCounter = static_cast<float>(now > t ? std::fmod(now - t, interval)
                                             : interval - std::fmod(t - now, interval));
}

bool UnitAttack::IsAttackAnimation() const {
  if (!gfx_ || !gfx_->animator()) return true;
  return !gfx_->animator()->GetCurrentStateInfo(0).IsName("Idle");
}

float UnitAttack::GetAttackAnimationTimer() const {
  if (!gfx_ || !gfx_->animator()) return 0;
  return gfx_->animator()->GetCurrentStateInfo(0).normalizedTime;
}

void UnitAttack::UpdateAttackValues() {
  if (!unit_ || unit_->IsEmptyUnit()) return;
  SetLoaded(SourceOfUnit(), BytesOfUnit(), KindFlagsOfUnit());
  auto& model = unit_->model;
  if (targeter_) {
    targeter_->SetModel(model);
    targeter_->SetSlot(unit_->UserIndex(), unit_->TowerIndex());
  }
  if (gfx_ && model.index != K(UnitName::RANKED_OFFICER)) gfx_->bulletSubState = 0;
  const int u = unit_->RankLevel(), m = unit_->MergeLevel(), p = unit_->PowerUpLevel();
  const int user = unit_->UserIndex(), tower = unit_->TowerIndex();
  // A Band of Brothers aura spreads only the buff; other auras both parts.
  units::AuraData auraData;
  if (model.aura) {
    auraData.buff = model.buff;
    if (!std::dynamic_pointer_cast<BandOfBrothersAura>(model.aura)) auraData.effect = model.effect;
  }
  const bool setsEffect = !model.aura || auraData.effect;
  if (setsEffect && model.effect) {
    model.effect->SetEffect(u, m, p, 0);
    model.effect->SetApplierId(user, tower);
  }
  if (model.buff) {
    model.buff->SetBuff(u, m, p);
    model.buff->SetApplierId(user, tower);
  }
  unit_->SetAuraData(std::move(auraData));
  SetAttack(model, u, m, p);
  if (attack_) {
    attack_->isHacked = unit_->IsHacked;
    attack_->partialHackValue = unit_->partialHackValue;
    attack_->hackHitChance = unit_->hackHitChance;
  }
}

void UnitAttack::SetAttack(const units::UnitModel& model, int u, int m, int p) {
  if (m > 0 && attack_) attack_->Recycle(model.index);
  attack_ = std::dynamic_pointer_cast<BaseAttack>(model.attack);
  attackStateHook_ = attack_ && attack_->ActsOnAttackState();
  SetCountMode();
  if (!attack_) return;
  if (context_) attack_->SetContext(context_);
  attack_->SetUserIndex(unit_ ? unit_->UserIndex() : 0);
  attack_->SetTargeting(targeter_);
  attack_->SetBuffsAndEffectsManager(buffs_);
  attack_->SetEffects(buffs_ ? buffs_->CurrentEffectList() : std::vector<std::shared_ptr<units::Effect>>{});
  attack_->SetDamage(u, m, p, unit_ ? unit_->WorldPosition() : platform::Vector3{}, unit_);
  attack_->SetName(model.name);
  attack_->SetUnitIndex(model.index);
}

void UnitAttack::SetFactionSpeedBuff(const units::UnitModel& m) {
  if (!buffs_) return;
  const units::FactionSkillHelper* f = context().factionSkills;
  float value = 0;
  if (f && m.index != -1 && m.targeting != core::Targeting::None &&
      f->SkillCheck(core::FactionSkillType::SpeedUp) && f->IsUnitInFaction(m.index)) {
    value = unit_ && unit_->UserIndex() == 1 ? f->GetSpeedBuffOpponent() : f->GetSpeedBuffUser();
  }
  buffs_->SetFactionSpeedBuff(value);
}

void UnitAttack::SetDamage() {
  if (FollowUnit()) return;
  if (attack_ && attack_->currentDamage > 0 && unit_)
    attack_->SetDamage(unit_->RankLevel(), unit_->MergeLevel(), unit_->PowerUpLevel(),
                       unit_->WorldPosition(), unit_);
}

}  // namespace battle::abilities
