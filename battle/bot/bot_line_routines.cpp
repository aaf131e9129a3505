// The general difficulty's routines of the Cyborc, PeaceMaker, Chef and
// co-op Ninja decks: ordered chains of the tactics, each ending the tick at
// the first try that acts; a step that stops ends the tick without acting.
#include "battle/bot/bot_kinds.h"
#include "battle/bot/bot_manager.h"

namespace battle::bot {

namespace {
using namespace kinds;
}  // namespace

// The flag is set before sending, so repeated calls on later ticks send nothing while it stays
// set.
void BotManager::CyborcFoundEmote() {
  if (isCyborcFoundEmoteSent) return;
  isCyborcFoundEmoteSent = true;
  SendPatternFoundEmote();
}

// Two rungs on activatedPMMergeLevel: the first allows upgrades up to rank 2, the second without
// that cap. With (1, 5, false) the rungs open at 2 and 6; with (2, 4, true) they open at 2 and 4.
bool BotManager::PeaceMakerPowerUpTry(int above, int stronger, bool atLeast) {
  const bool first = atLeast ? activatedPMMergeLevel >= above : activatedPMMergeLevel > above;
  if (!first) return false;
  if (TryUpgradeSpecificUnitTillRank(kPeaceMaker, 2)) return true;
  const bool second = atLeast ? activatedPMMergeLevel >= stronger : activatedPMMergeLevel > stronger;
  return second && TryUpgradeSpecificUnit(kPeaceMaker);
}

// A value means the tick is over and the caller returns it; nullopt means the caller goes on with
// its own chain. isReadyToChangeLogic acts as a latch: once set, the gate lets every later call
// through.
std::optional<bool> BotManager::PeaceMakerGate(bool fullBoardMergesOthers, int partnerKind) {
  if (activatedPMCount > 2) {
    if (!isReadyToChangeLogic) {
      // Holds the tick until three summons are affordable: at a summon cost of 50, anything under
      // 150 mana waits.
      if (match_->PlayerMana(botUserIndex) < 3 * match_->PlayerSummonCost(botUserIndex)) return true;  // saves its mana
      isReadyToChangeLogic = true;
    }
    return std::nullopt;
  }
  if (isReadyToChangeLogic) return std::nullopt;
  if (TryPeaceMakerMerge()) return true;
  if (Full()) {
    // Both deck partners are spared first; the partner kind is given up only if the caller allows
    // it and no other pair was found.
    if (MergeExcept({kPeaceMaker, partnerKind})) return true;
    if (fullBoardMergesOthers && MergeExcept(kPeaceMaker)) return true;
  } else if (SummonTry()) {
    return true;
  }
  // The results are dropped on purpose of control flow: with two or fewer activated and the latch
  // unset, the tick ends here whether or not an upgrade happened.
  TryUpgradeHighestAttack() || TryUpgradeClumpedUnitWithValue(3);
  return true;
}

bool BotManager::DecidePeaceMakerSevenDwarfesMove() {
  if (DebuffCounterTry() || HackedMergeTry() || ClockMergeTry()) return true;
  if (OntoTry(kMentor, kPeaceMaker) || OntoTry(kMentor, kDwarves) || TrySupportMerge(false, false) ||
      TryMergeExcessiveSupporters(true, true) || TryTransformerPMLogic() || HeroTry())
    return true;
  FillPeaceMakerData();
  const int n = FindUnitCountForUnit(kDwarves);
  if (n <= 6 && OntoTry(K(UnitName::CHAMELEON), kDwarves)) return true;
  if (PeaceMakerPowerUpTry(1, 5, false)) return true;
  // Seven or more dwarves set the latch, so the gate below cannot end the tick, however many
  // PeaceMakers are activated.
  if (n > 6) isReadyToChangeLogic = true;
  if (auto gate = PeaceMakerGate(false, kDwarves)) return *gate;
  const int s = FindMergeRankForUnit(kDwarves);
  if ((n <= 6 || MyEnemyCount <= 5) && DebuffCounterTry()) return true;
  if (n < 7) {
    isSevenDwarfsRearreanged = true;
    if (TryPeaceMakerMerge()) return true;
    if (BoardCount() <= 14) {
      if (SummonTry()) return true;
      // The summon failed, so a merge may free things up, but only when the bot faces more than 8
      // enemies and more than its opponent. The tick ends either way.
      if (MyEnemyCount > 8 && MyEnemyCount > OpponentEnemyCount) MergeExcept({kPeaceMaker, kDwarves});
      return true;
    }
  } else if (n == 7) {
    // Reaching seven is announced once. The flag set at any other count re-arms it, so falling to
    // six and returning to seven can announce again.
    if (!isSevenDwarfesJustFound && isSevenDwarfsRearreanged) {
      isSevenDwarfesJustFound = true;
      isSevenDwarfsRearreanged = false;
      Invoke("SetIsJustFoundSevenDwarfes", 5.0f, [this] { SetIsJustFoundSevenDwarfes(); });
      SendPatternFoundEmote();
      if (TryUpgradeSpecificUnit(kDwarves)) return true;
    }
    // Seven is kept unless every condition for breaking it holds: for example rank sum 8, time
    // 150, 12 enemies against 9, and the just-found flag clear. Any one failing ends the tick with
    // the dwarves untouched.
    if (!(s <= 10 && timeSinceGameStart > 140 && MyEnemyCount >= 11 && MyEnemyCount > OpponentEnemyCount &&
          !isSevenDwarfesJustFound))
      return true;
    if (MergeExcept({kPeaceMaker, kDwarves})) return true;
    isSevenDwarfsRearreanged = true;
    MergeGiven(kDwarves);
    return true;
  } else {
    isSevenDwarfsRearreanged = true;
  }
  // Reached with fewer than seven dwarves on a board of 15 or more, or with more than seven.
  if (MergeExcept({kPeaceMaker, kDwarves})) return true;
  return MergeStep(FindMergeableGivenLowest(kPeaceMaker));
}

bool BotManager::DecideCyborcMoves() {
  if (DebuffCounterTry() || HackedMergeTry() || ClockMergeTry() || OntoTry(kMentor, kCyborc)) return true;
  if (OntoTry(kJoker, kGenie) || TrySupportMerge(false, false) || TryMergeExcessiveSupporters(false, false) ||
      TryUpgradeSideAttackers() || (BoardCount() <= 3 && SummonTry()) || CheckForRepositionLogics())
    return true;
  if (deck.isGenieInDeck && MergeGiven(kGenie)) return true;
  if (deck.isChameleonInDeck && _chameleonStrategy && _chameleonStrategy->ApplyStrategy()) return true;
  const int n = FindUnitCountForUnit(kCyborc);
  if (HeroTry() || TransformerTry(kCyborc)) return true;
  const int board = BoardCount();
  if (Full()) {
    // On a full board upgrades come first: below 5 the tick ends even if the upgrade fails, so
    // merging starts only from a count of 5.
    if (FindUpgradeCountForUnit(kCyborc) < 5) {
      TryUpgradeSpecificUnit(kCyborc);
      return true;
    }
    MergeExcept(kCyborc) || CyborcMergeLogics();
    return true;
  }
  if (board <= 12) {
    // A board of 9, or of 11 with five Cyborcs, keeps summoning; a board of 11 with three merges
    // other units instead.
    if (board < 10 || n > 4) {
      SummonTry();
      return true;
    }
    return MergeExcept(kCyborc);
  }
  // Here the board holds more than 12 units but is not full. Eight Cyborcs count as the pattern
  // found, and the remaining slots are filled.
  if (n > 7) {
    CyborcFoundEmote();
    SummonTry();
    return true;
  }
  return MergeExcept(kCyborc);
}

bool BotManager::DecideSwitcherooCyborcMoves() {
  const int n = FindUnitCountForUnit(kCyborc);
  if (HackedMergeTry()) return true;
  if (ClockMergeTry() || CyborcLogicTry() || OntoTry(kMentor, kCyborc) || OntoTry(kJoker, kGenie) ||
      TrySupportMerge(false, false))
    return true;
  if (TryMergeExcessiveSupporters(false, false) || TryUpgradeSideAttackers() || TransformerTry(kCyborc) ||
      (n >= 6 && TryUpgradeSpecificUnit(kCyborc)) || HeroTry())
    return true;
  if (!Full()) {
    SummonTry();
    return true;
  }
  // Below 0.65 enemy completion switcheroos are spared along with Cyborcs; from there on they may
  // be merged too.
  if (!CheckBotEnemyCompletionPercentage(0.65f) ? MergeExcept({kCyborc, K(UnitName::SWITCHERO)}) : MergeExcept(kCyborc))
    return true;
  // Refreshes BuffedCyborcs before the search for an unbuffed pair. When a pair is found,
  // TryUnitMerge's answer is final and the 0.75 fallback is not tried.
  FindBuffedCyborcs();
  if (FindUnbuffedCyborcsToMerge()) return TryUnitMerge();
  return CheckBotEnemyCompletionPercentage(0.75f) && MergeStep(FindMergeableGivenLowest(kCyborc));
}

bool BotManager::DecidePeaceMakerCyborcMove() {
  if (DebuffCounterTry() || HackedMergeTry() || ClockMergeTry() || OntoTry(kMentor, kCyborc)) return true;
  if (OntoTry(kMentor, kDwarves) || OntoTry(kJoker, kGenie) || TrySupportMerge(false, false) ||
      TryMergeExcessiveSupporters(false, false) || HeroTry())
    return true;
  FillPeaceMakerData();
  if (OntoTry(K(UnitName::CHAMELEON), kCyborc) || PeaceMakerPowerUpTry(1, 5, false)) return true;
  FindBuffedCyborcs();
  // Three buffed Cyborcs set the latch, so the gate opens even without enough activated
  // PeaceMakers.
  if (BuffedCyborcs.size() > 2) isReadyToChangeLogic = true;
  if (auto gate = PeaceMakerGate(true, kCyborc)) return *gate;
  const int n = FindUnitCountForUnit(kCyborc);
  if (n >= 7 && TryUpgradeSpecificUnit(kCyborc)) return true;
  const int board = BoardCount();
  if (Full()) {
    MergeExcept(kCyborc) || (FindUnbuffedCyborcsToMerge() && TryUnitMerge());
    return true;
  }
  if (board <= 12) {
    if (board < 10 || n > 4) {
      SummonTry();
      return true;
    }
    // With three or more buffed Cyborcs PeaceMakers become merge material; with fewer they are
    // still spared by the final merge below.
    if (BuffedCyborcs.size() > 2) {
      MergeExcept(kCyborc);
      return true;
    }
    if (TryPeaceMakerMerge()) return true;
  } else {
    if (n > 7) {
      CyborcFoundEmote();
      SummonTry();
      return true;
    }
    if (BuffedCyborcs.size() > 2) {
      MergeExcept(kCyborc);
      return true;
    }
  }
  return MergeExcept({kPeaceMaker, kCyborc});
}

bool BotManager::DecidePeaceMakerSwitcherooMove() {
  if (DebuffCounterTry() || HackedMergeTry() || ClockMergeTry() || OntoTry(kMentor, kPeaceMaker) ||
      TrySupportMerge(false, false) || HeroTry())
    return true;
  FillPeaceMakerData();
  const int s = FindMergeRankForUnit(kPeaceMaker);
  // Ranks 2 and 3 allow only the upgrade capped at rank 2; from 4 on, the uncapped one is tried if
  // the capped one does nothing.
  if (s > 1 && (TryUpgradeSpecificUnitTillRank(kPeaceMaker, 2) || (s > 3 && TryUpgradeSpecificUnit(kPeaceMaker))))
    return true;
  if (TryPMSwitcherooSwap() || TryMergeExcessiveSupporters(false, false) || TryUpgradeSideAttackers() ||
      TryTransformerPMLogic() || TryPeaceMakerMerge())
    return true;
  // Such a deck holds no Seven Dwarves: any pair will do.
  return Full() ? MergeExcept(kDwarves) : SummonTry();
}

bool BotManager::DecideLowArenaPeacemakerJokerMove() {
  if (DebuffCounterTry() || HackedMergeTry() || ClockMergeTry() || OntoTry(kMentor, kPeaceMaker)) return true;
  if (deck.isRankedOfficerInDeck && OntoTry(kMentor, K(UnitName::RANKED_OFFICER))) return true;
  if (TrySupportMerge(true, false) || TryMergeExcessiveSupporters(true, false) || TryTransformerPMLogic() || HeroTry())
    return true;
  FillPeaceMakerData();
  if (PeaceMakerPowerUpTry(2, 4, true) || TryPeaceMakerMerge()) return true;
  // A full board merges and any other board summons; the upgrades below get a turn only when that
  // step fails.
  if (Full() ? MergeExcept(kPeaceMaker) : SummonTry()) return true;
  return TryUpgradeHighestAttack() || TryUpgradeClumpedUnitWithValue(3);
}

bool BotManager::DecideChefMove() {
  const int chef = K(UnitName::CHEF);
  if (ForceSummonTillUnitCount(4) || NoDamageUnitStartMerge() || CheckForRepositionLogics() ||
      TrySupportMerge(true, false) || TryMergeExcessiveSupporters(true, false) || DebuffCounterTry() || HeroTry())
    return true;
  const int n = FindUnitCountForUnit(chef);
  const int s = FindMergeRankForUnit(chef);
  // A lone Chef is worth working on only if the deck has a Joker; otherwise two are needed.
  if ((n >= 2 || (n == 1 && deck.isJokerInDeck)) && (TryUpgradeSpecificUnitTillRank(chef, 2) || TryChefMerge()))
    return true;
  if (s >= 4 && TryUpgradeSpecificUnit(chef)) return true;
  if (TryUpgradeHighestAttack() || TryUpgradeClumpedUnitWithValue(3)) return true;
  if (!Full() && SummonTry()) return true;
  // Merging waits until enemy completion reaches 0.8, and Chefs are spared only in the second
  // attempt.
  return CheckBotEnemyCompletionPercentage(0.8f) && (MergeStep(GetLowestAttackMergeables()) || MergeExcept(chef));
}

bool BotManager::DecideNinjaCoopMove() {
  const int ninja = K(UnitName::NINJA);
  if (ForceSummonTillUnitCount(4) || NoDamageUnitStartMerge() || CheckForRepositionLogics() ||
      TrySupportMerge(false, true) || TryMergeExcessiveSupporters(false, true) || DebuffCounterTry() || HeroTry())
    return true;
  if (OntoTry(kMentor, ninja) || OntoTry(K(UnitName::CHAMELEON), ninja)) return true;
  if (deck.isNurseInDeck) {
    if (TryNurseBuffUnit(ninja) && TryNurseMerge()) return true;
    // Fallback when the Ninja could not be served: with at least three Nurses, the highest DPS
    // unit is the target instead.
    if (FindUnitCountForUnit(K(UnitName::NURSE)) >= 3 && FindNurseMergeablesForHighestDPSUnit() && TryNurseMerge())
      return true;
  }
  if (FindMergeRankForUnit(ninja) >= 4 && TryUpgradeSpecificUnit(ninja)) return true;
  if (TryUpgradeHighestAttack() || TryUpgradeClumpedUnitWithValue(3)) return true;
  // A full board ends here with the merge's own result, so the 0.8 check below applies only when
  // there is room but the summon failed.
  if (Full()) return MergeExcept(ninja);
  if (SummonTry()) return true;
  return CheckBotEnemyCompletionPercentage(0.8f) && MergeExcept(ninja);
}

}  // namespace battle::bot
