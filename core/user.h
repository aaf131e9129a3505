// User: the local player's profile, a persistent single manager. The backend
// owns the data: the player-data parse fills it at login and after every
// backend action, and the menus and the match set-up read it. Four values
// also live on the phone: the user id, the refresh token (in the credential
// store, never logged), and the registered and anonymous flags.
//
// The records of the shop, login rewards, zero-to-hero event and event
// standings are in core/player_records.h.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/enums.h"
#include "core/interface_ref.h"
#include "core/player_records.h"
#include "core/services/backend_records.h"
#include "core/services/content.h"
#include "core/services/liveops.h"
#include "core/services/progression.h"
#include "core/singleton.h"
#include "platform/task/task.h"

namespace core {

class ManagerReferenceHub;

// One day of the seven-day login calendar.
struct SevenDayLoginRewardsUserInfo {
  int32_t item_id = 0;
  std::string name;
  bool isClaimed = false;
};

// One of the player's chest slots as the backend keeps it; an empty
// `chestId` is an empty slot. A locked chest waits for its countdown to be
// started; a counting one opens at `unlockTime` (UTC epoch ms).
struct UserChestSlot {
  std::string chestId;
  bool counting = false;
  int64_t unlockTime = 0;
  int32_t arena = 1;
};

// The player's progress in the zero-to-hero event.
struct ZeroToHeroUserRecord {
  int32_t zeroToHeroPoints = 0;
  int32_t playCoOpMissionSum = 0;
  int64_t zeroToHeroBeginDate = 0;
  int32_t goldSpentMissionSum = 0, gemSpentMissionSum = 0, silverChestsOpenedMissionSum = 0;
  int32_t pvpMobsKilledMissionSum = 0, pvpMiniBossesKilledMissionSum = 0, pvpFastMobsKilledMissiunSum = 0;
  int32_t pvpHeroSpellUsedCount = 0, pvpBossesKilledMissionSum = 0;
  std::vector<bool> claimableLoginMissions;
};

// One player level's experience range.
struct UserLevelExperienceRange {
  int32_t level = 0;
  int32_t minExp = 0;  // first experience of the level
  int32_t maxExp = 0;  // last experience of the level
};

class User : public GenericSingletonClass<User> {
 public:
  User();

  // ---- Test and configuration ----
  ABCategory AbCategory = ABCategory::A;
  core::ABTestSection ABTestSection = core::ABTestSection::NOTHING;
  ABTestField AbTestField = ABTestField::NOTHING;
  NextUnitCategory nextUnitCategory = NextUnitCategory::Random;
  bool TestUser = false;

  // ---- Identity (persisted) ----
  // Cached; an empty cache reads "userID" from the settings store. Writing an
  // empty id is ignored.
  std::string UserID();
  void SetUserID(const std::string& value);
  // The same rules over the credential store's "refreshToken".
  std::string RefreshToken();
  void SetRefreshToken(const std::string& value);
  // Once true, stays true without reading the store again.
  bool RegisteredUser();
  void SetRegisteredUser(bool value);
  // Once false, stays false without reading the store again.
  bool Anonymous();
  void SetAnonymous(bool value);

  ClientTransportProtocol UserConnectionProtocol = ClientTransportProtocol::KCP;
  std::string LastOpponentId, UserName;
  bool IsUsernameSet = false, IsChestSlotsFull = false;
  std::string LastBotDeckName, LastLeaderBotOpponentId;
  int32_t AvatarIndex = 0;
  std::string Region, DefaultAwsZone;
  int64_t CreateDate = 0, UpdateDate = 0, LastLogin = 0;

  // ---- Currencies and counters ----
  int32_t Gold = 0, CoopKey = 0, WatchedAdCount = 0, TutorialProgressState = 0;
  bool IsFreeUsernameChangeUsed = false;
  int32_t RawSeasonPassToken = 0;
  int32_t Gem = 0, Level = 0, CriticalDamage = 0, Experience = 0;
  int32_t LevelExperienceMax = 0;  // experience at which the next level starts; 0 at the top
  int32_t HeroCooldownReduction = 0;
  bool DailyQuestRefreshUsed = false;
  int64_t NextDailyQuestADRefreshDate = 0;
  int32_t Trophy = 0;
  int64_t DailyShopExpireDate = 0;
  int32_t HighestTrophy = 0, MatchWinCount = 0, MatchLoseCount = 0;
  bool FacebookGemClaimed = false, DiscordGemClaimed = false, IsNotificationRewardGiven = false;
  std::vector<bool> ShopDoubleGemAvailability;
  bool IsRobustEventTutorialCompleted = false;
  int64_t DailyEventRefreshTime = 0;
  int32_t DailyQuestWatchedADCount = 0;
  int64_t AdRefreshTime = 0;

  // ---- Co-op limits ----
  int64_t CoopRefreshTime = 0;
  int64_t CoopBanTime = 0;  // epoch ms until which co-op is barred
  int32_t CoopRemainingMatches = 5, CoopRemainingAdCount = 5, CoopMaxJoinCount = 5;
  bool IsCoopBanSystemActive = false, DirectMatchmakingAfterAd = false;

  // ---- Feature state ----
  nlohmann::json AvailablePromotions = nlohmann::json::array();
  std::vector<std::string> seenPromotions;
  int32_t currentArenaPackIndex = 0;
  int64_t arenaPackExpireTime = 0;
  std::vector<int32_t> CoopWaves;
  std::function<void(int32_t)> skillPointsSet;
  bool isUserDeviceSafeAreaSet = false;
  std::array<DeckScriptableObject, 5> Decks{};
  int32_t SelectedDeckIndex = 0;
  int64_t dailyShopLastRefreshDate = 0, dailyShopChestRefreshTime = 0;
  std::vector<int32_t> EmojiDeck;
  std::vector<ItemData> UserDailyShopData;
  std::optional<core::ShopRouletteData> ShopRouletteData;
  std::vector<int32_t> PurchasedArenaPack;
  std::vector<SevenDayLoginRewardsUserInfo> SevenDayLoginRewards;
  // The chest slots, in slot order (the login's "chest_slots"; empty when it has none).
  std::vector<UserChestSlot> ChestSlots;
  std::vector<UserDailyLoginRewards> DailyLoginRewards;
  ZeroToHeroUserRecord ZeroToHeroUserData;
  std::map<int32_t, std::vector<bool>> ZeroToHeroMissionsClaimStatus;
  std::vector<bool> ZeroToHeroRewardsClaimStatus;
  std::map<std::string, GameModeRobustEventUserData> RobustEvents;
  std::map<std::string, GameModeChallengeEventUserData> ChallengeGameModeEvents;
  std::map<std::string, RandomKravoEventUserData> RandomKravoGameModeEvents;
  std::map<std::string, GameModePassiveEventUserData> passiveEventUserData;
  int32_t currentCareerStageIndex = 0, currentCareerQuestIndex = 0, currentCareerQuestProgress = 0;
  nlohmann::json currentCachedQuest;
  nlohmann::json beginnerQuests = nlohmann::json::array();
  nlohmann::json ThematicLiveOpsUserData = nlohmann::json::object();
  std::string ThematicLiveOpsId;
  GameModeEventBaseUserData ThematicLiveOpsBaseUserData;

  int32_t SkillPoints() const { return skillPoints; }
  // Stores the count and tells skillPointsSet.
  void SetSkillPoints(int32_t value);
  int32_t SeasonPassToken() const { return seasonPassTokens; }
  // Stores the count and passes it to the bound season-pass manager.
  void SetSeasonPassToken(int32_t value);

  // ---- Menu managers bound by SetMainMenuDependencies ----
  platform::engine::Ref<platform::engine::Behaviour> chestManager;
  InterfaceRef<ShopServices> shopManager;
  InterfaceRef<SeasonPassServices> seasonPassManager;
  InterfaceRef<NewsServices> newsManager;
  InterfaceRef<MailServices> mailManager;
  InterfaceRef<KnowledgeServices> knowledgeManager;
  InterfaceRef<PromotionServices> promotionManager;
  InterfaceRef<BeginnerQuestServices> beginnerQuestManager;

  // ---- Profile statistics ----
  int32_t bestWave = 0, victoryCount = 0, maximumTrophies = 0, defeatCount = 0, winrate = 0;

  // ---- Collections ----
  std::vector<UserCollectionSerializable> Units;
  std::vector<UserCollectionHeroSerializable> Heroes;
  nlohmann::json RawUnlockedCommonUnitData = nlohmann::json::array(), RawUnlockedRareUnitData = nlohmann::json::array(),
                 RawUnlockedEpicUnitData = nlohmann::json::array(),
                 RawUnlockedLegendaryUnitData = nlohmann::json::array();
  nlohmann::json RawUnlockedCommonHeroData = nlohmann::json::array(), RawUnlockedRareHeroData = nlohmann::json::array(),
                 RawUnlockedEpicHeroData = nlohmann::json::array(),
                 RawUnlockedLegendaryHeroData = nlohmann::json::array();
  std::vector<int32_t> OwnedAvatars;
  std::vector<int32_t> EmojiUnlockStatus;
  std::map<int32_t, bool> TrophyRoad;
  std::vector<bool> ExperienceRoad, FreeSeasonPassState, PremiumSeasonPassState;
  bool premiumLock = false, hasSeasonPass = false, isPremium = false;
  std::array<UserDeckSerializable, 5> ConnectionDecks{};
  std::vector<UserSkillSerializable> ConnectionSkills;
  std::vector<std::string> ReadNewsIds;
  int64_t LastNewsPanelOpened = 0;
  nlohmann::json Mails = nlohmann::json::array();
  std::vector<std::string> ClaimedWikiIds;
  nlohmann::json levelUpCustomProp, experienceGainedCustomProp;
  std::vector<std::string> Providers;
  std::string MiniTournamentID;
  int64_t TournamentExpireDate = 0;
  bool isTournamentPopUpSeen = false, factionChanged = false;
  int32_t winStreak = 0, loseStreak = 0, EventSoftCurrency = 0, EventHardCurrecny = 0;
  std::vector<int32_t> CumulativeExperienceRequirements;
  std::vector<UserLevelExperienceRange> ExperienceRequirements;

  // ---- Derived values and premium ----
  int32_t TotalMatchCount() const { return MatchWinCount + MatchLoseCount; }
  // The ban time has passed and co-op matches remain.
  bool CanJoinCoop() const;
  // Without the lock: sets isPremium; a premium player's shop stops offering
  // the season pass. With the lock: nothing.
  void SetUserPremium(bool premium);
  void SetUserDateTrue(bool set) { premiumLock = set; }
  // Binds the menu managers and hands the player data to the menu features.
  void SetMainMenuDependencies(ManagerReferenceHub& managerReferenceHub);

  // ---- Level and experience ----
  static int32_t ExperienceForCardRank(int32_t rank);
  void CalculateRequiredExperience();
  platform::task::Task<void> CalculateExperience();
  platform::task::Task<void> SetUserExperienceRequirements();
  void CalculateHeroCooldownReduction();
  platform::task::Task<void> CalculateHeroCooldownReductionTask();
  // Grants the experience of a card upgrade to rank `unitLevel` (1..12).
  void GainExperience(int32_t unitLevel);
  // Raises Level to the level of the current experience; never lowers it.
  void CalculateLevel();
  void SpendSkillPoint();

  // ---- Collection (id and content-index forms) ----
  int FindUnitIndexInList(const std::string& id) const;
  int FindHeroIndexInList(const std::string& id) const;
  int FindAvatarIndexInList(int32_t id) const;
  bool CheckIfAvatarExists(int32_t id) const { return FindAvatarIndexInList(id) != -1; }
  bool CheckIfUnitExists(const std::string& id) const;
  bool CheckIfUnitExists(int32_t unitIndex) const;
  bool CheckIfHeroExists(const std::string& id) const;
  bool CheckIfHeroExists(int32_t heroIndex) const;
  int32_t GetUnitLevel(const std::string& id) const;
  int32_t GetUnitLevel(int32_t unitIndex) const;
  int32_t GetHeroLevel(const std::string& id) const;
  int32_t GetHeroLevel(int32_t heroIndex) const;
  int32_t GetUnitBattleLevel(const std::string& id) const;
  int32_t GetUnitBattleLevel(int32_t unitIndex) const;
  int32_t GetHeroBattleLevel(const std::string& id) const;
  int32_t GetHeroBattleLevel(int32_t heroIndex) const;
  bool IncreaseUnitLevel(const std::string& id);
  bool IncreaseUnitLevel(int32_t unitIndex);
  bool IncreaseHeroLevel(const std::string& id);
  bool IncreaseHeroLevel(int32_t heroIndex);
  void UpdateUnit(const std::string& id, int32_t level, int32_t count);
  void UpdateHero(const std::string& id, int32_t level, int32_t count, int32_t summoned);

  // ---- Decks and avatar ----
  void ChangeAvatar(int32_t avatarIndex);
  void ChangeSelectedDeck(int32_t currentDeckIndex);
  void SaveDeck(const DeckScriptableObject& deck);
  void GenerateConnectionDeck(const DeckScriptableObject& deck);
  platform::task::Task<void> GenerateDeckData();
  // Copies the trophy-road claims into the content hub's trophy levels.
  platform::task::Task<void> SetTrophyClaimStatus();

 protected:
  void Awake() override;

 private:
  std::string userID;
  std::string refreshToken;
  bool registeredUser = false;
  bool anonymous = true;
  int32_t skillPoints = 0;
  int32_t seasonPassTokens = 0;
};

}  // namespace core
