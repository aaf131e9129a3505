// The content look-up hub of the phone and of the match server: the lobby
// configuration's tables (LobbyTables) with the look-ups every feature
// shares: unit and hero ids to their content indexes and back, chests,
// currency pictures, arena names, arena modifier pools, factions, avatars
// and the emoji records. One per Runtime, made by the owner of the tables
// (the flow controller on the phone, the backend client on the match
// server); it provides core::ContentServices and core::ChestCatalogue while
// it lives. Nothing here talks to the backend. Main thread only.
//
// Look-ups by id or index never fail: an unknown id gives -1, an empty text,
// Common, or an empty record with a log line naming the key.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "backend/lobby/lobby_tables.h"
#include "core/assets/art_records.h"
#include "core/emoji_list.h"
#include "core/localization_records.h"
#include "core/services/content.h"
#include "core/services/player_actions.h"
#include "platform/base/result.h"
#include "platform/engine/behaviour.h"

namespace platform::engine {
class Runtime;
}

namespace backend::lobby {

// One emoji of the collection: its position in the emoji list and its card.
struct EmojiData {
  int32_t index = 0;
  bool isUnlocked = false;
  const core::EmojiCard* emojiCard = nullptr;
};

// Tooltip pointer sides, as the tooltip widget numbers them.
enum class PointerDirection : int32_t { Left = 0, Top = 1, Right = 2, Bottom = 3 };

class ResourceManager final : public core::ContentServices, public core::ChestCatalogue {
 public:
  // Registers the hub for `runtime` over `tables`, which must outlive it.
  ResourceManager(platform::engine::Runtime& runtime, LobbyTables& tables);
  ~ResourceManager() override;
  ResourceManager(const ResourceManager&) = delete;
  ResourceManager& operator=(const ResourceManager&) = delete;

  // The hub of the current Runtime / of `runtime`; null when none lives.
  static ResourceManager* Instance();
  static ResourceManager* Of(const platform::engine::Runtime& runtime);

  LobbyTables& tables() { return tables_; }
  const LobbyTables& tables() const { return tables_; }

  // ---- editor content: set by the app, never by the configuration ----
  std::vector<core::AvatarSO> AvatarData;
  core::LocalizationMainSO LocalizationMainSO;
  std::string leagueArenaModifierIcon;
  // Picture names of the shop's six gem packs.
  std::vector<std::string> ShopGemIndexIcons{"GemIndex0", "GemIndex1", "GemIndex2",
                                             "GemIndex3", "GemIndex4", "GemIndex5"};

  // ---- written by the features ----
  float PremiumChestDurationModifier = 0.9f;
  // Position + 1 of the first league arena; 0 when no arena is a league one.
  int32_t LeagueArenaIndex = 0;
  std::vector<EmojiData> Emojis;

  // ---- units and heroes ----
  int32_t GetUnitIndex(const std::string& unitId) const override;
  int32_t GetHeroIndex(const std::string& heroId) const override;
  std::string GetUnitID(int32_t unitIndex) const override;
  std::string GetHeroID(int32_t heroIndex) const override;
  core::Rarity GetUnitRarity(const std::string& unitId) const;
  core::Rarity GetHeroRarity(const std::string& heroId) const;
  int32_t GetUnitRarityLevel(const std::string& unitId) const override;
  int32_t GetHeroRarityLevel(const std::string& heroId) const override;
  // The first awakening's description at level 8, the second's at 10; none otherwise.
  std::optional<std::string> GetUnitAbilityDescription(const std::string& unitId, int32_t awakenLevel) const;
  // The card record at that index; null for an index without one.
  core::UnitCardSO* UnitCard(int32_t unitIndex);
  core::HeroCardSO* HeroCard(int32_t heroIndex);
  const UnitModelRecord* UnitModelAt(int32_t unitIndex) const;
  const HeroScriptableObject* HeroAt(int32_t heroIndex) const;

  // ---- chests ----
  // The chest of that id; an unknown id is logged and gives an empty record.
  const core::ChestSO& GetChestById(const std::string& id) const;
  const core::ChestSO& GetChestByName(core::ChestName chestName) const;
  bool HasChest(const std::string& id) const { return tables_.Chests.count(id) > 0; }
  std::optional<core::ChestName> ChestNameOf(const std::string& chestId) const override;

  // ---- pictures by name ----
  // The gold or gem pile picture for an amount (GoldSmall .. GoldMountain, GemSmall .. GemMountain).
  static std::string ReturnCurrencyIcon(bool isGold, int64_t amount);
  // The island picture of an arena by its 0-based index (the trophy road's
  // blocks, the arena popup); an index past the last arena takes the last's.
  static std::string GetArenaIsland(int32_t arenaIndex);
  // Index 0..5; the first icon for any other index.
  std::string GetShopGemIcon(int32_t index) const;
  static platform::Result<int32_t> ReturnPointer(int32_t direction);
  // The avatar record of that avatar id; none when absent.
  const core::AvatarSO* GetAvatarByIndex(int32_t avatarId) const;
  // The avatar's picture name ("avatar_" + the card it shows); empty, with a
  // log line, for an unknown id.
  std::string GetAvatarIconByID(int32_t avatarId) const;

  // ---- trophy road and arenas ----
  // Trophies between the levels on either side of position `index` (map
  // order); 0 when either is outside the road.
  int32_t GetTrophyRoadMilestoneRange(int32_t index) const;
  void InitializeArenaNamesArray(int32_t length);
  // Outside the array: nothing.
  void SetArenaName(int32_t index, const std::string& arenaName);
  // Empty text outside the array.
  std::string GetArenaName(int32_t index) const;
  int32_t ArenaNameCount() const { return static_cast<int32_t>(arenaNames_.size()); }
  // BossName 1..8; 0 (the rocket launcher) for any other value.
  static int32_t GetBossNameEnum(int32_t index);

  // ---- arena modifiers ----
  // The first group range holding the arena; (0, 0) when none does.
  std::pair<int32_t, int32_t> GetPoolLimits(int32_t arenaIndex) const;
  // Co-op: the co-op pool; otherwise the pool of the arena's group (empty
  // when no group covers it). Unknown modifier ids are logged and skipped.
  std::vector<Modifier> GetPoolModifiers(int32_t arenaIndex, bool isCoop) const;
  bool DoesPoolStartsWithArena(int32_t arenaIndex) const;
  // Smallest begin, at most 11 (11 with no group); largest end, at least 1 (1 with no group).
  int32_t GetModifierPoolBeginArena() const;
  int32_t GetModifierPoolLastArena() const;
  // Unknown ids and types are logged and give an empty record.
  Modifier GetArenaModifier(const std::string& modifierID) const;
  std::pair<std::string, std::string> GetArenaDescription(int32_t modifierType) const;

  // ---- factions ----
  // Unknown ids are logged and give an empty record.
  FactionData GetFaction(const std::string& factionId) const;
  FactionSkillData GetFactionSkill(const std::string& skillId) const;

  // ---- emoji records ----
  // Once: one record per emoji of the list, locked; a second run does nothing.
  void WriteEmojiData();

  // ---- core::ContentServices ----
  // The tables' level records as a plain list; the list's cumulative
  // experience (written by the player model) goes back into the records.
  std::vector<core::UserLevelReward>& ExperienceRewards() override;
  std::map<int32_t, core::TrophyLevel>& TrophyLevels() override { return tables_.TrophyLevels; }
  const core::LocalizationMainSO& GetLocalizationMainSO() const override { return LocalizationMainSO; }

 private:
  platform::engine::Runtime& runtime_;
  LobbyTables& tables_;
  std::shared_ptr<ResourceManager> self_;
  std::vector<std::string> arenaNames_;
  std::vector<core::UserLevelReward> experienceRewards_;
  core::ChestSO emptyChest_;
};

// The chest table under its own instance (a main-menu scene object): the
// hub's chests, taken when it awakes.
class ChestManager : public platform::engine::Behaviour {
 public:
  static ChestManager* Instance();
  const std::map<std::string, core::ChestSO>* ChestData = nullptr;

 protected:
  void Awake() override;
};

}  // namespace backend::lobby
