// Gnome clusters: the bot groups its gnomes into connected clusters, picks
// the strongest and uses switcheroo swaps to bring more gnomes to it; on a
// full board it merges the gnome pair that costs the fewest connections.
#include <algorithm>
#include <limits>

#include "battle/bot/bot_kinds.h"
#include "battle/bot/bot_manager.h"

namespace battle::bot {

namespace {

using core::UnitName;

using namespace kinds;

// Sums merge levels, so strength weighs level as well as head count: two gnomes of level 3 (6)
// beat five of level 1 (5).
int Strength(const BotManager::UnitMap& cluster) {
  int sum = 0;
  for (const Unit* g : cluster) sum += g->MergeLevel();
  return sum;
}

}  // namespace

// Units match by tower index, not by pointer, so two entries on the same tower count as one.
bool BotManager::Contains(const UnitMap& map, const Unit& u) {
  return std::any_of(map.begin(), map.end(), [&](const Unit* m) { return m->TowerIndex() == u.TowerIndex(); });
}

void BotManager::AddTo(UnitMap& map, Unit& u) {
  if (!Contains(map, u)) map.push_back(&u);
}

// The order matters. Switcheroos are sorted against the strongest cluster, so the clusters must
// exist first, and the isolated list takes whatever the neighbouring pass left over. The caches
// stay filled afterwards, and DecideGnomiesMove relies on these clusters later in the same call.
bool BotManager::GnomeLogicTry() {
  ClearCaches();
  CollectGnomeClusters();
  CollectNeighbouringSwitcheerosToBiggestCluster();
  CollectIsolatedSwitcheeros();
  return TryUseNeighbouringSwitcheero() || TryUseIsolatedSwitcheero();
}

void BotManager::ClearCaches() {
  _collectedGnomes.clear();
  _collectedSwitcheroos.clear();
  _gnomeClusters.clear();
  _neighbouringSwitcheeros.clear();
  _isolatedSwitcheeros.clear();
  _lowestNeighbourGnomes.clear();
}

void BotManager::CollectGnomeClusters() {
  for (Unit* u : Units()) {
    // A gnome reached by an earlier walk is already in _collectedGnomes, so each gnome starts or
    // joins just one cluster.
    if (!Is(u, UnitName::GNOMIES) || Contains(_collectedGnomes, *u)) continue;
    UnitMap cluster;
    CollectNeighbouringGnomesRecursive(*u, cluster);
    _gnomeClusters.push_back(std::move(cluster));
  }
}

// Flood fill over the board's neighbour slots. The gnome is recorded before its neighbours are
// visited; without that, two adjacent gnomes would call each other without end.
void BotManager::CollectNeighbouringGnomesRecursive(Unit& gnome, UnitMap& cluster) {
  AddTo(cluster, gnome);
  AddTo(_collectedGnomes, gnome);
  // Each level keeps its own list: the nested calls would overwrite a shared one.
  std::vector<Unit*> neighbours;
  BotBoard().GetUnitNeighbours(BotBoard().GetGridSlot(gnome), neighbours);
  for (Unit* n : neighbours)
    if (Is(n, UnitName::GNOMIES) && !Contains(cluster, *n)) CollectNeighbouringGnomesRecursive(*n, cluster);
}

// The strict comparison keeps the first cluster found on a tie: strengths 3, 5, 5 give the second.
// Starting at -1 lets even a cluster of strength 0 win, so null comes back only when there are no
// clusters. The pointer refers into _gnomeClusters and must not be kept once that list changes.
const BotManager::UnitMap* BotManager::GetStrongestCluster() const {
  const UnitMap* best = nullptr;
  int bestStrength = -1;
  for (const UnitMap& c : _gnomeClusters) {
    const int s = Strength(c);
    if (s > bestStrength) {
      bestStrength = s;
      best = &c;
    }
  }
  return best;
}

const BotManager::UnitMap* BotManager::GetWeakestCluster() const {
  const UnitMap* worst = nullptr;
  int worstStrength = std::numeric_limits<int>::max();
  for (const UnitMap& c : _gnomeClusters) {
    const int s = Strength(c);
    if (s < worstStrength) {
      worstStrength = s;
      worst = &c;
    }
  }
  return worst;
}

void BotManager::CollectNeighbouringSwitcheerosToBiggestCluster() {
  // The empty check also guarantees that GetStrongestCluster returns non-null for the dereference
  // below.
  if (!deck.isSwitcherooInDeck || _gnomeClusters.empty()) return;
  const UnitMap* strongest = GetStrongestCluster();
  for (Unit* u : Units()) {
    if (!Is(u, UnitName::SWITCHERO) || Contains(_collectedSwitcheroos, *u)) continue;
    const std::vector<Unit*>& neighbours = BotBoard().GetUnitNeighbours(BotBoard().GetGridSlot(*u));
    for (Unit* n : neighbours) {
      if (Is(n, UnitName::GNOMIES) && Contains(*strongest, *n)) {
        AddTo(_collectedSwitcheroos, *u);
        AddTo(_neighbouringSwitcheeros, *u);
        // One gnome of the strongest cluster is enough to qualify the switcheroo; the other
        // neighbours add nothing.
        break;
      }
    }
  }
}

// Isolated means not collected by the neighbouring pass, so a switcheroo that touches only a
// weaker cluster lands here too.
void BotManager::CollectIsolatedSwitcheeros() {
  if (!deck.isSwitcherooInDeck) return;
  for (Unit* u : Units()) {
    if (!Is(u, UnitName::SWITCHERO) || Contains(_collectedSwitcheroos, *u)) continue;
    AddTo(_collectedSwitcheroos, *u);
    AddTo(_isolatedSwitcheeros, *u);
  }
}

bool BotManager::TryUseSwitcheero() { return TryUseNeighbouringSwitcheero() || TryUseIsolatedSwitcheero(); }

bool BotManager::TryUseNeighbouringSwitcheero() {
  // With a single cluster there is no gnome elsewhere to bring in.
  if (_neighbouringSwitcheeros.empty() || _gnomeClusters.size() < 2) return false;
  const UnitMap* strongest = GetStrongestCluster();
  std::vector<int> triedLevels;
  for (Unit* s : _neighbouringSwitcheeros) {
    if (s->IsSwitcheroSleeping) continue;
    const int level = s->MergeLevel();
    // Switcheroos of one level would search the same gnomes again, so each level is searched once.
    // Sleeping ones are skipped before their level is noted, which leaves an awake one of that
    // level its chance.
    if (std::find(triedLevels.begin(), triedLevels.end(), level) != triedLevels.end()) continue;
    triedLevels.push_back(level);
    for (const UnitMap& cluster : _gnomeClusters) {
      // Compared by address, which works because strongest points into this same list. Its own
      // gnomes are left out, as moving them would not enlarge the cluster.
      if (&cluster == strongest) continue;
      for (Unit* g : cluster) {
        if (g->MergeLevel() != level) continue;
        match_->BotMerge(botUserIndex, *s, *g);
        return true;
      }
    }
  }
  return false;
}

// Looks for a unit that is neither gnome nor switcheroo beside the strongest cluster, at the
// switcheroo's own merge level. Swapping with it places the switcheroo next to the cluster, where
// a later collection can list it as neighbouring.
bool BotManager::TryUseIsolatedSwitcheero() {
  if (_isolatedSwitcheeros.empty() || _gnomeClusters.empty()) return false;
  const UnitMap* strongest = GetStrongestCluster();
  std::vector<int> triedLevels;
  for (Unit* s : _isolatedSwitcheeros) {
    if (s->IsSwitcheroSleeping) continue;
    const int level = s->MergeLevel();
    if (std::find(triedLevels.begin(), triedLevels.end(), level) != triedLevels.end()) continue;
    triedLevels.push_back(level);
    for (Unit* g : *strongest) {
      const std::vector<Unit*>& neighbours = BotBoard().GetUnitNeighbours(BotBoard().GetGridSlot(*g));
      for (Unit* n : neighbours) {
        if (!n || n->IsEmptyUnit() || Is(n, UnitName::GNOMIES) || Is(n, UnitName::SWITCHERO)) continue;
        if (n->MergeLevel() != level) continue;
        match_->BotMerge(botUserIndex, *s, *n);
        return true;
      }
    }
  }
  return false;
}

// Counts, for each clustered gnome, the adjacent gnomes of its own level, that is, its possible
// merge partners. A level 2 gnome beside gnomes of levels 2, 2 and 3 gets 2. Entries are appended,
// so the list must have been emptied by ClearCaches beforehand.
void BotManager::FindLowestNeighbourGnomeInClusters() {
  std::vector<Unit*> neighbours;
  for (const UnitMap& cluster : _gnomeClusters) {
    for (Unit* g : cluster) {
      neighbours.clear();
      BotBoard().GetUnitNeighbours(BotBoard().GetGridSlot(*g), neighbours);
      const int count = static_cast<int>(std::count_if(neighbours.begin(), neighbours.end(), [&](const Unit* n) {
        return Is(n, UnitName::GNOMIES) && n->MergeLevel() == g->MergeLevel();
      }));
      _lowestNeighbourGnomes.push_back({g, count});
    }
  }
}

bool BotManager::TryGnomeMergeable() {
  if (ToxicSwampRule()) return false;
  MergeUnitList.clear();
  std::vector<GnomeLogicStruct> entries = _lowestNeighbourGnomes;
  // Gnomes with the fewest partners come first. One with a count of 0 heads the list but finds no
  // match below and is passed over, so in effect a count of 1 is the best candidate.
  std::stable_sort(entries.begin(), entries.end(), [](const GnomeLogicStruct& a, const GnomeLogicStruct& b) {
    return a.NeighbourGnomeCount < b.NeighbourGnomeCount;
  });
  std::vector<Unit*> neighbours;
  for (const GnomeLogicStruct& e : entries) {
    Unit& g = *e.GnomeUnit;
    neighbours.clear();
    BotBoard().GetUnitNeighbours(BotBoard().GetGridSlot(g), neighbours);
    // Among this gnome's partners, the one with the lowest connectionAmount is tried first.
    std::stable_sort(neighbours.begin(), neighbours.end(), [](const Unit* a, const Unit* b) {
      return a->kindState.connectionAmount < b->kindState.connectionAmount;
    });
    for (Unit* n : neighbours) {
      if (!Is(n, UnitName::GNOMIES) || n->MergeLevel() != g.MergeLevel()) continue;
      const bool listed = std::any_of(_lowestNeighbourGnomes.begin(), _lowestNeighbourGnomes.end(),
                                      [&](const GnomeLogicStruct& o) { return o.GnomeUnit == n; });
      if (!listed) continue;
      // The pair is only staged here; DecideGnomiesMove passes the result to MergeStep.
      Stage(g, *n);
      return true;
    }
  }
  return false;
}

}  // namespace battle::bot

namespace battle::bot {

// ---- Gnomies with Switchero ----

bool BotManager::PowerUpLadderTry(int kind, int a, int b, int c) {
  const int n = FindUnitCountForUnit(kind);
  if (n > a && FindUpgradeCountForUnit(kind) <= 1 && TryUpgradeSpecificUnit(kind)) return true;
  if (n > a && n > b && FindUpgradeCountForUnit(kind) <= 2 && TryUpgradeSpecificUnit(kind)) return true;
  return n > a && n > b && n > c && TryUpgradeSpecificUnit(kind);
}

bool BotManager::DecideGnomiesMove() {
  const int gnomes = K(UnitName::GNOMIES);
  if (DebuffCounterTry() || HackedMergeTry() || ClockMergeTry()) return true;
  const int board = static_cast<int>(Units().size());
  if (board <= 3 && SummonTry()) return true;
  if (board == 4 && currentDamageUnitCount == 0 && MergeStep(GetLowestAttackMergeables())) return true;
  if (UseHeroSpell() || GnomeLogicTry() || OntoTry(K(UnitName::MENTOR), gnomes) || TrySupportMerge(false, false) ||
      TryMergeExcessiveSupporters(false, false) || TryUpgradeSideAttackers())
    return true;
  if (PowerUpLadderTry(gnomes, 3, 5, 7)) return true;
  if (TransformerTry(gnomes) || CheckForRepositionLogics()) return true;
  // The tick ends here even if the summon fails, so everything below runs on a full board only.
  if (!BotBoard().IsBoardFull()) {
    SummonTry();
    return true;
  }
  // A pair an earlier try of this tick staged and did not carry out.
  if (TryUnitMerge()) return true;
  if (DebuffCounterTry() || MergeStep(FindMergeablesExceptGiven(gnomes))) return true;
  // Uses the clusters GnomeLogicTry gathered earlier in this call; it has run and returned false
  // whenever control gets this far.
  FindLowestNeighbourGnomeInClusters();
  if (MergeStep(TryGnomeMergeable())) return true;
  // Last resort, open only with more than 10 enemies on the bot's side.
  return MyEnemyCount > 10 && MergeStep(FindMergeableGivenLowest(gnomes));
}

}  // namespace battle::bot
