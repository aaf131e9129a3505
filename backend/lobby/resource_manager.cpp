/*
 * Answers look-ups by scanning or indexing the LobbyTables passed to the constructor, which the
 * hub borrows and does not copy. The constructor registers one object under three service types,
 * and the destructor withdraws all three. Id-to-index results feed the index-based accessors, and
 * the not-found value -1 is one they turn into null. Most methods leave the tables alone;
 * ExperienceRewards is the exception, copying values both out of them and back. Arena names, emoji
 * records and the avatar list live in the hub itself and stay empty until someone fills them.
 * ChestManager depends on a hub already being registered when it awakes.
 */
#include "backend/lobby/resource_manager.h"

#include <algorithm>
#include <limits>

#include "core/service.h"
#include "platform/base/log.h"
#include "platform/engine/runtime.h"

namespace backend::lobby {

namespace {

// Steps of two for the rarities above the base: Rare 2, Epic 4, Legendary 6. Common and any
// unlisted value give 0, so an unknown id, which the rarity look-ups report as Common, also ends
// at 0.
int32_t RarityLevel(core::Rarity rarity) {
  switch (rarity) {
    case core::Rarity::Rare: return 2;
    case core::Rarity::Epic: return 4;
    case core::Rarity::Legendary: return 6;
    default: return 0;
  }
}

}  // namespace

ResourceManager::ResourceManager(platform::engine::Runtime& runtime, LobbyTables& tables)
    : runtime_(runtime), tables_(tables) {
  // The providers are held through a handle that does not own the hub; they lapse with it.
  self_ = std::shared_ptr<ResourceManager>(this, [](ResourceManager*) {});
  core::Service<ResourceManager>::Provide(runtime_, self_);
  core::Service<core::ContentServices>::Provide(runtime_, std::shared_ptr<core::ContentServices>(self_));
  core::Service<core::ChestCatalogue>::Provide(runtime_, std::shared_ptr<core::ChestCatalogue>(self_));
}

ResourceManager::~ResourceManager() {
  // Mirrors the three Provide calls. The destructor body runs before the members are destroyed, so
  // self_ still exists while the registrations are taken back.
  core::Service<ResourceManager>::Withdraw(runtime_, this);
  core::Service<core::ContentServices>::Withdraw(runtime_, this);
  core::Service<core::ChestCatalogue>::Withdraw(runtime_, this);
}

ResourceManager* ResourceManager::Instance() { return core::Service<ResourceManager>::Get(); }
ResourceManager* ResourceManager::Of(const platform::engine::Runtime& runtime) {
  return core::Service<ResourceManager>::Get(runtime);
}

// ---- units and heroes ----

int32_t ResourceManager::GetUnitIndex(const std::string& unitId) const {
  // Compares ids and returns the index stored in the record, not the position in the list. Null
  // entries are passed over, and with duplicate ids the first one wins.
  for (const auto& u : tables_.Units)
    if (u && u->model.id == unitId) return u->model.index;
  return -1;
}

int32_t ResourceManager::GetHeroIndex(const std::string& heroId) const {
  for (const auto& h : tables_.Heroes)
    if (h && h->id == heroId) return h->index;
  return -1;
}

std::string ResourceManager::GetUnitID(int32_t unitIndex) const {
  for (const auto& u : tables_.Units)
    if (u && u->model.index == unitIndex) return u->model.id;
  return {};
}

std::string ResourceManager::GetHeroID(int32_t heroIndex) const {
  for (const auto& h : tables_.Heroes)
    if (h && h->index == heroIndex) return h->id;
  return {};
}

core::Rarity ResourceManager::GetUnitRarity(const std::string& unitId) const {
  for (const auto& u : tables_.Units)
    if (u && u->model.id == unitId) return u->model.rarity;
  return core::Rarity::Common;
}

core::Rarity ResourceManager::GetHeroRarity(const std::string& heroId) const {
  for (const auto& h : tables_.Heroes)
    if (h && h->id == heroId) return h->rarity;
  return core::Rarity::Common;
}

int32_t ResourceManager::GetUnitRarityLevel(const std::string& unitId) const { return RarityLevel(GetUnitRarity(unitId)); }
int32_t ResourceManager::GetHeroRarityLevel(const std::string& heroId) const { return RarityLevel(GetHeroRarity(heroId)); }

// Only the exact levels count: 8 gives the first text, 10 the second, while 9 or 11 gives nullopt.
// An unknown unit gives nullopt too, so the caller cannot tell the two cases apart.
std::optional<std::string> ResourceManager::GetUnitAbilityDescription(const std::string& unitId,
                                                                      int32_t awakenLevel) const {
  for (const auto& u : tables_.Units) {
    if (!u || u->model.id != unitId) continue;
    if (awakenLevel == 8) return u->model.awakeningOne.description;
    if (awakenLevel == 10) return u->model.awakeningTwo.description;
    return std::nullopt;
  }
  return std::nullopt;
}

core::UnitCardSO* ResourceManager::UnitCard(int32_t unitIndex) {
  // The index is a position in the list here. An index of -1 from GetUnitIndex is rejected, and an
  // empty slot also comes back as null, so callers need a single null check.
  if (unitIndex < 0 || static_cast<size_t>(unitIndex) >= tables_.UnitCardData.size()) return nullptr;
  return tables_.UnitCardData[static_cast<size_t>(unitIndex)].get();
}

core::HeroCardSO* ResourceManager::HeroCard(int32_t heroIndex) {
  if (heroIndex < 0 || static_cast<size_t>(heroIndex) >= tables_.HeroCardData.size()) return nullptr;
  return tables_.HeroCardData[static_cast<size_t>(heroIndex)].get();
}

// Reads by list position, whereas GetUnitID searches for the index stored in the record. The
// pointer refers into the tables and is valid only while that entry stays there.
const UnitModelRecord* ResourceManager::UnitModelAt(int32_t unitIndex) const {
  if (unitIndex < 0 || static_cast<size_t>(unitIndex) >= tables_.Units.size()) return nullptr;
  const auto& u = tables_.Units[static_cast<size_t>(unitIndex)];
  return u ? &u->model : nullptr;
}

const HeroScriptableObject* ResourceManager::HeroAt(int32_t heroIndex) const {
  if (heroIndex < 0 || static_cast<size_t>(heroIndex) >= tables_.Heroes.size()) return nullptr;
  return tables_.Heroes[static_cast<size_t>(heroIndex)].get();
}

// ---- chests ----

const core::ChestSO& ResourceManager::GetChestById(const std::string& id) const {
  auto it = tables_.Chests.find(id);
  if (it != tables_.Chests.end()) return it->second;
  platform::log::Warn("no chest \"{}\" in the chest table; an empty record", id);
  // The result is a reference, so the fallback has to be a member; a local empty record would be
  // gone by the time the caller read it.
  return emptyChest_;
}

const core::ChestSO& ResourceManager::GetChestByName(core::ChestName chestName) const {
  // The map is keyed by id, so if several chests share a kind, the one with the lowest id in
  // string order is returned.
  for (const auto& [id, chest] : tables_.Chests)
    if (chest.ChestName == static_cast<int32_t>(chestName)) return chest;
  platform::log::Warn("no chest of kind {} in the chest table; an empty record", static_cast<int32_t>(chestName));
  return emptyChest_;
}

std::optional<core::ChestName> ResourceManager::ChestNameOf(const std::string& chestId) const {
  auto it = tables_.Chests.find(chestId);
  if (it == tables_.Chests.end()) return std::nullopt;
  return static_cast<core::ChestName>(it->second.ChestName);
}

// ---- pictures ----

std::string ResourceManager::GetArenaIsland(int32_t arenaIndex) {
  constexpr int32_t kLastArenaIndex = 11;
  // Clamps at both ends: -3 gives arena_0 and 15 gives arena_11.
  return "arena_" + std::to_string(std::clamp(arenaIndex, 0, kLastArenaIndex));
}

// Each limit is inclusive and tested in ascending order, so the first match is the right band: 100
// gold is GoldSmall, 101 is GoldPouch, 100'000 is GoldMountain. Zero and negative amounts take the
// small picture.
std::string ResourceManager::ReturnCurrencyIcon(bool isGold, int64_t amount) {
  if (isGold) {
    if (amount <= 100) return "GoldSmall";
    if (amount <= 999) return "GoldPouch";
    if (amount <= 9'999) return "GoldBucket";
    if (amount <= 49'999) return "GoldBarrel";
    if (amount <= 99'999) return "GoldVagon";
    return "GoldMountain";
  }
  if (amount <= 499) return "GemSmall";
  if (amount <= 1'199) return "GemPouch";
  if (amount <= 2'499) return "GemBucket";
  if (amount <= 6'499) return "GemBarrel";
  if (amount <= 13'999) return "GemVagon";
  return "GemMountain";
}

std::string ResourceManager::GetShopGemIcon(int32_t index) const {
  // Must come before the fallback below, since front() on an empty vector is undefined. The list
  // is public and can be replaced.
  if (ShopGemIndexIcons.empty()) return {};
  if (index < 0 || static_cast<size_t>(index) >= ShopGemIndexIcons.size()) return ShopGemIndexIcons.front();
  return ShopGemIndexIcons[static_cast<size_t>(index)];
}

platform::Result<int32_t> ResourceManager::ReturnPointer(int32_t direction) {
  if (direction < 0 || direction > 3) return platform::Error{"direction", "Pointer not found"};
  return direction;
}

// Matches the record's ID, not its position. The pointer refers into AvatarData, so adding or
// removing avatars can invalidate it.
const core::AvatarSO* ResourceManager::GetAvatarByIndex(int32_t avatarId) const {
  for (const auto& a : AvatarData)
    if (a.ID == avatarId) return &a;
  return nullptr;
}

std::string ResourceManager::GetAvatarIconByID(int32_t avatarId) const {
  if (const auto* a = GetAvatarByIndex(avatarId)) return a->avatarSpriteName;
  platform::log::Warn("ResourceManager: no avatar {}", avatarId);
  return {};
}

// ---- trophy road and arenas ----

int32_t ResourceManager::GetTrophyRoadMilestoneRange(int32_t index) const {
  const auto& road = tables_.TrophyLevels;
  // Position index needs a neighbour on each side. With trophy counts 0, 100, 250 at positions 0
  // to 2, index 1 gives 250 - 0 = 250, while indexes 0 and 2 give 0.
  if (index < 1 || static_cast<size_t>(index) + 1 >= road.size()) return 0;
  auto before = std::next(road.begin(), index - 1);
  auto after = std::next(before, 2);
  return after->second.trophyCount - before->second.trophyCount;
}

void ResourceManager::InitializeArenaNamesArray(int32_t length) {
  // Drops every name set earlier. The length is raised to 0 before the cast, because a negative
  // one would become a huge size. Until this has run, SetArenaName has no slot to write to and
  // ignores its input.
  arenaNames_.assign(static_cast<size_t>(std::max(length, 0)), std::string());
}

void ResourceManager::SetArenaName(int32_t index, const std::string& arenaName) {
  if (index < 0 || static_cast<size_t>(index) >= arenaNames_.size()) return;
  arenaNames_[static_cast<size_t>(index)] = arenaName;
}

std::string ResourceManager::GetArenaName(int32_t index) const {
  if (index < 0 || static_cast<size_t>(index) >= arenaNames_.size()) return {};
  return arenaNames_[static_cast<size_t>(index)];
}

int32_t ResourceManager::GetBossNameEnum(int32_t index) { return index >= 1 && index <= 8 ? index : 0; }

// ---- arena modifiers ----

std::pair<int32_t, int32_t> ResourceManager::GetPoolLimits(int32_t arenaIndex) const {
  // Both ends are inclusive: a range (3, 5) holds arenas 3, 4 and 5.
  for (const auto& [range, group] : tables_.ArenaGroupsMap)
    if (range.first <= arenaIndex && arenaIndex <= range.second) return range;
  return {0, 0};
}

std::vector<Modifier> ResourceManager::GetPoolModifiers(int32_t arenaIndex, bool isCoop) const {
  // Points at the chosen id list inside the tables without copying it; null means no pool was
  // found. For a non-co-op arena, the range from GetPoolLimits is itself the map key, which is why
  // it can be passed to find.
  const std::vector<std::string>* ids = nullptr;
  if (isCoop) {
    if (tables_.CoopArenaModifierPool) ids = &*tables_.CoopArenaModifierPool;
  } else if (auto it = tables_.ArenaGroupsMap.find(GetPoolLimits(arenaIndex)); it != tables_.ArenaGroupsMap.end()) {
    ids = &it->second.modifierIDList;
  }
  std::vector<Modifier> pool;
  if (!ids) return pool;
  for (const auto& id : *ids) {
    auto m = tables_.ArenaModifierDictionary.find(id);
    if (m == tables_.ArenaModifierDictionary.end()) {
      platform::log::Warn("modifier pool names \"{}\", which is not a modifier; skipped", id);
      continue;
    }
    // Keeps the order of the id list, and an id listed twice yields its record twice.
    pool.push_back(m->second);
  }
  return pool;
}

bool ResourceManager::DoesPoolStartsWithArena(int32_t arenaIndex) const {
  for (const auto& [range, group] : tables_.ArenaGroupsMap)
    if (range.first == arenaIndex) return true;
  return false;
}

int32_t ResourceManager::GetModifierPoolBeginArena() const {
  // Seeds the minimum, so it also caps the result: groups (3, 5) and (6, 9) give 3, and a group
  // starting at 12 would still give 11.
  int32_t begin = 11;
  for (const auto& [range, group] : tables_.ArenaGroupsMap) begin = std::min(begin, range.first);
  return begin;
}

int32_t ResourceManager::GetModifierPoolLastArena() const {
  int32_t last = 1;
  for (const auto& [range, group] : tables_.ArenaGroupsMap) last = std::max(last, range.second);
  return last;
}

Modifier ResourceManager::GetArenaModifier(const std::string& modifierID) const {
  auto it = tables_.ArenaModifierDictionary.find(modifierID);
  if (it != tables_.ArenaModifierDictionary.end()) return it->second;
  platform::log::Warn("no modifier \"{}\"; an empty record", modifierID);
  return {};
}

std::pair<std::string, std::string> ResourceManager::GetArenaDescription(int32_t modifierType) const {
  for (const auto& [id, m] : tables_.ArenaModifierDictionary)
    if (m.Type == modifierType) return {m.Name, m.Description};
  platform::log::Warn("no modifier of type {}; no description", modifierType);
  return {};
}

// ---- factions ----

FactionData ResourceManager::GetFaction(const std::string& factionId) const {
  auto it = tables_.Factions.find(factionId);
  if (it != tables_.Factions.end()) return it->second;
  platform::log::Warn("no faction \"{}\"; an empty record", factionId);
  return {};
}

FactionSkillData ResourceManager::GetFactionSkill(const std::string& skillId) const {
  auto it = tables_.FactionSkills.find(skillId);
  if (it != tables_.FactionSkills.end()) return it->second;
  platform::log::Warn("no faction skill \"{}\"; an empty record", skillId);
  return {};
}

// ---- emoji records ----

void ResourceManager::WriteEmojiData() {
  // Running again would otherwise append a second set of records. The early return also keeps any
  // isUnlocked flags set since the first run. Each record points at its card in core::kEmojiCards
  // and does not copy it.
  if (!Emojis.empty()) return;
  Emojis.reserve(core::kEmojiCards.size());
  for (size_t i = 0; i < core::kEmojiCards.size(); ++i)
    Emojis.push_back(EmojiData{static_cast<int32_t>(i), false, &core::kEmojiCards[i]});
}

// ---- core::ContentServices ----

std::vector<core::UserLevelReward>& ResourceManager::ExperienceRewards() {
  auto& records = tables_.ExperienceRewards;
  // What the callers wrote since the last call goes back first.
  if (experienceRewards_.size() == records.size()) {
    for (size_t i = 0; i < records.size(); ++i)
      if (records[i]) records[i]->cumulativeExp = experienceRewards_[i].cumulativeExp;
  }
  experienceRewards_.clear();
  // A null record becomes a default entry so that positions in the list and the table stay aligned
  // for the next write-back. The rebuild invalidates references to elements from an earlier call.
  for (const auto& r : records) experienceRewards_.push_back(r ? *r : core::UserLevelReward{});
  return experienceRewards_;
}

// ---- ChestManager ----

ChestManager* ChestManager::Instance() { return core::Service<ChestManager>::Get(); }

// Registers the instance before looking for the hub, so Instance() can return an object whose
// ChestData is null; readers must check it. The hub is looked up only here, and ChestData points
// at its live map, so it must not be used after the tables are gone.
void ChestManager::Awake() {
  core::Service<ChestManager>::Provide(runtime(), this, this);
  if (auto* hub = ResourceManager::Of(runtime())) ChestData = &hub->tables().Chests;
  else platform::log::Warn("ChestManager: no content hub, no chests");
}

}  // namespace backend::lobby
