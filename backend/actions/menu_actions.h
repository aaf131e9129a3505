// MenuActions: the one way menu screens and feature managers reach the
// backend. Every member forwards to exactly one operation of the player-data
// client (UserAPIManager) or the lobby client (LobbyAPIManager) with its
// arguments unchanged, and either hands the operation's result back or
// applies it itself. It keeps no state, shows nothing while waiting and,
// except for SaveDecks, starts no error handling: time-outs, the reply
// envelope, the relog after a lost connection and the forced-update and
// maintenance screens belong to the transport below.
//
// Shapes of the members:
//   - a task with the operation's result (null, false, -1 or none when the
//     action did not succeed);
//   - a Task<void> that completes once the operation has (applying its reply
//     where the member says so);
//   - fire-and-forget (void): the member returns at once and applies the
//     reply when it arrives; an exception while applying goes to the task
//     library's handler of unobserved failures;
//   - the value members and ClaimCoopChests: a Task of platform::Result, whose
//     error (code "menu_actions.failed" or "menu_actions.request") stands for
//     a refused or failed request instead of an exception;
//   - the two match-end flows, which run a claim and then start the
//     after-match reload.
//
// Owned by the flow controller (ConnectionManager::actions()). Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "backend/http/records.h"
#include "backend/lobby/lobby_api_manager.h"
#include "backend/user/user_api_manager.h"
#include "core/services/menu_actions.h"
#include "platform/base/result.h"
#include "platform/task/task.h"

namespace backend::actions {

// The screens' seams the actions reach (core/services/menu_actions.h).
using core::BattleReward;
using core::BattleRewardHold;
using core::DeckBuildingServices;
using core::MenuActionFlow;
using core::PromotionTriggerServices;
using core::QuestCompletionServices;
using core::RobustEventServices;
using core::UserContentServices;
using core::UsernameChangerServices;

class MenuActions {
 public:
  using json = nlohmann::json;
  using Answer = backend::http::Answer;
  template <class T>
  using Task = platform::task::Task<T>;

  // The error codes of the Result members.
  static constexpr const char* kFailed = "menu_actions.failed";    // refused, or no usable reply
  static constexpr const char* kRequest = "menu_actions.request";  // the request itself raised an error

  MenuActions(backend::user::UserAPIManager& userApi, backend::lobby::LobbyAPIManager& lobbyApi)
      : _userAPIManager(userApi), _lobbyAPIManager(lobbyApi) {}

  // An action started here still runs (its owner waits for this to turn
  // false before it destroys the API clients the action resumes into).
  bool busy() const;

  // ---- Look-ups ----
  Task<std::optional<json>> GetLeaderboardData();
  Task<std::optional<json>> GetGameModeEventLeaderboardData(std::string event_id);
  Task<std::optional<json>> GetLeaderboardProfileData(std::string id);
  Task<std::optional<json>> GetMiniTournamentProfileData(std::string tournamentID, std::string playerID);
  Task<std::optional<json>> GetMiniTournamentData(std::string tournamentID);
  Task<std::optional<json>> GetContentData();
  Task<std::optional<json>> GetAddressableVersion();
  // "server_region"; "eu-central-1" when the request failed; none when the answer has none.
  Task<std::optional<std::string>> UserGetAwsZone();

  // ---- Saves (fire-and-forget; the current User values are sent) ----
  void SaveAvatarIndex();
  // A failed save starts one silent relog from the start.
  void SaveDecks();
  void SaveEmojiDeck();
  // The user-name changer's confirm; the answer goes to the changer and the profile.
  void UserSetNewUserName(std::string userName);

  // ---- Chest cycle, promotion code, upgrades ----
  Task<Answer> ChestStart(int32_t chestIndex);
  Task<Answer> ChestOpen(int32_t chestIndex);
  Task<Answer> ChestGemData(int32_t chestIndex);
  Task<Answer> ChestGemOpen(int32_t chestIndex, bool adWatched);
  // The data when it is an object; null otherwise.
  Task<json> ChestAcceleration(int32_t chestIndex, bool adWatched);
  // A match against the bot played on this phone: its result reported as
  // its own match server's; the answer is the match's result.
  Task<Answer> BotMatchEnd(bool win, int32_t opponentTrophy, std::string botDeckName);
  // The reward data; {"message": text} for a refusal; null without an answer.
  Task<json> PromotionCodeClaim(std::string promoCode);
  void UnitUpgrade(int32_t unitIndex, DeckBuildingServices* deckBuildingManager);
  void HeroUpgrade(int32_t heroIndex, DeckBuildingServices* deckBuildingManager);

  // ---- Roads, career, quests, news and mail ----
  Task<json> SeasonPassCollect(std::string pickedCardId, int32_t token, bool isPremium);
  Task<json> SeasonPassGemBoost();
  Task<json> SeasonPassClaimAll();
  Task<json> TrophyRoadCollect(std::string trophyRewardId);
  Task<json> TrophyPickedCardCollect(std::string trophyRewardId, std::string pickedCardId);
  Task<json> CareerProgress(int32_t progress);
  Task<json> ClaimCareerQuest();
  Task<json> ClaimStageReward();
  Task<json> ClaimBeginnerStageReward();
  Task<json> ClaimBeginnerQuest(int32_t index);
  // Sends nothing for an empty list.
  Task<void> SetQuestProgress(std::string questType, bool isPremiumQuest,
                              std::vector<backend::http::QuestProgressElement> quests);
  Task<void> UpdateAdQuest();
  // On success adds `reward` season-pass tokens and marks the quest completed.
  Task<void> SetQuestCollect(std::string questType, bool isPremiumQuest, int32_t questIndex, int32_t reward);
  void SetQuestRefresh(int32_t questIndex);
  Task<bool> ReadNews(std::string newsId);
  void LastSeenNews();
  Task<bool> LastSeenMail();
  Task<bool> ReadMail(std::string mailId);
  Task<json> ClaimMailRewards(std::string mailId);
  Task<bool> DeleteMail(std::string mailId);

  // ---- Shop, rewards, game-mode events ----
  Task<Answer> ShopClaim(int32_t shopIndex);
  Task<Answer> ShopExchange(int32_t goldAmount);
  void ShopRefresh(bool arenaUpdate);
  void ShopTimeEndRefresh();
  // The same day-end refresh, awaitable: true once its answer was applied;
  // false when it was refused, failed or its answer could not be read.
  Task<bool> ShopTimeEndRefreshAnswered();
  // Completes whatever the backend answered.
  Task<void> ShopChestClaim(int32_t chestIndex);
  // The reply property as received ("data", or a refusal's "message"); none without a reply.
  Task<Answer> ShopAdChestClaim();
  Task<json> ShopRouletteSpin(bool isAdSpin);
  // The data object (null when refused); an error when the request raised one.
  Task<platform::Result<json>> ClaimCoopChests(int32_t chestCount);
  void ExperienceRoadClaim(int32_t level);
  // The same claim, awaitable: true once the backend granted it (the gold
  // and gems credited); false when it was refused or failed.
  Task<bool> ClaimExperienceRoad(int32_t level);
  Task<json> ClaimWikiReward(std::string wikiElementId);
  Task<json> UserGemPromotionClaim(std::string itemId);
  Task<json> UserSevenDayLoginRewardClaim(std::string itemId);
  Task<json> UserDailyLoginRewardClaim(int32_t item_index);
  void UserNotificationApprovalRewardClaim();
  // The gems granted; -1 when the claim failed.
  Task<int32_t> FacebookGemClaim();
  Task<int32_t> DiscordGemClaim();
  Task<std::optional<json>> ClaimAdWatchChest();
  void UserDailyQuestsRefill();
  Task<json> CollectZeroToHeroMission(int32_t day, int32_t itemIndex);
  Task<json> CollectZeroToHeroReward(int32_t itemId);
  Task<bool> GameModeEventStartChallengeEvent(std::string event_id);
  Task<bool> GameModeEventUpdateChallengeDeckSelection(std::string event_id, std::vector<std::string> units,
                                                       std::string hero);
  Task<json> GameModeEventCollectChallengeReward(std::string event_id, int32_t reward_index);
  Task<json> GameModeEventRandomKravoJoin();
  Task<json> GameModeEventRandomKravoDeckSelection(bool isHero, int32_t deckIndex, int32_t selectionIndex);
  Task<json> GameModeEventRandomKravoClaimReward(int32_t reward_index);
  Task<bool> GameModeEventRandomKravoSurrender();
  Task<json> CoopMatchJoin();
  Task<json> GetNewFactionConfig();

  // ---- Match-end flows (return at once) ----
  // The double-gold claim, then the after-match reload after at most four
  // 200 ms waits for it (scaled time), whatever it answered.
  void PvPDoubleGoldClaimAndBattleCompleted();
  // The battle-end chest claim; its reward and chest name are kept for the
  // main menu (BattleReward()), then the after-match reload starts.
  void BattleChestMatchEndReward(std::string chestId);

  // ---- Treasure hunt ----
  Task<std::optional<json>> RouletteSpinRequest();
  Task<std::optional<json>> GetSlotReward(int32_t itemIndex);
  Task<std::optional<json>> ClaimRobustEventMilestone(int32_t itemIndex);
  Task<bool> RobustQuestCollect(int32_t questIndex);
  Task<std::optional<json>> EventTutorialEndRequest();
  Task<std::optional<json>> EventClosePopupEndRequest();
  // An accepted watch-ad report advances the event's watch-ad quest by one.
  Task<void> UpdateRobustAdQuest();

  // ---- Themed live-ops event ----
  Task<std::optional<json>> LiveOpsEventClosePopupEndRequest();
  Task<std::optional<json>> LiveOpsEventSetAnnouncementSeenPopupEndRequest();
  // Value members: the data's value (an object, an array or as it came; null
  // when of the other kind), an error when the action was refused or failed.
  Task<platform::Result<json>> EventPassCollect(int32_t token, bool isPremium);
  Task<platform::Result<json>> EventPassGrindCollect();
  Task<platform::Result<json>> LiveOpsSpinRequest(int32_t spinCount);
  Task<json> ClaimLiveOpsRouletteMilestone(int32_t itemIndex);
  Task<platform::Result<json>> BuyRouletteTokenWithGem(int32_t itemIndex);
  Task<platform::Result<json>> GetRouletteTokenWithAds();
  Task<json> ClaimCollectionCards(int32_t rarity);
  // The same exchange, the index sent as the rarity.
  Task<json> CollectionCardExchange(int32_t shopIndex);
  Task<Answer> CurrencyOfferClaim(int32_t shopIndex);
  Task<json> EventGemOfferClaim(int32_t shopIndex);
  Task<json> SetEventQuestCollect(std::string questIndex, std::string subQuestIndex);

 private:
  // Keeps `task` among the running actions and hands it back.
  template <class T>
  Task<T> Track(Task<T> task);
  void Run(Task<void> task);  // fire-and-forget, tracked

  backend::user::UserAPIManager& _userAPIManager;
  backend::lobby::LobbyAPIManager& _lobbyAPIManager;
  std::vector<std::function<bool()>> running_;  // each: true once its action has finished
};

}  // namespace backend::actions
