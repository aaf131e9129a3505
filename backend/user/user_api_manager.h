// UserAPIManager: the phone client's gateway to the backend's user service:
// the login, the parse of the player snapshot it returns into User, and the
// player actions. Every call goes through HTTPManager and the backend-call
// guard; a null answer or a "message" property is a failed call, which the
// envelope check has already logged.
//
// One instance beside the client flow controller. Main thread only.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "backend/http/http_manager.h"
#include "backend/http/records.h"
#include "core/match_end_records.h"
#include "core/player_records.h"
#include "platform/task/task.h"

namespace core {
class User;
class PlayerDataHooks;
}  // namespace core


namespace backend::user {

// What an action makes of its answer (P the answer property; failure: no P,
// or P named "message").
enum class ResultKind {
  Flag,         // bool: success
  Property,     // Answer: P on success, none on failure
  RawProperty,  // Answer: P as received ("message" too), none without one
  Object,       // json: P's value when an object on success, else null
  Value,        // optional<json>: P's value of any kind on success (null included), none on failure
  SpinObject,   // json: P's value when an object, whatever P's name, else null
  None          // void
};

template <ResultKind K> struct ResultOf;
template <> struct ResultOf<ResultKind::Flag> { using type = bool; };
template <> struct ResultOf<ResultKind::Property> { using type = http::Answer; };
template <> struct ResultOf<ResultKind::RawProperty> { using type = http::Answer; };
template <> struct ResultOf<ResultKind::Object> { using type = nlohmann::json; };
template <> struct ResultOf<ResultKind::Value> { using type = std::optional<nlohmann::json>; };
template <> struct ResultOf<ResultKind::SpinObject> { using type = nlohmann::json; };
template <> struct ResultOf<ResultKind::None> { using type = void; };

// One row of the action table, for listings and the local backend's tests.
struct OperationSpec {
  std::string_view name, route;
  ResultKind kind;
};

class SnapshotReader;

class UserAPIManager {
 public:
  // Set-up: takes the transport and chooses the address (throws
  // std::out_of_range for an environment without addresses).
  explicit UserAPIManager(http::HTTPManager& httpManager);

  void SetEnvironment();

  // The login: the snapshot parsed into User. Yields true, the version
  // gate's "forceUpdate" or "maintenance", or null (no player data).
  platform::task::Task<nlohmann::json> UserLogin(bool loadFromStart);

  // The snapshot parse; true when every key was read. Completes at once.
  platform::task::Task<bool> WriteUserData(nlohmann::ordered_json data);
  void UserTutorialState(int32_t tutorialProgressLogValue);
  void MailDataWrite(const nlohmann::ordered_json& data);

  // ---- Sub-parsers (also run by the day-end syncs) ----
  // Each throws SnapshotError naming the first bad key; what it wrote before stays.
  void WriteQuest(const nlohmann::ordered_json& data);
  void WriteDailyQuest(const nlohmann::ordered_json& data);
  void ShopWrite(const nlohmann::ordered_json& data);
  void DailyLoginWrite(const nlohmann::ordered_json& data);
  void WriteZeroToHeroData(const nlohmann::ordered_json& zeroToHeroData);
  void ZeroToHeroMissionDataWrite(const nlohmann::ordered_json& data);
  void EventWriteData(const nlohmann::ordered_json& data);
  // One "event_data" entry; throws on a malformed one (the caller skips it).
  void EventEntryWrite(const std::string& id, const nlohmann::ordered_json& value, const std::string& path);
  void ParseChallengeModeUserData(const nlohmann::ordered_json& entry, const std::string& id,
                                  const core::GameModeEventBaseUserData& base, const std::string& path);
  void ParseRandomKravoUserData(const nlohmann::ordered_json& entry, const std::string& id,
                                const core::GameModeEventBaseUserData& base, const std::string& path);
  void ParsePassiveEventUserData(const nlohmann::ordered_json& entry, const std::string& id,
                                 const core::GameModeEventBaseUserData& base, const std::string& path);
  void ParseRobustGameModeUserData(const nlohmann::ordered_json& entry, const std::string& id,
                                   const core::GameModeEventBaseUserData& base, const std::string& path);
  void ParseThematicLiveOpsUserData(const nlohmann::ordered_json& entry, const std::string& id,
                                    const core::GameModeEventBaseUserData& base, const std::string& path);
  // Fill `target`, sized by the caller to the count.
  static void ParseEventRewards(const std::vector<nlohmann::ordered_json>& rewards,
                                std::vector<core::GameModeEventReward>& target);
  static void ParseChestStates(const std::vector<nlohmann::ordered_json>& chestStates,
                               std::vector<core::CanonBallGameRewardState>& target);
  // One daily-shop offer (an object; throws otherwise).
  static core::ItemData ReadDeal(const nlohmann::ordered_json& offer, int32_t arena, const std::string& path);

  // ---- The common pattern's results ----
  static bool Failed(const http::Answer& answer) { return !answer || answer->name == "message"; }
  // The value when it is an object; null otherwise or on failure.
  static nlohmann::json ObjectOf(const http::Answer& answer);
  // The value of whatever kind; null on failure.
  static nlohmann::json ValueOf(const http::Answer& answer);


  // ---- Player actions ----
  // The rows of the action table (backend/http/actions.h): each sends its
  // body record to its path and classifies the answer by its result kind.
#define MTD_USER_OPERATION_DECLARE(name, path, kind, params, body, transport) \
  platform::task::Task<ResultOf<ResultKind::kind>::type> name params;
  MTD_BACKEND_ACTIONS(MTD_USER_OPERATION_DECLARE)
#undef MTD_USER_OPERATION_DECLARE
  static const std::vector<OperationSpec>& Operations();
  // Classifies an answer by a result kind.
  template <ResultKind K>
  static typename ResultOf<K>::type Classify(const http::Answer& answer);

  // Actions that act on their answer.
  platform::task::Task<bool> CheckOngoingMatchAndReconnect();
  platform::task::Task<http::UserNameGetResponse*> UserSetUserName(std::string userName);
  // "server_region"; "eu-central-1" on failure, null for an answer without it.
  platform::task::Task<std::optional<std::string>> UserGetAwsZone();
  platform::task::Task<bool> UserAvatarUpdate();
  platform::task::Task<http::Answer> UserUnitUpgrade(int32_t unitIndex);
  platform::task::Task<http::Answer> UserHeroUpgrade(int32_t heroIndex);
  // The success object; {"message": text} for a refusal; null without an answer.
  platform::task::Task<nlohmann::json> UserPromoCode(std::string promoCode);
  platform::task::Task<bool> UserQuestRefresh(int32_t questIndex);
  platform::task::Task<core::UserGetEndGameSerializable*> UserGetTutorialEnd();
  // Sends without waiting; the answer is dropped.
  void UpdateLastNewsPanelOpened();
  // Without the backend-call guard: a request error reaches the caller.
  platform::task::Task<nlohmann::json> ClaimCoopChests(int32_t chestCount);
  platform::task::Task<bool> ShopRefresh(bool arenaUpdate);
  platform::task::Task<bool> ShopChestClaim(int32_t chestIndex);
  platform::task::Task<nlohmann::json> ShopRouletteSpin(bool isAdSpin);
  platform::task::Task<bool> ExperienceRoadClaim(int32_t level);
  platform::task::Task<nlohmann::json> UserGemPromotionClaim(std::string itemId);
  platform::task::Task<bool> UserNotificationApprovalRewardClaim();
  // The gems granted; -1 on failure.
  platform::task::Task<int32_t> FacebookGemClaim();
  platform::task::Task<int32_t> DiscordGemClaim();
  platform::task::Task<nlohmann::json> CollectZeroToHeroReward(int32_t itemId);
  platform::task::Task<void> TutorialProgressLog(int32_t phase);

  // ---- Day-end syncs ----
  platform::task::Task<bool> UserGameModeEventDayEndRefresh();
  platform::task::Task<bool> UserDayBasedRewardsDayEndRefresh();
  platform::task::Task<bool> UserQuestsDayEndRefresh();
  platform::task::Task<bool> UserDailyQuestsRefill();
  platform::task::Task<bool> UserShopRefresh();
  platform::task::Task<bool> UserPromotionsDayEndRefresh();
  platform::task::Task<void> UserMailRefresh();
  void SevenDayRefresh(const nlohmann::ordered_json& data);
  // Start the runs; each returns at its first wait (errors go to the task
  // library's handler of unobserved errors).
  void HandleDayEndRefresh();
  void HandleDailyQuestsRefresh();
  platform::task::Task<void> DayEndRun();
  platform::task::Task<void> DailyQuestsRun();

  // Reusable answer records.
  http::UserNameGetResponse userNameGetResponse;
  core::UserGetEndGameSerializable userGetEndGameSerializable;
  core::UserEndGameChestSerializable userEndGameChestSerializable;

  std::string endPoint;
  const std::string userAPIPrePath = "/api/user";
  const std::string matchmakingAPIPrePath = "/api/matchmaking";

 private:
  // The full path of an action's row ("/api/user" and the row's path).
  std::string ActionPath(http::Action action) const { return userAPIPrePath + std::string(http::Path(action)); }
  // False when the snapshot has no "orvane_id" (logged); throws on a bad key.
  bool ReadSnapshot(const SnapshotReader& r, core::User& user, core::PlayerDataHooks* hooks);
  http::HTTPManager& _httpManager;
};

}  // namespace backend::user
