/*
 * Holds the player's account state on the client and the rules for changing it. Identity values
 * are cached in fields and backed by the settings or the credential store. SetMainMenuDependencies
 * takes the menu's managers from the hub and feeds them the data held here, while GainExperience
 * leads from a card rank to experience, level and next threshold. Decks are held twice, by index
 * in Decks and by id in ConnectionDecks: SaveDeck updates the id form and GenerateDeckData
 * rebuilds the index form. Services are looked up when needed, and a missing one skips its part of
 * the work.
 */
#include "core/user.h"

#include <algorithm>

#include "core/constants.h"
#include "core/credential_store.h"
#include "core/epoch_time.h"
#include "core/managers.h"
#include "core/service.h"
#include "core/services/analytics.h"
#include "core/services/client_flow.h"
#include "core/services/menu_shell.h"
#include "platform/base/log.h"
#include "platform/base/settings_store.h"

namespace core {

User::User() {
  // The parse fills every slot; until then each deck is empty.
  ConnectionDecks.fill(UserDeckSerializable{});
}

void User::Awake() {
  GenericSingletonClass::Awake();
  if (IsSingletonDuplicate()) return;
  nextUnitCategory = NextUnitCategory::Random;
  // The event properties are built once and reused; later events overwrite the values under the
  // same keys. Properties that are already set are kept.
  if (levelUpCustomProp.is_null()) levelUpCustomProp = {{"old_level", 0}, {"new_level", 0}};
  if (experienceGainedCustomProp.is_null()) experienceGainedCustomProp = {{"amount", 0}, {"current_level", 0}};
}

// ---- Persisted identity ----

std::string User::UserID() {
  // Reads the store on first use and then serves the cached field. While nothing is stored the
  // field stays empty, so the next call looks again.
  if (userID.empty()) userID = runtime().settings().GetString(Constants::USER_ID, "");
  return userID;
}

void User::SetUserID(const std::string& value) {
  // An empty value is ignored, so this setter cannot be used to clear the stored id.
  if (value.empty()) return;
  userID = value;
  runtime().settings().SetString(Constants::USER_ID, value);
}

std::string User::RefreshToken() {
  // Same caching as UserID, but the token is kept in the CredentialStore and not in the settings.
  if (refreshToken.empty()) refreshToken = CredentialStore::Get(runtime(), Constants::REFRESH_TOKEN);
  return refreshToken;
}

void User::SetRefreshToken(const std::string& value) {
  if (value.empty()) return;
  refreshToken = value;
  CredentialStore::Set(runtime(), Constants::REFRESH_TOKEN, value);
}

bool User::RegisteredUser() {
  // A cached true is final until SetRegisteredUser changes it, while a cached false is checked
  // against the settings again on each call.
  if (registeredUser) return true;
  registeredUser = runtime().settings().GetInt(Constants::REGISTERED_USER, 0) == 1;
  return registeredUser;
}

void User::SetRegisteredUser(bool value) {
  registeredUser = value;
  runtime().settings().SetInt(Constants::REGISTERED_USER, value ? 1 : 0);
}

bool User::Anonymous() {
  // The mirror image of RegisteredUser: here a cached false is final and a cached true is checked
  // again. With nothing stored the default of 1 keeps the player anonymous.
  if (!anonymous) return false;
  anonymous = runtime().settings().GetInt(Constants::ANONYMOUS_USER, 1) == 1;
  return anonymous;
}

void User::SetAnonymous(bool value) {
  anonymous = value;
  runtime().settings().SetInt(Constants::ANONYMOUS_USER, value ? 1 : 0);
}

void User::SetSkillPoints(int32_t value) {
  skillPoints = value;
  // The listener is optional and runs after the field is updated, so it sees the new value in both
  // places.
  if (skillPointsSet) skillPointsSet(value);
}

void User::SetSeasonPassToken(int32_t value) {
  seasonPassTokens = value;
  if (seasonPassManager) seasonPassManager->SetToken(value);
}

bool User::CanJoinCoop() const {
  // The ban time is in milliseconds and ends inclusively: with CoopBanTime 5000, a clock of 4999
  // refuses and 5000 allows, provided at least one match remains.
  return CurrentEpochTime::GetCurrentUTCEpochTimeInMilliseconds() >= CoopBanTime && CoopRemainingMatches > 0;
}

void User::SetUserPremium(bool premium) {
  // While the lock is set, isPremium can be neither granted nor withdrawn through this call.
  if (premiumLock) return;
  isPremium = premium;
  // Only a premium player loses the offer, and it is the shop that hides it.
  if (premium && shopManager) shopManager->DeactivateSeasonPassButton();
}

void User::SetMainMenuDependencies(ManagerReferenceHub& hub) {
  // A manager that is already set is kept, so a later call with another hub fills just the
  // pointers that are still null.
  if (!chestManager) chestManager = hub.ChestManager;
  if (!shopManager) shopManager = hub.ShopManager;
  if (!seasonPassManager) seasonPassManager = hub.SeasonPassManager;
  if (!newsManager) newsManager = hub.NewsManager;
  if (!mailManager) mailManager = hub.MailManager;
  if (!knowledgeManager) knowledgeManager = hub.KnowledgeManager;
  if (!promotionManager) promotionManager = hub.PromotionManager;
  if (!beginnerQuestManager) beginnerQuestManager = hub.BeginnerQuestManager;

  if (beginnerQuestManager) beginnerQuestManager->Initialize();
  auto* shell = Service<MainMenuShellServices>::Get(runtime());
  // The popup belongs to the menu shell, so it can be handed to the ads service just when both
  // exist.
  if (auto* ads = Service<AdsServices>::Get(runtime()); ads && shell) ads->SetAdNotLoadedPopup(shell->adNotLoadedPopup());
  // SetUserPremium may have run before the shop manager was known and could not hide the offer
  // then; this catches up.
  if (isPremium && shopManager) shopManager->DeactivateSeasonPassButton();
  if (auto* cards = Service<CardCollectionServices>::Get(runtime())) {
    cards->InitializeUnlockedUnitCardInfo(RawUnlockedCommonUnitData, RawUnlockedRareUnitData, RawUnlockedEpicUnitData,
                                          RawUnlockedLegendaryUnitData);
    cards->InitializeUnlockedHeroCardInfo(RawUnlockedCommonHeroData, RawUnlockedRareHeroData, RawUnlockedEpicHeroData,
                                          RawUnlockedLegendaryHeroData);
    // Evaluated after both the unit and the hero cards are filled in, so that the quest is judged
    // with the unlocked collection in place.
    cards->EvaluateCareerCardQuest();
  }
  if (seasonPassManager) {
    // The premium state goes in before the pass data, so it is already known when the free and
    // premium states arrive.
    seasonPassManager->SetUserIsPremium(isPremium);
    seasonPassManager->InitializeSeasonPassData(RawSeasonPassToken, FreeSeasonPassState, PremiumSeasonPassState);
  }
  if (newsManager) newsManager->InitializeNewsData(ReadNewsIds, LastNewsPanelOpened, false);
  if (mailManager) mailManager->InitializeMailData(Mails, false);
  if (knowledgeManager) knowledgeManager->InitializeKnowledgePanel(ClaimedWikiIds);
  // The rest concerns promotions and the shop's badge; without a promotion manager the badge is
  // left as it is.
  if (!promotionManager) return;
  promotionManager->InitializePromotionData(AvailablePromotions);
  const auto ids = promotionManager->PromotionIds();
  auto seen = [&](const std::string& id) {
    return std::find(seenPromotions.begin(), seenPromotions.end(), id) != seenPromotions.end();
  };
  // Promotions recorded as seen in the local preferences are merged into seenPromotions first, so
  // the count below skips them. The check against seen() avoids listing an id twice.
  for (const auto& id : ids)
    if (promotionManager->CheckIfPromotionSavedToPrefs(id) && !seen(id)) seenPromotions.push_back(id);
  if (!shell) return;
  // A reference to the shell's own counter, so unseen promotions are added to what it already
  // shows: with 1 on the badge and two of three promotions unseen, it ends at 3.
  int32_t& count = shell->ShopRedNotifCount();
  for (const auto& id : ids) {
    if (seen(id)) continue;
    count += 1;
    shell->ToggleShopButtonNotif(true);
  }
  if (count > 0) {
    shell->ToggleShopButtonNotif(true);
    shell->ActivateShopBadgeToolTip(true);
  }
  shell->SetShopRedBadge(count);
}

// ---- Level and experience ----

int32_t User::ExperienceForCardRank(int32_t rank) {
  static constexpr int32_t kTable[] = {
      Constants::UNIT_LEVEL_TWO_EXP,    Constants::UNIT_LEVEL_THREE_EXP,  Constants::UNIT_LEVEL_FOUR_EXP,
      Constants::UNIT_LEVEL_FIVE_EXP,   Constants::UNIT_LEVEL_SIX_EXP,    Constants::UNIT_LEVEL_SEVEN_EXP,
      Constants::UNIT_LEVEL_EIGHT_EXP,  Constants::UNIT_LEVEL_NINE_EXP,   Constants::UNIT_LEVEL_TEN_EXP,
      Constants::UNIT_LEVEL_ELEVEN_EXP, Constants::UNIT_LEVEL_TWELVE_EXP, Constants::UNIT_LEVEL_THIRTEEN_EXP};
  // Rank 1 takes the first entry, UNIT_LEVEL_TWO_EXP, and rank 12 the last,
  // UNIT_LEVEL_THIRTEEN_EXP. Rank 0 or 13 is outside the table and yields 0.
  return rank >= 1 && rank <= 12 ? kTable[rank - 1] : 0;
}

void User::CalculateRequiredExperience() {
  if (ExperienceRequirements.empty()) {
    platform::log::Warn("User: no experience table, next level at 0");
    LevelExperienceMax = 0;
    return;
  }
  // The top level has no next threshold, which is shown as 0. This test has to precede the range
  // check: in a table of 30 levels, level 30 equals the size and would otherwise be logged as out
  // of range.
  if (Level == ExperienceRequirements.back().level) {
    LevelExperienceMax = 0;
    return;
  }
  // Position Level holds the next level's range (position 0 is level 1).
  if (Level < 0 || Level >= static_cast<int32_t>(ExperienceRequirements.size())) {
    platform::log::Warn("User: level {} outside the experience table of {} levels", Level,
                        ExperienceRequirements.size());
    LevelExperienceMax = 0;
    return;
  }
  // At level 3 this reads position 3, which is level 4's minExp. It relies on the table being in
  // level order without gaps.
  LevelExperienceMax = ExperienceRequirements[static_cast<size_t>(Level)].minExp;
}

platform::task::Task<void> User::CalculateExperience() {
  // Task form of the calculation for callers that await it; nothing in it suspends.
  CalculateRequiredExperience();
  co_return;
}

platform::task::Task<void> User::SetUserExperienceRequirements() {
  auto* content = Service<ContentServices>::Get(runtime());
  if (!content) co_return;
  // A reference to the content service's own list, so the thresholds written below are visible to
  // its other readers. The experience table must be filled before this runs.
  auto& rewards = content->ExperienceRewards();
  if (rewards.size() != ExperienceRequirements.size())
    platform::log::Warn("User: {} experience rewards for {} levels", rewards.size(), ExperienceRequirements.size());
  // When the two lists differ in length, the shorter one sets the limit, and surplus rewards keep
  // the cumulativeExp they had.
  const size_t n = std::min(rewards.size(), ExperienceRequirements.size());
  for (size_t i = 0; i < n; ++i) rewards[i].cumulativeExp = ExperienceRequirements[i].minExp;
  co_return;
}

void User::CalculateHeroCooldownReduction() {
  auto* content = Service<ContentServices>::Get(runtime());
  if (!content) return;
  const auto& rewards = content->ExperienceRewards();
  // Summed in a local and then assigned, so repeated calls do not pile up. With claimed flags
  // true, false, true and amounts 1, 2, 3 the result is 4.
  int32_t sum = 0;
  for (size_t i = 0; i < rewards.size() && i < ExperienceRoad.size(); ++i)
    if (ExperienceRoad[i]) sum += rewards[i].cooldownAmount;
  HeroCooldownReduction = sum;
}

platform::task::Task<void> User::CalculateHeroCooldownReductionTask() {
  CalculateHeroCooldownReduction();
  co_return;
}

void User::GainExperience(int32_t unitLevel) {
  const int32_t amount = ExperienceForCardRank(unitLevel);
  experienceGainedCustomProp["amount"] = amount;
  // Logged before the gain is applied, so current_level is the level the player had when earning
  // the experience.
  experienceGainedCustomProp["current_level"] = Level;
  if (auto* analytics = Service<AnalyticsServices>::Get(runtime()))
    analytics->LogEvent("experience_gained", std::nullopt, experienceGainedCustomProp, std::nullopt, std::nullopt);
  Experience += amount;
  if (auto* quests = Service<QuestServices>::Get(runtime())) {
    // The quest count is raised before the data is passed on and the change event fires, so
    // listeners find the new amount.
    quests->AddEarnedExpCount(amount);
    quests->PassQuestData(false);
    quests->InvokeQuestChangeEvent(QuestTypes::GainExp);
  }
  // The level has to be settled first, because CalculateRequiredExperience looks up the threshold
  // by Level.
  CalculateLevel();
  CalculateRequiredExperience();
}

void User::CalculateLevel() {
  // Both ends of a range are inclusive: with ranges 0 to 99 and 100 to 249, an Experience of 100
  // is level 2. If no range matches, the result stays 1, which cannot raise a player who is
  // already at level 1 or above.
  int32_t newLevel = 1;
  for (const auto& range : ExperienceRequirements) {
    if (range.minExp <= Experience && Experience <= range.maxExp) {
      newLevel = range.level;
      break;
    }
  }
  // The level is not lowered here, even if the table puts the experience in a lower range. A gain
  // that crosses several levels is logged as one level_up from the old to the final level.
  if (Level >= newLevel) return;
  levelUpCustomProp["old_level"] = Level;
  levelUpCustomProp["new_level"] = newLevel;
  if (auto* analytics = Service<AnalyticsServices>::Get(runtime()))
    analytics->LogEvent("level_up", std::nullopt, levelUpCustomProp, std::nullopt, std::nullopt);
  Level = newLevel;
}

void User::SpendSkillPoint() {
  skillPoints -= 1;
  if (skillPointsSet) skillPointsSet(skillPoints);
}

// ---- Collection ----

namespace {

std::string UnitId(const platform::engine::Runtime& runtime, int32_t index) {
  auto* content = Service<ContentServices>::Get(runtime);
  // Without a content service the id is empty, which the lookups by id then normally find no entry
  // for.
  return content ? content->GetUnitID(index) : std::string();
}
std::string HeroId(const platform::engine::Runtime& runtime, int32_t index) {
  auto* content = Service<ContentServices>::Get(runtime);
  return content ? content->GetHeroID(index) : std::string();
}
int32_t UnitRarityOffset(const platform::engine::Runtime& runtime, const std::string& id) {
  auto* content = Service<ContentServices>::Get(runtime);
  // An offset of 0 makes the battle level equal to the plain level when no content service is
  // there.
  return content ? content->GetUnitRarityLevel(id) : 0;
}
int32_t HeroRarityOffset(const platform::engine::Runtime& runtime, const std::string& id) {
  auto* content = Service<ContentServices>::Get(runtime);
  return content ? content->GetHeroRarityLevel(id) : 0;
}

template <class List>
int FindById(const List& list, const std::string& id) {
  // A linear search that returns the first match, so later entries with the same id would be
  // ignored.
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i].id == id) return static_cast<int>(i);
  return -1;
}

// The list's entry with that id; null when the player has none.
template <class List>
auto* FindEntry(List& list, const std::string& id) {
  // The pointer leads into the list itself. It must not be kept across UpdateUnit or UpdateHero,
  // which may append and so move the entries.
  const int i = FindById(list, id);
  return i < 0 ? nullptr : &list[static_cast<size_t>(i)];
}

// An entry counts as owned with a copy in hand, or with a level above its
// rarity's starting level (`rarityOffset` is asked only then).
template <class Entry, class Offset>
bool Owned(const Entry* entry, Offset rarityOffset) {
  if (!entry) return false;
  if (entry->count > 0) return true;
  // With a rarity offset of 4, level 5 without copies gives 1 and is not owned, while level 6
  // gives 2 and is.
  return entry->level - rarityOffset() > 1;
}

template <class Entry>
bool RaiseLevel(Entry* entry) {
  // Does not create a missing entry: false tells the caller that nothing was raised. The copy
  // count is left alone.
  if (!entry) return false;
  entry->level += 1;
  return true;
}

}  // namespace

int User::FindUnitIndexInList(const std::string& id) const { return FindById(Units, id); }
int User::FindHeroIndexInList(const std::string& id) const { return FindById(Heroes, id); }

int User::FindAvatarIndexInList(int32_t id) const {
  auto it = std::find(OwnedAvatars.begin(), OwnedAvatars.end(), id);
  return it == OwnedAvatars.end() ? -1 : static_cast<int>(it - OwnedAvatars.begin());
}

bool User::CheckIfUnitExists(const std::string& id) const {
  return Owned(FindEntry(Units, id), [&] { return UnitRarityOffset(runtime(), id); });
}
bool User::CheckIfUnitExists(int32_t unitIndex) const { return CheckIfUnitExists(UnitId(runtime(), unitIndex)); }

bool User::CheckIfHeroExists(const std::string& id) const {
  return Owned(FindEntry(Heroes, id), [&] { return HeroRarityOffset(runtime(), id); });
}
bool User::CheckIfHeroExists(int32_t heroIndex) const { return CheckIfHeroExists(HeroId(runtime(), heroIndex)); }

int32_t User::GetUnitLevel(const std::string& id) const {
  const auto* entry = FindEntry(Units, id);
  // A unit the player has no entry for reads as level 1, the same as a fresh one; use
  // CheckIfUnitExists to tell them apart.
  return entry ? entry->level : 1;
}
int32_t User::GetUnitLevel(int32_t unitIndex) const { return GetUnitLevel(UnitId(runtime(), unitIndex)); }
int32_t User::GetHeroLevel(const std::string& id) const {
  const auto* entry = FindEntry(Heroes, id);
  return entry ? entry->level : 1;
}
int32_t User::GetHeroLevel(int32_t heroIndex) const { return GetHeroLevel(HeroId(runtime(), heroIndex)); }

int32_t User::GetUnitBattleLevel(const std::string& id) const {
  const auto* entry = FindEntry(Units, id);
  // Removes the rarity's head start: level 7 with an offset of 4 fights at level 3. A missing
  // entry gives 1 directly, without subtracting the offset.
  return entry ? entry->level - UnitRarityOffset(runtime(), id) : 1;
}
int32_t User::GetUnitBattleLevel(int32_t unitIndex) const { return GetUnitBattleLevel(UnitId(runtime(), unitIndex)); }
int32_t User::GetHeroBattleLevel(const std::string& id) const {
  const auto* entry = FindEntry(Heroes, id);
  return entry ? entry->level - HeroRarityOffset(runtime(), id) : 1;
}
int32_t User::GetHeroBattleLevel(int32_t heroIndex) const { return GetHeroBattleLevel(HeroId(runtime(), heroIndex)); }

bool User::IncreaseUnitLevel(const std::string& id) { return RaiseLevel(FindEntry(Units, id)); }
bool User::IncreaseUnitLevel(int32_t unitIndex) { return IncreaseUnitLevel(UnitId(runtime(), unitIndex)); }
bool User::IncreaseHeroLevel(const std::string& id) { return RaiseLevel(FindEntry(Heroes, id)); }
bool User::IncreaseHeroLevel(int32_t heroIndex) { return IncreaseHeroLevel(HeroId(runtime(), heroIndex)); }

void User::UpdateUnit(const std::string& id, int32_t level, int32_t count) {
  const int i = FindUnitIndexInList(id);
  if (i < 0) {
    Units.push_back({id, level, count});
    return;
  }
  // Values replace the old ones and are not added, so callers pass the new totals.
  Units[static_cast<size_t>(i)].level = level;
  Units[static_cast<size_t>(i)].count = count;
}

void User::UpdateHero(const std::string& id, int32_t level, int32_t count, int32_t summoned) {
  const int i = FindHeroIndexInList(id);
  if (i < 0) {
    Heroes.push_back({id, level, count, summoned});
    return;
  }
  auto& hero = Heroes[static_cast<size_t>(i)];
  hero.level = level;
  hero.count = count;
  hero.summoned = summoned;
}

// ---- Decks and avatar ----

void User::ChangeAvatar(int32_t avatarIndex) {
  // Choosing the current avatar again returns early and so triggers no save.
  if (avatarIndex == AvatarIndex) return;
  AvatarIndex = avatarIndex;
  if (auto* flow = Service<ClientFlowServices>::Get(runtime())) flow->SaveAvatarIndex();
}

void User::ChangeSelectedDeck(int32_t currentDeckIndex) {
  if (currentDeckIndex == SelectedDeckIndex) return;
  // Set before SaveDecks is called, since that call is not given the new index.
  SelectedDeckIndex = currentDeckIndex;
  if (auto* flow = Service<ClientFlowServices>::Get(runtime())) flow->SaveDecks();
}

void User::SaveDeck(const DeckScriptableObject& deck) {
  // The slot is used as an array position below, so an invalid one is refused before anything is
  // changed or saved.
  if (deck.assignedDeckSlot < 0 || deck.assignedDeckSlot >= static_cast<int32_t>(Decks.size())) {
    platform::log::Warn("User: deck slot {} outside 0..4, not saved", deck.assignedDeckSlot);
    return;
  }
  Decks[static_cast<size_t>(deck.assignedDeckSlot)] = deck;
  // The id form is refreshed before saving, so that Decks and ConnectionDecks agree for this slot
  // when SaveDecks runs.
  GenerateConnectionDeck(deck);
  if (auto* flow = Service<ClientFlowServices>::Get(runtime())) flow->SaveDecks();
}

void User::GenerateConnectionDeck(const DeckScriptableObject& deck) {
  if (deck.assignedDeckSlot < 0 || deck.assignedDeckSlot >= static_cast<int32_t>(ConnectionDecks.size())) return;
  auto& target = ConnectionDecks[static_cast<size_t>(deck.assignedDeckSlot)];
  // Translates the deck's indexes to content ids; without a content service the slot's ids all
  // become empty.
  target.hero = HeroId(runtime(), deck.heroIndex);
  for (size_t i = 0; i < 5; ++i) target.units[i] = UnitId(runtime(), deck.unitIndexes[i]);
}

platform::task::Task<void> User::GenerateDeckData() {
  auto* content = Service<ContentServices>::Get(runtime());
  for (size_t i = 0; i < Decks.size(); ++i) {
    // The reverse of GenerateConnectionDeck: the position becomes the slot number and ids become
    // indexes. ConnectionDecks must be filled first. Without a content service the hero and all
    // five units get -1.
    Decks[i].assignedDeckSlot = static_cast<int32_t>(i);
    Decks[i].heroIndex = content ? content->GetHeroIndex(ConnectionDecks[i].hero) : -1;
    for (size_t j = 0; j < 5; ++j)
      Decks[i].unitIndexes[j] = content ? content->GetUnitIndex(ConnectionDecks[i].units[j]) : -1;
  }
  co_return;
}

platform::task::Task<void> User::SetTrophyClaimStatus() {
  auto* content = Service<ContentServices>::Get(runtime());
  if (!content) co_return;
  // A reference to the content service's own records, so the claimed flags are set there and not
  // on a copy.
  auto& levels = content->TrophyLevels();
  for (const auto& [level, claimed] : TrophyRoad) {
    auto it = levels.find(level);
    if (it == levels.end()) {
      platform::log::Warn("User: trophy-road level {} has no record", level);
      // An unknown level is skipped, and the remaining ones are still applied.
      continue;
    }
    it->second.isClaimed = claimed;
  }
  co_return;
}

}  // namespace core
