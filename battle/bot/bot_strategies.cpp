// The bot's strategy objects: the debuff counter (a unit about to be hit by
// a boss's executioner or the opponent's targeted attack is merged away onto
// its twin; sleeping and hacked units merged with theirs), the clock counter,
// the Joker and Chameleon merges, the Pom Pom Demon and Black Widow
// placements with switcheroo swaps, and the gnome groups. Candidate queues are the game's heap, so equal
// priorities come out in the heap's own order and a match replays alike.
#include <algorithm>
#include <array>
#include <optional>
#include <utility>
#include <vector>

#include "battle/bot/bot_gnomies_strategy.h"
#include "battle/bot/bot_kinds.h"
#include "battle/bot/bot_manager.h"
#include "core/heap.h"
#include "platform/tween/runner.h"

namespace battle::bot {

namespace {

using core::UnitName;
using Queue = core::PriorityQueue<Unit*, int32_t>;

using namespace kinds;
// Counts neighbouring slots whether or not they are occupied, since only the coordinates go in. It
// rates a position, not how crowded it is.
int NeighbourCount(const units::GridSlot& slot) {
  return static_cast<int>(units::Board::NeighbourSlotIndexes(slot.x, slot.y).size());
}

}  // namespace

// ---- debuff counter ----

class BotManager::DebuffCounterStrategy : public BotStrategy {
 public:
  explicit DebuffCounterStrategy(BotManager& bot) : bot_(bot) {}

  // Boss attacks are answered at every difficulty and come first. An attack by the opponent is
  // answered only when the difficulty equals Hard.
  bool ApplyStrategy() override {
    if (CounterTargetedAttack(true)) return true;
    return bot_.match_->botDifficulty() == core::BotDifficulty::Hard && CounterTargetedAttack(false);
  }

  bool CounterTargetedAttack(bool bossAttack) {
    const auto& list = bot_.Units();
    Unit* marked = nullptr;
    // Only the first marked unit in board order is handled. If it has no usable twin, the method
    // gives up rather than looking for another marked unit.
    for (Unit* u : list)
      if (bossAttack ? u->isTargeted : u->isTargetedByEnemy) {
        marked = u;
        break;
      }
    if (!marked) return false;
    // In co-op an attack of the opponent is never dodged.
    if (bot_.isCoop && marked->isTargetedByEnemy) return false;
    for (Unit* u : list) {
      if (u == marked || u->Index() != marked->Index() || u->MergeLevel() != marked->MergeLevel()) continue;
      if (bot_.WasRefused(*marked, *u)) continue;
      // The emote goes out before the merge is asked for, and the answer is not read, so the first
      // twin not refused earlier ends the search.
      bot_.SendOffensiveUnitDodgedEmote();
      bot_.AskMerge(*marked, *u);
      return true;
    }
    return false;
  }

  // Merges a unit that sleeps (stopped, not in its own swap sleep) with its
  // twin: an awake twin is dragged onto it.
  bool CounterSleepingUnit() {
    const auto& list = bot_.Units();
    // Filled completely before awake units are matched, so a twin is found wherever it stands in
    // the list. Units held in a full dwarf set or a buffed line stay out on both sides.
    std::vector<std::pair<int, Unit*>> sleeping;  // pair key -> first sleeping unit
    for (Unit* u : list)
      if (Asleep(*u) && !HeldInLine(*u) && !Find(sleeping, u->GetMergeLevelToIndexId()))
        sleeping.emplace_back(u->GetMergeLevelToIndexId(), u);
    for (Unit* u : list) {
      if (Asleep(*u) || HeldInLine(*u)) continue;
      Unit* twin = Find(sleeping, u->GetMergeLevelToIndexId());
      // A refused merge does not end the search; the next awake unit with a sleeping twin is
      // tried.
      if (twin && bot_.AskMerge(*u, *twin)) return true;
    }
    return false;
  }

  // Merges a hacked unit away: with a second hacked twin, or onto an unhacked
  // twin. The merge is asked 2.5 s later (unscaled); the match checks the
  // pair again then.
  bool CounterHackedUnit() {
    const auto& list = bot_.Units();
    // Counted first because heldBack below depends on the totals.
    int hackedDwarves = 0, hackedCyborcs = 0;
    for (Unit* u : list) {
      if (!u->IsHacked) continue;
      if (Is(u, UnitName::SEVEN_DWARVES)) ++hackedDwarves;
      if (Is(u, UnitName::CYBORC)) ++hackedCyborcs;
    }
    if (std::none_of(list.begin(), list.end(), [](const Unit* u) { return u->IsHacked; })) return false;
    // A full dwarf set or a line-buffed Cyborc is kept while only one of its kind is hacked. With
    // seven dwarves on the board, one hacked dwarf is left in place, but two make them all
    // available for merging.
    auto heldBack = [&](const Unit& u) {
      return (InFullDwarfSet(u) && hackedDwarves <= 1) || (LineBuffedCyborc(u) && hackedCyborcs <= 1);
    };
    // Holds the first hacked unit for each pair key. A later hacked unit with the same key
    // completes a pair, unless the recorded one is paused.
    std::vector<std::pair<int, Unit*>> recorded;
    std::optional<std::pair<Unit*, Unit*>> pair;
    for (Unit* u : list) {
      if (!u->IsHacked || heldBack(*u)) continue;
      Unit* earlier = Find(recorded, u->GetMergeLevelToIndexId());
      if (earlier && !earlier->IsAnimatorPaused) {
        pair = {earlier, u};
        break;
      }
      if (!earlier) recorded.emplace_back(u->GetMergeLevelToIndexId(), u);
    }
    // Runs only when no two hacked units matched. The hacked unit is then the one dragged, onto an
    // unhacked twin that is neither paused nor held back.
    for (size_t i = 0; !pair && i < list.size(); ++i) {
      Unit* v = list[i];
      if (v->IsHacked || heldBack(*v) || v->IsAnimatorPaused) continue;
      if (Unit* hacked = Find(recorded, v->GetMergeLevelToIndexId())) pair = {hacked, v};
    }
    if (!pair) return false;
    Unit* dragged = pair->first;
    Unit* target = pair->second;
    // The units are captured as pointers and dereferenced when the delay ends, so the unit objects
    // have to exist until then.
    platform::tween::TweenRunner::Current()
        .DelayedCall(2.5f, [this, dragged, target] { bot_.match_->BotHackedMerge(botUserIndex, *dragged, *target); })
        .SetUnscaled()
        .SetTarget(&bot_.gameObject());
    // True means the merge was scheduled, not that it took place.
    return true;
  }

 private:
  static bool Asleep(const Unit& u) { return u.IsAnimatorPaused && !u.IsSwitcheroSleeping; }
  bool InFullDwarfSet(const Unit& u) const {
    // Only exactly seven counts as the full set.
    return Is(&u, UnitName::SEVEN_DWARVES) && bot_.FindUnitCountForUnit(K(UnitName::SEVEN_DWARVES)) == 7;
  }
  bool LineBuffedCyborc(const Unit& u) const {
    return Is(&u, UnitName::CYBORC) && (bot_.IsRowBuffed(u) || bot_.IsColumnBuffed(u));
  }
  bool HeldInLine(const Unit& u) const { return InFullDwarfSet(u) || LineBuffedCyborc(u); }
  // Returns the first entry for the key, or null when there is none.
  static Unit* Find(const std::vector<std::pair<int, Unit*>>& keys, int key) {
    for (const auto& [k, u] : keys)
      if (k == key) return u;
    return nullptr;
  }

  BotManager& bot_;
};

// ---- Clock counter ----

// Against a Clock deck: once `threshold` units of one merge level carry the
// Clock's slow-down, two of the same kind among them are merged.
class BotManager::ClockCounterStrategy : public BotStrategy {
 public:
  ClockCounterStrategy(BotManager& bot, int threshold) : bot_(bot), threshold_(threshold) {}

  // The search has to succeed first, because it fills the list that the merge step reads.
  bool ApplyStrategy() override { return FindClockDebuffedUnits() && TryMergeDebuffedPairs(); }

  // The threshold is applied to the whole board, then to all slowed units, then to each level.
  // With a threshold of 4, three slowed units of level 1 and two of level 2 pass the first two
  // tests, yet no level reaches 4, so the result is false.
  bool FindClockDebuffedUnits() {
    const auto& list = bot_.Units();
    if (static_cast<int>(list.size()) < threshold_) return false;
    std::vector<Unit*> all;
    for (Unit* u : list)
      if (bot_.match_->HasClockDebuff(*u)) all.push_back(u);
    if (static_cast<int>(all.size()) < threshold_) return false;
    // Goes upward, so the lowest level with a large enough group wins.
    for (int level = 1; level <= 6; ++level) {
      std::vector<Unit*> group;
      for (Unit* u : all)
        if (u->MergeLevel() == level) group.push_back(u);
      if (static_cast<int>(group.size()) >= threshold_) {
        debuffedUnitList_ = std::move(group);
        return true;
      }
    }
    return false;
  }

  bool TryMergeDebuffedPairs() {
    // The group shares one merge level, so the kind alone identifies a twin.
    std::vector<std::pair<int, Unit*>> byKind;
    const int dwarves = bot_.FindUnitCountForUnit(K(UnitName::SEVEN_DWARVES));
    for (Unit* u : debuffedUnitList_) {
      // A full set of seven dwarves is not broken up, and neither is a Cyborc in a buffed row or
      // column.
      if (Is(u, UnitName::SEVEN_DWARVES) && dwarves == 7) continue;
      if (Is(u, UnitName::CYBORC) && (bot_.IsRowBuffed(*u) || bot_.IsColumnBuffed(*u))) continue;
      auto it = std::find_if(byKind.begin(), byKind.end(), [&](const auto& e) { return e.first == u->Index(); });
      if (it == byKind.end()) {
        byKind.emplace_back(u->Index(), u);
      } else if (bot_.AskMerge(*it->second, *u)) {
        return true;
      }
    }
    return false;
  }

 private:
  BotManager& bot_;
  int threshold_;
  // The group found last, kept until the next search finds one.
  std::vector<Unit*> debuffedUnitList_;
};

// ---- Joker ----

class BotManager::JokerStrategy : public BotStrategy {
 public:
  explicit JokerStrategy(BotManager& bot) : bot_(bot) {}

  bool ApplyStrategy() override { return TryJokerMerge(bot_.Units()); }

  bool TryJokerMerge(const std::vector<Unit*>& list) {
    // This queue hands out its lowest priority first, so the Joker of the lowest merge level is
    // used. Only that one is considered in a call.
    Queue jokers(false);
    for (Unit* u : list)
      if (Is(u, UnitName::JOKER)) jokers.Insert(u, u->MergeLevel());
    if (jokers.IsEmpty()) return false;
    Unit* joker = jokers.First();
    // This queue hands out its highest priority first: a Genie at 101, then a Mana Mama at 100,
    // and the weakest unit at 1 as the last resort.
    Queue targets(true);
    for (Unit* u : list) {
      if (u->TowerIndex() == joker->TowerIndex() || u->MergeLevel() != joker->MergeLevel() || Excluded(u->Index()))
        continue;
      if (Is(u, UnitName::MANA_MAMA)) targets.Insert(u, 100);
      else if (Is(u, UnitName::GENIE)) targets.Insert(u, 101);
    }
    Unit* lowest = FindLowestAttackUnitWithMergeLevelWithExclusion(joker->MergeLevel(), joker->TowerIndex());
    // With Cyborcs in the deck, the completion bound for giving up the weakest unit is 0.2 instead
    // of 0.6. At Uber difficulty that unit is not offered at all, which leaves only Genies and
    // Mana Mamas.
    const float bound = bot_.deck.isCyborcInDeck ? 0.2f : 0.6f;
    if (lowest && bot_.CheckBotEnemyCompletionPercentage(bound) &&
        bot_.match_->botDifficulty() != core::BotDifficulty::Uber)
      targets.Insert(lowest, 1);
    // Each refusal moves on to the next target, until one is accepted or the queue is empty.
    while (!targets.IsEmpty()) {
      Unit* target = targets.Pop();
      if (bot_.AskMerge(*joker, *target)) return true;
    }
    return false;
  }

  // Looks for the cheapest unit of this level to give up. The tower index leaves out the Joker
  // itself.
  Unit* FindLowestAttackUnitWithMergeLevelWithExclusion(int level, int towerIndex) const {
    Unit* lowest = nullptr;
    float lowestDps = 0;
    for (Unit* u : bot_.Units()) {
      if (u->TowerIndex() == towerIndex || u->MergeLevel() != level || Excluded(u->Index())) continue;
      // A unit that does not count as a damage type is taken at once, ahead of any DPS comparison.
      if (!bot_.IsUnitTypeDamage(*u)) return u;
      const float dps = bot_.GetUnitDPS(*u);
      // The strict comparison keeps the earlier unit on a tie: with DPS values of 40, 25 and 25,
      // the second unit is returned.
      if (!lowest || dps < lowestDps) {
        lowest = u;
        lowestDps = dps;
      }
    }
    return lowest;
  }

 private:
  bool Excluded(int kind) const { return std::find(exclusion_.begin(), exclusion_.end(), kind) != exclusion_.end(); }

  BotManager& bot_;
  // Kinds whose own rules decide their merges.
  std::array<int, 6> exclusion_{K(UnitName::SEER),    K(UnitName::SEVEN_DWARVES), K(UnitName::CYBORC),
                                K(UnitName::GNOMIES), K(UnitName::PALADIN),       K(UnitName::PEACEMAKER)};
};

// ---- Chameleon ----

class BotManager::ChameleonStrategy : public BotStrategy {
 public:
  explicit ChameleonStrategy(BotManager& bot) : bot_(bot) {}

  bool ApplyStrategy() override {
    Queue chameleons(false);
    int count = 0;
    for (Unit* u : bot_.Units())
      if (Is(u, UnitName::CHAMELEON)) {
        // The queue gives the lowest priority first, so -100 puts a golden Chameleon ahead of the
        // others whatever its level.
        chameleons.Insert(u, u->isGolden ? -100 : u->MergeLevel());
        ++count;
      }
    // Every pass that does not return removes at least one Chameleon, so the bound is not what
    // normally ends the loop.
    for (int pass = 0; pass < 2 * count && !chameleons.IsEmpty(); ++pass) {
      Unit* chameleon = chameleons.First();
      Queue candidates(true);
      for (Unit* u : bot_.Units()) {
        const std::optional<int> priority = TargetPriority(*u);
        // A golden Chameleon may take a target of any level, an ordinary one only its own level.
        if (priority && u != chameleon && (chameleon->isGolden || u->MergeLevel() == chameleon->MergeLevel()))
          candidates.Insert(u, *priority);
      }
      if (!candidates.IsEmpty()) {
        // Once there is at least one candidate, this Chameleon decides the call: if all are turned
        // down the result is false, and no other Chameleon is tried.
        while (!candidates.IsEmpty()) {
          Unit* target = candidates.Pop();
          if (Accepts(*chameleon, *target) && bot_.AskMerge(*chameleon, *target)) return true;
        }
        return false;
      }
      // Reached only without any candidate. The Chameleons of this level that come next in the
      // queue would find none either, so they are dropped together.
      const int level = chameleon->MergeLevel();
      chameleons.Pop();
      while (!chameleons.IsEmpty() && chameleons.First()->MergeLevel() == level) chameleons.Pop();
    }
    return false;
  }

 private:
  // Higher values are tried first, and no value means the kind is not a target. A Genie counts
  // only at Uber difficulty with Gnomies or a Paladin in the deck, and then ranks level with a
  // Blackjack.
  std::optional<int> TargetPriority(const Unit& u) const {
    switch (static_cast<UnitName>(u.Index())) {
      case UnitName::BLACKJACK: return 102;
      case UnitName::GENIE:
        if ((bot_.deck.isGnomiesInDeck || bot_.deck.isPaladinInDeck) &&
            bot_.match_->botDifficulty() == core::BotDifficulty::Uber)
          return 102;
        return std::nullopt;
      case UnitName::CYBORC: return 101;
      case UnitName::SEVEN_DWARVES: return 100;
      case UnitName::GNOMIES: return 99;
      case UnitName::HEARTBREAKER: return 98;
      case UnitName::SEER: return 97;
      case UnitName::MANA_MAMA: return 96;
      case UnitName::PALADIN: return 95;
      case UnitName::CHEF: return 94;
      case UnitName::PUPPETEER: return 93;
      case UnitName::VOODOOWITCH: return 92;
      default: return std::nullopt;
    }
  }

  // Applied as each candidate is popped, so a high priority alone does not guarantee the merge and
  // a lower one can still be chosen.
  bool Accepts(const Unit& chameleon, const Unit& target) const {
    switch (static_cast<UnitName>(target.Index())) {
      case UnitName::SEVEN_DWARVES:
        // A full set is touched only with the awakened dwarves in the deck and at most four
        // enemies. A smaller set depends on the completion check instead.
        if (bot_.FindUnitCountForUnit(K(UnitName::SEVEN_DWARVES)) >= 7)
          return bot_.MyEnemyCount <= 4 && bot_.deck.isAwakenedSevenDwarfesInDeck;
        return bot_.CheckBotEnemyCompletionPercentage(0.5f);
      // A Seer is taken only while their number is even.
      case UnitName::SEER: return bot_.FindUnitCountForUnit(K(UnitName::SEER)) % 2 == 0;
      // Refuses only when both hold: ten enemies or fewer and a Gnome of level 1. A level 2 Gnome
      // is accepted at any enemy count.
      case UnitName::GNOMIES: return !(bot_.MyEnemyCount <= 10 && target.MergeLevel() <= 1);
      case UnitName::BLACKJACK: {
        // The Chameleon's level has to fit into what is left up to 21. With Blackjacks at 18 there
        // is room for 3, so a level 3 Chameleon is accepted and a level 4 one is not; at 21 none
        // is.
        const int room = 21 - bot_.FindMergeRankForUnit(K(UnitName::BLACKJACK));
        return room > 0 && room >= chameleon.MergeLevel();
      }
      default: return true;
    }
  }

  BotManager& bot_;
};

// ---- Pom Pom Demon ----

namespace {

// Walks a switcheroo queue and a unit queue ordered by merge level the same
// way to the first pair of equal levels, dropping the first unit of the side
// that can no longer be matched (the higher with highest-first queues), and
// a first switcheroo that `skip` refuses.
template <class Skip>
std::optional<std::pair<Unit*, Unit*>> JoinByLevel(Queue& switcheroos, Queue& units, bool highestFirst, Skip skip) {
  // Each step returns or removes one unit, so this bound leaves room to spare. With highest-first
  // queues, switcheroos of levels 5 and 3 against units of 4 and 3 lose the 5, then the 4, and the
  // two of level 3 are returned.
  const int steps = 2 * (switcheroos.Size() + units.Size());
  for (int i = 0; i < steps && !switcheroos.IsEmpty() && !units.IsEmpty(); ++i) {
    Unit* s = switcheroos.First();
    Unit* u = units.First();
    // Tested before the levels, so a refused or resting switcheroo leaves the queue while the unit
    // stays for the next one.
    if (skip(*s, *u)) {
      switcheroos.Pop();
    } else if (s->MergeLevel() == u->MergeLevel()) {
      return std::make_pair(s, u);
    } else if ((s->MergeLevel() > u->MergeLevel()) == highestFirst) {
      // The comparison serves both orders. With lowest-first queues, a level 2 switcheroo facing a
      // level 1 unit removes the unit, because the switcheroos still to come are no lower than 2.
      switcheroos.Pop();
    } else {
      units.Pop();
    }
  }
  return std::nullopt;
}

}  // namespace

// Works in two stages, usually over several calls: a switcheroo is moved to an inner slot, and
// later a demon standing worse is swapped with it. Both queues are local, so each call starts from
// the current board.
class BotManager::PomPomDemonStrategy : public BotStrategy {
 public:
  explicit PomPomDemonStrategy(BotManager& bot) : bot_(bot) {}

  bool ApplyStrategy() override { return PomPomStrategyWithSwitch(); }

  // Gives a demon a slot with more neighbours: a switcheroo of its level
  // standing on such a slot is dragged onto it.
  bool PomPomStrategyWithSwitch() {
    // Switcheroos come best placed first and demons worst placed first, which tries the largest
    // gain at the start.
    Queue switcheroos(true), demons(false);
    for (Unit* u : bot_.Units()) {
      const int count = NeighbourCount(bot_.SlotOf(*u));
      // A demon with four neighbouring slots is already well placed and stays out, as does a
      // switcheroo with two or fewer, which has no better slot to offer.
      if (Is(u, UnitName::POM_POM_DEMON) && count != 4) demons.Insert(u, count);
      else if (Is(u, UnitName::SWITCHERO) && count > 2) switcheroos.Insert(u, count);
    }
    const int steps = 2 * (switcheroos.Size() + demons.Size());
    for (int i = 0; i < steps && !switcheroos.IsEmpty() && !demons.IsEmpty(); ++i) {
      // With equal counts a swap would gain the demon nothing. If the worst demon and the best
      // switcheroo both have three neighbouring slots, the effort goes into moving a switcheroo
      // inward instead.
      if (demons.FirstPriorityAsInt() == switcheroos.FirstPriorityAsInt()) return TryBringSwitcherooToMiddle();
      Unit* s = switcheroos.First();
      Unit* d = demons.First();
      // A resting or refused switcheroo is removed without giving up the demon, which can still be
      // matched with the next one.
      if (Resting(*s) || (s->MergeLevel() == d->MergeLevel() && bot_.WasRefused(*s, *d))) {
        switcheroos.Pop();
      } else if (s->MergeLevel() == d->MergeLevel()) {
        bot_.AskMerge(*s, *d);
        return true;
      } else if (d->MergeLevel() < s->MergeLevel()) {
        switcheroos.Pop();
      } else {
        demons.Pop();
      }
    }
    return TryBringSwitcherooToMiddle();
  }

  // Moves a switcheroo into an inner slot by swapping it with the unit there.
  bool TryBringSwitcherooToMiddle() {
    // Both queues are ordered by merge level, highest first, as JoinByLevel needs when it is
    // passed true.
    Queue inner(true), switcheroos(true);
    for (Unit* u : bot_.Units()) {
      const int count = NeighbourCount(bot_.SlotOf(*u));
      if (Is(u, UnitName::SWITCHERO)) {
        // Switcheroos already on a slot with four neighbours stay where they are, and demons on
        // such slots are not displaced below.
        if (count <= 3) switcheroos.Insert(u, u->MergeLevel());
      } else if (!Is(u, UnitName::POM_POM_DEMON) && count == 4) {
        inner.Insert(u, u->MergeLevel());
      }
    }
    // A resting switcheroo is dropped whatever the levels are; an earlier refusal matters only for
    // a pair that could be asked for.
    auto pair = JoinByLevel(switcheroos, inner, true, [&](const Unit& s, const Unit& u) {
      return Resting(s) || (s.MergeLevel() == u.MergeLevel() && bot_.WasRefused(s, u));
    });
    if (!pair) return false;
    bot_.AskMerge(*pair->first, *pair->second);
    return true;
  }

 private:
  static bool Resting(const Unit& s) { return s.IsSwitcheroSleeping || s.IsAnimatorPaused; }
  BotManager& bot_;
};

// ---- Black Widow ----

// Brings Black Widows to the outer corners and the border: a switcheroo of
// the same level standing better is swapped with the worst placed one, a
// switcheroo off the border is swapped onto it; without switcheroos in the
// deck two badly placed Black Widows of one level are merged.
class BotManager::BlackWidowStrategy : public BotStrategy {
 public:
  // The flags are copied here, so a later change in the manager does not reach this object.
  BlackWidowStrategy(BotManager& bot, bool isSwitcherooInDeck, bool isCoop)
      : bot_(bot), isSwitcherooInDeck_(isSwitcherooInDeck), isCoop_(isCoop) {}

  bool ApplyStrategy() override {
    return isSwitcherooInDeck_ ? TryRepositionBlackWidow() : TryRepositionBlackWidowWithMerge();
  }

  bool TryRepositionBlackWidow() {
    // Lower scores are better slots. The switcheroos come best placed first and the Black Widows
    // worst placed first.
    Queue switcheroos(false), widows(true);
    for (Unit* u : bot_.Units()) {
      if (Is(u, UnitName::SWITCHERO)) switcheroos.Insert(u, Score(*u));
      else if (Is(u, UnitName::BLACK_WIDOW)) widows.Insert(u, Score(*u));
    }
    const int steps = 2 * (switcheroos.Size() + widows.Size());
    for (int i = 0; i < steps && !switcheroos.IsEmpty() && !widows.IsEmpty(); ++i) {
      Unit* s = switcheroos.First();
      Unit* w = widows.First();
      // Unusable switcheroos are removed before the scores are compared, so that a resting one on
      // a corner is not taken as the slot on offer.
      if (Resting(*s) || (s->MergeLevel() == w->MergeLevel() && bot_.WasRefused(*s, *w))) {
        switcheroos.Pop();
        continue;
      }
      // A swap that would not bring the Black Widow to a better slot is no
      // gain: the best switcheroo left stands no better than it.
      if (widows.FirstPriorityAsInt() <= switcheroos.FirstPriorityAsInt()) break;
      // At this point the swap is a gain: for example, a Black Widow inside at 3 and a switcheroo
      // on the border at 1. Only the levels still have to agree.
      if (s->MergeLevel() == w->MergeLevel()) {
        bot_.AskMerge(*s, *w);
        return true;
      }
      // As with the demons, the side with the higher level leaves its queue.
      if (w->MergeLevel() > s->MergeLevel()) widows.Pop();
      else switcheroos.Pop();
    }
    // No direct swap was found, so a switcheroo is moved to the border, where a later call can use
    // it.
    return TryRepositionSwitcherooOnEdges();
  }

  bool TryRepositionSwitcherooOnEdges() {
    // Lowest levels come first in both queues, matching the false passed to JoinByLevel below.
    Queue border(false), switcheroos(false);
    for (Unit* u : bot_.Units()) {
      const units::GridSlot& slot = bot_.SlotOf(*u);
      if (Is(u, UnitName::SWITCHERO)) {
        if (!units::Board::IsUnitOnEdge(slot, false)) switcheroos.Insert(u, u->MergeLevel());
      } else if (!Is(u, UnitName::BLACK_WIDOW) && units::Board::IsUnitOnEdge(slot, isCoop_)) {
        border.Insert(u, u->MergeLevel());
      }
    }
    auto pair = JoinByLevel(switcheroos, border, false, [&](const Unit& s, const Unit& u) {
      return Resting(s) || (s.MergeLevel() == u.MergeLevel() && bot_.WasRefused(s, u));
    });
    if (!pair) return false;
    bot_.AskMerge(*pair->first, *pair->second);
    return true;
  }

  bool TryRepositionBlackWidowWithMerge() {
    Queue widows(true);
    int count = 0;
    for (Unit* u : bot_.Units())
      if (Is(u, UnitName::BLACK_WIDOW)) {
        widows.Insert(u, Score(*u));
        ++count;
      }
    // The worst placed one is first. A score of 0 or 1 there means that all of them stand on the
    // border or a corner, and no merge is needed.
    if (widows.IsEmpty() || widows.FirstPriorityAsInt() <= 1) return false;
    std::vector<std::pair<int, Unit*>> byKey;
    // Takes the Black Widows from worst to best placed. The one recorded earlier is dragged, so
    // its target stands at least as well: of two equal ones scoring 3 and 1, the one at 3 is
    // dragged.
    for (int i = 0; i < 2 * count && !widows.IsEmpty(); ++i) {
      Unit* w = widows.Pop();
      auto it = std::find_if(byKey.begin(), byKey.end(),
                             [&](const auto& e) { return e.first == w->GetMergeLevelToIndexId(); });
      if (it == byKey.end()) byKey.emplace_back(w->GetMergeLevelToIndexId(), w);
      else if (bot_.AskMerge(*it->second, *w)) return true;
    }
    return false;
  }

 private:
  // 0 on an outer corner, 1 elsewhere on the border, 3 inside.
  int Score(const Unit& u) const {
    const units::GridSlot& slot = bot_.SlotOf(u);
    // Corners are tested first; otherwise one would be scored by the border test.
    if (units::Board::IsUnitOnOuterCorners(slot, false)) return 0;
    return units::Board::IsUnitOnEdge(slot, isCoop_) ? 1 : 3;
  }
  static bool Resting(const Unit& s) { return s.IsSwitcheroSleeping || s.IsAnimatorPaused; }

  BotManager& bot_;
  bool isSwitcherooInDeck_, isCoop_;
};

// ---- Gnome groups ----

void BotManager::GnomiesStrategy::GnomiesCluster::SetCluster(Unit& firstGnome, units::Board& board) {
  // Collects a connected group of Gnomies with a stack. Only Gnomies are expanded, so switcheroos
  // and other units form the rim: in a row of gnome, gnome, switcheroo, gnome, the last one is not
  // reached through the switcheroo. The record must be empty beforehand, because nothing is
  // cleared here.
  botBoard = &board;
  gnomiesFound.push_back(&firstGnome);
  AddTo(gnomiesDictionary, firstGnome);
  std::vector<Unit*> neighbours;
  while (!gnomiesFound.empty()) {
    Unit* gnome = gnomiesFound.back();
    gnomiesFound.pop_back();
    neighbours.clear();
    botBoard->GetUnitNeighbours(botBoard->GetGridSlot(*gnome), neighbours);
    for (Unit* n : neighbours) {
      // Skipping units already recorded is what ends the walk, since two adjacent Gnomies list
      // each other as neighbours.
      if (!n || n->IsEmptyUnit() || !n->IsActive() || ContainsUnit(*n)) continue;
      if (Is(n, UnitName::GNOMIES)) {
        // Recorded when found and not when popped, so that a gnome next to two others is not
        // pushed twice.
        AddTo(gnomiesDictionary, *n);
        gnomiesFound.push_back(n);
      } else if (Is(n, UnitName::SWITCHERO)) {
        AddTo(switcherooDictionary, *n);
      } else {
        AddTo(neighbourDictionary, *n);
      }
    }
  }
}

// The board pointer is kept, as SetCluster assigns it again before use.
void BotManager::GnomiesStrategy::GnomiesCluster::ClearCluster() {
  gnomiesFound.clear();
  gnomiesDictionary.clear();
  neighbourDictionary.clear();
  switcherooDictionary.clear();
}

bool BotManager::GnomiesStrategy::GnomiesCluster::ContainsUnit(const Unit& unit) const {
  return Contains(gnomiesDictionary, unit) || Contains(neighbourDictionary, unit) ||
         Contains(switcherooDictionary, unit);
}

BotManager::GnomiesStrategy::GnomiesStrategy(BotManager& bot, bool switcherooInDeck)
    : bot_(bot), isSwitcherooInDeck(switcherooInDeck) {
  // The records are allocated once and owned by records_; clusterPool and clusters only pass plain
  // pointers between them. Holding each record through a unique_ptr keeps its address fixed while
  // the vector grows.
  for (int i = 0; i < CLUSTER_RECORDS; ++i) {
    records_.push_back(std::make_unique<GnomiesCluster>());
    clusterPool.push_back(records_.back().get());
  }
}

bool BotManager::GnomiesStrategy::ApplyStrategy() {
  if (!SetClusters()) return false;
  // After the sort in SetClusters the front is the smallest group, which is the one used when the
  // deck has no switcheroos.
  const bool result = isSwitcherooInDeck ? TryUseSwitcheroo() : TryArbitraryMerge(*clusters.front());
  // The records go back only after the attempt, which reads them, and before every return that
  // follows a successful SetClusters.
  RecycleClusters();
  return result;
}

// Starts a group from each gnome not yet covered by one. It expects clusters to be empty, which
// RecycleClusters ensures after each use.
bool BotManager::GnomiesStrategy::SetClusters() {
  for (Unit* u : bot_.Units()) {
    if (!Is(u, UnitName::GNOMIES) || ClustersContainUnit(*u)) continue;
    // With every record in use the gnome stays out of the groups.
    if (clusterPool.empty()) continue;
    GnomiesCluster* cluster = clusterPool.back();
    clusterPool.pop_back();
    cluster->SetCluster(*u, bot_.BotBoard());
    clusters.push_back(cluster);
  }
  // Smallest group first; the stable sort keeps board order among equal sizes, so the choice is
  // repeatable.
  std::stable_sort(clusters.begin(), clusters.end(), [](const GnomiesCluster* a, const GnomiesCluster* b) {
    return a->GetGnomiesCount() < b->GetGnomiesCount();
  });
  return !clusters.empty();
}

bool BotManager::GnomiesStrategy::TryUseSwitcheroo() {
  if (clusters.size() == 1)
    return TryStealSwitcherooOutsideCluster(*clusters.front()) || TryArbitraryMerge(*clusters.front());
  // A copy, because groups are removed from it below while RecycleClusters still needs the full
  // list.
  std::vector<GnomiesCluster*> left = clusters;
  // Refers to the record itself, not to the vector's element, so erasing from the front does not
  // disturb it.
  const GnomiesCluster& biggest = *left.back();
  if (!biggest.switcherooDictionary.empty()) {
    const int rounds = 2 * static_cast<int>(clusters.size());
    // Tries to bring a gnome of the smallest group next to the biggest by swapping it with a
    // switcheroo there. With sizes 1, 2 and 5, the group of 1 is tried, then the group of 2, and
    // the loop stops when only the biggest is left.
    for (int round = 0; round < rounds && left.size() > 1; ++round) {
      const GnomiesCluster& smallest = *left.front();
      // Rebuilt for every group because JoinByLevel removes entries as it goes.
      Queue switcheroos(true), gnomes(true);
      for (Unit* s : biggest.switcherooDictionary) switcheroos.Insert(s, s->MergeLevel());
      for (Unit* g : smallest.gnomiesDictionary) gnomes.Insert(g, g->MergeLevel());
      auto pair = JoinByLevel(switcheroos, gnomes, true, [&](const Unit& s, const Unit& g) {
        return s.MergeLevel() == g.MergeLevel() && bot_.WasRefused(s, g);
      });
      // A resting switcheroo makes no swap with this group.
      if (pair && !pair->first->IsSwitcheroSleeping && !pair->first->IsAnimatorPaused) {
        bot_.AskMerge(*pair->first, *pair->second);
        return true;
      }
      left.erase(left.begin());
    }
  }
  // Without a usable swap, the biggest group first tries to get a switcheroo beside it, then to
  // merge away one of its neighbours.
  return TryStealSwitcherooOutsideCluster(biggest) || TryArbitraryMerge(biggest);
}

// Swaps a switcheroo from elsewhere with an ordinary unit on the group's rim, so that it can serve
// a later gnome swap. Without such a unit there is no slot to take.
bool BotManager::GnomiesStrategy::TryStealSwitcherooOutsideCluster(const GnomiesCluster& cluster) {
  if (cluster.neighbourDictionary.empty()) return false;
  Queue besides(true), switcheroos(true);
  for (Unit* u : bot_.Units()) {
    if (Is(u, UnitName::SWITCHERO)) {
      if (!cluster.ContainsUnit(*u)) switcheroos.Insert(u, u->MergeLevel());
    } else if (!Is(u, UnitName::GNOMIES) && cluster.ContainsUnit(*u)) {
      // Gnomies and switcheroos are already ruled out here, so a unit the group contains is one of
      // its ordinary neighbours.
      besides.Insert(u, u->MergeLevel());
    }
  }
  auto pair = JoinByLevel(switcheroos, besides, true, [&](const Unit& s, const Unit& u) {
    return s.MergeLevel() == u.MergeLevel() && bot_.WasRefused(s, u);
  });
  if (!pair) return false;
  bot_.AskMerge(*pair->first, *pair->second);
  return true;
}

// Drags an outside unit onto a twin standing beside the group. Switcheroos and Gnomies are left
// out, the former being kept for swaps.
bool BotManager::GnomiesStrategy::TryArbitraryMerge(const GnomiesCluster& cluster) {
  std::vector<std::pair<int, Unit*>> pairDict;
  // Only the first neighbour for each key is recorded, so it is the target for all outside twins;
  // if one is refused, the next is still tried.
  for (Unit* u : cluster.neighbourDictionary) {
    const int key = u->GetMergeLevelToIndexId();
    if (std::none_of(pairDict.begin(), pairDict.end(), [&](const auto& e) { return e.first == key; }))
      pairDict.emplace_back(key, u);
  }
  for (Unit* u : bot_.Units()) {
    if (cluster.ContainsUnit(*u) || Is(u, UnitName::SWITCHERO) || Is(u, UnitName::GNOMIES)) continue;
    auto it = std::find_if(pairDict.begin(), pairDict.end(),
                           [&](const auto& e) { return e.first == u->GetMergeLevelToIndexId(); });
    if (it != pairDict.end() && bot_.AskMerge(*u, *it->second)) return true;
  }
  return false;
}

void BotManager::GnomiesStrategy::RecycleClusters() {
  for (GnomiesCluster* cluster : clusters) {
    // Cleared before it returns to the pool, because SetCluster adds to whatever the record holds.
    cluster->ClearCluster();
    clusterPool.push_back(cluster);
  }
  clusters.clear();
}

bool BotManager::GnomiesStrategy::ClustersContainUnit(const Unit& unit) const {
  return std::any_of(clusters.begin(), clusters.end(), [&](const GnomiesCluster* c) { return c->ContainsUnit(unit); });
}

bool BotManager::CounterSleepingUnit() {
  // The cast relies on CreateStrategies storing only this type in the pointer; before that call
  // the null check gives false.
  return _debuffCounterStrategy && static_cast<DebuffCounterStrategy&>(*_debuffCounterStrategy).CounterSleepingUnit();
}

bool BotManager::CounterHackedUnit() {
  return _debuffCounterStrategy && static_cast<DebuffCounterStrategy&>(*_debuffCounterStrategy).CounterHackedUnit();
}

void BotManager::CreateStrategies() {
  // Each strategy is created only if its pointer is empty, so calling this again keeps existing
  // objects and their state. A later call can still add one whose condition has become true, such
  // as the clock counter once opponentHasClock is set.
  if (!_debuffCounterStrategy) _debuffCounterStrategy = std::make_unique<DebuffCounterStrategy>(*this);
  if (opponentHasClock && !_clockCounterStrategy)
    _clockCounterStrategy = std::make_unique<ClockCounterStrategy>(*this, clockDebuffThreshold);
  if (deck.isBlackWidowInDeck && !_blackWidowStrategy)
    _blackWidowStrategy = std::make_unique<BlackWidowStrategy>(*this, deck.isSwitcherooInDeck, isCoop);
  if (deck.isChameleonInDeck && !_chameleonStrategy) _chameleonStrategy = std::make_unique<ChameleonStrategy>(*this);
  if (deck.isJokerInDeck && !_jokerStrategy) _jokerStrategy = std::make_unique<JokerStrategy>(*this);
  if (deck.isPomPomInDeck && !_pomPomDemonStrategy)
    _pomPomDemonStrategy = std::make_unique<PomPomDemonStrategy>(*this);
}

}  // namespace battle::bot
