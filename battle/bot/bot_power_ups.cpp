/*
 * Picks the bot's upgrades, its summons and the merges tied to single kinds of its deck. Each
 * method tests its own conditions on time, unit counts, ranks or enemy progress, and returns true
 * when it took a step, so a caller can stop there. Upgrades end in the match's BotUpgrade for a
 * deck slot. Merges are first looked up by a Find or Try call whose result goes through MergeStep.
 */
#include "battle/bot/bot_manager.h"

#include <algorithm>

namespace battle::bot {
namespace {


}  // namespace

using core::UnitName;

// A negative slot means the kind has no deck slot, and the check before the call keeps it from
// being used as an index.
bool BotManager::TryUpgradeSpecificUnit(int kind) {
  const int slot = DeckSlotOfKind(kind);
  return slot >= 0 && match_->BotUpgrade(botUserIndex, slot);
}

// Upgrades a card only while its power-up level is below levelBound: with a bound of 3, a card at
// level 2 is upgraded and one at level 3 is left alone. At most the first five deck slots are
// looked at.
bool BotManager::TryUpgradeSpecificUnitTillRank(int kind, int levelBound) {
  const auto& cards = match_->BattleDeck(botUserIndex);
  for (size_t slot = 0; slot < cards.size() && slot < 5; ++slot) {
    if (cards[slot].index != kind) continue;
    if (cards[slot].powerUpLevel < levelBound) return match_->BotUpgrade(botUserIndex, static_cast<int>(slot));
    // The first slot holding the kind settles the answer.
    return false;
  }
  return false;
}

bool BotManager::UpgradeIfMoreThanRankTwo() {
  return FindUnitCountWithRank(K(UnitName::COBRA), 2) > 0 && TryUpgradeSpecificUnit(K(UnitName::COBRA));
}

bool BotManager::TryUpgradeHighestAttack() {
  // The pairs are rebuilt first so that the counts match the current board.
  GetUnitPairs();
  for (const auto& [kind, count] : unitPairs) {
    // Needs at least three units of the strongest unit's kind; without a strongest unit no kind
    // qualifies.
    if (count <= 2 || !HighestAttackUnit || HighestAttackUnit->Index() != kind) continue;
    if (TryUpgradeSpecificUnit(kind)) return true;
  }
  return false;
}

bool BotManager::TryUpgradeClumpedUnitWithValue(int countBound) {
  GetUnitPairs();
  for (const auto& [kind, count] : unitPairs) {
    // The bound is inclusive: with countBound 3, three units are enough.
    if (count < countBound) continue;
    if (std::find(unupgradeableUnitIndexes.begin(), unupgradeableUnitIndexes.end(), kind) !=
        unupgradeableUnitIndexes.end())
      continue;
    if (TryUpgradeSpecificUnit(kind)) return true;
  }
  return false;
}

bool BotManager::TryUpgradeSideAttackers() {
  for (const auto& card : match_->BattleDeck(botUserIndex)) {
    const int kind = card.index;
    if (std::find(upgradeableSideAttackerUnitIndexes.begin(), upgradeableSideAttackerUnitIndexes.end(), kind) ==
        upgradeableSideAttackerUnitIndexes.end())
      continue;
    const int s = FindMergeRankForUnit(kind);
    bool upgraded = false;
    // An early Cobra has its own rule and skips the general ones: before 140 s it is upgraded at
    // rank 2 only, up to level 3. For other kinds, and for later Cobras, rank 4 allows level 2 and
    // rank 5 or more allows level 3.
    if (kind == K(UnitName::COBRA) && timeSinceGameStart < 140) {
      if (s == 2) upgraded = TryUpgradeSpecificUnitTillRank(kind, 3);
    } else if (s == 4) {
      upgraded = TryUpgradeSpecificUnitTillRank(kind, 2);
    } else if (s >= 5) {
      upgraded = TryUpgradeSpecificUnitTillRank(kind, 3);
    }
    if (upgraded) return true;
  }
  return false;
}

bool BotManager::UpgradeLogicForRegularUnit(int s, int p, int kind) {
  // Turns s into the highest p that may still be upgraded. With s at 9 the limit is 3, so p of 3
  // passes and 4 does not; below 3 nothing is upgraded.
  int allowed;
  if (s >= 12) allowed = 4;
  else if (s >= 8) allowed = 3;
  else if (s >= 5) allowed = 2;
  else if (s >= 3) allowed = 1;
  else return false;
  return p <= allowed && TryUpgradeSpecificUnit(kind);
}

bool BotManager::ForceSummonTillUnitCount(int unitCount) {
  if (static_cast<int>(Units().size()) >= unitCount) return false;
  // A refused summon still ends the tick: the bot waits for mana.
  match_->BotSummon(botUserIndex, canSummon);
  return true;
}

// ---- per-deck calculations ----

bool BotManager::DraculaCalculations() {
  const int kind = K(UnitName::DRACOOLA);
  const float completion = match_->EnemyCompletion(botUserIndex);
  if (FindUnitCountForUnit(kind) >= 4 && completion > 0.55f && MergeStep(FindMergeableGiven(kind, 5))) return true;
  const int s = FindMergeRankForUnit(kind);
  if (s > 1) {
    if (timeSinceGameStart < 90 && TryUpgradeSpecificUnitTillRank(kind, 2)) return true;
    // Also reached when the first attempt declines: a card already at level 2 at 80 s can go on to
    // level 3 if s is above 2 and the enemy's completion is above 0.55.
    if (s > 2 && timeSinceGameStart < 110 && completion > 0.55f && TryUpgradeSpecificUnitTillRank(kind, 3))
      return true;
  }
  return false;
}

bool BotManager::NinjaCalculations() {
  return FindUnitCountForUnit(K(UnitName::NINJA), 2) >= 1 && timeSinceGameStart < 45 &&
         TryUpgradeSpecificUnit(K(UnitName::NINJA));
}

bool BotManager::PoseidonCalculations() {
  return FindMergeRankForUnit(K(UnitName::POSEIDON)) > 1 && timeSinceGameStart < 45 &&
         TryUpgradeSpecificUnit(K(UnitName::POSEIDON));
}

bool BotManager::NukeDukeCalculations() {
  if (!CheckBotEnemyCompletionPercentage(0.6f)) return false;
  if (deck.isJokerInDeck && MergeStep(TryUnitToUnitMerge(K(UnitName::JOKER), K(UnitName::PALADIN)))) return true;
  if (MergeStep(FindMergeableGivenLowest(K(UnitName::NUKE_DUKE)))) {
    // The flag drops only after a merge step went through, and the delayed call runs
    // SetNukeDukeBombAvailable 1.5 s later.
    isNukeDukeBombAvailable = false;
    Invoke("SetNukeDukeBombAvailable", 1.5f, [this] { SetNukeDukeBombAvailable(); });
    return true;
  }
  return false;
}

bool BotManager::RankedOfficerCalculations() {
  const int kind = K(UnitName::RANKED_OFFICER);
  if (MergeStep(FindMergeableUnitsWithGivenRank(Units(), kind, 1))) return true;
  return MergeStep(FindMergeableUnitsWithGivenRank(Units(), kind, 2));
}

bool BotManager::HearthBreakerCalculations() {
  const int kind = K(UnitName::HEARTBREAKER);
  if (FindUnitCountForUnit(kind) < 2) return false;
  const bool staged = FindMergeableGiven(kind, 5);
  if ((timeSinceGameStart >= 115 || isMobsPassedHalfway) && MergeStep(staged)) {
    SendOffensiveUnitUsedEmote();
    return true;
  }
  return false;
}

bool BotManager::UberHearthBreakerCalculations() {
  // Waits until the opponent has merged at least once.
  if (match_->GetUserMergeCount(opponentUserIndex) < 1) return false;
  if (!MergeStep(FindMergeableGiven(K(UnitName::HEARTBREAKER), 5))) return false;
  SendOffensiveUnitUsedEmote();
  return true;
}

bool BotManager::UberVoodooWitchCalculations() {
  if (match_->GetUserMergeCount(opponentUserIndex) < 1) return false;
  if (!MergeStep(FindMergeableGiven(K(UnitName::VOODOOWITCH), 5))) return false;
  SendOffensiveUnitUsedEmote();
  return true;
}

bool BotManager::BabayagaCalculations() {
  const int kind = K(UnitName::BABAYAGA);
  return FindMergeRankForUnit(kind) > 5 && MergeStep(FindMergeableGiven(kind, 5));
}

bool BotManager::BlizzardCalculations() {
  const int kind = K(UnitName::BLIZZARD);
  const int s = FindMergeRankForUnit(kind);
  if (s <= 2) return false;
  // The upgrade comes before the merge, so a rank above 5 leads to a merge only when the upgrade
  // was not made.
  if (TryUpgradeSpecificUnitTillRank(kind, 1)) return true;
  return s > 5 && MergeStep(FindMergeableGiven(kind, 5));
}

bool BotManager::RocketeerCalculations() {
  const int kind = K(UnitName::ROCKETEER);
  const int n = FindUnitCountForUnit(kind);
  // The cases are worked out once and tried in turn, so a failed step can be retried under the
  // next one. Two units are enough after 170 s or with mobs past halfway; otherwise it takes five.
  const bool cases[] = {n > 1 && isMobsPassedHalfway, n > 4, timeSinceGameStart >= 170 && n > 1};
  for (bool applies : cases) {
    if (applies && MergeStep(FindMergeableGiven(kind, 5))) {
      SendOffensiveUnitUsedEmote();
      return true;
    }
  }
  return false;
}

bool BotManager::PuppeteerCalculations() {
  const int kind = K(UnitName::PUPPETEER);
  const int n = FindUnitCountForUnit(kind);
  const bool cases[] = {n > 1 && isMobsPassedHalfway, n > 4, timeSinceGameStart >= 160 && n > 1};
  for (bool applies : cases)
    if (applies && MergeStep(FindMergeableGiven(kind, 5))) return true;
  return false;
}

bool BotManager::SeerAsSideKickCalculations() {
  if (timeSinceGameStart >= 140) return false;
  const int kind = K(UnitName::SEER);
  const int n = FindUnitCountForUnit(kind);
  const int s = FindMergeRankForUnit(kind);
  // The exact count picks the rule. Five units allow level 3, and level 4 from rank 8; three allow
  // level 2, and level 3 from rank 5. Six or more are merged down, and with four, or fewer than
  // three, nothing happens.
  if (n == 5) {
    if (TryUpgradeSpecificUnitTillRank(kind, 3)) return true;
    return s >= 8 && TryUpgradeSpecificUnitTillRank(kind, 4);
  }
  if (n == 3) {
    if (TryUpgradeSpecificUnitTillRank(kind, 2)) return true;
    return s >= 5 && TryUpgradeSpecificUnitTillRank(kind, 3);
  }
  if (n >= 6) return MergeStep(FindMergeableGivenLowest(kind));
  return false;
}

}  // namespace battle::bot
