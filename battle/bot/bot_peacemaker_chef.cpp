// PeaceMaker and Chef tactics. A Peacemaker without another Peacemaker next
// to it counts as activated, one with Peacemaker neighbours as unbuffed; the
// tactics describe the Peacemakers once per tick and pull crowded ones apart
// with switcheroo swaps, Transformers, Jokers and merges. Chefs are merged
// once their timer has nearly run.
#include <algorithm>

#include "battle/bot/bot_kinds.h"
#include "battle/bot/bot_manager.h"

namespace battle::bot {

namespace {

using core::UnitName;

using namespace kinds;

}  // namespace

bool BotManager::StageAndMerge(Unit& dragged, Unit& target) {
  // Appended to whatever is staged: a stale pair makes this attempt fail and
  // clear the list, and the next candidate proceeds.
  Stage(dragged, target);
  return TryUnitMerge();
}

bool BotManager::HasPeaceMakerNeighbour(const Unit& u) const {
  return CheckIfCloseNeighboursHaveSpecificUnit(u, K(UnitName::PEACEMAKER));
}

void BotManager::FillPeaceMakerData() {
  PeaceMakerList.clear();
  unbuffedPeacemakerList.clear();
  activatedPMMergeLevel = 0;
  activatedPMCount = 0;
  if (!CheckUnitOnBotBoard(K(UnitName::PEACEMAKER))) return;
  for (Unit* p : Units()) {
    if (!Is(p, UnitName::PEACEMAKER)) continue;
    PeaceMakerLogicStruct record;
    record.PeaceMakerUnit = p;
    record.MergeLevel = p->MergeLevel();
    std::vector<Unit*> neighbours;
    BotBoard().GetUnitNeighbours(SlotOf(*p), neighbours);
    for (Unit* n : neighbours) {
      if (!Is(n, UnitName::PEACEMAKER)) continue;
      record.PMNeighbours.push_back(n);
      record.HighestMergeLevelPMNeighbour = std::max(record.HighestMergeLevelPMNeighbour, n->MergeLevel());
    }
    record.PMNeighboursCount = static_cast<int>(record.PMNeighbours.size());
    if (record.PMNeighboursCount == 0) {
      activatedPMMergeLevel += p->MergeLevel();
      ++activatedPMCount;
    } else {
      unbuffedPeacemakerList.push_back(p);
    }
    PeaceMakerList.push_back(std::move(record));
  }
}

bool BotManager::TryPMSwitcherooSwap() {
  if (unbuffedPeacemakerList.empty()) return false;
  const std::vector<Unit*> unbuffed = unbuffedPeacemakerList;
  for (Unit* p : unbuffed) {
    const std::vector<Unit*> switcheroos = FindSpecificUnitsWithMergeLevel(K(UnitName::SWITCHERO), p->MergeLevel(), Units());
    // A switcheroo away from Peacemakers swaps the Peacemaker onto its slot.
    for (Unit* s : switcheroos)
      if (!s->IsSwitcheroSleeping && !HasPeaceMakerNeighbour(*s) && StageAndMerge(*s, *p)) return true;
    // Else a switcheroo first moves to such a slot for a later swap.
    for (Unit* s : switcheroos) {
      if (s->IsSwitcheroSleeping) continue;
      const std::vector<Unit*> list = Units();
      for (Unit* u : list)
        if (u != s && u->MergeLevel() == s->MergeLevel() && !Is(u, UnitName::PEACEMAKER) &&
            !HasPeaceMakerNeighbour(*u) && StageAndMerge(*s, *u))
          return true;
    }
  }
  return false;
}

bool BotManager::TryTransformerPMLogic() {
  worstPeaceMaker = nullptr;
  const std::vector<Unit*> list = Units();
  for (Unit* t : list) {
    if (!Is(t, UnitName::TRANSFORMER) || t->isTransformerCooldown) continue;
    int most = 0;
    for (const auto& r : PeaceMakerList)
      if (r.MergeLevel == t->MergeLevel() && r.PMNeighboursCount > most) {
        most = r.PMNeighboursCount;
        worstPeaceMaker = r.PeaceMakerUnit;
      }
    if (worstPeaceMaker && StageAndMerge(*t, *worstPeaceMaker)) return true;
    for (Unit* u : list)
      if (u != t && u->MergeLevel() == t->MergeLevel() && !Is(u, UnitName::PEACEMAKER) && !HasPeaceMakerNeighbour(*u) &&
          StageAndMerge(*t, *u))
        return true;
  }
  if (FindUnitCountForUnit(K(UnitName::TRANSFORMER)) > 2 || BoardCount() > 13) {
    FindMergeableGiven(K(UnitName::TRANSFORMER), 5);
    return TryUnitMerge();
  }
  return false;
}

bool BotManager::TryPeaceMakerMerge() {
  const std::vector<PeaceMakerLogicStruct> records = PeaceMakerList;
  // 1. A Joker into a crowded Peacemaker.
  for (const auto& r : records) {
    if (r.PMNeighboursCount == 0) continue;
    Unit* joker = FindSpecificUnitWithMergeLevel(K(UnitName::JOKER), r.MergeLevel, false);
    if (!joker) continue;
    MergeUnitList.clear();
    std::vector<Unit*> jokerNeighbours;
    BotBoard().GetUnitNeighbours(SlotOf(*joker), jokerNeighbours);
    if (HasPeaceMakerNeighbour(*joker) && !In(jokerNeighbours, r.PeaceMakerUnit)) {
      Stage(*joker, *r.PeaceMakerUnit);
      continue;
    }
    Stage(*r.PeaceMakerUnit, *joker);
    break;
  }
  if (TryUnitMerge()) return true;
  // 2. Two level-1 Peacemakers, one beside a strong neighbour.
  for (const auto& p : records) {
    if (p.PMNeighboursCount != 1 || p.HighestMergeLevelPMNeighbour < 3 || p.MergeLevel != 1) continue;
    for (const auto& q : records)
      if (q.PeaceMakerUnit != p.PeaceMakerUnit && q.MergeLevel == 1 && !In(p.PMNeighbours, q.PeaceMakerUnit) &&
          StageAndMerge(*p.PeaceMakerUnit, *q.PeaceMakerUnit))
        return true;
  }
  // 3. A crowded Peacemaker with a neighbour that has only it.
  for (const auto& p : records) {
    if (p.PMNeighboursCount < 2) continue;
    for (Unit* n : p.PMNeighbours) {
      if (n->MergeLevel() != p.MergeLevel) continue;
      auto own = std::find_if(records.begin(), records.end(), [&](const auto& r) { return r.PeaceMakerUnit == n; });
      if (own != records.end() && own->PMNeighboursCount == 1 && StageAndMerge(*p.PeaceMakerUnit, *n)) return true;
    }
  }
  // 4. A crowded level-1 Peacemaker with a distant level-1 one.
  for (const auto& p : records) {
    if (p.PMNeighboursCount < 2 || p.MergeLevel != 1) continue;
    auto q = std::find_if(records.begin(), records.end(), [&](const auto& r) {
      return r.PeaceMakerUnit != p.PeaceMakerUnit && r.PeaceMakerUnit->MergeLevel() == 1 &&
             !In(r.PMNeighbours, p.PeaceMakerUnit);
    });
    if (q != records.end() && StageAndMerge(*p.PeaceMakerUnit, *q->PeaceMakerUnit)) return true;
  }
  // 5. Two single-neighbour Peacemakers of one level: the one beside the
  // stronger neighbour is dragged.
  for (const auto& p : records) {
    if (p.PMNeighboursCount != 1) continue;
    for (const auto& q : records) {
      if (q.PeaceMakerUnit == p.PeaceMakerUnit || q.MergeLevel != p.MergeLevel || q.PMNeighboursCount < 1 ||
          In(p.PMNeighbours, q.PeaceMakerUnit))
        continue;
      const bool merged = p.HighestMergeLevelPMNeighbour < q.HighestMergeLevelPMNeighbour
                              ? StageAndMerge(*q.PeaceMakerUnit, *p.PeaceMakerUnit)
                              : StageAndMerge(*p.PeaceMakerUnit, *q.PeaceMakerUnit);
      if (merged) return true;
    }
  }
  return false;
}

bool BotManager::TryChefMerge() {
  MergeUnitList.clear();
  const std::vector<Unit*> list = Units();
  for (Unit* c : list) {
    if (!Is(c, UnitName::CHEF)) continue;
    const auto& timer = c->KindTimer();
    if (!timer.IsActive() || !(timer.ElapsedPercentage(true) > 0.85f)) continue;
    if (deck.isJokerInDeck) {
      if (Unit* joker = FindSpecificUnitWithMergeLevel(K(UnitName::JOKER), c->MergeLevel(), false);
          joker && StageAndMerge(*joker, *c))
        return true;
    }
    for (Unit* d : list)
      if (d != c && Is(d, UnitName::CHEF) && d->MergeLevel() == c->MergeLevel() && StageAndMerge(*c, *d)) return true;
  }
  return false;
}

}  // namespace battle::bot
