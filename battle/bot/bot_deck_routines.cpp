// The deck routines (Seven Dwarves, Rage, Seer, Paladin, Blackjack, Maniac
// and the very-beginner routine): ordered chains of the tactics, each ending the
// tick at the first try that acts.
#include "battle/bot/bot_manager.h"

namespace battle::bot {

namespace {
using core::UnitName;
}  // namespace

// ---- common tries ----

bool BotManager::DebuffCounterTry() { return _debuffCounterStrategy && _debuffCounterStrategy->ApplyStrategy(); }

// Most tries have this shape: a search stages a pair, then TryUnitMerge carries it out. The result
// is true only if both succeed, so a failed merge lets the chain go on.
bool BotManager::HackedMergeTry() { return Units().size() >= 2 && TryMergeHackedUnit() && TryUnitMerge(); }

bool BotManager::ClockMergeTry() { return opponentHasClock && TryClockMerge(); }

bool BotManager::OntoTry(int draggedKind, int targetKind) {
  return TryUnitToUnitMerge(draggedKind, targetKind) && TryUnitMerge();
}

bool BotManager::TransformerTry(int exceptKind) {
  return deck.isTransformerInDeck && TryTransformerMergeExceptGiven(exceptKind) && TryUnitMerge();
}

// The given kind is served first. If no nurse merge comes of it, the unit with the highest damage
// is tried before giving up.
bool BotManager::NurseTry(int kind) {
  if (!deck.isNurseInDeck) return false;
  if (TryNurseBuffUnit(kind) && TryNurseMerge()) return true;
  return FindNurseMergeablesForHighestDPSUnit() && TryNurseMerge();
}

bool BotManager::SummonTry() { return match_->BotSummon(botUserIndex, canSummon); }

// The limit is inclusive: with maxPowerUp 4, a kind with 4 upgrades may still get one and a kind
// with 5 may not.
bool BotManager::PowerUpTillTry(int kind, int maxPowerUp, int rank) {
  return CheckUnitOnBotBoard(kind) && FindUpgradeCountForUnit(kind) <= maxPowerUp &&
         TryUpgradeSpecificUnitTillRank(kind, rank);
}

// Seven Dwarves carry their rage in a flag of their own, so the flag to read depends on the kind.
int BotManager::EnragedCount(int kind) const {
  int n = 0;
  for (const Unit* u : Units()) {
    if (u->Index() != kind) continue;
    if (kind == K(UnitName::SEVEN_DWARVES) ? u->kindState.dwarfEnraged : u->kindState.isEnraged) ++n;
  }
  return n;
}

// Does nothing below `count` units. Above that, a kind with at most one upgrade is powered up
// first, and merging comes only when that did not act.
bool BotManager::SideKindTry(int kind, int count) {
  if (FindUnitCountForUnit(kind) < count) return false;
  if (FindUpgradeCountForUnit(kind) <= 1 && TryUpgradeSpecificUnit(kind)) return true;
  return MergeGiven(kind);
}

// The routine is recorded before anything can return, so lastRoutine is right even on a tick spent
// on a merge after the boss.
bool BotManager::RunDeckRoutine(DeckRoutine routine) {
  lastRoutine = routine;
  using R = DeckRoutine;
  // The pairs collected after a boss phase go first while they are fresh.
  if (routine != R::DecideVeryBeginnerNextMove && isBossJustKilled && TryMergeAfterBoss()) return true;
  switch (routine) {
    case R::GeneralBotMove: return GeneralBotMove();
    case R::DecideVeryBeginnerNextMove: return DecideVeryBeginnerNextMove();
    case R::DecidePeaceMakerSevenDwarfesMove: return DecidePeaceMakerSevenDwarfesMove();
    case R::DecideSevenDwarfesMove: return DecideSevenDwarfesMove();
    case R::DecidePeaceMakerCyborcMove: return DecidePeaceMakerCyborcMove();
    case R::DecideSwitcherooCyborcMoves: return DecideSwitcherooCyborcMoves();
    case R::DecideCyborcMoves: return DecideCyborcMoves();
    case R::DecideRageMove: return DecideRageMove();
    case R::DecideGnomiesMove: return DecideGnomiesMove();
    case R::DecideSeerMove: return DecideSeerMove();
    case R::DecidePaladinMove: return DecidePaladinMove();
    case R::DecidePeaceMakerSwitcherooMove: return DecidePeaceMakerSwitcherooMove();
    case R::DecideLowArenaPeacemakerJokerMove: return DecideLowArenaPeacemakerJokerMove();
    case R::DecideChefMove: return DecideChefMove();
    case R::DecideNinjaCoopMove: return DecideNinjaCoopMove();
    case R::DecideBlackJackMove: return DecideBlackJackMove();
    case R::DecideUberSevenDwarfesMove: return DecideUberSevenDwarfesMove();
    case R::DecideAwakenedUberSevenMentorMoves: return DecideAwakenedUberSevenMentorMoves();
    case R::DecideAwakenedUberSevenDwarfesMove: return DecideAwakenedUberSevenDwarfesMove();
    case R::DecideAwakenedUberMentorCyborcMoves: return DecideAwakenedUberMentorCyborcMoves();
    case R::DecideUberCyborcMoves: return DecideUberCyborcMoves();
    case R::DecideUberRageMove: return DecideUberRageMove();
    case R::DecideUberGnomiesMove: return DecideUberGnomiesMove();
    case R::DecideUberSeerMove: return DecideUberSeerMove();
    case R::DecideAwakenedUberMentorPaladinMove: return DecideAwakenedUberMentorPaladinMove();
    case R::DecideUberPaladinMove: return DecideUberPaladinMove();
    case R::DecideUberDisruptersMove: return DecideUberDisruptersMove();
    case R::DecideUberBabayagaMove: return DecideUberBabayagaMove();
    case R::DecideAwakenedUberBlizzardMove: return DecideAwakenedUberBlizzardMove();
  }
  // Reached only by a value without a case. The switch has no default, so compilers can warn about
  // an enumerator that was left out.
  return GeneralBotMove();
}

// ---- Seven Dwarves ----

bool BotManager::DecideSevenDwarfesMove() {
  // The chain runs from countering debuffs and supporting merges to filling the board, and only
  // then touches the dwarves themselves. Each try that acts ends the tick, so the counts taken
  // further down still match the board.
  const int dwarves = K(UnitName::SEVEN_DWARVES);
  if (DebuffCounterTry() || HackedMergeTry() || ClockMergeTry()) return true;
  if (OntoTry(K(UnitName::MENTOR), dwarves)) return true;
  if (deck.isRankedOfficerInDeck && OntoTry(K(UnitName::MENTOR), K(UnitName::RANKED_OFFICER))) return true;
  if (TrySupportMerge(false, false) || TryMergeExcessiveSupporters(false, false) || TryUpgradeSideAttackers() ||
      NurseTry(dwarves) || CheckForRepositionLogics())
    return true;
  const int n = FindUnitCountForUnit(dwarves);
  // Seven or more dwarves with more than five enemies skip the build-up and go straight to the
  // dwarf merges.
  if (!(n >= 7 && MyEnemyCount > 5)) {
    if (DebuffCounterTry()) return true;
    if (n <= 6 && TransformerTry(dwarves)) return true;
    if (n <= 6) {
      // Notes that the set of seven is incomplete, so that reaching seven again starts a new
      // holding time in RegularSevenDwarfMergeActions.
      isSevenDwarfsRearreanged = true;
      bool mergeOthers = true;
      // With up to 14 units a summon or the hero spell goes first, and other kinds are merged only
      // if the 0.5 completion check holds. With more units the merge is tried at once, to make
      // room.
      if (Units().size() <= 14) {
        if (SummonTry() || UseHeroSpell()) return true;
        mergeOthers = CheckBotEnemyCompletionPercentage(0.5f);
      }
      if (mergeOthers) {
        // Chameleons are spared in the first search and given up only when it leads to no merge.
        if (MergeStep(FindMergeablesExceptGivenList({K(UnitName::CHAMELEON), dwarves}))) return true;
        if (MergeStep(FindMergeablesExceptGiven(dwarves))) return true;
      }
    }
  }
  if (RegularSevenDwarfMergeActions(n)) return true;
  return UseHeroSpell();
}

// Three cases by count: more than seven merges the surplus, fewer than seven does nothing, and
// exactly seven is powered up and held until the conditions below allow a merge.
bool BotManager::RegularSevenDwarfMergeActions(int sevenDwarfesCount) {
  const int dwarves = K(UnitName::SEVEN_DWARVES);
  if (sevenDwarfesCount > 7) {
    isSevenDwarfsRearreanged = true;
    if (MergeStep(FindMergeableGiven(dwarves, 5))) return true;
    return MergeStep(FindMergeablesExceptGiven(dwarves));
  }
  if (sevenDwarfesCount < 7) return false;
  SendPatternFoundEmote();
  if (TryUpgradeSpecificUnit(dwarves)) return true;
  // Starts the hold once per newly found seven. Clearing isSevenDwarfsRearreanged keeps the
  // following ticks from scheduling the callback again; it is set once more when the count changes
  // or two dwarves are merged.
  if (!isSevenDwarfesJustFound && isSevenDwarfsRearreanged) {
    isSevenDwarfesJustFound = true;
    isSevenDwarfsRearreanged = false;
    Invoke("SetIsJustFoundSevenDwarfes", 5.0f, [this] { SetIsJustFoundSevenDwarfes(); });
  }
  if (match_->IsBossPhase() || isSevenDwarfesJustFound) return false;
  const float mine = match_->EnemyCompletion(botUserIndex);
  // The set is broken up when the enemies have advanced since the last such tick. With 0.60
  // stored, 0.62 passes and is stored. With 0.58 the stored value drops to 0, so on the next tick
  // 0.58 counts as an advance.
  if (CheckBotEnemyCompletionPercentage(0.55f) && mine > lastSevenDwarfEnemyPos) {
    lastSevenDwarfEnemyPos = mine;
  } else {
    lastSevenDwarfEnemyPos = 0;
    // Without such an advance a merge is still possible early in the match, if there is mana for
    // summons and the enemies are below a threshold drawn anew on each call.
    if (timeSinceGameStart >= 140 || !CheckIfHasEnoughManaToXSummon() ||
        CheckBotEnemyCompletionPercentage(RandomFloat(0.25f, 0.35f)))
      return false;
  }
  if (!MergeStep(FindMergeableGiven(dwarves, 5))) return false;
  // Set only after a merge was really made; a failed one leaves the set of seven as it was.
  isSevenDwarfsRearreanged = true;
  return true;
}

// ---- Rage ----

bool BotManager::DecideRageMove() {
  const int rage = K(UnitName::RAGE), cobra = K(UnitName::COBRA), boneBreaker = K(UnitName::BONE_BREAKER);
  if (DebuffCounterTry()) return true;
  // Before time 140 the first-wave logic normally claims the tick, and the rest of this routine is
  // reached only when it returns false or has been switched off by _rageForceSummon.
  if (timeSinceGameStart < 140 && !_rageForceSummon && RageFirstWaveLogic()) return true;
  if (TryMergeExcessiveSupporters(false, false) || HackedMergeTry() || TrySupportMerge(false, false) ||
      TryMergeExcessiveSupporters(false, false) || TryUpgradeSideAttackers() || CheckForRepositionLogics() ||
      ClockMergeTry() || UseHeroSpell() ||
      TransformerTry(rage) || NurseTry(rage))
    return true;
  const int s = FindMergeRankForUnit(rage);
  const int n = FindUnitCountForUnit(rage);
  if (PowerUpTillTry(cobra, 4, 3)) return true;
  // Under pressure, merging the other kinds comes before a summon; if neither works the routine
  // goes on to power-ups.
  if (CheckBotEnemyCompletionPercentage(0.75f)) {
    if (!CheckIfBotHasXLessMergeCount(1) && MergeStep(FindMergeableWithGivenRankExceptGiven(rage, 2))) return true;
    if (SummonTry()) return true;
  }
  // The higher the merge rank, the more power-ups are allowed: at most one existing upgrade for
  // ranks 2 and 3, two for 4 and 5, and no limit here from 6. At rank 4 with two upgrades the
  // first test fails and the second one asks.
  if (s > 1 && CheckIfBotHasXLessMergeCount(1)) {
    if (FindUpgradeCountForUnit(rage) <= 1 && TryUpgradeSpecificUnit(rage)) return true;
    if (s > 3) {
      if (FindUpgradeCountForUnit(rage) <= 2 && TryUpgradeSpecificUnit(rage)) return true;
      if (s > 5 && TryUpgradeSpecificUnit(rage)) return true;
    }
  }
  if (FindUpgradeCountForUnit(rage) == 5 && PowerUpTillTry(boneBreaker, 5, 3)) return true;
  const bool full = BotBoard().IsBoardFull();
  // The tick is claimed whether or not the summon works, so no later step spends the mana it
  // needs.
  if ((n == 0 && Units().size() < 4) || (CheckIfBotHasXLessMergeCount(3) && !full)) {
    SummonTry();
    return true;
  }
  if (CheckIfBotHasXLessMergeCount(2) && MyEnemyCount > 12 && MyEnemyCount > OpponentEnemyCount && !full &&
      SummonTry())
    return true;
  const bool firstWave = timeSinceGameStart < 140;
  if (CheckIfBotHasXLessMergeCount(1)) {
    // During the first wave Cobra and Bone Breaker are left out of the merge as well as Rage;
    // afterwards only Rage is protected.
    if (MergeStep(firstWave ? FindMergeablesExceptGivenList({rage, cobra, boneBreaker}) : FindMergeablesExceptGiven(rage)))
      return true;
    if (MyEnemyCount > 8 && MyEnemyCount > OpponentEnemyCount && !full && SummonTry()) return true;
  } else {
    if (MergeStep(firstWave ? FindMergeablesExceptGivenList({rage, cobra}) : FindMergeablesExceptGiven(rage)))
      return true;
    if (s < 2 && !full && !CheckUnitOnBotBoard(cobra) && SummonTry()) return true;
    if ((MyEnemyCount > 13 || (CheckBotEnemyCompletionPercentage(RandomFloat(0.75f, 0.85f)) && CheckBotEnemyCompletion())) &&
        SummonTry())
      return true;
  }
  // Below a full board the bot keeps its mana.
  if (!full) return false;
  if (deck.isNurseInDeck && FindNurseMergeablesForHighestDPSUnit() && TryNurseMerge()) return true;
  return MergeStep(FindMergeablesExceptGiven(rage));
}

bool BotManager::RageFirstWaveLogic() {
  const int rage = K(UnitName::RAGE), cobra = K(UnitName::COBRA), boneBreaker = K(UnitName::BONE_BREAKER);
  // Returning false hands the same tick to the rest of DecideRageMove, which can then summon and
  // merge freely.
  if (CheckBotEnemyCompletionPercentage(0.8f)) {
    _rageForceSummon = true;  // for the rest of the match
    return false;
  }
  if (TryMergeExcessiveSupporters(false, false) || NurseTry(rage)) return true;
  const bool hasRage = CheckUnitOnBotBoard(rage);
  if ((!hasRage && (CheckIfBotHasXLessMergeCount(0) || (CheckBotHasEqualMergeCount() && !CheckUnitOnOpponentBoard(rage))) &&
       SummonTry()) ||
      (CheckIfBotHasXLessMergeCount(2) && CheckBotEnemyCompletionPercentage(0.65f) && SummonTry())) {
    // Paces the summons: the pause is set only after a summon that worked, and is twice as long
    // here as in the next block.
    PauseBotSummonLogic(1.0f);
    return true;
  }
  if ((Units().empty() || CheckIfBotHasXLessMergeCount(2) ||
       (CheckBotEnemyCompletionPercentage(0.65f) && MyEnemyCount > OpponentEnemyCount)) &&
      SummonTry()) {
    PauseBotSummonLogic(0.5f);
    return true;
  }
  if (deck.isPlagueDentistDeck && PlagueLogic()) return true;
  // The results are ignored because the tick is claimed anyway. Bone Breaker gets its chance only
  // when Rage was not powered up, which keeps this to one power-up.
  if (MyEnemyCount <= 9 && CheckUnitOnBotBoard(cobra)) {
    PowerUpTillTry(cobra, 4, 3);
  } else if (CheckIfBotHasXLessMergeCount(1) && hasRage) {
    if (!PowerUpTillTry(rage, 4, 3)) PowerUpTillTry(boneBreaker, 4, 3);
  }
  return true;  // the first wave's tick is claimed even when nothing was done
}

// False comes back only when the 0.75 check holds, and the caller then goes on to its own
// power-ups. Every other path claims the tick.
bool BotManager::PlagueLogic() {
  const int dentist = K(UnitName::PLAGUEDENTIST);
  if (CheckBotEnemyCompletionPercentage(0.75f)) return false;
  if (timeSinceGameStart >= 140) return true;
  if (CheckUnitOnBotBoard(dentist) && Units().size() == 1 && SummonTry()) return true;
  if (CheckBotEnemyCompletionPercentage(0.65f) && SummonTry()) return true;
  // With Rage on the board and fewer enemies than the opponent, the tick is claimed without doing
  // anything, which saves mana.
  if (CheckUnitOnBotBoard(K(UnitName::RAGE)) && MyEnemyCount < OpponentEnemyCount) return true;
  if (CheckIfBotHasXLessMergeCount(3) && SummonTry()) return true;
  if (CheckBotEnemyCompletionPercentage(0.5f) && CheckIfBotHasXLessMergeCount(2) && SummonTry()) return true;
  // One board action a tick: the Cowboy's power-up waits for a tick in
  // which the Plague Dentist's is not asked for.
  if (!PowerUpTillTry(dentist, 4, 3)) PowerUpTillTry(K(UnitName::COWBOY), 4, 3);
  return true;
}

// ---- very beginner ----

// Never powers up and never casts its hero spell.
bool BotManager::DecideVeryBeginnerNextMove() {
  const size_t board = Units().size();
  // Four units without an attacker would do no damage, so a merge is tried to change the line-up
  // before the summon rule below.
  if (board == 4 && currentDamageUnitCount == 0) {
    if (TrySupportMerge(false, false)) return true;
    if (MergeStep(GetLowestAttackMergeables())) return true;
  }
  // Up to five units it summons freely; from 6 to 14 only if the merge-count check holds; from 15
  // on it does nothing.
  if (board <= 5 || (board <= 14 && CheckIfBotHasXLessMergeCount(1))) return SummonTry();
  return false;
}

// ---- Seer ----

bool BotManager::DecideSeerMove() {
  // An odd count is the goal. With 3 or 5 Seers the power-up is tried first; with 6 a summon may
  // bring the seventh. Up to four a summon is allowed either way, so a refused power-up at 3 still
  // leads to one.
  const int seer = K(UnitName::SEER);
  const size_t board = Units().size();
  const bool full = BotBoard().IsBoardFull();
  if (board <= 2 && SummonTry()) return true;
  if (DebuffCounterTry()) return true;
  if (HackedMergeTry() || ClockMergeTry() || TrySupportMerge(false, false) ||
      TryMergeExcessiveSupporters(false, false) || TryUpgradeSideAttackers())
    return true;
  const int n = FindUnitCountForUnit(seer);
  if (FindMergeRankForUnit(seer) <= 4 && board >= 11 && MergeStep(FindMergeablesExceptGiven(seer))) return true;
  // An odd number of Seers is what their power-up pays for.
  if (n % 2 == 1 && n >= 3 && TryUpgradeSpecificUnit(seer)) return true;
  if (n <= 4 && !full && SummonTry()) return true;
  if (n % 2 == 0 && !full && SummonTry()) return true;
  // Reached without Seers only when the summon above failed or the board is full; merging other
  // kinds then gives a new chance.
  if (n == 0 && board >= 10 && MergeStep(FindMergeablesExceptGiven(seer))) return true;
  if (MyEnemyCount > 10) {
    if (!full) {
      // With more than ten enemies the tick is claimed even if the summon fails, so the mana is
      // kept for it.
      SummonTry();
      return true;
    }
    if (n >= 1 && TryUpgradeSpecificUnit(seer)) return true;
    return MergeStep(FindMergeablesExceptGiven(seer));
  }
  return n >= 1 && TryUpgradeSpecificUnit(seer);
}

// ---- Paladin ----

bool BotManager::DecidePaladinMove() {
  const int paladin = K(UnitName::PALADIN);
  if (DebuffCounterTry() || HackedMergeTry() || ClockMergeTry()) return true;
  if (TrySupportMerge(true, false) || TryMergeExcessiveSupporters(true, false) || CheckForRepositionLogics() ||
      UseHeroSpell() || TransformerTry(paladin))
    return true;
  const int n = FindUnitCountForUnit(paladin);
  // The Paladins that are not enraged yet. At least three of them are wanted before any Paladin is
  // merged.
  const int calm = n - EnragedCount(paladin);
  // During a boss phase the merge moves ahead of power-ups and summons, provided there is an enemy
  // on the field.
  if (match_->IsBossPhase() && !isBossKilled && calm >= 3 && MyEnemyCount >= 1 && PaladinMergeLogics()) return true;
  if (n >= 5 && TryUpgradeSpecificUnit(paladin)) return true;
  if (Units().size() <= 9 && SummonTry()) return true;
  return PaladinCompletionSteps(calm);
}

bool BotManager::PaladinCompletionSteps(int calm) {
  const int paladin = K(UnitName::PALADIN), joker = K(UnitName::JOKER), genie = K(UnitName::GENIE);
  const bool full = BotBoard().IsBoardFull();
  // Drawn again on every call, so the point at which Paladins start to be merged varies between
  // 0.3 and 0.4.
  const float t = RandomFloat(0.3f, 0.4f);
  // While the enemies are still far off, Paladins are kept: jokers go onto genies, and a free slot
  // claims the tick for a summon. Only a full board merges, and then other kinds.
  if (!CheckBotEnemyCompletionPercentage(t)) {
    if (deck.isJokerInDeck && OntoTry(joker, genie)) return true;
    if (!full) {
      SummonTry();
      return true;
    }
    return MergeStep(FindMergeablesExceptGiven(paladin));
  }
  if (calm > 2 && PaladinMergeLogics()) return true;
  // A full board merges in place of summoning, as there is no slot for a new unit.
  if (!full ? SummonTry() : MergeStep(FindMergeablesExceptGiven(paladin))) return true;
  return deck.isJokerInDeck && OntoTry(joker, genie);
}

// Short-circuiting matters here: each search runs only after the merge before it has failed, so it
// stages its pair anew. Pairs with a debuffed Paladin go first, and a joker onto any Paladin is
// the last choice.
bool BotManager::PaladinMergeLogics() {
  const int paladin = K(UnitName::PALADIN), joker = K(UnitName::JOKER);
  if (deck.isJokerInDeck) {
    if (TryUnitToUnitMergeWithMergeLevelRule(joker, paladin, 2, true) && TryUnitMerge()) return true;
    if (TryUnitToUnitMergeWithMergeLevelRule(joker, paladin, 2, false) && TryUnitMerge()) return true;
  }
  if (MergeStep(FindMergeableGivenDebuffed(paladin, 2)) || MergeStep(FindMergeableGivenDebuffed(paladin, 3)) ||
      MergeStep(FindMergeableGivenLowest(paladin)) || MergeStep(FindMergeableGivenDebuffed(paladin, 5)))
    return true;
  return deck.isJokerInDeck && OntoTry(joker, paladin);
}

// ---- Blackjack: the Blackjack units' merge levels steered to a sum of 21 ----

bool BotManager::DecideBlackJackMove() {
  const int blackjack = K(UnitName::BLACKJACK);
  if (DebuffCounterTry() || HackedMergeTry() || ClockMergeTry() || TrySupportMerge(true, false) ||
      TryMergeExcessiveSupporters(true, false) || CheckForRepositionLogics() || UseHeroSpell())
    return true;
  const int s = FindMergeRankForUnit(blackjack);
  // Below 21 the steps aim at raising the sum; a power-up is worth its mana only from 11 on.
  if (s < 21) {
    if (OntoTry(K(UnitName::MENTOR), blackjack)) return true;
    if (deck.isJokerInDeck && deck.isGenieInDeck && OntoTry(K(UnitName::JOKER), K(UnitName::GENIE))) return true;
    if (TransformerTry(blackjack)) return true;
    if (s >= 11 && TryUpgradeSpecificUnit(blackjack)) return true;
  }
  if (s == 21 && TryUpgradeSpecificUnit(blackjack)) return true;
  if (s > 21) {
    // The excess decides how high a level may be merged: a sum of 22 allows level 2, 26 allows 6,
    // and from 27 on it stays at 7.
    if (BlackjackMergeLogic(s >= 27 ? 7 : s - 20)) return true;
    if (TryUpgradeSpecificUnit(blackjack)) return true;
  }
  // With a free slot the routine ends at the summon, so other kinds are merged only on a full
  // board and once the 0.5 check holds.
  if (!BotBoard().IsBoardFull()) return SummonTry();
  return CheckBotEnemyCompletionPercentage(0.5f) && MergeStep(FindMergeablesExceptGiven(blackjack));
}

// The level limit applies to the joker and to the first debuffed search. If these find nothing,
// the lowest pair is taken whatever the limit, then a debuffed pair with 5.
bool BotManager::BlackjackMergeLogic(int maxMergeLevel) {
  const int blackjack = K(UnitName::BLACKJACK), joker = K(UnitName::JOKER);
  if (deck.isJokerInDeck && TryUnitToUnitMergeWithMergeLevelRule(joker, blackjack, maxMergeLevel, true) &&
      TryUnitMerge())
    return true;
  if (MergeStep(FindMergeableGivenDebuffed(blackjack, maxMergeLevel)) || MergeStep(FindMergeableGivenLowest(blackjack)) ||
      MergeStep(FindMergeableGivenDebuffed(blackjack, 5)))
    return true;
  return deck.isJokerInDeck && OntoTry(joker, blackjack);
}

// ---- Maniac: the other kinds grow until the Maniacs' merge levels reach 6 ----

bool BotManager::DecideArenaTwoManiacMove() {
  const int maniac = K(UnitName::MANIAC);
  // Four units come first, then a merge if none of them does damage, before any other step can
  // spend the tick.
  if (ForceSummonTillUnitCount(4) || NoDamageUnitStartMerge() || TrySupportMerge(false, false) || ClockMergeTry() ||
      TryMergeExcessiveSupporters(false, false))
    return true;
  if (TryUpgradeSideAttackers() || DebuffCounterTry() || UseHeroSpell() || TryMergeOnlyRankOne() ||
      HackedMergeTry() || ForceSummonTillUnitCount(10))
    return true;
  // Below 6 the Maniacs are left out of the second merge search, and power-ups of other units are
  // the last step, after summons and merges.
  if (FindMergeRankForUnit(maniac) < 6) {
    if (!Full() && SummonTry()) return true;
    if (MergeStep(GetLowestAttackMergeables()) || MergeExcept(maniac)) return true;
    return TryUpgradeHighestAttack() || UpgradeIfMoreThanRankTwo() || TryUpgradeClumpedUnitWithValue(4);
  }
  const int powerUps = FindUpgradeCountForUnit(maniac);
  // With no or one power-up the next is bought at any mana, the third only with more than 1000 in
  // hand, and from three on the mana is kept.
  if (powerUps <= 1 || (match_->PlayerMana(botUserIndex) > 1000 && powerUps <= 2)) return TryUpgradeSpecificUnit(maniac);
  return false;
}

}  // namespace battle::bot
