// The one table of build-time values of the game: product names and
// endpoints per environment, settings-store keys, backend protocol words,
// time-outs, match numbers, battle event codes, pool tags, content indexes,
// quest codes, layer masks, texture indexes, notification ids and popup
// priorities. Read-only; nothing writes it. Texts are case-sensitive.
//
// Not for behaviour: anything computed lives with the subsystem that owns it.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace core {

// Each member is static constexpr, so the table needs no object, takes part in constant
// expressions (array sizes, case labels) and is implicitly inline, with no separate definition to
// keep. The texts are views of string literals, which live as long as the program, so a view may
// be stored freely. The number families overlap: 0 is a unit, a hero, a boss, a scene and a battle
// event, so a bare number means something only together with its family.
struct Constants {
  // ---- Product and environment ----
  // The game's name wherever a player reads it (window, popups, notifications).
  static constexpr std::string_view GAME_TITLE = "Merge TD";
  // The product name per environment is separate from GAME_TITLE, and the production one differs
  // from it. Text shown to a player comes from GAME_TITLE, so the two can't be swapped.
  static constexpr std::string_view PRODUCT_NAME_PRODUCTION = "Kravo Zentari";
  static constexpr std::string_view PRODUCT_NAME_STAGING = "KZ Staging";
  static constexpr std::string_view PRODUCT_NAME_DEVELOPMENT = "KZ Development";
  static constexpr std::string_view PRODUCT_NAME_TEST = "KZ Test";
  // The operating system tells apps apart by this identifier. Different identifiers per
  // environment let the builds sit side by side on one phone, each with its own stored data.
  // Changing one makes a new app in the system's eyes, not an update of the installed one.
  static constexpr std::string_view APP_IDENTIFIER_PRODUCTION = "com.kravozentari.mergetd";
  static constexpr std::string_view APP_IDENTIFIER_STAGING = "com.kravozentari.mergetdstaging";
  static constexpr std::string_view APP_IDENTIFIER_DEVELOPMENT = "com.kravozentari.mergetddevelopment";
  static constexpr std::string_view APP_IDENTIFIER_TEST = "com.kravozentari.mergetdtest";
  static constexpr std::string_view APP_IDENTIFIER_SERVER_TEST = "com.kravozentari.mergetdservertest";
  // Equals the length of the production, staging and test endpoint tables below, and the default
  // of ClientManager::domainCount. None of these is computed from another, so a third domain means
  // changing each of them. The development table has a single entry and doesn't follow this
  // number.
  static constexpr int32_t DOMAIN_ALTERNATIVES = 2;
  static constexpr std::string_view ORVANE_PRODUCTION_ENDPOINT = "https://analytics.kravozentari.example";
  static constexpr std::string_view ORVANE_STAGING_AND_DEVELOPMENT_ENDPOINT =
      "https://analytics-staging.kravozentari.example";
  static constexpr std::string_view DEFAULT_AWS_ZONE = "eu-central-1";
  // Contains the text of APP_IDENTIFIER_PRODUCTION written out again, so the two must change
  // together. The market scheme is opened by a store app on Android; a device with no app for that
  // scheme can't follow it.
  static constexpr std::string_view GOOGLE_PLAY_LINK = "market://details?id=com.kravozentari.mergetd";
  static constexpr std::string_view APPSTORE_LINK = "https://apps.kravozentari.example/app";
  static constexpr std::string_view TESTFLIGHT_LINK = "testflight://";
  static constexpr std::string_view DISCORD_INVITE_LINK = "https://community.kravozentari.example/invite";

  // ---- Settings-store keys ----
  static constexpr std::string_view DEVICE_REGION = "deviceRegion";
  // For the keys in this group the text is the lasting part, not the C++ name. A constant can be
  // renamed at will, but a changed text no longer finds the value saved under the old one, and the
  // setting then looks as if it had never been stored.
  static constexpr std::string_view SYSTEM_LANGUAGE = "systemLanguage";
  static constexpr std::string_view LOBBY_DATA_LOCAL_LANGUAGE = "lobbyDataLocalLanguage";
  static constexpr std::string_view LOBBY_DATA_VERSION = "lobbyDataVersion";
  static constexpr std::string_view CURRENT_USER_ARENA = "currentUserArena";
  static constexpr std::string_view REFRESH_TOKEN = "refreshToken";
  static constexpr std::string_view USER_ID = "userID";
  static constexpr std::string_view SEASON_ID = "SEASON_ID";
  // A key of its own beside SEASON_ID, so the current and the previous season can be stored at the
  // same time and compared. LIVE_OPS_PASS_ID and PREV_LIVE_OPS_PASS_ID form the same kind of pair.
  static constexpr std::string_view PREV_SEASON_ID = "PREV_SEASON_ID";
  static constexpr std::string_view LIVE_OPS_PASS_ID = "LIVE_OPS_PASS_ID";
  static constexpr std::string_view PREV_LIVE_OPS_PASS_ID = "PREV_LIVE_OPS_PASS_ID";
  static constexpr std::string_view LIVE_OPS_EXP_DATE = "LIVE_OPS_EXP_DATE";
  static constexpr std::string_view ANONYMOUS_USER = "anonymousUser";
  static constexpr std::string_view REGISTERED_USER = "registeredUser";
  static constexpr std::string_view PENDING_PURCHASE = "pendingPurchase";
  // The stored text says "Clicked" where the constant says "OPENED". Several keys differ from
  // their constant in this way (EULA_AGREEMENT, TUTORIAL_ARCHER_UPGRADED,
  // TROPHY_TUTORIAL_FINISHED), so search by the text as well as by the name when tracing a saved
  // value.
  static constexpr std::string_view LAST_OPENED_PROMOTION_ID = "lastClickedPromotionId";
  static constexpr std::string_view APP_PAUSE_TIME = "appPauseTime";
  static constexpr std::string_view APP_PAUSE_TIME_MATCHMAKING = "appPauseTimeMatchmaking";
  static constexpr std::string_view BOT_PAUSE_TIME = "botPauseTime";
  static constexpr std::string_view IS_USER_NAME_SET = "isUserNameSet";
  static constexpr std::string_view EULA_AGREEMENT = "agreedToTermsAndConditions";
  static constexpr std::string_view TARGET_FRAMERATE = "targetFramerate";
  static constexpr std::string_view SEASON_TIMER = "SEASON_TIMER";
  static constexpr std::string_view SHOP_TIMER = "SHOP_TIMER";
  static constexpr std::string_view FIRST_TUTORIAL_MATCH_FINISHED = "firstTutorialMatchFinished";
  static constexpr std::string_view TUTORIAL_ARCHER_UPGRADED = "tutorialArcherClaimed";
  static constexpr std::string_view TUTORIAL_CHEST_CYCLE_COMPLETED = "tutorialChestCycleCompleted";
  static constexpr std::string_view TUTORIAL_FINISHED = "tutorialFinished";
  static constexpr std::string_view TROPHY_REWARD_CLAIMED = "trophyRewardClaimed";
  static constexpr std::string_view TROPHY_TUTORIAL_FINISHED = "secondTutorialFinished";
  static constexpr std::string_view OPEN_TREASURE_HUNT = "openTreasureHunt";
  // These four keys are stored with the dotless letter U+0131 in place of
  // "i" (UTF-8 C4 B1); players' stores hold them so, keep them byte for byte.
  static constexpr std::string_view FIRST_SPIN_SHOT = "f\xC4\xB1rstSp\xC4\xB1nShot";
  // A hex escape swallows each hex digit that follows it, so the letter after \xB1 must lie
  // outside 0-9 and a-f; here "r" and "n" end it properly. Each replaced letter takes two bytes:
  // this key has 19 letters but size() gives 21.
  static constexpr std::string_view FIRST_GAIN_CANNON_BALL = "f\xC4\xB1rstGa\xC4\xB1nCannonBall";
  static constexpr std::string_view FIRST_CANNON_SHOOT = "f\xC4\xB1rstCannonShoot";
  static constexpr std::string_view FIRST_EVENT_QUEST = "f\xC4\xB1rstEventQuest";
  // The 600 here and the 1200 in the next key are just part of the stored text. The numeric limits
  // are RATE_US_400 and RATE_US_1000, so don't read a threshold out of the key, and don't edit the
  // key to match one.
  static constexpr std::string_view FIRST_RATE_US = "is600RateUsShown";
  static constexpr std::string_view SECOND_RATE_US = "is1200RateUsShown";
  static constexpr std::string_view IS_RATING_US_SET = "IsRatingSet";
  static constexpr std::string_view LAST_ONLINE_DATE = "lastOnlineDate";
  static constexpr std::string_view OFFLINE_TIME = "offlineTime";
  static constexpr std::string_view GAME_ID = "gameID";
  static constexpr std::string_view OPPONENT_ID = "opponentID";
  static constexpr std::string_view GAME_URL = "gameURL";
  static constexpr std::string_view GAME_MODE = "gameMode";
  static constexpr std::string_view GAME_MODE_ID = "gameModeID";
  static constexpr std::string_view GAME_FRIENDLY = "gameFriendly";
  static constexpr std::string_view GAME_BOT = "gameBot";
  static constexpr std::string_view GAME_CONVERTED_BOT = "gameConvertedBot";
  static constexpr std::string_view RECONNECTION_COUNT = "reconnectionCount";
  static constexpr std::string_view SOUND_ON = "SoundOn";
  static constexpr std::string_view VIBRATION_ON = "VibrationOn";
  static constexpr std::string_view RETENTION_NOTIFS_SENT = "RetentionNotifsSent";
  static constexpr std::string_view EPIC_SUNDAY_SHOP_PIN_SWHOWN = "EpicSundayPinShown";
  static constexpr std::string_view GAME_MODE_EARLIEST_EVENT = "GAME_MODE_EARLIEST_EVENT";
  static constexpr std::string_view FIRST_CHEST_OPEN = "FirstChestOpen";
  static constexpr std::string_view NOTIFICATION_PANEL_SHOWN = "isRealNotifPanelShown";
  static constexpr std::string_view NOTIFICATION_AUTHORIZATION_GRANTED = "NotifRequestGranted";
  // The two push tokens have separate keys per platform, so a token of one kind is never read back
  // as the other.
  static constexpr std::string_view IOS_APNS_TOKEN = "IOSDeviceToken";
  static constexpr std::string_view ANDROID_FCM_TOKEN = "AndroidDeviceToken";
  static constexpr std::string_view DAILY_QUEST_TAB_SHOWN = "DailyQuestTabShown";
  static constexpr std::string_view SPECIAL_OFFER_ONE = "SPECIAL_OFFER_ONE";
  static constexpr std::string_view SPECIAL_OFFER_TWO = "SPECIAL_OFFER_TWO";
  static constexpr std::string_view COLLECTION_OPEN_ANIM = "CollectionOpenAnim";

  // ---- Analytics and funnel event names ----
  static constexpr std::string_view TrophyReach1000 = "Trophy_Reached_1000";
  // The trophy count is part of the event's name. A different milestone needs a new name, since
  // reports group by the exact text and a reused one would mix two milestones.
  static constexpr std::string_view TrophyReach300 = "Trophy_Reached_300";
  static constexpr std::string_view AppFirstOpen = "App_First_Open";
  static constexpr std::string_view NEW_LEGENDARY = "new-legendary";
  static constexpr std::string_view EIGHT_LEGENDARY = "8-legendary";
  static constexpr std::string_view TEN_LEGENDARY = "10-legendary";
  // The dot belongs to the name. These legendary events use lower case and hyphens, unlike the
  // trophy events above, so a name can't be built from one common pattern.
  static constexpr std::string_view TEN_HALF_LEGENDARY = "10.5-legendary";

  // ---- Backend protocol words ----
  static constexpr std::string_view HTTP_HEADER_AUTH = "authorization";
  // HTTP compares header names without regard to case, but an ordinary string comparison or map
  // lookup does not. Code that searches received headers with these texts has to bring both sides
  // to lower case first.
  static constexpr std::string_view HTTP_HEADER_KEY = "api-key";
  static constexpr std::string_view HTTP_HEADER_DATE = "req-date";
  // Has the same text as HTTP_HEADER_AUTH but belongs to the other service's header set, together
  // with "rs" and "ts". Keeping two constants lets one service's header change without touching
  // the other's requests.
  static constexpr std::string_view ORVANE_HEADER_AUTH = "authorization";
  static constexpr std::string_view ORVANE_HEADER_RS = "rs";
  static constexpr std::string_view ORVANE_HEADER_TS = "ts";
  static constexpr std::string_view HTTP_HEADER_CONTENT_TYPE = "content-type";
  static constexpr std::string_view HTTP_HEADER_CONTENT_TYPE_VALUE = "application/json";
  static constexpr std::string_view HTTP_POST_METHOD = "POST";
  // The three status texts are whole HTTP/1.1 status lines, not codes. Equality fails for another
  // protocol version or reason phrase: HTTP/2, for instance, sends the number 401 and no phrase.
  // The short word UNAUTHORIZED below is a different text and doesn't match this line either.
  static constexpr std::string_view HTTP_UNAUTHORIZED = "HTTP/1.1 401 Unauthorized";
  static constexpr std::string_view HTTP_UPDATE_REQUIRED = "HTTP/1.1 426 Upgrade Required";
  // 428 carries its standard phrase here, but this backend's table gives it the meaning of
  // maintenance. A general HTTP error handler would not know that, so this case has to be told
  // apart before any common treatment of 4xx answers.
  static constexpr std::string_view HTTP_MAINTENANCE_MODE = "HTTP/1.1 428 Precondition Required";
  static constexpr std::string_view HTTP_RESULT_SUCCESS_KEY = "data";
  // The failure text and the error sit under two different keys, "message" and "error". A reader
  // that looks at one of them misses what is reported under the other.
  static constexpr std::string_view HTTP_RESULT_FAIL_KEY = "message";
  static constexpr std::string_view HTTP_RESULT_ERROR_KEY = "error";
  static constexpr std::string_view HTTP_RESULT_VERSIONING_KEY = "versioning";
  static constexpr std::string_view UNAUTHORIZED = "unauthorized";
  // The comma and the spaces are part of the text, so compare it whole; splitting a message at
  // commas first would break the match.
  static constexpr std::string_view IN_PROGRESS_TIMED_OUT = "in progress, timed out";
  static constexpr std::string_view MAINTENANCE = "maintenance";
  static constexpr std::string_view FORCE_UPDATE = "forceUpdate";
  static constexpr std::string_view SSL_CERT_ERROR = "SSL CA certificate error";
  static constexpr std::string_view HTTP_GOOGLE_ENDPOINT = "https://www.google.com";
  static constexpr std::string_view WEBSOCKET_ERROR = "message error";
  // The matchmaking words mix single lower-case words with a full sentence that begins with a
  // capital. Each must be matched exactly as written, without changing its case on one side alone.
  static constexpr std::string_view MATCHMAKING_CANCEL = "cancel";
  static constexpr std::string_view MATCHMAKING_SUCCESS = "success";
  static constexpr std::string_view MATCHMAKING_CANNOT_FIND_MATCH = "Cannot find the match";
  static constexpr std::string_view WEBSOCKET_TOKEN_ERROR = "your token is not verified";

  // ---- Time-outs, intervals and limits (seconds unless stated) ----
  static constexpr int32_t HTTP_REQUEST_TIMEOUT = 20;
  // The three request time-outs form a rising scale of 20, 30 and 45 seconds. Keep that order when
  // tuning one, or a request marked as more important would give up sooner than an ordinary one.
  static constexpr int32_t HTTP_IMPORTANT_REQUEST_TIMEOUT = 30;
  static constexpr int32_t HTTP_FATAL_REQUEST_TIMEOUT = 45;
  // A number of attempts, not seconds, although it stands among the time-outs.
  // RECONNECTION_RETRY_TRESHOLD, MAX_RECONNECTION_COUNT and BOT_MATCH_FINISH_REQUEST_RETRY_AMOUNT
  // are not durations either.
  static constexpr int32_t QUERY_PARAMETER_RETRY_AMOUNT = 3;
  static constexpr int32_t RECONNECTION_RETRY_TRESHOLD = 20;
  static constexpr int32_t BACKGROUND_RELOG_AND_SESSION_REFRESH_TIMER = 120;
  static constexpr int32_t BACKGROUND_MATCHMAKING_RECONNECT_TIMER = 15;
  static constexpr int32_t LOGIN_FIRST_LOAD_TIMEOUT = 250;
  // The wait for the first load differs by side and by match: 30 s on the client, 15 s on the
  // server and 45 s on the server with a bot. A change on one side shifts who gives up first: the
  // server does in an ordinary match, the client in a bot match.
  static constexpr float CLIENT_MATCH_FIRST_LOAD_TIMEOUT = 30.0f;
  static constexpr float SERVER_MATCH_FIRST_LOAD_TIMEOUT = 15.0f;
  static constexpr float SERVER_MATCH_FIRST_LOAD_TIMEOUT_BOT = 45.0f;
  static constexpr float SERVER_MATCH_AUTO_START_TIMEOUT = 30.0f;
  static constexpr float CLIENT_MATCH_RECONNECTION_TIMEOUT = 10.0f;
  // 45 s in total against 10 s for one reconnection time-out: four full time-outs in a row take 40
  // s, and a fifth would run past the limit.
  static constexpr float MAX_RECONNECTION_TIME = 45.0f;
  // So high that it works as no limit at all: at one attempt per second it would take more than 27
  // hours to reach. The time limit above is what ends reconnecting in practice. The retry amount
  // below is of the same kind, and both still fit in int32_t.
  static constexpr int32_t MAX_RECONNECTION_COUNT = 99999;
  static constexpr int32_t BOT_MATCH_FINISH_REQUEST_RETRY_AMOUNT = 9999999;
  static constexpr float VERSION_CHECK_INTERVAL = 60.0f;
  static constexpr float INTERNET_CHECK_INITIAL = 5.0f;
  // Equal to INTERNET_CHECK_INITIAL but a separate setting: one is the wait before the first
  // check, the other the gap between later ones, so either can be tuned alone.
  static constexpr float INTERNET_CHECK_INTERVAL = 5.0f;
  static constexpr float USER_ONLINE_SEND_INTERVAL = 30.0f;
  static constexpr float MENU_TIMER_REFRESH_INTERVAL = 10.0f;
  static constexpr float MATCH_VALUES_UPDATE_DELAY = 0.5f;
  static constexpr float MATCH_VALUES_UPDATE_INTERVAL = 3.0f;
  // 40 ms, a little more than one frame of a match server running at 30 frames a second (about 33
  // ms). Lowering it below a frame would leave less delay than the gap between two server updates
  // sent once per frame.
  static constexpr float INTERPOLATION_FALLBEHIND = 0.04f;
  static constexpr float ATTACK_INTERVAL_SYNC_LIMIT = 0.3f;
  static constexpr double HIGH_LATENCY_THRESHOLD = 500.0;
  static constexpr int32_t MATCHMAKING_DEFAULT_ACCEPTABLE_LATENCY = 50;
  static constexpr int32_t MATCHMAKING_HIGHEST_ACCEPTABLE_LATENCY = 400;
  // The matchmaking figures must stay in the order 50, 400, 500: default, highest acceptable, then
  // a value outside the acceptable range. Raising the highest to 500 or more would make this
  // default count as acceptable. It also equals HIGH_LATENCY_THRESHOLD, which is a double;
  // comparing the two is exact.
  static constexpr int32_t MATCHMAKING_DEFAULT_NON_ACCEPTABLE_LATENCY = 500;

  // ---- Game day (UTC hours and milliseconds) ----
  static constexpr int32_t DAILY_REFRESH_TIME = 20;
  // The same hour as DAILY_REFRESH_TIME and DAILY_REFRESH_TIME4, and the source of the millisecond
  // value below. Moving the daily reset means changing all four together.
  static constexpr int32_t DAILY_UTC_RESET_HOUR = 20;
  // The four refresh hours lie six hours apart and close the circle over midnight: 20 + 6 = 26,
  // which is 02:00 on the next day. Code that looks for the next refresh after 20:00 must
  // therefore step to the following date.
  static constexpr int32_t DAILY_REFRESH_TIME1 = 2;
  static constexpr int32_t DAILY_REFRESH_TIME2 = 8;
  static constexpr int32_t DAILY_REFRESH_TIME3 = 14;
  static constexpr int32_t DAILY_REFRESH_TIME4 = 20;
  // The length of one quest period in hours, not an hour of the day; 06:00 is not among the four
  // refresh hours.
  static constexpr int32_t DAILY_QUEST_REFRESH_TIME = 6;
  // 20 h x 3,600,000 ms, the offset of the daily reset from UTC midnight. It would fit in 32 bits,
  // but the type is int64_t so that it can be added to epoch milliseconds, which don't fit,
  // without a narrowing step.
  static constexpr int64_t DAILY_REFRESH_HOURS_TO_MILLISECONDS = 72000000;
  static constexpr int64_t DAILY_REFRESH_QUEST_HOURS_TO_MILLISECONDS = 21600000;
  // Two hours, the offset of the quest refreshes within the six-hour grid that starts at midnight.
  // Each refresh leaves this remainder when divided by the quest period: 14:00 is 50,400,000 ms,
  // and 50,400,000 mod 21,600,000 = 7,200,000. Since epoch time starts at UTC midnight and a day
  // holds four whole periods, the same test works on epoch milliseconds.
  static constexpr int64_t DAILY_REFRESH_QUEST_REMAINDER_HOURS_TO_MILLISECONDS = 7200000;
  // The same number as the remainder above by coincidence of length. It is a duration to take off
  // a chest's wait, so don't replace one constant with the other.
  static constexpr int64_t TWO_HOURS_CHEST_SPEED_UP = 7200000;

  // ---- Player, economy and progression ----
  static constexpr int32_t USERNAME_SET_MATCH_COUNT = 3;
  static constexpr int32_t USER_NAME_CHANGE_GEM_AMOUNT = 100;
  static constexpr int32_t USER_DECK_AMOUNT = 5;
  static constexpr int32_t USER_LIVES = 5;
  static constexpr int32_t MIN_TROPHY_FOR_FACTION = 200;
  static constexpr int32_t MIN_TROPHY_FOR_ARENA_MODIFIER = 400;
  static constexpr int32_t RATE_US_400 = 400;
  static constexpr int32_t RATE_US_1000 = 1000;
  static constexpr int32_t FIRST_TROPHY_DAMAGE_THRESHOLD = 100;
  static constexpr int32_t SECOND_TROPHY_DAMAGE_THRESHOLD = 200;
  static constexpr int32_t AUTO_REFRESH_START_THRESHOLD = 10;
  static constexpr int32_t RANDOM_KRAVO_EVENT_WIN_CONDITION = 12;
  // If a run ends at whichever count comes first, 12 wins or 3 losses, it lasts from 3 to 14
  // matches: 11 wins and 2 losses leave it open after 13, and the next match closes it.
  static constexpr int32_t RANDOM_KRAVO_EVENT_LOSS_CONDITION = 3;
  static constexpr int32_t FIRST_AWAKENING_LEVEL = 8;
  static constexpr int32_t SECOND_AWAKENING_LEVEL = 10;
  // The awakening levels exist on two scales, 8 and 10 here above against 3 and 5 for the battle
  // deck. Test a level against the pair of its own scale: a 5 reaches the second battle-deck
  // awakening but neither of the other two.
  static constexpr int32_t FIRST_AWAKENING_BATTLEDECK_LEVEL = 3;
  static constexpr int32_t SECOND_AWAKENING_BATTLEDECK_LEVEL = 5;
  static constexpr int32_t MISSION_PREFAB_POOL_SIZE = 50;
  // The experience table starts at level two, as level one needs none, and rises at each step up
  // to level thirteen. Keep it rising, so that a search from the low end can stop at the first
  // value not reached. Copied into an array, level n would stand at position n - 2.
  static constexpr int32_t UNIT_LEVEL_TWO_EXP = 4;
  static constexpr int32_t UNIT_LEVEL_THREE_EXP = 5;
  static constexpr int32_t UNIT_LEVEL_FOUR_EXP = 6;
  static constexpr int32_t UNIT_LEVEL_FIVE_EXP = 10;
  static constexpr int32_t UNIT_LEVEL_SIX_EXP = 25;
  static constexpr int32_t UNIT_LEVEL_SEVEN_EXP = 50;
  static constexpr int32_t UNIT_LEVEL_EIGHT_EXP = 100;
  static constexpr int32_t UNIT_LEVEL_NINE_EXP = 200;
  static constexpr int32_t UNIT_LEVEL_TEN_EXP = 400;
  static constexpr int32_t UNIT_LEVEL_ELEVEN_EXP = 600;
  static constexpr int32_t UNIT_LEVEL_TWELVE_EXP = 800;
  static constexpr int32_t UNIT_LEVEL_THIRTEEN_EXP = 1600;

  // ---- Match and board ----
  static constexpr int32_t INITIAL_MANA = 100;
  static constexpr int32_t INITIAL_UNIT_SUMMON_COST = 10;
  // If the cost grows by this amount after each summon, the costs run 10, 20, 30, 40, which add up
  // to 100. INITIAL_MANA then pays for exactly four summons, so a change to any of the three
  // numbers alters how a match opens.
  static constexpr int32_t UNIT_SUMMON_COST_INCREASE = 10;
  static constexpr int32_t RANK_LEVEL_MAX = 12;
  // Power-up levels start at 1 while merge levels start at 0. A table by power-up level has 5
  // entries and is read at level - 1; a table by merge level needs 7 entries, for 0 to 6, and is
  // read at the level itself.
  static constexpr int32_t POWERUP_LEVEL_MIN = 1;
  static constexpr int32_t POWERUP_LEVEL_MAX = 5;
  static constexpr int32_t MERGE_LEVEL_MIN = 0;
  static constexpr int32_t MERGE_LEVEL_MAX = 6;
  static constexpr int32_t SPLASH_DAMAGE_MAX_TARGETS = 30;
  static constexpr int32_t TRAP_INITIAL_COLLISION_MAX_TARGETS = 10;
  static constexpr float AOE_RADIUS_MIN = 1.0f;
  // The radii don't grow evenly, and the covered area grows with the square: 1, 1.5625 and 4 times
  // the smallest. A small change to a radius therefore changes the number of enemies hit by more
  // than it seems.
  static constexpr float AOE_RADIUS_MED = 1.25f;
  static constexpr float AOE_RADIUS_MAX = 2.0f;
  static constexpr float BOSS_SPELL_CAST_DURATION = 1.0f;
  static constexpr float BOSS_INITIAL_SPELL_DELAY = 2.0f;
  // Must stay longer than BOSS_SPELL_CAST_DURATION, or a new cast would fall due while the last
  // one is still running. Counted from start to start, with the initial delay of 2 s, casts begin
  // at 2, 12 and 22 s.
  static constexpr float BOSS_SPELL_INTERVAL = 10.0f;
  static constexpr float SUMMON_DESTROY_ANIMATION_DURATION = 0.1f;
  // Above 1, so it slows when a speed is divided by it or a travel time is multiplied by it: a
  // speed of 6 becomes 5. Multiplying a speed by it would make the enemy faster.
  static constexpr float TOXIC_SWAMP_SLOW = 1.2f;
  static constexpr float UNIT_ATTACK_ANIMATION_BASE_LENGTH = 1.0f;
  // With a base length of 1 second, 0.5 is both half of the animation and half a second. The two
  // readings part as soon as UNIT_ATTACK_ANIMATION_BASE_LENGTH changes, so check which one the
  // using code relies on before touching either.
  static constexpr float UNIT_ATTACK_ANIMATION_BULLET_INTERPOLATION = 0.5f;
  static constexpr float UNIT_ATTACK_COUNTER_RECYCLE_THRESHOLD = 4.0f;
  static constexpr float DAMAGE_VALUE_SAME_VALUE_DELAY = 0.5f;
  static constexpr int32_t MODIFIED_MINIBOSS_SPAWN_WAVE = 3;
  // At this speed an attack animation of the 1-second base length plays in about 0.083 s. A unit
  // attacking at shorter intervals than that outruns its animation.
  static constexpr float MAX_ANIMATOR_SPEED = 12.0f;
  static constexpr int32_t BLACKJACK_BUFF_STAR = 21;
  static constexpr float COOP_AFTER_DECK_SELECTION_TRANSITION_DELAY = 0.5f;
  static constexpr float SNOWBALL_EVENT_ANIMATION_DURATION = 1.5f;
  static constexpr float VALENTINES_EVENT_ANIMATION_DURATION = 1.5f;
  // The freeze and the stun last 2 s against 1.5 s for their animations, so when both start
  // together the effect outlives the picture by half a second.
  static constexpr float SNOWBALL_EVENT_FREEZE_DURATION = 2.0f;
  static constexpr float VALENTINES_EVENT_STUN_DURATION = 2.0f;
  static constexpr float ARENA_SHUFFLE_ANIMATION_DELAY = 2.0f;
  static constexpr float BOSS_SHUFFLE_ANIMATION_DURATION = 3.0f;
  // Lies outside the attack kinds 0 to 2 on purpose of telling "no attack" from the first kind.
  // Check for it before using the value as an array index.
  static constexpr int32_t CYBORC_IDLE = -1;
  static constexpr int32_t CYBORC_AXE = 0;
  static constexpr int32_t CYBORC_LASER = 1;
  static constexpr int32_t CYBORC_LASERED_AXE = 2;
  // Path corners as fractions of the path length.
  static constexpr float PVP_FIRST_CORNER_START = 0.3f;
  // The bounds must rise within 0 to 1 without overlapping: 0.3 to 0.35, then 0.63 to 0.7. On a
  // path of length 20 the first corner covers 6 to 7 and the second 12.6 to 14. As fractions they
  // survive a change of scale, but not a change of the path's shape. The co-op path has a single
  // corner, 0.45 to 0.5.
  static constexpr float PVP_FIRST_CORNER_END = 0.35f;
  static constexpr float PVP_SECOND_CORNER_START = 0.63f;
  static constexpr float PVP_SECOND_CORNER_END = 0.7f;
  static constexpr float COOP_CORNER_START = 0.45f;
  static constexpr float COOP_CORNER_END = 0.5f;
  static constexpr float RESOURCE_BAR_SAFE_AREA_TOPCUT = 157.0f;
  static constexpr float GAME_MODE_RULE_SIZE = 373.0f;
  static constexpr float GAME_MODE_RULE_POP_UP_START_SIZE = 400.0f;

  // ---- Battle event codes ----
  static constexpr int32_t BATTLE_EVENT_START = 0;
  // The codes run from 0 to 21 without gaps or repeats. Add new ones at 22 and leave the old
  // numbers alone: a client and a server built with different tables would take one event for
  // another. Code 0 is BATTLE_EVENT_START, so a field left at zero can't be told from a real start
  // event.
  static constexpr int32_t BATTLE_EVENT_END = 1;
  static constexpr int32_t BATTLE_EVENT_SUMMON = 2;
  static constexpr int32_t BATTLE_EVENT_UPGRADE = 3;
  static constexpr int32_t BATTLE_EVENT_MERGE = 4;
  static constexpr int32_t BATTLE_EVENT_CANCEL = 5;
  static constexpr int32_t BATTLE_EVENT_SPAWN_BOSS = 6;
  static constexpr int32_t BATTLE_EVENT_NEXT_WAVE = 7;
  static constexpr int32_t BATTLE_EVENT_HERO_SPELL = 8;
  static constexpr int32_t BATTLE_EVENT_GAME_SYNC_REQUEST = 9;
  static constexpr int32_t BATTLE_EVENT_DECK_SELECTION = 10;
  static constexpr int32_t BATTLE_EVENT_DECK_READY = 11;
  // The three deck-selection events are neighbours, 10 to 12, and nothing else lies between them;
  // inserting a code there would break a range test.
  static constexpr int32_t BATTLE_EVENT_DECK_SELECTION_END = 12;
  static constexpr int32_t BATTLE_EVENT_RECONNECT = 13;
  static constexpr int32_t BATTLE_EVENT_FINISH = 14;
  static constexpr int32_t BATTLE_EVENT_NOT_FOUND = 15;
  static constexpr int32_t BATTLE_EVENT_CLIENT_PING = 16;
  // The request for a sync is 9 and the package is 17, so one can't be computed from the other by
  // a fixed step as with neighbouring codes.
  static constexpr int32_t BATTLE_EVENT_GAME_SYNC_PACKAGE = 17;
  static constexpr int32_t BATTLE_EVENT_GAME_CONTROL_PACKAGE = 18;
  static constexpr int32_t BATTLE_EVENT_EMOJI = 19;
  static constexpr int32_t BATTLE_EVENT_CONTINUE = 20;
  static constexpr int32_t BATTLE_EVENT_HARD_CONTINUE = 21;

  // ---- Object-pool tags and effect names ----
  static constexpr std::string_view ENEMY = "Enemy";
  // A tag is matched by its text. This one and the other texts in NETWORKED_OBJECTS and
  // OBJECTS_TO_DESTROY_AT_GAME_END are written out again in those tables, so a rename here must be
  // repeated there, or the object silently drops out of the list.
  static constexpr std::string_view MONSTER = "Monster";
  static constexpr std::string_view MINI_BOSS = "MiniBoss";
  static constexpr std::string_view FAST_MONSTER = "FastMonster";
  static constexpr std::string_view TROJAN_MINI_BOSS = "TrojanMiniBoss";
  static constexpr std::string_view BOSS = "Boss";
  static constexpr std::string_view PUPPETEER_MONSTER = "PuppeteerMonster";
  static constexpr std::string_view BULLET = "Bullet";
  static constexpr std::string_view TRAP = "Trap";
  static constexpr std::string_view JOKER_BOMB = "JokerBomb";
  // The words are in another order in the text than in the constant. WAVE ("PoseidonWave") and
  // CACTIVIST_TRAP ("Blocker") differ from their texts still more, so take the tag from the
  // constant and don't type it from the name.
  static constexpr std::string_view DUKE_NUKE_BOMB = "NukeDukeBomb";
  static constexpr std::string_view BONE_BREAKER_EFFECT = "BoneBreakerEffect";
  static constexpr std::string_view STUNNED_CIRCLING_STARS = "StunnedCirclingStars";
  static constexpr std::string_view RO_BLAST_VFX = "RankedOfficerBlastVFX";
  static constexpr std::string_view BLACKJACK_BLAST_VFX = "BlackjackBlastVFX";
  static constexpr std::string_view ORBITER = "Orbiter";
  static constexpr std::string_view DAMAGEVALUE = "DamageValue";
  static constexpr std::string_view DAMAGEEFFECTVALUE = "DamageEffectValue";
  static constexpr std::string_view WAVE = "PoseidonWave";
  static constexpr std::string_view PLAGUE_CLOUD = "PlagueCloud";
  static constexpr std::string_view CACTIVIST_TRAP = "Blocker";
  static constexpr std::string_view BLACKHOLE = "BlackHole";
  static constexpr std::string_view MAGNET = "Magnet";
  static constexpr std::string_view COLLECTION_CARD_TAG = "Collection Card";

  // ---- Unit-action value keys ----
  static constexpr std::string_view INTERVAL = "interval";
  static constexpr std::string_view DURATION = "duration";
  static constexpr std::string_view PROBABILITY = "probability";
  static constexpr std::string_view RADIUS = "radius";
  // The one key in this group with an underscore, and a different key from VALUE: an action that
  // supplies "value" isn't found under "single_value".
  static constexpr std::string_view SINGLEVALUE = "single_value";
  static constexpr std::string_view VALUE = "value";

  // ---- Event identifiers and menu indexes ----
  static constexpr std::string_view RANDOM_KRAVO_EVENT_ID = "random_kravo";
  // Written with a hyphen, while the two other event identifiers use underscores. Don't normalise
  // the separators, or this identifier stops matching.
  static constexpr std::string_view TREASURE_HUNT_EVENT_ID = "treasure-hunt";
  static constexpr std::string_view THEMATIC_LIVEOPS_EVENT_ID = "thematic_liveops";
  static constexpr int32_t MIRROR_MATCH_INDEX = 0;
  static constexpr int32_t CHALLENGE_MODE_INDEX = 1;
  static constexpr int32_t RANDOM_KRAVO_INDEX = 2;
  static constexpr int32_t PASSIVE_EVENT_INDEX = 3;
  static constexpr int32_t TREASURE_HUNT_INDEX = 4;
  static constexpr int32_t THEMATIC_LIVE_OPS_INDEX = 5;
  // Has the same value as THEMATIC_LIVE_OPS_INDEX, since the wiki indexes and the event indexes
  // count different lists. An index has to travel with the list it belongs to.
  static constexpr int32_t FACTION_WIKI_INDEX = 5;
  static constexpr int32_t ARENA_MODIFER_WIKI_INDEX = 6;
  // An opaque identifier: neither the text nor its length tells which chest it is, so the kind is
  // known just by comparing the whole string, case included.
  static constexpr std::string_view SILVER_CHEST_TYPE = "qroTswstg3N9raIsUmru";
  static constexpr std::string_view GOLD_CHEST_TYPE = "TNFw8UrxKBzGUsuwb3Le";

  // ---- Scene indexes ----
  static constexpr int32_t CLIENT_LOADING_SCENE_INDEX = 0;
  static constexpr int32_t CLIENT_LOGIN_SCENE_INDEX = 1;
  static constexpr int32_t CLIENT_MENU_SCENE_INDEX = 2;
  static constexpr int32_t CLIENT_BATTLE_SCENE_INDEX = 3;
  static constexpr int32_t CLIENT_COOP_SCENE_INDEX = 4;
  static constexpr int32_t CLIENT_TUTORIAL_SCENE_INDEX = 5;
  static constexpr int32_t CLIENT_LIVE_OPS_SCENE_INDEX = 6;
  // The server counts its own scenes, so one number means two things: 1 is the login scene on a
  // client and the battle scene on a server. Settle the role first (ClientManager::IsServerClient)
  // and then pick from the matching group. Both groups follow the order of their build's scene
  // list and must change with it.
  static constexpr int32_t SERVER_LOADING_SCENE_INDEX = 0;
  static constexpr int32_t SERVER_BATTLE_SCENE_INDEX = 1;
  static constexpr int32_t SERVER_COOP_SCENE_INDEX = 2;

  // ---- Physics layers and masks ----
  static constexpr int32_t USER_UNIT_LAYER_INDEX = 3;
  static constexpr int32_t USER_ENEMY_LAYER_INDEX = 7;
  static constexpr int32_t OPPONENT_ENEMY_LAYER_INDEX = 8;
  static constexpr int32_t OPPONENT_UNIT_LAYER_INDEX = 12;
  // A mask has one bit set per layer, 1 << 3 = 8, while an index is the plain number. Passing the
  // index 3 where a mask is expected selects layers 0 and 1 (binary 11). The shifts repeat the
  // index numbers by hand, so move an index and its mask together.
  static constexpr int32_t USER_UNIT_LAYER_MASK = 1 << 3;
  // Selects layer 6 alone. It doesn't include the user's and the opponent's enemies on layers 7
  // and 8, so it is not a mask for enemies of either side.
  static constexpr int32_t ENEMY_LAYER_MASK = 1 << 6;
  static constexpr int32_t USER_ENEMY_LAYER_MASK = 1 << 7;
  static constexpr int32_t OPPONENT_ENEMY_LAYER_MASK = 1 << 8;
  // 128 | 256 = 384, the enemies of both players in one query. Summing or combining the layer
  // indexes instead would give an unrelated mask.
  static constexpr int32_t COOP_ENEMY_LAYER_MASK = (1 << 7) | (1 << 8);
  static constexpr int32_t OPPONENT_UNIT_LAYER_MASK = 1 << 12;

  // ---- Unit indexes (equal to the UnitName values) ----
  static constexpr int32_t EMPTY_UNIT_INDEX = -1;
  // 0 is a real unit, so an empty cell must hold EMPTY_UNIT_INDEX (-1), not a zeroed value. Test
  // for it before indexing any table by unit.
  static constexpr int32_t FIRE_DRAGON_INDEX = 0;
  static constexpr int32_t ARCHER_INDEX = 1;
  static constexpr int32_t COBRA_INDEX = 2;
  static constexpr int32_t BOLT_INDEX = 3;
  static constexpr int32_t ICE_INDEX = 4;
  static constexpr int32_t GNOMIES_INDEX = 5;
  static constexpr int32_t MANA_POOL_INDEX = 6;
  static constexpr int32_t PORCUPINE_INDEX = 7;
  static constexpr int32_t VOODOOWITCH_INDEX = 8;
  static constexpr int32_t RAGE_INDEX = 9;
  static constexpr int32_t POM_POM_DEMON_INDEX = 10;
  static constexpr int32_t HEARTBREAKER_INDEX = 11;
  static constexpr int32_t CYCLOPS_INDEX = 12;
  static constexpr int32_t SCARY_CROW_INDEX = 13;
  static constexpr int32_t MENTOR_INDEX = 14;
  static constexpr int32_t CYBORC_INDEX = 15;
  static constexpr int32_t CLOCK_INDEX = 16;
  static constexpr int32_t NINJA_INDEX = 17;
  static constexpr int32_t GENIE_INDEX = 18;
  static constexpr int32_t CHEF_INDEX = 19;
  static constexpr int32_t PRAYING_MANTIS_INDEX = 20;
  static constexpr int32_t CACTIVIST_INDEX = 21;
  static constexpr int32_t FEAR_INDEX = 22;
  static constexpr int32_t RANGER_INDEX = 23;
  static constexpr int32_t PALADIN_INDEX = 24;
  static constexpr int32_t WILLY_WONKY_INDEX = 25;
  static constexpr int32_t DRACOOLA_INDEX = 26;
  static constexpr int32_t MANA_BALOON_INDEX = 27;
  static constexpr int32_t PLAGUEDENTIST_INDEX = 28;
  static constexpr int32_t BARBARIAN_INDEX = 29;
  static constexpr int32_t EGG_INDEX = 30;
  static constexpr int32_t NURSE_INDEX = 31;
  static constexpr int32_t GRIM_RAPPER_INDEX = 32;
  static constexpr int32_t MANIAC_INDEX = 33;
  static constexpr int32_t PUPPETEER_INDEX = 34;
  static constexpr int32_t SPEED_RACER_INDEX = 35;
  static constexpr int32_t CHAMELEON_INDEX = 36;
  static constexpr int32_t JOKER_INDEX = 37;
  static constexpr int32_t TRIPLE_SEVEN_INDEX = 38;
  static constexpr int32_t ROCKETEER_INDEX = 39;
  static constexpr int32_t BOXER_INDEX = 40;
  static constexpr int32_t WEREWOLF_INDEX = 41;
  static constexpr int32_t SEVEN_DWARVES_INDEX = 42;
  static constexpr int32_t CHARIOT_INDEX = 43;
  static constexpr int32_t BLIZZARD_INDEX = 44;
  static constexpr int32_t FIRE_FIGHTER_INDEX = 45;
  static constexpr int32_t GRAVE_DIGGER_INDEX = 46;
  static constexpr int32_t BLACK_WIDOW_INDEX = 47;
  static constexpr int32_t TOXIN_INDEX = 48;
  static constexpr int32_t SEER_INDEX = 49;
  static constexpr int32_t COWBOY_INDEX = 50;
  static constexpr int32_t OLD_UNIT_INDEX = 51;
  static constexpr int32_t BABAYAGA_INDEX = 52;
  static constexpr int32_t SWITCHERO_INDEX = 53;
  static constexpr int32_t PIRATE_INDEX = 54;
  static constexpr int32_t TRANSFORMER_INDEX = 55;
  static constexpr int32_t BONE_BREAKER_INDEX = 56;
  static constexpr int32_t PEACEMAKER_INDEX = 57;
  static constexpr int32_t BLACKJACK_INDEX = 58;
  static constexpr int32_t BOUNTY_HUNTER_INDEX = 59;
  static constexpr int32_t TOTEM_INDEX = 60;
  static constexpr int32_t ROBOT_INDEX = 61;
  static constexpr int32_t RANKED_OFFICER_INDEX = 62;
  static constexpr int32_t NUKE_DUKE_INDEX = 63;
  static constexpr int32_t CRITICAL_INDEX = 64;
  // The units run from 0 to 64 without a gap, and then this one jumps to 100. That makes 66 units
  // but a highest index of 100: an array sized by the number of units is overrun here, and one
  // read directly by index needs 101 entries. Loops over 0 to 64 skip this unit.
  static constexpr int32_t SLAYER_INDEX = 100;

  // ---- Hero indexes (equal to HeroName) ----
  static constexpr int32_t FREEZER_INDEX = 0;
  // Heroes count from 0 again, so 1 is also ARCHER_INDEX and SUMO_INDEX. A hero index passed where
  // a unit index is expected compiles and picks the wrong character.
  static constexpr int32_t SUMMONER_INDEX = 1;
  static constexpr int32_t MONKEY_KING_INDEX = 2;
  static constexpr int32_t ROBIN_HOOD_INDEX = 3;
  static constexpr int32_t MEDUSA_INDEX = 4;
  static constexpr int32_t SIREN_INDEX = 5;
  static constexpr int32_t ARC_ANGEL_INDEX = 6;
  static constexpr int32_t FREYA_INDEX = 7;
  static constexpr int32_t MR_MISILLE_INDEX = 8;

  // ---- Boss indexes (equal to BossName) ----
  static constexpr int32_t ROCKET_LAUNCHER_INDEX = 0;
  static constexpr int32_t SUMO_INDEX = 1;
  static constexpr int32_t MAGICIAN_INDEX = 2;
  static constexpr int32_t TROJAN_UNICORN_INDEX = 3;
  static constexpr int32_t SWITCH_WITCH_INDEX = 4;
  static constexpr int32_t SLEEPING_BEAUTY_INDEX = 5;
  static constexpr int32_t GHOST_INDEX = 6;
  static constexpr int32_t FINAL_BOSS_INDEX = 7;
  // Not the same as PUPPETEER_INDEX (34), which is a unit; this one is valid among the bosses
  // alone.
  static constexpr int32_t PUPPETEER_BOSS_INDEX = 8;

  // ---- Quest and mission codes ----
  static constexpr int32_t MOB_KILL_TYPE = 0;
  static constexpr int32_t SMALL_MOB_KILL_TYPE = 1;
  static constexpr int32_t MINIBOSS_KILL_TYPE = 2;
  // The boss kill codes don't follow the boss indexes: Sleeping Beauty is boss 5 but kill code 3,
  // Sumo is boss 1 but code 6, Ghost is boss 6 but code 11. Going from one to the other needs an
  // explicit mapping, not an offset.
  static constexpr int32_t SLEEPING_BEAUTY_KILL_TYPE = 3;
  static constexpr int32_t ROCK_LAUNCHER_BOSS_KILL_TYPE = 4;
  static constexpr int32_t MAGICIAN_BOSS_KILL_TYPE = 5;
  static constexpr int32_t SUMO_BOSS_KILL_TYPE = 6;
  static constexpr int32_t TROJAN_UNICORN_BOSS_KILL_TYPE = 7;
  static constexpr int32_t SWITCH_WITCH_BOSS_KILL_TYPE = 8;
  // A wildcard in the middle of the list. One boss kill can count for a quest with its own code
  // and for a quest with this one, so both have to be tested. The specific bosses lie on both
  // sides of it, 3 to 8 and 11 to 12, so no single range covers them.
  static constexpr int32_t ANY_BOSS_KILL_TYPE = 9;
  static constexpr int32_t ANY_MINIBOSS_KILL_TYPE = 10;
  static constexpr int32_t GHOST_BOSS_KILL_TYPE = 11;
  static constexpr int32_t CULTIST_BOSS_KILL_TYPE = 12;
  static constexpr int32_t FAST_MONSTER_KILL_TYPE = 13;
  static constexpr int32_t PVP_GAME_TYPE = 0;
  static constexpr int32_t COOP_GAME_TYPE = 1;
  static constexpr int32_t ANY_GAME_TYPE = 2;
  static constexpr int32_t SINGLE_COOP_WAVE_COUNT = 0;
  static constexpr int32_t TOTAL_COOP_WAVE_COUNT = 1;
  // The value 2 names the kind of quest; the wave number thirty appears in the name alone and must
  // be known where the quest is checked.
  static constexpr int32_t COOP_WAVE_THIRTY_REACHED = 2;
  static constexpr int32_t SINGLE_MATCH_MANA_SPENT = 0;
  static constexpr int32_t TOTAL_MANA_SPENT = 1;
  static constexpr int32_t WIN_PVP_REGULAR = 0;
  static constexpr int32_t WIN_PVP_WITHOUT_LOSING_LIFE = 1;
  static constexpr int32_t MATCH_ANY_TYPE = 0;
  static constexpr int32_t MATCH_WIN_TYPE = 1;
  static constexpr int32_t MATCH_LOSE_TYPE = 2;
  static constexpr int32_t MERGE_THREE_TYPE = 3;
  static constexpr int32_t MERGE_FOUR_TYPE = 4;
  static constexpr int32_t FIRST_TARGET_TYPE = 1;
  static constexpr int32_t STRONGEST_TARGET_TYPE = 2;
  // The target codes are 1, 2 and 4, with no 0 or 3, so don't loop over them or use them as
  // positions in a packed table.
  static constexpr int32_t RANDOM_TARGET_TYPE = 4;
  static constexpr int32_t COMMON_UNIT_TYPE = 0;
  static constexpr int32_t RARE_UNIT_TYPE = 1;
  static constexpr int32_t EPIC_UNIT_TYPE = 2;
  static constexpr int32_t LEGENDARY_UNIT_TYPE = 3;
  // From here the codes describe what a unit does, not its rarity: 2 is also EPIC_UNIT_TYPE and 3
  // is also LEGENDARY_UNIT_TYPE. The compiler can't tell them apart, as all are plain int32_t.
  static constexpr int32_t TRAP_UNIT_TYPE = 2;
  static constexpr int32_t PRODUCTION_UNIT_TYPE = 3;
  static constexpr int32_t LOGIN_MISSION = 0;
  static constexpr int32_t PLAY_PVP_MISSION = 1;
  static constexpr int32_t WIN_PVP_MISSION = 2;
  static constexpr int32_t KILL_X_MINIONS_PVP_MISSION = 3;
  static constexpr int32_t KILL_X_MINI_BOSSES_PVP_MISSION = 4;
  static constexpr int32_t KILL_X_BOSSES_PVP_MISSION = 5;
  static constexpr int32_t PLAY_COOP_MISSION = 6;
  static constexpr int32_t REACH_WAVE_X_MISSION = 7;
  static constexpr int32_t REACH_ARENA_X_MISSION = 8;
  static constexpr int32_t OWN_X_CARDS_MISSION = 9;
  // X and Y stand for numbers that come with the mission. This mission and the rarity one need
  // both, so the code alone doesn't tell when they are met.
  static constexpr int32_t OWN_X_CARDS_OF_LEVEL_Y_MISSION = 10;
  static constexpr int32_t OWN_X_CARDS_OF_RARITY_Y_MISSION = 11;
  static constexpr int32_t UPGRADE_ANY_CARD_X_TIMES_MISSION = 12;
  static constexpr int32_t UPGRADE_SPECIFIC_CARD_X_TIMES_MISSION = 13;
  static constexpr int32_t OPEN_X_CHESTS_MISSION = 14;
  static constexpr int32_t SPEND_X_GOLD_MISSION = 15;
  // Stands apart from the other kill missions, 3 to 5, so a range test on those misses it.
  static constexpr int32_t KILL_FAST_MONSTERS_PVP_MISSION = 16;
  static constexpr int32_t USE_HERO_SPELLS_PVP_MISSION = 17;

  // ---- Texture indexes and atlas names ----
  static constexpr int32_t FRANKEINSTEIN_TEXTURE_INDEX = 68;
  // Texture numbers can't be worked out from hero or boss indexes by adding an offset: Medusa is
  // hero 4 with texture 69, Monkey King is hero 2 with texture 70. The numbers 75 to 82 have no
  // name in this table.
  static constexpr int32_t MEDUSA_TEXTURE_INDEX = 69;
  static constexpr int32_t MONKEYKING_TEXTURE_INDEX = 70;
  static constexpr int32_t ROBINHOOD_FAST_MONSTER_TEXTURE_INDEX = 71;
  static constexpr int32_t SIREN_TEXTURE_INDEX = 72;
  static constexpr int32_t ARC_ANGEL_TEXTURE_INDEX = 73;
  static constexpr int32_t DRUID_TEXTURE_INDEX = 74;
  static constexpr int32_t TROJAN_MINIBOSS_TEXTURE_INDEX = 83;
  static constexpr int32_t PUPPETEER_MONSTER_TEXTURE_INDEX = 84;
  static constexpr int32_t REGULAR_MONSTER_TEXTURE_INDEX = 85;
  static constexpr int32_t REGULAR_FASTMONSTER_TEXTURE_INDEX = 86;
  static constexpr int32_t REGULAR_MINIBOSS_TEXTURE_INDEX = 87;
  static constexpr int32_t MODIFIED_MINIBOSS_TEXTURE_INDEX = 88;
  static constexpr int32_t MAGICIAN_TEXTURE_INDEX = 89;
  static constexpr int32_t CULTIST_TEXTURE_INDEX = 90;
  static constexpr int32_t ROCKLAUNCHER_TEXTURE_INDEX = 91;
  static constexpr int32_t SLEEPINGBEAUTY_TEXTURE_INDEX = 92;
  static constexpr int32_t SUMO_TEXTURE_INDEX = 93;
  static constexpr int32_t SWITCHWITCH_TEXTURE_INDEX = 94;
  static constexpr int32_t TROJANUNICORN_TEXTURE_INDEX = 95;
  static constexpr int32_t GHOST_TEXTURE_INDEX = 96;
  static constexpr int32_t FINALBOSS_TEXTURE_INDEX = 97;
  // The detailed textures are a second list that starts again at 0, so these three numbers must
  // not be used with the list above.
  static constexpr int32_t WEREWOLF_DETAILED_TEXTURE_INDEX = 0;
  static constexpr int32_t PALADIN_DETAILED_TEXTURE_INDEX = 1;
  static constexpr int32_t CHAMELEON_DETAILED_TEXTURE_INDEX = 2;
  static constexpr std::string_view TROPHY_ROAD_MILESTONE_ATLAS = "Trophy Road Milestones";
  static constexpr std::string_view TROPHY_ROAD_ISLANDS_ATLAS = "Trophy Road Islands";
  static constexpr std::string_view UNIT_CARDS_ATLAS = "Unit Cards";

  // ---- Remote-configuration test categories ----
  static constexpr std::string_view EVENTS_AB_CATEGORY = "EVENTS_AB_CATEGORY";
  // The text of each category repeats its constant's name, but the configuration side knows just
  // the text. Rename the constant alone and nothing changes; rename the text and the category is
  // no longer found.
  static constexpr std::string_view CHEST_READY_AB_CATEGORY = "CHEST_READY_AB_CATEGORY";
  static constexpr std::string_view DAILY_DEALS_AB_CATEGORY = "DAILY_DEALS_AB_CATEGORY";
  static constexpr std::string_view ZERO_TO_HERO_AB_CATEGORY = "ZERO_TO_HERO_AB_CATEGORY";
  static constexpr std::string_view LOGIN_REWARD_AB_CATEGORY = "LOGIN_REWARD_AB_CATEGORY";
  static constexpr std::string_view QUEST_REFRESH_AB_CATEGORY = "QUEST_REFRESH_AB_CATEGORY";
  static constexpr std::string_view SPECIAL_OFFERS_AB_CATEGORY = "SPECIAL_OFFERS_AB_CATEGORY";

  // ---- Notification identifiers ----
  static constexpr std::string_view iOSQuest1NotifID = "iOSQuest1NotifID";
  // On iOS a request with an identifier that is already pending replaces the earlier one. The
  // three quests have an identifier each so that they can wait side by side.
  static constexpr std::string_view iOSQuest2NotifID = "iOSQuest2NotifID";
  static constexpr std::string_view iOSQuest3NotifID = "iOSQuest3NotifID";
  static constexpr std::string_view ThreeDayNotifID = "ThreeDayNotifID";
  static constexpr std::string_view SevenDayNotifID = "SevenDayNotifID";
  static constexpr std::string_view DailyResetNotifID = "DailyResetNotifID";
  static constexpr std::string_view SeasonOneDayNotifID = "SeasonOneDayNotifID";
  static constexpr std::string_view SeasonSevenDayNotifID = "SeasonSevenDayNotifID";
  static constexpr std::string_view SeasonEndsNotifID = "SeasonEndsNotifID";
  static constexpr std::string_view DailyDealsNotifID = "DailyDealsNotifID";
  static constexpr std::string_view ZeroToHeroNotifID = "ZeroToHeroNotifID";
  static constexpr std::string_view GameEventsNotifID = "GameEventsNotifID";
  static constexpr std::string_view GameEventsStartNotifID = "GameEventsStartNotifID";
  static constexpr std::string_view SundayShopNotifID = "SundayShopNotifID";
  static constexpr std::string_view ArenaPackNotifID = "ArenaPackNotifID";
  static constexpr std::string_view DailyLoginNotifID = "DailyLoginNotifID";
  static constexpr std::string_view ChestOpenNotifID = "ChestOpenNotifID";
  static constexpr std::string_view TwoDayEngagementID = "TwoDayEngagement";
  static constexpr std::string_view SevenDayEngagementID = "SevenDayEngagement";
  // Android identifies a notification by number, and posting a number that is still showing
  // replaces that notification. New numbers must therefore differ from the others in this list.
  static constexpr int32_t androidQuest1NotifID = 1501;
  static constexpr int32_t androidQuest2NotifID = 1502;
  static constexpr int32_t androidQuest3NotifID = 1503;
  static constexpr int32_t AndroidTwoDayEngagementID = 1002;
  static constexpr int32_t AndroidSevenDayEngagementID = 1007;
  // The season numbers are 2000 plus the days named: 2001 for one day, 2007 for seven and 2000 for
  // the end itself. The engagement numbers 1002 and 1007 are built the same way on 1000.
  static constexpr int32_t AndroidSeasonOneDayNotifID = 2001;
  static constexpr int32_t AndroidSeasonSevenDayNotifID = 2007;
  static constexpr int32_t AndroidSeasonEndsNotifID = 2000;
  static constexpr int32_t AndroidDailyDealsNotifID = 3001;
  static constexpr int32_t AndroidZeroToHeroNotifID = 4001;
  static constexpr int32_t AndroidGameEventsNotifID = 5001;
  static constexpr int32_t AndroidGameEventsStartNotifID = 5002;
  static constexpr int32_t AndroidDayEndRefreshNotifID = 6001;
  static constexpr int32_t AndroidChestOpenNotif = 7001;
  static constexpr int32_t AndroidSundayShopNotifID = 8001;
  static constexpr int32_t AndroidSpecialOfferOne = 9001;
  static constexpr int32_t AndroidSpecialOfferTwo = 9002;
  static constexpr int32_t AndroidArenaPackNotifID = 9100;
  static constexpr int32_t AndroidLoginRewardNotifID = 10001;

  // ---- Popup priorities (lower shows first) ----
  static constexpr int32_t SEVEN_DAY_POPUP_PRIORITY = -102;
  // Sorted upwards, the negative priorities come first: -102, -101, -100, and then the group from
  // 100. A popup left at a default of 0 would land between the two groups.
  static constexpr int32_t NEW_ARENA_POPUP_PRIORITY = -101;
  static constexpr int32_t EPIC_SUNDAY_POPUP_PRIORITY = -100;
  static constexpr int32_t ALLOW_CHEST_NOTIF_POPUP_PRIORITY = 100;
  static constexpr int32_t RATE_US_NOTIF_POPUP_PRIORITY = 101;
  static constexpr int32_t PASSIVE_EVENTS_POP_UP_PRIORITY = 102;
  static constexpr int32_t ROBUST_EVENT_POPUP_PRIORITY = 103;
  // Ties with ROBUST_EVENT_POPUP_PRIORITY, so the number doesn't decide which of the two shows
  // first. A stable sort keeps them in the order they were added; std::priority_queue promises no
  // order.
  static constexpr int32_t THEMATICLIVEOPS_POPUP_PRIORITY = 103;

  // ---- Tables fixed at start-up ----
  // Backend API gateway base addresses per environment; where there are two
  // they lie on different domains, so one domain failing leaves the other.
  static constexpr std::array<std::string_view, 2> PRODUCTION_ENDPOINTS = {
      "https://api.kravozentari.example", "https://api.kz-backup.example"};
  static constexpr std::array<std::string_view, 2> STAGING_ENDPOINTS = {
      "https://staging-api.kravozentari.example", "https://staging-api.kz-backup.example"};
  // One entry, so 0 is the sole valid index and the domain count used with this table must be 1;
  // operator[] doesn't check the bound. The length is part of the type, which also means that this
  // table can't be assigned to a variable made for the two-entry ones.
  static constexpr std::array<std::string_view, 1> DEVELOPMENT_ENDPOINTS = {
      "https://dev-api.kravozentari.example"};
  static constexpr std::array<std::string_view, 2> TEST_ENDPOINTS = {
      "https://test-api.kravozentari.example", "https://test-api.kz-backup.example"};
  // Reference instants as epoch milliseconds: every epoch time counts from
  // 1970-01-01 00:00:00 UTC; the local-zone twin is the same instant with no
  // zone attached; the NTP epoch is 1900-01-01 00:00:00 UTC.
  static constexpr int64_t EPOCH_TIME_START_UTC = 0;
  static constexpr int64_t EPOCH_TIME_STAR_LOCAL_TIMEZONE = 0;
  // 25,567 days (70 years with 17 leap days) x 86,400,000 ms, negative because it lies before
  // 1970. Adding it to NTP milliseconds gives epoch milliseconds: 2,208,988,800 NTP seconds x 1000
  // plus this is 0. Widen a 32-bit NTP seconds value to 64 bits before multiplying, or the product
  // overflows.
  static constexpr int64_t NTP_EPOCH_TIME_START = -2208988800000LL;
  // The length is written in the type. One text more than it says doesn't compile, but one fewer
  // leaves an empty view at the end without a warning, so change the count together with the list.
  static constexpr std::array<std::string_view, 8> NETWORKED_OBJECTS = {
      "Monster", "MiniBoss", "Boss", "TrojanMiniBoss", "PuppeteerMonster", "FastMonster", "JokerBomb",
      "NukeDukeBomb"};
  static constexpr std::array<std::string_view, 3> OBJECTS_TO_DESTROY_AT_GAME_END = {
      "Bullet", "DamageValue", "DamageEffectValue"};
  // Entry i is the mana cost of the power-up from level i+1 to i+2; the last
  // entry is out of reach, so level 5 is final.
  static constexpr std::array<int32_t, 5> UNIT_POWERUP_COSTS = {100, 200, 400, 800, 2147483647};
  // 60 percent of the full prices, entry by entry: 800 becomes 480, and the way from level 1 to 5
  // costs 900. The last entry is not discounted, so the top level stays closed here too. The
  // values are written out, so a change to the full prices has to be carried over by hand.
  static constexpr std::array<int32_t, 5> DISCOUNTED_UNIT_POWERUP_COSTS = {60, 120, 240, 480, 2147483647};
  static constexpr int32_t HERO_SPELL_COST_INCREASE_DIFFERENCE = 100;
  // Animator parameter and state names; the animation layer turns a name into
  // its parameter id, so the table keeps the names.
  static constexpr std::string_view ANIMATOR_ATTACK = "Attack";
  static constexpr std::string_view ANIMATOR_ATTACKTYPE = "AttackType";
  static constexpr std::string_view ANIMATION_IDLE = "Idle";
  static constexpr std::string_view ANIMATION_MOVE = "Move";
  // The same text as ANIMATOR_ATTACK, but this names a state and that a parameter. An animator
  // looks the two up separately, so use the constant of the right kind even though swapping them
  // would work today.
  static constexpr std::string_view ANIMATION_ATTACK = "Attack";
  static constexpr std::string_view ANIMATION_CONSTANT_ATTACK = "ConstantAttack";
  // Contains a space, unlike "ConstantAttack" above. The name has to match the animator's own
  // state exactly, so don't tidy it here alone.
  static constexpr std::string_view ANIMATION_RANDOM_ATTACK = "Random Attack";
  // The numbered states count from 1, not 0, and begin with the text of the ANIMATOR_ATTACKTYPE
  // parameter. A search by prefix would therefore mix them up; compare the full name.
  static constexpr std::string_view ANIMATION_ATTACKTYPE_1 = "AttackType1";
  static constexpr std::string_view ANIMATION_ATTACKTYPE_2 = "AttackType2";
  static constexpr std::string_view ANIMATION_ATTACKTYPE_3 = "AttackType3";
  static constexpr std::string_view ANIMATION_DIE = "Die";
  static constexpr std::string_view ANIMATOR_SPELL = "Spell";
  static constexpr std::string_view PUPPETEER_SHUFFLE_ATTACK = "ShuffleAttack";
  static constexpr std::string_view PUPPETEER_POWERUP_ATTACK = "PowerUpAttack";
};

}  // namespace core
