// The uber difficulty's deck routines: the general routines' pattern with
// more weight on the side attackers' power-ups and on the awakened forms.
#include "battle/bot/bot_kinds.h"
#include "battle/bot/bot_manager.h"

namespace battle::bot {

namespace {
using namespace kinds;
}  // namespace

// Reads the rank and upgrade count anew on each call, so a caller that tries several kinds in a
// row judges each one on its current values.
bool BotManager::RegularPowerUpTry(int kind) {
  return UpgradeLogicForRegularUnit(FindMergeRankForUnit(kind), FindUpgradeCountForUnit(kind), kind);
}

// ---- Seven Dwarves ----

bool BotManager::DecideUberSevenDwarfesMove() {
  // The order of the chain is the priority: the first step that succeeds ends the decision and the
  // later ones are not run. The counts below are taken after these steps, so they describe a board
  // that no successful step has just changed.
  if (HackedMergeTry() || ClockMergeTry() || OntoTry(kMentor, kDwarves) || TrySupportMerge(false, false) ||
      TryMergeExcessiveSupporters(false, false) || TryUpgradeSideAttackers() || CheckForRepositionLogics())
    return true;
  const int n = FindUnitCountForUnit(kDwarves);
  const int s = FindMergeRankForUnit(kDwarves);
  const int m = FindMergeRankForUnit(kManiac);
  // With exactly seven dwarves or more, the debuff counter is tried only while MyEnemyCount is 5
  // or lower; with fewer dwarves it is tried at any count.
  if ((n < 7 || MyEnemyCount <= 5) && DebuffCounterTry()) return true;
  if (n < 7 && TransformerTry(kDwarves)) return true;
  if (n < 7) {
    isSevenDwarfsRearreanged = true;
    if (!Full()) {
      if (FindMergeRankForUnit(kPoseidon) >= 4 && FindUpgradeCountForUnit(kPoseidon) <= 1 &&
          TryUpgradeSpecificUnit(kPoseidon))
        return true;
      if (FindMergeRankForUnit(kPoseidon) >= 6 && MergeGiven(kPoseidon)) return true;
      if (SummonTry() || HeroTry()) return true;
      // Reached when neither a summon nor the hero worked with room still on the board. Below 16
      // enemies the bot waits, returning true even if the second hero attempt fails too; from 16
      // on it falls through and merges other kinds despite the free room.
      if (MyEnemyCount < 16) {
        HeroTry();
        return true;
      }
    }
    if (MergeExcept(kDwarves)) return true;
    HeroTry();
    return true;
  }
  if (n == 7) {
    // The two flags make this a one-time step for each new seven: isSevenDwarfsRearreanged is set
    // whenever the count is not seven and cleared here. While isSevenDwarfesJustFound is still
    // set, a seven that forms again gets no second emote.
    if (!isSevenDwarfesJustFound && isSevenDwarfsRearreanged) {
      isSevenDwarfesJustFound = true;
      isSevenDwarfsRearreanged = false;
      Invoke("SetIsJustFoundSevenDwarfes", 5.0f, [this] { SetIsJustFoundSevenDwarfes(); });
      SendPatternFoundEmote();
      if (TryUpgradeSpecificUnit(kDwarves)) return true;
    }
    // A low maniac rank late in the match leads to reshuffling the other kinds while the dwarves
    // stay untouched. Earlier than that, or with a rank of 5 or more, the maniac is upgraded
    // instead.
    if (m <= 4 && timeSinceGameStart > 120) {
      if (MergeExcept({kDwarves, kManiac})) return true;
      // The first call selects the pair and TryUnitMerge, which takes no arguments, carries it
      // out, so the second must directly follow a successful first.
      if (ChameleonForMergeRandomExcept({kDwarves}) && TryUnitMerge()) return true;
      if (!Full() && MyEnemyCount <= 7 && (SummonTry() || HeroTry())) return true;
    } else {
      const int mana = match_->PlayerMana(botUserIndex);
      const int p = FindUpgradeCountForUnit(kManiac);
      // The more upgrades the maniac has, the more mana must be in hand. With 1500 mana, 2
      // upgrades pass the second test, but 3 upgrades pass none of them and need more than 2000.
      if (mana > 2000 && TryUpgradeSpecificUnit(kManiac)) return true;
      if (mana > 1000 && p <= 2 && TryUpgradeSpecificUnit(kManiac)) return true;
      if (p < 2 && TryUpgradeSpecificUnit(kManiac)) return true;
    }
    // The seven is broken up only when all five conditions hold. Rank 10 at time 150 with 16
    // enemies against 12 goes on to merge dwarves; rank 11 in the same spot only tries the hero. A
    // seven found in this same call is kept, because the flag was set above.
    if (!(s <= 10 && timeSinceGameStart > 140 && MyEnemyCount >= 16 && MyEnemyCount > OpponentEnemyCount &&
          !isSevenDwarfesJustFound)) {
      HeroTry();
      return true;
    }
  }
  // Reached with more than seven dwarves, or with a seven that is being given up. Setting the flag
  // lets the next seven count as newly found.
  isSevenDwarfsRearreanged = true;
  return MergeGiven(kDwarves) || HeroTry();
}

// Differs from DecideAwakenedUberSevenDwarfesMove in its openings: the mentor may also go onto the
// cyclops or the barbarian, and the transformer is tried before the power-ups whatever the dwarf
// count, not just up to six. Both end in AwakenedSevenDwarfMergeLogic.
bool BotManager::DecideAwakenedUberSevenMentorMoves() {
  if (HackedMergeTry() || ClockMergeTry() || OntoTry(kMentor, kDwarves) || OntoTry(kMentor, kCyclops) ||
      OntoTry(kMentor, kBarbarian))
    return true;
  if (TrySupportMerge(false, false) || TryMergeExcessiveSupporters(false, false) || TryUpgradeSideAttackers() ||
      TransformerTry(kDwarves))
    return true;
  if (RegularPowerUpTry(kBarbarian) || RegularPowerUpTry(kCyclops) || HeroTry()) return true;
  const int n = FindUnitCountForUnit(kDwarves);
  const int e = EnragedCount(kDwarves);
  if (n >= 4 && FindUpgradeCountForUnit(kDwarves) <= 1 && TryUpgradeSpecificUnit(kDwarves)) return true;
  if (BoardCount() <= 9 && SummonTry()) return true;
  return AwakenedSevenDwarfMergeLogic(n, e);
}

bool BotManager::DecideAwakenedUberSevenDwarfesMove() {
  if (HackedMergeTry() || ClockMergeTry() || OntoTry(kMentor, kDwarves) || TrySupportMerge(false, false) ||
      TryMergeExcessiveSupporters(false, false) || TryUpgradeSideAttackers())
    return true;
  if (RegularPowerUpTry(kBarbarian) || RegularPowerUpTry(kCyclops) || HeroTry()) return true;
  const int n = FindUnitCountForUnit(kDwarves);
  if (n <= 6 && TransformerTry(kDwarves)) return true;
  const int e = EnragedCount(kDwarves);
  if (n >= 4 && FindUpgradeCountForUnit(kDwarves) <= 1 && TryUpgradeSpecificUnit(kDwarves)) return true;
  if (BoardCount() <= 9 && SummonTry()) return true;
  return AwakenedSevenDwarfMergeLogic(n, e);
}

// Takes the dwarf count n and how many of them are enraged, e. Seven dwarves go to
// RegularSevenDwarfMergeActions whatever the completion check says, and so do more than seven
// while the 0.55 check fails; the first two blocks handle the rest.
bool BotManager::AwakenedSevenDwarfMergeLogic(int n, int e) {
  const bool past = CheckBotEnemyCompletionPercentage(0.55f);
  if (past && n != 7) {
    isSevenDwarfsRearreanged = true;
    if ((n == 5 || n == 6) && (SummonTry() || MergeExcept(kDwarves))) return true;
    // Dwarves are merged with each other only if at least three are not enraged. With n = 6 and e
    // = 3 the merge is tried; with e = 4 the bot does nothing and still returns true.
    if (n - e >= 3) {
      if (deck.isJokerInDeck && OntoTry(kJoker, kDwarves)) return true;
      if (MergeStep(FindMergeableGivenDebuffed(kDwarves, 5)) || MergeGiven(kDwarves)) return true;
    }
    return true;
  }
  if (!past && n <= 6) {
    isSevenDwarfsRearreanged = true;
    if (!Full() && SummonTry()) return true;
    // When no summon happened, other kinds are merged only if the 0.5 check passes while the 0.55
    // check above failed. Outside that band the bot waits for its next decision.
    if (!CheckBotEnemyCompletionPercentage(0.5f)) return true;
    // The short circuit gives the order: first a merge that spares both chameleons and dwarves,
    // and only if that fails one that may use up chameleons. The outcome is dropped, as the
    // decision ends either way.
    MergeExcept({K(UnitName::CHAMELEON), kDwarves}) || MergeExcept(kDwarves);
    return true;
  }
  return RegularSevenDwarfMergeActions(n);
}

// ---- Cyborc ----

bool BotManager::UberCyborcBoardSteps(int n) {
  // Allows a fuller board the more cyborcs there are. Eleven units with 5 cyborcs summon, with 4
  // they do not; 13 units need at least 8. Once a case matches, the result is true even if the
  // summon fails, so callers stop there and do not merge; false hands the choice back to them.
  const int board = BoardCount();
  if (board <= 12) {
    if (board < 10 || n > 4) {
      SummonTry();
      return true;
    }
  } else if (board <= 14 && n > 7) {
    CyborcFoundEmote();
    SummonTry();
    return true;
  }
  return false;
}

bool BotManager::DecideAwakenedUberMentorCyborcMoves() {
  if (DebuffCounterTry() || HackedMergeTry() || ClockMergeTry() || OntoTry(kMentor, kCyborc) ||
      TrySupportMerge(false, false))
    return true;
  if (TryMergeExcessiveSupporters(false, false) || TryUpgradeSideAttackers() || (BoardCount() <= 3 && SummonTry()) ||
      CheckForRepositionLogics() || TransformerTry(kCyborc))
    return true;
  const int n = FindUnitCountForUnit(kCyborc);
  if (HeroTry() || TransformerTry(kCyborc)) return true;
  if (UberCyborcBoardSteps(n)) return true;
  if (Full() && TryUpgradeSpecificUnit(kCyborc)) return true;
  // Also reached with room on the board when UberCyborcBoardSteps declined, for example with 12
  // units and 4 cyborcs, so other kinds are merged before the board fills up.
  return MergeExcept(kCyborc);
}

bool BotManager::DecideUberCyborcMoves() {
  if (DebuffCounterTry() || HackedMergeTry() || ClockMergeTry() || OntoTry(kMentor, kCyborc)) return true;
  if (OntoTry(kJoker, kGenie) || TrySupportMerge(false, false) || TryMergeExcessiveSupporters(false, false) ||
      TryUpgradeSideAttackers() || (BoardCount() <= 3 && SummonTry()) || CheckForRepositionLogics())
    return true;
  const int n = FindUnitCountForUnit(kCyborc);
  if (HeroTry() || TransformerTry(kCyborc)) return true;
  if (UberCyborcBoardSteps(n)) return true;
  if (!Full()) {
    MergeExcept(kCyborc);
    return true;
  }
  if (TryUpgradeSpecificUnit(kCyborc) || MergeExcept(kCyborc)) return true;
  // Last resort on a full board, when no upgrade and no merge of another kind worked.
  // FindBuffedCyborcs has to run before the search for unbuffed ones; nothing is taken from its
  // return, so it can matter only through the state it leaves behind.
  FindBuffedCyborcs();
  return FindUnbuffedCyborcsToMerge() && TryUnitMerge();
}

// ---- Rage ----

bool BotManager::DecideUberRageMove() {
  const int rage = K(UnitName::RAGE);
  if (DebuffCounterTry() || HackedMergeTry() || ClockMergeTry()) return true;
  if (TrySupportMerge(false, false) || TryMergeExcessiveSupporters(false, false) || TryUpgradeSideAttackers() ||
      CheckForRepositionLogics() || TransformerTry(rage))
    return true;
  const int s = FindMergeRankForUnit(rage);
  const int n = FindUnitCountForUnit(rage);
  if (TryNurseBuffUnit(rage) && TryNurseMerge()) return true;
  // The upgrade limit loosens as the rank grows. At rank 5, 2 upgrades still allow another through
  // the second test, but with 3 the bot holds off until rank 6, where the count no longer matters.
  if (s >= 2) {
    const int p = FindUpgradeCountForUnit(rage);
    if (CheckIfBotHasXLessMergeCount(1) && p <= 1 && TryUpgradeSpecificUnit(rage)) return true;
    if (s >= 4 && p <= 2 && TryUpgradeSpecificUnit(rage)) return true;
    if (s >= 6 && TryUpgradeSpecificUnit(rage)) return true;
  }
  const bool full = Full();
  // Returns true even if the summon fails, so a nearly empty board, or one that passes the check
  // for 3 and has room, never goes on to the merges below.
  if ((n == 0 && BoardCount() < 4) || (CheckIfBotHasXLessMergeCount(3) && !full)) {
    SummonTry();
    return true;
  }
  if (CheckIfBotHasXLessMergeCount(2) && MyEnemyCount >= 13 && MyEnemyCount > OpponentEnemyCount && !full &&
      SummonTry())
    return true;
  if (CheckIfBotHasXLessMergeCount(1)) {
    if (MergeExcept(rage)) return true;
    if (MyEnemyCount >= 9 && MyEnemyCount > OpponentEnemyCount && !full && SummonTry()) return true;
  } else {
    if (MergeExcept(rage)) return true;
    if (s < 2 && !full && SummonTry()) return true;
    if (MyEnemyCount > 10 && SummonTry()) return true;
  }
  // With room left, false reports that no step applied. The nurse merge for the strongest unit is
  // kept for a full board.
  if (!full) return false;
  if (FindNurseMergeablesForHighestDPSUnit() && TryNurseMerge()) return true;
  return MergeExcept(rage);
}

// ---- Gnomies ----

bool BotManager::DecideUberGnomiesMove() {
  const int gnomes = K(UnitName::GNOMIES);
  if (DebuffCounterTry() || HackedMergeTry() || ClockMergeTry()) return true;
  if (OntoTry(kMentor, gnomes) || TrySupportMerge(false, false)) return true;
  // Comes before the power-ups: four units without a single one counted in currentDamageUnitCount
  // are merged from the weakest up.
  if (BoardCount() == 4 && currentDamageUnitCount == 0 && MergeStep(GetLowestAttackMergeables())) return true;
  if (PowerUpLadderTry(gnomes, 3, 5, 7)) return true;
  if (HeroTry() || GnomeLogicTry() || TryMergeExcessiveSupporters(false, false)) return true;
  if (TryUpgradeSideAttackers()) return true;
  if (deck.isNurseInDeck && TryNurseBuffUnit(gnomes) && TryUnitMerge()) return true;
  if (TransformerTry(gnomes) || CheckForRepositionLogics()) return true;
  // With room on the board, other kinds are not merged to make space; a failed summon leaves just
  // one more support merge, and false if that fails as well.
  if (!Full()) return SummonTry() || TrySupportMerge(false, false);
  return MergeExcept(gnomes);
}

// ---- Seer ----

bool BotManager::DecideUberSeerMove() {
  const int seer = K(UnitName::SEER), chameleon = K(UnitName::CHAMELEON);
  if (HackedMergeTry() || ClockMergeTry()) return true;
  if (BoardCount() <= 2 && SummonTry()) return true;
  if (DebuffCounterTry() || TrySupportMerge(false, false) || TryMergeExcessiveSupporters(false, false) ||
      TryUpgradeSideAttackers() || CheckForRepositionLogics())
    return true;
  const int n = FindUnitCountForUnit(seer);
  const int s = FindMergeRankForUnit(seer);
  if (SideKindTry(K(UnitName::BONE_BREAKER), 3) || SideKindTry(K(UnitName::COWBOY), 3) || SideKindTry(kPoseidon, 4))
    return true;
  if (deck.isChameleonInDeck) {
    // The level only decides whether to act, as OntoTry is given the kinds alone. The chameleons
    // of a level must be an even number above zero: with one level 1 seer, 2 level 1 chameleons
    // qualify and 3 do not.
    for (int level = 1; level <= 2; ++level) {
      const int chameleons = FindUnitCountWithRank(chameleon, level);
      if (FindUnitCountWithRank(seer, level) >= 1 && chameleons != 0 && chameleons % 2 == 0 && OntoTry(chameleon, seer))
        return true;
    }
  }
  const bool full = Full();
  // An odd number of seers from rank 3 on is treated as a formation to keep. Every path in this
  // block returns, so 3 seers never reach the summon and merge steps below, while 4 do.
  if (s >= 3 && n % 2 == 1) {
    const int p = FindUpgradeCountForUnit(seer);
    if (s >= 6 && p <= 2 && TryUpgradeSpecificUnit(seer)) return true;
    // From rank 9 the upgrade count stops mattering, but just until time 200. After that, a seer
    // with 3 upgrades at rank 9 or 10 waits for rank 11.
    if (s >= 9 && timeSinceGameStart < 200 && TryUpgradeSpecificUnit(seer)) return true;
    if (s >= 11 && TryUpgradeSpecificUnit(seer)) return true;
    if (CheckIfHasEnoughManaToXSummon() && !full && SummonTry()) return true;
    // Other kinds are merged here only under pressure, with at least 11 enemies and more than the
    // opponent has; otherwise the block ends in false.
    if (MyEnemyCount >= 11 && MyEnemyCount > OpponentEnemyCount) return (!full && SummonTry()) || MergeExcept(seer);
    return false;
  }
  if (!full) {
    if (SummonTry()) return true;
    // A failed summon with free room means waiting, not merging, until MyEnemyCount reaches 16.
    if (MyEnemyCount < 16) {
      HeroTry();
      return true;
    }
  }
  return MergeExcept(seer) || HeroTry();
}

// ---- Paladin ----

bool BotManager::UberPaladinBossStep(int n) {
  // Only paladins that are not enraged count. Five with 2 enraged leave 3 and pass; with 3 enraged
  // they leave 2 and fail. PaladinMergeLogics comes last in the condition, so it runs only in an
  // unfinished boss phase with at least one enemy present.
  const int calm = n - EnragedCount(kPaladin);
  return match_->IsBossPhase() && !isBossKilled && calm >= 3 && MyEnemyCount >= 1 && PaladinMergeLogics();
}

bool BotManager::DecideUberPaladinMove() {
  if (DebuffCounterTry() || HackedMergeTry() || ClockMergeTry() || OntoTry(kMentor, kPaladin)) return true;
  if (TrySupportMerge(true, false) || TryMergeExcessiveSupporters(true, false) || CheckForRepositionLogics() ||
      TransformerTry(kPaladin) || HeroTry())
    return true;
  const int n = FindUnitCountForUnit(kPaladin);
  // Each side attacker stops being upgraded here at 2 upgrades, which leaves later mana to the
  // paladins, whose own upgrade below has no such limit.
  for (int kind : {kCyclops, kBarbarian})
    if (FindMergeRankForUnit(kind) >= 3 && FindUpgradeCountForUnit(kind) <= 1 && TryUpgradeSpecificUnit(kind))
      return true;
  if (UberPaladinBossStep(n)) return true;
  if (n >= 4 && TryUpgradeSpecificUnit(kPaladin)) return true;
  if (BoardCount() <= 9 && SummonTry()) return true;
  return PaladinCompletionSteps(n - EnragedCount(kPaladin));
}

// Follows DecideUberPaladinMove with three changes: the mentor may also go onto the side
// attackers, those use RegularPowerUpTry instead of the fixed limit, and paladins are upgraded
// from five on rather than four.
bool BotManager::DecideAwakenedUberMentorPaladinMove() {
  if (DebuffCounterTry() || HackedMergeTry() || ClockMergeTry() || OntoTry(kMentor, kPaladin) ||
      OntoTry(kMentor, kCyclops) || OntoTry(kMentor, kBarbarian))
    return true;
  if (TrySupportMerge(true, false) || TryMergeExcessiveSupporters(true, false) || CheckForRepositionLogics() ||
      TransformerTry(kPaladin) || HeroTry())
    return true;
  const int n = FindUnitCountForUnit(kPaladin);
  if (RegularPowerUpTry(kBarbarian) || RegularPowerUpTry(kCyclops)) return true;
  if (UberPaladinBossStep(n)) return true;
  if (n >= 5 && TryUpgradeSpecificUnit(kPaladin)) return true;
  if (BoardCount() <= 9 && SummonTry()) return true;
  return PaladinCompletionSteps(n - EnragedCount(kPaladin));
}

// ---- HeartBreaker, Baba Yaga, awakened Blizzard ----

bool BotManager::DecideUberDisruptersMove() {
  if (HackedMergeTry() || ClockMergeTry()) return true;
  if (HeroTry() || UberHearthBreakerCalculations() || UberVoodooWitchCalculations() || TrySupportMerge(false, false))
    return true;
  // The state of the board picks one action: with room it is a summon, on a full board a random
  // merge. A failed summon therefore does not lead to a merge in the same call.
  if (!Full() ? SummonTry() : MergeStep(GetRandomMergeables())) return true;
  // Up to time 90 a failed summon or merge ends the decision here, so mana is not spent on side
  // attackers early on.
  if (timeSinceGameStart <= 90) return true;
  return RegularPowerUpTry(kBarbarian) || RegularPowerUpTry(kCyclops);
}

bool BotManager::DecideUberBabayagaMove() {
  const int babayaga = K(UnitName::BABAYAGA);
  if (HeroTry() || TrySupportMerge(false, false)) return true;
  const int n = FindUnitCountForUnit(babayaga);
  const int s = FindMergeRankForUnit(babayaga);
  // Upgrades wait for three units of the kind and then follow its rank: at rank 5 a third upgrade
  // is allowed, at rank 8 a fourth, and with 4 already done none of the tests pass. From six units
  // on, two of its own kind may be merged.
  if (n >= 3) {
    const int p = FindUpgradeCountForUnit(babayaga);
    if (p <= 1 && TryUpgradeSpecificUnit(babayaga)) return true;
    if (s >= 5 && p <= 2 && TryUpgradeSpecificUnit(babayaga)) return true;
    if (s >= 8 && p <= 3 && TryUpgradeSpecificUnit(babayaga)) return true;
    if (n >= 6 && MergeGiven(babayaga)) return true;
  }
  if (Full() ? MergeExcept(babayaga) : SummonTry()) return true;
  if (timeSinceGameStart <= 90) return true;
  // The order sets which attacker gets the mana first. Rank 4 or 5 allows up to 2 upgrades and
  // rank 6 a third.
  for (int kind : {kCyclops, K(UnitName::COWBOY), kBarbarian}) {
    const int sum = FindMergeRankForUnit(kind), p = FindUpgradeCountForUnit(kind);
    if (sum >= 4 && p <= 1 && TryUpgradeSpecificUnit(kind)) return true;
    if (sum >= 6 && p <= 2 && TryUpgradeSpecificUnit(kind)) return true;
  }
  return false;
}

bool BotManager::DecideAwakenedUberBlizzardMove() {
  const int blizzard = K(UnitName::BLIZZARD), porcupine = K(UnitName::PORCUPINE), cactivist = K(UnitName::CACTIVIST);
  if (HackedMergeTry() || ClockMergeTry()) return true;
  if (BoardCount() <= 2 && SummonTry()) return true;
  if (DebuffCounterTry() || TrySupportMerge(false, false) || TryMergeExcessiveSupporters(false, false) ||
      TryUpgradeSideAttackers() || HeroTry())
    return true;
  // All four are read before the first power-up.
  struct Side {
    int kind, sum, powerUp;
  };
  std::vector<Side> sides;
  for (int kind : {kBarbarian, kCyclops, blizzard, porcupine})
    sides.push_back({kind, FindMergeRankForUnit(kind), FindUpgradeCountForUnit(kind)});
  // The first kind that accepts an upgrade ends the decision, so the barbarian comes before the
  // cyclops, and the blizzard itself is only third.
  for (const Side& side : sides)
    if (UpgradeLogicForRegularUnit(side.sum, side.powerUp, side.kind)) return true;
  if (deck.isCobraInDeck && RegularPowerUpTry(K(UnitName::COBRA))) return true;
  if (deck.isGrimRapperInDeck && RegularPowerUpTry(K(UnitName::GRIM_RAPPER))) return true;
  if (BoardCount() <= 9 && SummonTry()) return true;
  // At 16 enemies or more, merging is allowed even with free room. Blizzards take part only if
  // there are at least three, so a merge does not use up the last pair.
  if (MyEnemyCount >= 16) {
    if (FindUnitCountForUnit(blizzard) >= 3 && MergeGiven(blizzard)) return true;
    if (MergeGiven(cactivist) || MergeGiven(porcupine)) return true;
  }
  if (!Full()) {
    SummonTry();
    return true;
  }
  // The board is full here. Under 6 enemies the bot keeps it as it is; otherwise it merges in the
  // order given, and blizzards are left out.
  if (MyEnemyCount < 6) return true;
  return MergeGiven(porcupine) || MergeGiven(cactivist) || MergeGiven(kBarbarian) || MergeGiven(kCyclops);
}

}  // namespace battle::bot
