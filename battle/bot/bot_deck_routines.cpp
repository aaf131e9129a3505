// The deck routines of the Seven Dwarves and Rage decks: ordered chains of
// the tactics, each ending the tick at the first try that acts.
#include "battle/bot/bot_manager.h"

namespace battle::bot {

namespace {
using core::UnitName;
int K(UnitName n) { return static_cast<int>(n); }
}  // namespace

// ---- common tries ----

bool BotManager::DebuffCounterTry() { return _debuffCounterStrategy && _debuffCounterStrategy->ApplyStrategy(); }

bool BotManager::HackedMergeTry() { return Units().size() >= 2 && TryMergeHackedUnit() && TryUnitMerge(); }

bool BotManager::ClockMergeTry() { return opponentHasClock && TryClockMerge(); }

bool BotManager::OntoTry(int draggedKind, int targetKind) {
  return TryUnitToUnitMerge(draggedKind, targetKind) && TryUnitMerge();
}

bool BotManager::TransformerTry(int exceptKind) {
  return deck.isTransformerInDeck && TryTransformerMergeExceptGiven(exceptKind) && TryUnitMerge();
}

bool BotManager::NurseTry(int kind) {
  if (!deck.isNurseInDeck) return false;
  if (TryNurseBuffUnit(kind) && TryNurseMerge()) return true;
  return FindNurseMergeablesForHighestDPSUnit() && TryNurseMerge();
}

bool BotManager::SummonTry() { return match_->BotSummon(botUserIndex, canSummon); }

bool BotManager::PowerUpTillTry(int kind, int maxPowerUp, int rank) {
  return CheckUnitOnBotBoard(kind) && FindUpgradeCountForUnit(kind) <= maxPowerUp &&
         TryUpgradeSpecificUnitTillRank(kind, rank);
}

bool BotManager::RunDeckRoutine(DeckRoutine routine) {
  lastRoutine = routine;
  switch (routine) {
    case DeckRoutine::DecideSevenDwarfesMove: return DecideSevenDwarfesMove();
    case DeckRoutine::DecideRageMove: return DecideRageMove();
    default:
      // The routines not built yet play the general move.
      return GeneralBotMove();
  }
}

// ---- Seven Dwarves ----

bool BotManager::DecideSevenDwarfesMove() {
  const int dwarves = K(UnitName::SEVEN_DWARVES);
  if (DebuffCounterTry() || HackedMergeTry() || ClockMergeTry()) return true;
  if (OntoTry(K(UnitName::MENTOR), dwarves)) return true;
  if (deck.isRankedOfficerInDeck && OntoTry(K(UnitName::MENTOR), K(UnitName::RANKED_OFFICER))) return true;
  if (TrySupportMerge(false, false) || TryMergeExcessiveSupporters(false, false) || TryUpgradeSideAttackers() ||
      NurseTry(dwarves))
    return true;
  // Repositioning has its own rules, not part of this routine yet.
  const int n = FindUnitCountForUnit(dwarves);
  if (!(n >= 7 && MyEnemyCount > 5)) {
    if (DebuffCounterTry()) return true;
    if (n <= 6 && TransformerTry(dwarves)) return true;
    if (n <= 6) {
      isSevenDwarfsRearreanged = true;
      bool mergeOthers = true;
      if (Units().size() <= 14) {
        if (SummonTry() || UseHeroSpell()) return true;
        mergeOthers = CheckBotEnemyCompletionPercentage(0.5f);
      }
      if (mergeOthers) {
        if (MergeStep(FindMergeablesExceptGivenList({K(UnitName::CHAMELEON), dwarves}))) return true;
        if (MergeStep(FindMergeablesExceptGiven(dwarves))) return true;
      }
    }
  }
  if (RegularSevenDwarfMergeActions(n)) return true;
  return UseHeroSpell();
}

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
  if (!isSevenDwarfesJustFound && isSevenDwarfsRearreanged) {
    isSevenDwarfesJustFound = true;
    isSevenDwarfsRearreanged = false;
    Invoke("SetIsJustFoundSevenDwarfes", 5.0f, [this] { SetIsJustFoundSevenDwarfes(); });
  }
  if (match_->IsBossPhase() || isSevenDwarfesJustFound) return false;
  const float mine = match_->EnemyCompletion(botUserIndex);
  if (CheckBotEnemyCompletionPercentage(0.55f) && mine > lastSevenDwarfEnemyPos) {
    lastSevenDwarfEnemyPos = mine;
  } else {
    lastSevenDwarfEnemyPos = 0;
    if (timeSinceGameStart >= 140 || !CheckIfHasEnoughManaToXSummon() ||
        CheckBotEnemyCompletionPercentage(RandomFloat(0.25f, 0.35f)))
      return false;
  }
  if (!MergeStep(FindMergeableGiven(dwarves, 5))) return false;
  isSevenDwarfsRearreanged = true;
  return true;
}

// ---- Rage ----

bool BotManager::DecideRageMove() {
  const int rage = K(UnitName::RAGE), cobra = K(UnitName::COBRA), boneBreaker = K(UnitName::BONE_BREAKER);
  if (DebuffCounterTry()) return true;
  if (timeSinceGameStart < 140 && !_rageForceSummon && RageFirstWaveLogic()) return true;
  // Repositioning has its own rules, not part of this routine yet.
  if (TryMergeExcessiveSupporters(false, false) || HackedMergeTry() || TrySupportMerge(false, false) ||
      TryMergeExcessiveSupporters(false, false) || TryUpgradeSideAttackers() || ClockMergeTry() || UseHeroSpell() ||
      TransformerTry(rage) || NurseTry(rage))
    return true;
  const int s = FindMergeRankForUnit(rage);
  const int n = FindUnitCountForUnit(rage);
  if (PowerUpTillTry(cobra, 4, 3)) return true;
  if (CheckBotEnemyCompletionPercentage(0.75f)) {
    if (!CheckIfBotHasXLessMergeCount(1) && MergeStep(FindMergeableWithGivenRankExceptGiven(rage, 2))) return true;
    if (SummonTry()) return true;
  }
  if (s > 1 && CheckIfBotHasXLessMergeCount(1)) {
    if (FindUpgradeCountForUnit(rage) <= 1 && TryUpgradeSpecificUnit(rage)) return true;
    if (s > 3) {
      if (FindUpgradeCountForUnit(rage) <= 2 && TryUpgradeSpecificUnit(rage)) return true;
      if (s > 5 && TryUpgradeSpecificUnit(rage)) return true;
    }
  }
  if (FindUpgradeCountForUnit(rage) == 5 && PowerUpTillTry(boneBreaker, 5, 3)) return true;
  const bool full = BotBoard().IsBoardFull();
  if ((n == 0 && Units().size() < 4) || (CheckIfBotHasXLessMergeCount(3) && !full)) {
    SummonTry();
    return true;
  }
  if (CheckIfBotHasXLessMergeCount(2) && MyEnemyCount > 12 && MyEnemyCount > OpponentEnemyCount && !full &&
      SummonTry())
    return true;
  const bool firstWave = timeSinceGameStart < 140;
  if (CheckIfBotHasXLessMergeCount(1)) {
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
  if (CheckBotEnemyCompletionPercentage(0.8f)) {
    _rageForceSummon = true;  // for the rest of the match
    return false;
  }
  if (TryMergeExcessiveSupporters(false, false) || NurseTry(rage)) return true;
  const bool hasRage = CheckUnitOnBotBoard(rage);
  if ((!hasRage && (CheckIfBotHasXLessMergeCount(0) || (CheckBotHasEqualMergeCount() && !CheckUnitOnOpponentBoard(rage))) &&
       SummonTry()) ||
      (CheckIfBotHasXLessMergeCount(2) && CheckBotEnemyCompletionPercentage(0.65f) && SummonTry())) {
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
  if (MyEnemyCount <= 9 && CheckUnitOnBotBoard(cobra)) {
    PowerUpTillTry(cobra, 4, 3);
  } else if (CheckIfBotHasXLessMergeCount(1) && hasRage) {
    if (!PowerUpTillTry(rage, 4, 3)) PowerUpTillTry(boneBreaker, 4, 3);
  }
  return true;  // the first wave's tick is claimed even when nothing was done
}

bool BotManager::PlagueLogic() {
  const int dentist = K(UnitName::PLAGUEDENTIST);
  if (CheckBotEnemyCompletionPercentage(0.75f)) return false;
  if (timeSinceGameStart >= 140) return true;
  if (CheckUnitOnBotBoard(dentist) && Units().size() == 1 && SummonTry()) return true;
  if (CheckBotEnemyCompletionPercentage(0.65f) && SummonTry()) return true;
  if (CheckUnitOnBotBoard(K(UnitName::RAGE)) && MyEnemyCount < OpponentEnemyCount) return true;
  if (CheckIfBotHasXLessMergeCount(3) && SummonTry()) return true;
  if (CheckBotEnemyCompletionPercentage(0.5f) && CheckIfBotHasXLessMergeCount(2) && SummonTry()) return true;
  // Both power-ups may be asked for in one tick.
  PowerUpTillTry(dentist, 4, 3);
  PowerUpTillTry(K(UnitName::COWBOY), 4, 3);
  return true;
}

}  // namespace battle::bot
