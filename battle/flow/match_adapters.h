// Adapters between the match manager and the real pieces of a match: the
// manager's board and spawner ports over the unit managers and the enemy
// spawner, and the services the boards, the enemies and the abilities call
// back into (mana, kills, leaks, lives, boss spells, the seeded streams).
// Each service forwards to the manager once one is bound and answers with
// the layer's harmless default before that.
#pragma once

#include <array>
#include <optional>

#include "battle/abilities/ability_ports.h"
#include "battle/enemies/enemy_kinds.h"
#include "battle/enemies/services.h"
#include "battle/flow/match_types.h"
#include "battle/flow/network_attack_sync.h"
#include "battle/flow/network_traps.h"
#include "battle/units/networked_unit_manager.h"
#include "battle/units/battle_services.h"
#include "battle/units/board.h"
#include "battle/units/random_manager.h"
#include "battle/units/unit.h"
#include "core/lobby/enemy_sections.h"

namespace battle::enemies {
// The classes below are used in this header only through pointers, references and declarations, so
// forward declarations are enough. A source file that calls into one of them has to include its
// real header.
class ActiveTargets;
class ArenaModifier;
class Spawner;
}  // namespace battle::enemies
namespace battle::units {
class UnitManager;
}

namespace battle::flow {

class BaseGameManager;
// This is the flow's own RandomManager, a different class from battle::units::RandomManager.
// Inside this namespace the bare name means this one, so RandomProxy spells out the full name of
// its base, while ManagerEnemyRandom and ManagerAbilityRandom bind the one declared here.
class RandomManager;
class TotalUnitDamageCalculator;

// A board's unit manager as the match manager drives it. The deck arrives in
// the flow's card records and is handed on in the board's own.
class UnitBoardPort : public BoardPort {
 public:
  // The port keeps a reference and owns nothing, so the unit manager has to outlive it. Taking a
  // reference also means there is no unbound state to check for, unlike the late-bound services
  // further down.
  explicit UnitBoardPort(battle::units::UnitManager& manager) : manager_(manager) {}

  bool IsBoardFull() const override;
  void GenerateUnit(bool nextUnit, bool heroSummon, bool destroyed) override;
  bool TryMergeUnits(int fromX, int fromY, int toX, int toY) override;
  int PowerUpLevel(int deckSlot) const override;
  int UpgradeUnit(int deckSlot) override;
  // Both parameters are the flow's BattleDeckElement records. The conversion to the board's own
  // records belongs in this method, so callers on the flow side never need the board's type.
  void SetBattleDeck(const std::vector<BattleDeckElement>& deck, const BattleDeckElement& hero) override;
  void SetIsPlaying(bool isPlaying) override;
  void SetNextUnitIndex(bool isForced) override;
  void InitializeRandomBuffSlots() override;
  void RemoveRandomBuffSlots(const battle::units::ArenaModifierState& previous) override;
  // The result is optional, so a caller has to test it before reading the two ints.
  std::optional<std::array<int, 2>> DestroyRandomHighestMergeLevelUnit(float seconds) override;
  void CancelExecutionerSpell() override;
  bool ShowExecutionerSlash(int x, int y) override;
  void EndExecutionerSlash(int x, int y) override;
  void ForceMergeSummon() override;
  void ShuffleUnits() override;
  void HackRandomUnit() override;
  void SleepHalfBoardUntilRoundEnd() override;
  void PuppeteerBossSpell(int puppeteerSpellIndex) override;
  void WakeUnits() override;
  void PuppeteerBossReducePowerUpLevelUnits() override;
  void GenerateTutorialUnit(int deckIndex, int towerIndex, int mergeLevel) override;
  void TutorialDestroyUnit(battle::units::Unit& unit) override;
  void StartArenaModifierTween(bool playing) override;
  void StopArenaModifierTween() override;
  float GetArenaModifierTweenTimer() const override;
  void SetMergeRankDamageModifier(const battle::units::ArenaModifierState& modifier, bool isActive) override;
  void BossKillMergeRank(int amount, int unitCount) override;
  void FactionUnitUpgrade() override;
  int GetTotalMergeCount() const override;

  // The method is const but hands out a mutable manager, because the constness of the port does
  // not extend to the object its reference names. Code holding a const port can therefore still
  // change the board.
  battle::units::UnitManager& manager() const { return manager_; }

 private:
  battle::units::UnitManager& manager_;
};

// The enemy spawner as the wave cycle drives it.
class SpawnerAdapter : public SpawnerPort {
 public:
  // The constructor fills only the read-only target pointer. mutableTargets_ keeps its null
  // initialiser until SetTargets runs, whatever was passed here. The spawner is a reference and so
  // must exist first, while targets and manager are pointers and may arrive later.
  SpawnerAdapter(battle::enemies::Spawner& spawner, const battle::enemies::ActiveTargets* targets,
                 const BaseGameManager* manager)
      : spawner_(spawner), targets_(targets), manager_(manager) {}
  // The target lists the co-op final-boss total lives in.
  void SetTargets(battle::enemies::ActiveTargets* targets) {
    // Both pointers are set together so that reads and writes reach the same lists. Changing only
    // one would let the adapter read one object while changing another. Passing null clears both.
    targets_ = targets;
    mutableTargets_ = targets;
  }
  // The manager is held as const, so through this pointer the adapter can ask about the match but
  // cannot call anything that changes it.
  void Bind(const BaseGameManager* manager) { manager_ = manager; }

  void SetPvpValues(float waveDuration) override;
  void SetIndexList(const std::vector<int>& kindIndexes) override;
  void NewWave(float waveDuration) override;
  std::array<int, 2> ActivateSpawner(bool active) override;
  void SpawnBossOnBothSide(int userExtraHealth, int opponentExtraHealth) override;
  void TrojanSpawnThreeMediumSized(int playerIndex, float killPosition) override;
  void PuppeteerSpawnMobOnOneSide(int playerIndex, float healthFactorPercentage, float manaGainFactor) override;
  void SpawnExtraMobOnOneSide(int playerIndex) override;
  void CoOpPuppeteerSpawnMobOnOneSide(int playerIndex, float healthFactorPercentage, float manaGainFactor) override;
  void SetFinalBossCount(bool on) override;
  int GetFinalBossHp() override;
  int EnemyNumber(int playerIndex) const override;

 private:
  bool Playing() const;
  battle::enemies::Spawner& spawner_;
  const battle::enemies::ActiveTargets* targets_;
  // The same object as targets_ after SetTargets, kept a second time without const for calls that
  // have to change the lists. It is null until then, even when the constructor received a target.
  battle::enemies::ActiveTargets* mutableTargets_ = nullptr;
  const BaseGameManager* manager_;
};

// Forwards the board's draws to the match's streams (bound later: the
// boards exist before the manager). Unbound draws answer 0 and false.
class RandomProxy : public battle::units::RandomManager {
 public:
  // The pointer is not owned and must stay valid for as long as draws can come in. Binding null
  // puts the proxy back to its fixed answers, since each forwarder tests the pointer on every
  // call.
  void Bind(battle::units::RandomManager* target) { target_ = target; }
  // Each draw follows this pattern: the arguments go through unchanged and the bound target does
  // the drawing. The proxy holds no random state of its own, so an unbound call does not advance
  // any stream.
  int SummonMergeRandomNext(int u, int max) override { return target_ ? target_->SummonMergeRandomNext(u, max) : 0; }
  int NewUnitRandomNext(int u, int max, int desired, bool forced) override {
    return target_ ? target_->NewUnitRandomNext(u, max, desired, forced) : 0;
  }
  int NewUnitSpotRandomNext(int u, int max) override { return target_ ? target_->NewUnitSpotRandomNext(u, max) : 0; }
  // The && stops at a null target, so the pointer is not dereferenced before binding and the
  // chance simply fails. The other yes-or-no draws rely on the same short circuit.
  bool MergeIsFailedRandomNext(int u, float p) override { return target_ && target_->MergeIsFailedRandomNext(u, p); }
  bool MergeAdditionalRankRandomNext(int u, float p) override {
    return target_ && target_->MergeAdditionalRankRandomNext(u, p);
  }
  int UnitSpotsRandomNext(int u) override { return target_ ? target_->UnitSpotsRandomNext(u) : 0; }
  int UnitRandomNext(int u, int max) override { return target_ ? target_->UnitRandomNext(u, max) : 0; }
  // The two overloads are separate virtual functions, so each needs its own forwarder. Declaring
  // only one of them here would also hide the other from calls made on a RandomProxy directly.
  int BuffSlotIndexesRandomNext(int u) override { return target_ ? target_->BuffSlotIndexesRandomNext(u) : 0; }
  int BuffSlotIndexesRandomNext(int u, int max) override {
    return target_ ? target_->BuffSlotIndexesRandomNext(u, max) : 0;
  }
  bool AwakeningChanceRandomNext(int u, float c) override { return target_ && target_->AwakeningChanceRandomNext(u, c); }
  // The unbound answer is min instead of 0, because 0 can lie outside the range the caller asked
  // for. With min 2 and max 5 an unbound call gives 2.
  int AwakeningRandomChoice(int u, int min, int max) override {
    return target_ ? target_->AwakeningRandomChoice(u, min, max) : min;
  }
  int TargetRandomNext(int u, int max) override { return target_ ? target_->TargetRandomNext(u, max) : 0; }
  bool MergePercentageRandomNext(int u, float p) override {
    return target_ && target_->MergePercentageRandomNext(u, p);
  }
  bool MergeOpponentPercentageRandomNext(int u, float p) override {
    return target_ && target_->MergeOpponentPercentageRandomNext(u, p);
  }
  // The unbound answer here is 1, where the other integer draws give 0 or their lower bound. Keep
  // that difference when changing the defaults together.
  int CheerBuffRandomNext(int u, float c) override { return target_ ? target_->CheerBuffRandomNext(u, c) : 1; }
  bool GrowthChanceRandomNext(int u, float p) override { return target_ && target_->GrowthChanceRandomNext(u, p); }
  bool BabayagaChanceRandomNext(int u, float p) override { return target_ && target_->BabayagaChanceRandomNext(u, p); }

 private:
  battle::units::RandomManager* target_ = nullptr;
};

// Buff records and attack refreshes of board units through the ability layer.
class AbilityBuffs : public battle::units::UnitBuffPort {
 public:
  // The buff comes back as a shared handle, and AddBuff and RemoveBuff take the same handle type.
  // A caller that wants to remove a particular buff later has to keep the handle it was given.
  std::shared_ptr<battle::units::Buff> MakeSpeedBuff(float value) override;
  std::shared_ptr<battle::units::Buff> MakeDamageBuff(float value) override;
  void AddBuff(battle::units::Unit& unit, const std::shared_ptr<battle::units::Buff>& buff) override;
  void RemoveBuff(battle::units::Unit& unit, const std::shared_ptr<battle::units::Buff>& buff,
                  bool valueOnly) override;
  void UpdateAttackValues(battle::units::Unit& unit) override;
  bool RemoveClockBuffs(battle::units::Unit& unit) override;
  void ApplyClockBuffs(battle::units::Unit& unit) override;
  void SetFactionSpeedBuff(battle::units::Unit& unit, const battle::units::UnitModel& model) override;
  void ClientSetBuffValues(battle::units::Unit& unit, float damageBuff, float speedBuff,
                           float factionSpeedBuff) override;
  void RemoveDebuffs(battle::units::Unit& unit) override;
  void ResetDamageAndSpeed(battle::units::Unit& unit) override;
};

// The ability layer's synchronised state: buff values go to the boards'
// records, attack state to the attack lists (nothing while their object is
// gone).
class BoardsAbilityNetwork : public battle::abilities::AbilityNetwork {
 public:
  // Bind and BindTraps fill separate fields, so they can run in either order and be repeated on
  // their own. Each call replaces its whole group, so leaving one object out means passing null
  // for it. None of these objects is owned here.
  void Bind(battle::units::NetworkedUnitManager* boards, NetworkAttackSync* attacks) {
    boards_ = boards;
    attacks_ = attacks;
  }
  void BindTraps(NetworkPorcupineTrap* porcupine, NetworkCactivistTrap* cactivist, NetworkGravediggerTrap* gravedigger) {
    porcupine_ = porcupine;
    cactivist_ = cactivist;
    gravedigger_ = gravedigger;
  }
  int AddPorcupineTrap(int playerIndex, int towerIndex, float interpolation, bool isEnhanced) override;
  void SetPorcupineTrapExploded(int playerIndex, int trapIndex) override;
  int AddCactivistTrap(int playerIndex, int towerIndex, float interpolation) override;
  void RemoveCactivistTrap(int playerIndex, int trapIndex) override;
  int AddGravediggerTrap(int playerIndex, int towerIndex, float interpolation) override;
  void SetGravediggerTrapDestroyed(int playerIndex, int trapIndex) override;
  void SetDamageBuff(int playerIndex, int towerIndex, float value) override;
  void SetSpeedBuff(int playerIndex, int towerIndex, float value) override;
  void SetFactionSpeedBuff(int playerIndex, int towerIndex, float value) override;
  void SetTotemBuff(int playerIndex, int towerIndex, bool hasBuff) override;
  void RpcManaPoolGenerateEffect(int userIndex, int towerIndex, int amount, bool isSteal) override;
  void SetTargetIdOnServer(int userIndex, int towerIndex, int enemyId) override;
  int GetSyncTargetedEnemyId(int userIndex, int towerIndex) const override;
  void SetCriticalHitState(int userIndex, int towerIndex, bool critical) override;
  void SetPartialHackHitState(int userIndex, int towerIndex, bool hit) override;
  // The flags travel in one byte, so there is room for eight independent bits.
  // GetSplashCriticalState returns the same type, and widening one without the other would drop
  // bits on the way.
  void SetSplashCriticalHit(int userIndex, int towerIndex, uint8_t flags) override;
  bool GetCriticalState(int userIndex, int towerIndex) const override;
  uint8_t GetSplashCriticalState(int userIndex, int towerIndex) const override;
  void SetPeacemakerBulletState(int userIndex, int towerIndex, int state) override;
  int GetPeacemakerBulletState(int userIndex, int towerIndex) const override;
  void SendManaPoolAttack(int userIndex, int towerIndex, float animationTimer) override;
  void SendPoseidonAttack(int userIndex, int towerIndex, float animationTimer) override;
  void RpcSpawnPoseidonWave(int playerIndex, float duration, bool isCoop) override;
  // The timer is a double in both the setter and the getter, unlike the float animation timers
  // above. Passing it through a float on the way would round large time values.
  void SetAttackTimer(int userIndex, int towerIndex, double value) override;
  double GetAttackTimer(int userIndex, int towerIndex) const override;

 private:
  battle::units::NetworkedUnitManager* boards_ = nullptr;
  NetworkAttackSync* attacks_ = nullptr;
  NetworkPorcupineTrap* porcupine_ = nullptr;
  NetworkCactivistTrap* cactivist_ = nullptr;
  NetworkGravediggerTrap* gravedigger_ = nullptr;
};

// A board unit as the mini boss's freeze aura touches it (server): the
// unit object carries it with its body collider on its board's unit layer.
class UnitFreezeContact final : public platform::engine::Component, public battle::enemies::FreezableUnit {
 public:
  // The unit pointer is stored unchecked and dereferenced on every call, so it must not be null
  // and the unit must live at least as long as this component.
  explicit UnitFreezeContact(battle::units::Unit* unit) : unit_(unit) {}
  // The flag is read from the unit on each call and no copy is kept here, so a freeze or thaw done
  // elsewhere shows at once.
  bool IsFrozen() const override { return unit_->IsFrozen; }
  // Both flags go to the unit unchanged. The unit stays the only holder of the frozen state, which
  // is why nothing is recorded here.
  void SetUnitFrozenServer(bool frozen, bool breakPeacemakerShield) override {
    unit_->SetUnitFrozenServer(frozen, breakPeacemakerShield);
  }
  void DisablePeacemakerShieldOnServerAndClient() override;

 private:
  battle::units::Unit* unit_;
};

// The match manager as the enemies see it; board slot questions go to the
// two unit managers (server index order).
class ManagerEnemyServices : public battle::enemies::EnemyMatchServices {
 public:
  // The manager, the statistics and the boards are bound by three separate calls, and each field
  // starts out null. Having one of them set says nothing about the other two, so a method must
  // test the one it uses.
  void Bind(BaseGameManager* manager) { manager_ = manager; }
  void SetStatistics(TotalUnitDamageCalculator* statistics) { statistics_ = statistics; }
  // The position in the array is the player's server index: player0 goes to entry 0 and player1 to
  // entry 1. Swapping the arguments would make slot questions about one player read the other
  // player's board.
  void SetBoards(battle::units::UnitManager* player0, battle::units::UnitManager* player1) { boards_ = {player0, player1}; }
  // The first arena of the configured modifier groups (the one the arena
  // modifier's pool choice reads).
  void SetModifierPoolBeginArena(int arena) { modifierPoolBeginArena_ = arena; }

  bool IsPlaying() const override;
  int LocalPlayerIndex() const override;
  int Wave() const override;
  int CurrentBossIndex() const override;
  int GameModeEventModifier() const override;
  int CriticalRate() const override;
  int CriticalDamage(int userIndex) const override;
  int CurrentArenaIndex() const override;
  // Answered from this object's own field and not from the manager, so it works before Bind and
  // changes only through SetModifierPoolBeginArena.
  int ModifierPoolBeginArena() const override { return modifierPoolBeginArena_; }
  bool IsCoop() const override;
  bool IsTutorial() const override;
  bool IsBotGame() const override;
  std::string GameModeId() const override;
  bool TestSwitchesOn() const override;
  int FirstPlayerTrophies() const override;
  bool FirstPlayerIsPerson() const override;

  void EnemyFinished(int playerIndex, int healthValue) override;
  void EnemyPassedThreeQuarter(int playerIndex) override;
  void WaveEnd() override;
  void MobKilled(int playerIndex, float killPosition, bool canSpawnExtra, bool isTrojan, bool isPuppeteer,
                 float manaGainFactor, platform::Vector3 position,
                 const battle::enemies::KillManaAction& action) override;
  void FastMonsterKilled(int playerIndex, float manaGainFactor, platform::Vector3 position) override;
  void MiniBossKilled(int playerIndex, bool isTrojan, float manaGainFactor, platform::Vector3 position) override;
  void BossKilled(int playerIndex, float killPosition, float manaGainFactor, platform::Vector3 position) override;
  int BossSpellIndex(int playerIndex) override;
  void BossSpell(int playerIndex, int spellIndex, int puppeteerSpellIndex) override;

  bool IsOneShotTile(int userIndex, int towerIndex) const override;
  bool IsDamageBuffTile(int userIndex, int towerIndex) const override;
  // A stun is returned as a value inside an optional, so a slot can answer that it has none, and
  // the caller holds no pointer into the board.
  std::optional<battle::enemies::SlotStun> SlotStunBuff(int userIndex, int towerIndex) const override;
  int MergeLevel(int userIndex, int towerIndex) const override;

  void AddDamageValue(const std::string& name, int value, int userIndex, bool isHeal) override;
  void AddExpectedDamageValue(const std::string& name, int value, int userIndex, bool isHeal) override;
  void AddCriticalDamageValue(const std::string& name, int value, int userIndex, bool isHeal) override;
  void AddUnitHeroExtraValue(const std::string& name, int userIndex, core::UnitHeroExtraValue kind,
                             float value) override;
  void IncreaseKillCount(int killType, int playerIndex) override;

 private:
  // The result is a read-only pointer that the caller does not own. A pointer is used where a
  // reference could not express a missing slot, so test it before use.
  const battle::units::GridSlot* Slot(int userIndex, int towerIndex) const;
  BaseGameManager* manager_ = nullptr;
  TotalUnitDamageCalculator* statistics_ = nullptr;
  std::array<battle::units::UnitManager*, 2> boards_{nullptr, nullptr};
  // The starting value is the last arena index, because arenas count from zero: with a count of 10
  // it would be 9. It stays until SetModifierPoolBeginArena is called.
  int modifierPoolBeginArena_ = core::lobby::EnemySections::ARENA_COUNT - 1;
};

// The enemies' arena modifier following the manager's. The server's pool is
// the one the manager draws from; a phone takes whatever id the server sends,
// so its pool is every configured id.
class EnemyModifierAdapter : public EnemyModifierPort {
 public:
  // The options and the server flag are used during construction only, as the class keeps neither
  // of them. Changing the options afterwards does not reach this adapter, so they must be complete
  // before it is built.
  EnemyModifierAdapter(battle::enemies::ArenaModifier& modifier, const MatchOptions& options, bool server);
  void Select(const std::string& id) override;
  void Restore(const std::string& id) override;
  void Reset() override;

 private:
  // Held by reference and not owned, so the modifier must outlive the adapter. It is the adapter's
  // only member, so whatever Select, Restore and Reset have to remember must live in the modifier.
  battle::enemies::ArenaModifier& modifier_;
};

// The enemies' draws on the match's streams.
class ManagerEnemyRandom : public battle::enemies::EnemyRandom {
 public:
  // This takes the flow's RandomManager, not the units' interface of the same name that
  // RandomProxy forwards to. The pointer is not owned and stays null until this call.
  void Bind(RandomManager* random) { random_ = random; }
  bool KillPercentageRandomNext(int u, float p) override;
  bool CriticalChanceRandomNext(int u, float p) override;
  bool PartialHackRandomNext(int u, float p) override;
  bool StunChanceRandomNext(int u, float p) override;
  float PathPositionRandomNext(int u) override;
  int TargetRandomNext(int u, int max) override;
  int ArenaModifierRandomNext(int max) override;

 private:
  RandomManager* random_ = nullptr;
};

// The abilities' statistics calls into the match's collector.
class ManagerAbilityStatistics : public battle::abilities::AbilityStatistics {
 public:
  // This class and ManagerEnemyServices each keep their own pointer to the collector. Replacing
  // the collector means rebinding both, or their values would end up in different objects.
  void Bind(TotalUnitDamageCalculator* statistics) { statistics_ = statistics; }
  void AddUnitHeroExtraValue(const std::string& name, int userIndex, core::UnitHeroExtraValue kind,
                             float value) override;

 private:
  TotalUnitDamageCalculator* statistics_ = nullptr;
};

// The match manager as the abilities see it.
class ManagerAbilityMatch : public battle::abilities::AbilityMatch {
 public:
  void Bind(BaseGameManager* manager);
  bool IsPlaying() const override;
  int CriticalRate() const override;
  bool IsCoop() const override;
  int UpdateMana(int manaChange, int userIndex) override;
  float StealPercentage(int userIndex) const override;
  int GameModeEventModifier() const override;
  // A double, matching the attack timers of BoardsAbilityNetwork, so that the two can be compared
  // or subtracted without first losing precision.
  double NetworkTime() const override;
  int PlayerMana(int userIndex) const override;
  int UserMergeCount(int userIndex) const override;

 private:
  BaseGameManager* manager_ = nullptr;
};

// The abilities' chance draws on the match's streams.
class ManagerAbilityRandom : public battle::abilities::AbilityRandom {
 public:
  void Bind(RandomManager* random) { random_ = random; }
  bool KillPercentageRandomNext(int u, float p) override;
  bool CriticalChanceRandomNext(int u, float p) override;
  // The results go into a plain array, and the pointer carries no length, so the caller must
  // provide room for at least count bools.
  void CriticalChanceRandomDraws(int u, float p, bool* out, int count) override;
  bool PartialHackRandomNext(int u, float p) override;
  bool FearChanceRandomNext(int u, float p) override;
  bool StunChanceRandomNext(int u, float p) override;
  bool EnhancedTrapRandomNext(int u, float p) override;
  bool AwakeningChanceRandomNext(int u, float chance) override;

 private:
  // Null until Bind. The enemies' random service has its own pointer as well, and binding one does
  // not bind the other.
  RandomManager* random_ = nullptr;
};

}  // namespace battle::flow
