/*
 * Passes calls between the match flow and the boards, spawner, enemies and abilities. Orders go
 * down to a board's manager or the spawner; kills, damage figures and questions about the match go
 * up to the match manager, the random source and the statistics. Many of the objects behind the
 * adapters are pointers that may be null, and then a call is dropped or answered with a fixed
 * default. A few methods do more than pass a call on: they check indexes, pick the board, build
 * buffs or refresh a unit's attack values after a change.
 */
#include "battle/flow/match_adapters.h"

#include <algorithm>
#include "battle/flow/total_unit_damage_calculator.h"

#include "battle/abilities/effects/buffs.h"
#include "battle/abilities/effects/buffs_and_effects_manager.h"
#include "battle/abilities/effects/unit_buff_ops.h"
#include "battle/enemies/active_targets.h"
#include "battle/enemies/arena_modifier.h"
#include "battle/enemies/spawner.h"
#include "battle/flow/base_game_manager.h"
#include "battle/units/unit.h"
#include "battle/units/unit_manager.h"
#include "platform/base/log.h"
#include "platform/engine/runtime.h"
#include "platform/net/network.h"

namespace battle::flow {

namespace units = battle::units;

// ---------------------------------------------------------------- boards

bool UnitBoardPort::IsBoardFull() const { return manager_.IsBoardFull(); }

void UnitBoardPort::GenerateUnit(bool nextUnit, bool heroSummon, bool destroyed) {
  manager_.GenerateUnit(nextUnit, heroSummon, destroyed);
}

bool UnitBoardPort::TryMergeUnits(int fx, int fy, int tx, int ty) {
  return manager_.MergeUnits(fx, fy, tx, ty, false);
}

int UnitBoardPort::PowerUpLevel(int slot) const { return manager_.ReturnUpgradeLevel(slot); }

int UnitBoardPort::UpgradeUnit(int slot) { return manager_.UpgradeUnit(slot); }

void UnitBoardPort::SetBattleDeck(const std::vector<BattleDeckElement>& deck, const BattleDeckElement& hero) {
  // A deck of any other size is ignored as a whole, so the hero is not set either. The test also
  // guards the copy below, which writes into an array of five and would run past its end with a
  // longer deck.
  if (deck.size() != static_cast<size_t>(DECK_SIZE)) return;
  std::array<BattleDeckElement, 5> cards;
  std::copy(deck.begin(), deck.end(), cards.begin());
  manager_.SetBattleDeck(cards);
  manager_.SetBattleHero(hero);
}

void UnitBoardPort::SetIsPlaying(bool isPlaying) { manager_.SetIsPlaying(isPlaying); }

void UnitBoardPort::SetNextUnitIndex(bool isForced) { manager_.SetNextUnitIndex(isForced); }

void UnitBoardPort::InitializeRandomBuffSlots() { manager_.InitializeRandomBuffSlots(); }

void UnitBoardPort::RemoveRandomBuffSlots(const units::ArenaModifierState& previous) {
  manager_.RemoveRandomBuffSlots(previous);
}

std::optional<std::array<int, 2>> UnitBoardPort::DestroyRandomHighestMergeLevelUnit(float seconds) {
  return manager_.DestroyRandomHighestMergeLevelUnit(seconds);
}

void UnitBoardPort::CancelExecutionerSpell() { manager_.CancelExecutionerSpell(); }

bool UnitBoardPort::ShowExecutionerSlash(int x, int y) {
  units::Unit* u = manager_.board().GetUnit(x, y);
  // A free slot can hold a unit object that counts as empty, so a null test alone would not do.
  // The result tells the caller whether there was a unit to mark; a mark set here stays until
  // `EndExecutionerSlash` is called for the same slot.
  if (!u || u->IsEmptyUnit()) return false;
  u->isTargeted = true;
  return true;
}

void UnitBoardPort::EndExecutionerSlash(int x, int y) {
  // There is no test for an empty unit here, so the mark also goes when the unit was emptied
  // between the two calls.
  if (units::Unit* u = manager_.board().GetUnit(x, y)) u->isTargeted = false;
}

void UnitBoardPort::ForceMergeSummon() { manager_.ForceMergeSummon(); }

// The Magician's shuffle of the whole board.
void UnitBoardPort::ShuffleUnits() { manager_.ShuffleUnits(false, -1, nullptr, false, 5); }

void UnitBoardPort::HackRandomUnit() { manager_.HackRandomUnit(); }

void UnitBoardPort::SleepHalfBoardUntilRoundEnd() { manager_.SleepHalfBoardUntilRoundEnd(); }

void UnitBoardPort::PuppeteerBossSpell(int puppeteerSpellIndex) { manager_.PuppeteerBossSpell(puppeteerSpellIndex); }

void UnitBoardPort::WakeUnits() { manager_.WakeUnits(); }

// The tutorial's reduction, on the local player's board.
void UnitBoardPort::PuppeteerBossReducePowerUpLevelUnits() { manager_.PuppeteerBossReducePowerUpLevelUnits(0); }

// The scripted summon's tower when it is free; an occupied tower (or -1)
// takes a random free slot.
void UnitBoardPort::GenerateTutorialUnit(int deckIndex, int towerIndex, int mergeLevel) {
  units::Board& board = manager_.board();
  // On a full board nothing is summoned, whichever tower was asked for.
  if (board.IsBoardFull()) return;
  units::GridSlot* slot = nullptr;
  // The range is tested first because the lookup returns a reference and has no way to say that
  // there is no such slot. Valid towers are 0 to 14; 15 or -1 goes on to the random choice.
  if (towerIndex >= 0 && towerIndex < 15) {
    slot = &board.GetGridSlotByTowerIndex(towerIndex);
    // A slot without a unit object counts as free here, but the null test further down then ends
    // the summon, as there is no object to turn into the new unit.
    if (slot->unit && !slot->unit->IsEmptyUnit()) {
      platform::log::Warn("GenerateTutorialUnit: tower {} is taken; a free slot is used", towerIndex);
      slot = nullptr;
    }
  }
  // Reached with no slot for an index out of range as well as for a taken tower; only the taken
  // tower is logged.
  if (!slot) slot = board.GetRandomFreeSlot(manager_.userIndex());
  if (!slot || !slot->unit) return;
  // The slot is marked as taken before the unit is generated in it, so the board no longer counts
  // it as free while that runs.
  board.OccupyGridSlot(*slot);
  // Scripted values are forced into range: a merge level of 0 becomes 1, a deck index of 7 becomes
  // 4 and one of -1 becomes 0.
  manager_.GenerateRandomUnit(*slot->unit, std::max(1, mergeLevel), false, false, core::UnitAction::SUMMON,
                              std::clamp(deckIndex, 0, 4), true, nullptr);
}

void UnitBoardPort::TutorialDestroyUnit(units::Unit& unit) {
  // An empty unit object is only a placeholder for a free slot, so there is nothing to destroy.
  if (unit.IsEmptyUnit()) return;
  manager_.DestroyUnit(unit);
}

void UnitBoardPort::StartArenaModifierTween(bool playing) { manager_.StartArenaModifierTween(playing); }
void UnitBoardPort::StopArenaModifierTween() { manager_.StopArenaModifierTween(); }
float UnitBoardPort::GetArenaModifierTweenTimer() const { return manager_.GetArenaModifierTweenTimer(); }
void UnitBoardPort::SetMergeRankDamageModifier(const units::ArenaModifierState& modifier, bool isActive) {
  manager_.SetMergeRankDamageModifier(modifier, isActive);
}
void UnitBoardPort::BossKillMergeRank(int amount, int unitCount) {
  // Only the sign of `amount` counts, not its size: -1 and -3 both lower merge levels, while 0 and
  // 2 both take the raising branch. How many units are meant comes from `unitCount` alone.
  if (amount < 0) {
    manager_.DecreaseRandomUnitsMergeLevels(unitCount);
  } else {
    manager_.RoyalCastleBossKilledIncreaseUnitMergeLevels(unitCount);
  }
}
void UnitBoardPort::FactionUnitUpgrade() { manager_.FactionUnitUpgrade(); }
int UnitBoardPort::GetTotalMergeCount() const { return manager_.GetTotalMergeCount(); }

// ---------------------------------------------------------------- spawner

bool SpawnerAdapter::Playing() const { return manager_ && manager_->IsPlaying.Get(); }

void SpawnerAdapter::SetPvpValues(float waveDuration) { spawner_.SetPvpValues(waveDuration); }

void SpawnerAdapter::NewWave(float waveDuration) { spawner_.NewWave(waveDuration); }

void SpawnerAdapter::SetIndexList(const std::vector<int>& kindIndexes) { spawner_.SetIndexList(kindIndexes); }

std::array<int, 2> SpawnerAdapter::ActivateSpawner(bool active) {
  // The spawner may give no result; the caller then gets the pair 0, 0 and cannot tell it from a
  // real pair of zeros.
  return spawner_.ActivateSpawner(active).value_or(std::array<int, 2>{0, 0});
}

void SpawnerAdapter::SpawnBossOnBothSide(int userExtraHealth, int opponentExtraHealth) {
  spawner_.SpawnBossOnBothSide(userExtraHealth, opponentExtraHealth);
}

void SpawnerAdapter::TrojanSpawnThreeMediumSized(int p, float killPosition) {
  // Of the spawns passed on here only this one asks whether the match is playing, so a Trojan
  // killed after play has stopped brings no further enemies.
  if (Playing()) spawner_.SpawnThreeTrojanMiniBossOnOneSide(p, killPosition);
}

void SpawnerAdapter::PuppeteerSpawnMobOnOneSide(int p, float healthFactorPercentage, float manaGainFactor) {
  spawner_.SendPuppeteerMob(p, healthFactorPercentage, manaGainFactor);
}

void SpawnerAdapter::SpawnExtraMobOnOneSide(int p) { spawner_.SendExtraMob(p); }

void SpawnerAdapter::CoOpPuppeteerSpawnMobOnOneSide(int p, float healthFactorPercentage, float manaGainFactor) {
  spawner_.CoOpPuppeteerSpawnMobOnOneSide(p, healthFactorPercentage, manaGainFactor);
}

void SpawnerAdapter::SetFinalBossCount(bool on) {
  // Despite the method's name this sets an on/off flag on the target lists, not a number.
  if (mutableTargets_) mutableTargets_->CoOpFinalBoss = on;
}

int SpawnerAdapter::GetFinalBossHp() { return mutableTargets_ ? mutableTargets_->GetFinalBossHp() : 0; }

int SpawnerAdapter::EnemyNumber(int p) const { return targets_ ? targets_->EnemyNumber(p) : 0; }

// ---------------------------------------------------------------- buffs

void UnitFreezeContact::DisablePeacemakerShieldOnServerAndClient() {
  // Makes repeated calls harmless: once the shield is down, nothing is changed or sent again.
  if (!unit_->isPeacemakerShieldActive) return;
  unit_->isPeacemakerShieldActive = false;
  // The flag drops on whichever side runs this, but only the server sends the change, so a client
  // alters just its own unit.
  if (unit_->context().role.serverActive)
    unit_->context().Network().SetPeacemakerShield(unit_->UserIndex(), unit_->TowerIndex(), false);
}

// The value goes in twice, once in the data the buff is built from and once as its current value.
// With 0.2, both `speedBuffValue` and `currentSpeedBuff` hold 0.2 when the buff is returned.
// `MakeDamageBuff` works the same way.
std::shared_ptr<units::Buff> AbilityBuffs::MakeSpeedBuff(float value) {
  abilities::SpeedBuffData d;
  d.speedBuffValue = value;
  auto buff = std::make_shared<abilities::SpeedBuff>(d);
  buff->currentSpeedBuff = value;
  return buff;
}

std::shared_ptr<units::Buff> AbilityBuffs::MakeDamageBuff(float value) {
  abilities::DamageBuffData d;
  d.damageBuffValue = value;
  auto buff = std::make_shared<abilities::DamageBuff>(d);
  buff->currentDamageBuff = value;
  return buff;
}

void AbilityBuffs::AddBuff(units::Unit& unit, const std::shared_ptr<units::Buff>& buff) {
  abilities::AddBuff(unit, buff);
}

void AbilityBuffs::RemoveBuff(units::Unit& unit, const std::shared_ptr<units::Buff>& buff, bool valueOnly) {
  abilities::RemoveBuff(unit, buff, valueOnly);
}

void AbilityBuffs::UpdateAttackValues(units::Unit& unit) { abilities::RefreshAttackValues(unit); }

bool AbilityBuffs::RemoveClockBuffs(units::Unit& unit) {
  auto* m = abilities::ManagerOf(unit);
  // A protected unit never took its slows, or gave them back when the
  // protection came: taking them again would speed it up.
  if (!m || unit.HasProtection(false, false)) return false;
  // The refresh has to follow the removal, so that the attack values are worked out without the
  // slows. The result true tells the caller that the removal ran; false means the unit was left as
  // it was, for lack of a buff manager or because of its protection.
  m->RemovePresentClockBuffs();
  abilities::RefreshAttackValues(unit);
  return true;
}

void AbilityBuffs::ApplyClockBuffs(units::Unit& unit) {
  // The refresh runs even when the unit has no buff manager, whereas `RemoveClockBuffs` returns
  // before it in that case.
  if (auto* m = abilities::ManagerOf(unit)) m->ApplyPresentClockBuffs();
  abilities::RefreshAttackValues(unit);
}

void AbilityBuffs::SetFactionSpeedBuff(units::Unit& unit, const units::UnitModel& model) {
  abilities::SetFactionSpeedBuff(unit, model);
}

void AbilityBuffs::ClientSetBuffValues(units::Unit& unit, float damageBuff, float speedBuff, float factionSpeedBuff) {
  auto* m = abilities::ManagerOf(unit);
  if (!m) return;
  // Straight into the values: the server-side setters would refuse here.
  m->ClientSetDamageBuff(damageBuff);
  // All three values are stored before the single refresh at the end, so the attack values are
  // never worked out from a mix of old and new buffs.
  m->ClientSetSpeedBuff(speedBuff);
  m->ClientFactionSpeedBuff(factionSpeedBuff);
  abilities::RefreshAttackValues(unit);
}

void AbilityBuffs::RemoveDebuffs(units::Unit& unit) {
  if (auto* m = abilities::ManagerOf(unit)) m->RemoveDebuffs();
}

void AbilityBuffs::ResetDamageAndSpeed(units::Unit& unit) {
  auto* m = abilities::ManagerOf(unit);
  // Without a buff manager there are no values to reset, and the refresh is left out as well.
  if (!m) return;
  m->ResetDamageAndSpeedValues();
  abilities::RefreshAttackValues(unit);
}

void BoardsAbilityNetwork::SetDamageBuff(int p, int tower, float value) {
  // Buffs and the mana pool effect go through `boards_`, attack states and timers through
  // `attacks_`, and each kind of trap through its own list. Each pointer is tested by itself, so
  // an absent one silences only its own group of calls.
  if (boards_) boards_->SetDamageBuff(p, tower, value);
}
void BoardsAbilityNetwork::SetSpeedBuff(int p, int tower, float value) {
  if (boards_) boards_->SetSpeedBuff(p, tower, value);
}
void BoardsAbilityNetwork::SetFactionSpeedBuff(int p, int tower, float value) {
  if (boards_) boards_->SetFactionSpeedBuff(p, tower, value);
}
void BoardsAbilityNetwork::SetTotemBuff(int p, int tower, bool hasBuff) {
  if (boards_) boards_->SetTotemBuff(p, tower, hasBuff);
}
void BoardsAbilityNetwork::RpcManaPoolGenerateEffect(int p, int tower, int amount, bool isSteal) {
  if (boards_) boards_->SendManaPoolGenerateEffect(p, tower, amount, isSteal);
}
void BoardsAbilityNetwork::SetTargetIdOnServer(int u, int t, int id) {
  if (attacks_) attacks_->SetTargetIdOnServer(u, t, id);
}
int BoardsAbilityNetwork::GetSyncTargetedEnemyId(int u, int t) const {
  // With no attack state behind it the answer is -1, unlike the other getters of this class, which
  // fall back to 0 or false.
  return attacks_ ? attacks_->GetSyncTargetedEnemyId(u, t) : -1;
}
void BoardsAbilityNetwork::SetCriticalHitState(int u, int t, bool c) {
  if (attacks_) attacks_->SetCriticalHitState(u, t, c);
}
void BoardsAbilityNetwork::SetPartialHackHitState(int u, int t, bool h) {
  if (attacks_) attacks_->SetPartialHackHitState(u, t, h);
}
void BoardsAbilityNetwork::SetSplashCriticalHit(int u, int t, uint8_t f) {
  if (attacks_) attacks_->SetSplashCriticalHit(u, t, f);
}
bool BoardsAbilityNetwork::GetCriticalState(int u, int t) const { return attacks_ && attacks_->GetCriticalState(u, t); }
uint8_t BoardsAbilityNetwork::GetSplashCriticalState(int u, int t) const {
  return attacks_ ? attacks_->GetSplashCriticalState(u, t) : 0;
}
void BoardsAbilityNetwork::SetPeacemakerBulletState(int u, int t, int s) {
  if (attacks_) attacks_->SetPeacemakerBulletState(u, t, s);
}
int BoardsAbilityNetwork::GetPeacemakerBulletState(int u, int t) const {
  return attacks_ ? attacks_->GetPeacemakerBulletState(u, t) : 0;
}
void BoardsAbilityNetwork::SendManaPoolAttack(int u, int t, float timer) {
  if (attacks_) attacks_->SendManaPoolAttack(u, t, timer);
}
void BoardsAbilityNetwork::SendPoseidonAttack(int u, int t, float timer) {
  if (attacks_) attacks_->SendPoseidonAttack(u, t, timer);
}
void BoardsAbilityNetwork::RpcSpawnPoseidonWave(int p, float duration, bool isCoop) {
  if (attacks_) attacks_->RpcSpawnPoseidonWave(p, duration, isCoop);
}
void BoardsAbilityNetwork::SetAttackTimer(int u, int t, double v) {
  if (attacks_) attacks_->SetAttackTimer(u, t, v);
}
int BoardsAbilityNetwork::AddPorcupineTrap(int p, int t, float i, bool e) {
  // Without a trap list the answer is 0. A later `SetPorcupineTrapExploded` with that index does
  // nothing either while the list is absent, so the made-up index reaches no real trap.
  return porcupine_ ? porcupine_->AddTrapToList(p, t, i, e) : 0;
}
void BoardsAbilityNetwork::SetPorcupineTrapExploded(int p, int index) {
  if (porcupine_) porcupine_->SetTrapExploded(p, index);
}
int BoardsAbilityNetwork::AddCactivistTrap(int p, int t, float i) { return cactivist_ ? cactivist_->AddTrapToList(p, t, i) : 0; }
void BoardsAbilityNetwork::RemoveCactivistTrap(int p, int id) {
  if (cactivist_) cactivist_->RemoveTrapFromList(p, id);
}
int BoardsAbilityNetwork::AddGravediggerTrap(int p, int t, float i) {
  return gravedigger_ ? gravedigger_->AddTrapToList(p, t, i) : 0;
}
void BoardsAbilityNetwork::SetGravediggerTrapDestroyed(int p, int index) {
  if (gravedigger_) gravedigger_->SetTrapDestroyed(p, index);
}
double BoardsAbilityNetwork::GetAttackTimer(int u, int t) const { return attacks_ ? attacks_->GetAttackTimer(u, t) : 0; }

// ---------------------------------------------------------------- enemies

bool ManagerEnemyServices::IsPlaying() const { return manager_ && manager_->IsPlaying.Get(); }
int ManagerEnemyServices::LocalPlayerIndex() const {
  // A server has no local player and answers 0, the same as when there is no manager.
  return manager_ && !manager_->isServer() ? manager_->localPlayerIndex() : 0;
}
int ManagerEnemyServices::Wave() const { return manager_ ? manager_->Wave.Get() : 0; }
int ManagerEnemyServices::CurrentBossIndex() const { return manager_ ? manager_->currentBossIndex.Get() : 0; }
int ManagerEnemyServices::GameModeEventModifier() const { return manager_ ? manager_->GameModeEventModifier() : 0; }
// The fallback is a rate of 5 here, while the abilities' `CriticalRate` further down answers 0
// without a manager.
int ManagerEnemyServices::CriticalRate() const { return manager_ ? manager_->CriticalRate.Get() : 5; }
int ManagerEnemyServices::CriticalDamage(int u) const {
  // Any index but 1 reads element 0, so a stray value such as -1 or 2 cannot reach past the two
  // players' entries.
  return manager_ ? manager_->CriticalDamages[u == 1 ? 1 : 0] : 150;
}
int ManagerEnemyServices::CurrentArenaIndex() const { return manager_ ? manager_->options().arenaIndex : 0; }
bool ManagerEnemyServices::IsCoop() const { return manager_ && manager_->IsCoop(); }
bool ManagerEnemyServices::IsTutorial() const { return manager_ && manager_->options().isTutorial; }
bool ManagerEnemyServices::IsBotGame() const { return manager_ && manager_->IsBotMatch(); }
std::string ManagerEnemyServices::GameModeId() const { return manager_ ? manager_->options().gameModeId : std::string(); }
bool ManagerEnemyServices::TestSwitchesOn() const { return manager_ && manager_->TestSwitchesActive(); }
int ManagerEnemyServices::FirstPlayerTrophies() const {
  // The list of players may still be empty, so that is tested before its first element is read.
  return manager_ && !manager_->serverPlayers.empty() ? manager_->serverPlayers[0].Trophy : 0;
}
bool ManagerEnemyServices::FirstPlayerIsPerson() const {
  // Answers true unless the first player is known to be a bot: a missing manager or an empty
  // player list counts as a person.
  return !manager_ || manager_->serverPlayers.empty() || !manager_->serverPlayers[0].isBot;
}

void ManagerEnemyServices::EnemyFinished(int p, int healthValue) {
  if (manager_) manager_->EnemyFinished(p, healthValue);
}
void ManagerEnemyServices::WaveEnd() {
  if (manager_) manager_->WaveEnd();
}
void ManagerEnemyServices::EnemyPassedThreeQuarter(int p) {
  if (manager_) manager_->EnemyPassedThreeQuarter(p);
}

void ManagerEnemyServices::MobKilled(int p, float killPosition, bool canSpawnExtra, bool, bool isPuppeteer,
                                     float manaGainFactor, platform::Vector3 position,
                                     const battle::enemies::KillManaAction&) {
  // The unnamed bool and the mana action of the signature are not passed on. The manager instead
  // gets a fixed false between the mana factor and the position, so keep the order of the
  // arguments in mind when either signature changes.
  if (manager_) manager_->MobKilled(p, killPosition, canSpawnExtra, isPuppeteer, manaGainFactor, false, position);
}

void ManagerEnemyServices::FastMonsterKilled(int p, float manaGainFactor, platform::Vector3 position) {
  if (manager_) manager_->FastMonsterKilled(p, manaGainFactor, position);
}

void ManagerEnemyServices::MiniBossKilled(int p, bool isTrojan, float manaGainFactor, platform::Vector3 position) {
  if (manager_) manager_->MiniBossKilled(p, isTrojan, manaGainFactor, position);
}

void ManagerEnemyServices::BossKilled(int p, float killPosition, float manaGainFactor, platform::Vector3 position) {
  if (manager_) manager_->BossKilled(p, killPosition, manaGainFactor, position);
}

int ManagerEnemyServices::BossSpellIndex(int p) {
  // Without a manager the interface's own default decides, called by its qualified name; an
  // unqualified call would come straight back here.
  return manager_ ? manager_->BossSpellIndex(p) : EnemyMatchServices::BossSpellIndex(p);
}

void ManagerEnemyServices::BossSpell(int p, int spellIndex, int puppeteerSpellIndex) {
  if (manager_) manager_->BossSpell(p, spellIndex, puppeteerSpellIndex);
}

const units::GridSlot* ManagerEnemyServices::Slot(int u, int towerIndex) const {
  // As with the critical damage, any player index but 1 means board 0.
  units::UnitManager* m = boards_[u == 1 ? 1 : 0];
  // Callers must be ready for nullptr, which stands for a missing board as well as for a tower
  // outside 0 to `SLOT_COUNT` - 1. A slot that is returned still belongs to its board.
  if (!m || towerIndex < 0 || towerIndex >= units::Board::SLOT_COUNT) return nullptr;
  return m->board().GetGridSlot(towerIndex);
}

bool ManagerEnemyServices::IsOneShotTile(int u, int t) const {
  const units::GridSlot* s = Slot(u, t);
  return s && s->isOneShotTile;
}

bool ManagerEnemyServices::IsDamageBuffTile(int u, int t) const {
  const units::GridSlot* s = Slot(u, t);
  return s && s->isDamageBuffTile;
}

std::optional<battle::enemies::SlotStun> ManagerEnemyServices::SlotStunBuff(int u, int t) const {
  const units::GridSlot* s = Slot(u, t);
  // All three conditions are needed: the stun flag can be set while no buff is there, and reading
  // the empty buff in the next line would be invalid.
  if (!s || !s->isStunningTile || !s->stunBuff) return std::nullopt;
  // The stun is returned by value, so what the caller holds does not follow later changes of the
  // tile.
  return *s->stunBuff;
}

int ManagerEnemyServices::MergeLevel(int u, int t) const {
  const units::GridSlot* s = Slot(u, t);
  // A missing board, slot or unit counts as merge level 1, not 0.
  return s && s->unit ? s->unit->MergeLevel() : 1;
}

bool ManagerEnemyRandom::KillPercentageRandomNext(int u, float p) {
  // Without a random source a chance draw fails whatever the percentage, even at 100. The other
  // chance draws of this class and of `ManagerAbilityRandom` do the same.
  return random_ && random_->KillPercentageRandomNext(u, p);
}
bool ManagerEnemyRandom::CriticalChanceRandomNext(int u, float p) {
  return random_ && random_->CriticalChanceRandomNext(u, p);
}
bool ManagerEnemyRandom::PartialHackRandomNext(int u, float p) {
  return random_ && random_->PartialHackRandomNext(u, p);
}
bool ManagerEnemyRandom::StunChanceRandomNext(int u, float p) { return random_ && random_->StunChanceRandomNext(u, p); }
float ManagerEnemyRandom::PathPositionRandomNext(int u) { return random_ ? random_->PathPositionRandomNext(u) : 0.5f; }
int ManagerEnemyRandom::TargetRandomNext(int u, int max) { return random_ ? random_->TargetRandomNext(u, max) : 0; }
int ManagerEnemyRandom::ArenaModifierRandomNext(int max) {
  return random_ ? random_->ArenaModifierIndexRandomNext(max) : 0;
}

EnemyModifierAdapter::EnemyModifierAdapter(battle::enemies::ArenaModifier& modifier, const MatchOptions& options,
                                           bool server)
    : modifier_(modifier) {
  modifier_.SetMatchKind({options.isTutorial, options.isCoOpGamePlay, options.gameModeId});
  std::vector<std::string> pool = options.modifierPool;
  // A client does not use `modifierPool`; its pool is made of the ids in `options.modifiers`. With
  // entries "a" and "b" there, the client's pool holds those two ids, whatever the server's list
  // says. The states stored with the ids are not read here.
  if (!server) {
    pool.clear();
    for (const auto& [id, state] : options.modifiers) pool.push_back(id);
  }
  modifier_.SetArenaModifierPool(std::move(pool));
}
void EnemyModifierAdapter::Select(const std::string& id) { modifier_.SelectArenaModifier(id); }
void EnemyModifierAdapter::Restore(const std::string& id) { modifier_.ReconnectionSelectArenaModifier(id); }
void EnemyModifierAdapter::Reset() { modifier_.ResetArenaModifier(); }

// ---------------------------------------------------------------- abilities

void ManagerAbilityMatch::Bind(BaseGameManager* manager) {
  // Binding null clears both the manager and the flag pointer. The flag pointer leads into the
  // manager itself, so a manager that is about to go away has to be unbound or replaced first.
  manager_ = manager;
  // IsPlaying() is the manager's flag (false without a manager, then asked).
  playingFlag_ = manager ? &manager->IsPlaying.Get() : nullptr;
}
bool ManagerAbilityMatch::IsPlaying() const { return manager_ && manager_->IsPlaying.Get(); }
int ManagerAbilityMatch::CriticalRate() const { return manager_ ? manager_->CriticalRate.Get() : 0; }
bool ManagerAbilityMatch::IsCoop() const { return manager_ && manager_->IsCoop(); }
int ManagerAbilityMatch::UserMergeCount(int userIndex) const {
  return manager_ ? manager_->GetUserMergeCount(userIndex) : 0;
}
int ManagerAbilityMatch::UpdateMana(int manaChange, int userIndex) {
  // Mana changes only on the server. On a client the call changes nothing and returns 0, which
  // therefore does not mean that the player has no mana left.
  return manager_ && manager_->isServer() ? manager_->UpdateMana(manaChange, userIndex) : 0;
}
float ManagerAbilityMatch::StealPercentage(int u) const { return manager_ ? manager_->StealPercentage(u) : 0; }
int ManagerAbilityMatch::GameModeEventModifier() const { return manager_ ? manager_->GameModeEventModifier() : 0; }
int ManagerAbilityMatch::PlayerMana(int u) const {
  // An index below 0 or past the end of the list gives 0 instead of reading outside it.
  return manager_ && u >= 0 && static_cast<size_t>(u) < manager_->PlayerMana.size() ? manager_->PlayerMana[static_cast<size_t>(u)] : 0;
}
double ManagerAbilityMatch::NetworkTime() const {
  // The server's clock (a client's estimate of it); a Runtime without a
  // network is its own server.
  auto* runtime = platform::engine::Runtime::Current();
  // Without a runtime there is no clock to ask, and the time is 0.
  if (!runtime) return 0;
  if (auto* net = platform::net::Network::Of(*runtime)) return platform::net::NetworkTimeExtensions::time(net->time());
  // Unscaled time, so that slowing down or pausing the game's time scale does not bend these
  // times. They come from another clock than the network's, so a time taken from one must not be
  // compared with a time from the other.
  return runtime->time().unscaledTime();
}

bool ManagerAbilityRandom::KillPercentageRandomNext(int u, float p) {
  return random_ && random_->KillPercentageRandomNext(u, p);
}
bool ManagerAbilityRandom::CriticalChanceRandomNext(int u, float p) {
  return random_ && random_->CriticalChanceRandomNext(u, p);
}
void ManagerAbilityRandom::CriticalChanceRandomDraws(int u, float p, bool* out, int count) {
  if (!random_) {
    // The caller's array must have room for `count` results. It is filled even without a random
    // source, so the caller never reads values that were not set.
    std::fill(out, out + count, false);
    return;
  }
  random_->CriticalChanceRandomDraws(u, p, out, count);
}
bool ManagerAbilityRandom::PartialHackRandomNext(int u, float p) {
  return random_ && random_->PartialHackRandomNext(u, p);
}
bool ManagerAbilityRandom::FearChanceRandomNext(int u, float p) { return random_ && random_->FearChanceRandomNext(u, p); }
bool ManagerAbilityRandom::StunChanceRandomNext(int u, float p) { return random_ && random_->StunChanceRandomNext(u, p); }
bool ManagerAbilityRandom::EnhancedTrapRandomNext(int u, float p) {
  return random_ && random_->EnhancedTrapRandomNext(u, p);
}
bool ManagerAbilityRandom::AwakeningChanceRandomNext(int u, float c) {
  return random_ && random_->AwakeningChanceRandomNext(u, c);
}

// ---------------------------------------------------------------- statistics

void ManagerEnemyServices::AddDamageValue(const std::string& name, int value, int userIndex, bool isHeal) {
  // Statistics are optional: without a calculator the figures are dropped and the fight goes on
  // unchanged.
  if (statistics_) statistics_->AddDamageValue(name, value, userIndex, isHeal);
}
void ManagerEnemyServices::AddExpectedDamageValue(const std::string& name, int value, int userIndex, bool isHeal) {
  if (statistics_) statistics_->AddExpectedDamageValue(name, value, userIndex, isHeal);
}
void ManagerEnemyServices::AddCriticalDamageValue(const std::string& name, int value, int userIndex, bool isHeal) {
  if (statistics_) statistics_->AddCriticalDamageValue(name, value, userIndex, isHeal);
}
void ManagerEnemyServices::AddUnitHeroExtraValue(const std::string& name, int userIndex, core::UnitHeroExtraValue kind,
                                                 float value) {
  if (statistics_) statistics_->AddUnitHeroExtraValue(name, userIndex, kind, value);
}
void ManagerEnemyServices::IncreaseKillCount(int killType, int playerIndex) {
  // Kill counts are kept by the match manager, so they still arrive when there is no statistics
  // calculator.
  if (manager_) manager_->IncreaseKillCount(killType, playerIndex);
}
void ManagerAbilityStatistics::AddUnitHeroExtraValue(const std::string& name, int userIndex,
                                                     core::UnitHeroExtraValue kind, float value) {
  // The abilities report through their own adapter but with the same call as the enemies' side
  // above, so a change to its arguments has to be made in both places.
  if (statistics_) statistics_->AddUnitHeroExtraValue(name, userIndex, kind, value);
}

}  // namespace battle::flow
