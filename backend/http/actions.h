// The player actions of the user service, one row each, in two lists.
//
// MTD_BACKEND_ACTIONS: the rows whose phone method is generated. The row
// gives the path after "/api/user", what the phone makes of the answer
// (ResultKind, backend/user/user_api_manager.h), the phone method's
// parameters, the body record built from them (designated fields of a
// records.h record; the version record and the player's id are filled on
// sending), and how the request travels: the EndpointSpec fields that differ
// from a token POST of 20 s, sent once, that relogs on a lost connection.
//
// MTD_BACKEND_OWN_ACTIONS: the rows whose phone method reads its answer
// itself (written out in backend/user/operations.cpp). The row gives the
// path and the endpoint row (endpoints.h) the request travels by.
//
// Every action's path is written here and only here: UserAPIManager's method
// of each row, MenuActions' forwarder (backend/actions/menu_actions.h) and the
// local backend's handler of each row (backend/local/action_handlers.h) read
// it from the row (Path), so the three cannot differ.
//
// X(action, path, result kind, (parameters), (body record), (transport fields))
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "backend/http/endpoints.h"

// Parameters, body and transport fields each sit in their own parentheses because the preprocessor
// splits arguments at the commas inside braces; a column with nothing to say still needs its ().
// The body expression uses the parameter names, so the two columns must be renamed together.
// EventPassCollect shows that their order may differ: it takes (token, isPremium) but fills
// is_premium_road before token, since designated fields must follow the record's declaration
// order. UserDeckUpdate alone changes a transport field, switching off the relog on a lost
// connection. A row added after BotMatchEnd needs a trailing backslash on the row before it.
#define MTD_BACKEND_ACTIONS(X) \
  X(UserDeckUpdate, "/update", Flag, (), (HTTPManager::DeckRecord()), (.relogOnConnectionLost = false)) \
  X(UserEmojiDeckUpdate, "/update", Flag, (), (HTTPManager::EmojiDeckRecord()), ()) \
  X(UserChestStart, "/chest-cycle/start-countdown", Property, (int32_t chestIndex), \
    (UserChestSendSerializable{.item_index = chestIndex}), ()) \
  X(UserChestOpen, "/chest-cycle/open", Property, (int32_t chestIndex), \
    (UserChestSendSerializable{.item_index = chestIndex}), ()) \
  X(UserChestGemData, "/chest-cycle/gemdata", Property, (int32_t chestIndex), \
    (UserChestSendSerializable{.item_index = chestIndex}), ()) \
  X(UserChestGemOpen, "/chest-cycle/open/gem", Property, (int32_t chestIndex, bool adWatched), \
    (UserChestGemOpenSendSerializable{.item_index = chestIndex, .is_ad_watched = adWatched}), ()) \
  X(UserChestAccelerate, "/chest-cycle/accelerate", Property, (int32_t chestIndex, bool adWatched), \
    (UserChestGemOpenSendSerializable{.item_index = chestIndex, .is_ad_watched = adWatched}), ()) \
  X(UserSeasonPassRewardsCollect, "/road/season-pass/collect", Object, \
    (std::string pickedCardId, int32_t token, bool isPremium), \
    (UserSeasonPassRewardSendSerializable{.picked_card_id = pickedCardId, .token = token, \
      .is_premium_road = isPremium}), \
    ()) \
  X(UserTrophyRoadCollect, "/road/trophy/collect", Object, (std::string trophyRewardId), \
    (UserIDAndItemIDClaimSerializable{.item_id = trophyRewardId}), ()) \
  X(UserChooseReward, "/road/trophy/collect", Object, (std::string trophyRewardId, std::string pickedCardId), \
    (UserTrophyChooseRewardSerializable{.item_id = trophyRewardId, .picked_card_id = pickedCardId}), ()) \
  X(UserQuestCollect, "/quests/collect", Flag, (std::string questType, bool isPremiumQuest, int32_t questIndex), \
    (QuestCollectSerializable{.quest_type = questType, .quest_index = questIndex, \
      .is_premium_quest = isPremiumQuest}), \
    ()) \
  X(UserEventQuestCollect, "/events/thematic-liveops/quests/claim", Object, \
    (std::string questIndex, std::string subQuestIndex), \
    (EventQuestCollectSerializable{.quest_id = questIndex, .subquest_id = subQuestIndex}), ()) \
  X(UserQuestProgress, "/quests/progress", Flag, \
    (std::string questType, bool isPremiumQuest, std::vector<http::QuestProgressElement> quests), \
    (QuestsProgressSerializable{.quest_type = questType, .quests = quests, .is_premium_quest = isPremiumQuest}), \
    ()) \
  X(UpdateAdQuest, "/update/ads", None, (), (UserIdSerializable{}), ()) \
  X(CareerProgress, "/quests/career/progress", Object, (int32_t progress), \
    (CareerQuestProgressSerializable{.progress = progress}), ()) \
  X(ClaimCareerQuest, "/quests/career/claim", Object, (), (UserIdSerializable{}), ()) \
  X(ClaimStageReward, "/quests/career/stage/claim", Object, (), (UserIdSerializable{}), ()) \
  X(ClaimBeginnerStageReward, "/quests/career/first-stage/claim", Object, (), (UserIdSerializable{}), ()) \
  X(ClaimBeginnerQuest, "/quests/beginner/claim", Object, (int32_t index), \
    (BeginnerQuestClaimSerializable{.index = index}), ()) \
  X(SeasonPassGemBoost, "/road/season-pass/gem-boost", Object, (), (UserIdSerializable{}), ()) \
  X(SeasonPassClaimAll, "/road/season-pass/collect-all", Object, (), (UserIdSerializable{}), ()) \
  X(ReadNews, "/info/news/read", Flag, (std::string newsId), (NewsReadSerializable{.news_id = newsId}), ()) \
  X(LastMailPanelOpened, "/info/mails/seen", Flag, (), (UserIdSerializable{}), ()) \
  X(ReadMail, "/info/mails/read", Flag, (std::string mailId), (MailReadSerializable{.mail_id = mailId}), ()) \
  X(ClaimMailRewards, "/info/mails/collect", Object, (std::string mailId), \
    (MailReadSerializable{.mail_id = mailId}), ()) \
  X(DeleteMail, "/info/mails/delete", Flag, (std::string mailId), (MailReadSerializable{.mail_id = mailId}), ()) \
  X(ClaimWikiReward, "/info/wiki/collect", Object, (std::string wikiId), \
    (UserIDAndItemIDClaimSerializable{.item_id = wikiId}), ()) \
  X(ShopClaim, "/shop/daily-deals/collect", Property, (int32_t shopIndex), \
    (ShopClaimSerializable{.shop_index = shopIndex}), ()) \
  X(ShopExchange, "/shop/gold/collect", Property, (int32_t goldAmount), \
    (ShopExchangeSerializable{.gold_amount = goldAmount}), ()) \
  X(ShopAdChestClaim, "/reward/shopadchest", RawProperty, (), (UserIdSerializable{}), ()) \
  X(UserSevenDayLoginRewardClaim, "/reward/seven-day-login/collect", Object, (std::string itemId), \
    (UserIDAndItemIDClaimSerializable{.item_id = itemId}), ()) \
  X(UserDailyLoginRewardClaim, "/reward/daily-login/collect", Object, (int32_t item_index), \
    (UserDailyLoginRewardClaimSerializable{.item_index = item_index}), ()) \
  X(CollectZeroToHeroMission, "/reward/zero-to-hero/mission/collect", Object, (int32_t day, int32_t itemIndex), \
    (UserZeroToHeroMissionClaimSerializable{.day = day, .item_index = itemIndex}), ()) \
  X(GameModeEventStartChallengeEvent, "/events/challenge/start", Flag, (std::string event_id), \
    (GameModeEventStartChallengeEventSerializable{.event_id = event_id}), ()) \
  X(GameModeEventUpdateChallengeDeckSelection, "/events/challenge/deck-selection", Flag, \
    (std::string event_id, std::vector<std::string> units, std::string hero), \
    (GameModeEventUpdateChallengeDeckSelectionSerializable{.event_id = event_id, .deck = {.units = units, \
      .hero = hero}}), \
    ()) \
  X(GameModeEventCollectChallengeReward, "/events/challenge/claim-reward", Object, \
    (std::string event_id, int32_t reward_index), \
    (GameModeEventCollectChallengeRewardSerializable{.event_id = event_id, .reward_index = reward_index}), ()) \
  X(GameModeEventRandomKravoJoin, "/events/random-kravo/start", Object, (), (UserIdSerializable{}), ()) \
  X(CoopMatchJoin, "/match/coop/ads", Object, (), (UserIdSerializable{}), ()) \
  X(GameModeEventRandomKravoDeckSelection, "/events/random-kravo/deck-selection", Object, \
    (bool isHero, int32_t deckIndex, int32_t selectionIndex), \
    (GameModeEventRandomKravoDeckSelectionSerializable{.is_hero = isHero, .deck_index = deckIndex, \
      .selection_index = selectionIndex}), \
    ()) \
  X(GameModeEventRandomKravoClaimReward, "/events/random-kravo/claim-reward", Object, (int32_t reward_index), \
    (GameModeEventRandomKravoClaimRewardSerializable{.reward_index = reward_index}), ()) \
  X(GameModeEventRandomKravoSurrender, "/events/random-kravo/surrender", Flag, (), (UserIdSerializable{}), ()) \
  X(PvPDoubleGoldClaim, "/reward/matchendgold", Flag, (), (UserIdSerializable{}), ()) \
  X(BattleEndChestClaim, "/reward/matchendchest", Object, (std::string chestId), \
    (BattleEndChestRewardClaimSerializable{.chest_id = chestId}), ()) \
  X(GetNewFactionConfig, "/sync/faction-config", Object, (), (UserIdSerializable{}), ()) \
  X(GetRouletteResult, "/events/treasure-hunt/spin-roulette", Value, (), (UserIdSerializable{}), ()) \
  X(GetSlotReward, "/events/treasure-hunt/claim-cannon-ball-reward", Value, (int32_t index), \
    (UserDailyLoginRewardClaimSerializable{.item_index = index}), ()) \
  X(ClaimRobustEventMilestone, "/events/treasure-hunt/claim-road-reward", Value, (int32_t index), \
    (UserDailyLoginRewardClaimSerializable{.item_index = index}), ()) \
  X(ClaimAdWatchChest, "/reward/watchadchest", Value, (), (UserIdSerializable{}), ()) \
  X(UserRobustQuestCollect, "/events/treasure-hunt/claim-quest", Flag, (int32_t questIndex), \
    (QuestRefreshSerializable{.quest_index = questIndex}), ()) \
  X(EventTutorialEndRequest, "/events/treasure-hunt/end-tutorial", Value, (), (UserIdSerializable{}), ()) \
  X(EventClosePopupEndRequest, "/events/treasure-hunt/close-popup", Value, (), (UserIdSerializable{}), ()) \
  X(LiveOpsEventClosePopupEndRequest, "/events/thematic-liveops/set-popup-seen", Value, (), \
    (UserIdSerializable{}), ()) \
  X(LiveOpsEventSetAnnouncementSeenPopupEndRequest, "/events/thematic-liveops/set-announcement", Value, (), \
    (UserIdSerializable{}), ()) \
  X(UpdateRobustAdQuest, "/events/treasure-hunt/watch-ad", Flag, (), (UserIdSerializable{}), ()) \
  X(EventPassCollect, "/events/thematic-liveops/pass-collect", Property, (int32_t token, bool isPremium), \
    (EventPassCollectSerializable{.is_premium_road = isPremium, .token = token}), ()) \
  X(EventPassGrindCollect, "/events/thematic-liveops/grind-collect", Property, (), (UserIdSerializable{}), ()) \
  X(CurrencyOfferClaim, "/events/thematic-liveops/shop/currency-offer", Property, (int32_t itemIndex), \
    (UserChestSendSerializable{.item_index = itemIndex}), ()) \
  X(EventGemOfferClaim, "/events/thematic-liveops/shop/gem-offer", Object, (int32_t itemIndex), \
    (UserChestSendSerializable{.item_index = itemIndex}), ()) \
  X(ClaimCollectionCards, "/events/thematic-liveops/collection/exchange", Object, (int32_t index), \
    (CollectionSerializable{.rarity = index}), ()) \
  X(LiveOpsSpinRequest, "/events/thematic-liveops/roulette/spin", Property, (int32_t spinCount), \
    (RouletteSpinSerializable{.spin_count = spinCount}), ()) \
  X(ClaimLiveOpsRouletteMilestone, "/events/thematic-liveops/roulette/milestone-reward", Object, \
    (int32_t rewardIndex), (UserChestSendSerializable{.item_index = rewardIndex}), ()) \
  X(BuyRouletteTokenWithGem, "/events/thematic-liveops/roulette/buy-currency", Property, (int32_t itemIndex), \
    (UserChestSendSerializable{.item_index = itemIndex}), ()) \
  X(GetTokenWitAds, "/events/thematic-liveops/roulette/ad-currency", Property, (), (UserIdSerializable{}), ()) \
  X(BotMatchEnd, "/endgame/bot", Property, (bool win, int32_t opponentTrophy, std::string botDeckName), \
    (BotMatchEndSendSerializable{.win = win, .opponent_trophy = opponentTrophy, .bot_deck_name = Str(botDeckName)}), ())


// X(action, path, endpoint row)
#define MTD_BACKEND_OWN_ACTIONS(X) \
  X(UserSetUserName, "/set-username", UserSetUserNamePostRequest) \
  X(UserGetAwsZone, "/matchmaking/zone", UserGetServerRegionRequest) \
  X(UserAvatarUpdate, "/update", UserAvatarPostRequest) \
  X(UserUnitUpgrade, "/card/unit/upgrade", UserIDAndItemIDClaim) \
  X(UserHeroUpgrade, "/card/hero/upgrade", UserIDAndItemIDClaim) \
  X(UserPromoCode, "/reward/promo-code/collect", UserPromotionCodeSend) \
  X(UserQuestRefresh, "/quests/daily/refresh", UserIDSendRequests) \
  X(UserDailyQuestsRefill, "/quests/daily/refresh", UserIDSendRequests) \
  X(UserGetTutorialEnd, "/match/endgame/tutorial", UserGetTutorialEndSendRequest) \
  X(UpdateLastNewsPanelOpened, "/info/news/panel-open", UserIDSendRequests) \
  X(ClaimCoopChests, "/reward/coop-chest", ClaimCoopChest) \
  X(ShopRefresh, "/shop/daily-deals/refresh", ShopRefresh) \
  X(ShopChestClaim, "/shop/chest/collect", ShopChestClaim) \
  X(ShopRouletteSpin, "/shop/roulette/spin", UserIDSendRequests) \
  X(ShopRouletteAdSpin, "/shop/roulette/watch-ad-spin", UserIDSendRequests) \
  X(ExperienceRoadClaim, "/road/experience/collect", UserIDAndItemIDClaim) \
  X(UserGemPromotionClaim, "/shop/purchase/gem-promotion", UserGemPromotionClaim) \
  X(UserNotificationApprovalRewardClaim, "/reward/notification/collect", UserIDSendRequests) \
  X(FacebookGemClaim, "/reward/facebook/collect", UserIDSendRequests) \
  X(DiscordGemClaim, "/reward/discord/collect", UserIDSendRequests) \
  X(CollectZeroToHeroReward, "/reward/zero-to-hero/reward/collect", UserIDAndItemIDClaim) \
  X(TutorialProgressLog, "/tutorial/progress", TutorialProgressLog) \
  X(UserGameModeEventDayEndRefresh, "/user/sync/events", UserIDSendRequests) \
  X(UserDayBasedRewardsDayEndRefresh, "/user/sync/rewards", UserIDSendRequests) \
  X(UserQuestsDayEndRefresh, "/sync/quests", UserIDSendRequests) \
  X(UserShopRefresh, "/sync/shop", UserIDSendRequests) \
  X(UserPromotionsDayEndRefresh, "/sync/promotions", UserIDSendRequests) \
  X(UserMailRefresh, "/sync/mails", UserIDSendRequests)

namespace backend::http {

// The values are dense row positions starting at 0, and the path and name tables below are indexed
// by them. UserDeckUpdate is 0, the 64 generated rows end with BotMatchEnd at 63, the 28 own rows
// run from UserSetUserName at 64 to UserMailRefresh at 91, and Count is therefore 92. Count is a
// size, not an action, and must not be passed to Path or Name. Inserting or moving a row renumbers
// the rows it shifts, so a number is meaningful only within one build. The uint8_t base holds
// values up to 255; a list that outgrew it would not compile.
enum class Action : uint8_t {
// Keeps the first column and swallows the rest through the variadic part, which lets one macro
// serve both lists although their rows have seven and three columns. The swallowed record names,
// parameter types and result kinds are never compiled here, so this header does not need their
// declarations; code that expands those columns must have them in scope. Since each name becomes
// an enumerator, using the same action name twice, even once in each list, is a compile error.
#define MTD_ACTION_ENUM(name, ...) name,
  // Generated rows come first and own rows second, and both tables below must expand the lists in
  // this same order. Nothing ties a table entry to its enumerator except position: if only the
  // enum were swapped, UserSetUserName would become 0 and Path would return "/update", the path of
  // UserDeckUpdate, with no error from the compiler because the lengths would still agree.
  MTD_BACKEND_ACTIONS(MTD_ACTION_ENUM)
  MTD_BACKEND_OWN_ACTIONS(MTD_ACTION_ENUM)
#undef MTD_ACTION_ENUM
  Count
};

// One entry per enumerator before Count, so Path is a plain index: UserMailRefresh is 91 and entry
// 91 is "/sync/mails". There is no bounds check, so the argument must be a real row. The views
// point at string literals and stay valid for the whole run. A path does not identify an action:
// entries 0, 1 and 66 (UserDeckUpdate, UserEmojiDeckUpdate, UserAvatarUpdate) are all "/update",
// UserTrophyRoadCollect and UserChooseReward share "/road/trophy/collect", and UserQuestRefresh
// and UserDailyQuestsRefill share "/quests/daily/refresh". Searching this table by path would find
// just the first of such a group.
inline constexpr std::string_view kActionPaths[] = {
#define MTD_ACTION_PATH(name, path, ...) path,
    MTD_BACKEND_ACTIONS(MTD_ACTION_PATH)
    MTD_BACKEND_OWN_ACTIONS(MTD_ACTION_PATH)
#undef MTD_ACTION_PATH
};

// The # operator turns the row's first column into text exactly as spelled, so GetTokenWitAds
// yields "GetTokenWitAds", and renaming a row changes the string along with the enumerator. Code
// that compares or stores these strings would have to follow such a rename. Unlike the paths, the
// names are unique, because the enum rejects duplicates: entries 0 and 1 share the path "/update"
// but read "UserDeckUpdate" and "UserEmojiDeckUpdate". That makes the name the text to use when
// rows must be told apart. As with the paths, Count has no entry here.
inline constexpr std::string_view kActionNames[] = {
#define MTD_ACTION_NAME(name, ...) #name,
    MTD_BACKEND_ACTIONS(MTD_ACTION_NAME)
    MTD_BACKEND_OWN_ACTIONS(MTD_ACTION_NAME)
#undef MTD_ACTION_NAME
};

// The path after "/api/user" of an action.
constexpr std::string_view Path(Action action) { return kActionPaths[static_cast<size_t>(action)]; }
// The row's name.
constexpr std::string_view Name(Action action) { return kActionNames[static_cast<size_t>(action)]; }

// How an action's request travels (a generated row's transport fields over
// the defaults; an own row's endpoint row).
const EndpointSpec& Spec(Action action);

}  // namespace backend::http
