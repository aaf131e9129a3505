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
#include <type_traits>
#include <utility>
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
  using UserApi = backend::user::UserAPIManager;
  using LobbyApi = backend::lobby::LobbyAPIManager;

  // A forwarder row: calls `Operation` on its client with the arguments
  // unchanged and hands its task back, kept among the running actions.
  template <auto Operation>
  struct Forward;
  template <class Client, class R, class... P, Task<R> (Client::*Operation)(P...)>
  struct Forward<Operation> {
    MenuActions* self;
    Task<R> operator()(P... args) const { return self->Track((self->ClientOf<Client>().*Operation)(std::move(args)...)); }
  };
  // A fire-and-forget row: starts `Operation` and drops its result.
  template <auto Operation>
  struct Send;
  template <class R, class... P, Task<R> (UserApi::*Operation)(P...)>
  struct Send<Operation> {
    MenuActions* self;
    void operator()(P... args) const { self->Run(Drop((self->_userAPIManager.*Operation)(std::move(args)...))); }
  };

  // The error codes of the Result members.
  static constexpr const char* kFailed = "menu_actions.failed";    // refused, or no usable reply
  static constexpr const char* kRequest = "menu_actions.request";  // the request itself raised an error

  MenuActions(backend::user::UserAPIManager& userApi, backend::lobby::LobbyAPIManager& lobbyApi)
      : _userAPIManager(userApi), _lobbyAPIManager(lobbyApi) {}
  // The forwarder rows point at their MenuActions.
  MenuActions(const MenuActions&) = delete;
  MenuActions& operator=(const MenuActions&) = delete;

  // An action started here still runs (its owner waits for this to turn
  // false before it destroys the API clients the action resumes into).
  bool busy() const;

  // ---- The forwarders: one row each ----
  // Each hands one operation's result back as it came, or (the fire-and-
  // forget rows) starts it and drops its result. The operation's parameters
  // are the member's: for a row of backend/http/actions.h they are the row's.
  //
  // X(member, client (UserApi or LobbyApi), operation)
#define MTD_MENU_FORWARDS(X)                                                          \
  /* ---- Look-ups ---- */                                                            \
  X(GetLeaderboardData, LobbyApi, GetLeaderboardData)                         \
  X(GetGameModeEventLeaderboardData, LobbyApi, GetGameModeEventLeaderboardData) \
  X(GetLeaderboardProfileData, LobbyApi, GetLeaderboardProfileData)           \
  X(GetMiniTournamentProfileData, LobbyApi, GetMiniTournamentProfileData)     \
  X(GetMiniTournamentData, LobbyApi, GetTournamentData)                       \
  /* "server_region"; "eu-central-1" when the request failed; none without one. */    \
  X(UserGetAwsZone, UserApi, UserGetAwsZone)                                  \
  /* ---- Chest cycle, promotion code ---- */                                         \
  X(ChestStart, UserApi, UserChestStart)                                      \
  X(ChestOpen, UserApi, UserChestOpen)                                        \
  X(ChestGemData, UserApi, UserChestGemData)                                  \
  X(ChestGemOpen, UserApi, UserChestGemOpen)                                  \
  /* A match against the bot played on this phone, reported as its own match */      \
  /* server's; the answer is the match's result. */                                   \
  X(BotMatchEnd, UserApi, BotMatchEnd)                                        \
  /* The reward data; {"message": text} for a refusal; null without an answer. */     \
  X(PromotionCodeClaim, UserApi, UserPromoCode)                               \
  /* ---- Roads, career, quests, news and mail ---- */                                \
  X(SeasonPassGemBoost, UserApi, SeasonPassGemBoost)                          \
  X(SeasonPassClaimAll, UserApi, SeasonPassClaimAll)                          \
  X(TrophyRoadCollect, UserApi, UserTrophyRoadCollect)                        \
  X(TrophyPickedCardCollect, UserApi, UserChooseReward)                       \
  X(CareerProgress, UserApi, CareerProgress)                                  \
  X(ClaimCareerQuest, UserApi, ClaimCareerQuest)                              \
  X(ClaimStageReward, UserApi, ClaimStageReward)                              \
  X(ClaimBeginnerStageReward, UserApi, ClaimBeginnerStageReward)              \
  X(ClaimBeginnerQuest, UserApi, ClaimBeginnerQuest)                          \
  X(UpdateAdQuest, UserApi, UpdateAdQuest)                                    \
  X(ReadNews, UserApi, ReadNews)                                              \
  X(LastSeenMail, UserApi, LastMailPanelOpened)                               \
  X(ReadMail, UserApi, ReadMail)                                              \
  X(ClaimMailRewards, UserApi, ClaimMailRewards)                              \
  X(DeleteMail, UserApi, DeleteMail)                                          \
  /* ---- Shop, rewards, game-mode events ---- */                                     \
  X(ShopClaim, UserApi, ShopClaim)                                            \
  X(ShopExchange, UserApi, ShopExchange)                                      \
  /* The reply property as received ("data", or a refusal's "message"); none */       \
  /* without a reply. */                                                              \
  X(ShopAdChestClaim, UserApi, ShopAdChestClaim)                              \
  X(ShopRouletteSpin, UserApi, ShopRouletteSpin)                              \
  /* The experience-road claim, awaitable: true once the backend granted it */        \
  /* (the gold and gems credited); false when it was refused or failed. */            \
  X(ClaimExperienceRoad, UserApi, ExperienceRoadClaim)                        \
  X(ClaimWikiReward, UserApi, ClaimWikiReward)                                \
  X(UserGemPromotionClaim, UserApi, UserGemPromotionClaim)                    \
  X(UserSevenDayLoginRewardClaim, UserApi, UserSevenDayLoginRewardClaim)      \
  X(UserDailyLoginRewardClaim, UserApi, UserDailyLoginRewardClaim)            \
  /* The gems granted; -1 when the claim failed. */                                   \
  X(FacebookGemClaim, UserApi, FacebookGemClaim)                              \
  X(DiscordGemClaim, UserApi, DiscordGemClaim)                                \
  X(ClaimAdWatchChest, UserApi, ClaimAdWatchChest)                            \
  X(CollectZeroToHeroMission, UserApi, CollectZeroToHeroMission)              \
  X(CollectZeroToHeroReward, UserApi, CollectZeroToHeroReward)                \
  X(GameModeEventStartChallengeEvent, UserApi, GameModeEventStartChallengeEvent) \
  X(GameModeEventUpdateChallengeDeckSelection, UserApi,                       \
    GameModeEventUpdateChallengeDeckSelection)                                        \
  X(GameModeEventCollectChallengeReward, UserApi, GameModeEventCollectChallengeReward) \
  X(GameModeEventRandomKravoJoin, UserApi, GameModeEventRandomKravoJoin)      \
  X(GameModeEventRandomKravoDeckSelection, UserApi, GameModeEventRandomKravoDeckSelection) \
  X(GameModeEventRandomKravoClaimReward, UserApi, GameModeEventRandomKravoClaimReward) \
  X(GameModeEventRandomKravoSurrender, UserApi, GameModeEventRandomKravoSurrender) \
  X(CoopMatchJoin, UserApi, CoopMatchJoin)                                    \
  X(GetNewFactionConfig, UserApi, GetNewFactionConfig)                        \
  /* ---- Treasure hunt ---- */                                                       \
  X(RouletteSpinRequest, UserApi, GetRouletteResult)                          \
  X(GetSlotReward, UserApi, GetSlotReward)                                    \
  X(ClaimRobustEventMilestone, UserApi, ClaimRobustEventMilestone)            \
  X(RobustQuestCollect, UserApi, UserRobustQuestCollect)                      \
  X(EventTutorialEndRequest, UserApi, EventTutorialEndRequest)                \
  X(EventClosePopupEndRequest, UserApi, EventClosePopupEndRequest)            \
  /* ---- Themed live-ops event ---- */                                               \
  X(LiveOpsEventClosePopupEndRequest, UserApi, LiveOpsEventClosePopupEndRequest) \
  X(LiveOpsEventSetAnnouncementSeenPopupEndRequest, UserApi,                  \
    LiveOpsEventSetAnnouncementSeenPopupEndRequest)                                   \
  X(ClaimLiveOpsRouletteMilestone, UserApi, ClaimLiveOpsRouletteMilestone)    \
  X(ClaimCollectionCards, UserApi, ClaimCollectionCards)                      \
  /* The same exchange, the index sent as the rarity. */                              \
  X(CollectionCardExchange, UserApi, ClaimCollectionCards)                    \
  X(CurrencyOfferClaim, UserApi, CurrencyOfferClaim)                          \
  X(EventGemOfferClaim, UserApi, EventGemOfferClaim)                          \
  X(SetEventQuestCollect, UserApi, UserEventQuestCollect)

  // Fire-and-forget: the operation starts, its result is dropped.
  // X(member, operation)
#define MTD_MENU_SENDS(X)                                      \
  X(ShopRefresh, ShopRefresh)                                  \
  X(ShopTimeEndRefresh, UserShopRefresh)                       \
  X(ExperienceRoadClaim, ExperienceRoadClaim)                  \
  X(UserNotificationApprovalRewardClaim, UserNotificationApprovalRewardClaim) \
  X(UserDailyQuestsRefill, UserDailyQuestsRefill)

  // Each row is a member object called as a member function, with the
  // operation's own parameter types (so a braced list or a conversion works
  // as it does on the operation).
#define MTD_MENU_FORWARD(member, client, operation) Forward<&client::operation> member{this};
  MTD_MENU_FORWARDS(MTD_MENU_FORWARD)
#undef MTD_MENU_FORWARD
#define MTD_MENU_SEND(member, operation) Send<&UserApi::operation> member{this};
  MTD_MENU_SENDS(MTD_MENU_SEND)
#undef MTD_MENU_SEND

  // ---- Saves (fire-and-forget; the current User values are sent) ----
  void SaveAvatarIndex();
  // A failed save starts one silent relog from the start.
  void SaveDecks();
  void SaveEmojiDeck();
  // The user-name changer's confirm; the answer goes to the changer and the profile.
  void UserSetNewUserName(std::string userName);

  // ---- Look-ups that log a missing answer ----
  Task<std::optional<json>> GetContentData();
  Task<std::optional<json>> GetAddressableVersion();

  // ---- Chest cycle, upgrades ----
  // The data when it is an object; null otherwise.
  Task<json> ChestAcceleration(int32_t chestIndex, bool adWatched);
  void UnitUpgrade(int32_t unitIndex, DeckBuildingServices* deckBuildingManager);
  void HeroUpgrade(int32_t heroIndex, DeckBuildingServices* deckBuildingManager);

  // ---- Roads, career, quests ----
  Task<json> SeasonPassCollect(std::string pickedCardId, int32_t token, bool isPremium);
  // Sends nothing for an empty list.
  Task<void> SetQuestProgress(std::string questType, bool isPremiumQuest,
                              std::vector<backend::http::QuestProgressElement> quests);
  // On success adds `reward` season-pass tokens and marks the quest completed.
  Task<void> SetQuestCollect(std::string questType, bool isPremiumQuest, int32_t questIndex, int32_t reward);
  void SetQuestRefresh(int32_t questIndex);
  void LastSeenNews();

  // ---- Shop, rewards ----
  // The day-end shop refresh, awaitable: true once its answer was applied;
  // false when it was refused, failed or its answer could not be read.
  Task<bool> ShopTimeEndRefreshAnswered();
  // Completes whatever the backend answered.
  Task<void> ShopChestClaim(int32_t chestIndex);
  // The data object (null when refused); an error when the request raised one.
  Task<platform::Result<json>> ClaimCoopChests(int32_t chestCount);

  // ---- Match-end flows (return at once) ----
  // The double-gold claim, then the after-match reload after at most four
  // 200 ms waits for it (scaled time), whatever it answered.
  void PvPDoubleGoldClaimAndBattleCompleted();
  // The battle-end chest claim; its reward and chest name are kept for the
  // main menu (BattleReward()), then the after-match reload starts.
  void BattleChestMatchEndReward(std::string chestId);

  // ---- Treasure hunt ----
  // An accepted watch-ad report advances the event's watch-ad quest by one.
  Task<void> UpdateRobustAdQuest();

  // ---- Themed live-ops event ----
  // Value members: the data's value (an object, an array or as it came; null
  // when of the other kind), an error when the action was refused or failed.
  Task<platform::Result<json>> EventPassCollect(int32_t token, bool isPremium);
  Task<platform::Result<json>> EventPassGrindCollect();
  Task<platform::Result<json>> LiveOpsSpinRequest(int32_t spinCount);
  Task<platform::Result<json>> BuyRouletteTokenWithGem(int32_t itemIndex);
  Task<platform::Result<json>> GetRouletteTokenWithAds();

 private:
  // Keeps `task` among the running actions and hands it back.
  template <class T>
  Task<T> Track(Task<T> task) {
    std::erase_if(running_, [](const auto& done) { return done(); });
    if (!task.IsCompleted()) running_.push_back([task] { return task.IsCompleted(); });
    return task;
  }
  void Run(Task<void> task);  // fire-and-forget, tracked
  template <class Client>
  Client& ClientOf() {
    if constexpr (std::is_same_v<Client, LobbyApi>) {
      return _lobbyAPIManager;
    } else {
      return _userAPIManager;
    }
  }
  // Awaits `action` and drops its result.
  template <class T>
  static Task<void> Drop(Task<T> action) {
    (void)co_await action;
  }

  backend::user::UserAPIManager& _userAPIManager;
  backend::lobby::LobbyAPIManager& _lobbyAPIManager;
  std::vector<std::function<bool()>> running_;  // each: true once its action has finished
};

}  // namespace backend::actions
