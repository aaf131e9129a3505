// Hero, arena-modifier and faction effects on a board: the Siren's buffs,
// Mr Missile's demotion, the sky-rise shuffle timer, the boss-kill level
// changes and the faction evolution. The server decides; the clients see
// the results in the records and show the effects of the remote calls.
#include "battle/units/unit_manager.h"
#include "core/constants.h"
#include "platform/base/log.h"
#include "platform/tween/runner.h"

namespace battle::units {

namespace {
// StartArenaModifierTween and SpawnSkyRiseShuffleProjectile both test for this modifier id, so
// under another modifier no timer starts and a late firing does nothing.
constexpr int kChangeUnitType = 11;
// The Siren's buffs are applied by tower 16 of the caster's player.
constexpr int kSirenApplierTower = 16;
}  // namespace

// ---- Siren and Mr Missile ----

void Unit::GiveSirenBuff(std::shared_ptr<Buff> damageBuff, std::shared_ptr<Buff> speedBuff, float time) {
  // A recast ends the running pair, so no pair is left without a timer.
  if (timers().sirenDamageBuff || timers().sirenSpeedBuff) SirenBuffEnd();
  UnitBuffPort& buffs = context().Buffs();
  // Either buff may be null and is skipped. The list holds copies of the pointers, so the
  // parameters are still valid for the moves below.
  for (const auto& b : {damageBuff, speedBuff}) {
    if (!b) continue;
    b->SetApplierId(UserIndex(), kSirenApplierTower);
    b->SetBuff(0, 0, 0);
    buffs.AddBuff(*this, b);
  }
  Timers& t = EditTimers();
  t.sirenDamageBuff = std::move(damageBuff);
  t.sirenSpeedBuff = std::move(speedBuff);
  sirenEffectShown = true;
  t.sirenTween.Kill();
  // The callback holds a bare this, so the tween must not outlive the unit. The Kill above keeps
  // an older timer from ending the new pair early.
  t.sirenTween = platform::tween::TweenRunner::Current().DelayedCall(time, [this] { SirenBuffEnd(); });
}

// Runs both when the timer fires and when a recast replaces the pair. A second call finds the
// pointers reset and removes nothing.
void Unit::SirenBuffEnd() {
  KillSirenTween();
  UnitBuffPort& buffs = context().Buffs();
  Timers* t = timers_.get();
  if (!t) return;
  for (const auto& b : {t->sirenDamageBuff, t->sirenSpeedBuff})
    if (b) buffs.RemoveBuff(*this, b, true);
  t->sirenDamageBuff.reset();
  t->sirenSpeedBuff.reset();
}

// Buffs are made afresh for each unit, because SirenBuffEnd removes exactly the objects that its
// own unit stored.
void UnitManager::SirenEffect(float damagePercent, float speedPercent, float time) {
  if (board_.IsBoardEmpty()) return;
  UnitBuffPort& buffs = context_.Buffs();
  const std::vector<Unit*> active = board_.ActiveUnits();
  for (Unit* u : active) u->GiveSirenBuff(buffs.MakeDamageBuff(damagePercent), buffs.MakeSpeedBuff(speedPercent), time);
}

void UnitManager::MrMissileEffect() {
  if (!ServerOnly("MrMissileEffect") || board_.IsBoardEmpty()) return;
  if (Unit* u = board_.GetRandomHighestLevelActiveUnit(userIndex_)) DemoteSpecificUnit(*u, 1);
}

// ---- sky rise ----

void UnitManager::StartArenaModifierTween(bool playing) {
  const ArenaModifierState& modifier = context_.Match().CurrentModifier();
  // This return comes before the Kill, so it leaves a running timer alone. That timer's next
  // restart ends here too, which stops the chain.
  if (!modifier.Is(kChangeUnitType)) return;
  arenaModifierTween.Kill();
  const float interval = modifier.Value("interval");
  // Each firing starts the next timer, so a zero interval would fire without pause. The old timer
  // is already gone by this point.
  if (interval <= 0) {
    platform::log::Warn("sky rise: interval {} is not positive; no timer", interval);
    return;
  }
  // A one-shot delay that starts itself again on completion and reads the interval anew each time.
  // With an interval of 10, projectiles come after 10, 20 and 30 seconds.
  arenaModifierTween = platform::tween::TweenRunner::Current()
                           .DelayedCall(interval, [this] { SpawnSkyRiseShuffleProjectile(); })
                           .OnComplete([this] { StartArenaModifierTween(true); });
  // With playing false the timer exists but stands still, holding its full interval until
  // PlayPauseArenaModifierTween(true).
  if (!playing) arenaModifierTween.Pause();
}

void UnitManager::StopArenaModifierTween() {
  if (arenaModifierTween.IsActive() && arenaModifierTween.IsPlaying()) {
    arenaModifierTween.Kill();
    arenaModifierTween = {};
  }
}

void UnitManager::PlayPauseArenaModifierTween(bool play) {
  if (!arenaModifierTween.IsActive()) return;
  if (play) {
    arenaModifierTween.Play();
  } else {
    arenaModifierTween.Pause();
  }
}

bool UnitManager::GetArenaModifierTweenPlaying() const {
  return arenaModifierTween.IsActive() && arenaModifierTween.IsPlaying();
}

// Gives the seconds left, so a duration of 10 with 4 elapsed gives 6. A result of -1 means that no
// timer is active.
float UnitManager::GetArenaModifierTweenTimer() const {
  if (!arenaModifierTween.IsActive()) return -1;
  return arenaModifierTween.Duration() - arenaModifierTween.Elapsed();
}

// A negative tweenTimer, which is what GetArenaModifierTweenTimer gives without a timer, starts
// nothing.
void UnitManager::ReconnectionArenaModifierTween(bool playing, float tweenTimer) {
  if (tweenTimer >= 0) StartArenaModifierTween(playing);
}

void UnitManager::SpawnSkyRiseShuffleProjectile() {
  if (!context_.role.serverActive) return;
  // The modifier is tested again because it may have changed since the timer was started.
  if (!context_.Match().CurrentModifier().Is(kChangeUnitType) || board_.IsBoardEmpty()) return;
  Unit* picked = board_.GetRandomActiveUnit(userIndex_);
  if (!picked) return;
  const GridSlot& slot = board_.GetGridSlot(*picked);
  const int x = slot.x, y = slot.y;
  context_.Network().RpcPlaySkyRiseVfx(userIndex_, x, y);
  // The unit standing in the slot when the shuffle comes is the one shuffled.
  Later(SKY_RISE_SHUFFLE_DELAY, true, [this, x, y] {
    if (Unit* u = board_.GetUnit(x, y)) ShuffleSpecificUnit(*u);
  });
}

void UnitManager::ShuffleSpecificUnit(Unit& unit) {
  if (board_.IsBoardEmpty()) return;
  // This check can break a shield, as the Puppeteer's switch relies on, so it should be made once
  // per shuffle and not as a mere query.
  if (unit.HasProtection(true, false)) return;
  ShuffledUnitActions(unit, false);
}

void UnitManager::SetMergeRankDamageModifier(const ArenaModifierState& modifier, bool isActive) {
  if (!ServerOnly("SetMergeRankDamageModifier")) return;
  // Type 0 selects even merge levels and other whole values select odd ones. With type 0 a level 2
  // unit gets the effect and a level 3 unit does not; with type 1 it is the reverse.
  const bool even = static_cast<int>(modifier.Value("merge_rank_type")) == 0;
  for (Unit* u : board_.ActiveUnits())
    if ((u->MergeLevel() % 2 == 0) == even)
      context_.Network().RpcMergeRankDamageBuffEffect(userIndex_, u->TowerIndex(), isActive);
}

// ---- boss kill and faction evolution ----

void UnitManager::IncreaseUnitMergeLevel(Unit& unit) {
  if (!ServerOnly("IncreaseUnitMergeLevel")) return;
  // Callers schedule this STARFALL_SECONDS ahead, so the unit may have been emptied or have
  // reached the maximum by now. Testing here, not at the pick, covers both.
  if (unit.IsEmptyUnit() || unit.MergeLevel() >= core::Constants::MERGE_LEVEL_MAX) return;
  SetUnitMergelevelFunctions(unit, unit.MergeLevel() + 1, false);
}

void UnitManager::RoyalCastleBossKilledIncreaseUnitMergeLevels(int unitAmount) {
  if (!ServerOnly("RoyalCastleBossKilledIncreaseUnitMergeLevels")) return;
  const std::vector<Unit*> picked = board_.GetRandomNotMaxedActiveUnits(userIndex_, unitAmount);
  if (picked.empty()) return;
  std::vector<uint8_t> towers;
  // Tower indexes travel as single bytes, so they must stay within 0 to 255.
  for (Unit* u : picked) towers.push_back(static_cast<uint8_t>(u->TowerIndex()));
  context_.Network().RpcPlayRoyalCastleVfx(userIndex_, towers);
  // The levels rise only after the star effect. The lambda keeps the unit pointer, and
  // IncreaseUnitMergeLevel checks its state again.
  for (Unit* u : picked) Later(STARFALL_SECONDS, false, [this, u] { IncreaseUnitMergeLevel(*u); });
}

void UnitManager::DecreaseRandomUnitsMergeLevels(int unitAmount) {
  if (!ServerOnly("DecreaseRandomUnitsMergeLevels")) return;
  const std::vector<Unit*> picked = board_.GetRandomActiveUnits(userIndex_, unitAmount);
  if (picked.empty()) return;
  std::vector<uint8_t> towers;
  for (Unit* u : picked) towers.push_back(static_cast<uint8_t>(u->TowerIndex()));
  // Sent for all picks, before protection is tested, so the effect also shows on units that keep
  // their level.
  context_.Network().RpcPlayDecreaseUnitsMergeLevels(userIndex_, towers);
  for (Unit* u : picked) {
    // Protection is settled when the effect starts. The delayed step below tests only whether the
    // unit has become empty.
    if (!u->IsActive() || u->HasProtection(true, false)) continue;
    // The demote effect's particles play first; without art they take no
    // time and the demotion follows on the next frame.
    Later(0, true, [this, u] {
      if (!u->IsEmptyUnit()) DemoteSpecificUnit(*u, 1);
    });
  }
}

void UnitManager::FactionUnitUpgrade() {
  if (!ServerOnly("FactionUnitUpgrade")) return;
  const FactionSkillState& faction = context_.Match().FactionSkill();
  FactionLookup lookup;
  lookup.pickedFactionId = faction.pickedFactionId;
  lookup.factionOfKind = faction.factionOfKind;
  // The lookup limits the draw to the picked faction. Null means that no unit matched, and then
  // neither the effect nor the upgrade happens.
  Unit* u = board_.GetRandomUnitFromFaction(userIndex_, lookup);
  if (!u) return;
  context_.Network().SendLevelUpStarFallEventToClient(userIndex_, u->TowerIndex());
  Later(STARFALL_SECONDS, false, [this, u] { IncreaseUnitMergeLevel(*u); });
}

}  // namespace battle::units
