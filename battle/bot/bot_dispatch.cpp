/*
 * Turns a bot's deck into one move routine and holds the fallback routine itself. DeckFlags::Learn
 * records the cards one at a time, then GeneralDispatch or UberDispatch reads the finished flags
 * and returns a DeckRoutine for the caller to run. Both tables are ordered rules in which the
 * first match wins, so moving a line changes which decks reach the ones below it. GeneralBotMove,
 * the result when no rule matches, treats actions the same way: it tries steps in turn and stops
 * at the first that returns true, with SumoCounter as one of those steps.
 */
#include "battle/bot/bot_manager.h"

namespace battle::bot {
// Flags are only set here and not cleared, so one call per card adds up to the whole deck; card
// order does not matter and a duplicate changes nothing. Learning a second deck into the same
// object would mix the two. A kind without a case is ignored.
void DeckFlags::Learn(int kind, int rankLevel) {
  using core::UnitName;
  // Level 3 is the first that counts as awakened; level 2 does not.
  const bool awakened = rankLevel > 2;
  switch (static_cast<UnitName>(kind)) {
    case UnitName::COBRA: isCobraInDeck = true; break;
    case UnitName::ICE: isIceInDeck = true; break;
    case UnitName::GNOMIES: isGnomiesInDeck = true; break;
    case UnitName::MANA_POOL: isManapoolInDeck = true; break;
    case UnitName::VOODOOWITCH: isVoodooWitchInDeck = true; break;
    case UnitName::RAGE: isRageInDeck = true; break;
    case UnitName::POM_POM_DEMON: isPomPomInDeck = true; break;
    case UnitName::HEARTBREAKER: isHearthBreakerInDeck = true; break;
    case UnitName::CYCLOPS: isCyclopsInDeck = true; break;
    case UnitName::SCARY_CROW: isScaryCrowInDeck = true; break;
    case UnitName::MENTOR:
      isMentorInDeck = true;
      if (awakened) isAwakenedMentorInDeck = true;
      break;
    case UnitName::CYBORC: isCyborcInDeck = true; break;
    case UnitName::CLOCK: isClockInDeck = true; break;
    case UnitName::NINJA: isNinjaInDeck = true; break;
    case UnitName::GENIE: isGenieInDeck = true; break;
    case UnitName::CHEF: isChefInDeck = true; break;
    case UnitName::PRAYING_MANTIS: isMantisInDeck = true; break;
    case UnitName::CACTIVIST: isCactivistInDeck = true; break;
    case UnitName::RANGER: isRangerInDeck = true; break;
    case UnitName::PALADIN: isPaladinInDeck = true; break;
    case UnitName::DRACOOLA: isDracoolaInDeck = true; break;
    case UnitName::MANA_MAMA: isManaMamaInDeck = true; break;
    case UnitName::PLAGUEDENTIST: isPlagueDentistDeck = true; break;
    case UnitName::NURSE: isNurseInDeck = true; break;
    case UnitName::GRIM_RAPPER: isGrimRapperInDeck = true; break;
    case UnitName::MANIAC: isManiacInDeck = true; break;
    case UnitName::PUPPETEER: isPuppeteerInDeck = true; break;
    case UnitName::CHAMELEON: isChameleonInDeck = true; break;
    case UnitName::JOKER: isJokerInDeck = true; break;
    case UnitName::ROCKETEER: isRocketeerInDeck = true; break;
    case UnitName::BOXER: isBoxerInDeck = true; break;
    // The plain flag is set together with the awakened one, so awakened dwarves also pass tests
    // for ordinary ones. UberDispatch depends on this: it tests the plain flag first and looks at
    // the awakened flag only inside that branch.
    case UnitName::SEVEN_DWARVES:
      isSevendwarfesInDeck = true;
      if (awakened) isAwakenedSevenDwarfesInDeck = true;
      break;
    case UnitName::BLIZZARD:
      isBlizzardInDeck = true;
      if (awakened) isAwakenedBlizzardInDeck = true;
      break;
    case UnitName::POSEIDON: isPoseidonInDeck = true; break;
    case UnitName::GRAVE_DIGGER: isGraveDiggerInDeck = true; break;
    case UnitName::BLACK_WIDOW: isBlackWidowInDeck = true; break;
    case UnitName::SEER: isSeerInDeck = true; break;
    // Flag spellings do not always follow the enumerator, as here and for HEARTBREAKER, so search
    // for both names when tracing a card.
    case UnitName::COWBOY: isCowGirlInDeck = true; break;
    case UnitName::BABAYAGA: isBabayagaInDeck = true; break;
    case UnitName::SWITCHERO: isSwitcherooInDeck = true; break;
    case UnitName::PIRATE: isPirateInDeck = true; break;
    case UnitName::TRANSFORMER: isTransformerInDeck = true; break;
    case UnitName::BONE_BREAKER: isBonebreakerInDeck = true; break;
    case UnitName::PEACEMAKER: isPeaceMakerInDeck = true; break;
    case UnitName::BLACKJACK: isBlackjackInDeck = true; break;
    case UnitName::RANKED_OFFICER: isRankedOfficerInDeck = true; break;
    case UnitName::NUKE_DUKE: isNukeDukeInDeck = true; break;
    default: break;
  }
}

// The results are string literals, so callers may keep the pointer and must not free it.
const char* DeckRoutineName(DeckRoutine r) {
  switch (r) {
    case DeckRoutine::GeneralBotMove: return "GeneralBotMove";
    case DeckRoutine::DecideVeryBeginnerNextMove: return "DecideVeryBeginnerNextMove";
    case DeckRoutine::DecidePeaceMakerSevenDwarfesMove: return "DecidePeaceMakerSevenDwarfesMove";
    case DeckRoutine::DecideSevenDwarfesMove: return "DecideSevenDwarfesMove";
    case DeckRoutine::DecidePeaceMakerCyborcMove: return "DecidePeaceMakerCyborcMove";
    case DeckRoutine::DecideSwitcherooCyborcMoves: return "DecideSwitcherooCyborcMoves";
    case DeckRoutine::DecideCyborcMoves: return "DecideCyborcMoves";
    case DeckRoutine::DecideRageMove: return "DecideRageMove";
    case DeckRoutine::DecideGnomiesMove: return "DecideGnomiesMove";
    case DeckRoutine::DecideSeerMove: return "DecideSeerMove";
    case DeckRoutine::DecidePaladinMove: return "DecidePaladinMove";
    case DeckRoutine::DecidePeaceMakerSwitcherooMove: return "DecidePeaceMakerSwitcherooMove";
    case DeckRoutine::DecideLowArenaPeacemakerJokerMove: return "DecideLowArenaPeacemakerJokerMove";
    case DeckRoutine::DecideChefMove: return "DecideChefMove";
    case DeckRoutine::DecideNinjaCoopMove: return "DecideNinjaCoopMove";
    case DeckRoutine::DecideBlackJackMove: return "DecideBlackJackMove";
    case DeckRoutine::DecideUberSevenDwarfesMove: return "DecideUberSevenDwarfesMove";
    case DeckRoutine::DecideAwakenedUberSevenMentorMoves: return "DecideAwakenedUberSevenMentorMoves";
    case DeckRoutine::DecideAwakenedUberSevenDwarfesMove: return "DecideAwakenedUberSevenDwarfesMove";
    case DeckRoutine::DecideAwakenedUberMentorCyborcMoves: return "DecideAwakenedUberMentorCyborcMoves";
    case DeckRoutine::DecideUberCyborcMoves: return "DecideUberCyborcMoves";
    case DeckRoutine::DecideUberRageMove: return "DecideUberRageMove";
    case DeckRoutine::DecideUberGnomiesMove: return "DecideUberGnomiesMove";
    case DeckRoutine::DecideUberSeerMove: return "DecideUberSeerMove";
    case DeckRoutine::DecideAwakenedUberMentorPaladinMove: return "DecideAwakenedUberMentorPaladinMove";
    case DeckRoutine::DecideUberPaladinMove: return "DecideUberPaladinMove";
    case DeckRoutine::DecideUberDisruptersMove: return "DecideUberDisruptersMove";
    case DeckRoutine::DecideUberBabayagaMove: return "DecideUberBabayagaMove";
    case DeckRoutine::DecideAwakenedUberBlizzardMove: return "DecideAwakenedUberBlizzardMove";
  }
  // Reached only by a value outside the cases above. Because the switch has no default, a compiler
  // that checks enum switches can point out a new routine that was given no name.
  return "?";
}

// Expects flags from a fully learned deck. A deck with Seven Dwarves, Cyborc and Peacemaker gets
// DecidePeaceMakerSevenDwarfesMove, because the dwarves are tested first and Cyborc is then not
// looked at.
DeckRoutine GeneralDispatch(const DeckFlags& f, int firstPlayerTrophy, bool isCoop) {
  using R = DeckRoutine;
  if (f.isSevendwarfesInDeck) return f.isPeaceMakerInDeck ? R::DecidePeaceMakerSevenDwarfesMove : R::DecideSevenDwarfesMove;
  if (f.isCyborcInDeck) {
    // Peacemaker outranks Switcheroo when a Cyborc deck holds both.
    if (f.isPeaceMakerInDeck) return R::DecidePeaceMakerCyborcMove;
    return f.isSwitcherooInDeck ? R::DecideSwitcherooCyborcMoves : R::DecideCyborcMoves;
  }
  if (f.isRageInDeck) return R::DecideRageMove;
  // Gnomies count here only together with Switcheroo; alone they fall through to the later rules,
  // unlike in UberDispatch.
  if (f.isGnomiesInDeck && f.isSwitcherooInDeck) return R::DecideGnomiesMove;
  if (f.isSeerInDeck) return R::DecideSeerMove;
  if (f.isPaladinInDeck) return R::DecidePaladinMove;
  // Both outcomes return, so the Chef, Ninja and Blackjack rules below serve only decks without
  // Peacemaker.
  if (f.isPeaceMakerInDeck)
    return f.isSwitcherooInDeck ? R::DecidePeaceMakerSwitcherooMove : R::DecideLowArenaPeacemakerJokerMove;
  // The limit is inclusive: a deck with Chef and Blackjack gets the Chef routine at 2199 trophies
  // and the Blackjack routine at 2200, unless it is a co-op match and the deck also has Ninja.
  if (f.isChefInDeck && firstPlayerTrophy <= 2199) return R::DecideChefMove;
  if (f.isNinjaInDeck && isCoop) return R::DecideNinjaCoopMove;
  if (f.isBlackjackInDeck) return R::DecideBlackJackMove;
  return R::GeneralBotMove;
}

// Takes neither trophies nor the co-op flag and does not read the Peacemaker flag, so those have
// no influence on this table.
DeckRoutine UberDispatch(const DeckFlags& f) {
  using R = DeckRoutine;
  if (f.isSevendwarfesInDeck) {
    // An awakened Mentor matters only once the dwarves are awakened too; beside ordinary dwarves
    // it does not change the choice.
    if (!f.isAwakenedSevenDwarfesInDeck) return R::DecideUberSevenDwarfesMove;
    return f.isAwakenedMentorInDeck ? R::DecideAwakenedUberSevenMentorMoves : R::DecideAwakenedUberSevenDwarfesMove;
  }
  if (f.isCyborcInDeck) {
    // Switcheroo is tested before the awakened Mentor and leads to the same routine that
    // GeneralDispatch uses for this pair.
    if (f.isSwitcherooInDeck) return R::DecideSwitcherooCyborcMoves;
    return f.isAwakenedMentorInDeck ? R::DecideAwakenedUberMentorCyborcMoves : R::DecideUberCyborcMoves;
  }
  if (f.isRageInDeck) return R::DecideUberRageMove;
  if (f.isGnomiesInDeck) return R::DecideUberGnomiesMove;
  if (f.isSeerInDeck) return R::DecideUberSeerMove;
  if (f.isPaladinInDeck) return f.isAwakenedMentorInDeck ? R::DecideAwakenedUberMentorPaladinMove : R::DecideUberPaladinMove;
  if (f.isHearthBreakerInDeck) return R::DecideUberDisruptersMove;
  if (f.isBabayagaInDeck) return R::DecideUberBabayagaMove;
  // Only the awakened form has a rule, so an ordinary Blizzard with no earlier match ends in
  // GeneralBotMove.
  if (f.isAwakenedBlizzardInDeck) return R::DecideAwakenedUberBlizzardMove;
  return R::GeneralBotMove;
}

// The order of the steps is the bot's priority list. The unit targets rise from 4 to 10 to 15 down
// the list, so the merges and upgrades in between get their turn before a larger board is asked
// for.
bool BotManager::GeneralBotMove() {
  if (ForceSummonTillUnitCount(4)) return true;
  if (NoDamageUnitStartMerge()) return true;
  if (CheckForRepositionLogics()) return true;
  if (TrySupportMerge(false, false)) return true;
  if (TryMergeExcessiveSupporters(false, false)) return true;
  if (TryUpgradeSideAttackers()) return true;
  // A bot without a counter strategy has a null pointer here and skips the step.
  if (_debuffCounterStrategy && _debuffCounterStrategy->ApplyStrategy()) return true;
  if (UseHeroSpell()) return true;
  if (SumoCounter()) return true;
  if (TryMergeOnlyRankOne()) return true;
  if (Units().size() >= 2 && TryMergeHackedUnit() && TryUnitMerge()) return true;
  if (TryUpgradeHighestAttack()) return true;
  if (TryUpgradeClumpedUnitWithValue(3)) return true;
  if (ForceSummonTillUnitCount(10)) return true;
  if (UpgradeIfMoreThanRankTwo()) return true;
  if (MyEnemyCount >= 11 && MergeStep(GetLowestAttackMergeables())) return true;
  if (ForceSummonTillUnitCount(15)) return true;
  // Only under this pressure is the clump value lowered from 3 to 2.
  if (isMobsPassedHalfway) {
    if (MergeStep(GetRandomMergeables())) return true;
    if (TryUpgradeClumpedUnitWithValue(3)) return true;
    if (TryUpgradeClumpedUnitWithValue(2)) return true;
  }
  return MergeStep(GetRandomMergeables());
}

// Returns false only when the first test fails. After that every path returns true, even if
// nothing was done, so GeneralBotMove does not get past this step while Sumo is the current boss
// in the first 140 counted seconds.
bool BotManager::SumoCounter() {
  if (!(timeSinceGameStart < 140 && match_->currentBossIndex() == static_cast<int>(core::BossName::Sumo))) return false;
  if (!bossSpellUsed && ForceSummonTillUnitCount(5)) return true;
  if (TryUpgradeHighestAttack()) return true;
  if (TryUpgradeClumpedUnitWithValue(3)) return true;
  // Seven or more units go straight to merging once the boss spell is used. With six or fewer the
  // bot first tries to reach 10 units and merges only if that step does nothing. Before the spell
  // is used neither happens here.
  const int count = static_cast<int>(Units().size());
  if (count > 6) {
    if (bossSpellUsed && MergeStep(GetLowestAttackMergeables())) return true;
  } else if (bossSpellUsed) {
    if (ForceSummonTillUnitCount(10)) return true;
    if (MergeStep(GetLowestAttackMergeables())) return true;
  }
  if (MyEnemyCount >= 8) {
    if (MergeStep(GetLowestAttackMergeables())) return true;
    if (static_cast<int>(Units().size()) >= 11 && MergeStep(GetRandomMergeables())) return true;
  }
  // The threshold is drawn anew on each pass, so the bot does not start spending at one fixed
  // point.
  const float t = RandomFloat(0.5f, 0.6f);
  if (!CheckBotEnemyCompletionPercentage(t)) return true;  // saves its mana this tick
  // A full board cannot take a summon, so the tick ends here whether or not either merge worked.
  if (BotBoard().IsBoardFull()) {
    if (MergeStep(GetLowestAttackMergeables())) return true;
    MergeStep(GetRandomMergeables());
    return true;
  }
  // Only a successful summon starts the 3 second summon pause; a refused one leaves the next tick
  // free to try again.
  if (match_->BotSummon(botUserIndex, canSummon)) PauseBotSummonLogic(3);
  return true;
}

}  // namespace battle::bot
