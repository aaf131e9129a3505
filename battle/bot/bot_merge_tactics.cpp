/*
 * Chooses and carries out the bot's merges in two stages. Stagers search the board and leave a
 * pair in MergeUnitList, the dragged unit first and its target second; actors run a stager, then
 * try the merge through MergeStep or AttemptMerge. An actor returns at its first success, so the
 * order of its tests is its order of priority.
 */
#include "battle/bot/bot_manager.h"

#include <algorithm>

namespace battle::bot {
namespace {


}  // namespace

using core::UnitName;

// ---- stagers ----

bool BotManager::TryUnitToUnitMerge(int draggedKind, int targetKind) {
  // Clearing first keeps a failed search from leaving an earlier stager's pair behind for an actor
  // to merge.
  MergeUnitList.clear();
  for (Unit* a : Units()) {
    if (a->Index() != draggedKind) continue;
    Unit* b = FindSpecificUnitWithMergeLevel(targetKind, a->MergeLevel(), false);
    // The lookup goes by kind and level, so when both kinds are the same it can return `a` itself.
    // Such a hit is passed over and the next dragged candidate is tried.
    if (b && b != a) {
      Stage(*a, *b);
      return true;
    }
  }
  return false;
}

bool BotManager::TryUnitToUnitMergeExceptGiven(int draggedKind, int excludedKind) {
  MergeUnitList.clear();
  for (Unit* a : Units()) {
    if (a->Index() != draggedKind) continue;
    if (Unit* b = FindUnitExceptGiven(excludedKind, *a, Units())) {
      Stage(*a, *b);
      return true;
    }
  }
  return false;
}

bool BotManager::TryUnitToUnitMergeWithMergeLevelRule(int draggedKind, int targetKind, int levelBound,
                                                      bool debuffed) {
  MergeUnitList.clear();
  for (Unit* a : Units()) {
    // The bound is exclusive and tested on the dragged unit: with levelBound 3, a level 2 unit may
    // be dragged and a level 3 one may not. The target is looked up at the same level, so the
    // bound holds for it too.
    if (a->Index() != draggedKind || a->MergeLevel() >= levelBound) continue;
    Unit* b = FindSpecificUnitWithMergeLevel(targetKind, a->MergeLevel(), debuffed);
    if (b && b != a) {
      Stage(*a, *b);
      return true;
    }
  }
  return false;
}

bool BotManager::TryTransformerMergeExceptGiven(int excludedKind) {
  MergeUnitList.clear();
  for (Unit* a : Units()) {
    if (a->Index() != K(UnitName::TRANSFORMER) || a->isTransformerCooldown) continue;
    if (Unit* b = FindUnitExceptGiven(excludedKind, *a, Units())) {
      Stage(*a, *b);
      return true;
    }
  }
  return false;
}

bool BotManager::TryTransformerMergeTransformables() {
  MergeUnitList.clear();
  for (Unit* a : Units()) {
    if (a->Index() != K(UnitName::TRANSFORMER) || a->isTransformerCooldown) continue;
    if (Unit* b = FindTransformableUnit(*a)) {
      Stage(*a, *b);
      return true;
    }
  }
  return false;
}

bool BotManager::ChameleonForMergeRandomExcept(const std::vector<int>& kinds) {
  MergeUnitList.clear();
  for (Unit* a : Units()) {
    if (a->Index() != K(UnitName::CHAMELEON)) continue;
    for (Unit* b : Units()) {
      // The first fitting partner in board order is taken; nothing is drawn at random. The unit
      // currently held as LowestAttackUnit is left out whatever its kind.
      if (b == a || b->MergeLevel() != a->MergeLevel() || b == LowestAttackUnit) continue;
      if (std::find(kinds.begin(), kinds.end(), b->Index()) != kinds.end()) continue;
      Stage(*a, *b);
      return true;
    }
  }
  return false;
}

bool BotManager::TryNurseBuffUnit(int kind) {
  MergeUnitList.clear();
  for (Unit* a : Units()) {
    if (a->Index() != K(UnitName::NURSE)) continue;
    if (Unit* b = FindNurseUnbuffedUnit(a->MergeLevel(), kind)) {
      Stage(*a, *b);
      return true;
    }
  }
  // Below a full board the search ends with the units of the wanted kind. On a full one a Nurse
  // may also go to a unit of another kind, picked by FindAnyUnitWithAttackType at her level.
  if (static_cast<int>(Units().size()) < FULL_BOARD) return false;
  for (Unit* a : Units()) {
    if (a->Index() != K(UnitName::NURSE)) continue;
    if (Unit* b = FindAnyUnitWithAttackType(a->MergeLevel())) {
      Stage(*a, *b);
      return true;
    }
  }
  return false;
}

namespace {

// Stages (h, p) when h is awake, else (p, h) when p is awake.
bool StageAwake(std::vector<Unit*>& list, Unit& h, Unit& p) {
  // The first entry is the unit that gets dragged, so a sleeping unit can be the target but not
  // the dragged one. Two sleeping units stage nothing, and the callers' loops go on to the next
  // pair.
  if (!h.IsSleeping) {
    list = {&h, &p};
    return true;
  }
  if (!p.IsSleeping) {
    list = {&p, &h};
    return true;
  }
  return false;
}

}  // namespace

bool BotManager::TryMergeGivenHackedUnit(int kind) {
  MergeUnitList.clear();
  std::vector<Unit*> hacked, others;
  for (Unit* u : Units()) (u->Index() == kind && Hacked(*u) ? hacked : others).push_back(u);
  if (hacked.empty()) return false;
  // Pairs of two hacked units are tried before a hacked unit is paired with one that is not.
  for (Unit* h : hacked)
    for (Unit* p : hacked)
      if (p != h && p->MergeLevel() == h->MergeLevel() && StageAwake(MergeUnitList, *h, *p)) return true;
  // `others` also holds units of different kinds, hacked or not, hence the kind test. A unit that
  // passes it is not hacked, or it would have been sorted into `hacked`.
  for (Unit* h : hacked)
    for (Unit* u : others)
      if (u->Index() == h->Index() && u->MergeLevel() == h->MergeLevel() && StageAwake(MergeUnitList, *h, *u))
        return true;
  return false;
}

bool BotManager::TryMergeHackedUnit() {
  MergeUnitList.clear();
  std::vector<Unit*> hacked, others;
  for (Unit* u : Units()) (Hacked(*u) ? hacked : others).push_back(u);
  if (hacked.empty()) return false;
  auto count = [](const std::vector<Unit*>& list, UnitName kind) {
    return static_cast<int>(std::count_if(list.begin(), list.end(), [&](Unit* u) { return u->Index() == K(kind); }));
  };
  // i and l count the hacked units of the two kinds, k and j those not hacked; the limits further
  // down compare them.
  const int i = count(hacked, UnitName::SEVEN_DWARVES), l = count(hacked, UnitName::CYBORC);
  const int k = count(others, UnitName::SEVEN_DWARVES), j = count(others, UnitName::CYBORC);

  // A Joker of the level rescues a hacked unit of an ordinary kind first.
  for (Unit* h : hacked) {
    if (h->Index() == K(UnitName::CYBORC) || h->Index() == K(UnitName::SEVEN_DWARVES)) continue;
    Unit* joker = FindSpecificUnitWithMergeLevel(K(UnitName::JOKER), h->MergeLevel(), false);
    // `h` can be a hacked Joker, in which case the lookup may return that same unit.
    if (joker && joker != h) {
      Stage(*joker, *h);
      return true;
    }
  }
  for (Unit* h : hacked) {
    // Two hacked Cyborcs are merged only when the hacked ones number at least the others less two:
    // against 5 others, 3 hacked pass and 2 do not. Seven Dwarves follow the same rule with their
    // own counts.
    if (h->Index() == K(UnitName::CYBORC) && !(l >= j - 2)) continue;
    if (h->Index() == K(UnitName::SEVEN_DWARVES) && !(i >= k - 2)) continue;
    for (Unit* p : hacked)
      if (p != h && p->Index() == h->Index() && p->MergeLevel() == h->MergeLevel() &&
          StageAwake(MergeUnitList, *h, *p))
        return true;
  }
  for (Unit* h : hacked) {
    if (others.empty()) break;
    // Giving up a unit that is not hacked has stricter terms. For the two special kinds the margin
    // shrinks from two to one, so 5 others now need 4 hacked. A hacked unit of another kind must
    // carry more than a fifth of totalUnitDPS, for instance 250 of 1000, unless hacked units are
    // at least as many as the rest.
    if (h->Index() == K(UnitName::CYBORC)) {
      if (!(l >= j - 1)) continue;
    } else if (h->Index() == K(UnitName::SEVEN_DWARVES)) {
      if (!(i >= k - 1)) continue;
    } else if (!(GetUnitDPS(*h) > 0.2f * totalUnitDPS || hacked.size() >= others.size())) {
      continue;
    }
    for (Unit* u : others)
      if (u->Index() == h->Index() && u->MergeLevel() == h->MergeLevel() && StageAwake(MergeUnitList, *h, *u))
        return true;
  }
  return false;
}

// ---- actors ----

bool BotManager::TryNurseMerge() {
  // Uses the pair left by the finder that ran just before it; the size test guards the two index
  // accesses when nothing was staged.
  if (MergeUnitList.size() != 2) return false;
  return AttemptMerge(*MergeUnitList[0], *MergeUnitList[1]);
}

bool BotManager::TrySupportMerge(bool jokerOverride, bool chameleonOverride) {
  if (deck.isManaMamaInDeck && MergeStep(FindMergeableGiven(K(UnitName::MANA_MAMA), 5))) return true;
  // The finder stages and TryNurseMerge acts, so their order in this condition matters. If the
  // merge is refused, the remaining supporters still get their turn.
  if (deck.isNurseInDeck && !deck.isRageInDeck && !deck.isGnomiesInDeck && !deck.isNinjaInDeck &&
      FindNurseMergeablesForHighestDPSUnit() && TryNurseMerge())
    return true;
  // The Joker strategy sits inside the Chameleon branch, so here it runs only for decks holding
  // both, and chameleonOverride switches off both strategies.
  if (deck.isChameleonInDeck && !chameleonOverride) {
    if (_chameleonStrategy && _chameleonStrategy->ApplyStrategy()) return true;
    if (deck.isJokerInDeck && !jokerOverride && _jokerStrategy && _jokerStrategy->ApplyStrategy()) return true;
  }
  if (deck.isGenieInDeck) {
    const int genie = K(UnitName::GENIE);
    if (deck.isGnomiesInDeck) {
      // Beside Gnomies, Genies are held back: the wide search needs a third Genie or a ninth
      // enemy, and the one limited to 2 needs two Genies counted with that limit. Without Gnomies
      // the wide search runs unconditionally.
      if ((FindUnitCountForUnit(genie) > 2 || MyEnemyCount > 8) && MergeStep(FindMergeableGiven(genie, 5))) return true;
      if (FindUnitCountForUnit(genie, 2) > 1 && MergeStep(FindMergeableGiven(genie, 2))) return true;
    } else if (MergeStep(FindMergeableGiven(genie, 5))) {
      return true;
    }
  }
  if (deck.isMentorInDeck && CheckBotEnemyCompletionPercentage(0.7f)) {
    if (MergeStep(FindMentorMergeablesForHighestDPSUnit())) return true;
    if (MergeStep(FindMentorForMergeRandom())) return true;
  }
  // Takes at least four Switcheroos and thirteen units on the board.
  if (deck.isSwitcherooInDeck && FindUnitCountForUnit(K(UnitName::SWITCHERO)) > 3 &&
      static_cast<int>(Units().size()) > 12) {
    if (MergeStep(SwitcherooPairForDeck())) return true;
  }
  if (deck.isHearthBreakerInDeck && HearthBreakerCalculations()) return true;
  if (deck.isVoodooWitchInDeck && UberVoodooWitchCalculations()) return true;
  if (deck.isDracoolaInDeck && DraculaCalculations()) return true;
  if (deck.isNinjaInDeck && NinjaCalculations()) return true;
  if (deck.isPoseidonInDeck && !match_->IsCoOpGamePlay() && !deck.isSevendwarfesInDeck && PoseidonCalculations())
    return true;
  if (deck.isRankedOfficerInDeck && RankedOfficerCalculations()) return true;
  if (deck.isNukeDukeInDeck && NukeDukeCalculations()) return true;
  if (deck.isBabayagaInDeck && BabayagaCalculations()) return true;
  if (deck.isBlizzardInDeck && BlizzardCalculations()) return true;
  if (deck.isPuppeteerInDeck && PuppeteerCalculations()) return true;
  if (deck.isRocketeerInDeck && RocketeerCalculations()) return true;
  if (deck.isTransformerInDeck && MergeStep(TryTransformerMergeTransformables())) return true;
  return false;
}

bool BotManager::TryMergeExcessiveSupporters(bool includeJoker, bool includeChameleon) {
  if (ToxicSwampRule()) return false;
  // `flag` points to the deck member that enables the row, and `above` is the value
  // FindMergeRankForUnit has to exceed: with 2, a result of 3 is the first to qualify.
  struct Row {
    bool DeckFlags::*flag;
    UnitName kind;
    int above;
  };
  static constexpr Row kRows[] = {
      {&DeckFlags::isPirateInDeck, UnitName::PIRATE, 2},
      {&DeckFlags::isGraveDiggerInDeck, UnitName::GRAVE_DIGGER, 2},
      {&DeckFlags::isIceInDeck, UnitName::ICE, 2},
      {&DeckFlags::isCactivistInDeck, UnitName::CACTIVIST, 2},
      {&DeckFlags::isCowGirlInDeck, UnitName::COWBOY, 2},
      {&DeckFlags::isManapoolInDeck, UnitName::MANA_POOL, 2},
      {&DeckFlags::isBonebreakerInDeck, UnitName::BONE_BREAKER, 2},
      {&DeckFlags::isCobraInDeck, UnitName::COBRA, 2},
      {&DeckFlags::isPlagueDentistDeck, UnitName::PLAGUEDENTIST, 2},
      {&DeckFlags::isClockInDeck, UnitName::CLOCK, 3},
      {&DeckFlags::isMantisInDeck, UnitName::PRAYING_MANTIS, 2},
  };
  // Table order is priority. A row whose merge fails does not end the pass, so a later kind can
  // still merge.
  for (const Row& row : kRows) {
    if (deck.*(row.flag) && FindMergeRankForUnit(K(row.kind)) > row.above &&
        MergeStep(FindMergeableGiven(K(row.kind), 5)))
      return true;
  }
  if (includeJoker && deck.isJokerInDeck &&
      (FindUnitCountForUnit(K(UnitName::JOKER)) > 4 || CheckBotEnemyCompletionPercentage(0.6f)) &&
      MergeStep(FindMergeableGiven(K(UnitName::JOKER), 5)))
    return true;
  if (includeChameleon && deck.isChameleonInDeck && FindUnitCountForUnit(K(UnitName::CHAMELEON)) > 2 &&
      MergeStep(FindMergeableGiven(K(UnitName::CHAMELEON), 5)))
    return true;
  if (deck.isSwitcherooInDeck && FindUnitCountForUnit(K(UnitName::SWITCHERO)) > 3) {
    const int sw = K(UnitName::SWITCHERO);
    bool staged;
    // With Gnomies in the deck, up to nine enemies the pair comes from the search that takes the
    // Gnomies kind into account; from the tenth on any Switcheroo pair will do.
    if (deck.isGnomiesInDeck)
      staged = MyEnemyCount > 9 ? FindMergeableGiven(sw, 5) : FindMergeableExceptNeighbourGiven(sw, K(UnitName::GNOMIES));
    else
      staged = SwitcherooPairForDeck();
    if (MergeStep(staged)) return true;
  }
  if (deck.isPomPomInDeck) return PomPomStrategyWithoutSwitch();
  return false;
}

bool BotManager::SwitcherooPairForDeck() {
  if (deck.isCyborcInDeck && MyEnemyCount <= 9) {
    // Two switcheroos that hold no Cyborc line open.
    FindSwitcheeroMergeableForCyborc();
    return MergeUnitList.size() == 2;
  }
  return FindMergeableGiven(K(UnitName::SWITCHERO), 5);
}

bool BotManager::TryMergeOnlyRankOne() {
  if (ToxicSwampRule()) return false;
  // In each case two rank 1 units open the merge, but the pair is picked by FindMergeableGiven
  // with 5, the same call used elsewhere.
  if (deck.isBlizzardInDeck && timeSinceGameStart < 140 && FindUnitCountWithRank(K(UnitName::BLIZZARD), 1) > 1 &&
      MergeStep(FindMergeableGiven(K(UnitName::BLIZZARD), 5)))
    return true;
  if (deck.isCobraInDeck && FindUnitCountWithRank(K(UnitName::COBRA), 1) > 1 &&
      MergeStep(FindMergeableGiven(K(UnitName::COBRA), 5)))
    return true;
  if (deck.isIceInDeck && FindUnitCountWithRank(K(UnitName::ICE), 1) > 1 &&
      MergeStep(FindMergeableGiven(K(UnitName::ICE), 5)))
    return true;
  return false;
}

bool BotManager::TryClockMerge() {
  if (!CheckIfClockMergeNeeded()) return false;
  // The first rank 1 dodge needs no crowd; once the counter is above zero, both searches below
  // wait for ten enemies. A lowest-attack merge leaves the counter alone, so it does not use up
  // that first dodge.
  if (clockDodgeMergeCount != 0 && MyEnemyCount < 10) return false;
  if (MergeStep(GetLowestAttackMergeables())) return true;
  if (MergeStep(FindMergeablesWithGivenRank(Units(), 1))) {
    ++clockDodgeMergeCount;
    return true;
  }
  return false;
}

bool BotManager::NoDamageUnitStartMerge() {
  // Applies only with exactly four units and no damage unit counted. It then falls back step by
  // step: support merges, the lowest attackers, finally a random pair.
  if (Units().size() != 4 || currentDamageUnitCount != 0) return false;
  if (TrySupportMerge(false, false)) return true;
  if (MergeStep(GetLowestAttackMergeables())) return true;
  return MergeStep(GetRandomMergeables());
}

bool BotManager::PomPomStrategyWithoutSwitch() {
  const int pomPom = K(UnitName::POM_POM_DEMON);
  if (FindUnitCountForUnit(pomPom) <= 4) return false;
  for (Unit* u : Units()) {
    if (u->Index() != pomPom) continue;
    // Units pair up by this key: the first one seen is stored, and a different unit with the same
    // key becomes its target. With keys 7, 9, 7 the third unit is merged with the first.
    const int key = u->GetMergeLevelToIndexId();
    auto it = std::find_if(mergePariDictionary.begin(), mergePariDictionary.end(),
                           [&](const auto& p) { return p.first == key; });
    if (it == mergePariDictionary.end()) {
      mergePariDictionary.emplace_back(key, u);
    } else if (it->second != u) {
      // The pointer is copied out first because clearing the list destroys the entry `it` refers
      // to.
      Unit* stored = it->second;
      mergePariDictionary.clear();
      return AttemptMerge(*stored, *u);
    }
  }
  return false;
}

bool BotManager::TrySideKickAction() { return deck.isSeerInDeck && SeerAsSideKickCalculations(); }

}  // namespace battle::bot
