/*
 * Runs one player's board: summons, merges, switches, demotions and power-ups change its units,
 * and the kind rules are then dispatched for what changed. A unit that gets a new kind is usually
 * recorded, stripped of its aura, reloaded in place, and 0.1 seconds later put through the
 * merge-level sums, its own rules and the deck-wide rules. The server makes the draws and sends
 * the results, which clients replay through the Client methods. SetBattleDeck has to come first,
 * because the deck flags gate the dispatch and card lookups treat an unknown kind as a critical
 * error.
 */
#include "battle/units/unit_manager.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "battle/units/board_algorithms.h"
#include "core/constants.h"
#include "platform/base/log.h"
#include "platform/base/random.h"
#include "platform/engine/runtime.h"
#include "platform/tween/runner.h"

namespace battle::units {

using core::UnitAction;
using core::UnitName;

namespace {
// Seconds between loading a unit and running the rules on it. Server paths wait in scaled time,
// the client replays in unscaled time.
constexpr float kDispatchDelay = 0.1f;
constexpr float kSummonDestroyIndicator = 1.1f;
constexpr float kMergeIndicator = 0.5f;

// Stands in for a missing rule set, so callers of Rules() need no null check. Its merge variants
// refuse, which leaves such merges undone.
UnitKindRules& NoRules() {
  static UnitKindRules none;
  return none;
}

// Faction mana from data values: toward zero, NaN gives 0 and values beyond
// int's range saturate, so no data value makes the conversion undefined.
int FactionMana(double value) {
  if (std::isnan(value)) return 0;
  // Both limits are exact in a double, so the comparisons are reliable: 2.9 gives 2, -2.9 gives -2
  // and 3e9 gives INT_MAX.
  if (value >= static_cast<double>(INT_MAX)) return INT_MAX;
  if (value <= static_cast<double>(INT_MIN)) return INT_MIN;
  return static_cast<int>(value);
}
}  // namespace

// The span must hold no null and no more units than units_ has room for. Each unit gets a callback
// that captures this manager, so it must not be raised after the manager is gone.
UnitManager::UnitManager(bool isUser, std::span<Unit* const> units, const BoardContext& context,
                         UnitModelSource models, UnitKindRules* rules)
    : isUser_(isUser),
      userIndex_(isUser ? 0 : 1),
      opponentIndex_(isUser ? 1 : 0),
      context_(context),
      models_(std::move(models)),
      rules_(rules),
      board_(units) {
  std::copy(units.begin(), units.end(), units_.begin());
  for (Unit* u : units_) {
    u->SetContext(&context_);
    // A hack change here changes what the other board's Voodoo witches count.
    u->OnUnitHackStateChanged = [this] { VoodooSecondAbiliyAction.Raise(isUser_); };
  }
  board_.SetRandomManager(context_.random);
  board_.SetCoop(context_.Match().IsCoop());
}

// The delayed callbacks hold this manager and raw unit pointers. Killing them here keeps one from
// firing into a destroyed board.
UnitManager::~UnitManager() {
  spells.KillAll();
  arenaModifierTween.Kill();
  for (auto& t : pending_) t.Kill();
  golemTween.Kill();
  sleepHalfBoardTween.Kill();
}

UnitKindRules& UnitManager::Rules() const { return rules_ ? *rules_ : NoRules(); }

// Callers return at once on false. The two roles are separate flags, so a process that holds both
// passes this gate and ClientOnly alike.
bool UnitManager::ServerOnly(const char* what) const {
  if (context_.role.serverActive) return true;
  platform::log::Warn("{} is a server operation; no server runs here", what);
  return false;
}

bool UnitManager::ClientOnly(const char* what) const {
  if (context_.role.clientActive) return true;
  platform::log::Warn("{} is a client operation; no client runs here", what);
  return false;
}

// Every delayed step goes through here so that the destructor can find and kill it. Ended tweens
// are dropped on each call, which keeps the list from growing through a long battle.
void UnitManager::Later(float seconds, bool unscaled, std::function<void()> fn) {
  std::erase_if(pending_, [](const platform::tween::Tween& t) { return !t.IsActive(); });
  pending_.push_back(
      platform::tween::TweenRunner::Current().DelayedCall(seconds, std::move(fn)).SetUnscaled(unscaled));
}

// Call this before the aura is removed or the unit reloaded: it copies the present aura, which the
// rules may still need when they run later. A newIndex of -1 marks a unit that leaves.
SpecialUnit UnitManager::MakeRecord(Unit& unit, int newIndex, int oldIndex) const {
  SpecialUnit r;
  r.unit = &unit;
  r.newIndex = newIndex;
  r.oldIndex = oldIndex;
  r.oldAura = unit.GetAura();
  r.oldAuraData = unit.GetAuraData();
  return r;
}

// ---- deck ----

void UnitManager::SetBattleDeck(const std::array<BattleDeckElement, 5>& deck) {
  // Only the first deck is taken. A repeated call would otherwise put the power-up levels back and
  // raise the curse setup again.
  if (initialized) return;
  initialized = true;
  std::string message = "User index: " + std::to_string(userIndex_) + "\n";
  for (int i = 0; i < 5; ++i)
    message += "Deck index: " + std::to_string(i) + ", Unit index: " + std::to_string(deck[i].index) + "\n";
  platform::log::Info("UnitManagerSetBattleDeck: {}", message);

  isNinjaInDeck = isSlayerInDeck = isGnomiesInDeck = isCyborcInDeck = isDwarvesInDeck = false;
  isToxinInDeck = isRageInDeck = isSeerInDeck = isHermitInDeck = isVoodooIndeck = false;
  isTotemInDeck = isBountyHunterInDeck = isBlackjackInDeck = false;
  battleDeck = deck;
  for (const auto& card : battleDeck) {
    switch (card.index) {
      case K(UnitName::GNOMIES):
        isGnomiesInDeck = true;
        if (gnomiesConnectionAmount.empty()) gnomiesConnectionAmount.assign(15, 0);
        break;
      case K(UnitName::VOODOOWITCH):
        isVoodooIndeck = true;
        InitCurseAction.Raise(GetUnitModelByIndex(card.index).awakeningOne, isUser_, userIndex_);
        break;
      case K(UnitName::RAGE): isRageInDeck = true; break;
      case K(UnitName::CYBORC): isCyborcInDeck = true; break;
      case K(UnitName::NINJA): isNinjaInDeck = true; break;
      case K(UnitName::SEVEN_DWARVES): isDwarvesInDeck = true; break;
      case K(UnitName::TOXIN): isToxinInDeck = true; break;
      case K(UnitName::SEER): isSeerInDeck = true; break;
      // The flag and the rule named Hermit both belong to the PEACEMAKER kind.
      case K(UnitName::PEACEMAKER): isHermitInDeck = true; break;
      case K(UnitName::BLACKJACK): isBlackjackInDeck = true; break;
      case K(UnitName::BOUNTY_HUNTER): isBountyHunterInDeck = true; break;
      case K(UnitName::TOTEM): isTotemInDeck = true; break;
      case core::Constants::SLAYER_INDEX: isSlayerInDeck = true; break;
      default: break;
    }
  }
}

// The match's co-op flag is read at each call, so the source can answer differently for co-op.
// Without a source the result is an empty model, not a failure.
UnitModel UnitManager::GetUnitModelByIndex(int unitIndex) const {
  if (!models_) return MakeEmptyUnitModel();
  return models_(unitIndex, context_.Match().IsCoop());
}

// A kind outside the deck quietly counts as rank 1, unlike the two lookups further down, which
// report it and make the player log in again.
int UnitManager::GetUnitRank(int unitIndex) const {
  for (const auto& card : battleDeck)
    if (card.index == unitIndex) return card.rankLevel;
  return 1;
}

// Logs the whole deck beside the unknown kind, then asks the match for a popup and a new login. It
// does return, so its callers still need a usable fallback value.
void UnitManager::ReportMissingKind(int unitIndex, const char* what) const {
  platform::log::Warn("Unit Index: {} {}", unitIndex, what);
  platform::log::Error(
      "CRITICAL UNIT ERROR: Unit Index: {} {} First: {} Second: {} Third: {} Fourth: {} Fifth: {}",
      unitIndex, what, battleDeck[0].index, battleDeck[1].index, battleDeck[2].index,
      battleDeck[3].index, battleDeck[4].index);
  context_.Match().ShowPopupAndRelog();
}

// The result refers into battleDeck, so it follows later power-up changes. An unknown kind gives
// the first card after the report, since a reference can't be empty.
const BattleDeckElement& UnitManager::GetBattleDeckElementByUnitIndex(int unitIndex) const {
  for (const auto& card : battleDeck)
    if (card.index == unitIndex) return card;
  ReportMissingKind(unitIndex, "Not Found in Battle Deck!");
  return battleDeck[0];
}

int UnitManager::GetDeckIndexByUnitIndex(int unitIndex) const {
  for (int i = 0; i < 5; ++i)
    if (battleDeck[i].index == unitIndex) return i;
  ReportMissingKind(unitIndex, "Not Found in Deck Indexes!");
  return 0;
}

// ---- summoning ----

void UnitManager::SetNextUnitIndex(bool forcedNewRandom) {
  if (!ServerOnly("SetNextUnitIndex")) return;
  // Below 0 means that no card is drawn yet. A drawn card is kept until it is used or a new draw
  // is forced, so repeated calls take nothing more from the random source.
  if (nextUnitBattleDeckIndex < 0 || forcedNewRandom)
    nextUnitBattleDeckIndex = context_.random->SummonMergeRandomNext(userIndex_, 5);
}

void UnitManager::ShowIndicatorFor(void (UnitNetwork::*rpc)(int, int, bool), int towerIndex,
                                   float seconds) {
  UnitNetwork& net = context_.Network();
  (net.*rpc)(userIndex_, towerIndex, true);
  const int player = userIndex_;
  // The callback copies the player and tower but refers to the network object, which therefore has
  // to outlive the indicator. Unscaled time ends the indicator on schedule even when the game's
  // time scale changes.
  Later(seconds, true, [&net, rpc, player, towerIndex] { (net.*rpc)(player, towerIndex, false); });
}

std::optional<std::array<int, 3>> UnitManager::GenerateUnit(bool isUserNextUnit, bool isHeroSummon,
                                                             bool isSummonDestroyed) {
  if (!ServerOnly("GenerateUnit")) return std::nullopt;
  // Empty means nothing was placed: no card drawn yet, a full board, no free slot or, below, a
  // destroyed summon. Callers can't tell these apart from the result.
  if (nextUnitBattleDeckIndex < 0 || board_.IsBoardFull()) return std::nullopt;
  GridSlot* slot = board_.GetRandomFreeSlot(userIndex_);
  if (!slot) return std::nullopt;
  // A destroyed summon has used up a slot draw, but the slot stays free and the next card stays
  // the same.
  if (isSummonDestroyed) {
    ShowIndicatorFor(&UnitNetwork::RpcSummonDestroyEffect, slot->unit->TowerIndex(),
                     kSummonDestroyIndicator);
    return std::nullopt;
  }
  board_.OccupyGridSlot(*slot);
  if (isHeroSummon) context_.Match().SendFrankEinsteinEvent(userIndex_, slot->unit->TowerIndex());
  GenerateRandomUnit(*slot->unit, 1, isUserNextUnit, false, UnitAction::SUMMON, 0, false, nullptr);
  return std::array<int, 3>{slot->x, slot->y, battleDeck[nextUnitBattleDeckIndex].index};
}

// Loads a card into a unit whose slot is already taken; summons and both kinds of merge end here.
// The unit object stays in place and only its contents change, so pointers to it remain good.
void UnitManager::GenerateRandomUnit(Unit& unit, int mergeLevel, bool isUserNextUnit,
                                     bool mustBeDifferentUnit, UnitAction action,
                                     int desiredUnitDeckIndex, bool isForcedSummon,
                                     const std::map<int, float>* summonBuffs) {
  if (!ServerOnly("GenerateRandomUnit")) return;
  int a;
  if (isUserNextUnit) {
    // Uses the card drawn in advance and draws the following one at once, so the next summon or
    // merge finds one ready.
    a = nextUnitBattleDeckIndex;
    SetNextUnitIndex(true);
  } else {
    a = context_.random->NewUnitRandomNext(userIndex_, 5, desiredUnitDeckIndex, isForcedSummon);
    if (mustBeDifferentUnit) {
      int current = -1;
      for (int i = 0; i < 5; ++i)
        if (battleDeck[i].index == unit.Index()) current = i;
      // A draw that repeats the unit's own card moves to a neighbour: 2 becomes 3, while 4 becomes
      // 3 because there is no card 5. A unit whose kind isn't in the deck leaves current at -1,
      // and the draw stands.
      if (a == current) a = (a == 4) ? 3 : a + 1;
    }
  }
  // The clamp keeps an undrawn index inside the deck: -1 gives card 0.
  const BattleDeckElement& card = battleDeck[std::clamp(a, 0, 4)];
  UnitModel model = GetUnitModelByIndex(card.index);
  SpecialUnit record = MakeRecord(unit, card.index, unit.Index());

  int keptMana = 0;
  const FactionSkillState& faction = context_.Match().FactionSkill();
  if ((action == UnitAction::SUMMON || action == UnitAction::MERGE) &&
      faction.Is(core::FactionSkillType::ManaGift) && faction.BelongsToFaction(card.index)) {
    const int gain = context_.Match().UpdateMana(FactionMana(faction.firstValue), userIndex_);
    // A Maniac with its first awakening doesn't show the mana here; the gain is carried to its
    // summon effect in the delayed step instead.
    if (card.index == K(UnitName::MANIAC) && isFirstAwakenActive(model)) {
      keptMana = gain;
    } else {
      context_.Network().SendSpawnManaValueOnUnit(userIndex_, unit.TowerIndex(), gain, false);
    }
  }
  if (action == UnitAction::SUMMON) context_.Match().UpdateFactionSummonCounts(userIndex_, card.index);
  if (action == UnitAction::SUMMON && model.rarity == core::Rarity::Legendary) SummonLegendary.Raise(isUser_);

  // Aura removal goes by the unit's present kind, so it has to run before NewUnit replaces that
  // kind; afterwards the old aura could no longer be matched.
  ProcessAuraRemoval(unit);
  RemoveDebuffsAndReset(unit);
  unit.NewUnit(model, card.rankLevel, mergeLevel, card.powerUpLevel, true, true, action);

  // Copied because the caller's map is a local of the merge and is gone when the delayed step
  // runs.
  std::map<int, float> buffs = summonBuffs ? *summonBuffs : std::map<int, float>{};
  Unit* u = &unit;
  const ArenaModifierState& now = context_.Match().CurrentModifier();
  // Read now, so the modifier in force at the load decides even if it changes during the delay. -1
  // means no sleep; a duration of 2.7 is cut to 2 seconds.
  const int sleepSeconds =
      now.Is(ModifierTypes::NEW_UNIT_SLEEP) ? static_cast<int>(now.Value("effect_duration")) : -1;
  // The step holds the unit, not a snapshot of it: if the unit is merged again or destroyed within
  // the delay, the rules see its state at that later moment together with the older record. That
  // is why the sleep first checks for an empty unit.
  Later(kDispatchDelay, false, [this, u, record, keptMana, buffs, sleepSeconds] {
    ProcessSpecialUnitsAndApplyAuras(*u);
    ProcessSpecialUnits(record, nullptr);
    ProcessSingleSpecialUnit(*u);
    ProcessOnSummonEffectUnits(*u, keptMana);
    ProcessOnSummonBuffEffects(*u, &buffs);
    ProcessOnSummonGridBuffs(*u);
    if (sleepSeconds >= 0 && !u->IsEmptyUnit()) u->UnitSummonSleepEffect(sleepSeconds);
  });
}

void UnitManager::GenerateUnitWithMergeLevel(int mergeLevel) {
  if (board_.IsBoardFull()) return;
  GridSlot* slot = board_.GetRandomFreeSlot(userIndex_);
  if (!slot) return;
  board_.OccupyGridSlot(*slot);
  // The false for isUserNextUnit makes this a separate draw, so the player's prepared next card
  // isn't used up.
  GenerateRandomUnit(*slot->unit, mergeLevel, false, false, UnitAction::SUMMON, 0, false, nullptr);
}

void UnitManager::ClientSummonOnSpecificCoord(int x, int y, int modelIndex, int mergeLevel,
                                              UnitAction action,
                                              const ReconnectionDetailedUnitState* state) {
  if (!ClientOnly("ClientSummonOnSpecificCoord")) return;
  GridSlot* slot = board_.GetGridSlot(x, y);
  if (!slot) return;
  Unit& unit = *slot->unit;
  // The slot may still hold a unit on this client; the server's summon replaces it.
  if (!unit.IsEmptyUnit()) unit.ForceDeactivateUnit();
  board_.OccupyGridSlot(*slot);
  UnitModel model = GetUnitModelByIndex(modelIndex);
  // No old kind or aura is recorded, as this counts as an arrival on an empty slot.
  SpecialUnit record;
  record.unit = &unit;
  record.newIndex = modelIndex;
  const BattleDeckElement& card = GetBattleDeckElementByUnitIndex(modelIndex);
  unit.NewUnit(model, card.rankLevel, mergeLevel, card.powerUpLevel, true, true, action);
  Unit* u = &unit;
  std::optional<ReconnectionDetailedUnitState> detailed;
  // Copied by value, since the caller's state need not live until the delayed step.
  if (state) detailed = *state;
  Later(kDispatchDelay, true, [this, u, record, detailed] {
    context_.Buffs().RemoveDebuffs(*u);
    ProcessSpecialUnitsAndApplyAuras(*u);
    ProcessSpecialUnits(record, nullptr);
    // Comes last, so the restored state lies over whatever the rules have just set.
    if (detailed) ApplyReconnectionDataOnClient(*u, *detailed);
  });
}

// Replays a change whose kind the server has chosen, so nothing is drawn here and no mana or
// faction count is touched. The record is taken before the aura comes off, as on the server.
void UnitManager::ClientProcessNewUnit(Unit& unit, int newUnitIndex, int mergeLevel,
                                       UnitAction action, bool hasAnyBuff, bool hasAnyEffect) {
  if (!ClientOnly("ClientProcessNewUnit")) return;
  const BattleDeckElement& card = GetBattleDeckElementByUnitIndex(newUnitIndex);
  UnitModel model = GetUnitModelByIndex(newUnitIndex);
  SpecialUnit record = MakeRecord(unit, newUnitIndex, unit.Index());
  ProcessAuraRemoval(unit);
  RemoveDebuffsAndReset(unit);
  unit.NewUnit(model, card.rankLevel, mergeLevel, card.powerUpLevel, true, true, action);
  Unit* u = &unit;
  Later(kDispatchDelay, true, [this, u, record] {
    ProcessSpecialUnitsAndApplyAuras(*u);
    ProcessSpecialUnits(record, nullptr);
    Rules().TransformerClient(*this, *u);
  });
}

void UnitManager::RemoveDebuffsAndReset(Unit& unit) {
  UnitBuffPort& buffs = context_.Buffs();
  buffs.RemoveDebuffs(unit);
  buffs.ResetDamageAndSpeed(unit);
  unit.SpeedBuff = 0;
  // The slot's speed record went with the percentages: the next arrival
  // check gives it to the new unit again.
  unit.isTileSpeedBuffed = false;
}

void UnitManager::ChangeUnit(Unit& unit, int unitIndex, int mergeLevel) {
  const BattleDeckElement& card = GetBattleDeckElementByUnitIndex(unitIndex);
  UnitModel model = GetUnitModelByIndex(unitIndex);
  SpecialUnit record = MakeRecord(unit, unitIndex, unit.Index());
  ProcessAuraRemoval(unit);
  // The unit keeps its buffs; its Clock slows come off here because loading
  // the new kind gives the present ones again.
  context_.Buffs().RemoveClockBuffs(unit);
  // The first of the three flags is false here and true in the other loads, in keeping with a unit
  // that keeps its buffs. RemoveDebuffsAndReset is left out for the same reason.
  unit.NewUnit(model, card.rankLevel, mergeLevel, card.powerUpLevel, false, true,
               UnitAction::CHAMELEON_MERGE);
  Unit* u = &unit;
  Later(kDispatchDelay, false, [this, u, record] {
    ProcessSpecialUnitsAndApplyAuras(*u);
    ProcessSpecialUnits(record, nullptr);
    ProcessSingleSpecialUnit(*u);
  });
}

void UnitManager::DestroyUnitOnNetwork(int x, int y, bool isChefRemoved) {
  if (!ServerOnly("DestroyUnitOnNetwork")) return;
  context_.Network().RemoveUnitFromBoard(userIndex_, x, y, isChefRemoved);
}

void UnitManager::DestroyUnit(Unit& unit, bool isChefRemoved) {
  if (context_.role.serverActive) {
    const GridSlot& slot = board_.GetGridSlot(unit);
    // The removal goes out by slot before the local state changes, and even when the unit is
    // already empty here.
    DestroyUnitOnNetwork(slot.x, slot.y, isChefRemoved);
  }
  if (unit.IsEmptyUnit()) return;
  unit.KillTimer(true, false);
  // Taken while the unit still has its kind. With -1 as the new kind, the deck-wide rules can
  // match only the kind that left.
  SpecialUnit record = MakeRecord(unit, -1, unit.Index());
  ProcessAuraRemoval(unit);
  RemoveDebuffsAndReset(unit);
  unit.isJokerBuffed = false;
  unit.DeactivateUnit(true);
  // Runs at once, because no new unit has to settle first. The unit pass is skipped for a unit
  // that is gone, so the sums are refreshed separately on the next line.
  ProcessSpecialUnits(record, nullptr);
  UpdateTotalUnitMergeLevels();
}

// ---- merging ----

bool UnitManager::MergeUnits(int fromX, int fromY, int toX, int toY, bool isForceMerge) {
  Unit* dragged = board_.GetUnit(fromX, fromY);
  Unit* target = board_.GetUnit(toX, toY);
  if (!dragged || !target) {
    platform::log::Warn("Merge refused: ({}, {}) -> ({}, {}) is off the board", fromX, fromY, toX, toY);
    return false;
  }
  return MergeUnits(*dragged, *target, isForceMerge);
}

bool UnitManager::MergeUnits(Unit& D, Unit& T, bool isForceMerge) {
  // Merge requests come from clients: two different, standing, active units
  // that one of the merge rules accepts, or nothing happens and nothing counts.
  if (&D == &T || D.IsEmptyUnit() || T.IsEmptyUnit() || !D.IsActive() || D.IsAnimatorPaused ||
      !D.IsMergeableAnyType(T)) {
    platform::log::Warn("Merge refused: towers {} -> {} cannot merge", D.TowerIndex(), T.TowerIndex());
    return false;
  }
  bool merged = true;
  if (isForceMerge) {
    // Both units are asked before the answers are used; joining the calls with || would skip the
    // second whenever the first holds.
    const bool dProtected = D.HasProtection(true, false);
    const bool tProtected = T.HasProtection(true, false);
    if (dProtected || tProtected) return false;
  }
  // The tutorial comes before the force flag, so a force merge on a tutorial board also follows
  // the script.
  if (tutorial_) {
    merged = ProcessTutorialMerge(D, T);
  } else if (isForceMerge) {
    ProcessForceMerge(D, T);
  } else {
    merged = ProcessMerge(D, T);
  }
  // Also set after a refusal by the rules, so the pair can be dragged again. The early returns
  // above leave both flags alone.
  D.CanBeMerged = true;
  T.CanBeMerged = true;
  return merged;
}

bool UnitManager::ProcessMerge(Unit& D, Unit& T) {
  // The first rule that holds decides; a variant that refuses ends the
  // dispatch with nothing changed and nothing counted.
  bool applied = true;
  // The order decides for pairs that satisfy several rules. A Transformer on cooldown fails the
  // second test but goes on down the chain, so it can still take part in an ordinary merge.
  if (D.IsMentorable(T)) {
    applied = Rules().MentorAction(*this, D, T);
  } else if (D.IsTransformable(T) && !D.isTransformerCooldown) {
    applied = Rules().TransformerAction(*this, D, T);
  } else if (D.IsMergeable(T) || D.IsJokerable(T)) {
    MergeAction(D, T, 0, false);
  } else if (D.IsCopyPastable(T)) {
    applied = Rules().CopyPasteAction(*this, D, T);
  } else if (D.IsNurseable(T)) {
    applied = Rules().NurseAction(*this, D, T);
  } else if (D.IsSwitchable(T)) {
    SwitchAction(D, T);
  } else if (D.IsOnlyTargetJoker(T)) {
    MergeAction(D, T, 0, true);
  } else {
    applied = false;
  }
  if (!applied) return false;
  // Quest merges count for player 0 alone, and only once a rule has accepted the merge.
  if (userIndex_ == 0) context_.Match().CountQuestMerge();
  return true;
}

// T stays in its slot and takes the result, while D is destroyed once the result is loaded. States
// tied to the old pair are cleared first, so the new unit doesn't inherit them.
void UnitManager::MergeAction(Unit& D, Unit& T, float skillCooldownReduction,
                              bool isOnlyTargetJoker) {
  D.isTargeted = false;
  D.isTargetedByEnemy = false;
  for (Unit* u : {&D, &T}) {
    u->isMentorBuffed = false;
    u->isPeacemakerShieldActive = false;
    u->isJokerBuffed = false;
  }
  T.SetHacked(false, 0, false, false, 0);
  T.SetMinibossSlowed(false);
  T.isBlackJackEnrageActive = false;
  // Needs D's kind, so it runs before D is destroyed. The reduction it returns is kept and goes
  // out with MergeHappenedForUser at the end.
  const float r = Rules().ProcessMerger(*this, D, skillCooldownReduction);
  T.KillTimer(true, false);
  const GridSlot& slot = board_.GetGridSlot(T);
  if (slot.isManaGivingTile) {
    // The unit shows what UpdateMana returns, which need not be the 100 asked for.
    const int gained = context_.Match().UpdateMana(100, userIndex_);
    context_.Network().SendSpawnManaValueOnUnit(userIndex_, T.TowerIndex(), gained, false);
  }
  const ArenaModifierState& modifier = context_.Match().CurrentModifier();
  // The chance is drawn only under this modifier; && keeps other matches from using up a random
  // value here.
  if (modifier.Is(ModifierTypes::ARTILLERY_STRIKE) &&
      context_.random->MergeIsFailedRandomNext(userIndex_, modifier.Value("chance")))
    ArtilleryStrikeEvent.Raise(T, isUser_);
  if (slot.isManaBlockerTile) ManaBlockerThrowEvent.Raise(T);
  for (Unit* u : {&D, &T}) {
    u->isArenaSpeedBuffed = false;
    u->isArenaDamageBuffed = false;
  }
  // Has to come before D is destroyed: the faction counts, the Cashback, the Triple Seven result
  // and the merge hooks still read D's kind or level.
  MergeElseAction(T, D, isOnlyTargetJoker, false);
  DestroyUnit(D);
  // Listeners find D gone and T already reloaded or destroyed, but the delayed rules for the new
  // unit haven't run yet.
  MergeHappenedForUser.Raise(isUser_, r);
  MergeHappened.Raise();
  const int mode = context_.Match().GameModeEventModifier();
  if (mode == EventModifierTypes::VALENTINES) ValentinesEvent.Raise(T, isUser_);
  if (mode == EventModifierTypes::SNOWBALL_FIGHT) SnowballEvent.Raise(T, isUser_);
}

void UnitManager::MergeElseAction(Unit& T, Unit& D, bool isOnlyTargetJoker, bool isForceMerge) {
  const int L = T.MergeLevel();
  std::map<int, float> summonBuffs;
  // Done before the resulting level is known, so a merge that fails below still counts for the
  // factions and still pays its Cashback.
  const int m = CalculateSameFactionMerge(T, D, isForceMerge);
  int N = L + 1;
  bool failed = false;
  const ArenaModifierState& modifier = context_.Match().CurrentModifier();
  if (modifier.Is(ModifierTypes::MERGE_FAIL))
    failed = context_.random->MergeIsFailedRandomNext(userIndex_, modifier.Value("chance"));
  // The draw stands before the level test, so one is taken at level 5 too, where the result stays
  // 6 instead of 7.
  if (modifier.Is(ModifierTypes::MERGE_RANK_BOOST) &&
      context_.random->MergeAdditionalRankRandomNext(userIndex_, modifier.Value("chance")) && L != 5) {
    N = L + 2;
    ShowIndicatorFor(&UnitNetwork::RpcMergeRankBoostEffect, T.TowerIndex(), kMergeIndicator);
  }
  // Tested after the boost and therefore stronger: from level 3 a plain merge gives 4, a boosted
  // one 5 and a failed one 3. A force merge or a protected target ignores the failure, though its
  // draw has been made.
  if (failed && !isForceMerge && !T.HasProtection(false, false)) {
    N = T.MergeLevel();
    ShowIndicatorFor(&UnitNetwork::RpcMergeFailEffect, T.TowerIndex(), kMergeIndicator);
  }
  // When only the target is a Joker, the dragged unit's kind decides which hooks run.
  Unit& k = isOnlyTargetJoker ? D : T;
  if (k.Index() == K(UnitName::TRIPLE_SEVEN)) {
    // Replaces N altogether, so neither a boost nor a failure counts here. This branch also skips
    // the Mana Mama hook, the Ninja event and the merge hooks.
    N = Rules().TripleSevenResult(*this, T, D);
  } else {
    // m is nonzero only for two Mana Mamas; in other merges the Cashback has been paid by now or
    // there was none.
    Rules().ManaBalloon(*this, T, D, m);
    MergeForNinja.Raise(isUser_);
    if (!isForceMerge) Rules().MergeHooks(*this, T, D, k, summonBuffs);
  }
  // The callers destroy D after this method, so with T destroyed here both units are lost.
  if (N < 1) {
    DestroyUnit(T);
  } else {
    MergeNewUnitAndClearBuffsAndEffectsAndProcess(T, N, isForceMerge, summonBuffs);
  }
}

void UnitManager::MergeNewUnitAndClearBuffsAndEffectsAndProcess(
    Unit& T, int mergeLevel, bool isForceMerge, const std::map<int, float>& summonBuffs) {
  T.IsSleeping = false;
  // An ordinary merge takes the player's prepared next card and draws another. A force merge makes
  // its own draw and leaves the prepared card alone.
  GenerateRandomUnit(T, mergeLevel, !isForceMerge, false,
                     isForceMerge ? UnitAction::FORCE_MERGE : UnitAction::MERGE, 0, false,
                     &summonBuffs);
}

int UnitManager::CalculateSameFactionMerge(Unit& T, Unit& D, bool isForceMerge) {
  // Every merge counts its faction merges, a force merge too; a force merge
  // only gives no Cashback.
  context_.Match().UpdateFactionMergeCounts(userIndex_, D.Index());
  // A pair of one kind counts once, a mixed pair once for each kind.
  if (T.Index() != D.Index()) context_.Match().UpdateFactionMergeCounts(userIndex_, T.Index());
  const FactionSkillState& faction = context_.Match().FactionSkill();
  if (isForceMerge || !faction.Is(core::FactionSkillType::Cashback)) return 0;
  // Only the dragged unit's level enters the sum. If both units belong to the faction, D is level
  // 3 and the value is 10, the gain is 2 * 3 * 10 = 60 mana; with one of them in it, 30.
  const int n = (faction.BelongsToFaction(T.Index()) ? 1 : 0) + (faction.BelongsToFaction(D.Index()) ? 1 : 0);
  const int m = FactionMana(static_cast<float>(n * D.MergeLevel()) * faction.firstValue);
  if (m == 0) return 0;
  // Two Mana Mamas aren't paid here: the amount is handed back for the ManaBalloon hook. Returning
  // 0 elsewhere keeps the same mana from being given twice.
  if (T.Index() == K(UnitName::MANA_MAMA) && D.Index() == K(UnitName::MANA_MAMA)) return m;
  const int gained = context_.Match().UpdateMana(m, userIndex_);
  context_.Network().SendSpawnManaValueOnUnit(userIndex_, T.TowerIndex(), gained, false);
  return 0;
}

// The tutorial accepts plain and Joker merges only; the variants of ProcessMerge are refused.
bool UnitManager::ProcessTutorialMerge(Unit& D, Unit& T) {
  if (!D.IsMergeable(T) && !D.IsJokerable(T)) return false;
  TutorialMergeAction(D, T, 0);
  return true;
}

void UnitManager::TutorialMergeAction(Unit& D, Unit& T, float skillCooldownReduction) {
  T.SetHacked(false, 0, false, false, 0);
  T.SetMinibossSlowed(false);
  // D can go before the result is loaded, the reverse of MergeAction, because the scripted result
  // doesn't depend on D. Faction counts, arena modifiers and merge hooks are left out, so the
  // lesson runs the same way each time.
  DestroyUnit(D);
  TutorialMerge(T, T.MergeLevel() + 1);
  MergeHappenedForUser.Raise(isUser_, skillCooldownReduction);
  MergeHappened.Raise();
}

// The kind that each scripted merge produces, whatever was merged. -1 tells the caller that the
// script is over.
int UnitManager::TutorialMergeKind(int step) {
  switch (step) {
    case 0:
    case 2: return K(UnitName::COBRA);
    case 1:
    case 3: return K(UnitName::BOLT);
    case 4:
    case 5: return K(UnitName::ICE);
    case 6: return K(UnitName::ARCHER);
    default: return -1;
  }
}

void UnitManager::TutorialMerge(Unit& T, int mergeLevel) {
  if (!tutorial_) return;
  int kind = TutorialMergeKind(tutorial_->CurrentMergeStep());
  if (kind < 0) {
    // Past the script the player merges freely; the step stays where it is.
    platform::engine::Runtime* runtime = platform::engine::Runtime::Current();
    kind = runtime ? runtime->random().Range(0, 5) : 0;
  } else {
    tutorial_->ProceedToNextMerge();
  }
  TutorialMergeAndSummonUnit(T, mergeLevel, kind);
}

// The kind is given, so the player's prepared card stays. With no summon or merge action there is
// no faction mana, and the delayed step runs neither summon effects nor summon buffs.
void UnitManager::TutorialMergeAndSummonUnit(Unit& unit, int mergeLevel, int unitIndex) {
  const BattleDeckElement& card = GetBattleDeckElementByUnitIndex(unitIndex);
  UnitModel model = GetUnitModelByIndex(unitIndex);
  SpecialUnit record = MakeRecord(unit, unitIndex, unit.Index());
  ProcessAuraRemoval(unit);
  RemoveDebuffsAndReset(unit);
  unit.NewUnit(model, card.rankLevel, mergeLevel, card.powerUpLevel, true, true, UnitAction::NONE);
  Unit* u = &unit;
  Later(kDispatchDelay, false, [this, u, record] {
    ProcessSpecialUnitsAndApplyAuras(*u);
    ProcessSpecialUnits(record, nullptr);
  });
}

void UnitManager::ProcessForceMerge(Unit& D, Unit& T) {
  D.isTargeted = false;
  D.isTargetedByEnemy = false;
  D.isMentorBuffed = false;
  T.isMentorBuffed = false;
  T.SetHacked(false, 0, false, false, 0);
  T.SetMinibossSlowed(false);
  T.isBlackJackEnrageActive = false;
  // Both units' last words come before either one changes, since they are chosen by the present
  // kind, which T loses in the reload below.
  ProcessOnDestroyEffectUnits(T);
  ProcessOnDestroyEffectUnits(D);
  T.KillTimer(true, false);
  // Passing true for the force merge bars the Cashback, the merge hooks and a failed result; a
  // rank boost can still apply.
  MergeElseAction(T, D, false, true);
  DestroyUnit(D);
  MergeHappenedForUser.Raise(isUser_, 0.0f);
  MergeHappened.Raise();
}

void UnitManager::SwitchAction(Unit& D, Unit& T) {
  if (context_.role.serverActive)
    context_.Network().SendSwitchheroEvent(userIndex_, D.TowerIndex(), T.TowerIndex());
  // For the Cyborc rule each record reads as if one kind had replaced the other: with D of kind 4
  // and T of kind 7, rd goes from 4 to 7 and rt from 7 to 4.
  SpecialUnit rd = MakeRecord(D, T.Index(), D.Index());
  SpecialUnit rt = MakeRecord(T, D.Index(), T.Index());
  if (isCyborcInDeck) {
    Rules().Cyborc(*this, rd);
    Rules().Cyborc(*this, rt);
  }
  // From here on both records carry an unchanged kind, 4 to 4 and 7 to 7. The deck-wide rules
  // still match both kinds, and the Cyborc rule is called a second time with these values.
  rd.newIndex = rd.oldIndex;
  rt.newIndex = rt.oldIndex;
  // T's aura comes off while T still stands in its old slot; after the switch the neighbours would
  // be different ones.
  ProcessAuraRemoval(T);
  board_.SwitchUnitPositions(D, T);
  Rules().SwitcheroEffect(*this, D, T);
  // A Transformer is left out of the unit pass, but the deck-wide rules below still receive its
  // record.
  if (T.Index() != K(UnitName::TRANSFORMER)) ProcessSpecialUnitsAndApplyAuras(T);
  ProcessSpecialUnitsAndApplyAuras(D);
  ProcessSpecialUnits(rd, &rt);
  ProcessOnSummonGridBuffs(D);
  ProcessOnSummonGridBuffs(T);
}

// The kind is the same on both sides of the record, so the deck-wide rules match it as they would
// a change of kind. It runs at once, without the delay of a newly loaded unit.
void UnitManager::LevelChangeAfter(Unit& unit) {
  ProcessSpecialUnitsAndApplyAuras(unit);
  ProcessSpecialUnits(MakeRecord(unit, unit.Index(), unit.Index()), nullptr);
  ProcessSingleSpecialUnit(unit);
}

void UnitManager::SetUnitMergelevelFunctions(Unit& unit, int newMergeLevel, bool isMentored) {
  // A level outside the board's range would leave server and clients apart.
  if (newMergeLevel < 1 || newMergeLevel > core::Constants::MERGE_LEVEL_MAX) return;
  // The level change gets both halves as callbacks: one takes off the aura given at the old level,
  // the other runs the rules for the new one.
  unit.SetMergeLevelTo(
      newMergeLevel, [this](Unit& u) { ProcessAuraRemoval(u); },
      [this](Unit& u) { LevelChangeAfter(u); }, isMentored);
  if (isMentored) {
    // Mentoring also lifts a hack, on the clients as well as here, before the new level is sent.
    if (context_.role.serverActive) context_.Network().SetUnitUnhacked(userIndex_, unit.TowerIndex());
    unit.SetHacked(false, 0, false, false, 0);
  }
  if (context_.role.serverActive)
    context_.Network().UpdateUnitMergeLevel(userIndex_, unit.TowerIndex(), newMergeLevel, isMentored);
}

// Returns true when the demotion destroyed the unit: level 2 less 2 gives 0 and the unit goes,
// level 2 less 1 leaves it at level 1.
bool UnitManager::DemoteSpecificUnit(Unit& unit, int demoteAmount) {
  // Runs for every demotion, including one that the unit survives.
  ProcessOnDestroyEffectUnits(unit);
  const int level = unit.MergeLevel() - demoteAmount;
  if (level < 1) {
    DestroyUnit(unit);
    return true;
  }
  unit.DemoteMergeLevelTo(
      level, [this](Unit& u) { ProcessAuraRemoval(u); }, [this](Unit& u) { LevelChangeAfter(u); },
      false);
  if (context_.role.serverActive)
    context_.Network().UpdateUnitMergeLevel(userIndex_, unit.TowerIndex(), unit.MergeLevel(), false);
  return false;
}

// Adds up the levels per deck card, so two level 3 units of card 1 give 6 at index 1. It is
// recounted from nothing each time, which leaves no running total to drift. The lookup reports an
// active unit whose kind isn't in the deck.
void UnitManager::UpdateTotalUnitMergeLevels() {
  totalUnitMergeLevels.fill(0);
  for (Unit* u : board_.ActiveUnits())
    if (u->MergeLevel() >= 1) totalUnitMergeLevels[GetDeckIndexByUnitIndex(u->Index())] += u->MergeLevel();
  context_.Match().UpdateUnitMergeLevelsOnUI(userIndex_, totalUnitMergeLevels);
  CheckBothUserRageBuffs();
}

void UnitManager::CheckRageBuffsVFX() {
  if (!isRageInDeck) return;
  // The comparison is strict: a tie doesn't count as being behind.
  const bool behind = GetTotalMergeCount() < context_.Match().GetUserMergeCount(opponentIndex_);
  for (Unit* u : board_.ActiveUnits())
    if (u->Index() == K(UnitName::RAGE)) u->rageEffectShown = behind;
}

void UnitManager::CheckBothUserRageBuffs() {
  CheckRageBuffsVFX();
  // A new total here can turn the comparison around for the other board too, so that side is
  // checked as well.
  context_.Match().CheckOpponentRageBuff(opponentIndex_);
}

int UnitManager::GetTotalMergeCount() const {
  int total = 0;
  for (const Unit* u : board_.ActiveUnits()) total += u->MergeLevel();
  return total;
}

// ---- power-up ----

namespace {
bool ValidDeckIndex(int i) { return i >= 0 && i < 5; }
}  // namespace

bool UnitManager::CanUpgrade(int i) const {
  return ValidDeckIndex(i) && battleDeck[i].powerUpLevel < core::Constants::POWERUP_LEVEL_MAX;
}

// INT_MAX serves as the price for anything that can't be bought: a bad index or a level outside 1
// to 5. Level 1 reads the first entry of the cost table.
int UnitManager::UpgradeCost(int i) const {
  if (!ValidDeckIndex(i)) return INT_MAX;
  const int level = battleDeck[i].powerUpLevel;
  if (level < 1 || level > 5) return INT_MAX;
  return core::Constants::UNIT_POWERUP_COSTS[level - 1];
}

int UnitManager::DiscountedCost(int cost, float percentage) {
  // Let through unchanged, or a discount would turn "not for sale" into a real price. Other costs
  // lose their fraction: 150 less 25 percent is 112.5 and becomes 112.
  if (cost == INT_MAX) return cost;
  return static_cast<int>(static_cast<double>(cost) * (100.0 - percentage) / 100.0);
}

int UnitManager::IncreasePowerUpLevel(int i) {
  // 0 means that the index was bad; real levels come back after the change, whether or not the cap
  // held it.
  if (!ValidDeckIndex(i)) return 0;
  // Clients replay each server power-up; a duplicate must not pass the cap.
  battleDeck[i].powerUpLevel = std::min(battleDeck[i].powerUpLevel + 1, core::Constants::POWERUP_LEVEL_MAX);
  return battleDeck[i].powerUpLevel;
}

bool UnitManager::CanReduce(int i) const {
  return ValidDeckIndex(i) && battleDeck[i].powerUpLevel > core::Constants::POWERUP_LEVEL_MIN;
}

int UnitManager::ReducePowerUpLevel(int i) {
  if (!ValidDeckIndex(i)) return 0;
  // Stops at the minimum, so a reduction too many changes nothing.
  battleDeck[i].powerUpLevel = std::max(battleDeck[i].powerUpLevel - 1, core::Constants::POWERUP_LEVEL_MIN);
  return battleDeck[i].powerUpLevel;
}

int UnitManager::ReturnUpgradeLevel(int i) const { return ValidDeckIndex(i) ? battleDeck[i].powerUpLevel : 0; }

// Null means no buff, either because the modifier is off or because the port made none, so callers
// have to test the result.
std::shared_ptr<Buff> UnitManager::UpgradeUnitDamageBuff(bool isUpgradeBuffActive, int i) const {
  if (!isUpgradeBuffActive) return nullptr;
  std::shared_ptr<Buff> buff =
      context_.Buffs().MakeDamageBuff(context_.Match().CurrentModifier().Value("damage_buff"));
  // Keyed apart from every board slot's applier, so a unit's table keeps
  // its own buffs beside this one.
  if (buff) buff->SetApplierId(2, i);
  return buff;
}

int UnitManager::UpgradeUnit(int i) {
  if (!ValidDeckIndex(i)) return 0;
  const int kind = battleDeck[i].index;
  const int level = IncreasePowerUpLevel(i);
  const ArenaModifierState& modifier = context_.Match().CurrentModifier();
  // One buff object for the whole card: each unit adds it once and gives it back after the duration.
  const std::shared_ptr<Buff> upgradeBuff =
      UpgradeUnitDamageBuff(modifier.Is(ModifierTypes::POWER_OF_UPGRADE), i);
  const float duration = modifier.Value("effect_duration");
  UnitBuffPort& buffs = context_.Buffs();
  unitUpgradeHappened = true;
  // A copy of the active list, so rules that run in the loop can't disturb the iteration.
  const std::vector<Unit*> active = board_.ActiveUnits();
  for (Unit* u : active) {
    if (u->Index() != kind) continue;
    // The aura and the Clock's buffs come off at the old level and return after the new one is
    // set; otherwise values computed for the old level would remain.
    ProcessAuraRemoval(*u);
    const bool clocksTaken = buffs.RemoveClockBuffs(*u);
    u->SetUnitUpgradeLevel(kind, level, false);
    ProcessSpecialUnitsAndApplyAuras(*u);
    ProcessSpecialUnits(MakeRecord(*u, kind, kind), nullptr);
    // Given again only if some were removed, so a unit that had none doesn't gain any.
    if (clocksTaken) buffs.ApplyClockBuffs(*u);
    if (upgradeBuff) {
      buffs.AddBuff(*u, upgradeBuff);
      // The callback shares ownership of the buff, so the very object that was added is still
      // there to be removed. Each unit has its own timer, in unscaled time.
      Later(duration, true, [this, u, upgradeBuff] { context_.Buffs().RemoveBuff(*u, upgradeBuff, false); });
    }
  }
  unitUpgradeHappened = false;
  return level;
}

void UnitManager::ReconnectionSetPowerUpLevels(std::span<const int> levels) {
  // A list of the wrong length is dropped whole; in a proper one each level is brought into the
  // permitted range.
  if (levels.size() != 5) return;
  for (int i = 0; i < 5; ++i)
    battleDeck[i].powerUpLevel = std::clamp(levels[i], core::Constants::POWERUP_LEVEL_MIN,
                                            core::Constants::POWERUP_LEVEL_MAX);
}

// ---- dispatch ----

bool UnitManager::CheckIndexesAny(const SpecialUnit& r1, const SpecialUnit* r2, int kind) {
  // A kind that left matters as much as one that arrived, because the units of that kind still
  // standing may need new values. r2 is null except for a switch.
  if (r1.newIndex == kind || r1.oldIndex == kind) return true;
  return r2 && (r2->newIndex == kind || r2->oldIndex == kind);
}

void UnitManager::ProcessSpecialUnitsAndApplyAuras(Unit& unit) {
  // The sums come first, so the unit's own rules work with totals that already include the change.
  UpdateTotalUnitMergeLevels();
  Rules().ProcessUnitRules(*this, unit);
}

// The first three rules run only when their kind came or went; the rest run on each change while
// their kind is in the deck. With all of them in the deck, a Cobra turning into a Bolt still runs
// Cyborc, Seer, Hermit and the Voodoo rule.
void UnitManager::ProcessSpecialUnits(const SpecialUnit& r1, const SpecialUnit* r2) {
  if (isGnomiesInDeck && CheckIndexesAny(r1, r2, K(UnitName::GNOMIES))) Rules().Gnomies(*this);
  if (isDwarvesInDeck && CheckIndexesAny(r1, r2, K(UnitName::SEVEN_DWARVES))) Rules().SevenDwarves(*this);
  if (isBlackjackInDeck && CheckIndexesAny(r1, r2, K(UnitName::BLACKJACK))) Rules().Blackjack(*this);
  if (isCyborcInDeck) {
    Rules().Cyborc(*this, r1);
    if (r2) Rules().Cyborc(*this, *r2);
  }
  if (isSeerInDeck) Rules().Seer(*this);
  if (isHermitInDeck) Rules().Hermit(*this);
  if (isVoodooIndeck) Rules().VoodooSecondAbility(*this);
}

void UnitManager::ProcessSingleSpecialUnit(Unit& unit) {
  if (unit.Index() != K(UnitName::RANKED_OFFICER)) return;
  Rules().RankedOfficer(*this, unit);
  // Sent after the rule has run, so the server's own attack value is settled before clients are
  // told.
  if (context_.role.serverActive) context_.Network().RpcSetRankedOfficerAttack(userIndex_, unit.TowerIndex());
}

void UnitManager::ProcessOnSummonEffectUnits(Unit& unit, int additionalMana) {
  switch (unit.Index()) {
    case K(UnitName::CYBORC):
    case K(UnitName::PALADIN):
    case K(UnitName::MANIAC):
    case K(UnitName::CHAMELEON):
    case K(UnitName::PEACEMAKER): Rules().OnSummonEffect(*this, unit, additionalMana); break;
    default: break;
  }
}

void UnitManager::ProcessOnSummonBuffEffects(Unit& unit, const std::map<int, float>* summonBuffs) {
  if (!summonBuffs) return;
  for (const auto& [kind, value] : *summonBuffs) {
    // The hooks may put other kinds into the map; they have no effect at this point.
    if (kind != K(UnitName::JOKER)) continue;
    // Added to the 0 that RemoveDebuffsAndReset left when the unit was loaded.
    unit.SpeedBuff += value;
    unit.isJokerBuffed = true;
    if (context_.role.serverActive) context_.Network().SetJokerBuff(userIndex_, unit.TowerIndex(), true);
  }
}

void UnitManager::ProcessOnDestroyEffectUnits(Unit& unit) {
  switch (unit.Index()) {
    case K(UnitName::MANA_MAMA):
    case K(UnitName::MANIAC): Rules().OnDestroyEffect(*this, unit); break;
    // A Totem's aura is removed here and again when the unit is reloaded, demoted or destroyed, so
    // RemoveAura has to tolerate a second call.
    case K(UnitName::TOTEM): Rules().RemoveAura(*this, unit); break;
    default: break;
  }
}

// Chooses by the unit's present kind, so it must run before that kind is replaced. A Clock goes
// out as an event instead of through the rules.
void UnitManager::ProcessAuraRemoval(Unit& unit) {
  switch (unit.Index()) {
    case K(UnitName::POM_POM_DEMON):
    case K(UnitName::PRAYING_MANTIS):
    case K(UnitName::BLACK_WIDOW):
    case K(UnitName::WEREWOLF):
    case K(UnitName::TOTEM): Rules().RemoveAura(*this, unit); break;
    case K(UnitName::CLOCK): RemoveClockEvent.Raise(userIndex_ == 0, unit); break;
    default: break;
  }
}

bool UnitManager::isFirstAwakenActive(const UnitModel& model) const {
  // Tested before the lookup, so a model without awakenings, such as an empty one, doesn't set off
  // the missing-card report.
  if (!model.is_awakeable) return false;
  // The first awakening works from rank 3, the second from rank 5.
  return GetBattleDeckElementByUnitIndex(model.index).rankLevel > 2;
}

bool UnitManager::isSecondAwakenActive(const UnitModel& model) const {
  if (!model.is_awakeable) return false;
  return GetBattleDeckElementByUnitIndex(model.index).rankLevel > 4;
}

// ---- match-state hooks ----

void UnitManager::SetIsPlaying(bool playing) {
  isPlaying = playing;
  // Stopping play cancels this spell for good, while the other spells are merely paused and go on
  // later.
  if (!playing) CancelExecutionerSpell();
  PlayPauseArenaModifierTween(playing);
  // The kinds' timers and the spells in flight wait for play with the
  // attacks; a unit paused on its own stays paused.
  spells.SetPaused(!playing);
  // Goes to all units, empty ones too, so a slot filled during the stop already has the flag.
  // Timers are handled below for active units only.
  for (Unit* u : units_) u->SetPlayStopped(!playing);
  for (Unit* u : board_.ActiveUnits()) {
    if (playing) {
      u->StartTime();
      if (!u->IsAnimatorPaused) u->ContinueTimer();
    } else {
      u->CalculateAndSendTime();
      u->PauseTimer();
    }
  }
}

// Clears the local board for the state that follows a reconnection. Nothing is sent and no kind
// rules run.
void UnitManager::ReconnectionClear() {
  if (board_.IsBoardEmpty()) return;
  for (Unit* u : units_) {
    RemoveDebuffsAndReset(*u);
    u->ForceDeactivateUnit();
  }
}

void UnitManager::GameEndClear() {
  // Units stay on the board; just their CanBeMerged flag is taken away.
  if (board_.IsBoardEmpty()) return;
  for (Unit* u : units_) u->CanBeMerged = false;
}

void UnitManager::SetCurseAlgorithm(float duration, float curseChance, int curseOwnerIndex) {
  // The first curse settings stay; a later call is ignored even with other values.
  if (curse_) return;
  curse_ = std::make_unique<CurseAlgorithm>(*this, duration, curseChance, curseOwnerIndex);
  curse_->SetSpreadSequence([this](Unit& from, Unit& to, float partialHackValue, bool isCursed,
                                   float hackHitChance) {
    // The algorithm reports source then target, while the sequence takes the target first, hence
    // the swapped arguments. On a pure client the spread does nothing.
    if (context_.role.serverActive) VoodooWitchSpreadSequence(to, from, partialHackValue, isCursed, hackHitChance);
  });
}

void UnitManager::ReconnectionSetSlotBuffs(int buffType, std::span<const int> slotIndexes) {
  // A type of -1 means no slot buff, so an empty record leaves the slots untouched.
  if (buffType == -1 || slotIndexes.empty()) return;
  for (int index : slotIndexes) board_.BuffSlot(index, buffType, &context_.Match().CurrentModifier());
}

}  // namespace battle::units
