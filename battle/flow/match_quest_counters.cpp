/*
 * Counts what each of the two players does in a match and turns the counts into end-of-game quest
 * values. Event methods raise the counters as play goes on, while the battle-end methods bring in
 * mana, spells, damage and kills in bulk. Snapshot then copies one player's side, and
 * StoreEndGameQuestValues keeps those copies for EndGameQuestValues to hand out. The bulk updates
 * must therefore come before the store, since a stored copy doesn't follow later changes.
 */
#include "battle/flow/match_quest_counters.h"

#include <limits>

namespace battle::flow {

namespace {
// Merge levels as map keys. They must match what std::to_string gives for the level in
// UpdateServerMergeLevelCount, or one level would end up under two keys.
const char* const kLevelTexts[] = {"3", "4", "5", "6"};

// Adds in 64 bits and clamps to the int32 range, so a full counter stays at 2147483647 when 1 is
// added instead of turning negative.
int32_t Add(int32_t a, int64_t b) {
  const int64_t s = static_cast<int64_t>(a) + b;
  if (s > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (s < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(s);
}

// A negative p would become a huge index, so callers test Valid first or loop over 0 and 1.
size_t I(int p) { return static_cast<size_t>(p); }
}  // namespace

// The ordered object keeps insertion order, so the order of these statements is the order of the
// keys in the output.
nlohmann::ordered_json ServerEndgameQuestValues::ToJson() const {
  nlohmann::ordered_json j = nlohmann::ordered_json::object();
  j["mobKillCount"] = mobKillCount;
  j["smallMobKillCount"] = smallMobKillCount;
  j["miniBossKillCount"] = miniBossKillCount;
  j["freezerKillCount"] = freezerKillCount;
  j["treantKillCount"] = treantKillCount;
  j["executionerKillCount"] = executionerKillCount;
  j["pokerJokerKillCount"] = pokerJokerKillCount;
  j["hydraKillCount"] = hydraKillCount;
  j["cultistKillCount"] = cultistKillCount;
  j["lichKillCount"] = lichKillCount;
  j["ghostKillCount"] = ghostKillCount;
  j["anyBossKillCount"] = anyBossKillCount;
  j["anyMiniBossKillCount"] = anyMiniBossKillCount;
  j["manaSpent"] = manaSpent;
  j["spellUsed"] = spellUsed;
  j["totalDamageGeneral"] = totalDamageGeneral;
  j["mergeCount"] = mergeCount;
  j["maxPowerUpCount"] = maxPowerUpCount;
  j["remainingLives"] = remainingLives;
  j["mergeLevelThreeCount"] = mergeLevelThreeCount;
  j["mergeLevelFourCount"] = mergeLevelFourCount;
  j["mergeLevelFiveCount"] = mergeLevelFiveCount;
  j["emojiCount"] = emojiCount;
  j["maxMana"] = maxMana;
  j["totalPowerUpCount"] = totalPowerUpCount;
  j["totalSummonCount"] = totalSummonCount;
  j["fastMonsterKillCount"] = fastMonsterKillCount;
  j["hasFactionUnitInDeck"] = hasFactionUnitInDeck;
  // Starts from an explicit object so that an empty map is written as {} and not as null.
  auto map = [](const std::map<std::string, int32_t>& m) {
    nlohmann::ordered_json o = nlohmann::ordered_json::object();
    for (const auto& [k, v] : m) o[k] = v;
    return o;
  };
  j["factionSummonCounts"] = map(factionSummonCounts);
  j["factionMergeCounts"] = map(factionMergeCounts);
  j["factionPowerUpCounts"] = map(factionPowerUpCounts);
  nlohmann::ordered_json levels = nlohmann::ordered_json::object();
  for (const auto& [faction, byLevel] : factionMergeLevelUnitCounts) levels[faction] = map(byLevel);
  j["factionMergeLevelUnitCounts"] = std::move(levels);
  return j;
}

// A short text for reading, with six of the values; ToJson carries the full set.
std::string ServerEndgameQuestValues::ToString() const {
  return "--- Quest data ---\nMob kill count = " + std::to_string(mobKillCount) +
         "\nSmall mob kill count = " + std::to_string(smallMobKillCount) +
         "\nMiniBoss kill count = " + std::to_string(miniBossKillCount) + "\nMana spent = " + std::to_string(manaSpent) +
         "\nSpell used = " + std::to_string(spellUsed) + "\nMerge count = " + std::to_string(mergeCount) + "\n\n\n";
}

// Registers the factions so that their entries exist, and show up in snapshots, before anything is
// counted. try_emplace leaves existing entries alone: a repeated id or a second call resets no
// counts, though the kind lookup is replaced.
void MatchQuestCounters::SetFactions(std::vector<std::string> factionIds,
                                     std::function<std::string(int unitKind)> factionOfKind) {
  factionOfKind_ = std::move(factionOfKind);
  for (const std::string& id : factionIds) {
    ServerAllFactionsSummonCount.try_emplace(id);
    ServerAllFactionsMergeCount.try_emplace(id);
    ServerAllFactionsPowerUpCount.try_emplace(id);
    auto& levels = ServerAllFactionsMergeLevelUnitCount[id];
    for (const char* level : kLevelTexts) levels.try_emplace(level);
  }
}

void MatchQuestCounters::AddSummon(int p) {
  if (Valid(p)) ServertotalSummonAmount[I(p)] = Add(ServertotalSummonAmount[I(p)], 1);
}

void MatchQuestCounters::AddMerge(int p) {
  if (Valid(p)) ServerMergeCount[I(p)] = Add(ServerMergeCount[I(p)], 1);
}

// One power-up can move three counters: the player's total, the top-level count if it reached the
// top, and the faction's count if the unit has a faction.
void MatchQuestCounters::AddPowerUp(int p, int unitKind, bool reachedTopLevel) {
  if (!Valid(p)) return;
  ServertotalPowerUp[I(p)] = Add(ServertotalPowerUp[I(p)], 1);
  if (reachedTopLevel) ServerMaxPowerUpCount[I(p)] = Add(ServerMaxPowerUpCount[I(p)], 1);
  const std::string faction = FactionOf(unitKind);
  if (!faction.empty()) {
    auto& c = ServerAllFactionsPowerUpCount[faction][I(p)];
    c = Add(c, 1);
  }
}

void MatchQuestCounters::AddEmoji(int p) {
  if (Valid(p)) ServerEmojiUseCount[I(p)] = Add(ServerEmojiUseCount[I(p)], 1);
}

void MatchQuestCounters::AddFastMonsterKill(int p) {
  if (Valid(p)) ServerFastMonsterKillCount[I(p)] = Add(ServerFastMonsterKillCount[I(p)], 1);
}

// Keeps the highest value seen: after 50, a report of 30 changes nothing and 80 replaces it.
void MatchQuestCounters::SetMaxMana(int p, int mana) {
  if (Valid(p) && mana > ServerMaxMana[I(p)]) ServerMaxMana[I(p)] = mana;
}

// Levels below 3 aren't counted. Levels 3 to 5 have a counter of their own as well as the faction
// entry; level 6 goes only into the faction map, under "6".
void MatchQuestCounters::UpdateServerMergeLevelCount(int p, int unitIndex, int mergeLevel) {
  if (!Valid(p) || mergeLevel < 3) return;
  if (mergeLevel == 5) ServerMergeLevelFiveCount[I(p)] = Add(ServerMergeLevelFiveCount[I(p)], 1);
  else if (mergeLevel == 4) ServerMergeLevelFourCount[I(p)] = Add(ServerMergeLevelFourCount[I(p)], 1);
  else if (mergeLevel == 3) ServerMergeLevelThreeCount[I(p)] = Add(ServerMergeLevelThreeCount[I(p)], 1);
  const std::string faction = FactionOf(unitIndex);
  if (faction.empty()) return;
  // The subscripts create a missing faction or level entry, so a faction that was never registered
  // is still counted.
  auto& c = ServerAllFactionsMergeLevelUnitCount[faction][std::to_string(mergeLevel)][I(p)];
  c = Add(c, 1);
}

// Moves only the faction's count. AddSummon keeps the player's total, so a summon needs both calls
// to show in both places.
void MatchQuestCounters::UpdateFactionSummonCounts(int p, int unitIndex) {
  const std::string faction = FactionOf(unitIndex);
  if (!Valid(p) || faction.empty()) return;
  auto& c = ServerAllFactionsSummonCount[faction][I(p)];
  c = Add(c, 1);
}

// The faction side of a merge; AddMerge holds the total and UpdateServerMergeLevelCount the
// levels.
void MatchQuestCounters::UpdateFactionMergeCounts(int p, int unitIndex) {
  const std::string faction = FactionOf(unitIndex);
  if (!Valid(p) || faction.empty()) return;
  auto& c = ServerAllFactionsMergeCount[faction][I(p)];
  c = Add(c, 1);
}

// Picks the counter for the kill code, then raises it in one place. Codes without a case change
// nothing; the general mob and boss counts come from GetBattleEndQuestValues.
void MatchQuestCounters::IncreaseKillCount(int killCode, int p) {
  if (!Valid(p)) return;
  Pair* counter = nullptr;
  switch (killCode) {
    case FREEZER: counter = &ServerFreezerKillCount; break;
    case EXECUTIONER: counter = &ServerExecutionerKillCount; break;
    case POKER_JOKER: counter = &ServerPokerJokerKillCount; break;
    case TREANT: counter = &ServerTreantKillCount; break;
    case HYDRA: counter = &ServerHydraKillCount; break;
    case LICH: counter = &ServerLichKillCount; break;
    case GHOST: counter = &ServerGhostKillCount; break;
    case CULTIST: counter = &ServerCultistKillCount; break;
    default: return;
  }
  (*counter)[I(p)] = Add((*counter)[I(p)], 1);
}

// The plain counters are overwritten while the Total ones accumulate: mana of 30 and then 50
// leaves ServerManaSpent at 50 and raises ServerTotalManaSpent by 80. Repeating a call with the
// same figures would count them twice in the totals. Only the array of the mode played is written;
// the other keeps its value.
void MatchQuestCounters::UpdateMatchQuestValues(std::array<int, 2> manaSpent, std::array<int, 2> spellsUsed,
                                                bool isCoop) {
  for (int p = 0; p < 2; ++p) {
    ServerManaSpent[I(p)] = manaSpent[I(p)];
    ServerTotalManaSpent[I(p)] = Add(ServerTotalManaSpent[I(p)], manaSpent[I(p)]);
    ServerSpellUsed[I(p)] = spellsUsed[I(p)];
    ServerTotalSpellUsed[I(p)] = Add(ServerTotalSpellUsed[I(p)], spellsUsed[I(p)]);
    (isCoop ? ServerSpellUsedCOOP : ServerSpellUsedPVP)[I(p)] = spellsUsed[I(p)];
  }
}

// Unlike the mana and spell totals, damage is only overwritten, so repeating a call with the same
// figures changes nothing.
void MatchQuestCounters::UpdateDamageQuestValue(std::array<int, 2> totalDamage, bool isCoop) {
  for (int p = 0; p < 2; ++p) {
    ServerTotalDamageGeneral[I(p)] = totalDamage[I(p)];
    (isCoop ? ServerTotalDamageCOOP : ServerTotalDamagePVP)[I(p)] = totalDamage[I(p)];
  }
}

// Adds the decks' kills to the running counts, so it must run once per match; a second call would
// double them.
void MatchQuestCounters::GetBattleEndQuestValues(bool isCoop, std::array<DeckKills, 2> kills) {
  for (int p = 0; p < 2; ++p) {
    const DeckKills& k = kills[I(p)];
    const size_t other = I(1 - p);
    ServerMobKillCount[I(p)] = Add(ServerMobKillCount[I(p)], k.mob);
    ServerSmallMobKillCount[I(p)] = Add(ServerSmallMobKillCount[I(p)], k.smallMob);
    ServerMiniBossKillCount[I(p)] = Add(ServerMiniBossKillCount[I(p)], k.miniBoss);
    ServerAnyBossKillCount[I(p)] = Add(ServerAnyBossKillCount[I(p)], k.boss);
    ServerAnyMiniBossKillCount[I(p)] = Add(ServerAnyMiniBossKillCount[I(p)], k.miniBoss);
    // In co-op both partners are credited with every mini boss. With 2 and 3 kills, the first pass
    // adds 2 to both sides and the second adds 3, so each rises by 5, while
    // ServerMiniBossKillCount still rises by 2 and 3. Boss kills aren't shared.
    if (isCoop) {
      ServerAnyMiniBossCOOPKillCount[I(p)] = Add(ServerAnyMiniBossCOOPKillCount[I(p)], k.miniBoss);
      ServerAnyMiniBossKillCount[other] = Add(ServerAnyMiniBossKillCount[other], k.miniBoss);
      ServerAnyMiniBossCOOPKillCount[other] = Add(ServerAnyMiniBossCOOPKillCount[other], k.miniBoss);
    } else {
      ServerAnyMiniBossPVPKillCount[I(p)] = Add(ServerAnyMiniBossPVPKillCount[I(p)], k.miniBoss);
    }
  }
}

// Copies one player's side of each counter. An invalid index gives default values. Lives and the
// faction flag aren't tracked here, so the caller supplies them.
ServerEndgameQuestValues MatchQuestCounters::Snapshot(int p, int remainingLives, bool hasFactionUnitInDeck) const {
  ServerEndgameQuestValues v;
  if (!Valid(p)) return v;
  const size_t i = I(p);
  v.mobKillCount = ServerMobKillCount[i];
  v.smallMobKillCount = ServerSmallMobKillCount[i];
  v.miniBossKillCount = ServerMiniBossKillCount[i];
  v.freezerKillCount = ServerFreezerKillCount[i];
  v.treantKillCount = ServerTreantKillCount[i];
  v.executionerKillCount = ServerExecutionerKillCount[i];
  v.pokerJokerKillCount = ServerPokerJokerKillCount[i];
  v.hydraKillCount = ServerHydraKillCount[i];
  v.cultistKillCount = ServerCultistKillCount[i];
  v.lichKillCount = ServerLichKillCount[i];
  v.ghostKillCount = ServerGhostKillCount[i];
  v.anyBossKillCount = ServerAnyBossKillCount[i];
  v.anyMiniBossKillCount = ServerAnyMiniBossKillCount[i];
  // Mana and spells come from the overwritten counters, not from the accumulated totals.
  v.manaSpent = ServerManaSpent[i];
  v.spellUsed = ServerSpellUsed[i];
  v.totalDamageGeneral = ServerTotalDamageGeneral[i];
  v.mergeCount = ServerMergeCount[i];
  v.maxPowerUpCount = ServerMaxPowerUpCount[i];
  v.remainingLives = remainingLives;
  v.mergeLevelThreeCount = ServerMergeLevelThreeCount[i];
  v.mergeLevelFourCount = ServerMergeLevelFourCount[i];
  v.mergeLevelFiveCount = ServerMergeLevelFiveCount[i];
  v.emojiCount = ServerEmojiUseCount[i];
  v.maxMana = ServerMaxMana[i];
  v.totalPowerUpCount = ServertotalPowerUp[i];
  v.totalSummonCount = ServertotalSummonAmount[i];
  v.fastMonsterKillCount = ServerFastMonsterKillCount[i];
  v.hasFactionUnitInDeck = hasFactionUnitInDeck;
  for (const auto& [id, c] : ServerAllFactionsSummonCount) v.factionSummonCounts[id] = c[i];
  for (const auto& [id, c] : ServerAllFactionsMergeCount) v.factionMergeCounts[id] = c[i];
  for (const auto& [id, c] : ServerAllFactionsPowerUpCount) v.factionPowerUpCounts[id] = c[i];
  for (const auto& [id, byLevel] : ServerAllFactionsMergeLevelUnitCount) {
    auto& out = v.factionMergeLevelUnitCounts[id];
    // Zeros go in first, so a faction that was counted without being registered still lists all
    // four levels. In the opposite order they would wipe the real counts.
    for (const char* level : kLevelTexts) out[level] = 0;
    for (const auto& [level, c] : byLevel) out[level] = c[i];
  }
  return v;
}

// Replaces the previous store. The vector grows to the highest valid index, so a request for
// player 1 alone gives two entries, with default values for player 0. If a player is listed twice,
// the later request wins.
void MatchQuestCounters::StoreEndGameQuestValues(const std::vector<SnapshotRequest>& players) {
  endGameQuestValues_.clear();
  for (const SnapshotRequest& r : players) {
    ServerEndgameQuestValues v = Snapshot(r.playerIndex, r.remainingLives, r.hasFactionUnitInDeck);
    // A negative index passes the size comparison as a huge number; Valid is what stops it from
    // reaching the resize.
    if (static_cast<size_t>(r.playerIndex) >= endGameQuestValues_.size() && Valid(r.playerIndex))
      endGameQuestValues_.resize(I(r.playerIndex) + 1);
    if (Valid(r.playerIndex)) endGameQuestValues_[I(r.playerIndex)] = std::move(v);
  }
}

// Null for an invalid player or one past the stored entries, as before the first store. The
// pointer leads into the vector, so it must not be kept across another StoreEndGameQuestValues.
const ServerEndgameQuestValues* MatchQuestCounters::EndGameQuestValues(int p) const {
  return Valid(p) && I(p) < endGameQuestValues_.size() ? &endGameQuestValues_[I(p)] : nullptr;
}

}  // namespace battle::flow
