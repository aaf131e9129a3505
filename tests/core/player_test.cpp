/*
 * Checks the player's saved state through the components that hold it: cached settings, identity
 * flags, the refresh token, levels, cards, decks and daily actions. PlayerTest gives a test its
 * own runtime on its own temporary directory, with a clock read from the field `now`, so a test
 * moves time by assigning to it. The runtime's scope makes it the current one, which static calls
 * such as DailyActionTracker's depend on. Tests that need services provide their fakes before they
 * create the User, then compare its fields, the settings store and the calls the fakes recorded.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>

#include "core/constants.h"
#include "core/credential_store.h"
#include "core/daily_action_tracker.h"
#include "core/device_identity.h"
#include "core/prefs_manager.h"
#include "core/service.h"
#include "core/services/content.h"
#include "core/user.h"
#include "platform/base/settings_store.h"
#include "platform/engine/runtime.h"
#include "core/managers.h"
#include "tests/support/core/doubles.h"

namespace core {
namespace {

namespace fs = std::filesystem;
using platform::engine::Runtime;

constexpr int64_t kHour = 3600000;

struct PlayerTest : ::testing::Test {
  // The process id and the test's name keep tests that run at the same time in separate processes
  // out of each other's files.
  fs::path dir = fs::temp_directory_path() /
                 ("core_player_" + std::to_string(::getpid()) + "_" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
  // 10:00 UTC, in milliseconds since the epoch: a whole number of days plus ten hours, so hour
  // offsets added by a test can be read as times of day.
  int64_t now = 19000LL * 24 * kHour + 10 * kHour;
  std::unique_ptr<Runtime> runtime;
  std::unique_ptr<Runtime::Scope> scope;

  void SetUp() override {
    // A directory left by an earlier process with the same id would bring its settings into this
    // test.
    fs::remove_all(dir);
    fs::create_directories(dir);
    Start();
  }
  // Also serves as a restart in the middle of a test: the new runtime opens the same directory, so
  // what was written to disk is all that carries over. Components have to be made again
  // afterwards.
  void Start() {
    // The scope refers to the old runtime, so it has to end before that runtime is replaced below.
    scope.reset();
    platform::engine::RuntimeOptions options;
    options.dataPath = dir;
    // Captures the fixture, not the value, so a later change of `now` is seen at the next reading.
    options.epochClock = [this] { return now; };
    runtime = std::make_unique<Runtime>(options);
    scope = std::make_unique<Runtime::Scope>(*runtime);
  }
  // Runs in the reverse order of creation: the scope before the runtime it refers to, and the
  // files last, once nothing has them in use.
  void TearDown() override {
    scope.reset();
    runtime.reset();
    fs::remove_all(dir);
  }
  platform::SettingsStore& store() { return runtime->settings(); }
  // Puts the component on a new object of the current test's runtime. The raw pointer is not to be
  // used after Start has replaced that runtime.
  template <class T>
  T* Make() { return runtime->CreateGameObject("m")->AddComponent<T>(); }
};

TEST_F(PlayerTest, PrefsReadOnlyCachedKeysAndWriteEveryKey) {
  // Both keys are stored before the component exists, so a false reading of the second cannot come
  // from a late write.
  store().SetInt("musicActiveSetting", 2);
  store().SetInt("unknownKey", 1);
  auto* prefs = Make<PrefsManager>();
  EXPECT_FALSE(prefs->GetBool("musicActiveSetting"));  // 2 is not 1
  EXPECT_TRUE(prefs->GetBool("sfxActiveSetting"));     // default
  EXPECT_EQ(prefs->firebaseUAEventIndex, -1);
  EXPECT_FALSE(prefs->GetBool("unknownKey"));         // not cached: store not read
  // A write reaches the store even for a key outside the cache, but reading it back through the
  // component still gives the default.
  prefs->SetBool("otherKey", true);
  EXPECT_EQ(store().GetInt("otherKey"), 1);
  EXPECT_FALSE(prefs->GetBool("otherKey"));
  EXPECT_EQ(prefs->GetInt("musicActiveSetting"), 0);  // a bool key read as int
  prefs->SetString(PrefsManager::OPPONENT_ID, "opp");
  EXPECT_EQ(prefs->GetString("opponentID"), "opp");

  prefs->SetInt(PrefsManager::FIREBASE_UA_EVENT_INDEX, 4);
  // Clearing brings cached values back to their defaults, here music from false to true, and
  // empties the store. The event index is the exception: its field stays 4 while its stored key
  // goes, so the two differ afterwards.
  prefs->ClearPrefs();
  EXPECT_TRUE(prefs->GetBool("musicActiveSetting"));
  EXPECT_EQ(prefs->GetInt("lastOnlineDate"), 0);
  EXPECT_EQ(prefs->firebaseUAEventIndex, 4);  // kept
  EXPECT_FALSE(store().HasKey("otherKey"));
  EXPECT_FALSE(store().HasKey("firebaseUAEventIndex"));
}

TEST_F(PlayerTest, IdentityFlagsAndIgnoredEmptyWrites) {
  auto* user = Make<User>();
  EXPECT_FALSE(user->RegisteredUser());
  EXPECT_TRUE(user->Anonymous());
  user->SetUserID("u-1");
  user->SetUserID("");
  EXPECT_EQ(user->UserID(), "u-1");
  EXPECT_EQ(store().GetString(Constants::USER_ID), "u-1");
  user->SetAnonymous(false);
  // Writes behind the component's back, to show that a stored 1 no longer turns the flag on once
  // it has been set to false.
  store().SetInt(Constants::ANONYMOUS_USER, 1);
  EXPECT_FALSE(user->Anonymous());  // sticks at false
  // The opposite latch: one reading of 1 is enough, and the later 0 in the store is not followed.
  store().SetInt(Constants::REGISTERED_USER, 1);
  EXPECT_TRUE(user->RegisteredUser());
  store().SetInt(Constants::REGISTERED_USER, 0);
  EXPECT_TRUE(user->RegisteredUser());  // sticks at true
}

TEST_F(PlayerTest, RefreshTokenLivesInTheCredentialStoreOnly) {
  store().SetString(Constants::REFRESH_TOKEN, "old-plain-token");  // written by an older build
  auto* user = Make<User>();
  // Reading the token also has to take it out of the plain settings, which the next line checks.
  EXPECT_EQ(user->RefreshToken(), "old-plain-token");
  EXPECT_FALSE(store().HasKey(Constants::REFRESH_TOKEN));  // moved once
  user->SetRefreshToken("");
  user->SetRefreshToken("new-token");
  EXPECT_FALSE(store().HasKey(Constants::REFRESH_TOKEN));
  const fs::path secrets = dir / CredentialStore::kFileName;
  ASSERT_TRUE(fs::exists(secrets));
  // The mask leaves the nine access bits and the special bits; the file must have read and write
  // for its owner and nothing for group or others.
  EXPECT_EQ(fs::status(secrets).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);

  // A fresh run reads it back from the credential store.
  Start();
  EXPECT_EQ(Make<User>()->RefreshToken(), "new-token");
}

TEST_F(PlayerTest, CoopAndPremiumRules) {
  auto* user = Make<User>();
  // The ban lasts while its end lies after the clock: one millisecond ahead still blocks, an end
  // equal to `now` does not.
  user->CoopBanTime = now + 1;
  EXPECT_FALSE(user->CanJoinCoop());
  user->CoopBanTime = now;
  EXPECT_TRUE(user->CanJoinCoop());
  // The ban is over by now, so it is the lack of remaining matches that refuses the player.
  user->CoopRemainingMatches = 0;
  EXPECT_FALSE(user->CanJoinCoop());

  // While this flag is set, SetUserPremium leaves isPremium as it was; once it is cleared, the
  // same call goes through.
  user->SetUserDateTrue(true);
  user->SetUserPremium(true);
  EXPECT_FALSE(user->isPremium);
  user->SetUserDateTrue(false);
  user->SetUserPremium(true);
  EXPECT_TRUE(user->isPremium);
}

// Content made of short ids: a letter and an index, so "u2" is unit 2 and "h2" is hero 2. Tests
// fill the public tables directly, and the User sees those same tables because the accessors
// return references.
struct FakeContent : ContentServices {
  std::vector<UserLevelReward> rewards;
  std::map<int32_t, TrophyLevel> trophies;
  std::map<std::string, int32_t> rarity;  // id -> offset
  std::string GetUnitID(int32_t i) const override { return std::string("u").append(std::to_string(i)); }
  std::string GetHeroID(int32_t i) const override { return std::string("h").append(std::to_string(i)); }
  // Drops the first letter without checking it, so "h2" also gives 2. An empty id gives -1; an id
  // with no digits after its letter makes std::stoi throw.
  int32_t GetUnitIndex(const std::string& id) const override { return id.empty() ? -1 : std::stoi(id.substr(1)); }
  int32_t GetHeroIndex(const std::string& id) const override { return id.empty() ? -1 : std::stoi(id.substr(1)); }
  // Units and heroes share one table, kept apart by the letter of the id. An id without an entry
  // has offset 0.
  int32_t GetUnitRarityLevel(const std::string& id) const override {
    auto it = rarity.find(id);
    return it == rarity.end() ? 0 : it->second;
  }
  int32_t GetHeroRarityLevel(const std::string& id) const override { return GetUnitRarityLevel(id); }
  std::vector<UserLevelReward>& ExperienceRewards() override { return rewards; }
  std::map<int32_t, TrophyLevel>& TrophyLevels() override { return trophies; }
  LocalizationMainSO localization;
  const LocalizationMainSO& GetLocalizationMainSO() const override { return localization; }
};

TEST_F(PlayerTest, LevelNeverDropsAndExperiencePerUpgrade) {
  auto* user = Make<User>();
  // Rows are a level with its first and last experience value: 10 to 29 is level 2.
  user->ExperienceRequirements = {{1, 0, 9}, {2, 10, 29}, {3, 30, 59}};
  struct Case { int32_t rank; int32_t exp; };
  // Ranks 0 and 13 are just outside the table and give nothing, while 12 still gives 1600.
  for (auto c : {Case{1, 4}, Case{4, 10}, Case{12, 1600}, Case{0, 0}, Case{13, 0}})
    EXPECT_EQ(User::ExperienceForCardRank(c.rank), c.exp) << c.rank;

  user->Level = 1;
  // The argument is a card rank, not an amount: rank 4 is worth 10, which is the first value of
  // level 2. The level then ends at 30, where level 3 begins.
  user->GainExperience(4);  // +10 -> level 2
  EXPECT_EQ(user->Experience, 10);
  EXPECT_EQ(user->Level, 2);
  EXPECT_EQ(user->LevelExperienceMax, 30);
  user->GainExperience(13);  // nothing, still reported
  EXPECT_EQ(user->Experience, 10);
  user->Experience = 500;    // above the last range: new level 1, no change
  user->CalculateLevel();
  EXPECT_EQ(user->Level, 2);
  user->Level = 3;
  user->CalculateRequiredExperience();
  EXPECT_EQ(user->LevelExperienceMax, 0);  // top level
  user->Level = 7;                          // outside the table: bounded
  user->CalculateRequiredExperience();
  EXPECT_EQ(user->LevelExperienceMax, 0);
  // An empty table must give 0 as well, without an access to a row that is not there.
  user->ExperienceRequirements.clear();
  user->CalculateRequiredExperience();
  EXPECT_EQ(user->LevelExperienceMax, 0);
}

TEST_F(PlayerTest, CollectionAndDeckRules) {
  auto content = std::make_shared<FakeContent>();
  content->rarity["u2"] = 4;  // epic
  content->rewards = {{1, 0, 3, 0, 0}, {2, 0, 5, 0, 0}};
  Service<ContentServices>::Provide(*runtime, content);
  auto* user = Make<User>();
  // Units the player has no record of read as level 1, yet raising one fails and does not create
  // it.
  EXPECT_EQ(user->GetUnitLevel(9), 1);
  EXPECT_EQ(user->GetUnitBattleLevel("u9"), 1);
  EXPECT_FALSE(user->IncreaseUnitLevel("u9"));
  // The battle level is the level less the rarity offset, here 5 - 4 = 1, which alone is not
  // enough to own the unit.
  user->UpdateUnit("u2", 5, 0);  // count 0: owned only when 5 - 4 > 1
  EXPECT_FALSE(user->CheckIfUnitExists(2));
  // Level 6 gives a battle level of 6 - 4 = 2, so the unit now counts as owned with its count
  // still 0.
  EXPECT_TRUE(user->IncreaseUnitLevel(2));
  EXPECT_TRUE(user->CheckIfUnitExists("u2"));
  EXPECT_EQ(user->GetUnitBattleLevel(2), 2);
  // Offset 0 and level 1 give a battle level of 1 again, so this time it is the count that makes
  // the unit owned.
  user->UpdateUnit("u3", 1, 1);
  EXPECT_TRUE(user->CheckIfUnitExists("u3"));
  content->rarity["h2"] = 3;
  user->UpdateHero("h2", 4, 0, 0);  // heroes follow the same rule
  EXPECT_FALSE(user->CheckIfHeroExists(2));
  // The fake turns "h2" into index 2, and unit 2 is owned by now, so a lookup by index alone would
  // wrongly say yes.
  EXPECT_FALSE(user->CheckIfUnitExists("h2"));
  EXPECT_TRUE(user->IncreaseHeroLevel(2));
  EXPECT_TRUE(user->CheckIfHeroExists("h2"));
  EXPECT_EQ(user->GetHeroLevel(2), 5);
  EXPECT_EQ(user->GetHeroBattleLevel("h2"), 2);
  EXPECT_EQ(user->GetUnitLevel(2), 6);  // u2, not h2

  user->ExperienceRoad = {true, true, true};  // longer than the reward table
  // Sums the third value of the reached rewards: 3 + 5 = 8. The third road entry has no reward row
  // and adds nothing.
  user->CalculateHeroCooldownReduction();
  EXPECT_EQ(user->HeroCooldownReduction, 8);

  // Slot 2, hero 4 and five units, as indexes; saving turns them into the ids "h4" and "u0" to
  // "u4".
  DeckScriptableObject deck{2, 4, {0, 1, 2, 3, 4}};
  user->SaveDeck(deck);
  EXPECT_EQ(user->ConnectionDecks[2].hero, "h4");
  EXPECT_EQ(user->ConnectionDecks[2].units[4], "u4");
  // Emptied so that the values below can come only from the saved ids, turned back into indexes.
  user->Decks[2] = {};
  (void)user->GenerateDeckData();
  EXPECT_EQ(user->Decks[2].heroIndex, 4);
  EXPECT_EQ(user->Decks[2].unitIndexes[3], 3);
  EXPECT_EQ(user->Decks[0].heroIndex, -1);  // empty slot
}

TEST_F(PlayerTest, DailyActionTurnsAtUtcMidnight) {
  now = 19000LL * 24 * kHour + 19 * kHour;
  EXPECT_TRUE(DailyActionTracker::GetUTCDateActionReady("claim"));
  DailyActionTracker::SetUTCDateAction("claim");
  EXPECT_FALSE(DailyActionTracker::GetUTCDateActionReady("claim"));
  now += 2 * kHour;  // 21:00: past the game-day turn, same UTC date
  EXPECT_FALSE(DailyActionTracker::GetUTCDateActionReady("claim"));
  now += 3 * kHour;  // 00:00
  EXPECT_TRUE(DailyActionTracker::GetUTCDateActionReady("claim"));

  // This variant compares milliseconds instead of dates: the action is closed within the same
  // millisecond and open in the next.
  DailyActionTracker::SetUTCDateActionInMiliseconds("tick");
  EXPECT_FALSE(DailyActionTracker::GetUTCDateActionReadyInMiliSeconds("tick"));
  now += 1;
  EXPECT_TRUE(DailyActionTracker::GetUTCDateActionReadyInMiliSeconds("tick"));
}

TEST_F(PlayerTest, DeviceIdSurvivesClearedSettings) {
  const std::string id = DeviceUID::GetDeviceUID();
  EXPECT_EQ(id.size(), 32u);
  // The id must not depend on the settings store alone, or clearing it would make the device look
  // new.
  store().DeleteAll();
  EXPECT_EQ(DeviceUID::GetDeviceUID(), id);
  const std::string all = AndroidOSInformation::ALL_VERSION();
  // Seven line feeds separate eight lines, since the last one has none.
  EXPECT_EQ(std::count(all.begin(), all.end(), '\n'), 7);
  EXPECT_EQ(all.substr(0, 9), "BASE_OS: ");
  EXPECT_EQ(all.back(), ' ');  // last line "SECURITY_PATCH: " with no value and no line feed
}

TEST_F(PlayerTest, MenuBindingCountsUnseenPromotionsOnce) {
  auto shell = std::make_shared<testing::RecordingMenuShell>();
  auto ads = std::make_shared<testing::RecordingAds>();
  auto cards = std::make_shared<testing::RecordingCardCollection>();
  Service<MainMenuShellServices>::Provide(*runtime, shell);
  Service<AdsServices>::Provide(*runtime, ads);
  Service<CardCollectionServices>::Provide(*runtime, cards);
  testing::RecordingShop shop;
  testing::FakePromotions promotions;
  testing::RecordingSeasonPass pass;
  testing::RecordingMenuFeatures features;
  promotions.ids = {"p1", "p2", "p3"};
  promotions.savedToPrefs = {"p1", "p2"};
  auto* hub = Make<ManagerReferenceHub>();
  EXPECT_EQ(ManagerReferenceHub::Instance(), hub);
  hub->ShopManager.Set(&shop);
  hub->PromotionManager.Set(&promotions);
  hub->SeasonPassManager.Set(&pass);
  // One double stands in for four managers, so its single call list also shows the order among
  // them.
  hub->BeginnerQuestManager.Set(&features);
  hub->NewsManager.Set(&features);
  hub->MailManager.Set(&features);
  hub->KnowledgeManager.Set(&features);

  auto* user = Make<User>();
  // Of the two promotions saved in the settings, p2 is already seen; p1 has to be appended after
  // it, which leaves p3 for the badge.
  user->seenPromotions = {"p2"};
  user->isPremium = true;
  user->SetMainMenuDependencies(*hub);
  EXPECT_EQ(user->seenPromotions, (std::vector<std::string>{"p2", "p1"}));  // p2 not added twice
  EXPECT_EQ(shell->shopRedNotifCount, 1);                                    // only p3 is unseen
  EXPECT_EQ(shell->badge, 1);
  EXPECT_EQ(shell->Count("ActivateShopBadgeToolTip on"), 1u);
  EXPECT_EQ(shop.Count("DeactivateSeasonPassButton"), 1u);
  EXPECT_EQ(ads->Count("SetAdNotLoadedPopup"), 1u);
  EXPECT_EQ(cards->calls.back(), "EvaluateCareerCardQuest");
  // The premium state has to reach the season pass before its data is set up.
  EXPECT_EQ(pass.calls, (std::vector<std::string>{"SetUserIsPremium true", "InitializeSeasonPassData 0"}));
  EXPECT_EQ(features.calls.front(), "BeginnerQuest.Initialize");
  user->SetSeasonPassToken(12);
  EXPECT_EQ(pass.tokens, 12);

  // The lock keeps the parse's value; a non-premium player keeps the offer.
  user->SetUserPremium(false);
  EXPECT_FALSE(user->isPremium);
  EXPECT_EQ(shop.Count("DeactivateSeasonPassButton"), 1u);
}

TEST_F(PlayerTest, ExperienceGainIsReportedEvenWhenZero) {
  auto analytics = std::make_shared<testing::RecordingAnalytics>();
  auto quests = std::make_shared<testing::RecordingQuests>();
  Service<AnalyticsServices>::Provide(*runtime, analytics);
  Service<QuestServices>::Provide(*runtime, quests);
  auto* user = Make<User>();
  user->ExperienceRequirements = {{1, 0, 9}, {2, 10, 99}};
  user->Level = 1;
  // Rank 13 is worth 0 but still sends an event, so the list ends up as a gain of 0, a second gain
  // and then the level-up.
  user->GainExperience(13);
  user->GainExperience(5);  // 25 -> level 2
  // Stops the test here on a wrong count, because the lines below index into the list.
  ASSERT_EQ(analytics->events.size(), 3u);
  EXPECT_EQ(analytics->events[0].name, "experience_gained");
  EXPECT_EQ(analytics->events[0].properties["amount"], 0);
  EXPECT_EQ(analytics->events[2].name, "level_up");
  EXPECT_EQ(analytics->events[2].properties["new_level"], 2);
  // The quest total adds the amounts, 0 + 25, while the change event is raised once per gain, the
  // empty one included.
  EXPECT_EQ(quests->EarnedExpCount, 25);
  EXPECT_EQ(quests->Count("InvokeQuestChangeEvent GainExp"), 2u);
}

}  // namespace
}  // namespace core
