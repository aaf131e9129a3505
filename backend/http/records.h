// Request-body records of the backend: field names are the JSON keys, in the
// order the wire form writes them (body_writer.h). Records that start with
// `version_object` point at the one shared version record of HTTPManager.
// Unfilled strings are null (Str), except the account records' strings,
// which start empty.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "backend/http/body_writer.h"
#include "core/services/backend_records.h"

namespace backend::http {

// One instance, a member of HTTPManager, is shared by address: a change to it shows in every
// record serialised afterwards, and it has to outlive the records that point at it.
struct VersionSerializable {
  std::string version;
  std::string operating_system = "android";
  // The writer receives each key with its value in the order of these calls, so the calls, not the
  // member declarations, fix the JSON. The body is part of the signed text, so reordering them
  // changes the signature as well.
  template <class W> void Fields(W& w) const { w("version", version); w("operating_system", operating_system); }
};
using VersionRef = const VersionSerializable*;

// The pointer starts null here and in the records below; whoever fills a record has to set it
// before serialising. HTTPManager::Send does this for the records passed to it.
struct VersionCheckSerializable {
  VersionRef version_object = nullptr;
  template <class W> void Fields(W& w) const { w("version_object", version_object); }
};

// An anonymous sign-up: the version record and a nonce drawn for each
// sign-up, so that two phones signing up in one millisecond never send the
// same bytes (the backend refuses signed bytes it has applied).
struct AnonymousSignUpSerializable {
  VersionRef version_object = nullptr;
  // The signed text is made of body, API key, time and path. For two phones on the same version in
  // the same millisecond, only this value can make the texts differ. It starts empty, so it has to
  // be drawn before each serialisation of the reused record.
  std::string nonce;
  template <class W> void Fields(W& w) const { w("version_object", version_object); w("nonce", nonce); }
};

// ---- Account records (no version record; strings start empty) ----
struct AppleSignUpSerializable {
  // HTTPManager keeps one instance for all sign-ups, so both strings need setting each time;
  // otherwise a nonce from an earlier attempt would travel with a new token.
  std::string apple_id_token, nonce;
  template <class W> void Fields(W& w) const { w("apple_id_token", apple_id_token); w("nonce", nonce); }
};
struct FacebookSignUpSerializable {
  std::string facebook_access_token;
  template <class W> void Fields(W& w) const { w("facebook_access_token", facebook_access_token); }
};
struct GoogleSignUpSerializable {
  std::string google_id_token;
  template <class W> void Fields(W& w) const { w("google_id_token", google_id_token); }
};
struct AppleLinkSerializable {
  // LinkAppleAccount receives the token and the nonce but no user id, so user_id has to come from
  // the manager's own state. It is a plain string: left unfilled, it is empty rather than null.
  std::string apple_id_token, nonce, user_id;
  template <class W> void Fields(W& w) const { w("apple_id_token", apple_id_token); w("nonce", nonce); w("user_id", user_id); }
};
struct FacebookLinkSerializable {
  std::string facebook_access_token, user_id;
  template <class W> void Fields(W& w) const { w("facebook_access_token", facebook_access_token); w("user_id", user_id); }
};
struct GoogleLinkSerializable {
  std::string google_id_token, user_id;
  template <class W> void Fields(W& w) const { w("google_id_token", google_id_token); w("user_id", user_id); }
};
// Not interchangeable with UserIdSerializable, which writes version_object ahead of the same
// user_id key.
struct DisconnectAccountSerializable {
  std::string user_id;
  template <class W> void Fields(W& w) const { w("user_id", user_id); }
};

// ---- Login and logs ----
struct UserLoginSerializable {
  VersionRef version_object = nullptr;
  Str orvane_id;
  bool check_matches = false;
  // Starts as "en" instead of null, so a login serialised before the locale is refreshed still
  // names a language.
  Str locale = std::string("en");
  // A double keeps fractions: 5.5 stays 5.5, where an integer would cut it to 5.
  double time_zone_info = 0;
  template <class W> void Fields(W& w) const {
    w("version_object", version_object); w("orvane_id", orvane_id); w("check_matches", check_matches);
    w("locale", locale); w("time_zone_info", time_zone_info);
  }
};

struct EventLogSerializable {
  VersionRef version_object = nullptr;
  // HTTPManager::EventLog takes enums for these two, but they are stored and written as numbers,
  // so the numeric values are part of the wire format.
  int32_t log_level = 0, log_type = 0;
  Str module_id, user_id;
  // Needs 64 bits for an epoch time in milliseconds: 1700000000000 is far beyond the int32_t
  // maximum of 2147483647.
  int64_t event_time = 0;
  Str backend_response, exception_message, exception_stack_trace;
  bool is_server = false, is_editor = false;
  Str app_id, device_id, game_id;
  template <class W> void Fields(W& w) const {
    w("version_object", version_object); w("log_level", log_level); w("log_type", log_type);
    w("module_id", module_id); w("user_id", user_id); w("event_time", event_time);
    w("backend_response", backend_response); w("exception_message", exception_message);
    w("exception_stack_trace", exception_stack_trace); w("is_server", is_server); w("is_editor", is_editor);
    w("app_id", app_id); w("device_id", device_id); w("game_id", game_id);
  }
};

struct OrvaneLogDefaultPropSerializable {
  std::string event_name, user_id, page, session_id;
  template <class W> void Fields(W& w) const {
    w("event_name", event_name); w("user_id", user_id); w("page", page); w("session_id", session_id);
  }
};
// Wraps a custom property's text in an object of its own, so a property "stage" with text "3" is
// written as "stage": {"string_value": "3"}, not as a bare string.
struct OrvaneLogStringValueSerializable {
  Str string_value;
  template <class W> void Fields(W& w) const { w("string_value", string_value); }
};
struct OrvaneLogSerializable {
  // A plain text here, not the shared version record that other bodies nest under version_object.
  Str version;
  OrvaneLogDefaultPropSerializable defaultProps;
  // A std::map holds its entries sorted by key and one per name: adding "b" and then "a" yields
  // "a" first, and assigning a name again replaces its value. The order of insertion is therefore
  // lost in the body.
  std::map<std::string, OrvaneLogStringValueSerializable> customProps;
  template <class W> void Fields(W& w) const { w("version", version); w("defaultProps", defaultProps); w("customProps", customProps); }
};

// ---- Player action records: version_object, user_id, then their own fields ----
#define MTD_USER_RECORD_HEAD VersionRef version_object = nullptr; Str user_id;
// Must match the members declared by MTD_USER_RECORD_HEAD, and relies on the Fields parameter
// being called w. The user_id member also steers HTTPManager::Send, which tests for it at compile
// time and stores the player's id there.
#define MTD_USER_FIELDS_HEAD w("version_object", version_object); w("user_id", user_id);

struct UserIdSerializable {
  MTD_USER_RECORD_HEAD
  template <class W> void Fields(W& w) const { MTD_USER_FIELDS_HEAD }
};
struct UserIDAndItemIDClaimSerializable {
  MTD_USER_RECORD_HEAD Str item_id;
  template <class W> void Fields(W& w) const { MTD_USER_FIELDS_HEAD w("item_id", item_id); }
};
struct PromoCodeSerializable {
  MTD_USER_RECORD_HEAD Str promo_code;
  template <class W> void Fields(W& w) const { MTD_USER_FIELDS_HEAD w("promo_code", promo_code); }
};
// Numbers in these records are not nullable: an item_index nobody filled goes out as 0 and cannot
// be told from a chosen 0.
struct UserChestSendSerializable {
  MTD_USER_RECORD_HEAD int32_t item_index = 0;
  template <class W> void Fields(W& w) const { MTD_USER_FIELDS_HEAD w("item_index", item_index); }
};
struct UserChestGemOpenSendSerializable {
  MTD_USER_RECORD_HEAD int32_t item_index = 0; bool is_ad_watched = false;
  template <class W> void Fields(W& w) const { MTD_USER_FIELDS_HEAD w("item_index", item_index); w("is_ad_watched", is_ad_watched); }
};
// A match against the bot played on the phone: its result as the phone's
// own match server reports it.
struct BotMatchEndSendSerializable {
  // The result is written as win, then opponent_trophy; ServerUserGetEndGameSendSerializable
  // writes those two keys the other way round, so the field lists cannot be copied between them.
  MTD_USER_RECORD_HEAD bool win = false; int32_t opponent_trophy = 0; Str bot_deck_name;
  template <class W> void Fields(W& w) const {
    MTD_USER_FIELDS_HEAD w("win", win); w("opponent_trophy", opponent_trophy); w("bot_deck_name", bot_deck_name);
  }
};
// picked_card_id is a Str, so a claim without a picked card can leave it null, which stays
// distinct from an empty id.
struct UserSeasonPassRewardSendSerializable {
  MTD_USER_RECORD_HEAD Str picked_card_id; int32_t token = 0; bool is_premium_road = false;
  template <class W> void Fields(W& w) const {
    MTD_USER_FIELDS_HEAD w("picked_card_id", picked_card_id); w("token", token); w("is_premium_road", is_premium_road);
  }
};
struct UserTrophyChooseRewardSerializable {
  MTD_USER_RECORD_HEAD Str item_id, picked_card_id;
  template <class W> void Fields(W& w) const { MTD_USER_FIELDS_HEAD w("item_id", item_id); w("picked_card_id", picked_card_id); }
};
// Writes the same keys as UserIDAndItemIDClaimSerializable, but HTTPManager holds a separate
// instance of each, so filling one leaves the other's values alone.
struct UserGemPromotionRequestSerializable {
  MTD_USER_RECORD_HEAD Str item_id;
  template <class W> void Fields(W& w) const { MTD_USER_FIELDS_HEAD w("item_id", item_id); }
};
struct UserDailyLoginRewardClaimSerializable {
  MTD_USER_RECORD_HEAD int32_t item_index = 0;
  template <class W> void Fields(W& w) const { MTD_USER_FIELDS_HEAD w("item_index", item_index); }
};
// Both numbers are int32_t and adjacent, so swapping them in a positional initialiser compiles
// without complaint; assign them by name.
struct UserZeroToHeroMissionClaimSerializable {
  MTD_USER_RECORD_HEAD int32_t day = 0, item_index = 0;
  template <class W> void Fields(W& w) const { MTD_USER_FIELDS_HEAD w("day", day); w("item_index", item_index); }
};
struct TutorialProgressSerializable {
  MTD_USER_RECORD_HEAD int32_t phase = 0;
  template <class W> void Fields(W& w) const { MTD_USER_FIELDS_HEAD w("phase", phase); }
};
struct CoopChestClaimSerializable {
  MTD_USER_RECORD_HEAD int32_t chest_count = 0;
  template <class W> void Fields(W& w) const { MTD_USER_FIELDS_HEAD w("chest_count", chest_count); }
};
struct RouletteSpinSerializable {
  MTD_USER_RECORD_HEAD int32_t spin_count = 0;
  template <class W> void Fields(W& w) const { MTD_USER_FIELDS_HEAD w("spin_count", spin_count); }
};
struct CollectionSerializable {
  MTD_USER_RECORD_HEAD int32_t rarity = 0;
  template <class W> void Fields(W& w) const { MTD_USER_FIELDS_HEAD w("rarity", rarity); }
};
// is_premium_road comes before token here, the reverse of UserSeasonPassRewardSendSerializable.
struct EventPassCollectSerializable {
  MTD_USER_RECORD_HEAD bool is_premium_road = false; int32_t token = 0;
  template <class W> void Fields(W& w) const { MTD_USER_FIELDS_HEAD w("is_premium_road", is_premium_road); w("token", token); }
};
// Each element names its own quest, so a report can be partial: a single {index 2, value 7} covers
// quest 2 without placeholders for 0 and 1.
struct QuestProgressElement {
  int32_t index = 0, value = 0;
  template <class W> void Fields(W& w) const { w("index", index); w("value", value); }
};
struct QuestsProgressSerializable {
  // quests has two states without entries: no list at all, which is the default, and a list that
  // is present but empty. Choose deliberately when there is nothing to report.
  MTD_USER_RECORD_HEAD Str quest_type; std::optional<std::vector<QuestProgressElement>> quests; bool is_premium_quest = false;
  template <class W> void Fields(W& w) const {
    MTD_USER_FIELDS_HEAD w("quest_type", quest_type); w("quests", quests); w("is_premium_quest", is_premium_quest);
  }
};
struct QuestCollectSerializable {
  MTD_USER_RECORD_HEAD Str quest_type; int32_t quest_index = 0; bool is_premium_quest = false;
  template <class W> void Fields(W& w) const {
    MTD_USER_FIELDS_HEAD w("quest_type", quest_type); w("quest_index", quest_index); w("is_premium_quest", is_premium_quest);
  }
};
// Since subquest_index keeps its initial value, the body carries it as 0 for whatever quest_index
// is sent.
struct QuestRefreshSerializable {
  MTD_USER_RECORD_HEAD int32_t quest_index = 0, subquest_index = 0;  // subquest_index is never filled
  template <class W> void Fields(W& w) const { MTD_USER_FIELDS_HEAD w("quest_index", quest_index); w("subquest_index", subquest_index); }
};
// Quests are named by text ids here, whereas QuestCollectSerializable uses a type and a numeric
// index.
struct EventQuestCollectSerializable {
  MTD_USER_RECORD_HEAD Str quest_id, subquest_id;
  template <class W> void Fields(W& w) const { MTD_USER_FIELDS_HEAD w("quest_id", quest_id); w("subquest_id", subquest_id); }
};
struct BeginnerQuestClaimSerializable {
  MTD_USER_RECORD_HEAD int32_t index = 0;
  template <class W> void Fields(W& w) const { MTD_USER_FIELDS_HEAD w("index", index); }
};
struct CareerQuestProgressSerializable {
  MTD_USER_RECORD_HEAD int32_t progress = 0;
  template <class W> void Fields(W& w) const { MTD_USER_FIELDS_HEAD w("progress", progress); }
};
struct NewsReadSerializable {
  MTD_USER_RECORD_HEAD Str news_id;
  template <class W> void Fields(W& w) const { MTD_USER_FIELDS_HEAD w("news_id", news_id); }
};
// Same shape as NewsReadSerializable but with its own key, mail_id; the key strings are what keeps
// the two bodies apart.
struct MailReadSerializable {
  MTD_USER_RECORD_HEAD Str mail_id;
  template <class W> void Fields(W& w) const { MTD_USER_FIELDS_HEAD w("mail_id", mail_id); }
};
struct ShopClaimSerializable {
  MTD_USER_RECORD_HEAD int32_t shop_index = 0;
  template <class W> void Fields(W& w) const { MTD_USER_FIELDS_HEAD w("shop_index", shop_index); }
};
struct ShopRefreshSerializable {
  MTD_USER_RECORD_HEAD bool arena_update = false;
  template <class W> void Fields(W& w) const { MTD_USER_FIELDS_HEAD w("arena_update", arena_update); }
};
struct ShopExchangeSerializable {
  MTD_USER_RECORD_HEAD int32_t gold_amount = 0;
  template <class W> void Fields(W& w) const { MTD_USER_FIELDS_HEAD w("gold_amount", gold_amount); }
};
// HTTPManager::ShopChestClaim calls its argument chestIndex, yet the wire key is shop_index.
// Renaming the string to match the argument would change the body.
struct ShopChestClaimSerializable {
  MTD_USER_RECORD_HEAD int32_t shop_index = 0;
  template <class W> void Fields(W& w) const { MTD_USER_FIELDS_HEAD w("shop_index", shop_index); }
};
struct GameModeEventStartChallengeEventSerializable {
  MTD_USER_RECORD_HEAD Str event_id;
  template <class W> void Fields(W& w) const { MTD_USER_FIELDS_HEAD w("event_id", event_id); }
};
struct GameModeEventUpdateChallengeDeckSelectionDeck {
  // The parentheses give a count: five empty strings. An untouched deck therefore has five ""
  // units and a "" hero, unlike UserDeckBody, whose untouched slots are null.
  std::optional<std::vector<std::string>> units = std::vector<std::string>(5);
  Str hero = std::string();
  template <class W> void Fields(W& w) const { w("units", units); w("hero", hero); }
};
struct GameModeEventUpdateChallengeDeckSelectionSerializable {
  // The deck is held by value, so it is present in every body, even when only event_id was filled.
  MTD_USER_RECORD_HEAD Str event_id; GameModeEventUpdateChallengeDeckSelectionDeck deck;
  template <class W> void Fields(W& w) const { MTD_USER_FIELDS_HEAD w("event_id", event_id); w("deck", deck); }
};
struct GameModeEventCollectChallengeRewardSerializable {
  MTD_USER_RECORD_HEAD Str event_id; int32_t reward_index = 0;
  template <class W> void Fields(W& w) const { MTD_USER_FIELDS_HEAD w("event_id", event_id); w("reward_index", reward_index); }
};
// The untouched values false, 0 and 0 already form a complete selection, so nothing in the body
// reveals a field that was forgotten.
struct GameModeEventRandomKravoDeckSelectionSerializable {
  MTD_USER_RECORD_HEAD bool is_hero = false; int32_t deck_index = 0, selection_index = 0;
  template <class W> void Fields(W& w) const {
    MTD_USER_FIELDS_HEAD w("is_hero", is_hero); w("deck_index", deck_index); w("selection_index", selection_index);
  }
};
struct GameModeEventRandomKravoClaimRewardSerializable {
  MTD_USER_RECORD_HEAD int32_t reward_index = 0;
  template <class W> void Fields(W& w) const { MTD_USER_FIELDS_HEAD w("reward_index", reward_index); }
};
struct BattleEndChestRewardClaimSerializable {
  MTD_USER_RECORD_HEAD Str chest_id;
  template <class W> void Fields(W& w) const { MTD_USER_FIELDS_HEAD w("chest_id", chest_id); }
};

// ---- Profile records, keyed by `id` ----
struct UserSetUserNameSerializable {
  // Naming the player id instead of user_id sends this record down the other branch of
  // HTTPManager::Send. If a user_id member were added, Send would fill that one and leave id null.
  VersionRef version_object = nullptr; Str id, username;
  template <class W> void Fields(W& w) const { w("version_object", version_object); w("id", id); w("username", username); }
};
struct UserAvatarSendSerializable {
  VersionRef version_object = nullptr; Str id; int32_t avatar_index = 0;
  template <class W> void Fields(W& w) const { w("version_object", version_object); w("id", id); w("avatar_index", avatar_index); }
};
// One deck as the backend takes it; a null unit slot or hero goes out as null.
struct UserDeckBody {
  Str hero;
  // Five null slots to begin with. Position matters: a deck with A in slot 0 and B in slot 3 is A,
  // null, null, B, null, so empty slots must not be squeezed out.
  std::vector<Str> units = std::vector<Str>(5);
  template <class W> void Fields(W& w) const { w("hero", hero); w("units", units); }
};
struct UserDeckSendSerializable {
  VersionRef version_object = nullptr; Str id; int32_t selected_deck = 0;
  // Three entries, each without a deck at first. A missing deck differs from a UserDeckBody whose
  // slots are all null. Indexes 0 to 2 are valid until the vector is resized, and an entry needs a
  // value before its hero or units are touched.
  std::vector<std::optional<UserDeckBody>> decks = std::vector<std::optional<UserDeckBody>>(3);
  template <class W> void Fields(W& w) const {
    w("version_object", version_object); w("id", id); w("selected_deck", selected_deck); w("decks", decks);
  }
};
struct UserEmojiDeckSendSerializable {
  // Without a value there is no emoji deck at all; an empty vector means a deck with no emojis in
  // it.
  VersionRef version_object = nullptr; Str id; std::optional<std::vector<int32_t>> emoji_deck;
  template <class W> void Fields(W& w) const { w("version_object", version_object); w("id", id); w("emoji_deck", emoji_deck); }
};

// ---- Match-server records ----
struct MissionProgress {
  // Reports embed this record by value, so a match without kills still sends all four counters as
  // 0.
  int32_t mobs_killed = 0, small_mobs_killed = 0, mini_bosses_killed = 0, bosses_killed = 0;
  template <class W> void Fields(W& w) const {
    w("mobs_killed", mobs_killed); w("small_mobs_killed", small_mobs_killed);
    w("mini_bosses_killed", mini_bosses_killed); w("bosses_killed", bosses_killed);
  }
};
// HTTPManager keeps two of these, one per player slot, and the end-of-match reports point at them.
// The unit names are plain strings, so a single slot cannot be null, though the whole list can be
// missing.
struct GameEndDeckDataSerializable {
  Str hero_id;
  std::optional<std::vector<std::string>> units;
  template <class W> void Fields(W& w) const { w("hero_id", hero_id); w("units", units); }
};
// HTTPManager has one instance for each of its two player slots, so preparing one player's request
// does not overwrite the other's.
struct UserGetMatchDataSerializable {
  MTD_USER_RECORD_HEAD Str event_id; int32_t arena = 0;
  template <class W> void Fields(W& w) const { MTD_USER_FIELDS_HEAD w("event_id", event_id); w("arena", arena); }
};
struct DeleteCachedMatchSerializable {
  MTD_USER_RECORD_HEAD Str leaderbot_id;
  template <class W> void Fields(W& w) const { MTD_USER_FIELDS_HEAD w("leaderbot_id", leaderbot_id); }
};
struct GameSessionInfoSerializable {
  Str match_id, game_mode; bool is_friendly = false, is_bot_match = false; int32_t arena = 0; Str event_id;
  template <class W> void Fields(W& w) const {
    w("match_id", match_id); w("game_mode", game_mode); w("is_friendly", is_friendly); w("is_bot_match", is_bot_match);
    w("arena", arena); w("event_id", event_id);
  }
};
// Has no version_object member, so it cannot pass through HTTPManager::Send, which assigns that
// member. The session details are held by value and nested under game_session_info.
struct UserMatchCacheSerializable {
  Str user_id, host; int32_t port = 0; GameSessionInfoSerializable game_session_info;
  template <class W> void Fields(W& w) const { w("user_id", user_id); w("host", host); w("port", port); w("game_session_info", game_session_info); }
};
struct GetLeaderBotOpponentSerializable {
  // deck is a bare list of unit names, not the hero-and-units object that the end-of-match reports
  // put under the same key.
  Str user_id; std::optional<std::vector<std::string>> deck; bool prioritize_counter_deck = false; Str last_leaderbot_opponent_id;
  template <class W> void Fields(W& w) const {
    w("user_id", user_id); w("deck", deck); w("prioritize_counter_deck", prioritize_counter_deck);
    w("last_leaderbot_opponent_id", last_leaderbot_opponent_id);
  }
};
// `quest_data` is the player's match quest values as the quest counters give
// them (an object of their fields in order), null when there are none.
struct ServerUserGetEndGameSendSerializable {
  MTD_USER_RECORD_HEAD Str opponent_id; int32_t opponent_trophy = 0; bool win = false;
  // deck is borrowed: the record it points at has to stay alive and keep this player's values
  // until the report is serialised. quest_data is an ordered_json, which keeps its members in
  // insertion order and is null by default.
  MissionProgress mission_progress; nlohmann::ordered_json quest_data; const GameEndDeckDataSerializable* deck = nullptr;
  Str bot_deck_name, leaderbot_id;
  template <class W> void Fields(W& w) const {
    MTD_USER_FIELDS_HEAD w("opponent_id", opponent_id); w("opponent_trophy", opponent_trophy); w("win", win);
    w("mission_progress", mission_progress); w("quest_data", quest_data); w("deck", deck);
    w("bot_deck_name", bot_deck_name); w("leaderbot_id", leaderbot_id);
  }
};
struct UserGetCoopEndGameSendSerializable {
  // is_afk sits between version_object and user_id, so this record spells out its head instead of
  // using the shared macros. Using them would move the key and change the body.
  VersionRef version_object = nullptr; bool is_afk = false; Str user_id; int32_t wave_number = 0, final_boss_hp = 0;
  MissionProgress mission_progress; nlohmann::ordered_json quest_data; const GameEndDeckDataSerializable* deck = nullptr;
  template <class W> void Fields(W& w) const {
    w("version_object", version_object); w("is_afk", is_afk); w("user_id", user_id); w("wave_number", wave_number);
    w("final_boss_hp", final_boss_hp); w("mission_progress", mission_progress); w("quest_data", quest_data); w("deck", deck);
  }
};
// deck is borrowed here too, and opponent_id is written last, whereas
// ServerUserGetEndGameSendSerializable writes it straight after user_id.
struct GameModeEventUpdateChallengeWinCountSerializable {
  MTD_USER_RECORD_HEAD Str event_id; bool is_win = false; int32_t game_score = 0;
  nlohmann::ordered_json quest_data; const GameEndDeckDataSerializable* deck = nullptr; Str opponent_id;
  template <class W> void Fields(W& w) const {
    MTD_USER_FIELDS_HEAD w("event_id", event_id); w("is_win", is_win); w("game_score", game_score);
    w("quest_data", quest_data); w("deck", deck); w("opponent_id", opponent_id);
  }
};
// Like the challenge report but without event_id and game_score, so those two values cannot be
// reported through this body.
struct RandomKravoEndGameSerializable {
  MTD_USER_RECORD_HEAD bool is_win = false; nlohmann::ordered_json quest_data;
  const GameEndDeckDataSerializable* deck = nullptr; Str opponent_id;
  template <class W> void Fields(W& w) const {
    MTD_USER_FIELDS_HEAD w("is_win", is_win); w("quest_data", quest_data); w("deck", deck); w("opponent_id", opponent_id);
  }
};

#undef MTD_USER_RECORD_HEAD
#undef MTD_USER_FIELDS_HEAD

// ---- Reply records and result holders ----
struct MessageSerialable {
  std::string message;
  template <class W> void Fields(W& w) const { w("message", message); }
};
// Has no Fields method, so it cannot be written as a body or nested in one. Its member names are
// therefore C++ names only, and callers must use messsage exactly as spelled.
struct UserNameGetResponse {
  bool success = false;
  std::string messsage;
};

}  // namespace backend::http
